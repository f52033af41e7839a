// The dBase reader (visit and recipient import files) on untrusted bytes.
// The first byte tells whether a memo file comes with the table (bit 0) and
// whether it is a FoxPro ".fpt" (bit 1); with a memo file the next two bytes
// are the table's length, the table follows and the memo file is the rest.
#include "data/dbasetable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

bool put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/zz-fuzz-dbase-XXXXXX"));
    if (size == 0 || !folder.isValid())
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const bool withMemo = (data[0] & 1) != 0;
    QByteArray table = input;
    QByteArray memo;
    if (withMemo) {
        if (input.size() < 2)
            return 0;
        const qsizetype length = qMin<qsizetype>((uchar(input[0]) << 8) | uchar(input[1]), input.size() - 2);
        table = input.mid(2, length);
        memo = input.mid(2 + length);
    }
    const QString path = folder.filePath(QStringLiteral("t.dbf"));
    QFile::remove(folder.filePath(QStringLiteral("t.dbt")));
    QFile::remove(folder.filePath(QStringLiteral("t.fpt")));
    if (!put(path, table))
        return 0;
    if (withMemo && !put(folder.filePath((data[0] & 2) ? QStringLiteral("t.fpt") : QStringLiteral("t.dbt")), memo))
        return 0;
    DelimitedTable rows;
    QString error;
    ReadDbaseImportTable(path, QString(), rows, &error);
    return 0;
}
