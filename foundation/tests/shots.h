#pragma once
// Pictures the tests make for people to look at go into the folder ZZ_SHOTS
// names, and nowhere when it is unset: a test run leaves nothing in shared
// folders.
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>

// The folder with a trailing "/" (made when missing); empty without ZZ_SHOTS.
inline QString ShotFolder()
{
    const QString folder = qEnvironmentVariable("ZZ_SHOTS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    return QDir(folder).absolutePath() + QLatin1Char('/');
}

// Saves the picture under name in the shot folder. True when it was saved,
// or when there is no folder and the picture is not empty.
inline bool SaveShot(const QImage& picture, const QString& name)
{
    const QString folder = ShotFolder();
    return folder.isEmpty() ? !picture.isNull() : picture.save(folder + name);
}

inline bool SaveShot(const QPixmap& picture, const QString& name)
{
    return SaveShot(picture.toImage(), name);
}
