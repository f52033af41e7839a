/*
 * Writes a line of text to export files when something happens to a record, as directed by the
 * layouts in the .eex files. LoadEventExportLayouts fills one shared list, and planEventExport
 * decides from a layout's settings whether it takes the event, builds the line and picks the
 * destination. The plan is then either written at once through WriteEventExport, or packed as JSON
 * by PlanVisitEventExport and carried out later by DeliverExportFollowUp, which uses saved
 * progress so that a repeated attempt does not write the line twice. The shared list has no lock,
 * and functions such as WriteEventExport and EventExportHasButton expect it to be loaded already.
 */
#include "eventexport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <cstring>

#include <sys/file.h>
#include <unistd.h>

#include "foundation/codec.h"
#include "foundation/datetext.h"
#include "foundation/delphiformat.h"
#include "foundation/filelists.h"
#include "foundation/localesettings.h"
#include "foundation/logfile.h"
#include "foundation/paths.h"
#include "foundation/records.h"
#include "foundation/templates.h"
#include "foundation/text.h"

namespace {

// The layouts' positions in the list are the indexes callers pass in, so a reload can change what
// an index means. The loaded flag tells that a load has been started, even when it found no files;
// any tells whether files were found.
struct LayoutState {
    QList<EventExportLayout> layouts;
    bool loaded = false;
    bool any = false;
};

// The one instance is created at the first call, and callers get a reference to it, so changes are
// seen by all.
LayoutState& state()
{
    static LayoutState s;
    return s;
}

const QString kCrLf = QStringLiteral("\r\n");

struct EventKey {
    const char16_t* key;
    const char16_t* defaultValue;
};
// Indexed by kind minus 1, so kind 3 is Edit. Edit and Print have the same default value.
constexpr EventKey kEventKeys[6] = { { u"NewP", u"1" }, { u"NewC", u"2" }, { u"Edit", u"3" },
    { u"DelC", u"4" }, { u"DelP", u"5" }, { u"Print", u"3" } };

// The pair CR LF stands first in the pattern, or it would count as two breaks. Only one empty line
// at the end is dropped: "a", CR LF, "b", CR LF gives two lines, while blank lines in between are
// kept. An empty text gives an empty list.
QStringList splitLines(const QString& text)
{
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A rule or replacement item split at ":"; missing parts are empty.
QStringList itemParts(const QString& item, int count)
{
    // Afterwards the indexes 0 to count - 1 can be used without a check; parts beyond count are
    // kept.
    QStringList parts = item.split(QLatin1Char(':'));
    while (parts.size() < count)
        parts.append(QString());
    return parts;
}

// The conversion alone rejects empty, broken and too large numbers. The digit test then runs on
// the text without blanks at its ends and without signs, so "-5" passes and "8x" does not.
bool isWholeNumber(const QString& text)
{
    bool ok = false;
    text.toInt(&ok);
    return ok && IsDigits(text.trimmed().remove(QLatin1Char('-')).remove(QLatin1Char('+')));
}

// Gives the current time as short date, blank and long time in the formats of the locale settings.
QString defaultDateTimeText()
{
    const LocaleSettings locale = LocaleSettings::current();
    return FormatDelphiDateTime(locale.shortDateFormat + QLatin1Char(' ') + locale.longTimeFormat, Clock::now());
}

int compareCaseSensitive(const QString& a, const QString& b)
{
    // Byte by byte in the file's code page, as the stored texts compare.
    const QByteArray x = Cp1252::encode(a);
    // Only the common length is compared first. If that part is equal, the longer text is the
    // greater one, so "ab" comes before "abc".
    const QByteArray y = Cp1252::encode(b);
    const int c = std::memcmp(x.constData(), y.constData(), size_t(qMin(x.size(), y.size())));
    return c != 0 ? c : int(x.size() - y.size());
}

// Equality and inequality go through TextEquals, the four ordering operators through the byte
// comparison. Numbers are compared as text too: "10" is less than "9", because "1" comes before
// "9". An unknown or empty operator matches nothing.
bool valueMatches(const QString& op, const QString& recordValue, const QString& value)
{
    if (op == QLatin1String("="))
        return TextEquals(recordValue, value);
    if (op == QLatin1String("<>"))
        return !TextEquals(recordValue, value);
    const int c = compareCaseSensitive(recordValue, value);
    if (op == QLatin1String(">"))
        return c > 0;
    if (op == QLatin1String("<"))
        return c < 0;
    if (op == QLatin1String(">="))
        return c >= 0;
    if (op == QLatin1String("<="))
        return c <= 0;
    return false;
}

QString failureText(const QString& path, const QString& reason)
{
    return QStringLiteral("Kan inte skriva exportfilen %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// Expects a file the caller has just created and opened. On failure the file is removed again, so
// no half-written export is left for a reader to pick up. The error text is taken before closing
// and removing, which could replace it.
bool writeNew(QFile& file, const QByteArray& bytes, QString* error)
{
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *error = failureText(file.fileName(), file.errorString());
        file.close();
        file.remove();
        return false;
    }
    file.close();
    return true;
}

// Creates the first free numbered file from the next number on; another
// desk that took a number meanwhile only moves this one further up.
bool writeNumberedFile(const QString& folder, const QString& extension, const QString& prefix,
    const QString& suffix, int width, const QByteArray& bytes, QString* path, QString* error)
{
    // NextExportFileName returns the whole path, so the number is cut out by the lengths around
    // it. For "/x/A00000005B.exp" with prefix A and suffix B that is 17 characters less 3, 1, 1
    // and 3, less 1 for the dot: the 8 digits that give 5.
    const QString first = NextExportFileName(folder, extension, prefix, suffix, width);
    const QString counter = first.mid(folder.size() + prefix.size(),
        first.size() - folder.size() - prefix.size() - suffix.size() - extension.size() - 1);
    qint64 number = counter.toLongLong();
    for (int attempt = 0; attempt < 100000; ++attempt, ++number) {
        *path = folder + prefix + PadLeft(width, QString::number(number), false, QLatin1Char('0')) + suffix
            + QLatin1Char('.') + extension;
        QFile file(ResolvePath(*path));
        // NewOnly makes the open fail when the file exists, so two programs cannot both get the
        // same number.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return writeNew(file, bytes, error);
        // An existing file means the number is taken and the next one is tried. Any other failure,
        // such as missing rights, would fail for the next number too and ends the search.
        if (file.exists())
            continue;
        *error = failureText(*path, file.errorString());
        return false;
    }
    *error = failureText(*path, QStringLiteral("inget ledigt filnummer"));
    return false;
}

// Asks for the lock without blocking and tries again every 10 ms, since a blocking flock has no
// time limit. The result is also true where the file system has no locks, so true does not prove
// that a lock is held. The lock only works between programs that use flock on the file.
bool lockWithin(int fd, int waitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A lock held by another program and a call broken off by a signal are both reasons to try
        // again.
        if (errno != EWOULDBLOCK && errno != EINTR)
            return errno == ENOLCK || errno == EOPNOTSUPP; // no locks on this file system: go on
        if (timer.elapsed() > waitMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// Appends one line to the single output file under an exclusive lock; a new
// (empty) file first gets the header line when one is given.
bool appendToSingleFile(const QString& path, const QString& line, const QString* header, QString* error)
{
    QFile file(ResolvePath(path));
    // Opened for reading as well, because the last byte is looked at below. This mode creates a
    // missing file and does not empty an existing one.
    if (!file.open(QIODevice::ReadWrite)) {
        *error = failureText(path, file.errorString());
        return false;
    }
    if (!lockWithin(file.handle(), 3000)) {
        *error = failureText(path, QStringLiteral("filen är låst av ett annat program"));
        return false;
    }
    QByteArray bytes;
    // The size is read only when the lock is held; before that, another program could still add a
    // line.
    const qint64 size = file.size();
    if (size == 0) {
        if (header)
            bytes = Cp1252::encode(*header + kCrLf);
    } else {
        // A last line without its line end gets one, as a rewrite of the whole file would give it.
        char last = 0;
        if (!file.seek(size - 1) || file.read(&last, 1) != 1) {
            *error = failureText(path, file.errorString());
            return false;
        }
        if (last != '\n')
            bytes = kCrLf.toLatin1();
    }
    bytes += Cp1252::encode(line + kCrLf);
    // The check of the last byte may have moved the position, so it is set back to the old end.
    // The flush comes before the file is closed, so that the bytes leave the buffer while the lock
    // is still held.
    if (!file.seek(size) || file.write(bytes) != bytes.size() || !file.flush()) {
        *error = failureText(path, file.errorString());
        return false;
    }
    return true; // closing releases the lock
}

// Folds export fields of the same name (ignoring case) into the first one's
// position with the last one's formula.
void foldFields(const EventExportLayout& layout, QStringList* names, QStringList* formulas)
{
    // Both output lists have to be empty at the start and grow in step. The names A, B, a with the
    // formulas 1, 2, 3 become A, B with 3, 2.
    for (int i = 0; i < layout.names.size(); ++i) {
        int at = -1;
        for (int j = 0; j < names->size() && at < 0; ++j) {
            if (TextEqualsSwedish(names->at(j), layout.names.at(i)))
                at = j;
        }
        if (at < 0) {
            names->append(layout.names.at(i));
            formulas->append(layout.formulas.at(i));
        } else {
            (*formulas)[at] = layout.formulas.at(i);
        }
    }
}

// SaveExportImage picks the image format by the extension, so a name without one gets .jpg.
QString pictureFileName(const QString& expanded)
{
    return FileExtNoDot(expanded).isEmpty() ? expanded + QStringLiteral(".jpg") : expanded;
}

} // namespace

// Only the last extension is cut off: "a.b.eex" gives "a.b".
QString EventExportLayout::name() const
{
    return QFileInfo(path).completeBaseName();
}

QString EventExportLayoutFolder()
{
    return AppFolder() + QStringLiteral("sys/");
}

// The lines are changed only on success, and error may be null.
bool ReadEventExportLines(const QString& path, QStringList* lines, QString* error)
{
    QFile file(ResolvePath(path));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Kan inte läsa %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    *lines = EventExportLinesOf(file.readAll());
    return true;
}

QStringList EventExportLinesOf(const QByteArray& bytes)
{
    return splitLines(Cp1252::decode(bytes));
}

// Builds the list anew from the files in the layout folder and returns whether there were any. The
// loaded flag is set before the work starts, so an empty folder does not lead to a new search at
// each event.
bool LoadEventExportLayouts()
{
    LayoutState& s = state();
    s.loaded = true;
    s.layouts.clear();
    ListFiles(EventExportLayoutFolder(), QStringLiteral("*.eex"));
    // A copy of the file list, which ListFiles has just filled; the loop does not depend on that
    // list staying unchanged.
    const QStringList files = FileList();
    s.any = !files.isEmpty();
    for (const QString& path : files) {
        EventExportLayout layout;
        layout.path = path;
        QStringList lines;
        QString error;
        if (!ReadEventExportLines(path, &lines, &error))
            WriteLogLine(QStringLiteral("Eventexport: ") + error);
        QString settings = lines.isEmpty() ? QString() : lines.first();
        // The defaults are only for keys that are missing. A key that is there with an empty value
        // stays empty and is dealt with in planEventExport.
        if (!RecordHasKey(QStringLiteral("FileDir"), settings))
            settings = SetRecordValue(QStringLiteral("FileDir"), QStringLiteral("\\EventExport\\"), settings);
        if (!RecordHasKey(QStringLiteral("FileExt"), settings))
            settings = SetRecordValue(QStringLiteral("FileExt"), QStringLiteral("exp"), settings);
        layout.settings = settings;
        // Names and formulas are read by the same index later, so each line adds one entry to
        // both, even a line without "=". The comment after the double slash is for the editor and
        // is cut off here.
        for (int i = 1; i < lines.size(); ++i) {
            const QString& line = lines.at(i);
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            QString formula = eq < 0 ? QString() : line.mid(eq + 1);
            const qsizetype comment = formula.indexOf(QStringLiteral(" // "));
            if (comment >= 0)
                formula.truncate(comment);
            layout.names.append(eq < 0 ? QString() : line.left(eq));
            layout.formulas.append(formula);
        }
        s.layouts.append(layout);
    }
    return s.any;
}

bool EventExportLayoutsLoaded()
{
    return state().loaded;
}

// Looks only at what is loaded and does not load by itself, so it is false before the first load.
bool EventExportHasButton()
{
    for (const EventExportLayout& layout : state().layouts) {
        if (GetRecordValue(QStringLiteral("ExportButton"), layout.settings) == QLatin1String("1"))
            return true;
    }
    return false;
}

// Returns the shared list itself, not a copy. The next load clears it, so references to single
// layouts should not be kept across one.
const QList<EventExportLayout>& EventExportLayouts()
{
    return state().layouts;
}

// In the order of the kinds, so the text for kind k is at index k - 1.
QStringList EventExportEventNames()
{
    return { QStringLiteral("Ny person"), QStringLiteral("Nytt kort"), QStringLiteral("Ändring"),
        QStringLiteral("Ta bort kort"), QStringLiteral("Ta bort person"), QStringLiteral("Skriv ut kort") };
}

// A kind outside 1 to 6 gives an empty text, which planEventExport takes as nothing to export. The
// key's default goes along to the lookup, so with an empty events text kind 3 gives "3".
QString EventValueForKind(int kind, const QString& events)
{
    if (kind < 1 || kind > 6)
        return QString();
    const EventKey& k = kEventKeys[kind - 1];
    const QString record = SemicolonsToTabs(events);
    return GetRecordValueDef(QString::fromUtf16(k.key), record, QString::fromUtf16(k.defaultValue));
}

// All rules have to hold, but within one rule a single matching value is enough.
// "STATUS:=:In,Ut;NR:>:5" needs a status of In or Ut and also a NR above "5". No rules at all
// means that each record passes.
bool ExportRulesMatch(const QString& rules, const QString& record)
{
    if (rules.isEmpty())
        return true;
    for (const QString& rule : rules.split(QLatin1Char(';'))) {
        if (rule.isEmpty())
            continue;
        const QStringList parts = itemParts(rule, 3);
        const QString recordValue = GetRecordValue(parts.at(0), record);
        bool any = false;
        for (QString value : parts.at(2).split(QLatin1Char(','))) {
            QString compared = recordValue;
            // A final * or % asks for a match on the beginning: with "An*" and the record value
            // "Anna", both sides become "An". A lone * leaves two empty texts, so with = it
            // matches whatever the record holds.
            if (value.endsWith(QLatin1Char('*')) || value.endsWith(QLatin1Char('%'))) {
                value.chop(1);
                compared = recordValue.left(value.size());
            }
            if (valueMatches(parts.at(1), compared, value)) {
                any = true;
                break;
            }
        }
        if (!any)
            return false;
    }
    return true;
}

// The items work one after another on the same record, so a later item sees what an earlier one
// has changed. A field the record does not have is skipped, not added.
QString ApplyExportReplacements(const QString& replace, const QString& record)
{
    QString result = record;
    for (const QString& item : replace.split(QLatin1Char(';'))) {
        if (item.isEmpty())
            continue;
        const QStringList parts = itemParts(item, 4);
        const QString& field = parts.at(0);
        if (!RecordHasKey(field, result))
            continue;
        const QString& from = parts.at(1);
        const QString& to = parts.at(2);
        const QStringList options = parts.at(3).split(QLatin1Char(','));
        const bool matchCase = options.contains(QStringLiteral("cs"), Qt::CaseInsensitive);
        const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const QString value = GetRecordValue(field, result);
        QString changed = value;
        // Three ways to replace, shown with the value "Volvo AB", from "volvo" and to "V". With wv
        // the whole value has to be equal, so nothing changes; with pv only the found part is
        // replaced, giving "V AB"; without either the whole value becomes "V" because it contains
        // the text. If both are given, wv wins. An empty from can only match with wv, where it
        // fills an empty value.
        if (options.contains(QStringLiteral("wv"), Qt::CaseInsensitive)) {
            if (matchCase ? value == from : TextEquals(value, from))
                changed = to;
        } else if (options.contains(QStringLiteral("pv"), Qt::CaseInsensitive)) {
            // Replacing an empty text would insert the new one between all the characters.
            if (!from.isEmpty())
                changed = QString(value).replace(from, to, cs);
        } else if (!from.isEmpty() && value.contains(from, cs)) {
            changed = to;
        }
        // An emptied value is kept in the record as an entry, so a layout without fields of its
        // own still writes a cell for it and the later columns do not move.
        if (changed != value) // the record keeps its own spelling of the key
            result = SetRecordValueKeepEmpty(RecordKeyAt(IndexOfKey(field, result), result), changed, result);
    }
    return result;
}

// An empty setting means tab. The name {lf} gives CR LF, not a line feed alone, and text that is
// not one of the four names is used as it stands.
QString ExportSeparatorOf(const QString& separator)
{
    if (separator.isEmpty() || TextEquals(separator, QStringLiteral("{tab}")))
        return QStringLiteral("\t");
    if (TextEquals(separator, QStringLiteral("{lf}")))
        return kCrLf;
    if (TextEquals(separator, QStringLiteral("{semi}")))
        return QStringLiteral(";");
    if (TextEquals(separator, QStringLiteral("{comma}")))
        return QStringLiteral(",");
    return separator;
}

// Makes a value fit for one cell. Line breaks become blanks first, because an event must stay on
// one line of the file.
QString ExportCell(const QString& value, const QString& separator, const QString& textSeparator)
{
    QString cell = value;
    static const QRegularExpression lineBreaks(QStringLiteral("\r\n|\r|\n"));
    if (cell.contains(QLatin1Char('\r')) || cell.contains(QLatin1Char('\n')))
        cell.replace(lineBreaks, QStringLiteral(" "));
    // Within text separators a separator in the value can stay, and a text separator in the value
    // is doubled: with quotation marks, a"b becomes "a""b".
    if (!textSeparator.isEmpty())
        return textSeparator + cell.replace(textSeparator, textSeparator + textSeparator) + textSeparator;
    // Without text separators a separator inside the value would start a new column, so it becomes
    // a blank. For CR LF there is nothing left to do, as the line breaks are gone already.
    if (!separator.isEmpty() && separator != kCrLf)
        cell.replace(separator, QStringLiteral(" "));
    return cell;
}

// Copies the text and puts values in place of the placeholders. The result is collected apart from
// the source, so braces inside an inserted value are not expanded again.
QString ExpandExportTokens(const QString& text, const QString& eventValue, const QString& record,
    const QString& userName, bool forPath)
{
    QString out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), pos);
        if (open < 0) {
            out += text.mid(pos);
            break;
        }
        out += text.mid(pos, open - pos);
        const qsizetype close = text.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0)
            break; // an unclosed placeholder ends the text
        const QString inner = text.mid(open + 1, close - open - 1);
        QString name = inner;
        QString format;
        // A placeholder is a name, a name with a format after ":", or a name with a tag in square
        // brackets and the format after it. {GILTFROM:yyyy} gives the name GILTFROM and the format
        // yyyy; {NR[DB]000} gives NR and 000. A colon is looked for first.
        const qsizetype colon = inner.indexOf(QLatin1Char(':'));
        const qsizetype bracket = inner.indexOf(QLatin1Char(']'));
        if (colon >= 0) {
            name = inner.left(colon);
            format = inner.mid(colon + 1);
        } else if (bracket >= 0) {
            format = inner.mid(bracket + 1);
            const qsizetype tag = inner.indexOf(QLatin1Char('['));
            name = inner.left(tag >= 0 ? tag : bracket);
        }
        const auto is = [&name](const char16_t* special) {
            return TextEqualsSwedish(name, QString::fromUtf16(special));
        };
        QString value;
        // Both spellings are needed, as the editor's field lists use the Swedish words in one case
        // and the English ones in the other. These names win over a record field of the same name.
        if (is(u"Händelse") || is(u"Event"))
            value = eventValue;
        else if (is(u"Tid") || is(u"Time"))
            value = defaultDateTimeText();
        else if (is(u"Inloggad") || is(u"User"))
            value = userName;
        else
            value = GetRecordValue(name, record);
        value = FormatFieldValue(format, value);
        // For a path only the inserted value goes through SafeFileName. The fixed text around it
        // is left alone, so a template can still name folders.
        out += forPath ? SafeFileName(value, false) : value;
        pos = close + 1;
    }
    return out;
}

// Returns true only when a picture was saved. No path, no picture or an extension other than jpg
// and bmp gives false, and BuildExportLine does not look at the result, so the line is written
// either way.
bool SaveExportImage(const QImage* picture, const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString target = ResolvePath(ExpandPath(path));
    // The folder is made before the picture is checked, so it appears even when there is nothing
    // to save.
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!picture || picture->isNull())
        return false;
    if (HasExtension(target, QStringLiteral("jpg")))
        return picture->save(target, "JPG", 70);
    if (HasExtension(target, QStringLiteral("bmp")))
        return picture->save(target, "BMP");
    return false;
}

// Besides building the line, this saves the pictures the settings ask for, so a call changes files
// on disk even if the line is never written.
QString BuildExportLine(const QString& eventValue, const QString& record, const QStringList& names,
    const QStringList& formulas, const ExportLineSettings& settings, const QImage* photo,
    const QImage* signature)
{
    const QString sep = ExportSeparatorOf(settings.separator);
    const QString& q = settings.textSeparator;
    const auto expand = [&](const QString& text, bool forPath) {
        return ExpandExportTokens(text, eventValue, record, settings.userName, forPath);
    };
    if (!settings.formatPhoto.isEmpty())
        SaveExportImage(photo, pictureFileName(expand(settings.formatPhoto, true)));
    if (!settings.formatSign.isEmpty())
        SaveExportImage(signature, pictureFileName(expand(settings.formatSign, true)));

    QStringList cells;
    // A layout without fields exports the event value and then the whole record in its own order.
    // With names on, the entries go out as they stand, "name=value"; otherwise only the values do.
    if (names.isEmpty()) {
        cells.append(ExportCell((settings.includeNames ? QStringLiteral("Event=") : QString()) + eventValue, sep, q));
        for (const QString& entry : record.split(QLatin1Char('\t'))) {
            if (entry.isEmpty())
                continue;
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            const QString value = eq < 0 ? QString() : entry.mid(eq + 1);
            cells.append(ExportCell(settings.includeNames ? entry : value, sep, q));
        }
        return cells.join(sep);
    }
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        QString value = expand(formulas.at(i), false);
        // If one field is named for both pictures, it gets the photo.
        const bool isPhoto = !settings.photoField.isEmpty() && TextEqualsSwedish(settings.photoField, name);
        const bool isSign = !isPhoto && !settings.signField.isEmpty() && TextEqualsSwedish(settings.signField, name);
        // The formula of a picture field is the path of the picture: the image is saved there and
        // the cell holds the path. No extension is added here, so the formula must end in .jpg or
        // .bmp for the image to be saved.
        if (isPhoto || isSign) {
            value = ExpandPath(value);
            SaveExportImage(isPhoto ? photo : signature, ExpandPath(expand(formulas.at(i), true)));
        }
        cells.append(ExportCell(settings.includeNames ? name + QLatin1Char('=') + value : value, sep, q));
    }
    return cells.join(sep);
}

// The cells go out without text separators, so a separator inside a name becomes a blank. It has
// to get the same folded names as BuildExportLine, or the columns would not line up.
QString BuildExportHeader(const QStringList& names, const ExportLineSettings& settings)
{
    const QString sep = ExportSeparatorOf(settings.separator);
    QStringList cells;
    for (const QString& name : names)
        cells.append(ExportCell(name, sep, QString()));
    return cells.join(sep);
}

// Finds the highest number in use and adds one; gaps are not filled, so 1, 2 and 7 give 8. An
// empty folder gives 1, which is 00000001 at a width of 8. The folder has to end in a separator,
// since the name is added directly. The number is not reserved: a caller must create the file so
// that it fails if the name is taken.
QString NextExportFileName(const QString& folder, const QString& extension, const QString& prefix,
    const QString& suffix, int width)
{
    QStringList names;
    ListFileNamesTo(folder, prefix + QLatin1Char('*') + suffix + QLatin1Char('.') + extension, names);
    qint64 highest = 0;
    for (const QString& fileName : names) {
        QString counter = RemoveExtension(fileName);
        if (!prefix.isEmpty()) {
            const qsizetype at = counter.indexOf(prefix, 0, Qt::CaseInsensitive);
            counter = at < 0 ? QString() : counter.mid(at + prefix.size());
        }
        if (!suffix.isEmpty()) {
            const qsizetype at = counter.indexOf(suffix, 0, Qt::CaseInsensitive);
            if (at >= 0)
                counter.truncate(at);
        }
        bool ok = false;
        // The digit test is needed as well, because the conversion alone would also accept a sign
        // or blanks.
        const qint64 number = counter.toLongLong(&ok);
        if (ok && IsDigits(counter))
            highest = qMax(highest, number);
    }
    return folder + prefix + PadLeft(width, QString::number(highest + 1), false, QLatin1Char('0')) + suffix
        + QLatin1Char('.') + extension;
}

namespace {

// One line as a layout writes it: to its single output file or to a
// numbered file of its own.
struct ExportPlan {
    QString line;
    QString path; // the single output file; empty: a numbered file
    QString header;
    bool withHeader = false;
    // Used only when path is empty. The number itself is not part of the plan; it is chosen when
    // the file is created, which may be much later.
    QString folder, extension, prefix, suffix;
    int width = 8;

    // The keys have to match those in fromJson, including in payloads that were made earlier and
    // still wait for delivery.
    QJsonObject toJson() const
    {
        return { { "line", line }, { "path", path }, { "header", header }, { "withHeader", withHeader },
                 { "folder", folder }, { "extension", extension }, { "prefix", prefix }, { "suffix", suffix },
                 { "width", width } };
    }
    static ExportPlan fromJson(const QJsonObject& o)
    {
        // A missing key gives an empty text or false, and 8 for the width, so reading does not
        // fail here. An empty path then means a numbered file.
        ExportPlan p;
        p.line = o.value(QLatin1String("line")).toString();
        p.path = o.value(QLatin1String("path")).toString();
        p.header = o.value(QLatin1String("header")).toString();
        p.withHeader = o.value(QLatin1String("withHeader")).toBool();
        p.folder = o.value(QLatin1String("folder")).toString();
        p.extension = o.value(QLatin1String("extension")).toString();
        p.prefix = o.value(QLatin1String("prefix")).toString();
        p.suffix = o.value(QLatin1String("suffix")).toString();
        p.width = o.value(QLatin1String("width")).toInt(8);
        return p;
    }
};

// The layout's line for the event; false with *error when it fails, true
// with *planned false when the layout lets the event pass.
bool planEventExport(int layoutIndex, int kind, const QString& record, const QString& userName, const QImage* photo,
    const QImage* signature, bool force, ExportPlan* plan, bool* planned, QString* error)
{
    *planned = false;
    const QList<EventExportLayout>& layouts = state().layouts;
    // An index outside the list counts as a layout that lets the event pass, not as an error.
    if (layoutIndex < 0 || layoutIndex >= layouts.size())
        return true;
    const EventExportLayout& layout = layouts.at(layoutIndex);
    const QString& s = layout.settings;
    const auto value = [&s](const char* key) { return GetRecordValue(QLatin1String(key), s); };

    // Force overrides only the Active setting; the event choice and the rules below still apply.
    if (!force && value("Active") == QLatin1String("0"))
        return true;
    const QString eventValue = EventValueForKind(kind, value("Events"));
    if (eventValue.isEmpty())
        return true;
    // The rules look at the record as it came in. The replacements follow later, so they cannot
    // change which records are exported.
    if (!ExportRulesMatch(value("Rules"), record))
        return true;
    const QString replace = value("Replace");
    const QString exported = replace.isEmpty() ? record : ApplyExportReplacements(replace, record);

    const QString fileDir = value("FileDir");
    // The folder has to end in a separator, because file names and prefixes are added to it
    // directly.
    const QString folder = fileDir.isEmpty() ? AppFolder() + QStringLiteral("EventExport/")
                                             : AddTrailingBackslash(ExpandPath(AddTrailingBackslash(fileDir)));
    // Made only now, after the checks above, so a layout that lets the event pass leaves no empty
    // folder behind.
    if (!ForceFolder(folder)) {
        *error = failureText(folder, QStringLiteral("mappen kan inte skapas"));
        return false;
    }

    ExportLineSettings line;
    line.separator = value("Separator");
    line.textSeparator = value("TextSeparator");
    line.userName = userName;
    line.photoField = value("ImagePhoto");
    line.signField = value("ImageSign");
    line.formatPhoto = value("FormatPhoto");
    line.formatSign = value("FormatSign");
    line.includeNames = value("FieldNames") == QLatin1String("1");

    QStringList names;
    QStringList formulas;
    foldFields(layout, &names, &formulas);
    // Pictures are saved inside this call, so planning already writes to disk when a photo or
    // signature is given.
    plan->line = BuildExportLine(eventValue, exported, names, formulas, line, photo, signature);

    const QString fileName = value("FileName");
    // A file name in the settings selects the single file that grows line by line; without one,
    // each event gets a numbered file. An empty path in the plan passes this choice on to the
    // writers.
    if (!fileName.isEmpty()) {
        plan->path = folder + fileName;
        plan->header = BuildExportHeader(names, line);
        plan->withHeader = line.includeNames;
    } else {
        plan->folder = folder;
        // The load sets a default only for a missing key, so an extension that is there but empty
        // is caught here.
        plan->extension = value("FileExt").isEmpty() ? QStringLiteral("exp") : value("FileExt");
        const QString numLength = value("FileNumLength");
        plan->width = isWholeNumber(numLength) ? numLength.toInt() : 8;
        plan->prefix = value("FilePrefix");
        plan->suffix = value("FileSuffix");
    }
    *planned = true;
    return true;
}

// The direct way to the file, with no saved progress and no wait for the disk; delivery of stored
// plans goes through appendOnce and createOnce instead.
bool writePlan(const ExportPlan& plan, QString* error)
{
    if (!plan.path.isEmpty())
        return appendToSingleFile(plan.path, plan.line, plan.withHeader ? &plan.header : nullptr, error);
    QString path;
    return writeNumberedFile(plan.folder, plan.extension, plan.prefix, plan.suffix, plan.width,
        Cp1252::encode(plan.line + kCrLf), &path, error);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(ResolvePath(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The flush hands Qt's buffer to the system, and fdatasync then waits until the data is on the
// disk. The order matters, as fdatasync cannot see what is still in the buffer. Only after this
// may an attempt report Done, because the line would not be written again if a power cut lost it.
bool syncedWrite(QFile& file, const QByteArray& bytes)
{
    return file.write(bytes) == bytes.size() && file.flush() && ::fdatasync(file.handle()) == 0;
}

// The answer to each file error and to progress that cannot be saved. Only a payload that cannot
// be read is given up.
FollowUpOutcome retryLater(const QString& why)
{
    return { FollowUpOutcome::Retry, why, 30000 };
}

// The single output file: the line goes where the saved progress says it
// went, unless it stands there already.
// Each attempt saves a progress of its own (an engine may count a row set
// to the value it had as not changed).
FollowUpOutcome appendOnce(const ExportPlan& plan, const QJsonObject& progress, int attempt, const FollowUpProgress& save)
{
    QFile file(ResolvePath(plan.path));
    if (!file.open(QIODevice::ReadWrite))
        return retryLater(failureText(plan.path, file.errorString()));
    // The lock is held until the function returns and the file is closed, so the check, the saving
    // of the progress and the write count as one step for other programs that lock the file.
    if (!lockWithin(file.handle(), 3000))
        return retryLater(failureText(plan.path, QStringLiteral("filen är låst av ett annat program")));
    const QByteArray lineBytes = Cp1252::encode(plan.line + kCrLf);
    const qint64 size = file.size();
    // Offset plus length is where the earlier write should have ended. Its bytes can begin with a
    // header or a line end, so only the last part is compared with the line. With a header of 12
    // bytes and a line of 20, the offset is 0, the length 32, and 20 bytes are read from position
    // 12. The file may be longer than that by now, as others may have added lines.
    if (progress.value(QLatin1String("path")).toString() == plan.path) {
        const qint64 end = qint64(progress.value(QLatin1String("offset")).toDouble())
            + qint64(progress.value(QLatin1String("length")).toDouble());
        if (end >= lineBytes.size() && size >= end && file.seek(end - lineBytes.size())
            && file.read(lineBytes.size()) == lineBytes)
            return { FollowUpOutcome::Done, QStringLiteral("OK (written before)"), 0 };
    }
    QByteArray bytes;
    if (size == 0) {
        if (plan.withHeader)
            bytes = Cp1252::encode(plan.header + kCrLf);
    } else {
        char last = 0;
        if (!file.seek(size - 1) || file.read(&last, 1) != 1)
            return retryLater(failureText(plan.path, file.errorString()));
        // A line cut short by a stopped attempt also has no line end. Adding one puts the full
        // line on a row of its own.
        if (last != '\n')
            bytes = kCrLf.toLatin1();
    }
    bytes += lineBytes;
    // The numbers are saved as double because that is what JSON numbers are here; file sizes are
    // exact in it up to 2 to the power 53.
    const QJsonObject at { { "path", plan.path }, { "offset", double(size) }, { "length", double(bytes.size()) },
                           { "attempt", attempt } };
    // The place is saved before the line is written. The other way round, a stop between the two
    // would leave a line that the next attempt knows nothing of and writes again. If the saving
    // fails, nothing is written.
    if (!save(QString::fromUtf8(QJsonDocument(at).toJson(QJsonDocument::Compact))))
        return retryLater(QStringLiteral("the export's progress could not be saved"));
    if (!file.seek(size) || !syncedWrite(file, bytes))
        return retryLater(failureText(plan.path, file.errorString()));
    return { FollowUpOutcome::Done, QStringLiteral("OK"), 0 };
}

// A numbered file: its name is saved before it is created, so a later
// attempt finds the file it made (whole or begun) instead of making another.
FollowUpOutcome createOnce(const ExportPlan& plan, const QJsonObject& progress, int attempt, const FollowUpProgress& save)
{
    const QByteArray bytes = Cp1252::encode(plan.line + kCrLf);
    QString path = progress.value(QLatin1String("path")).toString();
    // A saved name with an existing file has three cases: the file holds the whole line and the
    // work is done, it holds the beginning of it and is written again, or it holds something else
    // and a new name is needed. If the file does not exist, the saved name is tried again below.
    if (!path.isEmpty() && QFileInfo::exists(ResolvePath(path))) {
        const QByteArray there = fileBytes(path);
        if (there == bytes)
            return { FollowUpOutcome::Done, QStringLiteral("OK (written before)"), 0 };
        // An empty file counts as begun too: the attempt then stopped between creating and
        // writing.
        if (bytes.startsWith(there)) { // begun by the attempt that stopped
            QFile file(ResolvePath(path));
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && syncedWrite(file, bytes))
                return { FollowUpOutcome::Done, QStringLiteral("OK"), 0 };
            return retryLater(failureText(path, file.errorString()));
        }
        path.clear(); // another desk's file of that number
    }
    const auto saveName = [&save, attempt](const QString& name) {
        const QJsonObject at { { "path", name }, { "attempt", attempt } };
        return save(QString::fromUtf8(QJsonDocument(at).toJson(QJsonDocument::Compact)));
    };
    // Also reached when the saved name turned out to belong to another program's file.
    if (path.isEmpty())
        path = NextExportFileName(plan.folder, plan.extension, plan.prefix, plan.suffix, plan.width);
    for (int tries = 0; tries < 1000; ++tries) {
        // Each name is saved before its file is created, in each round of the loop. Otherwise a
        // stop right after creating would leave a file that the next attempt could not recognise
        // as its own.
        if (!saveName(path))
            return retryLater(QStringLiteral("the export's progress could not be saved"));
        QFile file(ResolvePath(path));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (syncedWrite(file, bytes))
                return { FollowUpOutcome::Done, QStringLiteral("OK"), 0 };
            // Unlike writeNew, this leaves the unfinished file in place: its name is saved, and
            // the next attempt finds it and completes it.
            return retryLater(failureText(path, file.errorString()));
        }
        if (!file.exists())
            return retryLater(failureText(path, file.errorString()));
        // The folder is read again instead of counting up by one, so numbers taken meanwhile are
        // passed in one step.
        path = NextExportFileName(plan.folder, plan.extension, plan.prefix, plan.suffix, plan.width);
    }
    return retryLater(failureText(path, QStringLiteral("inget ledigt filnummer")));
}

} // namespace

// Returns true also when the layout lets the event pass; only written tells whether a line went
// out. Both written and error may be null. The layouts have to be loaded, because with an empty
// list each index counts as passed.
bool WriteEventExport(int layoutIndex, int kind, const QString& record, const QString& userName,
    const QImage* photo, const QImage* signature, bool force, bool* written, QString* error)
{
    if (written)
        *written = false;
    QString localError;
    // The functions called from here write to error without checking it, so there must always be a
    // string behind it.
    if (!error)
        error = &localError;
    ExportPlan plan;
    bool planned = false;
    if (!planEventExport(layoutIndex, kind, record, userName, photo, signature, force, &plan, &planned, error))
        return false;
    if (!planned)
        return true;
    const bool ok = writePlan(plan, error);
    if (ok && written)
        *written = true;
    return ok;
}

// Makes the plans of all layouts for one event and returns them as payloads for
// DeliverExportFollowUp. No line is written here, and the written count in the result is the
// number of lines planned. Pictures are not part of this way, as null is passed for both. No
// exception may leave a noexcept function, or the program would end, so all are turned into error
// texts.
QStringList PlanVisitEventExport(int kind, const QString& visitRecord, const QString& userName,
    EventExportResult* result) noexcept
{
    QStringList payloads;
    try {
        if (!state().loaded)
            LoadEventExportLayouts();
        for (int i = 0; i < state().layouts.size(); ++i) {
            ExportPlan plan;
            bool planned = false;
            QString error;
            if (!planEventExport(i, kind, visitRecord, userName, nullptr, nullptr, false, &plan, &planned, &error)) {
                // A layout that fails is logged and reported under its name, and the loop goes on
                // with the others.
                const QString text = state().layouts.at(i).name() + QStringLiteral(": ") + error;
                WriteLogLine(QStringLiteral("Eventexport ") + text);
                result->errors.append(text);
            } else if (planned) {
                payloads << QString::fromUtf8(QJsonDocument(plan.toJson()).toJson(QJsonDocument::Compact));
                ++result->written;
            }
        }
    } catch (const std::exception& e) {
        result->errors.append(QStringLiteral("Eventexport: ") + QString::fromLocal8Bit(e.what()));
        WriteLogLine(result->errors.last());
    } catch (...) {
        result->errors.append(QStringLiteral("Eventexport: okänt fel"));
    }
    return payloads;
}

FollowUpOutcome DeliverExportFollowUp(const FollowUpItem& item, const FollowUpProgress& save)
{
    const QJsonDocument doc = QJsonDocument::fromJson(item.payload.toUtf8());
    // The same text would fail at each new attempt, so the item is given up and not retried.
    if (!doc.isObject())
        return { FollowUpOutcome::GiveUp, QStringLiteral("the export line cannot be read"), 0 };
    const ExportPlan plan = ExportPlan::fromJson(doc.object());
    // An empty or unreadable progress gives an empty object, which the two writers take as a first
    // attempt.
    const QJsonObject progress = QJsonDocument::fromJson(item.progress.toUtf8()).object();
    const FollowUpOutcome outcome = plan.path.isEmpty() ? createOnce(plan, progress, item.attempts, save)
                                                       : appendOnce(plan, progress, item.attempts, save);
    // Done also covers a line found from an earlier attempt; retries and items given up are
    // logged.
    if (outcome.result != FollowUpOutcome::Done)
        WriteLogLine(QStringLiteral("Eventexport ") + outcome.text);
    return outcome;
}

// A negative index stands for all layouts. Failures are collected per layout, so one that cannot
// write does not stop the rest.
EventExportResult ExportEventWithLayout(int layoutIndex, int kind, const QString& record, bool force,
    const QImage* photo, const QImage* signature, const QString& userName)
{
    EventExportResult result;
    if (!state().loaded)
        LoadEventExportLayouts();
    const int count = int(state().layouts.size());
    const int first = layoutIndex < 0 ? 0 : layoutIndex;
    // An index past the end gives an empty range: index 5 with 3 layouts runs from 5 to 2, so
    // nothing happens and no error is reported.
    const int last = layoutIndex < 0 ? count - 1 : qMin(layoutIndex, count - 1);
    for (int i = first; i <= last; ++i) {
        bool written = false;
        QString error;
        if (WriteEventExport(i, kind, record, userName, photo, signature, force, &written, &error)) {
            result.written += written ? 1 : 0;
        } else {
            const QString text = state().layouts.at(i).name() + QStringLiteral(": ") + error;
            WriteLogLine(QStringLiteral("Eventexport ") + text);
            result.errors.append(text);
        }
    }
    return result;
}

// Runs the event through all layouts by passing -1 as the index.
EventExportResult ExportEvent(int kind, const QString& record, const QString& userName, bool force,
    const QImage* photo, const QImage* signature)
{
    return ExportEventWithLayout(-1, kind, record, force, photo, signature, userName);
}

// Takes only the layouts marked for the button and forces them, so they export even with Active
// set to "0". Their event choice and rules still decide whether a line is written.
EventExportResult ExportEventByButton(int kind, const QString& record, const QString& userName,
    const QImage* photo, const QImage* signature)
{
    EventExportResult result;
    if (!state().loaded)
        LoadEventExportLayouts();
    for (int i = 0; i < state().layouts.size(); ++i) {
        if (GetRecordValue(QStringLiteral("ExportButton"), state().layouts.at(i).settings) != QLatin1String("1"))
            continue;
        const EventExportResult one = ExportEventWithLayout(i, kind, record, true, photo, signature, userName);
        result.written += one.written;
        result.errors += one.errors;
    }
    return result;
}

// Writes at once, without pictures and without force. Exceptions become error texts in the result,
// so a failing export cannot break off the visit work that called it.
EventExportResult ExportVisitEvent(int kind, const QString& visitRecord, const QString& userName) noexcept
{
    try {
        return ExportEvent(kind, visitRecord, userName, false);
    } catch (const std::exception& e) {
        EventExportResult result;
        result.errors.append(QStringLiteral("Eventexport: ") + QString::fromLocal8Bit(e.what()));
        WriteLogLine(result.errors.first());
        return result;
    } catch (...) {
        EventExportResult result;
        result.errors.append(QStringLiteral("Eventexport: okänt fel"));
        return result;
    }
}
