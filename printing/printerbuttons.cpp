/*
 * Edits, displays and prints from the table of printer buttons, addressing a button by its index
 * in parallel TAB lists. One table of member pointers and one list of keys, in the same order, let
 * the record and delete functions treat the twelve lists alike. For display, an entry is turned
 * into row cells, column widths and an icon number. For printing, PrintWithPrinterButton() turns
 * an entry into one badge request and, when a copy printer is named, a second one, each sent
 * through PrintBadge().
 */
#include "printerbuttons.h"

#include "badgeprint.h"
#include "magtracks.h"
#include "printeraccess.h"

#include "foundation/language.h"
#include "foundation/paths.h"
#include "foundation/records.h"

#include <QPrinterInfo>

#include <array>

namespace {

using ListMember = QString PrinterButtonSettings::*;

// The order must match PrinterButtonKeys(): position i here is stored under key i there. A new
// list has to be added in both places, and the literal 12 in the record loops raised with it.
const std::array<ListMember, 12>& lists()
{
    static const std::array<ListMember, 12> members { &PrinterButtonSettings::Name, &PrinterButtonSettings::Printer,
        &PrinterButtonSettings::FixedLayout, &PrinterButtonSettings::OffsetLeft, &PrinterButtonSettings::OffsetTop,
        &PrinterButtonSettings::Orientation, &PrinterButtonSettings::Status, &PrinterButtonSettings::MultiPage,
        &PrinterButtonSettings::CopyPrinter, &PrinterButtonSettings::Mifare, &PrinterButtonSettings::MagEncode,
        &PrinterButtonSettings::PrePrintImages };
    return members;
}

bool isHttp(const QString& printer)
{
    return printer.startsWith(QLatin1String("HTTP@"));
}

// A button's MagEncode entry: TABs as byte FF and ";" as "[semi]".
QString PrintMagSettings(const QString& entry)
{
    QString record = UnpackSubRecord(entry);
    record.replace(QStringLiteral("[semi]"), QStringLiteral(";"));
    return record;
}

double millimetres(const QString& text)
{
    QString normal = text.trimmed();
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    return normal.toDouble();
}

} // namespace

int PrinterButtonSettings::count() const
{
    return TabFieldCount(Name);
}

PrinterButtonSettings& PrinterButtons()
{
    static PrinterButtonSettings table;
    return table;
}

const QStringList& PrinterButtonKeys()
{
    static const QStringList keys { QStringLiteral("Name"), QStringLiteral("Printer"), QStringLiteral("FixedLayout"),
        QStringLiteral("OffsetLeft"), QStringLiteral("OffsetTop"), QStringLiteral("Orientation"), QStringLiteral("Status"),
        QStringLiteral("MultiPage"), QStringLiteral("CopyPrinter"), QStringLiteral("Mifare"), QStringLiteral("MagEncode"),
        QStringLiteral("PrePrintImages") };
    return keys;
}

// Pairs with SetPrinterButtonRecord(): both walk keys and lists by the same position, so a record
// built from one entry can be written into another.
QString PrinterButtonRecord(const PrinterButtonSettings& table, int index)
{
    QString record;
    for (int i = 0; i < 12; ++i)
        record = SetRecordValue(PrinterButtonKeys().at(i), TabField(index, table.*(lists()[i])), record);
    return record;
}

void SetPrinterButtonRecord(PrinterButtonSettings& table, int index, const QString& record)
{
    for (int i = 0; i < 12; ++i) {
        QString& list = table.*(lists()[i]);
        list = SetTabField(index, list, GetRecordValue(PrinterButtonKeys().at(i), record));
    }
}

void DeletePrinterButton(PrinterButtonSettings& table, int index)
{
    // Taken once, before the loop: Name is itself the first list to be shortened, and a count read
    // later would cut the last button from the lists that follow.
    const int count = table.count();
    for (ListMember member : lists()) {
        QString& list = table.*member;
        // Every list keeps one entry per button, even where its values are empty.
        QStringList fields;
        for (int i = 0; i < count; ++i) {
            if (i != index)
                fields << TabField(i, list);
        }
        // The closing TAB ends the last entry too, so a single empty value is kept as one TAB and
        // stays distinct from a list with no buttons. Removing index 1 of A, B, C leaves
        // "A<TAB>C<TAB>".
        list = fields.isEmpty() ? QString() : fields.join(QLatin1Char('\t')) + QLatin1Char('\t');
    }
}

// Works from left to right and consumes a doubled "&" as a pair, so "&Print && copy" gives "Print
// & copy". In "&&&" the first two give one "&" and the third, having no partner, is dropped.
QString StripAccelerators(const QString& caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += caption.at(i);
    }
    return out;
}

QString OrientationCaption(const QString& value)
{
    const QStringList items = Translate(QStringLiteral("dlgEditPrinterButton.rgOrient.Items"), QStringLiteral("Skrivare;Stående;Liggande"))
                                  .split(QLatin1Char(';'));
    // Values other than "1" and "2", the empty one included, take the first caption, the printer's
    // own orientation.
    const int index = value == QLatin1String("1") ? 1 : value == QLatin1String("2") ? 2 : 0;
    // A translation with fewer than three items falls back to its first one instead of giving an
    // empty caption.
    return items.value(index, items.value(0));
}

QString UnpackSubRecord(const QString& entry, QChar marker)
{
    QString out = entry;
    out.replace(marker, QLatin1Char('\t'));
    return out;
}

QString PackSubRecord(const QString& record, QChar marker)
{
    QString out = record;
    out.replace(QLatin1Char('\t'), marker);
    return out;
}

// The ten columns are matched by position with PrinterButtonColumnWidths() and PrinterButtonRow(),
// so a column is added, moved or removed in all three.
QStringList PrinterButtonColumns()
{
    return { QStringLiteral("Namn"), QStringLiteral("Skrivare"), QStringLiteral("Vänsterk."), QStringLiteral("Överkant"),
        QStringLiteral("Orientering"), QStringLiteral("Fast layout"), QStringLiteral("Status"), QStringLiteral("Kopia"),
        QStringLiteral("Multi"), QStringLiteral("Mifare") };
}

QList<int> PrinterButtonColumnWidths(const PrinterButtonParts& parts)
{
    return { 80, 120, 60, 60, 65, 70, parts.status ? 45 : 0, parts.copy ? 105 : 0, parts.multi ? 40 : 0,
        parts.mifare ? 45 : 0 };
}

// A card order over HTTP shows a caption in place of its raw printer text and has no orientation.
// CopyPrinter and Mifare hold packed sub-records, of which the row shows a single value: the
// copy's printer and the chip's type.
QStringList PrinterButtonRow(const PrinterButtonSettings& table, int index)
{
    const QString printer = TabField(index, table.Printer);
    const bool http = isHttp(printer);
    return { StripAccelerators(TabField(index, table.Name)),
        http ? Translate(QStringLiteral("Send to Brennika"), QStringLiteral("Skicka till Brennika")) : printer,
        TabField(index, table.OffsetLeft), TabField(index, table.OffsetTop),
        http ? QString() : OrientationCaption(TabField(index, table.Orientation)), TabField(index, table.FixedLayout),
        TabField(index, table.Status) == QLatin1String("1") ? Translate(QStringLiteral("Yes"), QStringLiteral("Ja"))
                                                            : Translate(QStringLiteral("No"), QStringLiteral("Nej")),
        GetRecordValue(QStringLiteral("Printer"), UnpackSubRecord(TabField(index, table.CopyPrinter))),
        TabField(index, table.MultiPage), GetRecordValue(QStringLiteral("Type"), UnpackSubRecord(TabField(index, table.Mifare))) };
}

// An empty printer and an HTTP target do not count as missing, since neither names an installed
// printer. Names are compared without regard to case, as SelectPrinterByName() does for ASCII
// letters.
bool PrinterButtonPrinterMissing(const PrinterButtonSettings& table, int index)
{
    const QString printer = TabField(index, table.Printer);
    if (printer.isEmpty() || isHttp(printer))
        return false;
    const QString wanted = printer.toLower();
    for (const QString& installed : GetPrinterNames()) {
        if (installed.toLower() == wanted)
            return false;
    }
    return true;
}

// The order of the tests decides between overlapping cases: a multi-card button keeps icon 1 even
// when its printer is not installed, and a network printer that is not installed gets 5, not 3. A
// button without a printer ends at 0.
int PrinterButtonIcon(const PrinterButtonSettings& table, int index, const PrinterButtonParts& parts)
{
    const QString printer = TabField(index, table.Printer);
    if (parts.multi && !TabField(index, table.MultiPage).isEmpty())
        return 1;
    if (isHttp(printer))
        return 4;
    if (PrinterButtonPrinterMissing(table, index))
        return 5;
    if (IsNetworkPrinter(printer))
        return 3;
    return 0;
}

// Prints the button's own badge first and the copy only if that succeeded. When the copy fails, ok
// stays false and error gives the copy's reason, although the first badge has already been
// printed. Problems from both prints are gathered in one list.
ButtonPrintResult PrintWithPrinterButton(const PrinterButtonSettings& table, int index, const QString& layout,
    const QString& visitRecord, const QString& layoutFolder, const QString& photoFile, const QString& signatureFile)
{
    ButtonPrintResult result;
    if (index < 0 || index >= table.count()) {
        result.error = QStringLiteral("Skrivarknappen finns inte");
        return result;
    }
    const auto printOne = [&](const QString& printer, const QString& fixedLayout, const QString& left, const QString& top,
                              const QString& orientation, const QString& magSettings) {
        if (isHttp(printer)) {
            result.error = QStringLiteral("Kortbeställning över HTTP finns inte i denna version");
            return false;
        }
        BadgePrintRequest request;
        // The caller's layout wins for both badges. A fixed layout counts only when the caller
        // gives none, and it is taken as a name within layoutFolder: folder "C:\L" and fixed
        // layout "a.x" give "C:\L\a.x".
        request.layout = layout.isEmpty() && !fixedLayout.isEmpty() ? AddTrailingBackslash(layoutFolder) + fixedLayout : layout;
        request.visitRecord = visitRecord;
        request.printerName = printer;
        request.offsetLeft = millimetres(left);
        request.offsetTop = millimetres(top);
        // Empty or unreadable text gives 0.
        request.orientation = orientation.toInt();
        request.photoFile = photoFile;
        request.signatureFile = signatureFile;
        // The button's encoder settings give the tracks for this badge only.
        request.magEncoder = MagEncoderInputsOf(PrintMagSettings(magSettings));
        const BadgePrintResult printed = PrintBadge(request);
        result.problems << printed.problems;
        if (!printed.ok)
            result.error = printed.error;
        return printed.ok;
    };
    if (!printOne(TabField(index, table.Printer), TabField(index, table.FixedLayout), TabField(index, table.OffsetLeft),
            TabField(index, table.OffsetTop), TabField(index, table.Orientation), TabField(index, table.MagEncode)))
        return result;
    // The copy's settings are a record within one entry, so its TABs must be restored before
    // values can be read by key.
    const QString copy = UnpackSubRecord(TabField(index, table.CopyPrinter));
    const QString copyPrinter = GetRecordValue(QStringLiteral("Printer"), copy);
    if (!copyPrinter.isEmpty()) {
        const QString copyLayout = GetRecordValue(QStringLiteral("Layout"), copy);
        // The copy falls back to the button's fixed layout, but not to its offsets: a missing Left
        // or Top is 0. Its MagEncode lies one level deeper, with TABs as FE, and is repacked to FF
        // because printOne expects the form that a button's own entry has.
        if (!printOne(copyPrinter, copyLayout.isEmpty() ? TabField(index, table.FixedLayout) : copyLayout,
                GetRecordValueDef(QStringLiteral("Left"), copy, QStringLiteral("0")),
                GetRecordValueDef(QStringLiteral("Top"), copy, QStringLiteral("0")), GetRecordValue(QStringLiteral("Orient"), copy),
                PackSubRecord(UnpackSubRecord(GetRecordValue(QStringLiteral("MagEncode"), copy), QChar(0xFE)))))
            return result;
    }
    result.ok = true;
    return result;
}
