#pragma once
// The designer window: the card with its rulers in a scroll area, the tool
// bar of object tools, the top tool bar of commands on the selection with
// the position fields, the property pages, a status bar and the OK/Cancel
// panel of the hosted window. The window owns one controller and turns the
// controller's hooks into its widgets; its DesignerParts hold the property
// pages, the layout properties, the encoding dialog, the text editor and
// the clipboard.
//
// At most one designer exists at a time; current() reaches it while it does.
#include <QDialog>
#include <QImage>
#include <QPointer>

#include <memory>

#include "editor/designcontroller.h"
#include "editor/designersettings.h"

class DesignCanvas;
class DesignerParts;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWidget;
class Ruler;

class DesignerWindow : public QDialog {
    Q_OBJECT

public:
    // Reads the settings of the program folder's settings file.
    explicit DesignerWindow(const QString& programFolder, const DesignerSettings& settings, QWidget* parent = nullptr);
    ~DesignerWindow() override;
    static DesignerWindow* current();

    DesignController& controller() { return controller_; }
    DesignCanvas* canvas() const { return canvas_; }
    Ruler* topRuler() const { return topRuler_; }
    Ruler* leftRuler() const { return leftRuler_; }
    // Where the property pages go (page 0 is the empty page).
    QStackedWidget* propertyPages() const { return propertyPages_; }
    QString programFolder() const { return programFolder_; }
    DesignerParts& parts() const { return *parts_; }
    // The object tools' buttons in the tool bar's order; each carries its
    // tool's "tag" and photo "variant" as properties.
    const QList<QToolButton*>& toolButtons() const { return toolButtons_; }

    // --- the layout ---------------------------------------------------------------------
    // Reads the file into the card; false with the message shown when it
    // cannot be read. The kind follows the file's extension.
    bool openLayout(const QString& fileName);
    // Writes the layout (through a temporary file); false with the reason.
    bool saveLayout(const QString& fileName, QString* error);
    // The new-layout commands of each kind; false when the properties
    // dialog of the new layout was cancelled.
    bool newLayout(DesignKind kind);
    bool started() const { return started_; }
    QString currentFile() const { return currentFile_; }
    QString dataTable() const { return dataTable_; }
    void setDataTable(const QString& table) { dataTable_ = table; }
    void setTableHint(const QString& table) { tableHint_ = table; }
    QString tableHint() const { return tableHint_; }
    // The caller's field list; while kept, opening a layout does not load the layout's table.
    void setDataFields(const QString& fieldList, const QString& extraFieldNames, const QString& openFile);
    void setSamplePictures(const QImage& photo, const QImage& signature);
    QImage samplePhoto() const { return samplePhoto_; }
    QImage sampleSignature() const { return sampleSignature_; }
    // Shows the OK/Cancel panel (the hosted window).
    void setHosted(bool hosted);
    bool hosted() const;
    // The pop-up menu of a selected object.
    QMenu* objectMenu() const { return objectMenu_; }
    // Shows the rulers and the card, and enables the tools.
    void showDesignArea();
    bool designAreaShown() const;

    // --- commands --------------------------------------------------------------------------
    void chooseTool(int tag, int photoVariant = -1);
    // Asks for the picture file of a new fixed picture (an open-file dialog
    // unless replaced); empty when cancelled.
    void setPictureChooser(std::function<QString()> chooser) { pictureChooser_ = std::move(chooser); }
    void setZoom(int percent);
    void showPropertyPage();
    void layoutProperties();
    void objectList();
    void editEncoding();
    // The key handler of the window; true when the key was taken.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    // The command states of the tool bars.
    void updateEditCommands();
    void updateUndoCommands();
    void updateToolButtons();
    void updatePositionFields();
    // The rulers' active lengths from the card's size.
    void updateRulers();
    // The card, the command states and the position fields after a change
    // made from outside the controller (a property page, a dialog).
    void refresh();

    // The window's own widgets; tests reach them through Testing.
    struct Testing;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildToolBar();
    void buildTopBar();
    void installHooks();
    void positionFieldLeft(int tag);
    bool editText(qint64 object);
    bool focusInField() const;
    // The first of the program folder's data-field files that exists.
    void loadDataFieldFile();

    DesignController controller_;
    QString programFolder_;
    DesignerSettings settings_;
    std::unique_ptr<DesignerParts> parts_;

    QString currentFile_;
    QString dataTable_ = QStringLiteral("VilmaroN");
    QString tableHint_;
    bool keepCallersFields_ = false;
    bool started_ = false;
    QImage samplePhoto_, sampleSignature_;

    DesignCanvas* canvas_ = nullptr;
    QScrollArea* scrollBox_ = nullptr;
    QWidget* rulerTop_ = nullptr;
    QWidget* rulerLeft_ = nullptr;
    Ruler* topRuler_ = nullptr;
    Ruler* leftRuler_ = nullptr;
    QToolBar* tools_ = nullptr;
    QList<QToolButton*> toolButtons_;
    QToolBar* topBar_ = nullptr;
    QStackedWidget* propertyPages_ = nullptr;
    QStatusBar* status_ = nullptr;
    QWidget* dialogPanel_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QLineEdit* positionFields_[4] = {};
    QLabel* positionLabels_[4] = {};
    QToolButton* undoButton_ = nullptr;
    QToolButton* redoButton_ = nullptr;
    QToolButton* alignButton_ = nullptr;
    QToolButton* zoomButton_ = nullptr;
    QToolButton* rotateLeft_ = nullptr;
    QToolButton* rotateRight_ = nullptr;
    QToolButton* toBack_ = nullptr;
    QToolButton* toFront_ = nullptr;
    QToolButton* layoutPropertiesButton_ = nullptr;
    QToolButton* encodingButton_ = nullptr;
    QToolButton* objectListButton_ = nullptr;
    QCheckBox* notPrint_ = nullptr;
    QMenu* alignMenu_ = nullptr;
    QMenu* zoomMenu_ = nullptr;
    QMenu* objectMenu_ = nullptr;
    QList<QAction*> groupActions_;
    int alignCode_ = AlignLeft;
    std::function<QString()> pictureChooser_;
};
