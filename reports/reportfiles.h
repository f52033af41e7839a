#pragma once
// The report definition files (".rep" in the reports folder) and the
// statistics period files (".per" in the statistics folder): plain text in
// Windows-1252, one "key=value" line per key ending in CR LF, keys in a fixed
// order and a key whose value is empty left out.
//
// A file is replaced whole through a temporary file in the same folder that
// is renamed over it once it is complete, so a failed write (a full disk, a
// lost connection while the counts are fetched) leaves the previous file as
// it was: never an empty or a missing one.
//
// Names typed for reports and periods become file names in their folder;
// PlainFileNameError refuses every name that could name another folder or
// a file outside it.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

using KeyValueLines = QList<QPair<QString, QString>>;

// The lines of a key file ("key=value", the value everything after the first
// "="; lines without "=" are skipped). CR LF or LF line ends. False with the
// reason when the file cannot be read.
bool ReadKeyFile(const QString& path, KeyValueLines& lines, QString* error = nullptr);
// Writes the lines in order, skipping those whose value is empty, through a
// temporary file renamed over the target. False with the reason.
bool WriteKeyFile(const QString& path, const KeyValueLines& lines, QString* error = nullptr);
QString KeyFileValue(const KeyValueLines& lines, const QString& key); // ignoring case; empty when absent

// Empty when the name can be a file name of its own folder; else why not.
QString PlainFileNameError(const QString& name);

// --- report definitions ----------------------------------------------------

// A report definition as its file holds it. Lists are TAB lists in memory
// (";" in the file); rules are "field:operator:value" items whose values keep
// a ";" as "+=".
struct ReportDefinition {
    QString fields;        // TAB list of field names
    QString sorting;       // TAB list of "[field]" items
    QString rules;         // TAB list of rule items
    QString columnWidths;  // TAB record field=width
    bool includeOldVisits = false;
    QString printOut;      // TAB record: Method=File|Printer, optional Printer=name
    QString layout;        // "Standard" or a layout file of the reports folder
    bool currentDataset = false;

    bool outputsToFile() const;
    QString printerName() const; // empty for the default printer
};

// The report's file in the folder: name + ".rep".
QString ReportFilePath(const QString& folder, const QString& name);
bool ReadReportDefinition(const QString& path, ReportDefinition& report, QString* error = nullptr);
bool WriteReportDefinition(const QString& path, const ReportDefinition& report, QString* error = nullptr);
// 1 output to a file, 0 printed, -1 no output chosen (or no file).
int ReportOutputIcon(const QString& path);

// --- rule items ------------------------------------------------------------

struct ReportRule {
    QString field;
    QString op;
    QString value; // alternatives separated by "+="
};

// An item is split at its first two ":" only, so a value keeps every ":" of
// its own ("12:30", a date with a time); field names and operators hold none.
ReportRule ParseReportRule(const QString& item);
QString ReportRuleItem(const ReportRule& rule);
QList<ReportRule> ParseReportRules(const QString& rules); // TAB list; empty items dropped

// --- statistics periods ----------------------------------------------------

// The three groups of counts and the order of their keys.
enum class StatisticsTime { CheckIn = 0, Booked = 1, CheckedOut = 2 };
constexpr int kStatisticsCounts = 12 + 31 + 7 + 24; // per time: months, days, weekdays, hours

struct StatisticsPeriod {
    QString from;
    QString to;
    QString rules; // TAB list (written with "|" between the items)
    // counts[time][slot]: slots 0-11 months 1-12, 12-42 days 1-31, 43-49
    // weekdays Monday-Sunday, 50-73 hours 0-23.
    qint64 counts[3][kStatisticsCounts] = {};
};

QString StatisticsKeyPrefix(StatisticsTime time); // "", "Boked ", "CheckedOut "
// The key of a slot within its group ("Month 1" ... "Hour 23").
QString StatisticsSlotKey(int slot);
QString StatisticsPeriodPath(const QString& folder, const QString& name);
// The period's name as listed: the file name without ".per".
QString StatisticsPeriodName(const QString& fileName);
KeyValueLines StatisticsPeriodLines(const StatisticsPeriod& period);
// Counts are read by their keys; a missing or unreadable count is 0.
StatisticsPeriod StatisticsPeriodFromLines(const KeyValueLines& lines);
bool ReadStatisticsPeriod(const QString& path, StatisticsPeriod& period, QString* error = nullptr);
bool WriteStatisticsPeriod(const QString& path, const StatisticsPeriod& period, QString* error = nullptr);
