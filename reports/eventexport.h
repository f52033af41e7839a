#pragma once
// Event export: every visit event (new person, return visit, change,
// check-in, check-out, deletion) handed to other systems as small text files,
// as the ".eex" layouts in "sys/" of the data root describe. Each layout has
// its own switch, event filter, rules, value replacements, export fields,
// separators and file naming; one layout failing never stops the others, and
// nothing here ever stops the visit event that triggered it.
//
// Files are written in Windows-1252 with CR LF. A numbered file is created
// exclusively under the number after the highest one present, so desks that
// share an output folder each get a file of their own; a single output file
// is appended to under an exclusive lock, so no desk's line is lost.
//
// Values are written so a consumer never sees shifted columns or rows: line
// breaks inside a value become a blank; with a text qualifier the qualifier
// inside a value is doubled (the separator is then safe inside the
// qualifiers); without one, the separator inside a value becomes a blank.
// Other values come out byte for byte as they are.
//
// The loaded layouts are process-wide; user-interface thread only.
#include <QList>
#include <QString>
#include <QStringList>

#include "data/followups.h"

class QImage;

namespace EventExportKind {
inline constexpr int NewPerson = 1;
inline constexpr int NewCard = 2; // a return visit
inline constexpr int Change = 3; // also check-in, check-out, a removed booking
inline constexpr int DeleteCard = 4;
inline constexpr int DeletePerson = 5;
inline constexpr int Print = 6;
} // namespace EventExportKind

struct EventExportLayout {
    QString path;
    // Line 1, with FileDir and FileExt defaults added when absent.
    QString settings;
    // Export fields in output order, as the file lists them.
    QStringList names;
    QStringList formulas;
    QString name() const; // the file name without folder and extension
};

// What one run wrote and what went wrong; never thrown.
struct EventExportResult {
    int written = 0; // lines written (files created or appended to)
    QStringList errors; // one text per layout that failed
    bool ok() const { return errors.isEmpty(); }
    QString errorText() const { return errors.join(QLatin1Char('\n')); }
};

// --- the entry the desk calls ------------------------------------------------

// Runs every layout for one visit event (kind 1 to 6, the visit as a TAB
// key=value record of the visit list's columns, the logged-in user). Loads the
// layouts on first use. Never throws; a failing layout is logged and reported
// in the result while the others still run.
EventExportResult ExportVisitEvent(int kind, const QString& visitRecord, const QString& userName) noexcept;

// --- lines written later ----------------------------------------------------------
//
// A visit event's lines can be planned in the event's transaction and written
// afterwards as follow-ups (data/followups.h): the plan holds the line as
// the layout made it then and the file it goes to.

// The payload of one export follow-up per layout that writes a line for the
// event; result counts them and takes each failing layout's text, as
// ExportVisitEvent does. Never throws.
QStringList PlanVisitEventExport(int kind, const QString& visitRecord, const QString& userName,
    EventExportResult* result) noexcept;
// Writes one planned line. Where it writes (the single file's end, the
// numbered file's name) is saved before the file is touched, and an attempt
// after one that stopped finds the line already there and writes nothing:
// every line is written once. Safe on any thread.
FollowUpOutcome DeliverExportFollowUp(const FollowUpItem& item, const FollowUpProgress& save);

// --- the layouts ---------------------------------------------------------------

QString EventExportLayoutFolder(); // "sys/" of the data root
// The lines of a layout file (Windows-1252; CR LF, LF or CR); false and *error
// when it cannot be read.
bool ReadEventExportLines(const QString& path, QStringList* lines, QString* error);
QStringList EventExportLinesOf(const QByteArray& bytes);
// (Re)loads every "*.eex" of the layout folder; true when at least one exists.
bool LoadEventExportLayouts();
bool EventExportLayoutsLoaded();
// True when a loaded layout has ExportButton "1"; false before any load.
bool EventExportHasButton();
const QList<EventExportLayout>& EventExportLayouts();
// "Ny person" ... "Skriv ut kort" for the kinds 1 to 6.
QStringList EventExportEventNames();

// Every layout (force: the Active switch is not consulted).
EventExportResult ExportEvent(int kind, const QString& record, const QString& userName, bool force = false,
    const QImage* photo = nullptr, const QImage* signature = nullptr);
// One layout by position, or every one for -1.
EventExportResult ExportEventWithLayout(int layoutIndex, int kind, const QString& record, bool force,
    const QImage* photo, const QImage* signature, const QString& userName);
// Every layout with ExportButton "1", forced.
EventExportResult ExportEventByButton(int kind, const QString& record, const QString& userName,
    const QImage* photo = nullptr, const QImage* signature = nullptr);
// One layout, one event. True when nothing failed (*written tells whether a
// line was written or the layout let the event pass); false with *error.
bool WriteEventExport(int layoutIndex, int kind, const QString& record, const QString& userName,
    const QImage* photo, const QImage* signature, bool force, bool* written, QString* error);

// --- the steps -------------------------------------------------------------------

// The event value for the kind from the Events text; empty: not exported.
QString EventValueForKind(int kind, const QString& events);
bool ExportRulesMatch(const QString& rules, const QString& record);
QString ApplyExportReplacements(const QString& replace, const QString& record);

struct ExportLineSettings {
    QString separator; // as stored: "{Tab}", "{Semi}", "{Comma}", "{LF}" or literal
    QString textSeparator;
    QString userName;
    QString photoField;
    QString signField;
    QString formatPhoto;
    QString formatSign;
    bool includeNames = false;
};
// The separator text a stored Separator stands for.
QString ExportSeparatorOf(const QString& separator);
// One value as written between separators (see the header comment).
QString ExportCell(const QString& value, const QString& separator, const QString& textSeparator);
// The placeholders of one text filled: Händelse/Event, Tid/Time and
// Inloggad/User (each matched as a whole name) and the record's keys. With
// forPath, record values are made safe as file-name parts.
QString ExpandExportTokens(const QString& text, const QString& eventValue, const QString& record,
    const QString& userName, bool forPath = false);
// The export line, without its line end. names/formulas are the layout's
// export fields with repeated names already folded.
QString BuildExportLine(const QString& eventValue, const QString& record, const QStringList& names,
    const QStringList& formulas, const ExportLineSettings& settings, const QImage* photo,
    const QImage* signature);
// The header line of a single output file.
QString BuildExportHeader(const QStringList& names, const ExportLineSettings& settings);
// The next numbered file's path: one above the highest number among the
// folder's prefix*suffix.ext files (compared as numbers), padded to width.
QString NextExportFileName(const QString& folder, const QString& extension, const QString& prefix,
    const QString& suffix, int width);
// Saves the picture as JPEG (quality 70) for ".jpg", bitmap for ".bmp";
// false for other extensions, no picture or a failed write.
bool SaveExportImage(const QImage* picture, const QString& path);
