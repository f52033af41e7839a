/*
 * Two dialogs work on one shared settings record, the one returned by VisitImportSettings(). The
 * settings dialog loads a data file, previews one of its tables and pairs destination columns with
 * templates over the source fields; accepting it writes file, parameters and definitions back to
 * the record. RunVisitImport then opens that file in the run dialog, optionally lets the user
 * adjust file, recipient and grouping, and saves the choices. The run dialog stays alive after a
 * successful run because it owns the open dataset that VisitImportSource hands out, and
 * FreeVisitImport ends that lifetime. In both dialogs the buttons follow whether the source
 * dataset is active.
 */
#include "reports/ui/visitimportdialogs.h"

#include "reports/ui/gridview.h"
#include "reports/ui/okcancelrow.h"
#include "reports/visitimport.h"

#include "data/dbmodule.h"
#include "data/fieldtype.h"
#include "data/notes.h"
#include "data/rowrecords.h"
#include "data/sqltoolbox.h"
#include "data/datahooks.h"
#include "foundation/filelists.h"
#include "foundation/inifile.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/folderpicker.h"
#include "foundation/ui/translateform.h"
#include "notify/ui/dialogparts.h"
#include "records/ui/formuladialogs.h"
#include "records/ui/recipientpicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using DialogParts::named;

// Entries are split by ";;", and the file dialog starts with the first of them, so the entry
// covering every supported type has to stay in front.
const QString kSettingsFilter = QStringLiteral(
    "Alla databaser (*.dbf *.db *.xls *.xlsx *.mdb *.txt *.cst *.asc *.tab *.skv);;dBase (*.dbf);;Paradox (*.db);;"
    "Excel (*.xls *.xlsx);;Access (*.mdb);;Textfiler (*.txt *.cst *.asc *.tab *.skv)");
// The run dialog's first label names no .xlsx, as the settings dialog's does.
const QString kRunFilter = QStringLiteral(
    "Alla databaser (*.dbf;*.db;*.xls;*.mdb;*.txt;*.cst;*.asc;*.tab) (*.dbf *.db *.xls *.xlsx *.mdb *.txt *.cst *.asc "
    "*.tab *.skv);;dBase (*.dbf);;Paradox (*.db);;Excel (*.xls *.xlsx);;Access (*.mdb);;"
    "Textfiler (*.txt *.cst *.asc *.tab *.skv)");

// When set, this is asked in place of the QFileDialog, for both the settings dialog and the run
// dialog.
ImportFileChooser fileChooser;

// Returns the chosen path, or an empty string when the user cancels, which the callers take as
// "keep the present file". The start value may be a folder or a file: "C:/data/besok.dbf" opens
// C:/data and preselects besok.dbf if that file exists.
QString chooseImportFile(QWidget* parent, const QString& start, const QString& filter)
{
    if (fileChooser)
        return fileChooser(parent, start, filter);
    QFileDialog dialog(parent, QString(), QFileInfo(start).isDir() ? start : QFileInfo(start).absolutePath(), filter);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (QFileInfo(start).isFile())
        dialog.selectFile(start);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                  : QString();
}

// The shortened path in a read-only box, the whole path as its hint.
void showPath(QLineEdit* edit, const QString& path)
{
    // Leaves 12 pixels of the box unused and never asks for less than 40: a box 360 wide gives
    // 348, one 45 wide gives 40. The text shown is therefore no usable path; the dialogs keep the
    // real one in file_.
    edit->setText(ShortenPath(QDir::toNativeSeparators(path), edit->fontMetrics(), qMax(40, edit->width() - 12)));
    edit->setToolTip(QDir::toNativeSeparators(path));
}

// Splits a tab-separated list and skips empty parts, so the closing tab that definitions() writes
// adds no item: "a={X}\tb={Y}\t" gives two. An empty result thus means that nothing is defined.
QStringList tabItems(const QString& list) { return list.split(QLatin1Char('\t'), Qt::SkipEmptyParts); }

// The order must match both the header labels set in build() and the text list given to each item
// in loadFieldList(). ColName holds the database column name, which is the key in the saved
// definitions, while ColCaption is only what the user reads.
enum Columns { ColCaption, ColType, ColTemplate, ColName };

// The icon of a destination field by its information.
QIcon fieldIcon(const QString& info)
{
    const QString photo = GetRecordValue(QStringLiteral("dtImage"), info);
    const QString simple = GetRecordValue(QStringLiteral("FieldTypeSimpleEng"), info);
    QStyle* style = QApplication::style();
    // The image mark is tested before the simple type, so an image field gets the picture icon
    // whatever its type says. A type without an icon of its own ends in an empty QIcon.
    if (!photo.isEmpty())
        return style->standardIcon(QStyle::SP_FileDialogContentsView);
    if (simple == u"DateTime")
        return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    if (simple == u"Bit")
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    return QIcon();
}

// Owned through its parent window or by FreeVisitImport(), whichever deletes it first. QPointer
// turns null when the parent takes the dialog down, so the functions below can test it instead of
// holding a dangling pointer.
QPointer<TdlgImportVisitsSimple> runDialog;

} // namespace

// Passing an empty chooser brings the ordinary file dialog back.
void SetImportFileChooser(ImportFileChooser chooser)
{
    fileChooser = std::move(chooser);
}

// --- the settings dialog ---------------------------------------------------------------

TdlgImportVisitsSettings::TdlgImportVisitsSettings(QWidget* parent) : QDialog(parent)
{
    // The order matters from here on. build() has to create the widgets first, and parameters_,
    // savedDefinitions_ and destination_ must be filled before loadFile(), because a successful
    // load runs openPreview() and loadFieldList(), which read them.
    setObjectName(QStringLiteral("dlgImportVisitsSettings"));
    setWindowTitle(QStringLiteral("Importera besök inställningar"));
    build();
    TranslateForm(this);
    const VisitImportValues& s = VisitImportSettings();
    parameters_ = s.parameters;
    savedDefinitions_ = s.definitions;
    // With the "Nil" page in front openPreview() finds no table name and returns, so nothing is
    // opened until a file has been loaded.
    showPage(QStringLiteral("Nil"));
    destination_ = VisitImportDestinationFields();
    if (!s.file.isEmpty()) {
        showPath(ui_.edFil, s.file);
        if (QFileInfo(s.file).isFile())
            loadFile(s.file);
    }
    // Needed also without a loaded file: then no preview has filled the list, and the destination
    // columns would be missing.
    loadFieldList();
    updateButtons();
}

TdlgImportVisitsSettings::~TdlgImportVisitsSettings()
{
    // The grid model is detached before the dataset closes, so it never looks at a closed source.
    model_.setDataset(nullptr);
    source_.close();
}

void TdlgImportVisitsSettings::build()
{
    auto* layout = new QVBoxLayout(this);
    ui_.gbDS = named(new QGroupBox(QStringLiteral("Datakälla"), this), "gbDS");
    auto* ds = new QGridLayout(ui_.gbDS);
    ui_.laDir = named(new QLabel(QStringLiteral("Datafil"), ui_.gbDS), "laDir");
    ui_.edFil = named(new QLineEdit(ui_.gbDS), "edFil");
    ui_.edFil->setReadOnly(true);
    ui_.edFil->setMinimumWidth(360);
    ui_.btFil = named(new QPushButton(QStringLiteral("Bläddra..."), ui_.gbDS), "btFil");
    ds->addWidget(ui_.laDir, 0, 0);
    ds->addWidget(ui_.edFil, 0, 1);
    ds->addWidget(ui_.btFil, 0, 2);

    // The object names of the four pages, "DB", "Text", "Excell" and "Nil", are keys: showPage()
    // finds a page by them and openPreview() picks its table box by them. Renaming one here, or
    // correcting its spelling, requires the same change there.
    ui_.nbDBType = named(new QStackedWidget(ui_.gbDS), "nbDBType");
    auto* db = named(new QWidget, "DB");
    auto* dbRow = new QHBoxLayout(db);
    dbRow->addWidget(named(new QLabel(QStringLiteral("Tabell"), db), "Label7"));
    ui_.cbTable = named(new QComboBox(db), "cbTable");
    ui_.cbTable->setMinimumWidth(200);
    dbRow->addWidget(ui_.cbTable, 1);
    auto* text = named(new QWidget, "Text");
    auto* textRow = new QHBoxLayout(text);
    textRow->addWidget(named(new QLabel(QStringLiteral("Avgränsare"), text), "Label4"));
    ui_.cbDelimiter = named(new QComboBox(text), "cbDelimiter");
    ui_.cbDelimiter->setEditable(true);
    // loadFile() selects these by index, 0 to 2, and delimiterParameter() translates them by text,
    // so order and wording are both fixed. The box is editable for other delimiters.
    ui_.cbDelimiter->addItems(
        { QStringLiteral("{Tab}"), QStringLiteral("{Semi}"), QStringLiteral("{Komma}") });
    textRow->addWidget(ui_.cbDelimiter);
    auto* textQualifierLabel = named(new QLabel(QStringLiteral("Textavgänsare"), text), "Label5");
    ui_.cbTextAvg = named(new QComboBox(text), "cbTextAvg");
    ui_.cbTextAvg->addItems({ QStringLiteral("{Auto}"), QStringLiteral("\""), QStringLiteral("'") });
    // Label and box are hidden but still in use: loadFile() puts the stored qualifier into the box
    // and collectParameters() reads it back, so a stored quote or apostrophe survives editing. A
    // qualifier that is not in the list falls back to {Auto}, which is stored as empty.
    textQualifierLabel->hide();
    ui_.cbTextAvg->hide();
    ui_.ckTextFieldNames
        = named(new QCheckBox(QStringLiteral("Fältnamn är inkluderade"), text), "ckTextFieldNames");
    ui_.ckTextFieldNames->setChecked(true);
    textRow->addWidget(ui_.ckTextFieldNames);
    textRow->addStretch();
    auto* excel = named(new QWidget, "Excell");
    auto* excelRow = new QHBoxLayout(excel);
    excelRow->addWidget(named(new QLabel(QStringLiteral("Tabell"), excel), "Label9"));
    ui_.cbTabellXL = named(new QComboBox(excel), "cbTabellXL");
    ui_.cbTabellXL->setMinimumWidth(200);
    excelRow->addWidget(ui_.cbTabellXL, 1);
    ui_.ckExcellFieldNames
        = named(new QCheckBox(QStringLiteral("Fältnamn är inkluderade"), excel), "ckExcellFieldNames");
    ui_.ckExcellFieldNames->setChecked(true);
    excelRow->addWidget(ui_.ckExcellFieldNames);
    ui_.nbDBType->addWidget(db);
    ui_.nbDBType->addWidget(text);
    ui_.nbDBType->addWidget(excel);
    ui_.nbDBType->addWidget(named(new QWidget, "Nil"));
    ds->addWidget(ui_.nbDBType, 1, 0, 1, 3);

    ds->addWidget(named(new QLabel(QStringLiteral("Data"), ui_.gbDS), "Label10"), 2, 0, Qt::AlignTop);
    ui_.DBGrid1 = MakeDatasetGrid(ui_.gbDS, &model_, "DBGrid1");
    ui_.DBGrid1->setMinimumHeight(120);
    ds->addWidget(ui_.DBGrid1, 2, 1, 1, 2);
    ui_.lvDataInfo = named(new QLabel(ui_.gbDS), "lvDataInfo");
    ds->addWidget(ui_.lvDataInfo, 3, 1, 1, 2);
    layout->addWidget(ui_.gbDS);

    ui_.gbDef = named(new QGroupBox(QStringLiteral("Fältdefinitioner"), this), "gbDef");
    auto* def = new QGridLayout(ui_.gbDef);
    ui_.lvDataField = named(new QTreeWidget(ui_.gbDef), "lvDataField");
    ui_.lvDataField->setHeaderLabels(
        { QStringLiteral("Fält"), QStringLiteral("Typ"), QStringLiteral("Mall"), QStringLiteral("Kolumn") });
    ui_.lvDataField->setRootIsDecorated(false);
    ui_.lvDataField->setMinimumHeight(200);
    ui_.lvDataField->header()->resizeSection(ColCaption, 150);
    ui_.lvDataField->header()->resizeSection(ColType, 110);
    ui_.lvDataField->header()->resizeSection(ColTemplate, 170);
    ui_.lvDataField->setContextMenuPolicy(Qt::CustomContextMenu);
    def->addWidget(ui_.lvDataField, 0, 0, 4, 1);
    ui_.btEdit = named(new QPushButton(QStringLiteral("Ändra"), ui_.gbDef), "btEdit");
    auto* autofillButton = named(new QPushButton(QStringLiteral("Autofyll"), ui_.gbDef), "Button3");
    auto* clearButton = named(new QPushButton(QStringLiteral("Töm lista"), ui_.gbDef), "Button4");
    def->addWidget(ui_.btEdit, 0, 1);
    def->addWidget(autofillButton, 1, 1);
    def->addWidget(clearButton, 2, 1);
    def->setRowStretch(3, 1);
    layout->addWidget(ui_.gbDef, 1);

    ui_.pmFieldDefinition = named(new QMenu(this), "pmFieldDefinition");
    QAction* nothing = ui_.pmFieldDefinition->addAction(QStringLiteral("(Ingenting)"));
    QAction* change = ui_.pmFieldDefinition->addAction(QStringLiteral("Lägg till/ändra"));
    ui_.miDataFields = ui_.pmFieldDefinition->addMenu(QStringLiteral("Datafält"));

    auto* deleteVisits = named(new QPushButton(QStringLiteral("Ta bort befintliga besök"), this), "Button1");
    ui_.btOK = AddOkCancelRow(this, layout, "Button2", deleteVisits);

    // Connections come last, so the default texts and ticks set above start no loading.
    connect(ui_.btFil, &QPushButton::clicked, this, &TdlgImportVisitsSettings::chooseFile);
    connect(ui_.btEdit, &QPushButton::clicked, this, &TdlgImportVisitsSettings::editSelectedRow);
    connect(change, &QAction::triggered, this, &TdlgImportVisitsSettings::editSelectedRow);
    connect(ui_.lvDataField, &QTreeWidget::itemDoubleClicked, this, [this] { editSelectedRow(); });
    connect(
        ui_.lvDataField, &QTreeWidget::itemSelectionChanged, this, &TdlgImportVisitsSettings::updateButtons);
    connect(ui_.lvDataField, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        ui_.pmFieldDefinition->popup(ui_.lvDataField->viewport()->mapToGlobal(at));
    });
    // Emptying the template through setRowTemplate() counts as an edit, just as typing one does.
    connect(nothing, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem* item = ui_.lvDataField->currentItem())
            setRowTemplate(ui_.lvDataField->indexOfTopLevelItem(item), QString());
    });
    connect(autofillButton, &QPushButton::clicked, this, &TdlgImportVisitsSettings::autofill);
    connect(clearButton, &QPushButton::clicked, this, &TdlgImportVisitsSettings::clearTemplates);
    connect(deleteVisits, &QPushButton::clicked, this, &TdlgImportVisitsSettings::deleteExistingVisits);
    // Another table in the same file only needs a new preview. The suppress_ test keeps loadFile()
    // from opening previews while it refills the box, since clear() and addItems() also change the
    // current text.
    connect(ui_.cbTable, &QComboBox::currentTextChanged, this, [this] {
        if (!suppress_)
            openPreview();
    });
    connect(ui_.cbTabellXL, &QComboBox::activated, this, [this] {
        if (!suppress_)
            openPreview();
    });
    // A changed delimiter or field-name choice takes effect by reloading.
    connect(ui_.cbDelimiter, &QComboBox::currentTextChanged, this, [this] {
        if (!suppress_)
            loadFile();
    });
    connect(ui_.ckTextFieldNames, &QCheckBox::toggled, this, [this] {
        if (!suppress_)
            loadFile();
    });
    connect(ui_.ckExcellFieldNames, &QCheckBox::toggled, this, [this] {
        if (!suppress_)
            loadFile();
    });
}

QString TdlgImportVisitsSettings::page() const
{
    return ui_.nbDBType->currentWidget() ? ui_.nbDBType->currentWidget()->objectName() : QString();
}

// A name that no page carries leaves the present page in front.
void TdlgImportVisitsSettings::showPage(const QString& name)
{
    for (int i = 0; i < ui_.nbDBType->count(); ++i) {
        if (ui_.nbDBType->widget(i)->objectName() == name)
            ui_.nbDBType->setCurrentIndex(i);
    }
}

void TdlgImportVisitsSettings::chooseFile()
{
    // Starts from the file loaded in this dialog, or from the saved one when none has been loaded.
    // The new file is read with parameters_, the set from the latest load, not with widget values
    // collected now.
    const QString chosen = chooseImportFile(this, file_.isEmpty() ? VisitImportSettings().file : file_, kSettingsFilter);
    if (!chosen.isEmpty())
        loadFile(chosen);
}

// Translates the visible choice to the stored form: {Tab} to "Tab", {Semi} to "(;)" and {Komma} to
// "CSV". Other text is stored as typed. loadFile() holds the reverse mapping, and the two must be
// changed together.
QString TdlgImportVisitsSettings::delimiterParameter() const
{
    const QString text = ui_.cbDelimiter->currentText();
    if (text == u"{Tab}")
        return QStringLiteral("Tab");
    if (text == u"{Semi}")
        return QStringLiteral("(;)");
    if (text == u"{Komma}")
        return QStringLiteral("CSV");
    return text;
}

// Builds the parameter record from the widgets that belong to the kind of file loaded. Without
// reset it starts from parameters_, so keys not written here live on. With reset only UserID and
// Password are carried over, so a Delimiter left from a text file does not follow along when an
// Excel file is saved.
QString TdlgImportVisitsSettings::collectParameters(bool reset) const
{
    QString p = parameters_;
    if (reset) {
        p.clear();
        for (const char* key : { "UserID", "Password" })
            p = SetRecordValue(QString::fromLatin1(key), GetRecordValue(QString::fromLatin1(key), parameters_), p);
    }
    const QString file = file_;
    if (IsVisitImportTextFile(file)) {
        p = SetRecordValueKeepEmpty(QStringLiteral("FieldNamesIncluded"),
            ui_.ckTextFieldNames->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), p);
        p = SetRecordValue(QStringLiteral("TextDelimiter"),
            ui_.cbTextAvg->currentIndex() <= 0 ? QString() : ui_.cbTextAvg->currentText(), p);
        p = SetRecordValue(QStringLiteral("Delimiter"), delimiterParameter(), p);
    } else if (IsExcelFile(file)) {
        p = SetRecordValueKeepEmpty(QStringLiteral("FieldNamesIncluded"),
            ui_.ckExcellFieldNames->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), p);
        p = SetRecordValue(QStringLiteral("Table"), ui_.cbTabellXL->currentText(), p);
    } else {
        p = SetRecordValue(QStringLiteral("Table"), ui_.cbTable->currentText(), p);
    }
    return p;
}

// Loads the given file with the stored parameters or, when called without a name, reloads file_
// with what the widgets now say. That is how a changed delimiter or tick takes effect. Returns
// false when there is no file or no table can be listed; a true result only says that the file was
// taken over, as the preview may still fail and report it.
bool TdlgImportVisitsSettings::loadFile(const QString& given)
{
    QString file = given;
    QString parameters = parameters_;
    if (file.isEmpty()) {
        if (file_.isEmpty())
            return false;
        file = file_;
        parameters = collectParameters(false);
    }
    if (!QFileInfo(file).isFile())
        return false;
    QString error;
    const QStringList tables = ImportFileTableNames(file, parameters, &error);
    // Tested before any member or widget changes, so a file that cannot be listed leaves the
    // earlier file, its parameters and its preview in place.
    if (tables.isEmpty()) {
        MsgBox(error.isEmpty() ? QStringLiteral("Okänt fel") : error, MB_OK | MB_ICONERROR);
        return false;
    }
    // Setting the widgets below fires the same signals as a user's change. Without this flag they
    // would call loadFile() again from inside itself, or open a preview with half the widgets set.
    suppress_ = true;
    file_ = file;
    parameters_ = parameters;
    showPath(ui_.edFil, file);
    if (IsVisitImportTextFile(file)) {
        showPage(QStringLiteral("Text"));
        // Only an explicit "0" clears the tick, so a record without the key means that field names
        // are included. The Excel branch uses the same rule.
        ui_.ckTextFieldNames->setChecked(
            GetRecordValue(QStringLiteral("FieldNamesIncluded"), parameters) != u"0");
        const QString qualifier = GetRecordValue(QStringLiteral("TextDelimiter"), parameters);
        ui_.cbTextAvg->setCurrentIndex(qMax(0, qualifier.isEmpty() ? 0 : ui_.cbTextAvg->findText(qualifier)));
        const QString d = GetRecordValue(QStringLiteral("Delimiter"), parameters);
        if (d.isEmpty() || d == u"Tab")
            ui_.cbDelimiter->setCurrentIndex(0);
        else if (d == u"(;)")
            ui_.cbDelimiter->setCurrentIndex(1);
        else if (d == u"CSV")
            ui_.cbDelimiter->setCurrentIndex(2);
        else
            ui_.cbDelimiter->setEditText(d);
    } else {
        const bool excel = IsExcelFile(file);
        showPage(excel ? QStringLiteral("Excell") : QStringLiteral("DB"));
        QComboBox* box = excel ? ui_.cbTabellXL : ui_.cbTable;
        box->clear();
        box->addItems(tables);
        const QString table = GetRecordValue(QStringLiteral("Table"), parameters);
        // The saved table is matched without regard to case, so "BESOK" finds "besok". A missing
        // or unknown name gives -1 from findText(), which qMax turns into 0, the first table.
        box->setCurrentIndex(qMax(0, table.isEmpty() ? 0 : box->findText(table, Qt::MatchFixedString)));
        if (excel)
            ui_.ckExcellFieldNames->setChecked(
                GetRecordValue(QStringLiteral("FieldNamesIncluded"), parameters) != u"0");
    }
    // Lifted before the preview, which is then opened once, with the widgets in their final state.
    suppress_ = false;
    openPreview();
    return true;
}

// Opens the table chosen on the current page into source_ and shows it in the grid. A text file
// has no table list, so its own file name serves as the table. With no table name nothing changes,
// not even the present preview.
void TdlgImportVisitsSettings::openPreview()
{
    const QString p = page();
    const QString table = p == u"DB" ? ui_.cbTable->currentText()
        : p == u"Text"               ? QFileInfo(file_).fileName()
        : p == u"Excell"             ? ui_.cbTabellXL->currentText()
                                     : QString();
    if (table.isEmpty())
        return;
    // source_ is reopened in place, so the model must let go of it first. It is attached again
    // only on success; after a failure the grid stays empty.
    model_.setDataset(nullptr);
    QString error;
    if (OpenImportFileTable(file_, collectParameters(false), table, source_, &error)) {
        model_.setDataset(&source_);
        ApplyGridColumns(QString(), QString(), QString(), 50, &source_, &model_);
        ui_.lvDataInfo->setText(QStringLiteral("%1 poster").arg(source_.rowCount()));
    } else {
        ui_.lvDataInfo->clear();
        MsgBox(error + QStringLiteral("\r\n\r\nselect * from [%1]").arg(table), MB_OK | MB_ICONERROR);
    }
    // Run after success and failure alike, because both the menu of source fields and the
    // templates that may be kept depend on which fields source_ now has.
    loadFieldList();
    updateButtons();
}

void TdlgImportVisitsSettings::loadFieldList()
{
    // Must be read before the list is cleared, since definitions() collects from its rows. Until
    // the first edit the saved definitions are used again at each rebuild, so a template dropped
    // for one source returns when a source with its fields is opened. After an edit the rows
    // themselves are the only record, and a dropped template is gone.
    const QString shown = edited_ ? definitions() : savedDefinitions_;
    const QStringList sourceFields = source_.isActive() ? source_.fieldNames() : QStringList();
    ui_.miDataFields->clear();
    for (int f = 0; f < source_.fieldCount(); ++f) {
        const QString name = source_.field(f).name;
        QAction* entry = ui_.miDataFields->addAction(QLatin1Char('{') + name + QLatin1Char('}'));
        entry->setToolTip(name);
        // The name is captured by value because the field list may be replaced later. The row is
        // looked up when the entry is chosen, so it goes to whatever row is current then.
        connect(entry, &QAction::triggered, this, [this, name] {
            if (QTreeWidgetItem* item = ui_.lvDataField->currentItem())
                setRowTemplate(
                    ui_.lvDataField->indexOfTopLevelItem(item), QLatin1Char('{') + name + QLatin1Char('}'));
        });
    }
    // The selection is remembered as a row number, since clear() deletes the items. The rows are
    // rebuilt from the same destination_ list, so the number still points to the same column.
    const int current = ui_.lvDataField->currentItem()
        ? ui_.lvDataField->indexOfTopLevelItem(ui_.lvDataField->currentItem())
        : -1;
    ui_.lvDataField->clear();
    const Dataset* visits = frmDbLite() ? &frmDbLite()->Table1 : nullptr;
    for (const QString& entry : tabItems(destination_)) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first "=", so a caption may contain that sign itself: "a=b=c"
        // gives the name "a" and the caption "b=c". An entry without a caption shows its name.
        const QString caption = entry.section(QLatin1Char('='), 1);
        const QString info = visits && visits->isActive() ? FieldInfoByName(name, *visits, false) : QString();
        const QString simple = GetRecordValue(QStringLiteral("FieldTypeSimpleEng"), info);
        // Strings show their length after the type, as in "%1 [%2]" with a size of 50 giving
        // "[50]". Other types show the fuller FieldType text alone. Without an open visit table
        // the information is empty.
        const QString type = simple == u"String" ? QStringLiteral("%1 [%2]").arg(
                                 GetRecordValue(QStringLiteral("FieldTypeSimple"), info),
                                 GetRecordValue(QStringLiteral("FieldSize"), info))
                                                 : GetRecordValue(QStringLiteral("FieldType"), info);
        QString templateText = GetRecordValue(name, shown);
        // A template over fields this source lacks is dropped.
        if (!DefinitionFieldsExist(templateText, sourceFields))
            templateText.clear();
        auto* item = new QTreeWidgetItem(
            ui_.lvDataField, { caption.isEmpty() ? name : caption, type, templateText, name });
        item->setIcon(ColCaption, fieldIcon(info));
    }
    if (current >= 0 && current < ui_.lvDataField->topLevelItemCount())
        ui_.lvDataField->setCurrentItem(ui_.lvDataField->topLevelItem(current));
}

void TdlgImportVisitsSettings::updateButtons()
{
    ui_.btEdit->setEnabled(ui_.lvDataField->currentItem() != nullptr);
    ui_.gbDef->setEnabled(source_.isActive());
    // Saving needs an open source and at least one template, so accept() is not offered for an
    // empty definition list.
    ui_.btOK->setEnabled(source_.isActive() && !tabItems(definitions()).isEmpty());
}

// Joins the filled rows as "column=template" with a tab after each, for instance "a={X}\tb={Y}\t".
// Rows without a template are left out. The same form is stored in the settings and read back by
// loadFieldList().
QString TdlgImportVisitsSettings::definitions() const
{
    QString out;
    for (int i = 0; i < ui_.lvDataField->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ui_.lvDataField->topLevelItem(i);
        if (!item->text(ColTemplate).isEmpty())
            out += item->text(ColName) + QLatin1Char('=') + item->text(ColTemplate) + QLatin1Char('\t');
    }
    return out;
}

// Finds the row by database column name, ignoring case, or gives -1, which setRowTemplate()
// ignores.
int TdlgImportVisitsSettings::rowOfColumn(const QString& column) const
{
    for (int i = 0; i < ui_.lvDataField->topLevelItemCount(); ++i) {
        if (ui_.lvDataField->topLevelItem(i)->text(ColName).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TdlgImportVisitsSettings::setRowTemplate(int row, const QString& templateText)
{
    if (row < 0 || row >= ui_.lvDataField->topLevelItemCount())
        return;
    ui_.lvDataField->topLevelItem(row)->setText(ColTemplate, templateText);
    edited_ = true;
    updateButtons();
}

void TdlgImportVisitsSettings::editSelectedRow()
{
    QTreeWidgetItem* item = ui_.lvDataField->currentItem();
    if (!item)
        return;
    const QString result = EditFormula(QStringLiteral("Importdata"), item->text(ColCaption), item->text(ColTemplate),
                                       DatasetFieldList(source_, false, QString(), false));
    // The text "-1" means that the editor gave no new formula, so the row stays untouched and is
    // not marked as edited. An empty result is a real answer and clears the template.
    if (result != u"-1")
        setRowTemplate(ui_.lvDataField->indexOfTopLevelItem(item), result);
}

// Fills only rows that have no template, so the user's own work is kept. A source field matching
// the column name wins over one matching the caption, and the template is written with the
// source's own spelling of the field.
void TdlgImportVisitsSettings::autofill()
{
    for (int i = 0; i < ui_.lvDataField->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui_.lvDataField->topLevelItem(i);
        if (!item->text(ColTemplate).isEmpty())
            continue;
        for (const QString& name : { item->text(ColName), item->text(ColCaption) }) {
            const int f = source_.fieldIndex(name);
            if (f >= 0) {
                item->setText(ColTemplate, QLatin1Char('{') + source_.field(f).name + QLatin1Char('}'));
                break;
            }
        }
    }
    edited_ = true;
    updateButtons();
}

void TdlgImportVisitsSettings::clearTemplates()
{
    for (int i = 0; i < ui_.lvDataField->topLevelItemCount(); ++i)
        ui_.lvDataField->topLevelItem(i)->setText(ColTemplate, QString());
    edited_ = true;
    updateButtons();
}

void TdlgImportVisitsSettings::deleteExistingVisits()
{
    if (MsgBoxEx(QStringLiteral("Alla befintliga besök kommer att tas bort, är du säker på att du vill fortsätta?"),
                 MB_YESNO | MB_ICONQUESTION, 0)
        != IDYES)
        return;
    TfrmDbLite* module = frmDbLite();
    if (!module)
        return;
    ProgressHooks& status = DataHooks::progress();
    status.showStatus(QStringLiteral("Tömmer tabellerna %1, %2 och %3...")
                          .arg(QStringLiteral("besokare"), QStringLiteral("besold"), QStringLiteral("besarc")));
    // All three or none: a failure leaves every table as it was.
    const QSqlDatabase db = module->ADOConnection1();
    SqlTransaction transaction(db);
    // Each step runs only if those before it succeeded, so the first failing delete stops the rest
    // and the commit, and leads to the rollback.
    bool ok = transaction.isActive();
    for (const char* table : { "besokare", "besold", "besarc" })
        ok = ok && DeleteRows(QString::fromLatin1(table), db);
    ok = ok && transaction.commit();
    if (!ok)
        transaction.rollback();
    // The status display is taken down on either outcome, before an error box can appear.
    status.closeStatus();
    if (!ok)
        MsgBox(QStringLiteral("Besöken kunde inte tas bort.\r\n\r\n") + transaction.error().text(),
               MB_OK | MB_ICONERROR);
    if (refresh_)
        refresh_();
}

void TdlgImportVisitsSettings::accept()
{
    VisitImportValues& s = VisitImportSettings();
    s.file = file_;
    // The reset form is stored, and parameters_ follows it so that the dialog and the settings
    // agree.
    s.parameters = collectParameters(true);
    s.definitions = definitions();
    parameters_ = s.parameters;
    // A failed save is reported but does not keep the dialog open. The values are already in the
    // shared settings, so RunVisitImport can use them in this session.
    if (!SaveVisitImportSource())
        MsgBox(QStringLiteral("Inställningarna kunde inte sparas: ") + LastSettingsError(), MB_OK | MB_ICONERROR);
    QDialog::accept();
}

// Runs the dialog modally and returns true only if it was accepted. The callback is called after
// the user has confirmed a deletion of existing visits, so the caller's list can be reread.
bool EditImportVisitsSettings(std::function<void()> refreshVisitList)
{
    TdlgImportVisitsSettings dialog(QApplication::activeWindow());
    dialog.setRefreshVisitList(std::move(refreshVisitList));
    return dialog.exec() == QDialog::Accepted;
}

// --- the run dialog --------------------------------------------------------------------

TdlgImportVisitsSimple::TdlgImportVisitsSimple(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgImportVisitsSimple"));
    setWindowTitle(QStringLiteral("Importera besök"));
    build();
    TranslateForm(this);
}

TdlgImportVisitsSimple::~TdlgImportVisitsSimple()
{
    // The picker works on this dialog's edit and must not stay open after it is gone.
    if (ui_.edMotNamnSel && PickerOpen())
        CloseRecipientPicker();
}

void TdlgImportVisitsSimple::build()
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(named(new QLabel(QStringLiteral("Fil"), this), "laFil"), 0, 0);
    ui_.edFil = named(new QLineEdit(this), "edFil");
    ui_.edFil->setReadOnly(true);
    ui_.edFil->setMinimumWidth(300);
    ui_.btFil = named(new QPushButton(QStringLiteral("Bläddra..."), this), "btFil");
    grid->addWidget(ui_.edFil, 0, 1);
    grid->addWidget(ui_.btFil, 0, 2);
    // Adds one caption and value row and returns the value label. It starts as "-", the same text
    // updateLabels() shows when no source is open.
    const auto detail = [&](int row, const char* caption, const char* captionName, const char* name) {
        grid->addWidget(named(new QLabel(QString::fromUtf8(caption), this), captionName), row, 0);
        auto* value = named(new QLabel(QStringLiteral("-"), this), name);
        grid->addWidget(value, row, 1, 1, 2);
        return value;
    };
    ui_.laDate = detail(1, "Datum:", "Label1", "laDate");
    ui_.laSize = detail(2, "Storlek:", "Label2", "laSize");
    ui_.laType = detail(3, "Filtyp:", "Label3", "laType");
    ui_.laCount = detail(4, "Poster:", "Label4", "laCount");
    layout->addLayout(grid);

    ui_.paMottag = named(new QWidget(this), "paMottag");
    auto* mottag = new QHBoxLayout(ui_.paMottag);
    mottag->setContentsMargins(0, 0, 0, 0);
    mottag->addWidget(named(new QLabel(QStringLiteral("Ange mottagare"), ui_.paMottag), "laMotNamnSel"));
    ui_.edMotNamnSel = named(new QLineEdit(ui_.paMottag), "edMotNamnSel");
    mottag->addWidget(ui_.edMotNamnSel, 1);
    ui_.btMotSelect = named(new QToolButton(ui_.paMottag), "btMotSelect");
    ui_.btMotSelect->setToolTip(QStringLiteral("Hämta"));
    ui_.btMotSelect->setText(QStringLiteral("..."));
    ui_.btMotSelectClear = named(new QToolButton(ui_.paMottag), "btMotSelectClear");
    ui_.btMotSelectClear->setToolTip(QStringLiteral("Rensa"));
    ui_.btMotSelectClear->setText(QStringLiteral("X"));
    // Never shown: its tooltip is where the chosen recipient's id is kept. setChosenRecipient()
    // writes it and chosenRecipientId() reads it, so giving this button an ordinary hint would
    // change the recipient.
    ui_.btMotValj = named(new QToolButton(ui_.paMottag), "btMotValj");
    ui_.btMotValj->hide();
    mottag->addWidget(ui_.btMotSelect);
    mottag->addWidget(ui_.btMotSelectClear);
    mottag->addWidget(ui_.btMotValj);
    layout->addWidget(ui_.paMottag);

    ui_.ckGrouped = named(new QCheckBox(QStringLiteral("Gruppera besök"), this), "ckGrouped");
    layout->addWidget(ui_.ckGrouped);
    ui_.btOK = AddOkCancelRow(this, layout, "btCancel");

    ui_.tiWaitFilter = named(new QTimer(this), "tiWaitFilter");
    // Typing is gathered up before searching: recipientTyped() restarts the interval at each
    // change. Keys at 0, 200 and 400 ms give one search, at about 700 ms.
    ui_.tiWaitFilter->setInterval(300);
    ui_.tiWaitFilter->setSingleShot(false);

    connect(ui_.btFil, &QPushButton::clicked, this, [this] {
        const QString chosen = chooseImportFile(this, file_, kRunFilter);
        if (!chosen.isEmpty()) {
            // Set before openSource(), because updateLabels() reads date, size and type from file_
            // and not from the name passed on.
            file_ = chosen;
            showPath(ui_.edFil, chosen);
            openSource(chosen);
        }
        updateLabels();
    });
    connect(ui_.edMotNamnSel, &QLineEdit::textEdited, this, &TdlgImportVisitsSimple::recipientTyped);
    connect(ui_.tiWaitFilter, &QTimer::timeout, this, [this] {
        // The timer repeats by itself, so it has to be stopped here or the search would run again
        // every 300 ms.
        ui_.tiWaitFilter->stop();
        searchRecipients();
    });
    connect(ui_.btMotSelect, &QToolButton::clicked, this, &TdlgImportVisitsSimple::searchRecipients);
    connect(ui_.btMotSelectClear, &QToolButton::clicked, this, [this] {
        selfChange_ = true;
        ui_.edMotNamnSel->clear();
        selfChange_ = false;
        ui_.btMotValj->setToolTip(QString());
        ui_.edMotNamnSel->setFocus();
    });
    ui_.edMotNamnSel->installEventFilter(this);
}

void TdlgImportVisitsSimple::recipientTyped(const QString& text)
{
    if (selfChange_)
        return;
    ui_.tiWaitFilter->stop();
    if (!text.isEmpty()) {
        ui_.tiWaitFilter->start();
        return;
    }
    // Emptying the box also forgets the chosen id, and does so at once without waiting for the
    // timer.
    ui_.btMotValj->setToolTip(QString());
    searchRecipients(); // an empty text closes the picker
}

void TdlgImportVisitsSimple::searchRecipients()
{
    // The picker may answer after this dialog has been deleted. The guarded pointer makes such a
    // late answer a no-op.
    QPointer<TdlgImportVisitsSimple> self = this;
    SearchRecipients(ui_.edMotNamnSel, [self](const QString& id) {
        if (self)
            self->recipientPicked(id);
    });
}

void TdlgImportVisitsSimple::recipientPicked(const QString& id)
{
    // The id "-1" stands for no choice and keeps the earlier recipient. The picker closes in both
    // cases.
    if (id != u"-1")
        setChosenRecipient(id);
    CloseRecipientPicker();
}

// Stores the id and shows the matching name. An empty id skips the lookup and clears both, which
// is also how a run without a remembered recipient begins.
void TdlgImportVisitsSimple::setChosenRecipient(const QString& id)
{
    ui_.btMotValj->setToolTip(id);
    const QString record = id.isEmpty() ? QString() : ReadRecipientRecord(id);
    selfChange_ = true;
    ui_.edMotNamnSel->setText(record.isEmpty() ? QString() : RecipientDisplayName(record));
    selfChange_ = false;
}

QString TdlgImportVisitsSimple::chosenRecipientId() const
{
    return ui_.btMotValj->toolTip();
}

bool TdlgImportVisitsSimple::recipientPanelShown() const
{
    // isHidden() tells whether the panel itself was hidden, not whether it is on screen.
    // isVisible() would be false in an unattended run, where the dialog is never shown, and the
    // recipient would then not be saved.
    return !ui_.paMottag->isHidden();
}

bool TdlgImportVisitsSimple::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_.edMotNamnSel && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The arrow keys move the row in the picker while the cursor stays in the edit. They are
        // swallowed even when no picker is open.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            if (PickerOpen())
                MoveRecipientPicker(key == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    if (watched == ui_.edMotNamnSel && event->type() == QEvent::FocusOut && PickerOpen()) {
        const TfrmMotSelect* picker = RecipientPicker();
        const QWidget* focus = QApplication::focusWidget();
        // Focus moving into the picker or one of its children must not close it, or a click on a
        // row would be lost. Focus going elsewhere, or to no widget at all, closes it.
        if (!picker || !focus || !(focus == picker || picker->isAncestorOf(focus)))
            CloseRecipientPicker();
    }
    return QDialog::eventFilter(watched, event);
}

// Opens the given file, or file_ when the name is empty. The error text is kept in the "lastError"
// property, which RunVisitImport returns as the reason when an unattended run cannot start. After
// a failure the source is closed, which also disables OK through updateLabels().
bool TdlgImportVisitsSimple::openSource(const QString& given)
{
    const QString file = given.isEmpty() ? file_ : given;
    QString error;
    const bool ok = OpenVisitImportSource(file, source_, &error);
    if (!ok)
        source_.close();
    setProperty("lastError", error);
    updateLabels();
    return ok;
}

void TdlgImportVisitsSimple::updateLabels()
{
    const bool open = source_.isActive();
    ui_.btOK->setEnabled(open);
    ui_.paMottag->setEnabled(open);
    ui_.ckGrouped->setEnabled(open);
    if (!open) {
        for (QLabel* label : { ui_.laDate, ui_.laSize, ui_.laType, ui_.laCount })
            label->setText(QStringLiteral("-"));
        return;
    }
    ui_.laDate->setText(FileDateText(file_));
    ui_.laSize->setText(FileSizeText(file_));
    // The file type is the second of the tab-separated parts.
    ui_.laType->setText(ShellFileTypeInfo(file_).section(QLatin1Char('\t'), 1, 1));
    ui_.laCount->setText(QString::number(source_.rowCount()));
}

void TdlgImportVisitsSimple::accept()
{
    const TfrmMotSelect* picker = RecipientPicker();
    const QWidget* focus = QApplication::focusWidget();
    // Enter pressed inside the picker also counts as choosing a recipient, so focus on the picker
    // or within it is treated like focus in the edit.
    const bool pickerFocused = PickerOpen() && picker && focus && (focus == picker || picker->isAncestorOf(focus));
    if (recipientPanelShown() && (focus == ui_.edMotNamnSel || pickerFocused)) {
        // Enter in the recipient edit takes the picker's row and stays.
        if (!ui_.edMotNamnSel->text().isEmpty())
            ConfirmRecipientPick();
        return;
    }
    // Asked only when the panel is shown. It is hidden when the definitions supply id_mottag, and
    // then no separate recipient is needed.
    if (recipientPanelShown() && chosenRecipientId().isEmpty()
        && MsgBoxEx(QStringLiteral("Ingen mottagare har angivits, är du säker på att du vill fortsätta?"),
                    MB_YESNO | MB_ICONQUESTION, 0)
            != IDYES)
        return;
    QDialog::accept();
}

// Prepares an import and returns true when the source is open and the run settings are saved; the
// rows themselves are read by the caller through VisitImportSource(). Unattended, it shows neither
// of the two dialogs and returns a reason instead. Interactively, missing definitions first bring
// up the settings dialog, and cancelling either dialog gives "Avbrutet".
bool RunVisitImport(bool unattended, QString* error)
{
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Ends the previous run first, so its file is closed before it may be opened again and only
    // one run dialog exists.
    FreeVisitImport();
    // A reference, so what the settings dialog saves further down is seen here without fetching it
    // again.
    VisitImportValues& s = VisitImportSettings();
    if (tabItems(s.definitions).isEmpty()) {
        if (unattended)
            return failed(QStringLiteral("Inga fältdefinitioner är angivna"));
        if (!EditImportVisitsSettings())
            return failed(QStringLiteral("Avbrutet"));
    }
    // Also left in place when a later step fails; the next call or FreeVisitImport() removes it.
    runDialog = new TdlgImportVisitsSimple(QApplication::activeWindow());
    TdlgImportVisitsSimple* d = runDialog;
    if (s.file.isEmpty())
        return failed(QStringLiteral("Ingen importfil är angiven"));
    d->file_ = s.file;
    showPath(d->ui_.edFil, s.file);
    // If the file itself supplies id_mottag, the recipient panel is hidden; otherwise the last
    // used recipient is offered again.
    if (RecordHasKey(QStringLiteral("id_mottag"), s.definitions)) {
        d->ui_.paMottag->hide();
        d->adjustSize();
    } else {
        d->setChosenRecipient(s.recipientId);
    }
    if (QFileInfo(s.file).isFile())
        d->openSource(s.file);
    else
        d->setProperty("lastError", QStringLiteral("Importfilen saknas."));
    d->ui_.ckGrouped->setChecked(s.grouped);
    d->updateLabels();
    bool go = false;
    // Without exec() the dialog's accept() is not run either, so the question about a missing
    // recipient is not asked. An open source is enough to go on.
    if (unattended) {
        go = d->source_.isActive();
    } else {
        go = d->exec() == QDialog::Accepted;
    }
    if (!go)
        return failed(unattended ? d->property("lastError").toString() : QStringLiteral("Avbrutet"));
    s.file = d->file_;
    s.grouped = d->ui_.ckGrouped->isChecked();
    // With the panel hidden the remembered recipient is left alone, ready for a later import whose
    // definitions lack id_mottag.
    if (d->recipientPanelShown())
        s.recipientId = d->chosenRecipientId();
    SaveVisitImportRun(d->recipientPanelShown());
    return true;
}

// Gives null when there is no run dialog or its source is closed. The dataset belongs to the
// dialog, so the pointer is valid only until FreeVisitImport() or the next RunVisitImport().
Dataset* VisitImportSource()
{
    return runDialog && runDialog->source().isActive() ? &runDialog->source() : nullptr;
}

TdlgImportVisitsSimple* VisitImportRunDialog()
{
    return runDialog;
}

// Call it when the rows have been read. It does nothing without a run dialog, so repeated calls
// are harmless.
void FreeVisitImport()
{
    if (!runDialog)
        return;
    runDialog->source().close();
    delete runDialog.data();
    runDialog = nullptr;
}
