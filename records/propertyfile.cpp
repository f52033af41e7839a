/*
 * Reads the property file into lines, answers questions about one field's property text, and
 * composes the lines to write so that what the form does not know survives. PropertyFile holds the
 * lines as loaded; compose only returns a new list, which the caller can compare with differs and
 * hand to save. The FieldProperty functions work on plain text and keep no state. AdvanceCounter
 * joins the two parts: it moves a used number on, either in a separate counter file below the
 * program folder or in the field's own property line.
 */
#include "records/propertyfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "foundation/codec.h"
#include "foundation/delimitedlists.h"
#include "foundation/paths.h"
#include "foundation/records.h"
#include "foundation/text.h"

namespace FieldProperty {

QString TypeFieldOf(const QString& propertyText)
{
    return TabField(0, propertyText);
}

int TypeOf(const QString& propertyText)
{
    const QString field0 = TypeFieldOf(propertyText);
    const qsizetype colon = field0.indexOf(QLatin1Char(':'));
    // "4:x=1" and "4" both give 4. Spaces around the number are ignored, but anything else beside
    // it makes the type -1.
    const QString code = (colon < 0 ? field0 : field0.left(colon)).trimmed();
    bool ok = false;
    const int type = code.toInt(&ok);
    return ok && !code.isEmpty() ? type : -1;
}

QString FlagsOf(const QString& propertyText)
{
    const QString field0 = TypeFieldOf(propertyText);
    const qsizetype colon = field0.indexOf(QLatin1Char(':'));
    // Flags are stored with ";" because a TAB would end field 0: "2:a=1;b=2" gives a=1 TAB b=2.
    return colon < 0 ? QString() : SemicolonsToTabs(field0.mid(colon + 1));
}

QString DataField(int index, const QString& propertyText)
{
    return TabField(index, propertyText);
}

bool SameProperty(const QString& a, const QString& b)
{
    // Once the type fields are equal, the type of one text holds for both.
    if (TypeFieldOf(a) != TypeFieldOf(b))
        return false;
    const int type = TypeOf(a);
    for (int i = 1; i <= 4; ++i) {
        QString x = TabField(i, a);
        QString y = TabField(i, b);
        // Only field 1 of a list type gets this leniency, and only for one ";": "a;b;" equals
        // "a;b", but "a;b;;" does not.
        if (i == 1 && (type == Combo || type == Choice)) {
            if (x.endsWith(QLatin1Char(';')))
                x.chop(1);
            if (y.endsWith(QLatin1Char(';')))
                y.chop(1);
        }
        if (x != y)
            return false;
    }
    // Fields past 4 carry nothing the system reads, but they are the user's.
    for (int i = 5; i < qMax(TabFieldCount(a), TabFieldCount(b)); ++i) {
        if (TabField(i, a) != TabField(i, b))
            return false;
    }
    return true;
}

bool IsListed(const QString& key, const QString& list)
{
    return !key.isEmpty() && ListContains(key, list, QStringLiteral(";"));
}

QString SetListed(const QString& key, const QString& list, bool listed)
{
    return SetListMember(key, list, QStringLiteral(";"), listed);
}

QString SetHeaderListMember(const QString& header, const QString& entry, const QString& key, bool listed)
{
    // Reads the list out of the header, changes it and puts it back, so the other header entries
    // are kept.
    const QString list = SetListed(key, GetRecordValue(entry, header), listed);
    return SetRecordValue(entry, list, header);
}

namespace {

// frm keeps "key:mode;key:mode" -- a record with ":" for "=" and ";" for TAB.
QString frmAsRecord(const QString& frm)
{
    return SemicolonsToTabs(QString(frm).replace(QLatin1Char(':'), QLatin1Char('=')));
}

QString recordAsFrm(const QString& record)
{
    return TabsToSemicolons(QString(record).replace(QLatin1Char('='), QLatin1Char(':')));
}

} // namespace

int CaseMode(const QString& header, const QString& key, bool allowAutomatic)
{
    const int mode = GetRecordInt(key, frmAsRecord(GetRecordValue(QStringLiteral("frm"), header)), 0);
    // Unknown numbers and a mode 3 that is not allowed count as normal instead of reaching the
    // caller.
    if (mode < 0 || mode > 3 || (mode == 3 && !allowAutomatic))
        return 0;
    return mode;
}

QString SetCaseMode(const QString& header, const QString& key, int mode)
{
    QString record = frmAsRecord(GetRecordValue(QStringLiteral("frm"), header));
    // Normal is not stored as 0: the key gets an empty value, and CaseMode reads a missing key as
    // 0.
    record = SetRecordValue(key, mode > 0 ? QString::number(mode) : QString(), record);
    return SetRecordValue(QStringLiteral("frm"), recordAsFrm(record), header);
}

QString NextCounterValue(const QString& used)
{
    qsizetype start = used.size();
    // Only ASCII digits count, since isDigit also accepts those of other scripts and the steps
    // below rely on "9" and the next character code.
    while (start > 0 && used.at(start - 1).isDigit() && used.at(start - 1).unicode() < 128)
        --start;
    if (start == used.size())
        return used;
    QString digits = used.mid(start);
    int i = int(digits.size()) - 1;
    // Adds one as on paper, so the length of the number is not bound by an integer type. In
    // "A-0999" the three nines turn to 0 and the carry makes the first 0 a 1: "A-1000".
    for (; i >= 0; --i) {
        if (digits.at(i) == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
            continue;
        }
        digits[i] = QChar(digits.at(i).unicode() + 1);
        break;
    }
    // The carry ran out of digits, so the number grows by one place: "99" became "00" and now
    // "100".
    if (i < 0)
        digits.prepend(QLatin1Char('1'));
    return used.left(start) + digits;
}

} // namespace FieldProperty

// --- the file ------------------------------------------------------------------------

bool PropertyFile::load(const QString& path, QString* error)
{
    // Everything from an earlier load is cleared first, so the object can be used again and a
    // missing file leaves no old lines behind.
    path_ = path;
    existed_ = false;
    hasHeaderLine_ = false;
    header_.clear();
    lines_.clear();
    QFile file(ResolvePath(path));
    if (!file.exists())
        return true;
    // Set before opening, so a file that is there but cannot be read is told apart from a missing
    // one.
    existed_ = true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    readBytes(file.readAll());
    return true;
}

void PropertyFile::readBytes(const QByteArray& bytes)
{
    hasHeaderLine_ = false;
    header_.clear();
    lines_ = Cp1252::decode(bytes).split(QStringLiteral("\r\n"));
    // A final CR LF ends the last line; it does not begin another.
    if (!lines_.isEmpty() && lines_.last().isEmpty())
        lines_.removeLast();
    // A line's stray CRs before its end go with it (a line cut after its CR
    // at the end of the file, a CR doubled by an editor): written back with
    // one CR LF, the file reads the same again.
    for (QString& line : lines_) {
        // "a", CR, CR LF splits into "a" with one CR left, which is removed here. Blank lines in
        // the middle of the file stay as empty lines.
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // Only the first line can be the header. The line itself stays in lines_, so the indexes of
    // findLine count it.
    if (!lines_.isEmpty() && TextEquals(TabField(0, lines_.first()), QStringLiteral("Header"))) {
        hasHeaderLine_ = true;
        header_ = TextAfter(QStringLiteral("\t"), lines_.first());
    }
}

bool PropertyFile::lineMatches(int index, const QString& key, int number) const
{
    const QString lineKey = TabField(0, lines_.at(index));
    // A usable key decides alone and the number is not looked at; an empty key or "-1" leaves the
    // choice to the number.
    if (!key.isEmpty() && key != QStringLiteral("-1")) {
        if (TextEquals(lineKey, key))
            return true;
        // Keys may be stored without their leading zero: line "5" matches key "05".
        return IsDigits(key) && PadLeft(2, lineKey, false, QLatin1Char('0')) == key;
    }
    if (number < 0)
        return false;
    const QString n = QString::number(number);
    return lineKey == n || lineKey == PadLeft(2, n, false, QLatin1Char('0'));
}

int PropertyFile::findLine(const QString& key, int number) const
{
    // The header line is a line of the file too; only its key "Header"
    // keeps it from matching a field.
    for (int i = 0; i < lines_.size(); ++i) {
        if (i == 0 && hasHeaderLine_)
            continue;
        // The first match wins, so a later duplicate is neither read nor changed.
        if (lineMatches(i, key, number))
            return i;
    }
    return -1;
}

QString PropertyFile::propertyText(const QString& key, int number) const
{
    const int index = findLine(key, number);
    // The "-1" for no line also gives -1 in TypeOf, the same as a text without a type.
    return index < 0 ? QStringLiteral("-1") : TextAfter(QStringLiteral("\t"), lines_.at(index));
}

QStringList PropertyFile::compose(const QString& header, const QList<FormFieldLine>& fields) const
{
    QStringList out;
    // An unchanged header keeps its line as it was, an empty one too.
    if (hasHeaderLine_ && header == header_)
        out << lines_.first();
    else if (!header.isEmpty())
        out << QStringLiteral("Header\t") + header;
    // Each field's line is looked up once, before the walk, in the order of fields. The walk then
    // goes by the file's lines, which keeps their order.
    QList<int> lineOfField;
    for (const FormFieldLine& field : fields)
        lineOfField << findLine(field.name, field.number);
    QList<bool> written(fields.size(), false);
    for (int i = firstPropertyLine(); i < lines_.size(); ++i) {
        const int f = int(lineOfField.indexOf(i));
        if (f < 0) {
            // Another field's line, a duplicate, or a field this form does not show.
            out << lines_.at(i);
            continue;
        }
        // Marks the field as dealt with, so the last loop does not append it a second time.
        written[f] = true;
        const FormFieldLine& field = fields.at(f);
        if (!field.typed)
            continue; // set back to "Normal": the line goes
        // A changed property keeps the key as the file spells it, so "05" does not become "5". An
        // equal one keeps its whole line, even with a final ";" the form left out.
        const QString oldText = TextAfter(QStringLiteral("\t"), lines_.at(i));
        if (FieldProperty::SameProperty(oldText, field.text))
            out << lines_.at(i);
        else
            out << TabField(0, lines_.at(i)) + QLatin1Char('\t') + field.text;
    }
    // Fields that had no line yet come last, in form order; those without a property are left out.
    for (int f = 0; f < fields.size(); ++f) {
        if (!written[f] && fields.at(f).typed)
            out << fields.at(f).key() + QLatin1Char('\t') + fields.at(f).text;
    }
    return out;
}

QByteArray PropertyFile::encode(const QStringList& lines)
{
    QString text;
    // The last line gets its CR LF too, which readBytes takes as an ending and not as one more
    // line.
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return Cp1252::encode(text);
}

bool PropertyFile::save(const QString& path, const QStringList& lines, QString* error)
{
    QSaveFile file(ResolvePath(path));
    // QSaveFile replaces the target only in commit, so a failure at any of the three steps leaves
    // the earlier file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(encode(lines)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// --- counter files ---------------------------------------------------------------------

QString CounterFilePath(const QString& storedPath)
{
    if (storedPath.trimmed().isEmpty())
        return QString();
    // cleanPath takes out ".." parts, so the comparisons below see where a path really leads.
    const QString root = QDir::cleanPath(QFileInfo(AppFolder()).absoluteFilePath());
    QString path = QDir::cleanPath(QFileInfo(ResolvePath(ExpandPath(storedPath))).absoluteFilePath());
    // A link inside the root that points out of it leads out as well.
    const QFileInfo info(path);
    // The folder is resolved rather than the file, because canonicalFilePath is empty for a file
    // that does not exist yet.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (!folder.isEmpty() && !canonicalRoot.isEmpty()) {
        const QString real = info.exists() ? info.canonicalFilePath() : folder + QLatin1Char('/') + info.fileName();
        // The added "/" keeps a neighbour such as "/data2" from passing as lying below "/data".
        if (!real.startsWith(canonicalRoot + QLatin1Char('/')))
            return QString();
        return path;
    }
    // Reached when the folder or the root cannot be resolved, for example when it is missing; then
    // the cleaned text of the path decides.
    return path.startsWith(root + QLatin1Char('/')) ? path : QString();
}

QString ReadCounterFile(const QString& storedPath)
{
    const QString path = CounterFilePath(storedPath);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("0001");
    // Only the first line is the number; its line end is cut whether it is CR LF or LF.
    QString first = Cp1252::decode(file.readLine());
    while (first.endsWith(QLatin1Char('\n')) || first.endsWith(QLatin1Char('\r')))
        first.chop(1);
    return first.isEmpty() ? QStringLiteral("0001") : first;
}

bool WriteCounterFile(const QString& storedPath, const QString& value, QString* error)
{
    const QString path = CounterFilePath(storedPath);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("Räknarfilen måste ligga i programmets katalog: ") + storedPath;
        return false;
    }
    QSaveFile file(path);
    // The file is written anew with this one line, so further lines of an earlier file are not
    // kept.
    if (!file.open(QIODevice::WriteOnly) || file.write(Cp1252::encode(value + QStringLiteral("\r\n"))) < 0
        || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

namespace {

// Whether a stored next number is already past the one just used.
bool alreadyBeyond(const QString& stored, const QString& next)
{
    // Compares the digits as numbers, so width does not matter: stored "0045" is beyond "43",
    // while "0043" is not. A text without digits is never beyond, and the new number is then
    // written over it.
    const QString a = DigitsOnly(stored);
    const QString b = DigitsOnly(next);
    if (a.isEmpty() || b.isEmpty())
        return false;
    return a.toULongLong() > b.toULongLong();
}

} // namespace

bool AdvanceCounter(const CounterUse& use, QString* error)
{
    // No number was used, so there is nothing to move on.
    if (use.usedValue.isEmpty())
        return true;
    const QString next = FieldProperty::NextCounterValue(use.usedValue);
    if (!use.counterFile.isEmpty()) {
        // ReadCounterFile gives "0001" for a missing file too, so the path must exist before that
        // counts as a stored number worth keeping.
        if (alreadyBeyond(ReadCounterFile(use.counterFile), next) && PathExists(ExpandPath(use.counterFile)))
            return true;
        return WriteCounterFile(use.counterFile, next, error);
    }
    // The file is read again here, so lines changed by others since the form was opened are
    // carried along. A missing file has no lines and ends below as a removed property.
    PropertyFile file;
    if (!file.load(use.propertyFile, error))
        return false;
    const int index = file.findLine(use.fieldKey, use.fieldNumber);
    if (index < 0)
        return true; // the property was removed meanwhile
    QStringList lines = file.lines();
    const QString key = TabField(0, lines.at(index));
    QString text = TextAfter(QStringLiteral("\t"), lines.at(index));
    // The field may have been given another type since the record was opened; its field 1 is then
    // no counter number and stays.
    if (FieldProperty::TypeOf(text) != FieldProperty::Counter || alreadyBeyond(TabField(1, text), next))
        return true;
    QStringList parts = text.split(QLatin1Char('\t'));
    // A counter line may hold only its type: "4" is widened to two fields and becomes "4" TAB
    // "0043". Fields after the number are kept.
    while (parts.size() < 2)
        parts << QString();
    parts[1] = next;
    text = parts.join(QLatin1Char('\t'));
    lines[index] = key + QLatin1Char('\t') + text;
    return PropertyFile::save(use.propertyFile, lines, error);
}
