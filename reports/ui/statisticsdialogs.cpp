/*
 * Lets the user keep named statistics periods and shows the counts of one period as four charts
 * that can be previewed and printed. ShowStatistics runs it in order: the period list gives a
 * name, the statistics dialog loads that period's file, draws it, and stays open until closed. A
 * period is counted from the database only when it is created, edited or updated in the list; the
 * charts are drawn from the saved file. The four tabs share one period record and one array of 28
 * switches, seven a tab, which are written back to the settings when the dialog closes.
 */
#include "reports/ui/statisticsdialogs.h"

#include <QChart>
#include <QChartView>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include "data/rulelists.h"
#include "foundation/datetext.h"
#include "foundation/datetimevalue.h"
#include "foundation/filelists.h"
#include "foundation/localesettings.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/text.h"
#include "foundation/ui/datepickers.h"
#include "printing/cardjob.h"
#include "printing/printeraccess.h"
#include "printing/printvalues.h"
#include "reports/statisticscounts.h"
#include "reports/ui/okcancelrow.h"

namespace {

// The tool bar becomes the parent of the button and so deletes it. The icon comes from the bar's
// own style, so it follows the look of the platform.
QToolButton* barButton(QToolBar* bar, const QString& name, const QString& text, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addWidget(b);
    return b;
}

QString periodsFolder(const ReportUiContext& c) { return StatisticsFolderOf(c.settings); }

// The tabs: their titles, charts, switch suffixes, first key and slots.
struct ChartTab {
    // Title, chart object name and switch suffix of one tab, then the part of each series' count
    // array that it draws: count values starting at firstSlot.
    const char16_t* title;
    const char* chart;
    const char* suffix;
    int firstSlot;
    int count;
};
// The slots follow on each other without gaps: 0-11 months, 12-42 days, 43-49 weekdays, 50-73
// hours. Each firstSlot is the previous firstSlot plus its count, for example 12 + 31 = 43, so
// changing one count moves every later tab.
const ChartTab kTabs[] = { { u"År", "diaMonth", "M", 0, 12 },
                           { u"Månad", "diaDay", "D", 12, 31 },
                           { u"Vecka", "diaWeek", "W", 43, 7 },
                           { u"Dag", "diaTime", "T", 50, 24 } };
// The position here is the switch number k within a tab, and the switch sits at tab * 7 + k in the
// shared array. Positions 4 to 6 must keep the order of kSeriesTitles, since DrawCharts reads
// series s from position 4 + s. The saved settings text uses the same order, so moving a name
// changes what older settings mean.
const char* const kSwitchNames[] = { "btLine", "btBar", "btMarks", "btProc", "btCheckIn", "btBoked", "btCheckOut" };
const char16_t* const kSwitchTips[] = { u"Linjediagram", u"Stapeldiagram", u"Visa värden", u"Som procent",
                                        u"Incheckad", u"Bokad", u"Utcheckad" };
// Titles and colours are parallel arrays indexed by the series number, which is also the first
// index of the period's counts.
const char16_t* const kSeriesTitles[] = { u"Incheckad", u"Bokad", u"Utcheckad" };
const QColor kSeriesColours[] = { QColor(0, 255, 0), QColor(255, 255, 0), QColor(0, 0, 255) };

// Gives the category texts of one tab in the order of its slots, so label i belongs to count i.
// Month and weekday names come from the current locale.
QStringList chartLabels(int tab)
{
    const LocaleSettings locale = LocaleSettings::current();
    QStringList labels;
    switch (tab) {
    case 0:
        for (const QString& m : locale.shortMonthNames)
            labels << m.toUpper();
        break;
    case 2:
        // Runs through indexes 1 to 6 and then 0, because 7 % 7 is 0: the name stored first in the
        // locale's list is shown last in the week.
        for (int d = 1; d <= 7; ++d)
            labels << locale.shortDayNames.value(d % 7).toUpper();
        break;
    default:
        // Days of the month count from 1 and hours from 0, so the month tab reads 1 to 31 and the
        // day tab 0 to 23.
        for (int i = 0; i < kTabs[tab].count; ++i)
            labels << QString::number(tab == 3 ? i : i + 1);
    }
    return labels;
}

} // namespace

// --- the period editor -----------------------------------------------------

TdlgEditPeriod::TdlgEditPeriod(ReportUiContext& context, bool withRules, QWidget* parent)
    : CentredDialog(parent)
    , context_(context)
{
    setObjectName(QStringLiteral("dlgEditPeriod"));
    setWindowTitle(QStringLiteral("Ändra period"));
    auto* grid = new QGridLayout(this);
    // Builds one line of the form and hands the edit back through the reference. A null button
    // pointer means the line has no "..." button, as for the period name.
    const auto row = [&](int r, const QString& label, QLineEdit*& edit, const char* name, QToolButton** button) {
        grid->addWidget(new QLabel(label, this), r, 0);
        edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        grid->addWidget(edit, r, 1);
        if (button) {
            *button = new QToolButton(this);
            (*button)->setText(QStringLiteral("..."));
            grid->addWidget(*button, r, 2);
        }
    };
    QToolButton* fromButton = nullptr;
    QToolButton* toButton = nullptr;
    row(0, QStringLiteral("Periodnamn"), ui_.edPer, "edPer", nullptr);
    row(1, QStringLiteral("From"), ui_.Edit1, "Edit1", &fromButton);
    row(2, QStringLiteral("Tom"), ui_.Edit2, "Edit2", &toButton);
    row(3, QStringLiteral("Vilkor"), ui_.edRules, "edRules", &ui_.btRules);
    ui_.edRules->setReadOnly(true);
    ui_.btRules->setObjectName(QStringLiteral("btRules"));
    // The rule editor is the desk's; without it the rules stay as they are.
    ui_.btRules->setEnabled(withRules && context_.editRules);
    QHBoxLayout* buttons = OkCancelButtons(this, &ui_.btOK, &ui_.btCancel);
    grid->addLayout(buttons, 4, 0, 1, 3);
    grid->setColumnMinimumWidth(1, 240);
    // Only emptiness is followed while typing; the form of the dates and the name is checked when
    // OK is pressed.
    for (QLineEdit* e : { ui_.edPer, ui_.Edit1, ui_.Edit2 })
        connect(e, &QLineEdit::textChanged, this, &TdlgEditPeriod::updateOk);
    for (auto [button, edit] : { std::pair { fromButton, ui_.Edit1 }, std::pair { toButton, ui_.Edit2 } }) {
        // A structured binding cannot be captured by a lambda in C++17, so the pointer is copied
        // to a plain variable first.
        QLineEdit* target = edit;
        connect(button, &QToolButton::clicked, this, [target] {
            // The picked date is a day number counted from 1899-12-30, so 45000 becomes
            // 2023-03-15. A value of zero or less means no date was chosen and the field keeps its
            // text.
            if (PickDate(NormalizeDateSeparators(target->text())))
                target->setText(PickedDate() > 0 ? QDate(1899, 12, 30).addDays(qint64(PickedDate())).toString(
                                    QStringLiteral("yyyy-MM-dd"))
                                                  : target->text());
        });
    }
    connect(ui_.btRules, &QToolButton::clicked, this, [this] {
        // The rule editor works on a copy, so the dialog's rules stay unchanged when it returns
        // false.
        QString edited = rules;
        if (context_.editRules(edited, context_.state.fieldCaptions)) {
            rules = edited;
            showRules();
        }
    });
    // Each failed check returns before accept(), which keeps the dialog open with everything the
    // user typed. A date must both match yyyy-MM-dd and exist: 2024-02-30 is refused. The name is
    // checked as a file name because the period is stored in a file named after it.
    connect(ui_.btOK, &QPushButton::clicked, this, [this] {
        for (QLineEdit* e : { ui_.Edit1, ui_.Edit2 }) {
            if (!QDate::fromString(e->text().trimmed(), QStringLiteral("yyyy-MM-dd")).isValid()) {
                MsgBox(QStringLiteral("\"%1\" är inget datum (åååå-mm-dd).").arg(e->text()), MB_OK | MB_ICONWARNING);
                e->setFocus();
                return;
            }
        }
        if (const QString why = PlainFileNameError(ui_.edPer->text().trimmed()); !why.isEmpty()) {
            MsgBox(why, MB_OK | MB_ICONWARNING);
            return;
        }
        accept();
    });
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Nothing has been typed yet, so no textChanged has fired; this call gives OK its disabled
    // start.
    updateOk();
}

// Fills the form and is to be called before the dialog is shown. An empty start date marks a new
// period and changes the title. The rules arrive with '|' between their parts and are held with
// TAB while the dialog is open; EditPeriodDialog turns them back on the way out.
void TdlgEditPeriod::setPeriod(const QString& name, const QString& from, const QString& to, const QString& r)
{
    ui_.edPer->setText(name);
    ui_.Edit1->setText(from);
    ui_.Edit2->setText(to);
    if (from.isEmpty())
        setWindowTitle(QStringLiteral("Ny period"));
    rules = r;
    rules.replace(QLatin1Char('|'), QLatin1Char('\t'));
    showRules();
}

// The field is read-only text made from the rules; the rules member is what counts and must be set
// before this call.
void TdlgEditPeriod::showRules()
{
    ui_.edRules->setText(RulesToText(rules, context_.state.fieldCaptions));
}

void TdlgEditPeriod::updateOk()
{
    ui_.btOK->setEnabled(!ui_.edPer->text().trimmed().isEmpty() && !ui_.Edit1->text().trimmed().isEmpty()
        && !ui_.Edit2->text().trimmed().isEmpty());
}

// Gives name, start and end with TAB between them. The fields are trimmed here just as they were
// in the checks, so what was approved is what is returned.
QString TdlgEditPeriod::period() const
{
    return ui_.edPer->text().trimmed() + QLatin1Char('\t') + ui_.Edit1->text().trimmed() + QLatin1Char('\t')
        + ui_.Edit2->text().trimmed();
}

// Returns the edited period as one TAB-separated text, or an empty string when cancelled. An
// accepted result cannot be mistaken for that, since it contains at least two TABs. With withRules
// a fourth part follows.
QString EditPeriodDialog(ReportUiContext& context, const QString& name, const QString& from, const QString& to,
                         bool withRules, const QString& rules, QWidget* parent)
{
    TdlgEditPeriod dialog(context, withRules, parent);
    dialog.setPeriod(name, from, to, rules);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    QString out = dialog.period();
    if (withRules) {
        // Rules hold TABs of their own, which would split into extra parts in the caller. Swapping
        // them for '|' keeps the whole rule text in part 3: "a TAB b" goes out as "a|b".
        QString r = dialog.rules;
        out += QLatin1Char('\t') + r.replace(QLatin1Char('\t'), QLatin1Char('|'));
    }
    return out;
}

// --- the period list -------------------------------------------------------

TdlgPeriod::TdlgPeriod(ReportUiContext& context, const QString& folder, QWidget* parent)
    : CentredDialog(parent)
    , context_(context)
    , folder_(folder)
{
    setObjectName(QStringLiteral("dlgPeriod"));
    setWindowTitle(QStringLiteral("Period"));
    resize(560, 360);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    ui_.btShow = barButton(bar, QStringLiteral("btShow"), QStringLiteral("Visa"), QStyle::SP_DialogOkButton);
    ui_.btNew = barButton(bar, QStringLiteral("btNew"), QStringLiteral("Ny"), QStyle::SP_FileIcon);
    ui_.btEdit = barButton(bar, QStringLiteral("btEdit"), QStringLiteral("Ändra"), QStyle::SP_FileDialogDetailedView);
    ui_.btDelete = barButton(bar, QStringLiteral("btDelete"), QStringLiteral("Ta bort"), QStyle::SP_TrashIcon);
    ui_.btUpdate = barButton(bar, QStringLiteral("btUpdate"), QStringLiteral("Uppdatera"), QStyle::SP_BrowserReload);
    ui_.lvPeriod = new QTreeWidget(this);
    ui_.lvPeriod->setObjectName(QStringLiteral("lvPeriod"));
    ui_.lvPeriod->setHeaderLabels(
        { QStringLiteral("Periodnamn"), QStringLiteral("From"), QStringLiteral("Tom"), QStringLiteral("Villkor") });
    ui_.lvPeriod->setRootIsDecorated(false);
    ui_.btClose = new QPushButton(QStringLiteral("Stäng"), this);
    ui_.btClose->setObjectName(QStringLiteral("btClose"));
    layout->addWidget(bar);
    layout->addWidget(ui_.lvPeriod, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ui_.btClose);
    layout->addLayout(bottom);
    // This button is not among those updateButtons disables, so it checks for a selection itself.
    // A double click has already hit a row and can accept at once.
    connect(ui_.btShow, &QToolButton::clicked, this, [this] {
        if (!selectedName().isEmpty())
            accept();
    });
    connect(ui_.lvPeriod, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(ui_.btNew, &QToolButton::clicked, this, &TdlgPeriod::newPeriod);
    connect(ui_.btEdit, &QToolButton::clicked, this, &TdlgPeriod::editPeriod);
    connect(ui_.btDelete, &QToolButton::clicked, this, &TdlgPeriod::deletePeriod);
    connect(ui_.btUpdate, &QToolButton::clicked, this, &TdlgPeriod::updatePeriod);
    connect(ui_.btClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_.lvPeriod, &QTreeWidget::itemSelectionChanged, this, &TdlgPeriod::updateButtons);
}

// Rebuilds the list from the .per files in the folder and selects the period named by select,
// ignoring case. When no name matches, nothing is selected here.
void TdlgPeriod::fill(const QString& select)
{
    ui_.lvPeriod->clear();
    QStringList files;
    ListFileNamesTo(folder_, QStringLiteral("*.per"), files);
    for (const QString& f : files) {
        const QString name = StatisticsPeriodName(f);
        StatisticsPeriod period;
        ReadStatisticsPeriod(QDir(folder_).filePath(QFileInfo(f).fileName()), period);
        auto* item = new QTreeWidgetItem(
            ui_.lvPeriod, { name, period.from, period.to, RulesToText(period.rules, context_.state.fieldCaptions) });
        // The fourth column shows the rules as readable text, so the raw rules are kept on the
        // item for editPeriod and updatePeriod to use.
        item->setData(0, Qt::UserRole, period.rules);
        if (name.compare(select, Qt::CaseInsensitive) == 0) {
            ui_.lvPeriod->setCurrentItem(item);
            ui_.lvPeriod->scrollToItem(item);
        }
    }
    // Called directly because the buttons must be right even when the refill raised no selection
    // signal, as with an empty folder.
    updateButtons();
}

// A tree can have a current item that is not selected, so both are required. An empty result means
// no choice, and the other methods rely on that to guard their use of currentItem().
QString TdlgPeriod::selectedName() const
{
    const QTreeWidgetItem* item = ui_.lvPeriod->currentItem();
    return item && item->isSelected() ? item->text(0) : QString();
}

void TdlgPeriod::updateButtons()
{
    const bool selected = !selectedName().isEmpty();
    ui_.btEdit->setEnabled(selected);
    ui_.btDelete->setEnabled(selected);
    ui_.btUpdate->setEnabled(selected);
}

// Counts a period in the database and writes its file; new, edit and update all end here. The
// replacing argument is the name the period had before, empty for a new one. False means the user
// declined or an error has been shown, and the caller then leaves the list as it is.
bool TdlgPeriod::computeAndSave(const QString& name, const QString& from, const QString& to, const QString& rules,
                                const QString& replacing)
{
    const QString path = StatisticsPeriodPath(folder_, name);
    // Asks only when the name would overwrite a different period. Editing or updating under the
    // same name passes silently, and so does a change of case alone; a new period has an empty
    // replacing and therefore asks whenever the file exists.
    if (name.compare(replacing, Qt::CaseInsensitive) != 0 && QFileInfo::exists(path)
        && MsgBox(QStringLiteral("Det finns redan en period med namnet %1. Vill du ersätta den?").arg(name),
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    StatisticsRequest request;
    request.from = from;
    request.to = to;
    request.rules = rules;
    request.userRules = context_.state.userRuleCondition;
    // A valid date in the run context takes the place of the clock, so a run can be counted as of
    // a fixed day.
    request.today = context_.run.today.isValid() ? context_.run.today : Clock::currentDateTime().date();
    StatisticsPeriod period;
    QString error;
    // The count is made in memory first, so a failure here leaves the existing file untouched, as
    // the message says. With a closed database the count is not tried and error stays empty, which
    // is why the message has a text of its own for that case.
    if (!context_.state.db.isOpen() || !CountStatisticsPeriod(context_.state.db, request, period, &error)) {
        MsgBox(QStringLiteral("Perioden kunde inte räknas fram; filen är oförändrad.\r\n\r\n")
                   + (error.isEmpty() ? QStringLiteral("Databasen är inte ansluten.") : error),
               MB_OK | MB_ICONERROR);
        return false;
    }
    if (!WriteStatisticsPeriod(path, period, &error)) {
        MsgBox(error, MB_OK | MB_ICONERROR);
        return false;
    }
    // A renamed period: the new file is whole before the old one goes.
    if (!replacing.isEmpty() && replacing.compare(name, Qt::CaseInsensitive) != 0)
        QFile::remove(StatisticsPeriodPath(folder_, replacing));
    return true;
}

// Proposes a number one above the rows in the list: three periods give "Period 4". After a
// deletion that name may be in use, and then computeAndSave asks before replacing it.
void TdlgPeriod::newPeriod()
{
    const QString proposed = QStringLiteral("Period %1").arg(ui_.lvPeriod->topLevelItemCount() + 1);
    const QString text = EditPeriodDialog(context_, proposed, QString(), QString(), true, QString(), this);
    if (text.isEmpty())
        return;
    const QStringList parts = text.split(QLatin1Char('\t'));
    if (computeAndSave(parts.value(0), parts.value(1), parts.value(2), parts.value(3), QString()))
        fill(parts.value(0));
}

void TdlgPeriod::editPeriod()
{
    // The item may be null here, but it is not touched until selectedName() has shown that a
    // selected row exists.
    const QTreeWidgetItem* item = ui_.lvPeriod->currentItem();
    if (selectedName().isEmpty())
        return;
    // The old name is kept so that computeAndSave can tell a rename from a plain change and remove
    // the old file after a rename.
    const QString old = item->text(0);
    const QString text = EditPeriodDialog(context_, old, item->text(1), item->text(2), true,
                                          item->data(0, Qt::UserRole).toString(), this);
    if (text.isEmpty())
        return;
    const QStringList parts = text.split(QLatin1Char('\t'));
    if (computeAndSave(parts.value(0), parts.value(1), parts.value(2), parts.value(3), old))
        fill(parts.value(0));
}

void TdlgPeriod::deletePeriod()
{
    const QString name = selectedName();
    if (name.isEmpty()
        || MsgBox(QStringLiteral("Är du säker på att du vill ta bort denna period?"), MB_OKCANCEL | MB_ICONQUESTION)
            != IDOK)
        return;
    QFile::remove(StatisticsPeriodPath(folder_, name));
    // The row is read before the item is deleted, because the position is lost afterwards. The
    // selection then goes to the row that moved up, or to the new last row: deleting row 4 of rows
    // 0-4 selects row 3. With an empty list the index becomes -1, topLevelItem gives null and
    // nothing is selected.
    const int row = ui_.lvPeriod->indexOfTopLevelItem(ui_.lvPeriod->currentItem());
    delete ui_.lvPeriod->currentItem();
    if (QTreeWidgetItem* next = ui_.lvPeriod->topLevelItem(qMin(row, ui_.lvPeriod->topLevelItemCount() - 1)))
        ui_.lvPeriod->setCurrentItem(next);
    updateButtons();
}

// Counts the period again with the dates and rules it already has. Passing the name as its own
// predecessor avoids both the overwrite question and the removal of the file.
void TdlgPeriod::updatePeriod()
{
    const QTreeWidgetItem* item = ui_.lvPeriod->currentItem();
    if (selectedName().isEmpty())
        return;
    const QString name = item->text(0);
    if (computeAndSave(name, item->text(1), item->text(2), item->data(0, Qt::UserRole).toString(), name))
        fill(name);
}

// Lets the user manage periods and returns the chosen name, empty when closed without a choice.
// Changes made in the list are already on disk by then, so closing does not undo them.
QString PeriodListDialog(ReportUiContext& context, const QString& folder, const QString& current, QWidget* parent)
{
    TdlgPeriod dialog(context, folder, parent);
    dialog.fill(current);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedName();
}

// --- the switches ----------------------------------------------------------

ChartSwitches ChartSwitches::defaults()
{
    ChartSwitches s;
    for (int tab = 0; tab < 4; ++tab) {
        s.on[tab * 7 + 1] = true; // bars
        s.on[tab * 7 + 2] = true; // values
        s.on[tab * 7 + 4] = true; // checked in
    }
    return s;
}

// Gives an empty text when the switches equal the defaults, otherwise 28 flags, each "1" or
// nothing followed by a TAB. One tab with the default choice would read as TAB, 1 TAB, 1 TAB, TAB,
// 1 TAB, TAB, TAB.
QString ChartSwitches::stored() const
{
    const ChartSwitches d = defaults();
    bool isDefault = true;
    for (int i = 0; i < 28; ++i) {
        // The line switch is skipped because it is the opposite of the bar switch beside it in the
        // dialog, so comparing the bar switch settles both.
        if (i % 7 != 0 && on[i] != d.on[i])
            isDefault = false;
    }
    if (isDefault)
        return QString();
    QString out;
    for (bool b : on)
        out += (b ? QStringLiteral("1") : QString()) + QLatin1Char('\t');
    return out;
}

// Reads the text that stored() writes. A text of only TABs also counts as empty and gives the
// defaults; the dialog does not produce one, since each tab has line or bar on.
ChartSwitches ChartSwitches::fromStored(const QString& text)
{
    if (text.trimmed().isEmpty())
        return defaults();
    ChartSwitches s;
    const QStringList flags = text.split(QLatin1Char('\t'));
    // value() gives an empty string past the end, so a text with fewer flags leaves the rest off,
    // and the extra part after the last TAB is ignored.
    for (int i = 0; i < 28; ++i)
        s.on[i] = flags.value(i) == QLatin1String("1");
    for (int tab = 0; tab < 4; ++tab) {
        if (!s.on[tab * 7] && !s.on[tab * 7 + 1])
            s.on[tab * 7 + 1] = true; // one of line and bar is always chosen
    }
    return s;
}

// --- the statistics dialog -------------------------------------------------

TdlgStatistik::TdlgStatistik(ReportUiContext& context, QWidget* parent)
    : CentredDialog(parent)
    , context_(context)
    , pictures_(std::make_unique<QTemporaryDir>())
{
    setObjectName(QStringLiteral("dlgStatistik"));
    setWindowTitle(QStringLiteral("Statistik"));
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    ui_.btPeriod = barButton(bar, QStringLiteral("btPeriod"), QStringLiteral("Period"), QStyle::SP_FileDialogStart);
    ui_.pmPeriod = new QMenu(this);
    ui_.pmPeriod->setObjectName(QStringLiteral("pmPeriod"));
    ui_.btPeriod->setMenu(ui_.pmPeriod);
    ui_.btPeriod->setPopupMode(QToolButton::MenuButtonPopup);
    ui_.btPrint = barButton(bar, QStringLiteral("btPrint"), QStringLiteral("Skriv ut"), QStyle::SP_DialogSaveButton);
    auto* pmPrint = new QMenu(this);
    pmPrint->setObjectName(QStringLiteral("pmPrint"));
    ui_.btPrint->setMenu(pmPrint);
    ui_.btPrint->setPopupMode(QToolButton::MenuButtonPopup);
    ui_.btPreview = barButton(bar, QStringLiteral("btPreview"), QStringLiteral("Granska"), QStyle::SP_FileDialogContentsView);
    auto* pmPreview = new QMenu(this);
    pmPreview->setObjectName(QStringLiteral("pmPreview"));
    ui_.btPreview->setMenu(pmPreview);
    ui_.btPreview->setPopupMode(QToolButton::MenuButtonPopup);
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" Skrivare "), bar));
    ui_.cbPrinters = new QComboBox(bar);
    ui_.cbPrinters->setObjectName(QStringLiteral("cbPrinters"));
    bar->addWidget(ui_.cbPrinters);
    bar->addWidget(new QLabel(QStringLiteral(" Layout "), bar));
    ui_.cbLayout = new QComboBox(bar);
    ui_.cbLayout->setObjectName(QStringLiteral("cbLayout"));
    bar->addWidget(ui_.cbLayout);
    layout->addWidget(bar);

    ui_.pcDiagram = new QTabWidget(this);
    ui_.pcDiagram->setObjectName(QStringLiteral("pcDiagram"));
    for (int tab = 0; tab < 4; ++tab) {
        auto* page = new QWidget(ui_.pcDiagram);
        auto* pageLayout = new QVBoxLayout(page);
        auto* tools = new QToolBar(page);
        for (int k = 0; k < 7; ++k) {
            auto* b = new QToolButton(tools);
            b->setObjectName(QLatin1String(kSwitchNames[k]) + QLatin1String(kTabs[tab].suffix));
            b->setToolTip(QString::fromUtf16(kSwitchTips[k]));
            b->setText(QString::fromUtf16(kSwitchTips[k]));
            b->setCheckable(true);
            tools->addWidget(b);
            switches[tab * 7 + k] = b;
            // A checkable button toggles itself when clicked, so clicking the chosen line or bar
            // button would turn it off. Setting k on and 1 - k off restores the rule that exactly
            // one of the two is chosen. The redraw is limited to this tab; the number is tab + 1
            // because 0 means all tabs.
            connect(b, &QToolButton::clicked, this, [this, tab, k](bool checked) {
                // The line and bar buttons of a tab form a group.
                if (k < 2) {
                    switches[tab * 7 + k]->setChecked(true);
                    switches[tab * 7 + (1 - k)]->setChecked(false);
                } else {
                    switches[tab * 7 + k]->setChecked(checked);
                }
                DrawCharts(tab + 1);
            });
        }
        auto* view = new QChartView(page);
        view->setObjectName(QLatin1String(kTabs[tab].chart));
        view->setRenderHint(QPainter::Antialiasing);
        view->chart()->legend()->setAlignment(Qt::AlignRight);
        charts[tab] = view;
        pageLayout->addWidget(tools);
        pageLayout->addWidget(view, 1);
        ui_.pcDiagram->addTab(page, QString::fromUtf16(kTabs[tab].title));
    }
    layout->addWidget(ui_.pcDiagram, 1);
    ui_.btClose = new QPushButton(QStringLiteral("Stäng"), this);
    ui_.btClose->setObjectName(QStringLiteral("btClose"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ui_.btClose);
    layout->addLayout(bottom);
    connect(ui_.btClose, &QPushButton::clicked, this, &QDialog::accept);

    // Mode 1 is preview and mode 2 is print. A failure without a text is passed over in silence,
    // so printCharts has to fill in error when the user should know why.
    const auto print = [this](int mode, bool all) {
        QString error;
        if (!printCharts(mode, all, &error) && !error.isEmpty())
            MsgBox(error, MB_OK | MB_ICONERROR);
    };
    connect(ui_.btPrint, &QToolButton::clicked, this, [print] { print(2, false); });
    connect(pmPrint->addAction(QStringLiteral("Skriv ut diagram")), &QAction::triggered, this, [print] { print(2, false); });
    connect(pmPrint->addAction(QStringLiteral("Skriv ut alla diagram")), &QAction::triggered, this, [print] { print(2, true); });
    connect(ui_.btPreview, &QToolButton::clicked, this, [print] { print(1, false); });
    connect(pmPreview->addAction(QStringLiteral("Granska diagram")), &QAction::triggered, this, [print] { print(1, false); });
    connect(pmPreview->addAction(QStringLiteral("Granska alla diagram")), &QAction::triggered, this, [print] { print(1, true); });
    connect(ui_.btPeriod, &QToolButton::clicked, this, [this] {
        const QString name = PeriodListDialog(context_, periodsFolder(context_), name_, this);
        if (!name.isEmpty())
            choosePeriod(name);
    });

    for (const QString& p : GetPrinterNames())
        ui_.cbPrinters->addItem(p);
    // Prefers the saved printer, then the current one. If neither is in the list findText gives -1
    // and the box stays empty, in which case printCharts does not switch printer.
    const int printer = ui_.cbPrinters->findText(context_.settings.statisticsPrinter, Qt::MatchFixedString);
    ui_.cbPrinters->setCurrentIndex(printer >= 0 ? printer : ui_.cbPrinters->findText(CurrentPrinterName(), Qt::MatchFixedString));
    QStringList layouts;
    ListFileNamesTo(periodsFolder(context_), QStringLiteral("*.vmb"), layouts);
    for (const QString& l : layouts)
        ui_.cbLayout->addItem(QFileInfo(l).fileName());
    const int chosen = ui_.cbLayout->findText(context_.settings.statisticsLayout, Qt::MatchFixedString);
    ui_.cbLayout->setCurrentIndex(chosen >= 0 ? chosen : 0);
    // Done before a period is loaded, so the first drawing by loadPeriod already uses the saved
    // switches.
    applySwitches(ChartSwitches::fromStored(context_.settings.statisticsSwitches));
    buildPeriodMenu();
}

// Makes loadPeriod and DrawCharts return at once if they are reached while the dialog is being
// taken down.
TdlgStatistik::~TdlgStatistik() { closing_ = true; }

// setChecked does not raise clicked, the signal the switches are connected to, so this changes the
// buttons without drawing. A caller that wants new charts must call DrawCharts itself.
void TdlgStatistik::applySwitches(const ChartSwitches& s)
{
    for (int i = 0; i < 28; ++i)
        switches[i]->setChecked(s.on[i]);
}

ChartSwitches TdlgStatistik::currentSwitches() const
{
    ChartSwitches s;
    for (int i = 0; i < 28; ++i)
        s.on[i] = switches[i]->isChecked();
    return s;
}

// Makes the menu anew from the files in the folder and ticks the period that is shown. It has to
// run after each change of period or folder content, or the tick and the names would be out of
// date.
void TdlgStatistik::buildPeriodMenu()
{
    ui_.pmPeriod->clear();
    connect(ui_.pmPeriod->addAction(QStringLiteral("Hantera perioder")), &QAction::triggered, this, [this] {
        const QString name = PeriodListDialog(context_, periodsFolder(context_), name_, this);
        if (!name.isEmpty())
            choosePeriod(name);
        // Repeated even when no period was chosen, because periods may have been added, renamed or
        // deleted in the list.
        buildPeriodMenu();
    });
    ui_.pmPeriod->addSeparator();
    QStringList files;
    ListFileNamesTo(periodsFolder(context_), QStringLiteral("*.per"), files);
    for (const QString& f : files) {
        const QString name = StatisticsPeriodName(f);
        QAction* a = ui_.pmPeriod->addAction(name);
        a->setCheckable(true);
        a->setChecked(name.compare(name_, Qt::CaseInsensitive) == 0);
        connect(a, &QAction::triggered, this, [this, name] { choosePeriod(name); });
    }
}

// Switches to another period from inside the dialog. The name is remembered in the settings only
// after it has loaded, so a file that fails to open does not become the next start choice.
void TdlgStatistik::choosePeriod(const QString& name)
{
    if (!loadPeriod(name)) {
        MsgBox(QStringLiteral("Kan inte öppna ") + name, MB_OK | MB_ICONINFORMATION);
        return;
    }
    context_.settings.lastStatistics = name;
    buildPeriodMenu();
}

// Reads a period file and shows it; must succeed once before charts can be drawn or printed. It
// shows no message itself, so each caller reports a false result.
bool TdlgStatistik::loadPeriod(const QString& name)
{
    if (closing_)
        return false;
    const QString path = StatisticsPeriodPath(periodsFolder(context_), name);
    if (!PlainFileNameError(name).isEmpty() || !QFileInfo::exists(path) || !ReadStatisticsPeriod(path, period_))
        return false;
    // Name and flag are set after the read has succeeded and before the drawing, since DrawCharts
    // does nothing while loaded_ is false.
    name_ = name;
    loaded_ = true;
    // The three-argument arg() fills all places in one pass, so a period name that contains "%2"
    // is shown as written.
    setWindowTitle(QStringLiteral("Statistik - %1 ( %2 till %3 )").arg(name, period_.from, period_.to));
    DrawCharts(0);
    return true;
}

// Redraws one tab from the loaded period and the state of its switches; which is 0 for all tabs or
// the tab number plus 1. Nothing is read from disk or database, so it is cheap enough to run on
// each switch click.
void TdlgStatistik::DrawCharts(int which)
{
    if (closing_ || !loaded_)
        return;
    for (int tab = 0; tab < 4; ++tab) {
        if (which != 0 && which != tab + 1)
            continue;
        QChart* chart = charts[tab]->chart();
        // Series and axes are built from nothing each time, so the old ones must go first or they
        // would pile up in the chart.
        chart->removeAllSeries();
        for (QAbstractAxis* axis : chart->axes())
            chart->removeAxis(axis);
        const bool bars = switches[tab * 7 + 1]->isChecked();
        const bool values = switches[tab * 7 + 2]->isChecked();
        const bool percent = switches[tab * 7 + 3]->isChecked();
        const QStringList labels = chartLabels(tab);
        auto* x = new QBarCategoryAxis(chart);
        x->append(labels);
        if (labels.size() > 12) {
            QFont small = x->labelsFont();
            small.setPointSize(7);
            x->setLabelsFont(small); // the 31 days and 24 hours fit under their bars
            x->setTruncateLabels(false); // "10" and on would otherwise be cut to "…" at the narrow widths
        }
        auto* y = new QValueAxis(chart);
        // The format is printf style, where %% stands for one percent sign: 50 is shown as "50 %".
        y->setLabelFormat(percent ? QStringLiteral("%.0f %%") : QStringLiteral("%.0f"));
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        // All bar sets share one series so that they stand side by side within a category. Lines
        // need a series each.
        auto* barSeries = bars ? new QBarSeries(chart) : nullptr;
        double top = 0;
        for (int s = 0; s < 3; ++s) {
            if (!switches[tab * 7 + 4 + s]->isChecked())
                continue;
            // Points at the first count of this tab within the series, so index i matches label i.
            // For the week tab counts[0] is slot 43 and counts[6] slot 49.
            const qint64* counts = period_.counts[s] + kTabs[tab].firstSlot;
            qint64 total = 0;
            for (int i = 0; i < kTabs[tab].count; ++i)
                total += counts[i];
            const QString title = QStringLiteral("%1 (%2)").arg(QString::fromUtf16(kSeriesTitles[s])).arg(total);
            QList<double> points;
            for (int i = 0; i < kTabs[tab].count; ++i) {
                // The percentage is of the series' own total within this tab, so each series adds
                // up to 100 by itself. With counts 1 and 2 the points are 33.33 and 66.67. A
                // series without any counts gives 0 instead of a division by zero.
                const double v = percent ? (total > 0 ? 100.0 * double(counts[i]) / double(total) : 0.0) : double(counts[i]);
                points << v;
                top = qMax(top, v);
            }
            const QString format = percent ? QStringLiteral("@value %") : QStringLiteral("@value");
            if (bars) {
                auto* set = new QBarSet(title, barSeries);
                set->setColor(kSeriesColours[s]);
                set->setBorderColor(kSeriesColours[s].darker());
                // Percentages are rounded to one decimal for the labels: 33.333 becomes 333 and
                // then 33.3. Plain counts are left alone.
                for (double v : points)
                    set->append(percent ? qRound(v * 10) / 10.0 : v);
                barSeries->append(set);
            } else {
                auto* line = new QLineSeries(chart);
                line->setName(title);
                line->setColor(kSeriesColours[s]);
                // On a category axis the category i has its centre at x = i, so the points line up
                // with the labels.
                for (int i = 0; i < points.size(); ++i)
                    line->append(i, percent ? qRound(points.at(i) * 10) / 10.0 : points.at(i));
                line->setPointLabelsVisible(values);
                line->setPointLabelsFormat(percent ? QStringLiteral("@yPoint %") : QStringLiteral("@yPoint"));
                line->setPointLabelsFont(QFont(QStringLiteral("Arial"), 8));
                line->setPointsVisible(true);
                // A series must belong to the chart before an axis can be attached to it, hence
                // the order here and for the bars below.
                chart->addSeries(line);
                line->attachAxis(x);
                line->attachAxis(y);
            }
            if (bars)
                barSeries->setLabelsFormat(format);
        }
        if (barSeries) {
            // With all three series switched off the bar series has no sets and was not given to
            // the chart, so it is deleted here.
            if (barSeries->count() > 0) {
                chart->addSeries(barSeries);
                barSeries->attachAxis(x);
                barSeries->attachAxis(y);
                barSeries->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
                barSeries->setLabelsVisible(values);
                for (QBarSet* set : barSeries->barSets()) {
                    set->setLabelColor(Qt::black);
                    set->setLabelFont(QFont(QStringLiteral("Arial"), 8));
                }
            } else {
                delete barSeries;
            }
        }
        // Leaves 15 percent above the highest point for the value labels: a top of 40 gives an
        // axis to 46. When all points are 0 the axis runs to 1, as a range of 0 to 0 has no
        // height.
        y->setRange(0, top > 0 ? top * 1.15 : 1);
        chart->legend()->setVisible(!chart->series().isEmpty());
    }
}

// Saves the charts as pictures, puts their paths in a card record together with the period's name
// and dates, and prints that card through a layout file. With all the four charts go on one
// layout, otherwise just the chart of the open tab. Returns false with a reason in error, which
// may be null.
bool TdlgStatistik::printCharts(int mode, bool all, QString* error)
{
    if (!loaded_) {
        if (error)
            *error = QStringLiteral("Ingen period är vald.");
        return false;
    }
    if (!pictures_ || !pictures_->isValid()) {
        if (error)
            *error = QStringLiteral("Det finns ingen tillfällig mapp för diagrammen.");
        return false;
    }
    const QDir folder(periodsFolder(context_));
    const QString layout = folder.filePath(all ? QStringLiteral("Statistik.vmb") : QStringLiteral("Statistik Ett Diagram.vmb"));
    if (!QFileInfo::exists(layout)) {
        if (error)
            *error = QStringLiteral("Layout %1 saknas.").arg(QDir::toNativeSeparators(layout));
        return false;
    }
    CardPrintJob card;
    QStringList& values = card.record.values;
    SetPrintValueIn(values, QStringLiteral("From"), period_.from);
    SetPrintValueIn(values, QStringLiteral("Tom"), period_.to);
    SetPrintValueIn(values, QStringLiteral("Periodnamn"), name_);
    // Saves a picture of one chart on a white background and then gives the chart its own
    // background back. A failed save gives an empty path. The files lie in the dialog's temporary
    // folder, so they last through the job and are overwritten by the next one.
    const auto save = [this](int tab, const QString& file) {
        QChartView* view = charts[tab];
        const QBrush background = view->chart()->backgroundBrush();
        view->chart()->setBackgroundBrush(Qt::white);
        const QString path = QDir(pictures_->path()).filePath(file);
        const bool ok = view->grab().save(path, "PNG");
        view->chart()->setBackgroundBrush(background);
        return ok ? path : QString();
    };
    // Names of the picture values in the layout, in the same order as kTabs.
    static const char16_t* const names[] = { u"Diagram År", u"Diagram Månad", u"Diagram Vecka", u"Diagram Dag" };
    if (all) {
        for (int tab = 0; tab < 4; ++tab)
            SetPrintValueIn(values, QString::fromUtf16(names[tab]), save(tab, QLatin1String(kTabs[tab].chart) + QStringLiteral(".png")));
    } else {
        SetPrintValueIn(values, QStringLiteral("Diagram"), save(ui_.pcDiagram->currentIndex(), QStringLiteral("diaGram.png")));
    }
    // A preview leaves the printer alone. For printing it is switched only when one is chosen and
    // it differs from the current printer, ignoring case.
    if (mode == 2 && !ui_.cbPrinters->currentText().isEmpty()
        && ui_.cbPrinters->currentText().compare(CurrentPrinterName(), Qt::CaseInsensitive) != 0)
        SelectPrinterByName(ui_.cbPrinters->currentText());
    card.previewMayPrint = mode == 1;
    QString why;
    if (!PrintCardJob(card, layout, mode, 0, 100, 0, 0, false, &why)) {
        if (error)
            *error = why;
        return false;
    }
    // When the user chooses to print from the preview, the whole job is made again in mode 2. It
    // cannot repeat further, because this test requires mode 1.
    if (mode == 1 && card.previewPrintChosen)
        return printCharts(2, all, error);
    return true;
}

// Entry to the statistics: choose a period, then show it. False with error untouched means the
// list was closed without a choice; false with a text means the chosen period could not be loaded.
bool ShowStatistics(ReportUiContext& context, QString* error, QWidget* parent)
{
    const QString folder = StatisticsFolderOf(context.settings);
    // The folder is created before the list opens, so that a first period can be saved in it.
    QDir().mkpath(folder);
    const QString name = PeriodListDialog(context, folder, context.settings.lastStatistics, parent);
    if (name.isEmpty())
        return false;
    TdlgStatistik dialog(context, parent);
    if (!dialog.loadPeriod(name)) {
        if (error)
            *error = QStringLiteral("Kan inte öppna ") + name;
        return false;
    }
    context.settings.lastStatistics = name;
    dialog.exec();
    // The switches are read from the buttons, so this must happen while the dialog still exists.
    // Later choices of period are already in the settings through choosePeriod.
    context.settings.statisticsSwitches = dialog.currentSwitches().stored();
    return true;
}
