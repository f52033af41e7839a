#pragma once
// The commands of the "Foto" page of the info panel: capturing a photo and a
// signature for the person of the current visit, adjusting them, exporting
// copies, and the capture settings. A person's photo is the photo folder, the
// person id and ".jpg", the signature the same with "s" before the id; both
// are written as JPEG of quality 70.
//
// Capture and its settings dialog belong to the capture room
// (desk/ui/toolservices.h); the adjustment is the imaging room's dialog.
//
// User-interface thread only.
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "imaging/adjust.h"

class QAction;
class QMenu;
class QToolButton;
class TForm1;
class ToolServices;

class PhotoCommands : public QObject {
public:
    // tools: not owned; it outlives the commands.
    PhotoCommands(TForm1* form, ToolServices& tools);

    // kind 1 photo and signature, 2 the photo, 3 the signature.
    void ImportPhotoSignature(int kind);
    // kind 1 the photo, 2 the signature; false when nothing was stored.
    bool AdjustPersonImage(int kind);
    bool ExportPersonImage(int kind);
    // "&Bildimport..." and "Inställningar..." of the import drop-down.
    void EditCaptureSettings();
    // The "Foto" page shown unless neither photos nor signatures are captured.
    void ShowPhotoPage();
    // The page's icon and buttons for the current row's files.
    void refresh();

    // The proposed export name: "Fnamn Enamn - Foretag.jpg" or "... signatur.jpg".
    static QString ExportFileName(const QString& firstName, const QString& lastName, const QString& company, int kind);

    // Seams for tests: the save dialog (proposed name in, chosen path out,
    // empty when cancelled) and the adjust dialog (kind and picture in, the
    // accepted result out).
    using SaveChooser = std::function<QString(const QString& proposed)>;
    using Adjuster = std::function<std::optional<AdjustResult>(int kind, const QImage& picture)>;
    void setSaveChooser(SaveChooser chooser) { saveChooser_ = std::move(chooser); }
    void setAdjuster(Adjuster adjuster) { adjuster_ = std::move(adjuster); }

    QMenu* importMenu() const { return pmImport_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The items and buttons; tests reach them through this accessor
    // (desk/tests/windowtesting.h) and nothing else does.
    struct Testing;

private:
    QIcon photoIcon_; // the photo page's icon while it has a photo: one icon, so a refresh sets it once
    QString personId() const;
    QString rowText(const QString& field) const;
    QString imageFile(int kind) const;
    bool storeImage(int kind, const QImage& image);

    TForm1* form_;
    ToolServices& tools_;
    QMenu* pmImport_ = nullptr;
    QAction* Foto1 = nullptr; // "Foto" of the drop-down
    QAction* Instllningar4 = nullptr; // "Inställningar..." of the drop-down
    QToolButton* btAdjustImage = nullptr;
    QToolButton* btSaveImage = nullptr;
    SaveChooser saveChooser_;
    Adjuster adjuster_;
};
