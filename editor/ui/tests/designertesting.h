#pragma once
// What the designer's tests read and work beyond the window's own
// functions: the object tools, the top bar's buttons and position fields,
// the hosted window's OK and Avbryt, the property pages' controls and the
// object and background menus' items. Each is a typed member, so a renamed
// control fails to compile. Only tests include this.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaType>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QtGlobal>

#include "editor/designkinds.h"
#include "editor/ui/designerparts.h"
#include "editor/ui/designerwindow.h"
#include "editor/ui/propertytoolbars.h"

struct DesignerWindow::Testing {
    static QToolButton* layoutPropertiesButton(const DesignerWindow* w) { return w->layoutPropertiesButton_; }
    static QToolButton* encodingButton(const DesignerWindow* w) { return w->encodingButton_; }
    static QToolButton* undoButton(const DesignerWindow* w) { return w->undoButton_; }
    static QToolButton* redoButton(const DesignerWindow* w) { return w->redoButton_; }
    static QToolButton* alignButton(const DesignerWindow* w) { return w->alignButton_; }
    // X, Y, B, H: 0..3.
    static QLineEdit* positionField(const DesignerWindow* w, int index) { return w->positionFields_[index]; }
    static QPushButton* okButton(const DesignerWindow* w) { return w->okButton_; }
    static QPushButton* cancelButton(const DesignerWindow* w) { return w->cancelButton_; }
};

struct PropertyNotebook::Testing {
    // Text page.
    static QComboBox* fontName(const PropertyNotebook* n) { return n->cbFontName; }
    static QComboBox* fontSize(const PropertyNotebook* n) { return n->cbFontSize; }
    static QToolButton* boldButton(const PropertyNotebook* n) { return n->toBold; }
    static QTextEdit* textBox(const PropertyNotebook* n) { return n->edCombo; }
    // Barcode page.
    static QComboBox* barcodeType(const PropertyNotebook* n) { return n->cbBarType; }
    static QTextEdit* barcodeData(const PropertyNotebook* n) { return n->reBarData; }
    static QLineEdit* barcodeTestData(const PropertyNotebook* n) { return n->edBarTestData; }
    static QWidget* dataMatrixPanel(const PropertyNotebook* n) { return n->paDataMatrix; }
    static QWidget* lineBreakPanel(const PropertyNotebook* n) { return n->paLineBreak; }
    static QComboBox* lineBreakBox(const PropertyNotebook* n) { return n->cbBarLineBreak; }
    // Image page.
    static QComboBox* transparentColour(const PropertyNotebook* n) { return n->cbTransparentColor; }
    static QToolButton* magicButton(const PropertyNotebook* n) { return n->btTransparentMagic; }
    static QSpinBox* featherBox(const PropertyNotebook* n) { return n->udTransparentFeather; }
    static QToolButton* toleranceButton(const PropertyNotebook* n) { return n->btTolerance; }
    static QLabel* toleranceLabel(const PropertyNotebook* n) { return n->laTolerance; }
};

struct DesignerParts::Testing {
    // The object menu's "Flytta...", "Ange som ledtext..." and "E&xportera fast bild...".
    static QAction* moveItem(const DesignerParts* p) { return p->move_; }
    static QAction* textAsLabelItem(const DesignerParts* p) { return p->label_; }
    static QAction* exportPictureItem(const DesignerParts* p) { return p->export_; }
    // The background menu's "Layoutegenskaper..." and "Exportera bakgrundsbild...".
    static QAction* layoutPropertiesItem(const DesignerParts* p) { return p->layoutPropertiesItem_; }
    static QAction* exportBackgroundItem(const DesignerParts* p) { return p->exportBackground_; }
};

using WindowParts = DesignerWindow::Testing;
using PageParts = PropertyNotebook::Testing;
using MenuParts = DesignerParts::Testing;

// The editor's own parts of a window.
inline DesignerParts* partsOf(const DesignerWindow* w)
{
    return &w->parts();
}

inline PropertyNotebook* notebookOf(const DesignerWindow* w)
{
    return partsOf(w)->notebook();
}

// The object tool of a tag (and photo variant: 0 photo, 1 signature, 2 variable picture).
struct ToolOf {
    int tag = SelectTool;
    int variant = -1;
};

inline QToolButton* toolButton(const DesignerWindow* w, ToolOf tool)
{
    for (QToolButton* b : w->toolButtons()) {
        if (b->property("tag").toInt() == tool.tag && b->property("variant").toInt() == tool.variant)
            return b;
    }
    qFatal("no tool %d/%d", tool.tag, tool.variant);
    return nullptr;
}

Q_DECLARE_METATYPE(ToolOf)
