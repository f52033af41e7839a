// The main window's event export: the "Exportera" button with its event
// drop-down, the export files for the current row or the whole list, and
// the export layout settings.
#include "desk/ui/form1.h"
#include "desk/ui/form1_private.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "data/dataset.h"
#include "data/rowrecords.h"
#include "desk/desksettings.h"
#include "desk/loginstate.h"
#include "desk/ui/visitlistarea.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "reports/eventexport.h"
#include "reports/ui/eventexportdialogs.h"

namespace {

// The kinds' names, the button's hint.
QString exportKindName(int kind)
{
    static const char16_t* const names[]
        = { u"Ny person", u"Nytt kort", u"Ändring", u"Ta bort kort", u"Ta bort person" };
    return kind >= 1 && kind <= 5 ? QString::fromUtf16(names[kind - 1]) : QString();
}

void reportFailure(const EventExportResult& result)
{
    if (!result.ok())
        MsgBox(QStringLiteral("Exporten misslyckades: ") + result.errorText(), MB_OK | MB_ICONERROR);
}

} // namespace

QString TForm1::RowExportRecord() const
{
    const Dataset* visits = listArea_->visits();
    if (!visits || !visits->isActive() || visits->isEmpty())
        return QString();
    return RowToRecord(visits, true);
}

void TForm1::btExClick()
{
    if (!ExportAvailable())
        return;
    const QString record = RowExportRecord();
    if (record.isEmpty())
        return;
    reportFailure(ExportEventByButton(DeskSettings().exportButtonEvent, record, CurrentLogin().userName));
}

void TForm1::miExEditClick(int kind)
{
    DeskSettings().exportButtonEvent = kind;
    QAction* button = command(Command::btEx);
    button->setToolTip(exportKindName(kind));
    button->trigger();
}

void TForm1::Exporteradata1Click()
{
    const QString choice = ShowEventExportData();
    if (choice.isEmpty())
        return;
    Dataset* visits = listArea_->visits();
    QStringList rows;
    if (TabField(2, choice) == u"1" && visits && visits->isActive()) {
        const int current = visits->currentRow();
        for (int i = 0; i < visits->rowCount(); ++i) {
            if (visits->moveTo(i))
                rows << RowToRecord(visits, true);
        }
        visits->moveTo(current);
    }
    reportFailure(RunEventExportData(choice, RowExportRecord(), rows, CurrentLogin().userName));
}

void TForm1::miExportEventDataSettingsClick()
{
    QString fields;
    if (const Dataset* visits = listArea_->visits(); visits && visits->isActive()) {
        for (const DatasetField& field : visits->fields())
            fields = SetRecordValue(field.name, field.label(), fields);
    }
    if (!EditEventExportLayouts(1, fields))
        return;
    const bool button = EventExportHasButton();
    setCommandVisible(Command::btEx, button);
    setCommandVisible(Command::sepEx, button);
    SaveSettings(QStringLiteral("Externafiler"));
}

void TForm1::connectExportCommands()
{
    QAction* button = command(Command::btEx);
    connect(button, &QAction::triggered, this, &TForm1::btExClick);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pmEx"));
    for (int kind = 1; kind <= 5; ++kind) {
        QAction* item = menu->addAction(exportKindName(kind));
        item->setObjectName(QStringLiteral("miExEdit%1").arg(kind));
        item->setData(kind);
        connect(item, &QAction::triggered, this, [this, kind] { miExEditClick(kind); });
    }
    button->setMenu(menu);
    if (auto* tool = qobject_cast<QToolButton*>(tbMain->widgetForAction(button)))
        tool->setPopupMode(QToolButton::MenuButtonPopup);
    connect(command(Command::Exporteradata1), &QAction::triggered, this, &TForm1::Exporteradata1Click);
    connect(command(Command::miExportEventDataSettings), &QAction::triggered, this,
        &TForm1::miExportEventDataSettingsClick);
}
