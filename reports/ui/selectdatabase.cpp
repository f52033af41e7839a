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

bool allowDirectory = false;
SelectDatabaseRunner runner;
ConnectionStringEditor connectionStringEditor;
DataSourceFileChooser fileChooser;

const QString kSep = QStringLiteral(";");

bool is(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

QString extensionOf(const QString& path)
{
    const qsizetype sep = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > sep ? path.mid(dot + 1).toLower() : QString();
}

// The value of the directory record: everything after "AD=", the closing ";" dropped.
QString directoryList(const QString& source)
{
    const qsizetype at = source.indexOf(QLatin1String("ad="), 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    QString list = source.mid(at + 3).trimmed();
    while (list.endsWith(u';'))
        list.chop(1);
    return list;
}

const char* const kDelimiterItems[] = { "{Tab}", "{Semi}", "{Komma}" };
const char* const kDelimiterValues[] = { "Tab", "(;)", "CSV" };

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

    lbConnection_ = named(new QListWidget(this), "lbConnection");
    const struct {
        const char* text;
        QStyle::StandardPixmap icon;
    } entries[] = { { "Fil", QStyle::SP_FileIcon },
                    { "DSN (ODBC)", QStyle::SP_DriveNetIcon },
                    { "MS SQL-Server", QStyle::SP_ComputerIcon },
                    { "Egen", QStyle::SP_FileDialogDetailedView },
                    { "Active Directory", QStyle::SP_DirHomeIcon } };
    int kind = 0;
    for (const auto& e : entries) {
        auto* item = new QListWidgetItem(style()->standardIcon(e.icon), QString::fromUtf8(e.text), lbConnection_);
        item->setData(Qt::UserRole, kind++);
    }
    lbConnection_->setIconSize(QSize(24, 24));
    lbConnection_->setSpacing(2);
    lbConnection_->setFixedWidth(150);

    nbDB_ = named(new QStackedWidget(this), "nbDB");
    edFil_ = named(new QLineEdit(this), "edFil");
    spFil_ = named(new QPushButton(QStringLiteral("Bläddra..."), this), "spFil");
    auto* fileRow = new QWidget(this);
    auto* fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->addWidget(edFil_, 1);
    fileLayout->addWidget(spFil_);
    nbDB_->addWidget(named(page(nbDB_, { { label(QStringLiteral("Sökväg"), "laFil", this), fileRow } }), "File"));
    cbDSN_ = named(new QComboBox(this), "cbDSN");
    nbDB_->addWidget(named(page(nbDB_, { { label(QStringLiteral("Datakälla"), "laDSN", this), cbDSN_ } }), "DSN"));
    edMsqlServer_ = named(new QLineEdit(this), "edMsqlServer");
    edMsSqlDatabase_ = named(new QLineEdit(this), "edMsSqlDatabase");
    nbDB_->addWidget(named(page(nbDB_, { { label(QStringLiteral("Server"), "laMsqlServer", this), edMsqlServer_ },
                                         { label(QStringLiteral("Databas"), "laMsSqlDatabase", this), edMsSqlDatabase_ } }),
                           "MsSQL"));
    edCS_ = named(new QLineEdit(this), "edCS");
    btCS_ = named(new QPushButton(QStringLiteral("Ändra..."), this), "btCS");
    auto* csRow = new QWidget(this);
    auto* csLayout = new QHBoxLayout(csRow);
    csLayout->setContentsMargins(0, 0, 0, 0);
    csLayout->addWidget(edCS_, 1);
    csLayout->addWidget(btCS_);
    nbDB_->addWidget(named(page(nbDB_, { { label(QStringLiteral("Anslutningssträng"), "laCS", this), csRow } }),
                           "ConnectionString"));
    edAD_ = named(new QLineEdit(this), "edAD");
    edAD_->setToolTip(QStringLiteral("Flera adresser skiljs med ;"));
    nbDB_->addWidget(named(page(nbDB_, { { label(QStringLiteral("Adress till LDAP"), "laAD", this), edAD_ } }), "AD"));

    nbDBType_ = named(new QStackedWidget(this), "nbDBType");
    edLogin_ = named(new QLineEdit(this), "edLogin");
    edPass_ = named(new QLineEdit(this), "edPass");
    edPass_->setEchoMode(QLineEdit::Password);
    edPass_->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*" for each character
    nbDBType_->addWidget(named(page(nbDBType_, { { label(QStringLiteral("AnvändarID"), "laLogin", this), edLogin_ },
                                                 { label(QStringLiteral("Lösenord"), "laPass", this), edPass_ } }),
                               "DB"));
    cbDelimiter_ = named(new QComboBox(this), "cbDelimiter");
    cbDelimiter_->setEditable(true);
    for (const char* item : kDelimiterItems)
        cbDelimiter_->addItem(QString::fromLatin1(item));
    laTextAvg_ = label(QStringLiteral("Textavgänsare"), "laTextAvg", this);
    cbTextAvg_ = named(new QComboBox(this), "cbTextAvg");
    cbTextAvg_->addItems({ QStringLiteral("{Auto}"), QStringLiteral("{ingen}"), QStringLiteral("\""), QStringLiteral("'") });
    laTextAvg_->hide();
    cbTextAvg_->hide();
    ckTextFieldNames_ = named(new QCheckBox(QStringLiteral("Fältnamn är inkluderade"), this), "ckTextFieldNames");
    ckTextFieldNames_->setChecked(true);
    auto* textPage = page(nbDBType_, { { label(QStringLiteral("Avgränsare"), "laDelimiter", this), cbDelimiter_ },
                                       { laTextAvg_, cbTextAvg_ } });
    static_cast<QFormLayout*>(textPage->layout())->addRow(ckTextFieldNames_);
    nbDBType_->addWidget(named(textPage, "Text"));
    ckExcellFieldNames_ = named(new QCheckBox(QStringLiteral("Fältnamn är inkluderade"), this), "ckExcellFieldNames");
    ckExcellFieldNames_->setChecked(true);
    auto* excelPage = new QWidget(nbDBType_);
    auto* excelLayout = new QVBoxLayout(excelPage);
    excelLayout->setContentsMargins(0, 0, 0, 0);
    excelLayout->addWidget(ckExcellFieldNames_);
    excelLayout->addStretch();
    nbDBType_->addWidget(named(excelPage, "Excell"));

    ckKeepConnection_ = named(new QCheckBox(QStringLiteral("Håll anslutningen igång"), this), "ckKeepConnection");
    ckKeepConnection_->hide();
    btOK_ = named(new QPushButton(QStringLiteral("OK"), this), "btOK");
    btOK_->setDefault(true);
    btCancel_ = named(new QPushButton(QStringLiteral("Avbryt"), this), "btCancel");

    auto* right = new QVBoxLayout;
    right->addWidget(nbDB_);
    right->addSpacing(8);
    right->addWidget(nbDBType_);
    right->addWidget(ckKeepConnection_);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(lbConnection_);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK_);
    buttons->addWidget(btCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(560, 260);

    connect(lbConnection_, &QListWidget::currentRowChanged, this, [this] { pageSwitch(); });
    for (QLineEdit* edit : { edFil_, edMsqlServer_, edMsSqlDatabase_, edCS_, edAD_ })
        connect(edit, &QLineEdit::textChanged, this, [this] { pageSwitch(); });
    connect(cbDSN_, &QComboBox::currentTextChanged, this, [this] { pageSwitch(); });
    connect(btCS_, &QPushButton::clicked, this, [this] { btCSClick(); });
    connect(spFil_, &QPushButton::clicked, this, [this] { spFilClick(); });
    connect(btOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel_, &QPushButton::clicked, this, &QDialog::reject);

    nbDBType_->setCurrentIndex(0);
    TranslateForm(this);
}

int TdlgSelectDatabase::selectedKind() const
{
    const QListWidgetItem* item = lbConnection_->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void TdlgSelectDatabase::selectKind(int kind)
{
    for (int i = 0; i < lbConnection_->count(); ++i) {
        if (lbConnection_->item(i)->data(Qt::UserRole).toInt() == kind) {
            lbConnection_->setCurrentRow(i);
            return;
        }
    }
    lbConnection_->setCurrentRow(lbConnection_->count() > 0 ? 0 : -1);
}

void TdlgSelectDatabase::load(const QString& source, const QString& options)
{
    cbDSN_->clear();
    cbDSN_->addItems(ListOdbcDataSources().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    cbDSN_->setCurrentIndex(-1);

    int start = DataSourceKind(source);
    if (!allowDirectory) {
        for (int i = lbConnection_->count() - 1; i >= 0; --i) {
            if (lbConnection_->item(i)->data(Qt::UserRole).toInt() == Directory)
                delete lbConnection_->takeItem(i);
        }
        if (start == 5)
            start = 0;
    }

    const QString type = start == 3 || start == 4 || start == 5 ? QStringLiteral("DB") : DataSourceFileType(source);
    if (type == QLatin1String("Text")) {
        ckTextFieldNames_->setChecked(GetRecordValue(QStringLiteral("FieldNamesIncluded"), options) == QLatin1String("1"));
        SelectComboText(cbTextAvg_, GetRecordValue(QStringLiteral("TextDelimiter"), options), 0);
        const QString d = GetRecordValue(QStringLiteral("Delimiter"), options);
        QString shown = d;
        if (d.isEmpty())
            shown = QString::fromLatin1(kDelimiterItems[0]);
        for (int i = 0; i < 3; ++i) {
            if (is(d, kDelimiterValues[i]))
                shown = QString::fromLatin1(kDelimiterItems[i]);
        }
        if (shown == d && d.size() > 2 && d.startsWith(u'(') && d.endsWith(u')'))
            shown = d.mid(1, d.size() - 2);
        if (!SelectComboText(cbDelimiter_, shown, -1))
            cbDelimiter_->setEditText(shown);
    } else if (type == QLatin1String("Excell")) {
        ckExcellFieldNames_->setChecked(GetRecordValue(QStringLiteral("FieldNamesIncluded"), options) == QLatin1String("1"));
    } else {
        edLogin_->setText(GetRecordValue(QStringLiteral("UserID"), options));
        edPass_->setText(GetRecordValue(QStringLiteral("Password"), options));
    }

    selectKind(start >= 1 && start <= 5 ? start - 1 : File);
    pageSwitch();

    switch (selectedKind()) {
    case ConnectionString:
        edCS_->setText(source);
        break;
    case MsSql:
        edMsqlServer_->setText(GetDelimitedValue(QStringLiteral("MsSqlServer"), source, kSep));
        edMsSqlDatabase_->setText(GetDelimitedValue(QStringLiteral("MsSqlDatabase"), source, kSep));
        break;
    case Directory:
        edAD_->setText(directoryList(source));
        break;
    case Dsn:
        cbDSN_->setCurrentIndex(cbDSN_->findText(source));
        break;
    default:
        edFil_->setText(source);
        break;
    }

    if (RecordHasKey(QStringLiteral("KeepConnection"), options)) {
        ckKeepConnection_->show();
        ckKeepConnection_->setChecked(GetRecordValue(QStringLiteral("KeepConnection"), options) != QLatin1String("0"));
    }
    pageSwitch();
}

void TdlgSelectDatabase::pageSwitch()
{
    const int kind = selectedKind();
    if (kind >= 0)
        nbDB_->setCurrentIndex(kind);
    QString type = QStringLiteral("DB");
    if (kind == File) {
        const QString fileType = DataSourceFileType(edFil_->text());
        if (fileType == QLatin1String("Text") || fileType == QLatin1String("Excell"))
            type = fileType;
    }
    nbDBType_->setCurrentWidget(nbDBType_->findChild<QWidget*>(type, Qt::FindDirectChildrenOnly));
    okCheck();
}

void TdlgSelectDatabase::okCheck()
{
    bool ok = false;
    switch (selectedKind()) {
    case File:
        ok = !edFil_->text().isEmpty();
        break;
    case Dsn:
        ok = !cbDSN_->currentText().isEmpty();
        break;
    case MsSql:
        ok = !edMsqlServer_->text().isEmpty() && !edMsSqlDatabase_->text().isEmpty();
        break;
    case ConnectionString:
        ok = !edCS_->text().isEmpty();
        break;
    case Directory:
        ok = !edAD_->text().isEmpty();
        break;
    default:
        break;
    }
    btOK_->setEnabled(ok);
}

QString TdlgSelectDatabase::resultSource() const
{
    switch (selectedKind()) {
    case ConnectionString:
        return edCS_->text();
    case MsSql: {
        QString record = SetDelimitedRecordValue(QStringLiteral("MsSqlServer"), edMsqlServer_->text(), QString(), kSep);
        return SetDelimitedRecordValue(QStringLiteral("MsSqlDatabase"), edMsSqlDatabase_->text(), record, kSep);
    }
    case Directory:
        return QStringLiteral("AD=") + edAD_->text().trimmed() + kSep;
    case Dsn:
        return cbDSN_->currentText();
    default:
        return edFil_->text();
    }
}

QString TdlgSelectDatabase::resultOptions() const
{
    QString options;
    const QString page = nbDBType_->currentWidget() ? nbDBType_->currentWidget()->objectName() : QStringLiteral("DB");
    options = SetRecordValue(QStringLiteral("DataType"), page, options);
    if (page == QLatin1String("Text")) {
        options = SetRecordValue(QStringLiteral("FieldNamesIncluded"), ckTextFieldNames_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), options);
        if (cbTextAvg_->currentIndex() > 0)
            options = SetRecordValue(QStringLiteral("TextDelimiter"), cbTextAvg_->currentText(), options);
        QString d = cbDelimiter_->currentText();
        for (int i = 0; i < 3; ++i) {
            if (d == QLatin1String(kDelimiterItems[i]))
                d = QString::fromLatin1(kDelimiterValues[i]);
        }
        options = SetRecordValue(QStringLiteral("Delimiter"), d, options);
    } else if (page == QLatin1String("Excell")) {
        options = SetRecordValue(QStringLiteral("FieldNamesIncluded"), ckExcellFieldNames_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), options);
    } else {
        options = SetRecordValue(QStringLiteral("UserID"), edLogin_->text(), options);
        options = SetRecordValue(QStringLiteral("Password"), edPass_->text(), options);
    }
    if (!ckKeepConnection_->isHidden())
        options = SetRecordValue(QStringLiteral("KeepConnection"), ckKeepConnection_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), options);
    return options;
}

void TdlgSelectDatabase::btCSClick()
{
    QString text = edCS_->text();
    if (!text.isEmpty()) {
        if (!edLogin_->text().isEmpty())
            text = SetConnectionStringValue(text, QStringLiteral("User ID"), edLogin_->text());
        if (!edPass_->text().isEmpty())
            text = SetConnectionStringValue(text, QStringLiteral("Password"), edPass_->text());
    }
    const ConnectionStringEditor edit = connectionStringEditor ? connectionStringEditor : defaultConnectionStringEditor;
    if (!edit(this, text))
        return;
    const QString user = ConnectionStringValue(text, QStringLiteral("User ID"));
    const QString password = ConnectionStringValue(text, QStringLiteral("Password"));
    if (!user.isEmpty())
        edLogin_->setText(user);
    if (!password.isEmpty())
        edPass_->setText(password);
    text = RemoveConnectionStringValue(text, QStringLiteral("User ID"));
    text = RemoveConnectionStringValue(text, QStringLiteral("Password"));
    edCS_->setText(text);
}

void TdlgSelectDatabase::spFilClick()
{
    const DataSourceFileChooser choose = fileChooser ? fileChooser : defaultFileChooser;
    const QString file = choose(this, edFil_->text(), fileFilter());
    if (!file.isEmpty())
        edFil_->setText(file);
}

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
void SetAllowDirectorySource(bool allow) { allowDirectory = allow; }
void SetSelectDatabaseRunner(SelectDatabaseRunner r) { runner = std::move(r); }
void SetConnectionStringEditor(ConnectionStringEditor editor) { connectionStringEditor = std::move(editor); }
void SetDataSourceFileChooser(DataSourceFileChooser chooser) { fileChooser = std::move(chooser); }
