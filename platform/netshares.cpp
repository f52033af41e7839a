/*
 * Turns an absolute path into the UNC form of the SMB share it lies on, by looking it up in a
 * mount table. UniversalName reads the process's own table and hands the text to UniversalNameIn,
 * which decodes the fields, picks the deepest matching mount and swaps the mount point for the
 * share.
 */
#include "platform/netshares.h"

#include <QFile>
#include <QStringList>

namespace {

// The mount table writes blanks, tabs, newlines and backslashes as \ooo.
QString unescapeMountField(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // \040 is octal 40, code 32, a blank. A backslash without an octal number in the three
        // characters after it is copied as it stands.
        if (field[i] == u'\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += QChar(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool isSmb(const QString& type)
{
    return type == QLatin1String("cifs") || type == QLatin1String("smb3") || type == QLatin1String("smbfs");
}

} // namespace

namespace Platform {

QString UniversalNameIn(const QString& path, const QString& mountTable)
{
    if (!path.startsWith(u'/'))
        return {};
    QString bestPoint;
    QString bestSource;
    const QStringList lines = mountTable.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        if (fields.size() < 3 || !isSmb(fields[2]))
            continue;
        const QString source = unescapeMountField(fields[0]);
        QString point = unescapeMountField(fields[1]);
        if (!source.startsWith(QLatin1String("//")))
            continue;
        // The closing slash keeps /mnt/a from matching /mnt/ab; the path /mnt/a itself is then
        // caught by the second test below.
        if (!point.endsWith(u'/'))
            point += u'/';
        const bool below = path.startsWith(point) || path + u'/' == point;
        if (below && point.size() > bestPoint.size()) {
            bestPoint = point;
            bestSource = source;
        }
    }
    if (bestPoint.isEmpty())
        return {};
    QString share = bestSource;
    while (share.endsWith(u'/'))
        share.chop(1);
    // With //srv/s on /mnt/s, the path /mnt/s/a.txt leaves a.txt and gives \\srv\s\a.txt. The path
    // /mnt/s is one shorter than the stored point, so qMin keeps the start inside it.
    QString rest = path.mid(qMin(path.size(), bestPoint.size()));
    QString result = share + (rest.isEmpty() ? QString() : u'/' + rest);
    result.replace(u'/', u'\\');
    return result;
}

QString UniversalName(const QString& path)
{
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    return UniversalNameIn(path, QString::fromLocal8Bit(table.readAll()));
}

} // namespace Platform
