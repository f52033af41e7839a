#pragma once
// The "Bilagor" page's ways of looking at the person's files and its scan:
// the view styles of "Visa" ("Ikoner", "Små ikoner", "Lista", "Detaljerad
// lista"), and "Lägg till"'s drop-down with "Fil..." and the scanners the
// workstation reaches ("Twain"), whose page is saved as an attachment.
//
// The detailed list is the window's lvAttachment; the other styles show
// the same files in an icon view whose current file is lvAttachment's, so
// the page's commands act on the file the user sees chosen.
//
// User-interface thread only.
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QHBoxLayout;
class QImage;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TForm1;

class AttachmentView : public QObject {
public:
    // Builds the controls on the page: the "Visa" button at the end of the
    // button bar, the drop-down of the add button, the icon view.
    AttachmentView(TForm1* form, QHBoxLayout* bar, QPushButton* add);

    // The icon view after the window listed the person's files.
    void attachmentsListed();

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

    QToolButton* btAttachVisa = nullptr;
    QMenu* pmAttachVisa = nullptr;
    QMenu* pmAttachAdd = nullptr;
    QMenu* miAttachTwain = nullptr;
    QListWidget* lvAttachmentIcons = nullptr;

private:
    void pmAttachVisaPopup();
    bool saveScan(const QImage& picture);

    TForm1* form_;
    QStackedWidget* views_ = nullptr;
    QList<QAction*> styleItems_;
    int style_ = 3;
    SaveChooser saveChooser_;
};
