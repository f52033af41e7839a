#pragma once
// Layouts of the earlier generation: forms saved in the class library's
// binary form stream (".lay", beginning "TPF0"). The conversion walks the
// bytes: it cuts the stream into objects at the names of the classes it
// knows and takes the few properties it needs out of each object by name.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Where the pictures of an old layout are looked for.
struct OldLayoutPictures {
    QString layoutFolder; // the old layout's folder
    // Asked for a picture that is nowhere to be found ("Felaktig sökväg"); an
    // empty answer leaves the picture out. Unset: left out without asking.
    std::function<QString(const QString& missingPath)> askPath;

    static OldLayoutPictures forFile(const QString& oldLayoutFile);
};

// Appends one layout line per object that converts; the class names of the
// objects that did not are put into failed.
void ConvertOldLayout(const QByteArray& bytes, const OldLayoutPictures& pictures, QStringList* lines, QStringList* failed);

// The kind code of an old class name (ignoring case); 0 for a class that is no cut point.
int OldClassKind(const QString& className);
// The value of the first occurrence of a property in one object's bytes; empty when absent.
QString ReadOldProperty(const QString& name, const QByteArray& object);
// A colour of the old form as a decimal colour text; a number stays as it is.
QString ColorIdentToNumber(const QString& colour);
