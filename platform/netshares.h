#pragma once
// The network provider's universal names: which mounted network share a path
// lies on. Only SMB shares (cifs, smb3) have a Windows form.
#include <QString>

namespace Platform {

// "\\server\share\rest" for an absolute path below the mount point of an SMB
// share; empty when the path is on no such share (or the mount table cannot
// be read).
QString UniversalName(const QString& path);
// The same against a mount table given as text (the format of /proc/self/mounts).
QString UniversalNameIn(const QString& path, const QString& mountTable);

} // namespace Platform
