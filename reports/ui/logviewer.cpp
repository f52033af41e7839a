/*
 * Shows the rows of the log or the work log in a grid, with the fields of the current row on tabs
 * below. The filter widgets lead to RefreshLogQuery, which turns their state into a statement and
 * reopens the query when that statement is a new one. A click in the grid moves the query's
 * current row, and the query's own signal then makes ShowLogRowDetails fill the tabs and the field
 * table. showViewer prepares widths and type choices before the first refresh, and saves the
 * window size when the dialog has closed.
 */
#include "reports/ui/logviewer.h"

#include "data/dbmodule.h"
#include "data/dialect.h"
#include "data/gridcolumns.h"
#include "data/rowrecords.h"
#include "data/sqltoolbox.h"
#include "foundation/inifile.h"
#include "foundation/records.h"
#include "foundation/ui/datepickers.h"
#include "foundation/ui/translateform.h"
#include "reports/ui/gridview.h"

#include "notify/ui/dialogparts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using DialogParts::named;

// The width list less entries that are no "name=width": a listed column
// without a number gets 50 pixels.
QString widthsWithDefaults(const QString& list)
{
    QStringList out;
    // Tabs are accepted as separators beside semicolons. "A=120;B;C=x" comes out as
    // "A=120;B=50;C=50".
    for (QString entry : QString(list).replace(QLatin1Char('\t'), QLatin1Char(';')).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        bool number = false;
        if (eq > 0)
            entry.mid(eq + 1).trimmed().toInt(&number);
        out << (number ? entry : (eq > 0 ? entry.left(eq) : entry) + QStringLiteral("=50"));
    }
    return out.join(QLatin1Char(';'));
}

} // namespace

// The kind decides the object names, the title and whether there is a refresh button. No query is
// run here; the caller does that with RefreshLogQuery.
TdlgLog::TdlgLog(ViewerKind kind, QWidget* parent)
    : QDialog(parent)
    , kind_(kind)
{
    const bool log = kind == ViewerKind::Log;
    setObjectName(log ? QStringLiteral("dlgLog") : QStringLiteral("dlgWork"));
    setWindowTitle(log ? QStringLiteral("Log") : QStringLiteral("Work"));
    auto* layout = new QVBoxLayout(this);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Show events"), this));
    ui_.cbType = named(new QComboBox(this), log ? "cbEvent" : "cbType");
    ui_.cbType->setMinimumWidth(200);
    filters->addWidget(ui_.cbType);
    filters->addWidget(new QLabel(QStringLiteral("Period"), this));
    ui_.edDate = named(new QLineEdit(this), "edDate");
    ui_.edDate->setMinimumWidth(180);
    filters->addWidget(ui_.edDate);
    ui_.Button1 = named(new QPushButton(QStringLiteral("..."), this), "Button1");
    ui_.Button1->setFixedWidth(28);
    filters->addWidget(ui_.Button1);
    filters->addWidget(new QLabel(QStringLiteral("Max records"), this));
    ui_.cbMaxRecords = named(new QComboBox(this), "cbMaxRecords");
    ui_.cbMaxRecords->addItems(
        { QStringLiteral("(All)"), QStringLiteral("10000"), QStringLiteral("1000"), QStringLiteral("100") });
    filters->addWidget(ui_.cbMaxRecords);
    if (!log) {
        ui_.btRefresh = named(new QToolButton(this), "btRefresh");
        ui_.btRefresh->setText(QStringLiteral("↻"));
        filters->addWidget(ui_.btRefresh);
    }
    filters->addStretch();
    layout->addLayout(filters);

    model = new DatasetModel(this);
    model->setDataset(&query);
    ui_.grid = MakeDatasetGrid(this, model, log ? "dgLog" : "dgWork");
    layout->addWidget(ui_.grid, 3);
    ui_.laStat = named(new QLabel(this), "laStat");
    layout->addWidget(ui_.laStat);
    ui_.tcData = named(new QTabBar(this), "tcData");
    layout->addWidget(ui_.tcData);
    ui_.vlData = named(new QTableWidget(0, 2, this), "vlData");
    ui_.vlData->setHorizontalHeaderLabels({ QStringLiteral("Field"), QStringLiteral("Value") });
    ui_.vlData->horizontalHeader()->setStretchLastSection(true);
    ui_.vlData->verticalHeader()->setVisible(false);
    ui_.vlData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui_.vlData->setVisible(false);
    layout->addWidget(ui_.vlData, 2);

    // Added before the signals are connected, since the first entry of a combo box changes its
    // index and would start a refresh. Index 0 means no filter, here and in cbMaxRecords.
    ui_.cbType->addItem(QStringLiteral("(All)"));
    connect(ui_.cbType, &QComboBox::currentIndexChanged, this, &TdlgLog::RefreshLogQuery);
    connect(ui_.cbMaxRecords, &QComboBox::currentIndexChanged, this, &TdlgLog::RefreshLogQuery);
    // Only the picker starts a refresh. A period typed by hand is read at the next one.
    connect(ui_.Button1, &QPushButton::clicked, this, [this] {
        if (PickPeriodIntoEdit(ui_.edDate))
            RefreshLogQuery();
    });
    // The button exists only in the work view.
    if (ui_.btRefresh)
        connect(ui_.btRefresh, &QToolButton::clicked, this, &TdlgLog::RefreshLogQuery);
    connect(ui_.grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
        [this](int column) { SortGridByColumn(model, column); });
    connect(&query, &Dataset::currentRowChanged, this, &TdlgLog::ShowLogRowDetails);
    // Grid and query each keep a current row, and this carries the grid's over to the query. An
    // invalid index, as when the grid loses its current row, is skipped.
    connect(ui_.grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) {
            if (current.isValid())
                query.moveTo(current.row());
        });
    connect(ui_.tcData, &QTabBar::currentChanged, this, [this] { ShowLogRowDetails(); });
    TranslateForm(this);
}

void TdlgLog::RefreshLogQuery()
{
    if (!frmDbLite())
        return;
    const QSqlDatabase db = frmDbLite()->ADOConnection1();
    ViewerFilter filter;
    filter.kind = kind_;
    // The entries read "code - text" and the code is what is filtered on: "12 - Utskrift" gives
    // "12". An entry without " - " is used whole.
    if (ui_.cbType->currentIndex() > 0)
        filter.typeCode = ui_.cbType->currentText().section(QStringLiteral(" - "), 0, 0);
    if (ui_.cbMaxRecords->currentIndex() > 0)
        filter.maxRows = ui_.cbMaxRecords->currentText().toInt();
    SplitPeriodText(ui_.edDate->text(), &filter.fromDate, &filter.toDate);
    const SqlStatement statement = ViewerStatement(filter, Dialect::of(db));
    lastError_.clear();
    // A refused statement leaves the earlier query open with its rows; only lastError_ tells of
    // the refusal.
    if (statement.isRefused()) {
        lastError_ = statement.error;
    } else if (statement.text != statementText_ || statement.binds != statementBinds_) {
        // Read before close(), so that a sort order the user has chosen survives a change of
        // filter. The first time there is none, and the key column is used, descending.
        const QString sort = query.isActive() ? query.sort() : ViewerKeyColumn(kind_) + QStringLiteral(" DESC");
        statementText_ = statement.text;
        statementBinds_ = statement.binds;
        query.close();
        if (!query.open(db, statement)) {
            lastError_ = query.lastError();
        } else {
            query.setReadOnly(true);
            query.setSort(sort);
            const QString widths = widthsWithDefaults(fieldWidths);
            // Applied after each successful open. The filled-in widths go to the grid only;
            // fieldWidths keeps its text, which showViewer writes back to the settings.
            ApplyGridColumns(widths, QString(), QStringLiteral("*"), 50, &query, model);
            MarkSortColumn(model);
        }
    }
    ui_.laStat->setText(QStringLiteral("%1 records").arg(query.isActive() ? query.rowCount() : 0));
    // Called directly, so the details are brought up to date even if no row signal came, for
    // example when the result is empty.
    ShowLogRowDetails();
}

// Works from the current row as a record. Without an open query or a row the record is empty.
void TdlgLog::ShowLogRowDetails()
{
    QString row;
    if (query.isActive() && !query.isEmpty())
        row = RowToRecord(&query, false);
    const QStringList tabs = ViewerDetailTabs(row);
    QStringList current;
    for (int i = 0; i < ui_.tcData->count(); ++i)
        current << ui_.tcData->tabText(i);
    // The tabs are rebuilt only when their names differ, so stepping between rows of the same sort
    // keeps the chosen tab.
    if (current != tabs) {
        const QString before
            = ui_.tcData->currentIndex() >= 0 ? ui_.tcData->tabText(ui_.tcData->currentIndex()) : QString();
        // Removing and adding tabs changes the current index, and without the block that signal
        // would call this method again in the middle of the rebuild.
        const QSignalBlocker block(ui_.tcData);
        while (ui_.tcData->count() > 0)
            ui_.tcData->removeTab(0);
        for (const QString& t : tabs)
            ui_.tcData->addTab(t);
        const QString select = ViewerTabToSelect(tabs, before);
        ui_.tcData->setCurrentIndex(tabs.indexOf(select));
    }
    const QString record = ui_.tcData->currentIndex() >= 0
        ? ViewerDetailRecord(ui_.tcData->tabText(ui_.tcData->currentIndex()), row)
        : QString();
    // Empty parts are skipped so that an empty record counts 0 fields; a plain split would give 1.
    // "A=1", a tab and "B=2" count 2.
    const int fields = int(record.split(QLatin1Char('\t'), Qt::SkipEmptyParts).size());
    ui_.vlData->setRowCount(fields);
    for (int i = 0; i < fields; ++i) {
        ui_.vlData->setItem(i, 0, new QTableWidgetItem(RecordKeyAt(i, record)));
        ui_.vlData->setItem(i, 1, new QTableWidgetItem(RecordValueAt(i, record)));
    }
    // With no fields the table is hidden rather than shown empty.
    ui_.vlData->setVisible(fields > 0);
}

// Appends after "(All)", which must stay at index 0 for RefreshLogQuery. Signals are held back so
// that filling the list runs no query. A second call would add the entries again.
void TdlgLog::setTypeChoices(const QStringList& items)
{
    const QSignalBlocker block(ui_.cbType);
    ui_.cbType->addItems(items);
}

namespace {

// The table name also serves as the settings section, so the two viewers keep their sizes and
// widths apart.
void showViewer(ViewerKind kind)
{
    const QString section = ViewerTable(kind);
    TdlgLog dialog(kind);
    dialog.resize(ReadComputerSettingInt(section, QStringLiteral("Width"), 900),
        ReadComputerSettingInt(section, QStringLiteral("Height"), 600));
    dialog.fieldWidths
        = ReadComputerSettingList(section, QStringLiteral("FieldWidths"), ViewerDefaultWidths(kind));
    // Without a database the type list holds only "(All)", and RefreshLogQuery returns at once, so
    // the dialog opens empty.
    if (frmDbLite()) {
        const QString values = SelectDistinctValues(ViewerTypeColumn(kind), SqlStatement(), section, true, 0,
            frmDbLite()->ADOConnection1(), true);
        dialog.setTypeChoices(
            ViewerTypeItems(kind, values.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)));
    }
    // Has to follow the widths and choices above, since the refresh reads fieldWidths when it sets
    // up the columns.
    dialog.RefreshLogQuery();
    dialog.exec();
    // Saved however the dialog was closed, as exec()'s result is not looked at.
    WriteComputerSettingInt(section, QStringLiteral("Width"), dialog.width());
    WriteComputerSettingInt(section, QStringLiteral("Height"), dialog.height());
    WriteComputerSettingList(section, QStringLiteral("FieldWidths"), dialog.fieldWidths);
}

} // namespace

void ShowLog() { showViewer(ViewerKind::Log); }

void ShowWorkLog() { showViewer(ViewerKind::Work); }
