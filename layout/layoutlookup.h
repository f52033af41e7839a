#pragma once
// Finding the files a layout names: its back side and page template, its
// data table, the layouts of a layout folder and the templates that new
// layouts start from. Layouts travel between installations, so a stored name
// may carry folders written with "\" ("Sys\LayoutMallar\A4mall.vmm") or "/",
// in any letter case ("sys\layoutmallar\a4mall.VMM"); every such name is
// turned into a real path here, through the one path resolver of the program
// (ResolvePath, foundation/paths.h), and never outside the folder it belongs
// to. Names the user types for new layouts are checked here as well.
//
// Safe on any thread.
#include <QString>

#include "layout/layoutline.h"

// The real path of the stored name inside the folder: each part of the name
// found with the case it has on disk, "\" and "/" both taken as separators,
// and where folders differ only in case ("Sys" and "sys", both made by
// installations that took them for one) the file is looked for in each; a
// name that does not exist comes back as the path it would be created at.
// Empty for an empty name and for one that would leave the folder (an
// absolute path, a drive or network path, a ".." part). An empty folder is
// the current folder.
QString LayoutFileIn(const QString& folder, const QString& storedName);
// The name with the extension added when it has none ("kort" + "vmc" ->
// "kort.vmc"; "kort.vmc" stays).
QString WithImpliedExtension(const QString& name, const QString& extension);
// Whether LayoutFileIn names an existing plain file.
bool LayoutFileExistsIn(const QString& folder, const QString& storedName);

// The folder of the layout templates new layouts start from: "Sys\LayoutMallar\"
// below the program folder, found in whatever case it has on disk.
QString LayoutTemplatesFolder(const QString& programFolder);

// A name typed for a new, copied or renamed layout must be a plain file
// name: not empty, without a folder ("\", "/", ":") and not "." or ".." nor
// containing "..". False with the user's message otherwise.
bool IsPlainLayoutName(const QString& name, QString* error = nullptr);

// The header line of a layout file (plain text or package), reading no
// further into the file than that line: a library of many front sides with
// embedded pictures is listed without reading the pictures. False when the
// file cannot be read or holds no line.
bool ReadLayoutHeaderLine(const QString& fileName, LayoutLine* header);
