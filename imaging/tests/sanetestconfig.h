#pragma once
// A private SANE configuration for the capture tests: dll.conf naming the
// test backend and two test scanners of 80 x 100 mm at 50 dpi in colour.
// SANE keeps the folder it read first for the whole process, so a test
// points SANE_CONFIG_DIR at it before the first scan and rewrites the files
// (test.conf is read again at every start of SANE).
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

inline QTemporaryDir& SaneTestFolder()
{
    static QTemporaryDir folder;
    return folder;
}

inline bool WriteSaneTestFile(const QString& name, const QByteArray& bytes)
{
    QFile file(SaneTestFolder().filePath(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// extra: further test.conf lines ("read-delay true").
inline bool ConfigureSaneTestScanners(const QByteArray& extra = QByteArray())
{
    const bool ok = SaneTestFolder().isValid() && WriteSaneTestFile(QStringLiteral("dll.conf"), "test\n")
        && WriteSaneTestFile(QStringLiteral("test.conf"),
            "number_of_devices 2\nmode Color\ndepth 8\nresolution 50.0\ntest-picture \"Color pattern\"\n"
            "geometry_min 0.0\ngeometry_max 200.0\ntl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n"
                + extra);
    qputenv("SANE_CONFIG_DIR", SaneTestFolder().path().toLocal8Bit());
    return ok;
}
