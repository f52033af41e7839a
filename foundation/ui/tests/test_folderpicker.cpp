/*
 * Tests the folder dialogs and path shortening from folderpicker.h. The dialog calls block until
 * the dialog closes, so a ModalDriver is set up before each one, with a callback that inspects the
 * dialog and then accepts or rejects it. Values captured by reference in the callback are compared
 * after the call returns. Path shortening needs no dialog and runs from a table of rows.
 */
#include <QtTest>

#include <QFileDialog>
#include <QTemporaryDir>

#include "foundation/ui/folderpicker.h"
#include "modaldriver.h"

class TestFolderPicker : public QObject {
    Q_OBJECT

private slots:
    void browseChooses();
    void browseCancelled();
    void selectFolder();
    // Qt Test pairs this with shortenPath() by the _data suffix and runs that test once per row.
    void shortenPath_data();
    void shortenPath();
};

void TestFolderPicker::browseChooses()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Start")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Vald")));
    QString startSeen;
    bool onTop = false;
    ModalDriver driver(QStringLiteral("dlgFolderPicker"), [&](QDialog* dialog) {
        auto* picker = as<QFileDialog>(dialog);
        // Read before setDirectory() below replaces the start folder.
        startSeen = picker->directory().absolutePath();
        onTop = picker->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        picker->setDirectory(dir.path() + QStringLiteral("/Vald"));
        dialog->accept();
    });
    QString out;
    // The folder on disk is "Start", so "/start/" only matches if case is ignored. The result must
    // end in a slash, though the dialog was given "/Vald" without one.
    const QString chosen = BrowseForFolder(dir.path() + QStringLiteral("/start/"), true, &out);
    QVERIFY(driver.ran());
    QCOMPARE(startSeen, dir.path() + QStringLiteral("/Start")); // found in another case
    QVERIFY(onTop);
    QCOMPARE(chosen, dir.path() + QStringLiteral("/Vald/"));
    QCOMPARE(out, chosen);
}

void TestFolderPicker::browseCancelled()
{
    ModalDriver driver(QStringLiteral("dlgFolderPicker"), [](QDialog* dialog) { dialog->reject(); });
    // A filler value, so the test fails if cancelling leaves out unwritten.
    QString out = QStringLiteral("unchanged?");
    QCOMPARE(BrowseForFolder(QStringLiteral("/saknas/mapp/"), false, &out), QStringLiteral("/saknas/mapp/"));
    QVERIFY(driver.ran());
    QCOMPARE(out, QStringLiteral("/saknas/mapp/"));
}

void TestFolderPicker::selectFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString title;
    bool readOnly = false;
    ModalDriver accepting(QStringLiteral("dlgFolderPicker"), [&](QDialog* dialog) {
        title = dialog->windowTitle();
        readOnly = as<QFileDialog>(dialog)->testOption(QFileDialog::ReadOnly);
        as<QFileDialog>(dialog)->setDirectory(dir.path());
        dialog->accept();
    });
    QString folder = QStringLiteral("/");
    // The "Title=" prefix and the trailing tab must not reach the window title.
    QVERIFY(SelectFolder(folder, QStringLiteral("Title=Välj bildmapp\t")));
    QCOMPARE(title, QStringLiteral("Välj bildmapp"));
    QVERIFY(readOnly); // the classic picker only picks
    QCOMPARE(folder, dir.path() + u'/');

    ModalDriver cancelling(QStringLiteral("dlgFolderPicker"), [](QDialog* dialog) { dialog->reject(); });
    // folder still holds the path accepted above, and cancelling must keep it.
    QVERIFY(!SelectFolder(folder, QString()));
    QCOMPARE(folder, dir.path() + u'/');
}

void TestFolderPicker::shortenPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fitting"); // the width allowed is this text's; empty: 1 pixel
    QTest::addColumn<QString>("expected");

    const QString win = QStringLiteral("C:\\Prog\\Bilder\\Kort\\bild.jpg");
    QTest::newRow("fits") << win << win << win;
    QTest::newRow("first folder") << win << "C:\\...\\Bilder\\Kort\\bild.jpg" << "C:\\...\\Bilder\\Kort\\bild.jpg";
    QTest::newRow("two folders") << win << "C:\\...\\Kort\\bild.jpg" << "C:\\...\\Kort\\bild.jpg";
    QTest::newRow("all folders") << win << "C:\\...\\bild.jpg" << "C:\\...\\bild.jpg";
    QTest::newRow("drive too") << win << "...\\bild.jpg" << "...\\bild.jpg";
    // At 1 pixel nothing fits, so the bare file name is the last resort, even though it is too
    // wide.
    QTest::newRow("name alone") << win << "" << "bild.jpg";
    QTest::newRow("native path") << "/home/anna/Bilder/bild.jpg" << "/.../Bilder/bild.jpg" << "/.../Bilder/bild.jpg";
}

void TestFolderPicker::shortenPath()
{
    QFETCH(QString, path);
    QFETCH(QString, fitting);
    QFETCH(QString, expected);
    const QFontMetrics metrics { QFont() };
    // Measuring with the same metrics makes the limit exact to the pixel whatever the default
    // font.
    const int width = fitting.isEmpty() ? 1 : metrics.horizontalAdvance(fitting);
    QCOMPARE(ShortenPath(path, metrics, width), expected);
}

QTEST_MAIN(TestFolderPicker)
#include "test_folderpicker.moc"
