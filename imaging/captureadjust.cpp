/*
 * Turns the input of the touch-up controls into numbers: typed text, icon and button tags, knob
 * positions, angles and review records go in, and adjustments, values, rectangles or records come
 * out. The functions hold no state; callers own the value structs, which the step and reset
 * functions change through a pointer. The review functions belong together, as ReviewFrameRect()
 * reads back the records the other two write.
 */
#include "imaging/captureadjust.h"

#include "foundation/records.h"
#include "foundation/rounding.h"

#include <algorithm>

bool ValueFieldNumber(const QString& text, int* value)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == u"-") {
        *value = 0;
        return true;
    }
    bool ok = false;
    *value = t.toInt(&ok);
    if (!ok)
        *value = 0;
    return ok;
}

int LimitValueField(int value)
{
    return std::clamp(value, -50, 50);
}

namespace {

// The deltas of one icon in steps (1 a full step, 2 a half step, -: minus),
// and whether the field renders as 0 without changing.
struct IconRow {
    int tag;
    int delta[5];  // contrast, brightness, red, green, blue: 0 none, +-1 step, +-2 half step
    bool zero[5];
};

// Tags 2 and 5 have no row, so a tag is not an index into this table and has to be looked up.
const IconRow kIcons[] = {
    { 0, { 0, 0, 0, 0, 0 }, { true, true, false, false, false } },
    { 1, { -2, 0, 0, 0, 0 }, {} },
    { 3, { 2, 0, 0, 0, 0 }, {} },
    { 4, { 0, -1, 0, 0, 0 }, {} },
    { 6, { 0, 1, 0, 0, 0 }, {} },
    { 7, { 0, 0, 1, -2, -2 }, {} },
    { 8, { 0, 0, -2, 1, -2 }, {} },
    { 9, { 0, 0, -2, -2, 1 }, {} },
    { 10, { 0, 0, 2, 2, -1 }, {} },
    { 11, { 0, 0, -1, 2, 2 }, {} },
    { 12, { 0, 0, 2, -1, 2 }, {} },
    { 13, { 0, 0, 0, 0, 0 }, { false, false, true, true, true } },
};

const IconRow* iconOf(int tag)
{
    for (const IconRow& row : kIcons)
        if (row.tag == tag)
            return &row;
    return nullptr;
}

} // namespace

bool IsClassicIconTag(int tag)
{
    return iconOf(tag) != nullptr;
}

// An unknown tag changes nothing and returns the fields as they stand. The fields are not limited
// here, so repeated steps can pass 50 unless the caller applies LimitValueField().
Adjustment StepClassicValues(int tag, int step, int halfStep, ClassicValues* values)
{
    int* fields[5] = { &values->contrast, &values->brightness, &values->red, &values->green, &values->blue };
    int rendered[5];
    const IconRow* row = iconOf(tag);
    for (int i = 0; i < 5; ++i) {
        const int d = row ? row->delta[i] : 0;
        // The size of d picks the step and its sign the direction: tag 7 with step 10 and halfStep
        // 5 adds 10 to red and takes 5 each from green and blue.
        if (d != 0)
            *fields[i] += (d == 1 || d == -1 ? step : halfStep) * (d < 0 ? -1 : 1);
        rendered[i] = row && row->zero[i] ? 0 : *fields[i];
    }
    return { rendered[0], rendered[1], rendered[2], rendered[3], rendered[4], 0 };
}

void ResetClassicValues(int tag, ClassicValues* values)
{
    if (tag == 0)
        values->contrast = values->brightness = 0;
    else if (tag == 13)
        values->red = values->green = values->blue = 0;
}

Adjustment StandardValues::adjustment() const
{
    // Whole-number division drops the fraction: 10, 0, 0 gives a mean of 3 and balances of 7, -3,
    // -3. Three equal values cancel out.
    const int m = (cyanRed + magentaGreen + yellowBlue) / 3;
    return { contrast, brightness, cyanRed - m, magentaGreen - m, yellowBlue - m, saturation };
}

bool StepStandardValue(int tag, int step, StandardValues* v)
{
    switch (tag) {
    case 1: v->contrast -= step; break;
    case 3: v->contrast += step; break;
    case 4: v->brightness -= step; break;
    case 6: v->brightness += step; break;
    case 7: v->cyanRed += step; break;
    case 11: v->cyanRed -= step; break;
    case 8: v->magentaGreen += step; break;
    case 12: v->magentaGreen -= step; break;
    case 9: v->yellowBlue += step; break;
    case 10: v->yellowBlue -= step; break;
    case 21: v->saturation -= step; break;
    case 22: v->saturation += step; break;
    default: return false;
    }
    return true;
}

int SliderValueOf(int left, int track)
{
    if (track <= 0)
        return 0;
    return int(RoundHalfEven(100.0 / track * left)) - 50;
}

int KnobLeftOf(int value, int track)
{
    if (track <= 0)
        return 0;
    // The inverse of SliderValueOf(): 25 on a track of 200 gives 75 / 0.5 = 150. The clamp keeps
    // the knob on the track, so 60 stops at 200 instead of 220.
    return std::clamp(int(RoundHalfEven((value + 50) / (100.0 / track))), 0, track);
}

int NormaliseRotationField(int angle, bool* rewritten)
{
    *rewritten = false;
    if (angle > 180 || angle < -180) {
        *rewritten = true;
        // Whole turns come off until the angle fits: 270 becomes -90 and 540 becomes 180. Both 180
        // and -180 count as inside.
        while (angle > 180)
            angle -= 360;
        while (angle < -180)
            angle += 360;
    }
    return angle;
}

QRect ReviewFrameRect(const QString& record, QSize frame)
{
    const int w = frame.width(), h = frame.height();
    const QString half = GetRecordValue(QStringLiteral("Half"), record);
    if (record.trimmed().isEmpty())
        return QRect(0, 0, w, h);
    // A named part wins over any numbers in the same record.
    if (half.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0)
        return QRect(0, 0, w / 2, h);
    if (half.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0)
        return QRect(w / 2, 0, w / 2, h);
    if (half.compare(QLatin1String("Top"), Qt::CaseInsensitive) == 0)
        return QRect(0, 0, w, h / 2);
    if (half.compare(QLatin1String("Bottom"), Qt::CaseInsensitive) == 0)
        return QRect(0, h / 2, w, h / 2);
    if (half.compare(QLatin1String("Center"), Qt::CaseInsensitive) == 0)
        return QRect(w / 4, h / 4, w / 2, h / 2);
    const int rw = GetRecordInt(QStringLiteral("width"), record, -1);
    const int rh = GetRecordInt(QStringLiteral("height"), record, -1);
    const int rl = GetRecordInt(QStringLiteral("left"), record, -1);
    const int rt = GetRecordInt(QStringLiteral("top"), record, -1);
    // A record from a larger frame, or an unreadable one, keeps inside this frame.
    const QRect r = QRect(std::max(rl, 0), std::max(rt, 0), rw > 0 ? rw : w, rh > 0 ? rh : h) & QRect(0, 0, w, h);
    // A rectangle wholly outside, such as left 500 in a frame 400 wide, would show nothing, so the
    // whole frame is used.
    return r.isEmpty() ? QRect(0, 0, w, h) : r;
}

QString ReviewFrameRecord(const QRect& rect, QSize frame)
{
    // The empty record reads back as the whole frame whatever its size, so it also fits a later
    // frame of other dimensions.
    if (rect == QRect(QPoint(0, 0), frame))
        return QString();
    QString record;
    record = SetRecordInt(QStringLiteral("Width"), record, rect.width());
    record = SetRecordInt(QStringLiteral("Height"), record, rect.height());
    record = SetRecordInt(QStringLiteral("Left"), record, rect.left());
    record = SetRecordInt(QStringLiteral("Top"), record, rect.top());
    return record;
}

QString ReviewFramePreset(const QString& half)
{
    return half.isEmpty() ? QString() : SetRecordValue(QStringLiteral("Half"), half, QString());
}
