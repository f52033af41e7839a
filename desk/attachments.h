#pragma once
// The attachment files of a person: the folder "Attachments/<person id>/" of
// the program folder. A person id or file name that would lead out of that
// folder (a separator, "..", an absolute path) names no attachment, and an
// attachment is opened by the desktop's handler for its type, never run: an
// executable one only shows its folder.
#include <QString>
#include <QStringList>

// The person's attachment folder (with a trailing "/"); empty for an id that
// is not a plain name.
QString AttachmentFolder(const QString& attachmentRoot, const QString& personId);
// The file's full path inside the person's folder; empty when the name would
// leave it or the file does not exist.
QString AttachmentPath(const QString& attachmentRoot, const QString& personId, const QString& fileName);
// Files that a double click must not start: programs, scripts, shortcuts and
// anything the system marks executable.
bool IsExecutableAttachment(const QString& path);
// The files of the person's folder, by name.
QStringList AttachmentFiles(const QString& attachmentRoot, const QString& personId);

// The person's photo (folder + id + ".jpg") and signature (folder + "s" + id
// + ".jpg") in the photo folder; empty for an id that is not a plain name,
// so that no id reaches a file outside the folder.
QString PersonPhotoFile(const QString& photoFolder, const QString& personId);
QString PersonSignatureFile(const QString& photoFolder, const QString& personId);
