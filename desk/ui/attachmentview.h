#pragma once
// The "Bilagor" page of the info panel: the files of the current row's
// person (lvAttachment) with "Lägg till...", "Ta bort" and "Granska"; the
// view styles of "Visa" ("Ikoner", "Små ikoner", "Lista", "Detaljerad
// lista"), and "Lägg till"'s drop-down with "Fil..." and the scanners the
// workstation reaches ("Twain"), whose page is saved as an attachment.
//
// The detailed list is lvAttachment; the other styles show the same files
// in an icon view whose current file is lvAttachment's, so the page's
// commands act on the file the user sees chosen. A person id that is no
// plain name has no folder: nothing is listed, opened, added or deleted.
//
// User-interface thread only.
#include <QObject>
#include <QString>

#include <QStringList>

#include <functional>

class QAction;
class QHBoxLayout;
class QImage;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QUrl;
class VisitListArea;

class AttachmentView : public QObject {
public:
    // Builds the page's controls on the empty page; listed runs after every
    // listing of the files.
    AttachmentView(QWidget* page, VisitListArea* list, std::function<void()> listed);

    // The folder under which each person has a folder of files.
    void setAttachmentRoot(const QString& root) { root_ = root; }

    // The current row's person's files in the list.
    void ShowAttachments();
    // The folder of the current row's person's files; empty without a row
    // or for an id that is no plain name.
    QString CurrentAttachmentFolder() const;
    // Opens the file with the desktop's handler; an executable one only shows
    // its folder. False for a name that is no attachment of the person.
    bool OpenAttachment(const QString& fileName);
    // The desktop's handler unless a test sets one.
    void setUrlOpener(std::function<bool(const QUrl&)> opener) { openUrl_ = std::move(opener); }
    // Copies the file into the person's folder (asking before a file of the
    // same name is replaced) and lists it; false when nothing was copied.
    bool AddAttachment(const QString& sourceFile);
    // Deletes the person's file; false (and said) when it could not be.
    bool DeleteAttachment(const QString& fileName);
    void btAttachAddClick();
    void btAttachDeleteClick();
    void btAttachShowClick();

    // The files listed, in their order.
    QStringList fileNames() const;
    // The detailed list's column widths, kept in the settings.
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);

    // 0 "Ikoner", 1 "Små ikoner", 2 "Lista", 3 "Detaljerad lista".
    int viewStyle() const { return style_; }
    void setViewStyle(int style);
    // "Visa" itself: the next style, from the last back to the first.
    void btAttachVisaClick();

    // The submenu "Twain" filled with the scanners found (or an item that
    // says why there are none).
    void miAttachTwainClick();
    // One page from the scanner, saved where the save dialog says (proposed:
    // the date and time in the person's folder) and listed. False when
    // nothing was saved; the reason was said.
    bool scanFrom(const QString& device);

    // The save dialog: the proposed path in, the chosen path out (empty:
    // cancelled). Tests script it.
    using SaveChooser = std::function<QString(const QString& proposed)>;
    void setSaveChooser(SaveChooser chooser) { saveChooser_ = std::move(chooser); }

    // The widgets are the page's own; tests reach them through this
    // accessor (desk/tests/windowtesting.h) and nothing else does.
    struct Testing;

private:
    void createButtons();
    void createViews();
    void attachmentsListed();
    void pmAttachVisaPopup();
    bool saveScan(const QImage& picture);
    QString currentPerson() const;

    QWidget* page_;
    VisitListArea* list_;
    std::function<void()> listed_;
    QString root_;
    std::function<bool(const QUrl&)> openUrl_;
    QHBoxLayout* bar_ = nullptr;
    QPushButton* btAttachAdd = nullptr;
    QPushButton* btAttachDelete = nullptr;
    QPushButton* btAttachShow = nullptr;
    QTreeWidget* lvAttachment = nullptr;
    QToolButton* btAttachVisa = nullptr;
    QMenu* pmAttachVisa = nullptr;
    QMenu* pmAttachAdd = nullptr;
    QMenu* miAttachTwain = nullptr;
    QListWidget* lvAttachmentIcons = nullptr;
    QStackedWidget* views_ = nullptr;
    QList<QAction*> styleItems_;
    int style_ = 3;
    SaveChooser saveChooser_;
};
