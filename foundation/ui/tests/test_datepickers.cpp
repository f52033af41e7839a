/*
 * Drives the date and period pickers as a user would and checks the texts, numbers and dates they
 * hand back. Most tests first arm a ModalDriver with the actions for the dialog and then call the
 * blocking pick function, whose return value and output arguments are compared after the dialog
 * has closed. The fixture fixes the locale to Swedish and the clock to Wednesday 2026-12-16 10:30,
 * so every default taken from today is a known value. Week numbers count from the year's first
 * Monday, so days before it belong to the last week of the previous year. A few tests construct
 * the dialogs directly to check layout, translation and rendering.
 */
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "foundation/codec.h"
#include "foundation/datetext.h"
#include "foundation/language.h"
#include "foundation/localesettings.h"
#include "foundation/prompt.h"
#include "foundation/ui/datepickers.h"
#include "foundation/ui/radiogroup.h"
#include "foundation/ui/tests/dialogtesting.h"
#include "modaldriver.h"

// Both dialogs are opened up, since the period dialog's buttons open the date dialog and one test
// then works with both.
ZZ_DIALOG_TESTING(TdlgGetDate)
ZZ_DIALOG_TESTING(TdlgGetPeriod)

namespace {

// The compact form leaves out a clock at midnight: 2024-05-10 07:00 keeps its time, while a bare
// date comes out as 2024-05-10. A missing time therefore shows in the comparison.
QString iso(TDateTime value)
{
    return IsoDateTimeCompact(value);
}

// Gives null when the dialog is of another class, so the pointer may be used only after a check or
// when the name the driver waited for settles it.
TdlgGetDate* dateDialog(QDialog* d)
{
    return as<TdlgGetDate>(d);
}
TdlgGetPeriod* periodDialog(QDialog* d)
{
    return as<TdlgGetPeriod>(d);
}

} // namespace

class TestDatePickers : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pickDateOpensOnTheTextsDate_data();
    void pickDateOpensOnTheTextsDate();
    void pickDateRejectsAnImpossibleDate();
    void pickDateCancelled();
    void monthAndYearControlsKeepTheDayInTheMonth();
    void calendarDoubleClickIsOk();

    void pickDateTime_data();
    void pickDateTime();
    void pickDateTimeText_data();
    void pickDateTimeText();
    void pickDateTimeTextRejectsAStartThatIsNoDate();
    void emptyClockFillsOnDoubleClick();
    void notebookAndLengthPanelSizeTheDialog();

    void lengthChoicesFollowTheCalendar();

    void pickWeekFollowsCalendarSpinAndYear();
    void pickWeekBeforeTheFirstMonday();
    void pickMonth();

    void pickPeriodOpensOnThePeriodsPage_data();
    void pickPeriodOpensOnThePeriodsPage();
    void pickPeriodPageResults_data();
    void pickPeriodPageResults();
    void pickPeriodMalformedTextKeepsTheDialogOpen();
    void pickPeriodPickerButtons();
    void pickPeriodCancelled();
    void pickPeriodText_data();
    void pickPeriodText();

    void translatedFromALanguageFile();
    void renders();

private:
    // Receives the error messages of the period dialog; its count of questions grows through a
    // test and is emptied by init().
    ScriptedPrompter prompter_;
    // Held by pointer because the scope has to open in init() and close in cleanup(), longer than
    // either function lasts.
    std::unique_ptr<LocaleSettings::Scope> locale_;
};

// Runs before every test function and data row. The fixed clock is what makes expected values such
// as 2026, 2026-12 and week 2026-50 constant.
void TestDatePickers::init()
{
    locale_ = std::make_unique<LocaleSettings::Scope>(LocaleSettings::swedish());
    Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
    prompter_.clear();
    Prompt::install(&prompter_);
    // Without length choices the length panel stays hidden, as pickDateOpensOnTheTextsDate()
    // expects. The test that needs choices sets its own.
    SetDateLengthChoices(QString());
}

// Gives back what init() replaced, also after a failed test. The length choices are cleared as
// well, since they are global and one test fills them.
void TestDatePickers::cleanup()
{
    Prompt::install(nullptr);
    Clock::reset();
    SetDateLengthChoices(QString());
    locale_.reset();
}

void TestDatePickers::pickDateOpensOnTheTextsDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("opensOn");
    // Only a text that is a short date and nothing else decides the opening day. Words, a date
    // with a time and an empty text all fall back to the fixed today.
    QTest::newRow("short date") << "2024-05-10" << QDate(2024, 5, 10);
    QTest::newRow("not a short date") << "10 maj" << QDate(2026, 12, 16);
    QTest::newRow("with a time") << "2024-05-10 12:00" << QDate(2026, 12, 16);
    QTest::newRow("empty") << "" << QDate(2026, 12, 16);
}

void TestDatePickers::pickDateOpensOnTheTextsDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, opensOn);
    // Must be set up before PickDate(), which blocks until the dialog closes. A failed check in
    // the lambda only leaves the lambda; the driver then rejects the dialog and PickDate() returns
    // false, so the test still fails.
    ModalDriver drive(QStringLiteral("dlgGetDate"), [&](QDialog* d) {
        TdlgGetDate* dlg = dateDialog(d);
        QVERIFY(dlg);
        auto& ui = UiOf(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Datum"));
        QCOMPARE(ui.Calendar->selectedDate(), opensOn);
        // The month list counts from 0 and QDate from 1, so May, month 5, is item 4.
        QCOMPARE(ui.cbMonth->currentText(), ui.cbMonth->itemText(opensOn.month() - 1));
        QCOMPARE(ui.eYear->text(), QString::number(opensOn.year()));
        QVERIFY(!ui.Notebook1->isVisible());
        QVERIFY(!ui.paLength->isVisible());
        ui.Calendar->setSelectedDate(QDate(2024, 6, 3));
        QTest::mouseClick(ui.btOK, Qt::LeftButton);
    });
    QVERIFY(PickDate(text));
    // Shows that the checks in the lambda were carried out at all.
    QVERIFY(drive.ran());
    // The function returns only whether a date was picked; the date itself is fetched afterwards
    // from PickedDate().
    QCOMPARE(iso(PickedDate()), QStringLiteral("2024-06-03"));
}

// 2024-13-10 has the shape of a short date but names no day. Unlike free text, which opens on
// today, this gives an error that quotes the text, and no dialog. The driver is there only to show
// that it never ran.
void TestDatePickers::pickDateRejectsAnImpossibleDate()
{
    ModalDriver drive(QStringLiteral("dlgGetDate"), [](QDialog*) {});
    QString error;
    QVERIFY(!PickDate(QStringLiteral("2024-13-10"), &error));
    QVERIFY(!drive.ran());
    QVERIFY2(error.contains(QStringLiteral("2024-13-10")), qPrintable(error));
}

void TestDatePickers::pickDateCancelled()
{
    // This first pick puts a known date in PickedDate(). Its driver is still alive during the
    // second pick but stopped its timer when it ran, so it cannot take that dialog.
    ModalDriver first(QStringLiteral("dlgGetDate"), [](QDialog* d) { d->accept(); });
    QVERIFY(PickDate(QStringLiteral("2024-05-10")));
    ModalDriver drive(QStringLiteral("dlgGetDate"), [](QDialog* d) {
        UiOf(dateDialog(d)).Calendar->setSelectedDate(QDate(2025, 1, 1));
        QTest::mouseClick(UiOf(dateDialog(d)).btCancel, Qt::LeftButton);
    });
    QVERIFY(!PickDate(QStringLiteral("2024-05-10")));
    QVERIFY(drive.ran());
    // The cancelled dialog stood on 2025-01-01, and none of it may reach the stored result.
    QCOMPARE(iso(PickedDate()), QStringLiteral("2024-05-10"));
}

// One dialog is walked through a chain of steps, each starting from the date the last one left. A
// day that the new month lacks is cut to its last day and the old day is forgotten: 31 January
// goes to 29 February and then to 29 March, not back to 31.
void TestDatePickers::monthAndYearControlsKeepTheDayInTheMonth()
{
    ModalDriver drive(QStringLiteral("dlgGetDate"), [](QDialog* d) {
        TdlgGetDate* dlg = dateDialog(d);
        auto& ui = UiOf(dlg);
        QCOMPARE(dlg->date(), QDate(2024, 1, 31));
        ui.btMonthUp->click();
        QCOMPARE(dlg->date(), QDate(2024, 2, 29));
        ui.btMonthUp->click();
        QCOMPARE(dlg->date(), QDate(2024, 3, 29));
        QCOMPARE(ui.cbMonth->currentIndex(), 2);
        // setCurrentIndex() does not send activated(), which Qt reserves for the user's choice, so
        // the signal is sent by hand. Index 1 is February.
        emit ui.cbMonth->activated(1);
        QCOMPARE(dlg->date(), QDate(2024, 2, 29));
        // One year on from 29 February 2024 there is no such day, so the date becomes 28 February
        // 2025. Two steps back give 28 February 2023.
        ui.spUpp->click();
        QCOMPARE(dlg->date(), QDate(2025, 2, 28));
        QCOMPARE(ui.eYear->text(), QStringLiteral("2025"));
        ui.spDown->click();
        ui.spDown->click();
        QCOMPARE(dlg->date(), QDate(2023, 2, 28));
        // The month buttons wrap into the next and the previous year.
        emit ui.cbMonth->activated(11);
        ui.btMonthUp->click();
        QCOMPARE(dlg->date(), QDate(2024, 1, 28));
        ui.btMonthDown->click();
        QCOMPARE(dlg->date(), QDate(2023, 12, 28));
        QCOMPARE(ui.eYear->text(), QStringLiteral("2023"));
        // A typed year moves the calendar at every whole number and keeps the text.
        ui.eYear->clear();
        // The keys pass through the years 2, 20 and 203 on the way to 2030. The field must not be
        // rewritten in between, or the next digit would land in a changed text.
        QTest::keyClicks(ui.eYear, QStringLiteral("2030"));
        QCOMPARE(dlg->date(), QDate(2030, 12, 28));
        QCOMPARE(ui.eYear->text(), QStringLiteral("2030"));
        QTest::keyClick(ui.eYear, Qt::Key_Backspace);
        QCOMPARE(dlg->date(), QDate(203, 12, 28));
        QCOMPARE(ui.eYear->text(), QStringLiteral("203"));
        // The text is now no whole number, so the calendar stays where the last valid year, 203,
        // put it.
        QTest::keyClicks(ui.eYear, QStringLiteral("x"));
        QCOMPARE(dlg->date(), QDate(203, 12, 28));
        d->accept();
    });
    QVERIFY(PickDate(QStringLiteral("2024-01-31")));
    QVERIFY(drive.ran());
}

void TestDatePickers::calendarDoubleClickIsOk()
{
    ModalDriver drive(QStringLiteral("dlgGetDate"), [](QDialog* d) {
        TdlgGetDate* dlg = dateDialog(d);
        UiOf(dlg).Calendar->setSelectedDate(QDate(2024, 7, 1));
        // The lambda does not close the dialog itself, and the driver rejects one that is still
        // open. PickDate() can return true only if this signal accepted the dialog.
        emit UiOf(dlg).Calendar->activated(QDate(2024, 7, 1));
    });
    QVERIFY(PickDate(QStringLiteral("2024-05-10")));
    QCOMPARE(iso(PickedDate()), QStringLiteral("2024-07-01"));
}

// The result is 0 for cancelled, 1 for a date without a clock and 2 for a date with one. The clock
// field is read by its digits alone, and their number decides how they are split.
void TestDatePickers::pickDateTime_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QDate>("opensOn");
    QTest::addColumn<QString>("clockShown");
    QTest::addColumn<QString>("clockTyped");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("pickedDateTime"); // for result 2
    // The start text's clock is shown just as written, and a single digit is an hour: 7 becomes
    // 07:00.
    QTest::newRow("clock of the start kept") << "2024-05-10 7" << QDate(2024, 5, 10) << "7"
                                             << "7" << 2 << "2024-05-10 07:00";
    // Three digits are one for the hour and two for the minutes, so 730 is 07:30.
    QTest::newRow("three digits") << "2024-05-10" << QDate(2024, 5, 10) << ""
                                  << "730" << 2 << "2024-05-10 07:30";
    // Too large values wrap instead of failing: hour 25 becomes 1 and minute 60 becomes 0, which
    // gives 01:00.
    QTest::newRow("hour and minutes wrap") << "2024-05-10" << QDate(2024, 5, 10) << ""
                                           << "2560" << 2 << "2024-05-10 01:00";
    QTest::newRow("only digits count") << "2024-05-10" << QDate(2024, 5, 10) << ""
                                       << "7.30" << 2 << "2024-05-10 07:30";
    // Five digits fit no clock form. The result is still 2, because the field was not empty, but
    // the time is midnight and the compact text shows the date alone.
    QTest::newRow("five digits: no time") << "2024-05-10" << QDate(2024, 5, 10) << ""
                                          << "12345" << 2 << "2024-05-10";
    // Emptying the field drops the time that the start text had, and the result falls to 1.
    QTest::newRow("empty clock") << "2024-05-10 14:30" << QDate(2024, 5, 10) << "14:30"
                                 << "" << 1 << "";
    QTest::newRow("US date") << "05/10/2024 8:15" << QDate(2024, 5, 10) << "8:15"
                             << "8:15" << 2 << "2024-05-10 08:15";
    // Text that cannot be read gives day 0 of TDateTime, 1899-12-30, and not today. Only an empty
    // start means today, as the next row shows.
    QTest::newRow("no date: day 0") << "garbage" << QDate(1899, 12, 30) << ""
                                    << "" << 1 << "";
    QTest::newRow("empty: now") << "" << QDate(2026, 12, 16) << ""
                                << "9" << 2 << "2026-12-16 09:00";
}

void TestDatePickers::pickDateTime()
{
    QFETCH(QString, start);
    QFETCH(QDate, opensOn);
    QFETCH(QString, clockShown);
    QFETCH(QString, clockTyped);
    QFETCH(int, result);
    QFETCH(QString, pickedDateTime);
    ModalDriver drive(QStringLiteral("dlgGetDate"), [&](QDialog* d) {
        TdlgGetDate* dlg = dateDialog(d);
        auto& ui = UiOf(dlg);
        QVERIFY(ui.Notebook1->isVisible());
        QCOMPARE(ui.Notebook1->currentWidget(), ui.pageTime);
        QCOMPARE(ui.laTime->text(), QStringLiteral("Klockslag"));
        QCOMPARE(dlg->date(), opensOn);
        QCOMPARE(ui.edClock->text(), clockShown);
        ui.edClock->setText(clockTyped);
        QTest::mouseClick(ui.btOK, Qt::LeftButton);
    });
    QCOMPARE(PickDateTime(start), result);
    // PickedDate() carries no clock, whatever was typed; the time is found only in
    // PickedDateTime().
    QCOMPARE(iso(PickedDate()), IsoDate(EncodeDate(opensOn.year(), opensOn.month(), opensOn.day())));
    if (result == 2)
        QCOMPARE(iso(PickedDateTime()), pickedDateTime);

    // The first driver has stopped, so this one alone answers the second call. The start text is
    // the same, which leaves the way of closing as the only difference.
    ModalDriver cancel(QStringLiteral("dlgGetDate"), [](QDialog* d) { d->reject(); });
    QCOMPARE(PickDateTime(start), 0);
}

void TestDatePickers::pickDateTimeText_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("clockTyped");
    QTest::addColumn<QString>("text");
    // Six digits carry seconds. With no format given, a result with a time is written with seconds
    // even when four digits were typed, as the next row shows.
    QTest::newRow("six digits set seconds") << "2024-05-10 14:30:15"
                                            << ""
                                            << ""
                                            << "14:30:15"
                                            << "2024-05-10 14:30:15";
    QTest::newRow("four digits") << "2024-05-10"
                                 << ""
                                 << ""
                                 << "0815"
                                 << "2024-05-10 08:15:00";
    QTest::newRow("empty clock: short date") << "2024-05-10 14:30"
                                             << ""
                                             << ""
                                             << ""
                                             << "2024-05-10";
    // Seven digits are no clock. The text then becomes the short date alone, the same as for an
    // empty field.
    QTest::newRow("no time read: short date") << "2024-05-10"
                                              << ""
                                              << ""
                                              << "1234567"
                                              << "2024-05-10";
    // In the format, nn stands for minutes because mm is taken by the month: 1745 gives 17:45.
    QTest::newRow("format and caption") << "2024-05-10"
                                        << "Giltig till"
                                        << "yyyy-mm-dd hh:nn"
                                        << "1745"
                                        << "2024-05-10 17:45";
    // The slash in the format stands for the locale's date separator, a hyphen in Swedish, so 10
    // May comes out as 10-05-2024.
    QTest::newRow("format without a clock") << "2024-05-10"
                                            << ""
                                            << "dd/mm/yyyy"
                                            << ""
                                            << "10-05-2024";
}

void TestDatePickers::pickDateTimeText()
{
    QFETCH(QString, start);
    QFETCH(QString, caption);
    QFETCH(QString, format);
    QFETCH(QString, clockTyped);
    QFETCH(QString, text);
    ModalDriver drive(QStringLiteral("dlgGetDate"), [&](QDialog* d) {
        TdlgGetDate* dlg = dateDialog(d);
        QCOMPARE(dlg->windowTitle(), caption.isEmpty() ? QStringLiteral("Datum") : caption);
        QCOMPARE(dlg->date(), QDate(2024, 5, 10));
        UiOf(dlg).edClock->setText(clockTyped);
        QTest::mouseClick(UiOf(dlg).btOK, Qt::LeftButton);
    });
    // The text goes in as the start and comes back as the result in the same variable, so a copy
    // is used and the row's start stays at hand for the cancelled call.
    QString value = start;
    QVERIFY(PickDateTimeText(value, caption, format));
    QCOMPARE(value, text);

    ModalDriver cancel(QStringLiteral("dlgGetDate"), [](QDialog* d) { d->reject(); });
    value = start;
    QVERIFY(!PickDateTimeText(value, caption, format));
    // Cancelling must leave the caller's text exactly as it was, without reformatting.
    QCOMPARE(value, start);
}

// PickDateTime() reads the same kind of US date, but this function takes only the short date form.
// It refuses before any dialog opens, leaves the text alone and names it in the error.
void TestDatePickers::pickDateTimeTextRejectsAStartThatIsNoDate()
{
    ModalDriver drive(QStringLiteral("dlgGetDate"), [](QDialog*) {});
    QString value = QStringLiteral("05/10/2024 12:00");
    QString error;
    QVERIFY(!PickDateTimeText(value, QString(), QString(), &error));
    QVERIFY(!drive.ran());
    QCOMPARE(value, QStringLiteral("05/10/2024 12:00"));
    QVERIFY2(error.contains(QStringLiteral("05/10/2024")), qPrintable(error));
}

// Needs no driver: the dialog is shown without exec(), so the test goes on at once. The empty
// field gets the fixed clock's 10:30, and a field that already holds something keeps it.
void TestDatePickers::emptyClockFillsOnDoubleClick()
{
    TdlgGetDate dlg;
    auto& ui = UiOf(dlg);
    dlg.showPage(TdlgGetDate::Page::Time);
    dlg.show();
    QTest::mouseDClick(ui.edClock, Qt::LeftButton);
    QCOMPARE(ui.edClock->text(), QStringLiteral("10:30"));
    ui.edClock->setText(QStringLiteral("8"));
    QTest::mouseDClick(ui.edClock, Qt::LeftButton);
    QCOMPARE(ui.edClock->text(), QStringLiteral("8"));
}

// Compares three dialogs: a plain one, one with the clock page and one with length choices. The
// optional parts must add their own room and not squeeze the calendar.
void TestDatePickers::notebookAndLengthPanelSizeTheDialog()
{
    TdlgGetDate plain;
    plain.show();
    TdlgGetDate withClock;
    auto& ui = UiOf(withClock);
    withClock.showPage(TdlgGetDate::Page::Time);
    withClock.show();
    TdlgGetDate withLengths;
    // Each entry is a number and a unit, d, m or y, and ends with a tab, the last one too.
    withLengths.setLengthChoices(QStringLiteral("30d\t6m\t1y\t"));
    withLengths.show();
    QCOMPARE(withClock.width(), plain.width());
    // The page adds its own height plus one gap of the layout and nothing more, so the heights
    // match exactly.
    QCOMPARE(withClock.height(), plain.height() + ui.Notebook1->height() + withClock.layout()->spacing());
    // Greater than the sum less one means at least the sum of both widths; the gap between them is
    // left open.
    QVERIFY(withLengths.width() > plain.width() + UiOf(withLengths).paLength->width() - 1);
    // Nothing overlaps: the calendar above the notebook, the panel beside the calendar.
    QVERIFY(ui.Calendar->geometry().bottom() < ui.Notebook1->geometry().top());
    QVERIFY(ui.Notebook1->geometry().bottom() < ui.btOK->geometry().top());
    QVERIFY(UiOf(withLengths).Calendar->geometry().right() < UiOf(withLengths).paLength->geometry().left());
}

void TestDatePickers::lengthChoicesFollowTheCalendar()
{
    // The item of an entry is found by the entry's place, past the entries
    // that get no item ("0d").
    SetDateLengthChoices(QStringLiteral("1d\t1m\t0d\t1y\t"));
    // The start text below is 2024-05-10, but the lengths count from today, 2026-12-16: one month
    // gives 2027-01-16 and one year 2027-12-16.
    ModalDriver drive(QStringLiteral("dlgGetDate"), [](QDialog* d) {
        TdlgGetDate* dlg = dateDialog(d);
        auto& ui = UiOf(dlg);
        QVERIFY(ui.paLength->isVisible());
        QCOMPARE(ui.rgLength->title(), QStringLiteral("Längd"));
        // Four entries give three items, because "0d" is left out. From there on, item numbers and
        // entry numbers differ: "1y" is the fourth entry but item 2.
        QCOMPARE(ui.rgLength->items(), QStringList({ "1 dag", "1 månad", "1 år" }));
        // The opening date is no listed length away from today, so no item is marked.
        QCOMPARE(ui.rgLength->itemIndex(), -1);
        emit ui.rgLength->itemClicked(1);
        QCOMPARE(dlg->date(), QDate(2027, 1, 16));
        QCOMPARE(ui.rgLength->itemIndex(), 1);
        emit ui.rgLength->itemClicked(2);
        QCOMPARE(dlg->date(), QDate(2027, 12, 16));
        QCOMPARE(ui.rgLength->itemIndex(), 2);
        // The link works in the other direction too: tomorrow is one day from today and marks item
        // 0, while the day after matches nothing and clears the mark.
        ui.Calendar->setSelectedDate(QDate(2026, 12, 17));
        QCOMPARE(ui.rgLength->itemIndex(), 0);
        ui.Calendar->setSelectedDate(QDate(2026, 12, 18));
        QCOMPARE(ui.rgLength->itemIndex(), -1);
        emit ui.rgLength->itemClicked(1);
        d->accept();
    });
    QString value = QStringLiteral("2024-05-10");
    QVERIFY(PickDateTimeText(value, QString(), QString()));
    QVERIFY(drive.ran());
    // The clock field was left empty, so the text is the short date without a time.
    QCOMPARE(value, QStringLiteral("2027-01-16"));
}

void TestDatePickers::pickWeekFollowsCalendarSpinAndYear()
{
    ModalDriver drive(QStringLiteral("dlgGetDate"), [](QDialog* d) {
        TdlgGetDate* dlg = dateDialog(d);
        auto& ui = UiOf(dlg);
        QCOMPARE(ui.Notebook1->currentWidget(), ui.pageWeek);
        QVERIFY(ui.Notebook1->isVisible());
        QCOMPARE(ui.laWeek->text(), QStringLiteral("Vecka"));
        // 2024 starts on a Monday, so its week 1 starts on 1 January and week 53 on 30 December:
        // 52 * 7 = 364 days later.
        QCOMPARE(ui.meWeek->value(), 53);
        QCOMPARE(ui.meWeek->maximum(), 53);
        QCOMPARE(dlg->date(), QDate(2024, 12, 30));
        // A week of 2024 gives a year of 52 weeks the last week it has.
        ui.spUpp->click();
        // 2025 has its first Monday on 6 January. Week 52 starts 357 days later, on 29 December,
        // and a week 53 would start in the next year, so the limit and the value both drop to 52.
        QCOMPARE(ui.meWeek->maximum(), 52);
        QCOMPARE(ui.meWeek->value(), 52);
        QCOMPARE(dlg->date(), QDate(2025, 12, 29));
        // The spin box moves the calendar to the week's Monday.
        ui.meWeek->setValue(19);
        // Week 19 starts 18 * 7 = 126 days after 6 January, on 12 May, and the month list follows
        // to item 4.
        QCOMPARE(dlg->date(), QDate(2025, 5, 12));
        QCOMPARE(ui.cbMonth->currentIndex(), 4);
        // A day chosen in the calendar moves to its Monday.
        ui.Calendar->setSelectedDate(QDate(2025, 5, 22));
        QCOMPARE(dlg->date(), QDate(2025, 5, 19));
        QCOMPARE(ui.meWeek->value(), 20);
        // The week runs from Monday to Sunday, so a Sunday goes back six days and not on to the
        // next day.
        ui.Calendar->setSelectedDate(QDate(2025, 5, 25)); // a Sunday
        QCOMPARE(dlg->date(), QDate(2025, 5, 19));
        // A typed year keeps the week.
        ui.eYear->selectAll();
        // The typed digits pass through the years 2, 20 and 201, and week 20 has to come through
        // those steps unchanged.
        QTest::keyClicks(ui.eYear, QStringLiteral("2019"));
        QCOMPARE(dlg->date(), QDate(2019, 5, 20));
        QCOMPARE(ui.meWeek->value(), 20);
        // A month on from 20 May is 20 June 2019, a Thursday, which is then moved to its Monday,
        // 17 June, in week 24.
        ui.btMonthUp->click();
        QCOMPARE(dlg->date(), QDate(2019, 6, 17));
        QCOMPARE(ui.meWeek->value(), 24);
        QTest::mouseClick(ui.btOK, Qt::LeftButton);
    });
    // Both variables are read as the start and written as the result. The cancelled call below
    // must leave week at 24 although the spin box was moved to 3.
    int year = 2024, week = 53;
    QVERIFY(PickWeek(year, week));
    QVERIFY(drive.ran());
    QCOMPARE(year, 2019);
    QCOMPARE(week, 24);

    ModalDriver cancel(QStringLiteral("dlgGetDate"), [](QDialog* d) {
        UiOf(dateDialog(d)).meWeek->setValue(3);
        d->reject();
    });
    QVERIFY(!PickWeek(year, week));
    QCOMPARE(week, 24);
}

void TestDatePickers::pickWeekBeforeTheFirstMonday()
{
    // 2019 starts on a Tuesday: its week 1 starts on 7 January and the days
    // before it are week 53 of 2018.
    ModalDriver drive(QStringLiteral("dlgGetDate"), [](QDialog* d) {
        TdlgGetDate* dlg = dateDialog(d);
        auto& ui = UiOf(dlg);
        QCOMPARE(dlg->date(), QDate(2019, 1, 7));
        QCOMPARE(ui.meWeek->value(), 1);
        // Thursday 3 January moves back to Monday 31 December, which crosses the year. Year and
        // week therefore have to change together, and the caller gets 2018 and 53, not 2019.
        ui.Calendar->setSelectedDate(QDate(2019, 1, 3));
        QCOMPARE(dlg->date(), QDate(2018, 12, 31));
        QCOMPARE(ui.meWeek->value(), 53);
        QCOMPARE(ui.eYear->text(), QStringLiteral("2018"));
        d->accept();
    });
    int year = 2019, week = 1;
    QVERIFY(PickWeek(year, week));
    QCOMPARE(year, 2018);
    QCOMPARE(week, 53);
}

// Month mode uses the same dialog with the calendar disabled, so only the month and year controls
// change the choice. December 2024 plus one month is January 2025; choosing March and one year
// more gives March 2026.
void TestDatePickers::pickMonth()
{
    ModalDriver drive(QStringLiteral("dlgGetDate"), [](QDialog* d) {
        TdlgGetDate* dlg = dateDialog(d);
        auto& ui = UiOf(dlg);
        QVERIFY(!ui.Calendar->isEnabled());
        QCOMPARE(ui.Calendar->focusPolicy(), Qt::NoFocus);
        QVERIFY(!ui.Notebook1->isVisible());
        QCOMPARE(ui.cbMonth->currentText(), QStringLiteral("December"));
        QCOMPARE(ui.eYear->text(), QStringLiteral("2024"));
        ui.btMonthUp->click();
        QCOMPARE(ui.cbMonth->currentText(), QStringLiteral("Januari"));
        QCOMPARE(ui.eYear->text(), QStringLiteral("2025"));
        // Item 2 is March, counted from 0, while the month handed back at the end counts from 1
        // and is 3.
        emit ui.cbMonth->activated(2);
        ui.spUpp->click();
        QTest::mouseClick(ui.btOK, Qt::LeftButton);
    });
    int year = 2024, month = 12;
    QVERIFY(PickMonth(year, month));
    QVERIFY(drive.ran());
    QCOMPARE(year, 2026);
    QCOMPARE(month, 3);
}

// The page is chosen from the two dates. Numbers follow the tab order: 0 interval, 1 year, 2
// month, 3 week and 4 day.
void TestDatePickers::pickPeriodOpensOnThePeriodsPage_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing") << ""
                             << "" << 1 << "2026";
    QTest::newRow("first and last day of a month") << "2024-02-01"
                                                   << "2024-02-29" << 2 << "2024-02";
    // A week is given as Monday to the following Monday, so the end date is the day after its
    // Sunday. Monday to Sunday, in the next row, is therefore taken as a plain interval.
    QTest::newRow("Monday to the next Monday") << "2024-05-06"
                                               << "2024-05-13" << 3 << "2024-19";
    QTest::newRow("Monday to Sunday") << "2024-05-06"
                                      << "2024-05-12" << 0 << "2024-05-06";
    QTest::newRow("one day") << "2024-05-10"
                             << "2024-05-10" << 4 << "2024-05-10";
}

void TestDatePickers::pickPeriodOpensOnThePeriodsPage()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, page);
    QFETCH(QString, shown);
    ModalDriver drive(QStringLiteral("dlgGetPeriod"), [&](QDialog* d) {
        TdlgGetPeriod* dlg = periodDialog(d);
        auto& ui = UiOf(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Period"));
        QCOMPARE(ui.pcPeriodType->currentIndex(), page);
        // Listed in tab order, so that the page number picks the field to read. An added or moved
        // tab must be matched here and in pickPeriodPageResults().
        const QLineEdit* edits[] = { ui.edFrom, ui.edYear, ui.edMonth, ui.edWeek, ui.edDay };
        QCOMPARE(edits[page]->text(), shown);
        // The interval page always gets the raw dates, whichever page is opened.
        QCOMPARE(ui.edFrom->text(), from);
        QCOMPARE(ui.edTom->text(), to);
        // The other pages start from today.
        if (page != 1)
            QCOMPARE(ui.edYear->text(), QStringLiteral("2026"));
        // 2026 has its first Monday on 5 January, and 49 weeks later is Monday 14 December, so the
        // fixed today lies in week 50.
        if (page != 3)
            QCOMPARE(ui.edWeek->text(), QStringLiteral("2026-50"));
        QTest::mouseClick(ui.btOK, Qt::LeftButton);
    });
    QString f = from, t = to;
    QVERIFY(PickPeriod(f, t));
    QVERIFY(drive.ran());
    // With no period given, the year page hands back today's year, so there is nothing to compare
    // with; pickPeriodText() checks that result.
    if (!from.isEmpty()) {
        // The page shows the period it was given, so OK gives it back.
        QCOMPARE(f, from);
        QCOMPARE(t, page == 3 ? QStringLiteral("2024-05-13") : to);
    }
}

void TestDatePickers::pickPeriodPageResults_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // The bar splits the typed text into the two interval fields. Words come back unread, so this
    // page accepts text that is no date, unlike the other pages.
    QTest::newRow("interval as typed") << 0 << "igår|idag"
                                       << "igår"
                                       << "idag";
    QTest::newRow("year") << 1 << "2024"
                          << "2024-01-01"
                          << "2024-12-31";
    // The last day follows the month's length, 28 in February 2023.
    QTest::newRow("month") << 2 << "2023-02"
                           << "2023-02-01"
                           << "2023-02-28";
    QTest::newRow("week: Monday to Monday") << 3 << "2024-19"
                                            << "2024-05-06"
                                            << "2024-05-13";
    // Week 1 starts on the first Monday, 7 January 2019, and not on New Year's Day.
    QTest::newRow("week 1") << 3 << "2019-01"
                            << "2019-01-07"
                            << "2019-01-14";
    QTest::newRow("day") << 4 << "2024-05-10"
                         << "2024-05-10"
                         << "2024-05-10";
}

void TestDatePickers::pickPeriodPageResults()
{
    QFETCH(int, page);
    QFETCH(QString, typed);
    QFETCH(QString, from);
    QFETCH(QString, to);
    ModalDriver drive(QStringLiteral("dlgGetPeriod"), [&](QDialog* d) {
        TdlgGetPeriod* dlg = periodDialog(d);
        auto& ui = UiOf(dlg);
        ui.pcPeriodType->setCurrentIndex(page);
        QLineEdit* edits[] = { ui.edFrom, ui.edYear, ui.edMonth, ui.edWeek, ui.edDay };
        edits[page]->setText(typed.section(QLatin1Char('|'), 0, 0));
        if (page == 0)
            ui.edTom->setText(typed.section(QLatin1Char('|'), 1, 1));
        QTest::mouseClick(ui.btOK, Qt::LeftButton);
    });
    // A period that none of the rows gives as its result, so a pick that leaves the variables
    // alone cannot pass.
    QString f = QStringLiteral("2020-01-01"), t = QStringLiteral("2020-01-31");
    QVERIFY(PickPeriod(f, t));
    QCOMPARE(f, from);
    QCOMPARE(t, to);
}

// OK checks the text of the open page before it closes the dialog. Each bad text adds one error
// prompt and leaves the dialog up, and only the corrected month closes it.
void TestDatePickers::pickPeriodMalformedTextKeepsTheDialogOpen()
{
    ModalDriver drive(QStringLiteral("dlgGetPeriod"), [this](QDialog* d) {
        TdlgGetPeriod* dlg = periodDialog(d);
        auto& ui = UiOf(dlg);
        ui.pcPeriodType->setCurrentIndex(2);
        ui.edMonth->setText(QStringLiteral("maj"));
        QTest::mouseClick(ui.btOK, Qt::LeftButton);
        QVERIFY(dlg->isVisible());
        QCOMPARE(prompter_.asked().size(), 1);
        QVERIFY(prompter_.asked().at(0).type & MB_ICONERROR);
        QVERIFY2(prompter_.asked().at(0).text.contains(QStringLiteral("maj")),
            qPrintable(prompter_.asked().at(0).text));
        // This has the right shape but there is no month 13, so the value is checked as well as
        // the form.
        ui.edMonth->setText(QStringLiteral("2024-13"));
        QTest::mouseClick(ui.btOK, Qt::LeftButton);
        QVERIFY(dlg->isVisible());
        QCOMPARE(prompter_.asked().size(), 2);
        ui.edMonth->setText(QStringLiteral("2024-05"));
        QTest::mouseClick(ui.btOK, Qt::LeftButton);
    });
    QString f, t;
    QVERIFY(PickPeriod(f, t));
    QCOMPARE(f, QStringLiteral("2024-05-01"));
    QCOMPARE(t, QStringLiteral("2024-05-31"));
}

// The pickers open a date dialog on top of the period dialog, so a second driver is nested in the
// first one's action. The outer driver has already stopped its timer and does not interfere.
void TestDatePickers::pickPeriodPickerButtons()
{
    ModalDriver drive(QStringLiteral("dlgGetPeriod"), [this](QDialog* d) {
        TdlgGetPeriod* dlg = periodDialog(d);
        auto& ui = UiOf(dlg);
        {
            // Each inner driver lives in its own block. One that never ran would keep polling and
            // take the next date dialog, so it must be gone before the next button is tried.
            ModalDriver date(QStringLiteral("dlgGetDate"), [](QDialog* dd) {
                QCOMPARE(dateDialog(dd)->date(), QDate(2024, 5, 6));
                UiOf(dateDialog(dd)).Calendar->setSelectedDate(QDate(2024, 5, 8));
                dd->accept();
            });
            ui.btFrom->click();
            QVERIFY(date.ran());
            QCOMPARE(ui.edFrom->text(), QStringLiteral("2024-05-08"));
        }
        {
            ModalDriver date(QStringLiteral("dlgGetDate"), [](QDialog* dd) { dd->reject(); });
            // The picker was cancelled, so the field keeps the end date the period dialog opened
            // with.
            ui.btTo->click();
            QVERIFY(date.ran());
            QCOMPARE(ui.edTom->text(), QStringLiteral("2024-05-12"));
        }
        {
            // A text of the short date's shape that is no date: an error, no dialog.
            ui.edDay->setText(QStringLiteral("2024-13-10"));
            ModalDriver date(QStringLiteral("dlgGetDate"), [](QDialog* dd) { dd->accept(); });
            ui.btDay->click();
            QVERIFY(!date.ran());
            QCOMPARE(prompter_.asked().size(), 1);
            QCOMPARE(ui.edDay->text(), QStringLiteral("2024-13-10"));
        }
        {
            ModalDriver month(QStringLiteral("dlgGetDate"), [](QDialog* dd) {
                TdlgGetDate* m = dateDialog(dd);
                // This name hides the outer one, so inside the lambda it means the date dialog's
                // widgets and not the period dialog's.
                auto& ui = UiOf(m);
                QVERIFY(!ui.Calendar->isEnabled());
                QCOMPARE(ui.cbMonth->currentIndex(), 11);
                QCOMPARE(ui.eYear->text(), QStringLiteral("2026"));
                ui.btMonthUp->click();
                ui.btMonthUp->click();
                ui.btMonthUp->click();
                dd->accept();
            });
            // click() works on a button whose tab is not in front, so the pages need not be turned
            // first. Three steps from December 2026 give March 2027.
            ui.btMonth->click();
            QVERIFY(month.ran());
            QCOMPARE(ui.edMonth->text(), QStringLiteral("2027-03"));
        }
        {
            // The week picker opens on the field's week: 2026-50 starts on Monday 14 December. The
            // chosen week 2 is written back with two digits, as 2026-02.
            ModalDriver week(QStringLiteral("dlgGetDate"), [](QDialog* dd) {
                TdlgGetDate* w = dateDialog(dd);
                QCOMPARE(UiOf(w).meWeek->value(), 50);
                QCOMPARE(w->date(), QDate(2026, 12, 14));
                UiOf(w).meWeek->setValue(2);
                dd->accept();
            });
            ui.btWeek->click();
            QVERIFY(week.ran());
            QCOMPARE(ui.edWeek->text(), QStringLiteral("2026-02"));
        }
        {
            // Not in the year-week form, so an error is shown in place of the picker. It is the
            // second prompt, after the one for the impossible day.
            ui.edWeek->setText(QStringLiteral("v. 12"));
            ModalDriver week(QStringLiteral("dlgGetDate"), [](QDialog* dd) { dd->accept(); });
            ui.btWeek->click();
            QVERIFY(!week.ran());
            QCOMPARE(prompter_.asked().size(), 2);
        }
        // The year field starts from today's 2026: one step up gives 2027, and two steps down give
        // 2025.
        QTest::mouseClick(ui.udYearUp, Qt::LeftButton);
        QCOMPARE(ui.edYear->text(), QStringLiteral("2027"));
        QTest::mouseClick(ui.udYearDown, Qt::LeftButton);
        QTest::mouseClick(ui.udYearDown, Qt::LeftButton);
        QCOMPARE(ui.edYear->text(), QStringLiteral("2025"));
        // OK takes the result from the page in front, so the interval page has to be there for the
        // new start date to be returned.
        ui.pcPeriodType->setCurrentIndex(0);
        QTest::mouseClick(ui.btOK, Qt::LeftButton);
    });
    QString f = QStringLiteral("2024-05-06"), t = QStringLiteral("2024-05-12");
    QVERIFY(PickPeriod(f, t));
    QVERIFY(drive.ran());
    QCOMPARE(f, QStringLiteral("2024-05-08"));
    QCOMPARE(t, QStringLiteral("2024-05-12"));
}

// Turning to the year page would have changed the result on OK. After Cancel both variables must
// still hold the original period.
void TestDatePickers::pickPeriodCancelled()
{
    ModalDriver drive(QStringLiteral("dlgGetPeriod"), [](QDialog* d) {
        TdlgGetPeriod* dlg = periodDialog(d);
        UiOf(dlg).pcPeriodType->setCurrentIndex(1);
        QTest::mouseClick(UiOf(dlg).btCancel, Qt::LeftButton);
    });
    QString f = QStringLiteral("2024-05-06"), t = QStringLiteral("2024-05-12");
    QVERIFY(!PickPeriod(f, t));
    QCOMPARE(f, QStringLiteral("2024-05-06"));
    QCOMPARE(t, QStringLiteral("2024-05-12"));
}

void TestDatePickers::pickPeriodText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("result");
    QTest::newRow("a month") << "2024-01-01 - 2024-01-31" << 2 << "2024-01-01 - 2024-01-31";
    // A text that cannot be split at " - " counts as no period at all, even if it is a valid date,
    // so the dialog opens on the year page with today's year.
    QTest::newRow("no separator: this year") << "2024-01-01" << 1 << "2026-01-01 - 2026-12-31";
    QTest::newRow("empty: this year") << "" << 1 << "2026-01-01 - 2026-12-31";
}

void TestDatePickers::pickPeriodText()
{
    QFETCH(QString, text);
    QFETCH(int, page);
    QFETCH(QString, result);
    ModalDriver drive(QStringLiteral("dlgGetPeriod"), [&](QDialog* d) {
        QCOMPARE(UiOf(periodDialog(d)).pcPeriodType->currentIndex(), page);
        QTest::mouseClick(UiOf(periodDialog(d)).btOK, Qt::LeftButton);
    });
    QString value = text;
    QVERIFY(PickPeriodText(value));
    QCOMPARE(value, result);

    // The same rows go through the line edit version, which must end with the same text, and a
    // cancelled call must leave the edit as it was.
    QLineEdit edit;
    edit.setText(text);
    ModalDriver again(QStringLiteral("dlgGetPeriod"),
        [](QDialog* d) { QTest::mouseClick(UiOf(periodDialog(d)).btOK, Qt::LeftButton); });
    QVERIFY(PickPeriodIntoEdit(&edit));
    QCOMPARE(edit.text(), result);
    ModalDriver cancel(QStringLiteral("dlgGetPeriod"), [](QDialog* d) { d->reject(); });
    edit.setText(text);
    QVERIFY(!PickPeriodIntoEdit(&edit));
    QCOMPARE(edit.text(), text);
}

void TestDatePickers::translatedFromALanguageFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("English.txt"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The file is written in code page 1252, the encoding the reader is tested with. It mixes
    // qualified names, bare names and properties such as .Caption and .Pages.
    out.write(
        Cp1252::encode(QStringLiteral("[dlgGetDate]\r\ndlgGetDate=Date\r\ndlgGetDate.laTime=Time\r\n"
                                      "rgLength.Caption=Length\r\n[dlgGetPeriod]\r\ndlgGetPeriod=Period\r\n"
                                      "pcPeriodType.Pages=Interval;Year;Month;Week;Day\r\n"
                                      "laYear=Enter year\r\nbtCancel=Cancel\r\n")));
    out.close();
    // Set before the dialogs below are built, which are then checked without any further call.
    SetLanguage(file);
    QVERIFY(LanguageActive());
    {
        TdlgGetDate date;
        auto& ui = UiOf(date);
        QCOMPARE(date.windowTitle(), QStringLiteral("Date"));
        QCOMPARE(ui.laTime->text(), QStringLiteral("Time"));
        // The file has no entry for this label, so it keeps its Swedish text; a missing entry does
        // no harm.
        QCOMPARE(ui.laWeek->text(), QStringLiteral("Vecka"));
        QCOMPARE(ui.rgLength->title(), QStringLiteral("Length"));
        // The bare btCancel line stands under the [dlgGetPeriod] heading and still reaches this
        // dialog, so a heading does not limit a bare name.
        QCOMPARE(ui.btCancel->text(), QStringLiteral("Cancel"));
        TdlgGetPeriod period;
        // Pages holds the tab captions in tab order, separated by semicolons.
        QCOMPARE(UiOf(period).pcPeriodType->tabText(1), QStringLiteral("Year"));
        QCOMPARE(UiOf(period).pcPeriodType->tabText(4), QStringLiteral("Day"));
        QCOMPARE(UiOf(period).laYear->text(), QStringLiteral("Enter year"));
        QCOMPARE(UiOf(period).btFrom->text(), QStringLiteral("..."));
    }
    // cleanup() does not touch the language, so the test switches it off itself before the next
    // one runs. The dialogs are already gone by then, since their block has ended.
    SetLanguage(QString());
    QVERIFY(!LanguageActive());
}

// Saves one picture for each form of the dialogs, for looking at by eye. It is skipped unless the
// variable names a folder.
void TestDatePickers::renders()
{
    const QByteArray dir = qgetenv("ZZ_SHOTS");
    if (dir.isEmpty())
        QSKIP("set ZZ_SHOTS to render the dialogs");
    const QString base = QString::fromLocal8Bit(dir) + QStringLiteral("/g2-");
    {
        TdlgGetDate d;
        d.setDate(QDate(2024, 5, 10));
        d.show();
        QVERIFY(d.grab().save(base + QStringLiteral("date.png")));
    }
    {
        TdlgGetDate d;
        d.setLengthChoices(QStringLiteral("1d\t30d\t6m\t1y\t10y\t"));
        d.showPage(TdlgGetDate::Page::Time);
        UiOf(d).edClock->setText(QStringLiteral("14:30"));
        // Six months after the fixed today, so the date agrees with the "6m" choice.
        d.setDate(QDate(2027, 6, 16));
        d.show();
        QVERIFY(d.grab().save(base + QStringLiteral("date-time-length.png")));
    }
    {
        TdlgGetDate d;
        d.showPage(TdlgGetDate::Page::Week);
        d.setDate(QDate(2024, 9, 11));
        d.show();
        QVERIFY(d.grab().save(base + QStringLiteral("date-week.png")));
    }
    {
        TdlgGetDate d;
        d.setMonthOnly();
        d.setDate(QDate(2024, 9, 1));
        d.show();
        QVERIFY(d.grab().save(base + QStringLiteral("date-month.png")));
    }
    // In tab order, so that the file name fits the page that index i brings to the front.
    const char* pages[] = { "interval", "year", "month", "week", "day" };
    for (int i = 0; i < 5; ++i) {
        TdlgGetPeriod d;
        // A period that is no whole month or year, a week or a single day, so both interval fields
        // are filled while the pages are pictured one by one.
        d.setTexts(
            PeriodTextsFor(QStringLiteral("2024-05-06"), QStringLiteral("2024-06-12"), Clock::today()));
        UiOf(d).pcPeriodType->setCurrentIndex(i);
        d.show();
        QVERIFY(d.grab().save(base + QStringLiteral("period-%1.png").arg(QLatin1String(pages[i]))));
    }
}

QTEST_MAIN(TestDatePickers)
#include "test_datepickers.moc"
