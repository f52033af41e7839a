/*
 * Lets the user choose where photo and signature pictures come from, and edit the proportion each
 * is framed to. EditImageSettings looks up the connected devices, runs the settings dialog on a
 * set of capture settings and writes them back only after OK. The source boxes carry their meaning
 * in their text: fillMethods composes entries of a kind and a device, and MethodOfEntry and
 * deviceOf take them apart again, so both sides must build on the same words. A change in either
 * source box runs methodChanged, which picks the notebook page for each kind and decides whether
 * the split page applies. The proportion dialog exchanges one text record with its caller, and
 * "-1" means cancelled.
 */
#include "imaging/ui/capturesettingsdialog.h"

#include "foundation/language.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"
#include "foundation/ui/folderpicker.h"
#include "foundation/ui/statuswindow.h"
#include "foundation/ui/translateform.h"
#include "imaging/ui/capturedialog.h"
#include "platform/scanner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The split page's sample: a scanned card with the photo part and the
// signature part, the red split line and its handle, dragged between 10
// and 90 percent.
class SplitSample : public QWidget {
public:
    SplitSample(bool vertical, QWidget* parent)
        : QWidget(parent)
        , vertical_(vertical)
    {
        // The side the line moves along is 100 pixels in both directions, so one pixel of dragging
        // is one percent.
        setFixedSize(100, vertical ? 53 : 100);
        setCursor(vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    }
    // Called after a drag with the new position. Writing position directly does not call it, so
    // setSplitPosition can update the samples from inside this callback without looping.
    std::function<void(int)> moved;
    // The line's place in percent of the width or the height. The dialog replaces this start value
    // with the stored one before it is shown.
    int position = 75;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(250, 250, 245));
        p.setPen(Qt::gray);
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so
        // without the reduction the right and bottom edges would fall outside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        // Everything below is placed from this line, so the photo part, the scribble and the
        // handle follow it. At position 10 the photo part would be 10 - 16 = -6 pixels long, which
        // is why it is held at 4 or more.
        const int line = vertical_ ? width() * position / 100 : height() * position / 100;
        // The photo part and a signature scribble on the other side.
        p.fillRect(vertical_ ? QRect(8, 8, std::max(line - 16, 4), height() - 16) : QRect(30, 8, 40, std::max(line - 16, 4)),
            QColor(180, 190, 210));
        p.setPen(QPen(Qt::darkBlue, 1));
        if (vertical_)
            p.drawLine(line + 4, height() / 2, width() - 6, height() / 2 - 6);
        else
            p.drawLine(20, line + (height() - line) / 2, 80, line + (height() - line) / 2 - 4);
        p.setPen(QPen(Qt::red, 2));
        if (vertical_)
            p.drawLine(line, 0, line, height());
        else
            p.drawLine(0, line, width(), line);
        // The handle is 12 pixels long and centred on the line, which is where the 6 in drag()
        // comes from.
        p.setBrush(Qt::red);
        p.setPen(Qt::NoPen);
        if (vertical_)
            p.drawRect(line - 6, height() - 8, 12, 8);
        else
            p.drawRect(width() - 8, line - 6, 8, 12);
    }
    // A press anywhere moves the line there at once; the handle need not be hit.
    void mousePressEvent(QMouseEvent* e) override { drag(e->position().toPoint()); }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // A move event reports no single button of its own, so the held buttons are tested
        // instead.
        if (e->buttons() & Qt::LeftButton)
            drag(e->position().toPoint());
    }

private:
    void drag(QPoint at)
    {
        // The handle sits 6 pixels before the line and stays within 4..84.
        const int handle = std::clamp((vertical_ ? at.x() * 100 / width() : at.y() * 100 / height()) - 6, 4, 84);
        // At x = 75 the handle is 69 and the position 75. At x = 3 the handle is raised from -3 to
        // 4, which gives the lowest position, 10; at x = 99 it is lowered from 93 to 84, which
        // gives the highest, 90.
        position = handle + 6;
        update();
        // In the dialog this goes to setSplitPosition, which brings the other sample and the label
        // to the same value.
        if (moved)
            moved(position);
    }
    bool vertical_;
};

namespace {

// The pages of a kind's method notebook, in the order they are added.
enum MethodPage { NonePage, TwainPage, CanonPrPage, CanonEosPage, DsPage, EPadPage, FilePage };

// Both arguments are read as UTF-8, since the Swedish texts hold letters outside ASCII.
QString word(const char* key, const char* swedish)
{
    return Translate(QString::fromUtf8(key), QString::fromUtf8(swedish));
}

// Placed first in both source boxes. MethodOfEntry knows it by that place and not by its text.
QString notUsedEntry()
{
    return QStringLiteral("{") + word("Not used", "Används ej") + QStringLiteral("}");
}

bool beginsWith(const QString& text, const QString& prefix)
{
    // A text shorter than the prefix is compared whole and so does not match. An empty prefix
    // would match every text, so the kind words must not be empty.
    return text.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

// The device of an entry: after " - ", without the not-connected marking.
QString deviceOf(const QString& entry)
{
    // "Twain - X (inte ansluten)" gives "X". The marking must come off here, or it would be stored
    // as part of the device name and no longer match the device once it is connected.
    QString device = TextAfter(QStringLiteral(" - "), entry);
    if (device.endsWith(NotConnectedSuffix()))
        device.chop(NotConnectedSuffix().size());
    return device;
}

// Selects the entry equal to the text ignoring case; false when none is.
bool selectText(QComboBox* box, const QString& text)
{
    // The first match wins. Without a match the box keeps its current entry, and the caller
    // chooses what to fall back on.
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
            box->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

} // namespace

QString NotConnectedSuffix()
{
    // fillMethods appends exactly this text and deviceOf strips it; both must go through this
    // function to stay in step.
    return QStringLiteral(" (inte ansluten)");
}

bool PluginVersionAbove(const QString& version, const QString& than)
{
    const QString v = version.trimmed();
    // No version at all counts as not above. The comparison is strict, so "2.00" is not above
    // "2.00".
    if (v.isEmpty())
        return false;
    return ToFloat(v) > ToFloat(than);
}

CaptureDeviceLists ConnectedCaptureDevices()
{
    CaptureDeviceLists lists;
    // A hook that is not installed leaves its list empty, and the source boxes then offer no
    // devices of that kind beyond those the settings keep.
    const CaptureSourceHooks& hooks = CaptureSources();
    if (hooks.dsSourceNames)
        lists.dsSources = hooks.dsSourceNames();
    if (hooks.videoDriverNames)
        lists.videoDrivers = hooks.videoDriverNames();
    ScannerConnection& scanner = CaptureScanner();
    // The connection's level is noted before the sources are listed and handed back afterwards,
    // because the scanner object is shared with the captures and listing should not leave it at
    // another level.
    const int level = scanner.level();
    QString error;
    lists.scanners = scanner.sourceNames(&error);
    scanner.restoreLevel(level);
    return lists;
}

int TdlgImportImageSettings::MethodOfEntry(int index, const QString& text)
{
    // Decided by position, before any text is looked at, because the wording of the first entry
    // depends on the language.
    if (index == 0)
        return CaptureMethod::None;
    // The device kinds are recognised by their translated first word, the same word() calls that
    // fillMethods builds the entries with. "Twain - Standard" and "Twain - X" both give Scanner;
    // which device it is comes from deviceOf.
    if (beginsWith(text, word("DS", "DS")))
        return CaptureMethod::DirectShow;
    if (beginsWith(text, word("Video", "Video")))
        return CaptureMethod::Video;
    if (beginsWith(text, word("Twain", "Twain")))
        return CaptureMethod::Scanner;
    if (beginsWith(text, word("File", "Fil")))
        return CaptureMethod::File;
    // The plug-in entries are not translated and are compared whole and with case, so these
    // literals must equal those in fillMethods letter for letter.
    if (text == u"Plugin - Canon PR")
        return CaptureMethod::CanonPr;
    if (text == u"Plugin - Canon EOS")
        return CaptureMethod::CanonEos;
    if (text == u"Plugin - Canon CD")
        return CaptureMethod::Canon;
    if (text == u"Plugin - ePad")
        return CaptureMethod::SignaturePad;
    return CaptureMethod::None;
}

TdlgImportImageSettings::TdlgImportImageSettings(
    const CaptureSettings& settings, const CaptureDeviceLists& devices, QWidget* parent)
    : QDialog(parent)
    , start_(settings)
{
    setObjectName(QStringLiteral("dlgImportImageSettings"));
    setWindowTitle(QStringLiteral("Importera bild"));
    // Held as a replaceable function and called only when a "..." button is pressed, so setting
    // another one after construction takes effect.
    editProportion = [this](const QString& current, int kind) { return EditImageProportion(current, kind, this); };
    auto* layout = new QVBoxLayout(this);
    ui_.pcPage = new QTabWidget(this);
    ui_.pcPage->setObjectName(QStringLiteral("pcPage"));
    ui_.TabSheet1 = buildKindPage(false);
    ui_.TabSheet2 = buildKindPage(true);
    ui_.pcPage->addTab(ui_.TabSheet1, QStringLiteral("Foto"));
    ui_.pcPage->addTab(ui_.TabSheet2, QStringLiteral("Signatur"));

    ui_.tsSplit = new QWidget(ui_.pcPage);
    ui_.tsSplit->setObjectName(QStringLiteral("tsSplit"));
    auto* split = new QVBoxLayout(ui_.tsSplit);
    auto* splitButtons = new QHBoxLayout;
    // The three buttons exclude each other because they share tsSplit as parent; checking one in
    // code releases the others.
    const auto splitTool = [&](const char* name, const QString& hint) {
        auto* b = new QToolButton(ui_.tsSplit);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(hint);
        b->setToolTip(hint);
        b->setCheckable(true);
        b->setAutoExclusive(true);
        splitButtons->addWidget(b);
        // clicked comes from a press and not from setChecked, so the buttons checked in code here
        // and in updateSplitPage do not run splitButton and turn the position round.
        connect(b, &QToolButton::clicked, this, [this, b] { splitButton(b); });
        return b;
    };
    ui_.btNoSplit = splitTool("btNoSplit", QStringLiteral("Dela inte upp bilden"));
    ui_.btHorz = splitTool("btHorz", QStringLiteral("Dela upp bilden horisontellt"));
    ui_.btVert = splitTool("btVert", QStringLiteral("Dela upp bilden vertikalt"));
    ui_.btNoSplit->setChecked(true);
    split->addLayout(splitButtons);
    ui_.nbSplit = new QStackedWidget(ui_.tsSplit);
    ui_.nbSplit->setObjectName(QStringLiteral("nbSplit"));
    auto* noSplit = new QWidget(ui_.nbSplit);
    auto* noSplitText = new QVBoxLayout(noSplit);
    for (const char* line : { "Inläsning av foto och namnteckning samtidigt.",
             "Detta innebär att scannern bara startar en gång när den läser in fotot och namnteckningen.",
             "Bilden delas automatiskt upp i en bild för fotot och en bild för namnteckningen. ",
             "Ange hur den skannade bilden skall delas (horisontellt eller vertikalt)." }) {
        auto* label = new QLabel(QString::fromUtf8(line), noSplit);
        label->setWordWrap(true);
        noSplitText->addWidget(label);
    }
    // The text page must be page 0, followed by the horizontal and then the vertical sample:
    // updateSplitPage and splitButton use 0, 1 and 2 as fixed numbers.
    ui_.nbSplit->addWidget(noSplit);
    const auto samplePage = [&](bool vertical, SplitSample** sample) {
        auto* page = new QWidget(ui_.nbSplit);
        auto* box = new QVBoxLayout(page);
        box->addWidget(new QLabel(vertical ? QStringLiteral("Dela vertikalt") : QStringLiteral("Dela horisontellt"), page));
        box->addWidget(new QLabel(QStringLiteral("Ange hur var den scannade bilden skall delas."), page));
        *sample = new SplitSample(vertical, page);
        (*sample)->setObjectName(vertical ? QStringLiteral("ImSplitVert") : QStringLiteral("ImSplitHorz"));
        (*sample)->moved = [this](int pos) { setSplitPosition(pos); };
        box->addWidget(*sample);
        box->addStretch(1);
        ui_.nbSplit->addWidget(page);
    };
    samplePage(false, &horzSample);
    samplePage(true, &vertSample);
    split->addWidget(ui_.nbSplit, 1);
    // Only a first text; setSplitPosition below replaces it with the stored position.
    ui_.laSplit = new QLabel(SplitLabelText(70), ui_.tsSplit);
    ui_.laSplit->setObjectName(QStringLiteral("laSplit"));
    split->addWidget(ui_.laSplit);
    ui_.pcPage->addTab(ui_.tsSplit, QStringLiteral("Dela"));

    ui_.tsImageDir = new QWidget(ui_.pcPage);
    ui_.tsImageDir->setObjectName(QStringLiteral("tsImageDir"));
    auto* dir = new QHBoxLayout(ui_.tsImageDir);
    ui_.edImageDir = new QLineEdit(ui_.tsImageDir);
    ui_.edImageDir->setObjectName(QStringLiteral("edImageDir"));
    auto* browse = new QPushButton(QStringLiteral("Bläddra..."), ui_.tsImageDir);
    browse->setObjectName(QStringLiteral("btBrowseImageDir"));
    dir->addWidget(ui_.edImageDir, 1);
    dir->addWidget(browse);
    connect(browse, &QPushButton::clicked, this, [this] {
        QString folder = ui_.edImageDir->text();
        if (SelectFolder(folder, QString()))
            ui_.edImageDir->setText(folder);
    });
    ui_.pcPage->addTab(ui_.tsImageDir, QStringLiteral("Bildmapp"));
    layout->addWidget(ui_.pcPage, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ui_.btOk = new QPushButton(QStringLiteral("OK"), this);
    ui_.btOk->setObjectName(QStringLiteral("btOk"));
    ui_.btOk->setDefault(true);
    ui_.btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    ui_.btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(ui_.btOk);
    buttons->addWidget(ui_.btCancel);
    layout->addLayout(buttons);
    // OK only closes the dialog. The caller reads the choices through confirmed() afterwards,
    // while the widgets still exist.
    connect(ui_.btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Run once all widgets exist but while the source boxes are still empty; their entries come
    // already translated from fillMethods.
    TranslateForm(this, QStringLiteral("cbFotoMetod;cbFotoAng;cbSignMetod;cbSignAng"));
    // Copied after the translation so that both boxes read the same.
    ui_.ckSignHideUI->setText(ui_.ckFotoHideUI->text());

    // Done before the boxes' signals are connected, so selecting the stored sources does not run
    // methodChanged on a half-built dialog.
    fillMethods(settings, devices);
    // The split page: the line where it was, the button of its direction.
    (settings.splitVertical ? ui_.btVert : ui_.btHorz)->setChecked(true);
    setSplitPosition(settings.splitPos);
    updateSplitPage();
    // A stored "no split" overrides the direction just checked. The position stays in both
    // samples, so choosing a direction later starts from it. The second updateSplitPage brings the
    // shown page and the label in line with the final button.
    if (!settings.split)
        ui_.btNoSplit->setChecked(true);
    updateSplitPage();
    // The check box hides the scanner's own window while the setting says to show it, so the value
    // is inverted here and inverted back in confirmed().
    ui_.ckFotoHideUI->setChecked(!settings.photoTwainUI);
    ui_.ckSignHideUI->setChecked(!settings.signatureTwainUI);
    connect(ui_.cbFotoMetod, &QComboBox::currentIndexChanged, this, &TdlgImportImageSettings::methodChanged);
    connect(ui_.cbSignMetod, &QComboBox::currentIndexChanged, this, &TdlgImportImageSettings::methodChanged);
    // Called by hand because the selections in fillMethods were made before the connections; it
    // chooses the first notebook pages, fills the format lists and enables the rotation boxes.
    methodChanged();
    // The entries are 90 degrees apart: 180 gives entry 2. A value between two steps falls to the
    // lower one, 135 to 90, and the clamp keeps values outside the list on its first or last
    // entry.
    ui_.cbFotoAng->setCurrentIndex(std::clamp(settings.photoAngle / 90, 0, 3));
    ui_.cbSignAng->setCurrentIndex(std::clamp(settings.signatureAngle / 90, 0, 3));
    // The tooltip holds the proportion record itself, while the field shows a text derived from
    // it. confirmed() and the "..." button read the tooltip, so it must be set before
    // showProportion is called.
    ui_.edImScalePhoto->setToolTip(settings.photoProportion);
    ui_.edImScaleSign->setToolTip(settings.signatureProportion);
    showProportion(false);
    showProportion(true);
    // The tab is hidden rather than left out; confirmed() reads the folder only when the page is
    // on.
    ui_.pcPage->setTabVisible(ui_.pcPage->indexOf(ui_.tsImageDir), settings.showImageDirPage);
    ui_.edImageDir->setText(settings.imageDir);
}

// Builds the same page for either kind with object names of its own for most widgets, and hands
// the widgets to the matching ui_ fields at the end. Until then those fields are not set, so code
// here must use the local pointers; the click handlers may use ui_ because they run later.
QWidget* TdlgImportImageSettings::buildKindPage(bool signature)
{
    auto* page = new QWidget(ui_.pcPage);
    page->setObjectName(signature ? QStringLiteral("TabSheet2") : QStringLiteral("TabSheet1"));
    auto* form = new QFormLayout(page);
    auto* method = new QComboBox(page);
    method->setObjectName(signature ? QStringLiteral("cbSignMetod") : QStringLiteral("cbFotoMetod"));
    method->setMaxVisibleItems(16);
    form->addRow(QStringLiteral("Källa"), method);
    auto* angle = new QComboBox(page);
    angle->setObjectName(signature ? QStringLiteral("cbSignAng") : QStringLiteral("cbFotoAng"));
    angle->addItems({ QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("270°") });
    auto* angleLabel = new QLabel(QStringLiteral("Rotera"), page);
    angleLabel->setObjectName(signature ? QStringLiteral("laSignAng") : QStringLiteral("laFotoAng"));
    form->addRow(angleLabel, angle);
    auto* scaleRow = new QHBoxLayout;
    auto* scale = new QLineEdit(page);
    scale->setObjectName(signature ? QStringLiteral("edImScaleSign") : QStringLiteral("edImScalePhoto"));
    scale->setReadOnly(true);
    auto* dots = new QPushButton(QStringLiteral("..."), page);
    dots->setObjectName(signature ? QStringLiteral("btScaleSign") : QStringLiteral("btScalePhoto"));
    dots->setFixedWidth(32);
    scaleRow->addWidget(scale, 1);
    scaleRow->addWidget(dots);
    form->addRow(QStringLiteral("Format"), scaleRow);
    auto* notebook = new QStackedWidget(page);
    notebook->setObjectName(signature ? QStringLiteral("nbSign") : QStringLiteral("nbPhoto"));
    const auto addPage = [&](const char* name, MethodPage at) {
        auto* p = new QWidget(notebook);
        p->setObjectName(QString::fromLatin1(name));
        // methodChanged uses the MethodPage value directly as the stack index, so pages must be
        // added in the order of the enum. The assert disappears in release builds, and Q_UNUSED
        // keeps the two names from causing warnings there.
        const int index = notebook->addWidget(p);
        Q_ASSERT(index == at);
        Q_UNUSED(index)
        Q_UNUSED(at)
        return p;
    };
    addPage("None", NonePage);
    QWidget* twain = addPage("Twain", TwainPage);
    auto* hide = new QCheckBox(QStringLiteral("Dölj scannerinterface"), twain);
    hide->setObjectName(signature ? QStringLiteral("ckSignHideUI") : QStringLiteral("ckFotoHideUI"));
    (new QVBoxLayout(twain))->addWidget(hide);
    const struct {
        const char* name;
        MethodPage page;
        int method;
    } plugins[] = { { "CanonPR", CanonPrPage, CaptureMethod::CanonPr },
        { "CanonEOS", CanonEosPage, CaptureMethod::CanonEos } };
    for (const auto& plugin : plugins) {
        QWidget* p = addPage(plugin.name, plugin.page);
        auto* settingsButton = new QPushButton(QStringLiteral("Inställn."), p);
        // Copied by value into the handler, since the local table no longer exists when the button
        // is pressed. The hook is looked up at the press, so without an installed plug-in the
        // button does nothing.
        const int m = plugin.method;
        connect(settingsButton, &QPushButton::clicked, this, [m] {
            if (CaptureSources().pluginSettings)
                CaptureSources().pluginSettings(m);
        });
        (new QVBoxLayout(p))->addWidget(settingsButton);
    }
    QWidget* ds = addPage("DS", DsPage);
    auto* dsLayout = new QFormLayout(ds);
    auto* formats = new QComboBox(ds);
    formats->setObjectName(signature ? QStringLiteral("cbDsFormatSign") : QStringLiteral("cbDsFormatPhoto"));
    auto* dsSettings = new QPushButton(QStringLiteral("Inställn."), ds);
    // The handler takes its device from the photo box, so the button is enabled on the photo page
    // only.
    dsSettings->setEnabled(!signature);
    connect(dsSettings, &QPushButton::clicked, this, [this] {
        if (CaptureSources().dsSettings)
            CaptureSources().dsSettings(deviceOf(ui_.cbFotoMetod->currentText()));
    });
    dsLayout->addRow(QStringLiteral("Upplösning"), formats);
    dsLayout->addRow(dsSettings);
    QWidget* pad = addPage("ePad", EPadPage);
    auto* padLayout = new QHBoxLayout(pad);
    auto* padSettings = new QPushButton(QStringLiteral("Inställn."), pad);
    padSettings->setObjectName(QStringLiteral("btEpad"));
    auto* padInfo = new QPushButton(QStringLiteral("Information"), pad);
    padInfo->setObjectName(QStringLiteral("btEpadInfo"));
    padLayout->addWidget(padSettings);
    padLayout->addWidget(padInfo);
    connect(padSettings, &QPushButton::clicked, this, [] {
        if (CaptureSources().pluginSettings)
            CaptureSources().pluginSettings(CaptureMethod::SignaturePad);
    });
    // True asks for the version to be shown on screen; methodChanged passes false because it only
    // wants the record.
    connect(padInfo, &QPushButton::clicked, this, [] {
        if (CaptureSources().ePadVersionInfo)
            CaptureSources().ePadVersionInfo(true);
    });
    addPage("Fil", FilePage);
    form->addRow(notebook);
    connect(dots, &QPushButton::clicked, this, [this, signature, scale] {
        const QString result = editProportion(scale->toolTip(), signature ? 1 : 0);
        // Cancelling is "-1" and not an empty text, because empty is a valid answer that stands
        // for the default proportion.
        if (result != u"-1") {
            scale->setToolTip(result);
            showProportion(signature);
        }
    });
    // The format list, check box and notebook are kept for both kinds, but the pad's two buttons
    // only for the signature, the one kind whose pad page is shown.
    if (signature) {
        ui_.cbSignMetod = method;
        ui_.cbSignAng = angle;
        ui_.edImScaleSign = scale;
        ui_.btScaleSign = dots;
        ui_.nbSign = notebook;
        ui_.ckSignHideUI = hide;
        ui_.cbDsFormatSign = formats;
        ui_.btEpad = padSettings;
        ui_.btEpadInfo = padInfo;
    } else {
        ui_.cbFotoMetod = method;
        ui_.cbFotoAng = angle;
        ui_.edImScalePhoto = scale;
        ui_.btScalePhoto = dots;
        ui_.nbPhoto = notebook;
        ui_.ckFotoHideUI = hide;
        ui_.cbDsFormatPhoto = formats;
    }
    return page;
}

void TdlgImportImageSettings::fillMethods(const CaptureSettings& s, const CaptureDeviceLists& devices)
{
    const QString ds = word("DS", "DS"), video = word("Video", "Video"), twain = word("Twain", "Twain");
    const QString standard = word("Standard", "Standard");
    // The "not used" entry has to come first, since index 0 means that everywhere in this dialog.
    QStringList entries { notUsedEntry() };
    QStringList dsSources = devices.dsSources, drivers = devices.videoDrivers, scanners = devices.scanners;
    // A stored device that is not connected now stays in the list, marked.
    const auto keep = [](QStringList& list, const QString& device) {
        // An empty name adds nothing, and the comparison ignores case, so a connected "SCAN X"
        // also covers a stored "Scan X".
        if (!device.isEmpty() && !list.contains(device, Qt::CaseInsensitive))
            list << device + NotConnectedSuffix();
    };
    for (const auto& [method, device, list] : { std::tuple { s.photoMethod, s.photoDsSource, &dsSources },
             std::tuple { s.signatureMethod, s.signatureDsSource, &dsSources } })
        if (method == CaptureMethod::DirectShow)
            keep(*list, device);
    // A driver is kept only while its method is the chosen one; a name left over from an earlier
    // choice is not listed.
    if (s.photoMethod == CaptureMethod::Video)
        keep(drivers, s.photoVideoDriver);
    if (s.signatureMethod == CaptureMethod::Video)
        keep(drivers, s.signatureVideoDriver);
    if (s.photoMethod == CaptureMethod::Scanner)
        keep(scanners, s.photoTwainDriver);
    if (s.signatureMethod == CaptureMethod::Scanner)
        keep(scanners, s.signatureTwainDriver);
    // This kind gets no "Standard" entry, unlike the two below, which is why an empty device
    // cannot be selected for it further down.
    for (const QString& d : dsSources)
        entries << ds + QStringLiteral(" - ") + d;
    entries << video + QStringLiteral(" - ") + standard;
    for (const QString& d : drivers)
        entries << video + QStringLiteral(" - ") + d;
    entries << twain + QStringLiteral(" - ") + standard;
    for (const QString& d : scanners)
        entries << twain + QStringLiteral(" - ") + d;
    entries << word("File", "Fil");
    // A plug-in is offered only when the settings say it is present. A stored method whose plug-in
    // is absent finds no entry and falls back to "not used".
    if (s.canonPluginPresent)
        entries << QStringLiteral("Plugin - Canon CD");
    if (s.canonPrPluginPresent)
        entries << QStringLiteral("Plugin - Canon PR");
    if (s.canonEosPluginPresent)
        entries << QStringLiteral("Plugin - Canon EOS");
    // Both boxes get the same entries in the same order, so that equal indexes mean the same
    // source; updateSplitPage relies on this.
    ui_.cbFotoMetod->addItems(entries);
    ui_.cbSignMetod->addItems(entries);
    // Added last and to the signature box alone, so the indexes the two boxes share are not
    // shifted.
    if (s.ePadPluginPresent)
        ui_.cbSignMetod->addItem(QStringLiteral("Plugin - ePad"));

    const auto select = [&](QComboBox* box, int method, const QString& dsDevice, const QString& videoDriver,
                            const QString& scanner) {
        // No stored device means the "Standard" entry. Otherwise the plain name is tried first and
        // the marked one second, so a device that is connected is selected without the marking.
        const auto deviceEntry = [&](const QString& kind, const QString& device) {
            if (device.isEmpty())
                return selectText(box, kind + QStringLiteral(" - ") + standard);
            return selectText(box, kind + QStringLiteral(" - ") + device)
                || selectText(box, kind + QStringLiteral(" - ") + device + NotConnectedSuffix());
        };
        bool found = false;
        switch (method) {
        case CaptureMethod::DirectShow:
            found = !dsDevice.isEmpty() && deviceEntry(ds, dsDevice);
            break;
        case CaptureMethod::Video:
            found = deviceEntry(video, videoDriver);
            break;
        case CaptureMethod::Scanner:
            found = deviceEntry(twain, scanner);
            break;
        case CaptureMethod::File:
            found = selectText(box, word("File", "Fil"));
            break;
        case CaptureMethod::Canon:
            found = selectText(box, QStringLiteral("Plugin - Canon CD"));
            break;
        case CaptureMethod::CanonPr:
            found = selectText(box, QStringLiteral("Plugin - Canon PR"));
            break;
        case CaptureMethod::CanonEos:
            found = selectText(box, QStringLiteral("Plugin - Canon EOS"));
            break;
        case CaptureMethod::SignaturePad:
            found = box == ui_.cbSignMetod && selectText(box, QStringLiteral("Plugin - ePad"));
            break;
        default:
            break;
        }
        // Also reached by the method None and by any method without a case above.
        if (!found)
            box->setCurrentIndex(0);
    };
    select(ui_.cbFotoMetod, s.photoMethod, s.photoDsSource, s.photoVideoDriver, s.photoTwainDriver);
    select(ui_.cbSignMetod, s.signatureMethod, s.signatureDsSource, s.signatureVideoDriver, s.signatureTwainDriver);
}

// Runs for a change in either source box and goes through both kinds without asking which one
// changed, because the split page depends on the two together.
void TdlgImportImageSettings::methodChanged()
{
    updateSplitPage();
    const auto show = [](QStackedWidget* book, MethodPage page) { book->setCurrentIndex(page); };
    for (bool signature : { false, true }) {
        QComboBox* box = signature ? ui_.cbSignMetod : ui_.cbFotoMetod;
        QStackedWidget* book = signature ? ui_.nbSign : ui_.nbPhoto;
        const int method = MethodOfEntry(box->currentIndex(), box->currentText());
        switch (method) {
        case CaptureMethod::Scanner:
            show(book, TwainPage);
            break;
        case CaptureMethod::CanonPr:
            show(book, CanonPrPage);
            break;
        case CaptureMethod::CanonEos:
            show(book, CanonEosPage);
            break;
        case CaptureMethod::DirectShow: {
            show(book, DsPage);
            QComboBox* formats = signature ? ui_.cbDsFormatSign : ui_.cbDsFormatPhoto;
            // The formats belong to the device, so the list is rebuilt for the one now chosen.
            // Entry 0 stands for no particular format, and confirmed() stores it as an empty text.
            formats->clear();
            formats->addItem(QStringLiteral("(Standard)"));
            if (CaptureSources().dsFormats)
                formats->addItems(CaptureSources().dsFormats(deviceOf(box->currentText())));
            // Looks for the format the settings held when the dialog opened; a device that does
            // not offer it gets "(Standard)".
            if (!selectText(formats, signature ? start_.signatureDsFormat : start_.photoDsFormat))
                formats->setCurrentIndex(0);
            break;
        }
        case CaptureMethod::SignaturePad:
            if (signature) {
                show(book, EPadPage);
                const QString record
                    = CaptureSources().ePadVersionInfo ? CaptureSources().ePadVersionInfo(false) : QString();
                // Without an installed pad the record is empty, the version is empty too, and the
                // information button stays hidden.
                const QString version = GetRecordValue(QStringLiteral("Version"), record);
                ui_.btEpadInfo->setVisible(PluginVersionAbove(version, QStringLiteral("2.00")));
                ui_.btEpadInfo->setToolTip(QStringLiteral("Ver. ") + version);
                break;
            }
            show(book, NonePage);
            break;
        default:
            show(book, NonePage);
            break;
        }
        // The box is only disabled. Its entry stays and confirmed() still stores the angle, so it
        // is there again when another source is chosen.
        const bool rotates = method != CaptureMethod::Video && method != CaptureMethod::DirectShow;
        (signature ? ui_.cbSignAng : ui_.cbFotoAng)->setEnabled(rotates);
    }
}

void TdlgImportImageSettings::updateSplitPage()
{
    // Splitting needs one scan that serves both pictures, so both boxes must stand on the same
    // entry and that entry must be a scanner. Two different scanners do not qualify.
    const bool same = ui_.cbFotoMetod->currentIndex() == ui_.cbSignMetod->currentIndex()
        && MethodOfEntry(ui_.cbFotoMetod->currentIndex(), ui_.cbFotoMetod->currentText()) == CaptureMethod::Scanner;
    splitVisible_ = same;
    ui_.pcPage->setTabVisible(ui_.pcPage->indexOf(ui_.tsSplit), same);
    // The hidden page must not leave a split switched on, since confirmed() reads the buttons
    // whether or not the tab is visible. Going back to a shared scanner does not bring the earlier
    // direction back.
    if (!same)
        ui_.btNoSplit->setChecked(true);
    ui_.nbSplit->setCurrentIndex(ui_.btHorz->isChecked() ? 1 : ui_.btVert->isChecked() ? 2 : 0);
    ui_.laSplit->setVisible(!ui_.btNoSplit->isChecked());
}

// nbSplit still shows the page from before the press, which tells the direction being left, so
// updateSplitPage must come last. Going from horizontal at 75 to vertical gives 25. Coming from
// "no split", or pressing the active button again, leaves the position alone.
void TdlgImportImageSettings::splitButton(QToolButton* pressed)
{
    // Turning the line gives the photo the same share on the other side.
    if (pressed == ui_.btVert && ui_.nbSplit->currentIndex() == 1)
        setSplitPosition(100 - horzSample->position);
    else if (pressed == ui_.btHorz && ui_.nbSplit->currentIndex() == 2)
        setSplitPosition(100 - vertSample->position);
    updateSplitPage();
}

void TdlgImportImageSettings::setSplitPosition(int position)
{
    // The same limits as in SplitSample::drag, applied here for stored values, which do not pass
    // through a drag.
    position = std::clamp(position, 10, 90);
    // Both samples take the value, so they agree whichever one is shown or read; the label for 70
    // ends in "(70/30)".
    horzSample->position = position;
    vertSample->position = position;
    horzSample->update();
    vertSample->update();
    ui_.laSplit->setText(Translate(QStringLiteral("Split"), QStringLiteral("Dela")) + QStringLiteral(" (%1/%2)").arg(position).arg(100 - position));
}

int TdlgImportImageSettings::splitPosition() const
{
    return ui_.btVert->isChecked() ? vertSample->position : horzSample->position;
}

void TdlgImportImageSettings::showProportion(bool signature)
{
    QLineEdit* edit = signature ? ui_.edImScaleSign : ui_.edImScalePhoto;
    edit->setText(ProportionDisplayText(edit->toolTip(), signature));
}

CaptureSettings TdlgImportImageSettings::confirmed() const
{
    // Starts from the settings the dialog was opened with, so values without a widget here, and
    // the devices of methods not chosen now, keep what they had.
    CaptureSettings s = start_;
    const QString standard = word("Standard", "Standard");
    for (bool signature : { false, true }) {
        const QComboBox* box = signature ? ui_.cbSignMetod : ui_.cbFotoMetod;
        const QString entry = box->currentText();
        const int method = MethodOfEntry(box->currentIndex(), entry);
        (signature ? s.signatureMethod : s.photoMethod) = method;
        const QString device = deviceOf(entry);
        // "Standard" is stored as an empty name, the form fillMethods turns back into that entry.
        // It is compared with the word in the current language, so the language word itself is not
        // stored.
        const QString plainDevice = device == standard ? QString() : device;
        switch (method) {
        case CaptureMethod::DirectShow: {
            (signature ? s.signatureDsSource : s.photoDsSource) = device;
            const QComboBox* formats = signature ? ui_.cbDsFormatSign : ui_.cbDsFormatPhoto;
            (signature ? s.signatureDsFormat : s.photoDsFormat) = formats->currentIndex() <= 0 ? QString() : formats->currentText();
            break;
        }
        case CaptureMethod::Video:
            (signature ? s.signatureVideoDriver : s.photoVideoDriver) = plainDevice;
            break;
        case CaptureMethod::Scanner:
            (signature ? s.signatureTwainDriver : s.photoTwainDriver) = plainDevice;
            break;
        case CaptureMethod::File:
            (signature ? s.signatureFileNoPreview : s.photoFileNoPreview) = true;
            break;
        default:
            break;
        }
    }
    s.splitVertical = ui_.btVert->isChecked();
    s.splitPos = splitPosition();
    s.split = !ui_.btNoSplit->isChecked();
    s.photoTwainUI = !ui_.ckFotoHideUI->isChecked();
    s.signatureTwainUI = !ui_.ckSignHideUI->isChecked();
    s.photoAngle = ui_.cbFotoAng->currentIndex() * 90;
    s.signatureAngle = ui_.cbSignAng->currentIndex() * 90;
    s.photoProportion = ui_.edImScalePhoto->toolTip();
    s.signatureProportion = ui_.edImScaleSign->toolTip();
    if (s.showImageDirPage) {
        QString folder = ui_.edImageDir->text();
        // The stored folder ends in a separator, and either kind of slash counts as one. An empty
        // field stays empty; adding a slash to it would turn it into the root folder.
        if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\'))
            folder += u'/';
        s.imageDir = folder;
    }
    return s;
}

bool EditImageSettings(CaptureSettings* settings, QWidget* parent)
{
    // The status window covers both the device search and the building of the dialog, and is
    // closed before exec so that it does not remain over the dialog.
    ShowStatus(Translate(QStringLiteral("Searching for connected devices..."), QStringLiteral("Letar efter anslutna enheter...")));
    const CaptureDeviceLists devices = ConnectedCaptureDevices();
    TdlgImportImageSettings dialog(*settings, devices, parent);
    CloseStatus();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *settings = dialog.confirmed();
    return true;
}

// --- the image size dialog -------------------------------------------------------------------

namespace {

// The proportion's preview: a rectangle of its shape inside the panel.
class ProportionShape : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Paints its whole area and knows nothing of the proportion; valuesChanged gives the widget
    // its size and place.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(200, 210, 230));
        p.setPen(Qt::darkBlue);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

TdlgImageProp::TdlgImageProp(const QString& current, int kind, QWidget* parent)
    : QDialog(parent)
    , kind_(kind)
{
    setObjectName(QStringLiteral("dlgImageProp"));
    setWindowTitle(QStringLiteral("Bildstorlek"));
    auto* layout = new QHBoxLayout(this);
    auto* form = new QFormLayout;
    ui_.Edit1 = new QLineEdit(this);
    ui_.Edit1->setObjectName(QStringLiteral("Edit1"));
    ui_.Edit2 = new QLineEdit(this);
    ui_.Edit2->setObjectName(QStringLiteral("Edit2"));
    ui_.cbType = new QComboBox(this);
    ui_.cbType->setObjectName(QStringLiteral("cbType"));
    ui_.cbType->addItems({ QStringLiteral("Förhållande"), QStringLiteral("Millimeter"), QStringLiteral("Pixlar") });
    ui_.seDpi = new QSpinBox(this);
    ui_.seDpi->setObjectName(QStringLiteral("seDpi"));
    ui_.seDpi->setRange(0, 9999);
    ui_.seDpi->setValue(300);
    ui_.seDpi->setSuffix(QStringLiteral(" dpi"));
    ui_.laDpi = new QLabel(QStringLiteral("Upplösning"), this);
    form->addRow(QStringLiteral("Bredd"), ui_.Edit1);
    form->addRow(QStringLiteral("Höjd"), ui_.Edit2);
    form->addRow(QString(), ui_.cbType);
    form->addRow(ui_.laDpi, ui_.seDpi);
    layout->addLayout(form);
    ui_.Panel1 = new QWidget(this);
    ui_.Panel1->setObjectName(QStringLiteral("Panel1"));
    ui_.Panel1->setFixedSize(108, 108);
    ui_.Shape1 = new ProportionShape(ui_.Panel1);
    ui_.Shape1->setObjectName(QStringLiteral("Shape1"));
    layout->addWidget(ui_.Panel1);
    auto* buttons = new QVBoxLayout;
    ui_.btOk = new QPushButton(QStringLiteral("OK"), this);
    ui_.btOk->setObjectName(QStringLiteral("btOk"));
    ui_.btOk->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Avbryt"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(ui_.btOk);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(ui_.btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The record is "width:height", optionally followed by a unit field: "px" for pixels, a whole
    // number for millimetres at that dpi, nothing for a plain ratio. "35:45", a tab and "300"
    // therefore opens as 35 by 45 millimetres at 300 dpi.
    const QString tabbed = SemicolonsToTabs(current);
    QString proportion = TabField(0, tabbed);
    const QString unit = TabField(1, tabbed);
    // An empty proportion stands for the kind's default, and result() turns that default back into
    // an empty text.
    if (proportion.isEmpty())
        proportion = DefaultProportion(kind == 1);
    int index = 0;
    if (unit == u"px") {
        index = 2;
    } else if (IsIntegerText(unit) && !unit.isEmpty()) {
        index = 1;
        ui_.seDpi->setValue(unit.toInt());
    }
    ui_.cbType->setCurrentIndex(index);
    // The unit the two numbers are in now. When cbType reports a change it already holds the new
    // unit, so unitChanged needs this to know what to convert from.
    unit_ = index;
    ui_.Edit1->setText(TextBefore(QStringLiteral(":"), proportion));
    ui_.Edit2->setText(TextAfter(QStringLiteral(":"), proportion));
    // Connected after the fields are filled, so opening a stored record converts nothing; the call
    // to valuesChanged at the end sets the shape and the OK button once.
    connect(ui_.cbType, &QComboBox::currentIndexChanged, this, &TdlgImageProp::unitChanged);
    connect(ui_.Edit1, &QLineEdit::textChanged, this, &TdlgImageProp::valuesChanged);
    connect(ui_.Edit2, &QLineEdit::textChanged, this, &TdlgImageProp::valuesChanged);
    ui_.laDpi->setVisible(index == 1);
    ui_.seDpi->setVisible(index == 1);
    valuesChanged();
}

void TdlgImageProp::unitChanged(int index)
{
    QString w = ui_.Edit1->text(), h = ui_.Edit2->text(), error;
    // When the conversion fails the user is told why and the numbers stay as typed, to be read in
    // the new unit from then on.
    if (!ConvertProportionValues(unit_, index, ui_.seDpi->value(), &w, &h, &error))
        InfoBox(error);
    else {
        // Blocked so that valuesChanged does not run between the two writes, with one new and one
        // old number; it runs once at the end instead.
        const QSignalBlocker b1(ui_.Edit1), b2(ui_.Edit2);
        ui_.Edit1->setText(w);
        ui_.Edit2->setText(h);
    }
    unit_ = index;
    ui_.laDpi->setVisible(index == 1);
    ui_.seDpi->setVisible(index == 1);
    valuesChanged();
}

void TdlgImageProp::valuesChanged()
{
    if (ui_.Edit1->text().isEmpty() || ui_.Edit2->text().isEmpty())
        return;
    const double w = ToFloat(ui_.Edit1->text()), h = ToFloat(ui_.Edit2->text());
    // Both numbers must be above zero. This also guards the divisions below.
    const bool usable = w > 0 && h > 0;
    ui_.Shape1->setVisible(usable);
    ui_.btOk->setEnabled(usable);
    if (!usable)
        return;
    QSize size;
    // The longer side fills the panel less 8 pixels, 100 of 108, and the other follows the ratio.
    // 35:45 gives 78 by 100 and 4:1 gives 100 by 25. The lower limit of 1 keeps a very narrow
    // shape visible.
    if (w > h)
        size = QSize(ui_.Panel1->width() - 8, std::max(1, int(std::lround(h * (ui_.Panel1->width() - 8) / w))));
    else
        size = QSize(std::max(1, int(std::lround(w * (ui_.Panel1->height() - 8) / h))), ui_.Panel1->height() - 8);
    // Centred in the panel: the 78 by 100 shape lands at 15, 4.
    ui_.Shape1->setGeometry((ui_.Panel1->width() - size.width()) / 2, (ui_.Panel1->height() - size.height()) / 2, size.width(),
        size.height());
}

QString TdlgImageProp::result() const
{
    // Writes the record in the form the constructor reads, with the unit after a tab and no unit
    // field for a plain ratio.
    QString text = ui_.Edit1->text() + QStringLiteral(":") + ui_.Edit2->text();
    if (ui_.cbType->currentIndex() == 1)
        text += QStringLiteral("\t") + QString::number(ui_.seDpi->value());
    else if (ui_.cbType->currentIndex() == 2)
        text += QStringLiteral("\tpx");
    // The default is returned as empty, so the setting goes on following the default instead of
    // fixing today's value. Only the exact text counts; the same ratio written with other numbers
    // is kept as typed.
    if (text == DefaultProportion(kind_ == 1))
        return QString();
    return text;
}

QString EditImageProportion(const QString& current, int kind, QWidget* parent)
{
    TdlgImageProp dialog(current, kind, parent);
    if (dialog.exec() != QDialog::Accepted)
        return QStringLiteral("-1");
    return dialog.result();
}
