#pragma once
// What the visit dialog decides without its widgets: the settings it runs
// by, the outcome it reports beside the record, the area rule, the valid-to
// rule, person matching, and the person-linked data it leaves for after the
// save.
//
// Person-linked data (notes, address, photo, signature, attachments, the
// access-control card, counters) is never written by the dialog itself: the
// dialog hands it over as PendingVisitWrites, and the caller commits it once
// the visit row is written, under the person id and visit id the database
// gave the row. A cancelled dialog or a failed save writes nothing.
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "records/propertyfile.h"

enum VisitMode {
    NewVisitor = 1,
    ChangeVisit = 2,
    ReturnVisit = 3,
};

// The settings the dialog runs by. The desk fills them at start-up (they
// are its settings, kept in its ini and database groups) and the settings
// dialog changes them; the dialog writes back lastValidTo, the field
// arrangement and its size.
struct VisitDialogSettings {
    bool recipientRequired = false; // "Mottagare måste anges vid nyregistrering"
    int newDateKind = 1; // "Nyregistrering Datum typ"
    QString lastValidTo; // "Nyregistrering Datum senast"
    bool newCheckIn = false; // "Nyregistrering Checka in"
    bool newAlertVisitor = false; // "Nyregistrering Avisera besökare"
    bool noEscorts = true; // "Ledsagare används ej"
    bool noNotes = false; // "Anteckningar används ej"
    bool noAddresses = true; // "Adresser används ej"
    bool useFieldLayout = false; // "Använd fältlayout" and the file exists
    bool canSkipAlert = false; // "CanSkipAlert"
    bool autoComplete = true; // "Autosök" (workstation)
    QString personCheckFields; // "Kontrollera unik person fält" (workstation), TAB list
    int personCheckMode = 1; // "Kontrollera unik person säker träff": 0 ask, 1 sure hit
    bool personCheck = true; // the person-check flag (on at start-up)
    int fieldColumns = 0; // "Fältlayout" (workstation)
    int minFieldWidth = 100; // "Minsta fältbredd" (workstation)
    bool recipientSearchWhileTyping = false; // "Välj mottagare autosök" or the desk's "Sök direkt"
    QString standardErrand; // "StandardÄrende" (workstation)
    int photoMethod = 4, signatureMethod = 4; // capture methods; 4 = none
    QString userVariables; // the logged-in user's "Variables" (";"-separated)
    QString fieldVisibility; // one character per person field, "0" hidden
    int lastWidth = 0, lastHeight = 0; // remembered between calls
};
VisitDialogSettings& VisitDialogConfig();

// The dialog's choices beside the record.
struct VisitDialogOutcome {
    bool checkIn = false;
    bool alertChecked = false;
    bool alertVisitor = false;
    bool skipRecipientAlert = false;
    bool groupDone = true;
    bool returnVisitOfPerson = false; // an earlier visitor was chosen in the person check
};

// --- the area rule -------------------------------------------------------------

struct AreaChoice {
    int areaId = 0;
    QString areaName;
    bool hasResponsible = false;
    QString bookedFrom;
};
// The result record with the area chosen (opening = the record the dialog got).
QString ApplyAreaChoice(const QString& record, const QString& opening, const AreaChoice& choice);

// The valid-to after leaving a date edit: with date kind 3 the booked-from
// text; never earlier than the booked-from day.
QString ValidToAfterExit(const QString& validTo, const QString& bookedFrom, int dateKind);
// The valid-to a new record starts with.
QString DefaultValidTo(int dateKind, const QString& lastValidTo, const QString& bookedFrom);

// --- person matching -------------------------------------------------------------

// The fields of the person check: the setting, else Enamn and Fnamn.
QStringList PersonCheckFields(const QString& setting);
// field = typed value for each field with a value (valueOf gives the text).
QString PersonMatchRecordOf(const QStringList& fields, const std::function<QString(const QString&)>& valueOf);
// The visitor numbers (one per person, TAB list) of the Besokare rows whose
// fields equal every value of the record, ignoring case; values are bound and
// compared whole, never as patterns. Field names must be columns of the table.
// Empty when none; false with the reason on a database error or an unknown field.
bool FindMatchingVisitors(const QString& matchRecord, QString& visitorNumbers, QString* error = nullptr);
// The person ids of the visitor numbers, distinct, in order.
QStringList PersonIdsOfVisitors(const QString& visitorNumbers);

// --- person-linked data, written after the save ------------------------------------

struct PendingVisitWrites {
    bool any() const;

    bool personNotes = false;
    QString personNotesText;
    bool appendPersonNotes = false; // to a known person's notes (a return visit)
    bool visitNotes = false;
    QString visitNotesText;
    bool address = false;
    QStringList addressFields; // c/o, street, postcode and town, country, phone, fax, mobile, e-mail
    QImage photo, signature;
    QStringList attachmentsToCopy; // files to copy into the person's folder
    QStringList attachmentsToDelete; // files of the person's folder to delete
    bool card = false;
    QString cardNumber, cardPin;
    QList<CounterUse> counters;
};

// The folder of a person's attachments; empty without a person id.
QString AttachmentFolderOf(const QString& personId);
QString PhotoFileOf(const QString& personId);
QString SignatureFileOf(const QString& personId);

// The access-control card record of a visit, written by the room that owns it.
using CardRecordWriter = std::function<bool(int visitId, const QString& record)>;
void SetCardRecordWriter(CardRecordWriter writer);

// Writes the pending data under the saved row's ids (the row record after
// the save: "Id_Person" and "ID_Visit"). Everything that can be written is;
// false with the reasons of what could not.
bool CommitVisitWrites(const PendingVisitWrites& writes, const QString& savedRow, QString* error = nullptr);
