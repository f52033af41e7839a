#pragma once
// The kinds of layout files, told by their extension: "vmb" Framsida (card
// front), "vmc" Baksida (card back), "vmm" Mall (page template), "vml"
// Lista (list), "vme" Etikett (label sheet). Any other extension has no
// kind: no name and the image index -1.
#include <QString>
#include <QStringList>

// A text holding "." is taken as a file name and its extension is used.
int LayoutTypeIndex(const QString& fileOrExtension);
QString LayoutTypeName(const QString& fileOrExtension);
// The extensions of a ";"-list, "vmb;vmc;vmm;vml;vme" when empty.
QStringList LayoutExtensions(const QString& list);
// Every entry name=value of a TAB record as a line value=name.
QString SwapRecordToLines(const QString& record);
