/*
 * Turns the texts and choices of the layout dialogs into fields of a layout header and list table,
 * and back again. List layouts and label sheets follow the same round: one function reads the
 * header into a settings object, one takes in what the user entered, and one writes the settings
 * out; card layouts go straight from the dialog's choices to the header. Lengths travel as texts
 * and are parsed where they are used. Pixel geometry is worked out at four pixels per millimetre
 * and is not written to the header, so it is computed anew from the texts.
 */
#include "editor/layoutproperties.h"

#include "foundation/language.h"
#include "foundation/paths.h"
#include "foundation/rounding.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace {

// Text that does not parse counts as 0, so callers that must refuse bad input, such as
// ApplyCardProperties, call ParseDecimal themselves.
double number(const QString& text)
{
    return ParseDecimal(text).value_or(0);
}

int rounded(double value)
{
    return int(RoundHalfEven(value));
}

} // namespace

// --- card layouts -------------------------------------------------------------

const QList<CardSizePreset>& CardSizePresets()
{
    // kOwnCardSize is the index of the last entry, and the functions below treat every index under
    // it as a real preset. A new preset has to go before "Egen", and the constant has to move with
    // it.
    static const QList<CardSizePreset> presets = {
        { QStringLiteral("A4"), 210, 297 },
        { QStringLiteral("Kortinlaga"), 50, 82 },
        { QStringLiteral("CR80"), 54, 85.5 },
        { QStringLiteral("Egen"), 0, 0 },
    };
    return presets;
}

// Both sides are compared as two-decimal texts, so differences beyond the second decimal do not
// matter. Portrait is tried before landscape for each preset: 54 by 85.5 gives preset 2 in
// portrait, and 85.5 by 54 gives preset 2 in landscape.
CardSizeFields MatchCardSize(const QString& width, const QString& height)
{
    CardSizeFields fields;
    fields.width = FormatFixed2(number(width));
    fields.height = FormatFixed2(number(height));
    const QList<CardSizePreset>& presets = CardSizePresets();
    // The loop stops short of "Egen", whose 0 by 0 would otherwise match two unreadable texts and
    // set an orientation.
    for (int i = 0; i < kOwnCardSize; ++i) {
        const QString w = FormatFixed2(presets[i].width);
        const QString h = FormatFixed2(presets[i].height);
        if (fields.width == w && fields.height == h) {
            fields.preset = i;
            fields.landscape = false;
            return fields;
        }
        if (fields.width == h && fields.height == w) {
            fields.preset = i;
            fields.landscape = true;
            return fields;
        }
    }
    // No match: the preset keeps its default of kOwnCardSize and the orientation stays unset.
    return fields;
}

// Goes the other way from MatchCardSize: preset 2 in landscape gives the texts for 85.5 and 54,
// which match back to the same preset and orientation.
std::optional<std::pair<QString, QString>> PresetSizeTexts(int preset, bool landscape)
{
    if (preset < 0 || preset >= kOwnCardSize)
        return std::nullopt;
    const CardSizePreset& p = CardSizePresets().at(preset);
    const QString w = FormatFixed2(p.width);
    const QString h = FormatFixed2(p.height);
    return landscape ? std::make_pair(h, w) : std::make_pair(w, h);
}

// A name ends at its first dot, so "a.b.xml" is listed as "a", and two files that differ only
// after that dot give the same name twice. A folder that does not exist gives an empty list.
QStringList ListLayoutNames(const QString& folder, const QString& mask)
{
    QStringList names;
    const QDir dir(ResolvePath(folder));
    const QStringList files = dir.entryList(QDir::Files);
    for (const QString& file : files) {
        if (MatchesWindowsMask(file, mask))
            names.append(file.section(QLatin1Char('.'), 0, 0));
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

// The two fixed entries take positions 0 and 1, so the template names start at 2.
QStringList TemplateEntries(const QStringList& templateNames, const CardListEntries& entries)
{
    return QStringList { entries.frontOnly, entries.frontAndBack } + templateNames;
}

// Undoes the mapping that ApplyCardProperties makes: the stored marker shows as front and back, an
// empty name as front only, and other names show as they are.
QString TemplateShownText(const QString& templateName, const CardListEntries& entries)
{
    if (templateName == kBacksideNewPage)
        return entries.frontAndBack;
    return templateName.isEmpty() ? entries.frontOnly : templateName;
}

QStringList NoneFirstEntries(const QStringList& names, const CardListEntries& entries)
{
    return QStringList { entries.none } + names;
}

// Position 0 holds a "not used" entry in either wording, so an index above 0 means a real chip
// layout. ChipLayoutIndex and ApplyCardProperties both rely on this.
QStringList ChipLayoutEntries(const QStringList& chipNames, const CardListEntries& entries)
{
    QStringList list { entries.chipFormEntry };
    list += chipNames;
    if (list.size() != 1)
        list[0] = Translate(QStringLiteral("(Not used)"), entries.chipNotUsed);
    return list;
}

// The candidates form the outer loop, so an exact name wins over one with an extension wherever
// they stand: for "abc", a list holding "abc.vmx" at 1 and "abc" at 2 gives 2.
int ChipLayoutIndex(const QStringList& chipEntries, const QString& chipLayout)
{
    if (chipLayout.isEmpty())
        return 0;
    for (const QString& candidate :
        { chipLayout, chipLayout + QStringLiteral(".vmx"), chipLayout + QStringLiteral(".xml") }) {
        // Starts at 1 so that a chip layout named like the fixed entry cannot select it by its
        // text.
        for (int i = 1; i < chipEntries.size(); ++i) {
            if (chipEntries[i].compare(candidate, Qt::CaseInsensitive) == 0)
                return i;
        }
    }
    return 0;
}

QString TableShownText(const QString& dataTable, const QStringList& tableEntries)
{
    if (!dataTable.isEmpty())
        return dataTable;
    // Has to come before the size test below, because first() may not be called on an empty list.
    if (tableEntries.isEmpty())
        return QString();
    return tableEntries.size() < 3 ? tableEntries.first() : tableEntries.at(1);
}

// The first test that holds decides, so the order is a ranking. The first one needs both files in
// the program folder itself, while the other two look in its "sys" folder; when none holds, the
// current table is kept.
QString NewLayoutDataTable(const QString& programFolder, const QString& tableHint, const QString& current)
{
    const QDir program(ResolvePath(programFolder));
    if (PathExists(program.filePath(QStringLiteral("vilmaro.exe"))) && PathExists(program.filePath(QStringLiteral("vilmaro.tab"))))
        return QStringLiteral("Vilmaro");
    if (!tableHint.isEmpty() && PathExists(program.filePath(QStringLiteral("sys/") + tableHint + QStringLiteral(".tab"))))
        return tableHint;
    if (PathExists(program.filePath(QStringLiteral("sys/vilmaron.tab"))))
        return QStringLiteral("VilmaroN");
    return current;
}

// The size is checked before anything is written, so a refusal leaves the header and
// printBackground as they were. The error pointer may be null; the other two pointers may not.
bool ApplyCardProperties(const CardProperties& choice, const CardListEntries& entries, LayoutHeader* header,
    bool* printBackground, QString* error)
{
    const std::optional<double> width = ParseDecimal(choice.width);
    const std::optional<double> height = ParseDecimal(choice.height);
    if (!width || !height || *width <= 0 || *height <= 0) {
        if (error)
            *error = Translate(QStringLiteral("Enter the width and height in millimetres."),
                QStringLiteral("Ange bredd och höjd i millimeter."));
        return false;
    }
    header->width = Length::fromMm(*width);
    header->height = Length::fromMm(*height);
    header->orientation = std::clamp(choice.orientation, 0, 2);
    // The choice is recognised by its shown text, so the entries passed in must be the same ones
    // that filled the dialog's lists.
    if (choice.templateText == entries.frontAndBack)
        header->templateName = kBacksideNewPage;
    else if (choice.templateText == entries.frontOnly)
        header->templateName.clear();
    else
        header->templateName = choice.templateText;
    header->backSide = choice.backText == entries.none ? QString() : choice.backText;
    // Decided by position and not by text, because the first chip entry can carry either of two
    // wordings.
    header->chipLayout = choice.chipIndex > 0 ? choice.chipText : QString();
    header->table = choice.tableText == entries.none ? QString() : choice.tableText;
    header->background = choice.background;
    *printBackground = !choice.doNotPrintBackground;
    return true;
}

// --- list layouts -----------------------------------------------------------

QString ListColumnEntry(const ListColumn& column)
{
    const QString field = column.heading.isEmpty() ? column.field : column.field + QLatin1Char('=') + column.heading;
    return field + QLatin1Char('\t') + column.width;
}

// Only the first "=" separates field from heading, so "a=b=c" gives the field "a" and the heading
// "b=c". An entry without a tab, or with nothing after it, gets the width "40,00".
ListColumn ParseListColumn(const QString& entry)
{
    ListColumn column;
    const QString field = entry.section(QLatin1Char('\t'), 0, 0);
    column.width = entry.section(QLatin1Char('\t'), 1, 1);
    const qsizetype eq = field.indexOf(QLatin1Char('='));
    column.field = eq < 0 ? field : field.left(eq);
    column.heading = eq < 0 ? QString() : field.mid(eq + 1);
    if (column.width.isEmpty())
        column.width = QStringLiteral("40,00");
    return column;
}

// The search is case-sensitive. With the fields A, B and C, a previous A gives 1, while a previous
// C wraps round to 0.
int NextColumnFieldIndex(const QStringList& fields, const QString& previous)
{
    if (previous.isEmpty())
        return 0;
    const qsizetype at = fields.indexOf(previous);
    if (at < 0 || at + 1 >= fields.size())
        return 0;
    return int(at + 1);
}

// A width of 40 mm gives pixel 160. Unreadable text gives no value, so the caller can tell it from
// a width of 0.
std::optional<int> ColumnMarkerPixel(const QString& width)
{
    const std::optional<double> mm = ParseDecimal(width);
    if (!mm)
        return std::nullopt;
    return rounded(*mm * 4);
}

QString ColumnWidthAtMarker(int pixel)
{
    return FormatFixed2((pixel + 5) / 4.0);
}

// The limits pass through the same formatter as the input, so "210" and "210" with two zero
// decimals are equal here, whatever the decimal separator.
PagePreset ListPagePreset(const QString& width, const QString& height)
{
    const QString w = FormatFixed2(number(width));
    const QString h = FormatFixed2(number(height));
    if (w == FormatFixed2(210) && h == FormatFixed2(297))
        return PagePreset::A4Portrait;
    if (w == FormatFixed2(297) && h == FormatFixed2(210))
        return PagePreset::A4Landscape;
    return PagePreset::Other;
}

// No parsing takes place: "210" by "297" is A4 portrait, but the same size typed with decimals or
// a space is Other.
PagePreset LabelPagePreset(const QString& width, const QString& height)
{
    if (width == QLatin1String("210") && height == QLatin1String("297"))
        return PagePreset::A4Portrait;
    if (width == QLatin1String("297") && height == QLatin1String("210"))
        return PagePreset::A4Landscape;
    return PagePreset::Other;
}

// Without a list table, only the page size, orientation and table name come from the header, and
// the rest keeps the defaults of ListLayoutSettings.
ListLayoutSettings ListSettingsOf(const LayoutHeader& header, const ListTable* table)
{
    ListLayoutSettings s;
    s.width = FormatUpTo2(header.width.mm());
    s.height = FormatUpTo2(header.height.mm());
    s.orientation = header.orientation;
    s.table = header.table;
    if (!table)
        return s;
    s.left = table->left.isEmpty() ? QStringLiteral("0") : table->left;
    s.top = table->top.isEmpty() ? QStringLiteral("0") : table->top;
    // The line stores the table's size and not its right and bottom margins, so these are what
    // remains of the page: 210 - 20 - 180 gives a right margin of 10.
    s.right = FormatUpTo2(header.width.mm() - number(table->left) - table->width.mm());
    s.bottom = FormatUpTo2(header.height.mm() - number(table->top) - table->height.mm());
    if (s.right.isEmpty())
        s.right = QStringLiteral("0");
    if (s.bottom.isEmpty())
        s.bottom = QStringLiteral("0");
    s.rowFont = table->rowFont;
    s.rowFontSize = table->rowFontSize;
    s.columnFont = table->headerFont;
    s.columnFontSize = table->headerFontSize;
    s.rowHeight = table->rowHeight;
    s.lineColour = table->lineColour;
    s.lineSize = table->lineWidth;
    s.columnLines = table->columnLines;
    s.rowLines = table->rowLines;
    s.rowsPerPage = table->rowsPerPage;
    // Skipping empty parts makes an empty names text give no columns, which means variable
    // columns. The widths keep their empty parts, so that a blank width does not shift the ones
    // after it.
    const QStringList names = table->columnNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList widths = table->columnWidths.split(QLatin1Char(';'));
    for (int i = 0; i < names.size(); ++i) {
        // Used here only to split field from heading. The default width it fills in is replaced at
        // once by the entry at the same position in the widths; value() gives an empty text when
        // there are fewer widths than names.
        ListColumn column = ParseListColumn(names[i]);
        column.width = widths.value(i);
        if (column.width.isEmpty())
            column.width = QStringLiteral("40,00");
        s.columns.append(column);
    }
    return s;
}

// The margins are cleaned before the rectangle is computed from them. The page width and height
// are used as they stand, and unreadable ones count as 0.
void AcceptListSettings(ListLayoutSettings* s)
{
    for (QString* margin : { &s->top, &s->bottom, &s->left, &s->right }) {
        *margin = margin->trimmed();
        if (margin->isEmpty())
            *margin = QStringLiteral("0");
    }
    // The size text stays as typed while the font takes whole points: 11.4 gives 11. An empty text
    // leaves the font's points alone.
    for (auto [font, size] : { std::pair { &s->columnFont, &s->columnFontSize }, std::pair { &s->rowFont, &s->rowFontSize } }) {
        *size = size->trimmed();
        if (!size->isEmpty())
            font->points = double(rounded(number(*size)));
    }
    s->lineSize = s->lineSize.trimmed();
    if (s->lineSize.isEmpty())
        s->lineSize = QStringLiteral("0,25");
    // With the default page and margins, the corners are (80, 80) and (800, 1148). The second
    // corner is exclusive, but QRect counts it as inside, so its width() is 721 where right minus
    // left is the true 720.
    s->table_ = QRect(QPoint(rounded(number(s->left) * 4), rounded(number(s->top) * 4)),
        QPoint(rounded((number(s->width) - number(s->right)) * 4), rounded((number(s->height) - number(s->bottom)) * 4)));
}

// Reverses ListSettingsOf: a page of 210 with margins of 20 and 10 stores a table width of 180.
// Both pointers must be valid.
void WriteListSettings(const ListLayoutSettings& s, LayoutHeader* header, ListTable* table)
{
    header->width = Length::fromMm(number(s.width));
    header->height = Length::fromMm(number(s.height));
    // The settings use -1 for an orientation not set; the header gets 0 for it.
    header->orientation = s.orientation > 0 ? s.orientation : 0;
    header->table = s.table;
    table->left = FormatFixed2(number(s.left));
    table->top = FormatFixed2(number(s.top));
    table->width = Length::fromMm(number(s.width) - number(s.left) - number(s.right));
    table->height = Length::fromMm(number(s.height) - number(s.top) - number(s.bottom));
    table->lineColour = s.lineColour;
    table->lineWidth = s.lineSize;
    table->rowFont = s.rowFont;
    table->rowFontSize = s.rowFontSize;
    table->headerFont = s.columnFont;
    table->headerFontSize = s.columnFontSize;
    table->rowHeight = s.rowHeight;
    table->rowLines = s.rowLines;
    table->columnLines = s.columnLines;
    table->rowsPerPage = s.rowsPerPage;
    QStringList names;
    QStringList widths;
    // Each column adds one part to both lists, even when its width is empty, so a position in one
    // text belongs to the same position in the other.
    for (const ListColumn& column : s.columns) {
        names.append(column.heading.isEmpty() ? column.field : column.field + QLatin1Char('=') + column.heading);
        widths.append(column.width);
    }
    table->columnNames = names.join(QLatin1Char(';'));
    table->columnWidths = widths.join(QLatin1Char(';'));
}

// --- label sheets -----------------------------------------------------------

LabelSheetInput LabelSheetInputOf(const LabelSheetSettings& s)
{
    // The values are matched to the fields by order alone. All of them are strings, so swapping
    // two, or reordering the struct, would still compile and put texts in the wrong boxes.
    return { s.width, s.height, QString::number(s.columns), QString::number(s.rows), s.top, s.bottom, s.left, s.right,
        s.table };
}

// With the default sheet of 210 by 297, 3 columns, 7 rows and no margins, the pitches are 840 / 3
// = 280 and 1188 / 7 = 169.71, and the first label runs from (0, 0) to (280, 170). The pitches
// stay fractional: seven rows of a rounded 170 would come to 1190, two pixels past the sheet.
void ComputeLabelGrid(LabelSheetSettings* s)
{
    const int left = rounded(number(s->left) * 4);
    const int top = rounded(number(s->top) * 4);
    // Counts below 1 are treated as 1, so the division holds for settings that did not pass
    // through AcceptLabelSheet.
    s->pitchAcross = (number(s->width) * 4 - (number(s->right) * 4 + left)) / std::max(1, s->columns);
    s->pitchDown = (number(s->height) * 4 - (number(s->bottom) * 4 + top)) / std::max(1, s->rows);
    s->firstLabel = QRect(QPoint(left, top), QPoint(rounded(left + s->pitchAcross), rounded(top + s->pitchDown)));
}

// Only the two counts can cause a refusal. The sizes and margins are taken as typed, and
// ComputeLabelGrid counts unreadable ones as 0.
bool AcceptLabelSheet(const LabelSheetInput& input, LabelSheetSettings* settings, QString* error)
{
    const std::optional<int> columns = ParseInteger(input.columns.trimmed());
    const std::optional<int> rows = ParseInteger(input.rows.trimmed());
    if (!columns || *columns < 1 || !rows || *rows < 1) {
        if (error)
            *error = Translate(QStringLiteral("Labels per row and rows must be whole numbers of at least 1."),
                QStringLiteral("Antal etiketter per rad och antal rader måste vara heltal, minst 1."));
        return false;
    }
    // Starting from a copy carries over what the dialog's fields do not cover, such as hideTable,
    // and the caller's settings change only once everything is computed.
    LabelSheetSettings s = *settings;
    s.width = input.width;
    s.height = input.height;
    s.columns = *columns;
    s.rows = *rows;
    s.top = input.top.isEmpty() ? QStringLiteral("0") : input.top;
    s.bottom = input.bottom.isEmpty() ? QStringLiteral("0") : input.bottom;
    s.left = input.left.isEmpty() ? QStringLiteral("0") : input.left;
    s.right = input.right.isEmpty() ? QStringLiteral("0") : input.right;
    s.table = input.table;
    ComputeLabelGrid(&s);
    *settings = s;
    return true;
}

LabelSheetSettings LabelSheetSettingsOf(const LayoutHeader& header)
{
    LabelSheetSettings s;
    s.width = FormatUpTo2(header.width.mm());
    s.height = FormatUpTo2(header.height.mm());
    // A header that is not yet a label sheet keeps the default 3 by 7 grid without margins, but
    // still gives its own page size and table.
    if (header.labelSheet) {
        s.columns = std::max(1, header.labelColumns);
        s.rows = std::max(1, header.labelRows);
        s.top = header.marginTop.isEmpty() ? QStringLiteral("0") : header.marginTop;
        s.bottom = header.marginBottom.isEmpty() ? QStringLiteral("0") : header.marginBottom;
        s.left = header.marginLeft.isEmpty() ? QStringLiteral("0") : header.marginLeft;
        s.right = header.marginRight.isEmpty() ? QStringLiteral("0") : header.marginRight;
    }
    s.table = header.table;
    ComputeLabelGrid(&s);
    return s;
}

// Neither the pitches nor the first label is stored, as LabelSheetSettingsOf computes them again.
// A template or back side left in the header is cleared.
void WriteLabelSheetSettings(const LabelSheetSettings& s, LayoutHeader* header)
{
    header->width = Length::fromMm(number(s.width));
    header->height = Length::fromMm(number(s.height));
    header->labelSheet = true;
    header->labelColumns = s.columns;
    header->labelRows = s.rows;
    header->marginTop = s.top;
    header->marginBottom = s.bottom;
    header->marginLeft = s.left;
    header->marginRight = s.right;
    header->table = s.table;
    header->templateName.clear();
    header->backSide.clear();
}

// --- magnetic tracks ----------------------------------------------------------

int EncodingButtonPicture(const LayoutHeader& header)
{
    const bool any = !header.track1.isEmpty() || !header.track2.isEmpty() || !header.track3.isEmpty()
        || !header.chipLayout.isEmpty();
    return any ? 4 : 24;
}

void SetEncodingTracks(LayoutHeader* header, const QString& track1, const QString& track2, const QString& track3,
    const DataFieldList& fields)
{
    // An empty track skips the encoder and is stored as an empty text. The others are encoded
    // against the given fields, and EncodingTracksOf needs the same fields to turn them back.
    const auto stored = [&fields](const QString& track) {
        return track.isEmpty() ? QString() : EncodeSpecialText(track, fields);
    };
    header->track1 = stored(track1);
    header->track2 = stored(track2);
    header->track3 = stored(track3);
}

// The list has three entries in track order, also when some tracks are empty, so it can be indexed
// by track.
QStringList EncodingTracksOf(const LayoutHeader& header, const DataFieldList& fields)
{
    return { DecodeSpecialText(header.track1, fields), DecodeSpecialText(header.track2, fields),
        DecodeSpecialText(header.track3, fields) };
}
