#pragma once
// Lengths of layouts. Files keep millimetres as texts with two decimals and
// the workstation's decimal separator, and are read with comma or point; the
// designer and the entry form work in editor pixels, 4 per millimetre at
// 100 % zoom. Font sizes: 1 mm of `fsz` = 4 editor pixels = 3 points.
#include <QString>

#include <optional>

class Length {
public:
    constexpr Length() = default;
    static constexpr Length fromMm(double mm) { return Length(mm); }
    // Editor pixels at a zoom factor (percentage / 100).
    static Length fromEditorPixels(double pixels, double zoom = 1.0);
    // Strict reading: empty or not a number gives nothing.
    static std::optional<Length> parse(const QString& text);

    constexpr double mm() const { return mm_; }
    // round(mm x 4 x zoom), halves to even.
    int editorPixels(double zoom = 1.0) const;
    // "0.00" with the workstation's decimal separator.
    QString text() const;

    constexpr bool operator==(const Length&) const = default;

private:
    constexpr explicit Length(double mm)
        : mm_(mm)
    {
    }
    double mm_ = 0;
};

// A rectangle of lengths, left/top/width/height as the file holds them.
struct LayoutRect {
    Length left, top, width, height;
    bool operator==(const LayoutRect&) const = default;
};

// Number formats of the files: "0.00" and "#.##" (no digits for a zero
// whole part, trailing zeros dropped), both with the workstation's separator.
QString FormatFixed2(double value);
QString FormatUpTo2(double value);
// The general float form ("12", "10.5", "0.25" with the workstation's separator).
QString FormatGeneral(double value);
// A decimal number read with comma or point; nothing when not a number.
std::optional<double> ParseDecimal(const QString& text);
// A whole number, strictly: optional sign and digits, in the 32-bit range.
std::optional<int> ParseInteger(const QString& text);

// The designer's conversions at a zoom percentage.
QString PixelsToMmText(double pixels, int zoomPercent = 100);
std::optional<int> MmTextToPixels(const QString& text, int zoomPercent = 100);
