#pragma once
// The editor's parts in the designer window: the property notebook under
// the top tool bar, filled from the selection and writing its changes back
// as one undo step each; the properties dialogs of card, list and
// label-sheet layouts with the background they leave on the card (the
// sheet, the list page or the background picture); the encoding dialog;
// the text editor; copy and paste through the system clipboard; and the
// object menu's "Flytta...", "Ange som ledtext..." and
// "E&xportera fast bild...". Each designer window makes one for itself.
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "editor/layoutproperties.h"
#include "layout/layoutclipboard.h"

class PropertyNotebook;
class QAction;
class QMenu;
struct ChangeEffect;
class LayoutLine;

class DesignerWindow;

class DesignerParts {
public:
    DesignerParts();
    ~DesignerParts();

    void install(DesignerWindow& window);
    void showPropertyPage(DesignerWindow& window);
    bool layoutProperties(DesignerWindow& window, bool newLayout);
    bool editEncoding(DesignerWindow& window);
    bool editText(DesignerWindow& window, qint64 object);
    void copy(DesignerWindow& window);
    void paste(DesignerWindow& window);

    PropertyNotebook* notebook() const { return notebook_; }
    // The card's own pop-up menu: "Layoutegenskaper..." and "Exportera bakgrundsbild...".
    QMenu* backgroundMenu() const { return backgroundMenu_; }
    // The card's background at the card's size and zoom: the label sheet,
    // the list page, the background picture, or a null image.
    QImage background(DesignerWindow& window);
    // "Flytta...": the selection moved by the distance asked for.
    void moveSelection(DesignerWindow& window);
    // "Ange som ledtext...": the current text's caption condition.
    void textAsLabel(DesignerWindow& window);
    // "E&xportera fast bild...": the current fixed picture saved as target.
    bool exportFixedPicture(DesignerWindow& window, const QString& target);

    // The menus' items; tests reach them through Testing.
    struct Testing;

private:
    void recordsChanged(DesignerWindow& window, const QList<LayoutLine>& records, bool undoStep, const ChangeEffect& effect);
    void prepareObjectMenu(DesignerWindow& window);
    QString windowName(const DesignerWindow& window) const;

    PropertyNotebook* notebook_ = nullptr; // owned by the window
    QList<qint64> shown_; // the objects the notebook shows, in its order
    QString shownFields_;
    PasteState pasteState_;
    ListLayoutSettings list_;
    LabelSheetSettings sheet_;
    bool printBackground_ = false;
    QString backgroundPath_;
    QTemporaryDir pictureFolder_; // pasted pictures
    QAction* move_ = nullptr;
    QAction* label_ = nullptr;
    QAction* export_ = nullptr;
    QList<QAction*> separators_;
    QMenu* backgroundMenu_ = nullptr;
    QAction* layoutPropertiesItem_ = nullptr; // of the background menu
    QAction* exportBackground_ = nullptr;
    int instance_ = 0;
    QString backgroundKey_;
    QImage backgroundCache_;
};

// The right-button press on an object tool: every object of the tool's kind
// joins the selection; the select tool (100) empties it.
class DesignController;
void SelectAllOfKind(DesignController& controller, int tag);

// The save dialog of "E&xportera fast bild..." (tests script it); empty when cancelled.
using ExportFileChooser = std::function<QString(const QString& proposed, QWidget* parent)>;
void SetExportFileChooser(ExportFileChooser chooser);
