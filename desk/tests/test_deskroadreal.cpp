// The road of one visit on the real rooms beside the desk: the window's own
// start-up installs them (no fake road), the badge of a check-in goes through
// the card printing to a PDF named by the printer button, and the check-in
// and check-out write their log rows and event-export lines.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include "data/connections.h"
#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/visitlists.h"
#include "dataroot.h"
#include "roadwindow.h"
#include "desk/desksettings.h"
#include "desk/roadservices.h"
#include "desk/ui/form1.h"
#include "desk/ui/roadwiring.h"
#include "desk/ui/visitlistarea.h"
#include "desk/ui/visitroad.h"
#include "foundation/codec.h"
#include "reports/eventexport.h"

using namespace DeskTest;

namespace {

int logRows(int event, const QString& idVisit)
{
    return DataRoot::count(
        QStringLiteral("[Log]"), QStringLiteral("[Event] = %1 and [ID_Visit] = %2").arg(event).arg(idVisit));
}

// A card of one line: the visitor's first and last name.
QByteArray nameCard()
{
    const QString font = QStringLiteral("fnmDejaVu Sans\t");
    const QStringList lines {
        QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\tori2"),
        QStringLiteral("typdtx\tlft5,00\ttop16,00\twid40,00\thei8,00\t") + font
            + QStringLiteral("fsp14\tfst1\tcol0\tdatFörnamn[DB]"),
        QStringLiteral("typdtx\tlft45,00\ttop16,00\twid40,00\thei8,00\t") + font
            + QStringLiteral("fsp14\tfst1\tcol0\tdatEfternamn[DB]"),
    };
    const QByteArray text = Cp1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    return QByteArray::number(text.size()) + char(0xFE) + text;
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-") });
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestDeskRoadReal : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        root_ = std::make_unique<DataRoot>();
        prompter_ = std::make_unique<ScriptedPrompter>();
        scope_ = std::make_unique<Prompt::Scope>(prompter_.get());
        RoadHooks::install(nullptr);
        form_ = openRoadWindow(*root_);
        QVERIFY(form_);
        QVERIFY(dynamic_cast<RealRoadServices*>(&RoadHooks::services()));
    }
    void cleanup()
    {
        form_->close();
        form_.reset();
        // The window took its road back out.
        QVERIFY(!dynamic_cast<RealRoadServices*>(&RoadHooks::services()));
        scope_.reset();
        prompter_.reset();
        root_.reset();
    }

    // Check-in with the badge printed to a PDF and the export line, then
    // check-out: the log rows of that visit and no failed printing or export.
    void checkInPrintsTheBadgeAndCheckOut()
    {
        QDir().mkpath(root_->path(QStringLiteral("sys")));
        QFile layout(root_->path(QStringLiteral("sys/besok.eex")));
        QVERIFY(layout.open(QIODevice::WriteOnly));
        layout.write("Version=1.0\tFileDir=\\ut\\\tFileName=besok.txt\t\r\nNamn={ENAMN} {Status}\r\n");
        layout.close();
        QVERIFY(LoadEventExportLayouts());

        DeskSettingsValues& s = DeskSettings();
        s.layoutFolder = root_->path(QStringLiteral("layout"));
        QDir().mkpath(s.layoutFolder);
        QFile card(QDir(s.layoutFolder).filePath(QStringLiteral("standard.vmb")));
        QVERIFY(card.open(QIODevice::WriteOnly));
        card.write(nameCard());
        card.close();
        const QString pdf = root_->path(QStringLiteral("kort.pdf"));
        s.printerNames = QStringLiteral("Kort");
        s.printerPrinters = pdf;
        s.checkInPrinterButton = 0;

        Dataset* visits = form_->listArea()->visits();
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000003"), *visits));
        const QString idVisit = visits->text(QStringLiteral("ID_Visit"));
        const QString first = visits->text(QStringLiteral("FNAMN"));
        const QString last = visits->text(QStringLiteral("ENAMN"));
        QVERIFY(!last.isEmpty());

        QVERIFY(form_->road()->CheckInCurrent());
        QCOMPARE(logRows(21, idVisit), 1);
        QVERIFY2(QFile::exists(pdf), qPrintable(form_->road()->takeFollowUps().join(u'\n')));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(first) && text.contains(last), qPrintable(text));

        QVERIFY(LocateValue(QStringLiteral("ID_Visit"), idVisit, *form_->listArea()->visits()));
        QVERIFY(form_->road()->CheckOutCurrent());
        QCOMPARE(logRows(22, idVisit), 1);
        const QStringList followUps = form_->road()->takeFollowUps();
        for (const QString& failed : followUps.filter(QStringLiteral("failed")))
            QVERIFY2(!failed.startsWith(QLatin1String("print")) && !failed.startsWith(QLatin1String("export")),
                qPrintable(failed));

        QFile out(root_->path(QStringLiteral("ut/besok.txt")));
        QVERIFY2(out.open(QIODevice::ReadOnly), qPrintable(out.fileName()));
        const QList<QByteArray> lines = out.readAll().split('\n');
        QCOMPARE(lines.size(), 3); // check-in, check-out, the final line end

        // ZZ_SHOTS: a folder for the badge and a picture of the window, to look at.
        if (const QString shots = qEnvironmentVariable("ZZ_SHOTS"); !shots.isEmpty()) {
            QFile::copy(pdf, QDir(shots).filePath(QStringLiteral("badge.pdf")));
            form_->resize(1600, 1000);
            form_->show();
            QTest::qWait(200);
            form_->grab().save(QDir(shots).filePath(QStringLiteral("main-after-real-road.png")));
        }
    }

    // A check-out the database refuses (the row was deleted by another
    // connection) writes no log row, prints nothing and sends nothing.
    void refusedCheckOutSendsNothing()
    {
        Dataset* visits = form_->listArea()->visits();
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000001"), *visits));
        const QString idVisit = visits->text(QStringLiteral("ID_Visit"));
        QSqlDatabase other = QSqlDatabase::cloneDatabase(frmDbLite()->ADOConnection1(), QStringLiteral("other"));
        {
            QString why;
            QVERIFY2(OpenDatabase(other, &why), qPrintable(why));
            QSqlQuery remove(other);
            QVERIFY2(remove.exec(QStringLiteral("delete from Besokare where ID = '000001'")), qPrintable(remove.lastError().text()));
            other.close();
        }
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        prompter_->setNextAnswer(IDOK);
        QVERIFY(!form_->road()->CheckOutCurrent());
        QCOMPARE(logRows(22, idVisit), 0);
        QVERIFY(form_->road()->takeFollowUps().isEmpty());
        QVERIFY(!QFile::exists(root_->path(QStringLiteral("ut/besok.txt"))));
    }

private:
    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    std::unique_ptr<TForm1> form_;
};

QTEST_MAIN(TestDeskRoadReal)
#include "test_deskroadreal.moc"
