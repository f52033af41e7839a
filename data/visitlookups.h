#pragma once
// Read-only routines that serve other subsystems: the data fields a card
// layout may print, a person's earlier visits, the visitor numbers that match
// field patterns, the checked-in and history overviews, and the raw counts
// behind the visit statistics. Each runs the connection guard first and does
// nothing when it fails. User-interface thread only.
#include <QString>
#include <QStringList>

#include "data/sqlstatement.h"

class DatasetModel;

// The layout data-field record: data-field name = caption shown when it is chosen.
QString LayoutDataFields();
// Unless the ini setting "Adresser används ej" ("Inställningar") is on.
bool AddressesEnabled();

// Appends one line per BesOld row of the person: ID, Status and the extra
// fields (TAB list), each followed by a TAB, then the row's 1-based number.
void PreviousVisits(const QString& personId, const QString& extraFields, QStringList& lines);
// Called by the earlier-visits dialog after it deleted or edited rows.
void PreviousVisitsDeleted();
void PreviousVisitSaved();

// The visitor numbers of the Besokare rows whose fields are like the patterns
// of the record (field = pattern, wildcards supplied by the caller), one per
// person (the number of its row read last, at the person's first position),
// as a TAB list.
QString FindVisitorNumbers(const QString& fieldPatterns);

// The person columns a visit table shares with Mottag (enamn, fnamn, extra,
// extra2, id_mottag) qualified with [Besokare] in a condition over the visit
// table, so that it can stand in a join with the recipients.
SqlStatement QualifiedForVisitJoin(const SqlStatement& rules);

// Opens the data module's ADOQuery1 on the checked-in visits (only today's
// with todayOnly) and sets up the grid over it. False, with the reason, when
// the query cannot be opened.
bool ShowCheckedInVisits(DatasetModel* grid, bool todayOnly, QString* error = nullptr);
// The same for every visit checked in from the from-date through the to-date
// (both in the workstation's date format).
bool ShowVisitHistory(DatasetModel* grid, const QString& fromDate, const QString& toDate, QString* error = nullptr);

// The statistics counters of a period (from, to as yyyy-mm-dd texts; rules a
// rule list with "|" between items, or empty) as name=value lines appended to
// the list. False, with the reason, when a table could not be read.
bool FetchStatisticsPeriod(const QString& from, const QString& to, const QString& rules, QStringList& lines,
                           QString* error = nullptr);
