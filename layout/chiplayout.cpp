/*
 * Loads, edits and saves a chip layout, held as the document's text and a record of placeholder
 * values. open() takes the bytes of a plain file or a package, passes the document through
 * fromXml(), and then looks for values in the package's second entry or in a ".key" file; save()
 * goes the other way and puts values only into a package. Attribute and password changes go
 * through setRootAttributes(), which rebuilds the root's start tag and copies the text around it.
 * Loading fills a local object first, so the caller's layout changes only on success.
 */
#include "layout/chiplayout.h"

#include "foundation/codec.h"
#include "foundation/inifile.h"
#include "foundation/md5text.h"
#include "foundation/package.h"
#include "foundation/records.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <optional>

namespace {

const QByteArray kNewDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<mifarelayout>\r\n</mifarelayout>";
const QString kPackagePrefix = QStringLiteral("Encrypted MifareLayout");
const QString kRootName = QStringLiteral("mifarelayout");

// Unset until SetChipLayoutPackagePassword() is called. From then on it wins over the stored
// setting, even when the password given was empty.
std::optional<QString> packagePassword;

// The first four characters decide, ignoring case: "Key_A" and "KEY-1" are keys, while "Keyring"
// is a data field.
bool isKeyName(const QString& name)
{
    const QString head = name.left(4).toLower();
    return head == QLatin1String("key_") || head == QLatin1String("key ") || head == QLatin1String("key-");
}

// The first spelling met is the one kept: after "Fnamn", a later "fnamn" is ignored.
void addOnce(QStringList* list, const QString& name)
{
    for (const QString& item : *list) {
        if (item.compare(name, Qt::CaseInsensitive) == 0)
            return;
    }
    list->append(name);
}

// Names between "{" and the first "}" after it, in order.
QStringList namesIn(const QString& text)
{
    QStringList names;
    qsizetype pos = 0;
    while (true) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), pos);
        if (open < 0)
            break;
        // Without a closing brace the rest of the text can hold no more names, so "{a}{b" gives
        // only "a".
        const qsizetype close = text.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0)
            break;
        names << text.mid(open + 1, close - open - 1);
        pos = close + 1;
    }
    return names;
}

// Only the part before the first colon counts, so "fnamn:20" and "fnamn:5" are the one field
// "fnamn". The name mfdatarest is left out, and so is an empty name, as from "{}".
void addField(QStringList* fields, const QString& name)
{
    const QString field = name.section(QLatin1Char(':'), 0, 0);
    if (field.compare(QLatin1String("mfdatarest"), Qt::CaseInsensitive) != 0 && !field.isEmpty())
        addOnce(fields, field);
}

// Where the root's start tag lies in the text: from "<" to its ">".
bool rootTag(const QString& xml, qsizetype* start, qsizetype* end)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            // characterOffset is just after the start tag; look back for its "<".
            *end = reader.characterOffset();
            // The last match before the end offset is the tag itself; a comment ahead of the root
            // may hold the same characters.
            const qsizetype at = xml.left(*end).lastIndexOf(QLatin1Char('<') + reader.qualifiedName().toString());
            if (at < 0)
                return false;
            *start = at;
            return true;
        }
    }
    return false;
}

QString escaped(const QString& value)
{
    QString out = value;
    // The ampersand must go first: replaced later, it would turn a "&lt;" just made into
    // "&amp;lt;".
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

// Each entry gets a TAB after it, the last one too, and blank lines vanish. Both CR LF and LF line
// ends are accepted.
QString linesToRecord(const QByteArray& bytes)
{
    QString text = Cp1252::decode(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QString record;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        record += line + QLatin1Char('\t');
    return record;
}

// The reverse of linesToRecord(): one entry a line, each ended by CR LF, with empty entries
// skipped.
QByteArray recordToLines(const QString& record)
{
    QByteArray out;
    for (const QString& entry : record.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
        out += Cp1252::encode(entry) + "\r\n";
    return out;
}

// One catalogue entry of a package built in memory: name, offset, stored
// size, value, size and (no) times, the data a zlib stream.
void addEntry(const QString& name, const QByteArray& bytes, QByteArray* catalogue, QByteArray* data)
{
    // qCompress() puts four bytes of length before the zlib stream. They are cut off here, and the
    // unpacked size goes into the catalogue line instead.
    const QByteArray stream = qCompress(bytes).mid(4);
    // The offset is the length of the data so far, so the line must be built before the stream is
    // appended. After a first stream of 120 bytes the second entry gets offset 120.
    const QString entry = name + QLatin1Char('\t') + QString::number(data->size()) + QLatin1Char('\t')
        + QString::number(stream.size()) + QLatin1Char('\t') + QLatin1Char('\t') + QString::number(bytes.size())
        + QLatin1Char('\t');
    *catalogue += Cp1252::encode(entry) + "\r\n";
    *data += stream;
}

} // namespace

ChipLayout::ChipLayout()
    : xml_(kNewDocument)
{
}

// A document is accepted once its root's start tag is found; what follows that tag is not parsed
// here. The whole target is replaced, so values it held before are gone.
bool ChipLayout::fromXml(const QByteArray& xml, ChipLayout* layout, QString* error)
{
    ChipLayout read;
    if (!xml.isEmpty())
        read.xml_ = xml;
    qsizetype start = 0;
    qsizetype end = 0;
    if (!rootTag(QString::fromUtf8(read.xml_), &start, &end)) {
        if (error)
            *error = QStringLiteral("Misslyckades att ladda layout.");
        return false;
    }
    *layout = read;
    return true;
}

bool ChipLayout::open(const QString& fileName, ChipLayout* layout, QString* error)
{
    QFile file(fileName);
    if (!file.exists()) {
        if (error)
            *error = QStringLiteral("Filen %1 finns inte.").arg(fileName);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    ChipLayout read;
    if (QFileInfo(fileName).suffix().compare(QLatin1String("vmx"), Qt::CaseInsensitive) == 0) {
        PackageReader reader;
        // A negative result is an error code, otherwise it is the number of entries.
        const int entries = reader.open(bytes, 0, ChipLayoutPackagePassword(), CurrentPackageSettings());
        if (entries < 0) {
            if (error)
                *error = PackageErrorText(entries);
            return false;
        }
        QByteArray document;
        // A package without entries counts as size 0 and is refused in the same way as an empty
        // document.
        const qint64 size = entries > 0 ? reader.extract(0, &document) : 0;
        if (size < 1) {
            if (error)
                *error = QStringLiteral("Fel %1").arg(size);
            return false;
        }
        // fromXml() replaces the whole of "read", so the values may only be filled in after it.
        if (!fromXml(document, &read, error))
            return false;
        if (entries > 1) {
            QByteArray keys;
            // Unreadable values do not stop the load: the error text is set, but open() goes on
            // and can still return true.
            if (reader.extract(1, &keys) < 0) {
                if (error)
                    *error = QStringLiteral("Misslyckades att ladda nycklar.");
            } else {
                read.values_ = linesToRecord(keys);
            }
        }
    } else if (!fromXml(bytes, &read, error)) {
        return false;
    }
    // Packages that gave no values come here too, not only plain XML. For "kort.v2.xml" the file
    // is "kort.v2.key" in the same folder; when it cannot be opened the values stay empty and no
    // error is set.
    if (read.values_.isEmpty()) {
        QFile keys(QFileInfo(fileName).path() + QLatin1Char('/') + QFileInfo(fileName).completeBaseName() + QStringLiteral(".key"));
        if (keys.open(QIODevice::ReadOnly))
            read.values_ = linesToRecord(keys.readAll());
    }
    *layout = read;
    return true;
}

bool ChipLayout::save(const QString& fileName, QString* error) const
{
    QByteArray bytes = xml_;
    if (QFileInfo(fileName).suffix().compare(QLatin1String("vmx"), Qt::CaseInsensitive) == 0) {
        const QString password = ChipLayoutPackagePassword();
        // Refused before anything is built or written, so an existing file stays as it was.
        if (password.isEmpty()) {
            if (error)
                *error = QStringLiteral("Inget lösenord för krypterade chiplayouter är inställt.");
            return false;
        }
        const QString base = QFileInfo(fileName).completeBaseName();
        QByteArray catalogue;
        QByteArray data;
        // The order is fixed: open() reads entry 0 as the document and entry 1 as the values.
        addEntry(base + QStringLiteral(".xml"), xml_, &catalogue, &data);
        if (!values_.isEmpty())
            addEntry(base + QStringLiteral(".key"), recordToLines(values_), &catalogue, &data);
        // A single FF byte ends the catalogue, and the offsets in it count from the byte after. An
        // empty result is reported as missing settings.
        bytes = SealPackage(catalogue + QByteArray(1, char(0xFF)) + data, password, kPackagePrefix, QString(),
            CurrentPackageSettings());
        if (bytes.isEmpty()) {
            if (error)
                *error = QStringLiteral("Paketinställningarna saknas.");
            return false;
        }
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // or short write leaves the old file whole.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// Parsed afresh from the text at each call, so it cannot go stale after a change. Without a root
// the record is empty.
QString ChipLayout::rootAttributes() const
{
    QXmlStreamReader reader(xml_);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            QString record;
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                record = SetRecordValue(attribute.qualifiedName().toString(), attribute.value().toString(), record);
            return record;
        }
    }
    return QString();
}

// The record stands for the full set of attributes: one that it lacks disappears from the tag. To
// change a single attribute, start from rootAttributes(), as setPassword() does.
bool ChipLayout::setRootAttributes(const QString& record, QString* error)
{
    const QString text = QString::fromUtf8(xml_);
    qsizetype start = 0;
    qsizetype end = 0;
    if (!rootTag(text, &start, &end)) {
        if (error)
            *error = QStringLiteral("Misslyckades att ladda layout.");
        return false;
    }
    // rootTag() gives only offsets, so a second pass fetches the name as the document spells it,
    // prefix included.
    QXmlStreamReader reader(text);
    QString name;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            name = reader.qualifiedName().toString();
            break;
        }
    }
    // A root closed within its own tag must stay so; ended by a plain ">" it would lack an end tag
    // and the document would no longer parse.
    const bool selfClosing = text.mid(start, end - start).trimmed().endsWith(QLatin1String("/>"));
    QString tag = QLatin1Char('<') + name;
    for (int i = 0; i < TabFieldCount(record); ++i) {
        const QString key = RecordKeyAt(i, record);
        const QString value = RecordValueAt(i, record);
        // Leaving out empty values is what lets setPassword() remove the digest.
        if (!key.isEmpty() && !value.isEmpty())
            tag += QLatin1Char(' ') + key + QStringLiteral("=\"") + escaped(value) + QLatin1Char('"');
    }
    tag += selfClosing ? QStringLiteral("/>") : QStringLiteral(">");
    // The offsets count characters of the decoded text, not UTF-8 bytes, so the pieces are joined
    // before encoding.
    xml_ = (text.left(start) + tag + text.mid(end)).toUtf8();
    return true;
}

QString ChipLayout::passwordHash() const
{
    return GetRecordValue(QStringLiteral("Password"), rootAttributes());
}

bool ChipLayout::setPassword(const QString& password, QString* error)
{
    const QString record = SetRecordValue(QStringLiteral("Password"), password.isEmpty() ? QString() : Md5Hex(password), rootAttributes());
    return setRootAttributes(record, error);
}

// Without a stored digest every password passes, the empty one too. With one, an empty password
// fails at once and the hex digits are compared ignoring case.
bool ChipLayout::checkPassword(const QString& password) const
{
    const QString hash = passwordHash();
    return hash.isEmpty() || (!password.isEmpty() && Md5Hex(password).compare(hash, Qt::CaseInsensitive) == 0);
}

// A single pass with a depth counter: the root is 1, a Sector 2, an Object 3. Attributes of a
// Sector give keys and fields, the text of an Object gives fields only. On malformed XML the
// result is false and the lists hold the names found before the error.
bool ChipLayout::placeholders(QStringList* keys, QStringList* fields) const
{
    keys->clear();
    fields->clear();
    QXmlStreamReader reader(xml_);
    int depth = 0;
    bool inObject = false;
    QString objectText;
    bool objectHasChildren = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 2 && reader.name().compare(QLatin1String("Sector"), Qt::CaseInsensitive) == 0) {
                for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                    for (const QString& name : namesIn(attribute.value().toString())) {
                        if (isKeyName(name))
                            addOnce(keys, name);
                        else
                            addField(fields, name);
                    }
                }
            } else if (depth == 3 && reader.name().compare(QLatin1String("Object"), Qt::CaseInsensitive) == 0) {
                inObject = true;
                objectText.clear();
                objectHasChildren = false;
            } else if (depth > 3 && inObject) {
                // An Object with child elements has its own text passed over when it ends.
                objectHasChildren = true;
            }
            break;
        case QXmlStreamReader::Characters:
            // The reader may deliver text in several pieces, so it is gathered until the end tag;
            // a name could otherwise be split. The depth test keeps out the text of child
            // elements.
            if (inObject && depth == 3)
                objectText += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            // The depth still counts the element being closed, as it is lowered only below.
            if (depth == 3 && inObject) {
                if (!objectHasChildren) {
                    for (const QString& name : namesIn(objectText))
                        addField(fields, name);
                }
                inObject = false;
            }
            --depth;
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}

QString ChipLayoutPackagePassword()
{
    if (packagePassword)
        return *packagePassword;
    return ReadSettingDecrypted(QStringLiteral("Mifare"), QStringLiteral("PackagePassword"), QString());
}

// Kept in memory for this run only; the stored setting is not changed.
void SetChipLayoutPackagePassword(const QString& password)
{
    packagePassword = password;
}
