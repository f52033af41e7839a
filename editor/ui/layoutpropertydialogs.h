#pragma once
// The properties dialogs of the three layout kinds: "Layoutegenskaper" for
// cards, "Listlayoutegenskaper" with its column dialog for lists and
// "Etikettlayoutegenskaper" for label sheets. Each dialog is filled from
// values and hands values back; what they mean for the layout is in
// editor/layoutproperties.h, and EditCardLayoutProperties and its siblings
// run a dialog on a layout's header and list line.
#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

#include "editor/layoutproperties.h"
#include "layout/layout.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTreeWidget;
class QTimer;

// The browser the "..." buttons of the template and back side open (the
// layout preview browser); without one, a file dialog on the folder.
// Returns the chosen file, empty when cancelled.
using LayoutBrowser = std::function<QString(const QString& folder, const QString& mask, const QString& current, QWidget* parent)>;
void SetLayoutBrowser(LayoutBrowser browser);

// The seam of the picture dialog of the background field.
using PictureChooser = std::function<QString(const QString& startPath, QWidget* parent)>;
void SetPictureChooser(PictureChooser chooser);

struct CardDialogSetup {
    QString width, height; // millimetre texts
    int orientation = 0;
    QStringList templates, backs, chips, tables; // with their fixed entries
    QString templateText, backText, tableText;
    int chipIndex = 0;
    QString layoutFolder; // templates and back sides, with a trailing separator
    QString pictureFolder;
    QString background; // file name
    QString backgroundPath; // full path
    QImage backgroundPicture;
    bool doNotPrint = true;
    bool hideTable = false;
    bool hideLinks = false; // back sides and templates: no template, back side or chip layout
};

class TdlgCardSize : public QDialog {
    Q_OBJECT

public:
    explicit TdlgCardSize(const CardDialogSetup& setup, QWidget* parent = nullptr);
    void SetCardSizeFields(const QString& width, const QString& height);
    void SetCardBackgroundPreview(const QImage& picture);
    CardProperties choice() const;
    QString backgroundPath() const { return backgroundPath_; }
    void accept() override;

private:
    void applyPreset();
    void updatePreviews();
    void backgroundChanged();
    void browse(QComboBox* box, const QString& mask);

    QString folder_, pictureFolder_, backgroundPath_;
    QString drawnTemplate_ = QStringLiteral("\x01"), drawnBack_ = QStringLiteral("\x01");

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QComboBox* cbSize = nullptr;
        QRadioButton* rbPort = nullptr;
        QRadioButton* rbLand = nullptr;
        QLineEdit* eWidth = nullptr;
        QLineEdit* eHeight = nullptr;
        QComboBox* cbOrient = nullptr;
        QComboBox* cbMould = nullptr;
        QComboBox* cbBack = nullptr;
        QLineEdit* eBG = nullptr;
        QLabel* ImBG = nullptr;
        QCheckBox* ckBgNoPrint = nullptr;
        QComboBox* cbChipLayout = nullptr;
        QComboBox* cbTable = nullptr;
        QLabel* imMall = nullptr;
        QLabel* imBak = nullptr;
        QGroupBox* gbMould = nullptr;
        QGroupBox* gbBack = nullptr;
        QGroupBox* gbChip = nullptr;
    } ui_;
};

// The list colours: sixteen named ones and "Annan färg..." holding its own.
class ListColourBox;

class TdlgListProp : public QDialog {
    Q_OBJECT

public:
    TdlgListProp(const ListLayoutSettings& settings, const QStringList& fields, const QString& programFolder,
        QWidget* parent = nullptr);
    ListLayoutSettings settings() const;
    QStringList fields() const { return fields_; }

private:
    void pageChanged();
    void tableChanged();
    void columnsModeChanged();
    void updateExamples();
    void newColumn();
    void editColumn();
    void deleteColumn();

    ListLayoutSettings settings_;
    QStringList fields_;
    QString programFolder_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QComboBox* cbPage = nullptr;
        QLineEdit* eWidth = nullptr;
        QLineEdit* eHeight = nullptr;
        QComboBox* cbOrientation = nullptr;
        QLabel* laWidth = nullptr;
        QLabel* laHeight = nullptr;
        QLabel* laOrientation = nullptr;
        QLineEdit* eTop = nullptr;
        QLineEdit* eBottom = nullptr;
        QLineEdit* eLeft = nullptr;
        QLineEdit* eRight = nullptr;
        QComboBox* cbTable = nullptr;
        QGroupBox* gbOther = nullptr;
        QComboBox* cbColFont = nullptr;
        QComboBox* cbColSize = nullptr;
        ListColourBox* cbColColour = nullptr;
        QCheckBox* ckColBold = nullptr;
        QCheckBox* ckColItalic = nullptr;
        QLabel* laColExample = nullptr;
        QComboBox* cbRowFont = nullptr;
        QComboBox* cbRowSize = nullptr;
        ListColourBox* cbRowColour = nullptr;
        QCheckBox* ckRowBold = nullptr;
        QCheckBox* ckRowItalic = nullptr;
        QLabel* laRowExample = nullptr;
        QComboBox* cbRowHeight = nullptr;
        QCheckBox* ckColLines = nullptr;
        QCheckBox* ckRowLines = nullptr;
        ListColourBox* cbLineColour = nullptr;
        QComboBox* cbLineSize = nullptr;
        QRadioButton* rbVariable = nullptr;
        QRadioButton* rbFixed = nullptr;
        QTreeWidget* lvColumns = nullptr;
        QPushButton* btNew = nullptr;
        QPushButton* btEdit = nullptr;
        QPushButton* btDelete = nullptr;
    } ui_;
};

class ColumnRuler;

class TdlgEditCol : public QDialog {
    Q_OBJECT

public:
    // previous: the field before a new column; column: the one edited (empty for new).
    TdlgEditCol(const QStringList& fields, const QString& previousField, const QString& column, bool isNew,
        QWidget* parent = nullptr);
    QString entry() const;
    // The ruler's marker in strip pixels, and a drag to a strip pixel.
    int markerPixel() const;
    void dragMarkerTo(int pixel);

private:
    void widthTyped();

    ColumnRuler* ruler_ = nullptr;
    bool dragging_ = false;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QComboBox* cbField = nullptr;
        QLineEdit* eHeading = nullptr;
        QLineEdit* eWidth = nullptr;
        QScrollArea* sbRuler = nullptr;
    } ui_;
};

// The column dialog through a seam tests replace; empty when cancelled.
using ColumnDialogRunner = std::function<QString(const QStringList& fields, const QString& previous, const QString& column,
    bool isNew, QWidget* parent)>;
void SetColumnDialogRunner(ColumnDialogRunner runner);
QString NewListColumn(const QStringList& fields, const QString& previousField, const QString& width, QWidget* parent = nullptr);
QString EditListColumn(const QStringList& fields, const QString& column, QWidget* parent = nullptr);

class TdlgEtikProp : public QDialog {
    Q_OBJECT

public:
    TdlgEtikProp(const LabelSheetSettings& settings, const QString& programFolder, QWidget* parent = nullptr);
    LabelSheetSettings settings() const { return settings_; }
    LabelSheetInput input() const;
    void accept() override;

private:
    void sizeTyped();
    void pageChosen();

    LabelSheetSettings settings_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QComboBox* cbPage = nullptr;
        QLineEdit* eWidth = nullptr;
        QLineEdit* eHeight = nullptr;
        QLabel* laWidth = nullptr;
        QLabel* laHeight = nullptr;
        QLineEdit* eColumns = nullptr;
        QLineEdit* eRows = nullptr;
        QLineEdit* eTop = nullptr;
        QLineEdit* eBottom = nullptr;
        QLineEdit* eLeft = nullptr;
        QLineEdit* eRight = nullptr;
        QComboBox* cbTable = nullptr;
        QGroupBox* gbOther = nullptr;
    } ui_;
};

// The names of the "*.tab" files of the program folder, sorted.
QStringList ProgramTables(const QString& programFolder);

// The dialogs' runs on a layout (the designer's layout-properties command).
struct LayoutPropertiesContext {
    QString layoutFolder; // of the current file, else the open dialog's folder
    QString programFolder;
    QString targetFolder; // chip layouts are looked for here
    bool hosted = false; // the table choice is hidden
    bool brennikaMarker = false; // plain XML chip layouts are offered too
    bool newLayout = false;
    QString tableHint;
    QStringList fields; // shown names for the list columns
    CardListEntries entries;
};
// The runs go through RunEditorDialog (editor/ui/editordialogs.h).

// Card layouts: the header takes the dialog's choices; printBackground and
// backgroundPath follow the background group.
bool EditCardLayoutProperties(Layout* layout, const LayoutPropertiesContext& context, bool* printBackground,
    QString* backgroundPath, const QImage& backgroundPicture = QImage(), QWidget* parent = nullptr);
bool EditListLayoutProperties(Layout* layout, const LayoutPropertiesContext& context, ListLayoutSettings* settings,
    QWidget* parent = nullptr);
bool EditLabelSheetLayoutProperties(Layout* layout, const LayoutPropertiesContext& context, LabelSheetSettings* settings,
    QWidget* parent = nullptr);
