#pragma once
// A data root for the tests that start the desk: the key file, a user list, an
// ini file and a database with visits in each of the standard tabs, in a
// temporary folder; plus a scripted login and a row writer.
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>

#include <memory>

#include "data/dbmodule.h"
#include "desk/deskservices.h"
#include "desk/desksettings.h"
#include "desk/ui/logindialogs.h"
#include "desk/loginstate.h"
#include "desk/passwordhash.h"
#include "desk/rights.h"
#include "desk/userlist.h"
#include "foundation/datetimevalue.h"
#include "foundation/encryptedtext.h"
#include "foundation/inifile.h"
#include "foundation/keyfile.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/system.h"
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgLogIn)

namespace DeskTest {

inline const QString kComputer = QStringLiteral("DESK-04");

// Answers the login dialog when it opens, as a user would type.
class ScriptedLogin : public QObject {
public:
    ScriptedLogin(const QString& user, const QString& password)
        : user_(user)
        , password_(password)
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<TdlgLogIn*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++shown_;
            UiOf(dialog).eUser->setText(user_);
            UiOf(dialog).ePassword->setText(password_);
            dialog->btOKClick();
        });
        timer_.start();
    }
    int shown() const { return shown_; }

private:
    QString user_;
    QString password_;
    QTimer timer_;
    int shown_ = 0;
};

// Holds the program's clock still while it lives: what the program stamps on
// its lists and print-outs as today and what the test checks are one reading
// of the clock, however long the step takes.
class HeldClock {
public:
    HeldClock() : HeldClock(Clock::currentDateTime()) { }
    explicit HeldClock(const QDateTime& at)
        : at_(at)
    {
        Clock::setFixed(at_);
    }
    // Now, on the given day; its last second when that day is over already.
    explicit HeldClock(const QDate& day) : HeldClock(onDay(day)) { }
    ~HeldClock() { Clock::reset(); }
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;
    const QDateTime& at() const { return at_; }

private:
    static QDateTime onDay(const QDate& day)
    {
        const QDateTime now = Clock::currentDateTime();
        return now.date() == day ? now : QDateTime(day, QTime(23, 59, 59));
    }
    QDateTime at_;
};

class DataRoot {
public:
    DataRoot()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        SetAppFolder(dir_->path());
        ResetSettingsState();
        SetSettingsFileName(QString());
        SetComputerNameOverride(kComputer);
        ResetDeskSettings();
        ResetRightsState();
        CurrentLogin() = LoginState();
        DisplayNameRecord().clear();
        SetSystemLogonCheck(nullptr);
        ResetIdleState();
        KeyFile keys;
        keys.load(KeyFile::defaultPath());
        userKey_ = keys.value(KeyFile::UserKey);
        userIv_ = keys.value(KeyFile::UserIv);
        SetUserListKeys(userKey_, userIv_);
        SetRightsKeys(keys.value(KeyFile::UserRightsKey), keys.value(KeyFile::UserRightsIv));
        SetSettingsKeys(keys);
    }
    ~DataRoot()
    {
        CloseDatabase();
        CloseSettings();
        ResetSettingsState();
        SetComputerNameOverride(QString());
        CurrentLogin() = LoginState();
    }

    QString path(const QString& name = QString()) const { return dir_->filePath(name); }
    QString iniPath() const { return SettingsFileName(); }

    // Users: name, plain password (empty for none), display name, type.
    void writeUsers(const QList<QStringList>& users) const
    {
        QString text;
        for (const QStringList& u : users) {
            const QString stored
                = u.value(1).isEmpty() ? QString() : PasswordHash::makeWithIterations(u.value(1), 1000);
            text += u.value(0) + u'\t' + stored + u'\t' + u.value(2) + u'\t' + u.value(3, QStringLiteral("0"))
                + QStringLiteral("\r\n");
        }
        EncryptTextToFile(userKey_, userIv_, UserListFileName(), text);
    }

    void writeIni(const QByteArray& bytes) const
    {
        QFile file(iniPath());
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    QByteArray iniBytes() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Creates the database (the embedded one, or the data source given) with
    // its schema and the visits of each standard tab, then closes it again.
    bool createDatabaseWithVisits(QString* error = nullptr, const QString& source = QString())
    {
        DbSource = source.isEmpty() ? DefaultEmbeddedDatabase() : source;
        DbUser.clear();
        DbPassword.clear();
        OpenDatabase(error);
        if (!frmDbLite() || !frmDbLite()->isConnected())
            return false;
        visitDay_ = Clock::currentDateTime().date();
        const QString today = visitDay_.toString(QStringLiteral("yyyy-MM-dd"));
        const QString yesterday = visitDay_.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        bool ok = insert(QStringLiteral("Besokare"),
                      { { "ID", "000001" }, { "ID_PERSON", "000001" }, { "ENAMN", "Andersson" },
                          { "FNAMN", "Anna" }, { "FORETAG", "Ekbacken AB" }, { "CHECKIN", today + " 08:00" },
                          { "GILTFROM", today + " 08:00" }, { "STATUS", "2" } },
                      error)
            && insert(QStringLiteral("Besokare"),
                { { "ID", "000002" }, { "ID_PERSON", "000002" }, { "ENAMN", "Berg" }, { "FNAMN", "Bo" },
                    { "GILTFROM", today + " 15:00" }, { "GILTTOM", today + " 17:00" }, { "STATUS", "1" } },
                error)
            && insert(QStringLiteral("Besokare"),
                { { "ID", "000003" }, { "ID_PERSON", "000003" }, { "ENAMN", "Ceder" }, { "FNAMN", "Cilla" },
                    { "STATUS", "" } },
                error)
            && insert(QStringLiteral("BesArc"),
                { { "ID", "000004" }, { "ID_PERSON", "000004" }, { "ENAMN", "Dahl" }, { "FNAMN", "Dan" },
                    { "CHECKIN", yesterday + " 09:00" }, { "CHECKUT", yesterday + " 10:00" },
                    { "STATUS", "3" } },
                error);
        CloseDatabase();
        return ok;
    }

    static bool insert(const QString& table, const QVariantMap& values, QString* error = nullptr)
    {
        QStringList columns, marks;
        QVariantList binds;
        for (auto it = values.begin(); it != values.end(); ++it) {
            columns << u'[' + it.key() + u']';
            marks << QStringLiteral("?");
            binds << it.value();
        }
        const SqlStatement statement(QStringLiteral("insert into [%1] (%2) values (%3)")
                                         .arg(table, columns.join(u','), marks.join(u',')),
            binds);
        if (DbExec(statement, frmDbLite()->ADOConnection1()))
            return true;
        if (error)
            *error = ReportMainDbErrors();
        return false;
    }

    // The first value of a reading statement, "<none>" without a row.
    static QString value(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery query(frmDbLite()->ADOConnection1());
        query.prepare(sql);
        for (const QVariant& v : values)
            query.addBindValue(v);
        return query.exec() && query.next() ? query.value(0).toString() : QStringLiteral("<none>");
    }

    // Rows of a table, by a where text written for the test.
    static int count(const QString& table, const QString& where = QString())
    {
        QSqlQuery query(frmDbLite()->ADOConnection1());
        if (!query.exec(QStringLiteral("select count(*) from %1%2")
                            .arg(table, where.isEmpty() ? QString() : QStringLiteral(" where ") + where)))
            return -1;
        return query.next() ? query.value(0).toInt() : -1;
    }

    // The day createDatabaseWithVisits took as "today", read once from the
    // program's clock. A test that adds visits around those rows, or checks
    // dates against them, takes its days from here, so that a run across
    // midnight keeps to one day.
    QDate visitDay() const { return visitDay_; }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QDate visitDay_;
    QString userKey_;
    QString userIv_;
};

// The lines of a mode's log, each without its date and time, joined by "|".
inline QString modeLog(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(no log)");
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            lines << QString::fromLatin1(line.trimmed()).section(u' ', 2);
    }
    return lines.join(u'|');
}

} // namespace DeskTest
