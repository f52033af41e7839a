/*
 * Turns report definitions and statistics periods into key=value lines and back, with ReadKeyFile
 * and WriteKeyFile as the shared way to and from disk. An absent key reads as empty, false or 0,
 * which is what lets the writer leave empty values out. The key texts bind the two directions
 * together: a key changed on one side alone loses its value. The name check and the rule parsing
 * stand beside this and touch no file.
 */
#include "reports/reportfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "foundation/codec.h"
#include "foundation/records.h"

namespace {

// There is no escape for ";", so an item must not hold one: the single item "a;b" would come back
// as two.
QString listToFile(QString list) { return list.replace(QLatin1Char('\t'), QLatin1Char(';')); }
QString listFromFile(QString list) { return list.replace(QLatin1Char(';'), QLatin1Char('\t')); }

const char* const kSlotGroups[] = { "Month", "Day", "Weekday", "Hour" };
// Running totals of 12 months, 31 days, 7 weekdays and 24 hours: group g runs from kGroupStart[g]
// up to, but not including, kGroupStart[g + 1]. The closing 74 ends the hours and must equal
// kStatisticsCounts.
constexpr int kGroupStart[] = { 0, 12, 43, 50, 74 };

} // namespace

bool ReadKeyFile(const QString& path, KeyValueLines& lines, QString* error)
{
    // Cleared before the file is opened, so a failed read hands back no lines from an earlier
    // call.
    lines.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Kan inte läsa filen %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    const QString text = Cp1252::decode(file.readAll());
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        lines.append({ line.left(eq).toString(), line.mid(eq + 1).toString() });
    }
    return true;
}

bool WriteKeyFile(const QString& path, const KeyValueLines& lines, QString* error)
{
    QByteArray bytes;
    for (const auto& [key, value] : lines) {
        if (value.isEmpty())
            continue;
        bytes += Cp1252::encode(key + QLatin1Char('=') + value);
        bytes += "\r\n";
    }
    QSaveFile file(path);
    // The tests stop at the first failure, and a QSaveFile destroyed without a commit discards its
    // temporary file, so the target changes only when every byte was taken.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Kan inte spara filen %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

QString KeyFileValue(const KeyValueLines& lines, const QString& key)
{
    // When a key is repeated the first line wins.
    for (const auto& [k, v] : lines) {
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    }
    return QString();
}

QString PlainFileNameError(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Ange ett namn.");
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.startsWith(QLatin1Char('.'))
        || name != name.trimmed() || name.endsWith(QLatin1Char('.')))
        return QStringLiteral("Namnet \"%1\" kan inte användas som filnamn.").arg(name);
    for (const QChar c : name) {
        // The two-text form of arg fills both places at once, so a "%2" typed in the name is not
        // taken for the place of the character. A control character is shown by its code, a TAB as
        // "\x09".
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c) || !Cp1252::canEncode(c))
            return QStringLiteral("Namnet \"%1\" kan inte användas som filnamn: tecknet \"%2\" är inte tillåtet.")
                .arg(name, c.unicode() < 32 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')) : QString(c));
    }
    return QString();
}

// --- report definitions ----------------------------------------------------

bool ReportDefinition::outputsToFile() const
{
    return GetRecordValue(QStringLiteral("Method"), printOut).compare(QLatin1String("File"), Qt::CaseInsensitive) == 0;
}

QString ReportDefinition::printerName() const { return GetRecordValue(QStringLiteral("Printer"), printOut); }

QString ReportFilePath(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name + QStringLiteral(".rep"));
}

bool ReadReportDefinition(const QString& path, ReportDefinition& report, QString* error)
{
    // Reset first: when the file cannot be read the caller is left with a default definition, not
    // the previous one.
    report = ReportDefinition();
    KeyValueLines lines;
    if (!ReadKeyFile(path, lines, error))
        return false;
    report.fields = listFromFile(KeyFileValue(lines, QStringLiteral("Fields")));
    report.sorting = listFromFile(KeyFileValue(lines, QStringLiteral("Sorting")));
    report.rules = listFromFile(KeyFileValue(lines, QStringLiteral("Rules")));
    report.columnWidths = listFromFile(KeyFileValue(lines, QStringLiteral("ColumnWidths")));
    report.includeOldVisits = KeyFileValue(lines, QStringLiteral("IncludeOldVisits")) == QLatin1String("1");
    report.printOut = listFromFile(KeyFileValue(lines, QStringLiteral("PrintOut")));
    report.layout = KeyFileValue(lines, QStringLiteral("Layout"));
    report.currentDataset = KeyFileValue(lines, QStringLiteral("CurrentDataset")) == QLatin1String("1");
    return true;
}

bool WriteReportDefinition(const QString& path, const ReportDefinition& report, QString* error)
{
    // A false flag becomes an empty value, so WriteKeyFile drops its line; the reader takes
    // anything but exactly "1" as false.
    const QString one = QStringLiteral("1");
    const KeyValueLines lines = {
        { QStringLiteral("Fields"), listToFile(report.fields) },
        { QStringLiteral("Sorting"), listToFile(report.sorting) },
        { QStringLiteral("Rules"), listToFile(report.rules) },
        { QStringLiteral("ColumnWidths"), listToFile(report.columnWidths) },
        { QStringLiteral("IncludeOldVisits"), report.includeOldVisits ? one : QString() },
        { QStringLiteral("PrintOut"), listToFile(report.printOut) },
        { QStringLiteral("Layout"), report.layout },
        { QStringLiteral("CurrentDataset"), report.currentDataset ? one : QString() },
    };
    const QString folder = QFileInfo(path).absolutePath();
    // QSaveFile does not create folders, so the path must exist before the write; mkpath also
    // succeeds when it already does.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Kan inte skapa katalog \"%1\"").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return WriteKeyFile(path, lines, error);
}

int ReportOutputIcon(const QString& path)
{
    ReportDefinition report;
    // An empty output has to be caught here: outputsToFile only tells "File" from the rest and
    // would let it count as printed.
    if (!ReadReportDefinition(path, report) || report.printOut.isEmpty())
        return -1;
    return report.outputsToFile() ? 1 : 0;
}

// --- rule items ------------------------------------------------------------

ReportRule ParseReportRule(const QString& item)
{
    ReportRule rule;
    const qsizetype first = item.indexOf(QLatin1Char(':'));
    if (first < 0) {
        rule.field = item;
        return rule;
    }
    rule.field = item.left(first);
    // "Tid:=:12:30" has its first ":" at 3 and its second at 5: field "Tid", operator "=", value
    // "12:30". An item that ends earlier leaves the remaining parts empty.
    const qsizetype second = item.indexOf(QLatin1Char(':'), first + 1);
    if (second < 0) {
        rule.op = item.mid(first + 1);
        return rule;
    }
    rule.op = item.mid(first + 1, second - first - 1);
    rule.value = item.mid(second + 1);
    return rule;
}

QString ReportRuleItem(const ReportRule& rule)
{
    // Both ":" are written even when parts are empty: the item "Tid" comes back as "Tid::", which
    // parses to the same three parts.
    return rule.field + QLatin1Char(':') + rule.op + QLatin1Char(':') + rule.value;
}

QList<ReportRule> ParseReportRules(const QString& rules)
{
    QList<ReportRule> out;
    for (const QString& item : rules.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        if (!item.trimmed().isEmpty())
            out << ParseReportRule(item);
    }
    return out;
}

// --- statistics periods ----------------------------------------------------

QString StatisticsKeyPrefix(StatisticsTime time)
{
    switch (time) {
    case StatisticsTime::CheckIn:
        return QString();
    case StatisticsTime::Booked:
        // The spelling belongs to the file format: reading looks for exactly this text, so with
        // another one the booked counts of existing files would read as 0.
        return QStringLiteral("Boked ");
    case StatisticsTime::CheckedOut:
        return QStringLiteral("CheckedOut ");
    }
    return QString();
}

QString StatisticsSlotKey(int slot)
{
    for (int g = 0; g < 4; ++g) {
        // Slot 45 is below 50, so g is 2 and the number is 45 - 43 + 1 = 3: "Weekday 3". Hours
        // count from 0, so slot 50 gives "Hour 0". A slot from 74 up fits no group and gets an
        // empty key.
        if (slot < kGroupStart[g + 1]) {
            const int number = slot - kGroupStart[g] + (g == 3 ? 0 : 1);
            return QStringLiteral("%1 %2").arg(QLatin1String(kSlotGroups[g])).arg(number);
        }
    }
    return QString();
}

QString StatisticsPeriodPath(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name + QStringLiteral(".per"));
}

QString StatisticsPeriodName(const QString& fileName)
{
    QString name = QFileInfo(fileName).fileName();
    if (name.endsWith(QLatin1String(".per"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

KeyValueLines StatisticsPeriodLines(const StatisticsPeriod& period)
{
    KeyValueLines lines = { { QStringLiteral("From"), period.from }, { QStringLiteral("To"), period.to } };
    QString rules = period.rules;
    lines.append({ QStringLiteral("Rules"), rules.replace(QLatin1Char('\t'), QLatin1Char('|')) });
    for (int t = 0; t < 3; ++t) {
        const QString prefix = StatisticsKeyPrefix(StatisticsTime(t));
        // A count of 0 is written as "0", which is not empty, so all 3 * 74 = 222 counts get a
        // line.
        for (int slot = 0; slot < kStatisticsCounts; ++slot)
            lines.append({ prefix + StatisticsSlotKey(slot), QString::number(period.counts[t][slot]) });
    }
    return lines;
}

StatisticsPeriod StatisticsPeriodFromLines(const KeyValueLines& lines)
{
    StatisticsPeriod period;
    // The hash spares a scan of the whole list for each of the 222 counts. The first of repeated
    // keys is kept, as in KeyFileValue, but here the key must match in case as well.
    QHash<QString, QString> values;
    for (const auto& [k, v] : lines) {
        if (!values.contains(k))
            values.insert(k, v);
    }
    period.from = values.value(QStringLiteral("From"));
    period.to = values.value(QStringLiteral("To"));
    period.rules = values.value(QStringLiteral("Rules")).replace(QLatin1Char('|'), QLatin1Char('\t'));
    for (int t = 0; t < 3; ++t) {
        const QString prefix = StatisticsKeyPrefix(StatisticsTime(t));
        for (int slot = 0; slot < kStatisticsCounts; ++slot) {
            QString text = values.value(prefix + StatisticsSlotKey(slot));
            // Digits may be grouped by no-break spaces, which would make toLongLong fail. An
            // ordinary blank inside the number is kept and makes the count 0, as does a negative
            // number.
            text.remove(QChar(0xA0));
            bool ok = false;
            const qint64 n = text.trimmed().toLongLong(&ok);
            period.counts[t][slot] = ok && n > 0 ? n : 0;
        }
    }
    return period;
}

bool ReadStatisticsPeriod(const QString& path, StatisticsPeriod& period, QString* error)
{
    KeyValueLines lines;
    if (!ReadKeyFile(path, lines, error))
        return false;
    // Assigned only after a good read, so a failure leaves the caller's period as it was.
    period = StatisticsPeriodFromLines(lines);
    return true;
}

bool WriteStatisticsPeriod(const QString& path, const StatisticsPeriod& period, QString* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Kan inte skapa katalog \"%1\"").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return WriteKeyFile(path, StatisticsPeriodLines(period), error);
}
