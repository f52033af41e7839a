#pragma once
// The image folder browser: the pictures of one folder as 64 x 64
// thumbnails, twenty a page, and the file the user picks.
//
// A thumbnail is decoded at its cell's size (the reader scales while it
// decodes), so a page of camera pictures does not decode twenty full
// pictures; thumbnails stay cached per position for the folder and order.
#include <QDialog>
#include <QImage>
#include <QStringList>

#include <map>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class QToolButton;

// The 64 x 64 thumbnail of a picture file: white, the picture fitted with its
// proportions and centred; white alone when the file cannot be read.
QImage MakeFolderThumbnail(const QString& fileName, int side = 64);

class TdlgPreViewImages : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    explicit TdlgPreViewImages(QWidget* parent = nullptr);

    void setFolder(const QString& folder);
    void setMasks(const QString& masks) { masks_ = masks; }
    void showFolderButton(bool show);
    // Lists the folder again (reload) or shows the current page of the list.
    void refresh(bool reload);
    void goToPage(int tag);  // -2 first, -1 previous, 1 next, 2 last
    void selectItem(int index);
    int page() const { return page_; }
    int lastPage() const;
    QString folder() const { return folder_; }
    QString statusText() const;
    QString chosenFile() const;
    const QStringList& files() const { return files_; }
    int thumbnailsMade() const { return made_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateButtons();
    void pageStatus();

    QString folder_;
    QString masks_ = QStringLiteral("*.jpg;*.jpeg;*.bmp");
    QStringList files_;
    std::map<int, QImage> thumbnails_;
    int page_ = 0;
    int made_ = 0;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QListWidget* lvLayouts = nullptr;
        QToolButton* btFirst = nullptr;
        QToolButton* btPrior = nullptr;
        QToolButton* btNext = nullptr;
        QToolButton* btLast = nullptr;
        QLabel* lStat = nullptr;
        QToolButton* btSortForward = nullptr;
        QToolButton* btSortBackwards = nullptr;
        QPushButton* btFolder = nullptr;
        QPushButton* btOk = nullptr;
        QPushButton* btCancel = nullptr;
        QTimer* Timer1 = nullptr;
    } ui_;
};

// The full name of the picked file; empty when cancelled or nothing picked.
// start: a file (its folder is shown) or a folder; empty: the program folder.
QString BrowseImageFolder(const QString& start, const QString& masks, bool showFolderButton, QWidget* parent = nullptr);
