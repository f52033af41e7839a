/*
 * Carries out the commands on visit records that need a question, a confirmation or a log row
 * around the data layer's work. A special replace runs in two steps: ParseSpecialReplace turns the
 * dialog's answer into a parameter record and has the user confirm it, then RunSpecialReplace
 * applies that record to the chosen tables in one transaction. The archive commands ask with a row
 * count before they move anything. Cancelling a booking and deleting a person both copy the row
 * first, because the log and the export need it after it is gone.
 */
#include "desk/recordcommands.h"

#include "data/bulkreplace.h"
#include "data/dataset.h"
#include "data/dbguards.h"
#include "data/dbmodule.h"
#include "data/rowrecords.h"
#include "data/sqltoolbox.h"
#include "data/visitlists.h"
#include "data/visitlog.h"
#include "data/visitmoves.h"
#include "data/visitrows.h"
#include "data/visitstatus.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"

namespace {

// Each pair holds the word the user sees and the method name written to the parameter record. The
// order is also the order of the list ReplaceSpecialWords returns.
const char16_t* const kWords[][2] = { { u"Antal", u"Count" }, { u"Numrera", u"Enumerate" }, { u"Öka", u"Increase" },
    { u"Minska", u"Decrease" }, { u"FormatDate", u"FormatDate" } };

// The search value must be the word with "!!" in front: "!!Antal" gives "Count", while "Antal"
// gives the empty text and stays an ordinary search value.
QString methodOf(const QString& searchValue)
{
    for (const auto& word : kWords) {
        if (TextEquals(searchValue, QStringLiteral("!!") + QString::fromUtf16(word[0])))
            return QString::fromUtf16(word[1]);
    }
    return QString();
}

bool confirmed(const QString& text)
{
    return MsgBox(text, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

// Blanks around the number are accepted. On failure *value is 0, so the result has to be tested
// before the number is used.
bool wholeNumber(const QString& text, int* value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

QString ReplaceSpecialWords()
{
    QStringList words;
    for (const auto& word : kWords)
        words << QString::fromUtf16(word[0]);
    return words.join(u'\t');
}

bool IsSpecialReplace(const QString& searchValue)
{
    return !methodOf(searchValue).isEmpty();
}

// The answer holds field, search value and argument, separated by TABs. An empty result means that
// nothing is to be run: the search value is no special word, the argument has the wrong format
// (already reported here), or the user cancelled.
QString ParseSpecialReplace(const QString& answer)
{
    const QString field = TabField(0, answer);
    const QString method = methodOf(TabField(1, answer));
    const QString argument = TabField(2, answer);
    if (method.isEmpty())
        return QString();
    QString result = SetRecordValue(QStringLiteral("Method"), method, QString());
    result = SetRecordValue(QStringLiteral("Field"), field, result);
    const QString fieldLine = QStringLiteral("Fält: %1\r\n").arg(field);
    if (method == u"Count") {
        // The argument is a count, then optionally a filler and the mark "n". "5" gives count 5
        // and filler "0"; "5,x" gives filler "x"; "5,x,n" gives filler "x" with NumericOnly set.
        const qsizetype comma = argument.indexOf(u',');
        int count = 0;
        QString filler = comma < 0 ? QStringLiteral("0") : argument.mid(comma + 1);
        if (!wholeNumber(comma < 0 ? argument : argument.left(comma), &count)) {
            MsgBox(QStringLiteral("Fel format: Specialfunktion Antal"), MB_OK | MB_ICONINFORMATION);
            return QString();
        }
        bool numericOnly = false;
        // The part after the filler's first comma is cut off only when it is the mark "n";
        // otherwise the comma belongs to the filler, so "5,a,b" fills with "a,b".
        if (const qsizetype inner = filler.indexOf(u','); inner >= 0 && TextEquals(filler.mid(inner + 1), QStringLiteral("n"))) {
            filler = filler.left(inner);
            numericOnly = true;
        }
        if (!confirmed(QStringLiteral("Specialfunktion Antal\r\n") + fieldLine + QStringLiteral("Antal: %1\r\n").arg(count)
                + QStringLiteral("Fyll med text %1").arg(filler)))
            return QString();
        result = SetRecordValue(QStringLiteral("Count"), QString::number(count), result);
        result = SetRecordValue(QStringLiteral("Value"), filler, result);
        return SetRecordValue(QStringLiteral("NumericOnly"), numericOnly ? QStringLiteral("1") : QStringLiteral("0"), result);
    }
    if (method == u"Enumerate") {
        int start = 0;
        // The number is parsed only as a check. The text goes into the record as typed, so a start
        // of "007" keeps its zeros, whereas Count stores the parsed number.
        if (!wholeNumber(argument, &start)) {
            MsgBox(QStringLiteral("Fel format: Specialfunktion Numrera"), MB_OK | MB_ICONINFORMATION);
            return QString();
        }
        if (!confirmed(QStringLiteral("Specialfunktion Numrera\r\n") + fieldLine + QStringLiteral("Start: %1").arg(argument)))
            return QString();
        return SetRecordValue(QStringLiteral("Start"), argument, result);
    }
    if (method == u"Increase" || method == u"Decrease") {
        const QString title = method == u"Increase" ? QStringLiteral("Specialfunktion Öka\r\n")
                                                    : QStringLiteral("Specialfunktion Minska\r\n");
        if (!confirmed(title + QStringLiteral("Field: %1\r\nValue: %2").arg(field, argument)))
            return QString();
        return SetRecordValue(QStringLiteral("Value"), argument, result);
    }
    // FormatDate.
    const QString allDates = QStringLiteral("Alla datum");
    // These two captions serve as defaults in the question and as marks afterwards: a source or
    // target still equal to its caption is stored as the empty text. An argument without a comma
    // sets the source only, so "yyMMdd" keeps the local format as target.
    const QString localFormat = QStringLiteral("Lokalt datumformat");
    QString source = allDates;
    QString target = localFormat;
    if (const qsizetype comma = argument.indexOf(u','); comma >= 0) {
        source = argument.left(comma);
        target = argument.mid(comma + 1);
    } else if (!argument.isEmpty()) {
        source = argument;
    }
    if (!confirmed(QStringLiteral("Specialfunktion FormatDate\r\n")
            + QStringLiteral("Datum som skall formateras: %1\r\n").arg(source)
            + QStringLiteral("Formatera till format: %1").arg(target)))
        return QString();
    result = SetRecordValue(QStringLiteral("SourceDateFormat"), source == allDates ? QString() : source, result);
    return SetRecordValue(QStringLiteral("ResultDateFormat"), target == localFormat ? QString() : target, result);
}

// Returns the rows changed in all tables together, 0 also when the database is not available, and
// -1 with *error when nothing was kept. The parameters are the record ParseSpecialReplace built.
int RunSpecialReplace(const QString& parameters, const QString& tables, bool onlyShown, const SqlStatement& listWhere,
                      QString* error)
{
    if (!EnsureDbAlive())
        return 0;
    // The visits flag tells whether the list's condition may be applied to the table.
    struct Target {
        QString table;
        QString key;
        bool visits;
    };
    const QString visitKey = HasIdVisit ? QStringLiteral("ID_Visit") : QStringLiteral("ID");
    QList<Target> targets;
    const auto chosen = [&tables](const char* name) {
        for (const QString& entry : tables.split(u'\t', Qt::SkipEmptyParts)) {
            if (TextEquals(entry.trimmed(), QString::fromLatin1(name)))
                return true;
        }
        return false;
    };
    // Besokare is the default for an empty table list, but choosing mottag leaves it out even when
    // it is named as well. The two archive tables are added independently of that.
    const bool recipients = chosen("mottag");
    if (!recipients && (tables.trimmed().isEmpty() || chosen("besokare")))
        targets.append({ QStringLiteral("Besokare"), visitKey, true });
    if (chosen("besarc"))
        targets.append({ QStringLiteral("BesArc"), visitKey, true });
    if (chosen("besold"))
        targets.append({ QStringLiteral("BesOld"), visitKey, true });
    if (recipients)
        targets.append({ QStringLiteral("Mottag"), QStringLiteral("ID_Mottag"), false });

    // Each table's own change nests inside this one: a table that fails
    // takes back the tables before it as well.
    SqlTransaction transaction(frmDbLite()->ADOConnection1());
    if (!transaction.isActive()) {
        if (error)
            *error = QStringLiteral("The change could not be started: ") + transaction.error().text();
        return -1;
    }
    int total = 0;
    for (const Target& target : targets) {
        // The list's condition is meant for visit rows, so Mottag gets an empty one even when only
        // the shown rows are to be changed.
        const SqlStatement condition = target.visits && onlyShown ? listWhere : SqlStatement();
        QString why;
        const int n = ApplySpecialFunction(parameters, target.key, target.table, condition, &why);
        // A negative count means failure. Leaving here also discards the total of the tables
        // already done, since their changes are rolled back too.
        if (n < 0) {
            transaction.rollback();
            if (error)
                *error = target.table + QStringLiteral(": ") + why;
            return -1;
        }
        total += n;
    }
    if (!transaction.commit()) {
        if (error)
            *error = QStringLiteral("The change could not be committed: ") + transaction.error().text();
        transaction.rollback();
        return -1;
    }
    return total;
}

QString ReplaceConfirmText(const QString& caption, const QString& searchValue, const QString& newValue,
    bool wholeValue, bool partOnly)
{
    // When both flags are set, wholeValue decides the text. The arguments go to a single arg call
    // because it replaces all markers in one pass; with chained calls a "%2" typed in the search
    // value would itself be replaced.
    if (wholeValue)
        return QStringLiteral("När värdet i fältet %1 är \"%2\" ersätts det med värdet \"%3\".")
            .arg(caption, searchValue, newValue);
    if (partOnly)
        return QStringLiteral("Om fältet %1 innehåller \"%2\" ersätts endast \"%2\" med \"%3\".\r\n"
                              "Resten av innehållet i fältet förändras ej.")
            .arg(caption, searchValue, newValue);
    return QStringLiteral("Om fältet %1 innehåller \"%2\" ersätts fältets hela innehåll med \"%3\".")
        .arg(caption, searchValue, newValue);
}

// Only 1 takes the singular: "1 post har ändrats.", but "0 poster har ändrats."
QString ChangedRowsText(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" post ") : QStringLiteral(" poster "))
        + QStringLiteral("har ändrats.");
}

namespace {

// The current row kept in memory, for the log row of a row that is gone.
void keepRow(const Dataset& visits, Dataset& copy)
{
    // The copy is opened with the same fields in the same order, so a column index means the same
    // in both. The values have to be set between append and post.
    copy.openInMemory(visits.fields());
    if (copy.append()) {
        for (int i = 0; i < visits.fieldCount(); ++i)
            copy.setValue(i, visits.value(i));
        copy.post();
    }
}

// The question carries %1 for the count. A result of 0 can mean no rows, a "No", or whatever the
// move itself returned, so the caller cannot tell these apart.
int moveAfterQuestion(int count, const QString& question, const QString& none, const std::function<int()>& move)
{
    if (count <= 0) {
        MsgBox(none, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    if (MsgBox(question.arg(count), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    return move();
}

} // namespace

// Asks nothing itself, so a confirmation is up to the caller. False means that there was no
// current row or that the cancelling failed; in both cases nothing is logged or exported.
bool CancelCurrentBooking(Dataset& visits, const std::function<void(const QString& record)>& exportEvent)
{
    if (!visits.isActive() || visits.isEmpty())
        return false;
    // Both copies must be taken before CancelVisit: afterwards the dataset no longer stands on the
    // cancelled row.
    const QString record = RowToRecord(&visits, true);
    Dataset cancelled;
    keepRow(visits, cancelled);
    if (!CancelVisit(&visits)) {
        MsgBox(QStringLiteral("Denna post kan inte tas bort"), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    WriteLog(kLogEditVisit, &cancelled);
    if (exportEvent)
        exportEvent(record);
    return true;
}

// Year first and zero-padded, so the text sorts as the date does. Qt moves 29 February to the 28th
// when the target year has no leap day: 2024-02-29 gives 2019-02-28.
QString ProposedArchiveDate(const QDate& today)
{
    return today.addYears(-5).toString(QStringLiteral("yyyy-MM-dd"));
}

int ArchiveCheckedOutUpTo(const QString& date)
{
    // Visits not checked out are excluded explicitly, since an empty text would sort below any
    // date and be counted. The count only feeds the question; ArchiveVisitsBefore selects its rows
    // itself, so a changed condition here does not change what is moved.
    const int count = CountRowsWhere(QStringLiteral("Besokare"),
        SqlStatement(QStringLiteral("[CheckUt] is not null and [CheckUt] <> '' and [CheckUt] <= ?"), { date }));
    return moveAfterQuestion(count, QStringLiteral("Arkivera %1 besök?"), QStringLiteral("Inga besök att arkivera"),
        [&date] { return ArchiveVisitsBefore(date); });
}

int ReactivateArchivedFrom(const QString& date)
{
    // No test for empty values is needed with a given date: neither null nor an empty text
    // satisfies the comparison.
    const int count = CountRowsWhere(QStringLiteral("BesArc"), SqlStatement(QStringLiteral("[CheckUt] >= ?"), { date }));
    return moveAfterQuestion(count, QStringLiteral("Aktivera %1 besök?"), QStringLiteral("Inga besök att aktivera"),
        [&date] { return ReactivateArchived(date); });
}

// The number of rows is used in the question only; the move gets an empty date in place of a
// limit.
int ArchiveWholeList(int rows)
{
    if (MsgBox(QStringLiteral("Arkivera alla %1 poster i listan?").arg(rows), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    return ArchiveVisitsBefore(QString());
}

int ReactivateWholeList(int rows)
{
    if (MsgBox(QStringLiteral("Aktivera alla %1 poster i listan?").arg(rows), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    return ReactivateArchived(QString());
}

// Asks before anything is copied or changed. False covers a missing row, a cancelled question and
// a failed deletion; only the last shows an error, with the text from LastVisitError.
bool DeleteCurrentPerson(Dataset& visits, const std::function<void(const QString& record)>& exportEvent)
{
    if (!visits.isActive() || visits.isEmpty())
        return false;
    if (MsgBox(QStringLiteral("Är du säker på att du vill ta bort besökaren ") + visits.text(QStringLiteral("fnamn"))
                + u' ' + visits.text(QStringLiteral("enamn")) + QStringLiteral(" ?"),
            MB_OKCANCEL | MB_ICONQUESTION)
        != IDOK)
        return false;
    // The row as it was: the log row and the export name a person that is gone.
    const QString record = RowToRecord(&visits, true);
    Dataset deleted;
    keepRow(visits, deleted);
    if (!DeletePerson(visits)) {
        MsgBox(QStringLiteral("Besökaren kunde inte tas bort: ") + LastVisitError(), MB_OK | MB_ICONERROR);
        return false;
    }
    // Log and export run only after the deletion has succeeded, so neither names a person who is
    // still there.
    WriteLog(kLogDeletePerson, &deleted);
    if (exportEvent)
        exportEvent(record);
    return true;
}
