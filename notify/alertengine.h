#pragma once
// Turns one visit event into messages: for an alert kind and the visit row
// it concerns, the event's e-mail and SMS messages (alertsettings.h) are
// filled from the visit and handed to the background mail (mailqueue.h), one
// per address or number. SMS travel as e-mail to the e-mail-to-SMS gateway
// (the number followed by the gateway's domain). Recipients are the visit's
// recipient, the visitor, or the responsible persons of the visit's area.
//
// The desk calls NotifyVisitEvent after registration, check-in and check-out
// and SendAlert from its two "Avisera" labels. What the engine needs of the
// desk comes through AlertHooks, which the desk installs.
// User-interface thread only; the sending runs on the mail workers.
#include <QString>

class Dataset;

enum AlertKind : int {
    AlertCheckedIn = 1,
    AlertAreaRequest = 2,
    AlertAreaResponse = 3,
    AlertCheckedOut = 4,
    AlertRecipientNewVisit = 5,
    AlertAlarm = 9,
    AlertNewVisit = 21,
    AlertVisitorCheckedIn = 22,
    AlertVisitorCheckedOut = 23,
    AlertVisitorAlarm = 29,
};

// The event name of a kind ("CheckedIn" ...); empty for an unknown kind.
QString AlertEventName(int kind);
bool IsVisitorAlertKind(int kind);

class AlertHooks {
public:
    virtual ~AlertHooks() = default;
    // The visit's merge fields: lines of a name, TAB and value, CR LF between
    // lines (the main window's VisitMergeFields).
    virtual QString visitMergeFields(const Dataset& visit)
    {
        Q_UNUSED(visit)
        return QString();
    }
    // "Checka in utan att avisera mottagare" is going on.
    virtual bool alertsSuppressed() { return false; }
    // The visitor's photo file, attached to the recipient's e-mails; empty
    // for none. The default is the person's picture in the image folder.
    virtual QString visitPhotoFile(const Dataset& visit);
    // Where a message goes instead of the background mail (mailqueue.h):
    // Queued when the hooks took it (a mail follow-up of the visit, written
    // with the visit event), Failed when they should have and could not;
    // NotTaken sends it through the background mail.
    enum class MailTaken { NotTaken, Queued, Failed };
    virtual MailTaken takeMail(const QString& subject, const QString& body, const QString& params, qint64 idVisit)
    {
        Q_UNUSED(subject)
        Q_UNUSED(body)
        Q_UNUSED(params)
        Q_UNUSED(idVisit)
        return MailTaken::NotTaken;
    }
    // The refusal text of the area approval for the row.
    virtual QString areaRefusalReason(const Dataset& visit)
    {
        Q_UNUSED(visit)
        return QString();
    }
};
// Not owned; nullptr restores the neutral default. Returns the previous one.
AlertHooks* InstallAlertHooks(AlertHooks* hooks);

// The visit dataset stands on the row. Result: "Email=1|0" when the e-mail
// message is enabled and "Sms=1|0" when the SMS message is, 1 when a message
// of that channel was started; empty when nothing was enabled or sent.
QString SendAlert(int kind, const Dataset& visit);
void NotifyVisitEvent(int kind, const Dataset& visit);

// The mail parameters record of one message over the alert settings' server
// (record "Alert.Settings"); the password stays in its encrypted form.
QString AlertMailParams(const QString& from, const QString& to, const QString& settings, const QString& attachments);
