/*
 * Turns the lines of an export layout into the form the editor works on, and that form back into
 * lines. The first line is a tab-separated record of key=value settings; each further line is one
 * export field with a formula and an optional comment. ReadEexLayout passes the lines through
 * ReadEexLayoutLines, and WriteEexLayout saves the bytes EexLayoutBytes makes of
 * WriteEexLayoutLines. Both directions need the same field list, since placeholders change from
 * names to captions on reading and back on saving. The form's settings text links the two: the
 * record as read is the base the new values are set into.
 */
#include "eexlayoutform.h"

#include <QDir>
#include <QSaveFile>

#include "eventexport.h"
#include "foundation/codec.h"
#include "foundation/filelists.h"
#include "foundation/paths.h"
#include "foundation/records.h"
#include "foundation/text.h"

namespace {

// The three tables are parallel: index 2 is Edit with the default 3 and the caption Ändring. A
// change of order or default has to be made in all of them and in kDefaultEvents.
constexpr const char16_t* kEventKeys[EexLayoutForm::kEvents] = { u"NewP", u"NewC", u"Edit", u"DelC", u"DelP",
    u"Print" };
constexpr const char16_t* kEventDefaults[EexLayoutForm::kEvents] = { u"1", u"2", u"3", u"4", u"5", u"3" };
constexpr const char16_t* kEventCaptions[EexLayoutForm::kEvents] = { u"Ny person", u"Nytt kort", u"Ändring",
    u"Ta bort kort", u"Ta bort person", u"Skriv ut" };
// Must be exactly the text WriteEexLayoutLines builds for an untouched form, in the same order and
// without a closing semicolon, as it is compared as a whole there.
const QString kDefaultEvents = QStringLiteral("NewP=1;NewC=2;Edit=3;DelC=4;DelP=5;Print=3");

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Every entry "name=caption" of the list, in order; entries without "=" are skipped.
template <class F> void forEachField(const QString& fieldList, F f)
{
    // An entry that starts with "=" has no name and is skipped as well. The caption is all that
    // follows the first "=", so it may hold further ones.
    for (const QString& entry : fieldList.split(QLatin1Char('\t'))) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq > 0)
            f(entry.left(eq), entry.mid(eq + 1));
    }
}

// Goes through the field list once and replaces both placeholder forms of each field. With the
// entry ENAMN=Efternamn and toNames set, {Efternamn} becomes {ENAMN}, and {Efternamn[DB]000}
// becomes {ENAMN[DB]000}. The match is exact, including case, and the brace in front keeps Nr from
// being found inside {RegNr}.
QString convertPlaceholders(const QString& text, const QString& fieldList, bool toNames)
{
    QString result = text;
    forEachField(fieldList, [&result, toNames](const QString& name, const QString& caption) {
        const QString& from = toNames ? caption : name;
        const QString& to = toNames ? name : caption;
        // A name is at least one character here, but a caption can be empty and would then match a
        // bare pair of braces.
        if (from.isEmpty())
            return;
        result.replace(QLatin1Char('{') + from + QLatin1Char('}'), QLatin1Char('{') + to + QLatin1Char('}'));
        // No closing brace in this pattern: a format may follow the [DB] tag and has to stay as it
        // is.
        result.replace(QLatin1Char('{') + from + QStringLiteral("[DB]"), QLatin1Char('{') + to + QStringLiteral("[DB]"));
    });
    return result;
}

// The settings keys the editor writes.
constexpr const char16_t* kWrittenKeys[] = { u"Version", u"Application", u"FileDir", u"FileName", u"FileExt",
    u"FilePrefix", u"FileSuffix", u"FileNumLength", u"Separator", u"TextSeparator", u"FieldNames", u"ImagePhoto",
    u"ImageSign", u"Client", u"Active", u"ExportButton", u"FormatPhoto", u"FormatSign", u"Rules", u"Replace",
    u"Events" };

// Readers see a key's first entry only. The later copies of the keys the
// editor writes go at a save, or removing an emptied first copy would bring
// the next one to light at every save.
QString withoutLaterCopies(const QString& record)
{
    QStringList fields = record.split(QLatin1Char('\t'));
    // Holds views of the literals in kWrittenKeys, not of the record's own text. They stay valid
    // while fields changes, and two spellings that TextEquals takes as equal count as the same
    // key.
    QList<QStringView> seen;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const qsizetype eq = fields.at(i).indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = fields.at(i).left(eq);
        QStringView written;
        for (const char16_t* k : kWrittenKeys) {
            const QStringView candidate(k);
            if (candidate.size() == name.size() && TextEquals(name, candidate.toString())) {
                written = candidate;
                break;
            }
        }
        // Keys the editor does not write are left alone, even when they occur twice.
        if (written.isEmpty())
            continue;
        // The step back makes up for the removed entry; without it the entry that moves into its
        // place would be skipped.
        if (seen.contains(written))
            fields.removeAt(i--);
        else
            seen << written;
    }
    return fields.join(QLatin1Char('\t'));
}

// Gives the list's own spelling of a text that TextEquals finds in it, or an empty string when
// there is none, so the callers can tell an offered item from free text.
QString itemEqualTo(const QStringList& items, const QString& text)
{
    for (const QString& item : items) {
        if (TextEquals(item, text))
            return item;
    }
    return QString();
}

QString zozurorFieldList()
{
    // The field name comes first, the caption second. Each pair ends in a tab when joined, the
    // last one too, so more entries can follow directly.
    static const char16_t* const pairs[][2] = { { u"Id", u"Id" }, { u"ID_MOTTAG", u"MottagarID" },
        { u"ENAMN", u"Efternamn" }, { u"FNAMN", u"Förnamn" }, { u"PERSONNR", u"PersonID" },
        { u"FORETAG", u"Företag" }, { u"NR", u"Nr" }, { u"REGNR", u"RegNr" }, { u"EXTRA", u"Extra" },
        { u"EXTRA2", u"Extra2" }, { u"EXTRA3", u"Extra3" }, { u"EXTRA4", u"Extra4" }, { u"EXTRA5", u"Extra5" },
        { u"ARENDE", u"Ärende" }, { u"MOTTAGARE", u"Mottagare" }, { u"ANTAL", u"Antal" },
        { u"CHECKIN", u"InCheckad" }, { u"CHECKUT", u"UtCheckad" }, { u"GILTFROM", u"Bokad" },
        { u"GILTTOM", u"Giltigt tom" }, { u"STATUS", u"Status" } };
    QString list;
    for (const auto& pair : pairs)
        list += QString::fromUtf16(pair[0]) + QLatin1Char('=') + QString::fromUtf16(pair[1]) + QLatin1Char('\t');
    return list;
}

} // namespace

// A fresh form has each event on with its default value, so saving it unchanged builds
// kDefaultEvents and stores an empty Events setting.
EexLayoutForm::EexLayoutForm()
{
    for (int i = 0; i < kEvents; ++i)
        eventValue[size_t(i)] = EexEventDefault(i);
}

// The index runs from 0 to kEvents - 1 and is not checked, here or in the two functions below. It
// is one less than the kind the exporter uses.
QString EexEventKey(int index)
{
    return QString::fromUtf16(kEventKeys[index]);
}

QString EexEventDefault(int index)
{
    return QString::fromUtf16(kEventDefaults[index]);
}

QString EexEventCaption(int index)
{
    return QString::fromUtf16(kEventCaptions[index]);
}

QStringList EexSeparatorItems()
{
    return { QStringLiteral("{Tab}"), QStringLiteral("{Semi}"), QStringLiteral("{Comma}"), QStringLiteral("{LF}") };
}

// The item {ingen} means no text separator; it is only shown, and the writer stores an empty value
// for it.
QStringList EexTextSeparatorItems()
{
    return { QStringLiteral("{ingen}"), QStringLiteral("\""), QStringLiteral("'") };
}

QStringList EexApplicationItems()
{
    return { QStringLiteral("VM Quillan/Net"), QStringLiteral("VM Zozuror"), QStringLiteral("VM Tervalon"),
        QStringLiteral("VM DB") };
}

// Only indexes 1 and 2 have a key of their own. The others share one key, which reads back as
// index 0.
QString EexApplicationKey(int index)
{
    if (index == 1)
        return QStringLiteral("vmvisitor6");
    if (index == 2)
        return QStringLiteral("vmtervalon");
    return QStringLiteral("vmquillan");
}

// The comparison is exact, and a missing or unknown key gives index 0.
int EexApplicationIndex(const QString& key)
{
    if (key == QLatin1String("vmvisitor6"))
        return 1;
    if (key == QLatin1String("vmtervalon"))
        return 2;
    return 0;
}

// A caller's list and the list for application 1 get the three event fields appended. The general
// list already ends in Händelse, Tid and Inloggad and is returned at once. Its entries have no
// "=", so the conversions skip them and such placeholders are stored just as shown.
QString EexEditorFieldList(const QString& callerFieldList, int application)
{
    QString list = callerFieldList;
    if (list.isEmpty()) {
        if (application == 1) {
            list = zozurorFieldList();
        } else {
            list = QStringLiteral("KortID\tStatus\tDatum\tSignatur\tLayout\t");
            for (int i = 1; i <= 20; ++i)
                list += QStringLiteral("Fält%1\t").arg(i);
            return list + QStringLiteral("Händelse\tTid\tInloggad\t");
        }
    }
    // The trailing tab has to be there first, or Event would run into the last entry of the
    // caller's list.
    return AddTrailingTab(list) + QStringLiteral("Event=Händelse\tTime=Klockslag\tUser=Användare\t");
}

QString CaptionsToFieldNames(const QString& text, const QString& fieldList)
{
    return convertPlaceholders(text, fieldList, true);
}

QString FieldNamesToCaptions(const QString& text, const QString& fieldList)
{
    return convertPlaceholders(text, fieldList, false);
}

// The first matching entry with a caption that is not empty wins. Names are compared with
// TextEquals here, while the placeholder conversion needs an exact match.
QString EexFieldCaption(const QString& name, const QString& fieldList)
{
    QString caption;
    forEachField(fieldList, [&](const QString& n, const QString& c) {
        if (caption.isEmpty() && TextEquals(n, name))
            caption = c;
    });
    return caption.isEmpty() ? name : caption;
}

// Fills the form in two steps: first the field rows, then the settings, because the picture fields
// are looked up among the rows. An empty list of lines gives an empty settings record and the
// fallback values.
EexLayoutForm ReadEexLayoutLines(const QStringList& lines, const QString& fieldList)
{
    EexLayoutForm form;
    const QString s = lines.isEmpty() ? QString() : lines.first();
    const auto value = [&s](const char* name) { return GetRecordValue(key(name), s); };
    form.settings = s;
    form.application = EexApplicationIndex(value("Application"));
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        EexFieldRow row;
        row.name = eq < 0 ? line : line.left(eq);
        const QString rest = eq < 0 ? QString() : line.mid(eq + 1);
        // The first double slash with a blank on each side starts the comment, so the slashes of a
        // web address stay in the formula. The 4 is the length of that mark.
        const qsizetype comment = rest.indexOf(QStringLiteral(" // "));
        row.formula = FieldNamesToCaptions(comment < 0 ? rest : rest.left(comment), fieldList);
        row.comment = comment < 0 ? QString() : rest.mid(comment + 4);
        form.fields.append(row);
    }
    // A picture field that names no row of the form reads as empty, and a save then stores it as
    // empty.
    const auto fieldOrNone = [&form](const QString& name) {
        for (const EexFieldRow& row : form.fields) {
            if (row.name == name)
                return name;
        }
        return QString();
    };
    form.photoField = fieldOrNone(value("ImagePhoto"));
    form.signField = fieldOrNone(value("ImageSign"));
    form.fileDir = value("FileDir");
    form.fileName = value("FileName");
    // An empty FileName is what marks a layout as writing numbered files. For a single file the
    // number settings are not read and keep the form's defaults.
    form.numbered = form.fileName.isEmpty();
    if (form.numbered) {
        form.fileExt = value("FileExt");
        form.filePrefix = value("FilePrefix");
        form.fileSuffix = value("FileSuffix");
        bool ok = false;
        // An empty or unreadable width fails the conversion and gives 8.
        const int width = value("FileNumLength").toInt(&ok);
        form.fileNumLength = ok ? width : 8;
    }
    const QString separator = value("Separator");
    const QString separatorItem = itemEqualTo(EexSeparatorItems(), separator);
    // Three cases: empty means {Tab}, an offered item takes the list's spelling, and other text is
    // kept as a separator of the user's own.
    form.separator = separator.isEmpty() ? QStringLiteral("{Tab}") : (separatorItem.isEmpty() ? separator : separatorItem);
    const QString textItem = itemEqualTo(EexTextSeparatorItems(), value("TextSeparator"));
    // Unlike the separator, a text separator outside the offered items is shown as {ingen}.
    form.textSeparator = textItem.isEmpty() ? QStringLiteral("{ingen}") : textItem;
    form.includeNames = value("FieldNames") == QLatin1String("1");
    form.client = value("Client");
    // Active counts as on unless it is "0", while the export button needs an explicit "1". The
    // exporter tests both in the same way.
    form.active = value("Active") != QLatin1String("0");
    form.exportButton = value("ExportButton") == QLatin1String("1");
    form.formatPhoto = FieldNamesToCaptions(value("FormatPhoto"), fieldList);
    form.formatSign = FieldNamesToCaptions(value("FormatSign"), fieldList);
    for (const QString& rule : value("Rules").split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Colons after the second belong to the values: "NR:=:a:b" gives the field NR, the
        // operator = and the values "a:b", and a save joins it to the same text again.
        const QStringList parts = rule.split(QLatin1Char(':'));
        form.rules.append({ parts.value(0), parts.value(1), parts.mid(2).join(QLatin1Char(':')) });
    }
    form.replacements = value("Replace").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // The events are a record within a record, kept with semicolons because a tab would end the
    // settings entry.
    const QString events = SemicolonsToTabs(value("Events"));
    for (int i = 0; i < EexLayoutForm::kEvents; ++i) {
        const QString k = EexEventKey(i);
        const QString v = GetRecordValue(k, events);
        // With an empty Events text each event is on with its default. An entry such as "Edit="
        // turns Edit off, and the form then holds the default 3, ready for when the event is
        // turned on again.
        form.eventOn[size_t(i)] = events.isEmpty() || !v.isEmpty();
        form.eventValue[size_t(i)] = form.eventOn[size_t(i)] && RecordHasKey(k, events) ? v : EexEventDefault(i);
    }
    return form;
}

// Sets each value of the form into one settings record and adds one line per field row, with the
// captions in formulas and picture templates turned back into names.
QStringList WriteEexLayoutLines(const EexLayoutForm& form, const QString& fieldList)
{
    QString s = RecordHasKey(key("Version"), form.settings)
        ? SetRecordValue(key("Version"), QStringLiteral("1.0"), withoutLaterCopies(form.settings))
        : QStringLiteral("Version=1.0\t");
    const auto set = [&s](const char* name, const QString& value) { s = SetRecordValue(key(name), value, s); };
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    set("Application", EexApplicationKey(form.application));
    set("FileDir", MakeRelativePath(form.fileDir));
    // The two ways of naming files exclude each other, so the keys of the unused one are emptied.
    // A FileName left behind would make both the reader and the exporter choose the single file.
    if (form.numbered) {
        set("FileName", QString());
        set("FileExt", form.fileExt);
        set("FilePrefix", form.filePrefix);
        set("FileSuffix", form.fileSuffix);
        set("FileNumLength", QString::number(form.fileNumLength));
    } else {
        set("FileName", form.fileName);
        set("FileExt", QString());
        set("FilePrefix", QString());
        set("FileSuffix", QString());
        set("FileNumLength", QString());
    }
    set("Separator", form.separator);
    set("TextSeparator", form.textSeparator == QLatin1String("{ingen}") ? QString() : form.textSeparator);
    set("FieldNames", flag(form.includeNames));
    set("ImagePhoto", form.photoField);
    set("ImageSign", form.signField);
    set("Client", form.client);
    set("Active", flag(form.active));
    set("ExportButton", flag(form.exportButton));
    set("FormatPhoto", CaptionsToFieldNames(form.formatPhoto, fieldList));
    set("FormatSign", CaptionsToFieldNames(form.formatSign, fieldList));
    QStringList rules;
    for (const EexRuleRow& rule : form.rules)
        rules.append(rule.field + QLatin1Char(':') + rule.op + QLatin1Char(':') + rule.values);
    set("Rules", rules.join(QLatin1Char(';')));
    set("Replace", form.replacements.join(QLatin1Char(';')));
    // An event that is off is stored with an empty value instead of being left out, as in
    // "NewP=1;NewC=;Edit=3", because the exporter has a default for a key that is missing.
    QString events;
    for (int i = 0; i < EexLayoutForm::kEvents; ++i) {
        events = form.eventOn[size_t(i)] ? SetRecordValue(EexEventKey(i), form.eventValue[size_t(i)], events)
                                         : SetRecordValueKeepEmpty(EexEventKey(i), QString(), events);
    }
    // The closing tab goes first, or the text would end in a semicolon and never equal
    // kDefaultEvents.
    events = TabsToSemicolons(RemoveTrailingTab(events));
    set("Events", events == kDefaultEvents ? QString() : events);

    // The settings must stay the first line, as the readers take fields from the second line on.
    QStringList lines { s };
    for (const EexFieldRow& row : form.fields) {
        lines.append(row.name + QLatin1Char('=') + CaptionsToFieldNames(row.formula, fieldList)
            + (row.comment.isEmpty() ? QString() : QStringLiteral(" // ") + row.comment));
    }
    return lines;
}

QByteArray EexLayoutBytes(const EexLayoutForm& form, const QString& fieldList)
{
    // The join puts line ends between the lines only, hence the extra one after the last.
    return Cp1252::encode(WriteEexLayoutLines(form, fieldList).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// On failure the form is left as it was. The lines are read completely before the form is
// replaced.
bool ReadEexLayout(const QString& path, const QString& fieldList, EexLayoutForm* form, QString* error)
{
    QStringList lines;
    if (!ReadEventExportLines(path, &lines, error))
        return false;
    *form = ReadEexLayoutLines(lines, fieldList);
    return true;
}

bool WriteEexLayout(const QString& path, const EexLayoutForm& form, const QString& fieldList, QString* error)
{
    const QString folder = FolderOf(path, true);
    if (!ForceFolder(folder)) {
        if (error)
            *error = QStringLiteral("Kan inte skapa katalog \"%1\"").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QSaveFile file(ResolvePath(path));
    const QByteArray bytes = EexLayoutBytes(form, fieldList);
    // QSaveFile writes to a temporary file that takes the place of the old one only at commit, so
    // a failed save leaves the old layout as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Kan inte skriva %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

// Builds for example "NR:a:b:cs,pv", or "NR:a:b:" without options. The item is split at ":" again
// when used, and the list of items at ";", so the order of the parts is fixed.
QString EexReplacementItem(const QString& field, const QString& from, const QString& to, bool matchCase,
    bool wholeValue, bool partOfValue)
{
    QStringList options;
    if (matchCase)
        options.append(QStringLiteral("cs"));
    if (wholeValue)
        options.append(QStringLiteral("wv"));
    if (partOfValue)
        options.append(QStringLiteral("pv"));
    return QStringList { field, from, to, options.join(QLatin1Char(',')) }.join(QLatin1Char(':'));
}

// Shows "NR:a:b:cs,pv" as "a (cs,pv)". Missing parts count as empty, so a short item does no harm.
QString EexReplacementShownFrom(const QString& item)
{
    const QStringList parts = item.split(QLatin1Char(':'));
    const QString options = parts.value(3);
    return parts.value(1) + (options.isEmpty() ? QString() : QStringLiteral(" (") + options + QLatin1Char(')'));
}
