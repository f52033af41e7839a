/*
 * Builds the visit dialog in code, fills it from a visit record or a numbered prefill, and turns
 * the confirmed form into a new record plus a set of postponed writes. setUp must run before exec:
 * it creates the entry fields, fills them and opens their properties. Edits feed the card preview
 * through entryChanged, and OK passes the checks in BitBtn1Click before finishConfirmed collects
 * the result. EditVisit runs this cycle and leaves outcome and pending writes in two shared slots
 * for the caller to commit or discard. The flag programmatic_ separates changes made by code from
 * typing.
 */
#include "records/ui/visitdialog.h"
#include "records/ui/visitdialogui.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/dbguards.h"
#include "data/dbmodule.h"
#include "data/notes.h"
#include "data/upkeep.h"
#include "data/visitstatus.h"
#include "foundation/datetext.h"
#include "foundation/datetimevalue.h"
#include "foundation/filelists.h"
#include "foundation/language.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"
#include "foundation/ui/datepickers.h"
#include "foundation/ui/translateform.h"
#include "records/ui/recipientpicker.h"
#include "records/ui/recipientregister.h"
#include "records/errandlist.h"
#include "records/fieldchecks.h"
#include "records/fieldgrid.h"
#include "records/fieldnumbers.h"
#include "records/ui/dateeditshell.h"
#include "records/ui/fieldarrangement.h"
#include "records/ui/fieldproperties.h"
#include "records/ui/interfaceform.h"
#include "records/ui/personmatch.h"
#include "records/ui/visitdialoghooks.h"
#include "printing/ui/cardpreview.h"

namespace {

// The dialog is a local object in EditVisit, so what the user chose is copied here to outlive it.
// There is a single slot: a later confirmed dialog overwrites it.
VisitDialogOutcome& lastOutcome()
{
    static VisitDialogOutcome outcome;
    return outcome;
}

// Holds what a confirmed dialog still wants written, until CommitVisitDialogWrites or
// DiscardVisitDialogWrites empties it. EditVisit empties it too before it opens a dialog, so
// writes left uncommitted by then are lost.
PendingVisitWrites& lastPending()
{
    static PendingVisitWrites pending;
    return pending;
}

// Shared by the dialogs of one run, so that an unusable Interface.vmi is reported once and not at
// every opening. ResetInterfaceLayoutReport lowers it again.
bool& interfaceReported()
{
    static bool reported = false;
    return reported;
}

// The hooks are fetched at each use and not kept in the dialog, so handlers use whatever the scope
// holds at that moment.
VisitDialogHooks& hooks()
{
    return VisitDialogHooksScope::hooks();
}

// The card preview's zooms in percent; 0 fits the card into its box.
constexpr int kPreviewZooms[] = { 0, 25, 50, 75, 100, 125, 150, 200, 300, 400 };

// The text must stay in the form ZoomOfText reads back: 0 gives "Auto" and 75 gives "75 %", with
// the space before the percent sign.
QString ZoomText(int percent)
{
    return percent == 0 ? QStringLiteral("Auto") : QString::number(percent) + QStringLiteral(" %");
}

// "Auto" fits, "<n> %" is n percent, anything else 100. A typed number is
// kept within the menu's range: a card drawn at thousands of percent would
// take the memory of the whole desk.
int ZoomOfText(const QString& text)
{
    if (text == QLatin1String("Auto"))
        return 0;
    // The space belongs to the suffix, so "75 %" is read as a zoom while "75%" and a bare "75"
    // fall back to 100.
    if (!text.endsWith(QLatin1String(" %")))
        return 100;
    bool ok = false;
    const int percent = text.chopped(2).toInt(&ok);
    if (!ok)
        return 100;
    // Zero is let through ahead of the clamp because it means fit. Otherwise "10 %" becomes 25,
    // "1000 %" becomes 400 and "110 %" stays 110.
    return percent == 0 ? 0 : qBound(25, percent, 400);
}

// The tag is the field's entry number, the same number a numbered prefill uses. For edGiltFr it
// also leads entryChanged to the card field name; the other three dates are named there directly.
QLineEdit* dateEdit(QWidget* parent, const char* name, int tag)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    SetControlTag(edit, tag);
    new DateEditBinding(edit);
    return edit;
}

QToolButton* calendarButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QStringLiteral("..."));
    return button;
}

// The memo separates lines with a bare line feed, while records and notes use CR LF, so texts
// leave the dialog through this conversion. setMemoText is its counterpart.
QString memoText(const QPlainTextEdit* memo)
{
    return memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Setting the text emits textChanged. Code that fills the three note memos therefore raises
// programmatic_ around this call, or the notes would count as changed by the user.
void setMemoText(QPlainTextEdit* memo, const QString& text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memo->setPlainText(plain);
}

// A memo's text in a record value: line breaks as the byte FF.
QString flattened(const QPlainTextEdit* memo)
{
    // Two steps: line feeds become CR LF in memoText, and each CR LF then becomes one FF. "a",
    // line feed, "b" ends up as three characters, and unflattened turns the FF back into CR LF.
    return memoText(memo).replace(QStringLiteral("\r\n"), QString(QChar(0xFF)));
}

// Works on a copy, and leaves CR LF in the text; setMemoText does the last step down to line
// feeds.
QString unflattened(const QString& value)
{
    return QString(value).replace(QChar(0xFF), QStringLiteral("\r\n"));
}

} // namespace

// After this call the next buildFields that fails to use the layout file shows its warning again.
void ResetInterfaceLayoutReport()
{
    interfaceReported() = false;
}

// --- the form ----------------------------------------------------------------------

TdlgEditNew::TdlgEditNew(QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui>())
{
    // Object names are set on the widgets throughout the form. In the standard field grid they are
    // more than labels: the field lookups depend on them.
    setObjectName(QStringLiteral("dlgEditNew"));
    setWindowTitle(QStringLiteral("Ny besökare"));
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns, 1);

    auto* left = new QVBoxLayout;
    columns->addLayout(left, 3);
    left->addLayout(buildErrandRow());
    left->addWidget(buildFieldBox(), 1);
    left->addLayout(buildDates());
    left->addLayout(buildRecipientRow());
    left->addWidget(buildEscorts());
    left->addWidget(buildAreaChoice());
    left->addWidget(buildCardNumber());
    left->addLayout(buildChecks());
    left->addLayout(buildIdLabels());

    // The tab widget has to exist before the pages are built, since each page builder uses it as
    // the parent of its page.
    ui_->pcRight = new QTabWidget(this);
    ui_->pcRight->setObjectName(QStringLiteral("pcRight"));
    columns->addWidget(ui_->pcRight, 2);
    ui_->pcRight->addTab(buildLayoutPage(), QStringLiteral("Layout"));
    ui_->pcRight->addTab(buildNotesPage(), QStringLiteral("Anteckningar"));
    ui_->pcRight->addTab(buildPhotoPage(), QStringLiteral("Foto"));
    ui_->pcRight->addTab(buildAddressPage(), QStringLiteral("Adress"));
    ui_->pcRight->addTab(buildAttachmentPage(), QStringLiteral("Bilagor"));

    outer->addLayout(buildButtons());
    // The address edits were attached to this menu while it did not exist yet. That works because
    // attachEditMenu reads pmEdits at the moment a menu is asked for, which is after construction.
    buildEditMenu();
    resize(980, 640);
}

// Defined here, where Ui is a complete type, because the unique_ptr that owns it needs that to
// delete it.
TdlgEditNew::~TdlgEditNew() = default;

QLayout* TdlgEditNew::buildErrandRow()
{
    auto* errandRow = new QHBoxLayout;
    ui_->laAr = new QLabel(QStringLiteral("Ärende"), this);
    ui_->laAr->setObjectName(QStringLiteral("laAr"));
    ui_->cbAr = new QComboBox(this);
    ui_->cbAr->setObjectName(QStringLiteral("cbAr"));
    ui_->cbAr->setEditable(true);
    SetControlTag(ui_->cbAr, 11);
    errandRow->addWidget(ui_->laAr);
    errandRow->addWidget(ui_->cbAr, 1);
    // The signal comes both for a picked errand and for each typed character, so the card is
    // reloaded as the text changes. setUp blocks the combo's signals while it fills the list, to
    // avoid a reload for each added item.
    connect(ui_->cbAr, &QComboBox::currentTextChanged, this, [this] { loadCardPreview(); });
    return errandRow;
}

// The person fields go into the box when the dialog is set up.
QWidget* TdlgEditNew::buildFieldBox()
{
    ui_->ScrollBox1 = new QScrollArea(this);
    ui_->ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ui_->ScrollBox1->setMinimumSize(360, 240);
    // Created without a parent because setWidget hands it to the scroll area. The area is not made
    // resizable, so ArrangeStandardFieldGrid has to give this widget its size.
    ui_->fieldArea = new QWidget;
    ui_->fieldArea->setObjectName(QStringLiteral("fieldArea"));
    ui_->ScrollBox1->setWidget(ui_->fieldArea);
    ui_->ScrollBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui_->ScrollBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // exec blocks until the menu closes and returns the chosen action, or null when it is
        // dismissed, so the comparison also covers leaving the menu without a choice.
        QMenu menu(this);
        QAction* layout = menu.addAction(QStringLiteral("Fältlayout..."));
        layout->setObjectName(QStringLiteral("miFieldLayout"));
        if (menu.exec(ui_->ScrollBox1->mapToGlobal(at)) == layout)
            fieldLayoutMenu();
    });
    return ui_->ScrollBox1;
}

QLayout* TdlgEditNew::buildDates()
{
    auto* dates = new QGridLayout;
    ui_->edGiltFr = dateEdit(this, "edGiltFr", 16);
    ui_->edGiltTill = dateEdit(this, "edGiltTill", 17);
    ui_->edCheckIn = dateEdit(this, "edCheckIn", 14);
    ui_->edCheckUt = dateEdit(this, "edCheckUt", 15);
    ui_->Panel1 = calendarButton(this, "Panel1");
    ui_->Panel2 = calendarButton(this, "Panel2");
    ui_->Panel9 = calendarButton(this, "Panel9");
    ui_->Panel11 = calendarButton(this, "Panel11");
    dates->addWidget(new QLabel(QStringLiteral("Bokad"), this), 0, 0);
    dates->addWidget(ui_->edGiltFr, 0, 1);
    dates->addWidget(ui_->Panel1, 0, 2);
    dates->addWidget(new QLabel(QStringLiteral("Giltigt tom"), this), 0, 3);
    dates->addWidget(ui_->edGiltTill, 0, 4);
    dates->addWidget(ui_->Panel2, 0, 5);
    dates->addWidget(new QLabel(QStringLiteral("In"), this), 1, 0);
    dates->addWidget(ui_->edCheckIn, 1, 1);
    dates->addWidget(ui_->Panel9, 1, 2);
    dates->addWidget(new QLabel(QStringLiteral("Ut"), this), 1, 3);
    dates->addWidget(ui_->edCheckUt, 1, 4);
    dates->addWidget(ui_->Panel11, 1, 5);
    // Two routes for a date: textChanged updates the card at each change, while the event filter
    // runs dateExit, which corrects the text, when the edit loses focus.
    for (QLineEdit* date : { ui_->edGiltFr, ui_->edGiltTill, ui_->edCheckIn, ui_->edCheckUt }) {
        date->installEventFilter(this);
        connect(date, &QLineEdit::textChanged, this, [this, date] { entryChanged(date); });
    }
    connect(ui_->Panel1, &QToolButton::clicked, this, [this] { pickDate(ui_->edGiltFr); });
    connect(ui_->Panel2, &QToolButton::clicked, this, [this] { pickDate(ui_->edGiltTill); });
    connect(ui_->Panel9, &QToolButton::clicked, this, [this] { pickDate(ui_->edCheckIn); });
    connect(ui_->Panel11, &QToolButton::clicked, this, [this] { pickDate(ui_->edCheckUt); });
    return dates;
}

QLayout* TdlgEditNew::buildRecipientRow()
{
    auto* recipientRow = new QHBoxLayout;
    ui_->laMotNamnSel = new QLabel(QStringLiteral("Mottagare"), this);
    ui_->laMotNamnSel->setObjectName(QStringLiteral("laMotNamnSel"));
    ui_->edMotNamnSel = new QLineEdit(this);
    ui_->edMotNamnSel->setObjectName(QStringLiteral("edMotNamnSel"));
    SetControlTag(ui_->edMotNamnSel, 12);
    ui_->SpeedButton6 = new QToolButton(this);
    ui_->SpeedButton6->setObjectName(QStringLiteral("SpeedButton6"));
    ui_->SpeedButton6->setText(QStringLiteral("Rensa"));
    recipientRow->addWidget(ui_->laMotNamnSel);
    recipientRow->addWidget(ui_->edMotNamnSel, 1);
    recipientRow->addWidget(ui_->SpeedButton6);

    // Starting a running timer begins its 300 ms anew. A quick series of keystrokes therefore
    // leads to one search, 300 ms after the last of them.
    tiWaitFilter.setSingleShot(true);
    tiWaitFilter.setInterval(300);
    connect(&tiWaitFilter, &QTimer::timeout, this, &TdlgEditNew::recipientSearch);
    connect(ui_->SpeedButton6, &QToolButton::clicked, this, [this] {
        // With the flag up, edMotNamnSelChange updates the card's contact and then returns without
        // searching. That is also why recipientId_ has to be cleared by hand below; otherwise the
        // old recipient would be saved under an empty name.
        programmatic_ = true;
        ui_->edMotNamnSel->clear();
        programmatic_ = false;
        recipientId_.clear();
        ui_->edMotNamnSel->setFocus();
    });
    connect(ui_->edMotNamnSel, &QLineEdit::textChanged, this, &TdlgEditNew::edMotNamnSelChange);
    // The edit needs the filter for the arrow keys, Enter and loss of focus. The label needs it
    // for the double click that opens the recipient register, since QLabel has no signal for that.
    ui_->edMotNamnSel->installEventFilter(this);
    ui_->laMotNamnSel->installEventFilter(this);
    return recipientRow;
}

QWidget* TdlgEditNew::buildEscorts()
{
    ui_->paLedsagare = new QWidget(this);
    ui_->paLedsagare->setObjectName(QStringLiteral("paLedsagare"));
    auto* escorts = new QHBoxLayout(ui_->paLedsagare);
    escorts->setContentsMargins(0, 0, 0, 0);
    ui_->ckGrupp = new QCheckBox(QStringLiteral("Ledsagare"), ui_->paLedsagare);
    ui_->ckGrupp->setObjectName(QStringLiteral("ckGrupp"));
    ui_->laGrupp = new QLabel(QStringLiteral("Antal"), ui_->paLedsagare);
    ui_->laGrupp->setObjectName(QStringLiteral("laGrupp"));
    ui_->edGrupp = new QLineEdit(ui_->paLedsagare);
    ui_->edGrupp->setObjectName(QStringLiteral("edGrupp"));
    ui_->edGrupp->setMaximumWidth(60);
    SetControlTag(ui_->edGrupp, 19);
    escorts->addWidget(ui_->ckGrupp);
    escorts->addWidget(ui_->laGrupp);
    escorts->addWidget(ui_->edGrupp);
    escorts->addStretch();
    // clicked is not emitted by setChecked, so code that ticks or clears this box must call
    // ckGruppClick itself to bring the count edit and "En till" in line.
    connect(ui_->ckGrupp, &QCheckBox::clicked, this, &TdlgEditNew::ckGruppClick);
    return ui_->paLedsagare;
}

QWidget* TdlgEditNew::buildAreaChoice()
{
    // The list is filled by fillAreas, which hides this whole panel when there is nothing to
    // choose but "(Ingenting)".
    ui_->paArea = new QWidget(this);
    ui_->paArea->setObjectName(QStringLiteral("paArea"));
    auto* area = new QHBoxLayout(ui_->paArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->addWidget(new QLabel(QStringLiteral("Område"), ui_->paArea));
    ui_->cbArea = new QComboBox(ui_->paArea);
    ui_->cbArea->setObjectName(QStringLiteral("cbArea"));
    area->addWidget(ui_->cbArea, 1);
    return ui_->paArea;
}

QWidget* TdlgEditNew::buildCardNumber()
{
    // setUp shows the panel while access control is active, and fills both edits when the record
    // has a visit number.
    ui_->paRcoM5 = new QWidget(this);
    ui_->paRcoM5->setObjectName(QStringLiteral("paRcoM5"));
    auto* card = new QHBoxLayout(ui_->paRcoM5);
    card->setContentsMargins(0, 0, 0, 0);
    card->addWidget(new QLabel(QStringLiteral("Kortnummer"), ui_->paRcoM5));
    ui_->edCardNo = new QLineEdit(ui_->paRcoM5);
    ui_->edCardNo->setObjectName(QStringLiteral("edCardNo"));
    card->addWidget(ui_->edCardNo);
    card->addWidget(new QLabel(QStringLiteral("PIN-kod"), ui_->paRcoM5));
    ui_->edCardPin = new QLineEdit(ui_->paRcoM5);
    ui_->edCardPin->setObjectName(QStringLiteral("edCardPin"));
    card->addWidget(ui_->edCardPin);
    return ui_->paRcoM5;
}

// "Checka In", "Avisera mottagare" and "Avisera besökare", each on a panel
// of its own that the set-up shows or hides.
QLayout* TdlgEditNew::buildChecks()
{
    auto* checks = new QHBoxLayout;
    // Panel and box are passed as references to the members of ui_, so the lambda both creates the
    // widgets and stores them there. The separate panel matters later: finishConfirmed asks for
    // its visibility before it takes the alert boxes into account.
    auto panelWithBox = [this, checks](QWidget*& panel, const char* panelName, QCheckBox*& box, const char* boxName,
                            const QString& caption) {
        panel = new QWidget(this);
        panel->setObjectName(QLatin1String(panelName));
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        box = new QCheckBox(caption, panel);
        box->setObjectName(QLatin1String(boxName));
        row->addWidget(box);
        checks->addWidget(panel);
    };
    panelWithBox(ui_->paCheckIn, "paCheckIn", ui_->ckInNew, "ckInNew", QStringLiteral("Checka In"));
    panelWithBox(ui_->paAlert, "paAlert", ui_->ckAlert, "ckAlert", QStringLiteral("Avisera mottagare"));
    panelWithBox(ui_->paAlertVisitor, "paAlertVisitor", ui_->ckAlertVisitor, "ckAlertVisitor",
        QStringLiteral("Avisera besökare"));
    checks->addStretch();
    return checks;
}

// The row's dates and numbers, in grey under the fields.
QLayout* TdlgEditNew::buildIdLabels()
{
    auto* ids = new QHBoxLayout;
    // The table holds the addresses of the ui_ members, so the loop below can create each label
    // and store it in its own member.
    const struct {
        QLabel** label;
        const char* name;
    } labels[] = { { &ui_->laCreated, "laCreated" }, { &ui_->laChanged, "laChanged" }, { &ui_->laID, "laID" },
        { &ui_->laIdVisit, "laIdVisit" }, { &ui_->laIdPerson, "laIdPerson" }, { &ui_->laIdGroup, "laIdGroup" } };
    for (const auto& l : labels) {
        *l.label = new QLabel(this);
        (*l.label)->setStyleSheet(QStringLiteral("color: grey;"));
        (*l.label)->setObjectName(QLatin1String(l.name));
        ids->addWidget(*l.label);
    }
    ids->addStretch();
    return ids;
}

// The card the badge prints on, front or back, at a zoom.
QWidget* TdlgEditNew::buildLayoutPage()
{
    ui_->tsLayout = new QWidget(ui_->pcRight);
    auto* layoutPage = new QVBoxLayout(ui_->tsLayout);
    auto* previewBar = new QHBoxLayout;
    ui_->btFram = new QToolButton(ui_->tsLayout);
    ui_->btFram->setObjectName(QStringLiteral("btFram"));
    ui_->btFram->setText(QStringLiteral("Framsida"));
    ui_->btBak = new QToolButton(ui_->tsLayout);
    ui_->btBak->setObjectName(QStringLiteral("btBak"));
    ui_->btBak->setText(QStringLiteral("Baksida"));
    // There is no known back side until a layout has been loaded; loadCardPreview turns the button
    // on when the card has one.
    ui_->btBak->setEnabled(false);
    for (QToolButton* side : { ui_->btFram, ui_->btBak }) {
        side->setCheckable(true);
        // Auto-exclusive buttons exclude their checkable siblings under the same parent. btLaySize
        // shares that parent but is not checkable, so it stays out of the pair.
        side->setAutoExclusive(true);
        previewBar->addWidget(side);
    }
    ui_->btFram->setChecked(true);
    previewBar->addStretch();
    ui_->cbVisaPerc = new QComboBox(ui_->tsLayout);
    ui_->cbVisaPerc->setObjectName(QStringLiteral("cbVisaPerc"));
    ui_->cbVisaPerc->setEditable(true);
    // A typed zoom such as "110 %" is used without being added to the list, which keeps the combo
    // equal to the menu.
    ui_->cbVisaPerc->setInsertPolicy(QComboBox::NoInsert);
    ui_->btLaySize = new QToolButton(ui_->tsLayout);
    ui_->btLaySize->setObjectName(QStringLiteral("btLaySize"));
    ui_->btLaySize->setPopupMode(QToolButton::InstantPopup);
    ui_->pmLaySize = new QMenu(ui_->btLaySize);
    ui_->pmLaySize->setObjectName(QStringLiteral("pmLaySize"));
    // Combo and menu are filled from one table through ZoomText, so setPreviewZoom can find a
    // standard zoom in the combo by its text.
    for (const int percent : kPreviewZooms) {
        ui_->cbVisaPerc->addItem(ZoomText(percent));
        QAction* item = ui_->pmLaySize->addAction(ZoomText(percent));
        item->setData(percent);
        connect(item, &QAction::triggered, this, [this, percent] { setPreviewZoom(percent); });
    }
    ui_->btLaySize->setMenu(ui_->pmLaySize);
    previewBar->addWidget(ui_->cbVisaPerc);
    previewBar->addWidget(ui_->btLaySize);
    layoutPage->addLayout(previewBar);
    ui_->nbPreview = new QStackedWidget(ui_->tsLayout);
    ui_->nbPreview->setObjectName(QStringLiteral("nbPreview"));
    ui_->sbFram = new QScrollArea(ui_->nbPreview);
    ui_->sbFram->setObjectName(QStringLiteral("sbFram"));
    ui_->pFram = new QWidget;
    ui_->pFram->setObjectName(QStringLiteral("pFram"));
    ui_->sbBak = new QScrollArea(ui_->nbPreview);
    ui_->sbBak->setObjectName(QStringLiteral("sbBak"));
    ui_->pBak = new QWidget;
    ui_->pBak->setObjectName(QStringLiteral("pBak"));
    // Front first, then back. The panels are made without a parent, and setWidget gives them to
    // their scroll areas.
    for (auto [box, panel] : { std::pair(ui_->sbFram, ui_->pFram), std::pair(ui_->sbBak, ui_->pBak) }) {
        box->setAlignment(Qt::AlignCenter);
        box->setWidget(panel);
        ui_->nbPreview->addWidget(box);
    }
    // The back panel is shown by the preview only for a layout with a back side.
    ui_->pBak->hide();
    layoutPage->addWidget(ui_->nbPreview, 1);
    // Without a card to show the bar stays at the top of the page.
    layoutPage->addStretch();
    // Placed after the size button, the combo and both scroll areas, because setPreviewZoom
    // touches them all. It also precedes the connections below, and creates the preview object
    // through ZoomPreview.
    setPreviewZoom(100);

    connect(ui_->btFram, &QToolButton::clicked, this, &TdlgEditNew::showPreviewSide);
    connect(ui_->btBak, &QToolButton::clicked, this, &TdlgEditNew::showPreviewSide);
    // A typed zoom counts when it is entered (Enter or leaving the box), not
    // at every keystroke.
    connect(ui_->cbVisaPerc, &QComboBox::textActivated, this, [this](const QString& text) { setPreviewZoom(ZoomOfText(text)); });
    // Covers leaving the box with a typed zoom, which need not match an item of the list. The text
    // goes through ZoomOfText, so unreadable input turns into 100 percent.
    connect(ui_->cbVisaPerc->lineEdit(), &QLineEdit::editingFinished, this,
        [this] { setPreviewZoom(ZoomOfText(ui_->cbVisaPerc->currentText())); });
    // Without the filter, Enter in this box would also reach the dialog and press its default
    // button.
    ui_->cbVisaPerc->lineEdit()->installEventFilter(this);
    return ui_->tsLayout;
}

// The visitor's, the recipient's and the visit's notes.
QWidget* TdlgEditNew::buildNotesPage()
{
    ui_->tsNotes = new QWidget(ui_->pcRight);
    auto* notes = new QVBoxLayout(ui_->tsNotes);
    ui_->meBesAnt = new QPlainTextEdit(ui_->tsNotes);
    ui_->meBesAnt->setObjectName(QStringLiteral("meBesAnt"));
    ui_->meMotAnt = new QPlainTextEdit(ui_->tsNotes);
    ui_->meMotAnt->setObjectName(QStringLiteral("meMotAnt"));
    ui_->meVisitAnt = new QPlainTextEdit(ui_->tsNotes);
    ui_->meVisitAnt->setObjectName(QStringLiteral("meVisitAnt"));
    notes->addWidget(new QLabel(QStringLiteral("Besökare"), ui_->tsNotes));
    notes->addWidget(ui_->meBesAnt);
    notes->addWidget(new QLabel(QStringLiteral("Mottagare"), ui_->tsNotes));
    notes->addWidget(ui_->meMotAnt);
    notes->addWidget(new QLabel(QStringLiteral("Besök"), ui_->tsNotes));
    notes->addWidget(ui_->meVisitAnt);
    for (QPlainTextEdit* memo : { ui_->meBesAnt, ui_->meMotAnt, ui_->meVisitAnt }) {
        // The positions in memoChanged_ are fixed: 0 visitor, 1 recipient, 2 visit. ReadVisitForm
        // and finishConfirmed read them by number, so a new order has to be carried through there
        // too.
        const int index = memo == ui_->meBesAnt ? 0 : memo == ui_->meMotAnt ? 1 : 2;
        // The tab's asterisk follows the contents whoever changed them, while the changed flag,
        // which decides whether notes are written, is raised by the user's edits alone.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, index] {
            if (!programmatic_)
                memoChanged_[index] = true;
            updateNotesIcon();
        });
    }
    return ui_->tsNotes;
}

QWidget* TdlgEditNew::buildPhotoPage()
{
    ui_->tsFoto = new QWidget(ui_->pcRight);
    auto* foto = new QVBoxLayout(ui_->tsFoto);
    ui_->ImFoto = new QLabel(ui_->tsFoto);
    ui_->ImFoto->setObjectName(QStringLiteral("ImFoto"));
    ui_->ImFoto->setFixedSize(120, 160);
    // The image is stretched to the fixed 120 by 160 box whatever its own proportions are. The
    // QImage in photo_ keeps its size, and that is the one exported and saved.
    ui_->ImFoto->setScaledContents(true);
    ui_->ImFoto->setFrameStyle(QFrame::Box);
    ui_->ImSign = new QLabel(ui_->tsFoto);
    ui_->ImSign->setObjectName(QStringLiteral("ImSign"));
    ui_->ImSign->setFixedSize(160, 40);
    ui_->ImSign->setScaledContents(true);
    ui_->ImSign->setFrameStyle(QFrame::Box);
    foto->addWidget(ui_->ImFoto, 0, Qt::AlignHCenter);
    foto->addWidget(ui_->ImSign, 0, Qt::AlignHCenter);
    // setUp decides whether the import row is shown, from the photo and signature methods in the
    // settings.
    ui_->paImport = new QWidget(ui_->tsFoto);
    ui_->paImport->setObjectName(QStringLiteral("paImport"));
    auto* importRow = new QHBoxLayout(ui_->paImport);
    ui_->btImport = new QPushButton(QStringLiteral("Importera"), ui_->paImport);
    ui_->btImport->setObjectName(QStringLiteral("btImport"));
    ui_->btExport = new QPushButton(QStringLiteral("Exportera"), ui_->paImport);
    ui_->btExport->setObjectName(QStringLiteral("btExport"));
    importRow->addWidget(ui_->btImport);
    importRow->addWidget(ui_->btExport);
    foto->addWidget(ui_->paImport);
    foto->addStretch();
    connect(ui_->btImport, &QPushButton::clicked, this, &TdlgEditNew::importImages);
    connect(ui_->btExport, &QPushButton::clicked, this, &TdlgEditNew::exportPhoto);
    return ui_->tsFoto;
}

QWidget* TdlgEditNew::buildAddressPage()
{
    ui_->tsAddress = new QWidget(ui_->pcRight);
    auto* addressPage = new QVBoxLayout(ui_->tsAddress);
    ui_->paAddress = new QWidget(ui_->tsAddress);
    ui_->paAddress->setObjectName(QStringLiteral("paAddress"));
    auto* form = new QFormLayout(ui_->paAddress);
    // The tags 51 to 58 run in the same order as addressEdits(). FillVisitFormFromNumbered relies
    // on this when it reads value 51 + i into edit i.
    const struct {
        QLineEdit** edit;
        const char* name;
        const char* caption;
        int tag;
    } addressFields[] = {
        { &ui_->edCo, "edCo", "C/O Avdelning", 51 }, { &ui_->edUtadr, "edUtadr", "Postadress", 52 },
        { &ui_->edPostnrort, "edPostnrort", "Postnr & Ort", 53 }, { &ui_->edLand, "edLand", "Land", 54 },
        { &ui_->edTelefon, "edTelefon", "Telefon", 55 }, { &ui_->edFax, "edFax", "Fax", 56 },
        { &ui_->edMobil, "edMobil", "Mobil", 57 }, { &ui_->edEpost, "edEpost", "E-Post", 58 },
    };
    for (const auto& f : addressFields) {
        *f.edit = new QLineEdit(ui_->paAddress);
        (*f.edit)->setObjectName(QLatin1String(f.name));
        SetControlTag(*f.edit, f.tag);
        // The captions are read as UTF-8 and the object names as Latin-1, so a caption in this
        // table may contain Swedish letters.
        auto* label = new QLabel(QString::fromUtf8(f.caption), ui_->paAddress);
        SetControlTag(label, f.tag);
        form->addRow(label, *f.edit);
    }
    addressPage->addWidget(ui_->paAddress);
    addressPage->addStretch();
    // addressEdits() copies the pointers out of ui_, so this loop has to come after the one that
    // creates the edits; before it the list would hold nulls.
    for (QLineEdit* edit : addressEdits()) {
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { entryChanged(edit); });
        attachEditMenu(edit);
    }
    return ui_->tsAddress;
}

QWidget* TdlgEditNew::buildAttachmentPage()
{
    ui_->tsAttachments = new QWidget(ui_->pcRight);
    auto* attachments = new QVBoxLayout(ui_->tsAttachments);
    ui_->lvAttachment = new QTreeWidget(ui_->tsAttachments);
    ui_->lvAttachment->setObjectName(QStringLiteral("lvAttachment"));
    ui_->lvAttachment->setHeaderLabels({ QStringLiteral("Fil"), QStringLiteral("Datum"), QStringLiteral("Typ"),
        QStringLiteral("Storlek") });
    ui_->lvAttachment->setRootIsDecorated(false);
    attachments->addWidget(ui_->lvAttachment, 1);
    auto* attachButtons = new QHBoxLayout;
    ui_->btAttachAdd = new QPushButton(QStringLiteral("Lägg till"), ui_->tsAttachments);
    ui_->btAttachAdd->setObjectName(QStringLiteral("btAttachAdd"));
    ui_->btAttachDelete = new QPushButton(QStringLiteral("Ta bort"), ui_->tsAttachments);
    ui_->btAttachDelete->setObjectName(QStringLiteral("btAttachDelete"));
    ui_->btAttachOpen = new QPushButton(QStringLiteral("Granska"), ui_->tsAttachments);
    ui_->btAttachOpen->setObjectName(QStringLiteral("btAttachOpen"));
    ui_->btAttachDelete->setEnabled(false);
    ui_->btAttachOpen->setEnabled(false);
    attachButtons->addWidget(ui_->btAttachAdd);
    attachButtons->addWidget(ui_->btAttachDelete);
    attachButtons->addWidget(ui_->btAttachOpen);
    attachButtons->addStretch();
    attachments->addLayout(attachButtons);

    // Delete and view follow the selection, and loadAttachments or a deletion can empty it, so
    // both are switched from this one signal.
    connect(ui_->lvAttachment, &QTreeWidget::itemSelectionChanged, this, [this] {
        const bool any = !ui_->lvAttachment->selectedItems().isEmpty();
        ui_->btAttachDelete->setEnabled(any);
        ui_->btAttachOpen->setEnabled(any);
    });
    connect(ui_->btAttachAdd, &QPushButton::clicked, this, [this] {
        // An empty file name means that nothing was chosen. A chosen file is listed here and
        // queued; it is not copied until the saved visit's writes are committed.
        const QString file = hooks().chooseAttachment(this);
        if (!file.isEmpty())
            addAttachment(file);
    });
    connect(ui_->btAttachDelete, &QPushButton::clicked, this, &TdlgEditNew::deleteSelectedAttachment);
    connect(ui_->btAttachOpen, &QPushButton::clicked, this, [this] {
        // Column 0 shows the bare file name, so the full path is kept beside it as user data and
        // is the one to open.
        if (QTreeWidgetItem* item = ui_->lvAttachment->currentItem())
            hooks().openFile(item->data(0, Qt::UserRole).toString());
    });
    connect(ui_->lvAttachment, &QTreeWidget::itemDoubleClicked, this,
        [](QTreeWidgetItem* item) { hooks().openFile(item->data(0, Qt::UserRole).toString()); });
    return ui_->tsAttachments;
}

// "En till" and "Klar" for a new visitor, "OK" otherwise, and "Avbryt".
QLayout* TdlgEditNew::buildButtons()
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ui_->paAddMore = new QWidget(this);
    ui_->paAddMore->setObjectName(QStringLiteral("paAddMore"));
    auto* addMore = new QHBoxLayout(ui_->paAddMore);
    addMore->setContentsMargins(0, 0, 0, 0);
    ui_->btAddMore = new QPushButton(QStringLiteral("En till"), ui_->paAddMore);
    ui_->btAddMore->setObjectName(QStringLiteral("btAddMore"));
    ui_->btKlar = new QPushButton(QStringLiteral("Klar"), ui_->paAddMore);
    ui_->btKlar->setObjectName(QStringLiteral("btKlar"));
    addMore->addWidget(ui_->btAddMore);
    addMore->addWidget(ui_->btKlar);
    ui_->paOK = new QWidget(this);
    ui_->paOK->setObjectName(QStringLiteral("paOK"));
    auto* okRow = new QHBoxLayout(ui_->paOK);
    okRow->setContentsMargins(0, 0, 0, 0);
    ui_->BitBtn1 = new QPushButton(QStringLiteral("OK"), ui_->paOK);
    ui_->BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    okRow->addWidget(ui_->BitBtn1);
    ui_->btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    ui_->btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(ui_->paAddMore);
    buttons->addWidget(ui_->paOK);
    buttons->addWidget(ui_->btCancel);
    // "OK" and "Klar" share one handler. They are shown in different modes, and the mode decides
    // in setUp which of them is the default button.
    connect(ui_->BitBtn1, &QPushButton::clicked, this, &TdlgEditNew::BitBtn1Click);
    connect(ui_->btKlar, &QPushButton::clicked, this, &TdlgEditNew::BitBtn1Click);
    // "En till" confirms the visitor in the same way, but lowers done_ first, which reaches the
    // caller as groupDone being false.
    connect(ui_->btAddMore, &QPushButton::clicked, this, &TdlgEditNew::btAddMoreClick);
    connect(ui_->btCancel, &QPushButton::clicked, this, &QDialog::reject);
    return buttons;
}

// The menu of the entry edits: the editing commands and the field's properties.
void TdlgEditNew::buildEditMenu()
{
    ui_->pmEdits = new QMenu(this);
    ui_->pmEdits->setObjectName(QStringLiteral("pmEdits"));
    // Lambdas without captures convert to plain function pointers, which lets the six editing
    // commands sit in one table and share a single slot below.
    const struct {
        const char* name;
        const char* caption;
        void (*action)(QLineEdit*);
    } editActions[] = { { "miUndo", "&Ångra", [](QLineEdit* e) { e->undo(); } },
        { "miCut", "&Klipp ut", [](QLineEdit* e) { e->cut(); } }, { "miCopy", "K&opiera", [](QLineEdit* e) { e->copy(); } },
        { "miPaste", "K&listra in", [](QLineEdit* e) { e->paste(); } }, { "miDelete", "&Ta bort", [](QLineEdit* e) { e->clear(); } },
        { "miSelectAll", "&Markera alla", [](QLineEdit* e) { e->selectAll(); } } };
    for (const auto& a : editActions) {
        QAction* item = ui_->pmEdits->addAction(QString::fromUtf8(a.caption));
        item->setObjectName(QLatin1String(a.name));
        // Copied out of the table because the connected lambda outlives this local array and its
        // loop variable.
        const auto method = a.action;
        connect(item, &QAction::triggered, this, [this, method] {
            // One menu serves many edits. The edit it was opened on is read from the "control"
            // property when an item is chosen; if that is not a QLineEdit the cast gives null and
            // nothing happens.
            if (auto* edit = qobject_cast<QLineEdit*>(ui_->pmEdits->property("control").value<QObject*>()))
                method(edit);
        });
    }
    ui_->pmEdits->addSeparator();
    QAction* miProperties = ui_->pmEdits->addAction(QStringLiteral("Egenskaper"));
    miProperties->setObjectName(QStringLiteral("miProperties"));
    connect(miProperties, &QAction::triggered, this, [this] {
        // properties_ is created in setUp, so the check covers the time before that. The property
        // editor receives the control the menu was opened on.
        if (properties_ && ui_->pmEdits->property("control").value<QObject*>())
            properties_->editFieldProperty(qobject_cast<QWidget*>(ui_->pmEdits->property("control").value<QObject*>()));
    });
}

void TdlgEditNew::attachEditMenu(QWidget* edit)
{
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint& at) {
        // The property is set before the popup, because popup returns at once and the actions read
        // the property later, when the user picks one.
        ui_->pmEdits->setProperty("control", QVariant::fromValue<QObject*>(edit));
        ui_->pmEdits->popup(edit->mapToGlobal(at));
    });
}

// The order is a contract. Position i matches tag 51 + i, item i of addressAtOpen_ and item i of
// the address fields handed over for writing.
QList<QLineEdit*> TdlgEditNew::addressEdits() const
{
    return { ui_->edCo, ui_->edUtadr, ui_->edPostnrort, ui_->edLand, ui_->edTelefon, ui_->edFax, ui_->edMobil, ui_->edEpost };
}

// Gives eight items, empty ones included, in the order of addressEdits(). finishConfirmed compares
// the list with addressAtOpen_, which setUp pads to eight, so untouched addresses compare equal.
QStringList TdlgEditNew::addressList() const
{
    QStringList list;
    for (QLineEdit* edit : addressEdits())
        list << edit->text();
    return list;
}

// --- entry fields ------------------------------------------------------------------

void TdlgEditNew::buildStandardFieldGrid()
{
    // Clears the area first, so that the grid does not mix with widgets already in it and a lookup
    // by name cannot meet an older field.
    qDeleteAll(ui_->fieldArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    // The user variables come as a semicolon list and are turned into a TAB record, and the comma
    // list inside a value is then turned into a TAB list. "ReadOnlyFields=nr,regnr" ends as the
    // two items nr and regnr.
    const QString variables = SemicolonsToTabs(VisitDialogConfig().userVariables);
    const QString readOnly = QString(GetRecordValue(QStringLiteral("ReadOnlyFields"), variables)).replace(u',', u'\t');
    const QString invisible = QString(GetRecordValue(QStringLiteral("InvisibleFields"), variables)).replace(u',', u'\t');
    const QString flags = VisitDialogConfig().fieldVisibility;
    for (int i = 0; i < personFields_.size(); ++i) {
        const QString field = personFields_.at(i);
        if (field.isEmpty())
            continue;
        // Label and edit carry the same entry number. Autocomplete and the card preview work from
        // the number, while the lookups in this grid work from the object names set here.
        const int number = EntryFieldNumber(field);
        auto* label = new QLabel(VisitFieldCaption(field), ui_->fieldArea);
        label->setObjectName(QStringLiteral("la") + field);
        SetControlTag(label, number);
        auto* edit = new QLineEdit(ui_->fieldArea);
        edit->setObjectName(QStringLiteral("ed") + field);
        SetControlTag(edit, number);
        edit->setReadOnly(IndexOfTabItem(field, readOnly) >= 0);
        // Position i in the flags belongs to item i of personFields_, counting empty names as
        // well. With "101" the second field is hidden, and a fourth is shown because a missing
        // flag is not "0". A hidden edit still exists, so its value is filled and read back like
        // the others.
        const bool visible = flags.mid(i, 1) != QStringLiteral("0") && IndexOfTabItem(field, invisible) < 0;
        label->setVisible(visible);
        edit->setVisible(visible);
        label->setBuddy(edit);
    }
    ArrangeStandardFieldGrid();
}

void TdlgEditNew::ArrangeStandardFieldGrid()
{
    // A form from the layout file has its own positions, which this grid must not overwrite.
    // Callers can therefore call this without asking which kind of form is shown.
    if (interfaceLayout_)
        return;
    const QSize box = ui_->ScrollBox1->viewport()->size();
    const int n = int(personFields_.size());
    const int c = FieldGrid::StandardColumns(VisitDialogConfig().fieldColumns, n, box.width(), box.height(),
        VisitDialogConfig().minFieldWidth);
    const int w = FieldGrid::StandardColumnWidth(box.width(), c);
    int rows = 0;
    for (int i = 0; i < n; ++i) {
        const QString field = personFields_.at(i);
        QWidget* edit = FindFieldEditByName(field);
        QLabel* label = FindFieldLabelByName(field);
        if (!edit || !label)
            continue;
        // Fields run row by row. With three columns, field 7 lands in row 2, column 1, both
        // counted from zero. The index counts fields without widgets and hidden ones too, so these
        // leave an empty cell.
        const int r = i / c, k = i % c;
        const int leftPos = FieldGrid::StandardLeft(k, w);
        label->setGeometry(leftPos, r * FieldGrid::kRowHeight + 4, w, 16);
        edit->setGeometry(leftPos, r * FieldGrid::kRowHeight + 20, w, 22);
        // A label greys out with its edit. setUp arranges once more at its end, so edits disabled
        // on the way there are picked up.
        label->setEnabled(edit->isEnabled());
        // Line edits may have a companion control from the field properties, which has to follow
        // when the edit moves. The first arrangement runs before properties_ is set, hence the
        // check.
        if (properties_ && qobject_cast<QLineEdit*>(edit))
            properties_->alignCompanion(static_cast<QLineEdit*>(edit));
        // The loop goes upwards, so this ends as the number of rows down to the last field that
        // has widgets, and sets the height below.
        rows = r + 1;
    }
    // The height is at least that of the box, and more when the rows need it; then the scroll area
    // shows a bar.
    ui_->fieldArea->resize(box.width(), qMax(box.height(), rows * FieldGrid::kRowHeight + 8));
}

void TdlgEditNew::buildFields()
{
    // The field list is taken anew for each dialog. Its order decides the grid cells and, by
    // position, which visibility flag belongs to which field.
    personFields_.clear();
    const QString fields = PersonFieldsInOrder(false);
    for (int i = 0; i < TabFieldCount(fields); ++i)
        personFields_ << TabField(i, fields);
    interfaceLayout_ = false;
    const QString layoutFile = AppFolder() + QStringLiteral("Interface.vmi");
    // This changes the shared settings and not just this dialog: once the file is missing, later
    // dialogs use the standard fields without looking for it.
    if (VisitDialogConfig().useFieldLayout && !PathExists(layoutFile))
        VisitDialogConfig().useFieldLayout = false;
    if (VisitDialogConfig().useFieldLayout) {
        QString error;
        // The form counts as a layout form only after a successful build. On failure
        // interfaceLayout_ stays false and the standard grid below takes over, so the dialog still
        // opens with fields.
        if (BuildFormFromLayoutFile(layoutFile, ui_->fieldArea, FieldCaptionsByNumber(), ui_->pmEdits, &error)) {
            interfaceLayout_ = true;
        } else if (!interfaceReported()) {
            // Raised before the message box is shown, so the warning comes once even if another
            // dialog is built later.
            interfaceReported() = true;
            MsgBoxEx(QStringLiteral("Fältlayouten Interface.vmi kan inte användas, standardfälten visas.\r\n") + error,
                MB_OK | MB_ICONWARNING, 0);
        }
    }
    if (!interfaceLayout_)
        buildStandardFieldGrid();
    // Runs for both kinds of form, after either has been built. Line edits get change tracking,
    // the event filter and the edit menu. Memos get change tracking alone, so autocomplete's exit
    // step does not apply to them.
    for (QWidget* w : ui_->fieldArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            connect(edit, &QLineEdit::textChanged, this, [this, edit] { entryChanged(edit); });
            edit->installEventFilter(this);
            attachEditMenu(edit);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { entryChanged(memo); });
        }
    }
}

// A layout form is searched by entry number, the standard grid by object name. A field without a
// number is not looked for in a layout form, since 0 could match a control without a tag. Null
// means that the form has no such field, and callers must expect it.
QWidget* TdlgEditNew::FindFieldEditByName(const QString& field) const
{
    const int number = EntryFieldNumber(field);
    for (QWidget* w : ui_->fieldArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w))
            continue;
        if (interfaceLayout_ ? (number > 0 && ControlTag(w) == number)
                             : TextEquals(w->objectName(), QStringLiteral("ed") + field))
            return w;
    }
    return nullptr;
}

// Follows the same rule as FindFieldEditByName, but among the labels. A layout form may have an
// edit without a label, so the result can be null even when the edit is found.
QLabel* TdlgEditNew::FindFieldLabelByName(const QString& field) const
{
    const int number = EntryFieldNumber(field);
    for (QLabel* label : ui_->fieldArea->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (interfaceLayout_ ? (number > 0 && ControlTag(label) == number)
                             : TextEquals(label->objectName(), QStringLiteral("la") + field))
            return label;
    }
    return nullptr;
}

// A field missing from the form reads as empty, which callers cannot tell from a field left blank.
// Text from a memo comes back with CR LF line ends.
QString TdlgEditNew::fieldText(const QString& field) const
{
    QWidget* w = FindFieldEditByName(field);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        return memoText(memo);
    return QString();
}

// Line breaks stored as FF are restored for memos; a line edit gets the value unchanged. A field
// missing from the form is passed over. programmatic_ is not raised here, so entryChanged treats
// the text like typing.
void TdlgEditNew::setFieldText(const QString& field, const QString& text)
{
    QWidget* w = FindFieldEditByName(field);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        setMemoText(memo, unflattened(text));
}

// --- filling and reading -------------------------------------------------------------

void TdlgEditNew::ClearVisitForm()
{
    // The standard errand is used when the list has it, otherwise the first errand. With an empty
    // list the combo is left as it is.
    const QString standard = VisitDialogConfig().standardErrand;
    if (!standard.isEmpty() && ui_->cbAr->findText(standard, Qt::MatchFixedString) >= 0)
        ui_->cbAr->setCurrentIndex(ui_->cbAr->findText(standard, Qt::MatchFixedString));
    else if (ui_->cbAr->count() > 0)
        ui_->cbAr->setCurrentIndex(0);
    ui_->edGrupp->setText(QStringLiteral("1"));
    ui_->paCheckIn->show();
    for (const QString& field : personFields_)
        setFieldText(field, QString());
    // Raised around the recipient, so that clearing it does not start a search, and again below
    // around the notes, so that they do not count as edited.
    programmatic_ = true;
    ui_->edMotNamnSel->clear();
    programmatic_ = false;
    recipientId_.clear();
    for (QLineEdit* edit : { ui_->edCheckIn, ui_->edCheckUt, ui_->edGiltFr, ui_->edGiltTill })
        edit->clear();
    ui_->ckGrupp->setChecked(false);
    // setChecked does not emit clicked, so the count edit and "En till" are brought in line by a
    // direct call.
    ckGruppClick();
    programmatic_ = true;
    for (QPlainTextEdit* memo : { ui_->meBesAnt, ui_->meMotAnt, ui_->meVisitAnt })
        memo->clear();
    programmatic_ = false;
    for (QLabel* label : { ui_->laCreated, ui_->laChanged, ui_->laID, ui_->laIdVisit, ui_->laIdPerson, ui_->laIdGroup }) {
        label->clear();
        label->setToolTip(QString());
    }
    for (QLineEdit* edit : addressEdits())
        edit->clear();
    // The combo reports a change only when its text differs, so the card is loaded explicitly
    // here. It comes last because it reads the cleared edits.
    loadCardPreview();
    updateNotesIcon();
}

// Expects the fields built and addressAtOpen_ loaded, which setUp does first. Values in the record
// go before stored ones for notes, and person fields the record lacks are emptied. The change
// flags are lowered at the end, so what was filled counts as the starting state.
void TdlgEditNew::FillVisitForm(const QString& record)
{
    const QString errand = GetRecordValue(QStringLiteral("arende"), record);
    // A record without the key leaves the errand alone, so the standard errand chosen by
    // ClearVisitForm survives. An errand no longer in the list is shown as typed text.
    if (RecordHasKey(QStringLiteral("arende"), record)) {
        const int at = ui_->cbAr->findText(errand, Qt::MatchFixedString);
        if (at >= 0)
            ui_->cbAr->setCurrentIndex(at);
        else
            ui_->cbAr->setEditText(errand);
    }
    const QString recipient = GetRecordValue(QStringLiteral("id_Mottag"), record);
    const QString recipientRow = recipient.isEmpty() ? QString() : ReadRecipientRecord(recipient);
    programmatic_ = true;
    // A recipient that can be read gives both id and current display name. If the row cannot be
    // found, the id is dropped and the name stored in the visit is shown as plain text.
    if (!recipientRow.isEmpty()) {
        recipientId_ = recipient;
        ui_->edMotNamnSel->setText(RecipientDisplayName(recipientRow));
    } else {
        recipientId_.clear();
        ui_->edMotNamnSel->setText(GetRecordValue(QStringLiteral("Mottagare"), record));
    }
    programmatic_ = false;
    ui_->edGrupp->setText(GetRecordValue(QStringLiteral("Antal"), record));
    // The count includes the visitor: "3" ticks the escort box, while "1", an empty value or a
    // missing one does not.
    ui_->ckGrupp->setChecked(GetRecordInt(QStringLiteral("Antal"), record, 0) >= 2);
    ckGruppClick();
    // The address comes from what setUp read for the person, not from the visit record. value(i)
    // gives an empty text where the list is short.
    for (int i = 0; i < 8; ++i)
        addressEdits().at(i)->setText(addressAtOpen_.value(i));
    for (const QString& field : personFields_)
        setFieldText(field, GetRecordValue(field, record));
    ui_->edCheckIn->setText(GetRecordValue(QStringLiteral("CheckIn"), record));
    ui_->edCheckUt->setText(GetRecordValue(QStringLiteral("CheckUt"), record));
    ui_->edGiltFr->setText(GetRecordValue(QStringLiteral("GiltFrom"), record));
    ui_->edGiltTill->setText(GetRecordValue(QStringLiteral("GiltTom"), record));
    ui_->laCreated->setText(DatePartOf(GetRecordValue(QStringLiteral("Created"), record)));
    ui_->laCreated->setToolTip(GetRecordValue(QStringLiteral("Created"), record) + QStringLiteral(", av: ")
        + GetRecordValue(QStringLiteral("CreatedUser"), record));
    ui_->laChanged->setText(DatePartOf(GetRecordValue(QStringLiteral("Changed"), record)));
    ui_->laChanged->setToolTip(GetRecordValue(QStringLiteral("Changed"), record) + QStringLiteral(", av: ")
        + GetRecordValue(QStringLiteral("ChangedUser"), record));
    ui_->laID->setText(GetRecordValue(QStringLiteral("id"), record));
    ui_->laIdVisit->setText(GetRecordValue(QStringLiteral("id_Visit"), record));
    ui_->laIdPerson->setText(GetRecordValue(QStringLiteral("id_person"), record));
    // A group that is still to be made has no number to show yet.
    const QString group = GetRecordValue(QStringLiteral("id_Group"), record);
    // The marker is kept in the record and hidden from the user here; the title and the group
    // handling in setUp read it from the record instead.
    ui_->laIdGroup->setText(TextEquals(group, QStringLiteral("NewGroup")) ? QString() : group);
    programmatic_ = true;
    // Notes in the record are text carried over with its line breaks as FF, and they win over the
    // stored ones. The stored visit notes are read only when the database has that column.
    if (RecordHasKey(QStringLiteral("VisitAnt"), record))
        setMemoText(ui_->meVisitAnt, unflattened(GetRecordValue(QStringLiteral("VisitAnt"), record)));
    else if (HasAntIdVisit)
        setMemoText(ui_->meVisitAnt, ReadVisitNotes(GetRecordInt(QStringLiteral("id_Visit"), record, -1)));
    if (RecordHasKey(QStringLiteral("BesAnt"), record))
        setMemoText(ui_->meBesAnt, unflattened(GetRecordValue(QStringLiteral("BesAnt"), record)));
    else
        setMemoText(ui_->meBesAnt, ReadPersonNotes(GetRecordValue(QStringLiteral("id_Person"), record)));
    if (RecordHasKey(QStringLiteral("MotAnt"), record))
        setMemoText(ui_->meMotAnt, unflattened(GetRecordValue(QStringLiteral("MotAnt"), record)));
    else if (!recipient.isEmpty())
        setMemoText(ui_->meMotAnt, ReadRecipientNotes(recipient));
    programmatic_ = false;
    // Clears marks from before the fill as well, so from here on a raised flag means that the user
    // has typed in that memo.
    for (bool& changed : memoChanged_)
        changed = false;
    updateNotesIcon();
    // Left to the end because the card is filled from the edits, which must hold their new values
    // by now.
    loadCardPreview();
}

// Reads a prefill in which values are found by entry number, such as 12 for the recipient and 16
// for the booked date. Numbers without a value empty their edits, so this replaces an earlier fill
// and does not add to it.
void TdlgEditNew::FillVisitFormFromNumbered(const QString& prefill)
{
    auto value = [&prefill](int n) { return NumberedFieldValue(n, prefill); };
    const QString errand = value(11);
    const int at = ui_->cbAr->findText(errand, Qt::MatchFixedString);
    // An errand from the prefill that is not in the list gives way to the standard errand. If that
    // is not in the list either, findText gives -1 and qMax turns it into the first item. Without
    // a standard errand the unknown text is shown as it came.
    if (at >= 0)
        ui_->cbAr->setCurrentIndex(at);
    else if (!VisitDialogConfig().standardErrand.isEmpty())
        ui_->cbAr->setCurrentIndex(qMax(0, ui_->cbAr->findText(VisitDialogConfig().standardErrand, Qt::MatchFixedString)));
    else
        ui_->cbAr->setEditText(errand);
    // The prefill names the recipient by text alone, so there is no row to point at until the user
    // picks one.
    recipientId_.clear();
    programmatic_ = true;
    ui_->edMotNamnSel->setText(value(12));
    programmatic_ = false;
    ui_->edGrupp->setText(value(19));
    ui_->ckGrupp->setChecked(value(19).toInt() >= 2);
    ckGruppClick();
    // Address edit i takes number 51 + i, so the first takes 51 and the eighth 58.
    for (int i = 0; i < 8; ++i)
        addressEdits().at(i)->setText(value(51 + i));
    // Pairs field names with prefill numbers, because the edits are looked up by name. The numbers
    // do not follow the order of the form, and a field the form lacks is passed over by
    // setFieldText.
    const struct {
        const char* field;
        int number;
    } persons[] = { { "enamn", 4 }, { "fnamn", 5 }, { "foretag", 7 }, { "personnr", 6 }, { "nr", 8 }, { "regnr", 9 },
        { "extra", 10 }, { "extra2", 18 } };
    for (const auto& p : persons)
        setFieldText(QLatin1String(p.field), value(p.number));
    ui_->edCheckIn->setText(value(14));
    ui_->edCheckUt->setText(value(15));
    ui_->edGiltFr->setText(value(16));
    ui_->edGiltTill->setText(value(17));
    // The prefill carries no notes, so the three memos are emptied without being marked as edited,
    // and the flags are lowered below.
    programmatic_ = true;
    for (QPlainTextEdit* memo : { ui_->meBesAnt, ui_->meMotAnt, ui_->meVisitAnt })
        memo->clear();
    programmatic_ = false;
    for (bool& changed : memoChanged_)
        changed = false;
    updateNotesIcon();
    updateAddressIcon();
    loadCardPreview();
}

// Starts from base, so keys that the form does not show are carried over unchanged. It is more
// than a read: it may fill in an empty escort count, and it writes edited recipient notes at once,
// while visitor and visit notes wait in pending_.
QString TdlgEditNew::ReadVisitForm(const QString& base)
{
    QString record = base;
    // Empty texts are passed on as well, so a field the user has cleared replaces the old value
    // instead of leaving it in the record.
    auto set = [&record](const QString& key, const QString& value) { record = SetRecordValueKeepEmpty(key, value, record); };
    for (const QString& field : personFields_) {
        // A field without an edit in this form keeps the value it has in base. Without the check a
        // layout file that leaves out a field would blank it on saving.
        if (FindFieldEditByName(field))
            set(field, qobject_cast<QPlainTextEdit*>(FindFieldEditByName(field))
                    ? QString(fieldText(field)).replace(QStringLiteral("\r\n"), QString(QChar(0xFF)))
                    : fieldText(field));
    }
    set(QStringLiteral("arende"), ui_->cbAr->currentText());
    set(QStringLiteral("CheckIn"), ui_->edCheckIn->text());
    set(QStringLiteral("CheckUt"), ui_->edCheckUt->text());
    set(QStringLiteral("GiltFrom"), ui_->edGiltFr->text());
    set(QStringLiteral("GiltTom"), ui_->edGiltTill->text());
    set(QStringLiteral("id_mottag"), recipientId_);
    set(QStringLiteral("mottagare"), ui_->edMotNamnSel->text());
    set(QStringLiteral("Status"), VisitStatusOf(ui_->edGiltFr->text(), ui_->edCheckIn->text(), ui_->edCheckUt->text()));
    // Without escorts the visit counts as one, whatever the edit shows. With the box ticked and
    // nothing typed, "0" is written and also shown in the edit.
    if (ui_->ckGrupp->isChecked()) {
        if (ui_->edGrupp->text().isEmpty())
            ui_->edGrupp->setText(QStringLiteral("0"));
        set(QStringLiteral("Antal"), ui_->edGrupp->text());
    } else {
        set(QStringLiteral("Antal"), QStringLiteral("1"));
    }
    // Visit notes enter the record only when the database can hold them for a visit.
    if (HasAntIdVisit)
        set(QStringLiteral("VisitAnt"), flattened(ui_->meVisitAnt));
    set(QStringLiteral("BesAnt"), flattened(ui_->meBesAnt));
    set(QStringLiteral("MotAnt"), flattened(ui_->meMotAnt));
    // Recipient notes belong to the recipient row, which exists already.
    if (memoChanged_[1] && !recipientId_.isEmpty())
        WriteRecipientNotes(recipientId_, memoText(ui_->meMotAnt));
    return record;
}

QString TdlgEditNew::PersonMatchRecord() const
{
    // The settings name the fields to compare and the lambda supplies their current texts. An
    // empty result makes BitBtn1Click skip the person check.
    return PersonMatchRecordOf(PersonCheckFields(VisitDialogConfig().personCheckFields),
        [this](const QString& field) { return fieldText(field); });
}

// --- set-up ----------------------------------------------------------------------------

void TdlgEditNew::setUp(int mode, const QString& record, const QString& prefill)
{
    // The order below matters: ids and address are read first, then the fields are built, then
    // filled, and only then do the field properties apply to them. Settings that override a fill
    // follow after that.
    const VisitDialogSettings& config = VisitDialogConfig();
    mode_ = mode;
    done_ = true;
    // Translates the fixed parts of the form. The fields do not exist yet and get their captions
    // later, when buildFields creates them.
    TranslateForm(this);
    setPreviewZoom(100);
    if (config.lastWidth > 0 && config.lastHeight > 0)
        resize(config.lastWidth, config.lastHeight);
    visitId_ = GetRecordValue(QStringLiteral("ID"), record);
    personId_ = GetRecordValue(QStringLiteral("id_person"), record);
    // A new visitor must not inherit ids from the record it starts from. With personId_ empty, no
    // address or attachment folder of another person is used.
    if (mode == NewVisitor) {
        visitId_.clear();
        personId_.clear();
    }
    const QString groupId = GetRecordValue(QStringLiteral("ID_Group"), record);
    group_ = mode == NewVisitor && !groupId.isEmpty();
    // "NewGroup" stands for a group that is still to be made. The escort controls then stay
    // visible, while a visitor added to an existing group loses them.
    newGroup_ = group_ && TextEquals(groupId, QStringLiteral("NewGroup"));
    ui_->paAddMore->setVisible(mode == NewVisitor);
    ui_->paOK->setVisible(mode != NewVisitor);
    // Exactly one of the two confirm buttons is the default, and it is the one on the visible
    // panel, so Enter reaches the right button.
    ui_->BitBtn1->setDefault(mode != NewVisitor);
    ui_->btKlar->setDefault(mode == NewVisitor);
    const bool capture = config.photoMethod != 0 || config.signatureMethod != 0;
    ui_->paImport->setVisible(capture);
    if (mode != NewVisitor) {
        loadImages();
        loadAttachments();
    }
    addressAtOpen_ = QStringList();
    if (!config.noAddresses) {
        // Item 0 of the address row is skipped; items 1 to 8 become positions 0 to 7, in the order
        // of addressEdits().
        const QString address = ReadAddress(personId_);
        for (int i = 1; i <= 8; ++i)
            addressAtOpen_ << TabField(i, address);
    }
    // Padding to eight covers dialogs without addresses as well, and keeps the later comparison
    // with addressList() even.
    while (addressAtOpen_.size() < 8)
        addressAtOpen_ << QString();
    // When a visit that already has a status is changed, the boxes for checking in and for alerts
    // are hidden. finishConfirmed then reports them as not chosen, whatever their ticks say.
    const bool checkedInChange = mode == ChangeVisit && !GetRecordValue(QStringLiteral("status"), record).isEmpty();
    ui_->paCheckIn->setVisible(!checkedInChange);
    ui_->paAlertVisitor->setVisible(!checkedInChange && (!hooks().alertVisitorEmailField().isEmpty()
                                                       || !hooks().alertVisitorSmsNumberField().isEmpty()));
    ui_->paAlert->setVisible(!checkedInChange && config.canSkipAlert);
    ui_->ckAlert->setChecked(true);
    ui_->ckInNew->setChecked(config.newCheckIn);
    ui_->ckAlertVisitor->setChecked(config.newAlertVisitor);

    // The full lines are kept and not just the names, because errandLayoutFile later reads the
    // card layout from the second item of the line.
    errands_ = ErrandList();
    ui_->cbAr->blockSignals(true);
    ui_->cbAr->clear();
    for (const QString& line : errands_.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        ui_->cbAr->addItem(TabField(0, line));
    ui_->cbAr->blockSignals(false);
    // With at most one errand there is nothing to choose, so Tab passes over the combo and a click
    // is needed to get into it.
    ui_->cbAr->setFocusPolicy(ui_->cbAr->count() > 1 ? Qt::StrongFocus : Qt::ClickFocus);

    buildFields();

    if (mode == ReturnVisit) {
        // A return visit starts as a copy of the earlier one, and what belonged to that visit, its
        // dates and escorts, is taken out again below.
        FillVisitForm(record);
        const QString validTo = GetRecordValue(QStringLiteral("Gilttom"), record);
        // ISO dates sort as text, so a plain comparison finds the expired ones. A date of today is
        // not less than today and stays, also with a time behind it, since the longer text sorts
        // after.
        if (!validTo.isEmpty() && validTo < IsoDate(Clock::today()))
            ui_->edGiltTill->clear();
        ui_->edGiltFr->clear();
        ui_->edCheckIn->clear();
        ui_->edCheckUt->clear();
        ui_->edGrupp->setText(QStringLiteral("1"));
        ui_->ckGrupp->setChecked(false);
        ckGruppClick();
        setWindowTitle(QStringLiteral("Nytt besök"));
    } else if (mode == NewVisitor) {
        // Clearing first gives the standard errand and empty fields; the record then overrides
        // what it has, and a prefill comes on top of that.
        ClearVisitForm();
        if (!record.isEmpty())
            FillVisitForm(record);
        setWindowTitle(QStringLiteral("Ny besökare"));
        if (!prefill.isEmpty())
            FillVisitFormFromNumbered(prefill);
        // For a group the record is filled in once more, so it wins over the prefill.
        // FillVisitForm also brings the record's count, which is why the count is put back to 1
        // after it.
        if (group_) {
            if (!newGroup_) {
                setWindowTitle(QStringLiteral("Ny besökare i grupp ") + groupId);
                for (QWidget* w : { static_cast<QWidget*>(ui_->paLedsagare), static_cast<QWidget*>(ui_->ckGrupp),
                         static_cast<QWidget*>(ui_->laGrupp), static_cast<QWidget*>(ui_->edGrupp) })
                    w->hide();
            }
            ui_->edGrupp->setText(QStringLiteral("1"));
            FillVisitForm(record);
            ui_->edGrupp->setText(QStringLiteral("1"));
        }
    } else {
        FillVisitForm(record);
        setWindowTitle(QStringLiteral("Ändra"));
    }

    // Created after the fields exist and are filled, because the properties are applied to the
    // controls found in the containers. The dialog is the parent.
    properties_ = new FieldPropertyContext(this);
    QList<QWidget*> containers { ui_->fieldArea };
    if (!config.noAddresses)
        containers << ui_->paAddress;
    properties_->open(AppFolder() + QStringLiteral("properties.cfg"), containers);
    properties_->applyAll();
    // Defaults belong to new rows. For an existing visit the companions are only brought in line
    // with the values already filled in.
    if (mode == NewVisitor)
        properties_->applyNewRecordDefaults();
    else
        properties_->syncCompanions();

    if (mode == ReturnVisit) {
        // A return visit passed through the branch above as well, and gets its defaults here
        // because it becomes a new row too. An expired date cleared earlier is then replaced by a
        // default valid-to date.
        properties_->applyNewRecordDefaults();
        ui_->edGiltTill->setText(ui_->edGiltTill->text().isEmpty()
                ? DefaultValidTo(config.newDateKind, config.lastValidTo, ui_->edGiltFr->text())
                : ui_->edGiltTill->text());
        ui_->ckInNew->setChecked(config.newCheckIn);
        // The visit belongs to the same person, so the name cannot be changed here. The edit, its
        // companion and its label are switched off together, and each of them may be missing in a
        // layout form.
        for (const char* field : { "enamn", "fnamn" }) {
            if (QWidget* edit = FindFieldEditByName(QLatin1String(field))) {
                edit->setEnabled(false);
                if (auto* line = qobject_cast<QLineEdit*>(edit); line && properties_->companion(line))
                    properties_->companion(line)->setEnabled(false);
                if (QLabel* label = FindFieldLabelByName(QLatin1String(field)))
                    label->setEnabled(false);
            }
        }
        ui_->paLedsagare->setEnabled(false);
    } else if (mode == NewVisitor) {
        // A date that came with the record or the prefill, or from the defaults, is kept; the
        // calculated one fills the gap.
        if (ui_->edGiltTill->text().isEmpty())
            ui_->edGiltTill->setText(DefaultValidTo(config.newDateKind, config.lastValidTo, ui_->edGiltFr->text()));
        ui_->ckInNew->setChecked(config.newCheckIn);
        // A record that carries the state of the boxes wins over the settings applied before. A
        // missing key leaves its box alone, and a value other than "1" clears it.
        const struct {
            const char* key;
            QCheckBox* box;
        } restored[] = { { "CheckinChecked", ui_->ckInNew }, { "AlertChecked", ui_->ckAlert }, { "AlertVisitorChecked", ui_->ckAlertVisitor } };
        for (const auto& r : restored) {
            if (RecordHasKey(QLatin1String(r.key), record))
                r.box->setChecked(GetRecordValue(QLatin1String(r.key), record) == QStringLiteral("1"));
        }
    }
    if (config.noEscorts)
        ui_->paLedsagare->hide();
    // The tabs are hidden and not removed, so indexOf still finds the pages when the tab texts are
    // updated.
    ui_->pcRight->setTabVisible(ui_->pcRight->indexOf(ui_->tsNotes), !config.noNotes);
    ui_->pcRight->setTabVisible(ui_->pcRight->indexOf(ui_->tsAddress), !config.noAddresses);
    const bool noCapture = config.photoMethod == 4 && config.signatureMethod == 4;
    // Replaces the earlier setting: the row stays hidden when neither method is set, and also when
    // both are set to 4.
    ui_->paImport->setVisible(!noCapture && capture);
    updateAddressIcon();
    // Kept unchanged as the state at opening. ReadVisitForm builds the new record on it, and the
    // area rules compare the booked date with it.
    opening_ = record;
    fillAreas(record);
    updateVisitorAlertBox();
    // A record without a visit number gives -1, and then no card is looked up, so the card edits
    // stay empty.
    const int visitNumber = GetRecordInt(QStringLiteral("ID_Visit"), record, -1);
    ui_->paRcoM5->setVisible(hooks().accessControlActive());
    if (hooks().accessControlActive() && visitNumber >= 0) {
        const QString cardRecord = hooks().readCardRecord(visitNumber);
        ui_->edCardNo->setText(GetRecordValue(QStringLiteral("RcoM5_CardNo"), cardRecord));
        ui_->edCardPin->setText(GetRecordValue(QStringLiteral("RcoM5_CardPincode"), cardRecord));
    }
    // Set after TranslateForm, so that the caption configured for this field is the one shown.
    ui_->laAr->setText(VisitFieldCaption(QStringLiteral("Arende")));
    // Arranged again because properties, visibility and enabled states have changed since the
    // fields were built.
    ArrangeStandardFieldGrid();
}

void TdlgEditNew::fillAreas(const QString& record)
{
    ui_->cbArea->clear();
    // The first item carries area id 0, which stands for no area in the choice handed over on
    // saving. The rules in areaRulesAllowClose skip it by its index.
    ui_->cbArea->addItem(QStringLiteral("(Ingenting)"), 0);
    if (hooks().areasInUse()) {
        const QString areas = hooks().areaList();
        const int recordArea = GetRecordInt(QStringLiteral("AreaID"), record, -1);
        // The list is a TAB record of name=id entries, so the key is what the user sees and the
        // value goes along as item data.
        for (int i = 0; i < TabFieldCount(areas); ++i) {
            const QString name = RecordKeyAt(i, areas);
            const int id = RecordValueAt(i, areas).toInt();
            QString text = name;
            const QString approver = GetRecordValue(QStringLiteral("AreaApproveMotId"), record);
            // The decision is shown only on the area the visit had when it was opened. With status
            // "7" the item reads area name, " - Underkänd", date, " av " and the approver's name;
            // with another status it says "Godkänd".
            if (!approver.isEmpty() && recordArea == id) {
                text += QStringLiteral(" - ")
                    + (GetRecordValue(QStringLiteral("Status"), record) == QStringLiteral("7") ? QStringLiteral("Underkänd")
                                                                                             : QStringLiteral("Godkänd"))
                    + QLatin1Char(' ') + GetRecordValue(QStringLiteral("AreaApproveDate"), record) + QStringLiteral(" av ")
                    + RecipientDisplayName(approver);
            }
            ui_->cbArea->addItem(text, id);
        }
        // An area that is no longer in the list gives -1 and falls back to "(Ingenting)".
        const int at = ui_->cbArea->findData(recordArea);
        ui_->cbArea->setCurrentIndex(at >= 0 ? at : 0);
        const QString status = VisitStatusOf(GetRecordValue(QStringLiteral("Giltfrom"), record),
            GetRecordValue(QStringLiteral("Checkin"), record), GetRecordValue(QStringLiteral("Checkut"), record));
        // For an existing visit with status 2, 3 or 4 the area is locked. finishConfirmed looks at
        // the enabled state and leaves the record's area untouched in that case.
        ui_->cbArea->setEnabled(mode_ != ChangeVisit || (status != QStringLiteral("2") && status != QStringLiteral("3")
                                                       && status != QStringLiteral("4")));
    }
    ui_->paArea->setVisible(ui_->cbArea->count() > 1);
}

// --- handlers ----------------------------------------------------------------------------

void TdlgEditNew::entryChanged(QWidget* edit)
{
    auto* line = qobject_cast<QLineEdit*>(edit);
    // Dates are told apart by the widget itself and never get autocomplete.
    const bool isDate = edit == ui_->edGiltFr || edit == ui_->edGiltTill || edit == ui_->edCheckIn || edit == ui_->edCheckUt;
    if (!isDate && line && VisitDialogConfig().autoComplete && !programmatic_) {
        // The old suggestion goes first, so that entryExit cannot apply one that belongs to an
        // earlier text. After Delete or Backspace there is no new one, since completing again
        // would put back the characters just removed.
        suggestion_.clear();
        if (mode_ == NewVisitor && !lastKeyErases_)
            autoComplete(line);
    }
    // Read after autocomplete, so the card shows the completed text. The cast relies on this
    // handler being connected to line edits and plain text memos and nothing else.
    const QString text = line ? line->text() : memoText(static_cast<QPlainTextEdit*>(edit));
    const QString card = edit == ui_->edGiltTill ? QStringLiteral("Giltigt tom")
        : edit == ui_->edCheckIn                 ? QStringLiteral("InCheckad")
        : edit == ui_->edCheckUt                 ? QStringLiteral("UtCheckad")
                                            : CardFieldNameOfNumber(QString::number(ControlTag(edit)));
    // Controls whose number has no card field give an empty name and leave the preview alone.
    if (!card.isEmpty())
        setPreviewField(card, text);
    if (addressEdits().contains(line))
        updateAddressIcon();
    // Any field may be the one that holds the visitor's e-mail or phone number, so the alert box
    // is checked after each change.
    updateVisitorAlertBox();
}

void TdlgEditNew::autoComplete(QLineEdit* edit)
{
    suggestion_.clear();
    // Fills made before the window is shown get no suggestions, and neither do edits outside the
    // field area, such as the address.
    if (!isVisible() || programmatic_ || edit->text().isEmpty() || !ui_->fieldArea->isAncestorOf(edit))
        return;
    if (properties_ && properties_->propertyType(edit) > 0)
        return;
    const QString field = EntryFieldName(ControlTag(edit));
    if (field.isEmpty())
        return;
    const QString typed = edit->text();
    const QString found = LatestValueLike(field, typed);
    // A value that is not longer than the typed text has nothing to add. The difference in length
    // is also what gets selected below.
    if (found.isEmpty() || found.size() <= typed.size())
        return;
    suggestion_ = found;
    programmatic_ = true;
    // The user's own letters are kept and only the rest is added, selected so that the next key
    // replaces it. With "lag" typed and "Lager 2" found, the edit shows "lager 2" with the last
    // four characters selected. The flag stops this setText from starting another completion.
    edit->setText(typed + found.mid(typed.size()));
    edit->setSelection(int(typed.size()), int(found.size() - typed.size()));
    programmatic_ = false;
}

// Leaving the field with the added part still selected accepts the suggestion, and the edit takes
// the spelling of the stored value instead of the mix of typed and found letters. If the user
// typed on or removed the selection, the text stays as it is.
void TdlgEditNew::entryExit(QLineEdit* edit)
{
    if (VisitDialogConfig().autoComplete && !suggestion_.isEmpty() && edit->hasSelectedText()
        && TextEquals(edit->text(), suggestion_)) {
        programmatic_ = true;
        edit->setText(suggestion_);
        programmatic_ = false;
    }
    suggestion_.clear();
}

void TdlgEditNew::dateExit(QLineEdit* edit)
{
    const FieldCheck check = CheckDateTimeText(edit->text());
    // Set only when the check changed something, which spares a textChanged and leaves the cursor
    // alone when the text was fine.
    if (check.text != edit->text())
        edit->setText(check.text);
    if (check.refocus)
        edit->setFocus();
    // Runs whichever of the four dates was left, because the valid-to date may depend on the
    // booked one and on the kind of default in the settings.
    ui_->edGiltTill->setText(ValidToAfterExit(ui_->edGiltTill->text(), ui_->edGiltFr->text(), VisitDialogConfig().newDateKind));
}

// The four fixed dates are checked first, and the date fields among the properties only when those
// have passed, so the user deals with one failing group at a time.
bool TdlgEditNew::datesAccepted()
{
    return DateEditsAccepted({ { ui_->edGiltFr, QStringLiteral("Bokad") }, { ui_->edGiltTill, QStringLiteral("Giltigt tom") },
               { ui_->edCheckIn, QStringLiteral("In") }, { ui_->edCheckUt, QStringLiteral("Ut") } })
        && (!properties_ || properties_->checkDateFields());
}

void TdlgEditNew::pickDate(QLineEdit* edit)
{
    // 0 means that nothing was picked, 2 that a time was picked as well. With 2 the text becomes
    // date, space and hours with minutes; otherwise it is the date alone.
    const int picked = PickDateTime(edit->text());
    if (picked == 0)
        return;
    edit->setText(picked == 2 ? IsoDate(PickedDateTime()) + QLatin1Char(' ') + FormatDateTimeSafe(QStringLiteral("hh:nn"), PickedDateTime())
                              : IsoDate(PickedDate()));
    // With this kind of default the valid-to date follows the picked booking date, replacing what
    // was there.
    if (edit == ui_->edGiltFr && VisitDialogConfig().newDateKind == 3)
        ui_->edGiltTill->setText(edit->text());
}

void TdlgEditNew::ckGruppClick()
{
    const bool on = ui_->ckGrupp->isChecked();
    ui_->edGrupp->setEnabled(on);
    ui_->laGrupp->setEnabled(on);
    // While escorts are counted, "En till" is off. isVisibleTo is used because setUp calls this
    // before the dialog is on screen, when isVisible would give false.
    if (ui_->paAddMore->isVisibleTo(this))
        ui_->btAddMore->setEnabled(!on);
}

void TdlgEditNew::updateVisitorAlertBox()
{
    // Asks whether the panel would show with the dialog, not whether it is on screen, so the box
    // is right already during setUp.
    if (!ui_->paAlertVisitor->isVisibleTo(this))
        return;
    bool any = false;
    for (const QString& field : { hooks().alertVisitorEmailField(), hooks().alertVisitorSmsNumberField() }) {
        // One filled contact field is enough, e-mail or number. An unconfigured field has an empty
        // name and does not count.
        if (!field.isEmpty() && !fieldText(field).isEmpty())
            any = true;
    }
    ui_->ckAlertVisitor->setEnabled(any);
}

void TdlgEditNew::updateNotesIcon()
{
    // Looks at all three memos, so the asterisk stays until the last of them is empty.
    const bool any = !ui_->meBesAnt->toPlainText().isEmpty() || !ui_->meMotAnt->toPlainText().isEmpty()
        || !ui_->meVisitAnt->toPlainText().isEmpty();
    ui_->pcRight->setTabText(ui_->pcRight->indexOf(ui_->tsNotes), any ? QStringLiteral("Anteckningar *") : QStringLiteral("Anteckningar"));
}

void TdlgEditNew::updateAddressIcon()
{
    // The address tab gets its asterisk in the same way, as soon as one of the eight edits has
    // text.
    bool any = false;
    for (QLineEdit* edit : addressEdits())
        any = any || !edit->text().isEmpty();
    ui_->pcRight->setTabText(ui_->pcRight->indexOf(ui_->tsAddress), any ? QStringLiteral("Adress *") : QStringLiteral("Adress"));
}

// --- the card preview -------------------------------------------------------------------

// The errand's own card layout, else the default registration layout: the
// card the badge of this visit prints on.
QString TdlgEditNew::errandLayoutFile(const QString& errand) const
{
    // Each line has the errand's name first and its card layout second. The first line with the
    // name decides; an empty layout there, or an errand typed freely and not in the list, gives
    // the default layout.
    for (const QString& line : errands_.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (TextEquals(TabField(0, line), errand)) {
            const QString layout = TabField(1, line);
            return layout.isEmpty() ? DefaultRegistrationLayout : layout;
        }
    }
    return DefaultRegistrationLayout;
}

CardPreview* TdlgEditNew::cardPreview()
{
    // Made on first use, which is already in the constructor when the zoom is first set. The
    // dialog owns it through preview_.
    if (!preview_)
        preview_ = NewPanelCardPreview();
    return preview_.get();
}

void TdlgEditNew::loadCardPreview()
{
    CardPreview* preview = cardPreview();
    // build puts the card of the errand's layout into the two panels and reports whether there is
    // a card. Without one the stack is hidden and nothing is filled in.
    const bool present = preview->build(errandLayoutFile(ui_->cbAr->currentText()), ui_->pFram, ui_->pBak);
    ui_->nbPreview->setVisible(present);
    // A new card starts on its front. setChecked does not emit clicked, so showPreviewSide is
    // called directly below.
    ui_->btFram->setChecked(true);
    // isHidden tells whether the back panel was hidden on purpose. isVisible would also be false
    // while the front is showing or the dialog is not open yet.
    ui_->btBak->setEnabled(present && !ui_->pBak->isHidden());
    showPreviewSide();
    if (!present)
        return;
    refreshPreview();
    // The images come after refreshPreview, because that begins by clearing the preview's values.
    preview->setImage(QStringLiteral("34"), photo_);
    preview->setImage(QStringLiteral("41"), signature_);
}

void TdlgEditNew::showPreviewSide()
{
    // A back button that is checked but disabled counts as front, so a layout without a back side
    // cannot leave an empty page showing.
    ui_->nbPreview->setCurrentWidget(ui_->btBak->isChecked() && ui_->btBak->isEnabled() ? ui_->sbBak : ui_->sbFram);
    ZoomPreview();
}

void TdlgEditNew::setPreviewZoom(int percent)
{
    zoom_ = percent;
    ui_->btLaySize->setText(Translate(QStringLiteral("Size"), QStringLiteral("Storlek")) + QStringLiteral(": ") + ZoomText(percent));
    // The menu's arrow is drawn in the button's corner, over the end of a text that fills it.
    ui_->btLaySize->setMinimumWidth(0);
    ui_->btLaySize->setMinimumWidth(ui_->btLaySize->sizeHint().width()
                                    + ui_->btLaySize->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, ui_->btLaySize));
    {
        // Keeps the combo from reporting its own update as a new choice, which would lead straight
        // back here.
        const QSignalBlocker quiet(ui_->cbVisaPerc);
        // A typed zoom such as "110 %" is not in the list and gives index -1. The edit text is set
        // after the index, because changing the index overwrites it.
        ui_->cbVisaPerc->setCurrentIndex(ui_->cbVisaPerc->findText(ZoomText(percent)));
        ui_->cbVisaPerc->setEditText(ZoomText(percent));
    }
    ZoomPreview();
}

// At a fixed zoom each panel takes the card's size and scrolls when it is
// larger than its box; to fit, the panel fills the box without scroll bars
// and the preview fits the card into it.
void TdlgEditNew::ZoomPreview()
{
    CardPreview* preview = cardPreview();
    // Scroll bars are off while sizes change, so the viewport is measured at full size and bars
    // from the previous zoom do not take part. The wanted policy is put back for each box at the
    // end.
    const Qt::ScrollBarPolicy bars = zoom_ == 0 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    for (QScrollArea* box : { ui_->sbFram, ui_->sbBak }) {
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setWidgetResizable(zoom_ == 0);
    }
    // The preview takes its zoom first, since cardSize below is read for the new zoom.
    preview->zoom(zoom_);
    for (auto [box, panel] : { std::pair(ui_->sbFram, ui_->pFram), std::pair(ui_->sbBak, ui_->pBak) }) {
        if (zoom_ != 0) {
            // A margin of 4 pixels around the card keeps its frame inside the panel.
            const QSize card = preview->cardSize(panel);
            // A card of 300 by 200 pixels gives a panel of 308 by 208. Without a card the panel
            // takes the size of its box.
            panel->resize(card.isEmpty() ? box->viewport()->size() : card + QSize(8, 8));
        }
        box->setHorizontalScrollBarPolicy(bars);
        box->setVerticalScrollBarPolicy(bars);
    }
}

void TdlgEditNew::setPreviewField(const QString& name, const QString& value)
{
    CardPreview* preview = cardPreview();
    preview->setField(name, value);
    // These dates have two extra card fields, for the date and for the time. In a text of sixteen
    // characters the first ten are the date, the next is the space and the last five the time,
    // such as "09:30". A date without a time leaves the time field empty.
    for (const char* dated : { "Bokad", "Giltigt tom", "InCheckad", "UtCheckad" }) {
        if (TextEquals(name, QLatin1String(dated))) {
            preview->setField(name + QStringLiteral(" Datum"), value.left(10));
            preview->setField(name + QStringLiteral(" Klockslag"), value.mid(11, 5));
        }
    }
}

void TdlgEditNew::refreshPreview()
{
    CardPreview* preview = cardPreview();
    // Starts from nothing, so values of a previous errand's layout or an earlier recipient do not
    // stay on the card.
    preview->clearValues();
    const TodayAndNow clock = TodayAndNowTexts();
    preview->setField(QStringLiteral("Dagens datum"), clock.today);
    preview->setField(QStringLiteral("Dagens datum och tid"), clock.now);
    const QString wifi = hooks().guestWifiRecord();
    preview->setField(QStringLiteral("WlanSSID"), GetRecordValue(QStringLiteral("SSID"), wifi));
    preview->setField(QStringLiteral("WlanSSIDPassword"), GetRecordValue(QStringLiteral("SSIDPassword"), wifi));
    // Goes through setPreviewField with the card's name for each person field. Fields the form
    // lacks read as empty and are set as such.
    for (const QString& field : personFields_)
        setPreviewField(CardFieldNameOf(field), fieldText(field));
    if (!VisitDialogConfig().noAddresses) {
        for (QLineEdit* edit : addressEdits())
            setPreviewField(CardFieldNameOfNumber(QString::number(ControlTag(edit))), edit->text());
    }
    // The errand is set under both spellings, so a card layout that uses either name gets it.
    setPreviewField(QStringLiteral("Arende"), ui_->cbAr->currentText());
    setPreviewField(QStringLiteral("Ärende"), ui_->cbAr->currentText());
    setPreviewField(QStringLiteral("Bokad"), ui_->edGiltFr->text());
    setPreviewField(QStringLiteral("Giltigt tom"), ui_->edGiltTill->text());
    setPreviewField(QStringLiteral("Incheckad"), ui_->edCheckIn->text());
    setPreviewField(QStringLiteral("Utcheckad"), ui_->edCheckUt->text());
    setPreviewField(QStringLiteral("ID"), visitId_);
    setPreviewField(QStringLiteral("id_Person"), personId_);
    setPreviewField(QStringLiteral("Kontakt"), ui_->edMotNamnSel->text());
}

// --- photo and attachments ----------------------------------------------------------

void TdlgEditNew::loadImages()
{
    // A missing or unreadable file gives a null image, which is shown as an empty picture and
    // turns export off.
    photo_ = QImage(ResolvePath(PhotoFileOf(personId_)));
    signature_ = QImage(ResolvePath(SignatureFileOf(personId_)));
    ui_->ImFoto->setPixmap(photo_.isNull() ? QPixmap() : QPixmap::fromImage(photo_));
    ui_->ImSign->setPixmap(signature_.isNull() ? QPixmap() : QPixmap::fromImage(signature_));
    ui_->btExport->setEnabled(!photo_.isNull());
}

void TdlgEditNew::importImages()
{
    QImage image;
    // A method set to 4 is not asked for, and a capture that returns false leaves the earlier
    // image and its flag alone. The second argument tells the capture which picture it is: 1
    // photo, 2 signature.
    if (VisitDialogConfig().photoMethod != 4 && hooks().captureImage(this, 1, image)) {
        photo_ = image;
        // The flag makes finishConfirmed pass the image on. An image merely loaded from file
        // leaves it down and is not written again.
        photoChanged_ = true;
        ui_->ImFoto->setPixmap(QPixmap::fromImage(image));
        ui_->btExport->setEnabled(true);
    }
    if (VisitDialogConfig().signatureMethod != 4 && hooks().captureImage(this, 2, image)) {
        signature_ = image;
        signatureChanged_ = true;
        ui_->ImSign->setPixmap(QPixmap::fromImage(image));
    }
    CardPreview* preview = cardPreview();
    preview->setImage(QStringLiteral("34"), photo_);
    preview->setImage(QStringLiteral("41"), signature_);
}

void TdlgEditNew::exportPhoto()
{
    if (photo_.isNull())
        return;
    // The proposed name is first name, last name, " - " and company, passed through SafeFileName
    // before ".jpg" is added.
    const QString name = SafeFileName(fieldText(QStringLiteral("fnamn")) + QLatin1Char(' ') + fieldText(QStringLiteral("enamn"))
            + QStringLiteral(" - ") + fieldText(QStringLiteral("foretag")),
                             false)
        + QStringLiteral(".jpg");
    const QString file = hooks().chooseExportFile(this, name);
    // An empty name means that the choice was cancelled, and then nothing is written or reported.
    if (!file.isEmpty() && !photo_.save(file, "JPG", 70))
        MsgBoxEx(QStringLiteral("Kunde inte spara ") + file, MB_OK | MB_ICONERROR, 0);
}

void TdlgEditNew::loadAttachments()
{
    ui_->lvAttachment->clear();
    const QString folder = AttachmentFolderOf(personId_);
    // A person without a folder simply gets an empty list.
    if (folder.isEmpty() || !PathExists(folder))
        return;
    // The listing is left in a list that FileList returns; it is taken into a local list before
    // the loop works on it.
    ListFilesByPaths(folder + QStringLiteral("*.*"));
    const QStringList files = FileList();
    for (const QString& file : files)
        addAttachment(file);
    // These files are in the folder already, so whatever addAttachment queued during loading is
    // dropped again.
    attachmentsAdded_.clear();
}

void TdlgEditNew::addAttachment(const QString& path)
{
    auto* item = new QTreeWidgetItem(ui_->lvAttachment);
    item->setText(0, FileNameOnly(path, true));
    item->setText(1, FileDateText(path));
    item->setText(2, TabField(1, ShellFileTypeInfoByName(path)));
    item->setText(3, FileSizeText(path));
    item->setData(0, Qt::UserRole, path);
    // Files of the person's own folder are there already; the others are copied once the visit is saved.
    const QString folder = AttachmentFolderOf(personId_);
    // Both sides are compared as absolute paths, since the person's folder is first resolved.
    // Without a folder, as for a new visitor, each added file is queued for copying.
    if (folder.isEmpty() || QFileInfo(path).absolutePath() != QDir(ResolvePath(folder)).absolutePath())
        attachmentsAdded_ << path;
}

void TdlgEditNew::deleteSelectedAttachment()
{
    QTreeWidgetItem* item = ui_->lvAttachment->currentItem();
    if (!item)
        return;
    const QString path = item->data(0, Qt::UserRole).toString();
    // A file added in this dialog has not been copied yet, so it is enough to take it out of the
    // queue and the user's original is left alone.
    if (attachmentsAdded_.contains(path))
        attachmentsAdded_.removeAll(path);
    else
        attachmentsDeleted_ << path; // removed from the folder once the change is saved
    const int index = ui_->lvAttachment->indexOfTopLevelItem(item);
    delete item;
    // Selects the item that moved up into the gap, or the new last one. After deleting the third
    // of three, index 2 is limited to 1. An empty list gives -1, for which topLevelItem returns
    // null.
    if (QTreeWidgetItem* next = ui_->lvAttachment->topLevelItem(qMin(index, ui_->lvAttachment->topLevelItemCount() - 1))) {
        ui_->lvAttachment->setCurrentItem(next);
        ui_->lvAttachment->setFocus();
    }
}

void TdlgEditNew::fieldLayoutMenu()
{
    int columns = VisitDialogConfig().fieldColumns;
    // Sent as field=caption entries, each followed by a TAB. columns and list are both handed over
    // to be changed, and both are thrown away when the dialog is cancelled.
    QString list;
    for (const QString& field : personFields_)
        list += field + QLatin1Char('=') + VisitFieldCaption(field) + QLatin1Char('\t');
    if (!EditFieldArrangement(columns, list))
        return;
    VisitDialogConfig().fieldColumns = columns;
    // The new order is kept outside the dialog too, so the next visit dialog can use it.
    VisitFieldOrder = list;
    personFields_.clear();
    for (int i = 0; i < TabFieldCount(list); ++i)
        personFields_ << TabField(i, list);
    // The existing widgets are moved, not rebuilt, so texts already typed stay. They are found by
    // field name in their new order.
    ArrangeStandardFieldGrid();
}

// --- recipient ---------------------------------------------------------------------------

void TdlgEditNew::ShowRecipientChoice()
{
    const QString record = recipientId_.isEmpty() ? QString() : ReadRecipientRecord(recipientId_);
    programmatic_ = true;
    ui_->edMotNamnSel->setText(record.isEmpty() ? QString() : RecipientDisplayName(record));
    programmatic_ = false;
    // The recipient's other values are used on the card alone; the form has no edits for them.
    for (const auto& [name, value] : RecipientPrintValues(record))
        setPreviewField(name, value);
}

void TdlgEditNew::RecipientPicked(const QString& id)
{
    // "-1" leaves the recipient as it was and just closes the picker. Other ids become the choice,
    // and the edit and the card follow.
    if (id != QStringLiteral("-1")) {
        recipientId_ = id;
        ShowRecipientChoice();
    }
    CloseRecipientPicker();
}

void TdlgEditNew::laMotNamnSelDblClick()
{
    // The register opens on the present recipient. An empty answer keeps both the choice and the
    // text.
    const QString id = SelectRecipient(recipientId_);
    if (!id.isEmpty()) {
        recipientId_ = id;
        ShowRecipientChoice();
    }
}

void TdlgEditNew::edMotNamnSelChange()
{
    // Comes before the programmatic_ test on purpose of order: the card must follow names set by
    // code as well, while searching is for typing alone.
    setPreviewField(QStringLiteral("Kontakt"), ui_->edMotNamnSel->text());
    if (programmatic_)
        return;
    if (VisitDialogConfig().recipientSearchWhileTyping) {
        if (!ui_->edMotNamnSel->text().isEmpty()) {
            tiWaitFilter.start();
        } else {
            // An emptied edit drops the recipient at once and searches without the delay, so the
            // picker reacts to the empty text directly.
            recipientId_.clear();
            recipientSearch();
        }
    } else {
        // In this mode a search is started by the confirm key, so an open list would no longer
        // match the changed text.
        CloseRecipientPicker();
    }
}

void TdlgEditNew::recipientSearch()
{
    // The search can also be called directly, by the confirm key or an emptied edit. Stopping the
    // timer keeps a waiting one from searching a second time.
    tiWaitFilter.stop();
    // The picker reports its choice later, when the dialog may be gone. The guarded pointer is
    // then null and the answer is ignored.
    QPointer<TdlgEditNew> self(this);
    SearchRecipients(ui_->edMotNamnSel, [self](const QString& id) {
        if (self)
            self->RecipientPicked(id);
    });
}

// --- events --------------------------------------------------------------------------------

namespace {

// The picker itself or one of its parts has the focus.
bool recipientPickerHasFocus()
{
    const TfrmMotSelect* picker = RecipientPicker();
    const QWidget* focus = QApplication::focusWidget();
    // isAncestorOf does not count the widget itself, so the picker's own focus is tested
    // separately.
    return picker && focus && (focus == picker || picker->isAncestorOf(focus));
}

} // namespace

bool TdlgEditNew::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The filter sees the key before the edit does, so the mark is in place when the resulting
        // textChanged reaches entryChanged.
        lastKeyErases_ = key == Qt::Key_Delete || key == Qt::Key_Backspace;
        // The arrows move the selection in the picker while the focus stays in the edit. They are
        // swallowed even when the picker is closed.
        if (watched == ui_->edMotNamnSel && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            if (PickerOpen())
                MoveRecipientPicker(key == Qt::Key_Up ? -1 : 1);
            return true;
        }
        if (watched == ui_->edMotNamnSel && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Called directly and the key is then swallowed, so the dialog's default button does
            // not react to the same Enter again. BitBtn1Click itself decides whether this
            // completes the recipient or confirms the visit.
            BitBtn1Click();
            return true;
        }
        // Enter in the zoom box zooms; it does not confirm the visit.
        if (watched == ui_->cbVisaPerc->lineEdit() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            setPreviewZoom(ZoomOfText(ui_->cbVisaPerc->currentText()));
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == ui_->laMotNamnSel)
        laMotNamnSelDblClick();
    if (event->type() == QEvent::FocusOut) {
        // Leaving an edit finishes its text: dates are checked, a suggestion is settled. The
        // picker stays open when the focus has moved into it, otherwise a click in the list would
        // close it before the choice. The event still goes on to the edit itself.
        if (watched == ui_->edGiltFr || watched == ui_->edGiltTill || watched == ui_->edCheckIn || watched == ui_->edCheckUt)
            dateExit(static_cast<QLineEdit*>(watched));
        else if (watched == ui_->edMotNamnSel && !recipientPickerHasFocus())
            CloseRecipientPicker();
        else if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && ui_->fieldArea->isAncestorOf(edit))
            entryExit(edit);
    }
    return QDialog::eventFilter(watched, event);
}

void TdlgEditNew::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Before the window is shown its size is not final; showEvent takes care of the first
    // arrangement.
    if (isVisible())
        ArrangeStandardFieldGrid();
}

void TdlgEditNew::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Once the window has its final size: the grid and the card follow it.
    QPointer<TdlgEditNew> self(this);
    // A zero timer runs once the events of the opening have been handled. ZoomPreview is repeated
    // too, since fitting the card depends on the size of its box.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->ArrangeStandardFieldGrid();
        self->ZoomPreview();
    });
}

void TdlgEditNew::reject()
{
    // Escape works in two steps: with the picker in use it closes that and puts the chosen
    // recipient back, and a second press cancels the dialog.
    if (PickerOpen() && (ui_->edMotNamnSel->hasFocus() || recipientPickerHasFocus())) {
        CloseRecipientPicker();
        ShowRecipientChoice();
        ui_->edMotNamnSel->setFocus();
        ui_->edMotNamnSel->selectAll();
        return;
    }
    QDialog::reject();
}

void TdlgEditNew::closeEvent(QCloseEvent* event)
{
    if (PickerOpen() && (ui_->edMotNamnSel->hasFocus() || recipientPickerHasFocus())) {
        // The window's close button follows the same two steps as Escape. The event has to be
        // ignored, or the window would close along with the picker.
        event->ignore();
        CloseRecipientPicker();
        ShowRecipientChoice();
        ui_->edMotNamnSel->setFocus();
        ui_->edMotNamnSel->selectAll();
        return;
    }
    QDialog::closeEvent(event);
}

// --- OK ----------------------------------------------------------------------------------

bool TdlgEditNew::areaRulesAllowClose()
{
    // The rules concern an area that the user can still change and that has someone responsible.
    // Without areas, with "(Ingenting)" chosen or with a locked choice the visit may be saved as
    // it is.
    if (!hooks().areasInUse() || ui_->cbArea->currentIndex() <= 0 || !ui_->cbArea->isEnabled())
        return true;
    if (!hooks().areaHasResponsible(ui_->cbArea->currentData().toInt()))
        return true;
    if (ui_->edGiltFr->text().isEmpty()) {
        InfoBox(QStringLiteral("För att skapa besök till detta område måste bokningsdatum anges."));
        return false;
    }
    // The warning is for a visit that has been decided on and whose booked date now differs from
    // the one it opened with. Cancel returns to the form with the new date still in place.
    if (!GetRecordValue(QStringLiteral("AreaApproveDate"), opening_).isEmpty()
        && ui_->edGiltFr->text() != GetRecordValue(QStringLiteral("GiltFrom"), opening_)
        && MsgBoxEx(QStringLiteral("Bokningsdatum har ändrats. Besöket kommer att ändras till \"Ej godkänt\"."),
               MB_OKCANCEL | MB_ICONINFORMATION, 0)
            != IDOK)
        return false;
    if (ui_->ckInNew->isVisibleTo(this) && ui_->ckInNew->isEnabled() && ui_->ckInNew->isChecked()) {
        // The tick is removed before the question, so it is gone whichever answer is given. OK
        // goes on to save without checking in, Cancel goes back to the form.
        ui_->ckInNew->setChecked(false);
        if (MsgBoxEx(QStringLiteral("Besöket är inte godkänt ännu, så det går inte att checka in."),
                MB_OKCANCEL | MB_ICONINFORMATION, 0)
            != IDOK)
            return false;
    }
    return true;
}

void TdlgEditNew::btAddMoreClick()
{
    // Must come before the confirmation, because finishConfirmed copies done_ into the outcome.
    done_ = false;
    BitBtn1Click();
}

void TdlgEditNew::BitBtn1Click()
{
    // The checks below run in a fixed order and each can return to the open form. Nothing is
    // collected from the form until they have passed.
    if (!EnsureDbAlive())
        return;
    // The confirm key in the recipient edit completes the recipient.
    if (ui_->edMotNamnSel->hasFocus() || (PickerOpen() && recipientPickerHasFocus())) {
        // Within the recipient edit the key has three meanings. An empty edit opens the register,
        // typed text without a list starts a search when typing does not do so itself, and an open
        // picker takes its marked row. When none applies, the visit is confirmed.
        if (ui_->edMotNamnSel->hasFocus() && ui_->edMotNamnSel->text().isEmpty()) {
            laMotNamnSelDblClick();
            return;
        }
        if (!VisitDialogConfig().recipientSearchWhileTyping && ui_->edMotNamnSel->hasFocus() && !PickerOpen()) {
            recipientSearch();
            return;
        }
        if (PickerOpen()) {
            ConfirmRecipientPick();
            return;
        }
    }
    // Asks for a name, not for a chosen recipient: a typed text without an id is enough.
    if (mode_ == NewVisitor && VisitDialogConfig().recipientRequired && ui_->edMotNamnSel->text().isEmpty()) {
        InfoBox(QStringLiteral("Besöksmottagare måste anges."));
        return;
    }
    if (properties_ && !properties_->checkRequiredFields(false))
        return;
    if (!datesAccepted())
        return;
    if (properties_ && (mode_ == NewVisitor || mode_ == ReturnVisit)) {
        const int ownRow = GetRecordInt(QStringLiteral("ID_Visit"), opening_, -1);
        // The field may come as an entry number or as a column name; a number that leads to a
        // field name is replaced by it. A failed lookup counts as not in use and does not stop the
        // user.
        auto inUse = [ownRow](const QString& field, const QString& value) {
            QString numbers;
            const QString column = EntryFieldName(field.toInt()).isEmpty() ? field : EntryFieldName(field.toInt());
            if (!FindMatchingVisitors(SetRecordValue(column, value, QString()), numbers, nullptr))
                return false;
            Q_UNUSED(ownRow)
            return !numbers.isEmpty();
        };
        if (!properties_->checkUniqueFields(inUse, false))
            return;
    }
    // 1 saves an ordinary visit, 2 goes back to the form and 6 makes this a visit of the matched
    // person. The value starts at 1 and changes only through the match question.
    int result = 1;
    if (mode_ == NewVisitor && VisitDialogConfig().personCheck) {
        const QString match = PersonMatchRecord();
        QString numbers;
        // The question is asked when the match fields hold something, the lookup succeeds and it
        // finds at least one person.
        if (!match.isEmpty() && FindMatchingVisitors(match, numbers) && !numbers.isEmpty()) {
            QStringList identity = PersonCheckFields(VisitDialogConfig().personCheckFields);
            const int answer = AskPersonMatch(numbers, VisitDialogConfig().personCheckMode, identity);
            if (answer == 2)
                return;
            result = answer;
        }
    }
    // A new visitor after a match is still a visit to the area like any other.
    if (result == 1 && !areaRulesAllowClose())
        return;
    // The form is collected before done, so result, pending writes and outcome are ready when exec
    // returns in EditVisit.
    finishConfirmed(result);
    done(result == 6 ? 6 : QDialog::Accepted);
}

void TdlgEditNew::finishConfirmed(int modalResult)
{
    VisitDialogSettings& config = VisitDialogConfig();
    // Remembered in the shared settings, where the next new or return visit can use it as its
    // default.
    config.lastValidTo = ui_->edGiltTill->text();
    // Taking the focus away runs dateExit or entryExit for the edit the user was in, so its
    // corrected text is what gets read. With the confirm key the focus may still be there.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    QString record = ReadVisitForm(opening_);
    pending_ = PendingVisitWrites();
    const bool returnOfMatch = modalResult == 6;
    // The ids decide what is saved. A match takes the found person's id and an empty visit id, a
    // new visitor gets both empty, a return visit empties the visit id and keeps the person, and a
    // changed visit keeps both.
    if (returnOfMatch) {
        personId_ = MatchedPersonId();
        record = SetRecordValueKeepEmpty(QStringLiteral("Id_Person"), personId_, record);
        record = SetRecordValueKeepEmpty(QStringLiteral("ID"), QString(), record);
    } else if (mode_ == NewVisitor || group_) {
        record = SetRecordValueKeepEmpty(QStringLiteral("ID"), QString(), record);
        record = SetRecordValueKeepEmpty(QStringLiteral("Id_Person"), QString(), record);
    } else if (mode_ == ReturnVisit) {
        record = SetRecordValueKeepEmpty(QStringLiteral("ID"), QString(), record);
    }
    if (returnOfMatch || mode_ != ChangeVisit)
        record = SetRecordValueKeepEmpty(QStringLiteral("pFilter"), QStringLiteral("1"), record);
    // The new row gets its own visit number; a return visit is a new row too.
    if (mode_ != ChangeVisit)
        record = SetRecordValue(QStringLiteral("ID_Visit"), QString(), record);
    record = SetRecordValueKeepEmpty(QStringLiteral("Status"),
        VisitStatusOf(ui_->edGiltFr->text(), ui_->edCheckIn->text(), ui_->edCheckUt->text()), record);
    // A locked area is left as the record has it. The id 0 stands for no area and is not asked
    // about a responsible.
    if (hooks().areasInUse() && ui_->cbArea->isEnabled()) {
        AreaChoice choice;
        choice.areaId = ui_->cbArea->currentData().toInt();
        choice.areaName = hooks().areaName(choice.areaId);
        choice.hasResponsible = choice.areaId > 0 && hooks().areaHasResponsible(choice.areaId);
        choice.bookedFrom = ui_->edGiltFr->text();
        // Given the opening record as well, so the new choice and booked date can be weighed
        // against what the visit had before.
        record = ApplyAreaChoice(record, opening_, choice);
    }
    result_ = record;

    // For a matched person, notes in the form are passed on even if they were not typed here, and
    // they are marked to be added to that person's own notes instead of replacing them.
    pending_.personNotes = memoChanged_[0] || (returnOfMatch && !ui_->meBesAnt->toPlainText().isEmpty());
    pending_.personNotesText = memoText(ui_->meBesAnt);
    pending_.appendPersonNotes = returnOfMatch;
    pending_.visitNotes = memoChanged_[2] && HasAntIdVisit;
    pending_.visitNotesText = memoText(ui_->meVisitAnt);
    // The comparison is item by item against the list from the opening, so an address the user has
    // not changed causes no write.
    pending_.address = !config.noAddresses && addressList() != addressAtOpen_;
    pending_.addressFields = addressList();
    // Left empty in pending_ unless a new picture was taken; the same goes for the signature.
    if (photoChanged_)
        pending_.photo = photo_;
    if (signatureChanged_)
        pending_.signature = signature_;
    pending_.attachmentsToCopy = attachmentsAdded_;
    // With a match the visit moves to another person, so deletions chosen here are dropped while
    // added files are still copied.
    pending_.attachmentsToDelete = returnOfMatch ? QStringList() : attachmentsDeleted_;
    // Depends on the visit number in the opening record, as setUp did when it filled the card
    // edits; without one there is no card to write to.
    pending_.card = hooks().accessControlActive() && GetRecordInt(QStringLiteral("ID_Visit"), opening_, -1) >= 0;
    pending_.cardNumber = ui_->edCardNo->text();
    pending_.cardPin = ui_->edCardPin->text();
    // Counter fields are used up by new rows, so a changed visit reports none.
    if (properties_ && mode_ != ChangeVisit)
        pending_.counters = properties_->counterUses();

    outcome_ = VisitDialogOutcome();
    // A box on a hidden panel counts as not ticked. isVisibleTo looks at the box relative to the
    // dialog, so the answer does not depend on the dialog itself being on screen.
    outcome_.checkIn = ui_->ckInNew->isVisibleTo(this) && ui_->ckInNew->isChecked();
    outcome_.alertChecked = ui_->paAlert->isVisibleTo(this) && ui_->ckAlert->isChecked();
    outcome_.alertVisitor = ui_->paAlertVisitor->isVisibleTo(this) && ui_->ckAlertVisitor->isChecked();
    // This is not the opposite of alertChecked: when the panel is hidden both are false, which
    // tells an alert that was declined from one that was not offered.
    outcome_.skipRecipientAlert = ui_->paAlert->isVisibleTo(this) && !ui_->ckAlert->isChecked();
    outcome_.groupDone = done_;
    outcome_.returnVisitOfPerson = returnOfMatch;
}

// --- the entry routines --------------------------------------------------------------------

QString EditVisit(int mode, const QString& record, const QString& prefill)
{
    // Emptied before the first possible return, so a cancelled dialog leaves no writes that a
    // later commit could pick up.
    lastPending() = PendingVisitWrites();
    VisitDialogOutcome& outcome = lastOutcome();
    // The outcome is not reset as a whole. These two are lowered, and the other members keep what
    // the last confirmed dialog left until a new one is confirmed.
    outcome.checkIn = false;
    outcome.alertVisitor = false;
    if (!EnsureNetworkAlive())
        return QString();
    TdlgEditNew dialog;
    dialog.setUp(mode, record, prefill);
    const int answer = dialog.exec();
    QString result;
    // 6 is the answer for a visit of a matched person and is a confirmation too. Otherwise the
    // result stays empty, which is how the caller sees a cancelled dialog.
    if (answer == QDialog::Accepted || answer == 6) {
        result = dialog.resultRecord();
        lastPending() = dialog.pendingWrites();
        outcome = dialog.outcome();
    }
    QString error;
    // Closing the properties runs after cancel as well. The message comes only when the close
    // failed and gave a reason.
    if (dialog.properties() && !dialog.properties()->close(&error) && !error.isEmpty())
        MsgBoxEx(QStringLiteral("Kunde inte spara egenskaper (\"Ändra\") (0 ") + error + QLatin1Char(')'),
            MB_OK | MB_ICONERROR, 0);
    // The size is remembered however the dialog ended, and setUp of the next one restores it.
    VisitDialogConfig().lastWidth = dialog.width();
    VisitDialogConfig().lastHeight = dialog.height();
    return result;
}

QString EditVisitRecord(int mode, const QString& record)
{
    return EditVisit(mode, record, QString());
}

// Returns a reference to the shared slot, so its contents change when EditVisit runs again; a
// caller that needs them longer has to copy them.
const VisitDialogOutcome& LastVisitDialogOutcome()
{
    return lastOutcome();
}

// Shows what is waiting without taking it. The reference goes empty once the writes are committed
// or discarded, or when a new dialog is started.
const PendingVisitWrites& PendingVisitDialogWrites()
{
    return lastPending();
}

bool CommitVisitDialogWrites(const QString& savedRow, QString* error)
{
    // The writes are copied and the slot emptied before they are carried out. A second call then
    // has nothing left to write, and this also holds when the first one failed, so the copy is the
    // only attempt.
    const PendingVisitWrites writes = lastPending();
    lastPending() = PendingVisitWrites();
    return CommitVisitWrites(writes, savedRow, error);
}

// For a visit that was not saved in the end: without this the writes would wait until the next
// dialog starts, and a commit in between would carry them out.
void DiscardVisitDialogWrites()
{
    lastPending() = PendingVisitWrites();
}
