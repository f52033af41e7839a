// The person status, earlier-visits and errand dialogs offscreen.
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "foundation/paths.h"
#include "foundation/records.h"
#include "foundation/ui/tests/modaldriver.h"
#include "records/personstatus.h"
#include "records/ui/earliervisitsdialog.h"
#include "records/ui/errandsdialog.h"
#include "records/ui/personstatusdialog.h"
#include "recordsscopes.h"
#include "visitfixture.h"

using namespace DbModuleTest;
using namespace VisitTest;

class TestRecordsDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordsScopes> scopes_;
    std::unique_ptr<QTemporaryDir> root_;

private slots:
    void initTestCase()
    {
        scopes_ = std::make_unique<RecordsScopes>();
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    }
    void init()
    {
        root_ = std::make_unique<QTemporaryDir>();
        SetAppFolder(root_->path());
        ForgetErrandCache();
        scopes_->prompter.clear();
    }

    void personStatus_data();
    void personStatus();
    void earlierVisitsRemoval_data() { DbHarness::addEngineRows(); }
    void earlierVisitsRemoval();
    void errands_data() { DbHarness::addEngineRows(); }
    void errands();
};

void TestRecordsDialogs::personStatus_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("shown"); // 0 Normal, 1 Spärrad
    QTest::addColumn<int>("choose"); // -1: cancel
    QTest::addColumn<QString>("result");

    const QString old = QStringLiteral("Status=3\tUserID=9\tUserName=Gammal\tDate=2020-01-01 08:00:00\t");
    QTest::newRow("blocked opens blocked, normal clears") << old << 1 << 0 << QString();
    QTest::newRow("blocked again: present user and time")
        << old << 1 << 1 << QStringLiteral("Status=3\tUserID=7\tUserName=Anna\tDate=2026-12-17 10:00:00\t");
    QTest::newRow("other status opens normal") << QStringLiteral("Status=2\t") << 0 << 1
                                               << QStringLiteral("Status=3\tUserID=7\tUserName=Anna\tDate=2026-12-17 10:00:00\t");
    QTest::newRow("cancel keeps the old block") << old << 1 << -1 << old;
}

void TestRecordsDialogs::personStatus()
{
    QFETCH(QString, record);
    QFETCH(int, shown);
    QFETCH(int, choose);
    QFETCH(QString, result);
    int seen = -1;
    ModalDriver driver(QStringLiteral("dlgPersonAlert"), [&](QDialog* d) {
        auto* p = qobject_cast<TdlgPersonAlert*>(d);
        seen = p->cbStatus->currentIndex();
        if (choose < 0) {
            p->btCancel->click();
            return;
        }
        p->cbStatus->setCurrentIndex(choose);
        p->btOK->click();
    });
    QString edited = record;
    QCOMPARE(EditPersonStatus(edited, QStringLiteral("7"), QStringLiteral("Anna")), choose >= 0);
    QCOMPARE(seen, shown);
    QCOMPARE(edited, result);
}

void TestRecordsDialogs::earlierVisitsRemoval()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    for (const char* errand : { "Möte", "leverans", "Intervju" })
        QVERIFY(insertVisit(t.db(), QStringLiteral("BesOld"),
            { { "ID", "000004" }, { "ID_PERSON", "000004" }, { "ARENDE", QString::fromUtf8(errand) }, { "STATUS", "3" },
                { "CHECKIN", "2026-01-02 08:00" } }));
    TdlgOld dialog(QStringLiteral("000004"), QStringLiteral("Eva Holm"));
    dialog.load();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tidigare besök (Eva Holm)"));
    QCOMPARE(dialog.lvOld->topLevelItemCount(), 3);
    QCOMPARE(dialog.Label1->text(), QStringLiteral("3"));
    QVERIFY(!dialog.btDelete->isEnabled());

    // Sorting ignores case; a second click reverses.
    dialog.lvOld->sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(dialog.lvOld->topLevelItem(1)->text(0), QStringLiteral("leverans"));
    dialog.lvOld->sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(dialog.lvOld->topLevelItem(0)->text(0), QStringLiteral("Möte"));
    dialog.show();
    QVERIFY(dialog.grab().save(QStringLiteral(ZZ_BINARY_DIR "/screenshots/earlier-visits.png")));

    dialog.lvOld->topLevelItem(0)->setSelected(true);
    dialog.lvOld->topLevelItem(2)->setSelected(true);
    QVERIFY(dialog.btDelete->isEnabled());
    scopes_->prompter.setNextAnswer(IDNO);
    dialog.btDeleteClick();
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM BesOld")), 3);
    QCOMPARE(scopes_->prompter.asked().size(), 1); // the question only

    scopes_->prompter.setNextAnswer(IDYES);
    dialog.btDeleteClick();
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM BesOld")), 1);
    QCOMPARE(dialog.lvOld->topLevelItemCount(), 1);
    QCOMPARE(dialog.Label1->text(), QStringLiteral("1"));
    QCOMPARE(scopes_->prompter.asked().last().text, QStringLiteral("2 tidigare besök togs bort."));

    // Removed by another desk meanwhile: the dialog does not claim it removed it.
    dialog.lvOld->topLevelItem(0)->setSelected(true);
    QVERIFY(run(t.db(), QStringLiteral("DELETE FROM BesOld")));
    scopes_->prompter.setNextAnswer(IDYES);
    dialog.btDeleteClick();
    QVERIFY(!scopes_->prompter.asked().last().text.contains(QStringLiteral("togs bort.")));
    QCOMPARE(dialog.lvOld->topLevelItemCount(), 0);

    dialog.btPrintClick();
    QCOMPARE(scopes_->prompter.asked().last().text, QStringLiteral("Det finns inget att skriva ut"));
}

void TestRecordsDialogs::errands()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    QVERIFY(run(t.db(), QStringLiteral("INSERT INTO Arende (Arende, Layout) VALUES ('Möte', 'mote.vmb'), ('Leverans', '')")));
    QDir().mkpath(ErrandLayoutFolder());
    for (const char* name : { "mote.vmb", "gast.vmb" }) {
        QFile f(ErrandLayoutFolder() + QString::fromLatin1(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    QString defaultErrand = QStringLiteral("Möte");
    ModalDriver cancel(QStringLiteral("dlgArenden"), [](QDialog* d) {
        auto* a = qobject_cast<TdlgArenden*>(d);
        delete a->lv->topLevelItem(0);
        a->setSelectedAsDefault();
        a->btCancel->click();
    });
    QCOMPARE(EditErrands(QStringLiteral("Ärende"), defaultErrand), QStringLiteral("-1"));
    QCOMPARE(defaultErrand, QStringLiteral("Möte"));
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Arende")), 2);

    ModalDriver ok(QStringLiteral("dlgArenden"), [](QDialog* d) {
        auto* a = qobject_cast<TdlgArenden*>(d);
        QCOMPARE(a->lv->headerItem()->text(0), QStringLiteral("Ärende"));
        QCOMPARE(a->lv->topLevelItem(0)->text(0), QStringLiteral("Leverans")); // alphabetical
        QVERIFY(a->lv->topLevelItem(1)->font(0).bold()); // the default errand
        ModalDriver add(QStringLiteral("dlgArenden_Edit"), [](QDialog* e) {
            auto* edit = qobject_cast<TdlgArenden_Edit*>(e);
            QCOMPARE(edit->windowTitle(), QStringLiteral("Lägg till"));
            QCOMPARE(edit->cbLayout->count(), 2);
            edit->Edit1->setText(QStringLiteral("Gäst"));
            edit->cbLayout->setCurrentText(QStringLiteral("gast.vmb"));
            QVERIFY(edit->btEditLay->isEnabled());
            edit->btOK->click();
        });
        a->lv->clearSelection();
        a->btNewClick();
        QVERIFY(add.ran());
        a->lv->setCurrentItem(a->lv->topLevelItem(0));
        a->setSelectedAsDefault();
        a->btOK->click();
    });
    QCOMPARE(EditErrands(QStringLiteral("Ärende"), defaultErrand), QString());
    QCOMPARE(defaultErrand, QStringLiteral("Gäst"));
    QStringList stored;
    for (const Errand& e : ErrandCache())
        stored << e.errand + QLatin1Char('=') + e.layout;
    QCOMPARE(stored, QStringList({ "Gäst=gast.vmb", "Leverans=", "Möte=mote.vmb" }));
    QCOMPARE(ErrandLayoutFile(QStringLiteral("gäst")), ErrandLayoutFolder() + QStringLiteral("gast.vmb"));
}

QTEST_MAIN(TestRecordsDialogs)
#include "test_recordsdialogs.moc"
