/*
 * Builds multipart/form-data bodies as raw bytes and picks a content type from a file name's
 * extension. BuildFormBody draws boundaries until it has one that no part contains, then writes
 * the parts in list order, a delimiter, headers, a blank line and the value each, and ends with
 * the closing delimiter. Names pass through quotedParameter and content types through headerValue
 * on the way; values go out byte for byte.
 */
#include "multipart.h"

#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QString>

namespace HttpInternal {

namespace {

    // Names in Content-Disposition are quoted strings: a quote or a line break
    // in them would end the parameter or the header, so they go percent-encoded
    // as browsers send them.
    QByteArray quotedParameter(const QByteArray& text)
    {
        QByteArray out;
        out.reserve(text.size() + 2);
        out += '"';
        for (const char c : text) {
            if (c == '"')
                out += "%22";
            else if (c == '\r')
                out += "%0D";
            else if (c == '\n')
                out += "%0A";
            else
                out += c;
        }
        out += '"';
        return out;
    }

    // Drops control bytes, CR and LF among them, so a content type cannot leave its header line.
    // The cast to unsigned keeps bytes from 0x80 up, which a signed char would rank below 0x20.
    QByteArray headerValue(const QByteArray& text)
    {
        QByteArray out;
        for (const char c : text) {
            if (uchar(c) >= 0x20 && c != 0x7F)
                out += c;
        }
        return out.trimmed();
    }

    QByteArray randomBoundary()
    {
        static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        QByteArray boundary("--------zz");
        // sizeof counts the terminating NUL, hence the minus one; bounded() excludes its limit, so
        // the index runs from 0 to 61.
        for (int i = 0; i < 24; ++i)
            boundary += alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))];
        return boundary;
    }

} // namespace

FormBody BuildFormBody(const QList<FormPart>& parts)
{
    FormBody body;
    bool clash = true;
    while (clash) {
        body.boundary = randomBoundary();
        clash = false;
        for (const FormPart& part : parts)
            clash = clash || part.value.contains(body.boundary) || part.name.contains(body.boundary)
                || part.fileName.contains(body.boundary);
    }
    QByteArray& out = body.bytes;
    for (const FormPart& part : parts) {
        out += "--" + body.boundary + "\r\n";
        out += "Content-Disposition: form-data; name=" + quotedParameter(part.name);
        if (part.filePart && !part.fileName.isEmpty())
            out += "; filename=" + quotedParameter(part.fileName);
        out += "\r\n";
        if (part.filePart)
            out += "Content-Type: " + headerValue(part.contentType) + "\r\n";
        out += "\r\n";
        out += part.value;
        out += "\r\n";
    }
    // With no parts this closing line is the whole body.
    out += "--" + body.boundary + "--\r\n";
    return body;
}

QByteArray ContentTypeForFileName(const QString& fileName)
{
    const QString suffix = fileName.section(QLatin1Char('.'), -1).toLower();
    // The peers were built against the type the Windows registry gives .xml.
    if (fileName.contains(QLatin1Char('.')) && suffix == QLatin1String("xml"))
        return "text/xml";
    const QMimeDatabase db;
    // MatchExtension goes by the name alone, so the file need not exist.
    const QMimeType type = db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return "application/octet-stream";
    return type.name().toLatin1();
}

} // namespace HttpInternal
