#pragma once
// The date dialog ("Datum": a day, a day with a clock time, a week or a month)
// and the period dialog ("Period": an interval, a year, a month, a week or a
// day). Each routine creates its dialog, shows it modally, reads it and frees
// it. The week and period arithmetic is in foundation/periods.h.
#include <QDate>
#include <QDialog>
#include <QString>

#include <vector>

#include "foundation/datetimevalue.h"
#include "foundation/periods.h"

class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class RadioGroup;

class TdlgGetDate : public QDialog {
    Q_OBJECT
public:
    enum class Page { None, Time, Week };

    explicit TdlgGetDate(QWidget* parent = nullptr);

    QToolButton* btMonthDown;
    QComboBox* cbMonth;
    QToolButton* btMonthUp;
    QLineEdit* eYear;
    QToolButton* spUpp;
    QToolButton* spDown;
    QCalendarWidget* Calendar;
    QStackedWidget* Notebook1;
    QWidget* pageTime;
    QLabel* laTime;
    QLineEdit* edClock;
    QWidget* pageWeek;
    QLabel* laWeek;
    QSpinBox* meWeek;
    QWidget* paLength;
    RadioGroup* rgLength;
    QPushButton* btOK;
    QPushButton* btCancel;

    // The notebook stays hidden unless one of its pages is shown.
    void showPage(Page page);
    Page page() const { return page_; }
    // The calendar only shows the month; year and month controls choose it.
    void setMonthOnly();
    // Builds the length items from a TAB list of length choices ("30d", "6m",
    // "1y"); an empty list hides the panel.
    void setLengthChoices(const QString& choices);

    QDate date() const;
    // Moves the calendar (to the Monday on the week page) and updates the
    // month, year, week and length controls.
    void setDate(const QDate& date);

    void CalendarChange();
    void cbMonthChange(int index);
    void btMonthUpClick();
    void btMonthDownClick();
    void spUppClick();
    void spDownClick();
    void eYearChange(const QString& text);
    void meWeekChange(int week);
    void edClockDblClick();
    void rgLengthClick(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDate(QDate date, bool writeYearText);
    void moveToYear(int year, bool writeYearText);
    void moveMonth(int delta);
    int shownYear() const;
    void markWeek(const QDate& monday);

    Page page_ = Page::None;
    bool syncing_ = false;
    QString choices_;
    std::vector<int> entryOfItem_; // rgLength item -> entry of the choice list
};

class TdlgGetPeriod : public QDialog {
    Q_OBJECT
public:
    explicit TdlgGetPeriod(QWidget* parent = nullptr);

    QTabWidget* pcPeriodType;
    QWidget* tsInterval;
    QLabel* laFrom;
    QLineEdit* edFrom;
    QToolButton* btFrom;
    QLabel* laTom;
    QLineEdit* edTom;
    QToolButton* btTo;
    QWidget* tsYear;
    QLabel* laYear;
    QLineEdit* edYear;
    QWidget* udYear;
    QWidget* tsMonth;
    QLabel* laMonth;
    QLineEdit* edMonth;
    QToolButton* btMonth;
    QWidget* tsWeek;
    QLabel* laWeek;
    QLineEdit* edWeek;
    QToolButton* btWeek;
    QWidget* tsDay;
    QLabel* laDay;
    QLineEdit* edDay;
    QToolButton* btDay;
    QPushButton* btOK;
    QPushButton* btCancel;

    void setTexts(const PeriodTexts& texts); // fills the pages and shows texts.page
    PeriodTexts texts() const; // page = the active page

    // The chosen period after OK.
    QString from() const { return from_; }
    QString to() const { return to_; }

    void btOKClick();
    void btFromClick();
    void btToClick();
    void btDayClick();
    void btMonthClick();
    void btWeekClick();
    void udYearClick(int delta);

private:
    void pickDayInto(QLineEdit* edit);

    QString from_;
    QString to_;
};

// The choices of the last date dialog.
TDateTime PickedDate();
TDateTime PickedDateTime();
// A TAB list of length choices the next date dialogs offer; callers clear it
// when done.
QString DateLengthChoices();
void SetDateLengthChoices(const QString& choices);

// Opens on the text's date when it has the shape of a short date, else on
// today. False when cancelled, or (with *error) for a text of that shape that
// is no date.
bool PickDate(const QString& dateText, QString* error = nullptr);
// 0 cancelled, 1 a date (PickedDate), 2 a date and a clock (PickedDate and
// PickedDateTime; a clock text without a readable time leaves
// PickedDateTime at the date).
int PickDateTime(const QString& dateTimeText);
// The text's date must read with the regional reader (else false and *error).
// On OK the text holds the choice in the format, or as the regional date
// (and time when one was read).
bool PickDateTimeText(QString& text, const QString& caption, const QString& format, QString* error = nullptr);
// The week's Monday year and its week number.
bool PickWeek(int& year, int& week);
bool PickMonth(int& year, int& month);
// Periods as two ISO dates.
bool PickPeriod(QString& from, QString& to);
// A period text "from - to".
bool PickPeriodText(QString& text);
bool PickPeriodIntoEdit(QLineEdit* edit);
