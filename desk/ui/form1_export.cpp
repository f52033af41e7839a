// The main window's event export: the "Exportera" button with its event
// drop-down, the export files for the current row or the whole list, and
// the export layout settings; the data fields of the visit and recipient
// tables.
#include "desk/ui/form1.h"
#include "desk/ui/form1_private.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include "data/dataset.h"
#include "data/dbguards.h"
#include "data/dbmodule.h"
#include "data/fieldlists.h"
#include "data/notes.h"
#include "records/datafieldrows.h"
#include "records/ui/datafielddialogs.h"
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
    // Kinds count from 1, the array from 0: kind 3 reads names[2], "Ändring". Any other number,
    // such as 0 or 6, gives an empty text instead of reading outside the array.
    return kind >= 1 && kind <= 5 ? QString::fromUtf16(names[kind - 1]) : QString();
}

void reportFailure(const EventExportResult& result)
{
    if (!result.ok())
        MsgBox(QStringLiteral("Exporten misslyckades: ") + result.errorText(), MB_OK | MB_ICONERROR);
}

} // namespace

// An empty result means there is no current row. btExClick stops on it, while Exporteradata1Click
// passes it on with the collected rows.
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
    // The kind comes from the settings value that miExEditClick writes, so the button repeats the
    // kind last picked in its menu.
    reportFailure(ExportEventByButton(DeskSettings().exportButtonEvent, record, CurrentLogin().userName));
}

void TForm1::miExEditClick(int kind)
{
    // Must be stored before trigger() below, because btExClick reads the kind from the settings
    // and gets no argument. Only the value in memory changes here; this method does not save the
    // settings.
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
    // Field 2 of the TAB-separated choice asks for the whole list when it is "1"; otherwise rows
    // stays empty.
    if (TabField(2, choice) == u"1" && visits && visits->isActive()) {
        // The loop moves the row of the dataset that the window itself uses, so the position is
        // remembered here and put back afterwards.
        const int current = visits->currentRow();
        visits->fetchAll(); // every row of the list, also those not read yet
        for (int i = 0; i < visits->rowCount(); ++i) {
            // A row that cannot be reached is left out, so rows may hold fewer records than
            // rowCount().
            if (visits->moveTo(i))
                rows << RowToRecord(visits, true);
        }
        // Must come before the export call below: RowExportRecord() reads the current row and
        // would otherwise deliver the last row of the list instead of the user's.
        visits->moveTo(current);
    }
    reportFailure(RunEventExportData(choice, RowExportRecord(), rows, CurrentLogin().userName));
}

void TForm1::miExportEventDataSettingsClick()
{
    QString fields;
    if (const Dataset* visits = listArea_->visits(); visits && visits->isActive()) {
        // Builds one record of field name and label, each pass adding to the result of the one
        // before. With no open list the record stays empty and the dialog still opens.
        for (const DatasetField& field : visits->fields())
            fields = SetRecordValue(field.name, field.label(), fields);
    }
    if (!EditEventExportLayouts(1, fields))
        return;
    // Asked again after the edit, since the layouts decide whether there is a button; its
    // separator follows it so that none is left standing alone.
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
    // The range must match the one exportKindName accepts; a sixth kind without a name there would
    // give an item with no text.
    for (int kind = 1; kind <= 5; ++kind) {
        QAction* item = menu->addAction(exportKindName(kind));
        item->setObjectName(QStringLiteral("miExEdit%1").arg(kind));
        item->setData(kind);
        // kind is captured by value, as the loop variable is gone by the time the item is clicked.
        connect(item, &QAction::triggered, this, [this, kind] { miExEditClick(kind); });
    }
    button->setMenu(menu);
    // The popup mode belongs to the tool bar's widget, not to the action. With MenuButtonPopup a
    // click on the button exports at once and only the arrow opens the menu of kinds.
    if (auto* tool = qobject_cast<QToolButton*>(tbMain->widgetForAction(button)))
        tool->setPopupMode(QToolButton::MenuButtonPopup);
    connect(command(Command::Exporteradata1), &QAction::triggered, this, &TForm1::Exporteradata1Click);
    connect(command(Command::miExportEventDataSettings), &QAction::triggered, this,
        &TForm1::miExportEventDataSettingsClick);
    auto* fields = new QMenu(this);
    fields->setObjectName(QStringLiteral("pmDataFields"));
    fields->addAction(QStringLiteral("Besökare..."), this, &TForm1::miDataFieldsBesokareClick)
        ->setObjectName(QStringLiteral("miDataFieldsBesokare"));
    fields->addAction(QStringLiteral("Mottagare..."), this, &TForm1::miDataFieldsMottagClick)
        ->setObjectName(QStringLiteral("miDataFieldsMottag"));
    command(Command::miDataFields)->setMenu(fields);
}

// --- data fields -----------------------------------------------------------------------------------

namespace {

// A TAB list with the field added ("0") or removed ("1") by each visibility change.
QString applyVisibility(const QString& hidden, const QString& changes, const QString& keep = QString())
{
    // Works on the hidden fields' names. For example, hidden "Fnamn, Enamn" with the changes
    // "fnamn=0" and "Enamn=1" becomes "Enamn, fnamn" after the first change and "fnamn" after the
    // second.
    QStringList list = hidden.split(u'\t', Qt::SkipEmptyParts);
    for (const QString& entry : changes.split(u'\t', Qt::SkipEmptyParts)) {
        const QString field = entry.section(u'=', 0, 0);
        // A change for the field named in keep is ignored, so the dialog cannot hide it; an entry
        // already in the list is left as it is.
        if (field.isEmpty() || field.compare(keep, Qt::CaseInsensitive) == 0)
            continue;
        const auto same = [&field](const QString& f) { return f.compare(field, Qt::CaseInsensitive) == 0; };
        // Removed whatever the new value is, ignoring case, so hiding a field that is already
        // hidden does not list it twice.
        list.erase(std::remove_if(list.begin(), list.end(), same), list.end());
        if (entry.section(u'=', 1) == u"0")
            list << field;
    }
    return list.join(u'\t');
}

QString applyCaptions(QString record, const QString& changes)
{
    // The name ends at the first "=" and everything after it is the caption, so "Fnamn=A=B" gives
    // Fnamn the caption "A=B".
    for (const QString& entry : changes.split(u'\t', Qt::SkipEmptyParts))
        record = SetRecordValue(entry.section(u'=', 0, 0), entry.section(u'=', 1), record);
    return record;
}

} // namespace

void TForm1::miDataFieldsBesokareClick()
{
    if (!EnsureNetworkAlive())
        return;
    TfrmDbLite* module = frmDbLite();
    if (!module || !module->Table1.isActive())
        return;
    DeskSettingsValues& s = DeskSettings();
    DataFieldEditorOptions options;
    // This list is separated by TABs, the system fields below by semicolons; a new name must
    // follow the separator of its own list.
    options.builtInFields = QStringLiteral(
        "pFilter\tid_person\tid_mottag\tCheckin\tStatus\tID\tid_group\tid_Visit\tcheckut\tgiltfrom\tgilttom\tcreated\t"
        "createdUser\tchanged\tchangedUser\tARENDE\tareaname\tareaid\tareaapprovemotid\tareaapprovedate\t"
        "areaapproveuser\tAntal\tMottagare");
    options.systemFields = QStringLiteral("id_person;pfilter;id_group;AreaID");
    // Without areas in use, the area columns that would otherwise be ordinary fields count as
    // system fields too.
    if (!areasInUse())
        options.systemFields += QStringLiteral(";AreaName;AreaApproveMotID;AreaApproveDate;AreaApproveUser");
    options.defaultTable = QStringLiteral("besokare");
    // The right tool bar: new fields and the input-field arrangement.
    options.showNew = true;
    options.showArrangement = true;
    options.fieldOrder = s.fieldOrder;
    DataFieldOutputs out;
    // When the dialog returns false, captions, visibility and order all keep their old values and
    // nothing is saved.
    if (!EditDataFields(module->Table1, options, DatabaseDataFieldAlterer(module->ADOConnection1()), &out))
        return;
    // An empty order means none was delivered, so the stored one is kept rather than wiped.
    if (!out.fieldOrder.isEmpty())
        s.fieldOrder = out.fieldOrder;
    ::ColumnCaptions = s.columnCaptions = applyCaptions(::ColumnCaptions, out.captions);
    ::HiddenColumns = s.columnsHidden = applyVisibility(::HiddenColumns, out.visibility);
    // Fetched only after the new captions and hidden columns are in place, in the globals as well
    // as the settings.
    fetchVisitList();
    ApplyFieldCaptions();
    SaveSettings(QStringLiteral("Kolumner"));
}

void TForm1::miDataFieldsMottagClick()
{
    TfrmDbLite* module = frmDbLite();
    if (!module || !module->isConnected())
        return;
    Dataset recipients;
    recipients.setReadOnly(true);
    // The condition is never true, so the query returns no rows, only the table's fields, which is
    // what the editor needs.
    if (!recipients.open(module->ADOConnection1(), SqlStatement(QStringLiteral("select * from [Mottag] where 1 = 2"))))
        return;
    const QStringList hidden = ::HiddenRecipientFields.split(u'\t', Qt::SkipEmptyParts);
    for (int i = 0; i < recipients.fieldCount(); ++i) {
        const QString name = recipients.field(i).name;
        recipients.setDisplayLabel(i, FieldCaption(name, QStringLiteral("mottag")));
        // Marks what is hidden today, ignoring case, so the dialog starts from the present state.
        if (hidden.contains(name, Qt::CaseInsensitive))
            recipients.setFieldVisible(i, false);
    }
    DataFieldEditorOptions options;
    options.systemFields = QStringLiteral("id_mottag;ant;passver;wantsemail");
    options.defaultTable = QStringLiteral("mottag");
    DataFieldOutputs out;
    if (!EditDataFields(recipients, options, DatabaseDataFieldAlterer(module->ADOConnection1()), &out))
        return;
    // Each list goes to the global and the settings together, so that both agree when saved.
    // id_mottag is passed as the field to keep: the changes "id_mottag=0" and "ant=0" on an empty
    // list hide only ant.
    DeskSettingsValues& s = DeskSettings();
    ::RecipientCaptions = s.recipientCaptions = applyCaptions(::RecipientCaptions, out.captions);
    ::HiddenRecipientFields = s.recipientHidden
        = applyVisibility(::HiddenRecipientFields, out.visibility, QStringLiteral("id_mottag"));
    ApplyFieldCaptions();
    SaveSettings(QStringLiteral("Mottagare fältnamn"));
}
