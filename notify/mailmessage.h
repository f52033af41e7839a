#pragma once
// One outgoing e-mail as the SMTP transports send it: the envelope (sender
// and every recipient) and the RFC 5322 text with its MIME parts.
//
// Texts travel as UTF-8 and say so: the body part declares charset=UTF-8 and
// is base64-encoded, non-ASCII subjects and display names are RFC 2047
// encoded words, attachment names RFC 2231 parameters. Header values lose CR
// and LF, so no value can add a header line. Pure functions, any thread.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct MailAddress {
    QString name;    // display name, may be empty
    QString address; // local@domain
};

// "a@b; Åsa Ek <c@d>, e@f" (";", "," or TAB between entries) -> addresses.
// Entries without "@" are dropped.
QList<MailAddress> ParseAddressList(const QString& text);

struct MailContent {
    MailAddress from;
    QList<MailAddress> to;
    QList<MailAddress> cc;
    QList<MailAddress> bcc; // envelope only, never a header
    QString subject;
    QString body;
    QString contentType = QStringLiteral("text/plain"); // a charset is always UTF-8
    QStringList attachments;                            // existing files only
    QString messageId;                                  // without <>; made when empty
};

// The envelope recipients: To, CC and BCC in that order.
QStringList EnvelopeRecipients(const MailContent& content);
// The message text with CR LF line ends. "date" is the Date header's value.
QByteArray BuildMailMessage(const MailContent& content, const QByteArray& date);
// RFC 2047 B-encoded word(s) for a header text that is not plain ASCII.
QByteArray EncodeHeaderText(const QString& text);
// Base64 in lines of 76 characters, each ended by CR LF.
QByteArray Base64Lines(const QByteArray& data);
