#pragma once
// "Databasanslutning": where the data of an import, or the visitor database
// itself, lives. The dialog edits two texts and connects to nothing: the
// data-source text (a file, an ODBC data source name, the SQL Server record
// "MsSqlServer=...;MsSqlDatabase=...;", a connection string, or the
// directory record "AD=address;address;...;") and the options record (TAB
// key=value: DataType, UserID, Password, FieldNamesIncluded, Delimiter,
// TextDelimiter, KeepConnection). OK stays disabled until the chosen kind
// has its text; Cancel leaves the caller's texts as they were.
//
// Every directory address is kept: the field shows the whole list, and OK
// stores it whole (only the first would otherwise survive a second edit).
#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

class TdlgSelectDatabase : public QDialog {
public:
    // List kinds of lbConnection, always one less than DataSourceKind.
    enum Kind { File = 0, Dsn = 1, MsSql = 2, ConnectionString = 3, Directory = 4 };

    explicit TdlgSelectDatabase(QWidget* parent = nullptr);

    // Shows the source and options (the opening steps of SelectDataSource).
    void load(const QString& source, const QString& options);
    // The texts OK gives.
    QString resultSource() const;
    QString resultOptions() const;

    int selectedKind() const; // -1 when no entry is selected
    void selectKind(int kind);

    void pageSwitch();
    void okCheck();
    void btCSClick();
    void spFilClick();

    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QListWidget* lbConnection = nullptr;
        QStackedWidget* nbDB = nullptr;
        QStackedWidget* nbDBType = nullptr;
        QLineEdit* edFil = nullptr;
        QPushButton* spFil = nullptr;
        QComboBox* cbDSN = nullptr;
        QLineEdit* edMsqlServer = nullptr;
        QLineEdit* edMsSqlDatabase = nullptr;
        QLineEdit* edCS = nullptr;
        QPushButton* btCS = nullptr;
        QLineEdit* edAD = nullptr;
        QLineEdit* edLogin = nullptr;
        QLineEdit* edPass = nullptr;
        QComboBox* cbDelimiter = nullptr;
        QLabel* laTextAvg = nullptr;
        QComboBox* cbTextAvg = nullptr;
        QCheckBox* ckTextFieldNames = nullptr;
        QCheckBox* ckExcellFieldNames = nullptr;
        QCheckBox* ckKeepConnection = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// "Text", "Excell" or "DB" by the path's extension: txt, csv, prn, dat, skv
// are text; xls, xlsx Excel; anything else a database file.
QString DataSourceFileType(const QString& path);

// Shows the dialog; on OK replaces both texts and returns true.
bool SelectDataSource(QString& source, QString& options);
// The main window's entry for the visitor database: TAB list of the chosen
// source, UserID, Password and "1" when the option page was "DB" (else "0");
// empty when cancelled.
QString EditDatabaseConnection(const QString& database, const QString& user, const QString& password);
// The ODBC data source names, one a line: the user's, then the system's.
QString ListOdbcDataSources();

// Whether "Active Directory" is offered; off unless the recipient import
// turns it on for its run.
bool AllowDirectorySource();
void SetAllowDirectorySource(bool allow);

// Seams for tests and for the platform's dialogs: how the dialog is run
// (default exec()), how a connection string is edited (the data-link
// editor; default a text editor) and how a file is chosen (default the file
// dialog). Each returns to the default with nullptr.
using SelectDatabaseRunner = std::function<int(TdlgSelectDatabase&)>;
void SetSelectDatabaseRunner(SelectDatabaseRunner runner);
using ConnectionStringEditor = std::function<bool(QWidget* owner, QString& connectionString)>;
void SetConnectionStringEditor(ConnectionStringEditor editor);
using DataSourceFileChooser = std::function<QString(QWidget* owner, const QString& current, const QString& filter)>;
void SetDataSourceFileChooser(DataSourceFileChooser chooser);
