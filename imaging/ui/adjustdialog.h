#pragma once
// The two "Justera" dialogs of photo touch-up: the full one with a grid of
// nine contrast/brightness variants and a colour count, and the compact one
// with the same sliders only. Both show a region of the photo, let the user
// set brightness, contrast and red, green and blue offsets (-50..50), switch
// to greyscale or histogram contrast, and preview the result; a movable frame
// over the preview is re-rendered alone while a knob is dragged.
#include "imaging/adjust.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <array>
#include <optional>

class QGridLayout;
class QToolButton;

class AdjustDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Full, Compact };
    enum Value { Brightness, Contrast, Red, Green, Blue, ValueCount };

    explicit AdjustDialog(Kind kind, QWidget* parent = nullptr);

    // The rectangle of the picture (in its pixels) that the dialog works on.
    void setAdjustRegion(const QImage& picture, int top, int height, int width, int left);
    AdjustResult result() const;
    // Mode and values applied to a picture, as the capture dialog does after OK.
    QImage applyAdjustment(const QImage& picture) const { return ApplyAdjustResult(result(), picture); }

    int mode() const { return mode_; }
    int value(Value which) const;
    QLineEdit* valueBox(Value which) const { return boxes_[which]; }
    QSlider* slider(Value which) const { return sliders_[which]; }
    QPushButton* okButton() const { return ok_; }
    QLabel* preview() const { return preview_; }
    QLabel* frame() const { return frame_; }
    // Full dialog only (nullptr in the compact one).
    QLabel* colourCount() const { return colourCount_; }
    QLabel* signs() const { return signs_; }
    QToolButton* variant(int keypadDigit) const;
    const QImage& renderedPreview() const { return rendered_; }

    // Sets brightness and contrast to a grid cell's steps (keypad 1..9).
    void chooseVariant(int keypadDigit);
    void greyscale();
    void histogramContrast();
    void original();

    // The widgets the functions above do not hand out; tests reach them
    // through this accessor and nothing else does.
    struct Testing;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildSlider(Value which, const QString& caption);
    void rebuild();
    void renderPreview();
    void renderFrame();
    void placeFrame(QPoint centre);
    void valueTyped(Value which);
    void sliderMoved(Value which, int v);
    void setValueSilently(Value which, int v);
    void makeThumbnails();
    void turnToMode(int mode);

    Kind kind_;
    QImage working_;   // the region, 24-bit (greyscale and histogram replace it)
    QImage original_;  // the region as received
    QImage source_;    // what the preview shows, at the preview's size
    QImage rendered_;
    int mode_ = 0;
    bool moveKnobs_ = true;
    bool render_ = true;
    QSize previewSize_;

    std::array<QLineEdit*, ValueCount> boxes_{};
    std::array<QSlider*, ValueCount> sliders_{};
    QLabel* preview_ = nullptr;
    QLabel* frame_ = nullptr;
    QLabel* colourCount_ = nullptr;
    QLabel* signs_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* grey_ = nullptr;
    QPushButton* histogram_ = nullptr;
    QPushButton* original_button_ = nullptr;
    std::array<QToolButton*, 9> variants_{};
    QWidget* grid_ = nullptr;
};

// Opens the dialog on the region of the picture; the result when the user
// pressed OK.
std::optional<AdjustResult> RunAdjustDialog(
    QWidget* parent, AdjustDialog::Kind kind, const QImage& picture, const QRect& region);
