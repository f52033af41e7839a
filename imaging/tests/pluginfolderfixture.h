#pragma once
// A plug-in folder of its own for the tests of the camera and signature-pad
// plug-ins: the stand-ins built in the tree are copied into it under the
// names the program looks for, with the small settings files they follow.
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/pluginhost.h"

#include <sys/stat.h>

// A plug-in folder of its own (0700) holding copies of the stand-ins under
// the names the interfaces look for; the copies get names of their own each
// time, so a library a previous case left mapped is never reused.
class PluginFolderFixture {
public:
    PluginFolderFixture()
    {
        ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
        SetPluginFolder(dir.path());
        picture = dir.filePath(QStringLiteral("picture.jpg"));
        QImage image(120, 80, QImage::Format_RGB888);
        image.fill(QColor(10, 120, 200));
        image.save(picture, "JPG");
    }
    ~PluginFolderFixture() { SetPluginFolder(QString()); }

    QString folder() const { return dir.path(); }
    QString file(const QString& name) const { return dir.filePath(name); }

    QString plant(const char* built, const QString& name, int mode = 0700)
    {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        if (!QFile::copy(QString::fromLocal8Bit(built), path))
            return QString();
        ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
        return path;
    }
    void write(const QString& name, const QString& text)
    {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // The calls the stand-ins logged, one a line.
    QString calls() const
    {
        QFile f(dir.filePath(QStringLiteral("calls.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    QString picture;
};
