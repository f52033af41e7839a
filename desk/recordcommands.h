#pragma once
// The main window's commands over many rows or whole persons, without their
// dialogs: the special functions of the global replace (parsed, confirmed and
// run over the chosen tables as one change), the texts the replace confirms
// and reports with, and the deletion of a person with its log row and event
// export.
#include <QDate>
#include <QString>

#include <functional>

#include "data/sqlstatement.h"

class Dataset;

// The words that name a special function ("Antal", "Numrera", "Öka",
// "Minska", "FormatDate"; TAB list) and whether a search value is one of
// them preceded by "!!" (ignoring case).
QString ReplaceSpecialWords();
bool IsSpecialReplace(const QString& searchValue);

// The value dialog's answer (field, search value, new value, flags; TAB
// list) as a special function's parameters after the user confirmed them;
// empty for no special function, a malformed argument (said in a box) or a
// confirmation that was not given.
QString ParseSpecialReplace(const QString& answer);

// Runs the special function over the chosen tables ("mottag", or a TAB list
// of besokare, besarc, besold; empty: besokare alone). With onlyShown every
// visit table is limited to the rows of listWhere (the condition of the rows
// the visit list shows). All tables change in one transaction: the rows
// changed, or -1 with the reason and nothing changed.
int RunSpecialReplace(const QString& parameters, const QString& tables, bool onlyShown, const SqlStatement& listWhere,
                      QString* error = nullptr);

// The question before a plain replace, by its flags.
QString ReplaceConfirmText(const QString& caption, const QString& searchValue, const QString& newValue,
    bool wholeValue, bool partOnly);
// "3 poster har ändrats." / "1 post har ändrats."
QString ChangedRowsText(int count);

// Deletes every row of the current row's person (after the question), then
// writes the log row and the event export of the deleted row; nothing of
// those when the delete failed (the reason in a box). exportEvent: the
// desk's export of one visit record (kind 5); may be empty.
bool DeleteCurrentPerson(Dataset& visits, const std::function<void(const QString& record)>& exportEvent);

// Cancels the booking of the current row; on success the log row 13 and the
// export of kind 3 name that visit, also when the cancel deleted its row.
// Refused: "Denna post kan inte tas bort".
bool CancelCurrentBooking(Dataset& visits, const std::function<void(const QString& record)>& exportEvent);

// The date the archive and reactivation commands propose: five years back
// ("yyyy-mm-dd"; 29 February gives 28 February).
QString ProposedArchiveDate(const QDate& today);
// Counts the visits checked out up to the date (archive) or from it
// (reactivate), asks "Arkivera %d besök?" / "Aktivera %d besök?" and moves
// them; "Inga besök att arkivera" / "... aktivera" when there are none.
// The rows moved.
int ArchiveCheckedOutUpTo(const QString& date);
int ReactivateArchivedFrom(const QString& date);
// Asks "Arkivera alla %d poster i listan?" / "Aktivera alla ..." and moves
// every row of the visit list. The rows moved.
int ArchiveWholeList(int rows);
int ReactivateWholeList(int rows);
