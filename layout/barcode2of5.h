#pragma once
// The Interleaved 2 of 5 control of layouts ("bar"): a digit text drawn as
// bars with a check digit, leading zeros and quiet zones, horizontally or
// turned upright, its size kept in step with its bar widths and digit count.
#include <QSize>
#include <QString>

class QPainter;

class Interleaved2of5 {
public:
    enum class Orientation { Horizontal, Vertical };

    QSize size() const { return size_; }
    void setSize(QSize size) { size_ = size; }

    Orientation orientation() const { return orientation_; }
    void setOrientation(Orientation orientation); // swaps width and height
    int thinBar() const { return thin_; }
    void setThinBar(int pixels);
    int thickBar() const { return thick_; }
    void setThickBar(int pixels);
    int maxDigits() const { return maxDigits_; }
    void setMaxDigits(int digits); // an odd count is raised by one
    bool zeroFill() const { return zeroFill_; }
    void setZeroFill(bool on);
    bool check() const { return check_; }
    void setCheck(bool on) { check_ = on; }
    bool quietZone() const { return quietZone_; }
    void setQuietZone(bool on);
    QString text() const { return text_; }
    // False, with "<text> innehåller mer än <n> siffror!", for a text longer
    // than the digit count or one with other characters than digits; the
    // text stays as it was.
    bool setText(const QString& text, QString* error = nullptr);

    // The symbol's length along its bars for the present settings.
    int symbolLength() const;
    // The text as drawn: check digit appended, odd length made even.
    QString drawnText() const;

    // Draws at the painter's (x, y), black bars over the control's size.
    void draw(QPainter* painter, int x, int y) const;

private:
    QString padded(const QString& text) const;
    void updateSize();

    QSize size_ { 202, 20 };
    Orientation orientation_ = Orientation::Horizontal;
    int thin_ = 2;
    int thick_ = 6;
    int maxDigits_ = 8;
    bool zeroFill_ = true;
    bool check_ = true;
    bool quietZone_ = true;
    QString text_;
};

// The modulo-10 check digit with weights 2, 1 from the leftmost digit.
QString Interleaved2of5CheckDigit(const QString& digits);
