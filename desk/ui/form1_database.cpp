// "Databasanslutning...": switches the desk to another database and stores
// the choice. A database the check refuses leaves everything as it was; one
// that cannot be opened is reported and the previous one opened again; the
// settings file is written only after a successful open.
#include "desk/desksettings.h"
#include "desk/ui/followupwiring.h"
#include "desk/ui/form1.h"

#include "data/connections.h"
#include "data/dbguards.h"
#include "data/dbmodule.h"
#include "foundation/inifile.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "reports/ui/selectdatabase.h"

namespace {

struct DbLogin {
    QString source;
    QString user;
    QString password;
};

DbLogin currentLogin() { return { DbSource, DbUser, DbPassword }; }

void useLogin(const DbLogin& login)
{
    DbSource = login.source;
    DbUser = login.user;
    DbPassword = login.password;
}

// The choice in the settings file: the name program-relative when the file
// lies below the program folder, the password only encrypted.
void storeLogin(const DbLogin& login)
{
    using namespace DeskKeys;
    OpenSettings();
    // A password inside a connection text is kept encrypted, as the
    // password of its own is; when it cannot be, the text is not stored.
    QString source;
    if (ConnectionTextForSettings(login.source, &source))
        WriteKeyPath(DatabaseName, source);
    else
        InfoBox(QStringLiteral("Databasens anslutning kunde inte sparas: ") + LastSettingsError());
    WriteKey(DatabaseLogin, login.user);
    if (!WriteSettingEncrypted(DatabasePassword.sectionText(), DatabasePassword.ident(), login.password))
        InfoBox(QStringLiteral("Lösenordet till databasen kunde inte sparas: ") + LastSettingsError());
    CloseSettings();
    DeskSettingsValues& s = DeskSettings();
    s.databaseName = login.source;
    s.databaseLogin = login.user;
    s.databasePassword = login.password;
}

} // namespace

void TForm1::Databas1Click()
{
    if (!EnsureNetworkAlive())
        return;
    const DbLogin previous = currentLogin();
    const QString chosen = EditDatabaseConnection(previous.source, previous.user, previous.password);
    if (chosen.isEmpty())
        return;
    QStringList messages;
    const int ready = CheckOtherDatabase(chosen, AskYesNo, &messages);
    InfoBoxes(messages);
    if (ready != 1) {
        InfoBox(QStringLiteral("Det går inte att ändra till denna databas."));
        connectDatabaseServices();
        return;
    }

    FollowUpWorkers::Stop();
    CloseDatabase();
    // Each value as chosen: a password that differs from the old one only
    // in letter case is another password, and on this platform a file name
    // that differs so is another file.
    useLogin({ TabField(0, chosen), TabField(1, chosen), TabField(2, chosen) });
    messages.clear();
    const bool opened = OpenDatabase(nullptr, AskYesNo, &messages);
    InfoBoxes(messages);
    if (!opened) {
        InfoBox(QStringLiteral("Kunde inte anluta till den nya databasen"));
        useLogin(previous);
        messages.clear();
        OpenDatabase(nullptr, AskYesNo, &messages);
        InfoBoxes(messages);
    } else {
        if (!EnsureNetworkAlive())
            return;
        storeLogin(currentLogin());
    }
    connectDatabaseServices();
    FollowUpWorkers::Start();
}
