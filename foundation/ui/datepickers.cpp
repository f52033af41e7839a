#include "datepickers.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantList>

#include "foundation/datetext.h"
#include "foundation/delphiformat.h"
#include "foundation/language.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "radiogroup.h"
#include "translateform.h"

namespace {

TDateTime g_pickedDate = 0;
TDateTime g_pickedDateTime = 0;
QString g_lengthChoices;

QDate toQDate(TDateTime value)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    return QDate(y, m, d);
}

TDateTime fromQDate(const QDate& date)
{
    return EncodeDate(date.year(), date.month(), date.day());
}

QDate clampedDate(int year, int month, int day)
{
    return QDate(year, month, qMin(day, DaysInMonthOf(year, month)));
}

const QDate kFirstDate(1, 1, 1);
const QDate kLastDate(9999, 12, 31);

QToolButton* arrowButton(QWidget* parent, const char* name, Qt::ArrowType arrow)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    return button;
}

// Two small stacked arrow buttons, as an up-down control beside an edit box.
QWidget* upDownPair(
    QWidget* parent, QToolButton*& up, QToolButton*& down, const char* upName, const char* downName)
{
    auto* pair = new QWidget(parent);
    auto* layout = new QVBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up = arrowButton(pair, upName, Qt::UpArrow);
    down = arrowButton(pair, downName, Qt::DownArrow);
    for (QToolButton* b : { up, down }) {
        b->setFixedSize(20, 13);
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    return pair;
}

QToolButton* dotsButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("..."));
    return button;
}

void showError(const QString& text)
{
    MsgBox(text, MB_OK | MB_ICONERROR);
}

} // namespace

// --- TdlgGetDate -------------------------------------------------------------

TdlgGetDate::TdlgGetDate(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgGetDate"));
    setWindowTitle(QStringLiteral("Datum"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    btMonthDown = arrowButton(this, "btMonthDown", Qt::LeftArrow);
    btMonthUp = arrowButton(this, "btMonthUp", Qt::RightArrow);
    cbMonth = new QComboBox(this);
    cbMonth->setObjectName(QStringLiteral("cbMonth"));
    cbMonth->addItems({ QStringLiteral("Januari"), QStringLiteral("Februari"), QStringLiteral("Mars"),
        QStringLiteral("April"), QStringLiteral("Maj"), QStringLiteral("Juni"), QStringLiteral("Juli"),
        QStringLiteral("Augusti"), QStringLiteral("September"), QStringLiteral("Oktober"),
        QStringLiteral("November"), QStringLiteral("December") });
    eYear = new QLineEdit(this);
    eYear->setObjectName(QStringLiteral("eYear"));
    eYear->setMaxLength(4);
    eYear->setFixedWidth(eYear->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    QWidget* yearButtons = upDownPair(this, spUpp, spDown, "spUpp", "spDown");

    Calendar = new QCalendarWidget(this);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    Calendar->setLocale(QLocale(QLocale::Swedish, QLocale::Sweden));
    Calendar->setFirstDayOfWeek(Qt::Monday);
    // The calendar's own week numbers are ISO weeks; ours are not.
    Calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Calendar->setNavigationBarVisible(false);
    Calendar->setDateRange(kFirstDate, kLastDate);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    pageTime = new QWidget(Notebook1);
    pageTime->setObjectName(QStringLiteral("Time"));
    laTime = new QLabel(QStringLiteral("Klockslag"), pageTime);
    laTime->setObjectName(QStringLiteral("laTime"));
    edClock = new QLineEdit(pageTime);
    edClock->setObjectName(QStringLiteral("edClock"));
    laTime->setBuddy(edClock);
    auto* timeLayout = new QHBoxLayout(pageTime);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    timeLayout->addWidget(laTime);
    timeLayout->addWidget(edClock, 1);
    pageWeek = new QWidget(Notebook1);
    pageWeek->setObjectName(QStringLiteral("Week"));
    laWeek = new QLabel(QStringLiteral("Vecka"), pageWeek);
    laWeek->setObjectName(QStringLiteral("laWeek"));
    meWeek = new QSpinBox(pageWeek);
    meWeek->setObjectName(QStringLiteral("meWeek"));
    meWeek->setRange(1, 53);
    laWeek->setBuddy(meWeek);
    auto* weekLayout = new QHBoxLayout(pageWeek);
    weekLayout->setContentsMargins(0, 0, 0, 0);
    weekLayout->addWidget(laWeek);
    weekLayout->addWidget(meWeek);
    weekLayout->addStretch(1);
    Notebook1->addWidget(pageTime);
    Notebook1->addWidget(pageWeek);
    Notebook1->hide();

    paLength = new QWidget(this);
    paLength->setObjectName(QStringLiteral("paLength"));
    rgLength = new RadioGroup(paLength);
    rgLength->setObjectName(QStringLiteral("rgLength"));
    rgLength->setTitle(QStringLiteral("Längd"));
    auto* lengthLayout = new QVBoxLayout(paLength);
    lengthLayout->setContentsMargins(0, 0, 0, 0);
    lengthLayout->addWidget(rgLength);
    lengthLayout->addStretch(1);
    paLength->hide();

    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* nav = new QHBoxLayout;
    nav->setSpacing(2);
    nav->addWidget(btMonthDown);
    nav->addWidget(cbMonth, 1);
    nav->addWidget(btMonthUp);
    nav->addSpacing(8);
    nav->addWidget(eYear);
    nav->addWidget(yearButtons);
    auto* left = new QVBoxLayout;
    left->addLayout(nav);
    left->addWidget(Calendar);
    left->addWidget(Notebook1);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(paLength);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(body);
    main->addLayout(buttons);
    // The dialog grows and shrinks with the notebook and the length panel.
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Calendar, &QCalendarWidget::selectionChanged, this, &TdlgGetDate::CalendarChange);
    connect(Calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    connect(cbMonth, &QComboBox::activated, this, &TdlgGetDate::cbMonthChange);
    connect(btMonthUp, &QToolButton::clicked, this, &TdlgGetDate::btMonthUpClick);
    connect(btMonthDown, &QToolButton::clicked, this, &TdlgGetDate::btMonthDownClick);
    connect(spUpp, &QToolButton::clicked, this, &TdlgGetDate::spUppClick);
    connect(spDown, &QToolButton::clicked, this, &TdlgGetDate::spDownClick);
    connect(eYear, &QLineEdit::textEdited, this, &TdlgGetDate::eYearChange);
    connect(meWeek, &QSpinBox::valueChanged, this, &TdlgGetDate::meWeekChange);
    connect(rgLength, &RadioGroup::itemClicked, this, &TdlgGetDate::rgLengthClick);
    edClock->installEventFilter(this);

    TranslateForm(this);
    setDate(Calendar->selectedDate());
}

void TdlgGetDate::showPage(Page page)
{
    page_ = page;
    if (page == Page::None) {
        Notebook1->hide();
        return;
    }
    Notebook1->setCurrentWidget(page == Page::Time ? pageTime : pageWeek);
    Notebook1->show();
    if (page == Page::Week)
        showDate(date(), true);
}

void TdlgGetDate::setMonthOnly()
{
    Calendar->setEnabled(false);
    Calendar->setFocusPolicy(Qt::NoFocus);
    // Drawn as one chosen block: the whole month is the choice.
    QPalette palette = Calendar->palette();
    for (QPalette::ColorGroup group : { QPalette::Disabled, QPalette::Inactive, QPalette::Active }) {
        palette.setColor(group, QPalette::Base, palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(
            group, QPalette::AlternateBase, palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(group, QPalette::Text, palette.color(QPalette::Active, QPalette::HighlightedText));
        palette.setColor(
            group, QPalette::WindowText, palette.color(QPalette::Active, QPalette::HighlightedText));
        palette.setColor(group, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(
            group, QPalette::HighlightedText, palette.color(QPalette::Active, QPalette::HighlightedText));
    }
    Calendar->setPalette(palette);
    QTextCharFormat header = Calendar->headerTextFormat();
    header.setForeground(palette.color(QPalette::Active, QPalette::HighlightedText));
    header.setBackground(palette.color(QPalette::Active, QPalette::Highlight));
    Calendar->setHeaderTextFormat(header);
    for (Qt::DayOfWeek d : { Qt::Saturday, Qt::Sunday }) {
        QTextCharFormat weekend = Calendar->weekdayTextFormat(d);
        weekend.setForeground(palette.color(QPalette::Active, QPalette::HighlightedText));
        Calendar->setWeekdayTextFormat(d, weekend);
    }
}

void TdlgGetDate::setLengthChoices(const QString& choices)
{
    choices_ = choices;
    entryOfItem_.clear();
    QStringList items;
    const int n = TabFieldCount(choices);
    for (int i = 0; i < n; ++i) {
        const QString caption = LengthChoiceCaption(TabField(i, choices).trimmed());
        if (caption.isEmpty())
            continue;
        items.append(caption);
        entryOfItem_.push_back(i);
    }
    rgLength->setItems(items);
    paLength->setVisible(!choices.isEmpty());
    showDate(date(), true);
}

QDate TdlgGetDate::date() const
{
    return Calendar->selectedDate();
}

void TdlgGetDate::setDate(const QDate& date)
{
    showDate(date, true);
}

void TdlgGetDate::showDate(QDate date, bool writeYearText)
{
    if (!date.isValid())
        return;
    date = qBound(kFirstDate, date, kLastDate);
    QScopedValueRollback guard(syncing_, true);
    if (page_ == Page::Week && date.dayOfWeek() != Qt::Monday)
        date = date.addDays(Qt::Monday - date.dayOfWeek());
    Calendar->setSelectedDate(date);
    Calendar->setCurrentPage(date.year(), date.month());
    cbMonth->setCurrentIndex(date.month() - 1);
    if (writeYearText && eYear->text() != QString::number(date.year()))
        eYear->setText(QString::number(date.year()));
    if (page_ == Page::Week) {
        meWeek->setMaximum(WeeksInYear(date.year()));
        meWeek->setValue(WeekNumber(fromQDate(date)));
        markWeek(date);
    }
    int item = -1;
    const TDateTime today = Clock::today();
    for (size_t i = 0; i < entryOfItem_.size() && item < 0; ++i) {
        const TDateTime target = LengthChoiceTarget(TabField(entryOfItem_[i], choices_).trimmed(), today);
        if (target > 0 && toQDate(target) == date)
            item = int(i);
    }
    rgLength->setItemIndex(item);
}

void TdlgGetDate::markWeek(const QDate& monday)
{
    Calendar->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat chosen;
    chosen.setBackground(palette().color(QPalette::Active, QPalette::Highlight));
    chosen.setForeground(palette().color(QPalette::Active, QPalette::HighlightedText));
    for (int i = 0; i < 7; ++i)
        Calendar->setDateTextFormat(monday.addDays(i), chosen);
}

int TdlgGetDate::shownYear() const
{
    bool ok = false;
    const int year = eYear->text().trimmed().toInt(&ok);
    return ok && year >= 1 && year <= 9999 ? year : date().year();
}

void TdlgGetDate::moveToYear(int year, bool writeYearText)
{
    if (year < 1 || year > 9999)
        return;
    if (page_ == Page::Week) {
        const int week = qMin(meWeek->value(), WeeksInYear(year));
        {
            QScopedValueRollback guard(syncing_, true);
            meWeek->setMaximum(WeeksInYear(year));
        }
        showDate(toQDate(WeekStartDate(year, week)), writeYearText);
        return;
    }
    const QDate d = date();
    showDate(clampedDate(year, d.month(), d.day()), writeYearText);
}

void TdlgGetDate::moveMonth(int delta)
{
    const QDate d = date();
    int year = d.year();
    int month = d.month() + delta;
    if (month > 12) {
        month = 1;
        ++year;
    } else if (month < 1) {
        month = 12;
        --year;
    }
    if (year >= 1 && year <= 9999)
        showDate(clampedDate(year, month, d.day()), true);
}

void TdlgGetDate::CalendarChange()
{
    if (!syncing_)
        showDate(date(), true);
}

void TdlgGetDate::cbMonthChange(int index)
{
    const QDate d = date();
    showDate(clampedDate(d.year(), index + 1, d.day()), true);
}

void TdlgGetDate::btMonthUpClick()
{
    moveMonth(1);
}

void TdlgGetDate::btMonthDownClick()
{
    moveMonth(-1);
}

void TdlgGetDate::spUppClick()
{
    moveToYear(date().year() + 1, true);
}

void TdlgGetDate::spDownClick()
{
    moveToYear(date().year() - 1, true);
}

void TdlgGetDate::eYearChange(const QString& text)
{
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    // The text being typed stays as it is; the calendar follows each whole year.
    if (ok)
        moveToYear(year, false);
}

void TdlgGetDate::meWeekChange(int week)
{
    if (syncing_ || page_ != Page::Week)
        return;
    showDate(toQDate(WeekStartDate(shownYear(), week)), true);
}

void TdlgGetDate::edClockDblClick()
{
    if (edClock->text().isEmpty())
        edClock->setText(FormatDelphiDateTime(QStringLiteral("t"), Clock::now()));
}

void TdlgGetDate::rgLengthClick(int index)
{
    if (index < 0 || size_t(index) >= entryOfItem_.size())
        return;
    const TDateTime target
        = LengthChoiceTarget(TabField(entryOfItem_[size_t(index)], choices_).trimmed(), Clock::today());
    if (target > 0)
        showDate(toQDate(target), true);
}

bool TdlgGetDate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edClock && event->type() == QEvent::MouseButtonDblClick)
        edClockDblClick();
    return QDialog::eventFilter(watched, event);
}

// --- TdlgGetPeriod -----------------------------------------------------------

namespace {

// A page of one labelled edit box with an optional picker button.
QWidget* periodPage(QTabWidget* tabs, const char* name, const QString& caption, QLabel*& label,
    const char* labelName, QLineEdit*& edit, const char* editName)
{
    auto* page = new QWidget(tabs);
    page->setObjectName(QString::fromLatin1(name));
    label = new QLabel(caption, page);
    label->setObjectName(QString::fromLatin1(labelName));
    edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(editName));
    label->setBuddy(edit);
    return page;
}

QGridLayout* pageGrid(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    return grid;
}

} // namespace

TdlgGetPeriod::TdlgGetPeriod(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgGetPeriod"));
    setWindowTitle(QStringLiteral("Period"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    pcPeriodType = new QTabWidget(this);
    pcPeriodType->setObjectName(QStringLiteral("pcPeriodType"));

    tsInterval
        = periodPage(pcPeriodType, "tsInterval", QStringLiteral("From"), laFrom, "laFrom", edFrom, "edFrom");
    laTom = new QLabel(QStringLiteral("Tom"), tsInterval);
    laTom->setObjectName(QStringLiteral("laTom"));
    edTom = new QLineEdit(tsInterval);
    edTom->setObjectName(QStringLiteral("edTom"));
    laTom->setBuddy(edTom);
    btFrom = dotsButton(tsInterval, "btFrom");
    btTo = dotsButton(tsInterval, "btTo");
    {
        QGridLayout* grid = pageGrid(tsInterval);
        grid->addWidget(laFrom, 0, 0);
        grid->addWidget(edFrom, 0, 1);
        grid->addWidget(btFrom, 0, 2);
        grid->addWidget(laTom, 1, 0);
        grid->addWidget(edTom, 1, 1);
        grid->addWidget(btTo, 1, 2);
    }

    tsYear
        = periodPage(pcPeriodType, "tsYear", QStringLiteral("Ange år"), laYear, "laYear", edYear, "edYear");
    QToolButton* yearUp = nullptr;
    QToolButton* yearDown = nullptr;
    udYear = upDownPair(tsYear, yearUp, yearDown, "udYearUp", "udYearDown");
    udYear->setObjectName(QStringLiteral("udYear"));
    {
        QGridLayout* grid = pageGrid(tsYear);
        grid->addWidget(laYear, 0, 0, 1, 3);
        grid->addWidget(edYear, 1, 0, 1, 2);
        grid->addWidget(udYear, 1, 2);
    }

    tsMonth = periodPage(
        pcPeriodType, "tsMonth", QStringLiteral("Ange månad"), laMonth, "laMonth", edMonth, "edMonth");
    btMonth = dotsButton(tsMonth, "btMonth");
    tsWeek = periodPage(
        pcPeriodType, "tsWeek", QStringLiteral("Ange vecka"), laWeek, "laWeek", edWeek, "edWeek");
    btWeek = dotsButton(tsWeek, "btWeek");
    tsDay = periodPage(pcPeriodType, "tsDay", QStringLiteral("Ange dag"), laDay, "laDay", edDay, "edDay");
    btDay = dotsButton(tsDay, "btDay");
    const struct {
        QWidget* page;
        QLabel* label;
        QLineEdit* edit;
        QToolButton* button;
    } single[] = { { tsMonth, laMonth, edMonth, btMonth }, { tsWeek, laWeek, edWeek, btWeek },
        { tsDay, laDay, edDay, btDay } };
    for (const auto& p : single) {
        QGridLayout* grid = pageGrid(p.page);
        grid->addWidget(p.label, 0, 0, 1, 3);
        grid->addWidget(p.edit, 1, 0, 1, 2);
        grid->addWidget(p.button, 1, 2);
    }

    pcPeriodType->addTab(tsInterval, QStringLiteral("Intervall"));
    pcPeriodType->addTab(tsYear, QStringLiteral("År"));
    pcPeriodType->addTab(tsMonth, QStringLiteral("Månad"));
    pcPeriodType->addTab(tsWeek, QStringLiteral("Vecka"));
    pcPeriodType->addTab(tsDay, QStringLiteral("Dag"));

    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(pcPeriodType);
    main->addLayout(buttons);
    resize(330, sizeHint().height());

    connect(btOK, &QPushButton::clicked, this, &TdlgGetPeriod::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btFrom, &QToolButton::clicked, this, &TdlgGetPeriod::btFromClick);
    connect(btTo, &QToolButton::clicked, this, &TdlgGetPeriod::btToClick);
    connect(btDay, &QToolButton::clicked, this, &TdlgGetPeriod::btDayClick);
    connect(btMonth, &QToolButton::clicked, this, &TdlgGetPeriod::btMonthClick);
    connect(btWeek, &QToolButton::clicked, this, &TdlgGetPeriod::btWeekClick);
    connect(yearUp, &QToolButton::clicked, this, [this] { udYearClick(1); });
    connect(yearDown, &QToolButton::clicked, this, [this] { udYearClick(-1); });

    TranslateForm(this);
}

void TdlgGetPeriod::setTexts(const PeriodTexts& texts)
{
    edFrom->setText(texts.from);
    edTom->setText(texts.to);
    edYear->setText(texts.year);
    edMonth->setText(texts.month);
    edWeek->setText(texts.week);
    edDay->setText(texts.day);
    pcPeriodType->setCurrentIndex(int(texts.page));
}

PeriodTexts TdlgGetPeriod::texts() const
{
    PeriodTexts t;
    t.page = PeriodPage(pcPeriodType->currentIndex());
    t.from = edFrom->text();
    t.to = edTom->text();
    t.year = edYear->text();
    t.month = edMonth->text();
    t.week = edWeek->text();
    t.day = edDay->text();
    return t;
}

void TdlgGetPeriod::btOKClick()
{
    const PeriodTexts t = texts();
    QString error;
    if (!PeriodOfPage(t, t.page, from_, to_, &error)) {
        showError(error);
        return;
    }
    accept();
}

void TdlgGetPeriod::pickDayInto(QLineEdit* edit)
{
    QString error;
    if (PickDate(edit->text(), &error))
        edit->setText(IsoDate(PickedDate()));
    else if (!error.isEmpty())
        showError(error);
}

void TdlgGetPeriod::btFromClick()
{
    pickDayInto(edFrom);
}

void TdlgGetPeriod::btToClick()
{
    pickDayInto(edTom);
}

void TdlgGetPeriod::btDayClick()
{
    pickDayInto(edDay);
}

void TdlgGetPeriod::btMonthClick()
{
    int year = 0, month = 0;
    QString error;
    if (!ParseYearAndPart(edMonth->text(), year, month, &error)) {
        showError(error);
        return;
    }
    if (PickMonth(year, month))
        edMonth->setText(YearAndPartText(year, month));
}

void TdlgGetPeriod::btWeekClick()
{
    int year = 0, week = 0;
    QString error;
    if (!ParseYearAndPart(edWeek->text(), year, week, &error)) {
        showError(error);
        return;
    }
    if (PickWeek(year, week))
        edWeek->setText(YearAndPartText(year, week));
}

void TdlgGetPeriod::udYearClick(int delta)
{
    bool ok = false;
    int year = edYear->text().trimmed().toInt(&ok);
    if (!ok)
        year = DateYear(Clock::today()) - delta;
    edYear->setText(QString::number(qBound(1, year + delta, 9999)));
}

// --- routines ------------------------------------------------------------------

TDateTime PickedDate()
{
    return g_pickedDate;
}

TDateTime PickedDateTime()
{
    return g_pickedDateTime;
}

QString DateLengthChoices()
{
    return g_lengthChoices;
}

void SetDateLengthChoices(const QString& choices)
{
    g_lengthChoices = choices;
}

namespace {

// A valid year 1..9999 and month or week, else today's.
QDate startOf(TDateTime value)
{
    const QDate d = toQDate(value);
    return d.isValid() && d >= kFirstDate && d <= kLastDate ? d : toQDate(Clock::today());
}

void prepare(TdlgGetDate& dialog)
{
    dialog.setLengthChoices(g_lengthChoices);
}

} // namespace

bool PickDate(const QString& dateText, QString* error)
{
    TDateTime start = Clock::today();
    if (IsShortDateText(dateText) && !TryTextToDateTime(dateText, start, false)) {
        if (error)
            *error = TranslateFmt(QStringLiteral("'%s' is not a valid date"),
                QStringLiteral("'%s' är inte ett giltigt datum"), QVariantList { dateText });
        return false;
    }
    TdlgGetDate dialog;
    prepare(dialog);
    dialog.setDate(startOf(start));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    g_pickedDate = fromQDate(dialog.date());
    return true;
}

int PickDateTime(const QString& dateTimeText)
{
    QString clock;
    const TDateTime start = ReadStartDateTolerant(dateTimeText, clock);
    TdlgGetDate dialog;
    prepare(dialog);
    dialog.showPage(TdlgGetDate::Page::Time);
    dialog.edClock->setText(clock);
    dialog.setDate(startOf(start));
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    g_pickedDate = fromQDate(dialog.date());
    if (dialog.edClock->text().isEmpty())
        return 1;
    TDateTime time = 0;
    g_pickedDateTime = g_pickedDate + (ClockTextToTime(dialog.edClock->text(), false, time) ? time : 0.0);
    return 2;
}

bool PickDateTimeText(QString& text, const QString& caption, const QString& format, QString* error)
{
    TDateTime start = 0;
    QString clock;
    if (!ReadStartDateStrict(text, start, clock, error))
        return false;
    TdlgGetDate dialog;
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    prepare(dialog);
    dialog.showPage(TdlgGetDate::Page::Time);
    dialog.edClock->setText(clock);
    dialog.setDate(startOf(start));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    g_pickedDate = fromQDate(dialog.date());
    TDateTime time = 0;
    const bool timeRead
        = !dialog.edClock->text().isEmpty() && ClockTextToTime(dialog.edClock->text(), true, time);
    g_pickedDateTime = g_pickedDate + (timeRead ? time : 0.0);
    text = PickedDateTimeText(g_pickedDateTime, timeRead, format);
    return true;
}

bool PickWeek(int& year, int& week)
{
    const int y = year >= 1 && year <= 9999 ? year : DateYear(Clock::today());
    const int w = qBound(1, week, WeeksInYear(y));
    TdlgGetDate dialog;
    prepare(dialog);
    dialog.showPage(TdlgGetDate::Page::Week);
    dialog.setDate(toQDate(WeekStartDate(y, w)));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const TDateTime monday = fromQDate(dialog.date());
    year = DateYear(monday);
    week = WeekNumber(monday);
    return true;
}

bool PickMonth(int& year, int& month)
{
    const QDate today = toQDate(Clock::today());
    const int y = year >= 1 && year <= 9999 ? year : today.year();
    const int m = month >= 1 && month <= 12 ? month : today.month();
    TdlgGetDate dialog;
    prepare(dialog);
    dialog.setMonthOnly();
    dialog.setDate(QDate(y, m, 1));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    year = dialog.date().year();
    month = dialog.date().month();
    return true;
}

bool PickPeriod(QString& from, QString& to)
{
    TdlgGetPeriod dialog;
    dialog.setTexts(PeriodTextsFor(from, to, Clock::today()));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    from = dialog.from();
    to = dialog.to();
    return true;
}

bool PickPeriodText(QString& text)
{
    QString from, to;
    SplitPeriodText(text, from, to);
    if (!PickPeriod(from, to))
        return false;
    text = JoinPeriodText(from, to);
    return true;
}

bool PickPeriodIntoEdit(QLineEdit* edit)
{
    if (!edit)
        return false;
    QString text = edit->text();
    if (!PickPeriodText(text))
        return false;
    edit->setText(text);
    return true;
}
