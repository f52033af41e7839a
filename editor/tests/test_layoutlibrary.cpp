/*
 * Checks the library of layout files: what each tab lists, how front sides point to back sides and
 * page templates, how new and copied files are named, and which companion files are copied along.
 * The slots that touch files build a Folder of sample layouts first and open a LayoutLibrary on
 * its layouts path, so they do not see each other's files. Filling the Front tab yields entries
 * with the names taken from each header; the Back and Template tabs show the reverse, the front
 * sides that use them. CopyMissingCompanions takes such a front side entry and works on the
 * folders directly.
 */
#include "editor/layoutlibrary.h"
#include "libraryfolder.h"

#include "foundation/paths.h"

#include <QFileInfo>
#include <QTest>

using LibraryFolder::Folder;

namespace {

QStringList namesOf(const QList<LibraryEntry>& entries)
{
    QStringList names;
    for (const LibraryEntry& e : entries)
        names << e.name;
    return names;
}

// Matches the name with its exact case. The pointer leads into the list passed in, so that list
// has to outlive it and must not be changed meanwhile; a name that is not there gives null.
const LibraryEntry* find(const QList<LibraryEntry>& entries, const QString& name)
{
    for (const LibraryEntry& e : entries) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

} // namespace

class TestLayoutLibrary : public QObject {
    Q_OBJECT

private slots:
    // Every tab lists only its own kind, sorted ignoring case; other files stay out.
    void tabsListTheirKinds_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("names");
        // The extension decides the tab: .vmb, .vmc, .vmm, .vml and .vme, in the order of these
        // rows.
        QTest::newRow("Framsidor") << int(LibraryTab::Front) << QStringList { "a.vmb", "plain.vmb", "standard.vmb" };
        QTest::newRow("Baksidor") << int(LibraryTab::Back) << QStringList { "kort.vmc" };
        QTest::newRow("Blankettmallar") << int(LibraryTab::Template) << QStringList { "A4mall.vmm" };
        QTest::newRow("Listor") << int(LibraryTab::List) << QStringList { "lista.vml" };
        QTest::newRow("Etiketter") << int(LibraryTab::Label) << QStringList { "etikett.vme" };
    }

    void tabsListTheirKinds()
    {
        Folder folder;
        LayoutLibrary library(folder.layouts);
        // Filled once before the tab under test, so that entries left over from an earlier fill
        // would show up as extra names.
        library.fill(LibraryTab::Front);
        QFETCH(int, tab);
        const QList<LibraryEntry> entries = library.fill(LibraryTab(tab));
        QFETCH(QStringList, names);
        QCOMPARE(namesOf(entries), names);
        for (const LibraryEntry& e : entries) {
            QVERIFY2(QFileInfo(e.path).isFile(), qPrintable(e.path));
            QVERIFY(e.size.endsWith(QLatin1String(" kB")));
            QVERIFY(!e.date.isEmpty());
        }
    }

    // Back side and template come from the header with their extensions
    // implied; the back side and template lists show who uses them, each
    // front side once however often the lists are filled, whatever the case
    // the front sides wrote the name in.
    void headerAndUsageIndex()
    {
        Folder folder;
        LayoutLibrary library(folder.layouts);
        QList<LibraryEntry> front;
        for (int round = 0; round < 3; ++round)
            front = library.fill(LibraryTab::Front);
        const LibraryEntry* standard = find(front, QStringLiteral("standard.vmb"));
        QVERIFY(standard);
        QCOMPARE(standard->back, QStringLiteral("kort.vmc"));
        QCOMPARE(standard->sheet, QStringLiteral("A4mall.vmm"));
        // The entry keeps the name as the front side wrote it, though the file is kort.vmc. The
        // usage list below still counts a.vmb for that file, so the two are matched ignoring case.
        QCOMPARE(find(front, QStringLiteral("a.vmb"))->back, QStringLiteral("Kort.VMC"));
        QCOMPARE(find(front, QStringLiteral("plain.vmb"))->back, QString());

        const QList<LibraryEntry> backs = library.fill(LibraryTab::Back);
        QCOMPARE(backs.size(), 1);
        QCOMPARE(backs.first().usedIn, QStringLiteral("a.vmb,standard.vmb"));
        QCOMPARE(library.fill(LibraryTab::Template).first().usedIn, QStringLiteral("standard.vmb"));
        // Another round of Front after Back was already shown: the usage must stay at two names
        // and not grow to four.
        library.fill(LibraryTab::Front);
        QCOMPARE(library.fill(LibraryTab::Back).first().usedIn, QStringLiteral("a.vmb,standard.vmb"));
    }

    // A header that cannot be read leaves both columns empty and the rest listed.
    void unreadableHeader()
    {
        Folder folder;
        QFile empty(folder.layouts + QStringLiteral("tom.vmb"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        // The file is left with no bytes at all, so there is no header line to read.
        empty.close();
        LayoutLibrary library(folder.layouts);
        const QList<LibraryEntry> front = library.fill(LibraryTab::Front);
        // The three sample front sides plus this one.
        QCOMPARE(front.size(), 4);
        QCOMPARE(find(front, QStringLiteral("tom.vmb"))->back, QString());
        QCOMPARE(find(front, QStringLiteral("tom.vmb"))->sheet, QString());
    }

    void names_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("expected");
        QTest::newRow("copy without extension") << "copy" << "ny" << "standard.vmb" << "ny.vmb";
        // An extension other than the source's gives way to it; the same one in another case stays
        // as typed.
        QTest::newRow("copy other extension") << "copy" << "ny.vmc" << "standard.vmb" << "ny.vmb";
        QTest::newRow("copy same extension other case") << "copy" << "ny.VMB" << "standard.vmb" << "ny.VMB";
        // Whatever follows the dot counts as an extension, so .v2 is replaced and not kept as part
        // of the name.
        QTest::newRow("copy dotted name") << "copy" << "ny.v2" << "kort.vmc" << "ny.vmc";
        QTest::newRow("new with template") << "new" << "x" << "/p/Sys/LayoutMallar/mall.vmb" << "x.vmb";
        QTest::newRow("new template wins") << "new" << "x.vml" << "/p/Sys/LayoutMallar/mall.vmb" << "x.vmb";
        QTest::newRow("new empty list") << "new-list" << "x" << "" << "x.vml";
        // With no template a typed extension stays, even one of another tab, and the tab's own is
        // added only when none was typed.
        QTest::newRow("new empty keeps typed") << "new-list" << "x.vme" << "" << "x.vme";
        // The proposal has no extension; NameWithExtensionOf adds the source's to such a name.
        QTest::newRow("copy proposal") << "proposal" << "" << "standard.vmb" << "standard_Kopia";
    }

    void names()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, reference);
        QString name;
        if (kind == QLatin1String("copy"))
            name = NameWithExtensionOf(typed, reference);
        else if (kind == QLatin1String("new"))
            name = NewLayoutName(typed, reference, LibraryTab::Front);
        else if (kind == QLatin1String("new-list"))
            name = NewLayoutName(typed, reference, LibraryTab::List);
        else
            name = CopyProposal(reference);
        QTEST(name, "expected");
    }

    // A front side made from a template gets the template's back side and
    // page template from the templates folder, unless the layout folder has
    // them already: those stay as they are.
    void companionsCopiedWithoutOverwriting()
    {
        Folder folder;
        const QByteArray ownBack = "typcsz\twid85,6\thei54\r\n";
        // The name differs in case from the back side the template asks for, so the search for an
        // existing companion has to ignore case.
        QFile existing(folder.layouts + QStringLiteral("MALLBAK.vmc"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write(ownBack);
        // Closing flushes the bytes, which are compared further down.
        existing.close();
        QVERIFY(QFile::copy(folder.templates + QStringLiteral("mall.vmb"), folder.layouts + QStringLiteral("ny.vmb")));

        LayoutLibrary library(folder.layouts);
        const QList<LibraryEntry> front = library.fill(LibraryTab::Front);
        const LibraryEntry* made = find(front, QStringLiteral("ny.vmb"));
        QVERIFY(made);
        // The result names the files that were copied. The back side is missing from it because
        // its own version was found.
        QCOMPARE(CopyMissingCompanions(*made, folder.layouts, folder.templates), QStringList { "mallsida.vmm" });
        QCOMPARE(folder.bytesOf(folder.layouts + QStringLiteral("mallsida.vmm")),
            folder.bytesOf(folder.templates + QStringLiteral("mallsida.vmm")));
        QCOMPARE(folder.bytesOf(folder.layouts + QStringLiteral("MALLBAK.vmc")), ownBack);
        // Where file names differ by case, a missed match would leave a second back side beside
        // the first.
        QVERIFY(!QFileInfo::exists(folder.layouts + QStringLiteral("mallbak.vmc")));
        // Done again, nothing is left to copy.
        QCOMPARE(CopyMissingCompanions(*made, folder.layouts, folder.templates), QStringList());
    }

    // A header naming companions outside the layout folder copies nothing there.
    void companionsStayInTheFolder()
    {
        Folder folder;
        LibraryEntry hostile;
        hostile.name = QStringLiteral("x.vmb");
        // The template folder does hold a mallsida.vmm, so a path cut down to its file name would
        // find something to copy. The empty result shows that such names are skipped altogether.
        hostile.sheet = QStringLiteral("..\\..\\mallsida.vmm");
        hostile.back = QStringLiteral("/tmp/mallbak.vmc");
        QCOMPARE(CopyMissingCompanions(hostile, folder.layouts, folder.templates), QStringList());
        QVERIFY(!QFileInfo::exists(folder.program + QStringLiteral("mallsida.vmm")));
    }

    void designerDataFields()
    {
        // Each pair is turned round and put on a line of its own; the closing tab adds no empty
        // line.
        QCOMPARE(DesignerDataFields(QStringLiteral("Fnamn=Förnamn\tForetag=Företag\t")),
            QStringLiteral("Förnamn=Fnamn\r\nFöretag=Foretag\r\n"));
        QCOMPARE(DesignerDataFields(QString()), QString());
    }
};

QTEST_GUILESS_MAIN(TestLayoutLibrary)
#include "test_layoutlibrary.moc"
