/*
 * Runs a four-page import dialog: source, selection of data, field matching and import method.
 * run() copies the shared settings into the pages, btNextClick does the work of the page being
 * left, and buildImportSettings writes the choices back after a finished run. source_ is the
 * connection, TImport holds the rows loaded through it, and DataSource1 shows them in the grid. A
 * successful load renews sourceFields_, the names that field matching and the check before the
 * method page both depend on. One dialog is kept and reused between runs, so run() has to reset
 * what an earlier run left behind.
 */
#include "importdatawizard.h"

#include "reports/importwizard.h"
#include "reports/ui/gridview.h"
#include "reports/ui/selectdatabase.h"

#include "data/connections.h"
#include "data/importsource.h"
#include "data/dataset.h"
#include "data/gridcolumns.h"

#include "foundation/language.h"
#include "foundation/logfile.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/controlhelpers.h"
#include "foundation/ui/gendialogs.h"
#include "foundation/ui/statuswindow.h"
#include "foundation/ui/translateform.h"

#include "records/ui/formuladialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Columns of lvDataField, in the order of its header labels. ColName holds the key a definition is
// saved under, while ColCaption is the text shown and the one that automatic matching compares
// with the source's field names.
enum Column { ColCaption, ColType, ColDefinition, ColName };

// Becomes null by itself when the parent window deletes the dialog, so the next run creates a new
// one instead of using a dangling pointer.
QPointer<TdlgImportDataWizard> wizardForm;
ImportSourceChooser sourceChooser;

QLabel* stepLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    label->setFont(f);
    return label;
}

// Hands the widget back with its own type, so that creating, naming and storing it fit in one
// assignment.
template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Splits at the first "=": "Namn=Kundens namn" gives "Kundens namn", and an entry without "=" is
// its own caption. "Namn=" gives an empty text, for which loadFieldMatching uses the name instead.
QString captionOf(const QString& entry)
{
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    return eq < 0 ? entry : entry.mid(eq + 1);
}

// The counterpart of captionOf: the text before the first "=", or the whole entry when there is
// none, so that a plain "Namn" serves as both name and caption.
QString nameOf(const QString& entry)
{
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    return eq < 0 ? entry : entry.left(eq);
}

// The type column's text of a field from the caller's field information.
QString typeText(const QString& fieldInformation, const QString& name)
{
    // CRLF is reduced to LF before the split, so both kinds of line end work and no carriage
    // return is left at the end of a line's values.
    for (const QString& line : QString(fieldInformation).replace(kCrLf, QStringLiteral("\n")).split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without "=" (-1) or with nothing before it (0) name no field. The name is compared
        // without regard to case, and the first matching line decides.
        if (eq <= 0 || line.left(eq).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QString info = line.mid(eq + 1);
        // Strings show their size as well: a simple type of "Text" with size 50 becomes "Text
        // [50]". Other types show the FieldType value as it stands.
        if (GetRecordValue(QStringLiteral("FieldTypeSimpleEng"), info) == QLatin1String("String"))
            return QStringLiteral("%1 [%2]").arg(GetRecordValue(QStringLiteral("FieldTypeSimple"), info),
                                                 GetRecordValue(QStringLiteral("FieldSize"), info));
        return GetRecordValue(QStringLiteral("FieldType"), info);
    }
    return QString();
}

} // namespace

// Creates the pages and connects their controls, but reads no settings: run() does that each time
// the kept dialog is used. The order in which pages are added to nbMain is the order of the steps,
// because btNextClick and btPriorClick move by one index.
TdlgImportDataWizard::TdlgImportDataWizard(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgImportDataWizard"));
    setWindowTitle(QStringLiteral("Importera data"));
    source_ = std::make_unique<ImportSource>();
    TImport = new Dataset(this);
    TImport->setObjectName(QStringLiteral("TImport"));
    // Has to exist before the selection page is built, since MakeDatasetGrid connects to the model
    // and reads its column widths at once.
    DataSource1 = new DatasetModel(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataset(TImport);

    auto* layout = new QVBoxLayout(this);
    ui_.nbMain = named(new QStackedWidget(this), "nbMain");
    layout->addWidget(ui_.nbMain, 1);

    // Source.
    ui_.tsDB = named(new QWidget(ui_.nbMain), "DB");
    {
        auto* g = new QGridLayout(ui_.tsDB);
        ui_.laStepDatasource = stepLabel(QStringLiteral("Ange Importkälla"), "laStepDatasource", ui_.tsDB);
        ui_.laDatasource = named(new QLabel(QStringLiteral("Databasanslutning"), ui_.tsDB), "laDatasource");
        ui_.meConnection = named(new QPlainTextEdit(ui_.tsDB), "meConnection");
        ui_.meConnection->setReadOnly(true);
        ui_.btSelectConnection = named(new QPushButton(QStringLiteral("Ändra"), ui_.tsDB), "btSelectConnection");
        ui_.btTestConnection = named(new QPushButton(QStringLiteral("Testa anslutning"), ui_.tsDB), "btTestConnection");
        g->addWidget(ui_.laStepDatasource, 0, 0, 1, 3);
        g->addWidget(ui_.laDatasource, 1, 0, 1, 3);
        g->addWidget(ui_.meConnection, 2, 0, 1, 3);
        g->addWidget(ui_.btSelectConnection, 3, 1);
        g->addWidget(ui_.btTestConnection, 3, 2);
        g->setColumnStretch(0, 1);
    }
    ui_.nbMain->addWidget(ui_.tsDB);

    // Selection.
    ui_.tsSelect = named(new QWidget(ui_.nbMain), "Select");
    {
        auto* g = new QGridLayout(ui_.tsSelect);
        ui_.laStepDataselection = stepLabel(QStringLiteral("Ange dataurval"), "laStepDataselection", ui_.tsSelect);
        ui_.laTable = named(new QLabel(QStringLiteral("Tabell"), ui_.tsSelect), "laTable");
        ui_.cbTable = named(new QComboBox(ui_.tsSelect), "cbTable");
        ui_.laSQL = named(new QLabel(QStringLiteral("SQL"), ui_.tsSelect), "laSQL");
        ui_.meSQL = named(new QPlainTextEdit(ui_.tsSelect), "meSQL");
        ui_.meSQL->setMaximumHeight(60);
        ui_.meSQL->setReadOnly(true);
        ui_.btEditSQL = named(new QPushButton(QStringLiteral("Ändra"), ui_.tsSelect), "btEditSQL");
        ui_.btDefaultSQL = named(new QPushButton(QStringLiteral("Standard"), ui_.tsSelect), "btDefaultSQL");
        ui_.DBGrid1 = MakeDatasetGrid(ui_.tsSelect, DataSource1, "DBGrid1");
        ui_.StatusBar1 = named(new QStatusBar(ui_.tsSelect), "StatusBar1");
        ui_.StatusBar1->setSizeGripEnabled(false);
        g->addWidget(ui_.laStepDataselection, 0, 0, 1, 3);
        g->addWidget(ui_.laTable, 1, 0);
        g->addWidget(ui_.cbTable, 1, 1, 1, 2);
        g->addWidget(ui_.laSQL, 2, 0, Qt::AlignTop);
        g->addWidget(ui_.meSQL, 2, 1, 2, 1);
        g->addWidget(ui_.btEditSQL, 2, 2);
        g->addWidget(ui_.btDefaultSQL, 3, 2, Qt::AlignTop);
        g->addWidget(ui_.DBGrid1, 4, 0, 1, 3);
        g->addWidget(ui_.StatusBar1, 5, 0, 1, 3);
        g->setColumnStretch(1, 1);
        g->setRowStretch(4, 1);
        connect(ui_.DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this](int column) { SortGridByColumn(DataSource1, column); });
    }
    ui_.nbMain->addWidget(ui_.tsSelect);

    // Field matching.
    ui_.tsFieldMatching = named(new QWidget(ui_.nbMain), "FieldMatching");
    {
        auto* v = new QVBoxLayout(ui_.tsFieldMatching);
        ui_.laStepFields = stepLabel(QStringLiteral("Ange hur data skall importeras"), "laStepFields", ui_.tsFieldMatching);
        ui_.lvDataField = named(new QTreeWidget(ui_.tsFieldMatching), "lvDataField");
        ui_.lvDataField->setRootIsDecorated(false);
        ui_.lvDataField->setHeaderLabels({ QStringLiteral("Fält"), QStringLiteral("Typ"), QStringLiteral("Definition"),
                                       QStringLiteral("Fältnamn") });
        ui_.lvDataField->setContextMenuPolicy(Qt::CustomContextMenu);
        ui_.btEditField = named(new QPushButton(QStringLiteral("Lägg till/ändra"), ui_.tsFieldMatching), "btEditField");
        ui_.btEditField->setEnabled(false);
        v->addWidget(ui_.laStepFields);
        v->addWidget(ui_.lvDataField, 1);
        auto* h = new QHBoxLayout;
        h->addStretch(1);
        h->addWidget(ui_.btEditField);
        v->addLayout(h);

        // The actions work on the selected row and not on the position that was clicked, so each
        // of them asks selectedRow() and does nothing when it is null.
        ui_.pmFieldDefinition = named(new QMenu(this), "pmFieldDefinition");
        QAction* clear = ui_.pmFieldDefinition->addAction(QStringLiteral("(Ingenting)"));
        clear->setObjectName(QStringLiteral("miFieldDefinitionClear"));
        QAction* edit = ui_.pmFieldDefinition->addAction(QStringLiteral("Lägg till/ändra"));
        edit->setObjectName(QStringLiteral("miFieldDefinitionEdit"));
        ui_.miFieldDefinitionDatafield = named(ui_.pmFieldDefinition->addMenu(QStringLiteral("Datafält")),
                                           "miFieldDefinitionDatafield");
        connect(clear, &QAction::triggered, this, [this] {
            if (QTreeWidgetItem* item = selectedRow())
                setDefinition(item, QString());
        });
        connect(edit, &QAction::triggered, this, &TdlgImportDataWizard::btEditFieldClick);
        connect(ui_.lvDataField, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            // A click on the empty area below the rows opens no menu.
            if (ui_.lvDataField->itemAt(at))
                ui_.pmFieldDefinition->popup(ui_.lvDataField->viewport()->mapToGlobal(at));
        });
        ui_.lvDataField->setSelectionMode(QAbstractItemView::SingleSelection);
        // The button follows the selection, because btEditFieldClick has nothing to edit without a
        // row.
        connect(ui_.lvDataField, &QTreeWidget::itemSelectionChanged, this,
                [this] { ui_.btEditField->setEnabled(selectedRow() != nullptr); });
        connect(ui_.lvDataField, &QTreeWidget::itemDoubleClicked, this, &TdlgImportDataWizard::btEditFieldClick);
        connect(ui_.btEditField, &QPushButton::clicked, this, &TdlgImportDataWizard::btEditFieldClick);
    }
    ui_.nbMain->addWidget(ui_.tsFieldMatching);

    // Method.
    ui_.tsImportUpdate = named(new QWidget(ui_.nbMain), "ImportUpdate");
    {
        auto* g = new QGridLayout(ui_.tsImportUpdate);
        ui_.laStepMethod = stepLabel(QStringLiteral("Ange importmetod"), "laStepMethod", ui_.tsImportUpdate);
        ui_.rbImport = named(new QRadioButton(QStringLiteral("Importera data (fyll på befintlig databas)"), ui_.tsImportUpdate),
                         "rbImport");
        ui_.rbImport->setChecked(true);
        ui_.ckEmpty = named(new QCheckBox(QStringLiteral("Töm databas"), ui_.tsImportUpdate), "ckEmpty");
        ui_.rbUpdate = named(new QRadioButton(
                             QStringLiteral("Uppdatera data (lägg till nya samt uppdatera befintliga poster)"),
                             ui_.tsImportUpdate),
                         "rbUpdate");
        ui_.laIDField = named(new QLabel(QStringLiteral("Unikt id-fält"), ui_.tsImportUpdate), "laIDField");
        ui_.cbIDField = named(new QComboBox(ui_.tsImportUpdate), "cbIDField");
        ui_.laUpdateFields = named(new QLabel(QStringLiteral("Uppdatera existerande data i dessa fält"), ui_.tsImportUpdate),
                               "laUpdateFields");
        ui_.cklbUpdateFields = named(new QListWidget(ui_.tsImportUpdate), "cklbUpdateFields");
        g->addWidget(ui_.laStepMethod, 0, 0, 1, 3);
        g->addWidget(ui_.rbImport, 1, 0, 1, 3);
        g->addWidget(ui_.ckEmpty, 2, 1, 1, 2);
        g->addWidget(ui_.rbUpdate, 3, 0, 1, 3);
        g->addWidget(ui_.laIDField, 4, 1);
        g->addWidget(ui_.cbIDField, 4, 2);
        g->addWidget(ui_.laUpdateFields, 5, 1, 1, 2);
        g->addWidget(ui_.cklbUpdateFields, 6, 1, 1, 2);
        g->setColumnMinimumWidth(0, 16);
        g->setColumnStretch(2, 1);
        g->setRowStretch(6, 1);
        // Changing the method makes both buttons emit toggled, so methodSwitch runs twice. It
        // looks at rbUpdate alone and sets plain enabled states, so the second call repeats the
        // result of the first.
        connect(ui_.rbImport, &QRadioButton::toggled, this, &TdlgImportDataWizard::methodSwitch);
        connect(ui_.rbUpdate, &QRadioButton::toggled, this, &TdlgImportDataWizard::methodSwitch);
    }
    ui_.nbMain->addWidget(ui_.tsImportUpdate);

    auto* buttons = new QHBoxLayout;
    ui_.btPrior = named(new QPushButton(QStringLiteral("< Föregående"), this), "btPrior");
    ui_.btNext = named(new QPushButton(QStringLiteral("Nästa >"), this), "btNext");
    ui_.btNext->setDefault(true);
    ui_.btCancel = named(new QPushButton(QStringLiteral("Avbryt"), this), "btCancel");
    buttons->addStretch(1);
    buttons->addWidget(ui_.btPrior);
    buttons->addWidget(ui_.btNext);
    buttons->addWidget(ui_.btCancel);
    layout->addLayout(buttons);

    connect(ui_.btNext, &QPushButton::clicked, this, &TdlgImportDataWizard::btNextClick);
    connect(ui_.btPrior, &QPushButton::clicked, this, &TdlgImportDataWizard::btPriorClick);
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_.btSelectConnection, &QPushButton::clicked, this, &TdlgImportDataWizard::btSelectConnectionClick);
    connect(ui_.btTestConnection, &QPushButton::clicked, this, &TdlgImportDataWizard::btTestConnectionClick);
    connect(ui_.btEditSQL, &QPushButton::clicked, this, &TdlgImportDataWizard::btEditSQLClick);
    connect(ui_.btDefaultSQL, &QPushButton::clicked, this, &TdlgImportDataWizard::btDefaultSQLClick);
    // filling_ is set while the code itself changes the list. Without it, the clear and addItems
    // calls in fillTables could each start a load for a table that nobody chose.
    connect(ui_.cbTable, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            loadImportData();
    });

    resize(640, 480);
    // Comes after the controls have been created, so that they are there to be translated.
    TranslateForm(this);
}

// The body runs before source_ is destroyed and before QObject deletes the child TImport, so both
// can still be closed here.
TdlgImportDataWizard::~TdlgImportDataWizard()
{
    closeSource();
}

bool TdlgImportDataWizard::updateChosen() const
{
    return ui_.rbUpdate->isChecked();
}

// The tick in ckEmpty stays when the user switches to updating, because methodSwitch does not
// touch that box. The method therefore has to be tested too, or an update would be reported as
// emptying the database first.
bool TdlgImportDataWizard::emptyFirstChosen() const
{
    return ui_.rbImport->isChecked() && ui_.ckEmpty->isChecked();
}

// The dataset goes first, then the connection its rows were loaded through.
void TdlgImportDataWizard::closeSource()
{
    TImport->close();
    source_->close();
}

// An unattended run must not stop at a message box, so the texts are collected in errors_ in the
// order they arise, informative ones included; the icon is dropped. run() empties the list at its
// start.
void TdlgImportDataWizard::say(const QString& text, int icon)
{
    if (unattended_) {
        errors_.append(text);
        return;
    }
    MsgBox(text, MB_OK | icon);
}

// Goes by the database in the settings and not by source_, so btNextClick can still ask after an
// attempt to connect has failed.
bool TdlgImportDataWizard::directory() const
{
    return DataSourceKind(ImportSetting(settings_, QStringLiteral("Database"))) == 5;
}

// The default SQL for the kind of source in the settings. The same text fills an empty SQL box in
// loadImportData and is recognised by buildImportSettings, which saves it as empty.
QString TdlgImportDataWizard::selectionOfSource() const
{
    return DefaultSelectionOfKind(DataSourceKind(ImportSetting(settings_, QStringLiteral("Database"))));
}

// Has to follow a change of settings_ and come before connectImportSource, which sends userId_ and
// password_ and not the login in the settings.
void TdlgImportDataWizard::readLogin()
{
    userId_ = ImportSetting(settings_, QStringLiteral("UserID"));
    password_ = ImportSetting(settings_, QStringLiteral("Password"));
}

// Returns true only when the last page was completed. The shared settings then hold the new
// choices and TImport stands on its first record. After a cancelled or stuck run the shared
// settings are left as they were, and the next run starts from them again. The source is not
// closed here in either case, so the caller can go on reading the rows.
bool TdlgImportDataWizard::run(const QString& destinationFields, const QString& fieldInformation, bool continueFlag,
                               const QString& caption, bool unattended)
{
    if (!caption.isEmpty())
        setWindowTitle(caption);
    continue_ = continueFlag;
    unattended_ = unattended;
    SetAllowDirectorySource(ImportWizardState().allowDirectory);
    // The dialog is reused, so a finished_ left from an earlier run would make a cancelled one
    // count as completed.
    finished_ = false;
    errors_.clear();
    setResult(QDialog::Rejected);

    ui_.nbMain->setCurrentWidget(ui_.tsDB);
    // An earlier run may have ended on the last page, where toImportUpdate gives the button
    // another text.
    ui_.btNext->setText(QStringLiteral("Nästa >"));
    destinationFields_ = destinationFields;
    fieldInformation_ = fieldInformation;
    // Without field information the type column is hidden and its width goes to the definitions:
    // 140 + 80 + 160 and 140 + 240 both make 380.
    const bool withTypes = !fieldInformation.trimmed().isEmpty();
    ui_.lvDataField->setColumnWidth(ColCaption, 140);
    ui_.lvDataField->setColumnWidth(ColType, withTypes ? 80 : 0);
    ui_.lvDataField->setColumnHidden(ColType, !withTypes);
    ui_.lvDataField->setColumnWidth(ColDefinition, withTypes ? 160 : 240);

    settings_ = ImportWizardState().settings;
    readLogin();
    showSourceSummary();
    // The saved source counts as already loaded, so the first Next keeps the saved SQL. Only a
    // different source makes btNextClick replace it by the default.
    lastLoadSource_ = ImportSetting(settings_, QStringLiteral("Database"));

    // No connection exists yet, so the change of index must not start a load. The saved table is
    // put in the list just to be the current text, which fillTables remembers before it fills in
    // the source's own tables.
    filling_ = true;
    if (const QString table = ImportSetting(settings_, QStringLiteral("Table")); !table.isEmpty()) {
        ui_.cbTable->insertItem(0, table);
        ui_.cbTable->setCurrentIndex(0);
    }
    filling_ = false;
    ui_.meSQL->setPlainText(SqlFromSetting(ImportSetting(settings_, QStringLiteral("SQL"))));
    // An empty or unknown method counts as import.
    if (ImportSetting(settings_, QStringLiteral("ImportMethod")) == QLatin1String("Update"))
        ui_.rbUpdate->setChecked(true);
    else
        ui_.rbImport->setChecked(true);
    loadFieldMatching(ImportSetting(settings_, QStringLiteral("FieldDefinitions")),
                      ImportSetting(settings_, QStringLiteral("UpdateID")),
                      ImportSetting(settings_, QStringLiteral("UpdateFields")));
    // Called directly, because setChecked emits no signal when the button was already in that
    // state.
    methodSwitch();
    updateWizardButtons();

    if (unattended) {
        // One round for each of the four pages. A page with Next disabled, such as a selection
        // without records, uses up the remaining rounds without moving, so finished_ stays false
        // and run() returns false. What was said on the way is in errors_.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            if (ui_.btNext->isEnabled())
                btNextClick();
        }
        QCoreApplication::processEvents();
    } else {
        exec();
    }
    // Withdrawn before finished_ is tested, so the permission for directory sources also ends with
    // a run that was not completed.
    SetAllowDirectorySource(false);
    if (!finished_)
        return false;
    buildImportSettings();
    TImport->first();
    return true;
}

// The text is more than display: updateWizardButtons enables Next on the source page only when it
// is not empty, so the buttons have to be updated after it.
void TdlgImportDataWizard::showSourceSummary()
{
    if (!ImportSetting(settings_, QStringLiteral("Database")).isEmpty())
        ui_.meConnection->setPlainText(ImportSourceSummary(settings_));
    updateWizardButtons();
}

// Rebuilds the matching rows from destinationFields_, a tab-separated list of "name=caption"
// entries. The key and update lists on the method page take just the rows with a definition, since
// the other fields get no value from the import.
void TdlgImportDataWizard::loadFieldMatching(const QString& definitions, const QString& updateKey,
                                             const QString& updateFields)
{
    ui_.lvDataField->clear();
    ui_.cbIDField->clear();
    ui_.cklbUpdateFields->clear();
    for (const QString& entry : destinationFields_.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const QString name = nameOf(entry);
        auto* item = new QTreeWidgetItem(ui_.lvDataField);
        item->setText(ColCaption, captionOf(entry).isEmpty() ? name : captionOf(entry));
        item->setText(ColType, typeText(fieldInformation_, name));
        item->setText(ColDefinition, GetRecordValue(name, definitions));
        item->setText(ColName, name);
        if (item->text(ColDefinition).isEmpty())
            continue;
        ui_.cbIDField->addItem(item->text(ColCaption), name);
        auto* check = new QListWidgetItem(item->text(ColCaption), ui_.cklbUpdateFields);
        check->setData(Qt::UserRole, name);
        // An empty list of update fields means all of them, which is how buildImportSettings saves
        // a fully ticked list.
        const bool ticked = updateFields.isEmpty() || IndexOfTabItem(name, updateFields) >= 0;
        check->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    // An index of -1 leaves the key unchosen. findData gives the same for a key whose field has no
    // definition, as it was not added above.
    ui_.cbIDField->setCurrentIndex(updateKey.isEmpty() ? -1 : ui_.cbIDField->findData(updateKey));
}

void TdlgImportDataWizard::methodSwitch()
{
    const bool update = ui_.rbUpdate->isChecked();
    ui_.laIDField->setEnabled(update);
    SetComboEnabled(ui_.cbIDField, update);
    ui_.laUpdateFields->setEnabled(update);
    ui_.cklbUpdateFields->setEnabled(update);
}

// Has to be called after a change to whatever it tests: the page, the connection text, the loaded
// rows or a definition. The method page sets no condition, so Next is enabled there.
void TdlgImportDataWizard::updateWizardButtons()
{
    const QWidget* page = ui_.nbMain->currentWidget();
    ui_.btPrior->setVisible(page != ui_.tsDB);
    bool next = true;
    if (page == ui_.tsDB) {
        next = !ui_.meConnection->toPlainText().isEmpty();
    } else if (page == ui_.tsSelect) {
        // A query that worked but gave no records stops here too, as there is nothing to import.
        next = TImport->isActive() && !TImport->isEmpty();
    } else if (page == ui_.tsFieldMatching) {
        // One row with a definition is enough; the others may stay empty.
        next = false;
        for (int i = 0; i < ui_.lvDataField->topLevelItemCount(); ++i)
            next = next || !ui_.lvDataField->topLevelItem(i)->text(ColDefinition).isEmpty();
    }
    ui_.btNext->setEnabled(next);
}

// Closes the current source and its rows, then opens the one in settings_. An unknown kind returns
// false without a message, while a failed open is reported through say(), so callers need not
// report it again.
bool TdlgImportDataWizard::connectImportSource()
{
    closeSource();
    const QString database = ImportSetting(settings_, QStringLiteral("Database"));
    const int kind = DataSourceKind(database);
    if (kind < 1 || kind > 5)
        return false;
    QString options = settings_;
    // The settings' line breaks become tabs before the login is set, so that the current user and
    // password end up in the text that open() receives.
    options.replace(kCrLf, QStringLiteral("\t"));
    options = SetRecordValue(QStringLiteral("UserID"), userId_, options);
    options = SetRecordValue(QStringLiteral("Password"), password_, options);
    // The directory's steps go to the opt-in "log.txt", the password masked.
    const bool directorySource = kind == 5;
    if (directorySource)
        WriteLogLine(QStringLiteral("Import from AD con: %1 UserID=%2 Password=%3")
                         .arg(database, userId_, password_.isEmpty() ? QString() : QStringLiteral("*****")));
    QString error;
    if (!source_->open(database, options, &error)) {
        if (directorySource)
            WriteLogLine(QStringLiteral("Import from AD Error: ") + error);
        say(error, MB_ICONERROR);
        return false;
    }
    // Addresses of the directory that did not answer, while another did.
    if (!unattended_) {
        for (const QString& warning : source_->warnings())
            say(warning, MB_ICONERROR);
    }
    return true;
}

// Fills the list with the source's tables and selects one: the table that was current before, else
// one named after the file, else the first. Needs an open source.
void TdlgImportDataWizard::fillTables()
{
    const QString database = ImportSetting(settings_, QStringLiteral("Database"));
    const QString remembered = ui_.cbTable->currentText();
    const QStringList tables = source_->tableNames();
    filling_ = true;
    ui_.cbTable->clear();
    ui_.cbTable->addItems(tables);
    int index = tables.indexOf(remembered);
    if (index < 0 && !tables.isEmpty()) {
        const QString ext = QFileInfo(database).suffix().toLower();
        index = 0;
        // With other extensions a table may carry the file's name: "kunder.csv" is looked for as
        // "kunder.csv", then as "kunder", before the first table is taken. The comparison minds
        // case. For mdb, xls and xlsx the first table is taken directly.
        if (!ext.isEmpty() && ext != QLatin1String("mdb") && ext != QLatin1String("xls") && ext != QLatin1String("xlsx")) {
            const QFileInfo file(database);
            index = tables.indexOf(file.fileName());
            if (index < 0)
                index = tables.indexOf(file.completeBaseName());
            if (index < 0)
                index = 0;
        }
    }
    // A source without tables leaves the index at -1; btNextClick then sees the empty list and
    // stays on its page.
    ui_.cbTable->setCurrentIndex(index);
    filling_ = false;
}

// Loads the chosen table or SQL into TImport and renews the field names and column widths. TImport
// is closed before anything else, so when the source is not open no old rows remain and Next is
// disabled on the selection page.
bool TdlgImportDataWizard::loadImportData()
{
    if (ui_.meSQL->toPlainText().isEmpty())
        ui_.meSQL->setPlainText(selectionOfSource());
    TImport->close();
    if (!source_->isOpen()) {
        updateWizardButtons();
        return false;
    }
    if (!unattended_)
        ShowStatus(Translate(QStringLiteral("Collecting data..."), QStringLiteral("Hämtar data...")));
    QString sql = ui_.meSQL->toPlainText();
    if (source_->isDirectory())
        WriteLogLine(QStringLiteral("Import from AD 1, sql: ") + sql);
    QString error;
    bool opened = source_->load(sql, *TImport, &error, ui_.cbTable->currentText());
    // Not every SQL dialect accepts names in square brackets, so a failed statement is tried once
    // more without them: "select * from [Kunder]" becomes "select * from Kunder". The box gets the
    // changed text only if that worked. The second attempt passes no error text, so the message
    // keeps the first one.
    if (!opened && sql.contains(QLatin1Char('[')) && sql.contains(QLatin1Char(']'))) {
        sql.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        opened = source_->load(sql, *TImport, nullptr, ui_.cbTable->currentText());
        if (opened)
            ui_.meSQL->setPlainText(sql);
    }
    if (!opened) {
        // A driver that gives no code of its own is shown as "(0)" after the text.
        const QSqlError e = source_->database().lastError();
        say(QStringLiteral("%1 (%2)").arg(error, e.nativeErrorCode().isEmpty() ? QStringLiteral("0") : e.nativeErrorCode()),
            MB_ICONINFORMATION);
    } else {
        ui_.StatusBar1->showMessage(
            QStringLiteral("%1 %2").arg(TImport->rowCount()).arg(Translate(QStringLiteral("Records"), QStringLiteral("Poster"))));
        // Becomes "Id", tab, "Namn", tab. The code that splits the list skips empty parts, so the
        // last tab adds no nameless field.
        sourceFields_.clear();
        const QFontMetrics metrics(ui_.DBGrid1->font());
        for (int i = 0; i < TImport->fieldCount(); ++i) {
            sourceFields_ += TImport->field(i).name + QLatin1Char('\t');
            // As wide as the title and the first values, at most 20 characters.
            int width = metrics.horizontalAdvance(TImport->field(i).label());
            // At most 50 rows are measured, which keeps the cost down for a large import.
            for (int row = 0; row < qMin(TImport->rowCount(), 50); ++row)
                width = qMax(width, metrics.horizontalAdvance(TImport->textAt(row, i)));
            const int column = DataSource1->columnOfField(TImport->field(i).name);
            // The width is set on the model, because the grid copies its widths from there. With
            // an average character of 7 pixels, a text of 300 pixels gives min(300, 140) + 12 =
            // 152. A field without a column is left out.
            if (column >= 0)
                DataSource1->setColumnWidth(column, qMin(width, 20 * metrics.averageCharWidth()) + 12);
        }
    }
    if (!unattended_)
        CloseStatus();
    updateWizardButtons();
    return opened;
}

// The list allows a single selection, so the first item is the only one; null when no row is
// selected.
QTreeWidgetItem* TdlgImportDataWizard::selectedRow() const
{
    const QList<QTreeWidgetItem*> selected = ui_.lvDataField->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// The user's edits pass through here so that Next follows at once. toFieldMatching writes the
// column directly, as btNextClick updates the buttons after it.
void TdlgImportDataWizard::setDefinition(QTreeWidgetItem* item, const QString& definition)
{
    item->setText(ColDefinition, definition);
    updateWizardButtons();
}

// Clearing the menu deletes the actions it owns together with their connections, so a new visit to
// the page starts from an empty list. It has to run after a load, when sourceFields_ is current.
void TdlgImportDataWizard::rebuildDatafieldMenu()
{
    ui_.miFieldDefinitionDatafield->clear();
    for (const QString& name : sourceFields_.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        QAction* action = ui_.miFieldDefinitionDatafield->addAction(QLatin1Char('{') + name + QLatin1Char('}'));
        action->setToolTip(name);
        action->setData(name);
        // The name is captured by value, since the loop variable is gone when the action is
        // triggered.
        connect(action, &QAction::triggered, this, [this, name] {
            if (QTreeWidgetItem* item = selectedRow())
                setDefinition(item, QLatin1Char('{') + name + QLatin1Char('}'));
        });
    }
}

// Adapts the definitions to the loaded data. An empty one gets the source field whose name equals
// the caption, ignoring case: caption "Namn" and field "NAMN" give "{NAMN}". One that is already
// filled is passed to DropAbsentPlaceholders along with the source's field names.
bool TdlgImportDataWizard::toFieldMatching()
{
    const bool dir = source_->isDirectory();
    for (int i = 0; i < ui_.lvDataField->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui_.lvDataField->topLevelItem(i);
        const QString definition = item->text(ColDefinition);
        if (definition.isEmpty()) {
            const QString caption = item->text(ColCaption);
            for (const QString& field : sourceFields_.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
                if (field.compare(caption, Qt::CaseInsensitive) == 0) {
                    item->setText(ColDefinition, QLatin1Char('{') + field + QLatin1Char('}'));
                    break;
                }
            }
            continue;
        }
        const QString cleaned = DropAbsentPlaceholders(definition, sourceFields_, dir);
        if (cleaned != definition) {
            item->setText(ColDefinition, cleaned);
            // Once a definition has changed, the old ticks no longer count. With the list empty,
            // toImportUpdate finds no ticks and ticks each field it adds.
            ui_.cklbUpdateFields->clear();
        }
    }
    rebuildDatafieldMenu();
    return true;
}

// Checks the definitions and then rebuilds the lists on the method page from them. False means
// that a message was given and the matching page has to stay.
bool TdlgImportDataWizard::toImportUpdate()
{
    QStringList definitions;
    for (int i = 0; i < ui_.lvDataField->topLevelItemCount(); ++i)
        definitions << ui_.lvDataField->topLevelItem(i)->text(ColDefinition);
    const QString missing = FindMissingSourceField(definitions, sourceFields_, source_->isDirectory());
    // "-1" says that no field has import data; another text that is not empty names a field that
    // cannot be found. It is tested first because it would otherwise be shown as a field name.
    if (missing == QLatin1String("-1")) {
        say(QStringLiteral("Importdata måste anges i minst ett fält."), MB_ICONINFORMATION);
        return false;
    }
    if (!missing.isEmpty()) {
        say(QStringLiteral("Fältet %1 kan inte hittas.").arg(missing), MB_ICONINFORMATION);
        return false;
    }
    // The key and the ticks are read before the lists are cleared, so they survive a step back and
    // forth. They are kept by field name, as the positions shift when a definition is added or
    // removed.
    const QString key = ui_.cbIDField->currentData().toString();
    QStringList ticked;
    for (int i = 0; i < ui_.cklbUpdateFields->count(); ++i) {
        if (ui_.cklbUpdateFields->item(i)->checkState() == Qt::Checked)
            ticked << ui_.cklbUpdateFields->item(i)->data(Qt::UserRole).toString();
    }
    ui_.cbIDField->clear();
    ui_.cklbUpdateFields->clear();
    for (int i = 0; i < ui_.lvDataField->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ui_.lvDataField->topLevelItem(i);
        if (item->text(ColDefinition).isEmpty())
            continue;
        const QString name = item->text(ColName);
        ui_.cbIDField->addItem(item->text(ColCaption), name);
        auto* check = new QListWidgetItem(item->text(ColCaption), ui_.cklbUpdateFields);
        check->setData(Qt::UserRole, name);
        // No ticks at all means that all fields are ticked. Otherwise a field that is new in the
        // list starts unticked: with only "Namn" ticked, a definition added for "Ort" appears
        // without a tick.
        check->setCheckState(ticked.isEmpty() || ticked.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
    ui_.cbIDField->setCurrentIndex(key.isEmpty() ? -1 : ui_.cbIDField->findData(key));
    ui_.btNext->setText(continue_ ? QStringLiteral("Fortsätt") : QStringLiteral("Slutför"));
    return true;
}

// Does the work of the page being left and then moves one page on. An early return keeps the
// current page or, on the last one, ends the wizard.
void TdlgImportDataWizard::btNextClick()
{
    QWidget* page = ui_.nbMain->currentWidget();
    if (page == ui_.tsDB) {
        const QString database = ImportSetting(settings_, QStringLiteral("Database"));
        // Going back and forth with the same source keeps an edited SQL text; only another source
        // brings in its default.
        if (database != lastLoadSource_)
            ui_.meSQL->setPlainText(selectionOfSource());
        lastLoadSource_ = database;
        readLogin();
        // A failed connection does not hold the page. The selection page opens without rows,
        // because connectImportSource has closed TImport, and Next stays disabled there until a
        // load succeeds.
        if (connectImportSource()) {
            fillTables();
            if (ui_.cbTable->count() == 0) {
                say(QStringLiteral("Error"), MB_ICONINFORMATION);
                return;
            }
            loadImportData();
        } else if (directory()) {
            // There is no table list to fetch after the failed connection, so a fixed entry is
            // shown. filling_ keeps the two changes from starting a load.
            filling_ = true;
            ui_.cbTable->clear();
            ui_.cbTable->addItem(QStringLiteral("(Active Directory)"));
            filling_ = false;
        }
    } else if (page == ui_.tsSelect) {
        toFieldMatching();
    } else if (page == ui_.tsFieldMatching) {
        if (!toImportUpdate())
            return;
    } else if (page == ui_.tsImportUpdate) {
        finished_ = true;
        // accept() ends exec() and hides the dialog. An unattended run does not show it, so there
        // the result is just set.
        if (isVisible())
            accept();
        else
            setResult(QDialog::Accepted);
        return;
    }
    ui_.nbMain->setCurrentIndex(ui_.nbMain->currentIndex() + 1);
    updateWizardButtons();
}

// Only changes the page; rows, definitions and ticks stay. The connection is made again when Next
// is used on the source page.
void TdlgImportDataWizard::btPriorClick()
{
    // The last page is the one where Next has another text, so the text is put back when leaving
    // it.
    if (ui_.nbMain->currentWidget() == ui_.tsImportUpdate)
        ui_.btNext->setText(QStringLiteral("Nästa >"));
    if (ui_.nbMain->currentIndex() > 0)
        ui_.nbMain->setCurrentIndex(ui_.nbMain->currentIndex() - 1);
    updateWizardButtons();
}

// The chooser works on copies, so cancelling leaves the settings untouched. lastLoadSource_ keeps
// the old source, which is how btNextClick later notices the change.
void TdlgImportDataWizard::btSelectConnectionClick()
{
    QString database = ImportSetting(settings_, QStringLiteral("Database"));
    QString options = ImportSourceOptions(settings_);
    const bool chosen = sourceChooser ? sourceChooser(database, options) : SelectDataSource(database, options);
    if (!chosen)
        return;
    settings_ = SetImportSource(settings_, database, options);
    readLogin();
    showSourceSummary();
}

// Reports success only, as connectImportSource has already reported a failed open. The test closes
// the rows loaded earlier and leaves the new connection open until the next one replaces it.
void TdlgImportDataWizard::btTestConnectionClick()
{
    readLogin();
    if (connectImportSource())
        say(Translate(QStringLiteral("Connection test successfull."), QStringLiteral("Anslutningen fungerar.")),
            MB_ICONINFORMATION);
}

void TdlgImportDataWizard::btEditSQLClick()
{
    QString sql = ui_.meSQL->toPlainText();
    if (!EditTextEx(QStringLiteral("Redigera SQL"), sql, QString()))
        return;
    ui_.meSQL->setPlainText(sql);
    // Loads at once, so that the grid, the field names and the Next button match the new text.
    loadImportData();
}

void TdlgImportDataWizard::btDefaultSQLClick()
{
    ui_.meSQL->setPlainText(DefaultTableSelection());
    loadImportData();
}

void TdlgImportDataWizard::btEditFieldClick()
{
    QTreeWidgetItem* item = selectedRow();
    if (!item)
        return;
    const QString result = EditFormula(QStringLiteral("Importdata"), item->text(ColCaption), item->text(ColDefinition),
                                       sourceFields_);
    // "-1" leaves the definition as it was. An empty result is a real answer and clears it.
    if (result != QLatin1String("-1"))
        setDefinition(item, result);
}

// Collects the pages into the settings text and stores it both in settings_ and in the shared
// state, where the definitions, the key and the update fields are also kept as separate values.
// With the import method the key and the field list are saved empty, whatever the disabled
// controls show.
void TdlgImportDataWizard::buildImportSettings()
{
    QString s = settings_;
    s = SetImportSetting(s, QStringLiteral("Table"), ui_.cbTable->currentText());
    const QString sql = ui_.meSQL->toPlainText();
    // The default SQL is saved as empty, and loadImportData puts the default in again when the box
    // is empty.
    s = SetImportSetting(s, QStringLiteral("SQL"), sql == selectionOfSource() ? QString() : SqlToSetting(sql));
    QString updateId;
    QString updateFields;
    if (ui_.rbUpdate->isChecked()) {
        updateId = ui_.cbIDField->currentData().toString();
        int ticked = 0;
        for (int i = 0; i < ui_.cklbUpdateFields->count(); ++i) {
            if (ui_.cklbUpdateFields->item(i)->checkState() == Qt::Checked) {
                updateFields += ui_.cklbUpdateFields->item(i)->data(Qt::UserRole).toString() + QLatin1Char('\t');
                ++ticked;
            }
        }
        // A full list is saved as empty, which loadFieldMatching reads as all fields. With "Namn"
        // and "Ort" ticked out of three, the list is "Namn", tab, "Ort", tab; with all three
        // ticked it is empty.
        if (ticked == ui_.cklbUpdateFields->count())
            updateFields.clear();
    }
    s = SetImportSetting(s, QStringLiteral("ImportMethod"),
                         ui_.rbUpdate->isChecked() ? QStringLiteral("Update") : QStringLiteral("Import"));
    s = SetImportSetting(s, QStringLiteral("UpdateID"), updateId);
    s = SetImportSetting(s, QStringLiteral("UpdateFields"), updateFields);
    QString definitions;
    for (int i = 0; i < ui_.lvDataField->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ui_.lvDataField->topLevelItem(i);
        // Rows without a definition get no entry, so the next loadFieldMatching finds them empty
        // and toFieldMatching may match them by caption.
        if (!item->text(ColDefinition).isEmpty())
            definitions = SetRecordValue(item->text(ColName), item->text(ColDefinition), definitions);
    }
    s = SetImportSetting(s, QStringLiteral("FieldDefinitions"), definitions);
    settings_ = s;
    ImportWizardState().settings = s;
    ImportWizardState().fieldDefinitions = definitions;
    ImportWizardState().updateId = updateId;
    ImportWizardState().updateFields = updateFields;
}

// Creates the dialog on first use and keeps it afterwards, so the caller can reach the loaded rows
// and the chosen method through ImportDataWizard(). Its parent is the window that was active at
// creation, also in later runs.
bool RunImportDataWizard(const QString& destinationFields, const QString& fieldInformation, bool continueFlag,
                         const QString& caption, bool unattended)
{
    if (!wizardForm)
        wizardForm = new TdlgImportDataWizard(QApplication::activeWindow());
    return wizardForm->run(destinationFields, fieldInformation, continueFlag, caption, unattended);
}

// Does nothing without a dialog, so it may be called repeatedly. The deletion clears wizardForm,
// and the rows are gone with it.
void FreeImportDataWizard()
{
    if (!wizardForm)
        return;
    wizardForm->closeSource();
    delete wizardForm.data();
}

// Null before the first run and after the dialog has been deleted.
TdlgImportDataWizard* ImportDataWizard()
{
    return wizardForm.data();
}

// Used from the next click on the button for changing the source; an empty function brings
// SelectDataSource back.
void SetImportSourceChooser(ImportSourceChooser chooser)
{
    sourceChooser = std::move(chooser);
}
