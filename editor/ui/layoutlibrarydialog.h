#pragma once
// The layout library "Layouter": the layout files of the layout folder in
// five tabs (front sides, back sides, page templates, lists, label sheets);
// new layouts from a template, editing in the designer, copies, deleting,
// renaming front sides in place, and the back side or template a front side
// uses. The two direct entries open one file in the designer without it.
//
// New, Copy and Rename never replace an existing layout, and a typed name
// never names a file outside the layout folder.
#include <QString>

#include "editor/layoutlibrary.h"
#include "foundation/ui/gendialogs.h"

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

// What the library asks of the designer, the template picker and the input
// box (tests replace them).
struct LayoutLibraryServices {
    std::function<bool(const QString& openFile, const QString& target, const QString& extraFields,
        const QString& dataFields)>
        editLayout;
    std::function<QString(const QString& mask, const QString& defaultName)> selectTemplate;
    std::function<bool(const QString& caption, const QString& prompt, QString& value)> askName;
    QString templatesFolder;

    static LayoutLibraryServices real();
};

class TdlgManageLayouts : public CentredDialog {
    Q_OBJECT
public:
    TdlgManageLayouts(const QString& layoutFolder, const QString& designerFields, LayoutLibraryServices services,
        QWidget* parent = nullptr);

    // Fills all five lists, selecting the front side of that name (ignoring case).
    void fillAll(const QString& selectName);
    bool changed() const { return changed_; }
    // The data fields the designer is opened with (caption=field lines).
    const QString& designerFields() const { return fields_; }

    LibraryTab activeTab() const;
    void setActiveTab(LibraryTab tab);
    QTreeWidget* list(LibraryTab tab) const { return lists_[int(tab)]; }
    // The selected entry of the active list, or nullptr.
    const LibraryEntry* selectedEntry() const;
    bool selectByName(LibraryTab tab, const QString& name);

    // The commands (the buttons and the pop-up menu call them).
    void newLayout();
    void editLayout();
    void copyLayout();
    void deleteLayout();
    // Renames the selected front side; false (and the old name kept) when it
    // is refused. The in-place editor calls it.
    bool renameLayout(const QString& newName);
    void editBackSide();
    void editTemplate();
    void updateCommands();

private:
    void refresh(LibraryTab tab, const QString& selectName);
    void refreshAfterNew(const QString& newName);
    void showEntry(QTreeWidgetItem* item);
    void itemRenamed(QTreeWidgetItem* item, int column);
    void editCompanion(bool back);
    const LibraryEntry* entryOf(const QTreeWidgetItem* item) const;

    LayoutLibrary library_;
    QString fields_;
    LayoutLibraryServices services_;
    QTreeWidget* lists_[kLibraryTabCount] = {};
    QList<LibraryEntry> entries_[kLibraryTabCount];
    bool changed_ = false;
    bool filling_ = false;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTabWidget* PageControl1 = nullptr;
        QToolBar* ToolBar1 = nullptr;
        QMenu* pmLayouts = nullptr;
        QLabel* StatusSize = nullptr;
        QLabel* StatusDate = nullptr;
        QAction* tbNew = nullptr;
        QAction* tbEdit = nullptr;
        QAction* tbCopy = nullptr;
        QAction* tbDelete = nullptr;
        QAction* tbClose = nullptr;
        QAction* miNew = nullptr;
        QAction* miEdit = nullptr;
        QAction* miCopy = nullptr;
        QAction* miDelete = nullptr;
        QAction* miEditBack = nullptr;
        QAction* miEditMould = nullptr;
    } ui_;
};

// The library over the layout folder; true when something was changed.
bool ShowManageLayouts(const QString& selectName, const QString& dataFieldRecord, const QString& layoutFolder);
// The file opened in the designer with itself as target.
bool EditLayoutFile(const QString& file, const QString& dataFieldRecord);
// The file when it exists, else a new layout of its kind, saved to the file.
bool EditOrCreateLayout(const QString& file, const QString& dataFieldList);
