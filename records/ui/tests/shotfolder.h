#pragma once
// Where the dialog tests put their pictures to look at: $ZZ_SHOTS when set,
// else "screenshots" in the build folder. With a trailing separator.
#include <QDir>
#include <QString>

inline QString ShotFolder()
{
    QString folder = qEnvironmentVariable("ZZ_SHOTS");
    if (folder.isEmpty())
        folder = QStringLiteral(ZZ_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    return QDir(folder).absolutePath() + QLatin1Char('/');
}
