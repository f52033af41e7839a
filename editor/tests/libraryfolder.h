#pragma once
// A program folder for the layout library's tests and benchmark: a layout
// folder holding every kind of layout file, plain and packed with embedded
// pictures, and the templates folder "Sys/LayoutMallar" new layouts start from.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include "foundation/codec.h"
#include "layout/layoutpackage.h"

namespace LibraryFolder {

inline QByteArray pngBytes(QColor colour, QSize size = QSize(40, 30))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The layout text as a file: a package (index, FE, text, pictures) when
// pictures are given or the kind is packed, plain text otherwise.
inline bool writeLayout(const QString& path, const QString& text, const QList<QByteArray>& pictures = {}, bool packed = true)
{
    QByteArray bytes = Cp1252::encode(text);
    if (packed) {
        QByteArray joined;
        QString error;
        if (!JoinLayoutPackage(bytes, pictures, &joined, &error))
            return false;
        bytes = joined;
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QString cardHeader(const QString& back, const QString& sheet, const QString& size = QStringLiteral("wid85,6\thei54"))
{
    QString header = QStringLiteral("typcsz\tver4.20\t") + size;
    if (!sheet.isEmpty())
        header += QStringLiteral("\tmal") + sheet;
    if (!back.isEmpty())
        header += QStringLiteral("\tbak") + back;
    return header + QStringLiteral("\r\n");
}

inline QString cardBody(const QString& title, bool picture, const QString& width = QStringLiteral("85,6"))
{
    QString body = QStringLiteral("typshp\tlft0\ttop0\twid") + width
        + QStringLiteral("\thei14\tbcl16744448\tpcl-1\tknd0\r\n"
                         "typftx\tlft4\ttop3\twid45\thei8\tfnmDejaVu Sans\tfsz5\tfst1\tcol16777215\tdat")
        + title + QStringLiteral("\r\n"
                                 "typdtx\tlft4\ttop24\twid60\thei8\tfnmDejaVu Sans\tfsz4\tfst0\tcol0\tdatFnamn[DB]\r\n");
    if (picture)
        body += QStringLiteral("typfim\tlft62\ttop20\twid20\thei26\tdatlogo.png\r\n");
    return body;
}

// The program folder's layout folder "layout/" and templates folder:
//   standard.vmb   package with a picture; back side "kort", template "A4mall"
//   a.vmb          back side "Kort.VMC" (another case, with its extension)
//   plain.vmb      a front side written as plain text, no companions
//   kort.vmc  A4mall.vmm  lista.vml  etikett.vme   and  notes.txt (no layout)
//   Sys/LayoutMallar/: mall.vmb (back side "mallbak", template "mallsida"),
//   mallbak.vmc, mallsida.vmm, tom.vml
struct Folder {
    QTemporaryDir dir;
    QString program;   // with a trailing "/"
    QString layouts;   // program + "layout/"
    QString templates; // program + "Sys/LayoutMallar/"

    Folder()
    {
        program = dir.path() + u'/';
        layouts = program + QStringLiteral("layout/");
        templates = program + QStringLiteral("Sys/LayoutMallar/");
        QDir().mkpath(layouts);
        QDir().mkpath(templates);
        const QByteArray logo = pngBytes(QColor(200, 30, 30));
        writeLayout(layouts + QStringLiteral("standard.vmb"),
            cardHeader(QStringLiteral("kort"), QStringLiteral("A4mall")) + cardBody(QStringLiteral("Besökare"), true),
            { logo });
        writeLayout(layouts + QStringLiteral("a.vmb"),
            cardHeader(QStringLiteral("Kort.VMC"), QString()) + cardBody(QStringLiteral("Entreprenör"), false));
        writeLayout(layouts + QStringLiteral("plain.vmb"), cardHeader(QString(), QString(), QStringLiteral("wid54\thei85,6"))
                + cardBody(QStringLiteral("Stående"), false, QStringLiteral("54")),
            {}, false);
        writeLayout(layouts + QStringLiteral("kort.vmc"), cardHeader(QString(), QString()) + cardBody(QStringLiteral("Baksida"), false));
        writeLayout(layouts + QStringLiteral("A4mall.vmm"),
            QStringLiteral("typcsz\tver4.20\twid210\thei297\r\ntyppos\tlft10\ttop10\twid85,6\thei54\r\n"));
        writeLayout(layouts + QStringLiteral("lista.vml"), QStringLiteral("typcsz\tver4.20\twid210\thei297\r\n"));
        writeLayout(layouts + QStringLiteral("etikett.vme"),
            QStringLiteral("typcsz\tver4.20\twid210\thei297\tetk2\tetr5\r\n"));
        QFile notes(layouts + QStringLiteral("notes.txt"));
        notes.open(QIODevice::WriteOnly);
        notes.write("not a layout\r\n");

        writeLayout(templates + QStringLiteral("mall.vmb"),
            cardHeader(QStringLiteral("mallbak"), QStringLiteral("mallsida")) + cardBody(QStringLiteral("Mall"), true),
            { pngBytes(QColor(30, 120, 200)) });
        writeLayout(templates + QStringLiteral("mallbak.vmc"), cardHeader(QString(), QString()) + cardBody(QStringLiteral("Mallbaksida"), false));
        writeLayout(templates + QStringLiteral("mallsida.vmm"), QStringLiteral("typcsz\tver4.20\twid210\thei297\r\n"));
        writeLayout(templates + QStringLiteral("tom.vml"), QStringLiteral("typcsz\tver4.20\twid210\thei297\r\n"));
    }

    QByteArray bytesOf(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace LibraryFolder
