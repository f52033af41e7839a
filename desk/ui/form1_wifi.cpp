// "WiFi" of the options menu: the guest Wi-Fi settings, then the features
// switched on with the stored record.
#include "access/ui/wifidialogs.h"
#include "access/wifi.h"
#include "desk/desksettings.h"
#include "desk/ui/form1.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

void TForm1::Wifi1Click()
{
    // The menu item shows whether the features are on, not the last click.
    const auto showState = [this] {
        if (QAction* item = command(Command::miWiFi))
            item->setChecked(!DeskSettings().wifi.trimmed().isEmpty());
    };
    showState();
    QString error;
    if (!WifiSettingsCommand(DeskSettings().layoutFolder, &error, this)) {
        if (!error.isEmpty())
            Prompt::ask(error, QString(), MB_OK | MB_ICONERROR, 0);
        return;
    }
    const QString wifi = WifiSettings();
    DeskSettings().wifi = wifi;
    showState();
    setCommandVisible(Command::btWiFi, true);
    setCommandVisible(Command::sepWiFi, true);
    if (QAction* button = command(Command::btWiFi))
        button->setText(GetRecordValueDef(QStringLiteral("ButtonText"), wifi, QStringLiteral("WiFi")));
    if (!error.isEmpty())
        Prompt::ask(error, QString(), MB_OK | MB_ICONERROR, 0);
}
