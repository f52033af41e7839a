/*
 * Answers separate questions about visits: the fields a layout can use, a person's earlier visits,
 * visitor numbers by field pattern, two overview lists and the counts of a period. The lookups
 * check that the database is alive before they query it. The earlier visits and both overviews run
 * through openScratch and share the data module's ADOQuery1, so each of them replaces the result
 * of the one before; the pattern search and the period counts use a query of their own. Statements
 * are written with bracketed names and pass through AdaptSqlDialect just before they run.
 */
#include "visitlookups.h"

#include "data/datahooks.h"
#include "data/dataset.h"
#include "data/dbguards.h"
#include "data/dbmodule.h"
#include "data/dialect.h"
#include "data/fieldlists.h"
#include "data/gridcolumns.h"
#include "data/notes.h"
#include "data/rulelists.h"
#include "data/sqlconditions.h"
#include "data/visitlists.h"

#include "foundation/datetext.h"
#include "foundation/inifile.h"
#include "foundation/records.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include <array>

namespace {

const QString kBesokare = QStringLiteral("Besokare");
const QString kMottag = QStringLiteral("Mottag");

// Empty items are dropped, so the trailing tab these lists end with adds no extra item.
QStringList tabItems(const QString& list) { return list.split(QLatin1Char('\t'), Qt::SkipEmptyParts); }

// The caption a layout shows for a visit column; the key when it has none.
QString visitCaptionOr(const QString& column, const QString& key)
{
    const QString caption = VisitFieldCaption(column);
    return caption.isEmpty() ? key : caption;
}

// The text with the inside of its '...' literals replaced by "_", same length.
QString withoutLiterals(const QString& text)
{
    // Keeping the length lets positions found in the masked text be used in the real one: enamn =
    // 'extra' becomes enamn = '_____', so only the column name can match.
    QString out = text;
    bool inLiteral = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i] == QLatin1Char('\'')) {
            inLiteral = !inLiteral; // a doubled quote closes and opens again
            continue;
        }
        if (inLiteral)
            out[i] = QLatin1Char('_');
    }
    return out;
}

// The person columns both tables of the overviews have, qualified with the
// visit table, so that the user's rules name the visitor's columns and not
// the recipient's (unqualified, the engines refuse them as ambiguous).
} // namespace

// The names are searched in the masked text but replaced in the real one, so [Enamn] = 'enamn'
// becomes [Besokare].[Enamn] = 'enamn'. A name that follows a dot is already qualified and is left
// alone, and so is one that is part of a longer word. Only the text changes; the bound values keep
// their order.
SqlStatement QualifiedForVisitJoin(const SqlStatement& rules)
{
    static const QRegularExpression column(
        QStringLiteral("(?<![.\\w\\[`])[\\[`]?(enamn|fnamn|extra|extra2|id_mottag)[\\]`]?(?![\\w.])"),
        QRegularExpression::CaseInsensitiveOption);
    SqlStatement out = rules;
    QList<QRegularExpressionMatch> matches;
    auto it = column.globalMatch(withoutLiterals(out.text));
    while (it.hasNext())
        matches << it.next();
    // Replacing from the last match to the first keeps the positions of the earlier matches valid
    // while the text grows.
    for (qsizetype i = matches.size() - 1; i >= 0; --i) {
        const QRegularExpressionMatch& m = matches[i];
        const QString name = out.text.mid(m.capturedStart(1), m.capturedLength(1));
        out.text.replace(m.capturedStart(0), m.capturedLength(0), QStringLiteral("[Besokare].[%1]").arg(name));
    }
    return out;
}

namespace {

// The text ends with WHERE, so the caller must append a condition. The left join keeps visits
// whose recipient is not found in Mottag. setUpOverviewGrid goes by the position of these fields
// and by the prefixes in the aliases, so a change of order or alias here has to be followed there.
QString overviewSelect(const QString& visitTable, bool withIdVisit)
{
    QString s = QStringLiteral("Select [id],[Status],[%1].[enamn] AS [%1.enamn],[%1].[fnamn] AS [%1.fnamn],[foretag],"
                               "[checkin],[checkut],[Mottag].[enamn] AS [Mottag.enamn],[Mottag].[fnamn] AS "
                               "[Mottag.fnamn],[Mottag].[comdep] AS [Mottag.comdep],[giltfrom],[gilttom]")
                    .arg(visitTable);
    if (withIdVisit)
        s += QStringLiteral(",[id_visit]");
    s += QStringLiteral(" From [%1] left join [Mottag] on [%1].[id_mottag] = [Mottag].[id_mottag] WHERE ").arg(visitTable);
    return s;
}

// Besokare.enamn with the mark besokare. gives enamn; a name without the mark comes back whole.
QString afterMark(const QString& name, const QString& mark)
{
    const qsizetype at = name.indexOf(mark, 0, Qt::CaseInsensitive);
    return at < 0 ? name : name.mid(at + mark.size());
}

// The overview grid: columns 2 to 7 visit captions and fixed widths, the
// later labelled ones "Mot " and the recipient caption; the first and the
// last two columns are hidden.
void setUpOverviewGrid(Dataset& query, DatasetModel* grid)
{
    const int n = query.fieldCount();
    static const int widths[] = { 20, 90, 80, 80, 90, 90 };
    for (int i = 0; i < n; ++i) {
        // Positions are counted from 1 here. With the 12 fields of the history, column 1 (id) and
        // columns 11 and 12 (the validity times) are hidden, and 8 to 10 are the recipient's.
        const int column = i + 1;
        if (column == 1 || column > n - 2) {
            query.setFieldVisible(i, false);
            continue;
        }
        const QString name = afterMark(query.field(i).name, QStringLiteral("besokare."));
        if (column <= 7) {
            query.setDisplayLabel(i, VisitFieldCaption(name));
        } else {
            const QString recipientField = afterMark(name, QStringLiteral("mottag."));
            query.setDisplayLabel(i, QStringLiteral("Mot ") + FieldCaption(recipientField, kMottag));
        }
    }
    // Labels and visibility belong to the query and are set even without a grid; only the widths
    // need one.
    if (!grid)
        return;
    if (grid->dataset() != &query)
        grid->setDataset(&query);
    // Here i counts from 0, so the fields 1 to 6 take widths[0] to widths[5], and later ones get
    // 90.
    for (int i = 1; i < n - 2; ++i) {
        const int c = grid->columnOfField(query.field(i).name);
        if (c >= 0)
            grid->setColumnWidth(c, i + 1 <= 7 ? widths[i - 1] : 90);
    }
}

// Closes whatever the shared query held, so rows from an earlier call must be copied or finished
// with first. On success the query stays open for the caller. The reason goes to error only when
// the statement fails; a missing module gives false alone.
bool openScratch(const SqlStatement& statement, QString* error)
{
    TfrmDbLite* module = frmDbLite();
    if (!module)
        return false;
    Dataset& q = module->ADOQuery1;
    q.close();
    if (q.open(module->ADOConnection1(), AdaptSqlDialect(statement)))
        return true;
    if (error)
        *error = q.lastError();
    return false;
}

// A date text of the workstation's format as yyyy-mm-dd; the text itself
// when it is no date.
QString isoDateOf(const QString& text)
{
    const TDateTime d = TextToDate(text.trimmed());
    return d > 0 ? IsoDate(d) : text.trimmed();
}

// The two characters after the first occurrence of the mark (the n-th for
// "-"), as a whole number in range; -1 otherwise.
int partAfter(const QString& value, QChar mark, int occurrence, int low, int high)
{
    // In 2024-03-15 09:30 the first dash gives 3, the second 15 and the blank 9. Two characters
    // are always taken, so an hour written 9:30 yields "9:", which is no number, and the result is
    // -1.
    qsizetype at = -1;
    for (int i = 0; i < occurrence; ++i) {
        at = value.indexOf(mark, at + 1);
        if (at < 0)
            return -1;
    }
    bool ok = false;
    const int n = value.mid(at + 1, 2).toInt(&ok);
    return ok && n >= low && n <= high ? n : -1;
}

// Month, day and weekday are indexed by their own number from 1, leaving element 0 unused; hours
// start at 0.
struct Counters {
    std::array<int, 13> month {};
    std::array<int, 32> day {};
    std::array<int, 8> weekday {};
    std::array<int, 24> hour {};

    void add(const QString& value, const QString& from, const QString& toStar)
    {
        // A row is selected when any one of its three times lies in the period, so each time is
        // tested again by itself. The comparison is by character: with toStar 2024-01-31* the text
        // 2024-01-31 09:30 is still inside, because a blank sorts before the star.
        if (value.isEmpty() || value < from || value > toStar)
            return;
        const TDateTime date = TextToDate(NormalizeDateSeparators(value.left(10)));
        if (date > 0) {
            // The week is counted from Monday: Monday 2 becomes 1, Saturday 7 becomes 6 and Sunday
            // 1 becomes 7.
            const int sundayFirst = DayOfWeek(date); // 1 Sunday ... 7 Saturday
            ++weekday[sundayFirst == 1 ? 7 : sundayFirst - 1];
        }
        if (const int m = partAfter(value, QLatin1Char('-'), 1, 1, 12); m > 0)
            ++month[m];
        if (const int d = partAfter(value, QLatin1Char('-'), 2, 1, 31); d > 0)
            ++day[d];
        // Zero is accepted here, unlike for month and day, because midnight is hour 0.
        if (const int h = partAfter(value, QLatin1Char(' '), 1, 0, 23); h >= 0)
            ++hour[h];
    }

    // Zero counts are written too, so each call adds the same 74 lines, such as "Boked Month 1=0"
    // for the prefix "Boked ".
    void write(const QString& prefix, QStringList& lines) const
    {
        for (int i = 1; i <= 12; ++i)
            lines << QStringLiteral("%1Month %2=%3").arg(prefix).arg(i).arg(month[i]);
        for (int i = 1; i <= 31; ++i)
            lines << QStringLiteral("%1Day %2=%3").arg(prefix).arg(i).arg(day[i]);
        for (int i = 1; i <= 7; ++i)
            lines << QStringLiteral("%1Weekday %2=%3").arg(prefix).arg(i).arg(weekday[i]);
        for (int i = 0; i <= 23; ++i)
            lines << QStringLiteral("%1Hour %2=%3").arg(prefix).arg(i).arg(hour[i]);
    }
};

} // namespace

// Builds one text of key=caption items, each ended by a tab, in a fixed order. An empty caption is
// replaced by the key, which is why the items without a column of their own are added with an
// empty text.
QString LayoutDataFields()
{
    QString out;
    auto add = [&out](const QString& key, const QString& caption) {
        out += key + QLatin1Char('=') + (caption.isEmpty() ? key : caption) + QLatin1Char('\t');
    };
    add(QStringLiteral("Arende"), visitCaptionOr(QStringLiteral("Arende"), QStringLiteral("Arende")));
    add(QStringLiteral("Efternamn"), visitCaptionOr(QStringLiteral("Enamn"), QStringLiteral("Efternamn")));
    add(QStringLiteral("Förnamn"), visitCaptionOr(QStringLiteral("Fnamn"), QStringLiteral("Förnamn")));
    add(QStringLiteral("Företag"), visitCaptionOr(QStringLiteral("Foretag"), QStringLiteral("Företag")));
    add(QStringLiteral("PersonID"), visitCaptionOr(QStringLiteral("personnr"), QStringLiteral("PersonID")));
    add(QStringLiteral("Nr"), visitCaptionOr(QStringLiteral("Nr"), QStringLiteral("Nr")));
    add(QStringLiteral("RegNr"), visitCaptionOr(QStringLiteral("RegNr"), QStringLiteral("RegNr")));
    add(QStringLiteral("Extra"), visitCaptionOr(QStringLiteral("extra"), QStringLiteral("Extra")));
    add(QStringLiteral("Extra2"), visitCaptionOr(QStringLiteral("extra2"), QStringLiteral("Extra2")));
    // Without a database the highest number is 2, so the loop from 3 adds nothing and the list
    // keeps just the two fixed extra fields.
    const int highest = EnsureDbAlive() ? HighestExtraFieldNumber() : 2;
    for (int n = 3; n <= highest; ++n) {
        const QString key = QStringLiteral("Extra%1").arg(n);
        add(key, visitCaptionOr(key, key));
    }
    add(QStringLiteral("ID"), visitCaptionOr(QStringLiteral("ID"), QStringLiteral("ID")));
    add(QStringLiteral("ID_Visit"), visitCaptionOr(QStringLiteral("ID_Visit"), QStringLiteral("ID_Visit")));
    add(QStringLiteral("Kontakt"), QStringLiteral("Mottagare"));
    const QList<QPair<QString, QString>> recipient = {
        { QStringLiteral("Efternamn"), QStringLiteral("Enamn") }, { QStringLiteral("Förnamn"), QStringLiteral("Fnamn") },
        { QStringLiteral("Telefon"), QStringLiteral("Telefon") }, { QStringLiteral("Företag"), QStringLiteral("ComDep") },
        { QStringLiteral("Extra"), QStringLiteral("Extra") },     { QStringLiteral("Extra2"), QStringLiteral("Extra2") },
        { QStringLiteral("Epost"), QStringLiteral("Email") },
    };
    for (const auto& [suffix, column] : recipient)
        add(QStringLiteral("Mottagare ") + suffix, QStringLiteral("Mottagare ") + FieldCaption(column, kMottag));
    for (const char* key : { "Mottagare Bild", "Bokad", "Bokad datum", "Bokad klockslag", "Incheckad",
                             "Incheckad datum", "Incheckad klockslag", "Utcheckad", "Utcheckad datum",
                             "Utcheckad klockslag", "Giltigt tom", "Giltigt tom datum", "Giltigt tom klockslag",
                             "Dagens datum", "Dagens datum och tid" })
        add(QString::fromUtf8(key), QString());
    if (AddressesEnabled()) {
        // "C/0" with the digit zero: layouts name the field so.
        for (const char* key : { "C/0 Avdelning", "Postadress", "Postnr & Ort", "Land", "Telefon", "Fax", "Mobil",
                                 "E-Post" })
            add(QString::fromUtf8(key), QString());
    }
    if (DataHooks::accessControl().areasInUse()) {
        add(QStringLiteral("Område Namn"), QString());
        add(QStringLiteral("Område ID"), QString());
    }
    add(QStringLiteral("Grupp Antal"), QString());
    add(QStringLiteral("Grupp Nummer"), QString());
    return out;
}

bool AddressesEnabled()
{
    // The setting says that addresses are not used, hence the negation.
    return !ReadSettingBool(QStringLiteral("Inställningar"), QStringLiteral("Adresser används ej"), false);
}

// Appends one line per BesOld row of the person: ID, Status, the extra fields in the order asked
// for and the row's number from 1, separated by tabs. When the database or the statement fails,
// lines is left as it was.
void PreviousVisits(const QString& personId, const QString& extraFields, QStringList& lines)
{
    if (!EnsureDbAlive())
        return;
    TfrmDbLite* module = frmDbLite();
    if (!module)
        return;
    QStringList fields = { QStringLiteral("ID"), QStringLiteral("Status") };
    fields += tabItems(extraFields);

    // Every column is read and the fields picked by name, so a requested
    // field never becomes part of the statement.
    if (!openScratch(QStringLiteral("SELECT * FROM [BesOld] WHERE [ID_PERSON] = ") + SqlStatement::value(personId),
                     nullptr))
        return;
    Dataset& q = module->ADOQuery1;
    // A field the table lacks keeps its place with a negative index and gives an empty text below,
    // so the positions in the line still match the request.
    QList<int> columns;
    for (const QString& f : fields)
        columns << q.fieldIndex(f.trimmed());
    for (int row = 0; row < q.rowCount(); ++row) {
        if ((row + 1) % 10 == 0)
            DataHooks::progress().showStatus(QStringLiteral("Hämtar tidigare besök (%1)").arg(row + 1));
        QString line;
        for (int c : columns)
            line += (c >= 0 ? q.textAt(row, c) : QString()) + QLatin1Char('\t');
        line += QString::number(row + 1);
        lines << line;
    }
    q.close();
}

// Nothing to do here or in PreviousVisitSaved: PreviousVisits reads BesOld anew on each call and
// keeps no rows between calls.
void PreviousVisitsDeleted() { }

void PreviousVisitSaved() { }

// Takes tab-separated field=pattern items, which must all match, and returns one visitor number
// per person, each followed by a tab. Items without a field name before the equals sign are
// skipped. A failed query gives the same empty text as no match.
QString FindVisitorNumbers(const QString& fieldPatterns)
{
    if (!EnsureDbAlive())
        return QString();
    TfrmDbLite* module = frmDbLite();
    if (!module)
        return QString();
    const QSqlDatabase db = module->ADOConnection1();
    const SqlScope scope(db, kBesokare);

    SqlStatement condition;
    for (const QString& entry : tabItems(fieldPatterns)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString column = scope.column(entry.left(eq), nullptr);
        if (column.isEmpty())
            return QString(); // a field the table lacks matches no row
        if (!condition.isEmpty())
            condition += QStringLiteral(" and ");
        condition += column + QStringLiteral(" like ") + SqlStatement::value(entry.mid(eq + 1));
    }
    // If no usable pattern was given there is no where, and the whole table is read.
    SqlStatement statement(QStringLiteral("Select [id_person],[id] From [Besokare]"));
    if (!condition.isEmpty())
        statement = statement + QStringLiteral(" where ") + condition;

    QStringList persons;
    QStringList numbers;
    QHash<QString, int> position;
    QSqlQuery q;
    if (DbExec(AdaptSqlDialect(statement), db, &q)) {
        while (q.next()) {
            const QString person = q.value(0).toString();
            const QString number = q.value(1).toString();
            const auto it = position.constFind(person);
            // A later row of the same person replaces the number but keeps the person's place: the
            // rows P1 10, P2 11, P1 12 give 12 and then 11.
            if (it != position.constEnd()) {
                numbers[*it] = number;
            } else {
                position.insert(person, int(persons.size()));
                persons << person;
                numbers << number;
            }
        }
    }
    QString out;
    for (const QString& n : numbers)
        out += n + QLatin1Char('\t');
    return out;
}

// Lists the current visits with status 2, narrowed by the user's rules and, if asked, to those
// checked in today. The rows stay in ADOQuery1, which the grid shows, so the next lookup through
// openScratch takes them away.
bool ShowCheckedInVisits(DatasetModel* grid, bool todayOnly, QString* error)
{
    if (!EnsureDbAlive() || !frmDbLite())
        return false;
    SqlStatement condition = QStringLiteral("[Status] = ") + SqlStatement::value(QStringLiteral("2"));
    SqlStatement rules;
    AddUserDbRules(rules);
    // The rules are gathered in a statement of their own so that only their column names get
    // qualified for the join.
    if (!rules.isEmpty())
        condition = condition + QStringLiteral(" and ") + QualifiedForVisitJoin(rules);
    if (todayOnly)
        condition = condition + QStringLiteral(" and ([checkin] like ")
            + SqlStatement::value(IsoDate(Clock::today()) + QLatin1Char('%')) + QStringLiteral(")");
    const SqlStatement statement = overviewSelect(kBesokare, HasIdVisit) + condition;
    if (!openScratch(statement, error))
        return false;
    setUpOverviewGrid(frmDbLite()->ADOQuery1, grid);
    return true;
}

bool ShowVisitHistory(DatasetModel* grid, const QString& fromDate, const QString& toDate, QString* error)
{
    if (!EnsureDbAlive() || !frmDbLite())
        return false;
    const QString from = isoDateOf(fromDate);
    // The end must be a real date because a day is added to it below; a start that is no date is
    // compared as the text it is.
    const TDateTime to = TextToDate(toDate.trimmed());
    if (to <= 0) {
        if (error)
            *error = QStringLiteral("\"%1\" is not a date").arg(toDate);
        return false;
    }
    // The day after serves as an open end: for 2024-01-31 the bound is < 2024-02-01, which takes
    // in 2024-01-31 23:59.
    const QString end = IsoDate(to + 1);
    auto period = [&](const QString& table) {
        return overviewSelect(table, false) + QStringLiteral("(([CheckIn] >= ") + SqlStatement::value(from)
            + QStringLiteral(" and [CheckIn] < ") + SqlStatement::value(end) + QStringLiteral("))");
    };
    // Both parts leave out id_visit so that their columns agree, as a union requires. The result
    // takes its field names from the first part, so the besokare. prefix the grid setup looks for
    // holds for BesOld's rows too. A union also merges rows that are equal in every column.
    const SqlStatement statement = period(kBesokare) + QStringLiteral(" union ") + period(QStringLiteral("BesOld"));
    if (!openScratch(statement, error))
        return false;
    setUpOverviewGrid(frmDbLite()->ADOQuery1, grid);
    return true;
}

// Reads the three times of the matching visits in Besokare, BesOld and BesArc and counts them in
// three separate sets. Lines are appended only after all three tables have been read, so a failure
// leaves the list untouched.
bool FetchStatisticsPeriod(const QString& from, const QString& to, const QString& rules, QStringList& lines,
                           QString* error)
{
    if (!EnsureDbAlive() || !frmDbLite())
        return false;
    const QSqlDatabase db = frmDbLite()->ADOConnection1();
    ProgressHooks& progress = DataHooks::progress();
    progress.showStatus(QStringLiteral("Hämtar perioden ") + from + QStringLiteral(" till ") + to);
    Counters checkIn, booked, checkedOut;

    const SqlStatement f = SqlStatement::value(from);
    // To <= the percent sign is an ordinary character and not a wildcard; it extends the bound
    // past the bare date, as the star in toStar does for the test in Counters::add.
    const SqlStatement t = SqlStatement::value(to + QLatin1Char('%'));
    // The outer parentheses hold the three alternatives together, since further conditions are
    // joined to them with and.
    SqlStatement condition = QStringLiteral("(([CheckIn] >= ") + f + QStringLiteral(" and [CheckIn] <= ") + t
        + QStringLiteral(") or ([CheckUt] >= ") + f + QStringLiteral(" and [CheckUt] <= ") + t
        + QStringLiteral(") or ([GiltFrom] >= ") + f + QStringLiteral(" and [GiltFrom] <= ") + t + QStringLiteral("))");
    AddUserDbRules(condition);
    if (!rules.trimmed().isEmpty()) {
        const SqlStatement ruleCondition
            = RulesToSql(rules, VisitTextFieldNames(kBesokare), SqlScope(db, kBesokare), Clock::today());
        if (!ruleCondition.isEmpty())
            condition = condition + QStringLiteral(" and (") + ruleCondition + QStringLiteral(")");
    }

    progress.showStatus(QStringLiteral("Undersöker data"));
    const QString toStar = to + QLatin1Char('*');
    for (const char* table : { "Besokare", "BesOld", "BesArc" }) {
        const SqlStatement statement
            = QStringLiteral("SELECT [CHECKIN],[GILTFROM],[CHECKUT] FROM [%1] WHERE ").arg(QLatin1String(table))
            + condition;
        QSqlQuery q;
        if (!DbExec(AdaptSqlDialect(statement), db, &q)) {
            progress.closeStatus();
            // A refused condition carries its own reason; otherwise the reason comes from the
            // connection.
            if (error)
                *error = condition.isRefused() ? condition.error : ReportDbErrors(db);
            return false;
        }
        while (q.next()) {
            checkIn.add(q.value(0).toString(), from, toStar);
            booked.add(q.value(1).toString(), from, toStar);
            checkedOut.add(q.value(2).toString(), from, toStar);
        }
        ProcessMessages();
    }
    progress.closeStatus();

    lines << QStringLiteral("From=") + from << QStringLiteral("To=") + to;
    if (!rules.trimmed().isEmpty()) {
        QString joined = rules;
        // The rule list is separated by tabs; with bars instead it stays one line without tabs.
        joined.replace(QLatin1Char('\t'), QLatin1Char('|'));
        lines << QStringLiteral("Rules=") + joined;
    }
    checkIn.write(QString(), lines);
    booked.write(QStringLiteral("Boked "), lines);
    checkedOut.write(QStringLiteral("CheckedOut "), lines);
    return true;
}
