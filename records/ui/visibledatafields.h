#pragma once
// "Datafält": which visit columns the list shows and their captions, the
// captions and sizes of the person fields the visit dialog offers (and new
// ones), the recipient captions, and whether the visit dialog builds its
// fields from the interface layout, with the editing of that layout.
#include <QDialog>

#include <functional>

class Dataset;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

class TdlgEditCaption : public QDialog {
    Q_OBJECT

public:
    // withSize: the size panel is shown, starting at size (1..255).
    TdlgEditCaption(const QString& title, const QString& caption, bool withSize, int size, QWidget* parent = nullptr);

    // OK: a smaller size than the dialog opened with is asked about first.
    void confirm();
    QString caption() const;
    int fieldSize() const;

private:
    int openedSize_ = 0;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLineEdit* edCaption = nullptr;
        QWidget* paSize = nullptr;
        QSpinBox* seSize = nullptr;
        QPushButton* btnOk = nullptr;
    } ui_;
};

// The new caption, TAB and the new size; empty when cancelled.
QString EditCaptionAndSize(const QString& title, const QString& caption, int size);
// The new caption; the caption given when cancelled.
QString EditCaption(const QString& caption);

// The layout editor opens the interface layout: true when it was saved.
// The editor stands above this room: the window that runs the dialog hands
// it in; without one "Redigera" stays off.
using InterfaceLayoutEditor = std::function<bool(const QString& fileName, const QString& fieldList)>;

// The settings the dialog changes directly.
struct VisibleDataFieldsSettings {
    QString captionRecord;  // the visit caption record (field=caption)
    QString hiddenColumns;  // TAB list of visit fields
    bool interfaceLayout = false;
};

// What the dialog asks of the data layer and the layout editor (tests replace them).
struct VisibleDataFieldsServices {
    std::function<QString(const QString& caption)> fieldOfCaption;
    std::function<int(const QString& field)> fieldSize;
    std::function<int()> highestExtraField;
    // Creates or resizes the name=size entries (TAB list) in the visit
    // tables; the names that failed, each followed by a TAB.
    std::function<QString(const QString& dataFields)> createColumns;
    InterfaceLayoutEditor editLayout;
    std::function<QString(const QString& title, const QString& caption, int size)> editCaptionAndSize;
    std::function<QString(const QString& caption)> editCaption;
    QString layoutFile; // the program folder's "Interface.vmi"
    QString layoutFieldList;

    // The data layer's routines and the installed editor.
    static VisibleDataFieldsServices standard();
};

class TdlgShowDataFieldsEx : public QDialog {
    Q_OBJECT

public:
    TdlgShowDataFieldsEx(Dataset& visitTable, const QString& technicalFields, const QString& personCaptions,
                         const QString& personFlags, const QString& recipientCaptions,
                         VisibleDataFieldsSettings& settings, VisibleDataFieldsServices services,
                         QWidget* parent = nullptr);

    void changeVisitorField();
    void newVisitorField();
    void changeRecipientCaption();
    void editLayout();
    // OK: columns, captions, visibility, the result text.
    QString finish();
    // The size record (field=size, one per "Besökare" item).
    QString sizeRecord() const { return sizes_; }
    // The checked "Besökare" fields, in list order.
    QStringList checkedVisitorFields() const;

private:
    void updateLayoutChoice();

    Dataset& table_;
    QString technical_;
    VisibleDataFieldsSettings& settings_;
    VisibleDataFieldsServices services_;
    QString sizes_;
    QString sizesAtOpen_;
    int added_ = 0;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTabWidget* pcFields = nullptr;
        QListWidget* clbGrid = nullptr;
        QListWidget* clbVisitor = nullptr;
        QListWidget* lbRecipient = nullptr;
        QPushButton* btChangeVisitor = nullptr;
        QPushButton* btNewVisitor = nullptr;
        QPushButton* btChangeRecipient = nullptr;
        QRadioButton* rbStandard = nullptr;
        QRadioButton* rbOwn = nullptr;
        QPushButton* btEditLayout = nullptr;
    } ui_;
};

// Writes the interface layout from the checked person fields (TAB list of names).
bool GenerateInterfaceLayout(const QString& fileName, const QStringList& fields, QString* error);

// Runs the dialog. result: the person-field flags, the byte FF, then each
// recipient caption followed by a TAB; empty when cancelled (only captions
// of fields added with "Nytt datafält" have entered the caption record then).
bool EditVisibleDataFields(Dataset& visitTable, const QString& technicalFields, const QString& personCaptions,
                           const QString& personFlags, const QString& recipientCaptions,
                           VisibleDataFieldsSettings& settings, QString& result,
                           const VisibleDataFieldsServices& services = VisibleDataFieldsServices::standard());
