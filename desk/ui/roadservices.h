#pragma once
// What the road of one visit (register, change, check in, check out, print
// the badge, the reader's reads) and the main window's panels call of the
// rooms beside the desk: the visit dialog and the group dialogs of the
// visitor records, the alert engine, the card printing and the printer-button
// editors, the reader list editor, the I/O modules, the access control and
// the event export.
//
// The main window hands its road one of these when it is made (its own,
// unless the caller gives it another); the functions are virtual so that a
// caller can answer some of them itself. The road writes a failure of a
// follow-up (alert, badge, I/O, access control, export) to the opt-in log and
// goes on; a visit dialog that cannot run stops the command.
//
// User-interface thread only.
#include <QList>
#include <QString>

class Dataset;
struct GroupMemberAdding;
struct ListGridColumn;

// What one run of the visit dialog leaves besides the visit record.
struct VisitDialogRun {
    QString record; // the visit (key=value over the columns of Besokare); empty when cancelled
    bool checkIn = false; // "Checka In" was ticked
    bool alertVisitor = false; // the visitor-alert panel was shown and "Avisera besökare" ticked
    bool noRecipientAlert = false; // the recipient-alert panel was shown and "Avisera mottagare" cleared
    bool lastMember = true; // closed with "Klar" or "OK", not "En till"
};

// One card to print or preview with a printer button's settings.
struct CardJob {
    QString printer; // a printer name or a special entry of the button editor
    QString layoutFile; // full path of the card layout
    bool preview = false;
    int orientation = 0; // 0 the printer's own, 1 portrait, 2 landscape
    double topMm = 0;
    double leftMm = 0;
    QString values; // the print value lines (name TAB value, CR LF between)
    int copies = 1;
    QString photoFile; // empty when the person has none
    QString signatureFile;
};

// A workstation's printer buttons as the desk keeps them: parallel TAB lists,
// entry i of each belonging to button i.
struct PrinterButtonLists {
    QString names, printers, layouts, lefts, tops, orientations, statusChanges;
    bool asList = false; // one button with a drop-down list instead of a row of buttons
};

// Whether a printer button's entry names a printer (that must be installed
// here) rather than one of the editor's special entries: preview, a file,
// PDF or the card-order web service ("HTTP@...").
bool PrinterEntryIsPrinter(const QString& printer);

class RoadServices {
public:
    virtual ~RoadServices() = default;

    // --- the visit dialog (visitor records) --------------------------------------
    // mode 1 new visitor, 2 change, 3 new visit of an earlier visitor. record:
    // the visit (modes 2 and 3) or the new visitor's defaults (mode 1: the
    // user's variables, a group member's carried values and its "ID_Group"),
    // key=value over the columns of Besokare; every key comes back in the
    // result. numbered: a new visitor's numbered-field record from an
    // external file (mode 1 only). False when cancelled (error empty) or when
    // the dialog could not run (error set).
    virtual bool EditVisit(int mode, const QString& record, const QString& numbered, VisitDialogRun* run, QString* error);
    // After the road wrote (ok) or failed to write the dialog's visit: the dialog
    // files its notes, address, photo and attachments under the saved ids, or
    // drops them. Nothing to do while there is no dialog.
    virtual void VisitWritten(const QString& savedRecord, bool ok);

    // --- alerts --------------------------------------------------------------------
    // Alert kinds: 1 recipient checked in, 4 recipient checked out, 21 visitor new
    // visit, 22 visitor checked in, 23 visitor checked out. True when sent or
    // when the settings ask for none; the text says what happened.
    virtual bool SendAlert(int kind, const QString& visitRecord, QString* result);
    // Visit events: 2 asks the area's responsible for an approval.
    virtual bool NotifyVisitEvent(int kind, const QString& visitRecord, QString* error);

    // --- printing ------------------------------------------------------------------
    virtual bool PrinterInstalled(const QString& printer);
    virtual bool PrintCard(const CardJob& job, QString* error);
    // "Skriv ut &lista...": the rows with the list layout the dialog chooses;
    // false with error empty when the dialog was cancelled.
    virtual bool PrintVisitList(Dataset& rows, const QList<ListGridColumn>& columns, QString* error);

    // --- I/O modules and access control ------------------------------------------------
    // "CheckIn", "CheckOut" or a reader's name.
    virtual bool SetIoEvent(const QString& event, QString* error);
    // 1 check-in, 2 check-out.
    virtual bool AccessControlEvent(int event, const QString& visitRecord, QString* error);

    // --- the main window's panels --------------------------------------------------------
    // The group action dialog over the rows of GroupVisitList (action 0 print,
    // 1 check-in, 2 check-out, 3 return visit), the current visit's record for
    // the return visit's defaults; ids receives the ticked visit numbers (TAB
    // list), choices the dialog's record: "NoPrint" = 1 when its "Skriv ut"
    // box was shown and cleared, and for a return visit "Id_Mottag",
    // "Mottagare", "Arende", "AreaID", "GiltFrom", "GiltTom". False when
    // cancelled.
    virtual bool SelectGroupVisits(const QString& caption, const QString& groupRows, int action,
        const QString& currentVisit, bool checkInPrinter, QString* ids, QString* choices, QString* error);
    // The group editor ("Redigera grupp") on the group, the current visit
    // marked, its "Lägg till" through adding; newGroup is set when it was
    // closed with "Ny grupp".
    virtual bool EditGroup(
        int groupId, qint64 currentVisitId, const GroupMemberAdding& adding, bool* newGroup, QString* error);
    // The group's rows (as for SelectGroupVisits) shown, the current visit marked.
    virtual bool ShowGroupVisits(const QString& groupRows, const QString& currentId, QString* error);
    // The list of printer buttons ("Skrivarknappar"); true when something
    // changed, the lists then hold the new table.
    virtual bool EditPrinterButtons(PrinterButtonLists* lists, const QString& layoutFolder, QString* error);
    // The editor of one button ("Ändra Skrivarknapp"); the button's index
    // after OK, -1 after cancel.
    virtual int EditPrinterButton(int index, PrinterButtonLists* lists, const QString& layoutFolder, QString* error);
    // The reader list editor over the searchable fields (column = caption,
    // TAB between); true after OK, readerList then holds the edited list.
    virtual bool EditReaderSettings(const QString& fields, bool adamOffered, QString* readerList, QString* error);

    // --- event export ------------------------------------------------------------------
    // Kinds: 1 new visitor, 2 return visit, 3 change, check-in or check-out.
    // Every layout of the event export runs (reports/eventexport.h).
    virtual bool ExportVisitEvent(int kind, const QString& visitRecord, const QString& userName, QString* error);
};
