/*
 * Runs the about box and the small system queries it shows against fixed surroundings. Before a
 * test function, the fixture installs a scripted prompter, known default links and a URL opener
 * that only records; after it, those hooks and the language are taken away again. Most tests
 * construct the dialog directly, fill it with prepare() and read its widgets through UiOf, while
 * one goes through ShowAbout and closes the modal box from a timer. The prompter and the list of
 * opened URLs are the state shared between the hooks and the checks.
 */
#include <QApplication>
#include <QEnterEvent>
#include <QHostAddress>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "foundation/language.h"
#include "foundation/localesettings.h"
#include "foundation/prompt.h"
#include "foundation/system.h"
#include "foundation/ui/aboutbox.h"
#include "foundation/ui/hoverwidgets.h"
#include "foundation/ui/tests/dialogtesting.h"

// Defines the nested struct that the dialog's header only declares, so it has to stand at global
// scope, after that header and ahead of the first UiOf call on this dialog.
ZZ_DIALOG_TESTING(TdlgImAbout)

class TestAboutBox : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and again before each data row, so no row sees
    // prompts or URLs left by the one before.
    void init()
    {
        prompter_.clear();
        Prompt::install(&prompter_);
        // These two addresses are what later tests expect when prepare() gets an empty web or mail
        // argument.
        SetAboutDefaultLinks(QStringLiteral("www.example.se"), QStringLiteral("info@example.se"));
        opened_.clear();
        // The lambda captures this and appends to opened_, so a clicked link leaves a text to
        // compare instead of going to a browser.
        SetAboutUrlOpener([this](const QString& url) {
            opened_.append(url);
            return true;
        });
    }

    // Runs after a failed test too. Resetting the language here, rather than at the end of the
    // test that loads a file, keeps English texts out of the tests that follow.
    void cleanup()
    {
        Prompt::install(nullptr);
        SetLanguage(QString());
        SetAboutUrlOpener({});
    }

    void memoryText_data()
    {
        QTest::addColumn<bool>("swedish");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("8 GB Swedish")
            << true << qint64(8) * 1024 * 1024 * 1024 << QString::fromUtf8("8\u00A0192 MB");
        QTest::newRow("8 GB English") << false << qint64(8) * 1024 * 1024 * 1024 << "8,192 MB";
        QTest::newRow("below a thousand") << true << qint64(512) * 1024 * 1024 << "512 MB";
        // Zero bytes, the unknown amount, still gives a figure and not an empty text.
        QTest::newRow("unknown") << true << qint64(0) << "0 MB";
    }

    void memoryText()
    {
        QFETCH(bool, swedish);
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        // The grouping of digits follows the locale in force, so the scope must be alive while
        // MemoryText runs.
        LocaleSettings::Scope scope(swedish ? LocaleSettings::swedish() : LocaleSettings::english());
        QCOMPARE(MemoryText(bytes), expected);
    }

    void systemFigures()
    {
        QVERIFY(PhysicalMemoryBytes() > 0); // /proc/meminfo is there on every host we build on
        const QString ip = LocalIpAddress();
        // A host without a network address gives an empty text, which is accepted; the checks on
        // the address apply only when there is one.
        if (!ip.isEmpty()) {
            const QHostAddress address(ip);
            QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
            QVERIFY2(!address.isLoopback(), qPrintable(ip)); // never 127.0.1.1 or the like
        }
    }

    // An empty web or mail argument stands for the default set in init(). The last column is only
    // the beginning of the info text, because a file date differs from build to build; an empty
    // one means the label must be empty.
    void fillsTheForm_data()
    {
        QTest::addColumn<QString>("web");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QString>("info");
        QTest::addColumn<bool>("fileDate");
        QTest::addColumn<QString>("shownWeb");
        QTest::addColumn<QString>("shownMail");
        QTest::addColumn<QString>("infoStart");
        QTest::newRow("defaults, no date") << QString() << QString() << QString() << false << "www.example.se"
                                           << "info@example.se" << QString();
        // The file date is asked for here as well, but the caller's own info text wins over it.
        QTest::newRow("caller's links and info") << "www.annan.se"
                                                 << "hej@annan.se"
                                                 << "Licens: 4 platser" << true << "www.annan.se"
                                                 << "hej@annan.se"
                                                 << "Licens: 4 platser";
        QTest::newRow("file date when no info")
            << QString() << QString() << QString() << true << "www.example.se"
            << "info@example.se"
            << "Datum: ";
    }

    void fillsTheForm()
    {
        QFETCH(QString, web);
        QFETCH(QString, mail);
        QFETCH(QString, info);
        QFETCH(bool, fileDate);
        QFETCH(QString, shownWeb);
        QFETCH(QString, shownMail);
        QFETCH(QString, infoStart);
        TdlgImAbout box;
        auto& ui = UiOf(box);
        // The odd little size is checked again below, so a logo that was scaled on its way into
        // the label would fail.
        QPixmap logo(40, 20);
        logo.fill(Qt::red);
        box.prepare(web, mail, QStringLiteral("3.2.1"), info, fileDate, logo);
        QCOMPARE(box.objectName(), QStringLiteral("dlgImAbout"));
        QCOMPARE(box.windowTitle(), QStringLiteral("Om"));
        QCOMPARE(ui.laVersion->text(), QStringLiteral("Version:  3.2.1"));
        QCOMPARE(ui.VryLabel1->text(), shownWeb);
        QCOMPARE(ui.VryLabel2->text(), shownMail);
        QVERIFY(!ui.Image2->pixmap().isNull());
        QCOMPARE(ui.Image2->pixmap().size(), QSize(40, 20));
        // The empty case needs its own comparison: every string starts with an empty string, so
        // startsWith() would accept whatever the label holds.
        if (infoStart.isEmpty()) {
            QCOMPARE(ui.laInfo->text(), QString());
        } else {
            QVERIFY2(ui.laInfo->text().startsWith(infoStart), qPrintable(ui.laInfo->text()));
            // "Datum: " is 7 characters long, so mid(7) leaves the bare stamp. Only its shape,
            // such as 2024-05-10 14:30, can be checked.
            if (infoStart == QLatin1String("Datum: ")) {
                // the program file's date and time, short date first
                const QString stamp = ui.laInfo->text().mid(7);
                QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$"))
                             .match(stamp)
                             .hasMatch(),
                    qPrintable(stamp));
            }
        }
        // The amount depends on the host, so the expected text is built with the same two
        // functions that systemFigures() and memoryText() test on their own.
        QCOMPARE(ui.laMem->text(), MemoryText(PhysicalMemoryBytes()));
        QVERIFY(ui.laMem->text().endsWith(QStringLiteral(" MB")));
        QVERIFY(ui.btOK->isDefault());
    }

    // The desk names no addresses of its own: a link without one is not
    // shown, and neither is its caption.
    void linkWithoutAddressLeavesTheBox_data()
    {
        QTest::addColumn<QString>("defaultWeb");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<bool>("webShown");
        QTest::addColumn<bool>("mailShown");
        QTest::newRow("no addresses") << QString() << QString() << false << false;
        QTest::newRow("default web only") << "www.example.se" << QString() << true << false;
        QTest::newRow("caller's mail only") << QString() << "hej@annan.se" << false << true;
    }
    void linkWithoutAddressLeavesTheBox()
    {
        QFETCH(QString, defaultWeb);
        QFETCH(QString, mail);
        QFETCH(bool, webShown);
        QFETCH(bool, mailShown);
        // Replaces the defaults from init(), which sets them again before the next row. The
        // default mail is empty in all rows, so a mail address can only come from the caller.
        SetAboutDefaultLinks(defaultWeb, QString());
        TdlgImAbout box;
        auto& ui = UiOf(box);
        box.prepare(QString(), mail, QStringLiteral("1"), QString(), true, QPixmap());
        // The box is never shown, so isVisible() would be false for all labels. isVisibleTo()
        // tells whether a label would appear if the box were shown.
        QCOMPARE(ui.Label1->isVisibleTo(&box), webShown);
        QCOMPARE(ui.VryLabel1->isVisibleTo(&box), webShown);
        QCOMPARE(ui.Label2->isVisibleTo(&box), mailShown);
        QCOMPARE(ui.VryLabel2->isVisibleTo(&box), mailShown);
    }

    void linksOpenAndChangeColour()
    {
        TdlgImAbout box;
        auto& ui = UiOf(box);
        box.prepare(QString(), QString(), QStringLiteral("1"), QString(), false, QPixmap());
        box.show();
        // Read before the pointer enters, to have the resting colour to compare with after it
        // leaves.
        const QColor navy = ui.VryLabel1->palette().color(QPalette::WindowText);
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        // sendEvent() delivers the event before it returns, so the colour can be read on the next
        // line and the real pointer plays no part.
        QApplication::sendEvent(ui.VryLabel1, &enter);
        QCOMPARE(ui.VryLabel1->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(ui.VryLabel1, &leave);
        QCOMPARE(ui.VryLabel1->palette().color(QPalette::WindowText), navy);
        QCOMPARE(navy, QColor(Qt::darkBlue));
        QVERIFY(ui.VryLabel1->font().bold());

        QTest::mouseClick(ui.VryLabel1, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseClick(ui.VryLabel2, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(opened_, (QStringList { "http://www.example.se", "mailto:info@example.se" }));
    }

    // Needs no prepare(): the picture answers a click in a box that was only constructed and
    // shown. The question it raises goes to the scripted prompter, so nothing blocks the test.
    void hiddenPictureTellsWhoAndWhere()
    {
        TdlgImAbout box;
        box.show();
        QCOMPARE(UiOf(box).Image1->size(), QSize(15, 9));
        QTest::mouseClick(UiOf(box).Image1, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(prompter_.asked().size(), 1);
        const PromptQuestion& q = prompter_.asked().first();
        // The icon is a number inside the type's bits, not a flag of its own, so it is masked out
        // before the comparison.
        QCOMPARE(q.type & MB_ICONMASK, MB_ICONINFORMATION);
        const QStringList lines = q.text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("Username: ") + WindowsUserName());
        QCOMPARE(lines[1], QStringLiteral("Domain: ") + UserDomain());
        QCOMPARE(lines[2], QStringLiteral("Machine: ") + ComputerName());
        QCOMPARE(lines[3], QStringLiteral("LocalIP: ") + LocalIpAddress());
    }

    // The link labels carry addresses, not words: a language file never
    // replaces them.
    void translatedExceptTheLinks()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("English.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file tries both ways of naming a control, bare (VryLabel1) and with the form in
        // front (dlgImAbout.VryLabel2), and neither may reach a link label.
        f.write("dlgImAbout=About\r\nLabel3=Physical memory available:\r\nVryLabel1=www.wrong.se\r\n"
                "dlgImAbout.VryLabel2=wrong@wrong.se\r\nLabel1=Web site:\r\n");
        // Closing writes the buffered text to disk before SetLanguage() is given the file.
        f.close();
        SetLanguage(file);
        // Constructed after the language is set, since the texts are checked without any further
        // call: construction alone translates the box and puts in the default links.
        TdlgImAbout box;
        auto& ui = UiOf(box);
        QCOMPARE(box.windowTitle(), QStringLiteral("About"));
        QCOMPARE(ui.Label3->text(), QStringLiteral("Physical memory available:"));
        QCOMPARE(ui.Label1->text(), QStringLiteral("Web site:"));
        QCOMPARE(ui.VryLabel1->text(), QStringLiteral("www.example.se"));
        QCOMPARE(ui.VryLabel2->text(), QStringLiteral("info@example.se"));
    }

    void showAboutReturnsTrueWhenClosed()
    {
        // ShowAbout() blocks until the box closes, so the click is queued beforehand and runs
        // inside the box's own event loop.
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<TdlgImAbout*>(QApplication::activeModalWidget());
            QVERIFY(box);
            UiOf(box).btOK->click();
        });
        QVERIFY(ShowAbout(QString(), QString(), QStringLiteral("1.0"), QString(), true));
    }

    void renders()
    {
        const QByteArray dir = qgetenv("ZZ_SHOTS");
        // Rendering is for looking at by eye, so an ordinary run without the variable skips it.
        if (dir.isEmpty())
            QSKIP("set ZZ_SHOTS to render the box");
        QPixmap logo(380, 110);
        logo.fill(QColor(0x20, 0x40, 0x80));
        {
            // The inner block ends the painter before the pixmap is handed on to the box.
            QPainter p(&logo);
            p.setPen(Qt::white);
            QFont f = p.font();
            f.setPointSize(20);
            p.setFont(f);
            p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("Zozuror"));
        }
        TdlgImAbout box;
        box.prepare(QString(), QString(), QStringLiteral("0.1.0"), QString(), true, logo);
        box.show();
        QVERIFY(box.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/about.png")));
    }

private:
    // Prompt::install() gets the address of this member, so it has to outlive the installation;
    // cleanup() ends that with nullptr.
    ScriptedPrompter prompter_;
    // URLs in the order the opener received them, emptied by init().
    QStringList opened_;
};

// Supplies a main() with a QApplication, which the widgets and pixmaps need. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAboutBox)
#include "test_aboutbox.moc"
