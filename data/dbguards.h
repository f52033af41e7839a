#pragma once
// The connection guards, the data module's event handlers and the general notes.
//
// Every data-module operation first makes sure the database can still be
// reached (EnsureDbAlive): the program often runs from a network share and
// the database on a server, and both can go away. The guard probes at most
// once every 10 seconds of the program's clock (Clock, so tests step it);
// a failed probe opens the connection-lost dialog of the maintenance
// subsystem with ReconnectDatabase as its reconnect action. A statement that
// fails because the server went away makes the next guard probe at once.
//
// General notes are the Ant rows that belong to neither a person nor a visit;
// the data module polls the newest one and keeps the main window's list current.
#include <QString>
#include <QtGlobal>

#include <memory>

#include "data/sqlstatement.h"
#include "foundation/datetimevalue.h"

class Dataset;

inline constexpr qint64 kDbProbeIntervalMs = 10000;
inline constexpr qint64 kNetworkCheckIntervalMs = 10000;

bool EnsureDbAlive();
bool EnsureNetworkAlive();

// An error that reached the application's exception handler.
struct ApplicationError {
    QString className;
    QString message;
    bool oleError = false; // an error of the database provider
    qint32 errorCode = 0;  // its code; E_FAIL is how a lost connection shows
};
inline constexpr qint32 kE_FAIL = qint32(0x80004005u);
// The application-wide exception handler: for a lost database connection the
// connection-lost dialog (once) and an empty result; for any other error the
// text the user is to be shown.
QString ApplicationEvents1Exception(const ApplicationError& error);

// True while the connection-lost dialog is shown; every guarded operation
// then does nothing.
bool DbConnectionLostShown();
void SetDbConnectionLostShown(bool shown);
// Set by every completed connect attempt (ADOConnection1ConnectComplete).
bool DbConnectEventFlag();
void SetDbConnectEventFlag(bool set);
// Makes the next EnsureDbAlive probe, whatever time has passed.
void ExpireDbProbe();

// The note poll interval in seconds ("Updatera noteringar", default 3).
int NotePollSeconds();
void SetNotePollSeconds(int seconds);
// The change time of the newest general note known, 0 before the first read.
TDateTime NewestGeneralNoteTime();
// Forgets it: the notes of a database just opened are not known yet.
void ForgetGeneralNoteTime();

// Reloads the main window's notes list and restarts the poll.
void RefreshGeneralNotes();
// Saves the general note (a new one when noteId names none); an empty text
// deletes it and gives 0. The note's id, -1 on any failure.
int SaveGeneralNote(const QString& text, int noteId, TDateTime time);

// A new query on the visitor database with the statement in its dialect,
// opened; nullptr when the guard fails or the statement cannot be opened.
std::unique_ptr<Dataset> OpenDialectQuery(const SqlStatement& sql);
bool FreeQuery(std::unique_ptr<Dataset>& query);

// A date-time value as an engine gives it back (a date-time, an ISO text, a
// day number); 0 when it is none.
TDateTime DbDateTimeValue(const QVariant& value);
