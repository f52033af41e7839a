#include "records/ui/visitdialog.h"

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

namespace {

VisitDialogOutcome& lastOutcome()
{
    static VisitDialogOutcome outcome;
    return outcome;
}

PendingVisitWrites& lastPending()
{
    static PendingVisitWrites pending;
    return pending;
}

bool& interfaceReported()
{
    static bool reported = false;
    return reported;
}

VisitDialogHooks& hooks()
{
    return VisitDialogHooksScope::hooks();
}

// The card preview's zooms in percent; 0 fits the card into its box.
constexpr int kPreviewZooms[] = { 0, 25, 50, 75, 100, 125, 150, 200, 300, 400 };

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
    if (!text.endsWith(QLatin1String(" %")))
        return 100;
    bool ok = false;
    const int percent = text.chopped(2).toInt(&ok);
    if (!ok)
        return 100;
    return percent == 0 ? 0 : qBound(25, percent, 400);
}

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

QString memoText(const QPlainTextEdit* memo)
{
    return memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void setMemoText(QPlainTextEdit* memo, const QString& text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memo->setPlainText(plain);
}

// A memo's text in a record value: line breaks as the byte FF.
QString flattened(const QPlainTextEdit* memo)
{
    return memoText(memo).replace(QStringLiteral("\r\n"), QString(QChar(0xFF)));
}

QString unflattened(const QString& value)
{
    return QString(value).replace(QChar(0xFF), QStringLiteral("\r\n"));
}

} // namespace

void ResetInterfaceLayoutReport()
{
    interfaceReported() = false;
}

// --- the form ----------------------------------------------------------------------

TdlgEditNew::TdlgEditNew(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgEditNew"));
    setWindowTitle(QStringLiteral("Ny besökare"));
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns, 1);

    auto* left = new QVBoxLayout;
    columns->addLayout(left, 3);
    auto* errandRow = new QHBoxLayout;
    laAr = new QLabel(QStringLiteral("Ärende"), this);
    laAr->setObjectName(QStringLiteral("laAr"));
    cbAr = new QComboBox(this);
    cbAr->setObjectName(QStringLiteral("cbAr"));
    cbAr->setEditable(true);
    SetControlTag(cbAr, 11);
    errandRow->addWidget(laAr);
    errandRow->addWidget(cbAr, 1);
    left->addLayout(errandRow);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setMinimumSize(360, 240);
    fieldArea = new QWidget;
    fieldArea->setObjectName(QStringLiteral("fieldArea"));
    ScrollBox1->setWidget(fieldArea);
    ScrollBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    left->addWidget(ScrollBox1, 1);

    auto* dates = new QGridLayout;
    edGiltFr = dateEdit(this, "edGiltFr", 16);
    edGiltTill = dateEdit(this, "edGiltTill", 17);
    edCheckIn = dateEdit(this, "edCheckIn", 14);
    edCheckUt = dateEdit(this, "edCheckUt", 15);
    Panel1 = calendarButton(this, "Panel1");
    Panel2 = calendarButton(this, "Panel2");
    Panel9 = calendarButton(this, "Panel9");
    Panel11 = calendarButton(this, "Panel11");
    dates->addWidget(new QLabel(QStringLiteral("Bokad"), this), 0, 0);
    dates->addWidget(edGiltFr, 0, 1);
    dates->addWidget(Panel1, 0, 2);
    dates->addWidget(new QLabel(QStringLiteral("Giltigt tom"), this), 0, 3);
    dates->addWidget(edGiltTill, 0, 4);
    dates->addWidget(Panel2, 0, 5);
    dates->addWidget(new QLabel(QStringLiteral("In"), this), 1, 0);
    dates->addWidget(edCheckIn, 1, 1);
    dates->addWidget(Panel9, 1, 2);
    dates->addWidget(new QLabel(QStringLiteral("Ut"), this), 1, 3);
    dates->addWidget(edCheckUt, 1, 4);
    dates->addWidget(Panel11, 1, 5);
    left->addLayout(dates);

    auto* recipientRow = new QHBoxLayout;
    laMotNamnSel = new QLabel(QStringLiteral("Mottagare"), this);
    laMotNamnSel->setObjectName(QStringLiteral("laMotNamnSel"));
    edMotNamnSel = new QLineEdit(this);
    edMotNamnSel->setObjectName(QStringLiteral("edMotNamnSel"));
    SetControlTag(edMotNamnSel, 12);
    SpeedButton6 = new QToolButton(this);
    SpeedButton6->setObjectName(QStringLiteral("SpeedButton6"));
    SpeedButton6->setText(QStringLiteral("Rensa"));
    recipientRow->addWidget(laMotNamnSel);
    recipientRow->addWidget(edMotNamnSel, 1);
    recipientRow->addWidget(SpeedButton6);
    left->addLayout(recipientRow);

    paLedsagare = new QWidget(this);
    paLedsagare->setObjectName(QStringLiteral("paLedsagare"));
    auto* escorts = new QHBoxLayout(paLedsagare);
    escorts->setContentsMargins(0, 0, 0, 0);
    ckGrupp = new QCheckBox(QStringLiteral("Ledsagare"), paLedsagare);
    ckGrupp->setObjectName(QStringLiteral("ckGrupp"));
    laGrupp = new QLabel(QStringLiteral("Antal"), paLedsagare);
    laGrupp->setObjectName(QStringLiteral("laGrupp"));
    edGrupp = new QLineEdit(paLedsagare);
    edGrupp->setObjectName(QStringLiteral("edGrupp"));
    edGrupp->setMaximumWidth(60);
    SetControlTag(edGrupp, 19);
    escorts->addWidget(ckGrupp);
    escorts->addWidget(laGrupp);
    escorts->addWidget(edGrupp);
    escorts->addStretch();
    left->addWidget(paLedsagare);

    paArea = new QWidget(this);
    paArea->setObjectName(QStringLiteral("paArea"));
    auto* area = new QHBoxLayout(paArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->addWidget(new QLabel(QStringLiteral("Område"), paArea));
    cbArea = new QComboBox(paArea);
    cbArea->setObjectName(QStringLiteral("cbArea"));
    area->addWidget(cbArea, 1);
    left->addWidget(paArea);

    paRcoM5 = new QWidget(this);
    paRcoM5->setObjectName(QStringLiteral("paRcoM5"));
    auto* card = new QHBoxLayout(paRcoM5);
    card->setContentsMargins(0, 0, 0, 0);
    card->addWidget(new QLabel(QStringLiteral("Kortnummer"), paRcoM5));
    edCardNo = new QLineEdit(paRcoM5);
    edCardNo->setObjectName(QStringLiteral("edCardNo"));
    card->addWidget(edCardNo);
    card->addWidget(new QLabel(QStringLiteral("PIN-kod"), paRcoM5));
    edCardPin = new QLineEdit(paRcoM5);
    edCardPin->setObjectName(QStringLiteral("edCardPin"));
    card->addWidget(edCardPin);
    left->addWidget(paRcoM5);

    auto* checks = new QHBoxLayout;
    paCheckIn = new QWidget(this);
    paCheckIn->setObjectName(QStringLiteral("paCheckIn"));
    auto* checkInRow = new QHBoxLayout(paCheckIn);
    checkInRow->setContentsMargins(0, 0, 0, 0);
    ckInNew = new QCheckBox(QStringLiteral("Checka In"), paCheckIn);
    ckInNew->setObjectName(QStringLiteral("ckInNew"));
    checkInRow->addWidget(ckInNew);
    paAlert = new QWidget(this);
    paAlert->setObjectName(QStringLiteral("paAlert"));
    auto* alertRow = new QHBoxLayout(paAlert);
    alertRow->setContentsMargins(0, 0, 0, 0);
    ckAlert = new QCheckBox(QStringLiteral("Avisera mottagare"), paAlert);
    ckAlert->setObjectName(QStringLiteral("ckAlert"));
    alertRow->addWidget(ckAlert);
    paAlertVisitor = new QWidget(this);
    paAlertVisitor->setObjectName(QStringLiteral("paAlertVisitor"));
    auto* alertVisitorRow = new QHBoxLayout(paAlertVisitor);
    alertVisitorRow->setContentsMargins(0, 0, 0, 0);
    ckAlertVisitor = new QCheckBox(QStringLiteral("Avisera besökare"), paAlertVisitor);
    ckAlertVisitor->setObjectName(QStringLiteral("ckAlertVisitor"));
    alertVisitorRow->addWidget(ckAlertVisitor);
    checks->addWidget(paCheckIn);
    checks->addWidget(paAlert);
    checks->addWidget(paAlertVisitor);
    checks->addStretch();
    left->addLayout(checks);

    auto* ids = new QHBoxLayout;
    laCreated = new QLabel(this);
    laChanged = new QLabel(this);
    laID = new QLabel(this);
    laIdVisit = new QLabel(this);
    laIdPerson = new QLabel(this);
    laIdGroup = new QLabel(this);
    for (QLabel* label : { laCreated, laChanged, laID, laIdVisit, laIdPerson, laIdGroup }) {
        label->setStyleSheet(QStringLiteral("color: grey;"));
        ids->addWidget(label);
    }
    laCreated->setObjectName(QStringLiteral("laCreated"));
    laChanged->setObjectName(QStringLiteral("laChanged"));
    laID->setObjectName(QStringLiteral("laID"));
    laIdVisit->setObjectName(QStringLiteral("laIdVisit"));
    laIdPerson->setObjectName(QStringLiteral("laIdPerson"));
    laIdGroup->setObjectName(QStringLiteral("laIdGroup"));
    ids->addStretch();
    left->addLayout(ids);

    pcRight = new QTabWidget(this);
    pcRight->setObjectName(QStringLiteral("pcRight"));
    columns->addWidget(pcRight, 2);
    tsLayout = new QWidget(pcRight);
    auto* layoutPage = new QVBoxLayout(tsLayout);
    auto* previewBar = new QHBoxLayout;
    btFram = new QToolButton(tsLayout);
    btFram->setObjectName(QStringLiteral("btFram"));
    btFram->setText(QStringLiteral("Framsida"));
    btBak = new QToolButton(tsLayout);
    btBak->setObjectName(QStringLiteral("btBak"));
    btBak->setText(QStringLiteral("Baksida"));
    btBak->setEnabled(false);
    for (QToolButton* side : { btFram, btBak }) {
        side->setCheckable(true);
        side->setAutoExclusive(true);
        previewBar->addWidget(side);
    }
    btFram->setChecked(true);
    previewBar->addStretch();
    cbVisaPerc = new QComboBox(tsLayout);
    cbVisaPerc->setObjectName(QStringLiteral("cbVisaPerc"));
    cbVisaPerc->setEditable(true);
    cbVisaPerc->setInsertPolicy(QComboBox::NoInsert);
    btLaySize = new QToolButton(tsLayout);
    btLaySize->setObjectName(QStringLiteral("btLaySize"));
    btLaySize->setPopupMode(QToolButton::InstantPopup);
    pmLaySize = new QMenu(btLaySize);
    pmLaySize->setObjectName(QStringLiteral("pmLaySize"));
    for (const int percent : kPreviewZooms) {
        cbVisaPerc->addItem(ZoomText(percent));
        QAction* item = pmLaySize->addAction(ZoomText(percent));
        item->setData(percent);
        connect(item, &QAction::triggered, this, [this, percent] { setPreviewZoom(percent); });
    }
    btLaySize->setMenu(pmLaySize);
    previewBar->addWidget(cbVisaPerc);
    previewBar->addWidget(btLaySize);
    layoutPage->addLayout(previewBar);
    nbPreview = new QStackedWidget(tsLayout);
    nbPreview->setObjectName(QStringLiteral("nbPreview"));
    sbFram = new QScrollArea(nbPreview);
    sbFram->setObjectName(QStringLiteral("sbFram"));
    pFram = new QWidget;
    pFram->setObjectName(QStringLiteral("pFram"));
    sbBak = new QScrollArea(nbPreview);
    sbBak->setObjectName(QStringLiteral("sbBak"));
    pBak = new QWidget;
    pBak->setObjectName(QStringLiteral("pBak"));
    for (auto [box, panel] : { std::pair(sbFram, pFram), std::pair(sbBak, pBak) }) {
        box->setAlignment(Qt::AlignCenter);
        box->setWidget(panel);
        nbPreview->addWidget(box);
    }
    // The back panel is shown by the preview only for a layout with a back side.
    pBak->hide();
    laPreview = new QLabel(tsLayout);
    laPreview->setObjectName(QStringLiteral("laPreview"));
    laPreview->setWordWrap(true);
    laPreview->setAlignment(Qt::AlignCenter);
    laPreview->setStyleSheet(QStringLiteral("color: grey;"));
    layoutPage->addWidget(nbPreview, 1);
    layoutPage->addWidget(laPreview);
    setPreviewZoom(100);
    pcRight->addTab(tsLayout, QStringLiteral("Layout"));

    tsNotes = new QWidget(pcRight);
    auto* notes = new QVBoxLayout(tsNotes);
    meBesAnt = new QPlainTextEdit(tsNotes);
    meBesAnt->setObjectName(QStringLiteral("meBesAnt"));
    meMotAnt = new QPlainTextEdit(tsNotes);
    meMotAnt->setObjectName(QStringLiteral("meMotAnt"));
    meVisitAnt = new QPlainTextEdit(tsNotes);
    meVisitAnt->setObjectName(QStringLiteral("meVisitAnt"));
    notes->addWidget(new QLabel(QStringLiteral("Besökare"), tsNotes));
    notes->addWidget(meBesAnt);
    notes->addWidget(new QLabel(QStringLiteral("Mottagare"), tsNotes));
    notes->addWidget(meMotAnt);
    notes->addWidget(new QLabel(QStringLiteral("Besök"), tsNotes));
    notes->addWidget(meVisitAnt);
    pcRight->addTab(tsNotes, QStringLiteral("Anteckningar"));

    tsFoto = new QWidget(pcRight);
    auto* foto = new QVBoxLayout(tsFoto);
    ImFoto = new QLabel(tsFoto);
    ImFoto->setObjectName(QStringLiteral("ImFoto"));
    ImFoto->setFixedSize(120, 160);
    ImFoto->setScaledContents(true);
    ImFoto->setFrameStyle(QFrame::Box);
    ImSign = new QLabel(tsFoto);
    ImSign->setObjectName(QStringLiteral("ImSign"));
    ImSign->setFixedSize(160, 40);
    ImSign->setScaledContents(true);
    ImSign->setFrameStyle(QFrame::Box);
    foto->addWidget(ImFoto, 0, Qt::AlignHCenter);
    foto->addWidget(ImSign, 0, Qt::AlignHCenter);
    paImport = new QWidget(tsFoto);
    paImport->setObjectName(QStringLiteral("paImport"));
    auto* importRow = new QHBoxLayout(paImport);
    btImport = new QPushButton(QStringLiteral("Importera"), paImport);
    btImport->setObjectName(QStringLiteral("btImport"));
    btExport = new QPushButton(QStringLiteral("Exportera"), paImport);
    btExport->setObjectName(QStringLiteral("btExport"));
    importRow->addWidget(btImport);
    importRow->addWidget(btExport);
    foto->addWidget(paImport);
    foto->addStretch();
    pcRight->addTab(tsFoto, QStringLiteral("Foto"));

    tsAddress = new QWidget(pcRight);
    auto* addressPage = new QVBoxLayout(tsAddress);
    paAddress = new QWidget(tsAddress);
    paAddress->setObjectName(QStringLiteral("paAddress"));
    auto* form = new QFormLayout(paAddress);
    const struct {
        QLineEdit** edit;
        const char* name;
        const char* caption;
        int tag;
    } addressFields[] = {
        { &edCo, "edCo", "C/O Avdelning", 51 }, { &edUtadr, "edUtadr", "Postadress", 52 },
        { &edPostnrort, "edPostnrort", "Postnr & Ort", 53 }, { &edLand, "edLand", "Land", 54 },
        { &edTelefon, "edTelefon", "Telefon", 55 }, { &edFax, "edFax", "Fax", 56 }, { &edMobil, "edMobil", "Mobil", 57 },
        { &edEpost, "edEpost", "E-Post", 58 },
    };
    for (const auto& f : addressFields) {
        *f.edit = new QLineEdit(paAddress);
        (*f.edit)->setObjectName(QLatin1String(f.name));
        SetControlTag(*f.edit, f.tag);
        auto* label = new QLabel(QString::fromUtf8(f.caption), paAddress);
        SetControlTag(label, f.tag);
        form->addRow(label, *f.edit);
    }
    addressPage->addWidget(paAddress);
    addressPage->addStretch();
    pcRight->addTab(tsAddress, QStringLiteral("Adress"));

    tsAttachments = new QWidget(pcRight);
    auto* attachments = new QVBoxLayout(tsAttachments);
    lvAttachment = new QTreeWidget(tsAttachments);
    lvAttachment->setObjectName(QStringLiteral("lvAttachment"));
    lvAttachment->setHeaderLabels({ QStringLiteral("Fil"), QStringLiteral("Datum"), QStringLiteral("Typ"),
        QStringLiteral("Storlek") });
    lvAttachment->setRootIsDecorated(false);
    attachments->addWidget(lvAttachment, 1);
    auto* attachButtons = new QHBoxLayout;
    btAttachAdd = new QPushButton(QStringLiteral("Lägg till"), tsAttachments);
    btAttachAdd->setObjectName(QStringLiteral("btAttachAdd"));
    btAttachDelete = new QPushButton(QStringLiteral("Ta bort"), tsAttachments);
    btAttachDelete->setObjectName(QStringLiteral("btAttachDelete"));
    btAttachOpen = new QPushButton(QStringLiteral("Granska"), tsAttachments);
    btAttachOpen->setObjectName(QStringLiteral("btAttachOpen"));
    btAttachDelete->setEnabled(false);
    btAttachOpen->setEnabled(false);
    attachButtons->addWidget(btAttachAdd);
    attachButtons->addWidget(btAttachDelete);
    attachButtons->addWidget(btAttachOpen);
    attachButtons->addStretch();
    attachments->addLayout(attachButtons);
    pcRight->addTab(tsAttachments, QStringLiteral("Bilagor"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    paAddMore = new QWidget(this);
    paAddMore->setObjectName(QStringLiteral("paAddMore"));
    auto* addMore = new QHBoxLayout(paAddMore);
    addMore->setContentsMargins(0, 0, 0, 0);
    btAddMore = new QPushButton(QStringLiteral("En till"), paAddMore);
    btAddMore->setObjectName(QStringLiteral("btAddMore"));
    btKlar = new QPushButton(QStringLiteral("Klar"), paAddMore);
    btKlar->setObjectName(QStringLiteral("btKlar"));
    addMore->addWidget(btAddMore);
    addMore->addWidget(btKlar);
    paOK = new QWidget(this);
    paOK->setObjectName(QStringLiteral("paOK"));
    auto* okRow = new QHBoxLayout(paOK);
    okRow->setContentsMargins(0, 0, 0, 0);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), paOK);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    okRow->addWidget(BitBtn1);
    btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(paAddMore);
    buttons->addWidget(paOK);
    buttons->addWidget(btCancel);
    outer->addLayout(buttons);

    pmEdits = new QMenu(this);
    pmEdits->setObjectName(QStringLiteral("pmEdits"));
    const struct {
        const char* name;
        const char* caption;
        void (*action)(QLineEdit*);
    } editActions[] = { { "miUndo", "&Ångra", [](QLineEdit* e) { e->undo(); } },
        { "miCut", "&Klipp ut", [](QLineEdit* e) { e->cut(); } }, { "miCopy", "K&opiera", [](QLineEdit* e) { e->copy(); } },
        { "miPaste", "K&listra in", [](QLineEdit* e) { e->paste(); } }, { "miDelete", "&Ta bort", [](QLineEdit* e) { e->clear(); } },
        { "miSelectAll", "&Markera alla", [](QLineEdit* e) { e->selectAll(); } } };
    for (const auto& a : editActions) {
        QAction* item = pmEdits->addAction(QString::fromUtf8(a.caption));
        item->setObjectName(QLatin1String(a.name));
        const auto method = a.action;
        connect(item, &QAction::triggered, this, [this, method] {
            if (auto* edit = qobject_cast<QLineEdit*>(pmEdits->property("control").value<QObject*>()))
                method(edit);
        });
    }
    pmEdits->addSeparator();
    QAction* miProperties = pmEdits->addAction(QStringLiteral("Egenskaper"));
    miProperties->setObjectName(QStringLiteral("miProperties"));
    connect(miProperties, &QAction::triggered, this, [this] {
        if (properties_ && pmEdits->property("control").value<QObject*>())
            properties_->editFieldProperty(qobject_cast<QWidget*>(pmEdits->property("control").value<QObject*>()));
    });

    tiWaitFilter.setSingleShot(true);
    tiWaitFilter.setInterval(300);
    connect(&tiWaitFilter, &QTimer::timeout, this, &TdlgEditNew::recipientSearch);
    connect(BitBtn1, &QPushButton::clicked, this, &TdlgEditNew::BitBtn1Click);
    connect(btKlar, &QPushButton::clicked, this, &TdlgEditNew::BitBtn1Click);
    connect(btAddMore, &QPushButton::clicked, this, &TdlgEditNew::btAddMoreClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ckGrupp, &QCheckBox::clicked, this, &TdlgEditNew::ckGruppClick);
    connect(SpeedButton6, &QToolButton::clicked, this, [this] {
        programmatic_ = true;
        edMotNamnSel->clear();
        programmatic_ = false;
        recipientId_.clear();
        edMotNamnSel->setFocus();
    });
    connect(edMotNamnSel, &QLineEdit::textChanged, this, &TdlgEditNew::edMotNamnSelChange);
    connect(cbAr, &QComboBox::currentTextChanged, this, [this] { loadCardPreview(); });
    connect(btFram, &QToolButton::clicked, this, &TdlgEditNew::showPreviewSide);
    connect(btBak, &QToolButton::clicked, this, &TdlgEditNew::showPreviewSide);
    // A typed zoom counts when it is entered (Enter or leaving the box), not
    // at every keystroke.
    connect(cbVisaPerc, &QComboBox::textActivated, this, [this](const QString& text) { setPreviewZoom(ZoomOfText(text)); });
    connect(cbVisaPerc->lineEdit(), &QLineEdit::editingFinished, this,
        [this] { setPreviewZoom(ZoomOfText(cbVisaPerc->currentText())); });
    cbVisaPerc->lineEdit()->installEventFilter(this);
    for (QLineEdit* date : { edGiltFr, edGiltTill, edCheckIn, edCheckUt }) {
        date->installEventFilter(this);
        connect(date, &QLineEdit::textChanged, this, [this, date] { entryChanged(date); });
    }
    connect(Panel1, &QToolButton::clicked, this, [this] { pickDate(edGiltFr); });
    connect(Panel2, &QToolButton::clicked, this, [this] { pickDate(edGiltTill); });
    connect(Panel9, &QToolButton::clicked, this, [this] { pickDate(edCheckIn); });
    connect(Panel11, &QToolButton::clicked, this, [this] { pickDate(edCheckUt); });
    for (QLineEdit* edit : addressEdits()) {
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { entryChanged(edit); });
        attachEditMenu(edit);
    }
    for (QPlainTextEdit* memo : { meBesAnt, meMotAnt, meVisitAnt }) {
        const int index = memo == meBesAnt ? 0 : memo == meMotAnt ? 1 : 2;
        connect(memo, &QPlainTextEdit::textChanged, this, [this, index] {
            if (!programmatic_)
                memoChanged_[index] = true;
            updateNotesIcon();
        });
    }
    connect(lvAttachment, &QTreeWidget::itemSelectionChanged, this, [this] {
        const bool any = !lvAttachment->selectedItems().isEmpty();
        btAttachDelete->setEnabled(any);
        btAttachOpen->setEnabled(any);
    });
    connect(btAttachAdd, &QPushButton::clicked, this, [this] {
        const QString file = hooks().chooseAttachment(this);
        if (!file.isEmpty())
            addAttachment(file);
    });
    connect(btAttachDelete, &QPushButton::clicked, this, &TdlgEditNew::deleteSelectedAttachment);
    connect(btAttachOpen, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem* item = lvAttachment->currentItem())
            hooks().openFile(item->data(0, Qt::UserRole).toString());
    });
    connect(lvAttachment, &QTreeWidget::itemDoubleClicked, this,
        [](QTreeWidgetItem* item) { hooks().openFile(item->data(0, Qt::UserRole).toString()); });
    connect(btImport, &QPushButton::clicked, this, &TdlgEditNew::importImages);
    connect(btExport, &QPushButton::clicked, this, &TdlgEditNew::exportPhoto);
    connect(ScrollBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* layout = menu.addAction(QStringLiteral("Fältlayout..."));
        layout->setObjectName(QStringLiteral("miFieldLayout"));
        if (menu.exec(ScrollBox1->mapToGlobal(at)) == layout)
            fieldLayoutMenu();
    });
    edMotNamnSel->installEventFilter(this);
    laMotNamnSel->installEventFilter(this);
    resize(980, 640);
}

TdlgEditNew::~TdlgEditNew() = default;

void TdlgEditNew::attachEditMenu(QWidget* edit)
{
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint& at) {
        pmEdits->setProperty("control", QVariant::fromValue<QObject*>(edit));
        pmEdits->popup(edit->mapToGlobal(at));
    });
}

QList<QLineEdit*> TdlgEditNew::addressEdits() const
{
    return { edCo, edUtadr, edPostnrort, edLand, edTelefon, edFax, edMobil, edEpost };
}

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
    qDeleteAll(fieldArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    const QString variables = SemicolonsToTabs(VisitDialogConfig().userVariables);
    const QString readOnly = QString(GetRecordValue(QStringLiteral("ReadOnlyFields"), variables)).replace(u',', u'\t');
    const QString invisible = QString(GetRecordValue(QStringLiteral("InvisibleFields"), variables)).replace(u',', u'\t');
    const QString flags = VisitDialogConfig().fieldVisibility;
    for (int i = 0; i < personFields_.size(); ++i) {
        const QString field = personFields_.at(i);
        if (field.isEmpty())
            continue;
        const int number = EntryFieldNumber(field);
        auto* label = new QLabel(VisitFieldCaption(field), fieldArea);
        label->setObjectName(QStringLiteral("la") + field);
        SetControlTag(label, number);
        auto* edit = new QLineEdit(fieldArea);
        edit->setObjectName(QStringLiteral("ed") + field);
        SetControlTag(edit, number);
        edit->setReadOnly(IndexOfTabItem(field, readOnly) >= 0);
        const bool visible = flags.mid(i, 1) != QStringLiteral("0") && IndexOfTabItem(field, invisible) < 0;
        label->setVisible(visible);
        edit->setVisible(visible);
        label->setBuddy(edit);
    }
    ArrangeStandardFieldGrid();
}

void TdlgEditNew::ArrangeStandardFieldGrid()
{
    if (interfaceLayout_)
        return;
    const QSize box = ScrollBox1->viewport()->size();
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
        const int r = i / c, k = i % c;
        const int leftPos = FieldGrid::StandardLeft(k, w);
        label->setGeometry(leftPos, r * FieldGrid::kRowHeight + 4, w, 16);
        edit->setGeometry(leftPos, r * FieldGrid::kRowHeight + 20, w, 22);
        label->setEnabled(edit->isEnabled());
        if (properties_ && qobject_cast<QLineEdit*>(edit))
            properties_->alignCompanion(static_cast<QLineEdit*>(edit));
        rows = r + 1;
    }
    fieldArea->resize(box.width(), qMax(box.height(), rows * FieldGrid::kRowHeight + 8));
}

void TdlgEditNew::buildFields()
{
    personFields_.clear();
    const QString fields = PersonFieldsInOrder(false);
    for (int i = 0; i < TabFieldCount(fields); ++i)
        personFields_ << TabField(i, fields);
    interfaceLayout_ = false;
    const QString layoutFile = AppFolder() + QStringLiteral("Interface.vmi");
    if (VisitDialogConfig().useFieldLayout && !PathExists(layoutFile))
        VisitDialogConfig().useFieldLayout = false;
    if (VisitDialogConfig().useFieldLayout) {
        QString error;
        if (BuildFormFromLayoutFile(layoutFile, fieldArea, FieldCaptionsByNumber(), pmEdits, &error)) {
            interfaceLayout_ = true;
        } else if (!interfaceReported()) {
            interfaceReported() = true;
            MsgBoxEx(QStringLiteral("Fältlayouten Interface.vmi kan inte användas, standardfälten visas.\r\n") + error,
                MB_OK | MB_ICONWARNING, 0);
        }
    }
    if (!interfaceLayout_)
        buildStandardFieldGrid();
    for (QWidget* w : fieldArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            connect(edit, &QLineEdit::textChanged, this, [this, edit] { entryChanged(edit); });
            edit->installEventFilter(this);
            attachEditMenu(edit);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { entryChanged(memo); });
        }
    }
}

QWidget* TdlgEditNew::FindFieldEditByName(const QString& field) const
{
    const int number = EntryFieldNumber(field);
    for (QWidget* w : fieldArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w))
            continue;
        if (interfaceLayout_ ? (number > 0 && ControlTag(w) == number)
                             : TextEquals(w->objectName(), QStringLiteral("ed") + field))
            return w;
    }
    return nullptr;
}

QLabel* TdlgEditNew::FindFieldLabelByName(const QString& field) const
{
    const int number = EntryFieldNumber(field);
    for (QLabel* label : fieldArea->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (interfaceLayout_ ? (number > 0 && ControlTag(label) == number)
                             : TextEquals(label->objectName(), QStringLiteral("la") + field))
            return label;
    }
    return nullptr;
}

QString TdlgEditNew::fieldText(const QString& field) const
{
    QWidget* w = FindFieldEditByName(field);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        return memoText(memo);
    return QString();
}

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
    const QString standard = VisitDialogConfig().standardErrand;
    if (!standard.isEmpty() && cbAr->findText(standard, Qt::MatchFixedString) >= 0)
        cbAr->setCurrentIndex(cbAr->findText(standard, Qt::MatchFixedString));
    else if (cbAr->count() > 0)
        cbAr->setCurrentIndex(0);
    edGrupp->setText(QStringLiteral("1"));
    paCheckIn->show();
    for (const QString& field : personFields_)
        setFieldText(field, QString());
    programmatic_ = true;
    edMotNamnSel->clear();
    programmatic_ = false;
    recipientId_.clear();
    for (QLineEdit* edit : { edCheckIn, edCheckUt, edGiltFr, edGiltTill })
        edit->clear();
    ckGrupp->setChecked(false);
    ckGruppClick();
    programmatic_ = true;
    for (QPlainTextEdit* memo : { meBesAnt, meMotAnt, meVisitAnt })
        memo->clear();
    programmatic_ = false;
    for (QLabel* label : { laCreated, laChanged, laID, laIdVisit, laIdPerson, laIdGroup }) {
        label->clear();
        label->setToolTip(QString());
    }
    for (QLineEdit* edit : addressEdits())
        edit->clear();
    loadCardPreview();
    updateNotesIcon();
}

void TdlgEditNew::FillVisitForm(const QString& record)
{
    const QString errand = GetRecordValue(QStringLiteral("arende"), record);
    if (RecordHasKey(QStringLiteral("arende"), record)) {
        const int at = cbAr->findText(errand, Qt::MatchFixedString);
        if (at >= 0)
            cbAr->setCurrentIndex(at);
        else
            cbAr->setEditText(errand);
    }
    const QString recipient = GetRecordValue(QStringLiteral("id_Mottag"), record);
    const QString recipientRow = recipient.isEmpty() ? QString() : ReadRecipientRecord(recipient);
    programmatic_ = true;
    if (!recipientRow.isEmpty()) {
        recipientId_ = recipient;
        edMotNamnSel->setText(RecipientDisplayName(recipientRow));
    } else {
        recipientId_.clear();
        edMotNamnSel->setText(GetRecordValue(QStringLiteral("Mottagare"), record));
    }
    programmatic_ = false;
    edGrupp->setText(GetRecordValue(QStringLiteral("Antal"), record));
    ckGrupp->setChecked(GetRecordInt(QStringLiteral("Antal"), record, 0) >= 2);
    ckGruppClick();
    for (int i = 0; i < 8; ++i)
        addressEdits().at(i)->setText(addressAtOpen_.value(i));
    for (const QString& field : personFields_)
        setFieldText(field, GetRecordValue(field, record));
    edCheckIn->setText(GetRecordValue(QStringLiteral("CheckIn"), record));
    edCheckUt->setText(GetRecordValue(QStringLiteral("CheckUt"), record));
    edGiltFr->setText(GetRecordValue(QStringLiteral("GiltFrom"), record));
    edGiltTill->setText(GetRecordValue(QStringLiteral("GiltTom"), record));
    laCreated->setText(DatePartOf(GetRecordValue(QStringLiteral("Created"), record)));
    laCreated->setToolTip(GetRecordValue(QStringLiteral("Created"), record) + QStringLiteral(", av: ")
        + GetRecordValue(QStringLiteral("CreatedUser"), record));
    laChanged->setText(DatePartOf(GetRecordValue(QStringLiteral("Changed"), record)));
    laChanged->setToolTip(GetRecordValue(QStringLiteral("Changed"), record) + QStringLiteral(", av: ")
        + GetRecordValue(QStringLiteral("ChangedUser"), record));
    laID->setText(GetRecordValue(QStringLiteral("id"), record));
    laIdVisit->setText(GetRecordValue(QStringLiteral("id_Visit"), record));
    laIdPerson->setText(GetRecordValue(QStringLiteral("id_person"), record));
    // A group that is still to be made has no number to show yet.
    const QString group = GetRecordValue(QStringLiteral("id_Group"), record);
    laIdGroup->setText(TextEquals(group, QStringLiteral("NewGroup")) ? QString() : group);
    programmatic_ = true;
    if (RecordHasKey(QStringLiteral("VisitAnt"), record))
        setMemoText(meVisitAnt, unflattened(GetRecordValue(QStringLiteral("VisitAnt"), record)));
    else if (HasAntIdVisit)
        setMemoText(meVisitAnt, ReadVisitNotes(GetRecordInt(QStringLiteral("id_Visit"), record, -1)));
    if (RecordHasKey(QStringLiteral("BesAnt"), record))
        setMemoText(meBesAnt, unflattened(GetRecordValue(QStringLiteral("BesAnt"), record)));
    else
        setMemoText(meBesAnt, ReadPersonNotes(GetRecordValue(QStringLiteral("id_Person"), record)));
    if (RecordHasKey(QStringLiteral("MotAnt"), record))
        setMemoText(meMotAnt, unflattened(GetRecordValue(QStringLiteral("MotAnt"), record)));
    else if (!recipient.isEmpty())
        setMemoText(meMotAnt, ReadRecipientNotes(recipient));
    programmatic_ = false;
    for (bool& changed : memoChanged_)
        changed = false;
    updateNotesIcon();
    loadCardPreview();
}

void TdlgEditNew::FillVisitFormFromNumbered(const QString& prefill)
{
    auto value = [&prefill](int n) { return NumberedFieldValue(n, prefill); };
    const QString errand = value(11);
    const int at = cbAr->findText(errand, Qt::MatchFixedString);
    if (at >= 0)
        cbAr->setCurrentIndex(at);
    else if (!VisitDialogConfig().standardErrand.isEmpty())
        cbAr->setCurrentIndex(qMax(0, cbAr->findText(VisitDialogConfig().standardErrand, Qt::MatchFixedString)));
    else
        cbAr->setEditText(errand);
    recipientId_.clear();
    programmatic_ = true;
    edMotNamnSel->setText(value(12));
    programmatic_ = false;
    edGrupp->setText(value(19));
    ckGrupp->setChecked(value(19).toInt() >= 2);
    ckGruppClick();
    for (int i = 0; i < 8; ++i)
        addressEdits().at(i)->setText(value(51 + i));
    const struct {
        const char* field;
        int number;
    } persons[] = { { "enamn", 4 }, { "fnamn", 5 }, { "foretag", 7 }, { "personnr", 6 }, { "nr", 8 }, { "regnr", 9 },
        { "extra", 10 }, { "extra2", 18 } };
    for (const auto& p : persons)
        setFieldText(QLatin1String(p.field), value(p.number));
    edCheckIn->setText(value(14));
    edCheckUt->setText(value(15));
    edGiltFr->setText(value(16));
    edGiltTill->setText(value(17));
    programmatic_ = true;
    for (QPlainTextEdit* memo : { meBesAnt, meMotAnt, meVisitAnt })
        memo->clear();
    programmatic_ = false;
    for (bool& changed : memoChanged_)
        changed = false;
    updateNotesIcon();
    updateAddressIcon();
    loadCardPreview();
}

QString TdlgEditNew::ReadVisitForm(const QString& base)
{
    QString record = base;
    auto set = [&record](const QString& key, const QString& value) { record = SetRecordValueKeepEmpty(key, value, record); };
    for (const QString& field : personFields_) {
        if (FindFieldEditByName(field))
            set(field, qobject_cast<QPlainTextEdit*>(FindFieldEditByName(field))
                    ? QString(fieldText(field)).replace(QStringLiteral("\r\n"), QString(QChar(0xFF)))
                    : fieldText(field));
    }
    set(QStringLiteral("arende"), cbAr->currentText());
    set(QStringLiteral("CheckIn"), edCheckIn->text());
    set(QStringLiteral("CheckUt"), edCheckUt->text());
    set(QStringLiteral("GiltFrom"), edGiltFr->text());
    set(QStringLiteral("GiltTom"), edGiltTill->text());
    set(QStringLiteral("id_mottag"), recipientId_);
    set(QStringLiteral("mottagare"), edMotNamnSel->text());
    set(QStringLiteral("Status"), VisitStatusOf(edGiltFr->text(), edCheckIn->text(), edCheckUt->text()));
    if (ckGrupp->isChecked()) {
        if (edGrupp->text().isEmpty())
            edGrupp->setText(QStringLiteral("0"));
        set(QStringLiteral("Antal"), edGrupp->text());
    } else {
        set(QStringLiteral("Antal"), QStringLiteral("1"));
    }
    if (HasAntIdVisit)
        set(QStringLiteral("VisitAnt"), flattened(meVisitAnt));
    set(QStringLiteral("BesAnt"), flattened(meBesAnt));
    set(QStringLiteral("MotAnt"), flattened(meMotAnt));
    // Recipient notes belong to the recipient row, which exists already.
    if (memoChanged_[1] && !recipientId_.isEmpty())
        WriteRecipientNotes(recipientId_, memoText(meMotAnt));
    return record;
}

QString TdlgEditNew::PersonMatchRecord() const
{
    return PersonMatchRecordOf(PersonCheckFields(VisitDialogConfig().personCheckFields),
        [this](const QString& field) { return fieldText(field); });
}

// --- set-up ----------------------------------------------------------------------------

void TdlgEditNew::setUp(int mode, const QString& record, const QString& prefill)
{
    const VisitDialogSettings& config = VisitDialogConfig();
    mode_ = mode;
    done_ = true;
    TranslateForm(this);
    setPreviewZoom(100);
    if (config.lastWidth > 0 && config.lastHeight > 0)
        resize(config.lastWidth, config.lastHeight);
    visitId_ = GetRecordValue(QStringLiteral("ID"), record);
    personId_ = GetRecordValue(QStringLiteral("id_person"), record);
    if (mode == NewVisitor) {
        visitId_.clear();
        personId_.clear();
    }
    const QString groupId = GetRecordValue(QStringLiteral("ID_Group"), record);
    group_ = mode == NewVisitor && !groupId.isEmpty();
    newGroup_ = group_ && TextEquals(groupId, QStringLiteral("NewGroup"));
    paAddMore->setVisible(mode == NewVisitor);
    paOK->setVisible(mode != NewVisitor);
    BitBtn1->setDefault(mode != NewVisitor);
    btKlar->setDefault(mode == NewVisitor);
    const bool capture = config.photoMethod != 0 || config.signatureMethod != 0;
    paImport->setVisible(capture);
    if (mode != NewVisitor) {
        loadImages();
        loadAttachments();
    }
    addressAtOpen_ = QStringList();
    if (!config.noAddresses) {
        const QString address = ReadAddress(personId_);
        for (int i = 1; i <= 8; ++i)
            addressAtOpen_ << TabField(i, address);
    }
    while (addressAtOpen_.size() < 8)
        addressAtOpen_ << QString();
    const bool checkedInChange = mode == ChangeVisit && !GetRecordValue(QStringLiteral("status"), record).isEmpty();
    paCheckIn->setVisible(!checkedInChange);
    paAlertVisitor->setVisible(!checkedInChange && (!hooks().alertVisitorEmailField().isEmpty()
                                                       || !hooks().alertVisitorSmsNumberField().isEmpty()));
    paAlert->setVisible(!checkedInChange && config.canSkipAlert);
    ckAlert->setChecked(true);
    ckInNew->setChecked(config.newCheckIn);
    ckAlertVisitor->setChecked(config.newAlertVisitor);

    errands_ = ErrandList();
    cbAr->blockSignals(true);
    cbAr->clear();
    for (const QString& line : errands_.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        cbAr->addItem(TabField(0, line));
    cbAr->blockSignals(false);
    cbAr->setFocusPolicy(cbAr->count() > 1 ? Qt::StrongFocus : Qt::ClickFocus);

    buildFields();

    if (mode == ReturnVisit) {
        FillVisitForm(record);
        const QString validTo = GetRecordValue(QStringLiteral("Gilttom"), record);
        if (!validTo.isEmpty() && validTo < IsoDate(Clock::today()))
            edGiltTill->clear();
        edGiltFr->clear();
        edCheckIn->clear();
        edCheckUt->clear();
        edGrupp->setText(QStringLiteral("1"));
        ckGrupp->setChecked(false);
        ckGruppClick();
        setWindowTitle(QStringLiteral("Nytt besök"));
    } else if (mode == NewVisitor) {
        ClearVisitForm();
        if (!record.isEmpty())
            FillVisitForm(record);
        setWindowTitle(QStringLiteral("Ny besökare"));
        if (!prefill.isEmpty())
            FillVisitFormFromNumbered(prefill);
        if (group_) {
            if (!newGroup_) {
                setWindowTitle(QStringLiteral("Ny besökare i grupp ") + groupId);
                for (QWidget* w : { static_cast<QWidget*>(paLedsagare), static_cast<QWidget*>(ckGrupp),
                         static_cast<QWidget*>(laGrupp), static_cast<QWidget*>(edGrupp) })
                    w->hide();
            }
            edGrupp->setText(QStringLiteral("1"));
            FillVisitForm(record);
            edGrupp->setText(QStringLiteral("1"));
        }
    } else {
        FillVisitForm(record);
        setWindowTitle(QStringLiteral("Ändra"));
    }

    properties_ = new FieldPropertyContext(this);
    QList<QWidget*> containers { fieldArea };
    if (!config.noAddresses)
        containers << paAddress;
    properties_->open(AppFolder() + QStringLiteral("properties.cfg"), containers);
    properties_->applyAll();
    if (mode == NewVisitor)
        properties_->applyNewRecordDefaults();
    else
        properties_->syncCompanions();

    if (mode == ReturnVisit) {
        properties_->applyNewRecordDefaults();
        edGiltTill->setText(edGiltTill->text().isEmpty()
                ? DefaultValidTo(config.newDateKind, config.lastValidTo, edGiltFr->text())
                : edGiltTill->text());
        ckInNew->setChecked(config.newCheckIn);
        for (const char* field : { "enamn", "fnamn" }) {
            if (QWidget* edit = FindFieldEditByName(QLatin1String(field))) {
                edit->setEnabled(false);
                if (auto* line = qobject_cast<QLineEdit*>(edit); line && properties_->companion(line))
                    properties_->companion(line)->setEnabled(false);
                if (QLabel* label = FindFieldLabelByName(QLatin1String(field)))
                    label->setEnabled(false);
            }
        }
        paLedsagare->setEnabled(false);
    } else if (mode == NewVisitor) {
        if (edGiltTill->text().isEmpty())
            edGiltTill->setText(DefaultValidTo(config.newDateKind, config.lastValidTo, edGiltFr->text()));
        ckInNew->setChecked(config.newCheckIn);
        const struct {
            const char* key;
            QCheckBox* box;
        } restored[] = { { "CheckinChecked", ckInNew }, { "AlertChecked", ckAlert }, { "AlertVisitorChecked", ckAlertVisitor } };
        for (const auto& r : restored) {
            if (RecordHasKey(QLatin1String(r.key), record))
                r.box->setChecked(GetRecordValue(QLatin1String(r.key), record) == QStringLiteral("1"));
        }
    }
    if (config.noEscorts)
        paLedsagare->hide();
    pcRight->setTabVisible(pcRight->indexOf(tsNotes), !config.noNotes);
    pcRight->setTabVisible(pcRight->indexOf(tsAddress), !config.noAddresses);
    const bool noCapture = config.photoMethod == 4 && config.signatureMethod == 4;
    paImport->setVisible(!noCapture && capture);
    updateAddressIcon();
    opening_ = record;
    fillAreas(record);
    updateVisitorAlertBox();
    const int visitNumber = GetRecordInt(QStringLiteral("ID_Visit"), record, -1);
    paRcoM5->setVisible(hooks().accessControlActive());
    if (hooks().accessControlActive() && visitNumber >= 0) {
        const QString cardRecord = hooks().readCardRecord(visitNumber);
        edCardNo->setText(GetRecordValue(QStringLiteral("RcoM5_CardNo"), cardRecord));
        edCardPin->setText(GetRecordValue(QStringLiteral("RcoM5_CardPincode"), cardRecord));
    }
    laAr->setText(VisitFieldCaption(QStringLiteral("Arende")));
    ArrangeStandardFieldGrid();
}

void TdlgEditNew::fillAreas(const QString& record)
{
    cbArea->clear();
    cbArea->addItem(QStringLiteral("(Ingenting)"), 0);
    if (hooks().areasInUse()) {
        const QString areas = hooks().areaList();
        const int recordArea = GetRecordInt(QStringLiteral("AreaID"), record, -1);
        for (int i = 0; i < TabFieldCount(areas); ++i) {
            const QString name = RecordKeyAt(i, areas);
            const int id = RecordValueAt(i, areas).toInt();
            QString text = name;
            const QString approver = GetRecordValue(QStringLiteral("AreaApproveMotId"), record);
            if (!approver.isEmpty() && recordArea == id) {
                text += QStringLiteral(" - ")
                    + (GetRecordValue(QStringLiteral("Status"), record) == QStringLiteral("7") ? QStringLiteral("Underkänd")
                                                                                             : QStringLiteral("Godkänd"))
                    + QLatin1Char(' ') + GetRecordValue(QStringLiteral("AreaApproveDate"), record) + QStringLiteral(" av ")
                    + RecipientDisplayName(approver);
            }
            cbArea->addItem(text, id);
        }
        const int at = cbArea->findData(recordArea);
        cbArea->setCurrentIndex(at >= 0 ? at : 0);
        const QString status = VisitStatusOf(GetRecordValue(QStringLiteral("Giltfrom"), record),
            GetRecordValue(QStringLiteral("Checkin"), record), GetRecordValue(QStringLiteral("Checkut"), record));
        cbArea->setEnabled(mode_ != ChangeVisit || (status != QStringLiteral("2") && status != QStringLiteral("3")
                                                       && status != QStringLiteral("4")));
    }
    paArea->setVisible(cbArea->count() > 1);
}

// --- handlers ----------------------------------------------------------------------------

void TdlgEditNew::entryChanged(QWidget* edit)
{
    auto* line = qobject_cast<QLineEdit*>(edit);
    const bool isDate = edit == edGiltFr || edit == edGiltTill || edit == edCheckIn || edit == edCheckUt;
    if (!isDate && line && VisitDialogConfig().autoComplete && !programmatic_) {
        suggestion_.clear();
        if (mode_ == NewVisitor && !lastKeyErases_)
            autoComplete(line);
    }
    const QString text = line ? line->text() : memoText(static_cast<QPlainTextEdit*>(edit));
    const QString card = edit == edGiltTill ? QStringLiteral("Giltigt tom")
        : edit == edCheckIn                 ? QStringLiteral("InCheckad")
        : edit == edCheckUt                 ? QStringLiteral("UtCheckad")
                                            : CardFieldNameOfNumber(QString::number(ControlTag(edit)));
    if (!card.isEmpty())
        setPreviewField(card, text);
    if (addressEdits().contains(line))
        updateAddressIcon();
    updateVisitorAlertBox();
}

void TdlgEditNew::autoComplete(QLineEdit* edit)
{
    suggestion_.clear();
    if (!isVisible() || programmatic_ || edit->text().isEmpty() || !fieldArea->isAncestorOf(edit))
        return;
    if (properties_ && properties_->propertyType(edit) > 0)
        return;
    const QString field = EntryFieldName(ControlTag(edit));
    if (field.isEmpty())
        return;
    const QString typed = edit->text();
    const QString found = LatestValueLike(field, typed);
    if (found.isEmpty() || found.size() <= typed.size())
        return;
    suggestion_ = found;
    programmatic_ = true;
    edit->setText(typed + found.mid(typed.size()));
    edit->setSelection(int(typed.size()), int(found.size() - typed.size()));
    programmatic_ = false;
}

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
    if (check.text != edit->text())
        edit->setText(check.text);
    if (check.refocus)
        edit->setFocus();
    edGiltTill->setText(ValidToAfterExit(edGiltTill->text(), edGiltFr->text(), VisitDialogConfig().newDateKind));
}

bool TdlgEditNew::datesAccepted()
{
    return DateEditsAccepted({ { edGiltFr, QStringLiteral("Bokad") }, { edGiltTill, QStringLiteral("Giltigt tom") },
               { edCheckIn, QStringLiteral("In") }, { edCheckUt, QStringLiteral("Ut") } })
        && (!properties_ || properties_->checkDateFields());
}

void TdlgEditNew::pickDate(QLineEdit* edit)
{
    const int picked = PickDateTime(edit->text());
    if (picked == 0)
        return;
    edit->setText(picked == 2 ? IsoDate(PickedDateTime()) + QLatin1Char(' ') + FormatDateTimeSafe(QStringLiteral("hh:nn"), PickedDateTime())
                              : IsoDate(PickedDate()));
    if (edit == edGiltFr && VisitDialogConfig().newDateKind == 3)
        edGiltTill->setText(edit->text());
}

void TdlgEditNew::ckGruppClick()
{
    const bool on = ckGrupp->isChecked();
    edGrupp->setEnabled(on);
    laGrupp->setEnabled(on);
    if (paAddMore->isVisibleTo(this))
        btAddMore->setEnabled(!on);
}

void TdlgEditNew::updateVisitorAlertBox()
{
    if (!paAlertVisitor->isVisibleTo(this))
        return;
    bool any = false;
    for (const QString& field : { hooks().alertVisitorEmailField(), hooks().alertVisitorSmsNumberField() }) {
        if (!field.isEmpty() && !fieldText(field).isEmpty())
            any = true;
    }
    ckAlertVisitor->setEnabled(any);
}

void TdlgEditNew::updateNotesIcon()
{
    const bool any = !meBesAnt->toPlainText().isEmpty() || !meMotAnt->toPlainText().isEmpty()
        || !meVisitAnt->toPlainText().isEmpty();
    pcRight->setTabText(pcRight->indexOf(tsNotes), any ? QStringLiteral("Anteckningar *") : QStringLiteral("Anteckningar"));
}

void TdlgEditNew::updateAddressIcon()
{
    bool any = false;
    for (QLineEdit* edit : addressEdits())
        any = any || !edit->text().isEmpty();
    pcRight->setTabText(pcRight->indexOf(tsAddress), any ? QStringLiteral("Adress *") : QStringLiteral("Adress"));
}

// --- the card preview -------------------------------------------------------------------

// The errand's own card layout, else the default registration layout: the
// card the badge of this visit prints on.
QString TdlgEditNew::errandLayoutFile(const QString& errand) const
{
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
    if (!previewMade_) {
        preview_ = hooks().newCardPreview();
        previewMade_ = true;
    }
    return preview_.get();
}

void TdlgEditNew::loadCardPreview()
{
    CardPreview* preview = cardPreview();
    if (!preview) {
        nbPreview->hide();
        laPreview->setText(QStringLiteral("Kortförhandsvisning ") + kNotInThisVersion + QLatin1Char('.'));
        return;
    }
    laPreview->clear();
    const bool present = preview->build(errandLayoutFile(cbAr->currentText()), pFram, pBak);
    nbPreview->setVisible(present);
    btFram->setChecked(true);
    btBak->setEnabled(present && !pBak->isHidden());
    showPreviewSide();
    if (!present)
        return;
    refreshPreview();
    preview->setImage(QStringLiteral("34"), photo_);
    preview->setImage(QStringLiteral("41"), signature_);
}

void TdlgEditNew::showPreviewSide()
{
    nbPreview->setCurrentWidget(btBak->isChecked() && btBak->isEnabled() ? sbBak : sbFram);
    ZoomPreview();
}

void TdlgEditNew::setPreviewZoom(int percent)
{
    zoom_ = percent;
    btLaySize->setText(Translate(QStringLiteral("Size"), QStringLiteral("Storlek")) + QStringLiteral(": ") + ZoomText(percent));
    {
        const QSignalBlocker quiet(cbVisaPerc);
        cbVisaPerc->setCurrentIndex(cbVisaPerc->findText(ZoomText(percent)));
        cbVisaPerc->setEditText(ZoomText(percent));
    }
    ZoomPreview();
}

// At a fixed zoom each panel takes the card's size and scrolls when it is
// larger than its box; to fit, the panel fills the box without scroll bars
// and the preview fits the card into it.
void TdlgEditNew::ZoomPreview()
{
    CardPreview* preview = cardPreview();
    if (!preview)
        return;
    const Qt::ScrollBarPolicy bars = zoom_ == 0 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    for (QScrollArea* box : { sbFram, sbBak }) {
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setWidgetResizable(zoom_ == 0);
    }
    preview->zoom(zoom_);
    for (auto [box, panel] : { std::pair(sbFram, pFram), std::pair(sbBak, pBak) }) {
        if (zoom_ != 0) {
            // A margin of 4 pixels around the card keeps its frame inside the panel.
            const QSize card = preview->cardSize(panel);
            panel->resize(card.isEmpty() ? box->viewport()->size() : card + QSize(8, 8));
        }
        box->setHorizontalScrollBarPolicy(bars);
        box->setVerticalScrollBarPolicy(bars);
    }
}

void TdlgEditNew::setPreviewField(const QString& name, const QString& value)
{
    CardPreview* preview = cardPreview();
    if (!preview)
        return;
    preview->setField(name, value);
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
    if (!preview)
        return;
    preview->clearValues();
    preview->setField(QStringLiteral("Dagens datum"), IsoDate(Clock::today()));
    preview->setField(QStringLiteral("Dagens datum och tid"), IsoDateShortTime(Clock::now()));
    const QString wifi = hooks().guestWifiRecord();
    preview->setField(QStringLiteral("WlanSSID"), GetRecordValue(QStringLiteral("SSID"), wifi));
    preview->setField(QStringLiteral("WlanSSIDPassword"), GetRecordValue(QStringLiteral("SSIDPassword"), wifi));
    for (const QString& field : personFields_)
        setPreviewField(CardFieldNameOf(field), fieldText(field));
    if (!VisitDialogConfig().noAddresses) {
        for (QLineEdit* edit : addressEdits())
            setPreviewField(CardFieldNameOfNumber(QString::number(ControlTag(edit))), edit->text());
    }
    setPreviewField(QStringLiteral("Arende"), cbAr->currentText());
    setPreviewField(QStringLiteral("Ärende"), cbAr->currentText());
    setPreviewField(QStringLiteral("Bokad"), edGiltFr->text());
    setPreviewField(QStringLiteral("Giltigt tom"), edGiltTill->text());
    setPreviewField(QStringLiteral("Incheckad"), edCheckIn->text());
    setPreviewField(QStringLiteral("Utcheckad"), edCheckUt->text());
    setPreviewField(QStringLiteral("ID"), visitId_);
    setPreviewField(QStringLiteral("id_Person"), personId_);
    setPreviewField(QStringLiteral("Kontakt"), edMotNamnSel->text());
}

// --- photo and attachments ----------------------------------------------------------

void TdlgEditNew::loadImages()
{
    photo_ = QImage(ResolvePath(PhotoFileOf(personId_)));
    signature_ = QImage(ResolvePath(SignatureFileOf(personId_)));
    ImFoto->setPixmap(photo_.isNull() ? QPixmap() : QPixmap::fromImage(photo_));
    ImSign->setPixmap(signature_.isNull() ? QPixmap() : QPixmap::fromImage(signature_));
    btExport->setEnabled(!photo_.isNull());
}

void TdlgEditNew::importImages()
{
    QImage image;
    if (VisitDialogConfig().photoMethod != 4 && hooks().captureImage(this, 1, image)) {
        photo_ = image;
        photoChanged_ = true;
        ImFoto->setPixmap(QPixmap::fromImage(image));
        btExport->setEnabled(true);
    }
    if (VisitDialogConfig().signatureMethod != 4 && hooks().captureImage(this, 2, image)) {
        signature_ = image;
        signatureChanged_ = true;
        ImSign->setPixmap(QPixmap::fromImage(image));
    }
    if (CardPreview* preview = cardPreview()) {
        preview->setImage(QStringLiteral("34"), photo_);
        preview->setImage(QStringLiteral("41"), signature_);
    }
}

void TdlgEditNew::exportPhoto()
{
    if (photo_.isNull())
        return;
    const QString name = SafeFileName(fieldText(QStringLiteral("fnamn")) + QLatin1Char(' ') + fieldText(QStringLiteral("enamn"))
            + QStringLiteral(" - ") + fieldText(QStringLiteral("foretag")),
                             false)
        + QStringLiteral(".jpg");
    const QString file = hooks().chooseExportFile(this, name);
    if (!file.isEmpty() && !photo_.save(file, "JPG", 70))
        MsgBoxEx(QStringLiteral("Kunde inte spara ") + file, MB_OK | MB_ICONERROR, 0);
}

void TdlgEditNew::loadAttachments()
{
    lvAttachment->clear();
    const QString folder = AttachmentFolderOf(personId_);
    if (folder.isEmpty() || !PathExists(folder))
        return;
    ListFilesByPaths(folder + QStringLiteral("*.*"));
    const QStringList files = FileList();
    for (const QString& file : files)
        addAttachment(file);
    attachmentsAdded_.clear();
}

void TdlgEditNew::addAttachment(const QString& path)
{
    auto* item = new QTreeWidgetItem(lvAttachment);
    item->setText(0, FileNameOnly(path, true));
    item->setText(1, FileDateText(path));
    item->setText(2, TabField(1, ShellFileTypeInfoByName(path)));
    item->setText(3, FileSizeText(path));
    item->setData(0, Qt::UserRole, path);
    // Files of the person's own folder are there already; the others are copied once the visit is saved.
    const QString folder = AttachmentFolderOf(personId_);
    if (folder.isEmpty() || QFileInfo(path).absolutePath() != QDir(ResolvePath(folder)).absolutePath())
        attachmentsAdded_ << path;
}

void TdlgEditNew::deleteSelectedAttachment()
{
    QTreeWidgetItem* item = lvAttachment->currentItem();
    if (!item)
        return;
    const QString path = item->data(0, Qt::UserRole).toString();
    if (attachmentsAdded_.contains(path))
        attachmentsAdded_.removeAll(path);
    else
        attachmentsDeleted_ << path; // removed from the folder once the change is saved
    const int index = lvAttachment->indexOfTopLevelItem(item);
    delete item;
    if (QTreeWidgetItem* next = lvAttachment->topLevelItem(qMin(index, lvAttachment->topLevelItemCount() - 1))) {
        lvAttachment->setCurrentItem(next);
        lvAttachment->setFocus();
    }
}

QStringList TdlgEditNew::attachmentPaths() const
{
    QStringList paths;
    for (int i = 0; i < lvAttachment->topLevelItemCount(); ++i)
        paths << lvAttachment->topLevelItem(i)->data(0, Qt::UserRole).toString();
    return paths;
}

void TdlgEditNew::fieldLayoutMenu()
{
    int columns = VisitDialogConfig().fieldColumns;
    QString list;
    for (const QString& field : personFields_)
        list += field + QLatin1Char('=') + VisitFieldCaption(field) + QLatin1Char('\t');
    if (!EditFieldArrangement(columns, list))
        return;
    VisitDialogConfig().fieldColumns = columns;
    VisitFieldOrder = list;
    personFields_.clear();
    for (int i = 0; i < TabFieldCount(list); ++i)
        personFields_ << TabField(i, list);
    ArrangeStandardFieldGrid();
}

// --- recipient ---------------------------------------------------------------------------

void TdlgEditNew::ShowRecipientChoice()
{
    const QString record = recipientId_.isEmpty() ? QString() : ReadRecipientRecord(recipientId_);
    programmatic_ = true;
    edMotNamnSel->setText(record.isEmpty() ? QString() : RecipientDisplayName(record));
    programmatic_ = false;
    for (const auto& [name, value] : RecipientPrintValues(record))
        setPreviewField(name, value);
}

void TdlgEditNew::RecipientPicked(const QString& id)
{
    if (id != QStringLiteral("-1")) {
        recipientId_ = id;
        ShowRecipientChoice();
    }
    CloseRecipientPicker();
}

void TdlgEditNew::laMotNamnSelDblClick()
{
    const QString id = SelectRecipient(recipientId_);
    if (!id.isEmpty()) {
        recipientId_ = id;
        ShowRecipientChoice();
    }
}

void TdlgEditNew::edMotNamnSelChange()
{
    setPreviewField(QStringLiteral("Kontakt"), edMotNamnSel->text());
    if (programmatic_)
        return;
    if (VisitDialogConfig().recipientSearchWhileTyping) {
        if (!edMotNamnSel->text().isEmpty()) {
            tiWaitFilter.start();
        } else {
            recipientId_.clear();
            recipientSearch();
        }
    } else {
        CloseRecipientPicker();
    }
}

void TdlgEditNew::recipientSearch()
{
    tiWaitFilter.stop();
    QPointer<TdlgEditNew> self(this);
    SearchRecipients(edMotNamnSel, [self](const QString& id) {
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
    return picker && focus && (focus == picker || picker->isAncestorOf(focus));
}

} // namespace

bool TdlgEditNew::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        lastKeyErases_ = key == Qt::Key_Delete || key == Qt::Key_Backspace;
        if (watched == edMotNamnSel && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            if (PickerOpen())
                MoveRecipientPicker(key == Qt::Key_Up ? -1 : 1);
            return true;
        }
        if (watched == edMotNamnSel && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            BitBtn1Click();
            return true;
        }
        // Enter in the zoom box zooms; it does not confirm the visit.
        if (watched == cbVisaPerc->lineEdit() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            setPreviewZoom(ZoomOfText(cbVisaPerc->currentText()));
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == laMotNamnSel)
        laMotNamnSelDblClick();
    if (event->type() == QEvent::FocusOut) {
        if (watched == edGiltFr || watched == edGiltTill || watched == edCheckIn || watched == edCheckUt)
            dateExit(static_cast<QLineEdit*>(watched));
        else if (watched == edMotNamnSel && !recipientPickerHasFocus())
            CloseRecipientPicker();
        else if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && fieldArea->isAncestorOf(edit))
            entryExit(edit);
    }
    return QDialog::eventFilter(watched, event);
}

void TdlgEditNew::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (isVisible())
        ArrangeStandardFieldGrid();
}

void TdlgEditNew::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Once the window has its final size: the grid and the card follow it.
    QPointer<TdlgEditNew> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->ArrangeStandardFieldGrid();
        self->ZoomPreview();
    });
}

void TdlgEditNew::reject()
{
    if (PickerOpen() && (edMotNamnSel->hasFocus() || recipientPickerHasFocus())) {
        CloseRecipientPicker();
        ShowRecipientChoice();
        edMotNamnSel->setFocus();
        edMotNamnSel->selectAll();
        return;
    }
    QDialog::reject();
}

void TdlgEditNew::closeEvent(QCloseEvent* event)
{
    if (PickerOpen() && (edMotNamnSel->hasFocus() || recipientPickerHasFocus())) {
        event->ignore();
        CloseRecipientPicker();
        ShowRecipientChoice();
        edMotNamnSel->setFocus();
        edMotNamnSel->selectAll();
        return;
    }
    QDialog::closeEvent(event);
}

// --- OK ----------------------------------------------------------------------------------

bool TdlgEditNew::areaRulesAllowClose()
{
    if (!hooks().areasInUse() || cbArea->currentIndex() <= 0 || !cbArea->isEnabled())
        return true;
    if (!hooks().areaHasResponsible(cbArea->currentData().toInt()))
        return true;
    if (edGiltFr->text().isEmpty()) {
        InfoBox(QStringLiteral("För att skapa besök till detta område måste bokningsdatum anges."));
        return false;
    }
    if (!GetRecordValue(QStringLiteral("AreaApproveDate"), opening_).isEmpty()
        && edGiltFr->text() != GetRecordValue(QStringLiteral("GiltFrom"), opening_)
        && MsgBoxEx(QStringLiteral("Bokningsdatum har ändrats. Besöket kommer att ändras till \"Ej godkänt\"."),
               MB_OKCANCEL | MB_ICONINFORMATION, 0)
            != IDOK)
        return false;
    if (ckInNew->isVisibleTo(this) && ckInNew->isEnabled() && ckInNew->isChecked()) {
        ckInNew->setChecked(false);
        if (MsgBoxEx(QStringLiteral("Besöket är inte godkänt ännu, så det går inte att checka in."),
                MB_OKCANCEL | MB_ICONINFORMATION, 0)
            != IDOK)
            return false;
    }
    return true;
}

void TdlgEditNew::btAddMoreClick()
{
    done_ = false;
    BitBtn1Click();
}

void TdlgEditNew::BitBtn1Click()
{
    if (!EnsureDbAlive())
        return;
    // The confirm key in the recipient edit completes the recipient.
    if (edMotNamnSel->hasFocus() || (PickerOpen() && recipientPickerHasFocus())) {
        if (edMotNamnSel->hasFocus() && edMotNamnSel->text().isEmpty()) {
            laMotNamnSelDblClick();
            return;
        }
        if (!VisitDialogConfig().recipientSearchWhileTyping && edMotNamnSel->hasFocus() && !PickerOpen()) {
            recipientSearch();
            return;
        }
        if (PickerOpen()) {
            ConfirmRecipientPick();
            return;
        }
    }
    if (mode_ == NewVisitor && VisitDialogConfig().recipientRequired && edMotNamnSel->text().isEmpty()) {
        InfoBox(QStringLiteral("Besöksmottagare måste anges."));
        return;
    }
    if (properties_ && !properties_->checkRequiredFields(false))
        return;
    if (!datesAccepted())
        return;
    if (properties_ && (mode_ == NewVisitor || mode_ == ReturnVisit)) {
        const int ownRow = GetRecordInt(QStringLiteral("ID_Visit"), opening_, -1);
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
    int result = 1;
    if (mode_ == NewVisitor && VisitDialogConfig().personCheck) {
        const QString match = PersonMatchRecord();
        QString numbers;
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
    finishConfirmed(result);
    done(result == 6 ? 6 : QDialog::Accepted);
}

void TdlgEditNew::finishConfirmed(int modalResult)
{
    VisitDialogSettings& config = VisitDialogConfig();
    config.lastValidTo = edGiltTill->text();
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    QString record = ReadVisitForm(opening_);
    pending_ = PendingVisitWrites();
    const bool returnOfMatch = modalResult == 6;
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
        VisitStatusOf(edGiltFr->text(), edCheckIn->text(), edCheckUt->text()), record);
    if (hooks().areasInUse() && cbArea->isEnabled()) {
        AreaChoice choice;
        choice.areaId = cbArea->currentData().toInt();
        choice.areaName = hooks().areaName(choice.areaId);
        choice.hasResponsible = choice.areaId > 0 && hooks().areaHasResponsible(choice.areaId);
        choice.bookedFrom = edGiltFr->text();
        record = ApplyAreaChoice(record, opening_, choice);
    }
    result_ = record;

    pending_.personNotes = memoChanged_[0] || (returnOfMatch && !meBesAnt->toPlainText().isEmpty());
    pending_.personNotesText = memoText(meBesAnt);
    pending_.appendPersonNotes = returnOfMatch;
    pending_.visitNotes = memoChanged_[2] && HasAntIdVisit;
    pending_.visitNotesText = memoText(meVisitAnt);
    pending_.address = !config.noAddresses && addressList() != addressAtOpen_;
    pending_.addressFields = addressList();
    if (photoChanged_)
        pending_.photo = photo_;
    if (signatureChanged_)
        pending_.signature = signature_;
    pending_.attachmentsToCopy = attachmentsAdded_;
    pending_.attachmentsToDelete = returnOfMatch ? QStringList() : attachmentsDeleted_;
    pending_.card = hooks().accessControlActive() && GetRecordInt(QStringLiteral("ID_Visit"), opening_, -1) >= 0;
    pending_.cardNumber = edCardNo->text();
    pending_.cardPin = edCardPin->text();
    if (properties_ && mode_ != ChangeVisit)
        pending_.counters = properties_->counterUses();

    outcome_ = VisitDialogOutcome();
    outcome_.checkIn = ckInNew->isVisibleTo(this) && ckInNew->isChecked();
    outcome_.alertChecked = paAlert->isVisibleTo(this) && ckAlert->isChecked();
    outcome_.alertVisitor = paAlertVisitor->isVisibleTo(this) && ckAlertVisitor->isChecked();
    outcome_.skipRecipientAlert = paAlert->isVisibleTo(this) && !ckAlert->isChecked();
    outcome_.groupDone = done_;
    outcome_.returnVisitOfPerson = returnOfMatch;
}

// --- the entry routines --------------------------------------------------------------------

QString EditVisit(int mode, const QString& record, const QString& prefill)
{
    lastPending() = PendingVisitWrites();
    VisitDialogOutcome& outcome = lastOutcome();
    outcome.checkIn = false;
    outcome.alertVisitor = false;
    if (!EnsureNetworkAlive())
        return QString();
    TdlgEditNew dialog;
    dialog.setUp(mode, record, prefill);
    const int answer = dialog.exec();
    QString result;
    if (answer == QDialog::Accepted || answer == 6) {
        result = dialog.resultRecord();
        lastPending() = dialog.pendingWrites();
        outcome = dialog.outcome();
    }
    QString error;
    if (dialog.properties() && !dialog.properties()->close(&error) && !error.isEmpty())
        MsgBoxEx(QStringLiteral("Kunde inte spara egenskaper (\"Ändra\") (0 ") + error + QLatin1Char(')'),
            MB_OK | MB_ICONERROR, 0);
    VisitDialogConfig().lastWidth = dialog.width();
    VisitDialogConfig().lastHeight = dialog.height();
    return result;
}

QString EditVisitRecord(int mode, const QString& record)
{
    return EditVisit(mode, record, QString());
}

const VisitDialogOutcome& LastVisitDialogOutcome()
{
    return lastOutcome();
}

const PendingVisitWrites& PendingVisitDialogWrites()
{
    return lastPending();
}

bool CommitVisitDialogWrites(const QString& savedRow, QString* error)
{
    const PendingVisitWrites writes = lastPending();
    lastPending() = PendingVisitWrites();
    return CommitVisitWrites(writes, savedRow, error);
}

void DiscardVisitDialogWrites()
{
    lastPending() = PendingVisitWrites();
}
