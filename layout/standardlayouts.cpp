/*
 * Builds the layouts supplied with the program as text lines in code and writes them to disk where
 * they are missing. Small helpers each produce one tab-separated object line; the functions for
 * badges, lists, statistics and templates put these lines together with a header line first, and
 * makeLayouts pairs each result with a folder and a file name. StandardLayouts keeps the finished
 * list, which both the search by name and InstallStandardLayouts go through. StandardLayoutBytes
 * is the step from lines to the bytes of a file.
 */
#include "layout/standardlayouts.h"

#include "foundation/codec.h"
#include "foundation/paths.h"
#include "layout/layoutpackage.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The colours as layout lines keep them: red in the lowest byte.
constexpr int kBlack = 0;
constexpr int kWhite = 0xFFFFFF;
constexpr int kGrey = 0x606060;
// In this byte order that is red 0, green 0x30 and blue 0x80; read as a web colour the same digits
// would be a brown.
constexpr int kBand = 0x803000; // dark blue

// A length as the layout editor writes it: two decimals, a decimal comma.
QString mm(double value)
{
    // QString::number writes a point whatever the user's locale is, so the replacement gives the
    // same text on each computer: 85.6 becomes "85,60".
    return QString::number(value, 'f', 2).replace(u'.', u',');
}

// The font height in millimetres the editor writes beside the points.
QString fontMm(int points)
{
    // Three points are 1 mm: 16 points give "5,33" and 9 give "3,00", shortened to "3". There are
    // always two decimals, so the removal of zeros stops at the comma at the latest and 30 points
    // come out as "10", not "1".
    QString text = QString::number(points / 3.0, 'f', 2).replace(u'.', u',');
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u','))
        text.chop(1);
    return text;
}

// Place and size in the order left, top, width, height. The closing tab lets the caller add
// further entries directly.
QString box(double left, double top, double width, double height)
{
    return QStringLiteral("lft%1\ttop%2\twid%3\thei%4\t").arg(mm(left), mm(top), mm(width), mm(height));
}

// The texts below fill this by position, as in { 20, true, kBlack, {}, true }, so a member added
// or moved changes the meaning of those lists.
struct Font {
    int points = 10;
    bool bold = false;
    int colour = kBlack;
    // When empty, no ali entry is written at all.
    QString align; // "", "right" or "center"
    bool shrink = false; // a single line shrinks until it fits the width
};

// A text object: "ftx" fixed or composite, "dtx" one data field ("Name[DB]").
QString text(const char* kind, double left, double top, double width, double height, const Font& font,
    const QString& data)
{
    QString line = QStringLiteral("typ") + QLatin1String(kind) + u'\t' + box(left, top, width, height);
    if (!font.align.isEmpty())
        line += QStringLiteral("ali") + font.align + u'\t';
    // The size is written twice, in millimetres as fsz and in points as fsp; both come from
    // font.points, so they cannot disagree.
    line += QStringLiteral("ang0\tfnmArial\tfsz%1\tfsp%2\tfst%3\tcol%4\t")
                .arg(fontMm(font.points))
                .arg(font.points)
                .arg(font.bold ? 1 : 0)
                .arg(font.colour);
    if (font.shrink)
        line += QStringLiteral("afs1\t");
    // The data goes last, without a closing tab, so nothing may be added to the line afterwards.
    // It is joined on and not passed through arg(), so a percent sign in it stays as it is.
    return line + QStringLiteral("fxs0\tdat") + data;
}

QString field(const QString& name)
{
    return name + QStringLiteral("[DB]");
}

// The line that opens each layout here. Entries given in more have to bring their own closing
// tabs, as in "ori2\t".
QString header(double width, double height, const QString& more = QString())
{
    return QStringLiteral("typcsz\tver4.20\twid%1\thei%2\t").arg(mm(width), mm(height)) + more;
}

// A filled strip from the top left corner, with pcl-1 for no outline colour; the layouts list it
// before the white texts that lie on it.
QString band(double width, double height)
{
    return QStringLiteral("typshp\t") + box(0, 0, width, height)
        + QStringLiteral("bcl%1\tpcl-1\tpsz0,00\tknd0\t").arg(kBand);
}

QString rule(double left, double top, double width)
{
    return QStringLiteral("typshp\t") + box(left, top, width, 0.5) + QStringLiteral("bcl-1\tpcl%1\tpsz0,25\tknd2\t").arg(kGrey);
}

// A picture named by a data field: the statistics' charts.
QString dataPicture(double left, double top, double width, double height, const QString& name)
{
    return QStringLiteral("typpho\t") + box(left, top, width, height) + QStringLiteral("rat1\tkndDB\tdat") + field(name);
}

// --- the badges -------------------------------------------------------------------

constexpr double kCardWidth = 85.6;
// The texts of the cards are placed by hand for this size: a box at 4 that is 77.6 wide ends at
// 81.6 and leaves 4 mm at the right. Changing the width or height does not move them.
constexpr double kCardHeight = 54;

// The visitor's names big enough to read at a distance, the company, the
// host and the day, and the visit's number as a barcode a reader at the
// desk or the gate scans back.
QStringList badge()
{
    // The rows follow each other down the card: first name 13.5 to 22.5, surname to 30, company
    // 30.5 to 36, host to 41.6, barcode 43 to 51.5 of 54 mm. The names, company and host have
    // shrink set because their length is not known beforehand. The barcode and the text beside it
    // both take ID, so the printed number matches the code.
    return {
        header(kCardWidth, kCardHeight, QStringLiteral("ori2\t")),
        band(kCardWidth, 11),
        text("ftx", 4, 2, 45, 7, { 16, true, kWhite }, QStringLiteral("BESÖKARE")),
        text("dtx", 45, 3, 36.6, 5, { 9, false, kWhite, QStringLiteral("right") }, field(QStringLiteral("Dagens datum"))),
        text("dtx", 4, 13.5, 77.6, 9, { 20, true, kBlack, {}, true }, field(QStringLiteral("Förnamn"))),
        text("dtx", 4, 22.5, 77.6, 7.5, { 16, true, kBlack, {}, true }, field(QStringLiteral("Efternamn"))),
        text("dtx", 4, 30.5, 77.6, 5.5, { 11, false, kBlack, {}, true }, field(QStringLiteral("Företag"))),
        text("ftx", 4, 37, 15, 4.5, { 8, false, kGrey }, QStringLiteral("Besöker")),
        text("dtx", 19, 36.6, 62.6, 5, { 10, false, kBlack, {}, true }, field(QStringLiteral("Mottagare"))),
        QStringLiteral("typbam\t") + box(4, 43, 48, 8.5) + QStringLiteral("btpCode128\tang0\ttdt00000000\tdat!!special:kd\"ID\"!"),
        text("dtx", 54, 45, 27.6, 5, { 10, true, kBlack, QStringLiteral("right") }, field(QStringLiteral("ID"))),
    };
}

// The badge reduced to heading, names and company, as a start for a new card; the band and the
// first name's size match the badge.
QStringList cardTemplate()
{
    return {
        header(kCardWidth, kCardHeight, QStringLiteral("ori2\t")),
        band(kCardWidth, 11),
        text("ftx", 4, 2, 77.6, 7, { 16, true, kWhite }, QStringLiteral("BESÖKARE")),
        text("dtx", 4, 16, 77.6, 9, { 20, true, kBlack, {}, true }, field(QStringLiteral("Förnamn"))),
        text("dtx", 4, 25, 77.6, 7.5, { 16, true, kBlack, {}, true }, field(QStringLiteral("Efternamn"))),
        text("dtx", 4, 34, 77.6, 5.5, { 11, false, kBlack, {}, true }, field(QStringLiteral("Företag"))),
    };
}

QStringList backTemplate()
{
    // Both boxes start at 6 and are 73.6 wide, which leaves 6 mm at the right as well, so centred
    // text stands in the middle of the card.
    return {
        header(kCardWidth, kCardHeight, QStringLiteral("ori2\t")),
        text("ftx", 6, 18, 73.6, 7, { 12, true, kBlack, QStringLiteral("center") }, QStringLiteral("Bär kortet synligt")),
        text("ftx", 6, 27, 73.6, 6, { 10, false, kBlack, QStringLiteral("center") },
            QStringLiteral("Lämna tillbaka kortet i receptionen när du går.")),
    };
}

// --- the lists --------------------------------------------------------------------

constexpr double kPageWidth = 210;
constexpr double kPageHeight = 297;

// One column of a list: the key of the data field, the heading shown to the reader, and the width
// in whole millimetres. Both texts are read as UTF-8.
struct Column {
    const char* field;
    const char* caption;
    int widthMm;
};

// The table of a list layout: the columns' fields with the captions that
// name their cells, 40 rows of 6 mm to an A4 page (with rows per page given,
// the box's height is 39 rows; the titles take one more).
QString table(const QList<Column>& columns)
{
    // Names and widths are collected in step, one of each per column, giving for example
    // "ENAMN=Efternamn;FNAMN=Förnamn" and "34;30". The characters = and ; separate the parts, so a
    // field or caption should not contain them.
    QStringList names, widths;
    for (const Column& c : columns) {
        names << QString::fromUtf8(c.field) + u'=' + QString::fromUtf8(c.caption);
        widths << QString::number(c.widthMm);
    }
    // The box ends at 32 + 234 = 266 mm; with the title row the table needs 240 mm and reaches
    // 272, still above the page number at 284. Names and widths go into one arg() call, so a
    // percent sign in a caption is not taken for a place marker.
    return QStringLiteral("typlob\t") + box(15, 32, 180, 234)
        + QStringLiteral("bcl%1\tpcl%2\tpsz0,25\tfnmArial\trhe6,00\tfsz3,00\tfsp9\tfst0\tcol%2\tron1\tcon1\trco40\t"
                         "cco%2\tcfnArial\tcfp9\tcft1\tcnm%3\tcwd%4\t")
              .arg(kWhite)
              .arg(kBlack)
              .arg(names.join(u';'), widths.join(u';'));
}

// A list page: the title, the time it was printed and the page number
// above the table.
QStringList list(const QString& title, const QList<Column>& columns, const QStringList& more = {})
{
    QStringList lines {
        header(kPageWidth, kPageHeight),
        table(columns),
        text("ftx", 15, 12, 120, 9, { 16, true }, title),
        text("dtx", 130, 14, 65, 5, { 9, false, kBlack, QStringLiteral("right") }, field(QStringLiteral("Dagens datum och tid"))),
        text("ftx", 130, 284, 65, 5, { 8, false, kGrey, QStringLiteral("right") },
            QStringLiteral("!!special:ft\"Sida \"!kd\"PageNo\"!")),
    };
    // Extra lines come after the common ones and must find room between the title, which ends at
    // 21 mm, and the table at 32.
    return lines + more;
}

// The widths of this list and of the two that follow add up to 174 mm each, inside the table's
// 180. Widening one column means narrowing another.
const QList<Column> kCurrentColumns { { "ENAMN", "Efternamn", 34 }, { "FNAMN", "Förnamn", 30 },
    { "FORETAG", "Företag", 40 }, { "MOTTAGARE", "Mottagare", 38 }, { "CHECKIN", "Incheckad", 32 } };
const QList<Column> kPeriodColumns { { "ENAMN", "Efternamn", 28 }, { "FNAMN", "Förnamn", 24 },
    { "FORETAG", "Företag", 30 }, { "MOTTAGARE", "Mottagare", 30 }, { "CHECKIN", "Incheckad", 31 },
    { "CHECKUT", "Utcheckad", 31 } };
// Everyone inside, for the roll call at the assembly point: the last column
// is left empty to be ticked by hand.
const QList<Column> kAlarmColumns { { "ENAMN", "Efternamn", 30 }, { "FNAMN", "Förnamn", 26 },
    { "FORETAG", "Företag", 32 }, { "MOTTAGARE", "Mottagare", 30 }, { "CHECKIN", "Incheckad", 31 },
    { "Kontroll", "Kontroll", 25 } };

QString periodLine()
{
    // The data mixes fixed pieces (ft) with named values (kd), so the two dates and the dash
    // between them form one text. The box, 21 to 27 mm, fits between title and table.
    return text("ftx", 15, 21, 120, 6, { 10 },
        QStringLiteral("!!special:ft\"Period \"!kd\"Period from\"!ft\" – \"!kd\"Period tom\"!"));
}

// --- the statistics ---------------------------------------------------------------

QStringList statisticsHeading(double width)
{
    // The width is a parameter because the heading serves both an upright and a landscape page.
    // The right-hand text starts at width - 95 and is 80 wide, so it ends 15 mm from the edge: on
    // 297 mm it runs from 202 to 282.
    return {
        text("ftx", 15, 10, 120, 9, { 16, true }, QStringLiteral("Besöksstatistik")),
        text("dtx", 15, 19, 120, 6, { 11 }, field(QStringLiteral("Periodnamn"))),
        text("ftx", width - 95, 19, 80, 6, { 10, false, kBlack, QStringLiteral("right") },
            QStringLiteral("!!special:kd\"From\"!ft\" – \"!kd\"Tom\"!")),
        rule(15, 27, width - 30),
    };
}

// The chart of the tab shown, on a landscape page.
QStringList oneChart()
{
    // A4 on its side, 297 by 210. The chart takes the width between the 15 mm margins and ends at
    // 32 + 165 = 197.
    constexpr double width = 297;
    return QStringList { header(width, 210, QStringLiteral("ori2\t")) } + statisticsHeading(width)
        + QStringList { dataPicture(15, 32, width - 30, 165, QStringLiteral("Diagram")) };
}

// The four charts, one under the other.
QStringList allCharts()
{
    QStringList lines = QStringList { header(kPageWidth, kPageHeight, QStringLiteral("ori1\t")) }
        + statisticsHeading(kPageWidth);
    // Each pair holds the caption and the data field of the picture. They differ on purpose: the
    // year's chart is divided by month, so "Diagram År" stands under "Per månad".
    const QList<QPair<const char*, const char*>> charts { { "Per månad", "Diagram År" }, { "Per dag", "Diagram Månad" },
        { "Per veckodag", "Diagram Vecka" }, { "Per timme", "Diagram Dag" } };
    double top = 31;
    for (const auto& chart : charts) {
        lines << text("ftx", 15, top, 80, 5, { 10, true }, QString::fromUtf8(chart.first));
        lines << dataPicture(15, top + 5, 180, 56, QString::fromUtf8(chart.second));
        // A step is 5 mm caption, 56 mm chart and 3 mm space. The four start at 31, 95, 159 and
        // 223, and the last ends at 284 of 297 mm; a fifth would not fit.
        top += 64;
    }
    return lines;
}

// --- the templates of the other kinds ---------------------------------------------

// A page for one card: the card's place in the middle of the upper half.
QStringList pageTemplate()
{
    // The card's place is calculated from the card's own measures, (210 - 85.6) / 2 = 62.2 mm from
    // the left, so it stays centred if the card size changes.
    return {
        header(kPageWidth, kPageHeight, QStringLiteral("ori1\t")),
        text("ftx", 15, 12, 180, 9, { 16, true }, QStringLiteral("Välkommen")),
        QStringLiteral("typcrd\t") + box((kPageWidth - kCardWidth) / 2, 40, kCardWidth, kCardHeight) + QStringLiteral("ang0\t"),
    };
}

// Three labels across and eight down on an A4 sheet.
QStringList labelSheet()
{
    // The texts are placed for a single label, not for the sheet. A third of 210 mm is 70, and the
    // boxes run from 5 to 65; the lowest ends at 32, within an eighth of the page height.
    return {
        header(kPageWidth, kPageHeight, QStringLiteral("emt4,50\teml0,00\temr0,00\temb4,50\tetk3\tetr8\t")),
        text("dtx", 5, 10, 60, 8, { 14, true, kBlack, {}, true }, field(QStringLiteral("Förnamn"))),
        text("dtx", 5, 18, 60, 7, { 12, false, kBlack, {}, true }, field(QStringLiteral("Efternamn"))),
        text("dtx", 5, 26, 60, 6, { 9, false, kBlack, {}, true }, field(QStringLiteral("Företag"))),
    };
}

QList<StandardLayout> makeLayouts()
{
    using F = StandardFolder;
    // The one place where a standard layout is registered; a row added here is both found by name
    // and installed. File names must differ by more than case, since FindStandardLayout ignores
    // case and returns the first match.
    return {
        { F::Layouts, QStringLiteral("standard.vmb"), badge() },
        { F::Layouts, QStringLiteral("Lista aktuella.vml"), list(QStringLiteral("Aktuella besök"), kCurrentColumns) },
        { F::Layouts, QStringLiteral("Lista period.vml"),
            list(QStringLiteral("Besökare under perioden"), kPeriodColumns, { periodLine() }) },
        { F::Layouts, QStringLiteral("Lista tidigare.vml"), list(QStringLiteral("Tidigare besök"), kPeriodColumns) },
        { F::Layouts, QStringLiteral("Larmlista.vml"),
            list(QStringLiteral("Larmlista – personer i byggnaden"), kAlarmColumns) },
        { F::Statistics, QStringLiteral("Statistik Ett Diagram.vmb"), oneChart() },
        { F::Statistics, QStringLiteral("Statistik.vmb"), allCharts() },
        { F::Templates, QStringLiteral("Besökskort.vmb"), cardTemplate() },
        { F::Templates, QStringLiteral("Baksida.vmc"), backTemplate() },
        { F::Templates, QStringLiteral("Blankettmall A4.vmm"), pageTemplate() },
        { F::Templates, QStringLiteral("Lista A4.vml"),
            list(QStringLiteral("Lista"), { { "ENAMN", "Efternamn", 45 }, { "FNAMN", "Förnamn", 40 }, { "FORETAG", "Företag", 60 } }) },
        { F::Templates, QStringLiteral("Etiketter 3x8.vme"), labelSheet() },
    };
}

QString folderOf(const StandardLayoutFolders& folders, StandardFolder folder)
{
    // Without a default case the compiler can warn when a folder is added to the enum but not
    // here. The empty text after the switch makes InstallStandardLayouts pass over the layout.
    switch (folder) {
    case StandardFolder::Layouts:
        return folders.layouts;
    case StandardFolder::Statistics:
        return folders.statistics;
    case StandardFolder::Templates:
        return folders.templates;
    }
    return {};
}

} // namespace

const QList<StandardLayout>& StandardLayouts()
{
    // Built on the first call and kept until the program ends, so references and pointers into the
    // list stay valid between calls.
    static const QList<StandardLayout> layouts = makeLayouts();
    return layouts;
}

// Takes the bare file name, without a folder, and returns nullptr when there is no match. The
// result points into the shared list, so the caller must not delete it.
const StandardLayout* FindStandardLayout(const QString& fileName)
{
    for (const StandardLayout& layout : StandardLayouts()) {
        if (layout.fileName.compare(fileName, Qt::CaseInsensitive) == 0)
            return &layout;
    }
    return nullptr;
}

QByteArray StandardLayoutBytes(const StandardLayout& layout)
{
    QByteArray bytes;
    // Each line ends with CR LF, the last one too. The text is encoded as Cp1252, which has the
    // Swedish letters and the long dash used above; a character outside that code page could not
    // be kept in a layout.
    JoinLayoutPackage(Cp1252::encode(layout.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")), {}, &bytes, nullptr);
    return bytes;
}

QString LayoutTemplateFolder(const QString& programFolder)
{
    return ResolvePath(AddTrailingBackslash(programFolder) + QStringLiteral("Sys/LayoutMallar/"));
}

// Goes through the whole list even when something fails, and gathers the messages. Layouts without
// a folder and files already there are passed over and do not count as failures, so a second run
// with nothing missing writes nothing and returns true.
bool InstallStandardLayouts(const StandardLayoutFolders& folders, QStringList* written, QString* error)
{
    QStringList failures;
    QStringList unmade;
    for (const StandardLayout& layout : StandardLayouts()) {
        const QString folder = folderOf(folders, layout.folder);
        if (folder.isEmpty())
            continue;
        const QString path = ResolvePath(QDir(ResolvePath(folder)).filePath(layout.fileName));
        // An existing file is left alone, so a layout the user has changed keeps its changes. One
        // that was deleted is written again on the next run.
        if (QFileInfo::exists(path))
            continue;
        const QString made = QFileInfo(path).absolutePath();
        // Several layouts share a folder. A folder that could not be made is remembered, so it is
        // tried and reported once and its other layouts are skipped silently.
        if (unmade.contains(made) || !QDir().mkpath(made)) {
            if (!unmade.contains(made))
                failures << QStringLiteral("Kunde inte skapa katalogen %1").arg(made);
            unmade << made;
            continue;
        }
        // QSaveFile writes to a temporary file and puts it in place on commit(). A failed write
        // thus leaves no partial file, which the existence check would take for a finished layout
        // on the next run.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(StandardLayoutBytes(layout)) < 0 || !file.commit()) {
            failures << QStringLiteral("Kunde inte skriva %1: %2").arg(path, file.errorString());
            continue;
        }
        // Paths are added to what the list already holds; it is not cleared first.
        if (written)
            *written << path;
    }
    // Set on success as well, to an empty text, so an old message does not remain.
    if (error)
        *error = failures.join(u'\n');
    return failures.isEmpty();
}
