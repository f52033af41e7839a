/*
 * Turns address lists, texts and files into the bytes of one e-mail. Address text is first parsed
 * into entries, which then serve both the envelope list and the headers. BuildMailMessage writes
 * the headers, encodes the body and wraps both in a multipart message only when at least one
 * attachment could be read. Nothing is kept between calls, and the date is passed in by the
 * caller.
 */
#include "notify/mailmessage.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// Each CR, LF or TAB becomes one blank, so the length stays the same and a CR LF pair leaves two
// blanks.
QString withoutLineBreaks(QString text)
{
    for (QChar& c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    }
    return text;
}

// Control characters count as not plain, so a text holding one is encoded rather than sent raw. An
// empty text is plain.
bool isPlainAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

QByteArray addressHeader(const MailAddress& a)
{
    const QByteArray address = withoutLineBreaks(a.address).trimmed().toUtf8();
    const QString name = withoutLineBreaks(a.name).trimmed();
    if (name.isEmpty())
        return address;
    QByteArray shown;
    if (isPlainAscii(name)) {
        QString quoted = name;
        // Backslashes are doubled first; the other way round, the ones put before quotes would be
        // doubled too.
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        shown = '"' + quoted.toLatin1() + '"';
    } else {
        shown = EncodeHeaderText(name);
    }
    return shown + " <" + address + '>';
}

QByteArray addressListHeader(const QList<MailAddress>& list)
{
    QByteArrayList parts;
    for (const MailAddress& a : list)
        parts << addressHeader(a);
    // The break after the comma is followed by a blank, which makes the next address a
    // continuation of the same header.
    return parts.join(",\r\n ");
}

// Two 64-bit numbers in base 36, at most 26 letters and digits, so the token fits a boundary or a
// message id without quoting.
QByteArray randomToken()
{
    return QByteArray::number(QRandomGenerator::global()->generate64(), 36)
        + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// Reads the whole file into memory. A file that cannot be opened gives an empty result, which
// BuildMailMessage leaves out; an empty file still gives a part with headers.
QByteArray attachmentPart(const QString& path, const QByteArray& boundary)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray data = f.readAll();
    const QString fileName = withoutLineBreaks(QFileInfo(path).fileName());
    const QByteArray type = QMimeDatabase().mimeTypeForFile(path).name().toLatin1();
    QByteArray nameParam;
    if (isPlainAscii(fileName) && !fileName.contains(QLatin1Char('"')))
        nameParam = "filename=\"" + fileName.toLatin1() + '"';
    else
        nameParam = "filename*=UTF-8''" + fileName.toUtf8().toPercentEncoding();
    QByteArray part = "--" + boundary + "\r\n";
    part += "Content-Type: " + (type.isEmpty() ? QByteArray("application/octet-stream") : type) + "\r\n";
    part += "Content-Transfer-Encoding: base64\r\n";
    part += "Content-Disposition: attachment; " + nameParam + "\r\n\r\n";
    part += Base64Lines(data);
    return part;
}

} // namespace

QList<MailAddress> ParseAddressList(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[;,\\t]"));
    QList<MailAddress> out;
    for (const QString& raw : text.split(separators, Qt::SkipEmptyParts)) {
        const QString entry = raw.trimmed();
        MailAddress a;
        // The last "<" and ">" are taken, so a display name may itself contain such a character.
        const qsizetype open = entry.lastIndexOf(QLatin1Char('<'));
        const qsizetype close = entry.lastIndexOf(QLatin1Char('>'));
        if (open >= 0 && close > open) {
            a.address = entry.mid(open + 1, close - open - 1).trimmed();
            a.name = entry.left(open).trimmed();
            if (a.name.size() >= 2 && a.name.startsWith(QLatin1Char('"')) && a.name.endsWith(QLatin1Char('"')))
                a.name = a.name.mid(1, a.name.size() - 2);
        } else {
            a.address = entry;
        }
        if (a.address.contains(QLatin1Char('@')) && !a.address.contains(QLatin1Char(' ')))
            out << a;
    }
    return out;
}

QStringList EnvelopeRecipients(const MailContent& content)
{
    QStringList out;
    for (const auto* list : { &content.to, &content.cc, &content.bcc }) {
        for (const MailAddress& a : *list)
            out << a.address.trimmed();
    }
    return out;
}

QByteArray EncodeHeaderText(const QString& text)
{
    const QString clean = withoutLineBreaks(text);
    if (isPlainAscii(clean))
        return clean.toLatin1();
    // Encoded words stay below 76 characters and never split a character.
    QByteArrayList words;
    QByteArray chunk;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        QString one(clean.at(i));
        // Both halves of a surrogate pair are taken together, since neither half is valid UTF-8
        // alone.
        if (clean.at(i).isHighSurrogate() && i + 1 < clean.size())
            one += clean.at(++i);
        const QByteArray bytes = one.toUtf8();
        // The left side is the base64 length with the next character added. 33 bytes give 44 and
        // still fit, 34 give 48 and start a new word; with the 12 characters around it a word is
        // at most 56 long.
        if ((chunk.size() + bytes.size() + 2) / 3 * 4 > 45) {
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
    // Readers drop the white space between adjacent encoded words, so the fold adds no blank to
    // the text.
    return words.join("\r\n ");
}

QByteArray Base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    return out;
}

QByteArray BuildMailMessage(const MailContent& content, const QByteArray& date)
{
    const QByteArray domain = content.from.address.section(QLatin1Char('@'), 1).toUtf8();
    const QByteArray id = content.messageId.isEmpty()
        ? randomToken() + '@' + (domain.isEmpty() ? QByteArray("localhost") : domain)
        : withoutLineBreaks(content.messageId).toUtf8();
    QByteArray head;
    head += "Date: " + date + "\r\n";
    head += "From: " + addressHeader(content.from) + "\r\n";
    if (!content.to.isEmpty())
        head += "To: " + addressListHeader(content.to) + "\r\n";
    if (!content.cc.isEmpty())
        head += "Cc: " + addressListHeader(content.cc) + "\r\n";
    head += "Subject: " + EncodeHeaderText(content.subject) + "\r\n";
    head += "Message-ID: <" + id + ">\r\n";
    head += "MIME-Version: 1.0\r\n";

    // Parameters are cut off so that the charset added below is the only one: "text/html;
    // charset=iso-8859-1" becomes "text/html".
    QString type = withoutLineBreaks(content.contentType).section(QLatin1Char(';'), 0, 0).trimmed();
    if (type.isEmpty() || !type.contains(QLatin1Char('/')))
        type = QStringLiteral("text/plain");
    QByteArray text = "Content-Type: " + type.toLatin1() + "; charset=UTF-8\r\n";
    text += "Content-Transfer-Encoding: base64\r\n\r\n";
    QString body = content.body;
    // Going through LF first keeps an existing CR LF from turning into CR CR LF.
    body.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    text += Base64Lines(body.toUtf8());

    QByteArrayList parts;
    // Base64 has neither "-" nor "_", so no encoded line can be mistaken for the boundary.
    const QByteArray boundary = "=_part_" + randomToken();
    for (const QString& path : content.attachments) {
        const QByteArray part = attachmentPart(path, boundary);
        if (!part.isEmpty())
            parts << part;
    }
    if (parts.isEmpty())
        return head + text;
    QByteArray out = head + "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "This is a message in MIME format.\r\n";
    // The same text block is the whole message without attachments and the first part with them.
    // Each part's base64 ends in CR LF, which puts the next boundary on a line of its own.
    out += "--" + boundary + "\r\n" + text;
    for (const QByteArray& part : parts)
        out += part;
    out += "--" + boundary + "--\r\n";
    return out;
}
