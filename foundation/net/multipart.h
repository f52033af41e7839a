#pragma once
// multipart/form-data bodies. Internal to the HTTP layer.
#include <QByteArray>
#include <QList>

namespace HttpInternal {

struct FormPart {
    QByteArray name;
    QByteArray value;
    // A file-like part carries a file name (may be empty) and a content type.
    bool filePart = false;
    QByteArray fileName;
    QByteArray contentType;
};

struct FormBody {
    QByteArray boundary;
    QByteArray bytes;
    QByteArray contentType() const { return "multipart/form-data; boundary=" + boundary; }
};

// A fresh random boundary that occurs in none of the parts.
FormBody BuildFormBody(const QList<FormPart>& parts);

// The content type that belongs to a file name's extension;
// "application/octet-stream" when none does.
QByteArray ContentTypeForFileName(const QString& fileName);

} // namespace HttpInternal
