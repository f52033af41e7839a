#pragma once
// The alarm list ("Larmlista"): at an alarm, everyone who is inside. It
// holds every visit checked in and not checked out, whatever the day the
// visitor came: someone who arrived yesterday and is still in the building
// belongs on an evacuation list as much as this morning's visitors.
//
// One run prints the list on every list output, the cards on every card
// output, writes the list as a PDF and mails it to the alarm recipients, and
// sends the "Alarm" alert to each recipient with visitors inside and the
// "VisitorAlarm" alert for each visitor. The visitors are read once, in one
// query; everything after works on those rows, so a slow database delays
// the run only once. A run never waits on a question: what goes wrong (no
// one inside, a missing layout, a failed printer) is written to the opt-in
// log and shown as a notice that closes by itself, and the run goes on.
//
// The settings (outputs per workstation in the ini file, the mail values in
// the database) live here for the whole run of the program; the desk loads
// them at start and the settings dialog (ui/alarmsettingsdialog.h) edits them.
// User-interface thread only.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "data/sqlstatement.h"

class Dataset;

// One output: a printer with a list (".vml") or card (".vmb") layout.
struct AlarmOutput {
    QString printer;     // empty: preview
    QString fixedLayout; // layout name without extension
    double offsetTop = 0;
    double offsetLeft = 0;
    int orientation = 0;
    QString record; // the whole record, with the editor's other keys

    // The key=value record of the printer-button editor.
    static AlarmOutput fromRecord(const QString& record);
    QString toRecord() const;
};

struct AlarmMailSettings {
    QString layout; // "AlarmMail.Layout": a list layout file name
    QString subject;
    QString body;
    QString recipients; // ";"-separated recipient ids or e-mail addresses
    bool disabled = false;
};

// The in-memory settings.
QList<AlarmOutput>& AlarmOutputs();
AlarmMailSettings& AlarmMail();
// The ini value (output records with ";" inside, TAB between them) and back.
QList<AlarmOutput> ParseAlarmOutputs(const QString& iniValue);
QString AlarmOutputsText(const QList<AlarmOutput>& outputs);
// The five "AlarmMail." values as a key=value record and back.
void SetAlarmMailRecord(const QString& record);
QString AlarmMailRecord();
// Stores the five values as system-wide database settings; error receives
// what the user should be told of the first that could not be stored.
bool SaveAlarmMailSettings(QString* error = nullptr);

// Kinds of an output by the files in the layout folder.
enum class AlarmOutputKind { Skipped, List, Card };
AlarmOutputKind AlarmOutputKindOf(const AlarmOutput& output, const QString& layoutFolder);

// The visitors inside, with their recipients' names, department, phone and
// e-mail as MotEnamn, MotFnamn, ComDep, Telefon, MotExtra, MotExtra2, MotEmail.
// extraFilter narrows it (the user's database rules); the visit-table
// columns of the filter are qualified for the join.
SqlStatement AlarmListStatement(const SqlStatement& extraFilter);

// The print values of a visitor's cards from the row of AlarmListStatement.
QStringList AlarmCardValues(const Dataset& row, int visitorCount);

// "Dina besökare som är incheckade just nu:" and a line per visitor of the
// recipient among the rows; empty when the recipient has none. The phone and
// e-mail columns are the alert settings' visitor fields.
QString CurrentVisitorsOfRecipient(const QString& recipientId, const Dataset& rows);

// What one run did, for the caller and the tests.
struct AlarmRunResult {
    int visitors = 0;
    int listsPrinted = 0;
    int cardsPrinted = 0;
    QString pdfFile; // empty when no PDF was made
    int mails = 0;
    QList<int> alertKinds; // in the order sent
    QStringList notices;   // what went wrong, one line each
};

// What the run calls outside itself; tests replace the parts they watch.
struct AlarmRunContext {
    SqlStatement extraFilter;
    QString layoutFolder;
    // Alerts 9 and 29 for the row; the default is the alert engine's SendAlert.
    std::function<void(int kind, const Dataset& row)> alert;
    // Prints or previews a card layout with the print values; false with the reason.
    std::function<bool(const AlarmOutput& output, const QString& layoutFile, const QStringList& values, QString* error)>
        printCard;
};

AlarmRunResult RunAlarmList(const AlarmRunContext& context);

// Mails the PDF to each alarm recipient, the rows giving each recipient's
// current visitors; the number of messages handed to the mail queue.
int MailCurrentVisitorsToRecipients(const QString& attachment, const Dataset& rows);
