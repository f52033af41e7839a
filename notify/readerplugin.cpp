/*
 * Turns a ten-character read into a visit: the visit table is asked first, and the plug-in only
 * when that gives no row. InitImportPostPlugin tries to load the library and works out the search
 * column from the settings file; both are kept in one shared State that the later calls use.
 * ImportPostHandleRead stands in front of ImportPostLookup and lets a read through only between
 * Init and Close, with a search column set. The library is also loaded on demand, so a load that
 * failed at the start is tried again by a later lookup or settings call.
 */
#include "notify/readerplugin.h"

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/notes.h"
#include "data/rowrecords.h"
#include "data/visitstatus.h"
#include "foundation/paths.h"
#include "foundation/pluginhost.h"
#include "foundation/records.h"

#include <QFile>
#include <QFileInfo>

namespace {

// active is kept apart from holder: Init sets it even when the library did not load, so reads that
// the visit table can answer are still handled.
struct State {
    TGenericDllHolder holder;
    bool active = false;
    QString searchColumn;
};

State& state()
{
    static State s;
    return s;
}

const QString kPluginName = QStringLiteral("vmImportPost.so");

// Always the program folder's file by its full path, never a name the
// loader would look up elsewhere.
QString pluginFile() { return QFileInfo(AppFolder() + kPluginName).absoluteFilePath(); }

QString notLoadedText() { return QStringLiteral("Kunde inte ladda ") + kPluginName; }

QStringList pluginNames()
{
    QFile f(AppFolder() + QStringLiteral("vmImportPost.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1String("Import Fields="), Qt::CaseInsensitive))
            return line.section(QLatin1Char('='), 1).split(QLatin1Char(';'));
    }
    return {};
}

// Takes everything after the first "=", so a value may hold "=" itself. The first matching line
// wins; a missing file and a missing key both give an empty text.
QString settingOf(const char* key)
{
    QFile f(AppFolder() + QStringLiteral("vmImportPost.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.section(QLatin1Char('='), 0, 0).compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return line.section(QLatin1Char('='), 1).trimmed();
    }
    return QString();
}

// An already loaded library is not loaded again, and the loader is not called when the file is not
// there.
bool ensureLoaded()
{
    State& s = state();
    return s.holder || (QFileInfo(pluginFile()).isFile() && LoadGenericDll(pluginFile(), s.holder));
}

QString captions()
{
    QStringList out;
    for (const QString& f : ImportPostFieldNames())
        out << VisitFieldCaption(f);
    return out.join(QStringLiteral("\r\n"));
}

} // namespace

QStringList ImportPostFieldNames()
{
    return { QStringLiteral("Index"), QStringLiteral("Arende"), QStringLiteral("Enamn"), QStringLiteral("Fnamn"), QStringLiteral("Foretag"),
             QStringLiteral("Personnr"), QStringLiteral("Nr"), QStringLiteral("Regnr"), QStringLiteral("Extra"), QStringLiteral("Extra2") };
}

bool InitImportPostPlugin()
{
    State& s = state();
    // True only when this very call loaded the library. A second Init with the library still
    // loaded returns false, yet reads the search column anew.
    const bool loaded = !s.holder && ensureLoaded();
    s.active = true;
    s.searchColumn.clear();
    // The plug-in's names are matched to visit columns by position. With "Import
    // Fields=Id;Case;Surname" and "Search Field=Surname" the index is 2, which gives the column
    // "Enamn". A name that is not in the list gives -1 and leaves the column empty.
    const int at = int(pluginNames().indexOf(settingOf("Search Field")));
    if (at >= 0 && at < ImportPostFieldNames().size())
        s.searchColumn = ImportPostFieldNames().at(at);
    return loaded;
}

void CloseImportPostPlugin(int code)
{
    State& s = state();
    if (s.holder) {
        QString text = SetPipeValue(QStringLiteral("Code"), QString::number(code), QString());
        // Command 4 has to run while the library is still loaded, so it comes before
        // FreeGenericDll.
        CallGenericDll(4, text, s.holder);
        FreeGenericDll(s.holder);
    }
    s.active = false;
}

bool ImportPostActive() { return state().active; }
QString ImportPostSearchColumn() { return state().searchColumn; }

bool ImportPostPluginSettings(QString* answer, QString* error)
{
    if (!ensureLoaded()) {
        if (error)
            *error = notLoadedText();
        return false;
    }
    // The same string carries the captions in and the answer out. The answer is handed back even
    // when the command fails; error is written only when the load fails.
    QString text = captions();
    const bool ok = CallGenericDll(1, text, state().holder) == 0;
    if (answer)
        *answer = text;
    return ok;
}

QString ImportPostRowToRecord(const QString& row)
{
    // Field numbers in the order of ImportPostFieldNames; the two lists must change together. The
    // row "17", "", "Ek", "Åsa" becomes "1:17", "4:Ek", "5:Åsa", each followed by a TAB. Values
    // past the tenth are dropped.
    static const char* numbers[] = { "1:", "11:", "4:", "5:", "7:", "6:", "8:", "9:", "10:", "18:" };
    const QStringList values = row.split(QLatin1Char('\t'));
    QString out;
    for (int i = 0; i < 10 && i < values.size(); ++i) {
        if (!values.at(i).isEmpty())
            out += QLatin1String(numbers[i]) + values.at(i) + QLatin1Char('\t');
    }
    return out;
}

ImportPostOutcome ImportPostLookup(const QString& input, const ReaderCleanup& cleanup)
{
    ImportPostOutcome o;
    QString read = input.trimmed();
    // The length is tested before the clean-up, so characters that are removed below still count
    // towards the ten.
    if (read.size() != 10)
        return o;
    for (const QString& t : cleanup.removeTexts) {
        if (!t.isEmpty())
            read.remove(t);
    }
    // Start counts in what is left after the removals. Start 3 and Length 4 cut "AB12345678" to
    // "1234".
    if (cleanup.length > 0)
        read = read.mid(qMax(0, cleanup.start - 1), cleanup.length);
    const QString column = state().searchColumn;
    const QString caption = VisitFieldCaption(column);
    if (read.isEmpty() || column.isEmpty()) {
        o.kind = ImportPostOutcome::Empty;
        return o;
    }
    Dataset visit;
    const QSqlDatabase db = frmDbLite() ? frmDbLite()->ADOConnection1() : QSqlDatabase();
    // A column name cannot be a bound parameter; this one comes from the fixed list of
    // ImportPostFieldNames. A query that fails is treated like one without rows and goes on to the
    // plug-in.
    if (!visit.open(db, { QStringLiteral("select * from Besokare where [%1] = ?").arg(column), { read } }) || visit.isEmpty()) {
        if (!ensureLoaded()) {
            o.kind = ImportPostOutcome::NotLoaded;
            o.message = notLoadedText();
            return o;
        }
        QString request = SetPipeValue(QStringLiteral("Read"), read, QString());
        request = SetPipeValue(QStringLiteral("Fields"), ImportPostFieldNames().join(QLatin1Char(';')), request);
        const bool called = CallGenericDll(2, request, state().holder) == 0;
        // A failed command is turned into "-1", so it ends as NotFound just like the plug-in's own
        // "-1" and an empty row.
        const QString row = called ? GetPipeValue(QStringLiteral("Row"), request).replace(QLatin1Char(';'), QLatin1Char('\t')) : QStringLiteral("-1");
        if (row == QLatin1String("-1") || row.isEmpty()) {
            o.kind = ImportPostOutcome::NotFound;
            o.message = QStringLiteral("Kunde inte hitta %1 \"%2\"").arg(caption, read);
        } else {
            o.kind = ImportPostOutcome::NewVisit;
            o.record = ImportPostRowToRecord(row);
        }
        return o;
    }
    o.idVisit = visit.text(QStringLiteral("ID_Visit")).toLongLong();
    o.record = RowToRecord(&visit, false);
    const QString status = visit.text(QStringLiteral("STATUS"));
    const QString until = visit.text(QStringLiteral("GILTTOM"));
    if (status == QLatin1String("2")) {
        o.kind = ImportPostOutcome::ShowVisit;
    } else if (status == QLatin1String("1") || status == QLatin1String("0")) {
        // A text comparison over the length of GILTTOM: when it holds only a date, the time of day
        // is cut from now as well, and the visit still counts on its last day.
        o.kind = ImportPostOutcome::EditVisit;
    } else if (status == QLatin1String("3") && !until.isEmpty() && until >= NowText().left(until.size())) {
        o.kind = ImportPostOutcome::ShowVisit;
        o.message = QStringLiteral("Hittade %1 \"%2\"").arg(caption, read);
    } else {
        // Also reached by status 3 with an empty GILTTOM and by a status not named above.
        o.kind = ImportPostOutcome::ReturnVisit;
    }
    return o;
}

ImportPostOutcome ImportPostHandleRead(const QString& read, const ReaderCleanup& cleanup)
{
    if (!state().active || state().searchColumn.isEmpty())
        return {};
    return ImportPostLookup(read, cleanup);
}
