#pragma once
// The report module: the state a report action runs with, the translation of
// a report's rules into a condition, and the report query.
//
// A report reads every field the visit list offers (its field=caption record)
// from the visit table, optionally with the earlier visits, narrowed by the
// report's rules or by the visit list's own condition, and always by the
// user type's database rules. Nothing of a rule becomes SQL text on trust:
// the field must be one of the offered fields (and a column of the table),
// the operator one of the six, and every value is bound. The list's and the
// user type's conditions join as the statements they already are.
//
// Rule values are compared with case folded on both sides, for every letter
// ("Åberg" finds "ÅBERG"), by the engine's UPPER (SQLite's is the data
// layer's own, which knows every letter). A value that starts with a date
// token, "{Dagens datum}", "{Denna månad}" or "{Detta år}", optionally
// followed by a signed number of days, months or years, stands for that day,
// month or year: "=" takes the whole of it, ">=" from its first day on, "<="
// through its last day, ">" after it, "<" before it and "<>" outside it.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "data/sqlstatement.h"
#include "reports/reportfiles.h"

class Dataset;
class Dialect;

struct ReportModuleState {
    QString fieldCaptions;  // TAB record field=caption of the fields a report may use
    QString gridWidths;     // TAB record field=width of the main grid's columns
    QString defaultFields;  // TAB list of a new report's fields
    QString table = QStringLiteral("Besokare");
    SqlStatement listCondition;     // the visit list's condition, [ ] quotes
    SqlStatement userRuleCondition; // the user type's database rules, [ ] quotes
    bool listFilter = true;
    QSqlDatabase db;
};

// --- fields ----------------------------------------------------------------

QStringList ReportFieldNames(const QString& fieldCaptions);
QString ReportFieldCaption(const QString& field, const QString& fieldCaptions); // the field itself when absent
QString CaptionToReportField(const QString& caption, const QString& fieldCaptions); // empty when none
bool IsReportField(const QString& field, const QString& fieldCaptions);
// The width of the field: its entry in widths, else the main grid's.
int ReportColumnWidth(const QString& field, const QString& widths, const QString& gridWidths);

// --- rules -----------------------------------------------------------------

// "Bokad", "Incheckad", "Utcheckad" for "1", "2", "3"; other texts unchanged.
QString StatusName(const QString& code);
QString StatusCode(const QString& name);
// Whether the field takes dates ("CheckIn", "CheckUt", "GiltFrom", "GiltTom").
bool IsReportDateField(const QString& field);

// The condition of a report rule list (TAB list of field:operator:value),
// over the report's fields, today being the day the date tokens count from.
// Empty for an empty list; refused, with the reason, for a field that is not
// offered or an operator that is not one of the six.
SqlStatement ReportRulesToSql(const QString& rules, const QString& fieldCaptions, const Dialect& dialect,
                              const QDate& today);

// --- the query -------------------------------------------------------------

struct ReportQuerySpec {
    QStringList fields;     // the fields shown, in order; empty: all
    QStringList fieldOrder; // the order of the fields; empty: fields
    SqlStatement condition; // from ReportRulesToSql
    QString sorting;        // TAB list of "[field]" items
    bool includeOldVisits = false;
    bool useCurrentList = false;
};

// The statement of the report, in [ ] quotes; refused with the reason.
SqlStatement ReportStatement(const ReportModuleState& state, const ReportQuerySpec& spec, const Dialect& dialect);
// Opens the report's rows into the dataset, the fields not shown hidden and
// the shown ones in order. False with the reason.
bool OpenReportQuery(Dataset& dataset, const ReportModuleState& state, const ReportQuerySpec& spec,
                     QString* error = nullptr);
// The spec a report definition runs with (its rules translated).
ReportQuerySpec ReportSpecOf(const ReportDefinition& report, const ReportModuleState& state, const QDate& today);
