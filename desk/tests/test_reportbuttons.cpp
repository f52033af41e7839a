// The report buttons' plan and captions without a window: which reports of
// the button list get a button (only those whose file is in the report
// folder, never a name that leaves it), their order, Tag and picture by the
// kind of output, and how a caption too wide for a button is shortened.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "desk/templatefields.h"

class TestReportButtons : public QObject {
    Q_OBJECT

private slots:
    // Every character is 10 wide, "." too.
    void fitButtonCaption_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("shown");
        QTest::newRow("longest beginning that fits with its dot") << "Besöksrapport" << 60 << "Besök.";
        QTest::newRow("limit between two lengths") << "Besöksrapport" << 69 << "Besök.";
        QTest::newRow("one character and the dot") << "Besöksrapport" << 20 << "B.";
        QTest::newRow("no blank before the dot") << "Fil med namn" << 45 << "Fil.";
        QTest::newRow("nothing fits") << "Besöksrapport" << 15 << "";
        QTest::newRow("empty text") << "" << 100 << "";
    }
    void fitButtonCaption()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, shown);
        QCOMPARE(FitButtonCaption(text, limit, [](const QString& t) { return int(t.size()) * 10; }), shown);
    }

    void planReportButtons()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const char* name : { "Dagens.rep", "Fil.rep", "Skrivare.rep", "Annan.txt" }) {
            QFile file(QDir(folder.path()).filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A report outside the folder that a name with a path would reach.
        QDir(folder.path()).mkdir(QStringLiteral("sub"));
        QFile outside(QDir(folder.path()).filePath(QStringLiteral("sub/Inne.rep")));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        const QString list = QStringLiteral("Saknas\tDagens\tAnnan\tFil\tsub/Inne\t\tSkrivare");
        const auto kind = [](const QString& name) { return name == u"Fil" ? 1 : name == u"Skrivare" ? 0 : 5; };
        const QList<ReportButtonEntry> plan = PlanReportButtons(list, folder.path() + u'/', kind);
        QCOMPARE(plan.size(), 3);
        const QList<QPair<QString, int>> expected = { { "Dagens", 1 }, { "Fil", 3 }, { "Skrivare", 6 } };
        const QList<int> images = { 11, 10, 9 };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(plan.at(i).name, expected.at(i).first);
            QCOMPARE(plan.at(i).position, expected.at(i).second);
            QCOMPARE(plan.at(i).image, images.at(i));
        }
        QVERIFY(PlanReportButtons(list, QString(), kind).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestReportButtons)
#include "test_reportbuttons.moc"
