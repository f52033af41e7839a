// The account list of the SSH controllers: the columns of each kind, the
// delete of the selected rows last first with a failed delete's row kept,
// and the delete commands' enabled state.
#include "access/ui/wifisshusersdialog.h"
#include "access/wifi.h"

#include "foundation/records.h"

#include "foundation/tests/shots.h"
#include "foundation/ui/tests/dialogtesting.h"
#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

ZZ_DIALOG_TESTING(WifiSshUsersDialog)

namespace {

// Builds a record of records: the account name is the key, and its fields, themselves a record,
// are the value. The four accounts range from fully filled to the user type alone, so the dialog
// also meets missing fields.
QString accounts()
{
    QString list;
    const auto add = [&](const char* name, const char* fields) {
        list = SetRecordValue(QString::fromLatin1(name), QString::fromUtf8(fields), list);
    };
    // The underscore in Asa_Berg comes back as a space in the expected first row, "Asa Berg".
    add("guest1", "WLanID=0;UserType=guest;Lifetime=0 days 4 hrs 0 mins 0 secs;Created=2026-12-17 09:30:00;"
                  "ValidTo=2026-12-17 13:30:00;Description=Asa_Berg;Status=Active;");
    add("guest2", "UserType=guest;Lifetime=12/18/2026 23:59;ValidTo=2026-12-18 23:59;Status=Active;");
    add("guest3", "UserType=guest;Description=vmVisitor;");
    add("guest4", "UserType=guest;");
    return list;
}

// Reads column 0 from the top down, so a comparison covers both which rows remain and their order.
QStringList names(QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}

} // namespace

class TestWifiSshDialog : public QObject {
    Q_OBJECT

private slots:
    void columns_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("firstRow");
        // Column 5 depends on the kind: the description for the wireless LAN controller, the
        // status for Aruba, both taken from guest1.
        QTest::newRow("wireless LAN controller") << int(WifiCisco) << "Cisco - konton" << "Beskrivning"
                                                 << QStringList { "guest1", "0", "guest", "2026-12-17 09:30:00", "2026-12-17 13:30:00", "Asa Berg" };
        QTest::newRow("Aruba") << int(WifiAruba) << "WiFi - konton" << "Status"
                               << QStringList { "guest1", "0", "guest", "2026-12-17 09:30:00", "2026-12-17 13:30:00", "Active" };
    }
    void columns()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, last);
        QFETCH(QStringList, firstRow);
        // Nothing is deleted in this test, so the callback is left empty.
        WifiSshUsersDialog dialog(kind, accounts(), {});
        QCOMPARE(dialog.windowTitle(), title);
        QTreeWidget* list = UiOf(dialog).ListView1;
        QCOMPARE(list->objectName(), QStringLiteral("ListView1"));
        QCOMPARE(list->headerItem()->text(5), last);
        QCOMPARE(names(list), (QStringList { "guest1", "guest2", "guest3", "guest4" }));
        QStringList row;
        for (int c = 0; c < 6; ++c)
            row << list->topLevelItem(0)->text(c);
        QCOMPARE(row, firstRow);
        // The two columns hidden for Aruba are still filled, which is why both expected rows share
        // their first five values.
        const bool aruba = kind == WifiAruba;
        QCOMPARE(list->isColumnHidden(1), aruba);
        QCOMPARE(list->isColumnHidden(3), aruba);
        QCOMPARE(list->columnWidth(0), aruba ? 170 : 110);
        QCOMPARE(list->columnWidth(4) >= (aruba ? 230 : 115), true);
        // Each visible cell's text must be narrower than its column, or it would be cut off; a
        // hidden column has width 0 and is skipped.
        for (int c = 0; c < 6; ++c)
            for (int i = 0; i < list->topLevelItemCount() && !list->isColumnHidden(c); ++i)
                QVERIFY2(list->fontMetrics().horizontalAdvance(list->topLevelItem(i)->text(c)) < list->columnWidth(c),
                    qPrintable(list->topLevelItem(i)->text(c)));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(SaveShot(dialog.grab(), QStringLiteral("wifisshusers-%1.png").arg(aruba ? "aruba" : "wlc")));
    }

    void deleteSelected()
    {
        QStringList asked;
        // The callback stands in for the controller: it notes the names in call order and refuses
        // guest3, so one run covers both outcomes.
        WifiSshUsersDialog dialog(WifiAruba, accounts(), [&](const QString& name) {
            asked << name;
            return name != QLatin1String("guest3");
        });
        auto& ui = UiOf(dialog);
        QTreeWidget* list = ui.ListView1;
        QAction* item = ui.miDelete;
        QCOMPARE(item->objectName(), QStringLiteral("miDelete"));
        QPushButton* deleteButton = ui.btDelete;
        QCOMPARE(deleteButton->objectName(), QStringLiteral("btDelete"));
        QVERIFY(!deleteButton->isEnabled());
        QVERIFY(!item->isEnabled());
        // Rows 0, 2 and 3 are guest1, guest3 and guest4; guest2 stays unselected between them to
        // show that such a row is spared.
        for (int i : { 0, 2, 3 })
            list->topLevelItem(i)->setSelected(true);
        QVERIFY(deleteButton->isEnabled());
        QVERIFY(item->isEnabled());
        QTest::mouseClick(deleteButton, Qt::LeftButton);
        // The rows are visited from the bottom, and the refusal of guest3 does not stop guest1
        // from being tried.
        QCOMPARE(asked, (QStringList { "guest4", "guest3", "guest1" }));
        // guest2 was not selected and guest3 was refused, so these two remain and guest3 has moved
        // up to row 1.
        QCOMPARE(names(list), (QStringList { "guest2", "guest3" }));
        // The row whose delete failed stays selected, so it can be tried again.
        QVERIFY(list->topLevelItem(1)->isSelected());
        QVERIFY(deleteButton->isEnabled());
        list->clearSelection();
        QVERIFY(!deleteButton->isEnabled());
    }
};

QTEST_MAIN(TestWifiSshDialog)
#include "test_wifisshdialog.moc"
