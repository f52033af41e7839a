#pragma once
// The row of "OK" (default) and "Avbryt" at the bottom right of the records
// dialogs; OK accepts and Avbryt rejects unless the caller connects its own.
class QDialog;
class QHBoxLayout;
class QPushButton;

QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel, bool connectAccept = true);

// How the records dialogs' entry points run their dialog (exec()); tests
// install a runner that drives the dialog instead. nullptr restores exec().
int RunRecordsDialog(QDialog* dialog);
void SetRecordsDialogRunner(int (*runner)(QDialog* dialog));
