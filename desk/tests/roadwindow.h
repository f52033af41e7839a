#pragma once
// The main window of the road's tests: a data root with three visits, the
// user anna logged in, the tab "Aktiva" shown and no follow-ups yet.
#include <QTest>

#include <memory>

#include "dataroot.h"
#include "desk/ui/form1.h"
#include "desk/ui/visitlistarea.h"
#include "desk/ui/visitroad.h"

namespace DeskTest {

inline std::unique_ptr<TForm1> openRoadWindow(DataRoot& root)
{
    root.writeUsers({ { "anna", "hemligt", "Anna Andersson", "0" } });
    QString error;
    if (!root.createDatabaseWithVisits(&error)) {
        qWarning() << error;
        return nullptr;
    }
    ScriptedLogin login(QStringLiteral("anna"), QStringLiteral("hemligt"));
    auto form = std::make_unique<TForm1>();
    form->setArgumentText(QString());
    form->FormCreate();
    if (!form->startupComplete())
        return nullptr;
    form->listArea()->selectTabByKey(QStringLiteral("Aktiva"));
    form->listArea()->tabActArcChange();
    form->road()->takeFollowUps();
    return form;
}

} // namespace DeskTest
