/*
 * Lets the user describe a data source and turns the choice into two strings: the source itself
 * and a record of options. SelectDataSource drives the dialog: load spreads the strings over the
 * controls, the dialog runs, and resultSource and resultOptions build them anew from the controls.
 * While it is open, changes of the connection kind or of its source fields go through pageSwitch,
 * which picks the visible pages and lets okCheck enable OK. The chosen kind selects the upper
 * page, and for files the extension selects the lower one. File-wide hooks can replace the modal
 * run, the connection string editor and the file chooser.
 */
#include "reports/ui/selectdatabase.h"

#include "data/connections.h"
#include "foundation/records.h"
#include "foundation/ui/controlhelpers.h"
#include "foundation/ui/gendialogs.h"
#include "foundation/ui/translateform.h"
#include "platform/odbcsources.h"

#include "notify/ui/dialogparts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

using DialogParts::named;

// Settings shared by all uses of the dialog in the process. An empty hook means the built-in
// behaviour, so setting one back to empty restores it.
bool allowDirectory = false;
SelectDatabaseRunner runner;
ConnectionStringEditor connectionStringEditor;
DataSourceFileChooser fileChooser;

const QString kSep = QStringLiteral(";");

bool is(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// The dot must come after the last separator of either style, so "data.v2/kunder" has no extension
// while "data/Kunder.CSV" gives "csv". With neither dot nor separator both positions are -1 and
// the result is empty.
QString extensionOf(const QString& path)
{
    const qsizetype sep = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > sep ? path.mid(dot + 1).toLower() : QString();
}

// The value of the directory record: everything after "AD=", the closing ";" dropped.
QString directoryList(const QString& source)
{
    // "AD=a;b;" gives "a;b": the inner separators stay, as they divide the addresses. resultSource
    // adds the prefix and the closing separator again.
    const qsizetype at = source.indexOf(QLatin1String("ad="), 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    QString list = source.mid(at + 3).trimmed();
    while (list.endsWith(u';'))
        list.chop(1);
    return list;
}

// Parallel arrays: the text shown and the value stored at the same index, so "{Semi}" is stored as
// "(;)". The loops in load and resultOptions count to 3 and must follow if a pair is added.
const char* const kDelimiterItems[] = { "{Tab}", "{Semi}", "{Komma}" };
const char* const kDelimiterValues[] = { "Tab", "(;)", "CSV" };

// Labels and fields may be made with another parent, since adding them to the form's layout moves
// them under the new page.
QWidget* page(QWidget* parent, std::initializer_list<std::pair<QLabel*, QWidget*>> rows)
{
    auto* w = new QWidget(parent);
    auto* form = new QFormLayout(w);
    form->setContentsMargins(0, 0, 0, 0);
    for (const auto& [label, field] : rows)
        form->addRow(label, field);
    return w;
}

QLabel* label(const QString& text, const char* name, QWidget* parent) { return named(new QLabel(text, parent), name); }

bool defaultConnectionStringEditor(QWidget* owner, QString& text)
{
    Q_UNUSED(owner);
    return EditTextEx(QStringLiteral("Datalänkegenskaper"), text, QStringLiteral("width=520\theight=200\t"));
}

QString defaultFileChooser(QWidget* owner, const QString& current, const QString& filter)
{
    return QFileDialog::getOpenFileName(owner, QString(), current, filter);
}

// The file dialog's filter in Qt's form: the same groups and patterns.
QString fileFilter()
{
    return QStringLiteral("Alla databaser (*.dbf *.db *.xls *.xlsx *.mdb *.txt *.cst *.asc *.tab *.skv *.csv "
                          "*.sqlite *.sqlite3 *.db3 *.s3db);;dBase (*.dbf);;Paradox (*.db);;Excel (*.xls *.xlsx);;"
                          "Access (*.mdb);;SQLite (*.sqlite *.sqlite3 *.db3 *.s3db);;"
                          "Textfiler (*.txt *.cst *.asc *.tab *.skv *.csv)");
}

} // namespace

// The returned words double as object names of the pages in nbDBType, where pageSwitch looks them
// up, so the spelling "Excell" must stay the same in both places. Any other extension, or none,
// counts as "DB".
QString DataSourceFileType(const QString& path)
{
    const QString ext = extensionOf(path);
    if (ext == QLatin1String("txt") || ext == QLatin1String("csv") || ext == QLatin1String("prn")
        || ext == QLatin1String("dat") || ext == QLatin1String("skv"))
        return QStringLiteral("Text");
    if (ext == QLatin1String("xls") || ext == QLatin1String("xlsx"))
        return QStringLiteral("Excell");
    return QStringLiteral("DB");
}

TdlgSelectDatabase::TdlgSelectDatabase(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgSelectDatabase"));
    setWindowTitle(QStringLiteral("Databasanslutning"));

    ui_.lbConnection = named(new QListWidget(this), "lbConnection");
    const struct {
        const char* text;
        QStyle::StandardPixmap icon;
    } entries[] = { { "Fil", QStyle::SP_FileIcon },
                    { "DSN (ODBC)", QStyle::SP_DriveNetIcon },
                    { "MS SQL-Server", QStyle::SP_ComputerIcon },
                    { "Egen", QStyle::SP_FileDialogDetailedView },
                    { "Active Directory", QStyle::SP_DirHomeIcon } };
    // The kinds are numbered in list order, and pageSwitch uses the number as index into nbDB.
    // Entries, nbDB pages and the kind constants must therefore keep the same order.
    int kind = 0;
    for (const auto& e : entries) {
        auto* item
            = new QListWidgetItem(style()->standardIcon(e.icon), QString::fromUtf8(e.text), ui_.lbConnection);
        item->setData(Qt::UserRole, kind++);
    }
    ui_.lbConnection->setIconSize(QSize(24, 24));
    ui_.lbConnection->setSpacing(2);
    ui_.lbConnection->setFixedWidth(150);

    ui_.nbDB = named(new QStackedWidget(this), "nbDB");
    ui_.edFil = named(new QLineEdit(this), "edFil");
    ui_.spFil = named(new QPushButton(QStringLiteral("Bläddra..."), this), "spFil");
    auto* fileRow = new QWidget(this);
    auto* fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->addWidget(ui_.edFil, 1);
    fileLayout->addWidget(ui_.spFil);
    ui_.nbDB->addWidget(
        named(page(ui_.nbDB, { { label(QStringLiteral("Sökväg"), "laFil", this), fileRow } }), "File"));
    ui_.cbDSN = named(new QComboBox(this), "cbDSN");
    ui_.nbDB->addWidget(
        named(page(ui_.nbDB, { { label(QStringLiteral("Datakälla"), "laDSN", this), ui_.cbDSN } }), "DSN"));
    ui_.edMsqlServer = named(new QLineEdit(this), "edMsqlServer");
    ui_.edMsSqlDatabase = named(new QLineEdit(this), "edMsSqlDatabase");
    ui_.nbDB->addWidget(
        named(page(ui_.nbDB,
                  { { label(QStringLiteral("Server"), "laMsqlServer", this), ui_.edMsqlServer },
                      { label(QStringLiteral("Databas"), "laMsSqlDatabase", this), ui_.edMsSqlDatabase } }),
            "MsSQL"));
    ui_.edCS = named(new QLineEdit(this), "edCS");
    ui_.btCS = named(new QPushButton(QStringLiteral("Ändra..."), this), "btCS");
    auto* csRow = new QWidget(this);
    auto* csLayout = new QHBoxLayout(csRow);
    csLayout->setContentsMargins(0, 0, 0, 0);
    csLayout->addWidget(ui_.edCS, 1);
    csLayout->addWidget(ui_.btCS);
    ui_.nbDB->addWidget(
        named(page(ui_.nbDB, { { label(QStringLiteral("Anslutningssträng"), "laCS", this), csRow } }),
            "ConnectionString"));
    ui_.edAD = named(new QLineEdit(this), "edAD");
    ui_.edAD->setToolTip(QStringLiteral("Flera adresser skiljs med ;"));
    ui_.nbDB->addWidget(named(
        page(ui_.nbDB, { { label(QStringLiteral("Adress till LDAP"), "laAD", this), ui_.edAD } }), "AD"));

    ui_.nbDBType = named(new QStackedWidget(this), "nbDBType");
    ui_.edLogin = named(new QLineEdit(this), "edLogin");
    ui_.edPass = named(new QLineEdit(this), "edPass");
    ui_.edPass->setEchoMode(QLineEdit::Password);
    ui_.edPass->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*" for each character
    ui_.nbDBType->addWidget(
        named(page(ui_.nbDBType,
                  { { label(QStringLiteral("AnvändarID"), "laLogin", this), ui_.edLogin },
                      { label(QStringLiteral("Lösenord"), "laPass", this), ui_.edPass } }),
            "DB"));
    ui_.cbDelimiter = named(new QComboBox(this), "cbDelimiter");
    ui_.cbDelimiter->setEditable(true);
    for (const char* item : kDelimiterItems)
        ui_.cbDelimiter->addItem(QString::fromLatin1(item));
    ui_.laTextAvg = label(QStringLiteral("Textavgänsare"), "laTextAvg", this);
    ui_.cbTextAvg = named(new QComboBox(this), "cbTextAvg");
    ui_.cbTextAvg->addItems(
        { QStringLiteral("{Auto}"), QStringLiteral("{ingen}"), QStringLiteral("\""), QStringLiteral("'") });
    // Hidden, yet still in use: load fills the box and resultOptions reads it.
    ui_.laTextAvg->hide();
    ui_.cbTextAvg->hide();
    ui_.ckTextFieldNames
        = named(new QCheckBox(QStringLiteral("Fältnamn är inkluderade"), this), "ckTextFieldNames");
    ui_.ckTextFieldNames->setChecked(true);
    auto* textPage = page(ui_.nbDBType,
        { { label(QStringLiteral("Avgränsare"), "laDelimiter", this), ui_.cbDelimiter },
            { ui_.laTextAvg, ui_.cbTextAvg } });
    // The cast holds because page() always installs a QFormLayout. The check box needs a row of
    // its own without a label, which page() does not offer.
    static_cast<QFormLayout*>(textPage->layout())->addRow(ui_.ckTextFieldNames);
    ui_.nbDBType->addWidget(named(textPage, "Text"));
    ui_.ckExcellFieldNames
        = named(new QCheckBox(QStringLiteral("Fältnamn är inkluderade"), this), "ckExcellFieldNames");
    ui_.ckExcellFieldNames->setChecked(true);
    auto* excelPage = new QWidget(ui_.nbDBType);
    auto* excelLayout = new QVBoxLayout(excelPage);
    excelLayout->setContentsMargins(0, 0, 0, 0);
    excelLayout->addWidget(ui_.ckExcellFieldNames);
    excelLayout->addStretch();
    ui_.nbDBType->addWidget(named(excelPage, "Excell"));

    ui_.ckKeepConnection
        = named(new QCheckBox(QStringLiteral("Håll anslutningen igång"), this), "ckKeepConnection");
    // Stays hidden unless load finds the KeepConnection key; resultOptions takes the hidden state
    // to mean that the key is not to be written.
    ui_.ckKeepConnection->hide();
    ui_.btOK = named(new QPushButton(QStringLiteral("OK"), this), "btOK");
    ui_.btOK->setDefault(true);
    ui_.btCancel = named(new QPushButton(QStringLiteral("Avbryt"), this), "btCancel");

    auto* right = new QVBoxLayout;
    right->addWidget(ui_.nbDB);
    right->addSpacing(8);
    right->addWidget(ui_.nbDBType);
    right->addWidget(ui_.ckKeepConnection);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(ui_.lbConnection);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ui_.btOK);
    buttons->addWidget(ui_.btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(560, 260);

    // Connected last because pageSwitch reads both page stacks and the OK button, which must exist
    // by then.
    connect(ui_.lbConnection, &QListWidget::currentRowChanged, this, [this] { pageSwitch(); });
    for (QLineEdit* edit : { ui_.edFil, ui_.edMsqlServer, ui_.edMsSqlDatabase, ui_.edCS, ui_.edAD })
        connect(edit, &QLineEdit::textChanged, this, [this] { pageSwitch(); });
    connect(ui_.cbDSN, &QComboBox::currentTextChanged, this, [this] { pageSwitch(); });
    connect(ui_.btCS, &QPushButton::clicked, this, [this] { btCSClick(); });
    connect(ui_.spFil, &QPushButton::clicked, this, [this] { spFilClick(); });
    connect(ui_.btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);

    ui_.nbDBType->setCurrentIndex(0);
    TranslateForm(this);
}

int TdlgSelectDatabase::selectedKind() const
{
    const QListWidgetItem* item = ui_.lbConnection->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

// Searches by the stored kind and not by row, so it still works after load has removed an entry.
// An unknown kind falls back to the first row, and an empty list to no selection.
void TdlgSelectDatabase::selectKind(int kind)
{
    for (int i = 0; i < ui_.lbConnection->count(); ++i) {
        if (ui_.lbConnection->item(i)->data(Qt::UserRole).toInt() == kind) {
            ui_.lbConnection->setCurrentRow(i);
            return;
        }
    }
    ui_.lbConnection->setCurrentRow(ui_.lbConnection->count() > 0 ? 0 : -1);
}

void TdlgSelectDatabase::load(const QString& source, const QString& options)
{
    ui_.cbDSN->clear();
    // Each name ends with a line break, so the split leaves an empty last part that has to be
    // skipped.
    ui_.cbDSN->addItems(ListOdbcDataSources().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    // Nothing is preselected; otherwise the first source would look chosen and enable OK.
    ui_.cbDSN->setCurrentIndex(-1);

    int start = DataSourceKind(source);
    if (!allowDirectory) {
        // Runs backwards because taking an item out shifts the rows after it. takeItem hands over
        // ownership, hence the delete.
        for (int i = ui_.lbConnection->count() - 1; i >= 0; --i) {
            if (ui_.lbConnection->item(i)->data(Qt::UserRole).toInt() == Directory)
                delete ui_.lbConnection->takeItem(i);
        }
        if (start == 5)
            start = 0;
    }

    // For these kinds the source is not a path, so its ending must not be read as an extension: a
    // connection string that ends in ".csv" would otherwise bring up the text options.
    const QString type = start == 3 || start == 4 || start == 5 ? QStringLiteral("DB") : DataSourceFileType(source);
    if (type == QLatin1String("Text")) {
        // Only "1" ticks the box, so loading a text source can clear the tick set by the
        // constructor. For sources of another type that tick stays.
        ui_.ckTextFieldNames->setChecked(
            GetRecordValue(QStringLiteral("FieldNamesIncluded"), options) == QLatin1String("1"));
        SelectComboText(ui_.cbTextAvg, GetRecordValue(QStringLiteral("TextDelimiter"), options), 0);
        const QString d = GetRecordValue(QStringLiteral("Delimiter"), options);
        QString shown = d;
        // No stored delimiter is shown as "{Tab}".
        if (d.isEmpty())
            shown = QString::fromLatin1(kDelimiterItems[0]);
        // Turns a stored value into its list text regardless of case: "(;)" becomes "{Semi}" and
        // "csv" becomes "{Komma}".
        for (int i = 0; i < 3; ++i) {
            if (is(d, kDelimiterValues[i]))
                shown = QString::fromLatin1(kDelimiterItems[i]);
        }
        // A delimiter outside the list loses its parentheses: "(|)" is shown as "|". The test
        // shown == d keeps values already matched above out of this, and "()" is too short to be
        // unwrapped.
        if (shown == d && d.size() > 2 && d.startsWith(u'(') && d.endsWith(u')'))
            shown = d.mid(1, d.size() - 2);
        if (!SelectComboText(ui_.cbDelimiter, shown, -1))
            ui_.cbDelimiter->setEditText(shown);
    } else if (type == QLatin1String("Excell")) {
        ui_.ckExcellFieldNames->setChecked(
            GetRecordValue(QStringLiteral("FieldNamesIncluded"), options) == QLatin1String("1"));
    } else {
        ui_.edLogin->setText(GetRecordValue(QStringLiteral("UserID"), options));
        ui_.edPass->setText(GetRecordValue(QStringLiteral("Password"), options));
    }

    // DataSourceKind counts from 1 and the list from 0, so 2 selects kind 1, the DSN entry.
    // Anything outside 1 to 5 opens the file page.
    selectKind(start >= 1 && start <= 5 ? start - 1 : File);
    pageSwitch();

    switch (selectedKind()) {
    case ConnectionString:
        ui_.edCS->setText(source);
        break;
    case MsSql:
        ui_.edMsqlServer->setText(GetDelimitedValue(QStringLiteral("MsSqlServer"), source, kSep));
        ui_.edMsSqlDatabase->setText(GetDelimitedValue(QStringLiteral("MsSqlDatabase"), source, kSep));
        break;
    case Directory:
        ui_.edAD->setText(directoryList(source));
        break;
    case Dsn:
        // A name that is not among the listed sources gives -1, which leaves the box empty and OK
        // disabled until the user picks one.
        ui_.cbDSN->setCurrentIndex(ui_.cbDSN->findText(source));
        break;
    default:
        ui_.edFil->setText(source);
        break;
    }

    // The key's presence alone brings the box into view; any value except "0" ticks it.
    if (RecordHasKey(QStringLiteral("KeepConnection"), options)) {
        ui_.ckKeepConnection->show();
        ui_.ckKeepConnection->setChecked(
            GetRecordValue(QStringLiteral("KeepConnection"), options) != QLatin1String("0"));
    }
    pageSwitch();
}

// Runs at each change of kind or source field. Typing "kunder.xlsx" as the file brings up the
// Excel options, and changing the ending to ".mdb" brings back the login fields. Kinds other than
// File always get the login page.
void TdlgSelectDatabase::pageSwitch()
{
    const int kind = selectedKind();
    if (kind >= 0)
        ui_.nbDB->setCurrentIndex(kind);
    QString type = QStringLiteral("DB");
    if (kind == File) {
        const QString fileType = DataSourceFileType(ui_.edFil->text());
        if (fileType == QLatin1String("Text") || fileType == QLatin1String("Excell"))
            type = fileType;
    }
    // The page is found by object name, so its index in the stack does not matter. Only direct
    // children are searched, which keeps widgets inside the pages from matching.
    ui_.nbDBType->setCurrentWidget(ui_.nbDBType->findChild<QWidget*>(type, Qt::FindDirectChildrenOnly));
    okCheck();
}

// Tests only that the needed fields are filled in, not that the source exists. SQL Server needs
// both server and database; with no kind selected OK stays off.
void TdlgSelectDatabase::okCheck()
{
    bool ok = false;
    switch (selectedKind()) {
    case File:
        ok = !ui_.edFil->text().isEmpty();
        break;
    case Dsn:
        ok = !ui_.cbDSN->currentText().isEmpty();
        break;
    case MsSql:
        ok = !ui_.edMsqlServer->text().isEmpty() && !ui_.edMsSqlDatabase->text().isEmpty();
        break;
    case ConnectionString:
        ok = !ui_.edCS->text().isEmpty();
        break;
    case Directory:
        ok = !ui_.edAD->text().isEmpty();
        break;
    default:
        break;
    }
    ui_.btOK->setEnabled(ok);
}

// The inverse of the switch at the end of load; a change to the form of one kind's string has to
// be made in both.
QString TdlgSelectDatabase::resultSource() const
{
    switch (selectedKind()) {
    case ConnectionString:
        return ui_.edCS->text();
    case MsSql: {
        QString record = SetDelimitedRecordValue(
            QStringLiteral("MsSqlServer"), ui_.edMsqlServer->text(), QString(), kSep);
        return SetDelimitedRecordValue(
            QStringLiteral("MsSqlDatabase"), ui_.edMsSqlDatabase->text(), record, kSep);
    }
    case Directory:
        // "a;b" becomes "AD=a;b;", which directoryList reads back as "a;b".
        return QStringLiteral("AD=") + ui_.edAD->text().trimmed() + kSep;
    case Dsn:
        return ui_.cbDSN->currentText();
    default:
        return ui_.edFil->text();
    }
}

// Starts from an empty record, so keys that were loaded but have no control here are not carried
// over. The visible page decides what is written: user and password go along only with the login
// page.
QString TdlgSelectDatabase::resultOptions() const
{
    QString options;
    // The page's object name becomes the DataType value, so renaming a page changes the stored
    // options.
    const QString page
        = ui_.nbDBType->currentWidget() ? ui_.nbDBType->currentWidget()->objectName() : QStringLiteral("DB");
    options = SetRecordValue(QStringLiteral("DataType"), page, options);
    if (page == QLatin1String("Text")) {
        options = SetRecordValue(QStringLiteral("FieldNamesIncluded"),
            ui_.ckTextFieldNames->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), options);
        // Index 0, "{Auto}", is expressed by leaving the key out.
        if (ui_.cbTextAvg->currentIndex() > 0)
            options = SetRecordValue(QStringLiteral("TextDelimiter"), ui_.cbTextAvg->currentText(), options);
        QString d = ui_.cbDelimiter->currentText();
        // "{Tab}" becomes "Tab", while a typed delimiter passes unchanged. No stored value equals
        // a list text, so a replaced one cannot match again later in the loop.
        for (int i = 0; i < 3; ++i) {
            if (d == QLatin1String(kDelimiterItems[i]))
                d = QString::fromLatin1(kDelimiterValues[i]);
        }
        options = SetRecordValue(QStringLiteral("Delimiter"), d, options);
    } else if (page == QLatin1String("Excell")) {
        options = SetRecordValue(QStringLiteral("FieldNamesIncluded"),
            ui_.ckExcellFieldNames->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), options);
    } else {
        options = SetRecordValue(QStringLiteral("UserID"), ui_.edLogin->text(), options);
        options = SetRecordValue(QStringLiteral("Password"), ui_.edPass->text(), options);
    }
    // isHidden() reports only whether the box itself was hidden. isVisible() would be false here
    // for a shown box too, since the results are read after the dialog has closed.
    if (!ui_.ckKeepConnection->isHidden())
        options = SetRecordValue(QStringLiteral("KeepConnection"),
            ui_.ckKeepConnection->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), options);
    return options;
}

// The login fields are merged into the string for the editor and taken out again afterwards, so
// that user and password end up in the options and not in the source. An empty string is handed
// over as it is, without them. Cancelling changes nothing, as the work is done on a local copy.
void TdlgSelectDatabase::btCSClick()
{
    QString text = ui_.edCS->text();
    if (!text.isEmpty()) {
        if (!ui_.edLogin->text().isEmpty())
            text = SetConnectionStringValue(text, QStringLiteral("User ID"), ui_.edLogin->text());
        if (!ui_.edPass->text().isEmpty())
            text = SetConnectionStringValue(text, QStringLiteral("Password"), ui_.edPass->text());
    }
    const ConnectionStringEditor edit = connectionStringEditor ? connectionStringEditor : defaultConnectionStringEditor;
    if (!edit(this, text))
        return;
    const QString user = ConnectionStringValue(text, QStringLiteral("User ID"));
    const QString password = ConnectionStringValue(text, QStringLiteral("Password"));
    // A value absent from the edited string leaves its field as it was.
    if (!user.isEmpty())
        ui_.edLogin->setText(user);
    if (!password.isEmpty())
        ui_.edPass->setText(password);
    text = RemoveConnectionStringValue(text, QStringLiteral("User ID"));
    text = RemoveConnectionStringValue(text, QStringLiteral("Password"));
    ui_.edCS->setText(text);
}

// An empty name means cancelled and keeps the old path. Setting a different one fires textChanged,
// so the options page and OK follow through pageSwitch.
void TdlgSelectDatabase::spFilClick()
{
    const DataSourceFileChooser choose = fileChooser ? fileChooser : defaultFileChooser;
    const QString file = choose(this, ui_.edFil->text(), fileFilter());
    if (!file.isEmpty())
        ui_.edFil->setText(file);
}

// Both arguments serve as input and output, and are written only on acceptance, so a cancelled
// dialog leaves the caller's strings intact. A runner set in place of the modal run gets the
// loaded dialog and must return QDialog::Accepted to have its result taken.
bool SelectDataSource(QString& source, QString& options)
{
    TdlgSelectDatabase dialog(QApplication::activeWindow());
    dialog.load(source, options);
    const int result = runner ? runner(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    source = dialog.resultSource();
    options = dialog.resultOptions();
    return true;
}

// Packs the answer into one string in which each of the four parts is followed by a TAB: source
// "Lager", user "u" and password "p" on the login page give Lager TAB u TAB p TAB 1 TAB. The last
// part is 0 for text and Excel files. An empty result means cancelled.
QString EditDatabaseConnection(const QString& database, const QString& user, const QString& password)
{
    QString source = database;
    QString options = SetRecordValue(QStringLiteral("UserID"), user, QString());
    options = SetRecordValue(QStringLiteral("Password"), password, options);
    if (!SelectDataSource(source, options))
        return QString();
    const bool db = is(GetRecordValue(QStringLiteral("DataType"), options), "DB");
    return source + u'\t' + GetRecordValue(QStringLiteral("UserID"), options) + u'\t'
        + GetRecordValue(QStringLiteral("Password"), options) + u'\t' + (db ? QStringLiteral("1") : QStringLiteral("0"))
        + u'\t';
}

// User sources come before system ones, each name followed by a line break. A name present in both
// scopes is listed twice.
QString ListOdbcDataSources()
{
    QString lines;
    for (const Platform::OdbcScope scope : { Platform::OdbcScope::User, Platform::OdbcScope::System }) {
        for (const QString& name : Platform::OdbcDataSourceNames(scope))
            lines += name + QStringLiteral("\r\n");
    }
    return lines;
}

bool AllowDirectorySource() { return allowDirectory; }
// load reads this flag, so a change takes effect the next time a dialog is loaded.
void SetAllowDirectorySource(bool allow) { allowDirectory = allow; }
void SetSelectDatabaseRunner(SelectDatabaseRunner r) { runner = std::move(r); }
void SetConnectionStringEditor(ConnectionStringEditor editor) { connectionStringEditor = std::move(editor); }
void SetDataSourceFileChooser(DataSourceFileChooser chooser) { fileChooser = std::move(chooser); }
