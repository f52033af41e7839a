#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "foundation/prompt.h"
#include "foundation/ui/progresswindow.h"
#include "foundation/ui/statuswindow.h"
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgDispStatus)
ZZ_DIALOG_TESTING(TdlgProgress)

class TestStatusDialogs : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        Prompt::setApplicationTitle(QStringLiteral("Zozuror"));
        SetStatusTitle(QString());
        SetStatusCancelCaption(QStringLiteral("Cancel"));
        SetProgressSilent(false);
    }

    void cleanup()
    {
        CloseStatus();
        SetProgressSilent(false);
        ProgressClose();
    }

    void plainStatus()
    {
        ShowStatus(QStringLiteral("Öppnar..."));
        TdlgDispStatus* w = StatusWindow();
        QVERIFY(w);
        auto& ui = UiOf(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->objectName(), QStringLiteral("dlgDispStatus"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Zozuror"));
        QCOMPARE(ui.lStat->text(), QStringLiteral("Öppnar..."));
        QCOMPARE(ui.lStat->toolTip(), QStringLiteral("Öppnar..."));
        QCOMPARE(w->size(), QSize(480, 101));
        QVERIFY(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!ui.btAbort->isVisible());
        QVERIFY(!ui.Bevel1->isVisible());
    }

    void statusWithCancel()
    {
        SetStatusTitle(QStringLiteral("Uppdatering"));
        SetStatusCancelCaption(QStringLiteral("Avbryt"));
        ShowStatusWithCancel(QStringLiteral("Hämtar filer..."));
        TdlgDispStatus* w = StatusWindow();
        QVERIFY(w);
        auto& ui = UiOf(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Uppdatering"));
        QCOMPARE(w->size(), QSize(480, 136));
        QVERIFY(ui.btAbort->isVisible());
        QVERIFY(ui.Bevel1->isVisible());
        QCOMPARE(ui.btAbort->text(), QStringLiteral("Avbryt"));
        QCOMPARE(w->width() - ui.btAbort->geometry().right() - 1, 16);
        // Bevel above the button, text above the bevel: nothing overlaps.
        QVERIFY(ui.Bevel1->geometry().bottom() < ui.btAbort->geometry().top());
        QVERIFY(ui.lStat->geometry().bottom() < ui.Bevel1->geometry().top());
        QVERIFY(!StatusCancelled());

        QTest::mouseClick(ui.btAbort, Qt::LeftButton);
        QVERIFY(StatusCancelled());
        QVERIFY(!ui.btAbort->isEnabled());

        // The next show with Cancel starts over; a plain show goes back to 101.
        ShowStatusWithCancel(QStringLiteral("Igen"));
        QVERIFY(!StatusCancelled());
        QVERIFY(ui.btAbort->isEnabled());
        ShowStatus(QStringLiteral("Utan knapp"));
        QCOMPARE(StatusWindow(), w);
        QCOMPARE(w->height(), 101);
        QVERIFY(!ui.btAbort->isVisible());
    }

    void timedStatus()
    {
        ShowStatusTimed(QStringLiteral("Inget"), 0);
        QVERIFY(!StatusWindow());

        ShowStatusTimed(QStringLiteral("Sparat"), 50, QStringLiteral("Klart"));
        QPointer<TdlgDispStatus> w = StatusWindow();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Klart"));
        QVERIFY(w->closeOnTimer);
        QTRY_VERIFY_WITH_TIMEOUT(!StatusWindow(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 5000); // freed, not only hidden
    }

    void updatesAndTitle()
    {
        SetStatusText(QStringLiteral("ingen"));
        QVERIFY(!StatusWindow()); // nothing to update

        UpdateStatus(QStringLiteral("Öppnar..."));
        QVERIFY(StatusWindow()); // opened by the update
        QCOMPARE(UiOf(StatusWindow()).lStat->text(), QStringLiteral("Öppnar..."));

        SetStatusTitle(QStringLiteral("Ny titel"));
        UpdateStatus(QStringLiteral("Läser"), false);
        QCOMPARE(StatusWindow()->windowTitle(), QStringLiteral("Zozuror"));
        QCOMPARE(UiOf(StatusWindow()).lStat->toolTip(), QStringLiteral("Läser"));
        UpdateStatus(QStringLiteral("Läser mer"), true);
        QCOMPARE(StatusWindow()->windowTitle(), QStringLiteral("Ny titel"));

        SetStatusTitle(QStringLiteral("Tredje"));
        SetStatusText(QStringLiteral("Skriver"));
        QCOMPARE(StatusWindow()->windowTitle(), QStringLiteral("Tredje"));
        QCOMPARE(UiOf(StatusWindow()).lStat->text(), QStringLiteral("Skriver"));

        SetStatusTitle(QString());
        QCOMPARE(StatusTitle(), QStringLiteral("Zozuror"));
    }

    void closing()
    {
        ShowStatus(QStringLiteral("a"));
        QPointer<TdlgDispStatus> first = StatusWindow();
        CloseStatus();
        QVERIFY(first.isNull());
        QVERIFY(!StatusWindow());
        CloseStatus(); // nothing open: no harm

        // Closed by the user: the instance is gone at once and a new show
        // makes a new window.
        ShowStatus(QStringLiteral("b"));
        QPointer<TdlgDispStatus> second = StatusWindow();
        second->close();
        QVERIFY(!StatusWindow());
        QTRY_VERIFY(second.isNull());
        ShowStatus(QStringLiteral("c"));
        QVERIFY(StatusWindow());
        QVERIFY(StatusWindow()->isVisible());
    }

    void progressSteps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("label");
        QTest::newRow("with text") << "Rad"
                                   << "Title (2/5)"
                                   << "Rad";
        QTest::newRow("without text") << QString() << "Title"
                                      << "2/5";
    }

    void progressSteps()
    {
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(QString, label);
        SetProgressAbort(true);
        ProgressStart(QStringLiteral("Title"), 5);
        TdlgProgress* w = ProgressWindow();
        QVERIFY(w);
        auto& ui = UiOf(w);
        QVERIFY(w->isVisible());
        QVERIFY(!ProgressAbort()); // cleared at start
        QCOMPARE(w->windowTitle(), QStringLiteral("Title"));
        QCOMPARE(w->height(), 84);
        QVERIFY(!ui.btAbort->isVisible());
        QCOMPARE(ui.ProgressBar1->value(), 0);
        QCOMPARE(ui.ProgressBar1->maximum(), 5);

        ProgressStepText(text);
        ProgressStepText(text);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(ui.lStat->text(), label);
        QCOMPARE(ui.ProgressBar1->value(), 2);

        // Restarting counts from 0 again in the same window.
        ProgressStart(QStringLiteral("Andra"), 3);
        QCOMPARE(ProgressWindow(), w);
        ProgressStep();
        QCOMPARE(ui.lStat->text(), QStringLiteral("1/3"));

        ProgressClose();
        QVERIFY(!ProgressOpen());
        ProgressStep(); // no window: nothing happens
        QVERIFY(!ProgressOpen());
    }

    void progressBeyondTheMaximumStaysFull()
    {
        ProgressStart(QStringLiteral("T"), 2);
        for (int i = 0; i < 4; ++i)
            ProgressStep();
        QCOMPARE(UiOf(ProgressWindow()).lStat->text(), QStringLiteral("4/2"));
        QCOMPARE(UiOf(ProgressWindow()).ProgressBar1->value(), 2);
    }

    void silentProgressLeavesNoWindow()
    {
        SetProgressSilent(true);
        ProgressStart(QStringLiteral("Wi-Fi"), 3);
        ProgressStepText(QStringLiteral("x"));
        QVERIFY(!ProgressOpen());
        ProgressClose();
        SetProgressSilent(false);

        // A window opened before the silent stretch survives it untouched.
        ProgressStart(QStringLiteral("Lista"), 3);
        SetProgressSilent(true);
        ProgressStep();
        ProgressClose();
        QVERIFY(ProgressOpen());
        QCOMPARE(UiOf(ProgressWindow()).ProgressBar1->value(), 0);
        SetProgressSilent(false);
    }

    void progressCancelAsksTheJobToStop()
    {
        ProgressStart(QStringLiteral("T"), 3);
        QVERIFY(!ProgressAbort());
        UiOf(ProgressWindow()).btAbort->click();
        QVERIFY(ProgressAbort());
    }

    void renders()
    {
        const QByteArray dir = qgetenv("ZZ_SHOTS");
        if (dir.isEmpty())
            QSKIP("set ZZ_SHOTS to render the windows");
        const QString base = QString::fromLocal8Bit(dir) + QLatin1Char('/');
        ShowStatus(QStringLiteral("Sparar inställningar..."));
        QVERIFY(StatusWindow()->grab().save(base + QStringLiteral("status-plain.png")));
        SetStatusCancelCaption(QStringLiteral("Avbryt"));
        ShowStatusWithCancel(QStringLiteral("Hämtar uppdateringen från servern, det här kan ta en stund "
                                            "beroende på anslutningens hastighet..."));
        QVERIFY(StatusWindow()->grab().save(base + QStringLiteral("status-cancel.png")));
        ProgressStart(QStringLiteral("Skriver ut"), 5);
        ProgressStepText(QStringLiteral("Anna Andersson"));
        ProgressStepText(QStringLiteral("Bertil Björk"));
        QVERIFY(ProgressWindow()->grab().save(base + QStringLiteral("progress.png")));
    }
};

QTEST_MAIN(TestStatusDialogs)
#include "test_statusdialogs.moc"
