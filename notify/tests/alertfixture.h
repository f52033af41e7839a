/*
 * Sets up alert tests and captures the mail they cause. A test opens the module with
 * openWithRecipient, adds visits and message texts, runs the alert while a RecordingDeliverer
 * lives, and reads the result with take. The settings, the recipient and the visit fit together:
 * the settings name the very columns that the insert helpers fill.
 */
#pragma once
// What the alert tests share: the data module on a harness database with a
// recipient and a visit, alert settings in the cache and stored message
// texts, and a deliverer that records what the mail workers were given.
#include "notify/alertsettings.h"
#include "notify/mailqueue.h"

#include "data/dataset.h"
#include "data/dbsettings.h"
#include "dbmodulefixture.h"
#include "visitfixture.h"

#include "foundation/records.h"

#include <QMutex>

namespace AlertTest {

// One captured message; the addresses are read from the parameter record when asked for.
struct Sent {
    QString subject;
    QString body;
    QString params;
    QString to() const { return GetRecordValue(QStringLiteral("To"), params); }
    QString from() const { return GetRecordValue(QStringLiteral("From"), params); }
};

// Records every message instead of sending it, while it lives.
class RecordingDeliverer {
public:
    RecordingDeliverer()
    {
        // The function holds a pointer to this object, so the object must outlive the deliveries.
        // The earlier deliverer is kept and put back by the destructor; nested recorders must
        // therefore end in reverse order.
        previous_ = SetMailDeliverer([this](const QString& s, const QString& b, const QString& p) {
            // Deliveries come from the mail workers while the test thread may be in take.
            QMutexLocker lock(&mutex_);
            sent_ << Sent { s, b, p };
            return MailAttempt { true, false, QString() };
        });
    }
    ~RecordingDeliverer() { SetMailDeliverer(previous_); }
    QList<Sent> take()
    {
        // Wait before locking: a worker needs the mutex to record its message, so waiting with it
        // held would block the queue.
        WaitForMailQueue(20000);
        QMutexLocker lock(&mutex_);
        QList<Sent> out;
        // The swap empties the store, so a second call returns only what came after the first.
        out.swap(sent_);
        // Workers finish in no fixed order; sorting by receiver makes indexes predictable.
        // Messages to the same receiver still have no set order among themselves.
        std::sort(out.begin(), out.end(), [](const Sent& a, const Sent& b) { return a.to() < b.to(); });
        return out;
    }

private:
    QMutex mutex_;
    QList<Sent> sent_;
    MailDeliverer previous_;
};

inline QString baseSettings()
{
    QString r;
    r = SetRecordValue(QStringLiteral("SmtpServer"), QStringLiteral("smtp.example.se"), r);
    r = SetRecordValue(QStringLiteral("SmtpPort"), QStringLiteral("25"), r);
    r = SetRecordValue(QStringLiteral("Recipient.EmailFrom"), QStringLiteral("reception@example.se"), r);
    r = SetRecordValue(QStringLiteral("Zozuror.EmailFrom"), QStringLiteral("{Mottagare Epost}"), r);
    // These four entries hold column names, not addresses: Email and TELEFON are filled by
    // addRecipient, EXTRA and EXTRA2 by addVisit. Rename one side and the other must follow.
    r = SetRecordValue(QStringLiteral("Recipient.EmailField"), QStringLiteral("Email"), r);
    r = SetRecordValue(QStringLiteral("Recipient.SMSNumberField"), QStringLiteral("TELEFON"), r);
    r = SetRecordValue(QStringLiteral("Zozuror.EmailField"), QStringLiteral("EXTRA"), r);
    r = SetRecordValue(QStringLiteral("Zozuror.SMSNumberField"), QStringLiteral("EXTRA2"), r);
    r = SetRecordValue(QStringLiteral("SMSFrom"), QStringLiteral("sms@example.se"), r);
    r = SetRecordValue(QStringLiteral("SMSProvider"), QStringLiteral("sms.example.se"), r);
    return r;
}

inline bool addRecipient(const QSqlDatabase& db, const QString& id, const QString& email, const QString& phone,
                         const QString& wants = QStringLiteral("1"))
{
    // The name is fixed, with a letter outside ASCII, so texts built from it also exercise the
    // character encoding. Only the id, addresses and WantsEmail vary.
    return VisitTest::run(db, QStringLiteral("INSERT INTO Mottag (ID_MOTTAG, FNAMN, ENAMN, Email, TELEFON, WantsEmail) "
                                             "VALUES (?, 'Örjan', 'Ek', ?, ?, ?)"),
                          { id, email, phone, wants });
}

// A visit of Åsa Öberg to the recipient; its ID_Visit.
inline qint64 addVisit(const QSqlDatabase& db, const QString& number, const QString& recipient,
                       const QString& status = QStringLiteral("2"), const QString& giltFrom = QString(),
                       const QString& email = QStringLiteral("asa@example.se"), const QString& phone = QString())
{
    // The number is passed for both leading arguments. The inserts below replace the values of the
    // same keys that the base visit may have set.
    QVariantMap v = VisitTest::visit(number, number, status, giltFrom);
    v.insert(QStringLiteral("ENAMN"), QStringLiteral("Öberg"));
    v.insert(QStringLiteral("FNAMN"), QStringLiteral("Åsa"));
    v.insert(QStringLiteral("FORETAG"), QStringLiteral("Ångström AB"));
    v.insert(QStringLiteral("ID_MOTTAG"), recipient);
    v.insert(QStringLiteral("EXTRA"), email);
    v.insert(QStringLiteral("EXTRA2"), phone);
    return VisitTest::insertVisit(db, QStringLiteral("Besokare"), v);
}

inline bool openVisit(Dataset& ds, const QSqlDatabase& db, qint64 idVisit)
{
    // True only for exactly one row, so an unknown ID_Visit fails here and not later in the test.
    return ds.open(db, { QStringLiteral("select * from Besokare where ID_Visit = ?"), { idVisit } }) && ds.rowCount() == 1;
}

// The data module on the harness database with the base settings and the
// recipient m1.
inline bool openWithRecipient(const DbHarness::TestDatabase& t, const QString& email, const QString& phone)
{
    QString why;
    if (!DbModuleTest::openModuleOn(t, &why)) {
        qWarning() << why;
        return false;
    }
    // The module must be open first, since its connection is used for the settings. The cache is
    // cleared before the base settings go in, so nothing from an earlier test remains.
    SetSettingsConnection(frmDbLite()->ADOConnection1());
    ClearAlertSettingsCache();
    SetCachedAlertSettings(baseSettings());
    return addRecipient(t.db(), QStringLiteral("m1"), email, phone);
}

inline void setMessage(const QString& event, const QString& channel, const QString& subject, const QString& body)
{
    WriteAlertMessageTexts(event, channel, subject, body);
}

} // namespace AlertTest
