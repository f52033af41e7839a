#pragma once
// The designer's small modal dialogs: the text editor "Redigera" and
// "Ange som ledtext", the encoding dialog "Kodning", "Flytta objekt",
// "Klistra in från klippbord", "Felaktig sökväg", and the picture object
// dialogs "Avancerat", "Databild - sökväg" and "Linjeinställningar". Each
// is opened by one routine that returns its answer as a value; the rules
// of what an answer writes into a record are in the headless editor files.
#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

#include "editor/imageproperties.h"
#include "editor/smalldialogs.h"
#include "editor/texteditor.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTextEdit;
class QToolBar;
class QToolButton;

// How the routines run their dialog: exec() unless tests set a runner.
using EditorDialogRunner = std::function<bool(QDialog* dialog)>;
void SetEditorDialogRunner(EditorDialogRunner runner);
bool RunEditorDialog(QDialog* dialog);

// The data-field menu of the placeholder boxes: insert, change and remove
// a {field} and the usual edit commands; fields is the TAB list of shown names.
void AttachFieldMenu(QTextEdit* edit, const QString& fields);

// --- text editor ---------------------------------------------------------------

class TdlgEditText : public QDialog {
    Q_OBJECT

public:
    TdlgEditText(const TextEditorState& state, const QString& fields, bool valueOnly, bool selectAll,
        QWidget* parent = nullptr);
    TextEditorState state() const;
    void setMultiLine(bool on);
    void chooseLineSpacing(const QString& item);

private:
    void showSpacing();

    QString lineSpacing_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QToolButton* btSingle = nullptr;
        QToolButton* btMulti = nullptr;
        QToolButton* btAutoFontShrink = nullptr;
        QToolButton* btTop = nullptr;
        QToolButton* btMiddle = nullptr;
        QToolButton* btBottom = nullptr;
        QToolButton* btLineSpacing = nullptr;
        QMenu* pmLineSpacing = nullptr;
        QTextEdit* re = nullptr;
        QToolBar* tbEdit = nullptr;
    } ui_;
};

// The text object's record edited in place; true on OK.
bool EditTextDialog(LayoutLine* record, const DataFieldList& fields, bool selectAll, QWidget* parent = nullptr);
bool EditTextValue(QString* text, const QString& fields, bool multiLine, bool selectAll, QWidget* parent = nullptr);

class TdlgTextAsLabel : public QDialog {
    Q_OBJECT

public:
    TdlgTextAsLabel(const QString& current, const QStringList& fields, QWidget* parent = nullptr);
    QString answer() const;

private:
    void updateValues();

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QComboBox* ComboBox1 = nullptr;
        QRadioButton* rbAnything = nullptr;
        QRadioButton* rbFixed = nullptr;
        QLabel* laLedValues = nullptr;
        QLineEdit* edLedValues = nullptr;
    } ui_;
};

// "-1" when cancelled; empty for "not a label text"; else the condition.
QString TextAsLabelDialog(const QString& current, const QStringList& fields, QWidget* parent = nullptr);

// --- encoding --------------------------------------------------------------------

class TdlgMag : public QDialog {
    Q_OBJECT

public:
    TdlgMag(const QStringList& tracks, const QString& fields, QWidget* parent = nullptr);
    QStringList tracks() const;

    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTextEdit* edTr[3] = {}; // the three tracks
    } ui_;
};

// The three track texts edited; true on OK.
bool EditEncoding(QStringList* tracks, const QString& fields, QWidget* parent = nullptr);

// --- small dialogs -----------------------------------------------------------------

class TdlgMove : public QDialog {
    Q_OBJECT

public:
    explicit TdlgMove(QWidget* parent = nullptr);
    QString answer() const;
    void accept() override;

    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLineEdit* Edit1 = nullptr;
        QLineEdit* Edit2 = nullptr;
        QCheckBox* ckCopy = nullptr;
    } ui_;
};
QString AskMoveDistance(QWidget* parent = nullptr);

struct ClipboardPreview {
    PasteFormats available;
    QString text;
    QImage metafile, bitmap;
};
class TdlgPasteSpec : public QDialog {
    Q_OBJECT

public:
    TdlgPasteSpec(const ClipboardPreview& preview, QWidget* parent = nullptr);
    QString answer() const;

private:
    PasteFormats available_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QCheckBox* ckTx = nullptr;
        QCheckBox* ckMf = nullptr;
        QCheckBox* ckBm = nullptr;
        QLabel* imMf = nullptr;
        QLabel* imBm = nullptr;
    } ui_;
};
QString ChoosePasteFormats(const ClipboardPreview& preview, QWidget* parent = nullptr);

class TdlgFelSokvag : public QDialog {
    Q_OBJECT

public:
    TdlgFelSokvag(const QString& missingPath, QWidget* parent = nullptr);
    QString chosen() const { return chosen_; }
    // The picture dialog's answer: an existing file closes with OK.
    void takeFile(const QString& file);

private:
    QString missing_, chosen_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLabel* laMessage = nullptr;
    } ui_;
};
// The picture dialog of "Ange annan sökväg" (tests script it).
using LogoFileChooser = std::function<QString(const QString& start, QWidget* parent)>;
void SetLogoFileChooser(LogoFileChooser chooser);
QString AskLogoPath(const QString& missingPath, QWidget* parent = nullptr);

// --- picture dialogs -----------------------------------------------------------------

class TdlgAdvancedImageSettings : public QDialog {
    Q_OBJECT

public:
    TdlgAdvancedImageSettings(const QImage& picture, const LayoutLine& record, QWidget* parent = nullptr);
    AdvancedTransparency settings() const;
    const QImage& preview() const { return preview_; }
    void setPreviewBackground(QRgb colour);

private:
    void recompute();

    QImage picture_, preview_;
    QRgb background_ = 0xFFFFFFFF;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QButtonGroup* rgMethod = nullptr;
        QStackedWidget* pages = nullptr;
        QComboBox* cbColor = nullptr;
        QButtonGroup* positions = nullptr;
        QCheckBox* ckMagic = nullptr;
        QSpinBox* seFeather = nullptr;
        QLabel* laFeather = nullptr;
        QSlider* tbTolerance = nullptr;
        QLabel* imPreview = nullptr;
        QWidget* gbTolerance = nullptr;
    } ui_;
};
bool EditAdvancedImageSettings(const QImage& picture, LayoutLine* record, QWidget* parent = nullptr);

class TdlgDataImageLocation : public QDialog {
    Q_OBJECT

public:
    TdlgDataImageLocation(const QString& location, const QString& fields, QWidget* parent = nullptr);
    QString location() const;

private:
    QString fields_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLineEdit* edFolder = nullptr;
        QTextEdit* reFile = nullptr;
        QComboBox* cbExtension = nullptr;
    } ui_;
};
bool EditDataImageLocation(QString* location, const QString& fields, QWidget* parent = nullptr);

class TdlgImFxLines : public QDialog {
    Q_OBJECT

public:
    TdlgImFxLines(const LineEffectSettings& settings, QWidget* parent = nullptr);
    LineEffectSettings settings() const;
    void step(bool up);
    void accept() override;
    // Set by accept: the record the dialog edits.
    LayoutLine* record = nullptr;

    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLineEdit* edSpace = nullptr;
        QSlider* tbThreshold = nullptr;
        QLabel* laThreshold = nullptr;
        QComboBox* cbColor = nullptr;
    } ui_;
};
// The line effect into the record; a distance of 0 or no number is refused
// with a message and the dialog stays open.
bool EditLineEffect(LayoutLine* record, QWidget* parent = nullptr);
