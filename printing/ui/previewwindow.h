#pragma once
// The modal print preview "Förhandsgranska": a page (or a card's front and
// back) reduced to fit the screen, switchable to full size and between the
// sides, ending with print (6), next page (4) or close (2). Losing the focus
// closes it like "Stäng".
#include <QDialog>
#include <QImage>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;

class PreviewWindow : public QDialog {
    Q_OBJECT

public:
    explicit PreviewWindow(QWidget* parent = nullptr);

    // Shows front (reduced into the screen when too large; the caller's image
    // becomes the reduced copy) and, when given, the back.
    void preparePage(QImage& front, const QImage* back, bool showPrint, bool showNext);
    void sizeFor(int imageHeight, int imageWidth);

    QSize shownSize() const { return shownSize_; }
    QImage shownImage() const { return shown_; }
    bool zoomBarVisible() const;
    bool sideBarVisible() const;
    QString stretchHint() const;
    void showFullSize(bool full);
    void showBack(bool back);

    // The window's own widgets; tests reach them through this accessor and
    // nothing else does.
    struct Testing;

protected:
    bool event(QEvent* event) override;

private:
    void showImage(const QImage& image, const QSize& size);
    void centreAcross(int top);
    QSize screenSize() const;

    QScrollArea* scrollBox_ = nullptr;
    QLabel* image_ = nullptr;
    QFrame* frame_ = nullptr;
    QFrame* shRight_ = nullptr;
    QFrame* shBottom_ = nullptr;
    QWidget* tbStretch_ = nullptr;
    QWidget* tbSide_ = nullptr;
    QToolButton* btStretch_ = nullptr;
    QToolButton* btScroll_ = nullptr;
    QToolButton* btFront_ = nullptr;
    QToolButton* btBack_ = nullptr;
    QPushButton* btPrint_ = nullptr;
    QPushButton* btClose_ = nullptr;
    QPushButton* btNext_ = nullptr;
    QFrame* bevel2_ = nullptr;
    QFrame* bevel3_ = nullptr;
    QImage imOrg_;
    QImage imSmooth_;
    QImage imBack_;
    QImage shown_;
    QSize fittedSize_;
    QSize shownSize_;
    bool reduced_ = false;
};

// The screen size the window fits itself into; tests pin one.
void SetPreviewScreenSize(const QSize& size);

struct PreviewFlags {
    bool printChosen = false;
    bool nextChosen = false;
};
PreviewFlags& LastPreviewFlags();

bool ShowPrintPreview(QImage& front, QImage* back, bool showPrint, bool showNext);
bool ShowPrintPreviewPage(QImage& page, bool showPrint, bool showNext);
int ShowPrintPreviewModal(QImage& page, bool showPrint, bool showNext);
void SizePreviewWindow(PreviewWindow& window, int imageHeight, int imageWidth);

// Makes the card job show its previews in this window.
void InstallPrintPreviewWindow();
