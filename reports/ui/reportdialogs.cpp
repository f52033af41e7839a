#include "reports/ui/reportdialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "data/dialect.h"
#include "data/gridcolumns.h"
#include "data/rulelists.h"
#include "foundation/datetext.h"
#include "foundation/datetimevalue.h"
#include "foundation/filelists.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/text.h"
#include "foundation/ui/datepickers.h"
#include "layout/layoutfile.h"
#include "printing/listjob.h"
#include "printing/printeraccess.h"
#include "reports/layouttypes.h"
#include "reports/reportfiles.h"
#include "reports/ui/gridview.h"
#include "reports/ui/layoutlistdialogs.h"
#include "reports/ui/okcancelrow.h"

namespace {

const QString kNothing = QStringLiteral("{Ingenting}");
const QString kStandardLayout = QStringLiteral("Standard - (Rapport.vml)");
const QString kDefaultPrinter = QStringLiteral("(Standardskrivare)");
const QString kCreateFile = QStringLiteral("(Skapa fil)");

QStringList tabList(const QString& text) { return text.split(QLatin1Char('\t'), Qt::SkipEmptyParts); }

QString statusText(const QString& code)
{
    return code.isEmpty() ? QStringLiteral("Ej komplett") : StatusName(code);
}

// The millimetre ruler above the preview grid (4 pixels a millimetre).
class MmRuler : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return { 200, 18 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(palette().color(QPalette::WindowText));
        for (int mm = 0; mm * 4 < width(); ++mm) {
            const int x = mm * 4;
            const int h = mm % 10 == 0 ? 10 : (mm % 5 == 0 ? 6 : 3);
            p.drawLine(x, height() - h, x, height());
            if (mm % 10 == 0 && mm > 0)
                p.drawText(x + 2, 10, QString::number(mm / 10));
        }
    }
};

// The status column shows the status names.
class StatusModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        const QVariant v = DatasetModel::data(index, role);
        if (role == Qt::DisplayRole && dataset()) {
            const int field = fieldOfColumn(index.column());
            if (field >= 0 && dataset()->field(field).name.compare(QLatin1String("Status"), Qt::CaseInsensitive) == 0)
                return statusText(v.toString());
        }
        return v;
    }
};

QToolButton* toolButton(QToolBar* bar, const char* name, const QString& text, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addWidget(b);
    return b;
}

QIcon outputIcon(const QStyle* style, int kind)
{
    if (kind == 1)
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    if (kind == 0)
        return style->standardIcon(QStyle::SP_FileDialogContentsView);
    return QIcon();
}

QString reportsFolder(const ReportUiContext& c) { return ReportsFolderOf(c.settings); }

} // namespace

// --- small translations -----------------------------------------------------

QString OperatorText(const QString& op)
{
    for (const char* two : { "<>", ">=", "<=" }) {
        if (op.startsWith(QLatin1String(two)))
            return OperatorCaption(QLatin1String(two));
    }
    for (const char* one : { "=", ">", "<" }) {
        if (op.startsWith(QLatin1String(one)))
            return OperatorCaption(QLatin1String(one));
    }
    return op;
}

QString OperatorOfText(const QString& text) { return OperatorFromCaption(text); }

QString ReportLayoutFieldList(const QString& fieldCaptions)
{
    QStringList lines;
    const QStringList fields = ReportFieldNames(fieldCaptions);
    for (const QString& f : fields)
        lines << ReportFieldCaption(f, fieldCaptions) + QLatin1Char('=') + f;
    for (const char16_t* value : { u"Rapportnamn", u"Antal poster", u"Dagens datum", u"Dagens datum och tid" })
        lines << QString::fromUtf16(value) + QLatin1Char('=') + QString::fromUtf16(value);
    return lines.join(QLatin1Char('\n'));
}

// --- the rule editor -------------------------------------------------------

TdlgEditRule::TdlgEditRule(const QString& fieldCaptions, QWidget* parent)
    : CentredDialog(parent)
    , fieldCaptions_(fieldCaptions)
{
    setObjectName(QStringLiteral("dlgEditRule"));
    setWindowTitle(QStringLiteral("Ändra regel"));
    auto* grid = new QGridLayout(this);
    cbField = new QComboBox(this);
    cbField->setObjectName(QStringLiteral("cbField"));
    for (const QString& f : ReportFieldNames(fieldCaptions))
        cbField->addItem(ReportFieldCaption(f, fieldCaptions));
    cbCondition = new QComboBox(this);
    cbCondition->setObjectName(QStringLiteral("cbCondition"));
    cbCondition->setEditable(true);
    for (const QString& op : RuleOperatorList())
        cbCondition->addItem(OperatorCaption(op));
    nbValue = new QStackedWidget(this);
    nbValue->setObjectName(QStringLiteral("nbValue"));
    edValue = new QLineEdit;
    edValue->setObjectName(QStringLiteral("edValue"));
    cbStatus = new QComboBox;
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    const QStyle* st = style();
    cbStatus->addItem(st->standardIcon(QStyle::SP_FileDialogInfoView), QStringLiteral("Bokad"));
    cbStatus->addItem(st->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Incheckad"));
    cbStatus->addItem(st->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Utcheckad"));
    auto* datePage = new QWidget;
    auto* dateRow = new QHBoxLayout(datePage);
    dateRow->setContentsMargins(0, 0, 0, 0);
    edDate = new QLineEdit(datePage);
    edDate->setObjectName(QStringLiteral("edDate"));
    SpeedButton1 = new QToolButton(datePage);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    dateRow->addWidget(edDate);
    dateRow->addWidget(SpeedButton1);
    nbValue->addWidget(edValue);
    nbValue->addWidget(cbStatus);
    nbValue->addWidget(datePage);
    auto* pmDate = new QMenu(this);
    pmDate->setObjectName(QStringLiteral("pmDate"));
    for (const char16_t* token : { u"Dagens datum", u"Denna månad", u"Detta år" }) {
        const QString text = QString::fromUtf16(token);
        QAction* a = pmDate->addAction(text);
        a->setToolTip(QLatin1Char('{') + text + QLatin1Char('}'));
        connect(a, &QAction::triggered, this, [this, a] { edDate->setText(a->toolTip()); });
    }
    pmDate->addSeparator();
    connect(pmDate->addAction(QStringLiteral("Datum...")), &QAction::triggered, this, &TdlgEditRule::pickDate);
    SpeedButton1->setMenu(pmDate);
    SpeedButton1->setPopupMode(QToolButton::InstantPopup);

    grid->addWidget(new QLabel(QStringLiteral("Datafält"), this), 0, 0);
    grid->addWidget(cbField, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Villkor"), this), 1, 0);
    grid->addWidget(cbCondition, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Värde"), this), 2, 0);
    grid->addWidget(nbValue, 2, 1);
    QHBoxLayout* buttons = OkCancelButtons(this, &btOK, &btCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnMinimumWidth(1, 260);
    connect(btOK, &QPushButton::clicked, this, [this] {
        const QString op = OperatorOfText(cbCondition->currentText().trimmed());
        if (!IsRuleOperator(op)) {
            MsgBox(QStringLiteral("Villkoret \"%1\" kan inte användas. Välj ett villkor i listan.").arg(op),
                   MB_OK | MB_ICONWARNING);
            return;
        }
        accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbField, &QComboBox::currentIndexChanged, this, [this] { choosePage(); });
    setRule(QString(), QString(), QString());
}

int TdlgEditRule::choosePage()
{
    const QString field = CaptionToReportField(cbField->currentText(), fieldCaptions_);
    int page = 0;
    if (field.compare(QLatin1String("Status"), Qt::CaseInsensitive) == 0)
        page = 1;
    else if (IsReportDateField(field))
        page = 2;
    nbValue->setCurrentIndex(page);
    return page;
}

void TdlgEditRule::setRule(const QString& caption, const QString& op, const QString& value)
{
    cbStatus->setCurrentIndex(0);
    if (caption.isEmpty()) {
        setWindowTitle(QStringLiteral("Ny regel"));
        cbField->setCurrentIndex(cbField->count() ? 0 : -1);
        cbCondition->setCurrentIndex(0);
        edValue->clear();
        edDate->clear();
    } else {
        setWindowTitle(QStringLiteral("Ändra regel"));
        cbField->setCurrentIndex(cbField->findText(caption, Qt::MatchFixedString));
        int found = -1;
        for (int i = 0; i < cbCondition->count(); ++i) {
            if (OperatorOfText(cbCondition->itemText(i)).compare(op, Qt::CaseInsensitive) == 0)
                found = i;
        }
        cbCondition->setCurrentIndex(found);
        if (found < 0)
            cbCondition->setEditText(op);
        edValue->setText(value);
    }
    switch (choosePage()) {
    case 1: {
        const int i = cbStatus->findText(StatusName(value));
        cbStatus->setCurrentIndex(i < 0 ? 0 : i);
        edValue->clear();
        break;
    }
    case 2:
        edDate->setText(value);
        edValue->clear();
        break;
    default:
        break;
    }
}

QString TdlgEditRule::ruleText() const
{
    QString value;
    switch (nbValue->currentIndex()) {
    case 1:
        value = StatusCode(cbStatus->currentText());
        break;
    case 2:
        value = edDate->text();
        break;
    default:
        value = edValue->text();
    }
    value.remove(QLatin1Char('\t'));
    return cbField->currentText() + QLatin1Char('\t') + OperatorOfText(cbCondition->currentText().trimmed())
        + QLatin1Char('\t') + value;
}

void TdlgEditRule::pickDate()
{
    QString start = edDate->text();
    for (const char16_t* token : { u"{Dagens datum}", u"{Denna månad}", u"{Detta år}" }) {
        const QString t = QString::fromUtf16(token);
        if (start.startsWith(t, Qt::CaseInsensitive)) {
            const QString rest = start.mid(t.size()).trimmed();
            const int days = IsIntegerText(rest) ? rest.toInt() : 0;
            start = IsoDate(Clock::today() + days);
        }
    }
    const int picked = PickDateTime(NormalizeDateSeparators(start));
    if (picked == 1)
        edDate->setText(IsoDate(PickedDate()));
    else if (picked == 2)
        edDate->setText(IsoDateShortTime(PickedDateTime()));
}

QString EditRuleDialog(const QString& fieldCaptions, const QString& caption, const QString& op, const QString& value,
                       QWidget* parent)
{
    TdlgEditRule dialog(fieldCaptions, parent);
    dialog.setRule(caption, op, value);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.ruleText();
}

// --- the report editor -----------------------------------------------------

TdlgEditReport::TdlgEditReport(ReportUiContext& context, QWidget* parent)
    : CentredDialog(parent)
    , context_(context)
    , preview_(new Dataset(this))
    , model_(new StatusModel(this))
{
    setObjectName(QStringLiteral("dlgEditReport"));
    setWindowTitle(QStringLiteral("Ändra rapport"));
    resize(900, 640);
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    main->addLayout(top);

    // Which visits.
    auto* rulesBox = new QGroupBox(QStringLiteral("Vilka poster skall komma med i rapporten"), this);
    auto* rulesLayout = new QVBoxLayout(rulesBox);
    laRulesInfo = new QLabel(QStringLiteral("Ange med regelverktyget vad som skall komma med i rapporten."), rulesBox);
    laRulesInfo->setObjectName(QStringLiteral("laRulesInfo"));
    laRulesInfo->setWordWrap(true);
    auto* ruleBar = new QToolBar(rulesBox);
    btNew = toolButton(ruleBar, "btNew", QStringLiteral("Ny"), QStyle::SP_FileIcon);
    btEdit = toolButton(ruleBar, "btEdit", QStringLiteral("Ändra"), QStyle::SP_FileDialogDetailedView);
    btDelete = toolButton(ruleBar, "btDelete", QStringLiteral("Ta bort"), QStyle::SP_TrashIcon);
    lvRules = new QTreeWidget(rulesBox);
    lvRules->setObjectName(QStringLiteral("lvRules"));
    lvRules->setHeaderLabels({ QStringLiteral("Datafält"), QStringLiteral("Villkor"), QStringLiteral("Värde") });
    lvRules->setRootIsDecorated(false);
    lvRules->setMinimumHeight(90);
    rbRules = new QRadioButton(QStringLiteral("Enligt regler"), rulesBox);
    rbRules->setObjectName(QStringLiteral("rbRules"));
    rbRules->setChecked(true);
    rbCurrentDS = new QRadioButton(QStringLiteral("Lista"), rulesBox);
    rbCurrentDS->setObjectName(QStringLiteral("rbCurrentDS"));
    ckBesOld = new QCheckBox(QStringLiteral("Inkl. tidigare besök"), rulesBox);
    ckBesOld->setObjectName(QStringLiteral("ckBesOld"));
    auto* choice = new QHBoxLayout;
    choice->addWidget(rbRules);
    choice->addWidget(rbCurrentDS);
    choice->addWidget(ckBesOld);
    choice->addStretch();
    rulesLayout->addWidget(laRulesInfo);
    rulesLayout->addWidget(ruleBar);
    rulesLayout->addWidget(lvRules);
    rulesLayout->addLayout(choice);
    top->addWidget(rulesBox, 3);

    auto* side = new QVBoxLayout;
    top->addLayout(side, 2);
    auto* sortBox = new QGroupBox(QStringLiteral("Sortering"), this);
    auto* sortGrid = new QGridLayout(sortBox);
    cbSort1 = new QComboBox(sortBox);
    cbSort1->setObjectName(QStringLiteral("cbSort1"));
    cbSort2 = new QComboBox(sortBox);
    cbSort2->setObjectName(QStringLiteral("cbSort2"));
    sortGrid->addWidget(new QLabel(QStringLiteral("Sortera efter"), sortBox), 0, 0);
    sortGrid->addWidget(cbSort1, 0, 1);
    sortGrid->addWidget(new QLabel(QStringLiteral("Sedan efter"), sortBox), 1, 0);
    sortGrid->addWidget(cbSort2, 1, 1);
    side->addWidget(sortBox);
    auto* printBox = new QGroupBox(QStringLiteral("Utskrift"), this);
    auto* printGrid = new QGridLayout(printBox);
    cbPrinter = new QComboBox(printBox);
    cbPrinter->setObjectName(QStringLiteral("cbPrinter"));
    cbLayout = new QComboBox(printBox);
    cbLayout->setObjectName(QStringLiteral("cbLayout"));
    btEditLayout = new QPushButton(QStringLiteral("Editor"), printBox);
    btEditLayout->setObjectName(QStringLiteral("btEditLayout"));
    printGrid->addWidget(new QLabel(QStringLiteral("Skrivare"), printBox), 0, 0);
    printGrid->addWidget(cbPrinter, 0, 1, 1, 2);
    printGrid->addWidget(new QLabel(QStringLiteral("Layout"), printBox), 1, 0);
    printGrid->addWidget(cbLayout, 1, 1);
    printGrid->addWidget(btEditLayout, 1, 2);
    side->addWidget(printBox);
    auto* fieldsBox = new QGroupBox(QStringLiteral("Uppgifter"), this);
    auto* fieldsLayout = new QGridLayout(fieldsBox);
    fieldsLayout->addWidget(new QLabel(QStringLiteral("Ange vilka uppgifter som skall visas i rapporten."), fieldsBox),
                            0, 0, 1, 2);
    cklFields = new QListWidget(fieldsBox);
    cklFields->setObjectName(QStringLiteral("cklFields"));
    btUp = new QPushButton(QStringLiteral("Flytta upp"), fieldsBox);
    btUp->setObjectName(QStringLiteral("btUp"));
    btDown = new QPushButton(QStringLiteral("Flytta ned"), fieldsBox);
    btDown->setObjectName(QStringLiteral("btDown"));
    fieldsLayout->addWidget(cklFields, 1, 0, 3, 1);
    fieldsLayout->addWidget(btUp, 1, 1);
    fieldsLayout->addWidget(btDown, 2, 1);
    top->addWidget(fieldsBox, 2);

    auto* columnsBox = new QGroupBox(QStringLiteral("Kollumner"), this);
    auto* columnsLayout = new QVBoxLayout(columnsBox);
    auto* laColumnsInfo = new QLabel(
        QStringLiteral("Justera bredden genom att dra kollumnerna till rätt storlek med musen. Kollumner som inte "
                       "ryms till vänster om den röda linjen kommer inte med på utskriften."),
        columnsBox);
    laColumnsInfo->setObjectName(QStringLiteral("laColumnsInfo"));
    laColumnsInfo->setWordWrap(true);
    Linjalx1 = new MmRuler(columnsBox);
    Linjalx1->setObjectName(QStringLiteral("Linjalx1"));
    Linjalx1->setFixedHeight(18);
    DBGrid1 = MakeDatasetGrid(columnsBox, model_, "DBGrid1");
    model_->setDataset(preview_);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->horizontalHeader()->setSectionsMovable(true);
    paColPrintLine = new QFrame(DBGrid1->viewport());
    paColPrintLine->setObjectName(QStringLiteral("paColPrintLine"));
    paColPrintLine->setStyleSheet(QStringLiteral("background: red"));
    paColPrintLine->setFixedWidth(2);
    columnsLayout->addWidget(laColumnsInfo);
    columnsLayout->addWidget(Linjalx1);
    columnsLayout->addWidget(DBGrid1, 1);
    main->addWidget(columnsBox, 1);

    auto* bottom = new QHBoxLayout;
    ckButton = new QCheckBox(QStringLiteral("Visa rapport som knapp eller i lista"), this);
    ckButton->setObjectName(QStringLiteral("ckButton"));
    laStat = new QLabel(this);
    laStat->setObjectName(QStringLiteral("laStat"));
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    bottom->addWidget(ckButton);
    bottom->addWidget(laStat);
    bottom->addStretch();
    bottom->addWidget(btOK);
    bottom->addWidget(btCancel);
    main->addLayout(bottom);

    cbSort1->addItem(kNothing);
    for (const QString& f : ReportFieldNames(context_.state.fieldCaptions))
        cbSort1->addItem(ReportFieldCaption(f, context_.state.fieldCaptions));
    for (int i = 0; i < cbSort1->count(); ++i)
        cbSort2->addItem(cbSort1->itemText(i));
    const QStyle* st = style();
    cbPrinter->addItem(st->standardIcon(QStyle::SP_ComputerIcon), kDefaultPrinter);
    cbPrinter->addItem(st->standardIcon(QStyle::SP_DriveHDIcon), kCreateFile);
    for (const QString& printer : GetPrinterNames())
        cbPrinter->addItem(st->standardIcon(QStyle::SP_ComputerIcon), printer);

    connect(btOK, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(rbRules, &QRadioButton::toggled, this, [this] {
        updateRuleControls();
        RefreshPreview();
    });
    connect(ckBesOld, &QCheckBox::clicked, this, &TdlgEditReport::RefreshPreview);
    connect(cbSort1, &QComboBox::activated, this, &TdlgEditReport::RefreshPreview);
    connect(cbSort2, &QComboBox::activated, this, &TdlgEditReport::RefreshPreview);
    connect(lvRules, &QTreeWidget::itemSelectionChanged, this, &TdlgEditReport::updateRuleControls);
    connect(lvRules, &QTreeWidget::itemDoubleClicked, this, [this] { addOrEditRule(true); });
    connect(btNew, &QToolButton::clicked, this, [this] { addOrEditRule(false); });
    connect(btEdit, &QToolButton::clicked, this, [this] { addOrEditRule(true); });
    connect(btDelete, &QToolButton::clicked, this, &TdlgEditReport::deleteRule);
    connect(btUp, &QPushButton::clicked, this, [this] { moveField(-1); });
    connect(btDown, &QPushButton::clicked, this, [this] { moveField(1); });
    connect(cklFields, &QListWidget::itemChanged, this, &TdlgEditReport::fieldTicked);
    connect(cklFields, &QListWidget::currentRowChanged, this, [this](int row) {
        btUp->setEnabled(row > 0);
        btDown->setEnabled(row >= 0 && row < cklFields->count() - 1);
    });
    connect(cbLayout, &QComboBox::currentIndexChanged, this, &TdlgEditReport::layoutChanged);
    connect(btEditLayout, &QPushButton::clicked, this, &TdlgEditReport::editLayouts);
    connect(DBGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TdlgEditReport::UpdatePrintLine);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, &TdlgEditReport::UpdatePrintLine);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionMoved, this, &TdlgEditReport::UpdatePrintLine);
}

TdlgEditReport::~TdlgEditReport() { model_->setDataset(nullptr); }

void TdlgEditReport::load(const QString& name, const QString& newName)
{
    name_ = name;
    saveName_ = newName.isEmpty() ? name : newName;
    const QString captions = context_.state.fieldCaptions;
    const QString path = ReportFilePath(reportsFolder(context_), name);
    ReportDefinition report;
    QStringList reportFields;
    const bool exists = QFileInfo::exists(path);
    if (exists) {
        QString error;
        if (!ReadReportDefinition(path, report, &error))
            MsgBox(error, MB_OK | MB_ICONERROR);
        setWindowTitle(newName.isEmpty() ? windowTitle() + QStringLiteral(" - ") + name
                                         : QStringLiteral("Ny rapport - ") + newName);
        const QStringList sorts = tabList(report.sorting);
        for (int i = 0; i < 2; ++i) {
            QComboBox* combo = i == 0 ? cbSort1 : cbSort2;
            QString field = sorts.value(i);
            field.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            const int at = field.isEmpty() ? -1 : combo->findText(ReportFieldCaption(field, captions), Qt::MatchFixedString);
            combo->setCurrentIndex(at < 0 ? 0 : at);
        }
        QStringList dropped;
        for (const QString& f : tabList(report.fields)) {
            if (IsReportField(f, captions))
                reportFields << f;
            else
                dropped << f;
        }
        if (!dropped.isEmpty())
            InfoBox(QStringLiteral("Fälten %1 saknas bland tillgängliga fält och har tagist bort från rapporten.")
                        .arg(dropped.join(QStringLiteral(", "))));
    } else {
        setWindowTitle(QStringLiteral("Ny rapport - ") + saveName_);
        for (const QString& f : tabList(context_.state.defaultFields)) {
            if (IsReportField(f, captions))
                reportFields << f;
        }
        cbSort1->setCurrentIndex(0);
        cbSort2->setCurrentIndex(0);
    }
    columnWidths_ = report.columnWidths;
    fieldOrder_ = reportFields;
    for (const QString& f : ReportFieldNames(captions)) {
        if (!fieldOrder_.contains(f, Qt::CaseInsensitive))
            fieldOrder_ << f;
    }
    const bool allTicked = exists && report.fields.isEmpty();
    {
        const QSignalBlocker block(cklFields);
        cklFields->clear();
        for (const QString& f : fieldOrder_) {
            auto* item = new QListWidgetItem(ReportFieldCaption(f, captions), cklFields);
            item->setData(Qt::UserRole, f);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(allTicked || reportFields.contains(f, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
        }
    }
    ckBesOld->setChecked(report.includeOldVisits);
    lvRules->clear();
    for (const ReportRule& rule : ParseReportRules(report.rules)) {
        QString value = rule.value;
        value.replace(QLatin1String("+="), QLatin1String(";"));
        if (rule.field.compare(QLatin1String("Status"), Qt::CaseInsensitive) == 0)
            value = StatusName(value);
        auto* row = new QTreeWidgetItem(lvRules, { ReportFieldCaption(rule.field, captions), OperatorText(rule.op), value });
        row->setData(0, Qt::UserRole, rule.field);
    }
    {
        const QSignalBlocker block(rbRules);
        (report.currentDataset ? rbCurrentDS : rbRules)->setChecked(true);
    }
    if (!report.printOut.isEmpty()) {
        if (report.outputsToFile()) {
            cbPrinter->setCurrentIndex(1);
        } else {
            const int at = cbPrinter->findText(report.printerName(), Qt::MatchFixedString);
            cbPrinter->setCurrentIndex(report.printerName().isEmpty() || at < 2 ? 0 : at);
        }
    }
    ckButton->setChecked(tabList(context_.settings.buttons).contains(saveName_, Qt::CaseInsensitive));
    QString select = report.layout;
    if (select.isEmpty()) {
        const QDir folder(reportsFolder(context_));
        if (QFileInfo::exists(folder.filePath(saveName_ + QStringLiteral(".vml"))))
            select = saveName_ + QStringLiteral(".vml");
        else if (QFileInfo::exists(folder.filePath(saveName_ + QStringLiteral(".vme"))))
            select = saveName_ + QStringLiteral(".vme");
    }
    fillLayouts(select);
    layoutChanged();
    updateRuleControls();
    RefreshPreview();
}

void TdlgEditReport::fillLayouts(const QString& select)
{
    const QSignalBlocker block(cbLayout);
    cbLayout->clear();
    const QStyle* st = style();
    cbLayout->addItem(st->standardIcon(QStyle::SP_FileDialogListView), kStandardLayout);
    QStringList files;
    ListFileNamesTo(reportsFolder(context_), QStringLiteral("*.vml;*.vme"), files);
    for (const QString& f : files) {
        const QString name = QFileInfo(f).fileName();
        if (name.compare(QLatin1String("Rapport.vml"), Qt::CaseInsensitive) != 0)
            cbLayout->addItem(st->standardIcon(LayoutTypeIndex(name) == 4 ? QStyle::SP_FileDialogDetailedView
                                                                          : QStyle::SP_FileDialogListView),
                              name);
    }
    int at = 0;
    if (!select.isEmpty() && select.compare(QLatin1String("Standard"), Qt::CaseInsensitive) != 0)
        at = qMax(0, cbLayout->findText(select, Qt::MatchFixedString));
    cbLayout->setCurrentIndex(at);
}

void TdlgEditReport::layoutChanged()
{
    const QString file = cbLayout->currentIndex() <= 0 ? QStringLiteral("Rapport.vml") : cbLayout->currentText();
    QString path = QDir(reportsFolder(context_)).filePath(file);
    if (!QFileInfo::exists(path)) {
        path.clear();
        for (const char* fallback : { "SYS/Rapport.vml", "Rapporter/Rapport.vml" }) {
            if (QFileInfo::exists(QDir(AppFolder()).filePath(QLatin1String(fallback)))) {
                path = QDir(AppFolder()).filePath(QLatin1String(fallback));
                break;
            }
        }
    }
    printWidth_ = 9999;
    if (!path.isEmpty() && QFileInfo(path).suffix().compare(QLatin1String("vml"), Qt::CaseInsensitive) == 0) {
        Layout layout;
        if (ReadLayoutFile(path, &layout, nullptr, nullptr)) {
            const LayoutLine table = FindListObjectLine(layout);
            QString wid = table.value(QStringLiteral("wid"));
            wid.replace(QLatin1Char(','), QLatin1Char('.'));
            if (!table.isEmpty()) {
                const int width = qRound(wid.toDouble() * 4);
                printWidth_ = width == 0 ? 720 : width;
            }
        }
    }
    paColPrintLine->setVisible(printWidth_ != 9999);
    UpdatePrintLine();
}

void TdlgEditReport::UpdatePrintLine()
{
    QHeaderView* header = DBGrid1->horizontalHeader();
    const int scrolled = header->offset();
    Linjalx1->setContentsMargins(0, 0, 0, 0);
    Linjalx1->move(DBGrid1->x() + DBGrid1->verticalHeader()->width() - scrolled, Linjalx1->y());
    paColPrintLine->setGeometry(printWidth_ - scrolled, 0, 2, DBGrid1->viewport()->height());
    paColPrintLine->raise();
    int total = 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        total += header->sectionSize(logical) + 1;
        model_->setHeaderData(logical, Qt::Horizontal,
                              total >= printWidth_ ? palette().color(QPalette::Dark) : QVariant(), Qt::BackgroundRole);
    }
}

void TdlgEditReport::updateRuleControls()
{
    const bool rules = rbRules->isChecked();
    const bool selected = rules && lvRules->currentItem() && lvRules->currentItem()->isSelected();
    laRulesInfo->setEnabled(rules);
    btNew->setEnabled(rules);
    lvRules->setEnabled(rules);
    btEdit->setEnabled(selected);
    btDelete->setEnabled(selected);
    ckBesOld->setEnabled(rules);
}

QString TdlgEditReport::rulesOfRows() const
{
    QStringList items;
    const QString captions = context_.state.fieldCaptions;
    for (int i = 0; i < lvRules->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lvRules->topLevelItem(i);
        QString field = CaptionToReportField(row->text(0), captions);
        if (field.isEmpty())
            field = row->data(0, Qt::UserRole).toString();
        QString value = row->text(2);
        value.replace(QLatin1Char(';'), QLatin1String("+="));
        if (field.compare(QLatin1String("Status"), Qt::CaseInsensitive) == 0)
            value = StatusCode(value);
        items << ReportRuleItem({ field, OperatorOfText(row->text(1)), value });
    }
    return items.join(QLatin1Char('\t'));
}

void TdlgEditReport::addOrEditRule(bool edit)
{
    QTreeWidgetItem* row = edit ? lvRules->currentItem() : nullptr;
    if (edit && !row)
        return;
    const QString captions = context_.state.fieldCaptions;
    QString value = row ? row->text(2) : QString();
    if (row && CaptionToReportField(row->text(0), captions).compare(QLatin1String("Status"), Qt::CaseInsensitive) == 0)
        value = StatusCode(value);
    const QString rule = EditRuleDialog(captions, row ? row->text(0) : QString(),
                                        row ? OperatorOfText(row->text(1)) : QString(), value, this);
    if (rule.isEmpty())
        return;
    const QStringList parts = rule.split(QLatin1Char('\t'));
    QString shown = parts.value(2);
    const QString field = CaptionToReportField(parts.value(0), captions);
    if (field.compare(QLatin1String("Status"), Qt::CaseInsensitive) == 0)
        shown = StatusName(shown);
    if (!row)
        row = new QTreeWidgetItem(lvRules);
    row->setText(0, parts.value(0));
    row->setText(1, OperatorText(parts.value(1)));
    row->setText(2, shown);
    row->setData(0, Qt::UserRole, field);
    lvRules->setCurrentItem(row);
    RefreshPreview();
}

void TdlgEditReport::deleteRule()
{
    QTreeWidgetItem* row = lvRules->currentItem();
    if (!row || MsgBox(QStringLiteral("Är du säker på att du vill ta bort denna regel?"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    delete row;
    updateRuleControls();
    RefreshPreview();
}

void TdlgEditReport::applyColumns()
{
    for (int c = 0; c < model_->columnCount(); ++c) {
        const int field = model_->fieldOfColumn(c);
        if (field < 0)
            continue;
        const QString name = preview_->field(field).name;
        preview_->setDisplayLabel(field, ReportFieldCaption(name, context_.state.fieldCaptions));
        const int width = ReportColumnWidth(name, columnWidths_, context_.state.gridWidths);
        model_->setColumnWidth(c, width);
        DBGrid1->setColumnWidth(c, width);
    }
}

QString TdlgEditReport::reportFieldName(const QString& datasetName) const
{
    for (const QString& f : fieldOrder_) {
        if (f.compare(datasetName, Qt::CaseInsensitive) == 0)
            return f;
    }
    return datasetName;
}

void TdlgEditReport::fieldTicked()
{
    for (int i = 0; i < cklFields->count(); ++i) {
        const QListWidgetItem* item = cklFields->item(i);
        const int field = preview_->fieldIndex(item->data(Qt::UserRole).toString());
        if (field >= 0)
            preview_->setFieldVisible(field, item->checkState() == Qt::Checked);
    }
    applyColumns();
    UpdatePrintLine();
}

void TdlgEditReport::moveField(int by)
{
    const int row = cklFields->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= cklFields->count())
        return;
    {
        const QSignalBlocker block(cklFields);
        QListWidgetItem* item = cklFields->takeItem(row);
        cklFields->insertItem(to, item);
        cklFields->setCurrentRow(to);
    }
    fieldOrder_.move(row, to);
    const int from = preview_->fieldIndex(fieldOrder_.at(to));
    if (from >= 0)
        preview_->moveField(from, qMin(to, preview_->fieldCount() - 1));
    btUp->setEnabled(to > 0);
    btDown->setEnabled(to < cklFields->count() - 1);
    UpdatePrintLine();
}

void TdlgEditReport::RefreshPreview()
{
    QStringList fields;
    QStringList order;
    for (int i = 0; i < cklFields->count(); ++i) {
        const QString f = cklFields->item(i)->data(Qt::UserRole).toString();
        order << f;
        if (cklFields->item(i)->checkState() == Qt::Checked)
            fields << f;
    }
    ReportQuerySpec spec;
    spec.fields = fields.isEmpty() ? order : fields;
    spec.fieldOrder = order;
    const QDate today = context_.run.today.isValid() ? context_.run.today : Clock::currentDateTime().date();
    spec.condition = ReportRulesToSql(rulesOfRows(), context_.state.fieldCaptions, Dialect::of(context_.state.db), today);
    spec.useCurrentList = rbCurrentDS->isChecked();
    spec.includeOldVisits = ckBesOld->isEnabled() && ckBesOld->isChecked();
    spec.sorting = definition().sorting;
    QString error;
    if (!OpenReportQuery(*preview_, context_.state, spec, &error))
        MsgBox(QStringLiteral("Error in report.") + (error.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + error),
               MB_OK | MB_ICONERROR);
    applyColumns();
    const int count = preview_->isActive() ? preview_->totalRowCount() : 0;
    laStat->setText((count == 1 ? QStringLiteral("%1 post") : QStringLiteral("%1 poster")).arg(qMax(0, count)));
    UpdatePrintLine();
}

ReportDefinition TdlgEditReport::definition() const
{
    ReportDefinition r;
    const QString captions = context_.state.fieldCaptions;
    QStringList fields;
    for (int i = 0; i < cklFields->count(); ++i) {
        if (cklFields->item(i)->checkState() == Qt::Checked)
            fields << cklFields->item(i)->data(Qt::UserRole).toString();
    }
    r.fields = fields.join(QLatin1Char('\t'));
    QStringList sorts;
    for (const QComboBox* combo : { cbSort1, cbSort2 }) {
        if (combo->currentIndex() > 0)
            sorts << QLatin1Char('[') + CaptionToReportField(combo->currentText(), captions) + QLatin1Char(']');
    }
    r.sorting = sorts.join(QLatin1Char('\t'));
    r.rules = rulesOfRows();
    QStringList widths;
    for (int c = 0; c < model_->columnCount(); ++c) {
        const int field = model_->fieldOfColumn(c);
        if (field < 0)
            continue;
        const QString name = reportFieldName(preview_->field(field).name);
        const QString shown = QString::number(DBGrid1->columnWidth(c));
        if (shown != QString::number(ReportColumnWidth(name, QString(), context_.state.gridWidths)))
            widths << name + QLatin1Char('=') + shown;
    }
    r.columnWidths = widths.join(QLatin1Char('\t'));
    r.includeOldVisits = ckBesOld->isChecked();
    if (cbPrinter->currentIndex() == 1)
        r.printOut = QStringLiteral("Method=File");
    else if (cbPrinter->currentIndex() <= 0)
        r.printOut = QStringLiteral("Method=Printer");
    else
        r.printOut = QStringLiteral("Method=Printer\tPrinter=") + cbPrinter->currentText();
    r.layout = cbLayout->currentIndex() <= 0 ? QStringLiteral("Standard") : cbLayout->currentText();
    r.currentDataset = rbCurrentDS->isChecked();
    return r;
}

bool TdlgEditReport::save()
{
    const ReportDefinition report = definition();
    QString error;
    const QString path = ReportFilePath(reportsFolder(context_), saveName_);
    if (!WriteReportDefinition(path, report, &error)) {
        MsgBox(error, MB_OK | MB_ICONERROR);
        return false;
    }
    QStringList buttons = tabList(context_.settings.buttons);
    buttons.removeIf([this](const QString& b) { return b.compare(saveName_, Qt::CaseInsensitive) == 0; });
    if (ckButton->isChecked())
        buttons << saveName_;
    buttons.sort();
    buttons.removeIf([this](const QString& b) {
        return b.trimmed().isEmpty() || !QFileInfo::exists(ReportFilePath(reportsFolder(context_), b));
    });
    context_.settings.buttons = buttons.join(QLatin1Char('\t'));
    outputsToFile_ = report.outputsToFile();
    return true;
}

void TdlgEditReport::editLayouts()
{
    const QDir folder(reportsFolder(context_));
    QStringList existing;
    ListFileNamesTo(folder.path(), QStringLiteral("*.vml;*.vme"), existing);
    if (existing.isEmpty()) {
        QDir().mkpath(folder.path());
        for (const char* source : { "SYS/Rapport.vml", "Rapporter/Rapport.vml" }) {
            const QString from = QDir(AppFolder()).filePath(QLatin1String(source));
            if (QFileInfo::exists(from)) {
                QFile::copy(from, folder.filePath(QStringLiteral("Rapport.vml")));
                break;
            }
        }
    }
    const QString selected = cbLayout->currentIndex() <= 0 ? QStringLiteral("Rapport.vml") : cbLayout->currentText();
    QString created;
    if (ManageLayoutsSimple(folder.path(), selected, ReportLayoutFieldList(context_.state.fieldCaptions),
                            QStringLiteral("vml;vme"), context_.editLayout, &created, this)) {
        fillLayouts(created.isEmpty() ? selected : created);
        layoutChanged();
    }
}

int EditReportDialog(ReportUiContext& context, const QString& name, const QString& newName, QWidget* parent)
{
    TdlgEditReport dialog(context, parent);
    dialog.load(name, newName);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return dialog.result();
}

// --- the report list -------------------------------------------------------

TdlgReport::TdlgReport(ReportUiContext& context, QWidget* parent)
    : CentredDialog(parent)
    , context_(context)
{
    setObjectName(QStringLiteral("dlgReport"));
    setWindowTitle(QStringLiteral("Rapporter"));
    resize(420, 420);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    btNew = toolButton(bar, "btNew", QStringLiteral("Ny"), QStyle::SP_FileIcon);
    btEdit = toolButton(bar, "btEdit", QStringLiteral("Ändra"), QStyle::SP_FileDialogDetailedView);
    btCopy = toolButton(bar, "btCopy", QStringLiteral("Kopiera"), QStyle::SP_FileLinkIcon);
    btDelete = toolButton(bar, "btDelete", QStringLiteral("Ta bort"), QStyle::SP_TrashIcon);
    bar->addSeparator();
    btPrintReport = toolButton(bar, "btPrintReport", QStringLiteral("Rapport"), QStyle::SP_FileDialogContentsView);
    lvReports = new QTreeWidget(this);
    lvReports->setObjectName(QStringLiteral("lvReports"));
    lvReports->setHeaderLabels({ QStringLiteral("Rapport") });
    lvReports->setRootIsDecorated(false);
    lvReports->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    lvReports->setContextMenuPolicy(Qt::CustomContextMenu);
    btClose = new QPushButton(QStringLiteral("Stäng"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    layout->addWidget(bar);
    layout->addWidget(lvReports, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btClose);
    layout->addLayout(bottom);
    auto* menu = new QMenu(this);
    QAction* rename = menu->addAction(QStringLiteral("Byt namn"));
    rename->setObjectName(QStringLiteral("Bytnamn1"));
    connect(rename, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem* item = lvReports->currentItem())
            lvReports->editItem(item, 0);
    });
    connect(lvReports, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(lvReports->viewport()->mapToGlobal(at)); });
    connect(btNew, &QToolButton::clicked, this, &TdlgReport::newReport);
    connect(btEdit, &QToolButton::clicked, this, &TdlgReport::editReport);
    connect(lvReports, &QTreeWidget::itemDoubleClicked, this, &TdlgReport::editReport);
    connect(btCopy, &QToolButton::clicked, this, &TdlgReport::copyReport);
    connect(btDelete, &QToolButton::clicked, this, &TdlgReport::deleteReport);
    connect(btPrintReport, &QToolButton::clicked, this, &TdlgReport::runReport);
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(lvReports, &QTreeWidget::itemSelectionChanged, this, &TdlgReport::updateButtons);
    connect(lvReports, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (renaming_)
            return;
        const QString oldName = item->data(0, Qt::UserRole).toString();
        const QString newName = item->text(0).trimmed();
        renaming_ = true;
        if (newName != oldName && !renameReport(oldName, newName))
            item->setText(0, oldName);
        else
            item->setData(0, Qt::UserRole, newName);
        renaming_ = false;
    });
}

void TdlgReport::fill()
{
    renaming_ = true;
    lvReports->clear();
    QStringList names;
    ListFileNamesTo(reportsFolder(context_), QStringLiteral("*.rep"), names);
    QStringList bases;
    for (const QString& n : names)
        bases << QFileInfo(n).completeBaseName();
    bases.sort();
    for (const QString& name : bases) {
        auto* item = new QTreeWidgetItem(lvReports, { name });
        item->setData(0, Qt::UserRole, name);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setIcon(0, outputIcon(style(), ReportOutputIcon(ReportFilePath(reportsFolder(context_), name))));
        if (name.compare(context_.settings.lastReport, Qt::CaseInsensitive) == 0)
            lvReports->setCurrentItem(item);
    }
    renaming_ = false;
    updateButtons();
}

QString TdlgReport::selectedName() const
{
    const QTreeWidgetItem* item = lvReports->currentItem();
    return item && item->isSelected() ? item->data(0, Qt::UserRole).toString() : QString();
}

void TdlgReport::updateButtons()
{
    const bool selected = !selectedName().isEmpty();
    btEdit->setEnabled(selected);
    btCopy->setEnabled(selected);
    btDelete->setEnabled(selected);
    btPrintReport->setEnabled(selected);
    if (selected)
        btPrintReport->setIcon(lvReports->currentItem()->icon(0).isNull() ? style()->standardIcon(QStyle::SP_FileDialogContentsView)
                                                                         : lvReports->currentItem()->icon(0));
}

QString TdlgReport::askName(const QString& caption, const QString& start)
{
    QString text = start;
    for (;;) {
        text = AskString(caption, QStringLiteral("Namn"), text);
        if (text == kAskStringCancelled || text.trimmed().isEmpty())
            return QString();
        text = text.trimmed();
        if (const QString why = PlainFileNameError(text); !why.isEmpty()) {
            MsgBox(why, MB_OK | MB_ICONWARNING);
            continue;
        }
        if (QFileInfo::exists(ReportFilePath(reportsFolder(context_), text))) {
            InfoBox(QStringLiteral("Det finns redan en rapport med detta namn. Ange ett annat namn."));
            continue;
        }
        return text;
    }
}

void TdlgReport::makeReport(const QString& caption, const QString& source)
{
    const QString name = askName(caption, QString());
    if (name.isEmpty())
        return;
    if (EditReportDialog(context_, source.isEmpty() ? name : source, source.isEmpty() ? QString() : name, this) == -1)
        return;
    changed = true;
    context_.settings.lastReport = name;
    fill();
}

void TdlgReport::newReport() { makeReport(QStringLiteral("Ny rapport"), QString()); }

void TdlgReport::editReport()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    const int result = EditReportDialog(context_, name, QString(), this);
    if (result == -1)
        return;
    changed = true;
    lvReports->currentItem()->setIcon(0, outputIcon(style(), result));
    updateButtons();
}

void TdlgReport::copyReport()
{
    if (const QString source = selectedName(); !source.isEmpty())
        makeReport(QStringLiteral("Kopiera rapport"), source);
}

void TdlgReport::deleteReport()
{
    const QString name = selectedName();
    if (name.isEmpty()
        || MsgBox(QStringLiteral("Är du säker på att du vill ta bort denna rapport?"), MB_YESNO | MB_ICONQUESTION)
            != IDYES)
        return;
    if (!QFile::remove(ReportFilePath(reportsFolder(context_), name))) {
        MsgBox(QStringLiteral("Rapporten %1 kunde inte tas bort.").arg(name), MB_OK | MB_ICONERROR);
        return;
    }
    changed = true;
    delete lvReports->currentItem();
    if (QTreeWidgetItem* item = lvReports->currentItem())
        item->setSelected(true);
    updateButtons();
}

bool TdlgReport::renameReport(const QString& oldName, const QString& newName)
{
    if (const QString why = PlainFileNameError(newName); !why.isEmpty()) {
        MsgBox(why, MB_OK | MB_ICONWARNING);
        return false;
    }
    const QString folder = reportsFolder(context_);
    const bool sameFile = oldName.compare(newName, Qt::CaseInsensitive) == 0;
    if (!sameFile && QFileInfo::exists(ReportFilePath(folder, newName))) {
        InfoBox(QStringLiteral("Det finns redan en rapport med namnet %1.").arg(newName));
        return false;
    }
    if (!QFile::rename(ReportFilePath(folder, oldName), ReportFilePath(folder, newName))) {
        InfoBox(QStringLiteral("Det gick inte att byta rapportens namn till %1.").arg(newName));
        return false;
    }
    QStringList buttons = tabList(context_.settings.buttons);
    for (QString& b : buttons) {
        if (b.compare(oldName, Qt::CaseInsensitive) == 0)
            b = newName;
    }
    context_.settings.buttons = buttons.join(QLatin1Char('\t'));
    changed = true;
    return true;
}

void TdlgReport::runReport()
{
    const QString name = selectedName();
    if (!name.isEmpty())
        RunReport(context_, name);
}

bool ShowReports(ReportUiContext& context, QWidget* parent)
{
    TdlgReport dialog(context, parent);
    dialog.fill();
    dialog.exec();
    if (const QString name = dialog.selectedName(); !name.isEmpty())
        context.settings.lastReport = name;
    return dialog.changed;
}

ReportRunDefaults& ReportRunDefaultHooks()
{
    static ReportRunDefaults defaults;
    return defaults;
}

bool RunReport(ReportUiContext& context, const QString& name)
{
    ReportRunHooks hooks = context.run;
    const ReportRunDefaults& defaults = ReportRunDefaultHooks();
    if (defaults.printOutput > 0)
        hooks.printOutput = defaults.printOutput;
    if (!hooks.askFileName)
        hooks.askFileName = defaults.askFileName;
    if (!hooks.askFileName) {
        hooks.askFileName = [](const QString& folder, const QString& proposed) {
            return QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), proposed,
                                                QStringLiteral("Textfil (*.txt);;Excel-arbetsbok (*.xlsx *.xls)"));
        };
    }
    return ExecuteReport(name, context.settings, context.state, hooks);
}
