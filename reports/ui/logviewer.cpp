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
    cbType = named(new QComboBox(this), log ? "cbEvent" : "cbType");
    cbType->setMinimumWidth(200);
    filters->addWidget(cbType);
    filters->addWidget(new QLabel(QStringLiteral("Period"), this));
    edDate = named(new QLineEdit(this), "edDate");
    edDate->setMinimumWidth(180);
    filters->addWidget(edDate);
    Button1 = named(new QPushButton(QStringLiteral("..."), this), "Button1");
    Button1->setFixedWidth(28);
    filters->addWidget(Button1);
    filters->addWidget(new QLabel(QStringLiteral("Max records"), this));
    cbMaxRecords = named(new QComboBox(this), "cbMaxRecords");
    cbMaxRecords->addItems({ QStringLiteral("(All)"), QStringLiteral("10000"), QStringLiteral("1000"), QStringLiteral("100") });
    filters->addWidget(cbMaxRecords);
    if (!log) {
        btRefresh = named(new QToolButton(this), "btRefresh");
        btRefresh->setText(QStringLiteral("↻"));
        filters->addWidget(btRefresh);
    }
    filters->addStretch();
    layout->addLayout(filters);

    model = new DatasetModel(this);
    model->setDataset(&query);
    grid = MakeDatasetGrid(this, model, log ? "dgLog" : "dgWork");
    layout->addWidget(grid, 3);
    laStat = named(new QLabel(this), "laStat");
    layout->addWidget(laStat);
    tcData = named(new QTabBar(this), "tcData");
    layout->addWidget(tcData);
    vlData = named(new QTableWidget(0, 2, this), "vlData");
    vlData->setHorizontalHeaderLabels({ QStringLiteral("Field"), QStringLiteral("Value") });
    vlData->horizontalHeader()->setStretchLastSection(true);
    vlData->verticalHeader()->setVisible(false);
    vlData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vlData->setVisible(false);
    layout->addWidget(vlData, 2);

    cbType->addItem(QStringLiteral("(All)"));
    connect(cbType, &QComboBox::currentIndexChanged, this, &TdlgLog::RefreshLogQuery);
    connect(cbMaxRecords, &QComboBox::currentIndexChanged, this, &TdlgLog::RefreshLogQuery);
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (PickPeriodIntoEdit(edDate))
            RefreshLogQuery();
    });
    if (btRefresh)
        connect(btRefresh, &QToolButton::clicked, this, &TdlgLog::RefreshLogQuery);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        SortGridByColumn(model, column);
    });
    connect(&query, &Dataset::currentRowChanged, this, &TdlgLog::ShowLogRowDetails);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) {
            if (current.isValid())
                query.moveTo(current.row());
        });
    connect(tcData, &QTabBar::currentChanged, this, [this] { ShowLogRowDetails(); });
    TranslateForm(this);
}

void TdlgLog::RefreshLogQuery()
{
    if (!frmDbLite())
        return;
    const QSqlDatabase db = frmDbLite()->ADOConnection1();
    ViewerFilter filter;
    filter.kind = kind_;
    if (cbType->currentIndex() > 0)
        filter.typeCode = cbType->currentText().section(QStringLiteral(" - "), 0, 0);
    if (cbMaxRecords->currentIndex() > 0)
        filter.maxRows = cbMaxRecords->currentText().toInt();
    SplitPeriodText(edDate->text(), &filter.fromDate, &filter.toDate);
    const SqlStatement statement = ViewerStatement(filter, Dialect::of(db));
    lastError_.clear();
    if (statement.isRefused()) {
        lastError_ = statement.error;
    } else if (statement.text != statementText_ || statement.binds != statementBinds_) {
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
            ApplyGridColumns(widths, QString(), QStringLiteral("*"), 50, &query, model);
            MarkSortColumn(model);
        }
    }
    laStat->setText(QStringLiteral("%1 records").arg(query.isActive() ? query.rowCount() : 0));
    ShowLogRowDetails();
}

void TdlgLog::ShowLogRowDetails()
{
    QString row;
    if (query.isActive() && !query.isEmpty())
        row = RowToRecord(&query, false);
    const QStringList tabs = ViewerDetailTabs(row);
    QStringList current;
    for (int i = 0; i < tcData->count(); ++i)
        current << tcData->tabText(i);
    if (current != tabs) {
        const QString before = tcData->currentIndex() >= 0 ? tcData->tabText(tcData->currentIndex()) : QString();
        const QSignalBlocker block(tcData);
        while (tcData->count() > 0)
            tcData->removeTab(0);
        for (const QString& t : tabs)
            tcData->addTab(t);
        const QString select = ViewerTabToSelect(tabs, before);
        tcData->setCurrentIndex(tabs.indexOf(select));
    }
    const QString record
        = tcData->currentIndex() >= 0 ? ViewerDetailRecord(tcData->tabText(tcData->currentIndex()), row) : QString();
    const int fields = int(record.split(QLatin1Char('\t'), Qt::SkipEmptyParts).size());
    vlData->setRowCount(fields);
    for (int i = 0; i < fields; ++i) {
        vlData->setItem(i, 0, new QTableWidgetItem(RecordKeyAt(i, record)));
        vlData->setItem(i, 1, new QTableWidgetItem(RecordValueAt(i, record)));
    }
    vlData->setVisible(fields > 0);
}

namespace {

void showViewer(ViewerKind kind)
{
    const QString section = ViewerTable(kind);
    TdlgLog dialog(kind);
    dialog.resize(ReadComputerSettingInt(section, QStringLiteral("Width"), 900),
        ReadComputerSettingInt(section, QStringLiteral("Height"), 600));
    dialog.fieldWidths
        = ReadComputerSettingList(section, QStringLiteral("FieldWidths"), ViewerDefaultWidths(kind));
    if (frmDbLite()) {
        const QString values = SelectDistinctValues(ViewerTypeColumn(kind), SqlStatement(), section, true, 0,
            frmDbLite()->ADOConnection1(), true);
        const QSignalBlocker block(dialog.cbType);
        dialog.cbType->addItems(ViewerTypeItems(kind, values.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)));
    }
    dialog.RefreshLogQuery();
    dialog.exec();
    WriteComputerSettingInt(section, QStringLiteral("Width"), dialog.width());
    WriteComputerSettingInt(section, QStringLiteral("Height"), dialog.height());
    WriteComputerSettingList(section, QStringLiteral("FieldWidths"), dialog.fieldWidths);
}

} // namespace

void ShowLog() { showViewer(ViewerKind::Log); }

void ShowWorkLog() { showViewer(ViewerKind::Work); }
