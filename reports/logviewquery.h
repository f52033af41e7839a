#pragma once
// What the log and work viewers ask of the database: the rows of the event
// log (Log) or the work queue (Work), filtered by event or work type, a
// period and a maximum number of rows. With a maximum the newest rows come
// (ordered by the key, newest first, the limit written in the engine's own
// syntax), so "100" shows the latest hundred events, not any hundred. Every
// value is bound; a period bound that is not a date is refused.
//
// The details of a row: the visit, visitor or recipient it names, read with
// bound values, less the columns nobody should read off a screen.
#include <QString>
#include <QStringList>

#include "data/sqlstatement.h"

class Dialect;

enum class ViewerKind { Log, Work };

struct ViewerFilter {
    ViewerKind kind = ViewerKind::Log;
    QString typeCode;   // empty: "(All)"
    int maxRows = 0;    // 0: "(All)"
    QString fromDate;   // empty: open
    QString toDate;
};

QString ViewerTable(ViewerKind kind);      // "Log", "Work"
QString ViewerKeyColumn(ViewerKind kind);  // "LogID", "WorkID"
QString ViewerTypeColumn(ViewerKind kind); // "Event", "Type"
// The time the period filters: the log's Date, the work item's Created.
QString ViewerDateColumn(ViewerKind kind);
QString ViewerDefaultWidths(ViewerKind kind);

// The period edit's text "from - to" split into its bounds.
void SplitPeriodText(const QString& text, QString* from, QString* to);
SqlStatement ViewerStatement(const ViewerFilter& filter, const Dialect& dialect);

// The combo's items "%d - %s" of the distinct type codes, sorted by code.
QStringList ViewerTypeItems(ViewerKind kind, const QStringList& codes);

// Tabs for a row (a key=value record of the row): "Visit" when id_visit or
// id is set, "Zozuror" for id_person, "Recipient" for id_mottag.
QStringList ViewerDetailTabs(const QString& row);
// The tab to select after a rebuild: the one selected before when it is
// still there (ignoring case), else the first; empty when there is none.
QString ViewerTabToSelect(const QStringList& tabs, const QString& selectedBefore);
// The details record of the tab for the row (key=value), without
// PassVer, WantsEmail, PFILTER and ANTAL; empty when nothing is found.
QString ViewerDetailRecord(const QString& tab, const QString& row);
