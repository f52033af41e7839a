// The "Ersätt värde" dialog as the event-export rule editor uses it.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <functional>

#include "records/ui/valuereplacedialog.h"

namespace {

struct RuleHooks {
    std::function<bool(QString&, QString&, QString&, bool, const QString&, bool&, bool&, bool&)> editValueReplacement;
};

const QString fields = QStringLiteral("fnamn=Förnamn\tenamn=Efternamn\t");

} // namespace

class TestValueReplace : public QObject {
    Q_OBJECT

private slots:
    void okEnabled_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("equal") << "Berg" << "Berg" << false;
        QTest::newRow("both empty") << "" << "" << false;
        QTest::newRow("case differs") << "berg" << "Berg" << true;
        QTest::newRow("to empty") << "Berg" << "" << true;
        QTest::newRow("all values") << "%" << "x" << true;
    }
    void okEnabled()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        TdlgChangeValue dialog(fields, true);
        dialog.setState(QStringLiteral("ENAMN"), from, to, false, true, false);
        QCOMPARE(dialog.cbFields->currentText(), QStringLiteral("Efternamn"));
        QTEST(dialog.btnOk->isEnabled(), "enabled");
    }

    void partialOnlyWithoutWholeValue()
    {
        TdlgChangeValue dialog(fields, true);
        dialog.setState(QString(), "a", "b", false, true, true);
        QVERIFY(!dialog.cbPartial->isEnabled());
        dialog.cbWhole->setChecked(false);
        QVERIFY(dialog.cbPartial->isEnabled());
        QVERIFY(TdlgChangeValue(fields, false).cbPartial->isHidden());
    }

    void captionsBackToNames()
    {
        TdlgChangeValue dialog(fields, true);
        dialog.setState(QStringLiteral("fnamn"), "%", QStringLiteral("{Förnamn} {Efternamn:3}"), false, true, false);
        QCOMPARE(dialog.column(), QStringLiteral("fnamn"));
        QCOMPARE(dialog.toText(), QStringLiteral("{fnamn} {enamn:3}"));
        TdlgChangeValue plain(QStringLiteral("fnamn\tenamn\t"), true);
        plain.setState(QString(), "%", QStringLiteral("{Förnamn}"), false, true, false);
        QCOMPARE(plain.toText(), QStringLiteral("{Förnamn}"));
    }

    void installs()
    {
        RuleHooks hooks;
        InstallValueReplacementEditor(hooks);
        QVERIFY(bool(hooks.editValueReplacement));
    }
};

QTEST_MAIN(TestValueReplace)
#include "test_valuereplace.moc"
