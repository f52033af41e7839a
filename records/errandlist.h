#pragma once
// The errands a visit can have ("Arende") and the card layout printed for
// each, kept in memory for the run and saved as the changes the user made:
// an errand another desk added after this one loaded its list is never
// deleted by this desk's save, and one it changed keeps that change unless
// this desk changed the same errand.
//
// User-interface thread only; the data module's connection.
#include <QString>
#include <QStringList>

struct Errand {
    QString errand;
    QString layout; // file name in the layout folder; empty: the default registration layout
    bool operator==(const Errand& other) const = default;
};

// Set by the desk from its settings: the layout folder (empty: the data
// root's "layout/") and the default registration layout ("Standard.vmb").
extern QString ErrandLayoutFolderSetting;
extern QString DefaultRegistrationLayout;
QString ErrandLayoutFolder();

// Loaded from the table on first use; replaced by a save.
const QList<Errand>& ErrandCache();
void LoadErrands();
void ForgetErrandCache();
QList<Errand> ParseErrandLines(const QString& lines);

// The full path of the errand's card layout (errands compared ignoring
// case); empty when that file does not exist.
QString ErrandLayoutFile(const QString& errand);

// Applies the difference between the list the dialog started from and the
// list it ended with to the table: removed errands deleted, changed layouts
// updated, new errands added (an errand that meanwhile exists gets the
// layout). Nothing else is touched. The cache then holds the table's
// errands in alphabetical order. False with the reason on a failed change;
// the transaction is then rolled back.
bool SaveErrandChanges(const QList<Errand>& before, const QList<Errand>& after, QString* error);
