#pragma once
// The reader plug-in (vmImportPost.so beside the program): the data of
// persons the visit table does not hold, for reads that find no visit.
//
// The plug-in speaks the plug-in host's command interface; the four calls
// are its commands: 1 settings ("Dll_SetDataBase": the ten field captions,
// CR LF between; the answer is handed back), 2 look up ("Dll_ImportData":
// request "Read" and "Fields"; answer "Row" (the ten values TAB-separated,
// or "-1") and "PictureSize"), 3 the picture ("Dll_ImportImage": answer
// "Picture" as hexadecimal), 4 close ("Dll_Close"). Requests and answers
// are pipe records.
//
// The settings file "vmImportPost.txt" names the plug-in's ten fields
// ("Import Fields", ";"-separated) and the one searched ("Search Field").
// User-interface thread.
#include <QString>
#include <QStringList>

// "Index", "Arende", "Enamn", "Fnamn", "Foretag", "Personnr", "Nr", "Regnr", "Extra", "Extra2".
QStringList ImportPostFieldNames();

bool InitImportPostPlugin();
void CloseImportPostPlugin(int code = 0);
bool ImportPostActive();
// The visit column a read is looked up in; empty when not configured.
QString ImportPostSearchColumn();
// Command 1 with the captions; the plug-in's answer in answer. False with
// "Kunde inte ladda ..." in error when the plug-in cannot be loaded.
bool ImportPostPluginSettings(QString* answer = nullptr, QString* error = nullptr);

// The plug-in's row as the numbered-field record of the pre-filled visit
// dialog ("4:Ek\t5:Åsa\t"), empty fields left out.
QString ImportPostRowToRecord(const QString& row);

// What a 10-character read that the visit table may not hold leads to.
struct ImportPostOutcome {
    enum Kind {
        NotForPlugin, // not 10 characters: the reader's own search goes on
        Empty,        // nothing left after the clean-up
        NotFound,     // the plug-in does not know it either ("Kunde inte hitta ...")
        NotLoaded,    // no visit, and the plug-in cannot be loaded ("Kunde inte ladda ...")
        NewVisit,     // the plug-in's person: open the visit dialog with record
        ShowVisit,    // a checked-in visit, or one still valid: show it (message: "Hittade ...")
        EditVisit,    // booked or registered: show it and open the visit dialog
        ReturnVisit,  // checked out and no longer valid: a return visit from record
    } kind = NotForPlugin;
    QString record;  // the numbered-field record, or the visit row as a record
    QString message; // the text to show, when there is one
    qint64 idVisit = 0;
};

// Clean-up settings of the main window: texts removed, then "Length"
// characters from "Start" (1-based) kept when Length > 0.
struct ReaderCleanup {
    QStringList removeTexts;
    int start = 1;
    int length = 0;
};
ImportPostOutcome ImportPostLookup(const QString& read, const ReaderCleanup& cleanup);
// The read callback's first step: the lookup while the plug-in is started
// and its search column set, else NotForPlugin (the reader's own search goes
// on). Any other kind means the read was dealt with here.
ImportPostOutcome ImportPostHandleRead(const QString& read, const ReaderCleanup& cleanup);
