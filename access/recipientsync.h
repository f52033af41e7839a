#pragma once
// Copies the access-control system's users that are not visitors into the
// recipient table Mottag: new users become recipients, known ones get their
// changed fields, users without this program's id get one (17 characters of
// the cryptographic generator) written back. One transaction per run: a run
// that fails part-way changes no recipient.
#include <QString>

// The result record ("Users", "New", "Edit", "Date") or "Error: " + the reason.
QString RunRcoM5RecipientSync(bool showProgress);
// The command-line modes RcoM5RecipientSync and RcoM5Sync: the exit code,
// 0 when the sync ran, 1 when it failed.
int RunRcoM5SyncCommandLine();
// The same run for the main window's modes: the link must have started with
// its settings and its table; it logs in first when it is not. True when the
// sync ran; false with the reason.
bool RunRcoM5SyncMode(QString* error);
