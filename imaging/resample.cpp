/*
 * Resizes a picture in two passes, first along the rows and then down the columns, with one of
 * seven filters. ResampleBitmap takes the wanted size from the target image and has Contributions
 * work out, once per axis, which source pixels feed each target pixel and how strongly.
 * Contributions in turn relies on ResampleFilterSupport for the reach of a filter and on Weight
 * for its curve, so the two must agree for each filter.
 */
#include "imaging/bitmapprocessing.h"

#include <cmath>

namespace {

double Sinc(double x)
{
    // The limit at 0, where the formula below would divide 0 by 0.
    if (x == 0)
        return 1;
    x *= M_PI;
    return std::sin(x) / x;
}

// The filter's height at distance t from its centre, in source pixels, or in target pixels when
// shrinking. The curves are symmetric, so only the size of t matters.
double Weight(ResampleFilter filter, double t)
{
    t = std::fabs(t);
    switch (filter) {
    case ResampleFilter::Box:
        return t <= 0.5 ? 1 : 0;
    case ResampleFilter::Triangle:
        return t < 1 ? 1 - t : 0;
    case ResampleFilter::Hermite:
        return t < 1 ? (2 * t - 3) * t * t + 1 : 0;
    case ResampleFilter::Bell:
        if (t < 0.5)
            return 0.75 - t * t;
        if (t < 1.5) {
            t -= 1.5;
            return 0.5 * t * t;
        }
        return 0;
    case ResampleFilter::BSpline:
        if (t < 1)
            return 0.5 * t * t * t - t * t + 2.0 / 3;
        if (t < 2) {
            t = 2 - t;
            return t * t * t / 6;
        }
        return 0;
    case ResampleFilter::Lanczos3:
        return t < 3 ? Sinc(t) * Sinc(t / 3) : 0;
    case ResampleFilter::Mitchell: {
        // With these two constants both pieces meet at t = 1 with the value 1/18, so the curve has
        // no step there.
        constexpr double B = 1.0 / 3, C = 1.0 / 3;
        const double tt = t * t;
        if (t < 1)
            return ((12 - 9 * B - 6 * C) * t * tt + (-18 + 12 * B + 6 * C) * tt + (6 - 2 * B)) / 6;
        if (t < 2)
            return ((-B - 6 * C) * t * tt + (6 * B + 30 * C) * tt + (-12 * B - 48 * C) * t + (8 * B + 24 * C)) / 6;
        return 0;
    }
    }
    return 0;
}

struct Contribution {
    int first = 0;
    std::vector<double> weights;
};

// The source pixels and weights behind each target pixel along one axis;
// when shrinking the filter is widened so every source pixel counts.
std::vector<Contribution> Contributions(int sourceSize, int targetSize, ResampleFilter filter)
{
    // Halving 4 pixels with Box: scale is 0.5 and width 1, so target pixel 0 has its centre at 0.5
    // and tries j from -1 to 2. Their scaled distances are 0.75, 0.25, -0.25 and -0.75; only
    // pixels 0 and 1 weigh in, each with 1/2 after the division by sum.
    std::vector<Contribution> out(targetSize);
    const double scale = double(targetSize) / sourceSize;
    const double width = scale < 1 ? ResampleFilterSupport(filter) / scale : ResampleFilterSupport(filter);
    const double fscale = scale < 1 ? scale : 1;
    for (int i = 0; i < targetSize; ++i) {
        const double centre = (i + 0.5) / scale - 0.5;
        int left = int(std::floor(centre - width));
        int right = int(std::ceil(centre + width));
        Contribution& c = out[i];
        double sum = 0;
        std::vector<std::pair<int, double>> taps;
        for (int j = left; j <= right; ++j) {
            const double w = Weight(filter, (centre - j) * fscale);
            if (w == 0)
                continue;
            // A tap beyond the border is moved onto the edge pixel but keeps its weight, so one
            // pixel can appear several times in the list.
            taps.emplace_back(qBound(0, j, sourceSize - 1), w);
            sum += w;
        }
        // With no weight at all the nearest pixel is taken alone, and sum is set so that the
        // division below stays valid.
        if (taps.empty())
            taps.emplace_back(qBound(0, int(std::lround(centre)), sourceSize - 1), 1.0), sum = 1;
        int lo = taps.front().first, hi = lo;
        for (auto& t : taps) {
            lo = qMin(lo, t.first);
            hi = qMax(hi, t.first);
        }
        c.first = lo;
        c.weights.assign(hi - lo + 1, 0.0);
        // Adding rather than assigning gathers the repeated edge taps. Dividing by sum makes the
        // weights total 1, so an evenly coloured area keeps its colour.
        for (auto& t : taps)
            c.weights[t.first - lo] += t.second / sum;
    }
    return out;
}

uchar Clamp8(double v)
{
    // Lanczos3 and Mitchell have negative weights, so a result can fall outside 0 to 255; it is
    // rounded first and then limited.
    return uchar(qBound(0L, std::lround(v), 255L));
}

} // namespace

ResampleFilter ResampleFilterOfIndex(int index)
{
    // The cast means that the enum's own numbering decides which filter an index selects.
    if (index < 0 || index > 6)
        return ResampleFilter::Lanczos3;
    return ResampleFilter(index);
}

double ResampleFilterSupport(ResampleFilter filter)
{
    // Each value is the distance at which Weight drops to 0. A smaller one would make
    // Contributions miss taps.
    switch (filter) {
    case ResampleFilter::Box:
        return 0.5;
    case ResampleFilter::Triangle:
    case ResampleFilter::Hermite:
        return 1.0;
    case ResampleFilter::Bell:
        return 1.5;
    case ResampleFilter::BSpline:
    case ResampleFilter::Mitchell:
        return 2.0;
    case ResampleFilter::Lanczos3:
        return 3.0;
    }
    return 3.0;
}

void ResampleBitmap(const QImage& sourceImage, QImage* target, int filterIndex)
{
    const int tw = target->width(), th = target->height();
    if (sourceImage.isNull() || tw <= 0 || th <= 0)
        return;
    const QImage source = To24Bit(sourceImage);
    const ResampleFilter filter = ResampleFilterOfIndex(filterIndex);
    const int sw = source.width(), sh = source.height();
    const auto across = Contributions(sw, tw, filter);
    const auto down = Contributions(sh, th, filter);

    // The first pass gives tw x sh pixels, kept as unrounded doubles so that rounding and limiting
    // happen once, after the second pass.
    std::vector<double> rows(size_t(sh) * tw * 3);
    for (int y = 0; y < sh; ++y) {
        const uchar* s = source.constScanLine(y);
        double* o = &rows[size_t(y) * tw * 3];
        for (int x = 0; x < tw; ++x) {
            const Contribution& c = across[x];
            double r = 0, g = 0, b = 0;
            for (size_t k = 0; k < c.weights.size(); ++k) {
                const uchar* p = s + 3 * (c.first + int(k));
                r += p[0] * c.weights[k];
                g += p[1] * c.weights[k];
                b += p[2] * c.weights[k];
            }
            o[3 * x] = r;
            o[3 * x + 1] = g;
            o[3 * x + 2] = b;
        }
    }
    QImage out(tw, th, QImage::Format_RGB888);
    for (int y = 0; y < th; ++y) {
        const Contribution& c = down[y];
        uchar* o = out.scanLine(y);
        for (int x = 0; x < tw * 3; ++x) {
            double v = 0;
            for (size_t k = 0; k < c.weights.size(); ++k)
                v += rows[size_t(c.first + int(k)) * tw * 3 + x] * c.weights[k];
            o[x] = Clamp8(v);
        }
    }
    *target = out;
}
