/*
 * Lets the user choose how one record field behaves, and turns that choice into a tab-separated
 * property text and back. run drives it: load resets the widgets and spreads the field's current
 * text over them, and after OK buildPropertyText composes the new text, while the required, unique
 * and case settings go into the header. List row, stacked page and type number are one and the
 * same number, so their orders must agree. loading_ silences the combo rule handler while code
 * sets the widgets, and aliasMarked_ tells that the alias grid has taken over from the plain value
 * box.
 */
#include "records/ui/propertyeditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/delimitedlists.h"
#include "foundation/language.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"
#include "foundation/ui/gendialogs.h"
#include "foundation/ui/radiogroup.h"
#include "foundation/ui/translateform.h"
#include "records/fieldvalues.h"
#include "records/propertyfile.h"
#include "records/ui/dialogbuttons.h"
#include "records/ui/fieldproperties.h"
#include "records/ui/propertyicons.h"

using namespace FieldProperty;

namespace {

// Indexed by type number, and shown as they stand when no language is active. The order must match
// the pages built in the constructor.
const char* const kTypeNames[] = { "Normal", "Personnummer", "Rullmeny", "Datum", "Räknare", "Flerval",
    "Förvald text", "Slumptal", "Kryssryta", "Anteckning" };
// Translation keys for types 0 to 8. The tenth type has no entry here or in kTypeDefaults, so a
// loop over all ten names must stop short of these two arrays.
const char* const kTypeKeys[] = { "Normal", "Social number", "Combobox", "Date", "Counter", "Radiobox",
    "Default text", "Random number", "Checkbox" };
const char* const kTypeDefaults[] = { "Normal", "Personnr", "Rullmeny", "Datum", "Räknare", "Flerval",
    "Förvald text", "Slumptal", "Kryssruta" };

// Adds the next page to the stack, with a word-wrapped explanation on top, and hands its layout
// back through the reference so that the caller can go on filling it. The page's index is simply
// the number of pages added before it.
QWidget* page(QStackedWidget* pages, const QString& text, QVBoxLayout*& layout)
{
    auto* widget = new QWidget(pages);
    layout = new QVBoxLayout(widget);
    auto* info = new QLabel(text, widget);
    info->setWordWrap(true);
    layout->addWidget(info);
    pages->addWidget(widget);
    return widget;
}

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Holds the one source shared by all dialogs. A function-local static is built at the first call,
// so it can be set from start-up code without depending on the order in which globals are
// initialised.
FieldValueSource& fieldValueSource()
{
    static FieldValueSource source;
    return source;
}

} // namespace

// Replaces the source for existing dialogs too, since they look it up when the value menu opens
// and again when values are fetched.
void SetFieldValueSource(FieldValueSource source)
{
    fieldValueSource() = std::move(source);
}

// Builds the type list and the ten pages in type order, connects the handlers, and ends in the
// default state. Controls created with ui_.pages as parent move to their own page when its layout
// takes them, so they do not become pages themselves.
TdlgProperty::TdlgProperty(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgProperty"));
    setWindowTitle(QStringLiteral("Egenskap"));
    auto* top = new QHBoxLayout;
    ui_.rgProperty = new QListWidget(this);
    ui_.rgProperty->setObjectName(QStringLiteral("rgProperty"));
    ui_.rgProperty->setIconSize(QSize(16, 16));
    for (int i = 0; i < 10; ++i) {
        QString name = u(kTypeNames[i]);
        // The bound of 9 keeps the last type, which has no key, from reading past the end of the
        // two translation arrays; it keeps its built-in name.
        if (i < 9 && LanguageActive())
            name = Translate(u(kTypeKeys[i]), u(kTypeDefaults[i]));
        // Giving the list as parent both appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(name, ui_.rgProperty);
        // "Normal" has no picture; a blank one keeps the names aligned.
        item->setIcon(PropertyIcon(i > 0 ? i - 1 : -1));
    }
    ui_.rgProperty->setFixedWidth(150);
    top->addWidget(ui_.rgProperty);

    ui_.pages = new QStackedWidget(this);
    QVBoxLayout* l = nullptr;
    page(ui_.pages, QStringLiteral("Det här fältet kommer att användas som ett normalt skrivfält."), l);
    l->addStretch();

    page(ui_.pages, QStringLiteral("Det här fältet kommer att användas som ett personnummerfält och kommer att kontrolleras så att "
                               "inga felaktiga personnummer används."), l);
    ui_.cbPnrType = new QComboBox(ui_.pages);
    ui_.cbPnrType->setObjectName(QStringLiteral("cbPnrType"));
    ui_.cbPnrType->addItems({ QStringLiteral("FIN"), QStringLiteral("SWE") });
    ui_.ckPnrNoSep = new QCheckBox(QStringLiteral("Utan skiljetecken"), ui_.pages);
    ui_.ckPnrNoSep->setObjectName(QStringLiteral("ckPnrNoSep"));
    ui_.ckPnr12 = new QCheckBox(QStringLiteral("Tolvsiffrigt personnr."), ui_.pages);
    ui_.ckPnr12->setObjectName(QStringLiteral("ckPnr12"));
    l->addWidget(ui_.cbPnrType);
    l->addWidget(ui_.ckPnrNoSep);
    l->addWidget(ui_.ckPnr12);
    l->addStretch();
    // The two format boxes can be changed for SWE but not for FIN. They are greyed rather than
    // cleared, and buildPropertyText writes their state for both kinds.
    connect(ui_.cbPnrType, &QComboBox::currentIndexChanged, this, [this] {
        const bool swedish = ui_.cbPnrType->currentText() == QStringLiteral("SWE");
        ui_.ckPnrNoSep->setEnabled(swedish);
        ui_.ckPnr12->setEnabled(swedish);
    });

    page(ui_.pages, QStringLiteral("Det här fältet kommer att användas som en rullmeny"), l);
    ui_.tcCombo = new QTabWidget(ui_.pages);
    ui_.tcCombo->setObjectName(QStringLiteral("tcCombo"));
    auto* rules = new QWidget(ui_.tcCombo);
    auto* rulesLayout = new QVBoxLayout(rules);
    ui_.rbCombo0 = new QRadioButton(QStringLiteral("Nya värden spara automatiskt"), rules);
    ui_.rbCombo1 = new QRadioButton(QStringLiteral("Nya värden spara inte"), rules);
    ui_.rbCombo2 = new QRadioButton(QStringLiteral("Bara existerande värden kan väljas"), rules);
    ui_.rbCombo3 = new QRadioButton(QStringLiteral("Alias"), rules);
    // Numbers the buttons' object names rbCombo0 to rbCombo3, the same numbers that stand for the
    // rules in the property text.
    int n = 0;
    for (QRadioButton* rb : { ui_.rbCombo0, ui_.rbCombo1, ui_.rbCombo2, ui_.rbCombo3 }) {
        rb->setObjectName(QStringLiteral("rbCombo%1").arg(n++));
        rulesLayout->addWidget(rb);
        // Changing the rule toggles two buttons, the one left and the one chosen. Reacting to the
        // chosen one alone runs ruleClicked once per change.
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ruleClicked();
        });
    }
    rulesLayout->addStretch();
    ui_.tcCombo->addTab(rules, QStringLiteral("Villkor för rullmeny"));
    // Two views of the values share this tab: index 0 is the plain box with a value per line,
    // index 1 the grid of values and aliases.
    ui_.valuePages = new QStackedWidget(ui_.tcCombo);
    ui_.mCombo = new QPlainTextEdit(ui_.valuePages);
    ui_.mCombo->setObjectName(QStringLiteral("mCombo"));
    ui_.valuePages->addWidget(ui_.mCombo);
    ui_.pmCombo = new QMenu(ui_.mCombo);
    ui_.pmCombo->setObjectName(QStringLiteral("pmCombo"));
    ui_.pmCombo->addAction(QStringLiteral("&Ångra"), ui_.mCombo, &QPlainTextEdit::undo);
    ui_.pmCombo->addAction(QStringLiteral("&Klipp ut"), ui_.mCombo, &QPlainTextEdit::cut);
    ui_.pmCombo->addAction(QStringLiteral("K&opiera"), ui_.mCombo, &QPlainTextEdit::copy);
    ui_.pmCombo->addAction(QStringLiteral("K&listra in"), ui_.mCombo, &QPlainTextEdit::paste);
    // textCursor returns a copy, but removing the selection through it still edits the document,
    // so the cursor need not be set back.
    ui_.pmCombo->addAction(QStringLiteral("&Ta bort"), ui_.mCombo, [this] { ui_.mCombo->textCursor().removeSelectedText(); });
    ui_.pmCombo->addAction(QStringLiteral("&Markera allt"), ui_.mCombo, &QPlainTextEdit::selectAll);
    QAction* fetch = ui_.miGetData
        = ui_.pmCombo->addAction(QStringLiteral("&Hämta data"), this, &TdlgProperty::fetchValues);
    fetch->setObjectName(QStringLiteral("miGetData"));
    ui_.mCombo->setContextMenuPolicy(Qt::CustomContextMenu);
    // Whether fetching is offered is settled each time the menu opens, so a source registered
    // after the dialog was built is still found.
    connect(ui_.mCombo, &QWidget::customContextMenuRequested, this, [this, fetch](const QPoint& at) {
        fetch->setVisible(bool(fieldValueSource()));
        ui_.pmCombo->popup(ui_.mCombo->mapToGlobal(at));
    });
    auto* aliasPage = new QWidget(ui_.valuePages);
    auto* aliasLayout = new QVBoxLayout(aliasPage);
    ui_.sgComboAlias = new QTableWidget(1, 2, aliasPage);
    ui_.sgComboAlias->setObjectName(QStringLiteral("sgComboAlias"));
    ui_.sgComboAlias->setHorizontalHeaderLabels({ QStringLiteral("Värde"), QStringLiteral("Alias") });
    ui_.sgComboAlias->horizontalHeader()->setStretchLastSection(true);
    aliasLayout->addWidget(ui_.sgComboAlias);
    auto* aliasButtons = new QHBoxLayout;
    ui_.btAliasAdd = new QPushButton(QStringLiteral("+"), aliasPage);
    ui_.btAliasDelete = new QPushButton(QStringLiteral("-"), aliasPage);
    aliasButtons->addWidget(ui_.btAliasAdd);
    aliasButtons->addWidget(ui_.btAliasDelete);
    aliasButtons->addStretch();
    aliasLayout->addLayout(aliasButtons);
    ui_.valuePages->addWidget(aliasPage);
    ui_.tcCombo->addTab(ui_.valuePages, QStringLiteral("Värden"));
    l->addWidget(ui_.tcCombo);
    connect(ui_.mCombo, &QPlainTextEdit::textChanged, this, &TdlgProperty::memoChanged);
    connect(ui_.btAliasAdd, &QPushButton::clicked, this, &TdlgProperty::aliasAddRow);
    connect(ui_.btAliasDelete, &QPushButton::clicked, this, &TdlgProperty::aliasDeleteRow);
    // The view is picked on entering the values tab. The rule buttons sit on the other tab, so a
    // change of rule needs no switch of view at that moment. With aliases the last row gets the
    // focus, ready for typing.
    connect(ui_.tcCombo, &QTabWidget::currentChanged, this, [this](int index) {
        if (index != 1)
            return;
        ui_.valuePages->setCurrentIndex(ui_.rbCombo3->isChecked() ? 1 : 0);
        if (ui_.rbCombo3->isChecked()) {
            ui_.sgComboAlias->setCurrentCell(ui_.sgComboAlias->rowCount() - 1, 0);
            ui_.sgComboAlias->setFocus();
        } else {
            ui_.mCombo->setFocus();
        }
    });

    page(ui_.pages, QStringLiteral("Fältet kommer att användas som ett datumfält där du enkelt kan välja datum. En kontroll att det "
                               "som skrivs är ett riktigt datum kommer också att ske."), l);
    ui_.rgDateType = new RadioGroup(ui_.pages);
    ui_.rgDateType->setObjectName(QStringLiteral("rgDateType"));
    ui_.rgDateType->setTitle(QStringLiteral("Vid nytt kort föreslå datum"));
    ui_.rgDateType->setItems({ QStringLiteral("Ingenting"), QStringLiteral("Dagens"), QStringLiteral("Senast inslagna"),
        QStringLiteral("Dagens +") });
    l->addWidget(ui_.rgDateType);
    auto* interval = new QHBoxLayout;
    ui_.eInterval = new QLineEdit(ui_.pages);
    ui_.eInterval->setObjectName(QStringLiteral("eInterval"));
    ui_.eInterval->setMaximumWidth(60);
    ui_.ppDatePlus = new QPushButton(ui_.pages);
    ui_.ppDatePlus->setObjectName(QStringLiteral("ppDatePlus"));
    ui_.ppDatePlus->setFlat(true);
    interval->addWidget(ui_.eInterval);
    interval->addWidget(ui_.ppDatePlus);
    interval->addStretch();
    l->addLayout(interval);
    auto* format = new QHBoxLayout;
    format->addWidget(new QLabel(QStringLiteral("Format"), ui_.pages));
    ui_.btDateFormat = new QPushButton(QStringLiteral("Standard"), ui_.pages);
    ui_.btDateFormat->setObjectName(QStringLiteral("btDateFormat"));
    format->addWidget(ui_.btDateFormat);
    format->addStretch();
    l->addLayout(format);
    l->addStretch();
    connect(ui_.ppDatePlus, &QPushButton::clicked, this, &TdlgProperty::toggleDateUnit);
    // The prompt edits a copy, so dateFormat_ and the button's caption stay as they were unless
    // the prompt is accepted. An empty answer is valid and means the standard format.
    connect(ui_.btDateFormat, &QPushButton::clicked, this, [this] {
        QString value = dateFormat_;
        if (EditString(QStringLiteral("Datumformat"), QStringLiteral("Ange datumformat (lämna blankt för standard)"), value))
            setDateFormat(value);
    });

    page(ui_.pages, QStringLiteral("Fältet kommer att öka värdet för varje nytt kort som skapas."), l);
    auto* counter = new QGridLayout;
    counter->addWidget(new QLabel(QStringLiteral("Nästa nummer"), ui_.pages), 0, 0);
    ui_.eCounter = new QLineEdit(ui_.pages);
    ui_.eCounter->setObjectName(QStringLiteral("eCounter"));
    counter->addWidget(ui_.eCounter, 0, 1);
    ui_.btHighNumber = new QPushButton(QStringLiteral("Leta upp högsta +1"), ui_.pages);
    ui_.btHighNumber->setObjectName(QStringLiteral("btHighNumber"));
    counter->addWidget(ui_.btHighNumber, 0, 2);
    l->addLayout(counter);
    ui_.ckCounterUnik = new QCheckBox(QStringLiteral("Kontrollera att nummer är unikt"), ui_.pages);
    ui_.ckCounterUnik->setObjectName(QStringLiteral("ckCounterUnik"));
    ui_.ckCounterFile = new QCheckBox(QStringLiteral("Använd extern fil för räknare"), ui_.pages);
    ui_.ckCounterFile->setObjectName(QStringLiteral("ckCounterFile"));
    l->addWidget(ui_.ckCounterUnik);
    l->addWidget(ui_.ckCounterFile);
    auto* fileRow = new QHBoxLayout;
    ui_.edCounterFile = new QLineEdit(ui_.pages);
    ui_.edCounterFile->setObjectName(QStringLiteral("edCounterFile"));
    ui_.btCounterFile = new QPushButton(QStringLiteral("..."), ui_.pages);
    ui_.btCounterFile->setObjectName(QStringLiteral("btCounterFile"));
    ui_.btCounterFile->setMaximumWidth(30);
    fileRow->addWidget(ui_.edCounterFile);
    fileRow->addWidget(ui_.btCounterFile);
    l->addLayout(fileRow);
    ui_.ckCounterManuell = new QCheckBox(QStringLiteral("Manuell räknare (dubbellklick)"), ui_.pages);
    ui_.ckCounterManuell->setObjectName(QStringLiteral("ckCounterManuell"));
    l->addWidget(ui_.ckCounterManuell);
    l->addStretch();
    // No lookup service for the highest number is registered here.
    ui_.btHighNumber->setEnabled(false);
    connect(ui_.ckCounterFile, &QCheckBox::toggled, this, &TdlgProperty::counterFileToggled);
    connect(ui_.btCounterFile, &QPushButton::clicked, this, [this] {
        // A save dialog lets the user name a counter file that does not exist yet as well as pick
        // an existing one. The overwrite question is turned off because choosing the file here
        // just reads it; writing waits until run has been accepted.
        const QString name = QFileDialog::getSaveFileName(this, QString(), ExpandPath(ui_.edCounterFile->text()),
            QStringLiteral("Textfil (*.txt);;Alla (*)"), nullptr, QFileDialog::DontConfirmOverwrite);
        // The name is empty when the file dialog was cancelled, and then both the path and the
        // number stay.
        if (name.isEmpty())
            return;
        ui_.edCounterFile->setText(name);
        // The number in the chosen file replaces the one typed, so that OK does not write an
        // unrelated number over a counter already in use.
        ui_.eCounter->setText(ReadCounterFile(name));
    });

    page(ui_.pages, QStringLiteral("Det här fältet kommer att användas som ett flervalfält."), l);
    l->addWidget(new QLabel(QStringLiteral("Värden (separerade med ; tecken)"), ui_.pages));
    ui_.edRadio = new QLineEdit(ui_.pages);
    ui_.edRadio->setObjectName(QStringLiteral("edRadio"));
    l->addWidget(ui_.edRadio);
    ui_.rgRadio = new RadioGroup(ui_.pages);
    ui_.rgRadio->setObjectName(QStringLiteral("rgRadio"));
    ui_.rgRadio->setTitle(QStringLiteral("Förvalt värde"));
    l->addWidget(ui_.rgRadio);
    ui_.paRadio = new QPushButton(QStringLiteral("Avmarkera förvalt värde"), ui_.pages);
    ui_.paRadio->setObjectName(QStringLiteral("paRadio"));
    ui_.paRadio->setFlat(true);
    ui_.paRadio->hide();
    l->addWidget(ui_.paRadio);
    l->addStretch();
    connect(ui_.edRadio, &QLineEdit::textChanged, this, &TdlgProperty::radioValuesChanged);
    // A radio choice cannot be clicked away, so this button appears as soon as there is one and
    // offers the way back to no default.
    connect(ui_.rgRadio, &RadioGroup::itemClicked, this, [this] { ui_.paRadio->show(); });
    connect(ui_.paRadio, &QPushButton::clicked, this, [this] {
        ui_.rgRadio->setItemIndex(-1);
        ui_.paRadio->hide();
    });

    page(ui_.pages, QStringLiteral("En förvald text kommer att skrivas i detta fält"), l);
    l->addWidget(new QLabel(QStringLiteral("Förvald text"), ui_.pages));
    ui_.edDefault = new QLineEdit(ui_.pages);
    ui_.edDefault->setObjectName(QStringLiteral("edDefault"));
    l->addWidget(ui_.edDefault);
    l->addStretch();

    page(ui_.pages, QStringLiteral("Ett slumptal kommer att skapas."), l);
    auto* digits = new QHBoxLayout;
    digits->addWidget(new QLabel(QStringLiteral("Antal siffror"), ui_.pages));
    ui_.seRandom = new QSpinBox(ui_.pages);
    ui_.seRandom->setObjectName(QStringLiteral("seRandom"));
    ui_.seRandom->setRange(1, 32);
    digits->addWidget(ui_.seRandom);
    digits->addStretch();
    l->addLayout(digits);
    l->addStretch();

    page(ui_.pages, QStringLiteral("Det här fältet kommer att användas som ee kryssruta."), l);
    ui_.ckCheck = new QCheckBox(QStringLiteral("Förvalt"), ui_.pages);
    ui_.ckCheck->setObjectName(QStringLiteral("ckCheck"));
    // The third, partial state stands for no default at all, as distinct from a default of checked
    // or unchecked.
    ui_.ckCheck->setTristate(true);
    l->addWidget(ui_.ckCheck);
    auto* values = new QGridLayout;
    values->addWidget(new QLabel(QStringLiteral("Ikryssat värde"), ui_.pages), 0, 0);
    ui_.edChecked = new QLineEdit(ui_.pages);
    ui_.edChecked->setObjectName(QStringLiteral("edChecked"));
    values->addWidget(ui_.edChecked, 0, 1);
    values->addWidget(new QLabel(QStringLiteral("Okryssat värde"), ui_.pages), 1, 0);
    ui_.edUnchecked = new QLineEdit(ui_.pages);
    ui_.edUnchecked->setObjectName(QStringLiteral("edUnchecked"));
    values->addWidget(ui_.edUnchecked, 1, 1);
    l->addLayout(values);
    l->addStretch();

    page(ui_.pages, QStringLiteral("Fältet kommer att användas som ett anteckningsfält."), l);
    l->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(ui_.pages, 1);
    ui_.ckReq = new QCheckBox(QStringLiteral("Måste fyllas i"), this);
    ui_.ckReq->setObjectName(QStringLiteral("ckReq"));
    right->addWidget(ui_.ckReq);
    auto* caseRow = new QHBoxLayout;
    ui_.laFormat = new QLabel(QStringLiteral("Skiftläge"), this);
    ui_.cbFormat = new QComboBox(this);
    ui_.cbFormat->setObjectName(QStringLiteral("cbFormat"));
    // The item's index is itself the case mode that load reads and run stores, with 0 for no
    // change of case, so the order here is part of the stored data.
    ui_.cbFormat->addItems({ QStringLiteral("Normal"), QStringLiteral("Versaler"), QStringLiteral("Gemener"), QStringLiteral("Auto") });
    caseRow->addWidget(ui_.laFormat);
    caseRow->addWidget(ui_.cbFormat);
    caseRow->addStretch();
    right->addLayout(caseRow);
    ui_.ckUniqueData = new QCheckBox(QStringLiteral("Kontrollera att data är unikt"), this);
    ui_.ckUniqueData->setObjectName(QStringLiteral("ckUniqueData"));
    right->addWidget(ui_.ckUniqueData);
    top->addLayout(right, 1);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top, 1);
    outer->addLayout(OkCancelRow(this, ui_.btOK, ui_.btCancel));
    // The row is -1 while nothing is selected; qMax then shows page 0, in step with chosenType.
    connect(ui_.rgProperty, &QListWidget::currentRowChanged, this, [this](int row) {
        ui_.pages->setCurrentIndex(qMax(0, row));
        updateCommonStates();
    });
    resize(560, 380);
    reset();
    TranslateForm(this);
}

// The selected row is the type number. No selection counts as type 0, so callers never see a
// negative type.
int TdlgProperty::chosenType() const
{
    return qMax(0, ui_.rgProperty->currentRow());
}

// Clamps to the ten known types, so a number above 9 selects the last one instead of clearing the
// selection.
void TdlgProperty::chooseType(int type)
{
    ui_.rgProperty->setCurrentRow(qBound(0, type, 9));
    // Setting the row sends no signal when it is already current, so the page and the common
    // states are set here as well rather than left to the signal handler.
    ui_.pages->setCurrentIndex(qBound(0, type, 9));
    updateCommonStates();
}

// Greys the shared settings that do not apply to the chosen type. This is more than looks: load
// and run read the enabled state, and run stores case mode 0 and no uniqueness check for a
// disabled control.
void TdlgProperty::updateCommonStates()
{
    const int type = chosenType();
    const bool caseAllowed = type == Normal || type == Combo || type == Choice || type == DefaultText || type == CheckBox;
    ui_.cbFormat->setEnabled(caseAllowed);
    ui_.laFormat->setEnabled(caseAllowed);
    ui_.ckUniqueData->setEnabled(type != Counter);
}

// dateFormat_ holds the real value, and the button merely displays it. Setting both here keeps the
// word shown for an empty format from being taken for a format.
void TdlgProperty::setDateFormat(const QString& format)
{
    dateFormat_ = format;
    ui_.btDateFormat->setText(format.isEmpty() ? QStringLiteral("Standard") : format);
}

// Flips the unit and then updates the caption. Code that needs a given unit sets days_ to the
// opposite and calls this, which gets flag and caption right together.
void TdlgProperty::toggleDateUnit()
{
    days_ = !days_;
    ui_.ppDatePlus->setText(days_ ? Translate(QStringLiteral("days"), QStringLiteral("dagar"))
                              : Translate(QStringLiteral("months"), QStringLiteral("månader")));
}

// Sets both path controls from the box's current state instead of flipping them, so it can be
// called directly when a setChecked may have changed nothing and sent no signal.
void TdlgProperty::counterFileToggled()
{
    const bool on = ui_.ckCounterFile->isChecked();
    ui_.edCounterFile->setEnabled(on);
    ui_.btCounterFile->setEnabled(on);
}

// Rebuilds the preview choices from the semicolon list while the user types, and keeps the default
// by position, not by text.
void TdlgProperty::radioValuesChanged()
{
    const int selected = ui_.rgRadio->itemIndex();
    QStringList items = ui_.edRadio->text().split(QLatin1Char(';'));
    // Drops empty parts at the end alone, so "Ja;Nej;" gives two choices while typing. An empty
    // part in the middle stays, because removing it would shift the stored index of the choices
    // after it.
    while (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    ui_.rgRadio->setItems(items);
    // A default past the end of the shortened list is given up. With index 2 chosen in "a;b;c",
    // cutting the text to "a;b" leaves two items, 2 < 2 fails and the choice becomes -1.
    ui_.rgRadio->setItemIndex(selected < items.size() ? selected : -1);
    ui_.paRadio->setVisible(ui_.rgRadio->itemIndex() >= 0);
}

// Shows the number of lines in the tab's caption. The old count is cut off at " (" first, so
// "Värden (3)" becomes "Värden (4)" and counts do not pile up, and the base text survives in
// whatever language it is.
void TdlgProperty::memoChanged()
{
    const QString caption = ui_.tcCombo->tabText(1);
    const qsizetype paren = caption.indexOf(QStringLiteral(" ("));
    const QString base = paren < 0 ? caption : caption.left(paren);
    // Splitting an empty text still gives one empty part, so the empty box is counted as 0
    // separately. Empty lines do count here, though they are left out of the property text.
    const int lines = ui_.mCombo->toPlainText().isEmpty() ? 0 : int(ui_.mCombo->toPlainText().split(QLatin1Char('\n')).size());
    ui_.tcCombo->setTabText(1, base + QStringLiteral(" (") + QString::number(lines) + QLatin1Char(')'));
}

// Moves the lines of the plain box into the grid, splitting each at its first colon: "1:Ja:x"
// gives the value "1" and the alias "Ja:x", and a line without a colon gives a value with an empty
// alias.
void TdlgProperty::fillAliasGridFromMemo()
{
    QStringList lines = ui_.mCombo->toPlainText().split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // At least one row stays even when there are no lines, so there is a cell to type in.
    ui_.sgComboAlias->setRowCount(qMax<int>(1, int(lines.size())));
    ui_.sgComboAlias->clearContents();
    for (int i = 0; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(QLatin1Char(':'));
        ui_.sgComboAlias->setItem(i, 0, new QTableWidgetItem(colon < 0 ? lines.at(i) : lines.at(i).left(colon)));
        ui_.sgComboAlias->setItem(i, 1, new QTableWidgetItem(colon < 0 ? QString() : lines.at(i).mid(colon + 1)));
    }
    // From here on the grid is the current copy of the values, and leaving the alias rule has to
    // ask before it is emptied.
    aliasMarked_ = true;
}

// Carries the values between the plain box and the grid when the rule changes. Moving among the
// three plain rules touches nothing, since they share the box.
void TdlgProperty::ruleClicked()
{
    // Buttons set by reset, load or the roll-back below must not move values or raise the
    // question.
    if (loading_)
        return;
    if (ui_.rbCombo3->isChecked()) {
        // A grid already filled is left alone, so aliases typed there are not overwritten from the
        // plain box.
        if (!aliasMarked_)
            fillAliasGridFromMemo();
        return;
    }
    if (!aliasMarked_)
        return;
    if (MsgBoxEx(QStringLiteral("Detta kommer att ta bort alla eventuella alias. Vill du fortsätta"),
            MB_YESNO | MB_ICONINFORMATION, 0)
        != IDYES) {
        // The new rule is already checked at this point, so refusing means checking the alias rule
        // again. The flag stops that from running this handler a second time; the grid has not
        // been touched yet.
        loading_ = true;
        ui_.rbCombo3->setChecked(true);
        loading_ = false;
        return;
    }
    // Keeps the first column and drops the aliases. Cells never filled have no item, hence the
    // null test, and rows with an empty value are skipped.
    QStringList values;
    for (int row = 0; row < ui_.sgComboAlias->rowCount(); ++row) {
        const QTableWidgetItem* item = ui_.sgComboAlias->item(row, 0);
        if (item && !item->text().isEmpty())
            values << item->text();
    }
    ui_.mCombo->setPlainText(values.join(QLatin1Char('\n')));
    ui_.sgComboAlias->clearContents();
    ui_.sgComboAlias->setRowCount(1);
    aliasMarked_ = false;
}

// Appends a row and makes it current, so typing and a following delete both apply to the new row.
void TdlgProperty::aliasAddRow()
{
    ui_.sgComboAlias->insertRow(ui_.sgComboAlias->rowCount());
    ui_.sgComboAlias->setCurrentCell(ui_.sgComboAlias->rowCount() - 1, 0);
}

// Offers the source the field's key and the text so far, and replaces the box with the lines it
// returns, whichever line ending they use. Empty lines are dropped.
void TdlgProperty::fetchValues()
{
    if (!fieldValueSource())
        return;
    // A source that finds nothing leaves the values typed so far.
    const QStringList values = fieldValueSource()(key_, ui_.mCombo->toPlainText())
                                   .split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts);
    if (!values.isEmpty())
        ui_.mCombo->setPlainText(values.join(QLatin1Char('\n')));
}

void TdlgProperty::aliasDeleteRow()
{
    // The last row is emptied instead of removed, so the grid never runs out of rows.
    if (ui_.sgComboAlias->rowCount() <= 1) {
        ui_.sgComboAlias->clearContents();
        return;
    }
    // With no current row the index is -1, and the first row goes.
    ui_.sgComboAlias->removeRow(qMax(0, ui_.sgComboAlias->currentRow()));
}

// Brings the type-specific controls back to their defaults, so that nothing from an earlier field
// shows through where load finds an empty part. The chosen type and the shared required, unique
// and case settings are not touched; load sets those.
void TdlgProperty::reset()
{
    // Checking rbCombo0 below would otherwise ask about losing aliases when the previous field had
    // left aliasMarked_ set.
    loading_ = true;
    ui_.edRadio->clear();
    ui_.rgRadio->setItems({});
    ui_.paRadio->hide();
    ui_.mCombo->clear();
    ui_.rbCombo0->setChecked(true);
    ui_.sgComboAlias->clearContents();
    ui_.sgComboAlias->setRowCount(1);
    aliasMarked_ = false;
    ui_.tcCombo->setCurrentIndex(0);
    ui_.valuePages->setCurrentIndex(0);
    ui_.rgDateType->setItemIndex(0);
    // Set to days so that the flip ends on months with the matching caption; months is also what a
    // stored interval without a leading d means.
    days_ = true;
    toggleDateUnit();
    ui_.eInterval->setText(QStringLiteral("36"));
    setDateFormat(QString());
    ui_.eCounter->setText(QStringLiteral("0"));
    ui_.ckCounterUnik->setChecked(false);
    ui_.ckCounterManuell->setChecked(false);
    ui_.ckCounterFile->setChecked(false);
    ui_.edCounterFile->clear();
    // Called directly because unchecking a box that was already unchecked sends no signal, and the
    // path controls would keep their old state.
    counterFileToggled();
    ui_.edDefault->clear();
    ui_.seRandom->setValue(4);
    ui_.ckCheck->setCheckState(Qt::PartiallyChecked);
    ui_.edChecked->setText(QStringLiteral("1"));
    ui_.edUnchecked->clear();
    ui_.cbPnrType->setCurrentIndex(1);
    ui_.ckPnrNoSep->setChecked(false);
    ui_.ckPnr12->setChecked(false);
    loading_ = false;
}

// Fills the dialog from a property text, the exact counterpart of buildPropertyText: a change to
// one format needs the same change in the other. comboItems counts when hasCombo is set; otherwise
// the values come from the text.
void TdlgProperty::load(const QString& text, const QString& header, const QString& key, const QStringList& comboItems,
    bool hasCombo)
{
    reset();
    // reset has cleared the flag on its way out, so it is raised again for the assignments below.
    loading_ = true;
    key_ = key;
    // A text without a recognised type gives a negative number and is shown as type 0.
    const int type = TypeOf(text) < 0 ? 0 : TypeOf(text);
    // Must come before the case mode is read, because it decides whether cbFormat is enabled for
    // this type.
    chooseType(type);
    ui_.ckReq->setChecked(IsListed(key, GetRecordValue(QStringLiteral("req"), header)));
    ui_.ckUniqueData->setChecked(IsListed(key, GetRecordValue(QStringLiteral("unq"), header)));
    ui_.cbFormat->setCurrentIndex(ui_.cbFormat->isEnabled() ? CaseMode(header, key, true) : 0);
    const QString f1 = DataField(1, text), f2 = DataField(2, text), f3 = DataField(3, text), f4 = DataField(4, text);
    switch (type) {
    case PersonNumber:
        ui_.ckPnrNoSep->setChecked(f1 == QStringLiteral("1"));
        ui_.ckPnr12->setChecked(f2 == QStringLiteral("1"));
        // Anything other than FIN counts as SWE, including the empty part that buildPropertyText
        // leaves for Swedish numbers.
        ui_.cbPnrType->setCurrentIndex(TextEquals(f3, QStringLiteral("FIN")) ? 0 : 1);
        break;
    case Combo:
        // Stored values are separated by semicolons and the box wants lines. The stored list ends
        // with a semicolon, and trimmed removes the empty last line it would give.
        ui_.mCombo->setPlainText(hasCombo ? comboItems.join(QLatin1Char('\n')) : QString(f1).replace(QLatin1Char(';'), QLatin1Char('\n')).trimmed());
        // A missing rule number leaves rbCombo0 checked from reset, which matches
        // buildPropertyText leaving out rule 0.
        if (IsIntegerText(f2)) {
            const int r = f2.toInt();
            if (r == 1)
                ui_.rbCombo1->setChecked(true);
            else if (r == 2)
                ui_.rbCombo2->setChecked(true);
            else if (r == 3) {
                // The plain box serves as a stepping stone here: the value:alias pairs go in as
                // lines, the grid is filled from them, and the box is emptied. The rule handler is
                // silent during loading, so the grid has to be filled explicitly.
                ui_.rbCombo3->setChecked(true);
                ui_.mCombo->setPlainText(QString(f1).replace(QLatin1Char(';'), QLatin1Char('\n')).trimmed());
                fillAliasGridFromMemo();
                ui_.mCombo->clear();
            }
        }
        break;
    case Date:
        if (!f1.isEmpty()) {
            ui_.rgDateType->setItemIndex(f1.toInt());
            // A leading d marks days: "d36" gives 36 and the unit days, while "36" alone gives 36
            // months. days_ is set to false first because the toggle flips it.
            if (f1 == QStringLiteral("3") && f2.startsWith(QLatin1Char('d'))) {
                ui_.eInterval->setText(f2.mid(1));
                days_ = false;
                toggleDateUnit();
            } else if (f1 == QStringLiteral("3")) {
                ui_.eInterval->setText(f2);
            }
            if (!f3.isEmpty())
                setDateFormat(f3);
        }
        break;
    case Counter: {
        const QString next = CounterNextValue(text);
        if (!next.isEmpty())
            ui_.eCounter->setText(next);
        ui_.ckCounterUnik->setChecked(f2 == QStringLiteral("1"));
        ui_.ckCounterManuell->setChecked(f4 == QStringLiteral("1"));
        // The path is shown expanded, whereas buildPropertyText stores it in relative form.
        ui_.edCounterFile->setText(f3.isEmpty() ? QString() : ExpandPath(f3));
        ui_.ckCounterFile->setChecked(!f3.isEmpty());
        counterFileToggled();
        break;
    }
    case Choice:
        ui_.edRadio->setText(f1);
        // An empty list equals what reset left, so setText sends no signal; the direct call covers
        // that case. The choices must exist before the stored index is set.
        radioValuesChanged();
        ui_.rgRadio->setItemIndex(IsIntegerText(f2) ? f2.toInt() : -1);
        ui_.paRadio->setVisible(ui_.rgRadio->itemIndex() >= 0);
        break;
    case DefaultText:
        if (!f1.isEmpty())
            ui_.edDefault->setText(f1);
        break;
    case Random:
        // The spin box limits the number to its range, so a stored 40 shows as 32. Text that is
        // not a number keeps the default of 4.
        if (IsIntegerText(f1))
            ui_.seRandom->setValue(f1.toInt());
        break;
    case CheckBox:
        if (!f1.isEmpty()) {
            // "Ja;Nej" gives "Ja" for checked and "Nej" for unchecked; a text without a semicolon
            // is taken whole as the checked value.
            ui_.edChecked->setText(f1.contains(QLatin1Char(';')) ? TextBefore(QStringLiteral(";"), f1) : f1);
            ui_.edUnchecked->setText(TextAfter(QStringLiteral(";"), f1));
        }
        // Neither 1 nor 0 means no default was stored, shown as the partial state.
        ui_.ckCheck->setCheckState(f2 == QStringLiteral("1") ? Qt::Checked : f2 == QStringLiteral("0") ? Qt::Unchecked : Qt::PartiallyChecked);
        break;
    default:
        break;
    }
    loading_ = false;
}

// Composes the property text: the type number with its flags after a colon, a tab, then the parts
// of that type. A combo with the values a and b and rule 1 becomes "2", tab, "a;b;", tab, "1".
// Optional parts are left out at the end, where load reads them as defaults.
QString TdlgProperty::buildPropertyText(const QString& flags) const
{
    const int type = chosenType();
    QString text = QString::number(type);
    if (!flags.isEmpty())
        text += QLatin1Char(':') + flags;
    text += QLatin1Char('\t');
    // Writes a part with its closing tab, so an empty part still holds its place and the ones
    // after it keep their numbers.
    auto field = [&text](const QString& value) { text += value + QLatin1Char('\t'); };
    switch (type) {
    case PersonNumber:
        field(ui_.ckPnrNoSep->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        field(ui_.ckPnr12->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        if (ui_.cbPnrType->currentText() == QStringLiteral("FIN"))
            field(QStringLiteral("FIN"));
        break;
    case Combo: {
        QString values;
        if (ui_.rbCombo3->isChecked()) {
            QStringList entries;
            for (int row = 0; row < ui_.sgComboAlias->rowCount(); ++row) {
                const QTableWidgetItem* v = ui_.sgComboAlias->item(row, 0);
                const QTableWidgetItem* a = ui_.sgComboAlias->item(row, 1);
                // A row without a value is left out even if it has an alias; a missing alias cell
                // counts as empty.
                if (v && !v->text().isEmpty())
                    entries << v->text() + QLatin1Char(':') + (a ? a->text() : QString());
            }
            values = entries.join(QLatin1Char(';'));
        } else {
            for (const QString& line : ui_.mCombo->toPlainText().split(QLatin1Char('\n'))) {
                if (!line.isEmpty())
                    values += line + QLatin1Char(';');
            }
        }
        text += values;
        // Rule 0 is the default and is written as no part at all.
        if (!ui_.rbCombo0->isChecked())
            text += QLatin1Char('\t') + QString::number(ui_.rbCombo1->isChecked() ? 1 : ui_.rbCombo2->isChecked() ? 2 : 3);
        break;
    }
    case Date: {
        const int proposal = qMax(0, ui_.rgDateType->itemIndex());
        field(QString::number(proposal));
        const bool plus = proposal == 3;
        // The interval's place is filled when there is an interval or when a format follows.
        // Proposal 1 with a format gives "1", an empty part and the format, so the format stays
        // part 3; proposal 3 with 36 days gives "3" and "d36".
        if (plus || !dateFormat_.isEmpty())
            field(plus ? (days_ ? QStringLiteral("d") : QString()) + ui_.eInterval->text() : QString());
        if (!dateFormat_.isEmpty())
            field(dateFormat_);
        break;
    }
    case Counter:
        field(ui_.eCounter->text());
        text += ui_.ckCounterUnik->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        text += QLatin1Char('\t');
        // Without a file this part stays empty, but the tab before it is already there, so the
        // manual mark still ends up as part 4.
        if (ui_.ckCounterFile->isChecked() && !ui_.edCounterFile->text().isEmpty())
            text += MakeRelativePath(ui_.edCounterFile->text());
        if (ui_.ckCounterManuell->isChecked())
            text += QStringLiteral("\t1");
        break;
    case Choice:
        text += ui_.edRadio->text();
        // No default is written as no part, which load turns back into -1.
        if (ui_.rgRadio->itemIndex() >= 0)
            text += QLatin1Char('\t') + QString::number(ui_.rgRadio->itemIndex());
        break;
    case DefaultText:
        text += ui_.edDefault->text();
        break;
    case Random:
        text += QString::number(ui_.seRandom->value());
        break;
    case CheckBox:
        text += ui_.edChecked->text() + QLatin1Char(';') + ui_.edUnchecked->text();
        // The partial state adds nothing, so load finds an empty part and shows it as partial
        // again.
        if (ui_.ckCheck->checkState() != Qt::PartiallyChecked)
            text += QLatin1Char('\t') + QString(ui_.ckCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    default:
        break;
    }
    return text;
}

// Edits one field's property from start to end. Nothing is stored until the dialog is accepted, so
// false means that header, field and counter file are as they were.
bool TdlgProperty::run(FieldPropertyContext& context, QLineEdit* edit)
{
    const QString old = context.propertyText(edit);
    const QString field0 = TypeFieldOf(old);
    // Flags after the colon in the first part have no control in the dialog. They are kept aside
    // here and written back unchanged, even if the type changes.
    const qsizetype colon = field0.indexOf(QLatin1Char(':'));
    const QString flags = colon < 0 ? QString() : field0.mid(colon + 1);
    const QString key = context.fieldKey(edit);
    QStringList comboItems;
    // A field without a combo box gives null, and load then takes the values from the property
    // text.
    QComboBox* combo = context.comboOf(edit);
    if (combo) {
        for (int i = 0; i < combo->count(); ++i)
            comboItems << combo->itemText(i);
    }
    // With rule 3 the live items are passed over, because the value:alias pairs are to be read
    // from the property text.
    load(old, context.header(), key, comboItems, combo && DataField(2, old) != QStringLiteral("3"));
    if (exec() != QDialog::Accepted)
        return false;
    QString header = context.header();
    // The three settings are kept in the header under the field's key, not in the property text.
    // They are gathered in a local copy and handed over in one go, before the field is reset and
    // the property applied.
    header = SetHeaderListMember(header, QStringLiteral("req"), key, ui_.ckReq->isChecked());
    // A counter has this box disabled, so its key is taken off the list even if the box still
    // shows a tick; the counter has a uniqueness setting of its own.
    header = SetHeaderListMember(header, QStringLiteral("unq"), key, ui_.ckUniqueData->isEnabled() && ui_.ckUniqueData->isChecked());
    header = SetCaseMode(header, key, ui_.cbFormat->isEnabled() ? ui_.cbFormat->currentIndex() : 0);
    context.setHeader(header);
    const QString text = buildPropertyText(flags);
    // Without a named file the number lives in the property text alone. A failed write is reported
    // but does not stop the rest: the property is still applied and run returns true.
    if (chosenType() == Counter && ui_.ckCounterFile->isChecked() && !ui_.edCounterFile->text().isEmpty()) {
        QString error;
        if (!WriteCounterFile(MakeRelativePath(ui_.edCounterFile->text()), ui_.eCounter->text(), &error))
            MsgBoxEx(error, MB_OK | MB_ICONERROR, 0);
    }
    // Re-applying also resets a field that became "Normal", so it takes
    // its case mode at once.
    context.resetField(edit);
    context.applyProperty(text, edit);
    return true;
}
