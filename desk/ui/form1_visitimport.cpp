#include "desk/ui/form1_visitimport.h"

#include "data/dbguards.h"
#include "desk/rights.h"
#include "desk/ui/form1.h"
#include "foundation/prompt.h"
#include "reports/ui/tervalondialog.h"
#include "reports/ui/visitimportdialogs.h"
#include "reports/visitimport.h"

#include <QAction>
#include <QPointer>

namespace VisitImportWiring {

bool ready()
{
    const VisitImportValues& s = VisitImportSettings();
    return HasRight(QStringLiteral("Importera besök")) && !s.file.trimmed().isEmpty()
        && !s.definitions.trimmed().isEmpty();
}

bool run(TForm1* form, bool unattended, QString* error)
{
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!EnsureNetworkAlive())
        return failed(QStringLiteral("Programmets plats kan inte nås"));
    QString why;
    if (!RunVisitImport(unattended, &why) || !VisitImportSource()) {
        FreeVisitImport();
        return failed(why.isEmpty() ? QStringLiteral("Importen avbröts") : why);
    }
    ImportReport report;
    const bool imported = ImportVisitRows(*VisitImportSource(), &report, &why);
    FreeVisitImport();
    if (!unattended) {
        if (form)
            form->fetchVisitList();
        if (!imported)
            MsgBox(why, MB_OK | MB_ICONERROR);
        else if (report.failed > 0)
            MsgBox(ImportReportText(report), MB_OK | MB_ICONWARNING);
    }
    if (!imported)
        return failed(why);
    if (report.failed > 0)
        return failed(ImportReportText(report));
    return true;
}

void install(TForm1* form)
{
    QPointer<TForm1> window = form;
    auto on = [form](Command command, auto handler) {
        if (QAction* action = form->command(command))
            QObject::connect(action, &QAction::triggered, form, handler);
    };
    on(Command::miImportVisits, [window] { run(window, false, nullptr); });
    on(Command::miImportVisitsSettings, [window] {
        const bool saved = EditImportVisitsSettings([window] {
            if (window)
                window->fetchVisitList();
        });
        if (saved && window)
            window->setCommandEnabled(Command::miImportVisits, ready());
    });
    on(Command::miImportTervalon, [window] {
        if (ImportFromTervalon() && window)
            window->fetchVisitList();
    });
}

} // namespace VisitImportWiring
