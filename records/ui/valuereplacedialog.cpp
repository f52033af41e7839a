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

bool keyboardShift() { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }
bool (*shiftHeld)() = keyboardShift;

const QString kTab = QStringLiteral("\t");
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
    rbVisitors = new QRadioButton(QStringLiteral("Besökare"), this);
    rbVisitors->setObjectName(QStringLiteral("rbVisitors"));
    rbRecipients = new QRadioButton(QStringLiteral("Mottagare"), this);
    rbRecipients->setObjectName(QStringLiteral("rbRecipients"));
    clbTables = new QListWidget(this);
    clbTables->setObjectName(QStringLiteral("clbTables"));
    for (const QString& text : { QStringLiteral("Aktiva"), QStringLiteral("Arkiv"), QStringLiteral("Tidigare") }) {
        auto* item = new QListWidgetItem(text, clbTables);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    clbTables->setMaximumHeight(clbTables->sizeHintForRow(0) * 3 + 2 * clbTables->frameWidth() + 4);
    cbOnlyShown = new QCheckBox(QStringLiteral("Endast de poster som visas"), this);
    cbOnlyShown->setObjectName(QStringLiteral("cbOnlyShown"));
    QPushButton* cancel = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rbVisitors);
    layout->addWidget(clbTables);
    layout->addWidget(cbOnlyShown);
    layout->addWidget(rbRecipients);
    layout->addLayout(OkCancelRow(this, btnNext, cancel));
    btnNext->setText(QStringLiteral("Nästa"));
    connect(rbVisitors, &QRadioButton::toggled, this, &TdlgChangeValWhat::updateEnabled);
    rbVisitors->setChecked(true);
    updateEnabled();
    TranslateForm(this);
}

void TdlgChangeValWhat::showChoice(const QString& choice, bool onlyShown)
{
    const bool recipients = choice == QLatin1String("mottag");
    rbRecipients->setChecked(recipients);
    rbVisitors->setChecked(!recipients);
    for (int i = 0; i < kTables.size(); ++i) {
        const bool on = !recipients
            && (IndexOfTabItem(kTables[i], choice) >= 0 || (i == 0 && TabFieldCount(choice) == 0));
        clbTables->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    cbOnlyShown->setChecked(onlyShown);
    updateEnabled();
}

QString TdlgChangeValWhat::choice() const
{
    if (rbRecipients->isChecked())
        return QStringLiteral("mottag");
    QString list;
    for (int i = 0; i < kTables.size(); ++i) {
        if (clbTables->item(i)->checkState() == Qt::Checked)
            list += kTables[i] + kTab;
    }
    return list == kTables[0] + kTab ? QString() : list;
}

void TdlgChangeValWhat::updateEnabled()
{
    clbTables->setEnabled(rbVisitors->isChecked());
    cbOnlyShown->setEnabled(rbVisitors->isChecked());
}

bool SelectReplaceTables(bool& onlyShown)
{
    TdlgChangeValWhat dialog;
    dialog.showChoice(memory.tableChoice, onlyShown);
    if (RunRecordsDialog(&dialog) != QDialog::Accepted)
        return false;
    memory.tableChoice = dialog.choice();
    onlyShown = memory.tableChoice != QLatin1String("mottag") && dialog.cbOnlyShown->isChecked();
    memory.onlyShown = onlyShown;
    return true;
}

// --- the value dialog ------------------------------------------------------------------------

void ValueComboBox::showPopup()
{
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
    cbFields = new QComboBox(this);
    cbFields->setObjectName(QStringLiteral("cbFields"));
    for (const QString& entry : fieldList.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const int eq = int(entry.indexOf(QLatin1Char('=')));
        names_ << (eq >= 0 ? entry.left(eq) : entry);
        cbFields->addItem(eq >= 0 ? entry.mid(eq + 1) : entry);
    }
    ComboBox1 = new ValueComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new ValueComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    for (ValueComboBox* box : { ComboBox1, ComboBox2 }) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(300);
        // Without a value lookup the boxes stay plain edits: no list ever drops down.
        box->beforePopup = [this, box] {
            if (box->count() == 0 && valueLookup)
                fillValueLists();
        };
    }
    ComboBox2->lineEdit()->installEventFilter(this);
    cbCase = new QCheckBox(QStringLiteral("Ta hänsyn till stora och små bokstäver"), this);
    cbCase->setObjectName(QStringLiteral("cbCase"));
    cbWhole = new QCheckBox(QStringLiteral("Hela värdet skall matcha"), this);
    cbWhole->setObjectName(QStringLiteral("cbWhole"));
    cbWhole->setChecked(true);
    cbPartial = new QCheckBox(QStringLiteral("Ersätt bara de tecken som matchar"), this);
    cbPartial->setObjectName(QStringLiteral("cbPartial"));
    cbPartial->setVisible(showPartial);
    tmShift = new QTimer(this);
    tmShift->setObjectName(QStringLiteral("tmShift"));
    tmShift->setSingleShot(true);
    tmShift->setInterval(50);
    connect(tmShift, &QTimer::timeout, this, [this] {
        ComboBox2->setEditText(shiftText_);
        ComboBox2->lineEdit()->setCursorPosition(int(shiftText_.size()));
    });
    auto* form = new QVBoxLayout;
    form->addWidget(new QLabel(QStringLiteral("Datafält"), this));
    form->addWidget(cbFields);
    form->addWidget(new QLabel(QStringLiteral("Värde som skall ersättas (% = alla värden)"), this));
    form->addWidget(ComboBox1);
    form->addWidget(new QLabel(QStringLiteral("Ersätt med"), this));
    form->addWidget(ComboBox2);
    form->addWidget(cbCase);
    form->addWidget(cbWhole);
    form->addWidget(cbPartial);
    QPushButton* cancel = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(OkCancelRow(this, btnOk, cancel));
    connect(cbFields, &QComboBox::currentIndexChanged, this, [this] {
        // Another column: its values are looked up anew when a list drops down.
        for (QComboBox* box : { static_cast<QComboBox*>(ComboBox1), static_cast<QComboBox*>(ComboBox2) }) {
            const QSignalBlocker block(box);
            const QString text = box->currentText();
            box->clear();
            box->setEditText(text);
        }
        updateState();
    });
    connect(ComboBox1, &QComboBox::editTextChanged, this, [this](const QString& text) {
        offerSpecialFunctions(text);
        updateState();
    });
    connect(ComboBox2, &QComboBox::editTextChanged, this, &TdlgChangeValue::updateState);
    connect(ComboBox2, &QComboBox::activated, this, &TdlgChangeValue::toEntryChosen);
    TranslateForm(this, QStringLiteral("cbFields;ComboBox1;ComboBox2"));
    connect(cbWhole, &QCheckBox::toggled, this, &TdlgChangeValue::updateState);
    updateState();
}

void TdlgChangeValue::fillValueLists()
{
    if (!valueLookup || column().isEmpty())
        return;
    const QStringList values = valueLookup(column()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList from { QStringLiteral("%"), QString() };
    from << values;
    QStringList to { QString() };
    to << values;
    for (int i = 0; i < cbFields->count(); ++i)
        to << QLatin1Char('{') + cbFields->itemText(i) + QLatin1Char('}');
    for (const auto& [box, items] : { qMakePair(static_cast<QComboBox*>(ComboBox1), from),
                                      qMakePair(static_cast<QComboBox*>(ComboBox2), to) }) {
        const QSignalBlocker block(box);
        const QString text = box->currentText();
        box->clear();
        box->addItems(items);
        box->setCurrentIndex(-1);
        box->setEditText(text);
    }
}

void TdlgChangeValue::offerSpecialFunctions(const QString& text)
{
    if (specialFunctions.isEmpty() || text.compare(QStringLiteral("!!Special"), Qt::CaseInsensitive) != 0)
        return;
    QStringList items;
    for (const QString& name : specialFunctions.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
        items << QStringLiteral("!!") + name;
    {
        const QSignalBlocker block(ComboBox1);
        ComboBox1->clear();
        ComboBox1->addItems(items);
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(text);
    }
    QTimer::singleShot(0, ComboBox1, [box = ComboBox1] { box->QComboBox::showPopup(); });
}

void TdlgChangeValue::toEntryChosen(int index)
{
    if (!shiftHeld() || index < 0)
        return;
    // Appended to what the box held when its list closed; written after the
    // box has put the chosen entry in.
    shiftText_ = ComboBox2->textAtPopup + ComboBox2->itemText(index);
    tmShift->start();
}

void TdlgChangeValue::editToPlaceholder()
{
    int start = 0, length = 0;
    if (!ComboPlaceholderBounds(start, length, ComboBox2))
        return;
    const QString text = ComboBox2->currentText();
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
    const QString newName = result.section(QLatin1Char('\t'), 0, 0).remove(QStringLiteral("[DB]"), Qt::CaseInsensitive);
    const QString newFormat = result.section(QLatin1Char('\t'), 1);
    const QString placeholder = QLatin1Char('{') + newName + (newFormat.isEmpty() ? QString() : QLatin1Char(':') + newFormat)
        + QLatin1Char('}');
    const QString changed = text.left(start - 2) + placeholder + text.mid(start - 1 + length + 1);
    ComboBox2->setEditText(changed);
    ComboBox2->lineEdit()->setCursorPosition(int(start - 2 + placeholder.size()));
}

bool TdlgChangeValue::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ComboBox2->lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
        // The line edit selects the word first; the cursor it leaves is what counts.
        QTimer::singleShot(0, this, &TdlgChangeValue::editToPlaceholder);
    }
    return QDialog::eventFilter(watched, event);
}

void TdlgChangeValue::setState(const QString& column, const QString& from, const QString& to, bool matchCase,
                               bool whole, bool partial)
{
    int at = 0;
    for (int i = 0; i < names_.size(); ++i) {
        if (names_[i].compare(column, Qt::CaseInsensitive) == 0) {
            at = i;
            break;
        }
    }
    cbFields->setCurrentIndex(names_.isEmpty() ? -1 : at);
    ComboBox1->setEditText(from);
    ComboBox2->setEditText(to);
    cbCase->setChecked(matchCase);
    cbWhole->setChecked(whole);
    cbPartial->setChecked(partial);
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

void TdlgChangeValue::rememberState() const
{
    QString record;
    record = SetRecordValueKeepEmpty(QStringLiteral("Field"), column(), record);
    record = SetRecordValueKeepEmpty(QStringLiteral("From"), QString(fromText()).replace(kTab, kTabMark), record);
    record = SetRecordValueKeepEmpty(QStringLiteral("To"), QString(toText()).replace(kTab, kTabMark), record);
    record = SetRecordValueKeepEmpty(QStringLiteral("Case"), flag(cbCase->isChecked()), record);
    record = SetRecordValueKeepEmpty(QStringLiteral("Whole"), flag(cbWhole->isChecked()), record);
    record = SetRecordValueKeepEmpty(QStringLiteral("Partial"), flag(cbPartial->isChecked()), record);
    memory.lastUsed = record;
    memory.lastFrom = fromText();
    memory.lastTo = toText();
}

void TdlgChangeValue::updateState()
{
    const QString from = ComboBox1->currentText();
    const QString to = ComboBox2->currentText();
    btnOk->setEnabled(cbFields->currentIndex() >= 0 && from != to && !(from.isEmpty() && to.isEmpty()));
    cbPartial->setEnabled(!cbWhole->isChecked());
}

QString TdlgChangeValue::column() const
{
    const int i = cbFields->currentIndex();
    return i >= 0 && i < names_.size() ? names_[i] : QString();
}

QString TdlgChangeValue::fromText() const { return ComboBox1->currentText(); }

QString TdlgChangeValue::toText() const
{
    const QString to = ComboBox2->currentText();
    if (!to.contains(QLatin1Char('{')) || !to.contains(QLatin1Char('}')))
        return to;
    return FormatCaptionsToNames(to, fieldList_);
}

QString AskValueReplacement(const QString& fieldList, bool showPartial, const QString& options)
{
    TdlgChangeValue dialog(fieldList, showPartial);
    dialog.setState(memory.column, GetRecordValue(QStringLiteral("FromVal"), options),
                    GetRecordValue(QStringLiteral("ToVal"), options), false, true, showPartial);
    if (shiftHeld())
        dialog.restoreLastUsed();
    if (RunRecordsDialog(&dialog) != QDialog::Accepted)
        return QString();
    dialog.rememberState();
    memory.column = dialog.column();
    const bool partial = showPartial && dialog.cbPartial->isChecked() && dialog.cbPartial->isEnabled();
    return dialog.column() + kTab + dialog.fromText() + kTab + dialog.toText() + kTab
        + flag(dialog.cbCase->isChecked()) + kTab + flag(dialog.cbWhole->isChecked()) + kTab + flag(partial) + kTab;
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
    dialog.rememberState();
    column = dialog.column();
    from = dialog.fromText();
    to = dialog.toText();
    matchCase = dialog.cbCase->isChecked();
    whole = dialog.cbWhole->isChecked();
    partial = dialog.cbPartial->isChecked();
    return true;
}
