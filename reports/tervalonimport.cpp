/*
 * Takes over another installation's data: finds its folders from the settings file, counts what
 * they hold, then refills destination tables and copies files into the application's folder.
 * ReadTervalonPaths yields the paths that both CountTervalon and RunTervalonImport work from.
 * Tables and errands share replaceTable, which owns the transaction and calls back a fill step to
 * write the rows. Failures come at two levels: a table that cannot be replaced gets an error text,
 * while single rows that fail are counted and listed. The run goes on after either, each table
 * having its own transaction.
 */
#include "tervalonimport.h"

#include "data/datahooks.h"
#include "data/dataset.h"
#include "data/dbasetable.h"
#include "data/dialect.h"
#include "data/sqltoolbox.h"

#include "foundation/codec.h"
#include "foundation/filelists.h"
#include "foundation/inifile.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Folder names get file names appended directly, so they must end in a separator; a backslash
// counts, as the fallbacks are written with it.
QString withSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('/');
}

// A folder value of the installation's settings: the stored forms expanded
// against the installation folder, a plain relative path taken from it.
QString folderOf(const IniDocument& ini, const QString& install, const char* key, const char* fallback)
{
    QString value;
    if (!ini.value(QStringLiteral("Sökväg"), QString::fromUtf8(key), &value) || value.trimmed().isEmpty())
        value = QString::fromLatin1(fallback);
    value = ExpandPath(value.trimmed(), install);
    // Qt treats only / as a separator on this platform, so backslashes are turned before the
    // relative test. A value still relative, say db/, is joined to the installation folder, which
    // must end in a separator: /x/ gives /x/db/.
    QString native = value;
    native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(native) && !value.startsWith(QLatin1String("\\\\")))
        native = install + native;
    return withSeparator(ResolvePath(native));
}

// Blank lines do not count, a lone CR included, which matches the lines CopyTervalonErrands skips.
// A file that cannot be opened counts 0.
int lineCount(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    int lines = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            ++lines;
    }
    return lines;
}

int tableCount(const QString& databaseFolder, const char* table)
{
    const QString file = FindDbaseTable(databaseFolder, QString::fromLatin1(table));
    Dataset rows;
    return !file.isEmpty() && ReadDbaseTable(file, rows) ? rows.rowCount() : 0;
}

// Dates become ISO text, so they are written the same way whatever text the dataset itself would
// give.
QString sourceText(const Dataset& source, int field)
{
    const QVariant v = source.value(field);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return source.text(field);
}

QString tableMessage(const QString& table, const char* where, const QString& errors)
{
    // The where text brings its own leading space and is read as UTF-8 because of its Swedish
    // letters.
    return QStringLiteral("Kunde inte öppna tabell ") + table + QString::fromUtf8(where) + kCrLf + kCrLf + errors;
}

void rowFailed(TervalonTableResult& r, int sourceRow, const QString& why)
{
    ++r.failed;
    r.failures << QStringLiteral("Rad %1: %2").arg(sourceRow).arg(why.isEmpty() ? QStringLiteral("okänt fel") : why);
}

// Empties the destination table and refills it from the rows the writer
// gives, in one transaction; the table is as it was unless it commits.
template <typename Fill>
void replaceTable(TervalonTableResult& r, const QSqlDatabase& dest, Fill fill)
{
    SqlTransaction transaction(dest);
    if (!transaction.isActive()) {
        r.error = tableMessage(r.table, " i destinationsdatabasen.", transaction.error().text());
        return;
    }
    QSqlQuery del(dest);
    Dataset target;
    const QString quoted = QStringLiteral("[%1]").arg(r.table);
    // The condition 1 = 2 matches no row, so the dataset opens with the table's columns alone and
    // only takes new rows. The open runs only if the delete went through.
    if (!del.exec(Dialect::of(dest).adaptIdentifierQuotes(QStringLiteral("Delete From ") + quoted))
        || !target.open(dest, SqlStatement(QStringLiteral("Select * From %1 where 1 = 2").arg(quoted)), r.table)) {
        const QString why = del.lastError().isValid() && !del.lastError().text().isEmpty() ? del.lastError().text()
                                                                                           : target.lastError();
        transaction.rollback();
        r.error = tableMessage(r.table, " i destinationsdatabasen.", why);
        return;
    }
    // Rows that fail do not stop the commit: the table then holds the rows that were written, and
    // the result tells of the others.
    fill(target);
    if (!transaction.commit()) {
        r.error = tableMessage(r.table, " i destinationsdatabasen.", transaction.error().text());
        // Nothing stayed in the table, so written rows become failed ones: 120 written and 3
        // failed turn into 0 and 123.
        r.failed += r.rows;
        r.rows = 0;
        return;
    }
    r.copied = true;
}

} // namespace

bool IsTervalonFolder(const QString& folder)
{
    // Without this an empty folder would become / in withSeparator and the root would be searched.
    if (folder.trimmed().isEmpty())
        return false;
    const QString dir = ResolvePath(withSeparator(folder));
    // The folder is listed and compared without case, since a case-sensitive file system would
    // miss a name spelled differently.
    for (const QString& entry : QDir(dir).entryList(QDir::Files)) {
        if (entry.compare(QLatin1String(kTervalonProgram), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

TervalonPaths ReadTervalonPaths(const QString& folder)
{
    TervalonPaths p;
    p.install = withSeparator(ResolvePath(withSeparator(folder)));
    IniDocument ini;
    // When no settings file is found the document stays empty and each folder takes its default
    // below.
    for (const QString& entry : QDir(p.install).entryList(QDir::Files)) {
        if (entry.compare(QLatin1String(kTervalonSettings), Qt::CaseInsensitive) == 0) {
            ini.load(p.install + entry);
            break;
        }
    }
    p.database = folderOf(ini, p.install, "Databas", "db\\");
    p.layout = folderOf(ini, p.install, "Layout", "layout\\");
    p.statistics = folderOf(ini, p.install, "Statistik", "Statistik\\");
    p.reports = folderOf(ini, p.install, "Rapporter", "Rapporter\\");
    p.images = folderOf(ini, p.install, "Bild katalog", "Image\\");
    p.recipientImages = folderOf(ini, p.install, "MottagarBild katalog", "ImageMottagare\\");
    return p;
}

TervalonCounts CountTervalon(const TervalonPaths& paths)
{
    TervalonCounts c;
    DataHooks::progress().showStatus(QStringLiteral("Öppnar databas..."));
    // A missing database folder leaves the table and errand counts at 0 with an error text; the
    // other folders are counted all the same.
    if (!QFileInfo(paths.database).isDir()) {
        c.databaseError = QStringLiteral("Kunde inte öppna databas") + kCrLf + kCrLf
            + QStringLiteral("Katalogen \"%1\" finns inte.").arg(QDir::toNativeSeparators(paths.database));
    } else {
        c.besokare = tableCount(paths.database, "Besokare");
        c.besOld = tableCount(paths.database, "BesOld");
        c.besArc = tableCount(paths.database, "BesArc");
        c.mottag = tableCount(paths.database, "Mottag");
        c.errands = lineCount(paths.database + QStringLiteral("arenden.txt"));
    }
    DataHooks::progress().closeStatus();
    c.layouts = CountFiles(paths.layout, QStringLiteral("*.*"));
    c.reports = CountFiles(paths.reports, QStringLiteral("*.rep"));
    c.statistics = CountFiles(paths.statistics, QStringLiteral("*.per"));
    c.images = CountFiles(paths.images, QStringLiteral("*.jpg")) + CountFiles(paths.recipientImages, QStringLiteral("*.jpg"));
    c.properties = lineCount(paths.install + QStringLiteral("properties.cfg"));
    return c;
}

TervalonTableResult CopyTervalonTable(const QString& databaseFolder, const QString& table, const QSqlDatabase& dest)
{
    TervalonTableResult r;
    r.table = table;
    const QString file = FindDbaseTable(databaseFolder, table);
    Dataset source;
    // Preset for the case where no file is found and ReadDbaseTable is not reached. The source is
    // read in full before replaceTable, so a bad source never touches the destination.
    QString why = QStringLiteral("Tabellen finns inte.");
    if (file.isEmpty() || !ReadDbaseTable(file, source, &why)) {
        r.error = tableMessage(table, " i källdatabasen.", why);
        return r;
    }
    replaceTable(r, dest, [&](Dataset& target) {
        // Each destination column and the source column it takes.
        QList<QPair<int, int>> columns;
        // The pairs are worked out once, before the rows. Read-only columns and those without a
        // source are left out and keep what append() gives them.
        for (int f = 0; f < target.fieldCount(); ++f) {
            if (target.isFieldReadOnly(f))
                continue;
            const QString name = target.field(f).name;
            const int s = source.fieldIndex(name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0
                                                ? QStringLiteral("Index")
                                                : name);
            if (s >= 0)
                columns.append({ f, s });
        }
        ProgressHooks& progress = DataHooks::progress();
        progress.progressStart(QStringLiteral("Kopierar data till tabell ") + table, source.rowCount());
        int n = 0;
        for (bool more = source.first(); more && !source.isEmpty(); more = source.next()) {
            ++n;
            progress.progressStep();
            bool ok = target.append();
            for (const auto& [f, s] : columns) {
                const QString text = sourceText(source, s);
                if (ok && !text.isEmpty() && !target.setText(f, text))
                    ok = false;
            }
            if (!ok || !target.post()) {
                // The error is taken before cancel(), which gives up the unfinished row ahead of
                // the next append().
                rowFailed(r, n, target.lastError());
                target.cancel();
                continue;
            }
            ++r.rows;
        }
        progress.progressClose();
    });
    return r;
}

TervalonTableResult CopyTervalonErrands(const QString& errandFile, const QSqlDatabase& dest)
{
    TervalonTableResult r;
    r.table = QStringLiteral("Arende");
    QFile f(errandFile);
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = tableMessage(r.table, " i källdatabasen.", f.errorString());
        return r;
    }
    // Decoded as a whole from Windows-1252, so Swedish letters come through before the text is
    // split.
    const QString text = Cp1252::decode(f.readAll());
    replaceTable(r, dest, [&](Dataset& target) {
        int n = 0;
        for (QString line : text.split(QLatin1Char('\n'))) {
            // Counted before blank lines are skipped, so a failure names the real line in the
            // file.
            ++n;
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (line.trimmed().isEmpty())
                continue;
            const QStringList fields = line.split(QLatin1Char('\t'));
            // value() gives an empty text for a field that is not there, so a line without TAB
            // sets no layout; fields after the second are ignored.
            const bool ok = target.append() && target.setText(QStringLiteral("Arende"), fields.value(0))
                && (fields.value(1).isEmpty() || target.setText(QStringLiteral("Layout"), fields.value(1)));
            if (!ok || !target.post()) {
                rowFailed(r, n, target.lastError());
                target.cancel();
                continue;
            }
            ++r.rows;
        }
    });
    return r;
}

TervalonRun RunTervalonImport(const TervalonPaths& paths, const TervalonChoices& choices, const QSqlDatabase& dest)
{
    TervalonRun run;
    auto copy = [&](bool chosen, const char* table) {
        if (!chosen)
            return;
        TervalonTableResult r = CopyTervalonTable(paths.database, QString::fromLatin1(table), dest);
        if (!r.error.isEmpty())
            MsgBox(r.error, MB_OK | MB_ICONINFORMATION);
        run.tables.append(r);
    };
    copy(choices.besokare, "Besokare");
    copy(choices.archive, "BesArc");
    copy(choices.besOld, "BesOld");
    // Ant and Adress have no choice of their own and follow the visits.
    copy(choices.besokare, "Ant");
    copy(choices.mottag, "Mottag");
    copy(choices.besokare, "Adress");

    const QString errandFile = paths.database + QStringLiteral("arenden.txt");
    // A missing errand file is passed over without a result or message, whereas a missing table is
    // reported.
    if (choices.errands && QFileInfo::exists(errandFile)) {
        TervalonTableResult r = CopyTervalonErrands(errandFile, dest);
        if (!r.error.isEmpty())
            MsgBox(r.error, MB_OK | MB_ICONINFORMATION);
        run.tables.append(r);
    }

    auto copyFolder = [&](bool chosen, const QString& from, const char* to, const char* what) {
        // FileList() takes no folder, so it has to follow the ListFiles call at once, before
        // another listing changes what it returns.
        if (!chosen || ListFiles(from, QStringLiteral("*.*")) == 0)
            return;
        const QString files = FileList().join(QLatin1Char('\t'));
        if (!ShellCopyFiles(files, AppFolder() + QLatin1Char('/') + QString::fromLatin1(to) + QLatin1Char('/'), true))
            run.filesNotCopied << QString::fromUtf8(what);
    };
    copyFolder(choices.layouts, paths.layout, "Layout", "Layouter");
    copyFolder(choices.reports, paths.reports, "Rapporter", "Rapporter");
    copyFolder(choices.statistics, paths.statistics, "Statistik", "Statistik");
    copyFolder(choices.images, paths.images, "Image", "Bilder");
    copyFolder(choices.images, paths.recipientImages, "ImageMottagare", "Bilder");
    const QString properties = paths.install + QStringLiteral("properties.cfg");
    if (choices.properties && QFileInfo::exists(properties) && !ShellCopyFiles(properties, AppFolder() + QLatin1Char('/'), true))
        run.filesNotCopied << QStringLiteral("Egenskaper");
    return run;
}

QString TervalonTableMessage(const TervalonTableResult& result)
{
    if (!result.error.isEmpty())
        return result.error;
    if (result.failed == 0)
        return QString();
    QString text = QStringLiteral("Tabell %1: %2 rader kopierades, %3 kunde inte skrivas:")
                       .arg(result.table)
                       .arg(result.rows)
                       .arg(result.failed);
    // At most ten failures are shown: with 12, ten lines and then the dots.
    for (const QString& line : result.failures.mid(0, 10))
        text += kCrLf + line;
    if (result.failures.size() > 10)
        text += kCrLf + QStringLiteral("...");
    return text;
}
