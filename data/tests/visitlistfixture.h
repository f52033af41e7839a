#pragma once
// What the list and lookup tests share: the main window's controls and the
// tab model as fakes the tests set, a status window that records its texts,
// and rows written straight into the harness database.
#include "data/fieldlists.h"
#include "data/visitlists.h"
#include "dbmodulefixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>

namespace VisitListTest {

class FakeControls : public VisitListControls {
public:
    QString recipient;
    QString number;
    QStringList fields { QString(), QString(), QString() };
    QStringList values { QString(), QString(), QString() };
    QString tab = QStringLiteral("Aktiva");
    QStringList captions;
    QString status;
    QStringList statuses; // every text shown, in order
    bool clearEnabled = false;
    int busyDepth = 0;
    DatasetModel* grid = nullptr;
    int widthStores = 0;

    void setFilter(int i, const QString& field, const QString& value)
    {
        fields[i] = field;
        values[i] = value;
    }
    QString chosenRecipientId() override { return recipient; }
    QString visitorNumberText() override { return number; }
    QString filterField(int index) override { return fields.value(index); }
    QString filterValue(int index) override { return values.value(index); }
    QString activeTabKey() override { return tab; }
    int tabCount() override { return int(captions.size()); }
    QString tabCaption(int index) override { return captions.value(index); }
    void setTabCaption(int index, const QString& caption) override { captions[index] = caption; }
    void setClearEnabled(bool enabled) override { clearEnabled = enabled; }
    void setBusy(bool busy) override { busyDepth += busy ? 1 : -1; }
    DatasetModel* visitGrid() override { return grid; }
    void storeGridColumnWidths() override { ++widthStores; }
    void setStatusText(const QString& text) override
    {
        status = text;
        statuses << text;
    }
};

class FakeTabs : public VisitTabModel {
public:
    QStringList keys = VisitTabModel::tabKeys();
    QMap<QString, QString> ownRules; // own key -> rule list
    QStringList tabKeys() override { return keys; }
    QStringList ownTabKeys() override
    {
        QStringList out;
        for (const QString& k : keys) {
            if (k.startsWith(QLatin1String("Egen"), Qt::CaseInsensitive))
                out << k;
        }
        return out;
    }
    QString ownTabRules(const QString& key) override { return ownRules.value(key); }
};

class RecordingProgress : public ProgressHooks {
public:
    QStringList shown;
    int closed = 0;
    void showStatus(const QString& text) override { shown << text; }
    void closeStatus() override { ++closed; }
};

using ProgressScope = DbModuleTest::HookScope<ProgressHooks, &DataHooks::installProgress>;
using ControlsScope = DbModuleTest::HookScope<VisitListControls, &VisitListHooks::installControls>;
using TabsScope = DbModuleTest::HookScope<VisitTabModel, &VisitListHooks::installTabs>;

// One row written into a table, values bound.
inline bool insertRow(const QSqlDatabase& db, const QString& table, const QVariantMap& values, QString* error = nullptr)
{
    QStringList columns;
    QStringList marks;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << it.key();
        marks << QStringLiteral("?");
    }
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(u','), marks.join(u',')))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.addBindValue(it.value());
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

// A visit row: visitor number, person, last name, status and times.
inline QVariantMap visit(const QString& id, const QString& person, const QString& enamn, const QString& status,
                         const QString& checkIn = QString(), const QString& checkUt = QString(),
                         const QString& giltFrom = QString(), const QString& giltTom = QString(),
                         const QString& recipient = QString())
{
    QVariantMap m;
    m.insert(QStringLiteral("ID"), id);
    m.insert(QStringLiteral("ID_PERSON"), person);
    m.insert(QStringLiteral("ENAMN"), enamn);
    m.insert(QStringLiteral("STATUS"), status);
    m.insert(QStringLiteral("CHECKIN"), checkIn);
    m.insert(QStringLiteral("CHECKUT"), checkUt);
    m.insert(QStringLiteral("GILTFROM"), giltFrom);
    m.insert(QStringLiteral("GILTTOM"), giltTom);
    m.insert(QStringLiteral("ID_MOTTAG"), recipient);
    return m;
}

inline QVariantMap recipient(const QString& id, const QString& enamn, const QString& fnamn,
                             const QString& comdep = QString(), const QString& telefon = QString())
{
    QVariantMap m;
    m.insert(QStringLiteral("ID_MOTTAG"), id);
    m.insert(QStringLiteral("ENAMN"), enamn);
    m.insert(QStringLiteral("FNAMN"), fnamn);
    m.insert(QStringLiteral("COMDEP"), comdep);
    m.insert(QStringLiteral("TELEFON"), telefon);
    return m;
}

// The values of one field over the dataset's rows, sorted.
inline QStringList columnValues(const Dataset& dataset, const QString& field)
{
    QStringList out;
    const int f = dataset.fieldIndex(field);
    for (int row = 0; f >= 0 && row < dataset.rowCount(); ++row)
        out << dataset.textAt(row, f);
    out.sort();
    return out;
}

inline QStringList split(const QString& list)
{
    return list.isEmpty() ? QStringList() : list.split(QLatin1Char(','));
}

// Resets the list state every test starts from.
inline void resetListState()
{
    CurrentVisitTableName = QStringLiteral("Besokare");
    LastListWhere = SqlStatement();
    UserDbRulesSql = SqlStatement();
    ListRefreshSuspended = false;
    ShowTabCounts = false;
    LastChangePoll = 0;
    RememberedVisitId.clear();
    ColumnCaptions.clear();
    HiddenColumns.clear();
    ColumnWidths.clear();
    GridColumnOrder.clear();
    UserRightsVariables.clear();
    VisitTextFieldCache.clear();
    ShowAllRecipients = true;
    RecipientSortField = QStringLiteral("enamn");
}

} // namespace VisitListTest
