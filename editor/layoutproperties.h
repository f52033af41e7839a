#pragma once
// What the layout properties dialogs of the three layout kinds decide, apart
// from their widgets: the card's size presets and the lists of templates,
// back sides, chip layouts and tables with their fixed entries; the settings
// of a list layout and of a label sheet with the geometry their OK computes;
// and how each result goes into the layout's header and list lines, which
// stay the one truth the designer draws and saves.
//
// Sizes and margins are millimetre texts as the user typed them; numbers
// are written with the workstation's decimal separator.
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

#include "layout/compositetext.h"
#include "layout/layoutobjects.h"

// --- card layouts -------------------------------------------------------------

struct CardSizePreset {
    QString name;
    double width = 0; // portrait, millimetres; 0 for the user's own size
    double height = 0;
};
// "A4", "Kortinlaga", "CR80", "Egen" in the list's order.
const QList<CardSizePreset>& CardSizePresets();
inline constexpr int kOwnCardSize = 3;

struct CardSizeFields {
    int preset = kOwnCardSize;
    std::optional<bool> landscape; // chosen by a preset match; unset leaves the buttons
    QString width, height; // "0.00" with the workstation's separator
};
// The size two texts give: a preset in either orientation, else "Egen" with
// the values formatted.
CardSizeFields MatchCardSize(const QString& width, const QString& height);
// The size texts of a preset in an orientation; nothing for "Egen".
std::optional<std::pair<QString, QString>> PresetSizeTexts(int preset, bool landscape);

// The fixed entries of the template, back-side, table and chip lists as the
// window shows them (translated at window creation).
struct CardListEntries {
    QString frontOnly = QStringLiteral("[Framsida]");
    QString frontAndBack = QStringLiteral("[Fram och baksida]");
    QString none = QStringLiteral("[Ingen]");
    QString chipFormEntry = QStringLiteral("(Använs ej)");
    QString chipNotUsed = QStringLiteral("(Används ej)");
};
inline const QString kBacksideNewPage = QStringLiteral("BacksideNewPage");

// The names of a folder's files matching the mask, cut before their first
// dot, sorted.
QStringList ListLayoutNames(const QString& folder, const QString& mask);
QStringList TemplateEntries(const QStringList& templateNames, const CardListEntries& entries);
QString TemplateShownText(const QString& templateName, const CardListEntries& entries);
QStringList NoneFirstEntries(const QStringList& names, const CardListEntries& entries);
// The chip list keeps the form's entry while no chip layout is offered; with
// some, the translated "not used" entry leads.
QStringList ChipLayoutEntries(const QStringList& chipNames, const CardListEntries& entries);
// The entry naming the chip layout (ignoring case; else with ".vmx", else
// ".xml"); 0 when none matches.
int ChipLayoutIndex(const QStringList& chipEntries, const QString& chipLayout);
// The table list's shown entry: the data table, else its first entry when
// the list has fewer than three, else its second.
QString TableShownText(const QString& dataTable, const QStringList& tableEntries);
// The data table a new layout starts with, by the tables of the program folder.
QString NewLayoutDataTable(const QString& programFolder, const QString& tableHint, const QString& current);

// What the card dialog hands back after OK.
struct CardProperties {
    QString width, height; // millimetre texts
    int orientation = 0; // 0 printer, 1 portrait, 2 landscape
    QString templateText, backText;
    int chipIndex = 0;
    QString chipText;
    QString tableText;
    QString background; // file name with extension
    bool doNotPrintBackground = true;
};
struct CardPropertiesResult {
    LayoutHeader header;
    bool printBackground = false;
};
// The header with the dialog's choices: the size (refused with a message
// when it is no number above 0), orientation, template ("BacksideNewPage" for
// front and back, none for front only), back side and table ("none" stores
// nothing), chip layout (the first entry stores nothing) and background.
bool ApplyCardProperties(const CardProperties& choice, const CardListEntries& entries, LayoutHeader* header,
    bool* printBackground, QString* error);

// --- list layouts -----------------------------------------------------------

struct ListColumn {
    QString field;
    QString heading;
    QString width = QStringLiteral("40,00");
    bool operator==(const ListColumn&) const = default;
};
// "field=heading TAB width", or "field TAB width" without a heading.
QString ListColumnEntry(const ListColumn& column);
ListColumn ParseListColumn(const QString& entry);
// The field a new column starts on: the one after the previous column's
// field; the first when that is not found, is the last, or there is none.
int NextColumnFieldIndex(const QStringList& fields, const QString& previous);
// The column dialog's ruler: the marker's pixel for a width (4 per mm), and
// the width a marker at a pixel of the strip stands for.
std::optional<int> ColumnMarkerPixel(const QString& width);
QString ColumnWidthAtMarker(int pixel);

struct ListLayoutSettings {
    QString width = QStringLiteral("210"), height = QStringLiteral("297");
    QString top = QStringLiteral("20"), bottom = QStringLiteral("10");
    QString left = QStringLiteral("20"), right = QStringLiteral("10");
    int orientation = -1; // -1 not set, 0 printer, 1 portrait, 2 landscape
    QString table;
    QList<ListColumn> columns; // empty: variable columns
    LayoutFont columnFont { QStringLiteral("Arial"), 11, 0, 0 };
    QString columnFontSize = QStringLiteral("11");
    LayoutFont rowFont { QStringLiteral("Arial"), 11, 0, 0 };
    QString rowFontSize = QStringLiteral("11");
    QString rowHeight; // empty: automatic
    int lineColour = 0;
    QString lineSize = QStringLiteral("0,25");
    bool columnLines = true, rowLines = true;
    bool hideTable = false;
    QRect table_; // left, top, right, bottom in pixels at 4 per mm (right, bottom exclusive)
    QString rowsPerPage; // counted when the page is drawn
    bool operator==(const ListLayoutSettings&) const = default;
};

// The page presets of the list and label dialogs.
enum class PagePreset { A4Portrait = 0, A4Landscape = 1, Other = 2 };
// Lists compare the sizes formatted with two decimals.
PagePreset ListPagePreset(const QString& width, const QString& height);
// Label sheets compare the texts exactly.
PagePreset LabelPagePreset(const QString& width, const QString& height);

// The settings a list layout's header and list line hold.
ListLayoutSettings ListSettingsOf(const LayoutHeader& header, const ListTable* table);
// OK of the list dialog on the values the dialog holds: empty margins
// become "0", size texts are trimmed and the fonts take their rounded size,
// an empty line size is "0,25"; the table rectangle follows. The row height
// is kept as it was (the dialog has no control for it).
void AcceptListSettings(ListLayoutSettings* settings);
// The header's page size and the list line: lft Left, top Top, wid and hei
// the page less the margins, fonts, lines, row height and fixed columns.
void WriteListSettings(const ListLayoutSettings& settings, LayoutHeader* header, ListTable* table);

// --- label sheets -----------------------------------------------------------

struct LabelSheetSettings {
    QString width = QStringLiteral("210"), height = QStringLiteral("297");
    int columns = 3, rows = 7;
    QString top = QStringLiteral("0"), bottom = QStringLiteral("0");
    QString left = QStringLiteral("0"), right = QStringLiteral("0");
    QString table;
    bool hideTable = false;
    QRect firstLabel; // left, top, right, bottom in pixels at 4 per mm (right, bottom exclusive)
    double pitchAcross = 0, pitchDown = 0; // pixels
    bool operator==(const LabelSheetSettings&) const = default;
};
// The texts of the label dialog's fields.
struct LabelSheetInput {
    QString width, height, columns, rows, top, bottom, left, right, table;
};
LabelSheetInput LabelSheetInputOf(const LabelSheetSettings& settings);
// OK: the settings take the fields and the first label and pitches follow.
// Columns or rows that are not whole numbers of at least 1 are refused with
// a message and the settings stay as they were.
bool AcceptLabelSheet(const LabelSheetInput& input, LabelSheetSettings* settings, QString* error);
// The grid alone from the settings' texts (what OK computes).
void ComputeLabelGrid(LabelSheetSettings* settings);
LabelSheetSettings LabelSheetSettingsOf(const LayoutHeader& header);
void WriteLabelSheetSettings(const LabelSheetSettings& settings, LayoutHeader* header);

// --- magnetic tracks ----------------------------------------------------------

// The encoding button's picture: 4 when a track or the chip layout is set, else 24.
int EncodingButtonPicture(const LayoutHeader& header);
// The header with the three tracks as edited (placeholders in the designer's
// form); empty tracks are left out of the line.
void SetEncodingTracks(LayoutHeader* header, const QString& track1, const QString& track2, const QString& track3,
    const DataFieldList& fields);
QStringList EncodingTracksOf(const LayoutHeader& header, const DataFieldList& fields);
