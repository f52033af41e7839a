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

const char* const kTypeNames[] = { "Normal", "Personnummer", "Rullmeny", "Datum", "Räknare", "Flerval",
    "Förvald text", "Slumptal", "Kryssryta", "Anteckning" };
const char* const kTypeKeys[] = { "Normal", "Social number", "Combobox", "Date", "Counter", "Radiobox",
    "Default text", "Random number", "Checkbox" };
const char* const kTypeDefaults[] = { "Normal", "Personnr", "Rullmeny", "Datum", "Räknare", "Flerval",
    "Förvald text", "Slumptal", "Kryssruta" };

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

FieldValueSource& fieldValueSource()
{
    static FieldValueSource source;
    return source;
}

} // namespace

void SetFieldValueSource(FieldValueSource source)
{
    fieldValueSource() = std::move(source);
}

TdlgProperty::TdlgProperty(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgProperty"));
    setWindowTitle(QStringLiteral("Egenskap"));
    auto* top = new QHBoxLayout;
    rgProperty = new QListWidget(this);
    rgProperty->setObjectName(QStringLiteral("rgProperty"));
    rgProperty->setIconSize(QSize(16, 16));
    for (int i = 0; i < 10; ++i) {
        QString name = u(kTypeNames[i]);
        if (i < 9 && LanguageActive())
            name = Translate(u(kTypeKeys[i]), u(kTypeDefaults[i]));
        auto* item = new QListWidgetItem(name, rgProperty);
        // "Normal" has no picture; a blank one keeps the names aligned.
        item->setIcon(PropertyIcon(i > 0 ? i - 1 : -1));
    }
    rgProperty->setFixedWidth(150);
    top->addWidget(rgProperty);

    pages = new QStackedWidget(this);
    QVBoxLayout* l = nullptr;
    page(pages, QStringLiteral("Det här fältet kommer att användas som ett normalt skrivfält."), l);
    l->addStretch();

    page(pages, QStringLiteral("Det här fältet kommer att användas som ett personnummerfält och kommer att kontrolleras så att "
                               "inga felaktiga personnummer används."), l);
    cbPnrType = new QComboBox(pages);
    cbPnrType->setObjectName(QStringLiteral("cbPnrType"));
    cbPnrType->addItems({ QStringLiteral("FIN"), QStringLiteral("SWE") });
    ckPnrNoSep = new QCheckBox(QStringLiteral("Utan skiljetecken"), pages);
    ckPnrNoSep->setObjectName(QStringLiteral("ckPnrNoSep"));
    ckPnr12 = new QCheckBox(QStringLiteral("Tolvsiffrigt personnr."), pages);
    ckPnr12->setObjectName(QStringLiteral("ckPnr12"));
    l->addWidget(cbPnrType);
    l->addWidget(ckPnrNoSep);
    l->addWidget(ckPnr12);
    l->addStretch();
    connect(cbPnrType, &QComboBox::currentIndexChanged, this, [this] {
        const bool swedish = cbPnrType->currentText() == QStringLiteral("SWE");
        ckPnrNoSep->setEnabled(swedish);
        ckPnr12->setEnabled(swedish);
    });

    page(pages, QStringLiteral("Det här fältet kommer att användas som en rullmeny"), l);
    tcCombo = new QTabWidget(pages);
    tcCombo->setObjectName(QStringLiteral("tcCombo"));
    auto* rules = new QWidget(tcCombo);
    auto* rulesLayout = new QVBoxLayout(rules);
    rbCombo0 = new QRadioButton(QStringLiteral("Nya värden spara automatiskt"), rules);
    rbCombo1 = new QRadioButton(QStringLiteral("Nya värden spara inte"), rules);
    rbCombo2 = new QRadioButton(QStringLiteral("Bara existerande värden kan väljas"), rules);
    rbCombo3 = new QRadioButton(QStringLiteral("Alias"), rules);
    int n = 0;
    for (QRadioButton* rb : { rbCombo0, rbCombo1, rbCombo2, rbCombo3 }) {
        rb->setObjectName(QStringLiteral("rbCombo%1").arg(n++));
        rulesLayout->addWidget(rb);
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ruleClicked();
        });
    }
    rulesLayout->addStretch();
    tcCombo->addTab(rules, QStringLiteral("Villkor för rullmeny"));
    valuePages = new QStackedWidget(tcCombo);
    mCombo = new QPlainTextEdit(valuePages);
    mCombo->setObjectName(QStringLiteral("mCombo"));
    valuePages->addWidget(mCombo);
    pmCombo = new QMenu(mCombo);
    pmCombo->setObjectName(QStringLiteral("pmCombo"));
    pmCombo->addAction(QStringLiteral("&Ångra"), mCombo, &QPlainTextEdit::undo);
    pmCombo->addAction(QStringLiteral("&Klipp ut"), mCombo, &QPlainTextEdit::cut);
    pmCombo->addAction(QStringLiteral("K&opiera"), mCombo, &QPlainTextEdit::copy);
    pmCombo->addAction(QStringLiteral("K&listra in"), mCombo, &QPlainTextEdit::paste);
    pmCombo->addAction(QStringLiteral("&Ta bort"), mCombo, [this] { mCombo->textCursor().removeSelectedText(); });
    pmCombo->addAction(QStringLiteral("&Markera allt"), mCombo, &QPlainTextEdit::selectAll);
    QAction* fetch = pmCombo->addAction(QStringLiteral("&Hämta data"), this, &TdlgProperty::fetchValues);
    fetch->setObjectName(QStringLiteral("miGetData"));
    mCombo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mCombo, &QWidget::customContextMenuRequested, this, [this, fetch](const QPoint& at) {
        fetch->setVisible(bool(fieldValueSource()));
        pmCombo->popup(mCombo->mapToGlobal(at));
    });
    auto* aliasPage = new QWidget(valuePages);
    auto* aliasLayout = new QVBoxLayout(aliasPage);
    sgComboAlias = new QTableWidget(1, 2, aliasPage);
    sgComboAlias->setObjectName(QStringLiteral("sgComboAlias"));
    sgComboAlias->setHorizontalHeaderLabels({ QStringLiteral("Värde"), QStringLiteral("Alias") });
    sgComboAlias->horizontalHeader()->setStretchLastSection(true);
    aliasLayout->addWidget(sgComboAlias);
    auto* aliasButtons = new QHBoxLayout;
    btAliasAdd = new QPushButton(QStringLiteral("+"), aliasPage);
    btAliasDelete = new QPushButton(QStringLiteral("-"), aliasPage);
    aliasButtons->addWidget(btAliasAdd);
    aliasButtons->addWidget(btAliasDelete);
    aliasButtons->addStretch();
    aliasLayout->addLayout(aliasButtons);
    valuePages->addWidget(aliasPage);
    tcCombo->addTab(valuePages, QStringLiteral("Värden"));
    l->addWidget(tcCombo);
    connect(mCombo, &QPlainTextEdit::textChanged, this, &TdlgProperty::memoChanged);
    connect(btAliasAdd, &QPushButton::clicked, this, &TdlgProperty::aliasAddRow);
    connect(btAliasDelete, &QPushButton::clicked, this, &TdlgProperty::aliasDeleteRow);
    connect(tcCombo, &QTabWidget::currentChanged, this, [this](int index) {
        if (index != 1)
            return;
        valuePages->setCurrentIndex(rbCombo3->isChecked() ? 1 : 0);
        if (rbCombo3->isChecked()) {
            sgComboAlias->setCurrentCell(sgComboAlias->rowCount() - 1, 0);
            sgComboAlias->setFocus();
        } else {
            mCombo->setFocus();
        }
    });

    page(pages, QStringLiteral("Fältet kommer att användas som ett datumfält där du enkelt kan välja datum. En kontroll att det "
                               "som skrivs är ett riktigt datum kommer också att ske."), l);
    rgDateType = new RadioGroup(pages);
    rgDateType->setObjectName(QStringLiteral("rgDateType"));
    rgDateType->setTitle(QStringLiteral("Vid nytt kort föreslå datum"));
    rgDateType->setItems({ QStringLiteral("Ingenting"), QStringLiteral("Dagens"), QStringLiteral("Senast inslagna"),
        QStringLiteral("Dagens +") });
    l->addWidget(rgDateType);
    auto* interval = new QHBoxLayout;
    eInterval = new QLineEdit(pages);
    eInterval->setObjectName(QStringLiteral("eInterval"));
    eInterval->setMaximumWidth(60);
    ppDatePlus = new QPushButton(pages);
    ppDatePlus->setObjectName(QStringLiteral("ppDatePlus"));
    ppDatePlus->setFlat(true);
    interval->addWidget(eInterval);
    interval->addWidget(ppDatePlus);
    interval->addStretch();
    l->addLayout(interval);
    auto* format = new QHBoxLayout;
    format->addWidget(new QLabel(QStringLiteral("Format"), pages));
    btDateFormat = new QPushButton(QStringLiteral("Standard"), pages);
    btDateFormat->setObjectName(QStringLiteral("btDateFormat"));
    format->addWidget(btDateFormat);
    format->addStretch();
    l->addLayout(format);
    l->addStretch();
    connect(ppDatePlus, &QPushButton::clicked, this, &TdlgProperty::toggleDateUnit);
    connect(btDateFormat, &QPushButton::clicked, this, [this] {
        QString value = dateFormat_;
        if (EditString(QStringLiteral("Datumformat"), QStringLiteral("Ange datumformat (lämna blankt för standard)"), value))
            setDateFormat(value);
    });

    page(pages, QStringLiteral("Fältet kommer att öka värdet för varje nytt kort som skapas."), l);
    auto* counter = new QGridLayout;
    counter->addWidget(new QLabel(QStringLiteral("Nästa nummer"), pages), 0, 0);
    eCounter = new QLineEdit(pages);
    eCounter->setObjectName(QStringLiteral("eCounter"));
    counter->addWidget(eCounter, 0, 1);
    btHighNumber = new QPushButton(QStringLiteral("Leta upp högsta +1"), pages);
    btHighNumber->setObjectName(QStringLiteral("btHighNumber"));
    counter->addWidget(btHighNumber, 0, 2);
    l->addLayout(counter);
    ckCounterUnik = new QCheckBox(QStringLiteral("Kontrollera att nummer är unikt"), pages);
    ckCounterUnik->setObjectName(QStringLiteral("ckCounterUnik"));
    ckCounterFile = new QCheckBox(QStringLiteral("Använd extern fil för räknare"), pages);
    ckCounterFile->setObjectName(QStringLiteral("ckCounterFile"));
    l->addWidget(ckCounterUnik);
    l->addWidget(ckCounterFile);
    auto* fileRow = new QHBoxLayout;
    edCounterFile = new QLineEdit(pages);
    edCounterFile->setObjectName(QStringLiteral("edCounterFile"));
    btCounterFile = new QPushButton(QStringLiteral("..."), pages);
    btCounterFile->setObjectName(QStringLiteral("btCounterFile"));
    btCounterFile->setMaximumWidth(30);
    fileRow->addWidget(edCounterFile);
    fileRow->addWidget(btCounterFile);
    l->addLayout(fileRow);
    ckCounterManuell = new QCheckBox(QStringLiteral("Manuell räknare (dubbellklick)"), pages);
    ckCounterManuell->setObjectName(QStringLiteral("ckCounterManuell"));
    l->addWidget(ckCounterManuell);
    l->addStretch();
    // No lookup service for the highest number is registered here.
    btHighNumber->setEnabled(false);
    connect(ckCounterFile, &QCheckBox::toggled, this, &TdlgProperty::counterFileToggled);
    connect(btCounterFile, &QPushButton::clicked, this, [this] {
        const QString name = QFileDialog::getSaveFileName(this, QString(), ExpandPath(edCounterFile->text()),
            QStringLiteral("Textfil (*.txt);;Alla (*)"), nullptr, QFileDialog::DontConfirmOverwrite);
        if (name.isEmpty())
            return;
        edCounterFile->setText(name);
        eCounter->setText(ReadCounterFile(name));
    });

    page(pages, QStringLiteral("Det här fältet kommer att användas som ett flervalfält."), l);
    l->addWidget(new QLabel(QStringLiteral("Värden (separerade med ; tecken)"), pages));
    edRadio = new QLineEdit(pages);
    edRadio->setObjectName(QStringLiteral("edRadio"));
    l->addWidget(edRadio);
    rgRadio = new RadioGroup(pages);
    rgRadio->setObjectName(QStringLiteral("rgRadio"));
    rgRadio->setTitle(QStringLiteral("Förvalt värde"));
    l->addWidget(rgRadio);
    paRadio = new QPushButton(QStringLiteral("Avmarkera förvalt värde"), pages);
    paRadio->setObjectName(QStringLiteral("paRadio"));
    paRadio->setFlat(true);
    paRadio->hide();
    l->addWidget(paRadio);
    l->addStretch();
    connect(edRadio, &QLineEdit::textChanged, this, &TdlgProperty::radioValuesChanged);
    connect(rgRadio, &RadioGroup::itemClicked, this, [this] { paRadio->show(); });
    connect(paRadio, &QPushButton::clicked, this, [this] {
        rgRadio->setItemIndex(-1);
        paRadio->hide();
    });

    page(pages, QStringLiteral("En förvald text kommer att skrivas i detta fält"), l);
    l->addWidget(new QLabel(QStringLiteral("Förvald text"), pages));
    edDefault = new QLineEdit(pages);
    edDefault->setObjectName(QStringLiteral("edDefault"));
    l->addWidget(edDefault);
    l->addStretch();

    page(pages, QStringLiteral("Ett slumptal kommer att skapas."), l);
    auto* digits = new QHBoxLayout;
    digits->addWidget(new QLabel(QStringLiteral("Antal siffror"), pages));
    seRandom = new QSpinBox(pages);
    seRandom->setObjectName(QStringLiteral("seRandom"));
    seRandom->setRange(1, 32);
    digits->addWidget(seRandom);
    digits->addStretch();
    l->addLayout(digits);
    l->addStretch();

    page(pages, QStringLiteral("Det här fältet kommer att användas som ee kryssruta."), l);
    ckCheck = new QCheckBox(QStringLiteral("Förvalt"), pages);
    ckCheck->setObjectName(QStringLiteral("ckCheck"));
    ckCheck->setTristate(true);
    l->addWidget(ckCheck);
    auto* values = new QGridLayout;
    values->addWidget(new QLabel(QStringLiteral("Ikryssat värde"), pages), 0, 0);
    edChecked = new QLineEdit(pages);
    edChecked->setObjectName(QStringLiteral("edChecked"));
    values->addWidget(edChecked, 0, 1);
    values->addWidget(new QLabel(QStringLiteral("Okryssat värde"), pages), 1, 0);
    edUnchecked = new QLineEdit(pages);
    edUnchecked->setObjectName(QStringLiteral("edUnchecked"));
    values->addWidget(edUnchecked, 1, 1);
    l->addLayout(values);
    l->addStretch();

    page(pages, QStringLiteral("Fältet kommer att användas som ett anteckningsfält."), l);
    l->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(pages, 1);
    ckReq = new QCheckBox(QStringLiteral("Måste fyllas i"), this);
    ckReq->setObjectName(QStringLiteral("ckReq"));
    right->addWidget(ckReq);
    auto* caseRow = new QHBoxLayout;
    laFormat = new QLabel(QStringLiteral("Skiftläge"), this);
    cbFormat = new QComboBox(this);
    cbFormat->setObjectName(QStringLiteral("cbFormat"));
    cbFormat->addItems({ QStringLiteral("Normal"), QStringLiteral("Versaler"), QStringLiteral("Gemener"), QStringLiteral("Auto") });
    caseRow->addWidget(laFormat);
    caseRow->addWidget(cbFormat);
    caseRow->addStretch();
    right->addLayout(caseRow);
    ckUniqueData = new QCheckBox(QStringLiteral("Kontrollera att data är unikt"), this);
    ckUniqueData->setObjectName(QStringLiteral("ckUniqueData"));
    right->addWidget(ckUniqueData);
    top->addLayout(right, 1);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top, 1);
    outer->addLayout(OkCancelRow(this, btOK, btCancel));
    connect(rgProperty, &QListWidget::currentRowChanged, this, [this](int row) {
        pages->setCurrentIndex(qMax(0, row));
        updateCommonStates();
    });
    resize(560, 380);
    reset();
    TranslateForm(this);
}

int TdlgProperty::chosenType() const
{
    return qMax(0, rgProperty->currentRow());
}

void TdlgProperty::chooseType(int type)
{
    rgProperty->setCurrentRow(qBound(0, type, 9));
    pages->setCurrentIndex(qBound(0, type, 9));
    updateCommonStates();
}

void TdlgProperty::updateCommonStates()
{
    const int type = chosenType();
    const bool caseAllowed = type == Normal || type == Combo || type == Choice || type == DefaultText || type == CheckBox;
    cbFormat->setEnabled(caseAllowed);
    laFormat->setEnabled(caseAllowed);
    ckUniqueData->setEnabled(type != Counter);
}

void TdlgProperty::setDateFormat(const QString& format)
{
    dateFormat_ = format;
    btDateFormat->setText(format.isEmpty() ? QStringLiteral("Standard") : format);
}

void TdlgProperty::toggleDateUnit()
{
    days_ = !days_;
    ppDatePlus->setText(days_ ? Translate(QStringLiteral("days"), QStringLiteral("dagar"))
                              : Translate(QStringLiteral("months"), QStringLiteral("månader")));
}

void TdlgProperty::counterFileToggled()
{
    const bool on = ckCounterFile->isChecked();
    edCounterFile->setEnabled(on);
    btCounterFile->setEnabled(on);
}

void TdlgProperty::radioValuesChanged()
{
    const int selected = rgRadio->itemIndex();
    QStringList items = edRadio->text().split(QLatin1Char(';'));
    while (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    rgRadio->setItems(items);
    rgRadio->setItemIndex(selected < items.size() ? selected : -1);
    paRadio->setVisible(rgRadio->itemIndex() >= 0);
}

void TdlgProperty::memoChanged()
{
    const QString caption = tcCombo->tabText(1);
    const qsizetype paren = caption.indexOf(QStringLiteral(" ("));
    const QString base = paren < 0 ? caption : caption.left(paren);
    const int lines = mCombo->toPlainText().isEmpty() ? 0 : int(mCombo->toPlainText().split(QLatin1Char('\n')).size());
    tcCombo->setTabText(1, base + QStringLiteral(" (") + QString::number(lines) + QLatin1Char(')'));
}

void TdlgProperty::fillAliasGridFromMemo()
{
    QStringList lines = mCombo->toPlainText().split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    sgComboAlias->setRowCount(qMax<int>(1, int(lines.size())));
    sgComboAlias->clearContents();
    for (int i = 0; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(QLatin1Char(':'));
        sgComboAlias->setItem(i, 0, new QTableWidgetItem(colon < 0 ? lines.at(i) : lines.at(i).left(colon)));
        sgComboAlias->setItem(i, 1, new QTableWidgetItem(colon < 0 ? QString() : lines.at(i).mid(colon + 1)));
    }
    aliasMarked_ = true;
}

void TdlgProperty::ruleClicked()
{
    if (loading_)
        return;
    if (rbCombo3->isChecked()) {
        if (!aliasMarked_)
            fillAliasGridFromMemo();
        return;
    }
    if (!aliasMarked_)
        return;
    if (MsgBoxEx(QStringLiteral("Detta kommer att ta bort alla eventuella alias. Vill du fortsätta"),
            MB_YESNO | MB_ICONINFORMATION, 0)
        != IDYES) {
        loading_ = true;
        rbCombo3->setChecked(true);
        loading_ = false;
        return;
    }
    QStringList values;
    for (int row = 0; row < sgComboAlias->rowCount(); ++row) {
        const QTableWidgetItem* item = sgComboAlias->item(row, 0);
        if (item && !item->text().isEmpty())
            values << item->text();
    }
    mCombo->setPlainText(values.join(QLatin1Char('\n')));
    sgComboAlias->clearContents();
    sgComboAlias->setRowCount(1);
    aliasMarked_ = false;
}

void TdlgProperty::aliasAddRow()
{
    sgComboAlias->insertRow(sgComboAlias->rowCount());
    sgComboAlias->setCurrentCell(sgComboAlias->rowCount() - 1, 0);
}

void TdlgProperty::fetchValues()
{
    if (!fieldValueSource())
        return;
    // A source that finds nothing leaves the values typed so far.
    const QStringList values = fieldValueSource()(key_, mCombo->toPlainText())
                                   .split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts);
    if (!values.isEmpty())
        mCombo->setPlainText(values.join(QLatin1Char('\n')));
}

void TdlgProperty::aliasDeleteRow()
{
    if (sgComboAlias->rowCount() <= 1) {
        sgComboAlias->clearContents();
        return;
    }
    sgComboAlias->removeRow(qMax(0, sgComboAlias->currentRow()));
}

void TdlgProperty::reset()
{
    loading_ = true;
    edRadio->clear();
    rgRadio->setItems({});
    paRadio->hide();
    mCombo->clear();
    rbCombo0->setChecked(true);
    sgComboAlias->clearContents();
    sgComboAlias->setRowCount(1);
    aliasMarked_ = false;
    tcCombo->setCurrentIndex(0);
    valuePages->setCurrentIndex(0);
    rgDateType->setItemIndex(0);
    days_ = true;
    toggleDateUnit();
    eInterval->setText(QStringLiteral("36"));
    setDateFormat(QString());
    eCounter->setText(QStringLiteral("0"));
    ckCounterUnik->setChecked(false);
    ckCounterManuell->setChecked(false);
    ckCounterFile->setChecked(false);
    edCounterFile->clear();
    counterFileToggled();
    edDefault->clear();
    seRandom->setValue(4);
    ckCheck->setCheckState(Qt::PartiallyChecked);
    edChecked->setText(QStringLiteral("1"));
    edUnchecked->clear();
    cbPnrType->setCurrentIndex(1);
    ckPnrNoSep->setChecked(false);
    ckPnr12->setChecked(false);
    loading_ = false;
}

void TdlgProperty::load(const QString& text, const QString& header, const QString& key, const QStringList& comboItems,
    bool hasCombo)
{
    reset();
    loading_ = true;
    key_ = key;
    const int type = TypeOf(text) < 0 ? 0 : TypeOf(text);
    chooseType(type);
    ckReq->setChecked(IsListed(key, GetRecordValue(QStringLiteral("req"), header)));
    ckUniqueData->setChecked(IsListed(key, GetRecordValue(QStringLiteral("unq"), header)));
    cbFormat->setCurrentIndex(cbFormat->isEnabled() ? CaseMode(header, key, true) : 0);
    const QString f1 = DataField(1, text), f2 = DataField(2, text), f3 = DataField(3, text), f4 = DataField(4, text);
    switch (type) {
    case PersonNumber:
        ckPnrNoSep->setChecked(f1 == QStringLiteral("1"));
        ckPnr12->setChecked(f2 == QStringLiteral("1"));
        cbPnrType->setCurrentIndex(TextEquals(f3, QStringLiteral("FIN")) ? 0 : 1);
        break;
    case Combo:
        mCombo->setPlainText(hasCombo ? comboItems.join(QLatin1Char('\n')) : QString(f1).replace(QLatin1Char(';'), QLatin1Char('\n')).trimmed());
        if (IsIntegerText(f2)) {
            const int r = f2.toInt();
            if (r == 1)
                rbCombo1->setChecked(true);
            else if (r == 2)
                rbCombo2->setChecked(true);
            else if (r == 3) {
                rbCombo3->setChecked(true);
                mCombo->setPlainText(QString(f1).replace(QLatin1Char(';'), QLatin1Char('\n')).trimmed());
                fillAliasGridFromMemo();
                mCombo->clear();
            }
        }
        break;
    case Date:
        if (!f1.isEmpty()) {
            rgDateType->setItemIndex(f1.toInt());
            if (f1 == QStringLiteral("3") && f2.startsWith(QLatin1Char('d'))) {
                eInterval->setText(f2.mid(1));
                days_ = false;
                toggleDateUnit();
            } else if (f1 == QStringLiteral("3")) {
                eInterval->setText(f2);
            }
            if (!f3.isEmpty())
                setDateFormat(f3);
        }
        break;
    case Counter: {
        const QString next = CounterNextValue(text);
        if (!next.isEmpty())
            eCounter->setText(next);
        ckCounterUnik->setChecked(f2 == QStringLiteral("1"));
        ckCounterManuell->setChecked(f4 == QStringLiteral("1"));
        edCounterFile->setText(f3.isEmpty() ? QString() : ExpandPath(f3));
        ckCounterFile->setChecked(!f3.isEmpty());
        counterFileToggled();
        break;
    }
    case Choice:
        edRadio->setText(f1);
        radioValuesChanged();
        rgRadio->setItemIndex(IsIntegerText(f2) ? f2.toInt() : -1);
        paRadio->setVisible(rgRadio->itemIndex() >= 0);
        break;
    case DefaultText:
        if (!f1.isEmpty())
            edDefault->setText(f1);
        break;
    case Random:
        if (IsIntegerText(f1))
            seRandom->setValue(f1.toInt());
        break;
    case CheckBox:
        if (!f1.isEmpty()) {
            edChecked->setText(f1.contains(QLatin1Char(';')) ? TextBefore(QStringLiteral(";"), f1) : f1);
            edUnchecked->setText(TextAfter(QStringLiteral(";"), f1));
        }
        ckCheck->setCheckState(f2 == QStringLiteral("1") ? Qt::Checked : f2 == QStringLiteral("0") ? Qt::Unchecked : Qt::PartiallyChecked);
        break;
    default:
        break;
    }
    loading_ = false;
}

QString TdlgProperty::buildPropertyText(const QString& flags) const
{
    const int type = chosenType();
    QString text = QString::number(type);
    if (!flags.isEmpty())
        text += QLatin1Char(':') + flags;
    text += QLatin1Char('\t');
    auto field = [&text](const QString& value) { text += value + QLatin1Char('\t'); };
    switch (type) {
    case PersonNumber:
        field(ckPnrNoSep->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        field(ckPnr12->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        if (cbPnrType->currentText() == QStringLiteral("FIN"))
            field(QStringLiteral("FIN"));
        break;
    case Combo: {
        QString values;
        if (rbCombo3->isChecked()) {
            QStringList entries;
            for (int row = 0; row < sgComboAlias->rowCount(); ++row) {
                const QTableWidgetItem* v = sgComboAlias->item(row, 0);
                const QTableWidgetItem* a = sgComboAlias->item(row, 1);
                if (v && !v->text().isEmpty())
                    entries << v->text() + QLatin1Char(':') + (a ? a->text() : QString());
            }
            values = entries.join(QLatin1Char(';'));
        } else {
            for (const QString& line : mCombo->toPlainText().split(QLatin1Char('\n'))) {
                if (!line.isEmpty())
                    values += line + QLatin1Char(';');
            }
        }
        text += values;
        if (!rbCombo0->isChecked())
            text += QLatin1Char('\t') + QString::number(rbCombo1->isChecked() ? 1 : rbCombo2->isChecked() ? 2 : 3);
        break;
    }
    case Date: {
        const int proposal = qMax(0, rgDateType->itemIndex());
        field(QString::number(proposal));
        const bool plus = proposal == 3;
        if (plus || !dateFormat_.isEmpty())
            field(plus ? (days_ ? QStringLiteral("d") : QString()) + eInterval->text() : QString());
        if (!dateFormat_.isEmpty())
            field(dateFormat_);
        break;
    }
    case Counter:
        field(eCounter->text());
        text += ckCounterUnik->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        text += QLatin1Char('\t');
        if (ckCounterFile->isChecked() && !edCounterFile->text().isEmpty())
            text += MakeRelativePath(edCounterFile->text());
        if (ckCounterManuell->isChecked())
            text += QStringLiteral("\t1");
        break;
    case Choice:
        text += edRadio->text();
        if (rgRadio->itemIndex() >= 0)
            text += QLatin1Char('\t') + QString::number(rgRadio->itemIndex());
        break;
    case DefaultText:
        text += edDefault->text();
        break;
    case Random:
        text += QString::number(seRandom->value());
        break;
    case CheckBox:
        text += edChecked->text() + QLatin1Char(';') + edUnchecked->text();
        if (ckCheck->checkState() != Qt::PartiallyChecked)
            text += QLatin1Char('\t') + QString(ckCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    default:
        break;
    }
    return text;
}

bool TdlgProperty::run(FieldPropertyContext& context, QLineEdit* edit)
{
    const QString old = context.propertyText(edit);
    const QString field0 = TypeFieldOf(old);
    const qsizetype colon = field0.indexOf(QLatin1Char(':'));
    const QString flags = colon < 0 ? QString() : field0.mid(colon + 1);
    const QString key = context.fieldKey(edit);
    QStringList comboItems;
    QComboBox* combo = context.comboOf(edit);
    if (combo) {
        for (int i = 0; i < combo->count(); ++i)
            comboItems << combo->itemText(i);
    }
    load(old, context.header(), key, comboItems, combo && DataField(2, old) != QStringLiteral("3"));
    if (exec() != QDialog::Accepted)
        return false;
    QString header = context.header();
    header = SetHeaderListMember(header, QStringLiteral("req"), key, ckReq->isChecked());
    header = SetHeaderListMember(header, QStringLiteral("unq"), key, ckUniqueData->isEnabled() && ckUniqueData->isChecked());
    header = SetCaseMode(header, key, cbFormat->isEnabled() ? cbFormat->currentIndex() : 0);
    context.setHeader(header);
    const QString text = buildPropertyText(flags);
    if (chosenType() == Counter && ckCounterFile->isChecked() && !edCounterFile->text().isEmpty()) {
        QString error;
        if (!WriteCounterFile(MakeRelativePath(edCounterFile->text()), eCounter->text(), &error))
            MsgBoxEx(error, MB_OK | MB_ICONERROR, 0);
    }
    // Re-applying also resets a field that became "Normal", so it takes
    // its case mode at once.
    context.resetField(edit);
    context.applyProperty(text, edit);
    return true;
}
