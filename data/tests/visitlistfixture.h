#pragma once
// What the list and lookup tests share: the main window's controls and the
// tab model as fakes the tests set, a status window that records its texts,
// and rows written straight into the harness database.
#include "data/fieldlists.h"
#include "data/dbmodule.h"
#include "data/visitlists.h"
#include "dbmodulefixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>

namespace VisitListTest {

class FakeTabs {
public:
    QStringList keys = standardKeys();
    QMap<QString, QString> ownRules; // own key -> rule list

    static QStringList standardKeys()
    {
        return { QStringLiteral("Dagens"), QStringLiteral("Bokade"), QStringLiteral("Aktiva"),
                 QStringLiteral("Arkiv"), QStringLiteral("EjKlara"), QStringLiteral("DagensBokade"),
                 QStringLiteral("DagensIncheckade"), QStringLiteral("Incheckade") };
    }
};

// The main window's list as a test drives it: the values of its controls,
// what it shows of the list (busy cursor, "&Rensa", status text, tab
// captions), and building the list as the window does: the request read from
// the controls, the list opened, the counts shown when they come. Installed
// as the data module's list opener.
class FakeControls : public ListOpeners {
public:
    QString recipient;
    QString number;
    QStringList fields { QString(), QString(), QString() };
    QStringList values { QString(), QString(), QString() };
    QString tab = QStringLiteral("Aktiva");
    const FakeTabs* tabs = nullptr; // the standard tabs while none
    bool showTabCounts = false;
    bool suspended = false;
    QStringList captions;
    QString status;
    QStringList statuses; // every text shown, in order
    bool clearEnabled = false;
    int busyDepth = 0;
    DatasetModel* grid = nullptr;
    int widthStores = 0;
    VisitListStatements listed; // of the list built last
    int generation = 0;

    void setFilter(int i, const QString& field, const QString& value)
    {
        fields[i] = field;
        values[i] = value;
    }

    VisitListRequest request(const QString& extra = QString()) const
    {
        QList<VisitListFilter> filters;
        for (int i = 0; i < 3; ++i)
            filters.append({ fields.value(i), values.value(i) });
        TfrmDbLite* module = frmDbLite();
        VisitListRequest r = SessionVisitListRequest(tab, filters, module ? &module->Table1 : nullptr);
        const FakeTabs standard;
        const FakeTabs& t = tabs ? *tabs : standard;
        r.tabs.clear();
        for (const QString& key : t.keys)
            r.tabs.append({ key, t.ownRules.value(key) });
        r.ownTabRules = t.ownRules.value(tab);
        r.recipientId = recipient;
        r.visitorNumber = number;
        r.extraVisitorNumber = extra;
        return r;
    }
    VisitListStatements statements(const QString& extra = QString()) const
    {
        return VisitListStatementsOf(request(extra));
    }

    bool build(bool keepWidths, const QString& extra, QString* why)
    {
        if (suspended)
            return false;
        TfrmDbLite* module = frmDbLite();
        if (!module)
            return false;
        ++busyDepth;
        clearEnabled = false;
        if (keepWidths && module->Table1.isActive())
            ++widthStores;
        const int shown = ++generation;
        const bool withTabs = showTabCounts;
        const bool opened = OpenVisitList(module->Table1, request(extra), grid, withTabs,
            [this, shown, withTabs](const VisitListCounts& c) {
                if (shown != generation)
                    return;
                status = QString::number(c.listRows) + QLatin1Char('/') + QString::number(c.tableRows);
                statuses << status;
                if (withTabs)
                    setCaptions(&c.tabs);
            },
            &listed, why);
        if (opened) {
            clearEnabled = true;
            if (!withTabs)
                setCaptions(nullptr);
        }
        --busyDepth;
        return opened;
    }

    bool buildVisitList(QString* error) override { return build(false, QString(), error); }
    bool openRecipientList(QString* error) override { return OpenRecipientList(error) == 1; }

private:
    void setCaptions(const QHash<QString, int>* counts)
    {
        const QStringList keys = tabs ? tabs->keys : FakeTabs::standardKeys();
        for (int i = 0; i < captions.size(); ++i) {
            QString caption = captions[i];
            if (const qsizetype cut = caption.indexOf(QLatin1String(" (")); cut >= 0)
                caption.truncate(cut);
            if (counts) {
                const auto n = counts->constFind(keys.value(i));
                caption += QStringLiteral(" (") + (n == counts->cend() ? QString() : QString::number(*n))
                    + QStringLiteral(")");
            }
            captions[i] = caption;
        }
    }
};

class RecordingProgress : public ProgressHooks {
public:
    QStringList shown;
    int closed = 0;
    void showStatus(const QString& text) override { shown << text; }
    void closeStatus() override { ++closed; }
};

using ProgressScope = DbModuleTest::HookScope<ProgressHooks, &DataHooks::installProgress>;
using ControlsScope = DbModuleTest::HookScope<ListOpeners, &DataHooks::installLists>;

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
