/*
 * Keeps the alert settings in two places: one cached record for the mail server, the address
 * fields and the off flags, and separate stored settings for the message texts, read from the
 * database at each use. Readers of the record go through LoadAlertSettings, which fills the cache
 * once the database is open and turns to the old settings file when the stored record is empty. A
 * changed flag lives in the cache until SaveAlertSettings stores it, while texts are stored at
 * once. The mutex guards the cache, not the database calls.
 */
#include "notify/alertsettings.h"

#include "notify/mailsettingsfile.h"

#include "data/dbsettings.h"
#include "foundation/datetimevalue.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QDir>
#include <QFile>
#include <QMutex>

namespace {

// Held for cache and cached together. The flag is separate because an empty record is a valid
// cached result and must not cause another read.
QMutex cacheLock;
QString cache;
bool cached = false;

const QStringList kRecipientEvents { QStringLiteral("CheckedIn"), QStringLiteral("CheckedOut"),
                                     QStringLiteral("RecipientNewVisit"), QStringLiteral("Alarm") };
const QStringList kAreaEvents { QStringLiteral("AreaRequest"), QStringLiteral("AreaResponse") };
const QStringList kVisitorEvents { QStringLiteral("NewVisit"), QStringLiteral("VisitorCheckedIn"),
                                   QStringLiteral("VisitorCheckedOut"), QStringLiteral("VisitorAlarm") };

// The channel comes first in the key although it is the second argument: CheckedIn and Email give
// Email.CheckedIn.Disabled, a key inside the alert record.
QString disabledKey(const QString& event, const QString& channel)
{
    return QStringLiteral("%1.%2.Disabled").arg(channel, event);
}

// Names a stored setting of its own, not a key of the record: CheckedIn, SMS and Body give
// Alert.SMS.CheckedIn.Body.
QString messageSetting(const QString& event, const QString& channel, const char* part)
{
    return QStringLiteral("Alert.%1.%2.%3").arg(channel, event, QLatin1String(part));
}

// Stores the record with "LastChange" set to now.
bool storeRecord(QString& record, QString* error)
{
    // The caller's record is changed too, so it can cache exactly what was written, time stamp
    // included.
    record = SetRecordValue(QStringLiteral("LastChange"),
                            Clock::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")), record);
    return WriteSystemValue(QStringLiteral("Alert.Settings"), TabsToSemicolons(record), error);
}

QString fieldOf(const char* key) { return GetRecordValue(QLatin1String(key), LoadAlertSettings()); }

} // namespace

QStringList AlertEvents(bool areasInUse)
{
    QStringList out = kRecipientEvents;
    if (areasInUse)
        out += kAreaEvents;
    return out + kVisitorEvents;
}

QString AlertEventCaption(const QString& event)
{
    static const QString captions = QStringLiteral(
        "CheckedIn=Incheckning\tCheckedOut=Utcheckning\tRecipientNewVisit=Nytt besök bokat\tAlarm=Larm\t"
        "AreaRequest=Områdesbesök begäran\tAreaResponse=Områdesbesök svar\tNewVisit=Nytt besök bokat\t"
        "VisitorCheckedIn=Incheckning\tVisitorCheckedOut=Utcheckning\tVisitorAlarm=Larm\t");
    // An unknown event is shown under its own name. Captions repeat, as CheckedIn and
    // VisitorCheckedIn both give Incheckning, so a caption cannot be turned back into an event.
    return GetRecordValueDef(event, captions, event);
}

bool IsVisitorAlertEvent(const QString& event) { return kVisitorEvents.contains(event, Qt::CaseInsensitive); }

QString LoadAlertSettings()
{
    {
        // The lock ends with this block. The database read and the import below, which can open a
        // message box, must not run while other threads wait for the mutex.
        QMutexLocker lock(&cacheLock);
        if (cached)
            return cache;
    }
    // Before the database is open nothing is known yet: the old file is
    // taken over into the database, never into memory alone.
    if (!SettingsConnectionOpen())
        return QString();
    QString record = SemicolonsToTabs(ReadSystemValueDef(QStringLiteral("Alert.Settings"), QString()).toString());
    if (record.isEmpty())
        record = ImportLegacyMailSettings();
    QMutexLocker lock(&cacheLock);
    cache = record;
    // Set for an empty record as well, so a missing settings file is looked for once and not at
    // every call.
    cached = true;
    return cache;
}

void SetCachedAlertSettings(const QString& record)
{
    QMutexLocker lock(&cacheLock);
    cache = record;
    cached = true;
}

void ClearAlertSettingsCache()
{
    QMutexLocker lock(&cacheLock);
    cache.clear();
    cached = false;
}

bool SaveAlertSettings(QString* error)
{
    QString record = LoadAlertSettings();
    const bool stored = storeRecord(record, error);
    // Cached even when storing failed, so the changes stay in memory and a later save can try
    // again.
    SetCachedAlertSettings(record);
    return stored;
}

QString AlertVisitorEmailField() { return fieldOf("Zozuror.EmailField"); }
QString AlertVisitorSmsNumberField() { return fieldOf("Zozuror.SMSNumberField"); }
QString AlertRecipientEmailField() { return fieldOf("Recipient.EmailField"); }
QString AlertRecipientSmsNumberField() { return fieldOf("Recipient.SMSNumberField"); }

bool AlertMessageDisabled(const QString& event, const QString& channel)
{
    // Only the exact value 1 turns a message off; without the key it is on.
    return GetRecordValue(disabledKey(event, channel), LoadAlertSettings()) == QLatin1String("1");
}

void SetAlertMessageDisabled(const QString& event, const QString& channel, bool disabled)
{
    SetCachedAlertSettings(SetRecordValue(disabledKey(event, channel), disabled ? QStringLiteral("1") : QString(),
                                          LoadAlertSettings()));
}

bool ReadAlertMessageTexts(const QString& event, const QString& channel, QString* subject, QString* body)
{
    QString s = ReadSystemValueDef(messageSetting(event, channel, "Subject"), QString()).toString();
    QString b = ReadSystemValueDef(messageSetting(event, channel, "Body"), QString()).toString();
    if (event.compare(QLatin1String("AreaRequest"), Qt::CaseInsensitive) == 0) {
        if (s.isEmpty())
            s = DefaultAreaSubject();
        if (b.isEmpty())
            b = DefaultAreaBody();
    } else if (event.compare(QLatin1String("AreaResponse"), Qt::CaseInsensitive) == 0) {
        if (s.isEmpty())
            s = DefaultAreaResponseSubject();
        // The character 0xFF stands for a line break in the built-in text, as it does in the
        // bodies of the old settings file.
        if (b.isEmpty())
            b = QString(DefaultAreaResponseBody()).replace(QChar(0xFF), QLatin1String("\r\n"));
    }
    if (subject)
        *subject = s;
    if (body)
        *body = b;
    return !s.isEmpty() || !b.isEmpty();
}

bool WriteAlertMessageTexts(const QString& event, const QString& channel, const QString& subject, const QString& body,
                            QString* error)
{
    // The body is not tried when the subject fails, so false can mean that nothing or only the
    // subject was stored.
    return WriteSystemValue(messageSetting(event, channel, "Subject"), subject, error)
        && WriteSystemValue(messageSetting(event, channel, "Body"), body, error);
}

bool GetAlertMessage(const QString& event, const QString& channel, QString* subject, bool* disabled, QString* body)
{
    const bool any = ReadAlertMessageTexts(event, channel, subject, body);
    if (disabled)
        *disabled = AlertMessageDisabled(event, channel);
    return any;
}

bool SetAlertMessage(const QString& event, const QString& channel, const QString& subject, bool disabled,
                     const QString& body, QString* error)
{
    SetAlertMessageDisabled(event, channel, disabled);
    return WriteAlertMessageTexts(event, channel, subject, body, error);
}

bool AlertMessageEnabled(const QString& event, const QString& channel)
{
    if (channel != QLatin1String(kAlertEmail) && channel != QLatin1String(kAlertSms))
        return false;
    if (AlertMessageDisabled(event, channel))
        return false;
    // The body is read straight from the database, not through ReadAlertMessageTexts, which would
    // fill in the built-in area texts and make an area event look enabled.
    return !ReadSystemValueDef(messageSetting(event, channel, "Body"), QString()).toString().isEmpty();
}

QString ImportLegacyMailSettings()
{
    MailSettingsFile file;
    if (!QFile::exists(MailSettingsPath()) || !file.load(MailSettingsPath()))
        return QString();
    QString r;
    for (const char* key : { "SmtpServer", "SmtpPort", "SmtpUserID", "SmtpPassword" })
        r = SetRecordValue(QLatin1String(key), file.value(QLatin1String(key)), r);
    r = SetRecordValue(QStringLiteral("Recipient.EmailFrom"), file.value(QStringLiteral("SmtpFromEmail")), r);
    const auto body = [&file](const char* key) { return file.value(QLatin1String(key)).replace(QChar(0xFF), QLatin1String("\r\n")); };
    // Stored at once, the record last: a take-over that could not be stored
    // whole is tried again at the next start (the failed write says why first).
    QString why;
    // A stored record that is not empty keeps LoadAlertSettings from importing again, so it may be
    // written only after all the texts; the chain stops at the first failure.
    const bool stored
        = WriteAlertMessageTexts(QStringLiteral("CheckedIn"), QLatin1String(kAlertEmail),
              file.value(QStringLiteral("CheckedInSubject")), body("CheckedInBody"), &why)
        && WriteAlertMessageTexts(QStringLiteral("AreaRequest"), QLatin1String(kAlertEmail),
            file.value(QStringLiteral("AreaSubject")), body("AreaBody"), &why)
        && WriteAlertMessageTexts(QStringLiteral("AreaResponse"), QLatin1String(kAlertEmail),
            file.value(QStringLiteral("AreaResponseSubject")), body("AreaResponseBody"), &why)
        && storeRecord(r, &why);
    if (!stored) {
        QStringList texts;
        if (!why.isEmpty())
            texts << why;
        texts << QStringLiteral("Inställningarna i %1 kunde inte sparas i databasen.")
                     .arg(QDir::toNativeSeparators(MailSettingsPath()));
        InfoBoxes(texts);
    }
    // Returned even when storing failed, so LoadAlertSettings can cache it and the mail settings
    // work for this run.
    return r;
}

