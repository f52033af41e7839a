/*
 * Keeps the errands and their card layouts in one cache for the run, finds the layout file of an
 * errand, and writes a user's edits back as single row changes. Readers go through ErrandCache,
 * which loads the table once. A save compares three lists: what the user started from, what the
 * user ended with, and what the table holds now. The cache is replaced only after the commit, so a
 * failed save leaves it as it was.
 */
#include "errandlist.h"

#include "layout/layoutlookup.h"

#include <QFileInfo>

#include "data/dbmodule.h"
#include "data/sqltoolbox.h"
#include "data/upkeep.h"
#include "data/visitsql.h"
#include "foundation/paths.h"
#include "foundation/text.h"

QString ErrandLayoutFolderSetting;
QString DefaultRegistrationLayout = QStringLiteral("Standard.vmb");

namespace {

struct Cache {
    QList<Errand> errands;
    bool loaded = false;
};

Cache& cache()
{
    static Cache c;
    return c;
}

// The result points into the given list and holds only while that list lives unchanged; among
// equal names the first one wins.
const Errand* findErrand(const QList<Errand>& list, const QString& errand)
{
    for (const Errand& e : list) {
        if (TextEqualsSwedish(e.errand, errand))
            return &e;
    }
    return nullptr;
}

void sortErrands(QList<Errand>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const Errand& a, const Errand& b) {
        return QString::localeAwareCompare(a.errand, b.errand) < 0;
    });
}

} // namespace

QString ErrandLayoutFolder()
{
    return AddTrailingBackslash(
        ExpandPath(ErrandLayoutFolderSetting.isEmpty() ? QStringLiteral("\\layout\\") : ErrandLayoutFolderSetting));
}

QList<Errand> ParseErrandLines(const QString& lines)
{
    QList<Errand> list;
    for (QString line : lines.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Only the first tab divides: the rest of the line is the layout. A line without a tab
        // gets an empty layout, which ErrandLayoutFile reads as the default one.
        list.append({ tab < 0 ? line : line.left(tab), tab < 0 ? QString() : line.mid(tab + 1) });
    }
    return list;
}

// The reference outlives a save or a ForgetErrandCache, but what it shows changes with them.
const QList<Errand>& ErrandCache()
{
    LoadErrands();
    return cache().errands;
}

void LoadErrands()
{
    if (cache().loaded)
        return;
    cache().errands = ParseErrandLines(ErrandList());
    cache().loaded = true;
}

void ForgetErrandCache()
{
    cache() = Cache();
}

QString ErrandLayoutFile(const QString& errand)
{
    const Errand* found = findErrand(ErrandCache(), errand);
    const QString name = found && !found->layout.isEmpty() ? found->layout : DefaultRegistrationLayout;
    const QString path = LayoutFileIn(ErrandLayoutFolder(), name);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

bool SaveErrandChanges(const QList<Errand>& before, const QList<Errand>& after, QString* error)
{
    const QSqlDatabase db = frmDbLite() ? frmDbLite()->ADOConnection1() : QSqlDatabase();
    SqlTransaction transaction(db);
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.error().text();
        return false;
    }
    const auto run = [&](const SqlStatement& statement) {
        QString why;
        if (VisitExec(db, statement, nullptr, &why))
            return true;
        if (error)
            *error = why;
        return false;
    };
    // Read anew from the table, since rows may have come, gone or been respelled since this desk
    // loaded its list.
    const QList<Errand> current = ParseErrandLines(ErrandList());
    for (const Errand& old : before) {
        if (findErrand(after, old.errand))
            continue;
        // Only the rows of that errand as this desk read it.
        const Errand* stored = findErrand(current, old.errand);
        // The key is the spelling found in the table, as the search ignores case. An errand that
        // is already gone needs no delete.
        if (stored && !run(SqlStatement(QStringLiteral("DELETE FROM [Arende] WHERE [Arende] = ?"), { stored->errand })))
            return false;
    }
    for (const Errand& now : after) {
        const Errand* old = findErrand(before, now.errand);
        // This comparison is exact while the search ignores case: "Besök" changed to "BESÖK" is
        // not deleted above, but counts as changed here and is updated with its new spelling.
        if (old && old->errand == now.errand && old->layout == now.layout)
            continue; // unchanged here: another desk's change stays
        // The table decides between update and insert, not the before list: a new errand that
        // another desk has added meanwhile is updated, and a changed one that another desk has
        // deleted is inserted again.
        const Errand* stored = findErrand(current, now.errand);
        const bool ok = stored
            ? run(SqlStatement(QStringLiteral("UPDATE [Arende] SET [Arende] = ?, [Layout] = ? WHERE [Arende] = ?"),
                { now.errand, NonNullText(now.layout), stored->errand }))
            : run(SqlStatement(QStringLiteral("INSERT INTO [Arende] ([Arende], [Layout]) VALUES (?, ?)"),
                { now.errand, NonNullText(now.layout) }));
        if (!ok)
            return false;
    }
    if (!transaction.commit()) {
        if (error)
            *error = transaction.error().text();
        return false;
    }
    // Reading back after the commit also brings other desks' errands into the cache.
    QList<Errand> saved = ParseErrandLines(ErrandList());
    sortErrands(saved);
    cache().errands = saved;
    cache().loaded = true;
    return true;
}
