#pragma once
// The layouts a new installation starts with, made for this program: the
// badge the desk prints when a printer button names no layout of its own
// ("standard.vmb"), the list layouts the settings name by default, the
// evacuation list of the alarm list, the two layouts the statistics print
// through, and one template per layout kind for new layouts.
//
// They are layout texts like any other (header line first, lengths in
// millimetres with a decimal comma) kept here as lines and written as layout
// packages, Windows-1252 on disk. The start of a new installation writes
// them; a file that is already there, in any letter case, is never touched,
// so a site's own layouts always win.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

enum class StandardFolder {
    Layouts,    // the layout folder
    Statistics, // the statistics folder
    Templates,  // the layout templates, "Sys/LayoutMallar/" below the program folder
};

struct StandardLayout {
    StandardFolder folder;
    QString fileName;
    QStringList lines;
};

const QList<StandardLayout>& StandardLayouts();
// The file of the standard layout of that name; null when there is none.
const StandardLayout* FindStandardLayout(const QString& fileName);
// The file's bytes: a layout package without pictures.
QByteArray StandardLayoutBytes(const StandardLayout& layout);

struct StandardLayoutFolders {
    QString layouts;
    QString statistics;
    QString templates;
};
// The templates' folder of a program folder.
QString LayoutTemplateFolder(const QString& programFolder);

// Writes every standard layout whose file is missing, making the folders as
// needed; written receives the paths written. False when a folder or a file
// could not be made: error names each (one a line); the others are written.
bool InstallStandardLayouts(const StandardLayoutFolders& folders, QStringList* written, QString* error);
