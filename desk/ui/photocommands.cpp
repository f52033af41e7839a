/*
 * Imports, adjusts and exports the photo and signature of the person in the current visit row, and
 * edits the capture settings behind them. The constructor ties these actions to a drop-down menu,
 * the form's commands, two buttons on the image page and double clicks on its pictures. imageFile
 * turns the row's ID_Person into a path in the configured folder, and the file there is the
 * picture that the actions work on. Import and adjust write it through storeImage and then update
 * the info panel. refresh matches the buttons and the page icon to whether the photo file exists.
 */
#include "desk/ui/photocommands.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "data/dbguards.h"
#include "data/upkeep.h"
#include "desk/attachments.h"
#include "desk/desksettings.h"
#include "desk/ui/toolservices.h"
#include "desk/ui/form1.h"
#include "desk/ui/infopanel.h"
#include "desk/ui/visitlistarea.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "imaging/imagefiles.h"
#include "imaging/ui/adjustdialog.h"

namespace {

// Applies to each save through storeImage, adjustments included; an export copies the file and
// does not compress it again.
constexpr int kJpegQuality = 70;

// An empty text shows no box, so a capture or settings call that fails without an error text ends
// silently.
void say(const QString& text, int icon = MB_ICONINFORMATION)
{
    if (!text.isEmpty())
        Prompt::ask(text, QString(), MB_OK | icon, 0);
}

} // namespace

PhotoCommands::PhotoCommands(TForm1* form, ToolServices& tools)
    : QObject(form)
    , form_(form)
    , tools_(tools)
{
    setObjectName(QStringLiteral("PhotoCommands"));
    // An empty name from the chooser means cancelled; ExportPersonImage then stops without a
    // message.
    saveChooser_ = [form](const QString& proposed) {
        return QFileDialog::getSaveFileName(form, QString(), proposed, QStringLiteral("JPEG (*.jpg)"));
    };
    adjuster_ = [form](int kind, const QImage& picture) {
        return RunAdjustDialog(form, kind == 1 ? AdjustDialog::Kind::Full : AdjustDialog::Kind::Compact, picture,
            picture.rect());
    };

    // The drop-down of "Importera".
    pmImport_ = new QMenu(form);
    pmImport_->setObjectName(QStringLiteral("pmImport"));
    // Creates one menu entry and returns its action, so that it can be kept in a member or
    // registered with the form. In the captions "&&" shows as one ampersand, while a single "&"
    // marks the access key.
    const auto item = [this](const char* name, const QString& caption, std::function<void()> run) {
        QAction* action = pmImport_->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, std::move(run));
        return action;
    };
    item("Fotosignatur1", QStringLiteral("Foto && signatur"), [this] { ImportPhotoSignature(1); });
    Foto1 = item("Foto1", QStringLiteral("Foto"), [this] { ImportPhotoSignature(2); });
    form->registerCommand(Command::Signatur1, item("Signatur1", QStringLiteral("Signatur"), [this] { ImportPhotoSignature(3); }));
    pmImport_->addSeparator();
    item("Justerafoto1", QStringLiteral("Justera &foto..."), [this] { AdjustPersonImage(1); });
    form->registerCommand(Command::Justerasignatur1,
        item("Justerasignatur1", QStringLiteral("Justera &signatur..."), [this] { AdjustPersonImage(2); }));
    item("Sparafotosom1", QStringLiteral("Exportera &foto som..."), [this] { ExportPersonImage(1); });
    form->registerCommand(Command::Sparasignatursom1,
        item("Sparasignatursom1", QStringLiteral("Exportera &signatur som..."), [this] { ExportPersonImage(2); }));
    pmImport_->addSeparator();
    Instllningar4
        = item("Instllningar4", QStringLiteral("Inställningar..."), [this] { EditCaptureSettings(); });

    if (QAction* import = form->command(Command::btImport)) {
        import->setMenu(pmImport_);
        connect(import, &QAction::triggered, this, [this] { ImportPhotoSignature(1); });
        // In this mode a click on the button itself imports photo and signature together, and its
        // arrow opens the menu.
        if (auto* button = qobject_cast<QToolButton*>(form->toolBarButton(import)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    if (QAction* settings = form->command(Command::Fotosignatur2))
        connect(settings, &QAction::triggered, this, &PhotoCommands::EditCaptureSettings);

    // The page's own buttons under the pictures; a double click adjusts.
    QWidget* photoPage = form->infoPanel()->page(InfoPage::Image);
    // On a page without a vertical box layout the buttons are not made, which is why refresh tests
    // their pointers.
    if (auto* page = qobject_cast<QVBoxLayout*>(photoPage->layout())) {
        auto* bar = new QHBoxLayout;
        const auto button = [&](const char* name, const QString& caption, std::function<void()> run) {
            auto* b = new QToolButton(photoPage);
            b->setObjectName(QString::fromLatin1(name));
            b->setText(caption);
            // Disabled until refresh finds a photo file for the current row.
            b->setEnabled(false);
            bar->addWidget(b);
            connect(b, &QToolButton::clicked, this, std::move(run));
            return b;
        };
        btAdjustImage = button("btAdjustImage", QStringLiteral("Justera"), [this] { AdjustPersonImage(1); });
        btSaveImage = button("btSaveImage", QStringLiteral("Exportera"), [this] { ExportPersonImage(1); });
        bar->addStretch(1);
        page->addLayout(bar);
    }
    // QLabel has no double-click signal, so the pictures are watched through eventFilter.
    for (const char* name : { "ImFoto", "ImSign" }) {
        if (auto* picture = photoPage->findChild<QLabel*>(QString::fromLatin1(name)))
            picture->installEventFilter(this);
    }
}

// The object name decides the kind: "ImSign" adjusts the signature, another watched object the
// photo. Returning true consumes the double click even when there was nothing to adjust.
bool PhotoCommands::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        AdjustPersonImage(watched->objectName() == u"ImSign" ? 2 : 1);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Gives an empty text when the list is missing, closed or empty or lacks the field, so callers
// need one test for all these cases.
QString PhotoCommands::rowText(const QString& field) const
{
    const Dataset* visits = form_->listArea()->visits();
    if (!visits || !visits->isActive() || visits->isEmpty() || !visits->hasField(field))
        return QString();
    return visits->text(field);
}

QString PhotoCommands::personId() const
{
    return rowText(QStringLiteral("ID_Person"));
}

// Kind 2 is the signature, any other value the photo. The folder and the row are read on each
// call, so the path follows a changed setting or selection; callers test it for empty before use.
QString PhotoCommands::imageFile(int kind) const
{
    const QString folder = DeskSettings().imageFolder;
    return kind == 2 ? PersonSignatureFile(folder, personId()) : PersonPhotoFile(folder, personId());
}

// A missing path or a null image returns false without a message; a failed save is reported here,
// so callers need not do it again.
bool PhotoCommands::storeImage(int kind, const QImage& image)
{
    const QString file = imageFile(kind);
    if (file.isEmpty() || image.isNull())
        return false;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QString error;
    if (!SaveGraphicToFile(image, file, kJpegQuality, &error)) {
        say(QStringLiteral("Kunde inte spara bilden ") + file + QStringLiteral(": ") + error, MB_ICONERROR);
        return false;
    }
    return true;
}

// The kinds differ from those of the other methods: 1 is photo and signature, 2 the photo, 3 the
// signature. Files are written as kind 1 for the photo and 2 for the signature. A picture whose
// method is 4 is skipped.
void PhotoCommands::ImportPhotoSignature(int kind)
{
    if (personId().isEmpty() || imageFile(1).isEmpty())
        return;
    const DeskSettingsValues& s = DeskSettings();
    ToolServices& tools = tools_;
    // One scan serves both pictures only with the scanner for both.
    const bool fromOne = kind == 1 && s.split && s.photoMethod == s.signatureMethod && s.photoMethod == 2;
    // Picks the device setting that belongs to the method, for the photo or the signature; methods
    // without one get an empty text.
    const auto source = [&s](int method, bool photo) {
        switch (method) {
        case 1:
            return photo ? s.photoVideoDriver : s.signVideoDriver;
        case 2:
            return photo ? s.photoTwainDriver : s.signTwainDriver;
        case 61:
            return photo ? s.photoDsSource : s.signatureDsSource;
        default:
            return QString();
        }
    };
    bool stored = false;
    const auto capture = [&](const CaptureRequest& request, int fileKind) {
        QImage picture;
        QString error;
        // storeImage stands to the left of the || on purpose: with stored first, a saved photo
        // would short-circuit the expression and the signature would not be saved.
        if (tools.CaptureImage(request, &picture, &error))
            stored = storeImage(fileKind, picture) || stored;
        else
            say(error);
    };
    if ((kind == 1 || kind == 2) && s.photoMethod != 4) {
        capture({ s.photoMethod, 1, source(s.photoMethod, true), s.scannerUI, kind == 1, s.splitVertical,
                    QStringLiteral("Importera Foto"), fromOne ? s.splitPos : 0 },
            1);
    }
    if ((kind == 1 || kind == 3) && s.signatureMethod != 4) {
        capture({ s.signatureMethod, 2, source(s.signatureMethod, false), s.scannerUISign, false, s.splitVertical,
                    QStringLiteral("Importera Signatur"), fromOne ? 100 : 0 },
            2);
    }
    // One saved picture is enough to update the panel, even if the other capture failed.
    if (stored && form_->infoPanel())
        form_->infoPanel()->UpdateInfoPanel();
    refresh();
}

// Loads the stored file and writes the result over it, so the next adjustment starts from this
// one. False covers a missing or unreadable file, a cancelled dialog and a failed save. The file
// existed before, so the button states need no refresh.
bool PhotoCommands::AdjustPersonImage(int kind)
{
    const QString file = imageFile(kind);
    QImage picture;
    if (file.isEmpty() || !QFileInfo(file).isFile() || !picture.load(file))
        return false;
    const std::optional<AdjustResult> result = adjuster_(kind, picture);
    if (!result)
        return false;
    if (!storeImage(kind, ApplyAdjustResult(*result, picture)))
        return false;
    if (form_->infoPanel())
        form_->infoPanel()->UpdateInfoPanel();
    return true;
}

// "Anna", "Berg" and "Nord/Syd" with kind 2 give "Anna Berg - Nord-Syd signatur.jpg". Empty parts
// leave their spaces and the dash in place.
QString PhotoCommands::ExportFileName(
    const QString& firstName, const QString& lastName, const QString& company, int kind)
{
    QString name = firstName + u' ' + lastName + QStringLiteral(" - ") + company
        + (kind == 2 ? QStringLiteral(" signatur.jpg") : QStringLiteral(".jpg"));
    // A proposal, not a path: separators in the names stay out of it.
    name.replace(u'/', u'-').replace(u'\\', u'-');
    return name;
}

bool PhotoCommands::ExportPersonImage(int kind)
{
    const QString file = imageFile(kind);
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        say(kind == 2 ? QStringLiteral("Besökaren har ingen signatur att exportera.")
                      : QStringLiteral("Besökaren har inget foto att exportera."));
        return false;
    }
    const QString target = saveChooser_(ExportFileName(rowText(QStringLiteral("Fnamn")),
        rowText(QStringLiteral("Enamn")), rowText(QStringLiteral("Foretag")), kind));
    if (target.isEmpty())
        return false;
    // Exporting onto the stored picture itself counts as done, with nothing to copy.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(file).absoluteFilePath())
        return true;
    // The copy replaces a file of that name, but only once the new one is there.
    const QString partial = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a partial file left from an earlier export would make the
    // copy fail.
    QFile::remove(partial);
    // The order matters: the old target is removed after the copy has succeeded, and it has to go
    // because QFile::rename refuses an existing name. A failed copy leaves the old target
    // untouched.
    if (!QFile::copy(file, partial) || (QFile::exists(target) && !QFile::remove(target))
        || !QFile::rename(partial, target)) {
        QFile::remove(partial);
        say(QStringLiteral("Kunde inte spara ") + target, MB_ICONERROR);
        return false;
    }
    return true;
}

void PhotoCommands::EditCaptureSettings()
{
    if (!EnsureNetworkAlive())
        return;
    // A reference to the shared settings, so the dialog's edits apply without copying back. After
    // a success the page visibility, the rooms, the saved settings and the panel follow; after a
    // failure these steps are skipped.
    DeskSettingsValues& s = DeskSettings();
    QString error;
    if (!tools_.EditImageSettings(s, &error)) {
        say(error);
        return;
    }
    ShowPhotoPage();
    form_->HandSettingsToRooms();
    form_->SaveSettings(QStringLiteral("Bildimport"));
    if (form_->infoPanel())
        form_->infoPanel()->UpdateInfoPanel();
}

// The page disappears when both methods are 4; with photoMethod 4 and signatureMethod 1 it stays,
// as there is still a signature to show.
void PhotoCommands::ShowPhotoPage()
{
    const DeskSettingsValues& s = DeskSettings();
    form_->infoPanel()->setPageVisible(InfoPage::Image, !(s.photoMethod == 4 && s.signatureMethod == 4));
}

// The photo alone decides, since both buttons act on kind 1; a row with just a signature leaves
// them disabled and the page without an icon.
void PhotoCommands::refresh()
{
    const QString photo = imageFile(1);
    const bool hasPhoto = !photo.isEmpty() && QFileInfo(photo).isFile();
    if (btAdjustImage)
        btAdjustImage->setEnabled(hasPhoto);
    if (btSaveImage)
        btSaveImage->setEnabled(hasPhoto);
    // Fetched from the style when first needed and then kept, as refresh can run many times.
    if (hasPhoto && photoIcon_.isNull())
        photoIcon_ = form_->style()->standardIcon(QStyle::SP_DialogApplyButton);
    form_->infoPanel()->setPageIcon(InfoPage::Image, hasPhoto ? photoIcon_ : QIcon());
    // Repeats the icon state as a number that can be read back through property().
    form_->infoPanel()->page(InfoPage::Image)->setProperty("imageIndex", hasPhoto ? 2 : 0);
}
