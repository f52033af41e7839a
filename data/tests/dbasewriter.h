/*
 * Builds a dBase III table in memory and then writes it out. The field list fixes the record width
 * and the header, one 32-byte descriptor per field, and each row becomes one record of that width.
 * Memo texts collect in a second buffer of 512-byte blocks, and the record keeps only the block
 * number. The memo file is written last, once its block count is known.
 */
#pragma once
// Writes small dBase III tables (and their ".dbt" memo file) for tests, as
// the other edition's installations hold them: fields C, N, D, L and M,
// records padded with blanks, a deleted record marked '*'.
#include "foundation/codec.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace DbaseWriter {

struct Field {
    QString name;
    char type = 'C';
    int length = 20;
    int decimals = 0;
};

struct Row {
    QStringList values; // C text, N digits, D "yyyymmdd", L "T"/"F", M memo text
    bool deleted = false;
};

// Stores v low byte first; b must already reach at + bytes. 353 in 2 bytes becomes 0x61 0x01.
inline void putLe(QByteArray& b, qsizetype at, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Writes path (".dbf") and, when a field is a memo, the ".dbt" beside it.
inline bool write(const QString& path, const QList<Field>& fields, const QList<Row>& rows)
{
    const bool memo = std::any_of(fields.begin(), fields.end(), [](const Field& f) { return f.type == 'M'; });
    // Starts at 1 for the deletion mark before the cells. A C field of 20 and a memo give 1 + 20 +
    // 10 = 31, with a header of 32 + 64 + 1 = 97.
    int recordLength = 1;
    for (const Field& f : fields)
        recordLength += f.type == 'M' ? 10 : f.length;
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    QByteArray header(headerLength, '\0');
    header[0] = char(memo ? 0x83 : 0x03);
    header[1] = char(124), header[2] = 5, header[3] = 1;
    putLe(header, 4, quint32(rows.size()), 4);
    putLe(header, 8, quint32(headerLength), 2);
    putLe(header, 10, quint32(recordLength), 2);
    for (int i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        const qsizetype at = 32 + 32 * i;
        // Ten characters at most, so the name's 11-byte slot keeps a closing zero from the
        // zero-filled header.
        const QByteArray name = f.name.toLatin1().left(10);
        for (int k = 0; k < name.size(); ++k)
            header[at + k] = name[k];
        header[at + 11] = f.type;
        header[at + 16] = char(f.type == 'M' ? 10 : f.length);
        header[at + 17] = char(f.decimals);
    }
    header[headerLength - 1] = '\x0d';

    // Block 0 is the memo file's own header, so the first memo gets number 1.
    QByteArray memos(512, '\0');
    QByteArray body;
    for (const Row& row : rows) {
        QByteArray record(1, row.deleted ? '*' : ' ');
        for (int i = 0; i < fields.size(); ++i) {
            const Field& f = fields[i];
            // A row with fewer values than fields yields blank cells.
            const QString value = row.values.value(i);
            QByteArray cell;
            if (f.type == 'M') {
                if (!value.isEmpty()) {
                    const quint32 block = quint32(memos.size() / 512);
                    QByteArray text = Cp1252::encode(value) + "\x1a\x1a";
                    // Pads to a full block, which keeps the size / 512 above exact: 511 bytes of
                    // text plus 2 end marks take two blocks, 510 plus 2 just one.
                    text.append(QByteArray((512 - text.size() % 512) % 512, '\0'));
                    memos += text;
                    cell = QByteArray::number(block).rightJustified(10, ' ');
                } else {
                    cell = QByteArray(10, ' ');
                }
            } else if (f.type == 'N') {
                // Too long a value is cut to the field length; a wider cell would shift every
                // later cell and record.
                cell = value.toLatin1().rightJustified(f.length, ' ', true);
            } else {
                cell = Cp1252::encode(value).leftJustified(f.length, ' ', true);
            }
            record += cell;
        }
        body += record;
    }
    QFile dbf(path);
    if (!dbf.open(QIODevice::WriteOnly) || dbf.write(header + body + "\x1a") < 0)
        return false;
    if (!memo)
        return true;
    // The memo header holds the next free block, known only now.
    putLe(memos, 0, quint32(memos.size() / 512), 4);
    QString dbtPath = path;
    // Swaps the last four characters, so path must end in a dot and three letters.
    dbtPath.replace(dbtPath.size() - 4, 4, QStringLiteral(".dbt"));
    QFile dbt(dbtPath);
    return dbt.open(QIODevice::WriteOnly) && dbt.write(memos) == memos.size();
}

} // namespace DbaseWriter
