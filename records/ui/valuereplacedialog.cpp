/*
 * Runs the global replace's two dialogs and keeps what they remember for the rest of the run.
 * SelectReplaceTables stores the table choice, which FieldValueLookup reads to pick its table, so
 * the chooser comes first if the value lists are to match it. AskValueReplacement and
 * EditValueReplacement build a TdlgChangeValue, fill it with setState, let a held Shift overwrite
 * that with the last-used record, and call rememberState after OK. Inside the dialog, edits go
 * through updateState to the OK button, while the value lists are filled through valueLookup when
 * one first drops down.
 */
#include "records/ui/valuereplacedialog.h"

#include "data/dbmodule.h"
#include "data/visitsql.h"
#include "foundation/language.h"
#include "foundation/records.h"
#include "foundation/ui/translateform.h"
#include "records/placeholders.h"
#include "records/ui/dialogbuttons.h"
#include "records/ui/placeholderedits.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

namespace {

struct Memory {
    QString tableChoice;
    bool onlyShown = false;
    QString column;
    QString lastFrom;
    QString lastTo;
    QString lastUsed;
};
Memory memory;

FieldValueLookupFn valueLookup;
QString specialFunctions;

// Asks the window system for the keys as they are now. keyboardModifiers() would give the state as
// of the last event Qt handled, which can lag behind the key.
bool keyboardShift() { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }
bool (*shiftHeld)() = keyboardShift;

const QString kTab = QStringLiteral("\t");
// Stands for a TAB inside the From and To texts of the last-used record, where a real TAB would
// end the entry. A text of a, TAB, b is kept as a[tab]b.
const QString kTabMark = QStringLiteral("[tab]");

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// The tables of the chooser, in the order of the choice.
const QStringList kTables = { QStringLiteral("besokare"), QStringLiteral("besarc"), QStringLiteral("besold") };

} // namespace

namespace ValueReplaceMemory {
QString tableChoice() { return memory.tableChoice; }
void setTableChoice(const QString& choice) { memory.tableChoice = choice; }
bool onlyShown() { return memory.onlyShown; }
QString column() { return memory.column; }
void setColumn(const QString& column) { memory.column = column; }
QString lastFrom() { return memory.lastFrom; }
QString lastTo() { return memory.lastTo; }
QString lastUsed() { return memory.lastUsed; }
void reset()
{
    // The installed lookup and the special functions go too, so both must be set again afterwards.
    // The Shift query stays as it was.
    memory = Memory();
    valueLookup = nullptr;
    specialFunctions.clear();
}
} // namespace ValueReplaceMemory

void InstallFieldValueLookup(FieldValueLookupFn lookup)
{
    if (lookup)
        valueLookup = std::move(lookup);
}
bool FieldValueLookupInstalled() { return bool(valueLookup); }

// The archive tables have no lookup of their own: a choice of besarc or besold still reads
// Besokare. A missing module, an unknown column and a failed query all give an empty text.
QString FieldValueLookup(const QString& column)
{
    TfrmDbLite* module = frmDbLite();
    if (!module)
        return QString();
    const QSqlDatabase db = module->ADOConnection1();
    const QString table = memory.tableChoice == QLatin1String("mottag") ? QStringLiteral("Mottag")
                                                                        : QStringLiteral("Besokare");
    // Only a column of the table becomes part of the statement.
    const QString name = FindColumn(VisitTableColumns(db, table), column);
    if (name.isEmpty())
        return QString();
    QSqlQuery query(db);
    // The two-argument arg() fills the markers in one pass, so a percent sign in a column name is
    // not taken for a marker. The brackets allow names with spaces: a column Extra1 gives SELECT
    // DISTINCT [Extra1] FROM [Besokare] and so on.
    if (!VisitOpen(db, SqlStatement(QStringLiteral("SELECT DISTINCT [%1] FROM [%2] WHERE [%1] IS NOT NULL ORDER BY [%1]")
                                         .arg(name, table)),
                   query))
        return QString();
    QStringList values;
    while (query.next()) {
        const QString value = query.value(0).toString();
        if (!value.isEmpty())
            values << value;
    }
    return values.join(QLatin1Char('\n'));
}

void SetSpecialFunctionList(const QString& list) { specialFunctions = list; }
QString SpecialFunctionList() { return specialFunctions; }
void SetShiftHeldQuery(bool (*query)()) { shiftHeld = query ? query : keyboardShift; }
// --- the table chooser ------------------------------------------------------------------

TdlgChangeValWhat::TdlgChangeValWhat(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgChangeValWhat"));
    setWindowTitle(QStringLiteral("Ange de tabeller du vill ersätta data i"));
    ui_.rbVisitors = new QRadioButton(QStringLiteral("Besökare"), this);
    ui_.rbVisitors->setObjectName(QStringLiteral("rbVisitors"));
    ui_.rbRecipients = new QRadioButton(QStringLiteral("Mottagare"), this);
    ui_.rbRecipients->setObjectName(QStringLiteral("rbRecipients"));
    ui_.clbTables = new QListWidget(this);
    ui_.clbTables->setObjectName(QStringLiteral("clbTables"));
    // Row i of this list stands for kTables[i] in showChoice and choice, so the order and number
    // of the two must be changed together.
    for (const QString& text : { QStringLiteral("Aktiva"), QStringLiteral("Arkiv"), QStringLiteral("Tidigare") }) {
        auto* item = new QListWidgetItem(text, ui_.clbTables);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    ui_.clbTables->setMaximumHeight(
        ui_.clbTables->sizeHintForRow(0) * 3 + 2 * ui_.clbTables->frameWidth() + 4);
    ui_.cbOnlyShown = new QCheckBox(QStringLiteral("Endast de poster som visas"), this);
    ui_.cbOnlyShown->setObjectName(QStringLiteral("cbOnlyShown"));
    QPushButton* cancel = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui_.rbVisitors);
    layout->addWidget(ui_.clbTables);
    layout->addWidget(ui_.cbOnlyShown);
    layout->addWidget(ui_.rbRecipients);
    layout->addLayout(OkCancelRow(this, ui_.btnNext, cancel));
    ui_.btnNext->setText(QStringLiteral("Nästa"));
    connect(ui_.rbVisitors, &QRadioButton::toggled, this, &TdlgChangeValWhat::updateEnabled);
    ui_.rbVisitors->setChecked(true);
    updateEnabled();
    TranslateForm(this);
}

// Sets the widgets from a stored choice, the reverse of choice(). The list besarc, besold checks
// Arkiv and Tidigare, an empty choice checks Aktiva, and "mottag" leaves the three tables
// unchecked.
void TdlgChangeValWhat::showChoice(const QString& choice, bool onlyShown)
{
    const bool recipients = choice == QLatin1String("mottag");
    ui_.rbRecipients->setChecked(recipients);
    ui_.rbVisitors->setChecked(!recipients);
    for (int i = 0; i < kTables.size(); ++i) {
        const bool on = !recipients
            && (IndexOfTabItem(kTables[i], choice) >= 0 || (i == 0 && TabFieldCount(choice) == 0));
        ui_.clbTables->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    ui_.cbOnlyShown->setChecked(onlyShown);
    updateEnabled();
}

// Aktiva alone gives the empty text, the same form as the starting value; so does no table checked
// at all. Aktiva with Tidigare gives besokare TAB besold TAB, in the order of kTables.
QString TdlgChangeValWhat::choice() const
{
    if (ui_.rbRecipients->isChecked())
        return QStringLiteral("mottag");
    QString list;
    for (int i = 0; i < kTables.size(); ++i) {
        if (ui_.clbTables->item(i)->checkState() == Qt::Checked)
            list += kTables[i] + kTab;
    }
    return list == kTables[0] + kTab ? QString() : list;
}

void TdlgChangeValWhat::updateEnabled()
{
    ui_.clbTables->setEnabled(ui_.rbVisitors->isChecked());
    ui_.cbOnlyShown->setEnabled(ui_.rbVisitors->isChecked());
}

bool TdlgChangeValWhat::onlyShown() const
{
    return ui_.cbOnlyShown->isChecked();
}

// The dialog opens with the table choice from memory but with the flag the caller passed in, not
// the remembered one. Cancel leaves both memory and onlyShown as they were.
bool SelectReplaceTables(bool& onlyShown)
{
    TdlgChangeValWhat dialog;
    dialog.showChoice(memory.tableChoice, onlyShown);
    if (RunRecordsDialog(&dialog) != QDialog::Accepted)
        return false;
    memory.tableChoice = dialog.choice();
    // For recipients the flag is forced to false, since the disabled box may still be checked.
    onlyShown = memory.tableChoice != QLatin1String("mottag") && dialog.onlyShown();
    memory.onlyShown = onlyShown;
    return true;
}

// --- the value dialog ------------------------------------------------------------------------

void ValueComboBox::showPopup()
{
    // Taken before anything else, because choosing an entry overwrites the edit text, and
    // toEntryChosen needs the earlier text to append to.
    textAtPopup = currentText();
    if (beforePopup)
        beforePopup();
    if (count() > 0)
        QComboBox::showPopup();
}

TdlgChangeValue::TdlgChangeValue(const QString& fieldList, bool showPartial, QWidget* parent)
    : QDialog(parent), fieldList_(fieldList), showPartial_(showPartial)
{
    setObjectName(QStringLiteral("dlgChangeValue"));
    setWindowTitle(QStringLiteral("Ersätt värde"));
    ui_.cbFields = new QComboBox(this);
    ui_.cbFields->setObjectName(QStringLiteral("cbFields"));
    // names_ and cbFields are filled side by side, so the index of the chosen caption also finds
    // the column name. "Extra1=Färg" gives the name Extra1 and the caption Färg; an entry without
    // an equals sign serves as both.
    for (const QString& entry : fieldList.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const int eq = int(entry.indexOf(QLatin1Char('=')));
        names_ << (eq >= 0 ? entry.left(eq) : entry);
        ui_.cbFields->addItem(eq >= 0 ? entry.mid(eq + 1) : entry);
    }
    ui_.ComboBox1 = new ValueComboBox(this);
    ui_.ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ui_.ComboBox2 = new ValueComboBox(this);
    ui_.ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    for (ValueComboBox* box : { ui_.ComboBox1, ui_.ComboBox2 }) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(300);
        // Without a value lookup the boxes stay plain edits: no list ever drops down.
        box->beforePopup = [this, box] {
            if (box->count() == 0 && valueLookup)
                fillValueLists();
        };
    }
    // This has to follow the loop above: before setEditable the box has no line edit.
    ui_.ComboBox2->lineEdit()->installEventFilter(this);
    ui_.cbCase = new QCheckBox(QStringLiteral("Ta hänsyn till stora och små bokstäver"), this);
    ui_.cbCase->setObjectName(QStringLiteral("cbCase"));
    ui_.cbWhole = new QCheckBox(QStringLiteral("Hela värdet skall matcha"), this);
    ui_.cbWhole->setObjectName(QStringLiteral("cbWhole"));
    ui_.cbWhole->setChecked(true);
    ui_.cbPartial = new QCheckBox(QStringLiteral("Ersätt bara de tecken som matchar"), this);
    ui_.cbPartial->setObjectName(QStringLiteral("cbPartial"));
    ui_.cbPartial->setVisible(showPartial);
    ui_.tmShift = new QTimer(this);
    ui_.tmShift->setObjectName(QStringLiteral("tmShift"));
    ui_.tmShift->setSingleShot(true);
    ui_.tmShift->setInterval(50);
    connect(ui_.tmShift, &QTimer::timeout, this, [this] {
        ui_.ComboBox2->setEditText(shiftText_);
        ui_.ComboBox2->lineEdit()->setCursorPosition(int(shiftText_.size()));
    });
    auto* form = new QVBoxLayout;
    form->addWidget(new QLabel(QStringLiteral("Datafält"), this));
    form->addWidget(ui_.cbFields);
    form->addWidget(new QLabel(QStringLiteral("Värde som skall ersättas (% = alla värden)"), this));
    form->addWidget(ui_.ComboBox1);
    form->addWidget(new QLabel(QStringLiteral("Ersätt med"), this));
    form->addWidget(ui_.ComboBox2);
    form->addWidget(ui_.cbCase);
    form->addWidget(ui_.cbWhole);
    form->addWidget(ui_.cbPartial);
    QPushButton* cancel = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(OkCancelRow(this, ui_.btnOk, cancel));
    connect(ui_.cbFields, &QComboBox::currentIndexChanged, this, [this] {
        // Another column: its values are looked up anew when a list drops down.
        for (QComboBox* box :
            { static_cast<QComboBox*>(ui_.ComboBox1), static_cast<QComboBox*>(ui_.ComboBox2) }) {
            // clear() empties the edit text too, so it is saved and put back with the signals
            // blocked, and updateState runs once below. The emptied list is what makes beforePopup
            // look the values up again.
            const QSignalBlocker block(box);
            const QString text = box->currentText();
            box->clear();
            box->setEditText(text);
        }
        updateState();
    });
    connect(ui_.ComboBox1, &QComboBox::editTextChanged, this, [this](const QString& text) {
        offerSpecialFunctions(text);
        updateState();
    });
    connect(ui_.ComboBox2, &QComboBox::editTextChanged, this, &TdlgChangeValue::updateState);
    connect(ui_.ComboBox2, &QComboBox::activated, this, &TdlgChangeValue::toEntryChosen);
    TranslateForm(this, QStringLiteral("cbFields;ComboBox1;ComboBox2"));
    connect(ui_.cbWhole, &QCheckBox::toggled, this, &TdlgChangeValue::updateState);
    updateState();
}

// Fills both boxes from one lookup, so opening the second list needs no further query. The to-box
// also offers a placeholder such as {Färg} for each field. Even with no values found the lists
// have entries, so dropping down does not repeat the lookup until the column changes.
void TdlgChangeValue::fillValueLists()
{
    if (!valueLookup || column().isEmpty())
        return;
    const QStringList values = valueLookup(column()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList from { QStringLiteral("%"), QString() };
    from << values;
    QStringList to { QString() };
    to << values;
    for (int i = 0; i < ui_.cbFields->count(); ++i)
        to << QLatin1Char('{') + ui_.cbFields->itemText(i) + QLatin1Char('}');
    for (const auto& [box, items] : { qMakePair(static_cast<QComboBox*>(ui_.ComboBox1), from),
             qMakePair(static_cast<QComboBox*>(ui_.ComboBox2), to) }) {
        const QSignalBlocker block(box);
        const QString text = box->currentText();
        box->clear();
        box->addItems(items);
        // Adding items to an empty box selects the first one and writes it into the edit; without
        // these two steps the user's from-text would turn into %.
        box->setCurrentIndex(-1);
        box->setEditText(text);
    }
}

// Runs on each change of the from-text and acts when the whole text is !!Special, in whatever
// case. The list then holds the function names, with !! in front, in place of the column's values.
void TdlgChangeValue::offerSpecialFunctions(const QString& text)
{
    if (specialFunctions.isEmpty() || text.compare(QStringLiteral("!!Special"), Qt::CaseInsensitive) != 0)
        return;
    QStringList items;
    for (const QString& name : specialFunctions.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
        items << QStringLiteral("!!") + name;
    {
        const QSignalBlocker block(ui_.ComboBox1);
        ui_.ComboBox1->clear();
        ui_.ComboBox1->addItems(items);
        ui_.ComboBox1->setCurrentIndex(-1);
        ui_.ComboBox1->setEditText(text);
    }
    // Waits for the event loop, so the popup opens after the keystroke has been handled. Calling
    // the base class directly leaves beforePopup and textAtPopup out of it.
    QTimer::singleShot(0, ui_.ComboBox1, [box = ui_.ComboBox1] { box->QComboBox::showPopup(); });
}

// Without Shift the box's own behaviour stands and the entry replaces the text. With Shift, a box
// that held "Rum " and the entry 12 give "Rum 12".
void TdlgChangeValue::toEntryChosen(int index)
{
    if (!shiftHeld() || index < 0)
        return;
    // Appended to what the box held when its list closed; written after the
    // box has put the chosen entry in.
    shiftText_ = ui_.ComboBox2->textAtPopup + ui_.ComboBox2->itemText(index);
    ui_.tmShift->start();
}

void TdlgChangeValue::editToPlaceholder()
{
    int start = 0, length = 0;
    if (!ComboPlaceholderBounds(start, length, ui_.ComboBox2))
        return;
    // start counts from 1 and points at the first character inside the braces. In "Hej {Namn:x}!"
    // start is 6 and length is 6, so inner is Namn:x, split at the first colon into name and
    // format.
    const QString text = ui_.ComboBox2->currentText();
    const QString inner = text.mid(start - 1, length);
    const qsizetype colon = inner.indexOf(QLatin1Char(':'));
    const QString name = colon >= 0 ? inner.left(colon) : inner;
    const QString format = colon >= 0 ? inner.mid(colon + 1) : QString();
    const QString caption = inner.isEmpty() ? Translate(QStringLiteral("Insert field"), QStringLiteral("Infoga datafält"))
                                            : Translate(QStringLiteral("Edit field"), QStringLiteral("Ändra datafält"));
    QString list = fieldList_;
    const QString result = RunFieldDialog(caption, name, format, list);
    if (result.isEmpty())
        return;
    // The answer is the name, a TAB and the format. A [DB] mark is cut from the name before it
    // goes into the placeholder.
    const QString newName = result.section(QLatin1Char('\t'), 0, 0).remove(QStringLiteral("[DB]"), Qt::CaseInsensitive);
    const QString newFormat = result.section(QLatin1Char('\t'), 1);
    const QString placeholder = QLatin1Char('{') + newName + (newFormat.isEmpty() ? QString() : QLatin1Char(':') + newFormat)
        + QLatin1Char('}');
    // Cuts the old braces out along with their content: in "Hej {Namn:x}!" left(4) keeps "Hej "
    // and mid(12) keeps the exclamation mark. With {Extra1} put in, the cursor lands at 4 + 8 =
    // 12, right after the closing brace.
    const QString changed = text.left(start - 2) + placeholder + text.mid(start - 1 + length + 1);
    ui_.ComboBox2->setEditText(changed);
    ui_.ComboBox2->lineEdit()->setCursorPosition(int(start - 2 + placeholder.size()));
}

bool TdlgChangeValue::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_.ComboBox2->lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
        // The line edit selects the word first; the cursor it leaves is what counts.
        QTimer::singleShot(0, this, &TdlgChangeValue::editToPlaceholder);
    }
    return QDialog::eventFilter(watched, event);
}

void TdlgChangeValue::setState(const QString& column, const QString& from, const QString& to, bool matchCase,
                               bool whole, bool partial)
{
    // Names are compared without regard to case. A column that is not found falls back to the
    // first field; with no fields the index is -1 and OK stays disabled.
    int at = 0;
    for (int i = 0; i < names_.size(); ++i) {
        if (names_[i].compare(column, Qt::CaseInsensitive) == 0) {
            at = i;
            break;
        }
    }
    ui_.cbFields->setCurrentIndex(names_.isEmpty() ? -1 : at);
    ui_.ComboBox1->setEditText(from);
    ui_.ComboBox2->setEditText(to);
    ui_.cbCase->setChecked(matchCase);
    ui_.cbWhole->setChecked(whole);
    ui_.cbPartial->setChecked(partial);
    updateState();
}

bool TdlgChangeValue::restoreLastUsed()
{
    const QString record = memory.lastUsed;
    if (GetRecordValue(QStringLiteral("Field"), record).isEmpty())
        return false;
    auto text = [&record](const char* key) {
        return GetRecordValue(QLatin1String(key), record).replace(kTabMark, kTab);
    };
    setState(GetRecordValue(QStringLiteral("Field"), record), text("From"), text("To"),
             GetRecordValue(QStringLiteral("Case"), record) == QLatin1String("1"),
             GetRecordValue(QStringLiteral("Whole"), record) == QLatin1String("1"),
             GetRecordValue(QStringLiteral("Partial"), record) == QLatin1String("1"));
    return true;
}

// Both the global replace and the rule form write here, so Shift in one can bring back what was
// confirmed in the other. The to-text is stored as toText() gives it, with names in the
// placeholders.
void TdlgChangeValue::rememberState() const
{
    QString record;
    record = SetRecordValueKeepEmpty(QStringLiteral("Field"), column(), record);
    record = SetRecordValueKeepEmpty(QStringLiteral("From"), QString(fromText()).replace(kTab, kTabMark), record);
    record = SetRecordValueKeepEmpty(QStringLiteral("To"), QString(toText()).replace(kTab, kTabMark), record);
    record = SetRecordValueKeepEmpty(QStringLiteral("Case"), flag(ui_.cbCase->isChecked()), record);
    record = SetRecordValueKeepEmpty(QStringLiteral("Whole"), flag(ui_.cbWhole->isChecked()), record);
    record = SetRecordValueKeepEmpty(QStringLiteral("Partial"), flag(ui_.cbPartial->isChecked()), record);
    memory.lastUsed = record;
    memory.lastFrom = fromText();
    memory.lastTo = toText();
}

void TdlgChangeValue::updateState()
{
    const QString from = ui_.ComboBox1->currentText();
    const QString to = ui_.ComboBox2->currentText();
    // OK needs a field and two texts that differ. Either one may be empty, and the comparison
    // minds case, so abc to ABC is allowed.
    ui_.btnOk->setEnabled(
        ui_.cbFields->currentIndex() >= 0 && from != to && !(from.isEmpty() && to.isEmpty()));
    // Replacing just the matching characters makes no difference when the whole value must match.
    ui_.cbPartial->setEnabled(!ui_.cbWhole->isChecked());
}

QString TdlgChangeValue::column() const
{
    const int i = ui_.cbFields->currentIndex();
    return i >= 0 && i < names_.size() ? names_[i] : QString();
}

QString TdlgChangeValue::fromText() const
{
    return ui_.ComboBox1->currentText();
}

QString TdlgChangeValue::toText() const
{
    const QString to = ui_.ComboBox2->currentText();
    if (!to.contains(QLatin1Char('{')) || !to.contains(QLatin1Char('}')))
        return to;
    return FormatCaptionsToNames(to, fieldList_);
}

bool TdlgChangeValue::matchCase() const
{
    return ui_.cbCase->isChecked();
}

bool TdlgChangeValue::wholeWord() const
{
    return ui_.cbWhole->isChecked();
}

bool TdlgChangeValue::partial() const
{
    return ui_.cbPartial->isChecked();
}

// Follows cbWhole through updateState: true while whole-value matching is off, whichever column is
// chosen and even if the box is hidden.
bool TdlgChangeValue::partialOffered() const
{
    return ui_.cbPartial->isEnabled();
}

QString AskValueReplacement(const QString& fieldList, bool showPartial, const QString& options)
{
    TdlgChangeValue dialog(fieldList, showPartial);
    // Starts from the remembered column with case off and whole value on. As whole value disables
    // the partial box, partial comes out as 0 until the user turns whole value off.
    dialog.setState(memory.column, GetRecordValue(QStringLiteral("FromVal"), options),
                    GetRecordValue(QStringLiteral("ToVal"), options), false, true, showPartial);
    if (shiftHeld())
        dialog.restoreLastUsed();
    if (RunRecordsDialog(&dialog) != QDialog::Accepted)
        return QString();
    dialog.rememberState();
    memory.column = dialog.column();
    const bool partial = showPartial && dialog.partial() && dialog.partialOffered();
    // A whole-value replace of Röd by Blå in Extra1 gives Extra1, Röd, Blå, 0, 1, 0, with a TAB
    // after each.
    return dialog.column() + kTab + dialog.fromText() + kTab + dialog.toText() + kTab
        + flag(dialog.matchCase()) + kTab + flag(dialog.wholeWord()) + kTab + flag(partial) + kTab;
}

bool EditValueReplacement(QString& column, QString& from, QString& to, bool showPartial, const QString& fieldList,
                          bool& partial, bool& whole, bool& matchCase)
{
    TdlgChangeValue dialog(fieldList, showPartial);
    dialog.setState(column, from, to, matchCase, whole, partial);
    if (shiftHeld())
        dialog.restoreLastUsed();
    if (RunRecordsDialog(&dialog) != QDialog::Accepted)
        return false;
    // The six values are written after OK, so a cancelled form leaves the caller's rule as it was.
    // memory.column is not touched, so the global replace still opens on its own last column.
    // partial is handed back as checked, even when whole value disables the box.
    dialog.rememberState();
    column = dialog.column();
    from = dialog.fromText();
    to = dialog.toText();
    matchCase = dialog.matchCase();
    whole = dialog.wholeWord();
    partial = dialog.partial();
    return true;
}
