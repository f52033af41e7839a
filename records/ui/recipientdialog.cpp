/*
 * Lets the user enter or edit one recipient, with note, photo and areas of responsibility.
 * NewRecipient and EditRecipient each build a dialog, fill it, open the field properties, run it
 * modally, close the properties and read the widgets back into a RecipientFields, which becomes
 * the result text; an empty text means cancelled. Photo and areas travel beside that text: a new
 * recipient's photo goes to a file whose name is handed back, an edited one's goes to the
 * recipient's photo file, and area IDs leave through out parameters. The fields have to be filled
 * before the properties are opened, since these then work on the values present.
 */
#include "recipientdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/controlhelpers.h"
#include "foundation/ui/translateform.h"
#include "imaging/ui/adjustdialog.h"
#include "imaging/ui/capturedialog.h"
#include "records/ui/fieldproperties.h"

// Decides whether a locked ID can be opened with the "Ändra" button. It is read when setIdEditable
// runs, so a change does not reach a dialog already set up, and it does not matter for a field
// that is editable from the start.
bool RecipientIdEditable = true;

namespace {

QLineEdit* edit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QLabel* label(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// The photo captured for a recipient not yet saved goes to a file of this
// dialog's own in the photo folder; the caller moves it once the row exists.
QString saveNewPhoto(const QImage& picture)
{
    // QTemporaryFile does not create folders, so the photo folder has to exist first; mkpath also
    // succeeds when it is already there.
    QDir().mkpath(ResolvePath(RecipientPhotoFolder()));
    // The name is appended directly, so the resolved folder path must end with a separator for the
    // file to land inside the folder. Qt replaces XXXXXX with characters that make the name
    // unique.
    QTemporaryFile file(ResolvePath(RecipientPhotoFolder()) + QStringLiteral("ny_mottagbild_XXXXXX.jpg"));
    // The file has to outlive this object, so automatic removal is off and a failed open or save
    // must remove it by hand. The caller then gets an empty name.
    file.setAutoRemove(false);
    if (!file.open() || !picture.save(&file, "JPG", 70)) {
        file.remove();
        return QString();
    }
    return file.fileName();
}

// A sheet of paper, written on or blank, and a small framed landscape.
QIcon drawPageIcon(RecipientPageIcon which)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (which == RecipientPageIcon::PhotoPresent) {
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
        p.setBrush(QColor(0xB8, 0xD8, 0xF0));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF0, 0xC0, 0x20));
        p.drawEllipse(QPointF(11, 6), 1.6, 1.6);
        QPainterPath hill;
        hill.moveTo(2, 13);
        hill.lineTo(6, 7);
        hill.lineTo(9, 11);
        hill.lineTo(11, 9);
        hill.lineTo(14, 13);
        hill.closeSubpath();
        p.setBrush(QColor(0x40, 0x90, 0x40));
        p.drawPath(hill);
    } else {
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        if (which == RecipientPageIcon::NotePresent) {
            p.setPen(QPen(QColor(0x20, 0x40, 0xC0), 1));
            // Five lines of writing at y 4, 6, 8, 10 and 12; the last stops at x 8 instead of 11,
            // like the end of a paragraph.
            for (int y = 4; y <= 12; y += 2)
                p.drawLine(QPointF(5, y + 0.5), QPointF(y == 12 ? 8 : 11, y + 0.5));
        }
    }
    // The painter must let go of the pixmap before the icon takes its copy.
    p.end();
    return QIcon(pixmap);
}

} // namespace

QIcon RecipientPageIconOf(RecipientPageIcon which)
{
    // Built at the first call, since pixmaps need a running GUI application and cannot be made
    // during static initialisation. The enum value is the array index, so the order here must
    // follow RecipientPageIcon.
    static const QIcon icons[] = { drawPageIcon(RecipientPageIcon::EmptyNote),
        drawPageIcon(RecipientPageIcon::NotePresent), drawPageIcon(RecipientPageIcon::PhotoPresent) };
    return icons[int(which)];
}

// Builds the form, the tabs and the connections, but loads no recipient; the callers do that
// through the setters. The tabs are added in the order notes, photo, areas, and showAreaPage
// depends on the areas being third.
TdlgEditMottagare::TdlgEditMottagare(QWidget* parent, RecipientMailSettingsCall mailSettings)
    : CentredDialog(parent)
    , mailSettings_(std::move(mailSettings))
{
    setObjectName(QStringLiteral("dlgEditMottagare"));
    auto* heading = label("Label8", QStringLiteral("Mottagaruppgifter"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    ui_.Label1 = label("Label1", QStringLiteral("Efternamn"), this);
    ui_.Label2 = label("Label2", QStringLiteral("Förnamn"), this);
    ui_.Label3 = label("Label3", QStringLiteral("Företag/Avdelning"), this);
    ui_.Label4 = label("Label4", QStringLiteral("Telefonnr"), this);
    ui_.Label5 = label("Label5", QStringLiteral("Extra"), this);
    ui_.Label6 = label("Label6", QStringLiteral("Extra2"), this);
    ui_.edEnamn = edit("edEnamn", this);
    ui_.edFnamn = edit("edFnamn", this);
    ui_.cbForetag = new QComboBox(this);
    ui_.cbForetag->setObjectName(QStringLiteral("cbForetag"));
    ui_.cbForetag->setEditable(true);
    // Pressing Enter on a company that is not in the list must not add it there; the typed text is
    // still what fields() reads.
    ui_.cbForetag->setInsertPolicy(QComboBox::NoInsert);
    ui_.cbForetag->addItems(CompanyList());
    // Filling an empty combo box selects its first item, so without this a new recipient would
    // start with the first company in the list.
    ui_.cbForetag->setEditText(QString());
    ui_.edTele = edit("edTele", this);
    ui_.edExtra = edit("edExtra", this);
    ui_.edExtra2 = edit("edExtra2", this);
    ui_.edMottagarID = edit("edMottagarID", this);
    ui_.btMottagarID = new QPushButton(QStringLiteral("Ändra"), this);
    ui_.btMottagarID->setObjectName(QStringLiteral("btMottagarID"));
    ui_.edMotPassVer = edit("edMotPassVer", this);
    ui_.SpeedButton1 = new QPushButton(QStringLiteral("Skapa nytt tillfälligt lösenord"), this);
    ui_.SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    ui_.edMotEmail = edit("edMotEmail", this);
    ui_.btEditEmail = new QPushButton(QStringLiteral("Epostinställningar"), this);
    ui_.btEditEmail->setObjectName(QStringLiteral("btEditEmail"));
    ui_.btEditEmail->setEnabled(mailSettings_.offered());
    ui_.ckWantsEmail = new QCheckBox(QStringLiteral("Skicka epost när besökare checkas in"), this);
    ui_.ckWantsEmail->setObjectName(QStringLiteral("ckWantsEmail"));

    auto* fields = new QGridLayout;
    int row = 0;
    // Each of these widgets spans columns 1 and 2. The rows after the loop keep column 2 for a
    // button, and row moves on with the last widget that a row gets.
    for (auto [l, w] : { std::pair<QLabel*, QWidget*> { ui_.Label1, ui_.edEnamn }, { ui_.Label2, ui_.edFnamn }, { ui_.Label3, ui_.cbForetag },
             { ui_.Label4, ui_.edTele }, { ui_.Label5, ui_.edExtra }, { ui_.Label6, ui_.edExtra2 } }) {
        fields->addWidget(l, row, 0);
        fields->addWidget(w, row++, 1, 1, 2);
    }
    fields->addWidget(label("Label11", QStringLiteral("Mottagar-ID"), this), row, 0);
    fields->addWidget(ui_.edMottagarID, row, 1);
    fields->addWidget(ui_.btMottagarID, row++, 2);
    fields->addWidget(label("Label9", QStringLiteral("Lösenord för webbokning"), this), row, 0);
    fields->addWidget(ui_.edMotPassVer, row, 1);
    fields->addWidget(ui_.SpeedButton1, row++, 2);
    fields->addWidget(label("Label10", QStringLiteral("Epost"), this), row, 0);
    fields->addWidget(ui_.edMotEmail, row, 1);
    fields->addWidget(ui_.btEditEmail, row++, 2);
    fields->addWidget(ui_.ckWantsEmail, row++, 1, 1, 2);
    fields->setColumnStretch(1, 1);

    ui_.PageControl1 = new QTabWidget(this);
    ui_.PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* notesPage = new QWidget;
    notesPage->setObjectName(QStringLiteral("tsAnt"));
    ui_.Memo1 = new QPlainTextEdit(notesPage);
    ui_.Memo1->setObjectName(QStringLiteral("Memo1"));
    auto* notesLayout = new QVBoxLayout(notesPage);
    notesLayout->addWidget(label("Label7", QStringLiteral("Anteckning"), notesPage));
    notesLayout->addWidget(ui_.Memo1);
    ui_.PageControl1->addTab(notesPage, QStringLiteral("Ant."));
    auto* photoPage = new QWidget;
    photoPage->setObjectName(QStringLiteral("tsPhoto"));
    ui_.ImFoto = label("ImFoto", QString(), photoPage);
    ui_.ImFoto->setMinimumSize(120, 120);
    ui_.ImFoto->setAlignment(Qt::AlignCenter);
    ui_.btImport = new QPushButton(QStringLiteral("Importera"), photoPage);
    ui_.btImport->setObjectName(QStringLiteral("btImport"));
    ui_.btImport->setToolTip(QStringLiteral("Importera bild"));
    ui_.pmImage = new QMenu(ui_.ImFoto);
    ui_.pmImage->setObjectName(QStringLiteral("pmImage"));
    ui_.Justerabild1 = ui_.pmImage->addAction(QStringLiteral("Justera bild..."));
    ui_.Justerabild1->setObjectName(QStringLiteral("Justerabild1"));
    ui_.ImFoto->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui_.ImFoto, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { ui_.pmImage->exec(ui_.ImFoto->mapToGlobal(at)); });
    connect(ui_.Justerabild1, &QAction::triggered, this, &TdlgEditMottagare::Justerabild1Click);
    // QLabel has no double-click signal, so the dialog watches the label's events in eventFilter.
    ui_.ImFoto->installEventFilter(this);
    auto* photoLayout = new QHBoxLayout(photoPage);
    photoLayout->addWidget(ui_.ImFoto, 1);
    photoLayout->addWidget(ui_.btImport, 0, Qt::AlignTop);
    ui_.PageControl1->addTab(photoPage, QStringLiteral("Foto"));
    auto* areaPage = new QWidget;
    areaPage->setObjectName(QStringLiteral("tsArea"));
    ui_.clbArea = new QListWidget(areaPage);
    ui_.clbArea->setObjectName(QStringLiteral("clbArea"));
    auto* areaLayout = new QVBoxLayout(areaPage);
    areaLayout->addWidget(label("Label12", QStringLiteral("Ansvarsområden"), areaPage));
    areaLayout->addWidget(ui_.clbArea);
    ui_.PageControl1->addTab(areaPage, QStringLiteral("Områden"));

    ui_.btOK = new QPushButton(QStringLiteral("OK"), this);
    ui_.btOK->setObjectName(QStringLiteral("btOK"));
    ui_.btOK->setDefault(true);
    ui_.btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    ui_.btCancel->setObjectName(QStringLiteral("btCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ui_.btOK);
    buttons->addWidget(ui_.btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    ui_.Panel2 = new QWidget(this);
    ui_.Panel2->setObjectName(QStringLiteral("Panel2"));
    fields->setContentsMargins(0, 0, 0, 0);
    // The field widgets were created as children of the dialog. Setting the layout moves them
    // under Panel2, the container that openProperties hands to the property context, so a field
    // placed outside this grid would not be in it.
    ui_.Panel2->setLayout(fields);
    layout->addWidget(ui_.Panel2);
    layout->addWidget(ui_.PageControl1, 1);
    layout->addLayout(buttons);
    resize(470, 560);

    // The legacy field numbers key the fields of "Mottagare properties.cfg".
    const std::pair<QObject*, int> tags[] = { { ui_.edEnamn, 1 }, { ui_.edFnamn, 2 }, { ui_.cbForetag, 3 }, { ui_.edTele, 4 },
        { ui_.edExtra, 5 }, { ui_.edExtra2, 6 }, { ui_.edMottagarID, 1 } };
    for (const auto& [control, tag] : tags)
        SetControlTag(control, tag);
    connect(ui_.Memo1, &QPlainTextEdit::textChanged, this, &TdlgEditMottagare::updateNotesIcon);
    // An empty memo has sent no textChanged yet, so the first icon is set by hand.
    updateNotesIcon();
    connect(ui_.btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Opens the locked ID for the rest of this dialog. The button turns itself off, as there is
    // nothing left to unlock, and no control locks the field again.
    connect(ui_.btMottagarID, &QPushButton::clicked, this, [this] {
        ui_.edMottagarID->setEnabled(true);
        UpdateEnabledColor(ui_.edMottagarID);
        ui_.btMottagarID->setEnabled(false);
        ui_.edMottagarID->setFocus();
    });
    // The new password is only put in the field; it reaches the caller through typedWebPassword
    // after OK, and is lost on cancel.
    connect(ui_.SpeedButton1, &QPushButton::clicked, this, [this] { ui_.edMotPassVer->setText(RandomTempPassword()); });
    connect(ui_.btImport, &QPushButton::clicked, this, &TdlgEditMottagare::btImportClick);
    connect(ui_.btEditEmail, &QPushButton::clicked, this, [this] {
        if (mailSettings_.open)
            mailSettings_.open(this);
    });
    ui_.pmEdits = new QMenu(this);
    ui_.pmEdits->setObjectName(QStringLiteral("pmEdits"));
    for (QWidget* control : std::initializer_list<QWidget*> { ui_.edEnamn, ui_.edFnamn, ui_.cbForetag, ui_.edTele, ui_.edExtra, ui_.edExtra2, ui_.edMottagarID }) {
        // The mouse lands on the combo box's inner line edit, so the menu must be hooked up there.
        // The lambda still carries the combo box itself, because that is the control with the tag.
        QWidget* target = control == ui_.cbForetag ? static_cast<QWidget*>(ui_.cbForetag->lineEdit()) : control;
        target->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(target, &QWidget::customContextMenuRequested, this,
            [this, control](const QPoint& at) { showEditMenu(control, at); });
    }
    // Must come after the widgets above have been made, so that they are there to be translated.
    TranslateForm(this);
}

// Covers a dialog destroyed without an explicit close. After NewRecipient or EditRecipient has
// closed the properties this does nothing.
TdlgEditMottagare::~TdlgEditMottagare()
{
    closeProperties();
}

// Call it once the fields hold their values. New-record defaults are applied only for a new
// recipient; for an existing one that step is skipped and syncCompanions runs instead. A second
// call would replace the context held so far.
void TdlgEditMottagare::openProperties(bool newRecord)
{
    properties_ = std::make_unique<FieldPropertyContext>(this);
    properties_->open(AppFolder() + QStringLiteral("Mottagare properties.cfg"), { ui_.Panel2 });
    properties_->applyAll();
    if (newRecord)
        properties_->applyNewRecordDefaults();
    else
        properties_->syncCompanions();
}

// May be called at any time and more than once: it does nothing before openProperties or when the
// context is already closed.
void TdlgEditMottagare::closeProperties()
{
    if (properties_ && properties_->isOpen())
        properties_->close();
}

// Rebuilds the one shared menu for the field that was clicked, since its actions are bound to that
// line edit. The position is relative to the same line edit, which is why that maps it to the
// screen.
void TdlgEditMottagare::showEditMenu(QWidget* control, const QPoint& at)
{
    // A combo box would fail the cast, so its inner line edit is fetched directly.
    QLineEdit* line = control == ui_.cbForetag ? ui_.cbForetag->lineEdit() : qobject_cast<QLineEdit*>(control);
    if (!line)
        return;
    ui_.pmEdits->clear();
    ui_.pmEdits->addAction(QStringLiteral("&Ångra"), line, &QLineEdit::undo);
    ui_.pmEdits->addAction(QStringLiteral("&Klipp ut"), line, &QLineEdit::cut);
    ui_.pmEdits->addAction(QStringLiteral("K&opiera"), line, &QLineEdit::copy);
    ui_.pmEdits->addAction(QStringLiteral("K&listra in"), line, &QLineEdit::paste);
    ui_.pmEdits->addAction(QStringLiteral("&Ta bort"), line, &QLineEdit::clear);
    ui_.pmEdits->addAction(QStringLiteral("&Markera alla"), line, &QLineEdit::selectAll);
    ui_.pmEdits->addSeparator();
    // Works on the control and not on the line edit: for the company field that is the combo box.
    ui_.pmEdits->addAction(QStringLiteral("Egenskaper"), this, [this, control] {
        if (properties_)
            properties_->editFieldProperty(control);
    });
    ui_.pmEdits->exec(line->mapToGlobal(at));
}

// Sends a left double-click on the photo to the same handler as the menu's "Justera bild...".
// Returning true ends that event here; the rest goes on to the base class.
bool TdlgEditMottagare::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_.ImFoto && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Justerabild1Click();
        return true;
    }
    return CentredDialog::eventFilter(watched, event);
}

void TdlgEditMottagare::updateNotesIcon()
{
    // The tab is found through the memo's page and not by number, so this still works if the tabs
    // change places.
    ui_.PageControl1->setTabIcon(ui_.PageControl1->indexOf(ui_.Memo1->parentWidget()),
        RecipientPageIconOf(
            ui_.Memo1->toPlainText().isEmpty() ? RecipientPageIcon::EmptyNote : RecipientPageIcon::NotePresent));
}

// Takes tab-separated captions, where fields 0 to 5 belong to Label1 to Label6. An empty field
// keeps the built-in text: if field 1 is empty, Label2 still says "Förnamn".
void TdlgEditMottagare::setCaptions(const QString& captions)
{
    QLabel* labels[] = { ui_.Label1, ui_.Label2, ui_.Label3, ui_.Label4, ui_.Label5, ui_.Label6 };
    for (int i = 0; i < 6; ++i) {
        const QString caption = TabField(i, captions);
        if (!caption.isEmpty())
            labels[i]->setText(caption);
    }
}

// Locks or opens the ID field. An open field needs no "Ändra" button, so the button is enabled
// only for a locked field, and then only if RecipientIdEditable allows it. The colour is updated
// after the enabled state because it follows from it.
void TdlgEditMottagare::setIdEditable(bool editable)
{
    ui_.edMottagarID->setEnabled(editable);
    UpdateEnabledColor(ui_.edMottagarID);
    ui_.btMottagarID->setEnabled(!editable && RecipientIdEditable);
}

void TdlgEditMottagare::fillAreas(const QString& areaList, const QString& tickedIds)
{
    ui_.clbArea->clear();
    // Empty parts are skipped because the list ends with a tab, as tickedAreas writes it. Whole
    // IDs are compared, so a ticked "11" does not tick "1".
    const QStringList ticked = tickedIds.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    // Two passes put the ticked areas at the top, each group in the order of areaList. With IDs 1,
    // 2 and 3 and "3" ticked, the list shows 3, 1, 2. A ticked ID that areaList lacks gets no row,
    // so tickedAreas will not return it.
    for (const bool first : { true, false }) {
        for (int i = 0; i < TabFieldCount(areaList); ++i) {
            const QString id = RecordValueAt(i, areaList);
            if (ticked.contains(id) != first)
                continue;
            // Passing the list as parent both appends the item and gives the list ownership of it,
            // so clear() deletes it.
            auto* item = new QListWidgetItem(RecordKeyAt(i, areaList), ui_.clbArea);
            item->setData(Qt::UserRole, id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(first ? Qt::Checked : Qt::Unchecked);
        }
    }
}

// Returns the IDs in list order, each followed by a tab, the last one too: 3 and 1 ticked give
// "3", tab, "1", tab. With nothing ticked the text is empty. This is the format that fillAreas
// reads.
QString TdlgEditMottagare::tickedAreas() const
{
    QStringList ids;
    for (int i = 0; i < ui_.clbArea->count(); ++i) {
        if (ui_.clbArea->item(i)->checkState() == Qt::Checked)
            ids.append(ui_.clbArea->item(i)->data(Qt::UserRole).toString());
    }
    return ids.isEmpty() ? QString() : ids.join(QLatin1Char('\t')) + QLatin1Char('\t');
}

// Keeps the full picture in photo_ and shows only a scaled copy, so adjusting and saving do not
// work on the reduced one. It leaves photoChanged_ alone: EditRecipient uses it to show the stored
// photo, which must not count as a change. A null picture removes the tab's icon.
void TdlgEditMottagare::setPhoto(const QImage& picture)
{
    photo_ = picture;
    ui_.PageControl1->setTabIcon(ui_.PageControl1->indexOf(ui_.ImFoto->parentWidget()),
        picture.isNull() ? QIcon() : RecipientPageIconOf(RecipientPageIcon::PhotoPresent));
    ui_.ImFoto->setPixmap(QPixmap::fromImage(picture.scaled(ui_.ImFoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TdlgEditMottagare::btImportClick()
{
    // The capture dialog with the workstation's photo settings.
    QImage picture;
    // When this returns false, both the photo and the changed flag stay as they were.
    if (CaptureWithSettings(this, CaptureSettingsNow(), ImageKind::Photo, 0, QStringLiteral("Importera Foto"), &picture)) {
        setPhoto(picture);
        photoChanged_ = true;
    }
}

void TdlgEditMottagare::Justerabild1Click()
{
    if (photo_.isNull())
        return; // nothing to adjust
    const std::optional<AdjustResult> adjusted
        = RunAdjustDialog(this, AdjustDialog::Kind::Full, photo_, photo_.rect());
    if (adjusted)
        setPhoto(ApplyAdjustResult(*adjusted, photo_));
    photoChanged_ = true;
}

void TdlgEditMottagare::setRecipientId(const QString& id)
{
    ui_.edMottagarID->setText(id);
}

void TdlgEditMottagare::setFields(const RecipientFields& fields, const QString& note)
{
    ui_.edMottagarID->setText(fields.id);
    ui_.edEnamn->setText(fields.enamn);
    ui_.edFnamn->setText(fields.fnamn);
    ui_.edTele->setText(fields.telefon);
    ui_.cbForetag->setEditText(fields.comdep);
    ui_.edExtra->setText(fields.extra);
    ui_.edExtra2->setText(fields.extra2);
    ui_.Memo1->setPlainText(note);
    // The field shows what ShownWebPassword makes of the stored value, so its text cannot simply
    // be taken as the value to store; EditRecipient passes both through WebPasswordOnOk.
    ui_.edMotPassVer->setText(ShownWebPassword(fields.passVer));
    ui_.edMotEmail->setText(fields.email);
    // Only "1" ticks the box; an empty or other text leaves it unticked, and fields() then returns
    // "0".
    ui_.ckWantsEmail->setChecked(fields.wantsEmail == QLatin1String("1"));
}

// Collects the widgets into a record. The password comes in as an argument because the callers
// settle it differently: NewRecipient passes the typed text, EditRecipient the outcome of
// comparing stored and typed.
RecipientFields TdlgEditMottagare::fields(const QString& passVer) const
{
    RecipientFields f;
    f.id = ui_.edMottagarID->text();
    f.enamn = ui_.edEnamn->text();
    f.fnamn = ui_.edFnamn->text();
    // In an editable combo box this is the text in the edit line, so a company outside the list
    // comes through as well.
    f.comdep = ui_.cbForetag->currentText();
    f.telefon = ui_.edTele->text();
    f.extra = ui_.edExtra->text();
    f.extra2 = ui_.edExtra2->text();
    f.passVer = passVer;
    f.email = ui_.edMotEmail->text();
    f.wantsEmail = ui_.ckWantsEmail->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    f.note = ui_.Memo1->toPlainText();
    return f;
}

QString TdlgEditMottagare::typedWebPassword() const
{
    return ui_.edMotPassVer->text();
}

void TdlgEditMottagare::showAreaPage(bool shown)
{
    // Index 2 is the area page, the third tab added by the constructor; this number must change if
    // the tabs are reordered. The page is hidden, not deleted, so its list can still be read.
    ui_.PageControl1->setTabVisible(2, shown);
}

namespace {

// The area page, shown only while areas are in use; true when it is.
bool showAreas(TdlgEditMottagare& dialog, const RecipientAreaCalls& areas, const QString& recipientId)
{
    const bool inUse = areas.used();
    dialog.showAreaPage(inUse);
    // A new recipient has no ID to look up, so its areas all start unticked. While areas are not
    // in use the list stays empty.
    if (inUse)
        dialog.fillAreas(areas.areaList(), recipientId.isEmpty() ? QString() : areas.recipientAreas(recipientId));
    return inUse;
}

} // namespace

// Runs the dialog for a recipient not yet stored. The pointers may be null. The photo name and
// areasChosen are reset first, so they are right after a cancel too; areaIds is written only when
// areas were ticked, so the caller must go by areasChosen before reading it.
QString NewRecipient(const QString& id, const QString& captions, bool stayOnTop, QString* newPhotoFile,
    QString* areaIds, bool* areasChosen, const RecipientMailSettingsCall& mailSettings, const RecipientAreaCalls& areas)
{
    if (newPhotoFile)
        newPhotoFile->clear();
    if (areasChosen)
        *areasChosen = false;
    TdlgEditMottagare dialog(nullptr, mailSettings);
    if (stayOnTop)
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog.setCaptions(captions);
    dialog.setWindowTitle(QStringLiteral("Ny Mottagare"));
    dialog.setRecipientId(id);
    // An ID supplied by the caller starts locked; without one the field is open for typing.
    dialog.setIdEditable(id.isEmpty());
    dialog.openProperties(true);
    const bool areasShown = showAreas(dialog, areas, QString());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Comes before the test of the answer so that the properties are closed after a cancel as
    // well.
    dialog.closeProperties();
    if (!accepted)
        return QString();
    const RecipientFields fields = dialog.fields(dialog.typedWebPassword());
    // Saved only after OK, so a cancelled dialog leaves no file behind. The name is empty if
    // saving failed, and without a pointer to report it through nothing is saved.
    if (dialog.photoChanged() && newPhotoFile)
        *newPhotoFile = saveNewPhoto(dialog.photo());
    const QString ticked = dialog.tickedAreas();
    // For a new recipient, no ticks means no choice, and areasChosen stays false.
    if (areasShown && !ticked.isEmpty() && areaIds) {
        *areaIds = ticked;
        if (areasChosen)
            *areasChosen = true;
    }
    return RecipientDialogResultText(fields);
}

// Runs the dialog for a stored recipient. The edited fields are only returned, as text, but a
// changed photo is written to its file here.
QString EditRecipient(const RecipientFields& fields, const QString& note, const QString& captions, QString* areaIds,
    bool* areasChosen, const RecipientMailSettingsCall& mailSettings, const RecipientAreaCalls& areas)
{
    if (areasChosen)
        *areasChosen = false;
    TdlgEditMottagare dialog(nullptr, mailSettings);
    const QString photoFile = RecipientPhotoFile(fields.id);
    // A photo file that is missing or cannot be read is passed over, and the dialog opens with no
    // photo.
    if (!photoFile.isEmpty() && QFileInfo::exists(ResolvePath(photoFile))) {
        const QImage picture(ResolvePath(photoFile));
        if (!picture.isNull())
            dialog.setPhoto(picture);
    }
    dialog.setCaptions(captions);
    dialog.setWindowTitle(QStringLiteral("Ändra Mottagare"));
    dialog.setFields(fields, note);
    dialog.setIdEditable(false);
    dialog.openProperties(false);
    const bool areasShown = showAreas(dialog, areas, fields.id);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    dialog.closeProperties();
    if (!accepted)
        return QString();
    // The stored password and the text left in the field together decide the value to return.
    const RecipientFields edited = dialog.fields(WebPasswordOnOk(fields.passVer, dialog.typedWebPassword()));
    // An untouched photo is not saved again, since each JPEG save loses some quality. The path
    // belongs to the ID the recipient had when the dialog opened, even if the ID was changed in
    // it.
    if (dialog.photoChanged() && !photoFile.isEmpty()) {
        QDir().mkpath(ResolvePath(RecipientPhotoFolder()));
        dialog.photo().save(ResolvePath(photoFile), "JPG", 70);
    }
    // Unlike in NewRecipient an empty list counts as a choice here: the user may have unticked the
    // last area, and the caller has to tell that from areas not being in use.
    if (areasShown && areaIds) {
        *areaIds = dialog.tickedAreas();
        if (areasChosen)
            *areasChosen = true;
    }
    return RecipientDialogResultText(edited);
}
