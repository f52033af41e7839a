// The layouts a new installation starts with: where they go, that what is
// there stays, that the layout readers take every line of them and that
// their Swedish letters are Windows-1252 on disk.
#include <QTest>

#include "foundation/codec.h"
#include "foundation/localesettings.h"
#include "layout/layoutfile.h"
#include "layout/layoutkinds.h"
#include "layout/standardlayouts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestStandardLayouts : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    StandardLayoutFolders folders_;

    QString path(const QString& name) const { return dir_->filePath(name); }

private slots:
    void init()
    {
        LocaleSettings::setCurrent(LocaleSettings::swedish());
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        folders_ = { path(QStringLiteral("layout/")), path(QStringLiteral("Statistik/")),
            LayoutTemplateFolder(dir_->path()) };
    }

    // The names the settings and the road look for, each in its folder.
    void installsWhatTheRoadNeeds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("default badge") << "layout/standard.vmb";
        QTest::newRow("current visits") << "layout/Lista aktuella.vml";
        QTest::newRow("period") << "layout/Lista period.vml";
        QTest::newRow("earlier visits") << "layout/Lista tidigare.vml";
        QTest::newRow("alarm list") << "layout/Larmlista.vml";
        QTest::newRow("one chart") << "Statistik/Statistik Ett Diagram.vmb";
        QTest::newRow("all charts") << "Statistik/Statistik.vmb";
        for (const char* kind : { "vmb", "vmc", "vmm", "vml", "vme" })
            QTest::newRow(kind) << QStringLiteral("Sys/LayoutMallar/*.") + QLatin1String(kind);
    }
    void installsWhatTheRoadNeeds()
    {
        QFETCH(QString, file);
        QStringList written;
        QString error;
        QVERIFY2(InstallStandardLayouts(folders_, &written, &error), qPrintable(error));
        QCOMPARE(written.size(), StandardLayouts().size());
        const QFileInfo info(path(file));
        QVERIFY2(!QDir(info.absolutePath()).entryList({ info.fileName() }, QDir::Files).isEmpty(), qPrintable(file));
    }

    // Every line of every layout reads as its kind without an issue, and the
    // text on disk is Windows-1252.
    void everyLineReads_data()
    {
        QTest::addColumn<QString>("name");
        for (const StandardLayout& layout : StandardLayouts())
            QTest::newRow(qPrintable(layout.fileName)) << layout.fileName;
    }
    void everyLineReads()
    {
        QFETCH(QString, name);
        const StandardLayout* standard = FindStandardLayout(name);
        QVERIFY(standard);
        const QByteArray bytes = StandardLayoutBytes(*standard);
        Layout layout;
        QList<LayoutIssue> issues;
        QString error;
        QVERIFY2(ReadLayoutBytes(bytes, LayoutFileKindOf(name), &layout, &issues, &error), qPrintable(error));
        QCOMPARE(issues, QList<LayoutIssue>());
        QCOMPARE(layout.lines().size(), standard->lines.size());
        QVERIFY(layout.header().width.mm() >= 54 && layout.header().height.mm() >= 54);
        QCOMPARE(layout.listTable() != nullptr, name.endsWith(QLatin1String(".vml")));
        QVERIFY(layout.objects().size() >= 1);
        // A package whose text is the lines, each letter one byte.
        const qsizetype separator = bytes.indexOf(char(0xFE));
        QVERIFY(separator > 0);
        QCOMPARE(bytes.left(separator), QByteArray::number(bytes.size() - separator - 1) + '\t');
        const QByteArray text = bytes.mid(separator + 1);
        QCOMPARE(Cp1252::decode(text), standard->lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        if (text.contains("rnamn"))
            QVERIFY(text.contains("F\xF6rnamn") && !text.contains("F\xC3\xB6rnamn"));
    }

    // A site's own file stays as it is, whatever the letter case of its name.
    void existingFilesStay_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::newRow("same name") << "layout/standard.vmb";
        QTest::newRow("other letter case") << "layout/Standard.VMB";
        QTest::newRow("folder in other case") << "LAYOUT/lista aktuella.vml";
    }
    void existingFilesStay()
    {
        QFETCH(QString, existing);
        folders_.layouts = path(QStringLiteral("Layout/"));
        writeBytes(path(existing), "egen layout");
        QStringList written;
        QString error;
        QVERIFY2(InstallStandardLayouts(folders_, &written, &error), qPrintable(error));
        QCOMPARE(written.size(), StandardLayouts().size() - 1);
        QCOMPARE(bytesOf(path(existing)), QByteArray("egen layout"));
        const QFileInfo info(path(existing));
        QCOMPARE(QDir(info.absolutePath()).entryList({ info.fileName() }, QDir::Files | QDir::CaseSensitive).size(), 1);
        // Installed once more, nothing is written.
        QVERIFY(InstallStandardLayouts(folders_, &written, &error));
        QCOMPARE(written.size(), StandardLayouts().size() - 1);
    }

    // A folder that cannot be made is named; the other folders still get theirs.
    void aFolderInTheWaySaysSo()
    {
        writeBytes(path(QStringLiteral("layout")), "a file, not a folder");
        QStringList written;
        QString error;
        QVERIFY(!InstallStandardLayouts(folders_, &written, &error));
        QCOMPARE(error.count(u'\n'), 0);
        QVERIFY2(error.contains(QStringLiteral("Kunde inte skapa katalogen")) && error.contains(path(QStringLiteral("layout"))),
            qPrintable(error));
        QVERIFY(QFile::exists(path(QStringLiteral("Statistik/Statistik.vmb"))));
        QCOMPARE(bytesOf(path(QStringLiteral("layout"))), QByteArray("a file, not a folder"));
        QVERIFY(!written.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStandardLayouts)
#include "test_standardlayouts.moc"
