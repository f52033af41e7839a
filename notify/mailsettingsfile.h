#pragma once
// "MailSettings.cfg" in the program folder: the older home of the e-mail
// settings (message templates for the standard, check-in and two area
// messages, the mail method and the SMTP server), lines of name=value with
// multi-line bodies flattened (each line break as the byte FF).
//
// The file is kept as the lines it was read with: a value is changed in its
// line, a new key is appended, a key whose value becomes empty loses its
// line, and every other line and the line ends stay as they were. So a read
// and a save without changes give the same bytes. Passwords ("Password",
// "SmtpPassword") are written in the encrypted setting form.
#include <QString>
#include <QStringList>

class MailSettingsFile {
public:
    bool load(const QString& path, QString* error = nullptr);
    bool save(const QString& path, QString* error = nullptr) const;

    bool isEmpty() const { return lines_.isEmpty(); }
    QString value(const QString& key) const;
    bool hasKey(const QString& key) const;
    void setValue(const QString& key, const QString& value);

private:
    int indexOf(const QString& key) const;
    QStringList lines_;
    QString lineEnd_ = QStringLiteral("\r\n");
    bool finalLineEnd_ = true;
};

QString MailSettingsPath();

// The message kinds of ReadMailSettings.
enum class MailMessageKind { Standard = 0, CheckedIn = 1, AreaRequest = 2, AreaResponse = 3 };

// The file as a record: "From", "Profile", "Password", the kind's "Subject"
// and "Body" (bodies stay flattened; the area kinds take their built-in texts
// when absent), "MailMethod", "SmtpFromName", "SmtpFromEmail", "SmtpServer",
// "SmtpPort", "SmtpUserID", "SmtpPassword" and "Thread". Empty when the file
// does not exist.
QString ReadMailSettings(MailMessageKind kind);

// The built-in area texts the file reads as when it lacks them.
QString DefaultAreaSubject();
QString DefaultAreaBody();
QString DefaultAreaResponseSubject();
QString DefaultAreaResponseBody(); // flattened: FF between the two lines
