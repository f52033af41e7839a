/*
 * Turns a dBase file's bytes into field definitions and rows of QVariant. ReadDbaseImportTable
 * reads the whole file, checks the header against the file's size, builds a Column per descriptor
 * and then cuts every record by those offsets; the slices are only inside the file because the
 * checks come first. fieldTypeOf and valueOf both work from the Column, so a field's declared type
 * and its values must be decided by the same tests. One MemoFile is shared by all rows of a read
 * and opens its file at the first nonzero memo pointer. ReadDbaseTable passes the same result on
 * to a Dataset.
 */
#include "dbasetable.h"

#include "dataset.h"

#include "foundation/codec.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Both byte orders occur: table headers and dBase IV memo blocks are little-endian, FoxPro memo
// blocks big-endian. The bytes 02 01 00 00 give 258 here, 00 00 01 02 give 258 in be32. Callers
// make sure that four bytes exist at the position. The quint8 casts keep bytes above 0x7F from
// being sign-extended.
quint32 le32(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}
quint16 le16(const QByteArray& b, qsizetype at) { return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8); }
quint32 be32(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8
        | quint32(quint8(b[at + 3]));
}

struct Column {
    QString name;
    char type = 'C';
    int offset = 0; // in the record, after the deletion flag
    int length = 0;
    int decimals = 0;
};

// The memo file beside a table, read on the first memo asked for.
class MemoFile {
public:
    explicit MemoFile(const QString& tableFile) : tableFile_(tableFile) { }

    // The block number counts from the start of the memo file, header included: block 3 of 512
    // bytes begins at byte 1536. Block 0 is the header itself, so it stands for no memo.
    QString text(quint32 block)
    {
        if (block == 0 || !load())
            return QString();
        const qint64 at = qint64(block) * blockSize_;
        // A pointer past the end of the memo file gives an empty text instead of a read outside
        // the buffer.
        if (at >= bytes_.size())
            return QString();
        QByteArray data;
        if (fox_) {
            if (at + 8 > bytes_.size())
                return QString();
            const quint32 length = be32(bytes_, at + 4);
            // The stored length is cut to what the file still holds, so a wrong length shortens
            // the text at the end of the file.
            data = bytes_.mid(at + 8, qMin<qint64>(length, bytes_.size() - at - 8));
        } else if (quint8(bytes_[at]) == 0xFF && quint8(bytes_[at + 1]) == 0xFF && at + 8 <= bytes_.size()) {
            // dBase IV: the block's length counts its 8-byte head.
            const quint32 length = le32(bytes_, at + 4);
            // A stored length of 20 means 12 bytes of text. A length of 8 or less has no text, and
            // subtracting from it could wrap around, as it is unsigned.
            data = length > 8 ? bytes_.mid(at + 8, qMin<qint64>(length - 8, bytes_.size() - at - 8)) : QByteArray();
        } else {
            // With no end mark the text runs to the end of the file, which is what -1 means to
            // mid().
            const qsizetype end = bytes_.indexOf('\x1a', at);
            data = bytes_.mid(at, end < 0 ? -1 : end - at);
        }
        return Cp1252::decode(data);
    }

private:
    bool load()
    {
        if (loaded_)
            return !bytes_.isEmpty();
        // Set before the file is tried, so a missing or short memo file is looked for once and not
        // again for each memo. Later calls tell the outcome from bytes_ being empty or not.
        loaded_ = true;
        const QFileInfo info(tableFile_);
        const QString base = info.dir().filePath(info.completeBaseName());
        // File names can be case-sensitive, so several spellings are tried. The first that opens
        // is used, and its extension alone decides which block format text() reads.
        for (const char* ext : { ".dbt", ".DBT", ".fpt", ".FPT", ".Dbt", ".Fpt" }) {
            QFile f(base + QLatin1String(ext));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            bytes_ = f.readAll();
            fox_ = QByteArray(ext).toLower() == ".fpt";
            break;
        }
        // Also the way out when no file opened, as bytes_ is then empty. The header reads below
        // rely on this minimum size.
        if (bytes_.size() < 512) {
            bytes_.clear();
            return false;
        }
        if (fox_) {
            blockSize_ = quint16(quint8(bytes_[6]) << 8 | quint8(bytes_[7]));
        } else {
            // dBase IV keeps its block size in the header; dBase III uses 512.
            const quint16 size = le16(bytes_, 20);
            // A stored size is taken only if it is a multiple of 64 and at least 64: 1024 is used
            // as it stands, while 0 or 100 falls back to 512.
            blockSize_ = size >= 64 && size % 64 == 0 ? size : 512;
        }
        if (blockSize_ == 0)
            blockSize_ = 512;
        return true;
    }

    QString tableFile_;
    QByteArray bytes_;
    qint64 blockSize_ = 512;
    bool fox_ = false;
    bool loaded_ = false;
};

// Returns false so that a caller can set the reason and leave in one statement; the error pointer
// may be null.
bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

FieldType fieldTypeOf(const Column& c)
{
    switch (c.type) {
    case 'N':
    case 'F':
        // Nine digits reach at most 999999999, which fits an int; ten could exceed 2147483647.
        // valueOf repeats this test, and the two must change together or the values will not match
        // the field's type.
        return c.decimals == 0 && c.length <= 9 ? FieldType::Integer : FieldType::Float;
    case 'I':
        return FieldType::Integer;
    case 'D':
        return FieldType::Date;
    case 'L':
        return FieldType::Boolean;
    case 'M':
        return FieldType::Memo;
    default:
        return FieldType::WideString;
    }
}

// Decodes one field's bytes by its type letter. Blank or unreadable content becomes a null
// QVariant, except in text fields, where blanks give an empty string.
QVariant valueOf(const Column& c, const QByteArray& raw, MemoFile& memos, bool binaryMemoPointer)
{
    switch (c.type) {
    case 'N':
    case 'F': {
        const QByteArray t = raw.trimmed();
        // Asterisks fill a numeric field whose number was too wide for it, so there is no value to
        // read.
        if (t.isEmpty() || t.startsWith('*'))
            return QVariant();
        bool ok = false;
        if (c.decimals == 0 && c.length <= 9) {
            const int v = t.toInt(&ok);
            return ok ? QVariant(v) : QVariant();
        }
        const double v = t.toDouble(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case 'I':
        // The cast to qint32 restores the sign: FF FF FF FF is -1.
        return raw.size() == 4 ? QVariant(qint32(le32(raw, 0))) : QVariant();
    case 'D': {
        const QDate d = QDate::fromString(QString::fromLatin1(raw.trimmed()), QStringLiteral("yyyyMMdd"));
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case 'L': {
        const char v = raw.isEmpty() ? ' ' : raw[0];
        if (QByteArray("YyTt").contains(v))
            return true;
        if (QByteArray("NnFf").contains(v))
            return false;
        return QVariant();
    }
    case 'M': {
        quint32 block = 0;
        if (binaryMemoPointer && raw.size() == 4) {
            block = le32(raw, 0);
        } else {
            bool ok = false;
            // Other tables write the block number as digits. Blanks do not convert and end as
            // block 0, which is no memo.
            block = raw.trimmed().toUInt(&ok);
            if (!ok)
                block = 0;
        }
        const QString text = memos.text(block);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    default: {
        // Text fields are padded with blanks (some writers pad with NUL).
        QByteArray t = raw;
        // The cut at the NUL comes before the blanks are removed, so "Abc", two blanks and NULs
        // ends as "Abc". Leading blanks are kept.
        const qsizetype nul = t.indexOf('\0');
        if (nul >= 0)
            t.truncate(nul);
        while (!t.isEmpty() && t.endsWith(' '))
            t.chop(1);
        return Cp1252::decode(t);
    }
    }
}

} // namespace

bool ReadDbaseImportTable(const QString& fileName, const QString& options, DelimitedTable& table, QString* error)
{
    Q_UNUSED(options)
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("Kan inte läsa %1: %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    const QString notDbase = QStringLiteral("%1 är ingen dBase-tabell").arg(QFileInfo(fileName).fileName());
    if (bytes.size() < 33)
        return fail(error, notDbase);
    const quint8 version = quint8(bytes[0]);
    const quint32 recordCount = le32(bytes, 4);
    const quint16 headerLength = le16(bytes, 8);
    const quint16 recordLength = le16(bytes, 10);
    // The smallest header is 32 bytes plus the end mark. A header longer than the file would put
    // the descriptor reads outside the buffer, and a record length of 0 would be a division by
    // zero when the records are counted.
    if (headerLength < 33 || headerLength > bytes.size() || recordLength < 1)
        return fail(error, notDbase);

    QList<Column> columns;
    int offset = 0;
    for (qsizetype at = 32; at + 32 <= headerLength && bytes[at] != '\x0d'; at += 32) {
        Column c;
        QByteArray name = bytes.mid(at, 11);
        const qsizetype nul = name.indexOf('\0');
        if (nul >= 0)
            name.truncate(nul);
        c.name = Cp1252::decode(name.trimmed());
        c.type = char(QChar::fromLatin1(bytes[at + 11]).toUpper().toLatin1());
        c.length = quint8(bytes[at + 16]);
        c.decimals = quint8(bytes[at + 17]);
        if (c.type == 'C') // long text fields keep their high length byte in the decimals
            c.length += c.decimals * 256, c.decimals = 0;
        c.offset = offset;
        offset += c.length;
        if (c.name.isEmpty())
            return fail(error, notDbase);
        columns.append(c);
    }
    // The added 1 is the deletion flag. Once this holds, every field lies inside its record, which
    // the slicing below depends on.
    if (columns.isEmpty() || offset + 1 > recordLength)
        return fail(error, notDbase);

    QList<DatasetField>& fields = table.fields;
    // The caller's table is emptied only now that all checks have passed, so a refused file leaves
    // it as it was.
    fields.clear();
    table.rows.clear();
    for (const Column& c : columns) {
        DatasetField f;
        f.name = c.name;
        f.type = fieldTypeOf(c);
        f.size = f.type == FieldType::WideString ? c.length : 0;
        fields.append(f);
    }
    // Visual FoxPro keeps memo pointers as 4-byte numbers.
    const bool binaryMemoPointer = version == 0x30 || version == 0x31;
    MemoFile memos(fileName);
    // Only whole records count, and the smaller of this and the header's number is read. With a
    // 97-byte header, 21-byte records and 308 bytes in the file, (308 - 97) / 21 gives 10, and the
    // one byte left over is ignored.
    const qint64 available = (bytes.size() - headerLength) / recordLength;
    const qint64 count = qMin<qint64>(recordCount, available);
    for (qint64 r = 0; r < count; ++r) {
        const qint64 at = headerLength + r * recordLength;
        if (bytes[at] == '*')
            continue;
        QVector<QVariant> values(columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            const Column& c = columns[i];
            // The 1 steps over the deletion flag, as Column offsets are counted from behind it.
            values[i] = valueOf(c, bytes.mid(at + 1 + c.offset, c.length), memos, binaryMemoPointer);
        }
        table.rows.append(std::move(values));
    }
    return true;
}

bool ReadDbaseTable(const QString& fileName, Dataset& table, QString* error)
{
    DelimitedTable rows;
    if (!ReadDbaseImportTable(fileName, QString(), rows, error))
        return false;
    table.openInMemory(rows.fields, std::move(rows.rows));
    table.first();
    return true;
}

QString FindDbaseTable(const QString& folder, const QString& tableName)
{
    QString name = tableName.trimmed();
    // Separators and ".." are refused, so the name can only mean an entry of the folder itself.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")))
        return QString();
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".dbf");
    const QDir dir(folder);
    // The listing is compared entry by entry because a direct lookup would miss "KUND.DBF" for
    // "kund" where file names are case-sensitive. The path returned has the file's own spelling.
    for (const QString& entry : dir.entryList(QDir::Files)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return QString();
}

QStringList DbaseTableNames(const QString& folder)
{
    QStringList names;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        if (info.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0)
            names << info.completeBaseName();
    }
    return names;
}
