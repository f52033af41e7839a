/*
 * Lets the user pick a date, a date with time, a week, a month or a period in one of two modal
 * dialogs. In TdlgGetDate a change of date ends in showDate, which brings calendar, month list,
 * year box, week box and length choices in line while syncing_ holds back their change signals.
 * The Pick routines set up a fresh dialog and read it only after OK. Picked dates and times are
 * left in file-wide values; week, month and period come back through reference parameters.
 * TdlgGetPeriod opens the date dialog through the same routines.
 */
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

// Written only after a date dialog was accepted, so a cancelled one leaves the earlier pick in
// place. The day buttons of TdlgGetPeriod go through PickDate and so overwrite g_pickedDate, even
// if the period dialog is then cancelled.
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

// Keeps the day inside the month: day 31 taken to April becomes 30, and 29 February taken to a
// year without one becomes 28.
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
        // Clicking an arrow leaves the focus in the edit box beside it.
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

    ui_.btMonthDown = arrowButton(this, "btMonthDown", Qt::LeftArrow);
    ui_.btMonthUp = arrowButton(this, "btMonthUp", Qt::RightArrow);
    ui_.cbMonth = new QComboBox(this);
    ui_.cbMonth->setObjectName(QStringLiteral("cbMonth"));
    // The position in the list is the month less one; showDate and cbMonthChange count on this
    // order.
    ui_.cbMonth->addItems({ QStringLiteral("Januari"), QStringLiteral("Februari"), QStringLiteral("Mars"),
        QStringLiteral("April"), QStringLiteral("Maj"), QStringLiteral("Juni"), QStringLiteral("Juli"),
        QStringLiteral("Augusti"), QStringLiteral("September"), QStringLiteral("Oktober"),
        QStringLiteral("November"), QStringLiteral("December") });
    ui_.eYear = new QLineEdit(this);
    ui_.eYear->setObjectName(QStringLiteral("eYear"));
    ui_.eYear->setMaxLength(4);
    ui_.eYear->setFixedWidth(ui_.eYear->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    QWidget* yearButtons = upDownPair(this, ui_.spUpp, ui_.spDown, "spUpp", "spDown");

    ui_.Calendar = new QCalendarWidget(this);
    ui_.Calendar->setObjectName(QStringLiteral("Calendar"));
    ui_.Calendar->setLocale(QLocale(QLocale::Swedish, QLocale::Sweden));
    ui_.Calendar->setFirstDayOfWeek(Qt::Monday);
    // The calendar's own week numbers are ISO weeks; ours are not.
    ui_.Calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    ui_.Calendar->setNavigationBarVisible(false);
    ui_.Calendar->setDateRange(kFirstDate, kLastDate);

    ui_.Notebook1 = new QStackedWidget(this);
    ui_.Notebook1->setObjectName(QStringLiteral("Notebook1"));
    ui_.pageTime = new QWidget(ui_.Notebook1);
    ui_.pageTime->setObjectName(QStringLiteral("Time"));
    ui_.laTime = new QLabel(QStringLiteral("Klockslag"), ui_.pageTime);
    ui_.laTime->setObjectName(QStringLiteral("laTime"));
    ui_.edClock = new QLineEdit(ui_.pageTime);
    ui_.edClock->setObjectName(QStringLiteral("edClock"));
    ui_.laTime->setBuddy(ui_.edClock);
    auto* timeLayout = new QHBoxLayout(ui_.pageTime);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    timeLayout->addWidget(ui_.laTime);
    timeLayout->addWidget(ui_.edClock, 1);
    ui_.pageWeek = new QWidget(ui_.Notebook1);
    ui_.pageWeek->setObjectName(QStringLiteral("Week"));
    ui_.laWeek = new QLabel(QStringLiteral("Vecka"), ui_.pageWeek);
    ui_.laWeek->setObjectName(QStringLiteral("laWeek"));
    ui_.meWeek = new QSpinBox(ui_.pageWeek);
    ui_.meWeek->setObjectName(QStringLiteral("meWeek"));
    // Start range only; showDate and moveToYear set the maximum to the week count of the year in
    // question.
    ui_.meWeek->setRange(1, 53);
    ui_.laWeek->setBuddy(ui_.meWeek);
    auto* weekLayout = new QHBoxLayout(ui_.pageWeek);
    weekLayout->setContentsMargins(0, 0, 0, 0);
    weekLayout->addWidget(ui_.laWeek);
    weekLayout->addWidget(ui_.meWeek);
    weekLayout->addStretch(1);
    ui_.Notebook1->addWidget(ui_.pageTime);
    ui_.Notebook1->addWidget(ui_.pageWeek);
    ui_.Notebook1->hide();

    ui_.paLength = new QWidget(this);
    ui_.paLength->setObjectName(QStringLiteral("paLength"));
    ui_.rgLength = new RadioGroup(ui_.paLength);
    ui_.rgLength->setObjectName(QStringLiteral("rgLength"));
    ui_.rgLength->setTitle(QStringLiteral("Längd"));
    auto* lengthLayout = new QVBoxLayout(ui_.paLength);
    lengthLayout->setContentsMargins(0, 0, 0, 0);
    lengthLayout->addWidget(ui_.rgLength);
    lengthLayout->addStretch(1);
    ui_.paLength->hide();

    ui_.btOK = new QPushButton(QStringLiteral("OK"), this);
    ui_.btOK->setObjectName(QStringLiteral("btOK"));
    ui_.btOK->setDefault(true);
    ui_.btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    ui_.btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* nav = new QHBoxLayout;
    nav->setSpacing(2);
    nav->addWidget(ui_.btMonthDown);
    nav->addWidget(ui_.cbMonth, 1);
    nav->addWidget(ui_.btMonthUp);
    nav->addSpacing(8);
    nav->addWidget(ui_.eYear);
    nav->addWidget(yearButtons);
    auto* left = new QVBoxLayout;
    left->addLayout(nav);
    left->addWidget(ui_.Calendar);
    left->addWidget(ui_.Notebook1);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(ui_.paLength);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ui_.btOK);
    buttons->addWidget(ui_.btCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(body);
    main->addLayout(buttons);
    // The dialog grows and shrinks with the notebook and the length panel.
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(ui_.btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // selectionChanged also fires when code sets the date, and so does valueChanged of the week
    // box; both slots therefore test syncing_. The month list's activated and the year box's
    // textEdited fire for the user's action only, so their slots need no such test.
    connect(ui_.Calendar, &QCalendarWidget::selectionChanged, this, &TdlgGetDate::CalendarChange);
    connect(ui_.Calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    connect(ui_.cbMonth, &QComboBox::activated, this, &TdlgGetDate::cbMonthChange);
    connect(ui_.btMonthUp, &QToolButton::clicked, this, &TdlgGetDate::btMonthUpClick);
    connect(ui_.btMonthDown, &QToolButton::clicked, this, &TdlgGetDate::btMonthDownClick);
    connect(ui_.spUpp, &QToolButton::clicked, this, &TdlgGetDate::spUppClick);
    connect(ui_.spDown, &QToolButton::clicked, this, &TdlgGetDate::spDownClick);
    connect(ui_.eYear, &QLineEdit::textEdited, this, &TdlgGetDate::eYearChange);
    connect(ui_.meWeek, &QSpinBox::valueChanged, this, &TdlgGetDate::meWeekChange);
    connect(ui_.rgLength, &RadioGroup::itemClicked, this, &TdlgGetDate::rgLengthClick);
    ui_.edClock->installEventFilter(this);

    TranslateForm(this);
    setDate(ui_.Calendar->selectedDate());
}

void TdlgGetDate::showPage(Page page)
{
    // Set first, because showDate uses page_ to decide whether to move to Monday and fill the week
    // box.
    page_ = page;
    if (page == Page::None) {
        ui_.Notebook1->hide();
        return;
    }
    ui_.Notebook1->setCurrentWidget(page == Page::Time ? ui_.pageTime : ui_.pageWeek);
    ui_.Notebook1->show();
    if (page == Page::Week)
        showDate(date(), true);
}

void TdlgGetDate::setMonthOnly()
{
    // Days cannot be clicked, but the month and year controls stay live and still move the
    // calendar.
    ui_.Calendar->setEnabled(false);
    ui_.Calendar->setFocusPolicy(Qt::NoFocus);
    // Drawn as one chosen block: the whole month is the choice.
    QPalette palette = ui_.Calendar->palette();
    // A disabled calendar is drawn with the Disabled group, so that group needs the colours too.
    // The source colours, active Highlight and HighlightedText, are written back onto themselves
    // in the last round, so the loop does not disturb what it reads.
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
    ui_.Calendar->setPalette(palette);
    QTextCharFormat header = ui_.Calendar->headerTextFormat();
    header.setForeground(palette.color(QPalette::Active, QPalette::HighlightedText));
    header.setBackground(palette.color(QPalette::Active, QPalette::Highlight));
    ui_.Calendar->setHeaderTextFormat(header);
    // Weekend days carry a text format of their own, red by default, that overrides the palette.
    for (Qt::DayOfWeek d : { Qt::Saturday, Qt::Sunday }) {
        QTextCharFormat weekend = ui_.Calendar->weekdayTextFormat(d);
        weekend.setForeground(palette.color(QPalette::Active, QPalette::HighlightedText));
        ui_.Calendar->setWeekdayTextFormat(d, weekend);
    }
}

// Fills the radio group and entryOfItem_, the map from a shown item back to its TAB field. When
// field 1 of three gives no caption, entryOfItem_ is {0, 2} and a click on item 1 uses field 2;
// without the map a skipped field would shift the later choices.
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
    ui_.rgLength->setItems(items);
    ui_.paLength->setVisible(!choices.isEmpty());
    showDate(date(), true);
}

QDate TdlgGetDate::date() const
{
    return ui_.Calendar->selectedDate();
}

void TdlgGetDate::setDate(const QDate& date)
{
    showDate(date, true);
}

void TdlgGetDate::setClockText(const QString& text)
{
    ui_.edClock->setText(text);
}

QString TdlgGetDate::clockText() const
{
    return ui_.edClock->text();
}

// The calendar's date is set from code only here. The date is limited to the range, moved to
// Monday on the week page and then written into the controls that show it; an invalid date changes
// nothing. writeYearText is false while the user types a year, so that the half-typed text is not
// replaced.
void TdlgGetDate::showDate(QDate date, bool writeYearText)
{
    if (!date.isValid())
        return;
    date = qBound(kFirstDate, date, kLastDate);
    // Setting the calendar and the week box fires their change signals; with syncing_ on,
    // CalendarChange and meWeekChange return at once instead of calling back into showDate. The
    // old value comes back when the function ends.
    QScopedValueRollback guard(syncing_, true);
    // Qt counts Monday as 1, so a Thursday (4) moves by 1 - 4 = -3 days. The first allowed date, 1
    // January of year 1, is itself a Monday, so this cannot step out of the range.
    if (page_ == Page::Week && date.dayOfWeek() != Qt::Monday)
        date = date.addDays(Qt::Monday - date.dayOfWeek());
    ui_.Calendar->setSelectedDate(date);
    ui_.Calendar->setCurrentPage(date.year(), date.month());
    ui_.cbMonth->setCurrentIndex(date.month() - 1);
    if (writeYearText && ui_.eYear->text() != QString::number(date.year()))
        ui_.eYear->setText(QString::number(date.year()));
    if (page_ == Page::Week) {
        // The maximum comes before the value: a spin box still limited to 52 would cut week 53
        // down to 52.
        ui_.meWeek->setMaximum(WeeksInYear(date.year()));
        ui_.meWeek->setValue(WeekNumber(fromQDate(date)));
        markWeek(date);
    }
    // Marks the first length choice that leads from today to the shown date; -1 means that none
    // does. A target of 0 or less counts as no date.
    int item = -1;
    const TDateTime today = Clock::today();
    for (size_t i = 0; i < entryOfItem_.size() && item < 0; ++i) {
        const TDateTime target = LengthChoiceTarget(TabField(entryOfItem_[i], choices_).trimmed(), today);
        if (target > 0 && toQDate(target) == date)
            item = int(i);
    }
    ui_.rgLength->setItemIndex(item);
}

void TdlgGetDate::markWeek(const QDate& monday)
{
    // A null date clears the formats of all days; without this the week marked before would stay
    // highlighted.
    ui_.Calendar->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat chosen;
    chosen.setBackground(palette().color(QPalette::Active, QPalette::Highlight));
    chosen.setForeground(palette().color(QPalette::Active, QPalette::HighlightedText));
    for (int i = 0; i < 7; ++i)
        ui_.Calendar->setDateTextFormat(monday.addDays(i), chosen);
}

// Falls back to the calendar's year when the box is empty or holds something outside 1 to 9999, as
// can happen halfway through typing.
int TdlgGetDate::shownYear() const
{
    bool ok = false;
    const int year = ui_.eYear->text().trimmed().toInt(&ok);
    return ok && year >= 1 && year <= 9999 ? year : date().year();
}

// Keeps the week number on the week page, otherwise the month and day, as far as the new year has
// them: week 53 becomes 52 in a year of 52 weeks. A year outside 1 to 9999 leaves the dialog as it
// is.
void TdlgGetDate::moveToYear(int year, bool writeYearText)
{
    if (year < 1 || year > 9999)
        return;
    if (page_ == Page::Week) {
        const int week = qMin(ui_.meWeek->value(), WeeksInYear(year));
        {
            // Lowering the maximum can change the value of the week box and fire valueChanged; the
            // guard keeps meWeekChange from moving the date in between. The week is read before
            // for the same reason.
            QScopedValueRollback guard(syncing_, true);
            ui_.meWeek->setMaximum(WeeksInYear(year));
        }
        showDate(toQDate(WeekStartDate(year, week)), writeYearText);
        return;
    }
    const QDate d = date();
    showDate(clampedDate(year, d.month(), d.day()), writeYearText);
}

// Made for steps of one month: past either end the month is set to 1 or 12, not counted on. From
// 31 December 2024 a step of 1 gives month 13, so 31 January 2025; the next step gives 28
// February. Beyond the years 1 and 9999 nothing moves.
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
    // With syncing_ off the user has chosen a day. It goes through showDate again so that the
    // other controls follow and, on the week page, the click lands on its Monday.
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

// Typing 2025 into an empty box takes the calendar to the years 2, 20, 202 and 2025 in turn. An
// empty box or 0 moves nothing.
void TdlgGetDate::eYearChange(const QString& text)
{
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    // The text being typed stays as it is; the calendar follows each whole year.
    if (ok)
        moveToYear(year, false);
}

// The new week is taken in the year that the year box shows. Changes made by showDate or
// moveToYear are ignored through syncing_.
void TdlgGetDate::meWeekChange(int week)
{
    if (syncing_ || page_ != Page::Week)
        return;
    showDate(toQDate(WeekStartDate(shownYear(), week)), true);
}

void TdlgGetDate::edClockDblClick()
{
    // Only an empty box is filled, so a double-click does not replace a time already entered.
    if (ui_.edClock->text().isEmpty())
        ui_.edClock->setText(FormatDelphiDateTime(QStringLiteral("t"), Clock::now()));
}

// Goes from item to TAB field through entryOfItem_ and counts from today, not from the date shown,
// so clicking a choice again does not add its length a second time.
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
    // QLineEdit has no signal for a double-click, hence the filter. The event is passed on, so the
    // box still handles it itself.
    if (watched == ui_.edClock && event->type() == QEvent::MouseButtonDblClick)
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
    // Row 2 lies below the rows the pages use and takes the spare height, which keeps the fields
    // at the top.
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

    ui_.pcPeriodType = new QTabWidget(this);
    ui_.pcPeriodType->setObjectName(QStringLiteral("pcPeriodType"));

    ui_.tsInterval = periodPage(
        ui_.pcPeriodType, "tsInterval", QStringLiteral("From"), ui_.laFrom, "laFrom", ui_.edFrom, "edFrom");
    ui_.laTom = new QLabel(QStringLiteral("Tom"), ui_.tsInterval);
    ui_.laTom->setObjectName(QStringLiteral("laTom"));
    ui_.edTom = new QLineEdit(ui_.tsInterval);
    ui_.edTom->setObjectName(QStringLiteral("edTom"));
    ui_.laTom->setBuddy(ui_.edTom);
    ui_.btFrom = dotsButton(ui_.tsInterval, "btFrom");
    ui_.btTo = dotsButton(ui_.tsInterval, "btTo");
    {
        QGridLayout* grid = pageGrid(ui_.tsInterval);
        grid->addWidget(ui_.laFrom, 0, 0);
        grid->addWidget(ui_.edFrom, 0, 1);
        grid->addWidget(ui_.btFrom, 0, 2);
        grid->addWidget(ui_.laTom, 1, 0);
        grid->addWidget(ui_.edTom, 1, 1);
        grid->addWidget(ui_.btTo, 1, 2);
    }

    ui_.tsYear = periodPage(
        ui_.pcPeriodType, "tsYear", QStringLiteral("Ange år"), ui_.laYear, "laYear", ui_.edYear, "edYear");
    ui_.udYear = upDownPair(ui_.tsYear, ui_.udYearUp, ui_.udYearDown, "udYearUp", "udYearDown");
    ui_.udYear->setObjectName(QStringLiteral("udYear"));
    {
        QGridLayout* grid = pageGrid(ui_.tsYear);
        grid->addWidget(ui_.laYear, 0, 0, 1, 3);
        grid->addWidget(ui_.edYear, 1, 0, 1, 2);
        grid->addWidget(ui_.udYear, 1, 2);
    }

    ui_.tsMonth = periodPage(ui_.pcPeriodType, "tsMonth", QStringLiteral("Ange månad"), ui_.laMonth,
        "laMonth", ui_.edMonth, "edMonth");
    ui_.btMonth = dotsButton(ui_.tsMonth, "btMonth");
    ui_.tsWeek = periodPage(
        ui_.pcPeriodType, "tsWeek", QStringLiteral("Ange vecka"), ui_.laWeek, "laWeek", ui_.edWeek, "edWeek");
    ui_.btWeek = dotsButton(ui_.tsWeek, "btWeek");
    ui_.tsDay = periodPage(
        ui_.pcPeriodType, "tsDay", QStringLiteral("Ange dag"), ui_.laDay, "laDay", ui_.edDay, "edDay");
    ui_.btDay = dotsButton(ui_.tsDay, "btDay");
    const struct {
        QWidget* page;
        QLabel* label;
        QLineEdit* edit;
        QToolButton* button;
    } single[] = { { ui_.tsMonth, ui_.laMonth, ui_.edMonth, ui_.btMonth },
        { ui_.tsWeek, ui_.laWeek, ui_.edWeek, ui_.btWeek }, { ui_.tsDay, ui_.laDay, ui_.edDay, ui_.btDay } };
    for (const auto& p : single) {
        QGridLayout* grid = pageGrid(p.page);
        grid->addWidget(p.label, 0, 0, 1, 3);
        grid->addWidget(p.edit, 1, 0, 1, 2);
        grid->addWidget(p.button, 1, 2);
    }

    // The order of the tabs must match the values of PeriodPage: setTexts and texts convert
    // between the two by a plain cast.
    ui_.pcPeriodType->addTab(ui_.tsInterval, QStringLiteral("Intervall"));
    ui_.pcPeriodType->addTab(ui_.tsYear, QStringLiteral("År"));
    ui_.pcPeriodType->addTab(ui_.tsMonth, QStringLiteral("Månad"));
    ui_.pcPeriodType->addTab(ui_.tsWeek, QStringLiteral("Vecka"));
    ui_.pcPeriodType->addTab(ui_.tsDay, QStringLiteral("Dag"));

    ui_.btOK = new QPushButton(QStringLiteral("OK"), this);
    ui_.btOK->setObjectName(QStringLiteral("btOK"));
    ui_.btOK->setDefault(true);
    ui_.btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    ui_.btCancel->setObjectName(QStringLiteral("btCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ui_.btOK);
    buttons->addWidget(ui_.btCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(ui_.pcPeriodType);
    main->addLayout(buttons);
    resize(330, sizeHint().height());

    connect(ui_.btOK, &QPushButton::clicked, this, &TdlgGetPeriod::btOKClick);
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_.btFrom, &QToolButton::clicked, this, &TdlgGetPeriod::btFromClick);
    connect(ui_.btTo, &QToolButton::clicked, this, &TdlgGetPeriod::btToClick);
    connect(ui_.btDay, &QToolButton::clicked, this, &TdlgGetPeriod::btDayClick);
    connect(ui_.btMonth, &QToolButton::clicked, this, &TdlgGetPeriod::btMonthClick);
    connect(ui_.btWeek, &QToolButton::clicked, this, &TdlgGetPeriod::btWeekClick);
    connect(ui_.udYearUp, &QToolButton::clicked, this, [this] { udYearClick(1); });
    connect(ui_.udYearDown, &QToolButton::clicked, this, [this] { udYearClick(-1); });

    TranslateForm(this);
}

void TdlgGetPeriod::setTexts(const PeriodTexts& texts)
{
    ui_.edFrom->setText(texts.from);
    ui_.edTom->setText(texts.to);
    ui_.edYear->setText(texts.year);
    ui_.edMonth->setText(texts.month);
    ui_.edWeek->setText(texts.week);
    ui_.edDay->setText(texts.day);
    ui_.pcPeriodType->setCurrentIndex(int(texts.page));
}

PeriodTexts TdlgGetPeriod::texts() const
{
    PeriodTexts t;
    t.page = PeriodPage(ui_.pcPeriodType->currentIndex());
    t.from = ui_.edFrom->text();
    t.to = ui_.edTom->text();
    t.year = ui_.edYear->text();
    t.month = ui_.edMonth->text();
    t.week = ui_.edWeek->text();
    t.day = ui_.edDay->text();
    return t;
}

// PeriodOfPage is given the page in front and turns its text into from_ and to_, which PickPeriod
// fetches after accept. When it fails, its message is shown and the dialog stays open for a
// correction.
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

// PickDate returns false both for a cancel and for text it cannot read. Only the second fills
// error, so a cancel passes without a message and leaves the edit box untouched.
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
    pickDayInto(ui_.edFrom);
}

void TdlgGetPeriod::btToClick()
{
    pickDayInto(ui_.edTom);
}

void TdlgGetPeriod::btDayClick()
{
    pickDayInto(ui_.edDay);
}

// The text must parse before the picker opens; otherwise the message is shown and the box is left
// as it is. A year or month out of range is replaced by today's inside PickMonth.
void TdlgGetPeriod::btMonthClick()
{
    int year = 0, month = 0;
    QString error;
    if (!ParseYearAndPart(ui_.edMonth->text(), year, month, &error)) {
        showError(error);
        return;
    }
    if (PickMonth(year, month))
        ui_.edMonth->setText(YearAndPartText(year, month));
}

void TdlgGetPeriod::btWeekClick()
{
    int year = 0, week = 0;
    QString error;
    if (!ParseYearAndPart(ui_.edWeek->text(), year, week, &error)) {
        showError(error);
        return;
    }
    if (PickWeek(year, week))
        ui_.edWeek->setText(YearAndPartText(year, week));
}

void TdlgGetPeriod::udYearClick(int delta)
{
    bool ok = false;
    int year = ui_.edYear->text().trimmed().toInt(&ok);
    // Taking delta off here makes the first click land on the current year whichever arrow is
    // used: in 2025 the down arrow gives 2026 - 1 = 2025.
    if (!ok)
        year = DateYear(Clock::today()) - delta;
    ui_.edYear->setText(QString::number(qBound(1, year + delta, 9999)));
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
    // Picked up by prepare when the next dialog is made; it does not reach a dialog already open.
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

// Text that IsShortDateText rejects is not an error: the dialog opens on today. Text that passes
// it but cannot be converted gives false and a message before a dialog is shown. A cancel does not
// touch error, so the caller should pass in an empty string to tell the two apart.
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

// Returns 0 when cancelled, 1 when only a date was picked and 2 when the clock box held text. With
// 1, g_pickedDateTime keeps its earlier value, so the caller should read PickedDate then.
int PickDateTime(const QString& dateTimeText)
{
    QString clock;
    const TDateTime start = ReadStartDateTolerant(dateTimeText, clock);
    TdlgGetDate dialog;
    prepare(dialog);
    dialog.showPage(TdlgGetDate::Page::Time);
    dialog.setClockText(clock);
    dialog.setDate(startOf(start));
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    g_pickedDate = fromQDate(dialog.date());
    if (dialog.clockText().isEmpty())
        return 1;
    TDateTime time = 0;
    // Date and time add up because the time is a fraction of a day: 0.75 is 18:00. Clock text that
    // cannot be read counts as midnight and still returns 2.
    g_pickedDateTime = g_pickedDate + (ClockTextToTime(dialog.clockText(), false, time) ? time : 0.0);
    return 2;
}

// Start text that ReadStartDateStrict refuses ends the call before the dialog opens, unlike in
// PickDateTime. text is both start value and result, and it changes only on OK.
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
    dialog.setClockText(clock);
    dialog.setDate(startOf(start));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    g_pickedDate = fromQDate(dialog.date());
    TDateTime time = 0;
    // Empty and unreadable clock text both leave timeRead false; g_pickedDateTime is then the bare
    // date, and PickedDateTimeText is told that no time was read.
    const bool timeRead = !dialog.clockText().isEmpty() && ClockTextToTime(dialog.clockText(), true, time);
    g_pickedDateTime = g_pickedDate + (timeRead ? time : 0.0);
    text = PickedDateTimeText(g_pickedDateTime, timeRead, format);
    return true;
}

bool PickWeek(int& year, int& week)
{
    const int y = year >= 1 && year <= 9999 ? year : DateYear(Clock::today());
    // Week 0 becomes 1, and week 60 the last week of the year.
    const int w = qBound(1, week, WeeksInYear(y));
    TdlgGetDate dialog;
    prepare(dialog);
    dialog.showPage(TdlgGetDate::Page::Week);
    dialog.setDate(toQDate(WeekStartDate(y, w)));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Both results come from the Monday, so the year is the one the Monday lies in: Monday 30
    // December 2024 gives 2024 even though five days of its week lie in 2025.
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
    // Day 1 exists in every month, so moving through months or years does not have to shorten it.
    dialog.setDate(QDate(y, m, 1));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    year = dialog.date().year();
    month = dialog.date().month();
    return true;
}

// The dialog's texts and its front page are worked out from the given period and today's date;
// from and to change only on OK.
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
    // The single text is split for the dialog and joined again only after OK, so a cancel leaves
    // it exactly as it was.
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
    // Works on a copy, so the edit box is written only when a period was accepted.
    QString text = edit->text();
    if (!PickPeriodText(text))
        return false;
    edit->setText(text);
    return true;
}
