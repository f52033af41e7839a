/*
 * Imports Excel workbooks and Paradox tables as tables of fields and rows. ReadWorkbook picks the
 * reader by the file's first bytes: XlsxBook for zipped XML, readXls for the binary form. Both
 * turn cells into texts in the same style and pass each sheet through finishSheet, which drops
 * empty rows and builds the table. ReadParadoxImportTable goes its own way, since a Paradox file
 * declares its field types and its values stay typed. Failures travel back as false with a Swedish
 * message in the error argument.
 */
#include "workbooks.h"

#include "ziparchive.h"

#include "foundation/localesettings.h"
#include "foundation/records.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QXmlStreamReader>

#include <freexl.h>
extern "C" {
#include <paradox.h>
}

#include <cmath>
#include <memory>

namespace {

// Returning false lets a caller report and leave in one statement. A null error pointer just drops
// the text.
bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Any value but exactly "1", a missing option included, means that the first row is data.
bool namesIncluded(const QString& options)
{
    return GetRecordValue(QStringLiteral("FieldNamesIncluded"), options) == QLatin1String("1");
}

QString numberText(double v)
{
    // Whole numbers are written without decimals or exponent, so 12.0 becomes "12". Below 1e15 a
    // double holds each whole number exactly and the cast to qint64 cannot overflow.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 comes out as 0.3, not
    // 0.30000000000000004. The point is then exchanged for the decimal separator of the current
    // settings.
    QString text = QString::number(v, 'g', 15);
    text.replace(u'.', LocaleSettings::current().decimalSeparator);
    return text;
}

// Seconds are shown when they are not zero: 08:30:00 gives "08:30", 08:30:05 gives "08:30:05".
QString timeText(const QTime& t)
{
    return t.toString(t.second() != 0 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

QString dateTimeText(const QDateTime& dt) { return dt.date().toString(Qt::ISODate) + u' ' + timeText(dt.time()); }

// A workbook's serial day number as a date, time or date-time text.
QString serialText(double serial, bool from1904)
{
    // Excel counts a 29 February 1900 that never was; starting at 30 December 1899 makes serial 61
    // and later ones come out right, 61 being 1 March 1900.
    const QDate base = from1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // Negative, infinite or huge serials are no dates and are shown as plain numbers. The limit
    // lies just above Excel's last date, 2958465, and keeps the conversions below in range.
    if (!std::isfinite(serial) || serial < 0 || serial > 3e6)
        return numberText(serial);
    qint64 days = qint64(std::floor(serial));
    qint64 ms = qint64(std::llround((serial - double(days)) * 86400000.0));
    // Rounding can fill up the day: a serial of 45000.9999999999 gives 86400000 ms, which is
    // carried over as midnight of day 45001. Without the carry the time would be invalid.
    if (ms >= 86400000) {
        ++days;
        ms -= 86400000;
    }
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms / 1000 * 1000));
    // Day 0 with a fraction is a time of day: 0.5 gives "12:00", while 45000.5 gives "2023-03-15
    // 12:00" and 45000 gives "2023-03-15".
    if (days == 0 && ms > 0)
        return timeText(time);
    const QDate date = base.addDays(days);
    return ms == 0 ? date.toString(Qt::ISODate) : dateTimeText(QDateTime(date, time));
}

// Drops the rows without any value and makes the table.
void finishSheet(QList<QVector<QVariant>>& rows, bool withNames, DelimitedTable& table)
{
    QList<QVector<QVariant>> kept;
    kept.reserve(rows.size());
    for (QVector<QVariant>& row : rows) {
        // An empty text counts as no value, so a row of null cells and empty strings is dropped.
        const bool any = std::any_of(row.cbegin(), row.cend(),
                                     [](const QVariant& v) { return !v.isNull() && !v.toString().isEmpty(); });
        if (any)
            kept << std::move(row);
    }
    // The kept rows have been moved from, so the caller's list is emptied rather than left with
    // hollow rows.
    rows.clear();
    BuildDelimitedTable(std::move(kept), withNames, table);
}

// ---- .xlsx: a zip of XML parts ----

// "BC12" -> column 54 (0-based); -1 when the reference has no letters.
int columnOfReference(QStringView ref)
{
    // The letters are base 26 without a zero: A is 1 and Z is 26. "BC" gives 2 * 26 + 3 = 55, less
    // one for the 0-based column 54.
    int col = 0;
    int letters = 0;
    for (QChar c : ref) {
        const char16_t u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            col = col * 26 + (u - 'A' + 1);
        else if (u >= 'a' && u <= 'z')
            col = col * 26 + (u - 'a' + 1);
        else
            break;
        // Excel's last column, XFD, has three letters. Stopping there also bounds the row that
        // readSheet allocates, at most 18278 cells for "ZZZ".
        if (++letters > 3)
            return -1;
    }
    return letters == 0 ? -1 : col - 1;
}

// The text of the element the reader stands on, runs of phonetic hints left out.
QString elementText(QXmlStreamReader& xml)
{
    QString text;
    const QStringView outer = xml.name();
    // Copied because the view points into the reader's own data, which the next readNext may
    // replace.
    const QString outerName = outer.toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // Rich text is split over several t elements, which are joined in order. Those inside
            // rPh give the reading of the characters and would double the text if added.
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            // readElementText has already consumed the end of each t it read, so the end tag
            // looked for here is that of the element the caller stood on.
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == outerName)
                break;
        }
    }
    return text;
}

QString xmlError(const QString& part, const QXmlStreamReader& xml)
{
    return QStringLiteral("Delen %1 i arbetsboken kan inte läsas: %2").arg(part, xml.errorString());
}

// A number format code that shows a date or a time: one of the letters of
// dates and times outside quoted texts, escapes and [colour] sections.
bool isDateFormatCode(const QString& code)
{
    // Collects just the characters that can act as format letters. The code 0.00" kr" leaves
    // "0.00", [Red]0.00 loses the d of Red, and [h]:mm keeps its h.
    QString plain;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            quoted = c != u'"';
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // Also true of _ (a space as wide as the next character) and * (fill with the next
            // character): what follows is no format letter.
            ++i; // the next character is shown as it is
        } else if (c == u'[') {
            // Without a closing bracket the rest of the code is taken as the section, and the scan
            // ends.
            const qsizetype close = code.indexOf(u']', i);
            const QString inner = code.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            if (!inner.isEmpty() && QStringLiteral("hms").contains(inner[0]))
                plain += inner; // elapsed hours, minutes, seconds
            i = close < 0 ? code.size() : close;
        } else {
            plain += c.toLower();
        }
    }
    if (plain.contains(QLatin1String("general")))
        return false;
    for (QChar c : plain) {
        if (QStringLiteral("ymdhs").contains(c))
            return true;
    }
    return false;
}

// These ids have a meaning fixed by the file format or by the language version, so a styles part
// may use them without giving a format code. Number formats such as 9 (percent) and 49 (text) fall
// outside the ranges.
bool isBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58)
        || (id >= 71 && id <= 81);
}

// Reads one workbook. The shared strings and style flags are appended and never cleared, so each
// file needs an object of its own, as ReadWorkbook makes it.
class XlsxBook {
public:
    bool read(const QString& path, bool withNames, QList<WorkbookSheet>& sheets, QString* error)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return failWith(error, QStringLiteral("Filen %1 kan inte läsas: %2").arg(path, file.errorString()));
        QString why;
        if (!zip_.open(file.readAll(), &why))
            return failWith(error, QStringLiteral("Filen %1 är ingen Excel-arbetsbok: %2").arg(path, why));
        QList<QPair<QString, QString>> parts; // sheet name, part
        // The order matters: readWorkbook finds the names of the string and style parts and the
        // date base, and the cells of the sheets cannot be read until all of these are loaded.
        if (!readWorkbook(parts, error) || !readSharedStrings(error) || !readStyles(error))
            return false;
        for (const auto& [name, part] : std::as_const(parts)) {
            WorkbookSheet sheet;
            sheet.name = name;
            QList<QVector<QVariant>> rows;
            if (!readSheet(part, rows, error))
                return false;
            finishSheet(rows, withNames, sheet.table);
            // Sheets read before a failing one stay in the list, so the list means nothing until
            // the result is known to be true.
            sheets << std::move(sheet);
        }
        return true;
    }

private:
    bool part(const QString& name, QByteArray& bytes, QString* error, bool optional = false)
    {
        if (optional && !zip_.contains(name)) {
            bytes.clear();
            return true;
        }
        return zip_.read(name, bytes, error);
    }

    // A relationship's target as a part name, from the folder of the part that names it.
    static QString targetPart(const QString& folder, const QString& target)
    {
        // Names inside the zip have no leading slash. "/xl/styles.xml" becomes "xl/styles.xml",
        // while "worksheets/sheet1.xml" named from "xl/" becomes "xl/worksheets/sheet1.xml";
        // cleanPath also resolves "..".
        if (target.startsWith(u'/'))
            return target.mid(1);
        return QDir::cleanPath(folder + target);
    }

    // Maps relationship ids to part names. When ok comes back false the map may be half filled and
    // must not be used.
    QHash<QString, QString> relations(const QString& relsPart, const QString& folder, QString* error, bool* ok)
    {
        QHash<QString, QString> out;
        QByteArray bytes;
        *ok = part(relsPart, bytes, error, true);
        if (!*ok)
            return out;
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
                const auto a = xml.attributes();
                out.insert(a.value(QLatin1String("Id")).toString(),
                           targetPart(folder, a.value(QLatin1String("Target")).toString()));
            }
        }
        if (xml.hasError())
            *ok = failWith(error, xmlError(relsPart, xml));
        return out;
    }

    bool readWorkbook(QList<QPair<QString, QString>>& parts, QString* error)
    {
        bool ok = true;
        // The usual place, kept when no relationship of the package points to a workbook.xml.
        QString workbook = QStringLiteral("xl/workbook.xml");
        const QHash<QString, QString> top = relations(QStringLiteral("_rels/.rels"), QString(), error, &ok);
        if (!ok)
            return false;
        for (auto it = top.cbegin(); it != top.cend(); ++it) {
            if (it.value().endsWith(QLatin1String("workbook.xml"), Qt::CaseInsensitive))
                workbook = it.value();
        }
        // For "xl/workbook.xml" the folder is "xl/" and the relationships are in
        // "xl/_rels/workbook.xml.rels". Without a slash the position is -1, so mid(0) still gives
        // the whole name.
        const qsizetype slash = workbook.lastIndexOf(u'/');
        folder_ = slash < 0 ? QString() : workbook.left(slash + 1);
        const QString rels = folder_ + QStringLiteral("_rels/") + workbook.mid(slash + 1) + QStringLiteral(".rels");
        const QHash<QString, QString> targets = relations(rels, folder_, error, &ok);
        if (!ok)
            return false;
        QByteArray bytes;
        if (!part(workbook, bytes, error))
            return false;
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("workbookPr")) {
                const QStringView d = a.value(QLatin1String("date1904"));
                from1904_ = d == QLatin1String("1") || d == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet")) {
                QString id;
                // The comparison is on the local name, so it finds the relationship id and passes
                // by the sheet's sheetId attribute.
                for (const QXmlStreamAttribute& attr : a) {
                    if (attr.name() == QLatin1String("id"))
                        id = attr.value().toString(); // r:id, whatever the prefix
                }
                const QString target = targets.value(id);
                // A sheet that leads nowhere stops the import, since skipping it would lose data
                // without a word.
                if (target.isEmpty())
                    return failWith(error, QStringLiteral("Arbetsboken anger inget innehåll för bladet %1")
                                               .arg(a.value(QLatin1String("name")).toString()));
                // Appended in document order, which gives the result the same order of sheets as
                // the workbook.
                parts.append({ a.value(QLatin1String("name")).toString(), target });
            }
        }
        if (xml.hasError())
            return failWith(error, xmlError(workbook, xml));
        // Either name may stay empty, as in a workbook without shared texts; the two readers then
        // return true at once.
        for (const QString& target : targets) {
            if (target.endsWith(QLatin1String("sharedStrings.xml"), Qt::CaseInsensitive))
                sharedPart_ = target;
            else if (target.endsWith(QLatin1String("styles.xml"), Qt::CaseInsensitive))
                stylesPart_ = target;
        }
        return true;
    }

    bool readSharedStrings(QString* error)
    {
        if (sharedPart_.isEmpty())
            return true;
        QByteArray bytes;
        if (!part(sharedPart_, bytes, error, true))
            return false;
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            // Cells refer to these texts by position, so an empty si must add an entry too, or the
            // texts after it would shift.
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                shared_ << elementText(xml);
        }
        if (xml.hasError())
            return failWith(error, xmlError(sharedPart_, xml));
        return true;
    }

    bool readStyles(QString* error)
    {
        if (stylesPart_.isEmpty())
            return true;
        QByteArray bytes;
        if (!part(stylesPart_, bytes, error, true))
            return false;
        // Filled from the numFmt elements, which the format places ahead of cellXfs, so one pass
        // through the part is enough.
        QHash<int, bool> customDates;
        QXmlStreamReader xml(bytes);
        bool inCellFormats = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const auto a = xml.attributes();
                if (xml.name() == QLatin1String("numFmt")) {
                    customDates.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                       isDateFormatCode(a.value(QLatin1String("formatCode")).toString()));
                } else if (xml.name() == QLatin1String("cellXfs")) {
                    // The styles part has xf elements in cellStyleXfs as well. Those must not be
                    // counted, since a cell's style number is a position in cellXfs.
                    inCellFormats = true;
                } else if (inCellFormats && xml.name() == QLatin1String("xf")) {
                    const int id = a.value(QLatin1String("numFmtId")).toInt();
                    // A format code given in the file goes before the fixed meaning of its id.
                    dateStyles_ << (customDates.contains(id) ? customDates.value(id) : isBuiltInDateFormat(id));
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellFormats = false;
            }
        }
        if (xml.hasError())
            return failWith(error, xmlError(stylesPart_, xml));
        return true;
    }

    // Turns a cell's raw parts into its import value. A null result means an empty cell, which
    // readSheet does not store.
    QVariant cellValue(const QString& type, const QString& value, const QString& inlineText, int style) const
    {
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            // An index that is no number or lies outside the list gives an empty cell instead of a
            // read past the end.
            return ok && index >= 0 && index < shared_.size() ? QVariant(shared_[index]) : QVariant();
        }
        if (type == QLatin1String("inlineStr"))
            return inlineText;
        if (type == QLatin1String("str"))
            return value;
        if (type == QLatin1String("d")) {
            const QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
            if (!dt.isValid())
                return value;
            // "2024-03-05" stays a date, while "2024-03-05T00:00:00" keeps its stated time and
            // gives "2024-03-05 00:00".
            return dt.time() == QTime(0, 0) && !value.contains(u'T') ? dt.date().toString(Qt::ISODate) : dateTimeText(dt);
        }
        if (type == QLatin1String("b"))
            return value == QLatin1String("1") || value == QLatin1String("true") ? QStringLiteral("True")
                                                                                 : QStringLiteral("False");
        // Error cells such as #N/A are imported as empty, and so are cells that carry formatting
        // but no value.
        if (type == QLatin1String("e") || value.isEmpty())
            return QVariant();
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return value;
        // The file stores dates as plain numbers, and the style alone tells them apart: 45000
        // becomes "2023-03-15" with a date style and "45000" without one.
        if (style >= 0 && style < dateStyles_.size() && dateStyles_[style])
            return serialText(number, from1904_);
        return numberText(number);
    }

    bool readSheet(const QString& sheetPart, QList<QVector<QVariant>>& rows, QString* error)
    {
        QByteArray bytes;
        if (!part(sheetPart, bytes, error))
            return false;
        QMap<int, QVector<QVariant>> byRow;
        QXmlStreamReader xml(bytes);
        int rowIndex = -1;
        int nextColumn = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("row")) {
                bool ok = false;
                const int r = a.value(QLatin1String("r")).toInt(&ok);
                // Row numbers are 1-based and may skip: after index 1, r="5" gives index 4. A
                // missing, repeated or lower number gives the next row instead, so no row writes
                // over an earlier one.
                rowIndex = ok && r > rowIndex + 1 ? r - 1 : rowIndex + 1;
                nextColumn = 0;
            } else if (xml.name() == QLatin1String("c") && rowIndex >= 0) {
                const int given = columnOfReference(a.value(QLatin1String("r")));
                // A cell without a reference goes right after the one before it: following a cell
                // in B it lands in C.
                const int column = given >= 0 ? given : nextColumn;
                nextColumn = column + 1;
                const QString type = a.value(QLatin1String("t")).toString();
                // With -1 cellValue skips the style lookup and shows a number as a number.
                const int style = a.hasAttribute(QLatin1String("s")) ? a.value(QLatin1String("s")).toInt() : -1;
                QString value;
                QString inlineText;
                // Runs to the end tag of the cell. A formula element is passed over, as the result
                // saved beside it in v is what gets imported.
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.isStartElement() && xml.name() == QLatin1String("v"))
                        value = xml.readElementText();
                    else if (xml.isStartElement() && xml.name() == QLatin1String("is"))
                        inlineText = elementText(xml);
                    else if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                        break;
                }
                const QVariant v = cellValue(type, value, inlineText, style);
                if (!v.isNull()) {
                    QVector<QVariant>& row = byRow[rowIndex];
                    // Rows grow as far as their last value, with nulls in the gaps, so rows of one
                    // sheet can differ in length.
                    if (row.size() <= column)
                        row.resize(column + 1);
                    row[column] = v;
                }
            }
        }
        if (xml.hasError())
            return failWith(error, xmlError(sheetPart, xml));
        // The header stays the first row even when rows above it are empty.
        for (auto it = byRow.begin(); it != byRow.end(); ++it)
            rows << std::move(it.value());
        return true;
    }

    ZipArchive zip_;
    // Empty or ending in a slash, so that targets can be appended to it directly.
    QString folder_;
    QString sharedPart_;
    QString stylesPart_;
    // In file order; a cell of type "s" holds an index into this list.
    QStringList shared_;
    // One flag for each xf of cellXfs, true when its number format shows a date or a time.
    QList<bool> dateStyles_;
    // True when serial numbers count from 1 January 1904 instead of the 1900 system.
    bool from1904_ = false;
};

// ---- .xls: the binary form, through FreeXL ----

QString freexlText(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// FreeXL has already turned date serials into ISO texts, so serialText is not needed here. Numbers
// and times get the same form as in XlsxBook, and cell types not listed give an empty cell.
QVariant xlsCellValue(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return freexlText(cell.value.text_value);
    case FREEXL_CELL_DATE:
        return freexlText(cell.value.text_value);
    case FREEXL_CELL_DATETIME: {
        // Parsed just to write it anew without zero seconds: "2024-03-05 08:30:00" becomes
        // "2024-03-05 08:30". A text that does not parse is passed on as it is.
        const QDateTime dt = QDateTime::fromString(freexlText(cell.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return dt.isValid() ? dateTimeText(dt) : freexlText(cell.value.text_value);
    }
    case FREEXL_CELL_TIME: {
        const QTime t = QTime::fromString(freexlText(cell.value.text_value), QStringLiteral("HH:mm:ss"));
        return t.isValid() ? timeText(t) : freexlText(cell.value.text_value);
    }
    default:
        return QVariant();
    }
}

bool readXls(const QString& path, bool withNames, QList<WorkbookSheet>& sheets, QString* error)
{
    const void* handle = nullptr;
    const QByteArray local = QFile::encodeName(path);
    const auto closer = [](const void* h) {
        if (h)
            freexl_close(h);
    };
    const int opened = freexl_open(local.constData(), &handle);
    // Takes the handle before the result is tested, so each return below closes it.
    std::unique_ptr<const void, decltype(closer)> guard(handle, closer);
    if (opened != FREEXL_OK)
        return failWith(error, QStringLiteral("Filen %1 är ingen Excel-arbetsbok eller är skadad (%2)").arg(path).arg(opened));
    unsigned int info = 0;
    // Asked before any sheet is touched, so that the user is told about the password rather than
    // that a sheet cannot be read.
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return failWith(error, QStringLiteral("Arbetsboken %1 är lösenordsskyddad").arg(path));
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return failWith(error, QStringLiteral("Arbetsboken %1 kan inte läsas").arg(path));
    // FreeXL takes the sheet index as 16 bits, so the loop ends before the casts below could wrap.
    for (unsigned int s = 0; s < count && s < 0xFFFF; ++s) {
        const char* name = nullptr;
        unsigned int height = 0;
        unsigned short width = 0;
        // The sheet must be selected before its size is asked for, because the size and the cell
        // calls work on the active sheet.
        if (freexl_get_worksheet_name(handle, quint16(s), &name) != FREEXL_OK
            || freexl_select_active_worksheet(handle, quint16(s)) != FREEXL_OK
            || freexl_worksheet_dimensions(handle, &height, &width) != FREEXL_OK)
            return failWith(error, QStringLiteral("Blad %1 i arbetsboken %2 kan inte läsas").arg(s + 1).arg(path));
        WorkbookSheet sheet;
        sheet.name = freexlText(name);
        QList<QVector<QVariant>> rows;
        // The height comes from the file, so the space set aside ahead is capped at 1048576 rows;
        // the list can still grow past that.
        rows.reserve(int(qMin(height, 1u << 20)));
        for (unsigned int r = 0; r < height; ++r) {
            QVector<QVariant> row(width);
            for (unsigned short c = 0; c < width; ++c) {
                FreeXL_CellValue cell;
                // A cell that cannot be read stays null and does not stop the sheet.
                if (freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK)
                    row[c] = xlsCellValue(cell);
            }
            rows << std::move(row);
        }
        finishSheet(rows, withNames, sheet.table);
        sheets << std::move(sheet);
    }
    return true;
}

// ---- Paradox ----

struct ParadoxErrors {
    // The first message that was not a warning, added to the texts shown to the user.
    QString first;
};

// Called by pxlib when something goes wrong. The data pointer is the ParadoxErrors object that
// ReadParadoxImportTable gave to PX_new3.
void paradoxError(pxdoc_t*, int level, const char* message, void* data)
{
    auto* errors = static_cast<ParadoxErrors*>(data);
    if (errors && level != PX_Warning && errors->first.isEmpty())
        errors->first = QString::fromUtf8(message);
}

// A file beside the table with another extension, the extension compared ignoring case.
QString besideWithExtension(const QString& path, const QString& extension)
{
    const QFileInfo info(path);
    const QString wanted = info.completeBaseName() + u'.' + extension;
    // The folder is searched because on a file system that tells case apart, "Kund.db" may lie
    // beside "KUND.MB". The name returned is spelled as on disk.
    for (const QString& entry : info.dir().entryList(QDir::Files)) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return info.dir().filePath(entry);
    }
    return QString();
}

// Must agree with paradoxValue, which makes the values for these fields: a BCD number, for
// instance, is declared Float here and converted to a double there.
FieldType paradoxFieldType(char type)
{
    switch (type) {
    case pxfShort:
        return FieldType::Smallint;
    case pxfLong:
    case pxfAutoInc:
        return FieldType::Integer;
    case pxfNumber:
    case pxfCurrency:
    case pxfBCD:
        return FieldType::Float;
    case pxfDate:
        return FieldType::Date;
    case pxfTime:
        return FieldType::Time;
    case pxfTimestamp:
        return FieldType::DateTime;
    case pxfLogical:
        return FieldType::Boolean;
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
        return FieldType::Memo;
    default:
        return FieldType::WideString;
    }
}

// Paradox counts days from the first of January of year 1.
constexpr long kParadoxDayOffset = 1721425;

QDate paradoxDate(long days)
{
    int y = 0, m = 0, d = 0;
    // pxlib's calendar function wants a Julian day number: day 1 gives 1721426, which is 1 January
    // of year 1.
    PX_SdnToGregorian(days + kParadoxDayOffset, &y, &m, &d);
    return QDate(y, m, d);
}

// Copies the value out of pxlib's record, so that the caller can free the original right after.
QVariant paradoxValue(const pxval_t& v, char fieldType)
{
    if (v.isnull)
        return QVariant();
    switch (fieldType) {
    case pxfAlpha:
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
        // The length is given apart from the text, and the text is cut at the first zero
        // character, so padding after it does not come along.
        return v.value.str.val ? QString::fromUtf8(v.value.str.val, v.value.str.len).section(QChar(0), 0, 0)
                               : QString();
    case pxfShort:
    case pxfLong:
    case pxfAutoInc:
        return qint64(v.value.lval);
    case pxfNumber:
    case pxfCurrency:
        return v.value.dval;
    case pxfBCD:
        return v.value.str.val ? QVariant(QString::fromLatin1(v.value.str.val).toDouble()) : QVariant();
    case pxfLogical:
        return v.value.lval != 0;
    case pxfDate: {
        const QDate d = paradoxDate(v.value.lval);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case pxfTime:
        // The value is milliseconds since midnight; the remainder keeps it within one day, so
        // 86400000 gives 00:00.
        return QTime::fromMSecsSinceStartOfDay(int(v.value.lval % 86400000));
    case pxfTimestamp: {
        // Milliseconds since the first of January of year 1.
        const double seconds = v.value.dval / 1000.0;
        // Splits off the whole days: 129600000 ms is 129600 s, which makes day 1 and a rest of
        // 43200 s, so 12:00 on the first day.
        const long days = long(seconds / 86400.0);
        const QDate d = paradoxDate(days);
        const int ms = int(std::llround((seconds - double(days) * 86400.0) * 1000.0)) % 86400000;
        return d.isValid() ? QVariant(QDateTime(d, QTime::fromMSecsSinceStartOfDay(ms))) : QVariant();
    }
    default:
        return QVariant(); // pictures, OLE objects and raw bytes are not imported
    }
}

// Tells which types keep their value in a separately allocated buffer. For the others the same
// memory holds a number, which must never be freed as a pointer.
bool isStringType(char t)
{
    return t == pxfAlpha || t == pxfMemoBLOb || t == pxfFmtMemoBLOb || t == pxfBCD || t == pxfBLOb || t == pxfBytes
        || t == pxfGraphic || t == pxfOLE;
}

} // namespace

bool ReadWorkbook(const QString& path, const QString& options, QList<WorkbookSheet>& sheets, QString* error)
{
    sheets.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("Filen %1 kan inte läsas: %2").arg(path, file.errorString()));
    // Eight bytes are enough for the longer of the two signatures. The content decides and not the
    // extension, so a zipped workbook named .xls is still read.
    const QByteArray head = file.read(8);
    file.close();
    const bool withNames = namesIncluded(options);
    if (head.startsWith("PK\x03\x04"))
        return XlsxBook().read(path, withNames, sheets, error);
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return readXls(path, withNames, sheets, error);
    return failWith(error, QStringLiteral("Filen %1 är ingen Excel-arbetsbok").arg(path));
}

// The options go unused, because a Paradox table carries its own field names.
bool ReadParadoxImportTable(const QString& path, const QString&, DelimitedTable& table, QString* error)
{
    table = DelimitedTable();
    // Declared before the guard and so destroyed after it: the document keeps a pointer to this
    // object and may report errors while it is being closed.
    ParadoxErrors errors;
    pxdoc_t* doc = PX_new3(&paradoxError, nullptr, nullptr, nullptr, &errors);
    if (!doc)
        return failWith(error, QStringLiteral("Paradox-tabellen %1 kan inte läsas").arg(path));
    const auto deleter = [](pxdoc_t* d) {
        PX_close(d);
        PX_delete(d);
    };
    std::unique_ptr<pxdoc_t, decltype(deleter)> guard(doc, deleter);
    const QByteArray local = QFile::encodeName(path);
    if (PX_open_file(doc, local.constData()) < 0)
        return failWith(error, QStringLiteral("%1 är ingen Paradox-tabell%2")
                                   .arg(QFileInfo(path).fileName(), errors.first.isEmpty() ? QString() : QStringLiteral(": ") + errors.first));
    // Set before any record is fetched, since paradoxValue decodes the texts as UTF-8.
    PX_set_targetencoding(doc, "UTF-8");
    // Memo texts too long for the table itself lie in a separate .mb file, which not every table
    // has.
    const QString memo = besideWithExtension(path, QStringLiteral("mb"));
    if (!memo.isEmpty())
        PX_set_blob_file(doc, QFile::encodeName(memo).constData());

    const int fieldCount = PX_get_num_fields(doc);
    // The array belongs to the document and is not freed here.
    pxfield_t* fields = PX_get_fields(doc);
    if (fieldCount <= 0 || !fields)
        return failWith(error, QStringLiteral("%1 är ingen Paradox-tabell").arg(QFileInfo(path).fileName()));
    QSet<QString> taken;
    for (int i = 0; i < fieldCount; ++i) {
        DatasetField f;
        f.name = QString::fromLatin1(fields[i].px_fname).trimmed();
        // Named by position: a third field without a name becomes "F3".
        if (f.name.isEmpty())
            f.name = QStringLiteral("F%1").arg(i + 1);
        const QString base = f.name;
        // Names must differ even when case is ignored. "Namn", "namn", "Namn" become "Namn",
        // "namn_2", "Namn_3"; the number is always put on the original name.
        for (int n = 2; taken.contains(f.name.toLower()); ++n)
            f.name = base + QStringLiteral("_%1").arg(n);
        taken.insert(f.name.toLower());
        f.type = paradoxFieldType(fields[i].px_ftype);
        // The size matters for text fields alone and is kept at 1 or more.
        if (f.type == FieldType::WideString)
            f.size = qMax(1, fields[i].px_flen);
        f.readOnly = true;
        table.fields << f;
    }
    const int records = PX_get_num_records(doc);
    for (int r = 0; r < records; ++r) {
        pxval_t** values = PX_retrieve_record(doc, r);
        // One unreadable record ends the import with false, though the table then still holds the
        // fields and the rows before it. The message counts records from 1.
        if (!values)
            return failWith(error, QStringLiteral("Post %1 i Paradox-tabellen %2 kan inte läsas%3")
                                       .arg(r + 1)
                                       .arg(QFileInfo(path).fileName(),
                                            errors.first.isEmpty() ? QString() : QStringLiteral(": ") + errors.first));
        QVector<QVariant> row(fieldCount);
        for (int i = 0; i < fieldCount; ++i) {
            pxval_t* v = values[i];
            if (!v)
                continue;
            row[i] = paradoxValue(*v, fields[i].px_ftype);
            // The record's array, its values and their text buffers are ours to free, from the
            // inside out. The buffer goes first, because its pointer and the null flag are read
            // from the value that FREE_PXVAL releases.
            if (!v->isnull && isStringType(fields[i].px_ftype) && v->value.str.val)
                doc->free(doc, v->value.str.val);
            FREE_PXVAL(doc, v);
        }
        // Freed with the document's own function, which must happen while the guard still keeps
        // the document alive.
        doc->free(doc, values);
        table.rows << std::move(row);
    }
    return true;
}
