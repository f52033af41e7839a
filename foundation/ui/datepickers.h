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
    // The clock text of the time page.
    void setClockText(const QString& text);
    QString clockText() const;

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

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QToolButton* btMonthDown = nullptr;
        QComboBox* cbMonth = nullptr;
        QToolButton* btMonthUp = nullptr;
        QLineEdit* eYear = nullptr;
        QToolButton* spUpp = nullptr;
        QToolButton* spDown = nullptr;
        QCalendarWidget* Calendar = nullptr;
        QStackedWidget* Notebook1 = nullptr;
        QWidget* pageTime = nullptr;
        QLabel* laTime = nullptr;
        QLineEdit* edClock = nullptr;
        QWidget* pageWeek = nullptr;
        QLabel* laWeek = nullptr;
        QSpinBox* meWeek = nullptr;
        QWidget* paLength = nullptr;
        RadioGroup* rgLength = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

class TdlgGetPeriod : public QDialog {
    Q_OBJECT
public:
    explicit TdlgGetPeriod(QWidget* parent = nullptr);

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

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTabWidget* pcPeriodType = nullptr;
        QWidget* tsInterval = nullptr;
        QLabel* laFrom = nullptr;
        QLineEdit* edFrom = nullptr;
        QToolButton* btFrom = nullptr;
        QLabel* laTom = nullptr;
        QLineEdit* edTom = nullptr;
        QToolButton* btTo = nullptr;
        QWidget* tsYear = nullptr;
        QLabel* laYear = nullptr;
        QLineEdit* edYear = nullptr;
        QWidget* udYear = nullptr;
        QToolButton* udYearUp = nullptr;
        QToolButton* udYearDown = nullptr;
        QWidget* tsMonth = nullptr;
        QLabel* laMonth = nullptr;
        QLineEdit* edMonth = nullptr;
        QToolButton* btMonth = nullptr;
        QWidget* tsWeek = nullptr;
        QLabel* laWeek = nullptr;
        QLineEdit* edWeek = nullptr;
        QToolButton* btWeek = nullptr;
        QWidget* tsDay = nullptr;
        QLabel* laDay = nullptr;
        QLineEdit* edDay = nullptr;
        QToolButton* btDay = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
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
