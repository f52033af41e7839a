/*
 * Fits, greys, hatches, quantises, counts and fills pictures, mostly after bringing them to 24-bit
 * so that rows can be walked three bytes at a time. Filling runs in stages: FloodFillMask marks
 * the connected area, MaskedWithin widens it while it is being read, ColorFillBitmap paints it in
 * one exact colour, and MakeColorTransparent declares that colour the key. Palette reduction first
 * feeds all pixels to an octree, then maps them to the nearest entry of the finished table.
 */
#include "imaging/bitmapprocessing.h"

#include "foundation/rounding.h"
#include "imaging/rotation.h"

#include <QGuiApplication>
#include <QScreen>

#include <array>
#include <cmath>
#include <map>
#include <memory>

void FillMask::reset(int width, int height)
{
    width_ = qMax(width, 0);
    height_ = qMax(height, 0);
    // Widening before the multiplication avoids int overflow on large pictures. Marks from an
    // earlier use are wiped.
    bits_.assign(size_t(width_) * size_t(height_), 0);
}

int FillMask::count() const
{
    int n = 0;
    for (auto b : bits_)
        n += b;
    return n;
}

QRect FittedRect(QSize source, QSize target, bool centre)
{
    const int w = source.width(), h = source.height();
    const int tw = target.width(), th = target.height();
    if (w <= 0 || h <= 0 || tw <= 0 || th <= 0)
        return {};
    int dw, dh;
    // A source relatively wider than the target is bound by width, otherwise by height. 400 x 200
    // into 100 x 100 compares 2 with 1, takes width 100 and height 200 / 4 = 50, and sits at (0,
    // 25) when centred.
    if (double(w) / h > double(tw) / th) {
        dw = tw;
        dh = int(RoundHalfEven(h / (double(w) / tw)));
    } else {
        dh = th;
        dw = int(RoundHalfEven(w / (double(h) / th)));
    }
    const QPoint at = centre ? QPoint((tw - dw) / 2, (th - dh) / 2) : QPoint(0, 0);
    return {at, QSize(dw, dh)};
}

QSize DrawGraphicFitted(const QImage& graphic, QImage* target, bool centre)
{
    const QRect r = FittedRect(graphic.size(), target->size(), centre);
    // Also true for very thin pictures: 1000 x 1 into 10 x 10 rounds to height 0, so nothing is
    // drawn and the size returned is empty.
    if (r.isEmpty())
        return {};
    QPainter p(target);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(r, graphic);
    return r.size();
}

void DrawBitmapFittedOnColour(const QImage& source, QImage* target, bool centre, QRgb background)
{
    // Filled before drawing so the colour shows in the margins and through transparent parts of
    // the source.
    target->fill(QColor(background));
    DrawGraphicFitted(source, target, centre);
}

void GrayScaleBitmap(Bitmap* bitmap)
{
    if (bitmap->isEmpty())
        return;
    // May share its data with the bitmap; the first scanLine call detaches it, so other holders of
    // the picture keep their pixels.
    QImage copy = To24Bit(bitmap->pixels);
    for (int y = 0; y < copy.height(); ++y) {
        uchar* p = copy.scanLine(y);
        for (int x = 0; x < copy.width(); ++x, p += 3)
            if (p[0] != p[1] || p[1] != p[2])
                p[0] = p[1] = p[2] = uchar(Luminance(p[0], p[1], p[2]));
    }
    bitmap->pixels = copy;
    // The key must go through the same formula as the pixels or it would no longer match them. Key
    // (255, 0, 255) becomes (105, 105, 105), and other pixels that grey to 105 become see-through
    // with it.
    if (bitmap->transparent) {
        const QRgb c = bitmap->transparentColor;
        const int l = Luminance(qRed(c), qGreen(c), qBlue(c));
        if (!(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)))
            bitmap->transparentColor = qRgb(l, l, l);
    }
}

void LineEffect(Bitmap* bitmap, int threshold, int spacing, QRgb lineColour, int angle)
{
    if (bitmap->isEmpty())
        return;
    // A spacing of at least 1 keeps the row loop below advancing.
    spacing = qBound(1, spacing, 255);
    if (angle != 90 && angle != 180 && angle != 270)
        angle = 0;
    QImage source = To24Bit(bitmap->pixels);
    // The lines are drawn along rows of the turned picture and turned the rest of the way round at
    // the end. Width and height are read after this turn because a quarter turn swaps them.
    TurnQuarter(angle, &source);
    const int w = source.width(), h = source.height();
    QImage lines = NewBitmap24(w, h);
    const uchar cr = uchar(qRed(lineColour)), cg = uchar(qGreen(lineColour)), cb = uchar(qBlue(lineColour));
    auto paint = [&](int x, int y) {
        // Needed for spacing 1, where the first line is row 0 and a dark pixel also asks for row
        // -1.
        if (y < 0 || y >= h)
            return;
        uchar* p = PixelAt(lines, x, y);
        p[0] = cr;
        p[1] = cg;
        p[2] = cb;
    };
    // Spacing 4 draws on rows 3, 7, 11 and so on. Light pixels get a line one row thick, dark ones
    // up to three, which is how the picture shows through the hatching.
    for (int r = spacing - 1; r < h; r += spacing) {
        const uchar* s = source.constScanLine(r);
        for (int x = 0; x < w; ++x, s += 3) {
            if (Luminance(s[0], s[1], s[2]) >= threshold) {
                paint(x, r);
            } else {
                paint(x, r - 1);
                paint(x, r);
                // Keeps the thickening off the last row: with h = 10, a line on row 8 does not
                // spread to row 9.
                if (r < h - 2)
                    paint(x, r + 1);
            }
        }
    }
    if (angle != 0)
        TurnQuarter(360 - angle, &lines);
    bitmap->pixels = lines;
    // The untouched ground is white and becomes see-through; a white line colour would vanish with
    // it.
    bitmap->makeTransparent(qRgb(255, 255, 255));
}

namespace {

// The twenty static entries of the system palette: ten at the start, ten at the end.
constexpr std::array<QRgb, 10> kSystemFirst = {qRgb(0, 0, 0), qRgb(128, 0, 0), qRgb(0, 128, 0),
    qRgb(128, 128, 0), qRgb(0, 0, 128), qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(192, 220, 192), qRgb(166, 202, 240)};
constexpr std::array<QRgb, 10> kSystemLast = {qRgb(255, 251, 240), qRgb(160, 160, 164),
    qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0), qRgb(0, 0, 255),
    qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

// Octree quantisation at 6 bits per channel: leaves at depth 6, the deepest
// nodes with the fewest pixels merged first until the colours fit.
class Octree {
public:
    static constexpr int kDepth = 6;

    // Walks from bit 7 down to bit 2 of the channels, so colours equal in their upper six bits
    // share a leaf: 200 and 203 do, 204 does not. The sums keep all eight bits, so the averages
    // stay finer than the tree.
    void add(int r, int g, int b)
    {
        Node* n = &root_;
        for (int level = 0; level < kDepth; ++level) {
            const int shift = 7 - level;
            // One bit per channel forms the child number, red highest: (200, 100, 30) goes to
            // child 4 at the top level.
            const int i = (((r >> shift) & 1) << 2) | (((g >> shift) & 1) << 1) | ((b >> shift) & 1);
            if (!n->child[i]) {
                n->child[i] = std::make_unique<Node>();
                if (level == kDepth - 1)
                    ++leaves_;
            }
            n = n->child[i].get();
        }
        n->r += r;
        n->g += g;
        n->b += b;
        ++n->count;
    }

    // Call it after the last add, since folding alters the tree for good. maxColours must be at
    // least 1: the tree cannot shrink below one leaf, and the loop would not end.
    std::vector<QRgb> palette(int maxColours)
    {
        while (leaves_ > maxColours)
            reduceOnce();
        std::vector<QRgb> out;
        collect(&root_, &out);
        return out;
    }

private:
    struct Node {
        std::array<std::unique_ptr<Node>, 8> child;
        // Inner nodes hold zeros until their children are folded into them.
        qint64 r = 0, g = 0, b = 0, count = 0;
        bool isLeaf() const
        {
            for (const auto& c : child)
                if (c)
                    return false;
            return true;
        }
    };

    // Folds the children of the deepest node whose children are all leaves
    // and that covers the fewest pixels.
    void reduceOnce()
    {
        Node* best = nullptr;
        int bestDepth = -1;
        qint64 bestCount = 0;
        find(&root_, 0, &best, &bestDepth, &bestCount);
        if (!best)
            return;
        int folded = 0;
        for (auto& c : best->child)
            if (c) {
                best->r += c->r;
                best->g += c->g;
                best->b += c->b;
                best->count += c->count;
                c.reset();
                ++folded;
            }
        // The folded children disappear and their parent becomes a leaf. Folding a single child
        // leaves the number unchanged but shortens the branch, so later rounds still make
        // progress.
        leaves_ -= folded - 1;
    }

    static qint64 total(const Node* n)
    {
        qint64 t = n->count;
        for (const auto& c : n->child)
            if (c)
                t += total(c.get());
        return t;
    }

    void find(Node* n, int depth, Node** best, int* bestDepth, qint64* bestCount)
    {
        bool allLeaves = true, any = false;
        for (auto& c : n->child)
            if (c) {
                any = true;
                if (!c->isLeaf())
                    allLeaves = false;
            }
        if (any && allLeaves) {
            const qint64 t = total(n);
            // Depth decides first, then the smaller pixel count; on a full tie the node found
            // first stays.
            if (depth > *bestDepth || (depth == *bestDepth && t < *bestCount)) {
                *best = n;
                *bestDepth = depth;
                *bestCount = t;
            }
            return;
        }
        for (auto& c : n->child)
            if (c && !c->isLeaf())
                find(c.get(), depth + 1, best, bestDepth, bestCount);
    }

    void collect(const Node* n, std::vector<QRgb>* out)
    {
        // The count test keeps an empty tree, whose root looks like a leaf, from dividing by zero.
        // Averages are rounded down.
        if (n->isLeaf() && n->count > 0) {
            out->push_back(qRgb(int(n->r / n->count), int(n->g / n->count), int(n->b / n->count)));
            return;
        }
        for (const auto& c : n->child)
            if (c)
                collect(c.get(), out);
    }

    Node root_;
    int leaves_ = 0;
};

int NearestIndex(const QList<QRgb>& table, QRgb c)
{
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < table.size(); ++i) {
        const int dr = qRed(table[i]) - qRed(c), dg = qGreen(table[i]) - qGreen(c), db = qBlue(table[i]) - qBlue(c);
        const int d = dr * dr + dg * dg + db * db;
        // The strict comparison lets the lowest index win a tie, so a system colour at the start
        // is preferred to an equal one further on.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace

QImage ReduceToOptimizedPalette(const QImage& image)
{
    if (image.isNull())
        return image;
    const QImage source = To24Bit(image);
    Octree tree;
    for (int y = 0; y < source.height(); ++y) {
        const uchar* p = source.constScanLine(y);
        for (int x = 0; x < source.width(); ++x, p += 3)
            tree.add(p[0], p[1], p[2]);
    }
    QList<QRgb> table(kSystemFirst.begin(), kSystemFirst.end());
    // 256 entries less the twenty system colours leave 236.
    std::vector<QRgb> middle = tree.palette(236);
    table.append(QList<QRgb>(middle.begin(), middle.end()));
    // Padding keeps the last ten system colours at 246 to 255: with 100 picture colours, 136
    // fillers follow. Pixels are not mapped to a filler, as entry 0 is the same black and wins the
    // tie.
    while (table.size() < 246)
        table.append(qRgb(0, 0, 0));
    table.append(QList<QRgb>(kSystemLast.begin(), kSystemLast.end()));

    QImage out(source.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    // Remembers the answer per distinct colour, so the search through 256 entries is not repeated
    // for equal pixels.
    std::map<QRgb, int> cache;
    for (int y = 0; y < source.height(); ++y) {
        const uchar* p = source.constScanLine(y);
        uchar* o = out.scanLine(y);
        for (int x = 0; x < source.width(); ++x, p += 3) {
            const QRgb c = qRgb(p[0], p[1], p[2]);
            auto it = cache.find(c);
            if (it == cache.end())
                it = cache.emplace(c, NearestIndex(table, c)).first;
            o[x] = uchar(it->second);
        }
    }
    return out;
}

qint64 ScreenColorCount()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    const int bits = screen->depth();
    if (bits >= 32)
        return 1;
    return qint64(1) << bits;
}

int CountColors24(const QImage& image)
{
    Q_ASSERT_X(image.isNull() || image.format() == QImage::Format_RGB888, "CountColors24",
        "the picture must be 24-bit");
    // One set of 256 bits per (red, green) pair that occurs.
    std::vector<std::unique_ptr<std::array<quint64, 4>>> sets(65536);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* p = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 3) {
            // Red and green choose the set, blue the bit inside it: blue 200 is word 3, bit 8.
            // Sets are allocated when their pair first occurs.
            auto& set = sets[(p[0] << 8) | p[1]];
            if (!set)
                set = std::make_unique<std::array<quint64, 4>>(std::array<quint64, 4>{});
            quint64& word = (*set)[p[2] >> 6];
            const quint64 bit = quint64(1) << (p[2] & 63);
            if (!(word & bit)) {
                word |= bit;
                ++count;
            }
        }
    }
    return count;
}

// The caller's picture is replaced by its 24-bit form, which CountColors24 requires.
int CountBitmapColors(QImage* image)
{
    *image = To24Bit(*image);
    return CountColors24(*image);
}

bool FloodFillMask(const QImage& image, int r, int g, int b, int tolerance, int seedX, int seedY, FillMask* mask)
{
    const int w = image.width(), h = image.height();
    // Done before the checks, so a refused seed still leaves an empty mask of the picture's size.
    // True means the seed was usable, not that something matched.
    mask->reset(w, h);
    if (image.isNull() || seedX < 0 || seedY < 0 || seedX >= w || seedY >= h)
        return false;
    const QImage source = To24Bit(image);
    auto matches = [&](int x, int y) {
        const uchar* p = PixelAt(source, x, y);
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance
            && std::abs(p[2] - b) <= tolerance;
    };
    // Pending points as packed indexes; the consumed front is dropped once it
    // outweighs what is still pending, so memory follows the flood's front.
    std::vector<qint64> queue;
    queue.reserve(4096);
    size_t head = 0;
    auto visit = [&](int x, int y) {
        // The bounds come first because the later tests read at that position. Marking a point as
        // it is queued keeps it from being queued twice.
        if (x < 0 || y < 0 || x >= w || y >= h || mask->at(x, y) || !matches(x, y))
            return;
        mask->set(x, y);
        // Packed row by row and unpacked with % and /: at width 100, point (7, 3) is 307.
        queue.push_back(qint64(y) * w + x);
    };
    auto neighbours = [&](int x, int y) {
        visit(x + 1, y);
        visit(x - 1, y);
        visit(x, y + 1);
        visit(x, y - 1);
    };
    // Starts with the seed's neighbours, without testing the seed; it gets its mark when a
    // matching neighbour visits it in turn.
    neighbours(seedX, seedY);
    while (head < queue.size()) {
        const qint64 at = queue[head++];
        neighbours(int(at % w), int(at / w));
        if (head > 65536 && head * 2 > queue.size()) {
            queue.erase(queue.begin(), queue.begin() + qint64(head));
            head = 0;
        }
    }
    return true;
}

// Looks along the row and the column only, so the growth is a cross and not a square: a pixel two
// right and two down of a lone mark stays out even with growth 5. The mask itself is not changed,
// so growth does not build on itself.
bool MaskedWithin(const FillMask& mask, int x, int y, int growth)
{
    if (mask.at(x, y))
        return true;
    for (int j = 1; j <= growth; ++j)
        if (mask.at(x + j, y) || mask.at(x - j, y) || mask.at(x, y + j) || mask.at(x, y - j))
            return true;
    return false;
}

// The colour is both what is searched for and what is painted, so near matches are snapped to it.
// A refused seed returns false with the pixels converted but not painted; without a seed the
// result is true even if nothing matched.
bool ColorFillBitmap(Bitmap* bitmap, QRgb colour, int tolerance, int seedX, int seedY, int growth)
{
    if (bitmap->isEmpty())
        return false;
    bitmap->pixels = To24Bit(bitmap->pixels);
    const int cr = qRed(colour), cg = qGreen(colour), cb = qBlue(colour);
    FillMask mask;
    const bool seeded = seedX >= 0;
    if (seeded && !FloodFillMask(bitmap->pixels, cr, cg, cb, tolerance, seedX, seedY, &mask))
        return false;
    QImage& img = bitmap->pixels;
    for (int y = 0; y < img.height(); ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < img.width(); ++x, p += 3) {
            // Growth counts only for a seeded fill, and a negative one is taken as none.
            const bool chosen = seeded ? MaskedWithin(mask, x, y, qMax(growth, 0))
                                       : std::abs(p[0] - cr) <= tolerance && std::abs(p[1] - cg) <= tolerance
                                           && std::abs(p[2] - cb) <= tolerance;
            if (chosen) {
                p[0] = uchar(cr);
                p[1] = uchar(cg);
                p[2] = uchar(cb);
            }
        }
    }
    return true;
}

bool MakeColorTransparent(Bitmap* bitmap, QRgb colour, int tolerance, int seedX, int seedY, int growth)
{
    // The key matches one exact colour, so pixels within tolerance must first be painted in it.
    // The key then holds for the whole bitmap: pixels of exactly this colour outside the area turn
    // see-through too.
    if (!ColorFillBitmap(bitmap, colour, tolerance, seedX, seedY, growth))
        return false;
    bitmap->makeTransparent(colour);
    return bitmap->transparent;
}

namespace {
constexpr std::array<QRgb, 16> kStandardColours = {qRgb(0, 0, 0), qRgb(128, 0, 0), qRgb(0, 128, 0),
    qRgb(128, 128, 0), qRgb(0, 0, 128), qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
    qRgb(192, 192, 192), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0), qRgb(0, 0, 255),
    qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

int StandardColorIndex(QRgb colour)
{
    // Alpha is masked off, so colours differing only there are equal.
    for (int i = 0; i < int(kStandardColours.size()); ++i)
        if ((kStandardColours[i] & 0xFFFFFF) == (colour & 0xFFFFFF))
            return i;
    return -1;
}

QRgb StandardColor(int index)
{
    // Out-of-range indexes give black, including the -1 that StandardColorIndex returns for an
    // unknown colour.
    return index >= 0 && index < 16 ? kStandardColours[index] : qRgb(0, 0, 0);
}
