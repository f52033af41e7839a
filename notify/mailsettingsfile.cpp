/*
 * Reads and edits a settings file as a list of raw lines and builds a record from it for one kind
 * of message. load splits the decoded text and remembers its line end and whether the last line
 * had one; save joins the lines the same way. value, hasKey and setValue find their line through
 * indexOf, so they agree on what counts as a key. ReadMailSettings loads the file anew and keeps
 * nothing between calls.
 */
#include "notify/mailsettingsfile.h"

#include "foundation/codec.h"
#include "foundation/paths.h"
#include "foundation/records.h"

#include <QFile>
#include <QSaveFile>

// The first line whose text before "=" matches counts, in any case but without trimming: "from=x"
// is found as "From", "From =x" is not. A line without "=" or starting with it has no key, yet
// stays in the list for save.
int MailSettingsFile::indexOf(const QString& key) const
{
    for (int i = 0; i < lines_.size(); ++i) {
        const qsizetype eq = lines_.at(i).indexOf(QLatin1Char('='));
        if (eq > 0 && lines_.at(i).left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A missing file is no error: the object is then empty and ready for setValue and save. The lines
// are cleared first, so after a failed open nothing of an earlier file is left.
bool MailSettingsFile::load(const QString& path, QString* error)
{
    lines_.clear();
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QString text = Cp1252::decode(f.readAll());
    // One CRLF makes CRLF the separator, as does a text without line breaks. In a mixed file a
    // lone LF therefore stays inside its line and is written back unchanged.
    lineEnd_ = text.contains(QLatin1String("\r\n")) || !text.contains(QLatin1Char('\n')) ? QStringLiteral("\r\n")
                                                                                           : QStringLiteral("\n");
    finalLineEnd_ = text.isEmpty() || text.endsWith(lineEnd_);
    if (!text.isEmpty()) {
        lines_ = text.split(lineEnd_);
        // A text that ends in a line end splits into one empty item too many: "a=1" with its line
        // end gives "a=1" and "". Kept, it would make save write an extra empty line.
        if (finalLineEnd_)
            lines_.removeLast();
    }
    return true;
}

bool MailSettingsFile::save(const QString& path, QString* error) const
{
    QString text = lines_.join(lineEnd_);
    if (finalLineEnd_ && !lines_.isEmpty())
        text += lineEnd_;
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failure on the
    // way leaves the old settings in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(Cp1252::encode(text)) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

QString MailSettingsFile::value(const QString& key) const
{
    const int i = indexOf(key);
    return i < 0 ? QString() : lines_.at(i).mid(lines_.at(i).indexOf(QLatin1Char('=')) + 1);
}

bool MailSettingsFile::hasKey(const QString& key) const { return indexOf(key) >= 0; }

void MailSettingsFile::setValue(const QString& key, const QString& value)
{
    const int i = indexOf(key);
    QString clean = value;
    // CRLF goes first: if LF were replaced before it, the CR would stay behind in the value.
    clean.replace(QLatin1String("\r\n"), QString(QChar(0xFF))).replace(QLatin1Char('\n'), QChar(0xFF));
    if (clean.isEmpty()) {
        if (i >= 0)
            lines_.removeAt(i);
        return;
    }
    const QString line = key + QLatin1Char('=') + clean;
    // The name stays as the file spells it; the text after "=" is replaced.
    if (i >= 0)
        lines_[i] = lines_.at(i).left(lines_.at(i).indexOf(QLatin1Char('='))) + QLatin1Char('=') + clean;
    else
        lines_ << line;
}

QString MailSettingsPath() { return AppFolder() + QStringLiteral("MailSettings.cfg"); }

QString DefaultAreaSubject() { return QStringLiteral("Du har besök som behöver godkännas."); }
QString DefaultAreaBody() { return QStringLiteral("Besökare från {Foretag[DB]} behöver godkännas."); }
QString DefaultAreaResponseSubject() { return QStringLiteral("Svar från områdesansvarig"); }
QString DefaultAreaResponseBody()
{
    return QStringLiteral("Besök av {fnamn} {enamn} från {Foretag} {giltfrom} i område {areaname} {arearesponse}")
        + QChar(0xFF) + QStringLiteral("{arearesponsemessage}");
}

QString ReadMailSettings(MailMessageKind kind)
{
    MailSettingsFile file;
    if (!QFile::exists(MailSettingsPath()) || !file.load(MailSettingsPath()))
        return QString();
    // Asks for the line, not for its text: "AreaSubject=" in the file gives an empty subject, and
    // the built-in one is used when there is no such line.
    auto valueOr = [&file](const char* key, const QString& fallback) {
        return file.hasKey(QLatin1String(key)) ? file.value(QLatin1String(key)) : fallback;
    };
    QString r;
    // Absent keys read as empty, and passwords go into the record as the file holds them; nothing
    // is decrypted here.
    for (const char* key : { "From", "Profile", "Password" })
        r = SetRecordValue(QLatin1String(key), file.value(QLatin1String(key)), r);
    QString subject, body;
    switch (kind) {
    case MailMessageKind::Standard:
        subject = file.value(QStringLiteral("StandardSubject"));
        body = file.value(QStringLiteral("StandardBody"));
        break;
    case MailMessageKind::CheckedIn:
        subject = file.value(QStringLiteral("CheckedInSubject"));
        body = file.value(QStringLiteral("CheckedInBody"));
        break;
    case MailMessageKind::AreaRequest:
        subject = valueOr("AreaSubject", DefaultAreaSubject());
        body = valueOr("AreaBody", DefaultAreaBody());
        break;
    case MailMessageKind::AreaResponse:
        subject = valueOr("AreaResponseSubject", DefaultAreaResponseSubject());
        body = valueOr("AreaResponseBody", DefaultAreaResponseBody());
        break;
    }
    r = SetRecordValue(QStringLiteral("Subject"), subject, r);
    r = SetRecordValue(QStringLiteral("Body"), body, r);
    for (const char* key : { "MailMethod", "SmtpFromName", "SmtpFromEmail", "SmtpServer", "SmtpPort", "SmtpUserID",
                             "SmtpPassword", "Thread" })
        r = SetRecordValue(QLatin1String(key), file.value(QLatin1String(key)), r);
    return r;
}
