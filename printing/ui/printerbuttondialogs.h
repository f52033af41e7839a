#pragma once
// The printer-button editor "Ändra Skrivarknapp" and the list of a
// workstation's buttons "Skrivarknappar". Each entry point shows the parts
// its callers need; only OK changes the table.
#include "printing/printerbuttons.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QPushButton;
class QWidget;

// Module state of the editor, set by callers before a call.
struct PrinterButtonEditorState {
    QString layoutFolder; // with a trailing separator
    QString caption;      // empty: the form's own
    bool showPreviewEntry = false;
    bool offerNoFixedLayout = true;
    bool layoutCopyOnly = false;
    int layType = 0; // 0 card, 1 list, 2 label sheet, 10 list or card, -1 any file
    QString customerNumber;
    // Edits the chip settings (a TAB key=value record) of the chip part's
    // "Ändra..."; true after OK. None: the button does nothing.
    std::function<bool(QString& settings)> mifareSettingsHook;
};
PrinterButtonEditorState& PrinterButtonEditor();

// The layout browser behind the "..." buttons of the layout and template
// lists: folder, mask, current file, folder button, sizes, picture width
// and height; the chosen file's full path, empty after cancel. Whoever opens
// the editor passes the layout editor's browser in; without one the "..."
// buttons are off.
using PrinterButtonLayoutBrowser = std::function<QString(const QString& folder, const QString& mask,
    const QString& current, bool folderButton, bool sizes, int width, int height)>;

class PrinterButtonDialog : public QDialog {
    Q_OBJECT

public:
    PrinterButtonDialog(PrinterButtonSettings& table, int index, const PrinterButtonParts& parts,
        PrinterButtonLayoutBrowser browser = {}, QWidget* parent = nullptr);

    // Writes the dialog into entry index of the table (what OK does).
    void store();

    // The dialog's own widgets; tests reach them through this accessor
    // (printing/ui/tests/printerbuttontesting.h) and nothing else does.
    struct Testing;

private:
    void fillFromTable();
    // The browse button beside a layout (or, with templates, template) list.
    QWidget* withBrowseButton(
        QWidget* page, QComboBox* list, const char* name, bool templates, QPushButton** button = nullptr);
    void browse(QComboBox* list, bool templates);
    QStringList layoutNames() const;
    QStringList templateNames() const;

    PrinterButtonSettings& table_;
    int index_;
    PrinterButtonParts parts_;
    PrinterButtonLayoutBrowser browser_;
    QTabWidget* pages_ = nullptr;
    QLineEdit* edName_ = nullptr;
    QComboBox* cbSkrivare_ = nullptr;
    QComboBox* cbFixedLayout_ = nullptr;
    QLineEdit* eLeft_ = nullptr;
    QLineEdit* eTop_ = nullptr;
    QRadioButton* orient_[3] = {};
    QCheckBox* ckStatus_ = nullptr;
    QComboBox* cbMould_ = nullptr;
    QWidget* copyPage_ = nullptr;
    QComboBox* cbSkrivareC_ = nullptr;
    QComboBox* cbFixedLayoutC_ = nullptr;
    QLineEdit* eLeftC_ = nullptr;
    QLineEdit* eTopC_ = nullptr;
    QComboBox* cbOrientC_ = nullptr;
    QComboBox* cbMouldC_ = nullptr;
    QCheckBox* ckProxy_ = nullptr;
    QLineEdit* eProxyAddress_ = nullptr;
    QLineEdit* eProxyPort_ = nullptr;
    QPushButton* btBrowseLayout_ = nullptr;
    QPushButton* btBrowseMould_ = nullptr;
    QPushButton* btOK_ = nullptr;
    // A magnetic or chip encoding part: the settings it holds and the
    // read-only field showing their Type (enabled when Active is "1").
    struct EncodingPart {
        QString settings;
        QLineEdit* type = nullptr;
        QPushButton* change = nullptr;
        void show();
    };
    void addEncodingRow(QWidget* page, class QFormLayout* form, const QString& caption, const char* name, bool shown,
        EncodingPart& part, bool chip);
    EncodingPart mag_;
    EncodingPart mifare_;
    EncodingPart magCopy_;
    EncodingPart mifareCopy_;
};

// Index after OK, -1 after cancel.
int ShowPrinterButtonDialog(int index, const PrinterButtonParts& parts, const PrinterButtonLayoutBrowser& browser = {});
int NewPrinterButton(const PrinterButtonParts& parts, const PrinterButtonLayoutBrowser& browser = {});
// A single-button record edited on its own; true after OK.
bool EditPrinterButtonRecord(QString& record, const QString& folder, const QString& caption,
    const PrinterButtonParts& parts, const PrinterButtonLayoutBrowser& browser = {});

class PrinterButtonListDialog : public QDialog {
    Q_OBJECT

public:
    PrinterButtonListDialog(const PrinterButtonParts& parts, bool buttonsAsList, PrinterButtonLayoutBrowser browser = {},
        QWidget* parent = nullptr);
    bool changed() const { return changed_; }
    bool buttonsAsList() const;

    void addButton();
    void editButton();
    void deleteButton();

    // The dialog's own widgets; tests reach them through this accessor
    // (printing/ui/tests/printerbuttontesting.h) and nothing else does.
    struct Testing;

private:
    void fillRow(int index);
    void updateButtons();

    PrinterButtonParts parts_;
    PrinterButtonLayoutBrowser browser_;
    QTreeWidget* list_ = nullptr;
    QPushButton* btEdit_ = nullptr;
    QPushButton* btDelete_ = nullptr;
    QCheckBox* cbList_ = nullptr;
    QPushButton* btClose_ = nullptr;
    bool startedAsList_ = false;
    bool changed_ = false;
};

// True when a button was added, changed or deleted or the list setting changed.
bool ShowPrinterButtonList(
    const PrinterButtonParts& parts, bool& buttonsAsList, const PrinterButtonLayoutBrowser& browser = {});
