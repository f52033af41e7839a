/*
 * Builds the property dialogs for cards, lists and label sheets, with the column editor the list
 * dialog opens, and writes accepted choices back to a Layout. The three functions at the end are
 * the way in: they gather settings from the layout and its context, run a dialog and touch the
 * layout only after it was accepted. While a dialog is open its widgets hold the state; the
 * constructors fill them, connect the signals and then call the update slots by hand for the first
 * picture. Sizes, presets and checks are left to helpers such as MatchCardSize,
 * ApplyCardProperties and AcceptLabelSheet. The file choosers and the column dialog can be swapped
 * through stored functions, which are looked up at each use.
 */
#include "editor/ui/layoutpropertydialogs.h"

#include "editor/propertypages.h"
#include "editor/ui/colourboxes.h"
#include "editor/ui/dialogparts.h"
#include "editor/ui/editordialogs.h"
#include "printing/thumbnails.h"
#include "records/ui/dialogbuttons.h"

#include "imaging/bitmapprocessing.h"
#include "imaging/imagefiles.h"

#include "foundation/language.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/ui/translateform.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <initializer_list>
#include <type_traits>

namespace {

// A millimetre field: room for a text with two decimals.
QLineEdit* mmField(QLineEdit* edit, const char* name)
{
    Named(edit, name);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000,000")) + 12);
    return edit;
}

// The dialogs use grey for a name whose file was not found. Switching back takes the colour from
// the style's standard palette and not from the widget, whose own palette may still hold the grey
// of an earlier call.
void setGrey(QWidget* widget, bool grey)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, grey ? QColor(Qt::gray) : widget->style()->standardPalette().color(QPalette::Text));
    widget->setPalette(palette);
}

QStringList fontSizes()
{
    return { "8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72" };
}

// Without a name the first family is selected. A name that is not installed stays as typed text,
// so opening and accepting the dialog does not replace the font of a layout made on another
// computer.
void fillFonts(QComboBox* box, const QString& name)
{
    box->setEditable(true);
    box->addItems(QFontDatabase::families());
    if (name.isEmpty()) {
        box->setCurrentIndex(0);
        return;
    }
    // Qt::MatchFixedString ignores case unless asked otherwise, so "arial" finds the entry
    // "Arial".
    const int at = box->findText(name, Qt::MatchFixedString);
    if (at >= 0)
        box->setCurrentIndex(at);
    else
        box->setEditText(name);
}

// The size is set as edit text and not looked up, so a value outside the list, such as 13, is
// kept. The box has no parent yet; the layout it is added to gives it one.
QComboBox* sizeBox(const QString& size)
{
    auto* box = new QComboBox;
    box->setEditable(true);
    box->addItems(fontSizes());
    box->setEditText(size);
    return box;
}

// An empty folder stays empty. With a separator added it would become "/", and names joined to it
// would point at the root of the drive.
QString withSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace

// --- the list colours --------------------------------------------------------

class ListColourBox : public QComboBox {
public:
    // Entries 0 to 15 are the standard colours and entry 16 is the user's own colour, held in
    // custom_. The names must stay in the order of StandardColourValue, because each name gets the
    // icon and the value of its index.
    explicit ListColourBox(int colour, QWidget* parent = nullptr)
        : QComboBox(parent)
    {
        const QStringList names { "Svart", "Mörkröd", "Mörkgrön", "Olivgrön", "Mörkblå", "Lila", "Mörk turkos",
            "Mörkgrå", "Ljusgrå", "Röd", "Grön", "Gul", "Blå", "Magenta", "Turkos", "Vit" };
        for (int i = 0; i < names.size(); ++i)
            addItem(icon(StandardColourValue(i)), names[i]);
        addItem(icon(0), Translate(QStringLiteral("Other color"), QStringLiteral("Annan färg")) + QStringLiteral("..."));
        setColour(colour);
        // activated is sent for the user's choices and not when code sets the index, so setColour
        // can select entry 16 without opening the colour picker. It is also sent when the current
        // entry is picked again, which lets the user change an own colour. After a cancel the box
        // stays on entry 16 with the former custom_ value.
        connect(this, &QComboBox::activated, this, [this](int index) {
            if (index == 16) {
                if (const std::optional<int> chosen = ChooseColour(custom_, this)) {
                    custom_ = *chosen;
                    setItemIcon(16, icon(custom_));
                }
            }
        });
    }
    // StandardColourIndex gives a negative number for a colour outside the sixteen; that colour is
    // stored in custom_ and entry 16 gets its icon, so colour() returns exactly what was set.
    void setColour(int colour)
    {
        const int index = StandardColourIndex(colour);
        if (index >= 0) {
            setCurrentIndex(index);
        } else {
            custom_ = colour;
            setItemIcon(16, icon(colour));
            setCurrentIndex(16);
        }
    }
    int colour() const { return currentIndex() == 16 ? custom_ : StandardColourValue(currentIndex()); }

private:
    // The colour is packed with red in the lowest byte, then green, then blue: 0x0000FF is pure
    // red and 0xFF0000 pure blue, the reverse of the usual web notation.
    static QIcon icon(int colour)
    {
        QPixmap pixmap(12, 12);
        pixmap.fill(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
        return QIcon(pixmap);
    }
    // Black until setColour or the picker stores something else; colour() returns it only while
    // entry 16 is current.
    int custom_ = 0;
};

// --- seams ----------------------------------------------------------------------

void SetLayoutBrowser(LayoutBrowser b)
{
    // The function is kept for the whole program, not for one dialog. browse tests it at each
    // click and opens Qt's file dialog while none is set.
    Seam<LayoutBrowser>() = std::move(b);
}

void SetPictureChooser(PictureChooser c)
{
    Seam<PictureChooser>() = std::move(c);
}

// NewListColumn and EditListColumn call this function in place of TdlgEditCol as soon as one is
// set.
void SetColumnDialogRunner(ColumnDialogRunner runner)
{
    Seam<ColumnDialogRunner>() = std::move(runner);
}

QStringList ProgramTables(const QString& programFolder)
{
    return ListLayoutNames(programFolder, QStringLiteral("*.tab"));
}

// --- the card dialog ------------------------------------------------------------

TdlgCardSize::TdlgCardSize(const CardDialogSetup& setup, QWidget* parent)
    : QDialog(parent)
    , folder_(withSeparator(setup.layoutFolder))
    , pictureFolder_(setup.pictureFolder)
    , backgroundPath_(setup.backgroundPath)
{
    setObjectName(QStringLiteral("dlgCardSize"));
    setWindowTitle(QStringLiteral("Layoutegenskaper"));
    auto* grid = new QGridLayout(this);

    auto* gbSize = Named(new QGroupBox(QStringLiteral("Storlek")), "gbSize");
    auto* sizeLayout = new QGridLayout(gbSize);
    ui_.cbSize = Named(new QComboBox, "cbSize");
    for (const CardSizePreset& preset : CardSizePresets())
        ui_.cbSize->addItem(preset.name);
    ui_.rbPort = Named(new QRadioButton(QStringLiteral("Stående")), "rbPort");
    ui_.rbLand = Named(new QRadioButton(QStringLiteral("Liggande")), "rbLand");
    ui_.eWidth = mmField(new QLineEdit, "eWidth");
    ui_.eHeight = mmField(new QLineEdit, "eHeight");
    ui_.cbOrient = Named(new QComboBox, "cbOrient");
    ui_.cbOrient->addItems(
        { QStringLiteral("Skrivare"), QStringLiteral("Stående"), QStringLiteral("Liggande") });
    // The clamp keeps an orientation outside 0 to 2 from leaving the box without a selection. The
    // box is hidden just below but still in use: choice reads it for an own size, so the
    // orientation the layout came with is not lost.
    ui_.cbOrient->setCurrentIndex(std::clamp(setup.orientation, 0, 2));
    ui_.cbOrient->hide();
    sizeLayout->addWidget(ui_.cbSize, 0, 0, 1, 2);
    sizeLayout->addWidget(ui_.rbPort, 1, 0);
    sizeLayout->addWidget(ui_.rbLand, 1, 1);
    sizeLayout->addWidget(Named(new QLabel(QStringLiteral("Bredd:")), "laWidth"), 2, 0);
    sizeLayout->addWidget(ui_.eWidth, 2, 1);
    sizeLayout->addWidget(Named(new QLabel(QStringLiteral("Höjd:")), "laHeight"), 3, 0);
    sizeLayout->addWidget(ui_.eHeight, 3, 1);
    sizeLayout->addWidget(Named(new QLabel(QStringLiteral("Värden i milimeter")), "laUnit"), 4, 0, 1, 2);
    grid->addWidget(gbSize, 0, 0);

    // Builds the template group and the back side group alike, and hands the new combo box and
    // preview label back through the two pointers. The caller sets their object names afterwards,
    // since they differ between the groups.
    const auto layoutGroup = [this](const char* name, const QString& title, QComboBox** box, QLabel** preview,
                                 const QString& mask) {
        auto* group = Named(new QGroupBox(title), name);
        auto* layout = new QGridLayout(group);
        *box = new QComboBox;
        (*box)->setEditable(true);
        auto* more = new QToolButton;
        more->setText(QStringLiteral("..."));
        *preview = new QLabel;
        (*preview)->setFixedSize(120, 80);
        (*preview)->setFrameShape(QFrame::Box);
        (*preview)->setAlignment(Qt::AlignCenter);
        layout->addWidget(*box, 0, 0);
        layout->addWidget(more, 0, 1);
        layout->addWidget(*preview, 1, 0, 1, 2);
        QComboBox* target = *box;
        // The handler runs long after this lambda has returned, so it holds copies of the box
        // pointer and the mask; references to the parameters would dangle.
        connect(more, &QToolButton::clicked, this, [this, target, mask] { browse(target, mask); });
        return group;
    };
    QGroupBox* gbMould = ui_.gbMould = layoutGroup(
        "gbMould", QStringLiteral("Utskriftsmall"), &ui_.cbMould, &ui_.imMall, QStringLiteral("*.vmm"));
    ui_.cbMould->setObjectName(QStringLiteral("cbMould"));
    ui_.imMall->setObjectName(QStringLiteral("imMall"));
    QGroupBox* gbBack = ui_.gbBack
        = layoutGroup("gbBack", QStringLiteral("Baksida"), &ui_.cbBack, &ui_.imBak, QStringLiteral("*.vmc"));
    ui_.cbBack->setObjectName(QStringLiteral("cbBack"));
    ui_.imBak->setObjectName(QStringLiteral("imBak"));
    ui_.cbMould->addItems(setup.templates);
    // The box is editable, so a name without an entry in the list is still shown as text;
    // updatePreviews turns it grey when its file is missing.
    ui_.cbMould->setCurrentText(setup.templateText);
    ui_.cbBack->addItems(setup.backs);
    ui_.cbBack->setCurrentText(setup.backText);
    grid->addWidget(gbMould, 0, 1);
    grid->addWidget(gbBack, 0, 2);

    auto* gbBG = Named(new QGroupBox(QStringLiteral("Bakgrund")), "gbBG");
    auto* bgLayout = new QGridLayout(gbBG);
    ui_.eBG = mmField(new QLineEdit(setup.background), "eBG");
    auto* btBG = Named(new QToolButton, "btBG");
    btBG->setText(QStringLiteral("..."));
    ui_.ImBG = Named(new QLabel, "ImBG");
    ui_.ImBG->setFixedSize(120, 80);
    ui_.ImBG->setFrameShape(QFrame::Box);
    ui_.ImBG->setAlignment(Qt::AlignCenter);
    ui_.ckBgNoPrint = Named(new QCheckBox(QStringLiteral("Skriv inte ut")), "ckBgNoPrint");
    ui_.ckBgNoPrint->setChecked(setup.doNotPrint);
    bgLayout->addWidget(ui_.eBG, 0, 0);
    bgLayout->addWidget(btBG, 0, 1);
    bgLayout->addWidget(ui_.ImBG, 1, 0, 1, 2);
    bgLayout->addWidget(ui_.ckBgNoPrint, 2, 0, 1, 2);
    grid->addWidget(gbBG, 1, 0);

    QGroupBox* gbChip = ui_.gbChip = Named(new QGroupBox(QStringLiteral("Chiplayout")), "gbChip");
    auto* chipLayout = new QVBoxLayout(gbChip);
    ui_.cbChipLayout = Named(new QComboBox, "cbChipLayout");
    ui_.cbChipLayout->addItems(setup.chips);
    ui_.cbChipLayout->setCurrentIndex(setup.chipIndex);
    chipLayout->addWidget(ui_.cbChipLayout);
    grid->addWidget(gbChip, 1, 1);

    auto* gbTable = Named(new QGroupBox(QStringLiteral("Tabell")), "gbTable");
    auto* tableLayout = new QVBoxLayout(gbTable);
    ui_.cbTable = Named(new QComboBox, "cbTable");
    ui_.cbTable->addItems(setup.tables);
    // This box is not editable, so setCurrentText can only select an entry that exists; a text
    // without a match leaves the first entry selected.
    ui_.cbTable->setCurrentText(setup.tableText);
    tableLayout->addWidget(ui_.cbTable);
    grid->addWidget(gbTable, 1, 2);
    gbTable->setVisible(!setup.hideTable);
    // Hiding a group does not empty it. choice still reads the hidden boxes, so what the setup put
    // there is part of the result.
    gbMould->setVisible(!setup.hideLinks);
    gbBack->setVisible(!setup.hideLinks);
    gbChip->setVisible(!setup.hideLinks);

    grid->addLayout(OkCancel(this), 2, 0, 1, 3);

    // Connected after the boxes are filled, so that filling them does not run slots that need
    // widgets not yet created. The calls at the end of the constructor make the first update.
    connect(ui_.cbSize, &QComboBox::currentIndexChanged, this, &TdlgCardSize::applyPreset);
    // clicked reports the user's clicks and not setChecked, so applyPreset can check a button
    // without calling itself.
    connect(ui_.rbPort, &QRadioButton::clicked, this, &TdlgCardSize::applyPreset);
    connect(ui_.rbLand, &QRadioButton::clicked, this, &TdlgCardSize::applyPreset);
    connect(ui_.cbMould, &QComboBox::currentTextChanged, this, &TdlgCardSize::updatePreviews);
    connect(ui_.cbBack, &QComboBox::currentTextChanged, this, &TdlgCardSize::updatePreviews);
    connect(ui_.eBG, &QLineEdit::textChanged, this, &TdlgCardSize::backgroundChanged);
    connect(btBG, &QToolButton::clicked, this, [this] {
        // The chooser opens at the present background when that file exists, otherwise in the
        // picture folder.
        const QString start = PathExists(backgroundPath_) ? backgroundPath_ : pictureFolder_;
        const QString chosen = Seam<PictureChooser>() ? Seam<PictureChooser>()(start, this)
                                                : QFileDialog::getOpenFileName(this, QString(), start,
                                                    QStringLiteral("Bilder (*.jpg *.jpeg *.bmp *.png *.emf *.wmf);;*.*"));
        if (chosen.isEmpty())
            return;
        // The path must be stored before the text is set, because setText runs backgroundChanged,
        // which loads from backgroundPath_. The direct call afterwards covers a file of the same
        // name from another folder: the text then stays equal, no signal is sent, and the old
        // picture would remain.
        backgroundPath_ = chosen;
        ui_.eBG->setText(QFileInfo(chosen).fileName());
        backgroundChanged();
    });

    TranslateForm(this);
    SetCardSizeFields(setup.width, setup.height);
    // A picture handed over by the caller is shown as it is and nothing is read from disk; without
    // one, backgroundChanged tries to load the file.
    if (!setup.backgroundPicture.isNull())
        SetCardBackgroundPreview(setup.backgroundPicture);
    else
        backgroundChanged();
    updatePreviews();
}

// The order matters: the orientation button comes before the preset, because changing the index
// runs applyPreset, which reads that button. applyPreset is called once more at the end since an
// unchanged index sends no signal, and the fields would then keep their old enabled state.
void TdlgCardSize::SetCardSizeFields(const QString& width, const QString& height)
{
    const CardSizeFields fields = MatchCardSize(width, height);
    if (fields.landscape)
        (*fields.landscape ? ui_.rbLand : ui_.rbPort)->setChecked(true);
    ui_.eWidth->setText(fields.width);
    ui_.eHeight->setText(fields.height);
    ui_.cbSize->setCurrentIndex(fields.preset);
    applyPreset();
}

// Draws the picture into an image of the label's size that is first filled with the window colour,
// so the strips beside a picture of other proportions blend into the dialog. A null picture leaves
// the preview as it is.
void TdlgCardSize::SetCardBackgroundPreview(const QImage& picture)
{
    if (picture.isNull())
        return;
    QImage fitted(ui_.ImBG->size(), QImage::Format_RGB32);
    fitted.fill(palette().color(QPalette::Window));
    DrawGraphicFitted(picture, &fitted, true);
    ui_.ImBG->setPixmap(QPixmap::fromImage(fitted));
}

// A preset dictates width and height, so those fields are locked and the orientation buttons
// opened; an own size does the reverse. An index of -1, when nothing is selected, counts as an own
// size.
void TdlgCardSize::applyPreset()
{
    const int preset = ui_.cbSize->currentIndex();
    const bool own = preset < 0 || preset == kOwnCardSize;
    ui_.eWidth->setEnabled(own);
    ui_.eHeight->setEnabled(own);
    ui_.rbPort->setEnabled(!own);
    ui_.rbLand->setEnabled(!own);
    if (own)
        return;
    // Coming from an own size neither button may be checked. A preset needs one of the two, and
    // portrait is the default.
    if (!ui_.rbPort->isChecked() && !ui_.rbLand->isChecked())
        ui_.rbPort->setChecked(true);
    // The chosen orientation decides which side of the preset becomes the width. Without texts for
    // the preset both fields keep what they hold.
    if (const auto size = PresetSizeTexts(preset, ui_.rbLand->isChecked())) {
        ui_.eWidth->setText(size->first);
        ui_.eHeight->setText(size->second);
    }
}

void TdlgCardSize::updatePreviews()
{
    // Serves both boxes. The string behind drawn remembers the name drawn last, so typing in one
    // box does not redraw the other, and a change of case alone draws nothing.
    const auto preview = [this](QComboBox* box, QLabel* label, QString* drawn, const QString& extension) {
        if (box->currentText().compare(*drawn, Qt::CaseInsensitive) == 0)
            return;
        *drawn = box->currentText();
        QImage bitmap(label->size(), QImage::Format_RGB32);
        bitmap.fill(palette().color(QPalette::Window));
        // The box holds a bare name: "kort" in the template box stands for kort.vmm in the layout
        // folder, and in the back side box for kort.vmc.
        const QString file = folder_ + box->currentText() + extension;
        const bool exists = !box->currentText().isEmpty() && PathExists(file);
        // Without an existing file the image stays an empty field in the window colour, which also
        // removes the picture of the name shown before.
        if (exists)
            DrawLayoutThumbnail(ResolvePath(file), bitmap);
        label->setPixmap(QPixmap::fromImage(bitmap));
        setGrey(box, !exists);
    };
    preview(ui_.cbMould, ui_.imMall, &drawnTemplate_, QStringLiteral(".vmm"));
    preview(ui_.cbBack, ui_.imBak, &drawnBack_, QStringLiteral(".vmc"));
}

// The text decides whether there is a background at all, and the picture comes from
// backgroundPath_. When that file is missing the text turns grey and the preview is left alone, so
// a picture handed in by the caller remains visible.
void TdlgCardSize::backgroundChanged()
{
    if (ui_.eBG->text().isEmpty()) {
        ui_.ImBG->clear();
        return;
    }
    const bool exists = PathExists(backgroundPath_);
    setGrey(ui_.eBG, !exists);
    if (!exists)
        return;
    QImage picture;
    QString error;
    if (LoadPictureAsBitmap(ResolvePath(backgroundPath_), &picture, &error))
        SetCardBackgroundPreview(picture);
}

void TdlgCardSize::browse(QComboBox* box, const QString& mask)
{
    const QString chosen = Seam<LayoutBrowser>() ? Seam<LayoutBrowser>()(folder_, mask, box->currentText(), this)
                                     : QFileDialog::getOpenFileName(this, QString(), ResolvePath(folder_), mask);
    // An empty answer means the user cancelled, and the name in the box is kept.
    if (chosen.isEmpty())
        return;
    // Strips folder and extension, because the box and the header hold bare names:
    // "C:/Layouter/kort.vmc" becomes "kort".
    box->setCurrentText(QFileInfo(chosen).fileName().section(QLatin1Char('.'), 0, 0));
    // Does nothing when the changed text has already drawn the preview through its signal, since
    // the remembered name then matches.
    updatePreviews();
}

CardProperties TdlgCardSize::choice() const
{
    CardProperties c;
    c.width = ui_.eWidth->text();
    c.height = ui_.eHeight->text();
    // Both ways use the same numbers: 0 printer, 1 portrait, 2 landscape. An own size takes the
    // index of the hidden box, while a preset gives 1 or 2 from the buttons and never 0.
    c.orientation = ui_.cbSize->currentIndex() == kOwnCardSize ? ui_.cbOrient->currentIndex()
                                                               : (ui_.rbLand->isChecked() ? 2 : 1);
    c.templateText = ui_.cbMould->currentText();
    c.backText = ui_.cbBack->currentText();
    c.chipIndex = ui_.cbChipLayout->currentIndex();
    c.chipText = ui_.cbChipLayout->currentText();
    c.tableText = ui_.cbTable->currentText();
    c.background = ui_.eBG->text();
    c.doNotPrintBackground = ui_.ckBgNoPrint->isChecked();
    return c;
}

void TdlgCardSize::accept()
{
    // A trial run on a throwaway header, made to learn whether the values are accepted while the
    // dialog can still stay open. EditCardLayoutProperties applies the choice to the real header
    // afterwards. On refusal the user gets the message and returns to the width field with all
    // input kept.
    LayoutHeader probe;
    bool print = false;
    QString error;
    if (!ApplyCardProperties(choice(), CardListEntries(), &probe, &print, &error)) {
        MsgBox(error, MB_OK | MB_ICONWARNING);
        ui_.eWidth->setFocus();
        return;
    }
    QDialog::accept();
}

// --- the list dialog ---------------------------------------------------------

TdlgListProp::TdlgListProp(const ListLayoutSettings& settings, const QStringList& fields, const QString& programFolder,
    QWidget* parent)
    : QDialog(parent)
    , settings_(settings)
    , fields_(fields)
    , programFolder_(programFolder)
{
    setObjectName(QStringLiteral("dlgListProp"));
    setWindowTitle(QStringLiteral("Listlayoutegenskaper"));
    auto* grid = new QGridLayout(this);

    auto* gbPage = Named(new QGroupBox(QStringLiteral("Sida")), "gbPage");
    auto* page = new QGridLayout(gbPage);
    ui_.cbPage = Named(new QComboBox, "cbPage");
    ui_.cbPage->addItems({ QStringLiteral("A4 stående (210 x 297)"),
        QStringLiteral("A4 liggande (297 x 210)"), QStringLiteral("Annan") });
    ui_.eWidth = mmField(new QLineEdit(settings.width), "eWidth");
    ui_.eHeight = mmField(new QLineEdit(settings.height), "eHeight");
    ui_.cbOrientation = Named(new QComboBox, "cbOrientation");
    ui_.cbOrientation->addItems(
        { QStringLiteral("Skrivare"), QStringLiteral("Stående"), QStringLiteral("Liggande") });
    // A negative orientation has no entry of its own and is shown as entry 0, the printer's
    // setting.
    ui_.cbOrientation->setCurrentIndex(settings.orientation < 0 ? 0 : settings.orientation);
    ui_.eTop = mmField(new QLineEdit(settings.top), "eTop");
    ui_.eBottom = mmField(new QLineEdit(settings.bottom), "eBottom");
    ui_.eLeft = mmField(new QLineEdit(settings.left), "eLeft");
    ui_.eRight = mmField(new QLineEdit(settings.right), "eRight");
    ui_.laWidth = Named(new QLabel(QStringLiteral("Bredd:")), "laWidth");
    ui_.laHeight = Named(new QLabel(QStringLiteral("Höjd:")), "laHeight");
    ui_.laOrientation = Named(new QLabel(QStringLiteral("Orientering:")), "laOrientation");
    page->addWidget(ui_.cbPage, 0, 0, 1, 4);
    page->addWidget(ui_.laWidth, 1, 0);
    page->addWidget(ui_.eWidth, 1, 1);
    page->addWidget(ui_.laHeight, 1, 2);
    page->addWidget(ui_.eHeight, 1, 3);
    page->addWidget(ui_.laOrientation, 2, 0);
    page->addWidget(ui_.cbOrientation, 2, 1, 1, 3);
    page->addWidget(Named(new QLabel(QStringLiteral("Övre marginal:")), "laTop"), 3, 0);
    page->addWidget(ui_.eTop, 3, 1);
    page->addWidget(Named(new QLabel(QStringLiteral("Undre marginal:")), "laBottom"), 3, 2);
    page->addWidget(ui_.eBottom, 3, 3);
    page->addWidget(Named(new QLabel(QStringLiteral("Vänster marginal:")), "laLeft"), 4, 0);
    page->addWidget(ui_.eLeft, 4, 1);
    page->addWidget(Named(new QLabel(QStringLiteral("Höger marginal:")), "laRight"), 4, 2);
    page->addWidget(ui_.eRight, 4, 3);
    grid->addWidget(gbPage, 0, 0);

    // Builds the heading font group and the row font group with the same code, and returns the
    // widgets through the pointers so that the accept step and updateExamples can reach them as
    // members.
    const auto fontGroup = [this](const char* name, const QString& title, const LayoutFont& font, const QString& size,
                               QComboBox** fontBox, QComboBox** sizeBoxOut, ListColourBox** colour, QCheckBox** bold,
                               QCheckBox** italic, QLabel** example) {
        auto* group = Named(new QGroupBox(title), name);
        auto* layout = new QGridLayout(group);
        *fontBox = new QComboBox;
        fillFonts(*fontBox, font.name);
        *sizeBoxOut = sizeBox(size);
        *colour = new ListColourBox(font.colour);
        *bold = new QCheckBox(QStringLiteral("Fet"));
        (*bold)->setChecked(font.bold());
        *italic = new QCheckBox(QStringLiteral("Kursiv"));
        (*italic)->setChecked(font.italic());
        *example = new QLabel(QStringLiteral("ABC abc 123"));
        (*example)->setMinimumHeight(36);
        layout->addWidget(*fontBox, 0, 0, 1, 2);
        layout->addWidget(*sizeBoxOut, 0, 2);
        layout->addWidget(*colour, 1, 0);
        layout->addWidget(*bold, 1, 1);
        layout->addWidget(*italic, 1, 2);
        layout->addWidget(*example, 2, 0, 1, 3);
        // Each signal is connected after its widget has its value. updateExamples reads both
        // groups, and the second does not exist yet while the first is being built, so a signal
        // during filling would reach null pointers.
        connect(*fontBox, &QComboBox::currentTextChanged, this, &TdlgListProp::updateExamples);
        connect(*sizeBoxOut, &QComboBox::currentTextChanged, this, &TdlgListProp::updateExamples);
        connect(*colour, &QComboBox::currentIndexChanged, this, &TdlgListProp::updateExamples);
        connect(*bold, &QCheckBox::toggled, this, &TdlgListProp::updateExamples);
        connect(*italic, &QCheckBox::toggled, this, &TdlgListProp::updateExamples);
        return group;
    };
    QGroupBox* gbCol = fontGroup("gbColumnFont", QStringLiteral("Kolumnrubriker"), settings.columnFont,
        settings.columnFontSize, &ui_.cbColFont, &ui_.cbColSize, &ui_.cbColColour, &ui_.ckColBold,
        &ui_.ckColItalic, &ui_.laColExample);
    QGroupBox* gbRow = fontGroup("gbRowFont", QStringLiteral("Rader"), settings.rowFont, settings.rowFontSize,
        &ui_.cbRowFont, &ui_.cbRowSize, &ui_.cbRowColour, &ui_.ckRowBold, &ui_.ckRowItalic,
        &ui_.laRowExample);
    // The pair type is written out on the first element, so the list has one type and the braces
    // after it convert to that, with the different widget pointers all stored as QWidget*.
    for (auto [widget, name] :
        { std::pair<QWidget*, const char*> { ui_.cbColFont, "cbColFont" }, { ui_.cbColSize, "cbColSize" },
            { ui_.cbColColour, "cbColColour" }, { ui_.ckColBold, "ckColBold" },
            { ui_.ckColItalic, "ckColItalic" }, { ui_.laColExample, "laColExample" },
            { ui_.cbRowFont, "cbRowFont" }, { ui_.cbRowSize, "cbRowSize" },
            { ui_.cbRowColour, "cbRowColour" }, { ui_.ckRowBold, "ckRowBold" },
            { ui_.ckRowItalic, "ckRowItalic" }, { ui_.laRowExample, "laRowExample" } })
        widget->setObjectName(QLatin1String(name));
    grid->addWidget(gbCol, 1, 0);
    grid->addWidget(gbRow, 2, 0);

    auto* gbLines = Named(new QGroupBox(QStringLiteral("Linjer")), "gbLines");
    auto* lines = new QGridLayout(gbLines);
    ui_.ckColLines = Named(new QCheckBox(QStringLiteral("Linjer mellan kolumner")), "ckColLines");
    ui_.ckColLines->setChecked(settings.columnLines);
    ui_.ckRowLines = Named(new QCheckBox(QStringLiteral("Linjer mellan rader")), "ckRowLines");
    ui_.ckRowLines->setChecked(settings.rowLines);
    ui_.cbLineColour = new ListColourBox(settings.lineColour);
    ui_.cbLineColour->setObjectName(QStringLiteral("cbLineColour"));
    ui_.cbLineSize = Named(new QComboBox, "cbLineSize");
    ui_.cbLineSize->setEditable(true);
    ui_.cbLineSize->addItems({ "0,25", "0,50", "0,75", "1,00", "1,25", "1,50", "1,75", "2,00" });
    ui_.cbLineSize->setEditText(settings.lineSize);
    ui_.cbRowHeight = Named(new QComboBox, "cbRowHeight");
    ui_.cbRowHeight->setEditable(true);
    ui_.cbRowHeight->addItem(QStringLiteral("{Automatisk}"));
    if (!settings.rowHeight.isEmpty())
        ui_.cbRowHeight->setEditText(settings.rowHeight);
    // The box is not shown, and the accept step below does not read it; the row height is carried
    // by the copy in settings_.
    ui_.cbRowHeight->hide();
    lines->addWidget(ui_.ckColLines, 0, 0, 1, 2);
    lines->addWidget(ui_.ckRowLines, 1, 0, 1, 2);
    lines->addWidget(Named(new QLabel(QStringLiteral("Färg:")), "laLineColour"), 2, 0);
    lines->addWidget(ui_.cbLineColour, 2, 1);
    lines->addWidget(Named(new QLabel(QStringLiteral("Tjocklek (mm):")), "laLineSize"), 3, 0);
    lines->addWidget(ui_.cbLineSize, 3, 1);
    grid->addWidget(gbLines, 0, 1);

    auto* gbColumns = Named(new QGroupBox(QStringLiteral("Kolumner")), "gbColumns");
    auto* columns = new QGridLayout(gbColumns);
    ui_.rbVariable = Named(new QRadioButton(QStringLiteral("Variabla kolumner")), "rbVariable");
    ui_.rbFixed = Named(new QRadioButton(QStringLiteral("Fasta kolumner")), "rbFixed");
    ui_.lvColumns = Named(new QTreeWidget, "lvColumns");
    ui_.lvColumns->setHeaderLabels(
        { QStringLiteral("Datafält"), QStringLiteral("Rubrik"), QStringLiteral("Bredd") });
    ui_.lvColumns->setRootIsDecorated(false);
    ui_.lvColumns->setMinimumHeight(120);
    ui_.btNew = Named(new QPushButton(QStringLiteral("Ny...")), "btNew");
    ui_.btEdit = Named(new QPushButton(QStringLiteral("Ändra...")), "btEdit");
    ui_.btDelete = Named(new QPushButton(QStringLiteral("Ta bort")), "btDelete");
    columns->addWidget(ui_.rbVariable, 0, 0);
    columns->addWidget(ui_.rbFixed, 0, 1);
    columns->addWidget(ui_.lvColumns, 1, 0, 3, 2);
    columns->addWidget(ui_.btNew, 1, 2);
    columns->addWidget(ui_.btEdit, 2, 2);
    columns->addWidget(ui_.btDelete, 3, 2);
    grid->addWidget(gbColumns, 1, 1, 2, 1);

    ui_.gbOther = Named(new QGroupBox(QStringLiteral("Övrigt")), "gbOther");
    auto* other = new QHBoxLayout(ui_.gbOther);
    ui_.cbTable = Named(new QComboBox, "cbTable");
    other->addWidget(Named(new QLabel(QStringLiteral("Tabell:")), "laTable"));
    other->addWidget(ui_.cbTable, 1);
    grid->addWidget(ui_.gbOther, 3, 0, 1, 2);
    grid->addLayout(OkCancel(this), 4, 0, 1, 2);

    // Opening.
    const PagePreset preset = ListPagePreset(settings.width, settings.height);
    // The fields get the size in the fixed two-decimal form, and a text that is no number is shown
    // as zero. The page preset was found from the original texts just before.
    ui_.eWidth->setText(FormatFixed2(ParseDecimal(settings.width).value_or(0)));
    ui_.eHeight->setText(FormatFixed2(ParseDecimal(settings.height).value_or(0)));
    ui_.cbPage->setCurrentIndex(int(preset));
    // An A4 page settles the orientation, 1 for portrait and 2 for landscape, whatever the
    // settings say. Another size keeps the orientation set above.
    if (preset != PagePreset::Other)
        ui_.cbOrientation->setCurrentIndex(preset == PagePreset::A4Portrait ? 1 : 2);
    ui_.cbTable->addItems(ProgramTables(programFolder));
    ui_.cbTable->setCurrentText(TableShownText(settings.table, ProgramTables(programFolder)));
    ui_.gbOther->setVisible(!settings.hideTable);
    // Creating an item with the tree as its parent appends it and makes the tree its owner, so the
    // pointer need not be kept. Stored columns also select the fixed mode just below; without any
    // the columns are variable.
    for (const ListColumn& column : settings.columns)
        new QTreeWidgetItem(ui_.lvColumns, { column.field, column.heading, column.width });
    (settings.columns.isEmpty() ? ui_.rbVariable : ui_.rbFixed)->setChecked(true);
    if (ui_.lvColumns->topLevelItemCount() > 0)
        ui_.lvColumns->setCurrentItem(ui_.lvColumns->topLevelItem(0));

    // Connected once the opening values are in place, so that setting them does not run the slots;
    // the three calls at the end of the constructor do that in one go.
    connect(ui_.cbPage, &QComboBox::currentIndexChanged, this, &TdlgListProp::pageChanged);
    connect(ui_.cbTable, &QComboBox::currentTextChanged, this, &TdlgListProp::tableChanged);
    // One button of the pair is enough: they exclude each other, so each switch toggles this one
    // too.
    connect(ui_.rbVariable, &QRadioButton::toggled, this, &TdlgListProp::columnsModeChanged);
    connect(ui_.lvColumns, &QTreeWidget::currentItemChanged, this, &TdlgListProp::columnsModeChanged);
    connect(ui_.lvColumns, &QTreeWidget::itemDoubleClicked, this, &TdlgListProp::editColumn);
    connect(ui_.btNew, &QPushButton::clicked, this, &TdlgListProp::newColumn);
    connect(ui_.btEdit, &QPushButton::clicked, this, &TdlgListProp::editColumn);
    connect(ui_.btDelete, &QPushButton::clicked, this, &TdlgListProp::deleteColumn);
    // The widgets are copied into settings_ only on acceptance. After a cancel settings() still
    // returns what the dialog was opened with.
    connect(this, &QDialog::accepted, this, [this] {
        ListLayoutSettings& s = settings_;
        s.width = ui_.eWidth->text();
        s.height = ui_.eHeight->text();
        s.top = ui_.eTop->text();
        s.bottom = ui_.eBottom->text();
        s.left = ui_.eLeft->text();
        s.right = ui_.eRight->text();
        s.orientation = ui_.cbOrientation->currentIndex();
        s.table = ui_.cbTable->currentText();
        const auto font = [](QComboBox* name, QComboBox* size, ListColourBox* colour, QCheckBox* bold, QCheckBox* italic,
                              LayoutFont* f, QString* sizeText) {
            f->name = name->currentText();
            // The style is a sum of flags: bold is 1, italic is 2 and both together 3.
            f->style = (bold->isChecked() ? 1 : 0) + (italic->isChecked() ? 2 : 0);
            *sizeText = size->currentText();
            f->colour = colour->colour();
        };
        font(ui_.cbColFont, ui_.cbColSize, ui_.cbColColour, ui_.ckColBold, ui_.ckColItalic, &s.columnFont,
            &s.columnFontSize);
        font(ui_.cbRowFont, ui_.cbRowSize, ui_.cbRowColour, ui_.ckRowBold, ui_.ckRowItalic, &s.rowFont,
            &s.rowFontSize);
        s.columnLines = ui_.ckColLines->isChecked();
        s.rowLines = ui_.ckRowLines->isChecked();
        s.lineSize = ui_.cbLineSize->currentText();
        s.lineColour = ui_.cbLineColour->colour();
        // Variable columns are stored as an empty list, which is also how the constructor
        // recognises them. Rows still visible in the greyed list are therefore dropped on OK, and
        // a fixed list without rows opens as variable the next time.
        s.columns.clear();
        if (ui_.rbFixed->isChecked()) {
            for (int i = 0; i < ui_.lvColumns->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = ui_.lvColumns->topLevelItem(i);
                s.columns.append({ item->text(0), item->text(1), item->text(2) });
            }
        }
        // Must come last, since it works on the complete set of new values.
        AcceptListSettings(&s);
    });

    TranslateForm(this);
    pageChanged();
    columnsModeChanged();
    updateExamples();
}

ListLayoutSettings TdlgListProp::settings() const
{
    return settings_;
}

// Entry 0 writes 210 x 297 with orientation 1 and entry 1 writes 297 x 210 with orientation 2, and
// both lock the fields. Entry 2, "Annan", leaves the numbers standing and unlocks the fields, so
// the user goes on from the last size.
void TdlgListProp::pageChanged()
{
    const int page = ui_.cbPage->currentIndex();
    if (page == 0 || page == 1) {
        ui_.eWidth->setText(FormatFixed2(page == 0 ? 210 : 297));
        ui_.eHeight->setText(FormatFixed2(page == 0 ? 297 : 210));
        ui_.cbOrientation->setCurrentIndex(page == 0 ? 1 : 2);
    }
    const bool other = page == 2;
    for (QWidget* w : std::initializer_list<QWidget*> {
             ui_.eWidth, ui_.eHeight, ui_.cbOrientation, ui_.laWidth, ui_.laHeight, ui_.laOrientation })
        w->setEnabled(other);
}

// Reloads the field names for the chosen table, so that the column dialog offers the fields of
// that table. Columns already in the list are not changed.
void TdlgListProp::tableChanged()
{
    // isHidden looks at the group's own flag, set from hideTable, and not at whether the dialog is
    // on screen.
    if (ui_.gbOther->isHidden())
        return;
    const QDir program(ResolvePath(programFolder_));
    // The program folder is tried before its Sys subfolder, so a table found in both is taken from
    // the first. The first existing file ends the search; if it can't be loaded, fields_ keeps the
    // former names.
    for (const QString& candidate : { program.filePath(ui_.cbTable->currentText() + QStringLiteral(".tab")),
             program.filePath(
                 QStringLiteral("Sys/") + ui_.cbTable->currentText() + QStringLiteral(".tab")) }) {
        if (!PathExists(candidate))
            continue;
        DataFieldList list;
        if (DataFieldList::load(ResolvePath(candidate), &list))
            fields_ = list.displayNames();
        return;
    }
}

// Runs on a change of mode and also when another row becomes current, because Edit and Delete need
// a current row. The italic font marks rows that don't count in variable mode; they stay in the
// list, so switching back to fixed brings them into use again.
void TdlgListProp::columnsModeChanged()
{
    const bool fixed = ui_.rbFixed->isChecked();
    ui_.lvColumns->setEnabled(fixed);
    QFont font = ui_.lvColumns->font();
    font.setItalic(!fixed);
    ui_.lvColumns->setFont(font);
    ui_.btNew->setEnabled(fixed);
    ui_.btEdit->setEnabled(fixed && ui_.lvColumns->currentItem());
    ui_.btDelete->setEnabled(fixed && ui_.lvColumns->currentItem());
}

void TdlgListProp::updateExamples()
{
    const auto apply = [](QLabel* example, QComboBox* name, QComboBox* size, ListColourBox* colour, QCheckBox* bold,
                           QCheckBox* italic) {
        QFont font(name->currentText());
        // Only a whole number above zero is taken as the size, since QFont refuses others. While
        // the user is typing, an empty or unfinished text keeps the example at its present size;
        // pointSize is -1 for a font measured in pixels, and then 11 is used.
        if (const std::optional<int> points = ParseInteger(size->currentText().trimmed()); points && *points > 0)
            font.setPointSize(*points);
        else
            font.setPointSize(example->font().pointSize() > 0 ? example->font().pointSize() : 11);
        font.setBold(bold->isChecked());
        font.setItalic(italic->isChecked());
        example->setFont(font);
        const int c = colour->colour();
        example->setStyleSheet(QStringLiteral("color: #%1").arg(ColourHex(c)));
    };
    apply(ui_.laColExample, ui_.cbColFont, ui_.cbColSize, ui_.cbColColour, ui_.ckColBold, ui_.ckColItalic);
    apply(ui_.laRowExample, ui_.cbRowFont, ui_.cbRowSize, ui_.cbRowColour, ui_.ckRowBold, ui_.ckRowItalic);
}

void TdlgListProp::newColumn()
{
    const int count = ui_.lvColumns->topLevelItemCount();
    // The last column is the starting point for the new one: its field helps the dialog propose
    // the one that follows, and its width is carried over. An empty list starts at 40,00.
    const QTreeWidgetItem* last = count > 0 ? ui_.lvColumns->topLevelItem(count - 1) : nullptr;
    const QString entry = NewListColumn(fields_, last ? last->text(0) : QString(), last ? last->text(2) : QStringLiteral("40,00"), this);
    // An empty entry is the sign for a cancelled dialog, here and in editColumn.
    if (entry.isEmpty())
        return;
    const ListColumn column = ParseListColumn(entry);
    auto* item = new QTreeWidgetItem(ui_.lvColumns, { column.field, column.heading, column.width });
    // Making the new row current lets Edit and Delete act on it, and the next new column continues
    // from it because it is also the last.
    ui_.lvColumns->setCurrentItem(item);
}

void TdlgListProp::editColumn()
{
    QTreeWidgetItem* item = ui_.lvColumns->currentItem();
    // A double-click in the list comes here without passing the button, so what the button's
    // enabled state stands for is tested again.
    if (!item || !ui_.rbFixed->isChecked())
        return;
    // The three cells are joined into one entry text for the dialog, and its answer is split by
    // ParseListColumn. The row is changed in place, so its position among the columns stays the
    // same.
    const QString entry = EditListColumn(fields_, ListColumnEntry({ item->text(0), item->text(1), item->text(2) }), this);
    if (entry.isEmpty())
        return;
    const ListColumn column = ParseListColumn(entry);
    item->setText(0, column.field);
    item->setText(1, column.heading);
    item->setText(2, column.width);
}

void TdlgListProp::deleteColumn()
{
    // Deleting an item also removes it from its tree, and deleting a null pointer does nothing, so
    // an empty selection needs no test.
    delete ui_.lvColumns->currentItem();
    columnsModeChanged();
}

// --- the column dialog -----------------------------------------------------------

// A millimetre ruler with the width marker; the marker is dragged with the mouse.
class ColumnRuler : public QWidget {
public:
    explicit ColumnRuler(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        // The scale is four pixels to the millimetre, so the strip of 2400 pixels covers 600 mm.
        // paintEvent uses the same factor, and the two must be changed together.
        setFixedSize(4 * 600, 28);
    }
    // The x position of the marker's tip in pixels of the whole strip, not of the visible part.
    // The start value 160 lies on the 40 mm line, 160 / 4.
    int marker = 160;
    // The ruler does not move its own marker. It reports the mouse position, and the dialog limits
    // it, stores the new marker and asks for a repaint.
    std::function<void(int)> dragged;
    std::function<void()> released;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::black);
        for (int mm = 0; mm * 4 < width(); ++mm) {
            const int x = mm * 4;
            // Full centimetres get the longest line: 20 mm gives 12 pixels, 25 mm gives 8 and 23
            // mm gives 4. The figures are centimetres, so the line at 30 mm is marked 3.
            const int length = mm % 10 == 0 ? 12 : mm % 5 == 0 ? 8 : 4;
            p.drawLine(x, height() - 1, x, height() - 1 - length);
            if (mm % 10 == 0 && mm > 0)
                p.drawText(x + 2, 10, QString::number(mm / 10));
        }
        p.setBrush(Qt::red);
        p.drawPolygon(QPolygon({ QPoint(marker - 5, 0), QPoint(marker + 5, 0), QPoint(marker, 10) }));
        p.drawLine(marker, 0, marker, height());
    }
    // A press is treated as a move, so the marker jumps to the place clicked without any dragging.
    void mousePressEvent(QMouseEvent* event) override { mouseMoveEvent(event); }
    // Mouse tracking is off by default in Qt, so moves arrive only while a button is held and
    // passing over the ruler changes nothing.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (dragged)
            dragged(int(event->position().x()));
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (released)
            released();
    }
};

// The argument column has two meanings: for a new column it is just the width to start with, and
// otherwise the whole stored entry, which is split into field, heading and width.
TdlgEditCol::TdlgEditCol(const QStringList& fields, const QString& previousField, const QString& column, bool isNew,
    QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgEditCol"));
    setWindowTitle(isNew ? QStringLiteral("Ny kollumn") : QStringLiteral("Ändra kollumn"));
    auto* layout = new QGridLayout(this);
    ui_.cbField = Named(new QComboBox, "cbField");
    ui_.cbField->addItems(fields);
    ui_.eHeading = mmField(new QLineEdit, "eHeading");
    ui_.eWidth = mmField(new QLineEdit, "eWidth");
    ui_.sbRuler = Named(new QScrollArea, "sbRuler");
    ruler_ = new ColumnRuler;
    ui_.sbRuler->setWidget(ruler_);
    // Fixed to the ruler's 28 pixels plus the horizontal bar and 4 to spare, so the strip needs no
    // vertical scrolling and that bar can be switched off.
    ui_.sbRuler->setFixedHeight(28 + ui_.sbRuler->horizontalScrollBar()->sizeHint().height() + 4);
    ui_.sbRuler->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(Named(new QLabel(QStringLiteral("Datafält:")), "laField"), 0, 0);
    layout->addWidget(ui_.cbField, 0, 1);
    layout->addWidget(Named(new QLabel(QStringLiteral("Rubrik:")), "laHeading"), 1, 0);
    layout->addWidget(ui_.eHeading, 1, 1);
    layout->addWidget(Named(new QLabel(QStringLiteral("Bredd (mm):")), "laWidth"), 2, 0);
    layout->addWidget(ui_.eWidth, 2, 1);
    layout->addWidget(ui_.sbRuler, 3, 0, 1, 2);
    layout->addLayout(OkCancel(this), 4, 0, 1, 2);
    setMinimumWidth(420);

    ListColumn edited = isNew ? ListColumn() : ParseListColumn(column);
    if (isNew) {
        ui_.cbField->setCurrentIndex(NextColumnFieldIndex(fields, previousField));
        edited.width = column.isEmpty() ? QStringLiteral("40,00") : column;
    } else {
        const qsizetype at = fields.indexOf(edited.field);
        // indexOf gives -1 for a field that is not in the table; the first field is then selected.
        ui_.cbField->setCurrentIndex(at < 0 ? 0 : int(at));
        ui_.eHeading->setText(edited.heading);
    }
    ui_.eWidth->setText(edited.width.isEmpty() ? QStringLiteral("40,00") : edited.width);

    ruler_->dragged = [this](int x) { dragMarkerTo(x); };
    ruler_->released = [this] {
        dragging_ = false;
        // Centres the marker after a drag: at pixel 600 in a view 400 wide the bar goes to 600 -
        // 200 = 400. Near the ends QScrollBar limits the value to its range.
        ui_.sbRuler->horizontalScrollBar()->setValue(ruler_->marker - ui_.sbRuler->viewport()->width() / 2);
    };
    // While the marker rests at an edge the strip scrolls on every half second.
    auto* edgeTimer = new QTimer(this);
    edgeTimer->setInterval(500);
    connect(edgeTimer, &QTimer::timeout, this, [this] {
        if (!dragging_)
            return;
        QScrollBar* bar = ui_.sbRuler->horizontalScrollBar();
        const int inView = ruler_->marker - bar->value();
        if (inView <= 3 && bar->value() > 0)
            bar->setValue(std::max(0, bar->value() - 40));
        else if (inView >= ui_.sbRuler->viewport()->width() - 1)
            bar->setValue(bar->value() + 40);
        else
            return;
        dragMarkerTo(inView <= 3 ? bar->value() + 3 : bar->value() + ui_.sbRuler->viewport()->width() - 1);
    });
    edgeTimer->start();
    connect(ui_.eWidth, &QLineEdit::textChanged, this, &TdlgEditCol::widthTyped);
    TranslateForm(this);
    // The width was set before its signal was connected, so the marker is placed by this call.
    widthTyped();
}

void TdlgEditCol::widthTyped()
{
    // dragMarkerTo writes the width field itself, which leads back here. Without this test the
    // marker would be computed again from the text and the strip would scroll away under the
    // mouse.
    if (dragging_)
        return;
    const std::optional<int> pixel = ColumnMarkerPixel(ui_.eWidth->text());
    // A text that gives no position, as may happen halfway through typing, leaves the marker where
    // it was.
    if (!pixel)
        return;
    ruler_->marker = *pixel;
    ruler_->update();
    ui_.sbRuler->horizontalScrollBar()->setValue(*pixel - ui_.sbRuler->viewport()->width() / 2);
}

int TdlgEditCol::markerPixel() const
{
    return ruler_->marker;
}

void TdlgEditCol::dragMarkerTo(int pixel)
{
    dragging_ = true;
    QScrollBar* bar = ui_.sbRuler->horizontalScrollBar();
    const int left = bar->value() + 3;
    const int right = bar->value() + ui_.sbRuler->viewport()->width() - 1;
    // The marker stays inside the visible part, from 3 pixels in at the left to the last pixel at
    // the right: with the bar at 100 and a view 400 wide that is 103 to 499. The inner max is
    // needed because std::clamp requires a lower limit no greater than the upper one, which a very
    // narrow view would break.
    ruler_->marker = std::clamp(pixel, left, std::max(left, right));
    ruler_->update();
    // The marker's picture starts 5 pixels left of its tip.
    ui_.eWidth->setText(ColumnWidthAtMarker(ruler_->marker - 5));
    dragging_ = false;
}

// Joins the three inputs in the order field, heading, width, the same order as the columns of the
// list dialog's tree.
QString TdlgEditCol::entry() const
{
    return ListColumnEntry({ ui_.cbField->currentText(), ui_.eHeading->text(), ui_.eWidth->text() });
}

// A runner set through SetColumnDialogRunner replaces the dialog and gets true to mark a new
// column, with the width where an edit passes the whole entry. An empty return value tells the
// caller that nothing was chosen.
QString NewListColumn(const QStringList& fields, const QString& previousField, const QString& width, QWidget* parent)
{
    if (Seam<ColumnDialogRunner>())
        return Seam<ColumnDialogRunner>()(fields, previousField, width, true, parent);
    TdlgEditCol dialog(fields, previousField, width, true, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.entry() : QString();
}

// Like NewListColumn, but it passes false with the whole entry and no previous field, since the
// field comes from the entry itself.
QString EditListColumn(const QStringList& fields, const QString& column, QWidget* parent)
{
    if (Seam<ColumnDialogRunner>())
        return Seam<ColumnDialogRunner>()(fields, QString(), column, false, parent);
    TdlgEditCol dialog(fields, QString(), column, false, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.entry() : QString();
}

// --- the label-sheet dialog -------------------------------------------------------

TdlgEtikProp::TdlgEtikProp(const LabelSheetSettings& settings, const QString& programFolder, QWidget* parent)
    : QDialog(parent)
    , settings_(settings)
{
    setObjectName(QStringLiteral("dlgEtikProp"));
    setWindowTitle(QStringLiteral("Etikettlayoutegenskaper"));
    auto* grid = new QGridLayout(this);
    auto* gbSheet = Named(new QGroupBox(QStringLiteral("Ark")), "gbSheet");
    auto* sheet = new QGridLayout(gbSheet);
    ui_.cbPage = Named(new QComboBox, "cbPage");
    ui_.cbPage->addItems({ QStringLiteral("A4 stående (210 x 297)"),
        QStringLiteral("A4 liggande (297 x 210)"), QStringLiteral("Annan") });
    ui_.eWidth = mmField(new QLineEdit(settings.width), "eWidth");
    ui_.eHeight = mmField(new QLineEdit(settings.height), "eHeight");
    ui_.eColumns = mmField(new QLineEdit(QString::number(settings.columns)), "eColumns");
    ui_.eRows = mmField(new QLineEdit(QString::number(settings.rows)), "eRows");
    ui_.eTop = mmField(new QLineEdit(settings.top), "eTop");
    ui_.eBottom = mmField(new QLineEdit(settings.bottom), "eBottom");
    ui_.eLeft = mmField(new QLineEdit(settings.left), "eLeft");
    ui_.eRight = mmField(new QLineEdit(settings.right), "eRight");
    ui_.laWidth = Named(new QLabel(QStringLiteral("Bredd:")), "laWidth");
    ui_.laHeight = Named(new QLabel(QStringLiteral("Höjd:")), "laHeight");
    sheet->addWidget(ui_.cbPage, 0, 0, 1, 4);
    sheet->addWidget(ui_.laWidth, 1, 0);
    sheet->addWidget(ui_.eWidth, 1, 1);
    sheet->addWidget(ui_.laHeight, 1, 2);
    sheet->addWidget(ui_.eHeight, 1, 3);
    sheet->addWidget(Named(new QLabel(QStringLiteral("Etiketter per rad:")), "laColumns"), 2, 0);
    sheet->addWidget(ui_.eColumns, 2, 1);
    sheet->addWidget(Named(new QLabel(QStringLiteral("Rader:")), "laRows"), 2, 2);
    sheet->addWidget(ui_.eRows, 2, 3);
    sheet->addWidget(Named(new QLabel(QStringLiteral("Övre marginal:")), "laTop"), 3, 0);
    sheet->addWidget(ui_.eTop, 3, 1);
    sheet->addWidget(Named(new QLabel(QStringLiteral("Undre marginal:")), "laBottom"), 3, 2);
    sheet->addWidget(ui_.eBottom, 3, 3);
    sheet->addWidget(Named(new QLabel(QStringLiteral("Vänster marginal:")), "laLeft"), 4, 0);
    sheet->addWidget(ui_.eLeft, 4, 1);
    sheet->addWidget(Named(new QLabel(QStringLiteral("Höger marginal:")), "laRight"), 4, 2);
    sheet->addWidget(ui_.eRight, 4, 3);
    sheet->addWidget(Named(new QLabel(QStringLiteral("Värden i milimeter")), "laUnit"), 5, 0, 1, 4);
    grid->addWidget(gbSheet, 0, 0);
    ui_.gbOther = Named(new QGroupBox(QStringLiteral("Övrigt")), "gbOther");
    auto* other = new QHBoxLayout(ui_.gbOther);
    ui_.cbTable = Named(new QComboBox, "cbTable");
    const QStringList tables = ProgramTables(programFolder);
    ui_.cbTable->addItems(tables);
    // A table without an entry in the list leaves the first one selected, because this box can't
    // be typed in.
    ui_.cbTable->setCurrentText(TableShownText(settings.table, tables));
    other->addWidget(Named(new QLabel(QStringLiteral("Tabell:")), "laTable"));
    other->addWidget(ui_.cbTable, 1);
    ui_.gbOther->setVisible(!settings.hideTable);
    grid->addWidget(ui_.gbOther, 1, 0);
    grid->addLayout(OkCancel(this), 2, 0);
    connect(ui_.eWidth, &QLineEdit::textChanged, this, &TdlgEtikProp::sizeTyped);
    connect(ui_.eHeight, &QLineEdit::textChanged, this, &TdlgEtikProp::sizeTyped);
    // activated is sent for the user's own choice only, so sizeTyped can set the index without
    // starting pageChosen.
    connect(ui_.cbPage, &QComboBox::activated, this, &TdlgEtikProp::pageChosen);
    TranslateForm(this);
    // Derives the page entry and the enabled fields from the opening size; the texts were set
    // before the signals were connected.
    sizeTyped();
}

// Here the page box follows the numbers, the other way round from the list dialog: typing an A4
// size selects the A4 entry and locks the size fields. Choosing "Annan" opens them again.
void TdlgEtikProp::sizeTyped()
{
    // Keeps the box silent while code sets its index; the block ends when the function returns.
    const QSignalBlocker block(ui_.cbPage);
    ui_.cbPage->setCurrentIndex(int(LabelPagePreset(ui_.eWidth->text(), ui_.eHeight->text())));
    const bool other = ui_.cbPage->currentIndex() == 2;
    for (QWidget* w : std::initializer_list<QWidget*> { ui_.eWidth, ui_.eHeight, ui_.laWidth, ui_.laHeight })
        w->setEnabled(other);
}

void TdlgEtikProp::pageChosen()
{
    // Read once and kept, because the first setText below runs sizeTyped, which may move the box
    // before the height is written. Going from 297 x 210 to 210 x 297 passes through 210 x 210,
    // which is no A4 size; reading the index again at the height would use the wrong page.
    const int page = ui_.cbPage->currentIndex();
    if (page == 0 || page == 1) {
        ui_.eWidth->setText(page == 0 ? QStringLiteral("210") : QStringLiteral("297"));
        ui_.eHeight->setText(page == 0 ? QStringLiteral("297") : QStringLiteral("210"));
    } else {
        // Only unlocks the fields. They may still hold an A4 size, so calling sizeTyped here would
        // put the box straight back on A4 and lock them again.
        for (QWidget* w :
            std::initializer_list<QWidget*> { ui_.eWidth, ui_.eHeight, ui_.laWidth, ui_.laHeight })
            w->setEnabled(true);
    }
}

// Returns the texts as typed, without any check. The values are assigned by position, so their
// order must match the members of LabelSheetInput.
LabelSheetInput TdlgEtikProp::input() const
{
    return { ui_.eWidth->text(), ui_.eHeight->text(), ui_.eColumns->text(), ui_.eRows->text(),
        ui_.eTop->text(), ui_.eBottom->text(), ui_.eLeft->text(), ui_.eRight->text(),
        ui_.cbTable->currentText() };
}

void TdlgEtikProp::accept()
{
    QString error;
    // Checks the texts and stores the accepted values in settings_. When it refuses, the message
    // is shown and the dialog stays open with the input kept and the cursor in the field for
    // labels per row.
    if (!AcceptLabelSheet(input(), &settings_, &error)) {
        MsgBox(error, MB_OK | MB_ICONWARNING);
        ui_.eColumns->setFocus();
        return;
    }
    QDialog::accept();
}

// --- the runs on a layout ----------------------------------------------------------

namespace {

// Returns the header line and puts an empty one first when the layout has none, so the result is
// never null. It points into the layout's own list, so use it at once: adding or removing lines
// can make it invalid.
LayoutObject* headerLine(Layout* layout)
{
    for (LayoutObject& object : layout->lines()) {
        if (object.kind() == ObjectKind::Header)
            return &object;
    }
    layout->lines().prepend(LayoutObject::make(LayoutHeader()));
    return &layout->lines().first();
}

LayoutObject* listLine(Layout* layout)
{
    for (LayoutObject& object : layout->lines()) {
        if (object.kind() == ObjectKind::ListTable)
            return &object;
    }
    // Called for its effect and not for its result: it makes sure that there is at least one line,
    // so that inserting at index 1 is within range.
    headerLine(layout);
    layout->lines().insert(1, LayoutObject::make(ListTable()));
    return &layout->lines()[1];
}

} // namespace

// Returns true when the choice was accepted and written. printBackground and backgroundPath carry
// values in both directions and must not be null; they are read to fill the dialog and written
// after it.
bool EditCardLayoutProperties(Layout* layout, const LayoutPropertiesContext& context, bool* printBackground,
    QString* backgroundPath, const QImage& backgroundPicture, QWidget* parent)
{
    // A copy, so the layout keeps its values while the dialog is open and after a cancel. Fields
    // the dialog does not show travel along in the copy and are written back unchanged.
    LayoutHeader header = layout->header();
    const QString folder = withSeparator(context.layoutFolder);
    CardDialogSetup setup;
    setup.width = header.width.text();
    setup.height = header.height.text();
    setup.orientation = header.orientation;
    setup.templates = TemplateEntries(ListLayoutNames(folder, QStringLiteral("*.vmm")), context.entries);
    setup.templateText = TemplateShownText(header.templateName, context.entries);
    setup.backs = NoneFirstEntries(ListLayoutNames(folder, QStringLiteral("*.vmc")), context.entries);
    // A layout without a back side shows the text for "none" in place of an empty box.
    setup.backText = header.backSide.isEmpty() ? context.entries.none : header.backSide;
    QStringList chips;
    // Chip layouts are looked for in the target folder, and in the layout folder when no target is
    // given.
    const QDir target(ResolvePath(context.targetFolder.isEmpty() ? folder : context.targetFolder));
    for (const QString& file : target.entryList(QDir::Files)) {
        // Files matching *.vmx are always offered, those matching *.xml only when the context has
        // brennikaMarker set. The names keep their extension, unlike those of templates and back
        // sides.
        if (MatchesWindowsMask(file, QStringLiteral("*.vmx")) || (context.brennikaMarker && MatchesWindowsMask(file, QStringLiteral("*.xml"))))
            chips.append(file);
    }
    setup.chips = ChipLayoutEntries(chips, context.entries);
    setup.chipIndex = ChipLayoutIndex(setup.chips, header.chipLayout);
    QStringList tables = ListLayoutNames(context.programFolder, QStringLiteral("*.tab"));
    // The Sys subfolder is used only when the program folder has no table at all; the two lists
    // are not merged.
    if (tables.isEmpty())
        tables = ListLayoutNames(withSeparator(context.programFolder) + QStringLiteral("Sys"), QStringLiteral("*.tab"));
    setup.tables = NoneFirstEntries(tables, context.entries);
    QString table = header.table;
    // A new layout has had no table chosen for it, so one is worked out from the hint in the
    // context; an existing layout keeps the table in its header.
    if (context.newLayout)
        table = NewLayoutDataTable(context.programFolder, context.tableHint, table);
    setup.tableText = TableShownText(table, setup.tables);
    setup.layoutFolder = folder;
    setup.pictureFolder = folder;
    setup.background = header.background;
    // A path known to the caller wins. Without one, a background named in the header is looked for
    // in the program folder: "bild.jpg" with the folder "C:/Program" gives "C:/Program/bild.jpg".
    setup.backgroundPath = backgroundPath->isEmpty() && !header.background.isEmpty()
        ? withSeparator(context.programFolder) + header.background
        : *backgroundPath;
    setup.backgroundPicture = backgroundPicture;
    // The check box says "do not print" while the caller's flag says "print", so the value is
    // turned round here.
    setup.doNotPrint = !*printBackground;
    setup.hideTable = context.hosted;
    const LayoutFileKind kind = layout->fileKind();
    // A page template or a back side offers no template, back side or chip layout of its own, so
    // those groups are hidden.
    setup.hideLinks = kind == LayoutFileKind::Template || kind == LayoutFileKind::BackSide;
    TdlgCardSize dialog(setup, parent);
    if (!RunEditorDialog(&dialog))
        return false;
    QString error;
    // Applies the choice to the copy first. If it is refused the function ends here, before the
    // layout has been touched.
    if (!ApplyCardProperties(dialog.choice(), context.entries, &header, printBackground, &error))
        return false;
    *backgroundPath = dialog.backgroundPath();
    headerLine(layout)->update(header);
    return true;
}

bool EditListLayoutProperties(Layout* layout, const LayoutPropertiesContext& context, ListLayoutSettings* settings,
    QWidget* parent)
{
    // A new list starts from the settings in force (A4 with its margins at first).
    ListLayoutSettings s = layout->listTable() ? ListSettingsOf(layout->header(), layout->listTable()) : *settings;
    s.hideTable = context.hosted;
    // The orientation in force steps in only when the layout leaves it to the printer (0); a
    // layout with its own orientation keeps it.
    if (settings->orientation >= 0 && s.orientation == 0)
        s.orientation = settings->orientation;
    TdlgListProp dialog(s, context.fields, context.programFolder, parent);
    if (!RunEditorDialog(&dialog))
        return false;
    *settings = dialog.settings();
    LayoutHeader header = layout->header();
    // Starts from the existing list line, so whatever WriteListSettings does not set stays as it
    // was; a layout without one gets a fresh table.
    ListTable table = layout->listTable() ? *layout->listTable() : ListTable();
    WriteListSettings(*settings, &header, &table);
    // Each line is fetched right before its update. listLine may insert a line, which could make a
    // header pointer fetched earlier invalid.
    headerLine(layout)->update(header);
    listLine(layout)->update(table);
    return true;
}

bool EditLabelSheetLayoutProperties(Layout* layout, const LayoutPropertiesContext& context, LabelSheetSettings* settings,
    QWidget* parent)
{
    // A layout that is already a label sheet brings its own settings; any other starts from those
    // the caller passes in, which are also replaced by the accepted ones.
    LabelSheetSettings s = layout->header().labelSheet ? LabelSheetSettingsOf(layout->header()) : *settings;
    s.hideTable = context.hosted;
    TdlgEtikProp dialog(s, context.programFolder, parent);
    if (!RunEditorDialog(&dialog))
        return false;
    *settings = dialog.settings();
    LayoutHeader header = layout->header();
    // Writes into a copy of the full header, so values outside the label sheet settings are kept
    // when it goes back into the layout.
    WriteLabelSheetSettings(*settings, &header);
    headerLine(layout)->update(header);
    return true;
}
