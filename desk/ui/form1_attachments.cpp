// The "Bilagor" page of the info panel: the person's attachment files.
#include "desk/ui/form1.h"
#include "desk/ui/form1_private.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLocale>
#include <QTreeWidget>
#include <QUrl>

#include "data/dataset.h"
#include "desk/attachments.h"
#include "desk/ui/infopanel.h"
#include "desk/ui/visitlistarea.h"
#include "foundation/filelists.h"
#include "foundation/prompt.h"

namespace {

// Shows the files of the person on the visit list's current row and opens, adds or deletes them.
// Each call looks the person up again, so nothing has to be reset when the row changes. The list
// items carry the bare file name, which the buttons hand to the open and delete methods; these
// turn it into a path with AttachmentPath and stop when that is empty. A successful add or delete
// ends in ShowAttachments, which rebuilds the list from disk.
QString currentPerson(const VisitListArea* list)
{
    const Dataset* visits = list ? list->visits() : nullptr;
    // An empty string means "no person": no list, a closed or empty one, or a query without the
    // ID_Person column.
    if (!visits || !visits->isActive() || visits->isEmpty() || !visits->hasField(QStringLiteral("ID_Person")))
        return QString();
    return visits->text(QStringLiteral("ID_Person"));
}

} // namespace

void TForm1::setUrlOpener(std::function<bool(const QUrl&)> opener)
{
    d->openUrl = std::move(opener);
}

QString TForm1::CurrentAttachmentFolder() const
{
    return AttachmentFolder(d->attachmentRoot, currentPerson(listArea_));
}

void TForm1::ShowAttachments()
{
    // Cleared before the lookup, so the previous person's files are gone even when there is no
    // person now.
    lvAttachment->clear();
    const QString person = currentPerson(listArea_);
    const QString folder = AttachmentFolder(d->attachmentRoot, person);
    const QFileIconProvider icons;
    for (const QString& name : AttachmentFiles(d->attachmentRoot, person)) {
        // The parts are joined without a separator, so the folder text must end with one.
        const QFileInfo file(folder + name);
        auto* item = new QTreeWidgetItem(lvAttachment,
            { name, QLocale().toString(file.lastModified(), QLocale::ShortFormat), file.suffix().toUpper(),
                QLocale().formattedDataSize(file.size()) });
        // The buttons read the name from this role, so the displayed text can change without
        // breaking them.
        item->setData(0, Qt::UserRole, name);
        item->setIcon(0, icons.icon(file));
    }
    if (infoPanel_)
        infoPanel_->attachmentsListed();
}

bool TForm1::OpenAttachment(const QString& fileName)
{
    const QString path = AttachmentPath(d->attachmentRoot, currentPerson(listArea_), fileName);
    if (path.isEmpty())
        return false;
    // A program among the attachments is never started from here: its folder opens instead.
    const QString target = IsExecutableAttachment(path) ? QFileInfo(path).absolutePath() : path;
    const QUrl url = QUrl::fromLocalFile(target);
    // An opener set with setUrlOpener replaces the desktop's own; either way the result decides
    // whether the warning appears.
    const bool opened = d->openUrl ? d->openUrl(url) : QDesktopServices::openUrl(url);
    if (!opened)
        MsgBox(QStringLiteral("Kunde inte öppna ") + target, MB_OK | MB_ICONWARNING);
    return opened;
}

bool TForm1::AddAttachment(const QString& sourceFile)
{
    const QString person = currentPerson(listArea_);
    const QString folder = AttachmentFolder(d->attachmentRoot, person);
    const QFileInfo source(sourceFile);
    // isFile() also turns away a directory or a source that no longer exists.
    if (folder.isEmpty() || !source.isFile())
        return false;
    // The folder is made on demand, before the copy that needs it.
    if (!ForceFolder(folder) || !ShellCopyFiles(source.absoluteFilePath(), folder, true))
        return false;
    // A copy the user declined leaves the folder as it was.
    if (AttachmentPath(d->attachmentRoot, person, source.fileName()).isEmpty())
        return false;
    ShowAttachments();
    return true;
}

bool TForm1::DeleteAttachment(const QString& fileName)
{
    const QString path = AttachmentPath(d->attachmentRoot, currentPerson(listArea_), fileName);
    if (path.isEmpty())
        return false;
    // On failure the list is not rebuilt, so the item stays selected for another try.
    if (!QFile::remove(path)) {
        MsgBox(QStringLiteral("Misslyckades att ta bort filen \"%1\".").arg(fileName), MB_OK | MB_ICONWARNING);
        return false;
    }
    ShowAttachments();
    return true;
}

void TForm1::btAttachAddClick()
{
    // Checked before the dialog, so nobody picks a file that has no person to go to.
    if (currentPerson(listArea_).isEmpty())
        return;
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Alla filer (*.*)"));
    if (!file.isEmpty())
        AddAttachment(file);
}

void TForm1::btAttachDeleteClick()
{
    if (QTreeWidgetItem* item = lvAttachment->currentItem())
        DeleteAttachment(item->data(0, Qt::UserRole).toString());
}

void TForm1::btAttachShowClick()
{
    if (QTreeWidgetItem* item = lvAttachment->currentItem())
        OpenAttachment(item->data(0, Qt::UserRole).toString());
}
