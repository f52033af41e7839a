/*
 * Holds the dialogs for making, editing, listing and running reports. TdlgReport lists the report
 * files and opens TdlgEditReport, which loads one definition into its controls, shows it in a live
 * preview and writes it back; that dialog in turn opens TdlgEditRule for a single rule. Rules,
 * fields and sort orders travel as tab-separated text holding field names and status codes, while
 * the controls show captions and status names, so both directions of the translation must match.
 * The dialogs share a ReportUiContext, whose settings they change in place. RunReport combines the
 * context's run hooks with program-wide defaults before it executes a report.
 */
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

// These texts label the fixed first entries of the combo boxes. The code that reads the boxes goes
// by index, so the entries must keep their places.
const QString kNothing = QStringLiteral("{Ingenting}");
const QString kStandardLayout = QStringLiteral("Standard - (Rapport.vml)");
const QString kDefaultPrinter = QStringLiteral("(Standardskrivare)");
const QString kCreateFile = QStringLiteral("(Skapa fil)");

// Empty parts are skipped, so empty text gives an empty list and a trailing tab adds no entry.
QStringList tabList(const QString& text) { return text.split(QLatin1Char('\t'), Qt::SkipEmptyParts); }

// A visit without a status code gets a text of its own instead of being looked up.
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
    // Draws a tick per millimetre, 10 pixels high at whole centimetres, 6 at halves and 3 between.
    // The tick for 20 mm stands at x = 80 and its label "2" at x = 82. Zero gets a tick but no
    // label.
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
    // Only the displayed text is translated; other roles pass through unchanged. The column is
    // first turned into a dataset field with fieldOfColumn, because the columns need not follow
    // the numbering of the fields.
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

// The object name is set as well as the text, so a button can be found by name whatever its
// caption. The bar becomes its parent and owns it.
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

// The kind comes from ReportOutputIcon or from the result of EditReportDialog. A kind other than 0
// and 1 gives a null icon, which updateButtons replaces with a standard one on the print button.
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
    // The two-character operators are tried first, since ">=" also starts with ">" and would
    // otherwise be taken for it.
    for (const char* two : { "<>", ">=", "<=" }) {
        if (op.startsWith(QLatin1String(two)))
            return OperatorCaption(QLatin1String(two));
    }
    for (const char* one : { "=", ">", "<" }) {
        if (op.startsWith(QLatin1String(one)))
            return OperatorCaption(QLatin1String(one));
    }
    // Text that starts with none of the symbols, such as an operator written as a word, is
    // returned as it came.
    return op;
}

QString OperatorOfText(const QString& text) { return OperatorFromCaption(text); }

// Gives the layout editor one "caption=name" line per report field. The four values that are not
// fields stand for themselves, as in "Rapportnamn=Rapportnamn".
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
    ui_.cbField = new QComboBox(this);
    ui_.cbField->setObjectName(QStringLiteral("cbField"));
    for (const QString& f : ReportFieldNames(fieldCaptions))
        ui_.cbField->addItem(ReportFieldCaption(f, fieldCaptions));
    ui_.cbCondition = new QComboBox(this);
    ui_.cbCondition->setObjectName(QStringLiteral("cbCondition"));
    // The box is editable, so it can hold text that is no operator, typed by the user or put there
    // by setRule. That is why the OK handler tests it.
    ui_.cbCondition->setEditable(true);
    for (const QString& op : RuleOperatorList())
        ui_.cbCondition->addItem(OperatorCaption(op));
    ui_.nbValue = new QStackedWidget(this);
    ui_.nbValue->setObjectName(QStringLiteral("nbValue"));
    ui_.edValue = new QLineEdit;
    ui_.edValue->setObjectName(QStringLiteral("edValue"));
    ui_.cbStatus = new QComboBox;
    ui_.cbStatus->setObjectName(QStringLiteral("cbStatus"));
    const QStyle* st = style();
    ui_.cbStatus->addItem(st->standardIcon(QStyle::SP_FileDialogInfoView), QStringLiteral("Bokad"));
    ui_.cbStatus->addItem(st->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Incheckad"));
    ui_.cbStatus->addItem(st->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Utcheckad"));
    auto* datePage = new QWidget;
    auto* dateRow = new QHBoxLayout(datePage);
    dateRow->setContentsMargins(0, 0, 0, 0);
    ui_.edDate = new QLineEdit(datePage);
    ui_.edDate->setObjectName(QStringLiteral("edDate"));
    ui_.SpeedButton1 = new QToolButton(datePage);
    ui_.SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    ui_.SpeedButton1->setText(QStringLiteral("..."));
    dateRow->addWidget(ui_.edDate);
    dateRow->addWidget(ui_.SpeedButton1);
    // The order of the pages is fixed: 0 free text, 1 status, 2 date. choosePage, setRule and
    // ruleText use these numbers. Adding a page to the stack also gives it an owner, which is why
    // edValue and cbStatus were made without a parent.
    ui_.nbValue->addWidget(ui_.edValue);
    ui_.nbValue->addWidget(ui_.cbStatus);
    ui_.nbValue->addWidget(datePage);
    auto* pmDate = new QMenu(this);
    pmDate->setObjectName(QStringLiteral("pmDate"));
    for (const char16_t* token : { u"Dagens datum", u"Denna månad", u"Detta år" }) {
        const QString text = QString::fromUtf16(token);
        QAction* a = pmDate->addAction(text);
        // The menu shows the bare text while the tooltip holds the form with braces, and the
        // tooltip is what goes into the date field: "Dagens datum" puts in "{Dagens datum}".
        a->setToolTip(QLatin1Char('{') + text + QLatin1Char('}'));
        connect(a, &QAction::triggered, this, [this, a] { ui_.edDate->setText(a->toolTip()); });
    }
    pmDate->addSeparator();
    connect(pmDate->addAction(QStringLiteral("Datum...")), &QAction::triggered, this, &TdlgEditRule::pickDate);
    ui_.SpeedButton1->setMenu(pmDate);
    ui_.SpeedButton1->setPopupMode(QToolButton::InstantPopup);

    grid->addWidget(new QLabel(QStringLiteral("Datafält"), this), 0, 0);
    grid->addWidget(ui_.cbField, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Villkor"), this), 1, 0);
    grid->addWidget(ui_.cbCondition, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Värde"), this), 2, 0);
    grid->addWidget(ui_.nbValue, 2, 1);
    QHBoxLayout* buttons = OkCancelButtons(this, &ui_.btOK, &ui_.btCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnMinimumWidth(1, 260);
    // The caption is turned back into an operator before the test. If it is not usable the dialog
    // stays open with the input intact, so ruleText is read only after an operator that passed.
    connect(ui_.btOK, &QPushButton::clicked, this, [this] {
        const QString op = OperatorOfText(ui_.cbCondition->currentText().trimmed());
        if (!IsRuleOperator(op)) {
            MsgBox(QStringLiteral("Villkoret \"%1\" kan inte användas. Välj ett villkor i listan.").arg(op),
                   MB_OK | MB_ICONWARNING);
            return;
        }
        accept();
    });
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_.cbField, &QComboBox::currentIndexChanged, this, [this] { choosePage(); });
    // Puts the dialog in the state of a new rule, so it is usable even if the caller sets nothing.
    setRule(QString(), QString(), QString());
}

// Shows the value page that fits the chosen field and returns its number, which setRule uses to
// place the value.
int TdlgEditRule::choosePage()
{
    const QString field = CaptionToReportField(ui_.cbField->currentText(), fieldCaptions_);
    int page = 0;
    if (field.compare(QLatin1String("Status"), Qt::CaseInsensitive) == 0)
        page = 1;
    else if (IsReportDateField(field))
        page = 2;
    ui_.nbValue->setCurrentIndex(page);
    return page;
}

// An empty caption means a new rule. Otherwise the caption is that of the field, the operator is
// in its stored form, and the value is a status code when the field is Status.
void TdlgEditRule::setRule(const QString& caption, const QString& op, const QString& value)
{
    ui_.cbStatus->setCurrentIndex(0);
    if (caption.isEmpty()) {
        setWindowTitle(QStringLiteral("Ny regel"));
        ui_.cbField->setCurrentIndex(ui_.cbField->count() ? 0 : -1);
        ui_.cbCondition->setCurrentIndex(0);
        ui_.edValue->clear();
        ui_.edDate->clear();
    } else {
        setWindowTitle(QStringLiteral("Ändra regel"));
        // The match ignores case. A caption that is not in the list gives -1 and leaves no field
        // chosen.
        ui_.cbField->setCurrentIndex(ui_.cbField->findText(caption, Qt::MatchFixedString));
        int found = -1;
        for (int i = 0; i < ui_.cbCondition->count(); ++i) {
            // The list holds captions, so each is translated back before it is compared with the
            // stored operator.
            if (OperatorOfText(ui_.cbCondition->itemText(i)).compare(op, Qt::CaseInsensitive) == 0)
                found = i;
        }
        ui_.cbCondition->setCurrentIndex(found);
        // An operator outside the list is shown as it is, so the user can see it and pick another;
        // the OK handler decides whether it may stay.
        if (found < 0)
            ui_.cbCondition->setEditText(op);
        ui_.edValue->setText(value);
    }
    // Called directly because the combo box signals only when its index changes, and the new rule
    // may have the same field as the last one. The value was put in the text field above and is
    // moved here if another page is shown.
    switch (choosePage()) {
    case 1: {
        const int i = ui_.cbStatus->findText(StatusName(value));
        // A code whose name is not in the box falls back to the first entry.
        ui_.cbStatus->setCurrentIndex(i < 0 ? 0 : i);
        ui_.edValue->clear();
        break;
    }
    case 2:
        ui_.edDate->setText(value);
        ui_.edValue->clear();
        break;
    default:
        break;
    }
}

// Returns "caption\toperator\tvalue", with the value taken from the visible page and a status
// given as its code. addOrEditRule splits the text at the tabs again.
QString TdlgEditRule::ruleText() const
{
    QString value;
    switch (ui_.nbValue->currentIndex()) {
    case 1:
        value = StatusCode(ui_.cbStatus->currentText());
        break;
    case 2:
        value = ui_.edDate->text();
        break;
    default:
        value = ui_.edValue->text();
    }
    // A tab pasted into the value would split the rule into too many parts and cut the value
    // short, so tabs are taken out.
    value.remove(QLatin1Char('\t'));
    return ui_.cbField->currentText() + QLatin1Char('\t') + OperatorOfText(ui_.cbCondition->currentText().trimmed())
        + QLatin1Char('\t') + value;
}

void TdlgEditRule::pickDate()
{
    QString start = ui_.edDate->text();
    // A token cannot open the calendar, so it is replaced by a real date: today plus the whole
    // number after the token, or today if there is none. "{Dagens datum} 3" opens the picker three
    // days ahead. This affects the starting point and not the text in the field.
    for (const char16_t* token : { u"{Dagens datum}", u"{Denna månad}", u"{Detta år}" }) {
        const QString t = QString::fromUtf16(token);
        if (start.startsWith(t, Qt::CaseInsensitive)) {
            const QString rest = start.mid(t.size()).trimmed();
            const int days = IsIntegerText(rest) ? rest.toInt() : 0;
            start = IsoDate(Clock::today() + days);
        }
    }
    // 1 means that a date was picked and 2 a date with a time. With other results the field keeps
    // its text, token included.
    const int picked = PickDateTime(NormalizeDateSeparators(start));
    if (picked == 1)
        ui_.edDate->setText(IsoDate(PickedDate()));
    else if (picked == 2)
        ui_.edDate->setText(IsoDateShortTime(PickedDateTime()));
}

// Empty means cancelled. An accepted rule cannot be mistaken for that, since it contains at least
// its two tabs.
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
    // Builds the controls and their connections but reads no report; load must be called before
    // the dialog is shown.
    setObjectName(QStringLiteral("dlgEditReport"));
    setWindowTitle(QStringLiteral("Ändra rapport"));
    resize(900, 640);
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    main->addLayout(top);

    // Which visits.
    auto* rulesBox = new QGroupBox(QStringLiteral("Vilka poster skall komma med i rapporten"), this);
    auto* rulesLayout = new QVBoxLayout(rulesBox);
    ui_.laRulesInfo = new QLabel(QStringLiteral("Ange med regelverktyget vad som skall komma med i rapporten."), rulesBox);
    ui_.laRulesInfo->setObjectName(QStringLiteral("laRulesInfo"));
    ui_.laRulesInfo->setWordWrap(true);
    auto* ruleBar = new QToolBar(rulesBox);
    ui_.btNew = toolButton(ruleBar, "btNew", QStringLiteral("Ny"), QStyle::SP_FileIcon);
    ui_.btEdit = toolButton(ruleBar, "btEdit", QStringLiteral("Ändra"), QStyle::SP_FileDialogDetailedView);
    ui_.btDelete = toolButton(ruleBar, "btDelete", QStringLiteral("Ta bort"), QStyle::SP_TrashIcon);
    ui_.lvRules = new QTreeWidget(rulesBox);
    ui_.lvRules->setObjectName(QStringLiteral("lvRules"));
    ui_.lvRules->setHeaderLabels({ QStringLiteral("Datafält"), QStringLiteral("Villkor"), QStringLiteral("Värde") });
    ui_.lvRules->setRootIsDecorated(false);
    ui_.lvRules->setMinimumHeight(90);
    ui_.rbRules = new QRadioButton(QStringLiteral("Enligt regler"), rulesBox);
    ui_.rbRules->setObjectName(QStringLiteral("rbRules"));
    ui_.rbRules->setChecked(true);
    ui_.rbCurrentDS = new QRadioButton(QStringLiteral("Lista"), rulesBox);
    ui_.rbCurrentDS->setObjectName(QStringLiteral("rbCurrentDS"));
    ui_.ckBesOld = new QCheckBox(QStringLiteral("Inkl. tidigare besök"), rulesBox);
    ui_.ckBesOld->setObjectName(QStringLiteral("ckBesOld"));
    auto* choice = new QHBoxLayout;
    choice->addWidget(ui_.rbRules);
    choice->addWidget(ui_.rbCurrentDS);
    choice->addWidget(ui_.ckBesOld);
    choice->addStretch();
    rulesLayout->addWidget(ui_.laRulesInfo);
    rulesLayout->addWidget(ruleBar);
    rulesLayout->addWidget(ui_.lvRules);
    rulesLayout->addLayout(choice);
    top->addWidget(rulesBox, 3);

    auto* side = new QVBoxLayout;
    top->addLayout(side, 2);
    auto* sortBox = new QGroupBox(QStringLiteral("Sortering"), this);
    auto* sortGrid = new QGridLayout(sortBox);
    ui_.cbSort1 = new QComboBox(sortBox);
    ui_.cbSort1->setObjectName(QStringLiteral("cbSort1"));
    ui_.cbSort2 = new QComboBox(sortBox);
    ui_.cbSort2->setObjectName(QStringLiteral("cbSort2"));
    sortGrid->addWidget(new QLabel(QStringLiteral("Sortera efter"), sortBox), 0, 0);
    sortGrid->addWidget(ui_.cbSort1, 0, 1);
    sortGrid->addWidget(new QLabel(QStringLiteral("Sedan efter"), sortBox), 1, 0);
    sortGrid->addWidget(ui_.cbSort2, 1, 1);
    side->addWidget(sortBox);
    auto* printBox = new QGroupBox(QStringLiteral("Utskrift"), this);
    auto* printGrid = new QGridLayout(printBox);
    ui_.cbPrinter = new QComboBox(printBox);
    ui_.cbPrinter->setObjectName(QStringLiteral("cbPrinter"));
    ui_.cbLayout = new QComboBox(printBox);
    ui_.cbLayout->setObjectName(QStringLiteral("cbLayout"));
    ui_.btEditLayout = new QPushButton(QStringLiteral("Editor"), printBox);
    ui_.btEditLayout->setObjectName(QStringLiteral("btEditLayout"));
    printGrid->addWidget(new QLabel(QStringLiteral("Skrivare"), printBox), 0, 0);
    printGrid->addWidget(ui_.cbPrinter, 0, 1, 1, 2);
    printGrid->addWidget(new QLabel(QStringLiteral("Layout"), printBox), 1, 0);
    printGrid->addWidget(ui_.cbLayout, 1, 1);
    printGrid->addWidget(ui_.btEditLayout, 1, 2);
    side->addWidget(printBox);
    auto* fieldsBox = new QGroupBox(QStringLiteral("Uppgifter"), this);
    auto* fieldsLayout = new QGridLayout(fieldsBox);
    fieldsLayout->addWidget(new QLabel(QStringLiteral("Ange vilka uppgifter som skall visas i rapporten."), fieldsBox),
                            0, 0, 1, 2);
    ui_.cklFields = new QListWidget(fieldsBox);
    ui_.cklFields->setObjectName(QStringLiteral("cklFields"));
    ui_.btUp = new QPushButton(QStringLiteral("Flytta upp"), fieldsBox);
    ui_.btUp->setObjectName(QStringLiteral("btUp"));
    ui_.btDown = new QPushButton(QStringLiteral("Flytta ned"), fieldsBox);
    ui_.btDown->setObjectName(QStringLiteral("btDown"));
    fieldsLayout->addWidget(ui_.cklFields, 1, 0, 3, 1);
    fieldsLayout->addWidget(ui_.btUp, 1, 1);
    fieldsLayout->addWidget(ui_.btDown, 2, 1);
    top->addWidget(fieldsBox, 2);

    auto* columnsBox = new QGroupBox(QStringLiteral("Kollumner"), this);
    auto* columnsLayout = new QVBoxLayout(columnsBox);
    auto* laColumnsInfo = new QLabel(
        QStringLiteral("Justera bredden genom att dra kollumnerna till rätt storlek med musen. Kollumner som inte "
                       "ryms till vänster om den röda linjen kommer inte med på utskriften."),
        columnsBox);
    laColumnsInfo->setObjectName(QStringLiteral("laColumnsInfo"));
    laColumnsInfo->setWordWrap(true);
    ui_.Linjalx1 = new MmRuler(columnsBox);
    ui_.Linjalx1->setObjectName(QStringLiteral("Linjalx1"));
    ui_.Linjalx1->setFixedHeight(18);
    ui_.DBGrid1 = MakeDatasetGrid(columnsBox, model_, "DBGrid1");
    model_->setDataset(preview_);
    ui_.DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui_.DBGrid1->horizontalHeader()->setSectionsMovable(true);
    // A child of the viewport, so the line lies on top of the cells and is placed in the
    // viewport's coordinates. UpdatePrintLine moves it.
    ui_.paColPrintLine = new QFrame(ui_.DBGrid1->viewport());
    ui_.paColPrintLine->setObjectName(QStringLiteral("paColPrintLine"));
    ui_.paColPrintLine->setStyleSheet(QStringLiteral("background: red"));
    ui_.paColPrintLine->setFixedWidth(2);
    columnsLayout->addWidget(laColumnsInfo);
    columnsLayout->addWidget(ui_.Linjalx1);
    columnsLayout->addWidget(ui_.DBGrid1, 1);
    main->addWidget(columnsBox, 1);

    auto* bottom = new QHBoxLayout;
    ui_.ckButton = new QCheckBox(QStringLiteral("Visa rapport som knapp eller i lista"), this);
    ui_.ckButton->setObjectName(QStringLiteral("ckButton"));
    ui_.laStat = new QLabel(this);
    ui_.laStat->setObjectName(QStringLiteral("laStat"));
    ui_.btOK = new QPushButton(QStringLiteral("OK"), this);
    ui_.btOK->setObjectName(QStringLiteral("btOK"));
    ui_.btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    ui_.btCancel->setObjectName(QStringLiteral("btCancel"));
    bottom->addWidget(ui_.ckButton);
    bottom->addWidget(ui_.laStat);
    bottom->addStretch();
    bottom->addWidget(ui_.btOK);
    bottom->addWidget(ui_.btCancel);
    main->addLayout(bottom);

    // Entry 0 stands for no sorting. The second box is copied from the first, so an index means
    // the same field in both.
    ui_.cbSort1->addItem(kNothing);
    for (const QString& f : ReportFieldNames(context_.state.fieldCaptions))
        ui_.cbSort1->addItem(ReportFieldCaption(f, context_.state.fieldCaptions));
    for (int i = 0; i < ui_.cbSort1->count(); ++i)
        ui_.cbSort2->addItem(ui_.cbSort1->itemText(i));
    const QStyle* st = style();
    // The order matters: 0 is the default printer, 1 is output to a file, and the printers of the
    // machine start at 2. load and definition rely on it.
    ui_.cbPrinter->addItem(st->standardIcon(QStyle::SP_ComputerIcon), kDefaultPrinter);
    ui_.cbPrinter->addItem(st->standardIcon(QStyle::SP_DriveHDIcon), kCreateFile);
    for (const QString& printer : GetPrinterNames())
        ui_.cbPrinter->addItem(st->standardIcon(QStyle::SP_ComputerIcon), printer);

    // The dialog closes only when the file was written; after a failed save it stays open with the
    // edits.
    connect(ui_.btOK, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The two radio buttons exclude each other, so this one signal covers a switch in either
    // direction.
    connect(ui_.rbRules, &QRadioButton::toggled, this, [this] {
        updateRuleControls();
        RefreshPreview();
    });
    connect(ui_.ckBesOld, &QCheckBox::clicked, this, &TdlgEditReport::RefreshPreview);
    // activated and clicked come from the user alone, so load can set these controls without
    // running the query once for each of them.
    connect(ui_.cbSort1, &QComboBox::activated, this, &TdlgEditReport::RefreshPreview);
    connect(ui_.cbSort2, &QComboBox::activated, this, &TdlgEditReport::RefreshPreview);
    connect(ui_.lvRules, &QTreeWidget::itemSelectionChanged, this, &TdlgEditReport::updateRuleControls);
    connect(ui_.lvRules, &QTreeWidget::itemDoubleClicked, this, [this] { addOrEditRule(true); });
    connect(ui_.btNew, &QToolButton::clicked, this, [this] { addOrEditRule(false); });
    connect(ui_.btEdit, &QToolButton::clicked, this, [this] { addOrEditRule(true); });
    connect(ui_.btDelete, &QToolButton::clicked, this, &TdlgEditReport::deleteRule);
    connect(ui_.btUp, &QPushButton::clicked, this, [this] { moveField(-1); });
    connect(ui_.btDown, &QPushButton::clicked, this, [this] { moveField(1); });
    // itemChanged also fires when the code changes an item, so load and moveField block the list's
    // signals while they work on it.
    connect(ui_.cklFields, &QListWidget::itemChanged, this, &TdlgEditReport::fieldTicked);
    connect(ui_.cklFields, &QListWidget::currentRowChanged, this, [this](int row) {
        ui_.btUp->setEnabled(row > 0);
        ui_.btDown->setEnabled(row >= 0 && row < ui_.cklFields->count() - 1);
    });
    connect(ui_.cbLayout, &QComboBox::currentIndexChanged, this, &TdlgEditReport::layoutChanged);
    connect(ui_.btEditLayout, &QPushButton::clicked, this, &TdlgEditReport::editLayouts);
    connect(ui_.DBGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TdlgEditReport::UpdatePrintLine);
    connect(ui_.DBGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, &TdlgEditReport::UpdatePrintLine);
    connect(ui_.DBGrid1->horizontalHeader(), &QHeaderView::sectionMoved, this, &TdlgEditReport::UpdatePrintLine);
}

// The dataset and the model are children of the dialog and are deleted after this body. Detaching
// first keeps the model from holding a dataset that may be deleted before it.
TdlgEditReport::~TdlgEditReport() { model_->setDataset(nullptr); }

// name is the report that is read and saveName_ the one that save writes. For a copy they differ:
// load("Lista", "Lista 2") shows the contents of Lista and saves as Lista 2, leaving the source
// file alone.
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
            QComboBox* combo = i == 0 ? ui_.cbSort1 : ui_.cbSort2;
            // Sort fields are stored in brackets, as in "[Enamn]\t[Fnamn]", and definition adds
            // them again. A missing or unknown field gives entry 0, no sorting.
            QString field = sorts.value(i);
            field.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            const int at = field.isEmpty() ? -1 : combo->findText(ReportFieldCaption(field, captions), Qt::MatchFixedString);
            combo->setCurrentIndex(at < 0 ? 0 : at);
        }
        // Fields the register no longer offers are left out and named to the user. The report file
        // itself keeps them until it is saved.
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
        // A new report starts with the default fields; those that are not available are skipped
        // without a message.
        for (const QString& f : tabList(context_.state.defaultFields)) {
            if (IsReportField(f, captions))
                reportFields << f;
        }
        ui_.cbSort1->setCurrentIndex(0);
        ui_.cbSort2->setCurrentIndex(0);
    }
    columnWidths_ = report.columnWidths;
    // The list shows the report's own fields first, in their stored order, and then the remaining
    // ones. With Enamn, Fnamn and Status available and a report of Status and Enamn, the order
    // becomes Status, Enamn, Fnamn.
    fieldOrder_ = reportFields;
    for (const QString& f : ReportFieldNames(captions)) {
        if (!fieldOrder_.contains(f, Qt::CaseInsensitive))
            fieldOrder_ << f;
    }
    // An existing report that names no fields shows them all, so they are all ticked. A new report
    // follows the default fields instead.
    const bool allTicked = exists && report.fields.isEmpty();
    {
        // Without the block, fieldTicked would run for the items as they are filled in, against a
        // preview that is not yet open for this report.
        const QSignalBlocker block(ui_.cklFields);
        ui_.cklFields->clear();
        for (const QString& f : fieldOrder_) {
            auto* item = new QListWidgetItem(ReportFieldCaption(f, captions), ui_.cklFields);
            item->setData(Qt::UserRole, f);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(allTicked || reportFields.contains(f, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
        }
    }
    ui_.ckBesOld->setChecked(report.includeOldVisits);
    ui_.lvRules->clear();
    for (const ReportRule& rule : ParseReportRules(report.rules)) {
        QString value = rule.value;
        // Several values are stored with "+=" between them and shown with ";", so "10+=20" reads
        // "10;20". rulesOfRows turns this back.
        value.replace(QLatin1String("+="), QLatin1String(";"));
        if (rule.field.compare(QLatin1String("Status"), Qt::CaseInsensitive) == 0)
            value = StatusName(value);
        auto* row = new QTreeWidgetItem(ui_.lvRules, { ReportFieldCaption(rule.field, captions), OperatorText(rule.op), value });
        // Keeps the field name beside its caption, for rulesOfRows to use if the caption cannot be
        // translated back.
        row->setData(0, Qt::UserRole, rule.field);
    }
    {
        // The handler of rbRules would run the preview query here, before the rest of the report
        // is loaded. The end of this method does what the handler would have done.
        const QSignalBlocker block(ui_.rbRules);
        (report.currentDataset ? ui_.rbCurrentDS : ui_.rbRules)->setChecked(true);
    }
    if (!report.printOut.isEmpty()) {
        if (report.outputsToFile()) {
            ui_.cbPrinter->setCurrentIndex(1);
        } else {
            // A printer that is not found on this machine gives the default printer. Matches below
            // 2 are the fixed entries and do not count as printers.
            const int at = ui_.cbPrinter->findText(report.printerName(), Qt::MatchFixedString);
            ui_.cbPrinter->setCurrentIndex(report.printerName().isEmpty() || at < 2 ? 0 : at);
        }
    }
    // Looked up under the name to be saved, so a copy does not inherit the button of its source.
    ui_.ckButton->setChecked(tabList(context_.settings.buttons).contains(saveName_, Qt::CaseInsensitive));
    // A report without a stored layout gets the file that bears its name, if there is one, with
    // .vml tried before .vme.
    QString select = report.layout;
    if (select.isEmpty()) {
        const QDir folder(reportsFolder(context_));
        if (QFileInfo::exists(folder.filePath(saveName_ + QStringLiteral(".vml"))))
            select = saveName_ + QStringLiteral(".vml");
        else if (QFileInfo::exists(folder.filePath(saveName_ + QStringLiteral(".vme"))))
            select = saveName_ + QStringLiteral(".vme");
    }
    // The order counts. fillLayouts blocks the signal of the box, so layoutChanged is called by
    // hand, and updateRuleControls must come before RefreshPreview, which looks at whether
    // ckBesOld is enabled.
    fillLayouts(select);
    layoutChanged();
    updateRuleControls();
    RefreshPreview();
}

// Rebuilds the list from the reports folder with the standard layout as entry 0, then selects the
// named file. The caller must call layoutChanged afterwards, because the signals are blocked.
void TdlgEditReport::fillLayouts(const QString& select)
{
    const QSignalBlocker block(ui_.cbLayout);
    ui_.cbLayout->clear();
    const QStyle* st = style();
    ui_.cbLayout->addItem(st->standardIcon(QStyle::SP_FileDialogListView), kStandardLayout);
    QStringList files;
    ListFileNamesTo(reportsFolder(context_), QStringLiteral("*.vml;*.vme"), files);
    for (const QString& f : files) {
        const QString name = QFileInfo(f).fileName();
        // Rapport.vml is left out because entry 0 already stands for it.
        if (name.compare(QLatin1String("Rapport.vml"), Qt::CaseInsensitive) != 0)
            ui_.cbLayout->addItem(st->standardIcon(LayoutTypeIndex(name) == 4 ? QStyle::SP_FileDialogDetailedView
                                                                          : QStyle::SP_FileDialogListView),
                              name);
    }
    // Empty text, "Standard" and a file that is not in the list all end at entry 0.
    int at = 0;
    if (!select.isEmpty() && select.compare(QLatin1String("Standard"), Qt::CaseInsensitive) != 0)
        at = qMax(0, ui_.cbLayout->findText(select, Qt::MatchFixedString));
    ui_.cbLayout->setCurrentIndex(at);
}

// Finds the layout file behind the selection and takes the printable width from it. If the file is
// not in the reports folder, the first standard layout found under the program folder is used.
void TdlgEditReport::layoutChanged()
{
    const QString file = ui_.cbLayout->currentIndex() <= 0 ? QStringLiteral("Rapport.vml") : ui_.cbLayout->currentText();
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
    // 9999 stands for an unknown width and hides the red line. It remains for a layout that is not
    // .vml, cannot be read or has no list object.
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
    ui_.paColPrintLine->setVisible(printWidth_ != 9999);
    UpdatePrintLine();
}

// Aligns the ruler, the red line and the header colours with the grid. It must run after a change
// to the widths, the order, the visibility or the scrolling of the columns.
void TdlgEditReport::UpdatePrintLine()
{
    QHeaderView* header = ui_.DBGrid1->horizontalHeader();
    const int scrolled = header->offset();
    ui_.Linjalx1->setContentsMargins(0, 0, 0, 0);
    // The ruler follows the contents: scrolled 100 pixels to the right it moves 100 to the left,
    // so its zero stays at the left edge of the first column. The red line is shifted in the same
    // way.
    ui_.Linjalx1->move(ui_.DBGrid1->x() + ui_.DBGrid1->verticalHeader()->width() - scrolled, ui_.Linjalx1->y());
    ui_.paColPrintLine->setGeometry(printWidth_ - scrolled, 0, 2, ui_.DBGrid1->viewport()->height());
    ui_.paColPrintLine->raise();
    int total = 0;
    // Goes through the columns as they appear on screen, since the user can drag them into another
    // order. The extra pixel is for the grid line. With widths 300, 300 and 200 and a print width
    // of 720 the sums are 301, 602 and 803, so the third column is marked as not fitting.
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
    const bool rules = ui_.rbRules->isChecked();
    // A tree can have a current row that is not selected, so both are required before a rule may
    // be edited or deleted.
    const bool selected = rules && ui_.lvRules->currentItem() && ui_.lvRules->currentItem()->isSelected();
    ui_.laRulesInfo->setEnabled(rules);
    ui_.btNew->setEnabled(rules);
    ui_.lvRules->setEnabled(rules);
    ui_.btEdit->setEnabled(selected);
    ui_.btDelete->setEnabled(selected);
    // The old visits belong to the rule mode. RefreshPreview ignores the tick while the box is
    // disabled.
    ui_.ckBesOld->setEnabled(rules);
}

// The reverse of the rule part of load: captions become field names, ";" becomes "+=" and status
// names become codes. Both the preview and the saved file use this text, so they follow the same
// rules.
QString TdlgEditReport::rulesOfRows() const
{
    QStringList items;
    const QString captions = context_.state.fieldCaptions;
    for (int i = 0; i < ui_.lvRules->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ui_.lvRules->topLevelItem(i);
        QString field = CaptionToReportField(row->text(0), captions);
        // The name stored with the row steps in when its caption has no field.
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

// Edits the current row, or adds one when the flag is false. The row shows a status by name while
// the dialog works with its code, so the value is translated on the way in and again on the way
// out.
void TdlgEditReport::addOrEditRule(bool edit)
{
    QTreeWidgetItem* row = edit ? ui_.lvRules->currentItem() : nullptr;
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
    // The new row is made only now, after the dialog was accepted, so cancelling leaves no empty
    // row that would count as a rule.
    if (!row)
        row = new QTreeWidgetItem(ui_.lvRules);
    row->setText(0, parts.value(0));
    row->setText(1, OperatorText(parts.value(1)));
    row->setText(2, shown);
    row->setData(0, Qt::UserRole, field);
    // Selecting the row also enables the edit and delete buttons, through the selection signal.
    ui_.lvRules->setCurrentItem(row);
    RefreshPreview();
}

void TdlgEditReport::deleteRule()
{
    QTreeWidgetItem* row = ui_.lvRules->currentItem();
    if (!row || MsgBox(QStringLiteral("Är du säker på att du vill ta bort denna regel?"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Deleting the item takes it out of the tree as well.
    delete row;
    updateRuleControls();
    RefreshPreview();
}

// Puts captions and widths on the preview's columns, using the report's stored widths and the grid
// widths of the state. The width is set in both the model and the view. Run after the query is
// opened and after columns are shown or hidden.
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
        ui_.DBGrid1->setColumnWidth(c, width);
    }
}

// Gives the report's own spelling of a dataset field that may differ in case, so that saved widths
// carry the same names as the field list.
QString TdlgEditReport::reportFieldName(const QString& datasetName) const
{
    for (const QString& f : fieldOrder_) {
        if (f.compare(datasetName, Qt::CaseInsensitive) == 0)
            return f;
    }
    return datasetName;
}

// Shows or hides columns in the open preview without running the query again. Fields that the
// dataset does not contain are skipped.
void TdlgEditReport::fieldTicked()
{
    for (int i = 0; i < ui_.cklFields->count(); ++i) {
        const QListWidgetItem* item = ui_.cklFields->item(i);
        const int field = preview_->fieldIndex(item->data(Qt::UserRole).toString());
        if (field >= 0)
            preview_->setFieldVisible(field, item->checkState() == Qt::Checked);
    }
    applyColumns();
    UpdatePrintLine();
}

void TdlgEditReport::moveField(int by)
{
    const int row = ui_.cklFields->currentRow();
    const int to = row + by;
    // Covers an empty list, no current row, and a move past either end.
    if (row < 0 || to < 0 || to >= ui_.cklFields->count())
        return;
    {
        // Taking out and inserting the item changes the current row in between. With the signals
        // blocked the handlers see none of it, and the two move buttons are therefore set by hand
        // below.
        const QSignalBlocker block(ui_.cklFields);
        QListWidgetItem* item = ui_.cklFields->takeItem(row);
        ui_.cklFields->insertItem(to, item);
        ui_.cklFields->setCurrentRow(to);
    }
    // fieldOrder_ runs parallel to the list, so the same move is made in both.
    fieldOrder_.move(row, to);
    const int from = preview_->fieldIndex(fieldOrder_.at(to));
    // The list can hold more fields than the dataset, so the target is limited to the last field:
    // row 9 becomes position 4 in a dataset of 5.
    if (from >= 0)
        preview_->moveField(from, qMin(to, preview_->fieldCount() - 1));
    ui_.btUp->setEnabled(to > 0);
    ui_.btDown->setEnabled(to < ui_.cklFields->count() - 1);
    UpdatePrintLine();
}

// Runs the report's query from the present state of the controls, saved or not, and shows the rows
// and their number.
void TdlgEditReport::RefreshPreview()
{
    QStringList fields;
    QStringList order;
    for (int i = 0; i < ui_.cklFields->count(); ++i) {
        const QString f = ui_.cklFields->item(i)->data(Qt::UserRole).toString();
        order << f;
        if (ui_.cklFields->item(i)->checkState() == Qt::Checked)
            fields << f;
    }
    ReportQuerySpec spec;
    // No ticked field means that all are shown, the same reading of an empty list that load has.
    spec.fields = fields.isEmpty() ? order : fields;
    spec.fieldOrder = order;
    // A date set in the run hooks replaces the clock, so rules such as "Dagens datum" can be
    // worked out for a given day.
    const QDate today = context_.run.today.isValid() ? context_.run.today : Clock::currentDateTime().date();
    spec.condition = ReportRulesToSql(rulesOfRows(), context_.state.fieldCaptions, Dialect::of(context_.state.db), today);
    spec.useCurrentList = ui_.rbCurrentDS->isChecked();
    spec.includeOldVisits = ui_.ckBesOld->isEnabled() && ui_.ckBesOld->isChecked();
    spec.sorting = definition().sorting;
    QString error;
    // After an error the method goes on: columns, row count and red line are still updated, and an
    // inactive dataset counts as 0 rows.
    if (!OpenReportQuery(*preview_, context_.state, spec, &error))
        MsgBox(QStringLiteral("Error in report.") + (error.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + error),
               MB_OK | MB_ICONERROR);
    applyColumns();
    const int count = preview_->isActive() ? preview_->totalRowCount() : 0;
    ui_.laStat->setText((count == 1 ? QStringLiteral("%1 post") : QStringLiteral("%1 poster")).arg(qMax(0, count)));
    UpdatePrintLine();
}

// Collects the definition from the controls without writing anything. save stores it, and
// RefreshPreview borrows its sorting so that the preview is ordered like the report.
ReportDefinition TdlgEditReport::definition() const
{
    ReportDefinition r;
    const QString captions = context_.state.fieldCaptions;
    QStringList fields;
    for (int i = 0; i < ui_.cklFields->count(); ++i) {
        if (ui_.cklFields->item(i)->checkState() == Qt::Checked)
            fields << ui_.cklFields->item(i)->data(Qt::UserRole).toString();
    }
    r.fields = fields.join(QLatin1Char('\t'));
    QStringList sorts;
    for (const QComboBox* combo : { ui_.cbSort1, ui_.cbSort2 }) {
        // Entry 0 is left out, so if only the second box is set, its field becomes the first sort
        // field.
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
        const QString shown = QString::number(ui_.DBGrid1->columnWidth(c));
        // A width is stored only if it differs from the one the column would get without the
        // report. Columns left alone thus keep following the grid widths, and a changed one is
        // stored as, for instance, "Enamn=150".
        if (shown != QString::number(ReportColumnWidth(name, QString(), context_.state.gridWidths)))
            widths << name + QLatin1Char('=') + shown;
    }
    r.columnWidths = widths.join(QLatin1Char('\t'));
    r.includeOldVisits = ui_.ckBesOld->isChecked();
    // Matches the fixed entries of the box: 1 is a file, 0 or nothing the default printer without
    // a name, and the rest a named printer.
    if (ui_.cbPrinter->currentIndex() == 1)
        r.printOut = QStringLiteral("Method=File");
    else if (ui_.cbPrinter->currentIndex() <= 0)
        r.printOut = QStringLiteral("Method=Printer");
    else
        r.printOut = QStringLiteral("Method=Printer\tPrinter=") + ui_.cbPrinter->currentText();
    // Stored as a word instead of the file name; fillLayouts reads "Standard" back as entry 0.
    r.layout = ui_.cbLayout->currentIndex() <= 0 ? QStringLiteral("Standard") : ui_.cbLayout->currentText();
    r.currentDataset = ui_.rbCurrentDS->isChecked();
    return r;
}

// Writes the file first and touches the settings only if that succeeded, so a failed save leaves
// the button list unchanged.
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
    // Removed first and then added if ticked, which gives one entry at most and replaces a
    // spelling that differed in case.
    buttons.removeIf([this](const QString& b) { return b.compare(saveName_, Qt::CaseInsensitive) == 0; });
    if (ui_.ckButton->isChecked())
        buttons << saveName_;
    buttons.sort();
    // Drops names without a report file. This has to come after the file is written, or the button
    // of a new report would be dropped as well.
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
    // A folder with no layouts gets a copy of the first standard layout found under the program
    // folder, so the manager has something to show. The folder is made first, because the copy
    // does not create it.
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
    const QString selected = ui_.cbLayout->currentIndex() <= 0 ? QStringLiteral("Rapport.vml") : ui_.cbLayout->currentText();
    QString created;
    if (ManageLayoutsSimple(folder.path(), selected, ReportLayoutFieldList(context_.state.fieldCaptions),
                            QStringLiteral("vml;vme"), &created, this)) {
        // Selects the layout just created, or else the earlier choice. "Rapport.vml" is not in the
        // list and so lands on entry 0, which stands for it.
        fillLayouts(created.isEmpty() ? selected : created);
        layoutChanged();
    }
}

// Returns -1 when cancelled, and otherwise the dialog's result, which editReport uses as the kind
// of icon. By then the file is written and the settings are updated.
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
    // Builds the list window without reading the folder; fill must be called before it is shown.
    setObjectName(QStringLiteral("dlgReport"));
    setWindowTitle(QStringLiteral("Rapporter"));
    resize(420, 420);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    ui_.btNew = toolButton(bar, "btNew", QStringLiteral("Ny"), QStyle::SP_FileIcon);
    ui_.btEdit = toolButton(bar, "btEdit", QStringLiteral("Ändra"), QStyle::SP_FileDialogDetailedView);
    ui_.btCopy = toolButton(bar, "btCopy", QStringLiteral("Kopiera"), QStyle::SP_FileLinkIcon);
    ui_.btDelete = toolButton(bar, "btDelete", QStringLiteral("Ta bort"), QStyle::SP_TrashIcon);
    bar->addSeparator();
    ui_.btPrintReport = toolButton(bar, "btPrintReport", QStringLiteral("Rapport"), QStyle::SP_FileDialogContentsView);
    ui_.lvReports = new QTreeWidget(this);
    ui_.lvReports->setObjectName(QStringLiteral("lvReports"));
    ui_.lvReports->setHeaderLabels({ QStringLiteral("Rapport") });
    ui_.lvReports->setRootIsDecorated(false);
    ui_.lvReports->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    ui_.lvReports->setContextMenuPolicy(Qt::CustomContextMenu);
    ui_.btClose = new QPushButton(QStringLiteral("Stäng"), this);
    ui_.btClose->setObjectName(QStringLiteral("btClose"));
    layout->addWidget(bar);
    layout->addWidget(ui_.lvReports, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ui_.btClose);
    layout->addLayout(bottom);
    auto* menu = new QMenu(this);
    QAction* rename = menu->addAction(QStringLiteral("Byt namn"));
    rename->setObjectName(QStringLiteral("Bytnamn1"));
    connect(rename, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem* item = ui_.lvReports->currentItem())
            ui_.lvReports->editItem(item, 0);
    });
    connect(ui_.lvReports, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(ui_.lvReports->viewport()->mapToGlobal(at)); });
    connect(ui_.btNew, &QToolButton::clicked, this, &TdlgReport::newReport);
    connect(ui_.btEdit, &QToolButton::clicked, this, &TdlgReport::editReport);
    connect(ui_.lvReports, &QTreeWidget::itemDoubleClicked, this, &TdlgReport::editReport);
    connect(ui_.btCopy, &QToolButton::clicked, this, &TdlgReport::copyReport);
    connect(ui_.btDelete, &QToolButton::clicked, this, &TdlgReport::deleteReport);
    connect(ui_.btPrintReport, &QToolButton::clicked, this, &TdlgReport::runReport);
    connect(ui_.btClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.lvReports, &QTreeWidget::itemSelectionChanged, this, &TdlgReport::updateButtons);
    // Runs after a name was edited in place. The user data holds the name on disk and the text
    // what the user typed; if the rename fails, the old text is put back. A change of icon also
    // arrives here, but the names are then equal and nothing is renamed.
    connect(ui_.lvReports, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (renaming_)
            return;
        const QString oldName = item->data(0, Qt::UserRole).toString();
        const QString newName = item->text(0).trimmed();
        // Setting the text or the data fires itemChanged again, and the flag stops that inner call
        // at once.
        renaming_ = true;
        if (newName != oldName && !renameReport(oldName, newName))
            item->setText(0, oldName);
        else
            item->setData(0, Qt::UserRole, newName);
        renaming_ = false;
    });
}

// Reads the report files again and selects the last used one. The flag is held meanwhile, so that
// filling in the items is not taken for renaming.
void TdlgReport::fill()
{
    renaming_ = true;
    ui_.lvReports->clear();
    QStringList names;
    ListFileNamesTo(reportsFolder(context_), QStringLiteral("*.rep"), names);
    QStringList bases;
    for (const QString& n : names)
        bases << QFileInfo(n).completeBaseName();
    bases.sort();
    for (const QString& name : bases) {
        auto* item = new QTreeWidgetItem(ui_.lvReports, { name });
        item->setData(0, Qt::UserRole, name);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setIcon(0, outputIcon(style(), ReportOutputIcon(ReportFilePath(reportsFolder(context_), name))));
        if (name.compare(context_.settings.lastReport, Qt::CaseInsensitive) == 0)
            ui_.lvReports->setCurrentItem(item);
    }
    renaming_ = false;
    updateButtons();
}

// Empty unless the current row is also selected. It returns the name on disk, not the text, which
// may be in the middle of an edit.
QString TdlgReport::selectedName() const
{
    const QTreeWidgetItem* item = ui_.lvReports->currentItem();
    return item && item->isSelected() ? item->data(0, Qt::UserRole).toString() : QString();
}

void TdlgReport::updateButtons()
{
    const bool selected = !selectedName().isEmpty();
    ui_.btEdit->setEnabled(selected);
    ui_.btCopy->setEnabled(selected);
    ui_.btDelete->setEnabled(selected);
    ui_.btPrintReport->setEnabled(selected);
    // The print button shows where the selected report goes, by borrowing its icon from the list.
    if (selected)
        ui_.btPrintReport->setIcon(ui_.lvReports->currentItem()->icon(0).isNull() ? style()->standardIcon(QStyle::SP_FileDialogContentsView)
                                                                         : ui_.lvReports->currentItem()->icon(0));
}

// Repeats until the name is usable or the user gives up; an empty name counts as giving up. The
// text is carried over to the next round, so a refused name can be corrected instead of typed
// again.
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

// Serves both new and copied reports. Without a source the chosen name is opened as a report that
// does not exist yet; with one, the source is opened and the chosen name is where it is saved.
void TdlgReport::makeReport(const QString& caption, const QString& source)
{
    const QString name = askName(caption, QString());
    if (name.isEmpty())
        return;
    if (EditReportDialog(context_, source.isEmpty() ? name : source, source.isEmpty() ? QString() : name, this) == -1)
        return;
    changed = true;
    // Set before fill, which selects the row with this name.
    context_.settings.lastReport = name;
    fill();
}

void TdlgReport::newReport() { makeReport(QStringLiteral("Ny rapport"), QString()); }

void TdlgReport::editReport()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    // The edited report keeps its name, so it is enough to replace the icon of its row, as the
    // output may have changed.
    const int result = EditReportDialog(context_, name, QString(), this);
    if (result == -1)
        return;
    changed = true;
    ui_.lvReports->currentItem()->setIcon(0, outputIcon(style(), result));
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
    // The row is removed only after the file is gone, so the list keeps showing a report that
    // could not be deleted.
    if (!QFile::remove(ReportFilePath(reportsFolder(context_), name))) {
        MsgBox(QStringLiteral("Rapporten %1 kunde inte tas bort.").arg(name), MB_OK | MB_ICONERROR);
        return;
    }
    changed = true;
    delete ui_.lvReports->currentItem();
    // Another row may have become current without being selected, and selectedName requires both.
    if (QTreeWidgetItem* item = ui_.lvReports->currentItem())
        item->setSelected(true);
    updateButtons();
}

// Returns false after telling the user why, and the caller then restores the old text. The
// settings are changed only once the file has its new name.
bool TdlgReport::renameReport(const QString& oldName, const QString& newName)
{
    if (const QString why = PlainFileNameError(newName); !why.isEmpty()) {
        MsgBox(why, MB_OK | MB_ICONWARNING);
        return false;
    }
    const QString folder = reportsFolder(context_);
    // A change of case alone, as from "lista" to "Lista", would find its own file on a file system
    // that ignores case and be refused as taken, so the test is skipped for it.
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
    // A button for the report takes the new name and so still finds its file.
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

// Remembers the report selected on closing, which fill selects the next time, and returns whether
// a report was added, edited, renamed or deleted.
bool ShowReports(ReportUiContext& context, QWidget* parent)
{
    TdlgReport dialog(context, parent);
    dialog.fill();
    dialog.exec();
    if (const QString name = dialog.selectedName(); !name.isEmpty())
        context.settings.lastReport = name;
    return dialog.changed;
}

// One instance for the whole program, returned by reference so that it can be set from outside;
// RunReport reads it at each run.
ReportRunDefaults& ReportRunDefaultHooks()
{
    static ReportRunDefaults defaults;
    return defaults;
}

// Works on a copy of the hooks, so the context stays as it was. A positive printOutput among the
// defaults overrides the context, while the default askFileName is used only if the context has
// none.
bool RunReport(ReportUiContext& context, const QString& name)
{
    ReportRunHooks hooks = context.run;
    const ReportRunDefaults& defaults = ReportRunDefaultHooks();
    if (defaults.printOutput > 0)
        hooks.printOutput = defaults.printOutput;
    if (!hooks.askFileName)
        hooks.askFileName = defaults.askFileName;
    // If neither place supplies a way to ask for the file name, the ordinary save dialog is used,
    // starting from the proposed name.
    if (!hooks.askFileName) {
        hooks.askFileName = [](const QString& folder, const QString& proposed) {
            return QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), proposed,
                                                QStringLiteral("Textfil (*.txt);;Excel-arbetsbok (*.xlsx *.xls)"));
        };
    }
    return ExecuteReport(name, context.settings, context.state, hooks);
}
