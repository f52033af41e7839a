// "Uppdatera online...": the update wizard with this installation's addresses.
#include <QCoreApplication>

#include "desk/ui/form1.h"
#include "foundation/inifile.h"
#include "foundation/language.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/text.h"
#include "reports/ui/updatewizard.h"

namespace {

// The installation's own settings, kept in its settings file; the program
// only reads them.
constexpr const char* kSection = "Online";

QString setting(const char* ident)
{
    return ReadSetting(QString::fromLatin1(kSection), QString::fromLatin1(ident), QString());
}

UpdateContext installationUpdateContext()
{
    UpdateContext c;
    c.exeBase = LowerCaseSwedish(ExeBaseName());
    c.programFile = QCoreApplication::applicationFilePath();
    c.programVersion = QString::fromLatin1(TForm1::kVersionText);
    c.dataFolder = AppFolder();
    c.tempFolder = TempFolder();
    if (LanguageActive()) {
        c.activeLanguageFile = LanguageFileName();
        c.activeLanguageName = LanguageName();
    }
    c.minimumVersion = QStringLiteral("7");
    QMap<QString, QString> client;
    for (const char* key : { "VilmaroTervalonPlus", "OnlineDir.Auto", "OnlineDir.ClientBase", "OnlineDir.Client",
                             "OnlineDir.ClientAsp", "OnlineDir.Update" })
        client.insert(QString::fromLatin1(key), setting(key));
    c.addresses = SettleUpdateAddresses(c.exeBase, setting("UpdateSite"), setting("ProductSite"), client, QString(),
                                        QString());
    c.customer.number = setting("CustomerNumber");
    c.customer.group = setting("CustomerGroup");
    c.customer.groupLists = setting("CustomerGroupLists") == QLatin1String("1");
    c.customer.packageKey = ReadSettingDecrypted(QString::fromLatin1(kSection), QStringLiteral("PackageKey"), QString());
    return c;
}

} // namespace

void TForm1::Uppdateraonline1Click()
{
    const UpdateContext context = installationUpdateContext();
    const QString folder = context.addresses.autoFolderUrl;
    if (!folder.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        && !folder.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        Prompt::ask(QStringLiteral("Ingen uppdateringsserver är inställd (\"UpdateSite\" under [Online])."), QString(),
                    MB_OK | MB_ICONINFORMATION, 0);
        return;
    }
    if (ShowUpdateWizard(context, Prompt::applicationTitle(), AppFolder() + QStringLiteral("UpdateOnline.cfg"), this)) {
        close();
        return;
    }
    // The update may have brought the manual.
    FindManual();
}
