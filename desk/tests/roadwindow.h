#pragma once
// The main window of the road's tests: a data root with three visits, the
// user anna logged in, the tab "Aktiva" shown and no follow-ups yet.
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <functional>

#include <memory>

#include "dataroot.h"
#include "desk/desksettings.h"
#include "desk/ui/form1.h"
#include "desk/ui/infopanel.h"
#include "desk/ui/visitlistarea.h"
#include "desk/ui/roadservices.h"
#include "desk/ui/toolservices.h"
#include "desk/ui/visitroad.h"
#include "foundation/prompt.h"

namespace DeskTest {

// What the info panel's section shows for a field of the row.
inline QString panelText(const TForm1& form, InfoSection section, const QString& field)
{
    return form.infoPanel()->fieldText(section, field).value_or(QStringLiteral("<no %1>").arg(field));
}

// Writes settings into the data root's ini file before the window starts.
inline void writeSettings(const std::function<void()>& write)
{
    if (!QFileInfo::exists(SettingsFileName())) {
        QFile ini(SettingsFileName());
        ini.open(QIODevice::WriteOnly);
    }
    OpenSettings();
    write();
    CloseSettings();
}

// The window started on the data root as it stands, anna logging in;
// nullptr when the start-up did not complete. road: the rooms its road calls,
// tools: those of its report and capture commands (none: the real ones).
inline std::unique_ptr<TForm1> startRoadWindow(RoadServices* road = nullptr, ToolServices* tools = nullptr)
{
    ScriptedLogin login(QStringLiteral("anna"), QStringLiteral("hemligt"));
    auto form = std::make_unique<TForm1>(nullptr, road, tools);
    form->setArgumentText(QString());
    form->FormCreate();
    if (!form->startupComplete())
        return nullptr;
    return form;
}

// road and tools as for startRoadWindow; source: the data source of the
// database (empty: the embedded one); the settings name it, as a
// workstation's would.
inline std::unique_ptr<TForm1> openRoadWindow(DataRoot& root, RoadServices* road = nullptr,
    const QString& source = QString(), ToolServices* tools = nullptr)
{
    root.writeUsers({ { "anna", "hemligt", "Anna Andersson", "0" } });
    QString error;
    if (!root.createDatabaseWithVisits(&error, source)) {
        qWarning() << error;
        return nullptr;
    }
    if (!source.isEmpty())
        writeSettings([&source] { WriteKey(DeskKeys::DatabaseName, source); });
    auto form = startRoadWindow(road, tools);
    if (!form)
        return nullptr;
    form->listArea()->selectTabByKey(QStringLiteral("Aktiva"));
    form->listArea()->tabActArcChange();
    form->road()->takeFollowUps();
    return form;
}

// A road test's data root and scripted prompter, set up in that order...
inline void beginRoadTest(std::unique_ptr<DataRoot>& root, std::unique_ptr<ScriptedPrompter>& prompter,
    std::unique_ptr<Prompt::Scope>& scope)
{
    root = std::make_unique<DataRoot>();
    prompter = std::make_unique<ScriptedPrompter>();
    scope = std::make_unique<Prompt::Scope>(prompter.get());
}

// ...and taken down in the reverse order, the window first.
inline void endRoadTest(std::unique_ptr<TForm1>& form, std::unique_ptr<DataRoot>& root,
    std::unique_ptr<ScriptedPrompter>& prompter, std::unique_ptr<Prompt::Scope>& scope)
{
    if (form)
        form->close();
    form.reset();
    scope.reset();
    prompter.reset();
    root.reset();
}

} // namespace DeskTest
