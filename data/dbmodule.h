#pragma once
// The data module: the one connection to the visitor database, the queries
// bound to it and the process-wide state every data-layer routine reads.
//
// There is exactly one TfrmDbLite, created by the first OpenDatabase and kept
// for the life of the process; the data-layer operations are plain routines
// over it (frmDbLite()), not methods. Its connection is closed and reopened in
// place, so the datasets bound to it stay valid across a reconnect.
//
// Engines (see connections.h): an SQLite file stands in for the embedded
// Access file, MariaDB serves MySQL, SQL Server goes through ODBC. An Access
// file is refused as not supported on this platform. A missing SQLite file in
// the data root's database folder is the first start of an installation: the
// file is created with every table of the schema. A database without any
// table gets the schema too; anything else is only upgraded (missing columns
// and the settings table), never replaced.
//
// Errors are values: OpenDatabase returns false and, for a connection that
// cannot be opened at all, the reason; ReportMainDbErrors gives the error
// collection of the connection. Nothing is shown from here: the questions
// of an opening go through the caller's DataQuestion and what the user is to
// be told comes back in the caller's message list (dataoutcome.h); the
// desk's parts are reached through datahooks.h.
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>

#include "data/dataoutcome.h"
#include "data/dataset.h"
#include "data/sqlstatement.h"
#include "foundation/datetimevalue.h"

class TfrmDbLite : public QObject {
    Q_OBJECT

public:
    ~TfrmDbLite() override;

    static const QString kConnectionName;
    // The design statements of the lists, used until the list routines open them their way.
    static const QString kVisitListDesignSql;
    static const QString kRecipientListDesignSql;

    // The visitor database. Invalid before the first opening.
    QSqlDatabase ADOConnection1() const;
    bool isConnected() const;

    Dataset Table1;     // the visit list of the main grid
    Dataset TMottag;    // the recipient register's list
    Dataset TMotSelect; // the recipient picker's list
    Dataset ADOQuery1;  // shared scratch query
    Dataset TReport;    // spare query
    QTimer timUpdateNotes;
    // The newest change time of the visits this connection has seen: every
    // row written through it moves it too, so the idle probe
    // (VisitsChangedSinceLastPoll) reports other workstations' work.
    TDateTime lastChangeSeen = 0;

    // Connection events: every completed connect attempt sets the connect-event
    // flag and lets waiting window messages run; nothing happens before a statement.
    void ADOConnection1ConnectComplete();
    void ADOConnection1WillExecute();
    void FormCloseQuery();
    void FormClose();
    void timUpdateNotesTimer();

    // The one instance, created on first use.
    static TfrmDbLite& instance();

    // True while a RecipientListHold on this module lives: the recipient
    // lists (TMottag, TMotSelect) are not opened again meanwhile.
    bool recipientListsHeld() const { return recipientListHolds_ > 0; }

private:
    friend class RecipientListHold;
    TfrmDbLite();
    int recipientListHolds_ = 0;
};

// Holds the module's recipient lists for as long as it lives, so that work
// on the recipients (a new one being written) starts no list query of its
// own; holds nest. A null module holds nothing.
class RecipientListHold {
public:
    explicit RecipientListHold(TfrmDbLite* module)
        : module_(module)
    {
        if (module_)
            ++module_->recipientListHolds_;
    }
    ~RecipientListHold()
    {
        if (module_)
            --module_->recipientListHolds_;
    }
    RecipientListHold(const RecipientListHold&) = delete;
    RecipientListHold& operator=(const RecipientListHold&) = delete;

private:
    TfrmDbLite* module_;
};

// The data module, nullptr until the first OpenDatabase.
TfrmDbLite* frmDbLite();

// --- process-wide state (one value per process, recomputed by every opening) --

extern QString DbSource;   // data-source description (connections.h)
extern QString DbUser;
extern QString DbPassword;
// The embedded database file: an SQLite file here (IsJetConnection).
extern bool DbIsJet;
extern bool DbIsMySql;
extern bool HasIdVisit;    // Besokare has ID_Visit
extern bool HasAntIdVisit; // HasIdVisit and Ant has ID_Visit
extern bool HasIdGroup;    // Besokare has ID_Group
extern bool HasLogTable;
extern bool HasWorkTable;
extern bool HasFollowUpTable; // FollowUp (followups.h), created at opening
extern QString VisitColumnCache; // the columns of Besokare, TAB list, filled on demand
extern QString CreatedTables;    // the tables created by the latest CreateTables
extern QString LastSqlText;      // the latest statement of the lists

// --- opening and closing -------------------------------------------------

// True when the visit list was opened. False when the user chose to give the
// database's location, when the program is to end (endProgram was called),
// or when the visit list could not be opened. A connection that cannot be
// opened at all is the fatal case: false with its reason in connectionError
// (also in ReportMainDbErrors); the start-up then ends the program with
// "Kunde inte öppna databasen: " and the error text.
// A missing database file outside the data root is asked about through ask
// ("Hittar inte databasen ..."; No ends the program). What went wrong on the
// way without stopping the opening (a table or column that could not be
// made, a list that could not be opened) is appended to messages.
bool OpenDatabase(QString* connectionError = nullptr, const DataQuestion& ask = {}, QStringList* messages = nullptr);
void CloseDatabase();
// The reconnect action of the connection-lost dialog: true when the
// connection could be reopened and OpenDatabase succeeded; the opening's
// messages are appended to messages.
bool ReconnectDatabase(QStringList* messages = nullptr);
// Fields 0, 1, 2 of the TAB list: data-source description, user, password.
// 1 when the other database is ready to become the visitor database, else 0.
// Missing tables ("Dessa tabeller saknas ...") and copying data into the
// tables made ("Vill du kopiera data ...") are asked through ask; why the
// database cannot be used is appended to messages.
int CheckOtherDatabase(const QString& sourceUserPassword, const DataQuestion& ask = {}, QStringList* messages = nullptr);
// Copies every row and every column of the table from source to
// destination, keeping the key values (notes and log rows refer to visits
// by them); a column the destination lacks is added to it first. A column
// that cannot be added or a row the destination refuses stops the copy with
// a text naming it in *error, and the table is left without any of the rows.
// True when every row was copied.
bool CopyTableData(const QSqlDatabase& source, const QSqlDatabase& destination, const QString& table,
                   QString* error = nullptr);

// --- errors ----------------------------------------------------------------

struct DbErrorEntry {
    QString number;      // the engine's native error number, as text
    QString description; // the engine's description
};

// The errors of the latest failing operation on the connection, in order.
QList<DbErrorEntry> DbErrorCollection(const QSqlDatabase& connection);
// Each description followed by CR LF; empty when there is none.
QString ReportDbErrors(const QSqlDatabase& connection);
// The same for the visitor database; empty when the data module does not exist.
QString ReportMainDbErrors();
// An error that means the server or the network went away (not a bad statement).
bool IsConnectionLostError(const QSqlError& error);

// --- statements --------------------------------------------------------------

// The statement in the visitor database's identifier quotes: "[" and "]"
// become backquotes when DbIsMySql (literals are left alone), else unchanged.
QString AdaptSqlDialect(const QString& statement);
SqlStatement AdaptSqlDialect(const SqlStatement& statement);

// A text bound as a value: the empty text stays the empty text, where a null
// QString would be bound as NULL.
inline QString NonNullText(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

// The one way every statement reaches a connection. Refused (false, *refusal
// says why, nothing sent) when the statement says so, is empty, has as many
// placeholders as values only in another count, the connection is not open,
// or it would write to a damaged file. Else it is sent in the connection's
// identifier quotes, shown to the statement observer, prepared with each
// value bound through the connection's dialect (Dialect::bindValue) and
// executed; a failure leaves *refusal empty and the error in q.lastError().
// An SQLite answer of SQLITE_CORRUPT or SQLITE_NOTADB marks the file damaged.
bool RunStatement(const SqlStatement& statement, const QSqlDatabase& connection, QSqlQuery& q, QString* refusal,
    bool forwardOnly = true);
// RunStatement with a way of the caller's own tried first: once the statement
// passed the checks and the observer saw it, sendOwn(text) (the statement in
// the connection's quotes) may run it itself; true when it did, q left
// inactive. When it does not, the statement is sent as RunStatement sends it.
bool RunStatementOr(const SqlStatement& statement, const QSqlDatabase& connection, QSqlQuery& q, QString* refusal,
    const std::function<bool(const QString& text)>& sendOwn, bool* sentOwn);

// A statement run many times with other values (the inserts of an import),
// checked and observed as RunStatement does every time but prepared only
// when its text (or connection) changes. query() holds the last run's result.
class ReusedStatement {
public:
    bool run(const SqlStatement& statement, const QSqlDatabase& connection, QString* refusal);
    QSqlQuery& query() { return q_; }
    bool prepared() const { return prepared_; }
    void reset();

private:
    QSqlQuery q_;
    QString text_;
    QString adapted_;
    QString connectionName_;
    int binds_ = 0;
    bool prepared_ = false;
};

// A statement sent again and again with other values whose result holds
// no columns of a table's rows (an insert, an update or a delete by key, a
// count): on MariaDB it stays prepared on its connection, so that a run is
// one execution where it was a preparation, an execution and a release,
// and the server opens the tables of the visit triggers once instead of at
// every preparation. Checked and observed as RunStatement does; read, when
// given, reads the result of a run that succeeded. A failure leaves
// *refusal empty and the engine's error in *failure. A connection opened
// anew prepares its statements anew. Other engines run it as RunStatement.
bool RunKeptStatement(const SqlStatement& statement, const QSqlDatabase& connection, QString* refusal, QSqlError* failure,
    const std::function<void(QSqlQuery&)>& read = {});

// Runs one statement of the data layer on a connection (RunStatement). On
// failure the error becomes the connection's error collection and false is
// returned; nothing is shown.
bool DbExec(const SqlStatement& statement, const QSqlDatabase& connection, QSqlQuery* query = nullptr);

// --- damaged database files ----------------------------------------------------

// Why the connection's file takes no more writes ("Databasen är skadad" ...);
// empty while it is sound. Reading goes on.
QString DatabaseDamage(const QSqlDatabase& connection);
// Marks the connection's file damaged with the problems a check found and
// shows why once per file (a box when the event loop runs).
void MarkDatabaseDamaged(const QSqlDatabase& connection, const QString& problems);
// Opening an SQLite database checks its file (QuickCheckDatabaseFile) on a
// thread of its own, so that nobody waits for it; what it finds is marked on
// the user-interface thread, and only while that database is still the open
// one (another opened or the database closed meanwhile drops the check).
// While held, the check waits: the desk holds it through its start-up, so
// that it does not compete with the window being built, and lets it go
// once the window shows.
void HoldDatabaseCheck(bool hold);
// Waits for the open database's check, running it here when it has not
// started, and marks what it found at once: work that writes with nobody
// looking (the unattended modes) asks this first. False when the file was
// found damaged.
bool FinishDatabaseCheck();
// For tests and after a repaired file was opened again.
void ForgetDatabaseDamage();
// PRAGMA quick_check on a connection of its own, read-only: false with the
// problems when the file is damaged. A check that could not run (the file
// busy, say) is no verdict: true, with the reason in *problems.
// A check stopped by *stop (read while it runs) is no verdict either.
bool QuickCheckDatabaseFile(const QString& path, QString* problems, const std::atomic_bool* stop = nullptr);

// Sees every statement the data layer sends, as sent (after the dialect
// step), with the name of its connection. Returns the previous observer.
using DbStatementObserver = std::function<void(const QString& connectionName, const QString& statement)>;
DbStatementObserver SetDbStatementObserver(DbStatementObserver observer);
// Tells the observer of a statement a writer sends to the engine itself
// (the bulk inserts of an import), as RunStatement tells it of its own.
void NotifyDbStatementObserver(const QString& connectionName, const QString& statement);

// Lets waiting window messages run (timers and input handlers of the desk).
void ProcessMessages();

// --- the embedded database ---------------------------------------------------

// The data root's database folder, with a trailing separator.
QString EmbeddedDatabaseFolder();
// The stored (program-relative) name of the embedded database of a new installation.
QString DefaultEmbeddedDatabase();
