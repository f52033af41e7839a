/*
 * Generates the first interface layout from a list of field names: text lines are built, encoded
 * as Windows-1252, wrapped as a package without pictures and saved. FieldNumberText ties the parts
 * together, since the layout and the editor's field list must name a field by the same number.
 */
#include "records/interfacelayout.h"

#include "data/notes.h"
#include "foundation/codec.h"
#include "foundation/records.h"
#include "layout/layoutline.h"
#include "layout/layoutpackage.h"
#include "layout/layoutunits.h"
#include "records/fieldnumbers.h"

#include <QSaveFile>

QString FieldNumberText(const QString& field)
{
    const int number = EntryFieldNumber(field);
    return number < 0 ? QString() : QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString InterfaceLayoutText(const QStringList& fields)
{
    auto mm = [](double value) { return Length::fromMm(value).text(); };
    LayoutLine header;
    header.append(QStringLiteral("typ"), QStringLiteral("csz"));
    header.append(QStringLiteral("wid"), mm(62));
    // Counted in quarter millimetres: three fields give (120 + 4) / 4 = 31 mm. The tops below are
    // 1, 11 and 21 mm, so the height always ends 10 mm under the last top.
    header.append(QStringLiteral("hei"), mm((fields.size() * 40 + 4) / 4.0));
    // The writer's habit of a TAB after the last entry is not this file's.
    header.setEndsWithTab(false);
    QString text = header.text() + QStringLiteral("\r\n");
    for (int i = 0; i < fields.size(); ++i) {
        LayoutLine line;
        line.append(QStringLiteral("typ"), QStringLiteral("dfl"));
        line.append(QStringLiteral("lft"), mm(1));
        line.append(QStringLiteral("top"), mm((i * 40 + 4) / 4.0));
        line.append(QStringLiteral("wid"), mm(55));
        line.append(QStringLiteral("lon"), QStringLiteral("1"));
        line.append(QStringLiteral("dat"), FieldNumberText(fields[i]));
        text += line.text() + QStringLiteral("\r\n");
    }
    return text;
}

QByteArray InterfaceLayoutBytes(const QStringList& fields)
{
    QByteArray bytes;
    QString error;
    // Without pictures the index always fits.
    JoinLayoutPackage(Cp1252::encode(InterfaceLayoutText(fields)), {}, &bytes, &error);
    return bytes;
}

bool WriteInterfaceLayout(const QString& fileName, const QStringList& fields, QString* error)
{
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // before that leaves an earlier layout as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(InterfaceLayoutBytes(fields)) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("Kan inte skriva filen %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

QString InterfaceLayoutFieldListOf(const QString& personFields)
{
    QStringList lines;
    const int count = TabFieldCount(personFields);
    // The record is turned round: "enamn=Efternamn" becomes "Efternamn=04". A field without a
    // number keeps its line, with nothing after the equals sign.
    for (int i = 0; i < count; ++i)
        lines << RecordValueAt(i, personFields) + QLatin1Char('=') + FieldNumberText(RecordKeyAt(i, personFields));
    return lines.join(QStringLiteral("\r\n"));
}

QString InterfaceLayoutFieldList() { return InterfaceLayoutFieldListOf(PersonIdentityFields(true)); }
