#pragma once
// The layout preview browsers: a modal window listing the layout files of
// one folder as thumbnails drawn by the print engine (DrawLayoutThumbnail,
// printing/thumbnails.h), the file name under each. TdlgPreViewLayouts
// serves the printer-button editor and the card layout properties,
// TdlgPreViewLayoutsEx the template picker; they differ only in their
// status texts and in the sample photo the first one shows.
//
// The thumbnails are drawn one at a time on the user-interface thread (the
// print engine's state is the thread's), each in a slice of its own started
// by a single-shot timer after the previous one, so the window keeps
// answering while it fills; closing it stops the drawing before the next
// file, and a closed browser returns nothing.
#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "foundation/ui/gendialogs.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

struct LayoutPreviewOptions {
    QString folder;
    QString mask = QStringLiteral("*.*"); // patterns separated by ";"
    QString current;                      // the file name to mark, ignoring case
    bool folderButton = false;
    bool sizes = false;
    QSize picture { 128, 128 };
    bool openVariant = false; // TdlgPreViewLayoutsEx
    int startDelayMs = 300;   // the list is filled this long after the window appears
};

class TdlgPreViewLayouts : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgPreViewLayouts(const LayoutPreviewOptions& options, QWidget* parent = nullptr);

    // The shown folder with a trailing separator + the chosen file name; empty
    // unless the dialog was accepted with an entry selected.
    QString chosenFile() const;
    QString folder() const { return options_.folder; }
    bool filling() const { return next_ >= 0; }
    int drawn() const;
    // Starts filling from the folder at once (the timer of the shown window
    // does the same); "Mapp" calls it with the chosen folder.
    void fill();
    void setFolder(const QString& folder);

signals:
    // After each thumbnail and once the list is full (benchmarks and tests).
    void thumbnailDrawn(int index, int total);
    void filled();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void drawNext();
    void updateSelection();
    void chooseFolder();

    LayoutPreviewOptions options_;
    QStringList files_;
    int next_ = -1;
    bool closed_ = false;
    QTimer startTimer_;
    QTimer sliceTimer_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QListWidget* lvLayouts = nullptr;
        QLabel* StatusBar1 = nullptr;
        QPushButton* btFolder = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// The full path of the chosen file, empty after cancel.
QString ShowLayoutPreviewEx(const QString& folder, const QString& mask, const QString& currentFile, bool folderButton,
    bool sizes, int pictureWidth, int pictureHeight);
QString ShowLayoutPreview(const QString& folder, const QString& mask, const QString& currentFile, bool folderButton);
QString ShowLayoutPreviewOpenEx(const QString& folder, const QString& mask, const QString& currentFile,
    bool folderButton, bool sizes, int pictureWidth, int pictureHeight);
QString ShowLayoutPreviewOpen(const QString& folder, const QString& mask, const QString& currentFile, bool folderButton);

// The designer's sample photo, shown for photo objects by the first browser
// while a designer is open; a null image when none is open.
void SetLayoutPreviewSamplePhoto(const QImage& photo);
