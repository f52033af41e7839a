/*
 * Shows the general settings on tabbed pages and turns them into texts and back. The settings
 * table drives both directions: showValues and values walk it and switch on the kind of each
 * setting, and the setting's control name is both the key of its value and, for the simple kinds,
 * the object name of its widget. The identity fields and the recipient format live in members,
 * because their edit boxes show captions instead of stored names. EditGeneralSettings fills the
 * dialog, runs it and reads the values back after OK.
 */
#include "records/ui/settingsdialog.h"

#include "data/dbschema.h"
#include "data/notes.h"
#include "data/upkeep.h"
#include "foundation/records.h"
#include "foundation/text.h"
#include "foundation/ui/folderpicker.h"
#include "foundation/ui/radiogroup.h"
#include "foundation/ui/translateform.h"
#include "records/placeholders.h"
#include "records/ui/dialogbuttons.h"
#include "records/ui/formuladialogs.h"
#include "records/ui/personmatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using K = GeneralSettingKind;

namespace {

// Takes place 0 in the printer box, so printer button n sits at place n + 1.
const QString kNoPrinterButton = QStringLiteral("(Används ej)");

// The object name is not decoration: control() finds the widget by it, and many of these boxes are
// reachable in no other way.
QCheckBox* check(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// The width follows the font: dots 12 pixels wide give a button of 32.
QPushButton* ellipsis(QWidget* parent, const QString& name)
{
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(name);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
    return button;
}

// Comes back empty; fillFieldList adds the rows later.
QListWidget* checkList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setMinimumHeight(120);
    return list;
}

} // namespace

// Collects what the dialog needs from the database. The printer buttons, person flags and identity
// mode are not filled in here, so a caller that has them must add them.
GeneralSettingsContext GeneralSettingsContextFromData()
{
    GeneralSettingsContext context;
    context.personFields = PersonFieldsInOrder(true);
    context.identityCandidates = PersonIdentityFields(true);
    context.recipientFields = RecipientFieldList(true);
    const QStringList lines = ErrandList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Keeps the first tab column of each errand line: "Möte\tA\r\nLeverans\tB" becomes
    // "Möte\tLeverans\t".
    for (const QString& line : lines)
        context.errands += line.section(QLatin1Char('\t'), 0, 0) + QLatin1Char('\t');
    // The group page is offered when the visitor table has a group column.
    context.groupPage = TableHasColumn(QStringLiteral("id_group"), QStringLiteral("Besokare"), false);
    return context;
}

// Works on its own copy of the context. The context must be complete on entry, since the lists and
// the printer box are filled from it here and not again.
TdlgSettings::TdlgSettings(const GeneralSettingsContext& context, QWidget* parent)
    : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("dlgSettings"));
    setWindowTitle(QStringLiteral("Inställningar"));
    // The three helper dialogs are called through replaceable members, so another implementation
    // can be put in their place after construction.
    chooseIdentityFields = [this](QString& fields, int& mode, const QString& candidates) {
        return EditPersonIdentityFields(fields, mode, candidates, QString());
    };
    editFormat = [](QString& format, const QString& fieldList) { return EditFormat(format, fieldList, QString()); };
    browseFolder = [](const QString& start) { return BrowseForFolder(start, true); };

    ui_.pcSettings = new QTabWidget(this);
    ui_.pcSettings->setObjectName(QStringLiteral("pcSettings"));

    // --- Allmänt ---
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("tsGeneral"));
    auto* newVisitor = new QGroupBox(QStringLiteral("Vid ny besökare"), general);
    ui_.edNewPers = new QLineEdit(newVisitor);
    ui_.edNewPers->setObjectName(QStringLiteral("edNewPers"));
    // Shows captions only; the field names behind them are in identityFields_ and change through
    // the button.
    ui_.edNewPers->setReadOnly(true);
    ui_.btNewPers = ellipsis(newVisitor, QStringLiteral("btNewPers"));
    ui_.cbUniquePerson = check(newVisitor, "cbUniquePerson", QStringLiteral("Sök efter dubletter"));
    {
        auto* grid = new QGridLayout(newVisitor);
        grid->addWidget(new QLabel(QStringLiteral("Kontrollfält för nya personer"), newVisitor), 0, 0, 1, 2);
        grid->addWidget(ui_.edNewPers, 1, 0);
        grid->addWidget(ui_.btNewPers, 1, 1);
        grid->addWidget(ui_.cbUniquePerson, 2, 0, 1, 2);
        // No pointer is kept to this box or its like. Their names must equal the control names in
        // the settings table, or showValues and values cannot reach them.
        grid->addWidget(check(newVisitor, "cbRecipientRequired", QStringLiteral("Mottagare måste fyllas i")), 3, 0, 1, 2);
        grid->addWidget(check(newVisitor, "cbAutoFill", QStringLiteral("Autofyll")), 4, 0, 1, 2);
    }
    auto* recipients = new QGroupBox(QStringLiteral("Mottagare"), general);
    ui_.edMotField = new QLineEdit(recipients);
    ui_.edMotField->setObjectName(QStringLiteral("edMotField"));
    // The user changes the format through the button, because the text here is a translation of
    // format_ and is not read back.
    ui_.edMotField->setEnabled(false);
    // Leaves room for a format of three captions, whatever the font.
    ui_.edMotField->setMinimumWidth(ui_.edMotField->fontMetrics().horizontalAdvance(QStringLiteral("{Förnamn} {Efternamn} {Avdelning}")) + 16);
    ui_.btMotField = ellipsis(recipients, QStringLiteral("btMotField"));
    {
        auto* grid = new QGridLayout(recipients);
        grid->addWidget(new QLabel(QStringLiteral("Formatera mottagarfält"), recipients), 0, 0, 1, 2);
        grid->addWidget(ui_.edMotField, 1, 0);
        grid->addWidget(ui_.btMotField, 1, 1);
        grid->addWidget(check(recipients, "cbRecipientIdEditable", QStringLiteral("MottagarID kan redigeras")), 2, 0, 1, 2);
        grid->addWidget(check(recipients, "cbFetchAllRecipients", QStringLiteral("Hämta alla poster")), 3, 0, 1, 2);
    }
    auto* database = new QGroupBox(QStringLiteral("Databas"), general);
    ui_.cbAutoUpdate = check(database, "cbAutoUpdate", QStringLiteral("Uppdatera automatiskt"));
    ui_.edAutoUpdate = new QSpinBox(database);
    ui_.edAutoUpdate->setObjectName(QStringLiteral("edAutoUpdate"));
    // From one second to a day. The spin box pulls a value outside this range to the nearest end.
    ui_.edAutoUpdate->setRange(1, 86400);
    ui_.edAutoUpdate->setValue(60);
    ui_.laAutoUpdate = new QLabel(QStringLiteral("Intervall (s)"), database);
    ui_.laAutoUpdate->setBuddy(ui_.edAutoUpdate);
    {
        auto* grid = new QGridLayout(database);
        grid->addWidget(check(database, "cbFetchAllActive", QStringLiteral("Hämta alla poster i aktiva")), 0, 0, 1, 2);
        grid->addWidget(check(database, "cbTabCounts", QStringLiteral("Visa antal träffar i flikar")), 1, 0, 1, 2);
        grid->addWidget(ui_.cbAutoUpdate, 2, 0, 1, 2);
        grid->addWidget(ui_.laAutoUpdate, 3, 0);
        grid->addWidget(ui_.edAutoUpdate, 3, 1);
    }
    auto* printing = new QGroupBox(QStringLiteral("Skriv ut vid incheckning"), general);
    ui_.cbCheckInPrintButton = new QComboBox(printing);
    ui_.cbCheckInPrintButton->setObjectName(QStringLiteral("cbCheckInPrintButton"));
    ui_.cbCheckInPrintButton->addItem(kNoPrinterButton);
    // One entry per button in the given order, without skipping blanks, so that the place in the
    // box still tells the button's number.
    for (int i = 0; i < TabFieldCount(context_.printerButtons); ++i)
        ui_.cbCheckInPrintButton->addItem(TabField(i, context_.printerButtons));
    ui_.cbPrintReCheckIns = check(printing, "cbPrintReCheckIns", QStringLiteral("Även återincheckade"));
    {
        auto* form = new QFormLayout(printing);
        form->addRow(QStringLiteral("Skrivarknapp"), ui_.cbCheckInPrintButton);
        form->addRow(ui_.cbPrintReCheckIns);
    }
    {
        auto* grid = new QGridLayout(general);
        grid->addWidget(newVisitor, 0, 0);
        grid->addWidget(recipients, 0, 1);
        grid->addWidget(database, 1, 0);
        grid->addWidget(printing, 1, 1);
        grid->setRowStretch(2, 1);
    }
    ui_.pcSettings->addTab(general, QStringLiteral("Allmänt"));

    // --- Förval ---
    auto* defaults = new QWidget;
    defaults->setObjectName(QStringLiteral("tsDefaults"));
    // The doubled ampersand shows as one; a single one would mark a shortcut key.
    auto* newAndReturn = new QGroupBox(QStringLiteral("Nyregistrering && återbesök"), defaults);
    ui_.cbArende = new QComboBox(newAndReturn);
    ui_.cbArende->setObjectName(QStringLiteral("cbArende"));
    // The errand may be typed freely; the entries are suggestions.
    ui_.cbArende->setEditable(true);
    ui_.cbArende->addItems(context_.errands.split(QLatin1Char('\t'), Qt::SkipEmptyParts));
    ui_.rgDateType = new RadioGroup(newAndReturn);
    ui_.rgDateType->setObjectName(QStringLiteral("rgDateType"));
    ui_.rgDateType->setTitle(QStringLiteral("Giltigt tom, föreslå:"));
    // The position of a choice is what gets stored, so "Dagens" is 1. Reordering the entries or
    // inserting one in the middle would change the meaning of saved settings.
    ui_.rgDateType->setItems({ QStringLiteral("Ingenting"), QStringLiteral("Dagens"), QStringLiteral("Senast inslagna"),
                           QStringLiteral("Bokningdatum") });
    {
        auto* layout = new QVBoxLayout(newAndReturn);
        layout->addWidget(new QLabel(QStringLiteral("Ärende, föreslå:"), newAndReturn));
        layout->addWidget(ui_.cbArende);
        layout->addWidget(ui_.rgDateType);
        layout->addWidget(check(newAndReturn, "cbNewCheckIn", QStringLiteral("Checka in")));
        layout->addWidget(check(newAndReturn, "cbNewAlert", QStringLiteral("Avisera")));
        layout->addStretch(1);
    }
    auto* returnFields = new QGroupBox(QStringLiteral("Återbesöksfält"), defaults);
    ui_.cklCopyFields = checkList(returnFields, "cklCopyFields");
    (new QVBoxLayout(returnFields))->addWidget(ui_.cklCopyFields);
    {
        auto* row = new QHBoxLayout(defaults);
        row->addWidget(newAndReturn, 1);
        row->addWidget(returnFields, 1);
    }
    ui_.pcSettings->addTab(defaults, QStringLiteral("Förval"));

    // --- Grupp ---
    auto* group = new QWidget;
    group->setObjectName(QStringLiteral("tsGroup"));
    ui_.cklGroupFields = checkList(group, "cklGroupFields");
    {
        auto* layout = new QVBoxLayout(group);
        layout->addWidget(new QLabel(QStringLiteral("Gruppfält"), group));
        auto* text = new QLabel(QStringLiteral("Ange de fält som kan tänkas ha gemensamt innehåll i en grupp, dvs de fält "
                                               "som skall kopieras vidare till nästa medlem i gruppen när ny grupp skapas."),
                                group);
        text->setWordWrap(true);
        layout->addWidget(text);
        layout->addWidget(ui_.cklGroupFields, 1);
    }
    const int groupTab = ui_.pcSettings->addTab(group, QStringLiteral("Grupp"));
    // The page is hidden instead of left out, so its list still exists and takes part when the
    // values are shown and read back.
    ui_.pcSettings->setTabVisible(groupTab, context_.groupPage);

    // --- Sökvägar ---
    auto* paths = new QWidget;
    paths->setObjectName(QStringLiteral("tsPaths"));
    {
        auto* grid = new QGridLayout(paths);
        // The first part is the edit's object name, by which showValues and values find it; the
        // second is the caption.
        const QList<QPair<const char*, QString>> folders = { { "edLayoutFolder", QStringLiteral("Layouter") },
                                                             { "edImageFolder", QStringLiteral("Bilder") },
                                                             { "edStatisticsFolder", QStringLiteral("Statistik") },
                                                             { "edReportFolder", QStringLiteral("Rapporter") } };
        int row = 0;
        for (const auto& [name, caption] : folders) {
            auto* edit = new QLineEdit(paths);
            edit->setObjectName(QLatin1String(name));
            edit->setMinimumWidth(320);
            // Drops the "ed" and puts "bt" in its place: edImageFolder gets the button
            // btImageFolder.
            QPushButton* browse = ellipsis(paths, QStringLiteral("bt") + QLatin1String(name).mid(2));
            grid->addWidget(new QLabel(caption, paths), row, 0);
            grid->addWidget(edit, row, 1);
            grid->addWidget(browse, row, 2);
            // The edit is captured by pointer value, so each button keeps its own field after the
            // loop variable is gone.
            connect(browse, &QPushButton::clicked, this, [this, edit] {
                // A cancelled browse gives back the start folder.
                edit->setText(browseFolder(edit->text()));
            });
            ++row;
        }
        grid->setRowStretch(row, 1);
    }
    ui_.pcSettings->addTab(paths, QStringLiteral("Sökvägar"));

    // --- Importera externa filer: visit files the desk takes in from a folder ---
    auto* external = new QWidget;
    external->setObjectName(QStringLiteral("tsExternalFiles"));
    ui_.ckExternalFiles = check(external, "ckExternalFiles", QStringLiteral("Aktivera"));
    ui_.edExDir = new QLineEdit(external);
    ui_.edExDir->setObjectName(QStringLiteral("edExDir"));
    ui_.edExDir->setMinimumWidth(320);
    ui_.btExDir = ellipsis(external, QStringLiteral("btExDir"));
    ui_.seExIntervall = new QSpinBox(external);
    ui_.seExIntervall->setObjectName(QStringLiteral("seExIntervall"));
    // Zero is left out of the range because a stored zero means that the import is off, which the
    // check box shows.
    ui_.seExIntervall->setRange(1, 86400);
    ui_.seExIntervall->setValue(60);
    {
        auto* grid = new QGridLayout(external);
        grid->addWidget(ui_.ckExternalFiles, 0, 0, 1, 3);
        grid->addWidget(new QLabel(QStringLiteral("Katalog"), external), 1, 0);
        grid->addWidget(ui_.edExDir, 1, 1);
        grid->addWidget(ui_.btExDir, 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("Sekunder"), external), 2, 0);
        grid->addWidget(ui_.seExIntervall, 2, 1, Qt::AlignLeft);
        grid->setRowStretch(3, 1);
    }
    connect(ui_.btExDir, &QPushButton::clicked, this, [this] { ui_.edExDir->setText(browseFolder(ui_.edExDir->text())); });
    ui_.pcSettings->addTab(external, QStringLiteral("Importera externa filer"));

    // --- Övrigt ---
    auto* other = new QWidget;
    other->setObjectName(QStringLiteral("tsOther"));
    {
        auto* layout = new QVBoxLayout(other);
        layout->addWidget(check(other, "cbNoEscorts", QStringLiteral("Ledsagare används ej")));
        layout->addWidget(check(other, "cbNoAddresses", QStringLiteral("Adresser används ej")));
        layout->addWidget(check(other, "cbNoNotes", QStringLiteral("Anteckningar används ej")));
        layout->addStretch(1);
    }
    ui_.pcSettings->addTab(other, QStringLiteral("Övrigt"));
    ui_.pcSettings->setCurrentIndex(0);

    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui_.pcSettings);
    layout->addLayout(OkCancelRow(this, ok, cancel));

    TranslateForm(this, QStringLiteral("cklCopyFields;cklGroupFields;cbArende;cbCheckInPrintButton"));
    // Needs the person fields and flags of the context. showValues ticks the rows afterwards, so
    // they must exist before it is called.
    fillFieldList(ui_.cklCopyFields);
    fillFieldList(ui_.cklGroupFields);
    connect(ui_.btNewPers, &QPushButton::clicked, this, &TdlgSettings::chooseIdentity);
    connect(ui_.btMotField, &QPushButton::clicked, this, &TdlgSettings::chooseFormat);
    connect(ui_.cbUniquePerson, &QCheckBox::toggled, this, &TdlgSettings::updateEnabled);
    connect(ui_.cbAutoUpdate, &QCheckBox::toggled, this, &TdlgSettings::updateEnabled);
    connect(ui_.ckExternalFiles, &QCheckBox::toggled, this, &TdlgSettings::updateEnabled);
    connect(ui_.cbCheckInPrintButton, &QComboBox::currentIndexChanged, this, &TdlgSettings::updateEnabled);
    // The connections above react to changes only, so the starting state has to be set once by
    // hand.
    updateEnabled();
}

// Gives null when no widget has the name. Settings of the kinds Check, Index and Folder are cast
// and used without a test, so each of them needs a widget of that name and the matching class.
QWidget* TdlgSettings::control(const GeneralSetting& setting) const
{
    return findChild<QWidget*>(setting.controlName());
}

// Adds one row per person field, in the context's order. Fields that cannot be chosen are greyed
// instead of skipped, because fieldNames, checks and setChecks rely on row i being field i.
void TdlgSettings::fillFieldList(QListWidget* list)
{
    for (int i = 0; i < TabFieldCount(context_.personFields); ++i) {
        const QString entry = TabField(i, context_.personFields);
        const QString name = KeyOfEntry(entry);
        // Takes everything after the first equals sign, so a caption may contain one itself. An
        // entry without a sign shows its name.
        const QString caption = entry.contains(QLatin1Char('=')) ? entry.section(QLatin1Char('='), 1) : name;
        auto* item = new QListWidgetItem(caption, list);
        Qt::ItemFlags flags = item->flags() | Qt::ItemIsUserCheckable;
        // One character per field: with "101" the second field is greyed. Fields beyond the end of
        // the text count as visible.
        const bool hidden = context_.personFlags.mid(i, 1) == QLatin1String("0");
        if (hidden || IsFixedIdentityField(name))
            flags &= ~Qt::ItemIsEnabled;
        item->setFlags(flags);
        // An item shows a check box once it has a check state, even an unticked one.
        item->setCheckState(Qt::Unchecked);
    }
}

// Strips the captions and keeps the order, so the names line up with the rows of both check lists.
QString TdlgSettings::fieldNames() const
{
    QString names;
    for (int i = 0; i < TabFieldCount(context_.personFields); ++i)
        names += KeyOfEntry(TabField(i, context_.personFields)) + QLatin1Char('\t');
    return names;
}

// Returns one entry per row in either mode; enabledOnly chooses what is reported and filters
// nothing. For a free unticked row and a greyed ticked one it gives true, false with the flag and
// false, true without it.
QList<bool> TdlgSettings::checks(const QListWidget* list, bool enabledOnly) const
{
    QList<bool> out;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        out << (enabledOnly ? bool(item->flags() & Qt::ItemIsEnabled) : item->checkState() == Qt::Checked);
    }
    return out;
}

void TdlgSettings::setChecks(QListWidget* list, const QList<bool>& checks)
{
    // Rows beyond the end of the given list read as false and are unticked.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(checks.value(i) ? Qt::Checked : Qt::Unchecked);
}

// An empty identityFields_ stands for the default pair, which is spelled out here so that the user
// sees which fields apply. A field that has no caption among the candidates appears under its own
// name.
void TdlgSettings::showIdentityFields()
{
    const QString fields = TabFieldCount(identityFields_) == 0 ? QStringLiteral("Enamn\tFnamn\t") : identityFields_;
    QStringList captions;
    for (int i = 0; i < TabFieldCount(fields); ++i)
    {
        const QString caption = GetRecordValue(TabField(i, fields), context_.identityCandidates);
        captions << (caption.isEmpty() ? TabField(i, fields) : caption);
    }
    ui_.edNewPers->setText(captions.join(QLatin1Char(',')));
}

// Writes the stored texts into the controls. Call it before the dialog is run; otherwise values()
// returns what the constructor left there.
void TdlgSettings::showValues(const GeneralSettingValues& values)
{
    for (const GeneralSetting& s : GeneralSettingsTable()) {
        QWidget* w = control(s);
        // A setting missing from the given values gets the table's default text.
        const QString v = values.value(s.controlName(), s.defaultText());
        switch (s.kind) {
        case K::Check:
            // Any text other than "1" leaves the box unticked, an empty one included.
            qobject_cast<QCheckBox*>(w)->setChecked(v == QLatin1String("1"));
            break;
        case K::Index:
            // A text that is no number reads as 0, the first choice.
            qobject_cast<RadioGroup*>(w)->setItemIndex(v.toInt());
            break;
        case K::Folder:
            qobject_cast<QLineEdit*>(w)->setText(v);
            break;
        case K::Interval: {
            bool checked = false;
            int seconds = 60;
            // One stored number covers both the tick and the seconds; TakeRefreshInterval does the
            // reverse in values().
            ShowRefreshInterval(v.toInt(), &checked, &seconds);
            ui_.cbAutoUpdate->setChecked(checked);
            ui_.edAutoUpdate->setValue(seconds);
            break;
        }
        case K::ExternalSeconds:
            // Zero means off. The seconds then keep what the box already holds, at first 60, so
            // ticking it offers a usable interval; a stored 120 ticks it and shows 120.
            ui_.ckExternalFiles->setChecked(v.toInt() != 0);
            if (v.toInt() != 0)
                ui_.seExIntervall->setValue(v.toInt());
            break;
        case K::PrinterButton: {
            const int index = v.toInt();
            // Stored numbers count buttons from 0, while place 0 here means unused. With three
            // buttons the box has four entries: 2 selects place 3, while -1 and 3 both fall back
            // to unused.
            ui_.cbCheckInPrintButton->setCurrentIndex(index >= 0 && index + 1 < ui_.cbCheckInPrintButton->count() ? index + 1 : 0);
            break;
        }
        case K::Errand:
            ui_.cbArende->setCurrentText(v);
            break;
        case K::CopyFields:
            // The stored text is turned into one tick per name in fieldNames, which is also the
            // order of the rows.
            setChecks(ui_.cklCopyFields, CopyFieldChecks(fieldNames(), v));
            break;
        case K::GroupFields:
            setChecks(ui_.cklGroupFields, GroupFieldChecks(fieldNames(), v));
            break;
        case K::IdentityFields:
            // The member is the value; the call after it just shows its captions.
            identityFields_ = v;
            showIdentityFields();
            break;
        case K::RecipientFormat:
            // Kept with field names. The edit shows the same format with captions, for reading.
            format_ = v;
            ui_.edMotField->setText(FormatNamesToCaptions(format_, context_.recipientFields));
            // Setting the text leaves the cursor at its end, and a long format would show its
            // tail.
            ui_.edMotField->setCursorPosition(0);
            break;
        }
    }
    // A control that was given the value it already had sends no signal, so the dependent controls
    // are set once more.
    updateEnabled();
}

// The counterpart of showValues: each case must undo the one of the same kind there, or a value
// would change just by opening the dialog and pressing OK. Greyed controls and the hidden page are
// read as well.
GeneralSettingValues TdlgSettings::values() const
{
    GeneralSettingValues values;
    for (const GeneralSetting& s : GeneralSettingsTable()) {
        QWidget* w = control(s);
        QString v;
        switch (s.kind) {
        case K::Check:
            v = qobject_cast<QCheckBox*>(w)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
            break;
        case K::Index:
            v = QString::number(qobject_cast<RadioGroup*>(w)->itemIndex());
            break;
        case K::Folder:
            v = qobject_cast<QLineEdit*>(w)->text();
            break;
        case K::Interval:
            // Packs the tick and the seconds into the one stored number.
            v = QString::number(TakeRefreshInterval(ui_.cbAutoUpdate->isChecked(), ui_.edAutoUpdate->value()));
            break;
        case K::ExternalSeconds:
            // Off is stored as 0, so the chosen seconds are not kept once the import is switched
            // off.
            v = QString::number(ui_.ckExternalFiles->isChecked() ? ui_.seExIntervall->value() : 0);
            break;
        case K::PrinterButton:
            // Undoes the shift made for the unused entry: place 0 gives -1 and place 3 gives 2.
            v = QString::number(ui_.cbCheckInPrintButton->currentIndex() - 1);
            break;
        case K::Errand:
            v = ui_.cbArende->currentText();
            break;
        case K::CopyFields:
            // Passes two parallel lists, first which rows can be chosen and then which are ticked,
            // so that greyed fields can be told from plainly unticked ones.
            v = TakeCopyFields(fieldNames(), checks(ui_.cklCopyFields, true), checks(ui_.cklCopyFields, false));
            break;
        case K::GroupFields:
            v = TakeGroupFields(fieldNames(), checks(ui_.cklGroupFields, true), checks(ui_.cklGroupFields, false));
            break;
        case K::IdentityFields:
            v = identityFields_;
            break;
        case K::RecipientFormat:
            v = format_;
            break;
        }
        values.insert(s.controlName(), v);
    }
    return values;
}

// Edits copies, so a cancelled choice leaves both the fields and the mode untouched. The default
// pair is written out first, since an empty value would show no fields chosen.
void TdlgSettings::chooseIdentity()
{
    QString fields = TabFieldCount(identityFields_) == 0 ? QStringLiteral("Enamn\tFnamn\t") : identityFields_;
    int mode = context_.identityMode;
    if (!chooseIdentityFields(fields, mode, context_.identityCandidates))
        return;
    // Enamn and Fnamn alone are the default: stored empty.
    const bool standard = TabFieldCount(fields) == 2 && IndexOfTabItem(QStringLiteral("enamn"), fields) >= 0
        && IndexOfTabItem(QStringLiteral("fnamn"), fields) >= 0;
    // The order within the pair does not count: Fnamn before Enamn is stored empty too and is then
    // shown as Enamn, Fnamn.
    identityFields_ = standard ? QString() : fields;
    // The mode is not among the values that values() returns. It is kept here for the next choice
    // and leaves the dialog through the callback below.
    context_.identityMode = mode;
    showIdentityFields();
    // Reported at once, before the settings dialog itself is closed, so a later cancel does not
    // call it back. The callback may be left unset.
    if (identityFieldsChosen)
        identityFieldsChosen(identityFields_, mode);
}

void TdlgSettings::chooseFormat()
{
    QString format = format_;
    if (!editFormat(format, context_.recipientFields))
        return;
    // A format of nothing but blanks is replaced by the default, so format_ is not left empty by
    // an edit.
    format_ = format.trimmed().isEmpty() ? kDefaultRecipientFormat : format;
    ui_.edMotField->setText(FormatNamesToCaptions(format_, context_.recipientFields));
    ui_.edMotField->setCursorPosition(0);
}

// Greys the controls whose master switch is off. Their contents stay, so switching back on
// restores what was there.
void TdlgSettings::updateEnabled()
{
    ui_.btNewPers->setEnabled(ui_.cbUniquePerson->isChecked());
    ui_.edAutoUpdate->setEnabled(ui_.cbAutoUpdate->isChecked());
    ui_.laAutoUpdate->setEnabled(ui_.cbAutoUpdate->isChecked());
    // Place 0 means that no printer button is used, and printing for repeated check-ins has no
    // meaning then.
    ui_.cbPrintReCheckIns->setEnabled(ui_.cbCheckInPrintButton->currentIndex() > 0);
    for (QWidget* w : std::initializer_list<QWidget*> { ui_.edExDir, ui_.btExDir, ui_.seExIntervall })
        w->setEnabled(ui_.ckExternalFiles->isChecked());
}

// Leaves the caller's values untouched on cancel. On OK they are replaced as a whole, so a key
// that is not in the settings table is gone afterwards.
bool EditGeneralSettings(GeneralSettingValues& values, const GeneralSettingsContext& context, QWidget* parent)
{
    TdlgSettings dialog(context, parent);
    dialog.showValues(values);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values = dialog.values();
    return true;
}
