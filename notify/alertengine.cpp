/*
 * Turns an event on a visit into e-mail and SMS messages built from the stored alert texts.
 * SendAlert finds the recipient and the event name, merges the visit into the templates, works out
 * the addresses and hands each message to the installed hooks or to the mail queue. An SMS is sent
 * as a mail to the number at the provider's domain, so both channels share sendEach and
 * AlertMailParams. The hooks are reached through one pointer for the whole program, which
 * InstallAlertHooks exchanges.
 */
#include "notify/alertengine.h"

#include "notify/alertsettings.h"
#include "notify/mailqueue.h"

#include "access/areas.h"
#include "data/dataset.h"
#include "data/notes.h"
#include "data/upkeep.h"
#include "foundation/datetimevalue.h"
#include "foundation/inifile.h"
#include "foundation/logfile.h"
#include "foundation/records.h"
#include "foundation/templates.h"
#include "foundation/text.h"

#include <QFileInfo>

QString AlertHooks::visitPhotoFile(const Dataset& visit)
{
    const QString person = visit.text(QStringLiteral("ID_PERSON"));
    // Only an id that stays inside the folder names a picture there.
    if (person.isEmpty() || person.contains(QLatin1String("..")) || person.contains(QLatin1Char('/'))
        || person.contains(QLatin1Char('\\')))
        return QString();
    // The parts are joined without a separator, so VisitImageFolder has to end with one. A missing
    // picture gives an empty path, and the mail then goes without an attachment.
    const QString path = VisitImageFolder() + person + QStringLiteral(".jpg");
    return QFileInfo(path).isFile() ? path : QString();
}

namespace {

AlertHooks neutralHooks;
// Points at the neutral hooks until others are installed and is never null, so the calls through
// it need no check.
AlertHooks* hooks = &neutralHooks;

QString settingOf(const QString& settings, const char* key) { return GetRecordValue(QLatin1String(key), settings); }

QString mergeRecord(int kind, const Dataset& visit)
{
    QString merge = hooks->visitMergeFields(visit);
    // The hook's text has a TAB between name and value and a line break between fields; a record
    // has "=" and TAB. The TABs must be replaced first, or the ones made from line breaks would
    // become "=" as well. "A", TAB, "1", line break, "B", TAB, "2" ends as "A=1", TAB, "B=2", TAB.
    merge.replace(QLatin1Char('\t'), QLatin1Char('='));
    merge.replace(QLatin1String("\r\n"), QLatin1String("\t"));
    if (!merge.isEmpty() && !merge.endsWith(QLatin1Char('\t')))
        merge += QLatin1Char('\t');
    // The row's columns go in after the hook's fields and replace those of the same name. A TAB
    // inside a value would start a new entry in the record, so it becomes a semicolon.
    for (int i = 0; i < visit.fieldCount(); ++i) {
        QString value = visit.text(i);
        value.replace(QLatin1Char('\t'), QLatin1Char(';'));
        merge = SetRecordValueKeepEmpty(visit.field(i).name, value, merge);
    }
    if (kind == AlertAreaResponse) {
        // Status 7 is the refusal; any other status is worded as approved. The reason is asked for
        // and merged only when the request was refused.
        const bool refused = visit.text(QStringLiteral("Status")) == QLatin1String("7");
        merge = SetRecordValue(QStringLiteral("AreaResponse"), refused ? QStringLiteral("Avslag") : QStringLiteral("Godkänt"), merge);
        if (refused)
            merge = SetRecordValue(QStringLiteral("AreaResponseMessage"), hooks->areaRefusalReason(visit), merge);
    }
    return merge;
}

QString splitAtSemicolons(const QString& text) { return QString(text).replace(QLatin1Char(';'), QLatin1Char('\t')); }

// The sender setting may hold one of these phrases in place of an address; SendAlert then puts in
// the recipient's own address. The whole text must match, in any letter case.
bool isRecipientSender(const QString& sender)
{
    for (const char* word : { "Mottagare Epost", "Mottagare E-post", "Mottagare Email", "Mottagare E-mail" }) {
        if (sender.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Starts one message per entry; true when one was started.
bool sendEach(qint64 idVisit, const QString& subject, const QString& body, const QString& from, const QStringList& to,
              const QString& settings, const QString& attachments = QString())
{
    bool started = false;
    // Each address gets a message of its own, so the receivers do not see one another, and one
    // that fails does not stop the rest.
    for (const QString& address : to) {
        if (address.trimmed().isEmpty())
            continue;
        const QString params = AlertMailParams(from, address.trimmed(), settings, attachments);
        // The hook has the first say on each message. Failed is final for that address: the
        // message is not passed on to the mail queue, and it does not count as started.
        switch (hooks->takeMail(subject, body, params, idVisit)) {
        case AlertHooks::MailTaken::Queued:
            started = true;
            break;
        case AlertHooks::MailTaken::Failed:
            break;
        case AlertHooks::MailTaken::NotTaken: {
            const qint64 id = SendThreadMail(subject, body, params);
            WriteLogLineFmt(QStringLiteral("SendAlert SendThreadMail result: %d"), { id });
            started = true;
            break;
        }
        }
    }
    return started;
}

} // namespace

QString AlertMailParams(const QString& from, const QString& to, const QString& settings, const QString& attachments)
{
    QString params;
    params = SetRecordValue(QStringLiteral("From"), from, params);
    params = SetRecordValue(QStringLiteral("To"), to, params);
    params = SetRecordValue(QStringLiteral("Host"), settingOf(settings, "SmtpServer"), params);
    params = SetRecordValue(QStringLiteral("Port"), settingOf(settings, "SmtpPort"), params);
    params = SetRecordValue(QStringLiteral("UserID"), settingOf(settings, "SmtpUserID"), params);
    params = SetRecordValue(QStringLiteral("Utf8Encode"), QStringLiteral("1"), params);
    params = SetRecordValue(QStringLiteral("Attachments"), attachments, params);
    // The log line is written before the password is added, which keeps the password out of the
    // log. Anything added to params above this line will be logged.
    WriteLogLine(QStringLiteral("SendAlert SendThreadMail params: ") + params);
    // The encrypted form travels; the mail worker decrypts it when it connects.
    return SetRecordValue(QStringLiteral("Password"), settingOf(settings, "SmtpPassword"), params);
}

namespace {

QStringList tabItems(const QString& list) { return list.split(QLatin1Char('\t'), Qt::SkipEmptyParts); }

// The responsibles' values of one field, each split at ";" (the responsible's
// row travels with ";" as its entry separator, so only the first of several
// addresses survives).
QStringList responsibleValues(const QString& responsibles, const QString& field)
{
    // Collects the values of all responsibles in one flat list. Empty items are dropped, so a
    // responsible without a value for the field adds nothing.
    QStringList out;
    const int n = TabFieldCount(responsibles);
    for (int i = 0; i < n; ++i) {
        const QString row = SemicolonsToTabs(RecordValueAt(i, responsibles));
        out += tabItems(splitAtSemicolons(GetRecordValue(field, row)));
    }
    return out;
}

} // namespace

QString AlertEventName(int kind)
{
    // These names are the keys under which the alert texts and their on/off settings are looked
    // up. An unknown kind gives an empty name, which SendAlert takes as nothing to send.
    switch (kind) {
    case AlertCheckedIn: return QStringLiteral("CheckedIn");
    case AlertAreaRequest: return QStringLiteral("AreaRequest");
    case AlertAreaResponse: return QStringLiteral("AreaResponse");
    case AlertCheckedOut: return QStringLiteral("CheckedOut");
    case AlertRecipientNewVisit: return QStringLiteral("RecipientNewVisit");
    case AlertAlarm: return QStringLiteral("Alarm");
    case AlertNewVisit: return QStringLiteral("NewVisit");
    case AlertVisitorCheckedIn: return QStringLiteral("VisitorCheckedIn");
    case AlertVisitorCheckedOut: return QStringLiteral("VisitorCheckedOut");
    case AlertVisitorAlarm: return QStringLiteral("VisitorAlarm");
    default: return QString();
    }
}

// The kinds in this range write to the visitor, the others to the recipient or the area's
// responsibles. The test goes by number alone, so a new visitor kind must be numbered within it
// and also be named in AlertEventName.
bool IsVisitorAlertKind(int kind) { return kind >= 21 && kind <= 29; }

AlertHooks* InstallAlertHooks(AlertHooks* installed)
{
    // Returns null when the neutral hooks were in place, and null passed in brings them back, so
    // handing the returned value to a second call restores the earlier state. Only the pointer is
    // kept: the caller owns the object and must keep it alive while it is installed.
    AlertHooks* previous = hooks == &neutralHooks ? nullptr : hooks;
    hooks = installed ? installed : &neutralHooks;
    return previous;
}

QString SendAlert(int kind, const Dataset& visit)
{
    QString result;
    WriteLogLine(QStringLiteral("SendAlert"));
    // A suppressed alert or an empty dataset gives an empty result, which a caller can tell from a
    // failed sending, where a channel is reported as 0.
    if (hooks->alertsSuppressed() || visit.isEmpty())
        return result;
    const QString recipient = ReadRecipientRecord(visit.text(QStringLiteral("id_mottag")));
    // PassVer is blanked in the copy that is logged; recipient itself is unchanged.
    WriteLogLine(QStringLiteral("SendAlert mot: ") + SetRecordValue(QStringLiteral("PassVer"), QString(), recipient));
    // The recipient's own e-mail choice is asked only for this kind. Returning here stops the SMS
    // as well.
    if (kind == AlertCheckedIn && !RecipientWantsEmail(recipient))
        return result;
    const QString event = AlertEventName(kind);
    if (event.isEmpty())
        return result;
    // These two flags decide whether to go on at all and which channels the result reports.
    // Whether a message is sent is decided further down by the disabled value that comes with its
    // text.
    const bool emailOn = AlertMessageEnabled(event, QLatin1String(kAlertEmail));
    const bool smsOn = AlertMessageEnabled(event, QLatin1String(kAlertSms));
    const QString visitId = visit.text(QStringLiteral("id_visit"));
    WriteLogLineFmt(QStringLiteral("SendAlert id: %s, Email: %d, SMS: %d"), { visitId, int(emailOn), int(smsOn) });
    if (!emailOn && !smsOn)
        return result;

    const bool visitorKind = IsVisitorAlertKind(kind);
    const QString settings = LoadAlertSettings();
    const QString merge = mergeRecord(kind, visit);
    QString responsibles;
    // Read once and used for both channels. For other kinds it stays empty and is not looked at.
    if (kind == AlertAreaRequest)
        responsibles = GetAreaResponsibles(visit.text(QStringLiteral("AreaID")).toInt(), QString());

    bool emailSent = false, smsSent = false;
    QString subject, body;
    bool disabled = false;
    GetAlertMessage(event, QLatin1String(kAlertEmail), &subject, &disabled, &body);
    WriteLogLineFmt(QStringLiteral("SendAlert Email id: %s, Subject: %s, Disabled: %d"), { visitId, subject, int(disabled) });
    // A message that has neither subject nor body counts as not set up and is not sent.
    if (!disabled && (!subject.isEmpty() || !body.isEmpty())) {
        subject = ExpandTemplate(subject, merge);
        body = ExpandTemplate(body, merge);
        QStringList to;
        if (kind == AlertAreaRequest) {
            to = responsibleValues(responsibles, QStringLiteral("Email"));
        } else if (visitorKind) {
            // The visitor's address comes from the visit column named in the settings. If the
            // setting is empty or the column is missing, the list stays empty and no e-mail is
            // started.
            const QString field = settingOf(settings, "Zozuror.EmailField");
            if (!field.isEmpty() && visit.hasField(field))
                to << visit.text(field);
        } else {
            // The configured field is tried first and the recipient's ordinary email field second.
            // Several addresses separated by semicolons give one message each.
            QString addresses = GetRecordValue(settingOf(settings, "Recipient.EmailField"), recipient);
            if (addresses.isEmpty())
                addresses = GetRecordValue(QStringLiteral("email"), recipient);
            to = tabItems(splitAtSemicolons(addresses));
        }
        WriteLogLine(QStringLiteral("SendAlert Email to: ") + to.join(QLatin1Char('\t')));
        QString from = settingOf(settings, visitorKind ? "Zozuror.EmailFrom" : "Recipient.EmailFrom");
        // The sender may itself be a template. It is expanded before the test for the recipient
        // phrases, so a template that results in one of them works too.
        if (from.contains(QLatin1Char('{')))
            from = ExpandTemplate(from, merge);
        if (isRecipientSender(from))
            from = GetRecordValue(QStringLiteral("email"), recipient);
        WriteLogLine(QStringLiteral("SendAlert Email from: ") + from);
        // The visitor's picture goes along to recipients and responsibles but not in mails to the
        // visitor.
        const QString photo = visitorKind ? QString() : hooks->visitPhotoFile(visit);
        emailSent = sendEach(visitId.toLongLong(), subject, body, from, to, settings, photo);
    }

    // The same variables are filled again for the SMS, so the e-mail must be finished with them by
    // now.
    GetAlertMessage(event, QLatin1String(kAlertSms), &subject, &disabled, &body);
    WriteLogLineFmt(QStringLiteral("SendAlert SMS id: %s, Subject: %s, Disabled: %d"), { visitId, subject, int(disabled) });
    if (!disabled && (!subject.isEmpty() || !body.isEmpty())) {
        subject = ExpandTemplate(subject, merge);
        body = ExpandTemplate(body, merge);
        // Unlike the e-mail address, the number has no fallback field: with no field set, no SMS
        // is sent.
        const QString numberField = settingOf(settings, visitorKind ? "Zozuror.SMSNumberField" : "Recipient.SMSNumberField");
        WriteLogLine(QStringLiteral("SendAlert SMS sSmsNoFld: ") + numberField);
        QStringList numbers;
        if (kind == AlertAreaRequest)
            numbers = responsibleValues(responsibles, numberField);
        else if (visitorKind) {
            if (!numberField.isEmpty() && visit.hasField(numberField))
                numbers << visit.text(numberField);
        } else if (!numberField.isEmpty()) {
            numbers = tabItems(splitAtSemicolons(GetRecordValue(numberField, recipient)));
        }
        WriteLogLine(QStringLiteral("SendAlert SMS to: ") + numbers.join(QLatin1Char('\t')));
        QString domain = settingOf(settings, "SMSProvider").trimmed();
        // Makes the provider setting work with or without a leading "@". A setting that already
        // holds one is left as it is.
        if (!domain.isEmpty() && !domain.contains(QLatin1Char('@')))
            domain.prepend(QLatin1Char('@'));
        QStringList to;
        for (QString n : std::as_const(numbers)) {
            // Spaces and hyphens are removed so that a number written for reading passes the
            // integer test. "12-34 5" becomes "12345" and is sent to "12345@" followed by the
            // domain. Other text is dropped, and without a domain no number is used.
            n.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
            n = n.trimmed();
            if (IsIntegerText(n) && !domain.isEmpty())
                to << n + domain;
        }
        smsSent = sendEach(visitId.toLongLong(), subject, body, settingOf(settings, "SMSFrom"), to, settings);
    }

    // Only alerts to the visitor leave a trace in the visit's notes, and only when at least one
    // channel started a message. The note names the channels that did, with the time.
    if (visitorKind && (emailSent || smsSent)) {
        QString mark = QStringLiteral("Alert visitor: ") + Clock::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
            + QLatin1Char(' ');
        if (emailSent)
            mark += QStringLiteral("Email ");
        if (smsSent)
            mark += QStringLiteral("SMS ");
        WriteVisitNotes(visitId.toInt(), mark, true, QStringLiteral("\r\n\r\n"));
    }
    // A channel that is off has no key in the result, so a missing key and "0" differ: the first
    // was not wanted, the second started no message. E-mail on and sent with SMS off gives just
    // Email=1.
    if (emailOn)
        result = SetRecordValue(QStringLiteral("Email"), emailSent ? QStringLiteral("1") : QStringLiteral("0"), result);
    if (smsOn)
        result = SetRecordValue(QStringLiteral("Sms"), smsSent ? QStringLiteral("1") : QStringLiteral("0"), result);
    return result;
}

// For callers that have no use for the result of each channel.
void NotifyVisitEvent(int kind, const Dataset& visit) { SendAlert(kind, visit); }
