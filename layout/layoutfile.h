#pragma once
// Reading and writing layout files of every kind: plain layout texts
// (".vma" and any unknown extension), layout packages (".vmb", ".vmc",
// ".vmm", ".vml", ".vme", ".vmi"; a package file without its FE separator is
// read as plain text) and old layouts (".lay", converted, never written).
#include <QByteArray>
#include <QList>
#include <QString>

#include "layout/layout.h"

// The bytes of a layout file of that kind into a layout. False, with the
// reason, only when nothing can be read; bad lines and pictures that do not
// fit are issues, and the rest loads.
bool ReadLayoutBytes(const QByteArray& bytes, LayoutFileKind kind, Layout* layout, QList<LayoutIssue>* issues,
    QString* error);
// The bytes of the layout saved as that kind. Pictures come from the layout,
// else from their files (program-relative paths below the program folder;
// background pictures in pictureFolder). False when the pictures do not fit a
// package index.
bool LayoutBytes(const Layout& layout, LayoutFileKind kind, QByteArray* bytes, QString* error,
    const QString& pictureFolder = QString());

bool ReadLayoutFile(const QString& fileName, Layout* layout, QList<LayoutIssue>* issues, QString* error);
// Writes through a temporary file, so a failed save leaves the old file whole.
// A layout saved as anything but a front layout loses its template and back side.
bool WriteLayoutFile(const Layout& layout, const QString& fileName, QString* error);

// The bytes of a fixed picture of the layout: carried, else its file.
QByteArray FindLayoutPicture(const Layout& layout, const QString& dat, const QString& pictureFolder = QString());
