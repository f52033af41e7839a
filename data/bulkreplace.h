#pragma once
// Changing one column over many rows at once: the replace command's value
// and template replacement over the visit tables and the recipients, and the
// special functions (pad, number, move dates or numbers, rewrite dates).
//
// A bulk change is all or nothing: every table of one replace, and every row
// of one special function, is written inside one transaction, so an error
// (a row the database refuses, a step that is no whole number) leaves the
// column as it was instead of half changed. The rows are written with plain
// UPDATE statements by their key inside that transaction (SqlTransaction, so
// a caller's own transaction around it stays whole).
//
// The column, the key column and every placeholder of a set-based template
// must be columns of the table; the search value, the new value and the
// template's text pieces are bound. A template written into SQL concatenates
// with the engine's own operator and reads NULL and non-text columns as text,
// so a row gets the same value set-based as row by row.
//
// Both operations run the connection guard first and do nothing (0) when it
// fails. User-interface thread only: they work on the data module's connection.
#include <QString>

#include "data/sqlstatement.h"

class Dialect;
class SqlScope;

struct ReplaceOptions {
    // TAB list of any of "besokare", "besarc", "besold" (handled in that
    // order) or "mottag"; empty means Besokare alone.
    QString tables;
    bool listRowsOnly = false; // also require listWhere (visit tables only)
    SqlStatement listWhere;    // the condition of the rows the list shows (VisitListStatements::where)
    bool rowByRow = false;     // replace inside each value
    bool wholeValue = false;   // the search value must equal the whole value
    bool matchCase = false;    // with wholeValue: letter case counts
};

// Whether the search value stands for every row: "%", unless the whole
// value is to equal it (then it is the text "%" itself).
bool ReplacesEveryRow(const QString& searchValue, const ReplaceOptions& options);
// The condition on the column for the search value (every row: none; empty:
// the column is empty or NULL). With list rows only, extraWhere is added.
SqlStatement ReplaceCondition(const QString& quotedColumn, const QString& searchValue, const ReplaceOptions& options,
                              const Dialect& dialect, const SqlStatement& extraWhere = SqlStatement());

// The SQL expression that builds the template's value from the row's columns
// (each placeholder a column of the scope, NULL read as the empty text, the
// text between them bound). Refused for an unknown column.
SqlStatement TemplateToSqlConcat(const QString& templateText, const SqlScope& scope);

// The number of rows handled, or -1 with the reason in error (nothing changed).
int ReplaceColumnValues(const QString& column, const QString& searchValue, const QString& newValue,
                        const ReplaceOptions& options, QString* error = nullptr);

// Runs one special function (parameters: Field, method, Count, Value,
// NumericOnly, Start, SourceDateFormat, ResultDateFormat) over the rows of
// the table that meet the condition. The number of rows changed, or -1 with
// the reason in error (nothing changed).
int ApplySpecialFunction(const QString& parameters, const QString& keyColumn, const QString& table,
                         const SqlStatement& condition, QString* error = nullptr);

// The new text of one value under a special function, for the routine above:
// false when the value is not changed. A step that is no whole number for a
// whole-number value is an error (error set, false).
struct SpecialFunction {
    QString method;
    int count = -1;
    QString value;
    bool numericOnly = false;
    QString counter; // Enumerate: the last number handed out
    int width = 0;   // Enumerate: the digits of every number (0: as they come)
    QString sourceDateFormat;
    QString resultDateFormat;
    bool hasResultDateFormat = false;

    static SpecialFunction fromParameters(const QString& parameters);
    bool apply(QString& text, QString* error);
};
