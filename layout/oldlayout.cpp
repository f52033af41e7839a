/*
 * Turns the bytes of an old form into tab-separated layout lines. ConvertOldLayout gathers bytes
 * until it meets the next known class name, then hands the gathered object to convertObject, which
 * picks a kind code through OldClassKind and fetches each value with ReadOldProperty. Pixel
 * lengths become millimetre text, colour names become numbers, and pictures are looked up on disk
 * by findPicture. The parts share one assumption: an object's bytes start with TPF0 or with a
 * length byte and the class name, so the cutting loop and classNameOf must change together.
 */
#include "layout/oldlayout.h"

#include "foundation/codec.h"
#include "foundation/paths.h"
#include "layout/layoutunits.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Lowest byte first: the bytes 2C 01 give 0x2C + 0x01 * 256 = 300. There is no range check here,
// so the caller must first make sure that count bytes remain after at.
quint32 littleEndian(const QByteArray& bytes, qsizetype at, int count)
{
    quint32 value = 0;
    // The cast through quint8 keeps a byte above 127 from being sign-extended, which would set all
    // the higher bits of the result.
    for (int i = 0; i < count; ++i)
        value |= quint32(quint8(bytes[at + i])) << (8 * i);
    return value;
}

QString latin(const QByteArray& bytes)
{
    return Cp1252::decode(bytes);
}

// The class name an object's bytes begin with: "TPF0" then the form's class,
// or a length byte and the name.
QString classNameOf(const QByteArray& object)
{
    qsizetype at = object.startsWith("TPF0") ? 4 : 0;
    if (at >= object.size())
        return QString();
    // The length is taken as it stands; mid() stops at the end of the object, so a name that is
    // cut short comes back shortened.
    const int length = quint8(object[at]);
    return latin(object.mid(at + 1, length));
}

// A property that is absent or no integer counts as 0 pixels, so the line still gets its entry.
QString lengthText(const QString& pixels)
{
    const std::optional<int> value = ParseInteger(pixels);
    return PixelsToMmText(value.value_or(0));
}

// The set arrives as raw text that may hold several names with other bytes between them, so the
// names are searched for inside it instead of being compared with the whole. Bold counts 1 and
// italic 2, so both together give 3.
QString fontStyle(const QString& set)
{
    const bool bold = set.contains(QLatin1String("fsBold"));
    const bool italic = set.contains(QLatin1String("fsItalic"));
    return bold && italic ? QStringLiteral("3") : italic ? QStringLiteral("2") : bold ? QStringLiteral("1") : QStringLiteral("0");
}

// Tries the stored path itself, then the same file name in a Logo folder and in the layout's own
// folder; the first that exists wins. With an empty hint nothing is tried and askPath is called at
// once. Its answer is returned as given, and an empty result means the picture was not found.
QString findPicture(const QString& hint, const OldLayoutPictures& pictures)
{
    QStringList candidates;
    if (!hint.isEmpty()) {
        candidates << hint;
        const QString name = FileNameOnly(hint, true);
        if (!pictures.layoutFolder.isEmpty()) {
            const QDir folder(pictures.layoutFolder);
            candidates << QDir(ParentFolder(AddTrailingBackslash(QDir::fromNativeSeparators(pictures.layoutFolder))))
                              .filePath(QStringLiteral("Logo/") + name)
                       << folder.filePath(name);
        }
    }
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty() && PathExists(candidate))
            return candidate;
    }
    return pictures.askPath ? pictures.askPath(hint) : QString();
}

// One object to one line; false when it cannot be converted.
bool convertObject(const QByteArray& object, const OldLayoutPictures& pictures, QString* line, bool* leftOut)
{
    *leftOut = false;
    // A form header is recognised by its signature, before classNameOf could return the form's own
    // class, which is a name the table does not know.
    int kind = object.startsWith("TPF0") ? OldClassKind(QStringLiteral("TPF0")) : 0;
    if (kind == 0)
        kind = OldClassKind(classNameOf(object));
    if (kind == 0)
        return false;
    auto prop = [&object](const char* name) { return ReadOldProperty(QString::fromLatin1(name), object); };
    QString out;
    // Each entry ends with a tab. The dat entry is added to out by hand, last and without a tab,
    // so the data runs to the end of the line.
    auto entry = [&out](const QString& key, const QString& value) { out += key + value + QLatin1Char('\t'); };
    auto position = [&] {
        entry(QStringLiteral("lft"), lengthText(prop("Left")));
        entry(QStringLiteral("top"), lengthText(prop("Top")));
        entry(QStringLiteral("wid"), lengthText(prop("Width")));
        entry(QStringLiteral("hei"), lengthText(prop("Height")));
    };
    // The angle is stored as a name such as "ang90", of which "90" is kept; an object without the
    // property is not turned.
    auto angle = [&] {
        QString a = prop("Angle");
        if (a.startsWith(QLatin1String("ang")))
            a.remove(0, 3);
        return a.isEmpty() ? QStringLiteral("0") : a;
    };
    switch (kind) {
    case 101:
    case 102: {
        entry(QStringLiteral("typ"), kind == 101 ? QStringLiteral("ftx") : QStringLiteral("dtx"));
        position();
        entry(QStringLiteral("ang"), angle());
        const QString height = prop("Font.Height");
        if (!height.isEmpty()) {
            entry(QStringLiteral("fnm"), prop("Font.Name"));
            // ReadOldProperty returns a one-byte number unsigned, while the height is stored
            // negative: -13 is the byte F3, read as 243, and 256 - 243 gives back 13 pixels.
            entry(QStringLiteral("fsz"), PixelsToMmText(256 - ParseInteger(height).value_or(0)));
            entry(QStringLiteral("fst"), fontStyle(prop("Font.Style")));
        } else {
            entry(QStringLiteral("fnm"), QStringLiteral("Arial"));
            entry(QStringLiteral("fsz"), QStringLiteral("2,75"));
            entry(QStringLiteral("fst"), QStringLiteral("0"));
        }
        entry(QStringLiteral("col"), ColorIdentToNumber(prop("Font.Color")));
        QString dat;
        if (kind == 102) {
            dat = prop("DataField");
            // A memo field exists for two data sources, so the field name gets a suffix to tell
            // them apart: "Memo" becomes "MemoPD" for dsPerson and "MemoKD" for any other source.
            if (dat.compare(QLatin1String("Memo"), Qt::CaseInsensitive) == 0)
                dat += prop("DataSource") == QLatin1String("dsPerson") ? QStringLiteral("PD") : QStringLiteral("KD");
        } else {
            dat = prop("Caption");
        }
        out += QStringLiteral("dat") + dat;
        break;
    }
    case 104:
        // Tag 7 marks a picture that has no file of its own, so its line carries the place alone;
        // the others need a file found through their Hint.
        if (prop("Tag") == QLatin1String("7")) {
            entry(QStringLiteral("typ"), QStringLiteral("pho"));
            position();
        } else {
            const QString file = findPicture(prop("Hint"), pictures);
            // Returning true with leftOut set tells the caller to drop the object without counting
            // it as failed. This happens before anything is added to out.
            if (file.isEmpty()) {
                *leftOut = true;
                return true;
            }
            entry(QStringLiteral("typ"), QStringLiteral("fim"));
            position();
            entry(QStringLiteral("trp"), QStringLiteral("0"));
            entry(QStringLiteral("rat"), QStringLiteral("1"));
            out += QStringLiteral("dat") + MakeRelativePath(file);
        }
        break;
    case 106:
        entry(QStringLiteral("typ"), QStringLiteral("shp"));
        position();
        // Tag 5 gets fixed colours and its own Color is not read; other shapes pass their Color on
        // as bcl and have pcl-1.
        if (prop("Tag") == QLatin1String("5")) {
            out += QStringLiteral("bcl-1\tpcl0\tpsz0,25\tknd0\tprn0\t");
        } else {
            entry(QStringLiteral("bcl"), ColorIdentToNumber(prop("Color")));
            out += QStringLiteral("pcl-1\tpsz0,25\tknd0\tprn1\t");
        }
        break;
    case 113:
        entry(QStringLiteral("typ"), QStringLiteral("bam"));
        position();
        entry(QStringLiteral("btp"), QStringLiteral("Interleaved2of5"));
        entry(QStringLiteral("ang"), angle());
        entry(QStringLiteral("tdt"), prop("Text"));
        out += QStringLiteral("dat") + prop("DataField");
        break;
    // The form itself becomes the header line. It has a size but no place, hence no call to
    // position().
    case 121:
        entry(QStringLiteral("typ"), QStringLiteral("csz"));
        entry(QStringLiteral("ver"), QStringLiteral("4.20"));
        entry(QStringLiteral("wid"), lengthText(prop("Width")));
        entry(QStringLiteral("hei"), lengthText(prop("Height")));
        entry(QStringLiteral("tbl"), QStringLiteral("Vilmaro"));
        break;
    default:
        return false;
    }
    *line = out;
    return true;
}

} // namespace

// The folder is made absolute, so the later search does not depend on the working folder. askPath
// stays unset until the caller fills it in.
OldLayoutPictures OldLayoutPictures::forFile(const QString& oldLayoutFile)
{
    OldLayoutPictures pictures;
    pictures.layoutFolder = QFileInfo(oldLayoutFile).absolutePath();
    return pictures;
}

// The table decides two things at once: where ConvertOldLayout cuts the stream and which branch of
// convertObject handles the object. A class added here needs a case there, unless it shares an
// existing code.
int OldClassKind(const QString& className)
{
    static const struct {
        const char* name;
        int kind;
    } table[] = {
        { "TPF0", 121 },
        { "TkuRotateLabel", 101 },
        { "TkuRotateDBText", 102 },
        { "TDBMemo", 102 },
        { "TLabel", 106 },
        { "TMyShape", 106 },
        { "Tku2of5", 113 },
        { "TImage", 104 },
        { "TPanel", 104 },
    };
    for (const auto& row : table) {
        if (className.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return row.kind;
    }
    return 0;
}

QString ReadOldProperty(const QString& name, const QByteArray& object)
{
    const QByteArray key = Cp1252::encode(name);
    if (key.isEmpty() || key.size() > 255)
        return QString();
    // The length byte is part of the search, so a short name is not found at the end of a longer
    // one: "Height" is sought as 06 "Height", which does not match inside 0B "Font.Height", where
    // a dot precedes it.
    const QByteArray needle = char(key.size()) + key;
    const qsizetype at = object.indexOf(needle);
    if (at < 0)
        return QString();
    qsizetype pos = at + needle.size();
    if (pos >= object.size())
        return QString();
    const int type = quint8(object[pos++]);
    const qsizetype left = object.size() - pos;
    // The type byte decides how the value is laid out. Types 2, 3 and 4 are numbers of one, two
    // and four bytes, read unsigned; type 11 runs up to the next zero byte; any other type is read
    // as a length byte followed by text. A number cut off by the end of the object gives an empty
    // text.
    switch (type) {
    case 2:
        return left >= 1 ? QString::number(littleEndian(object, pos, 1)) : QString();
    case 3:
        return left >= 2 ? QString::number(littleEndian(object, pos, 2)) : QString();
    case 4:
        return left >= 4 ? QString::number(littleEndian(object, pos, 4)) : QString();
    case 11: {
        const qsizetype end = object.indexOf('\0', pos);
        return latin(object.mid(pos, (end < 0 ? object.size() : end) - pos));
    }
    default:
        if (left < 1)
            return QString();
        return latin(object.mid(pos + 1, quint8(object[pos])));
    }
}

QString ColorIdentToNumber(const QString& colour)
{
    // Text without the "cl" prefix passes through, and so does an empty text when the property was
    // absent. Names are compared with case, and an unknown "cl" name falls back to black. The
    // numbers have red in the lowest byte: clRed is 255, clBlue 255 * 65536 = 16711680.
    if (!colour.startsWith(QLatin1String("cl")))
        return colour;
    static const struct {
        const char* name;
        const char* number;
    } table[] = {
        { "clBlack", "0" }, { "clMaroon", "128" }, { "clGreen", "32768" }, { "clOlive", "32896" },
        { "clNavy", "8388608" }, { "clPurple", "8388736" }, { "clTeal", "8421376" }, { "clGray", "8421504" },
        { "clSilver", "12632256" }, { "clRed", "255" }, { "clLime", "65280" }, { "clYellow", "65535" },
        { "clBlue", "16711680" }, { "clFuchsia", "16711935" }, { "clAqua", "16776960" }, { "clLtGray", "12632256" },
        { "clDkGray", "8421504" }, { "clWhite", "16777215" }, { "clNone", "536870911" },
        { "clDefault", "536870912" }, { "clWindowText", "-2147483640" },
    };
    for (const auto& row : table) {
        if (colour == QLatin1String(row.name))
            return QString::fromLatin1(row.number);
    }
    return QStringLiteral("0");
}

void ConvertOldLayout(const QByteArray& bytes, const OldLayoutPictures& pictures, QStringList* lines, QStringList* failed)
{
    QByteArray object;
    // Finishes one gathered object. An object left out on purpose reaches neither list.
    auto convert = [&](const QByteArray& text) {
        if (text.isEmpty())
            return;
        QString line;
        bool leftOut = false;
        if (!convertObject(text, pictures, &line, &leftOut)) {
            const QString name = text.startsWith("TPF0") ? QStringLiteral("TPF0") : classNameOf(text);
            if (OldClassKind(name) != 0)
                failed->append(name);
            return;
        }
        if (!leftOut && !line.isEmpty())
            lines->append(line);
    };
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        object += bytes[i++];
        // Skipping the block keeps picture bytes from being mistaken for class names. The name
        // stays in object, but the next byte added ends the match, so the same block is not
        // skipped twice.
        if (object.endsWith(".Data")) {
            // Picture data: a type byte and a four-byte length, skipped whole.
            if (i + 5 > size)
                break;
            const quint32 length = littleEndian(bytes, i + 1, 4);
            i += 5;
            // A length beyond the end of the stream moves to the end instead of past it; what was
            // gathered so far is still converted after the loop.
            i = length > quint32(size - i) ? size : i + qsizetype(length);
            continue;
        }
        // A class name can only follow a zero byte. The byte after it is tried as a length: 00 06
        // "TLabel" closes the current object and starts a new one with 06 "TLabel", the form
        // classNameOf expects. If the name is unknown, the length and the text join the current
        // object and gathering goes on.
        if (object.endsWith('\0') && i < size) {
            const int n = quint8(bytes[i]);
            // A further zero is not consumed here; the next round adds it to the object and looks
            // again at the byte behind it.
            if (n == 0)
                continue;
            ++i;
            const QByteArray name = bytes.mid(i, n);
            i += name.size();
            if (OldClassKind(latin(name)) != 0) {
                convert(object);
                object = QByteArray(1, char(n));
            } else {
                object += char(n);
            }
            object += name;
        }
    }
    // No class name follows the last object, so it is converted here. Empty input ends here too,
    // and adds nothing.
    convert(object);
}
