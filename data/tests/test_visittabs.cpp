// The tab model of the visit list: the stored texts and their defaults, the
// lookups by key and position, own tabs, and the tab bar's captions with
// the counts they carry through a rebuild.
#include <QTest>

#include "data/visitlists.h"
#include "data/visittabs.h"

namespace {

// The braces fill VisitTabTexts by position, so the argument order here must stay the same as its
// field order: tabs, captions, rules, colours. All four are QStrings, so a swap would still
// compile. Texts left out are passed as null strings.
VisitTabTexts texts(const QString& tabs, const QString& captions = QString(),
    const QString& rules = QString(), const QString& colours = QString())
{
    return { tabs, captions, rules, colours };
}

} // namespace

// The tab model is reached through free functions and keeps its state from one test to the next,
// so each test sets its own tabs before it checks anything. Texts use tabs between entries and
// "key=value" within the captions, rules and colours.
class TestVisitTabs : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before every data row as well as every test function, so an index left
    // behind by currentTab(), up to 9, doesn't reach the next row. It resets only the index, not
    // the tab list.
    void init() { SetCurrentVisitTabIndex(0); }

    void storedDefaults_data()
    {
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<QString>("captions");
        QTest::addColumn<QString>("shownTabs");
        QTest::addColumn<QString>("firstCaption");
        QTest::newRow("nothing stored") << ""
                                        << "" << DefaultVisitTabList() << "Dagens";
        // Separators and blanks alone count as nothing stored. Without this case such a text could
        // pass as a list of nameless tabs.
        QTest::newRow("only tabs and blanks") << "\t \t"
                                              << " \t" << DefaultVisitTabList() << "Dagens";
        QTest::newRow("own order kept") << "Arkiv\tDagens"
                                        << ""
                                        << "Arkiv\tDagens"
                                        << "Arkiv";
        QTest::newRow("own captions kept") << "Aktiva\tEgen1"
                                           << "Aktiva=Alla aktiva\tEgen1=VIP"
                                           << "Aktiva\tEgen1"
                                           << "Alla aktiva";
    }
    void storedDefaults()
    {
        QFETCH(QString, tabs);
        QFETCH(QString, captions);
        QFETCH(QString, shownTabs);
        QFETCH(QString, firstCaption);
        SetVisitTabsFromStored(texts(tabs, captions));
        QCOMPARE(VisitTabList(), shownTabs);
        // Goes by way of the key at position 0, so order and caption are checked together:
        // "Aktiva\tEgen1" gives the key Aktiva, whose stored caption is "Alla aktiva".
        QCOMPARE(VisitTabCaption(TabKeyAt(0)), firstCaption);
    }

    // The defaults are stored as nothing, so the file holds only what differs.
    void storing()
    {
        SetVisitTabsFromStored(texts(QString()));
        VisitTabTexts stored = VisitTabsForStoring();
        QVERIFY(stored.tabs.isEmpty());
        QVERIFY(stored.captions.isEmpty());
        // VIP is appended after the default captions because the check below looks for it at the
        // end of the stored text.
        SetVisitTabs(
            texts(QStringLiteral("Dagens\tEgen1"), DefaultVisitTabCaptions() + QStringLiteral("\tEgen1=VIP"),
                QStringLiteral("Egen1=Status:=:2|Enamn:=:A*"), QStringLiteral("Egen1=FF0000")));
        stored = VisitTabsForStoring();
        QCOMPARE(stored.tabs, QStringLiteral("Dagens\tEgen1"));
        QVERIFY(stored.captions.endsWith(QStringLiteral("Egen1=VIP")));
        // The key is found despite the different case, and it ends at the first "=": the rules
        // contain further "=" signs, as in "Status:=:2", and must come back whole.
        QCOMPARE(OwnTabRules(QStringLiteral("egen1")), QStringLiteral("Status:=:2|Enamn:=:A*"));
        QCOMPARE(OwnTabColour(QStringLiteral("Egen1")), QStringLiteral("FF0000"));
        // Removing every check mark leaves no tabs for the rest of the run.
        SetVisitTabs(texts(QString(), DefaultVisitTabCaptions()));
        // SetVisitTabs takes an empty list literally, while SetVisitTabsFromStored replaces it
        // with the defaults. The two are not interchangeable.
        QVERIFY(VisitTabKeys().isEmpty());
        QCOMPARE(TabKeyAt(0), QString());
        // ... and the default tabs at the next start.
        SetVisitTabsFromStored(VisitTabsForStoring());
        QCOMPARE(VisitTabList(), DefaultVisitTabList());
    }

    void lookups_data()
    {
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("has");
        QTest::newRow("found") << "Dagens\tBokade\tAktiva\tArkiv"
                               << "Arkiv" << 3 << true;
        QTest::newRow("ignoring case") << "Dagens\tBokade\tAktiva\tArkiv"
                                       << "arkiv" << 3 << true;
        // An absent key gives the position of Aktiva, here 2, rather than -1.
        QTest::newRow("absent: Aktiva") << "Dagens\tBokade\tAktiva\tArkiv"
                                        << "EjKlara" << 2 << false;
        // With no Aktiva to fall back on, the result is 0, the same as for a tab found first. Only
        // HasTab tells the two apart.
        QTest::newRow("absent, no Aktiva: first") << "Dagens\tArkiv"
                                                  << "EjKlara" << 0 << false;
        QTest::newRow("empty key") << "Bokade\tAktiva"
                                   << "" << 1 << false;
    }
    void lookups()
    {
        QFETCH(QString, tabs);
        QFETCH(QString, key);
        QFETCH(int, index);
        QFETCH(bool, has);
        SetVisitTabs(texts(tabs, DefaultVisitTabCaptions()));
        QCOMPARE(TabIndexOf(key), index);
        QCOMPARE(HasTab(key), has);
    }

    void currentTab_data()
    {
        QTest::addColumn<int>("active");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("current");
        // "Egen" without a number matches whichever own tab is current, Egen1 at 1 or Egen7 at 2,
        // whereas a full key such as "Egen7" matches only its own tab.
        QTest::newRow("Egen on an own tab") << 1 << "Egen" << true;
        QTest::newRow("Egen on the other own tab") << 2 << "EGEN" << true;
        QTest::newRow("own key itself") << 2 << "egen7" << true;
        QTest::newRow("other own key") << 1 << "Egen7" << false;
        QTest::newRow("Egen on Arkiv") << 3 << "Egen" << false;
        QTest::newRow("Arkiv") << 3 << "arkiv" << true;
        QTest::newRow("Alla is no tab here") << 0 << "Alla" << false;
        // The list has four tabs, so 9 is outside it. Were the index clamped to the last tab,
        // Arkiv at 3 would count as current and this row would fail.
        QTest::newRow("past the end") << 9 << "Arkiv" << false;
    }
    void currentTab()
    {
        QFETCH(int, active);
        QFETCH(QString, key);
        QFETCH(bool, current);
        SetVisitTabs(texts(QStringLiteral("Dagens\tEgen1\tEgen7\tArkiv"), DefaultVisitTabCaptions()));
        SetCurrentVisitTabIndex(active);
        QCOMPARE(IsCurrentTab(key), current);
        QCOMPARE(CurrentTabKey(), TabKeyAt(active));
    }

    void ownTabs()
    {
        // Egen3 has a caption but is not among the tabs, which makes it an own tab that exists
        // without being shown.
        SetVisitTabs(texts(QStringLiteral("Egen2\tDagens\tegen1"),
            QStringLiteral("Dagens=Dagens\tEgen3=Gömd\tEgen2=VIP\tegen1=Lev"),
            QStringLiteral("Egen2=ENAMN:=:Lund|STATUS:=:2")));
        QCOMPARE(OwnTabKeys(false), QStringLiteral("Egen2\tegen1"));
        // With true, the hidden Egen3 is included and the keys come in the order of the captions;
        // with false, only shown tabs are listed, in tab order.
        QCOMPARE(OwnTabKeys(true), QStringLiteral("Egen3\tEgen2\tegen1"));
        QCOMPARE(VisitTabIcon(QStringLiteral("Egen2")), kOwnTabIcon);
        // The icon follows from the key, not the position: Dagens stands at 1 but has icon 5, and
        // DagensBokade has one without being shown.
        QCOMPARE(VisitTabIcon(QStringLiteral("Dagens")), 5);
        QCOMPARE(VisitTabIcon(QStringLiteral("DagensBokade")), 0);
        QCOMPARE(VisitTabIcon(QStringLiteral("Alla")), -1);
        // A list request counts the tabs in order, each own tab with its rules.
        const QList<VisitListTab> tabs = VisitListTabs();
        QCOMPARE(tabs.size(), 3);
        QCOMPARE(tabs.at(0).key, QStringLiteral("Egen2"));
        QCOMPARE(tabs.at(0).rules, QStringLiteral("ENAMN:=:Lund|STATUS:=:2"));
        QCOMPARE(tabs.at(1).key, QStringLiteral("Dagens"));
        QVERIFY(tabs.at(1).rules.isEmpty());
        QCOMPARE(tabs.at(2).key, QStringLiteral("egen1"));
        QVERIFY(tabs.at(2).rules.isEmpty());
    }

    void captions_data()
    {
        QTest::addColumn<QString>("captions");
        // "shown" is what the tab bar displays before the rebuild, counts included; "rebuilt" is
        // what it should display afterwards.
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("rebuilt");
        const QString plain = QStringLiteral("Dagens=Dagens\tBokade=Bokade\tAktiva=Aktiva");
        // Zero is a count like any other, so "Bokade (0)" keeps it, while Aktiva had none and gets
        // none.
        QTest::newRow("counts kept") << plain << QStringList { "Dagens (12)", "Bokade (0)", "Aktiva" }
                                     << QStringList { "Dagens (12)", "Bokade (0)", "Aktiva" };
        // The count is carried over only while the caption before it is unchanged: "Dagens (12)"
        // doesn't match the new "Idag", so 12 is dropped.
        QTest::newRow("renamed tab loses its count")
            << QStringLiteral("Dagens=Idag\tBokade=Bokade\tAktiva=Aktiva")
            << QStringList { "Dagens (12)", "Bokade", "Aktiva" }
            << QStringList { "Idag", "Bokade", "Aktiva" };
        // Only digits within the parentheses make a count. Letters, a minus sign or nothing at all
        // are removed along with the parentheses.
        QTest::newRow("no number, no count")
            << plain << QStringList { "Dagens (x)", "Bokade (-1)", "Aktiva ()" }
            << QStringList { "Dagens", "Bokade", "Aktiva" };
        QTest::newRow("missing caption is the standard one") << QStringLiteral("Dagens=Dagens\tAktiva=Aktiva")
                                                             << QStringList {} << QStringList { "Dagens", "Bokade", "Aktiva" };
        QTest::newRow("blank caption is the standard one") << QStringLiteral("Dagens=Idag\tBokade= \tAktiva=Aktiva")
                                                           << QStringList {} << QStringList { "Idag", "Bokade", "Aktiva" };
    }
    void captions()
    {
        QFETCH(QString, captions);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, rebuilt);
        SetVisitTabs(texts(QStringLiteral("Dagens\tBokade\tAktiva"), captions));
        QCOMPARE(BuildVisitTabCaptions(shown), rebuilt);
        QCOMPARE(TabCaptionWithoutCount(QStringLiteral("Dagens (12)")), QStringLiteral("Dagens"));
    }

    // A tab named in "Flikar" without a caption in "Fliknamn" (the
    // earlier visits' "Alla", an own tab whose caption was lost) shows its
    // key, and its count follows it.
    void everyNamedTabShowsACaption()
    {
        SetVisitTabsFromStored(texts(QStringLiteral("Dagens\tAktiva\tAlla\tEgen3"), QString()));
        // The parentheses around the QStringList are needed because the preprocessor would
        // otherwise split the macro's arguments at the commas within the braces.
        QCOMPARE(BuildVisitTabCaptions({}), (QStringList { "Dagens", "Aktiva", "Alla", "Egen3" }));
        QCOMPARE(BuildVisitTabCaptions({ "Dagens", "Aktiva", "Alla (7)", "Egen3" }),
                 (QStringList { "Dagens", "Aktiva", "Alla (7)", "Egen3" }));
        // A stored caption takes precedence over the key, even for Alla, so the key is shown only
        // when there is no caption.
        SetVisitTabsFromStored(texts(QStringLiteral("Alla\tEgen3"), QStringLiteral("Alla=Allt\tEgen3=VIP")));
        QCOMPARE(BuildVisitTabCaptions({}), (QStringList { "Allt", "VIP" }));
    }
};

// The guiless main sets up a QCoreApplication, so the tests run without a display. The moc file
// has to be included after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestVisitTabs)
#include "test_visittabs.moc"
