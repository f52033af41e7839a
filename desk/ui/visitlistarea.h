#pragma once
// The main window's visit list area: the tab control with its link "Flikar",
// the filter bar (three field boxes, the visitor number, the recipient quick
// search, "&Rensa" and "&Hämta"), the grid over the data module's visit list,
// its pop-up menu, sorting and column widths. It reads its controls into the
// list's request, opens the list, and sets its own cursor, status text and
// tab captions.
//
// The area owns its widgets; the window and tests reach the list through the
// members below, never through its controls. What it needs of the window is
// the command table, the command states, the areas flag and the settings save.
#include <QComboBox>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

#include "data/datahooks.h"
#include "data/ui/filterbar.h"
#include "data/visitlists.h"
#include "notify/listprint.h"

class Dataset;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableView;
class QTimer;
class QTreeWidget;
class TForm1;
class VisitListDelegate;
class VisitGrid;
class VisitListModel;

class VisitListArea : public QObject, public ListOpeners {
public:
    // Builds the controls as children of the window; widget() is what the
    // window places at the left of its main splitter.
    explicit VisitListArea(TForm1* form);
    ~VisitListArea() override;

    QWidget* widget() const { return area_; }
    // Stops watching the controls; the window calls it before its children go.
    void detach();

    // --- the list ---------------------------------------------------------------
    // The request of the list as the controls stand, with the extra visit.
    VisitListRequest listRequest(const QString& extraVisitorNumber = QString()) const;
    // Opens the list with the request of the controls, under the busy cursor;
    // the column widths kept with keepWidths. The counts are shown when the
    // engine has counted them. False while refreshing is suspended, and false
    // with the reason in error when the list cannot be opened.
    bool rebuildList(bool keepWidths, const QString& extraVisitorNumber, QString* error);
    // The status bar's "rows/table rows" of the list as it stands, when the
    // engine has counted them.
    void showListCounts();
    // The key of the active tab.
    QString activeTabKey() const;
    // The table of the list shown ("Besokare", "BesArc" for "Arkiv").
    QString listTable() const;
    // The condition of the rows the list shows (the commands on listed rows reuse it).
    SqlStatement listWhere() const { return listed_.where; }
    // "Visa antal i flikar": the tab captions carry their row counts.
    void setShowTabCounts(bool on) { showTabCounts_ = on; }
    bool showTabCounts() const { return showTabCounts_; }
    // While suspended, the list is not built again (around a change of
    // several controls, which ends with one rebuild).
    bool refreshSuspended() const { return refreshSuspended_; }
    void setRefreshSuspended(bool on) { refreshSuspended_ = on; }
    // The data module opens its lists through the area.
    bool buildVisitList(QString* error) override;
    bool openRecipientList(QString* error) override;
    void BindVisitList(Dataset* visits);
    Dataset* visits() const;
    VisitListModel* visitListModel() const { return model_; }
    // The list's columns as a list layout without columns of its own prints them.
    QList<ListGridColumn> printedColumns() const;
    // The group of the row under the cursor (0 for none).
    int currentGroupId() const { return currentGroupId_; }
    void btGetClick();
    void tabActArcChange();
    // One visit by its visitor number: the third tab chosen (its list built
    // when another showed), "&Rensa" pressed when it may be, the number put
    // in its box and "&Hämta" pressed.
    void showVisitNumber(const QString& number);
    // The notebook shows its page "Data" (the grid).
    void showDataPage();
    // Selects a tab by key (unknown keys select "Aktiva", else the first tab).
    // The start-up selects the stored tab before the database is open: the list
    // is rebuilt only when it is.
    void selectTabByKey(const QString& key);
    // Hides the grid's rows (its columns stay): while nobody is logged in
    // nobody may read them.
    void setRowsShown(bool shown);
    bool rowsShown() const;
    // Whether a filter box, the visitor number or the recipient holds text.
    bool filterHasText() const;
    // The grid's selected rows (several with Shift and Ctrl), in list order,
    // as their visitor numbers ("ID"); the current row alone is not a
    // selection of several.
    QStringList selectedVisitNumbers() const;
    int selectedRowCount() const;
    // Selects the rows of the visitor numbers (a test's or a command's
    // Shift-click); the current row stays.
    void selectVisitNumbers(const QStringList& numbers);
    // The grid's pop-up menu, for the commands that add their items to it.
    QMenu* gridMenu() const { return pmDs1; }
    // The notebook's page "Import" with the external import files (lvImport:
    // caption the file name, last column the numbered-field line).
    bool importPageShown() const;
    void showImportPage();
    QTreeWidget* importList() const { return lvImport; }

    // --- sorting and columns -------------------------------------------------------
    QString sortField() const;
    void setSortField(const QString& field);
    void MarkSortColumn();
    void DBGrid1TitleClick(int column);
    void DBGrid1ColumnMoved(int logical, int oldVisual, int newVisual);
    void StoreGridColumnWidths();
    bool RestoreGridColumnWidths();
    // One entry per grid column, its width or "0" for a hidden column (TAB
    // list); applying it sets each width that differs and shows a column
    // exactly when its entry is not 0. A missing entry, or one that is no
    // whole number, leaves its column alone (visitlistextras.cpp).
    QString GridWidthsText() const;
    void ApplyGridWidths(const QString& text);
    // The wheel on the grid and the filter boxes' edit menu (pmFilterEdit).
    void installGridWheelAndFilterMenus();
    // The menu's items by Tag: undo, cut, copy, paste, delete, select all.
    void MenuItem1Click(int tag);
    // "&Infoga data...": the chosen stored values of the box's field, joined
    // by ";", become its text and the list is fetched; false when none was chosen.
    bool miInfogaClick(QComboBox* box);
    // The grid's column settings ("Kolumner"): applied at start-up, collected for the save.
    void applyColumnSettings(const QString& order, const QString& captions, const QString& hidden, const QString& widths);
    void collectColumnSettings(QString* order, QString* captions, QString* hidden, QString* widths);

    // --- filters ------------------------------------------------------------------------
    struct FilterSettings {
        QString fields[3]; // the boxes' fields ("Filter1".. settings)
        int searchPauseMs = 500;
        bool autoSearch = false;
    };
    void applyFilterSettings(const FilterSettings& settings);
    FilterSettings filterSettings() const;
    // Binds box 0..2 to the field and labels its button with the captions.
    void setFilterField(int index, const QString& field, const QString& captions);
    QString filterFieldCaption(int index) const;
    void setFilterText(int index, const QString& text);
    void BuildFilterMenu();
    void labelFilterButtons();
    // The field menu of box index's button ("pmFilter"), and choosing one of its items.
    void plFilter1xClick(int index);
    void miAllFieldsClick(QAction* item);
    // False when the box shows no list (a period box picks a period instead).
    bool cbFilter1DropDown(int index);
    bool cbFilter1DropDown(QComboBox* box);
    void btClearClick();
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void tabActArcDragDrop(const QPoint& at);
    // Places the link "Flikar" just after the last tab, in sight however many tabs there are.
    void tabActArcResize();
    void Packa1Click();
    void Visadataflt1Click();

    void setBusy(bool busy);
    void setStatusText(const QString& text);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The area's own controls; tests reach them through this accessor
    // (desk/tests/windowtesting.h) and nothing else does.
    struct Testing;

private:
    QWidget* build();
    void fitColumns();
    void showArchiveCommands();
    void watch(QWidget* widget);
    QComboBox* filterBox(int index) const;
    QList<QComboBox*> filterBoxes() const;
    SqlStatement otherBoxesCondition(const QComboBox* skipped) const;
    void setTabCounts(const QHash<QString, int>* counts);
    std::function<void(const VisitListCounts&)> countsShown(bool tabCounts);

    bool DBGrid1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void DS1DataChange();
    // Over a change of list (closed, opened, the visit returned to) the
    // panels follow the row once, when the last hold ends.
    void holdRowChanges();
    void releaseRowChanges();
    // The grid's current cell on the dataset's current row.
    void syncCurrentIndex();
    void DS1StateChange();
    void ppFlikarClick();
    void ppFlikarMouseEnter();
    void ppFlikarMouseLeave();
    void cbFilter1Select();
    bool cbFilter1KeyDown(int key);
    void cbFilter1Change();
    void RestartFilterTimer();
    void tiWaitFilterTimer();
    void UpdateClearButton();
    void paFilterResize();
    void edAdvMotChange();
    bool edAdvMotKeyDown(int key);
    void edAdvMotExit();
    void laAdvMotDblClick();
    void btPickMottagClick();
    void RestartRecipientFilterTimer();
    void timWaitMotFilterTimer();
    void RecipientPicked(const QString& id);
    void ApplyPickedRecipient();

    TForm1* form_;
    QWidget* area_ = nullptr;
    QTabBar* tabActArc = nullptr;
    QStackedWidget* nbDataImport = nullptr; // page "Data" (the grid), page "Import"
    QTreeWidget* lvImport = nullptr;
    VisitGrid* DBGrid1 = nullptr; // its toolTip is the sort field ("ID" setting)
    QWidget* paFilter = nullptr;
    QComboBox* cbFilter1 = nullptr; // toolTip: the box's field ("Filter1".. settings)
    QComboBox* cbFilter2 = nullptr;
    QComboBox* cbFilter3 = nullptr;
    QPushButton* plFilter1 = nullptr;
    QPushButton* plFilter2 = nullptr;
    QPushButton* plFilter3 = nullptr;
    QLineEdit* edID = nullptr;
    QLineEdit* edAdvMot = nullptr;
    QPushButton* btPickMottag = nullptr;
    QPushButton* btClear = nullptr;
    QPushButton* btGet = nullptr;
    QMenu* pmFilter = nullptr;
    QMenu* miPeriod = nullptr;
    QMenu* miRecipients = nullptr;
    QAction* miAllFields = nullptr;
    QAction* miAutoSearch = nullptr; // "Sök direkt" ("Autosök" setting)
    QAction* Visadataflt1 = nullptr; // "&Datafält..." of the grid's pop-up menu
    QTimer* tiWaitFilter = nullptr; // interval from "Direktsök paus"
    QTimer* timWaitMotFilter = nullptr;
    QMenu* pmDs1 = nullptr; // the grid's pop-up menu
    QMenu* pmFilterEdit = nullptr; // a filter box's edit menu
    QPointer<QComboBox> menuBox_;  // the box it was opened on
    QLabel* laAdvMot = nullptr;
    QWidget* Panel3 = nullptr; // the link "Flikar" after the last tab
    QWidget* ppFlikar = nullptr;
    QLabel* laFlikar = nullptr;
    QLabel* imFlikar = nullptr;
    QLabel* imFlikarHi = nullptr;
    QLabel* laFlikarOuter = nullptr;
    QPointer<QLabel> statusPanel_; // the status bar's first panel, made by the first text

    VisitListModel* model_ = nullptr;
    VisitListDelegate* delegate_ = nullptr;
    QList<QPointer<QWidget>> watched_;
    QSet<QString> userSized_; // fields (lower case) whose width the user chose
    // Widths of cell texts of other scripts already shaped in textWidthsFont_: a
    // list is fitted more than once as it opens, and its values repeat from one
    // list to the next.
    QHash<QString, int> textWidths_;
    QFont textWidthsFont_;
    // Advances of the Latin-1 characters in textWidthsFont_ (negative: not yet
    // asked), which measure a Latin-1 text without shaping it.
    std::array<qreal, 256> charAdvances_;
    // Widths of the column titles in titleWidthsFont_ (the header's): each list
    // of a tab fits its columns to the same titles.
    QHash<QString, int> titleWidths_;
    QFont titleWidthsFont_;
    QPointer<QPushButton> menuButton_; // the field button the filter menu belongs to
    QPointer<Dataset> boundDataset_;
    VisitListStatements listed_; // of the list shown
    int listGeneration_ = 0; // moves with every list built: a count of an older list is dropped
    bool showTabCounts_ = false;
    bool refreshSuspended_ = false;
    int currentGroupId_ = 0;
    bool syncingRow_ = false; // the grid and the dataset move each other's current row
    bool fitsHeld_ = false; // over an opening the columns are fitted once, after it
    bool fitHeld_ = false;
    int rowChangesHeld_ = 0;
    bool rowChangeHeld_ = false; // the row changed during a hold
    bool busy_ = false;
    bool detached_ = false;
};
