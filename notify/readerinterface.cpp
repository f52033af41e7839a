/*
 * Turns a reader's interface file into a ReaderInterface and keeps the process's list of readers.
 * LoadInterfaceFile gathers the file's lines in a record, then derives line settings, family,
 * markers and track switches from it, with DecodeControlText for the marker texts. The list is one
 * string: a record with TAB between readers, each value being a reader's own record with ";" in
 * place of TAB. The lookups by index, port or "Adam" read it through ReaderList, so a new list
 * shows at their next call; NextFreeComport and NewReaderName work on what they are given.
 */
#include "notify/readerinterface.h"

#include "foundation/codec.h"
#include "foundation/records.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>

namespace {

// Guards readerList, which is reached only through ReaderList and SetReaderList.
QMutex listLock;
QString readerList;

QString entryValue(const QString& record, const char* key) { return GetRecordValue(QLatin1String(key), record); }

// Puts the key in front of the reason, so that the message from LoadInterfaceFile names the entry
// that could not be read.
bool decodeInto(const QString& raw, const char* key, QString* out, QString* error)
{
    QString why;
    if (!DecodeControlText(GetRecordValue(QLatin1String(key), raw), out, &why)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(key), why);
        return false;
    }
    return true;
}

// "Timer:300", "Count:10": the number after the word, or -1 when the text
// is not of that form; a part after ":" that is no integer reads as fallback.
int formNumber(const QString& text, const char* word, int fallback)
{
    if (!text.startsWith(QLatin1String(word) + QLatin1Char(':'), Qt::CaseInsensitive))
        return -1;
    bool ok = false;
    const int n = text.mid(int(strlen(word)) + 1).trimmed().toInt(&ok);
    return ok ? n : fallback;
}

} // namespace

// Text without "#" and "," is taken as it stands. Otherwise it is a comma list of literal pieces
// and character numbers, decimal or with "$" hexadecimal: "A,#13" and "A,#$0D" both give "A" and a
// CR. Commas vanish, so a literal one is written "#44". A space before "#" makes the item literal.
// On failure decoded is left untouched.
bool DecodeControlText(const QString& text, QString* decoded, QString* error)
{
    if (!text.contains(QLatin1Char('#')) && !text.contains(QLatin1Char(','))) {
        *decoded = text;
        return true;
    }
    QString out;
    for (const QString& item : text.split(QLatin1Char(','))) {
        if (item.isEmpty())
            continue;
        if (!item.startsWith(QLatin1Char('#'))) {
            out += item;
            continue;
        }
        bool ok = false;
        const QString number = item.mid(1).trimmed();
        const int code = number.startsWith(QLatin1Char('$')) ? number.mid(1).toInt(&ok, 16) : number.toInt(&ok, 10);
        if (!ok) {
            if (error)
                *error = QStringLiteral("\"%1\" är inget teckennummer").arg(item);
            return false;
        }
        // The low eight bits count: 269 gives the same character as 13.
        out += Cp1252::charOf(static_cast<unsigned char>(code & 0xFF));
    }
    *decoded = out;
    return true;
}

QString InterfaceFilePath(const QString& readerFolder, const QString& interfaceName)
{
    return QDir(readerFolder).filePath(interfaceName + QStringLiteral(".ifc"));
}

// A folder that does not exist gives an empty list.
QStringList InterfaceNames(const QString& readerFolder)
{
    QStringList out;
    for (const QString& f : QDir(readerFolder).entryList({ QStringLiteral("*.ifc") }, QDir::Files))
        out << f.section(QLatin1Char('.'), 0, 0);
    out.sort(Qt::CaseInsensitive);
    return out;
}

// Writes to out as the last step, so a caller's interface is unchanged when the file is absent or
// an entry cannot be read.
bool LoadInterfaceFile(const QString& path, ReaderInterface* out, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Interface \"%1\" saknas").arg(QFileInfo(path).completeBaseName());
        return false;
    }
    QString raw;
    for (QString line : Cp1252::decode(f.readAll()).split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // The first line with a key counts and later ones are ignored. The key is trimmed but the
        // value is not, since a space can be part of a marker.
        if (!RecordHasKey(key, raw))
            raw = SetRecordValue(key, line.mid(eq + 1), raw);
    }
    ReaderInterface r;
    r.name = QFileInfo(path).completeBaseName().section(QLatin1Char('.'), 0, 0);
    r.raw = raw;
    // Line settings never fail the load: a speed not in this list becomes 9600, an unknown parity
    // none, other bit counts 8 and other stop bits 1. In stopBits, 3 stands for one and a half.
    static const QStringList bauds { "110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600", "115200" };
    const QString baud = entryValue(raw, "Baud");
    r.baud = bauds.contains(baud) ? baud.toInt() : 9600;
    const QString parity = entryValue(raw, "Parity").toLower();
    r.parity = parity == QLatin1String("even") ? 'E' : parity == QLatin1String("odd") ? 'O' : 'N';
    const QString bits = entryValue(raw, "Bits");
    r.dataBits = (bits == QLatin1String("7") || bits == QLatin1String("6") || bits == QLatin1String("5")) ? bits.toInt() : 8;
    const QString stop = entryValue(raw, "StopBits");
    r.stopBits = (stop == QLatin1String("1,5") || stop == QLatin1String("1.5")) ? 3 : stop == QLatin1String("2") ? 2 : 1;

    r.type = entryValue(raw, "Type");
    const QString t = r.type.toLower();
    // The order decides: the two generic types win over the file's name, and the name "Revodaz
    // Mag" wins over the types "bar" and "em". An unknown or absent type is Plain.
    r.family = t == QLatin1String("generic mag") ? ReaderFamily::GenericMag
        : t == QLatin1String("generic")          ? ReaderFamily::Generic
        : r.name.compare(QLatin1String("Revodaz Mag"), Qt::CaseInsensitive) == 0 ? ReaderFamily::RevodazMag
        : t == QLatin1String("bar")              ? ReaderFamily::Bar
        : t == QLatin1String("em")               ? ReaderFamily::Em
                                                 : ReaderFamily::Plain;
    QString why;
    // The chain stops at the first entry that fails, so why still holds that entry's reason
    // afterwards.
    bool ok = decodeInto(raw, "Start", &r.start, &why) && decodeInto(raw, "StartID", &r.startId, &why)
        && decodeInto(raw, "StopID", &r.stopId, &why) && decodeInto(raw, "StartID1", &r.startId1, &why)
        && decodeInto(raw, "StopID1", &r.stopId1, &why) && decodeInto(raw, "StartID3", &r.startId3, &why)
        && decodeInto(raw, "StopID3", &r.stopId3, &why) && decodeInto(raw, "Ignore", &r.ignore, &why)
        && decodeInto(raw, "Open", &r.open, &why);
    const QString stopText = entryValue(raw, "Stop");
    // "Timer:" without a readable number means 200 ms, "Count:" without one means 0; -1 says that
    // Stop has another form.
    r.stopTimerMs = formNumber(stopText, "Timer", 200);
    r.stopCount = formNumber(stopText, "Count", 0);
    // A timer or count form keeps its text undecoded, because ReadDecoder recognises it by that
    // first word. Any other Stop is a marker and is decoded like the rest.
    if (r.stopTimerMs >= 0 || r.stopCount >= 0)
        r.stop = stopText;
    else
        ok = ok && decodeInto(raw, "Stop", &r.stop, &why);
    // The -1 may become 0 only after the test above, which needs it to tell a marker from a form.
    r.stopTimerMs = qMax(0, r.stopTimerMs);
    r.stopCount = qMax(0, r.stopCount);
    // No CharCount means 0, which turns ending by count off in ReadDecoder; a text that is no
    // integer fails the load.
    const QString count = entryValue(raw, "CharCount");
    bool countOk = true;
    r.charCount = count.isEmpty() ? 0 : count.toInt(&countOk);
    if (!countOk) {
        ok = false;
        why = QStringLiteral("CharCount \"%1\" är inget heltal").arg(count);
    }
    if (!ok) {
        if (error)
            *error = QStringLiteral("Interface \"%1\": %2").arg(r.name, why);
        return false;
    }
    // The track switches come before the marker defaults.
    r.track2 = entryValue(raw, "CanTr2") != QLatin1String("0");
    const QString can1 = entryValue(raw, "CanTr1"), can3 = entryValue(raw, "CanTr3");
    // Tracks 1 and 3 are on when they have a start marker of their own, unless the switch is "0",
    // or when the switch is "1". After the defaults below, a lone StartID would look like a marker
    // for all three and turn them on.
    r.track1 = (!r.startId1.isEmpty() && can1 != QLatin1String("0")) || can1 == QLatin1String("1");
    r.track3 = (!r.startId3.isEmpty() && can3 != QLatin1String("0")) || can3 == QLatin1String("1");
    // Tracks 1 and 3 take StartID and StopID for the markers they lack.
    if (r.stopId1.isEmpty())
        r.stopId1 = r.stopId;
    if (r.stopId3.isEmpty())
        r.stopId3 = r.stopId;
    if (r.startId1.isEmpty())
        r.startId1 = r.startId;
    if (r.startId3.isEmpty())
        r.startId3 = r.startId;
    *out = r;
    return true;
}

QString ReaderActionCaption(const QString& action)
{
    // Runs parallel to kReaderActions: a new or moved action needs the same change here, or
    // captions shift and an index past the end is read.
    static const QStringList captions { QStringLiteral("Sök upp besök"), QStringLiteral("Checka ut"), QStringLiteral("Checka in"),
                                        QStringLiteral("Checka ut/in"), QStringLiteral("Fråga"), QStringLiteral("I/O-enhet"),
                                        QStringLiteral("URL") };
    // An action not in the list gets the caption "Fråga", index 4.
    for (int i = 0; i < kReaderActions.size(); ++i) {
        if (kReaderActions.at(i).compare(action, Qt::CaseInsensitive) == 0)
            return captions.at(i);
    }
    return captions.at(4);
}

// Returns a copy taken under the lock, so a caller can go through it while another thread sets a
// new list.
QString ReaderList()
{
    QMutexLocker lock(&listLock);
    return readerList;
}

void SetReaderList(const QString& list)
{
    QMutexLocker lock(&listLock);
    readerList = list;
}

int ReaderCount() { return TabFieldCount(ReaderList()); }
QString ReaderNameAt(int index) { return index < 0 ? QString() : RecordKeyAt(index, ReaderList()); }
// Turns the inner ";" back into TAB, which makes the settings a record that GetRecordValue can
// read.
QString ReaderSettingsAt(int index) { return index < 0 ? QString() : SemicolonsToTabs(RecordValueAt(index, ReaderList())); }
QString ReaderInterfaceAt(int index) { return GetRecordValue(QStringLiteral("Interface"), ReaderSettingsAt(index)); }

QString ReadersOnComPort(int port)
{
    // A reader without "Comport" reads as port 0, so a search for 0 would find those that have no
    // port.
    if (port <= 0)
        return QString();
    QStringList out;
    for (int i = 0; i < ReaderCount(); ++i) {
        // Several readers may share a port. Their settings are flattened again, so that the TAB
        // between them stays unambiguous; the names are not included.
        if (GetRecordInt(QStringLiteral("Comport"), ReaderSettingsAt(i), 0) == port)
            out << TabsToSemicolons(ReaderSettingsAt(i));
    }
    return out.join(QLatin1Char('\t'));
}

QString AdamReaderNames()
{
    QString out;
    for (int i = 0; i < ReaderCount(); ++i) {
        // Each name is followed by a TAB, the last one too; with no match the result is empty.
        if (GetRecordValue(QStringLiteral("SearchFound"), ReaderSettingsAt(i)).compare(QLatin1String("Adam"), Qt::CaseInsensitive) == 0)
            out += ReaderNameAt(i) + QLatin1Char('\t');
    }
    return out;
}

// One above the highest port in use, not the first gap: ports 1 and 4 give 5, and an empty list
// gives 1.
int NextFreeComport(const QString& list)
{
    int highest = 0;
    for (int i = 0; i < TabFieldCount(list); ++i)
        highest = qMax(highest, GetRecordInt(QStringLiteral("Comport"), SemicolonsToTabs(RecordValueAt(i, list)), 0));
    return highest + 1;
}

// Counts on from the highest number among names of exactly this form: "Läsare 2" and "Läsare 7"
// give "Läsare 8". Names of another form are passed over, and with none that fit the result is
// "Läsare 1".
QString NewReaderName(const QStringList& names)
{
    static const QRegularExpression form(QStringLiteral("^Läsare (\\d+)$"));
    int highest = 0;
    for (const QString& n : names) {
        const auto m = form.match(n);
        if (m.hasMatch())
            highest = qMax(highest, m.captured(1).toInt());
    }
    return QStringLiteral("Läsare %1").arg(highest + 1);
}
