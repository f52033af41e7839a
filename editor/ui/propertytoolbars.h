#pragma once
// The designer's property notebook "nbObjVal": one tool-bar page for the
// kind of the selected objects, filled from their records and writing every
// change back through the page rules of editor/propertypages.h and
// editor/imageproperties.h. The notebook owns no object: the designer hands
// it the selected records and takes the changed ones back through
// recordsChanged, where it opens its undo step, repaints and marks the
// layout changed. Filling the controls never writes anything back.
#include <QImage>
#include <QList>
#include <QStackedWidget>
#include <QString>

#include "editor/imageproperties.h"
#include "editor/propertypages.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QTextEdit;
class QToolButton;

struct PropertySelection {
    QList<LayoutLine> records; // in selection order
    int current = -1; // index of the current object, -1 for none
    QImage currentPicture; // what the current picture object shows (the transparency swatches)
};

class PropertyNotebook : public QStackedWidget {
    Q_OBJECT

public:
    explicit PropertyNotebook(QWidget* parent = nullptr);

    void setFields(const DataFieldList& fields);
    void setBarcodeTypes(const QStringList& types);
    // ShowPropertyPage: chooses the page and fills it.
    void showSelection(const PropertySelection& selection);
    PropertyPage page() const { return page_; }
    const PropertySelection& selection() const { return selection_; }

    // The pages' controls; tests reach them through Testing.
    struct Testing;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The records after a change: the whole selection in its order, the
    // changed ones replaced. undoStep is false for the changes that make
    // none (DataMatrix and line-break boxes, the image's transparency).
    void recordsChanged(const QList<LayoutLine>& records, bool undoStep, const ChangeEffect& effect);
    void barcodeRenderWanted(int index);
    void imageEffectsWanted(int index);

private:
    void buildTextPage();
    void buildShapePage();
    void buildCardPage();
    void buildBarcodePage();
    void buildInterfacePage();
    void buildImagePage();
    void fill();
    template <class Apply> void applyToAll(ObjectKind kind, Apply apply, bool undoStep = true);
    void applyToKinds(const QList<ObjectKind>& kinds, const std::function<void(LayoutLine*)>& apply, bool undoStep = true);
    void transparencyChanged(const std::function<bool(LayoutLine*)>& change);
    void fillTransparency();

    DataFieldList fields_;
    PropertySelection selection_;
    PropertyPage page_ = PropertyPage::Nada;
    bool updating_ = false;
    ChangeEffect pending_; // what the change in hand asks of the designer

    // Text page.
    QComboBox* cbFontName = nullptr;
    QComboBox* cbFontSize = nullptr;
    QToolButton* toBold = nullptr;
    QToolButton* toItalic = nullptr;
    QToolButton* toJustifyLeft = nullptr;
    QToolButton* toJustifyCenter = nullptr;
    QToolButton* toJustifyRight = nullptr;
    QTextEdit* edCombo = nullptr;
    QToolButton* btFontColor = nullptr;
    QLineEdit* edExtraSpace = nullptr;
    // Shape page.
    QLineEdit* seShapeLine = nullptr;
    QList<QToolButton*> figureButtons_;
    QComboBox* cbShapePenColor = nullptr;
    QComboBox* cbShapeBrushColor = nullptr;
    // Card page.
    QComboBox* cbCardType = nullptr;
    QToolButton* btCardFram = nullptr;
    QToolButton* btCardBak = nullptr;
    QList<QToolButton*> directionButtons_;
    // Barcode page.
    QComboBox* cbBarType = nullptr;
    QTextEdit* reBarData = nullptr;
    QLineEdit* edBarTestData = nullptr;
    QCheckBox* ckBarCheck = nullptr;
    QComboBox* cbBarCheckType = nullptr;
    QWidget* paDataMatrix = nullptr;
    QComboBox* cbBarCodeDatamatrixType = nullptr;
    QComboBox* cbBarCodeDatamatrixSize = nullptr;
    QWidget* paLineBreak = nullptr;
    QComboBox* cbBarLineBreak = nullptr;
    QAction* checkAction_ = nullptr;
    QAction* checkTypeAction_ = nullptr;
    QAction* dataMatrixAction_ = nullptr;
    QAction* lineBreakAction_ = nullptr;
    // Interface page.
    QComboBox* cbIFFontName = nullptr;
    QComboBox* cbIFFontSize = nullptr;
    QToolButton* btIFBold = nullptr;
    QToolButton* btIFItalic = nullptr;
    QComboBox* cbIFDatafield = nullptr;
    QCheckBox* ckIFLabel = nullptr;
    QCheckBox* ckIFFreeHeight = nullptr;
    QLineEdit* edIFFixedText = nullptr;
    // Image page.
    QStackedWidget* nbImage = nullptr;
    QLabel* nbTypImage = nullptr;
    QLineEdit* eFileName = nullptr;
    QTextEdit* rePhotoData = nullptr;
    QToolButton* btPhotoData = nullptr;
    QToolButton* btPhotoAdjust = nullptr;
    QMenu* pmDbImageAdjust = nullptr;
    QToolButton* btRatio = nullptr;
    QComboBox* cbTransparentColor = nullptr;
    QLabel* laTolerance = nullptr;
    QToolButton* btTolerance = nullptr;
    QToolButton* btTransparentMagic = nullptr;
    QSpinBox* udTransparentFeather = nullptr;
    QToolButton* btImageFX = nullptr;
    QMenu* pmImageFX = nullptr;
    int effect_ = kEffectNone;
    int tolerance_ = 0;
};

// The colour menu of the text and interface pages: the sixteen colours,
// "Automatic" and "Other..."; the chosen colour, or nothing.
std::optional<int> ChooseMenuColour(QWidget* anchor, int current);
// The tolerance slider under its button (tests set the value it returns).
using ToleranceSlider = std::function<std::optional<int>(QWidget* anchor, int current)>;
void SetToleranceSlider(ToleranceSlider slider);
