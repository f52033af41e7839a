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

enum Column { ColCaption, ColType, ColDefinition, ColName };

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

template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString captionOf(const QString& entry)
{
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    return eq < 0 ? entry : entry.mid(eq + 1);
}

QString nameOf(const QString& entry)
{
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    return eq < 0 ? entry : entry.left(eq);
}

// The type column's text of a field from the caller's field information.
QString typeText(const QString& fieldInformation, const QString& name)
{
    for (const QString& line : QString(fieldInformation).replace(kCrLf, QStringLiteral("\n")).split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || line.left(eq).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QString info = line.mid(eq + 1);
        if (GetRecordValue(QStringLiteral("FieldTypeSimpleEng"), info) == QLatin1String("String"))
            return QStringLiteral("%1 [%2]").arg(GetRecordValue(QStringLiteral("FieldTypeSimple"), info),
                                                 GetRecordValue(QStringLiteral("FieldSize"), info));
        return GetRecordValue(QStringLiteral("FieldType"), info);
    }
    return QString();
}

} // namespace

TdlgImportDataWizard::TdlgImportDataWizard(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgImportDataWizard"));
    setWindowTitle(QStringLiteral("Importera data"));
    source_ = std::make_unique<ImportSource>();
    TImport = new Dataset(this);
    TImport->setObjectName(QStringLiteral("TImport"));
    DataSource1 = new DatasetModel(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataset(TImport);

    auto* layout = new QVBoxLayout(this);
    nbMain = named(new QStackedWidget(this), "nbMain");
    layout->addWidget(nbMain, 1);

    // Source.
    tsDB = named(new QWidget(nbMain), "DB");
    {
        auto* g = new QGridLayout(tsDB);
        laStepDatasource = stepLabel(QStringLiteral("Ange Importkälla"), "laStepDatasource", tsDB);
        laDatasource = named(new QLabel(QStringLiteral("Databasanslutning"), tsDB), "laDatasource");
        meConnection = named(new QPlainTextEdit(tsDB), "meConnection");
        meConnection->setReadOnly(true);
        btSelectConnection = named(new QPushButton(QStringLiteral("Ändra"), tsDB), "btSelectConnection");
        btTestConnection = named(new QPushButton(QStringLiteral("Testa anslutning"), tsDB), "btTestConnection");
        g->addWidget(laStepDatasource, 0, 0, 1, 3);
        g->addWidget(laDatasource, 1, 0, 1, 3);
        g->addWidget(meConnection, 2, 0, 1, 3);
        g->addWidget(btSelectConnection, 3, 1);
        g->addWidget(btTestConnection, 3, 2);
        g->setColumnStretch(0, 1);
    }
    nbMain->addWidget(tsDB);

    // Selection.
    tsSelect = named(new QWidget(nbMain), "Select");
    {
        auto* g = new QGridLayout(tsSelect);
        laStepDataselection = stepLabel(QStringLiteral("Ange dataurval"), "laStepDataselection", tsSelect);
        laTable = named(new QLabel(QStringLiteral("Tabell"), tsSelect), "laTable");
        cbTable = named(new QComboBox(tsSelect), "cbTable");
        laSQL = named(new QLabel(QStringLiteral("SQL"), tsSelect), "laSQL");
        meSQL = named(new QPlainTextEdit(tsSelect), "meSQL");
        meSQL->setMaximumHeight(60);
        meSQL->setReadOnly(true);
        btEditSQL = named(new QPushButton(QStringLiteral("Ändra"), tsSelect), "btEditSQL");
        btDefaultSQL = named(new QPushButton(QStringLiteral("Standard"), tsSelect), "btDefaultSQL");
        DBGrid1 = MakeDatasetGrid(tsSelect, DataSource1, "DBGrid1");
        StatusBar1 = named(new QStatusBar(tsSelect), "StatusBar1");
        StatusBar1->setSizeGripEnabled(false);
        g->addWidget(laStepDataselection, 0, 0, 1, 3);
        g->addWidget(laTable, 1, 0);
        g->addWidget(cbTable, 1, 1, 1, 2);
        g->addWidget(laSQL, 2, 0, Qt::AlignTop);
        g->addWidget(meSQL, 2, 1, 2, 1);
        g->addWidget(btEditSQL, 2, 2);
        g->addWidget(btDefaultSQL, 3, 2, Qt::AlignTop);
        g->addWidget(DBGrid1, 4, 0, 1, 3);
        g->addWidget(StatusBar1, 5, 0, 1, 3);
        g->setColumnStretch(1, 1);
        g->setRowStretch(4, 1);
        connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this](int column) { SortGridByColumn(DataSource1, column); });
    }
    nbMain->addWidget(tsSelect);

    // Field matching.
    tsFieldMatching = named(new QWidget(nbMain), "FieldMatching");
    {
        auto* v = new QVBoxLayout(tsFieldMatching);
        laStepFields = stepLabel(QStringLiteral("Ange hur data skall importeras"), "laStepFields", tsFieldMatching);
        lvDataField = named(new QTreeWidget(tsFieldMatching), "lvDataField");
        lvDataField->setRootIsDecorated(false);
        lvDataField->setHeaderLabels({ QStringLiteral("Fält"), QStringLiteral("Typ"), QStringLiteral("Definition"),
                                       QStringLiteral("Fältnamn") });
        lvDataField->setContextMenuPolicy(Qt::CustomContextMenu);
        btEditField = named(new QPushButton(QStringLiteral("Lägg till/ändra"), tsFieldMatching), "btEditField");
        btEditField->setEnabled(false);
        v->addWidget(laStepFields);
        v->addWidget(lvDataField, 1);
        auto* h = new QHBoxLayout;
        h->addStretch(1);
        h->addWidget(btEditField);
        v->addLayout(h);

        pmFieldDefinition = named(new QMenu(this), "pmFieldDefinition");
        QAction* clear = pmFieldDefinition->addAction(QStringLiteral("(Ingenting)"));
        clear->setObjectName(QStringLiteral("miFieldDefinitionClear"));
        QAction* edit = pmFieldDefinition->addAction(QStringLiteral("Lägg till/ändra"));
        edit->setObjectName(QStringLiteral("miFieldDefinitionEdit"));
        miFieldDefinitionDatafield = named(pmFieldDefinition->addMenu(QStringLiteral("Datafält")),
                                           "miFieldDefinitionDatafield");
        connect(clear, &QAction::triggered, this, [this] {
            if (QTreeWidgetItem* item = selectedRow())
                setDefinition(item, QString());
        });
        connect(edit, &QAction::triggered, this, &TdlgImportDataWizard::btEditFieldClick);
        connect(lvDataField, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            if (lvDataField->itemAt(at))
                pmFieldDefinition->popup(lvDataField->viewport()->mapToGlobal(at));
        });
        lvDataField->setSelectionMode(QAbstractItemView::SingleSelection);
        connect(lvDataField, &QTreeWidget::itemSelectionChanged, this,
                [this] { btEditField->setEnabled(selectedRow() != nullptr); });
        connect(lvDataField, &QTreeWidget::itemDoubleClicked, this, &TdlgImportDataWizard::btEditFieldClick);
        connect(btEditField, &QPushButton::clicked, this, &TdlgImportDataWizard::btEditFieldClick);
    }
    nbMain->addWidget(tsFieldMatching);

    // Method.
    tsImportUpdate = named(new QWidget(nbMain), "ImportUpdate");
    {
        auto* g = new QGridLayout(tsImportUpdate);
        laStepMethod = stepLabel(QStringLiteral("Ange importmetod"), "laStepMethod", tsImportUpdate);
        rbImport = named(new QRadioButton(QStringLiteral("Importera data (fyll på befintlig databas)"), tsImportUpdate),
                         "rbImport");
        rbImport->setChecked(true);
        ckEmpty = named(new QCheckBox(QStringLiteral("Töm databas"), tsImportUpdate), "ckEmpty");
        rbUpdate = named(new QRadioButton(
                             QStringLiteral("Uppdatera data (lägg till nya samt uppdatera befintliga poster)"),
                             tsImportUpdate),
                         "rbUpdate");
        laIDField = named(new QLabel(QStringLiteral("Unikt id-fält"), tsImportUpdate), "laIDField");
        cbIDField = named(new QComboBox(tsImportUpdate), "cbIDField");
        laUpdateFields = named(new QLabel(QStringLiteral("Uppdatera existerande data i dessa fält"), tsImportUpdate),
                               "laUpdateFields");
        cklbUpdateFields = named(new QListWidget(tsImportUpdate), "cklbUpdateFields");
        g->addWidget(laStepMethod, 0, 0, 1, 3);
        g->addWidget(rbImport, 1, 0, 1, 3);
        g->addWidget(ckEmpty, 2, 1, 1, 2);
        g->addWidget(rbUpdate, 3, 0, 1, 3);
        g->addWidget(laIDField, 4, 1);
        g->addWidget(cbIDField, 4, 2);
        g->addWidget(laUpdateFields, 5, 1, 1, 2);
        g->addWidget(cklbUpdateFields, 6, 1, 1, 2);
        g->setColumnMinimumWidth(0, 16);
        g->setColumnStretch(2, 1);
        g->setRowStretch(6, 1);
        connect(rbImport, &QRadioButton::toggled, this, &TdlgImportDataWizard::methodSwitch);
        connect(rbUpdate, &QRadioButton::toggled, this, &TdlgImportDataWizard::methodSwitch);
    }
    nbMain->addWidget(tsImportUpdate);

    auto* buttons = new QHBoxLayout;
    btPrior = named(new QPushButton(QStringLiteral("< Föregående"), this), "btPrior");
    btNext = named(new QPushButton(QStringLiteral("Nästa >"), this), "btNext");
    btNext->setDefault(true);
    btCancel = named(new QPushButton(QStringLiteral("Avbryt"), this), "btCancel");
    buttons->addStretch(1);
    buttons->addWidget(btPrior);
    buttons->addWidget(btNext);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);

    connect(btNext, &QPushButton::clicked, this, &TdlgImportDataWizard::btNextClick);
    connect(btPrior, &QPushButton::clicked, this, &TdlgImportDataWizard::btPriorClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btSelectConnection, &QPushButton::clicked, this, &TdlgImportDataWizard::btSelectConnectionClick);
    connect(btTestConnection, &QPushButton::clicked, this, &TdlgImportDataWizard::btTestConnectionClick);
    connect(btEditSQL, &QPushButton::clicked, this, &TdlgImportDataWizard::btEditSQLClick);
    connect(btDefaultSQL, &QPushButton::clicked, this, &TdlgImportDataWizard::btDefaultSQLClick);
    connect(cbTable, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            loadImportData();
    });

    resize(640, 480);
    TranslateForm(this);
}

TdlgImportDataWizard::~TdlgImportDataWizard()
{
    closeSource();
}

void TdlgImportDataWizard::closeSource()
{
    TImport->close();
    source_->close();
}

void TdlgImportDataWizard::say(const QString& text, int icon)
{
    if (unattended_) {
        errors_.append(text);
        return;
    }
    MsgBox(text, MB_OK | icon);
}

bool TdlgImportDataWizard::directory() const
{
    return DataSourceKind(ImportSetting(settings_, QStringLiteral("Database"))) == 5;
}

QString TdlgImportDataWizard::selectionOfSource() const
{
    return DefaultSelectionOfKind(DataSourceKind(ImportSetting(settings_, QStringLiteral("Database"))));
}

void TdlgImportDataWizard::readLogin()
{
    userId_ = ImportSetting(settings_, QStringLiteral("UserID"));
    password_ = ImportSetting(settings_, QStringLiteral("Password"));
}

bool TdlgImportDataWizard::run(const QString& destinationFields, const QString& fieldInformation, bool continueFlag,
                               const QString& caption, bool unattended)
{
    if (!caption.isEmpty())
        setWindowTitle(caption);
    continue_ = continueFlag;
    unattended_ = unattended;
    SetAllowDirectorySource(ImportWizardState().allowDirectory);
    finished_ = false;
    errors_.clear();
    setResult(QDialog::Rejected);

    nbMain->setCurrentWidget(tsDB);
    btNext->setText(QStringLiteral("Nästa >"));
    destinationFields_ = destinationFields;
    fieldInformation_ = fieldInformation;
    const bool withTypes = !fieldInformation.trimmed().isEmpty();
    lvDataField->setColumnWidth(ColCaption, 140);
    lvDataField->setColumnWidth(ColType, withTypes ? 80 : 0);
    lvDataField->setColumnHidden(ColType, !withTypes);
    lvDataField->setColumnWidth(ColDefinition, withTypes ? 160 : 240);

    settings_ = ImportWizardState().settings;
    readLogin();
    showSourceSummary();
    lastLoadSource_ = ImportSetting(settings_, QStringLiteral("Database"));

    filling_ = true;
    if (const QString table = ImportSetting(settings_, QStringLiteral("Table")); !table.isEmpty()) {
        cbTable->insertItem(0, table);
        cbTable->setCurrentIndex(0);
    }
    filling_ = false;
    meSQL->setPlainText(SqlFromSetting(ImportSetting(settings_, QStringLiteral("SQL"))));
    if (ImportSetting(settings_, QStringLiteral("ImportMethod")) == QLatin1String("Update"))
        rbUpdate->setChecked(true);
    else
        rbImport->setChecked(true);
    loadFieldMatching(ImportSetting(settings_, QStringLiteral("FieldDefinitions")),
                      ImportSetting(settings_, QStringLiteral("UpdateID")),
                      ImportSetting(settings_, QStringLiteral("UpdateFields")));
    methodSwitch();
    updateWizardButtons();

    if (unattended) {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            if (btNext->isEnabled())
                btNextClick();
        }
        QCoreApplication::processEvents();
    } else {
        exec();
    }
    SetAllowDirectorySource(false);
    if (!finished_)
        return false;
    buildImportSettings();
    TImport->first();
    return true;
}

void TdlgImportDataWizard::showSourceSummary()
{
    if (!ImportSetting(settings_, QStringLiteral("Database")).isEmpty())
        meConnection->setPlainText(ImportSourceSummary(settings_));
    updateWizardButtons();
}

void TdlgImportDataWizard::loadFieldMatching(const QString& definitions, const QString& updateKey,
                                             const QString& updateFields)
{
    lvDataField->clear();
    cbIDField->clear();
    cklbUpdateFields->clear();
    for (const QString& entry : destinationFields_.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const QString name = nameOf(entry);
        auto* item = new QTreeWidgetItem(lvDataField);
        item->setText(ColCaption, captionOf(entry).isEmpty() ? name : captionOf(entry));
        item->setText(ColType, typeText(fieldInformation_, name));
        item->setText(ColDefinition, GetRecordValue(name, definitions));
        item->setText(ColName, name);
        if (item->text(ColDefinition).isEmpty())
            continue;
        cbIDField->addItem(item->text(ColCaption), name);
        auto* check = new QListWidgetItem(item->text(ColCaption), cklbUpdateFields);
        check->setData(Qt::UserRole, name);
        const bool ticked = updateFields.isEmpty() || IndexOfTabItem(name, updateFields) >= 0;
        check->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    cbIDField->setCurrentIndex(updateKey.isEmpty() ? -1 : cbIDField->findData(updateKey));
}

void TdlgImportDataWizard::methodSwitch()
{
    const bool update = rbUpdate->isChecked();
    laIDField->setEnabled(update);
    SetComboEnabled(cbIDField, update);
    laUpdateFields->setEnabled(update);
    cklbUpdateFields->setEnabled(update);
}

void TdlgImportDataWizard::updateWizardButtons()
{
    const QWidget* page = nbMain->currentWidget();
    btPrior->setVisible(page != tsDB);
    bool next = true;
    if (page == tsDB) {
        next = !meConnection->toPlainText().isEmpty();
    } else if (page == tsSelect) {
        next = TImport->isActive() && !TImport->isEmpty();
    } else if (page == tsFieldMatching) {
        next = false;
        for (int i = 0; i < lvDataField->topLevelItemCount(); ++i)
            next = next || !lvDataField->topLevelItem(i)->text(ColDefinition).isEmpty();
    }
    btNext->setEnabled(next);
}

bool TdlgImportDataWizard::connectImportSource()
{
    closeSource();
    const QString database = ImportSetting(settings_, QStringLiteral("Database"));
    const int kind = DataSourceKind(database);
    if (kind < 1 || kind > 5)
        return false;
    QString options = settings_;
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

void TdlgImportDataWizard::fillTables()
{
    const QString database = ImportSetting(settings_, QStringLiteral("Database"));
    const QString remembered = cbTable->currentText();
    const QStringList tables = source_->tableNames();
    filling_ = true;
    cbTable->clear();
    cbTable->addItems(tables);
    int index = tables.indexOf(remembered);
    if (index < 0 && !tables.isEmpty()) {
        const QString ext = QFileInfo(database).suffix().toLower();
        index = 0;
        if (!ext.isEmpty() && ext != QLatin1String("mdb") && ext != QLatin1String("xls") && ext != QLatin1String("xlsx")) {
            const QFileInfo file(database);
            index = tables.indexOf(file.fileName());
            if (index < 0)
                index = tables.indexOf(file.completeBaseName());
            if (index < 0)
                index = 0;
        }
    }
    cbTable->setCurrentIndex(index);
    filling_ = false;
}

bool TdlgImportDataWizard::loadImportData()
{
    if (meSQL->toPlainText().isEmpty())
        meSQL->setPlainText(selectionOfSource());
    TImport->close();
    if (!source_->isOpen()) {
        updateWizardButtons();
        return false;
    }
    if (!unattended_)
        ShowStatus(Translate(QStringLiteral("Collecting data..."), QStringLiteral("Hämtar data...")));
    QString sql = meSQL->toPlainText();
    if (source_->isDirectory())
        WriteLogLine(QStringLiteral("Import from AD 1, sql: ") + sql);
    QString error;
    bool opened = source_->load(sql, *TImport, &error, cbTable->currentText());
    if (!opened && sql.contains(QLatin1Char('[')) && sql.contains(QLatin1Char(']'))) {
        sql.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        opened = source_->load(sql, *TImport, nullptr, cbTable->currentText());
        if (opened)
            meSQL->setPlainText(sql);
    }
    if (!opened) {
        const QSqlError e = source_->database().lastError();
        say(QStringLiteral("%1 (%2)").arg(error, e.nativeErrorCode().isEmpty() ? QStringLiteral("0") : e.nativeErrorCode()),
            MB_ICONINFORMATION);
    } else {
        StatusBar1->showMessage(
            QStringLiteral("%1 %2").arg(TImport->rowCount()).arg(Translate(QStringLiteral("Records"), QStringLiteral("Poster"))));
        sourceFields_.clear();
        const QFontMetrics metrics(DBGrid1->font());
        for (int i = 0; i < TImport->fieldCount(); ++i) {
            sourceFields_ += TImport->field(i).name + QLatin1Char('\t');
            // As wide as the title and the first values, at most 20 characters.
            int width = metrics.horizontalAdvance(TImport->field(i).label());
            for (int row = 0; row < qMin(TImport->rowCount(), 50); ++row)
                width = qMax(width, metrics.horizontalAdvance(TImport->textAt(row, i)));
            const int column = DataSource1->columnOfField(TImport->field(i).name);
            if (column >= 0)
                DataSource1->setColumnWidth(column, qMin(width, 20 * metrics.averageCharWidth()) + 12);
        }
    }
    if (!unattended_)
        CloseStatus();
    updateWizardButtons();
    return opened;
}

QTreeWidgetItem* TdlgImportDataWizard::selectedRow() const
{
    const QList<QTreeWidgetItem*> selected = lvDataField->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void TdlgImportDataWizard::setDefinition(QTreeWidgetItem* item, const QString& definition)
{
    item->setText(ColDefinition, definition);
    updateWizardButtons();
}

void TdlgImportDataWizard::rebuildDatafieldMenu()
{
    miFieldDefinitionDatafield->clear();
    for (const QString& name : sourceFields_.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        QAction* action = miFieldDefinitionDatafield->addAction(QLatin1Char('{') + name + QLatin1Char('}'));
        action->setToolTip(name);
        action->setData(name);
        connect(action, &QAction::triggered, this, [this, name] {
            if (QTreeWidgetItem* item = selectedRow())
                setDefinition(item, QLatin1Char('{') + name + QLatin1Char('}'));
        });
    }
}

bool TdlgImportDataWizard::toFieldMatching()
{
    const bool dir = source_->isDirectory();
    for (int i = 0; i < lvDataField->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvDataField->topLevelItem(i);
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
            cklbUpdateFields->clear();
        }
    }
    rebuildDatafieldMenu();
    return true;
}

bool TdlgImportDataWizard::toImportUpdate()
{
    QStringList definitions;
    for (int i = 0; i < lvDataField->topLevelItemCount(); ++i)
        definitions << lvDataField->topLevelItem(i)->text(ColDefinition);
    const QString missing = FindMissingSourceField(definitions, sourceFields_, source_->isDirectory());
    if (missing == QLatin1String("-1")) {
        say(QStringLiteral("Importdata måste anges i minst ett fält."), MB_ICONINFORMATION);
        return false;
    }
    if (!missing.isEmpty()) {
        say(QStringLiteral("Fältet %1 kan inte hittas.").arg(missing), MB_ICONINFORMATION);
        return false;
    }
    const QString key = cbIDField->currentData().toString();
    QStringList ticked;
    for (int i = 0; i < cklbUpdateFields->count(); ++i) {
        if (cklbUpdateFields->item(i)->checkState() == Qt::Checked)
            ticked << cklbUpdateFields->item(i)->data(Qt::UserRole).toString();
    }
    cbIDField->clear();
    cklbUpdateFields->clear();
    for (int i = 0; i < lvDataField->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvDataField->topLevelItem(i);
        if (item->text(ColDefinition).isEmpty())
            continue;
        const QString name = item->text(ColName);
        cbIDField->addItem(item->text(ColCaption), name);
        auto* check = new QListWidgetItem(item->text(ColCaption), cklbUpdateFields);
        check->setData(Qt::UserRole, name);
        check->setCheckState(ticked.isEmpty() || ticked.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
    cbIDField->setCurrentIndex(key.isEmpty() ? -1 : cbIDField->findData(key));
    btNext->setText(continue_ ? QStringLiteral("Fortsätt") : QStringLiteral("Slutför"));
    return true;
}

void TdlgImportDataWizard::btNextClick()
{
    QWidget* page = nbMain->currentWidget();
    if (page == tsDB) {
        const QString database = ImportSetting(settings_, QStringLiteral("Database"));
        if (database != lastLoadSource_)
            meSQL->setPlainText(selectionOfSource());
        lastLoadSource_ = database;
        readLogin();
        if (connectImportSource()) {
            fillTables();
            if (cbTable->count() == 0) {
                say(QStringLiteral("Error"), MB_ICONINFORMATION);
                return;
            }
            loadImportData();
        } else if (directory()) {
            filling_ = true;
            cbTable->clear();
            cbTable->addItem(QStringLiteral("(Active Directory)"));
            filling_ = false;
        }
    } else if (page == tsSelect) {
        toFieldMatching();
    } else if (page == tsFieldMatching) {
        if (!toImportUpdate())
            return;
    } else if (page == tsImportUpdate) {
        finished_ = true;
        if (isVisible())
            accept();
        else
            setResult(QDialog::Accepted);
        return;
    }
    nbMain->setCurrentIndex(nbMain->currentIndex() + 1);
    updateWizardButtons();
}

void TdlgImportDataWizard::btPriorClick()
{
    if (nbMain->currentWidget() == tsImportUpdate)
        btNext->setText(QStringLiteral("Nästa >"));
    if (nbMain->currentIndex() > 0)
        nbMain->setCurrentIndex(nbMain->currentIndex() - 1);
    updateWizardButtons();
}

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

void TdlgImportDataWizard::btTestConnectionClick()
{
    readLogin();
    if (connectImportSource())
        say(Translate(QStringLiteral("Connection test successfull."), QStringLiteral("Anslutningen fungerar.")),
            MB_ICONINFORMATION);
}

void TdlgImportDataWizard::btEditSQLClick()
{
    QString sql = meSQL->toPlainText();
    if (!EditTextEx(QStringLiteral("Redigera SQL"), sql, QString()))
        return;
    meSQL->setPlainText(sql);
    loadImportData();
}

void TdlgImportDataWizard::btDefaultSQLClick()
{
    meSQL->setPlainText(DefaultTableSelection());
    loadImportData();
}

void TdlgImportDataWizard::btEditFieldClick()
{
    QTreeWidgetItem* item = selectedRow();
    if (!item)
        return;
    const QString result = EditFormula(QStringLiteral("Importdata"), item->text(ColCaption), item->text(ColDefinition),
                                       sourceFields_);
    if (result != QLatin1String("-1"))
        setDefinition(item, result);
}

void TdlgImportDataWizard::buildImportSettings()
{
    QString s = settings_;
    s = SetImportSetting(s, QStringLiteral("Table"), cbTable->currentText());
    const QString sql = meSQL->toPlainText();
    s = SetImportSetting(s, QStringLiteral("SQL"), sql == selectionOfSource() ? QString() : SqlToSetting(sql));
    QString updateId;
    QString updateFields;
    if (rbUpdate->isChecked()) {
        updateId = cbIDField->currentData().toString();
        int ticked = 0;
        for (int i = 0; i < cklbUpdateFields->count(); ++i) {
            if (cklbUpdateFields->item(i)->checkState() == Qt::Checked) {
                updateFields += cklbUpdateFields->item(i)->data(Qt::UserRole).toString() + QLatin1Char('\t');
                ++ticked;
            }
        }
        if (ticked == cklbUpdateFields->count())
            updateFields.clear();
    }
    s = SetImportSetting(s, QStringLiteral("ImportMethod"),
                         rbUpdate->isChecked() ? QStringLiteral("Update") : QStringLiteral("Import"));
    s = SetImportSetting(s, QStringLiteral("UpdateID"), updateId);
    s = SetImportSetting(s, QStringLiteral("UpdateFields"), updateFields);
    QString definitions;
    for (int i = 0; i < lvDataField->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvDataField->topLevelItem(i);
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

bool RunImportDataWizard(const QString& destinationFields, const QString& fieldInformation, bool continueFlag,
                         const QString& caption, bool unattended)
{
    if (!wizardForm)
        wizardForm = new TdlgImportDataWizard(QApplication::activeWindow());
    return wizardForm->run(destinationFields, fieldInformation, continueFlag, caption, unattended);
}

void FreeImportDataWizard()
{
    if (!wizardForm)
        return;
    wizardForm->closeSource();
    delete wizardForm.data();
}

TdlgImportDataWizard* ImportDataWizard()
{
    return wizardForm.data();
}

void SetImportSourceChooser(ImportSourceChooser chooser)
{
    sourceChooser = std::move(chooser);
}
