/*
 * Runs the layout library dialog and its template picker against a library folder built afresh
 * before every test function and data row. The dialog reaches the designer, the picker and the
 * input box through callbacks, which FakeDesk answers from its fields while recording what it was
 * asked; message boxes go to the scripted prompter. A test sets the answers, opens the dialog on a
 * layout, runs a command and then compares list columns, selection, recorded calls and files on
 * disk. Answers have to be in place before the command runs, since the callbacks are read while it
 * executes.
 */
#include "editor/ui/layoutlibrarydialog.h"
#include "editor/ui/templatepicker.h"
#include "libraryfolder.h"

#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/tests/shots.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgManageLayouts)

ZZ_DIALOG_TESTING(TdlgSelectMall)

using LibraryFolder::Folder;

namespace {

// The designer, the template picker and the input box as the tests answer them.
struct FakeDesk {
    // The arguments of one designer call, in the order editLayout receives them, so that the
    // aggregate built in append fills them by position.
    struct Call {
        QString open, target, extra, fields;
    };
    QList<Call> designs;
    // False makes the designer return before it touches a file, as when the user leaves it without
    // saving.
    bool designerSaves = true;
    // Either a bare name, for an empty layout, or name, tab and full template path. An empty text
    // counts as a cancelled picker.
    QString templateAnswer;
    QStringList templateMasks;
    QString nameAnswer; // null: cancelled
    QString askedCaption, askedPrompt, proposed;

    // The callbacks capture this, so the desk has to stay at its address for as long as a dialog
    // holding the services is alive.
    LayoutLibraryServices services(const QString& templatesFolder)
    {
        LayoutLibraryServices s;
        s.editLayout = [this](const QString& open, const QString& target, const QString& extra, const QString& fields) {
            // Recorded before the save decision, so a refused save still shows which paths the
            // dialog asked for.
            designs.append({ open, target, extra, fields });
            if (!designerSaves)
                return false;
            // The designer writes the layout it opened (or a new one) to the target.
            QFile::remove(target + QStringLiteral(".tmp"));
            // QFile::copy does not overwrite: if the target already exists the copy fails and the
            // designer reports that nothing was saved.
            if (!open.isEmpty() && open != target)
                return QFile::copy(open, target);
            // Nothing to open means a new layout: a single page header of 210 by 297 is enough for
            // the lists to pick the file up.
            if (open.isEmpty())
                return LibraryFolder::writeLayout(target, QStringLiteral("typcsz\twid210\thei297\r\n"));
            // Source and target are the same file, an edit in place. The file stays as it is and
            // the call just reports a save.
            return true;
        };
        s.selectTemplate = [this](const QString& mask, const QString&) {
            templateMasks << mask;
            return templateAnswer;
        };
        s.askName = [this](const QString& caption, const QString& prompt, QString& value) {
            askedCaption = caption;
            askedPrompt = prompt;
            proposed = value;
            // Null and empty differ here: null leaves value untouched and returns false, while an
            // empty non-null answer is passed on as a name confirmed blank.
            if (nameAnswer.isNull())
                return false;
            value = nameAnswer;
            return true;
        };
        s.templatesFolder = templatesFolder;
        return s;
    }
};

// Reads the top-level rows in the order they are shown, so comparing the result checks the sorting
// as well as the texts.
QStringList column(QTreeWidget* list, int col)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(col);
    return texts;
}

} // namespace

class TestLayoutLibraryDialog : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter;
    // Holds a pointer to the prompter. Being declared after it, the scope is destroyed first.
    std::unique_ptr<Prompt::Scope> scope;
    std::unique_ptr<Folder> folder;
    FakeDesk desk;
    // Declared last so that it is destroyed before the desk and the folder it works with.
    std::unique_ptr<TdlgManageLayouts> dialog;

    // Builds a new dialog on the current folder and fills its lists with the given layout
    // selected. A later call replaces the dialog but keeps what the desk has recorded.
    void open(const QString& select = QStringLiteral("standard.vmb"))
    {
        // The field list is passed through unchanged to the designer's fields argument, which
        // edit() checks. Folder paths end with a separator, as the tests append file names
        // directly.
        dialog = std::make_unique<TdlgManageLayouts>(
            folder->layouts, QStringLiteral("Förnamn=Fnamn\r\n"), desk.services(folder->templates));
        dialog->fillAll(select);
    }

private slots:
    void initTestCase() { scope = std::make_unique<Prompt::Scope>(&prompter); }

    // Qt Test calls this before each test function and before each data row, so a rename or delete
    // in one row cannot affect the next.
    void init()
    {
        prompter.clear();
        folder = std::make_unique<Folder>();
        SetAppFolder(folder->program);
        // Assigned in place rather than reallocated, which resets answers and recordings together.
        desk = FakeDesk();
    }

    // Runs after failed tests too. The dialog has to go before init replaces the folder and resets
    // the desk.
    void cleanup() { dialog.reset(); }

    // The five tabs with their columns, the errand's layout selected on the
    // front tab, the status bar on the selection and the commands' states.
    void opening()
    {
        // The name is given in capitals while the file is standard.vmb: the selection ignores case
        // and reports the name as it is on disk.
        open(QStringLiteral("STANDARD.VMB"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Layouter"));
        QCOMPARE(UiOf(dialog).PageControl1->count(), 5);
        QStringList captions;
        for (int i = 0; i < 5; ++i)
            captions << UiOf(dialog).PageControl1->tabText(i);
        QCOMPARE(captions, QStringList({ "Framsidor", "Baksidor", "Blankettmallar", "Listor", "Etiketter" }));
        QCOMPARE(dialog->activeTab(), LibraryTab::Front);
        QTreeWidget* front = dialog->list(LibraryTab::Front);
        QCOMPARE(column(front, 0), QStringList({ "a.vmb", "plain.vmb", "standard.vmb" }));
        // Back sides appear in each front side's own spelling, so Kort.VMC and kort.vmc stand here
        // for one and the same file. plain.vmb has none.
        QCOMPARE(column(front, 1), QStringList({ "Kort.VMC", "", "kort.vmc" }));
        QCOMPARE(column(front, 2), QStringList({ "", "", "A4mall.vmm" }));
        // The reverse index: one back side with its users joined by a comma. a.vmb is among them
        // although it spells the name Kort.VMC, so the match ignores case.
        QCOMPARE(column(dialog->list(LibraryTab::Back), 1), QStringList { "a.vmb,standard.vmb" });
        QCOMPARE(column(dialog->list(LibraryTab::Template), 1), QStringList { "standard.vmb" });
        QCOMPARE(dialog->selectedEntry()->name, QStringLiteral("standard.vmb"));
        QVERIFY(UiOf(dialog).StatusSize->text().startsWith(QStringLiteral("Storlek: ")));
        QVERIFY(UiOf(dialog).StatusSize->text().endsWith(QStringLiteral(" kB")));
        QVERIFY(UiOf(dialog).StatusDate->text().startsWith(QStringLiteral("Datum: ")));
        QVERIFY(UiOf(dialog).tbEdit->isEnabled() && UiOf(dialog).tbCopy->isEnabled()
            && UiOf(dialog).tbDelete->isEnabled());
        QVERIFY(UiOf(dialog).miEditBack->isEnabled() && UiOf(dialog).miEditMould->isEnabled());

        // New needs no selection and stays enabled, while the commands that act on a layout are
        // off because nothing is selected on this tab.
        dialog->setActiveTab(LibraryTab::List);
        QVERIFY(UiOf(dialog).tbNew->isEnabled());
        QVERIFY(!UiOf(dialog).tbEdit->isEnabled() && !UiOf(dialog).tbCopy->isEnabled()
            && !UiOf(dialog).tbDelete->isEnabled());
        QVERIFY(!UiOf(dialog).miEditBack->isEnabled());
        dialog->setActiveTab(LibraryTab::Front);
        dialog->selectByName(LibraryTab::Front, QStringLiteral("a.vmb"));
        // a.vmb has a back side but no template, so the two companion commands must follow the
        // selected entry separately.
        QVERIFY(UiOf(dialog).miEditBack->isEnabled());
        QVERIFY(!UiOf(dialog).miEditMould->isEnabled());

        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->selectByName(LibraryTab::Front, QStringLiteral("standard.vmb"));
        QVERIFY(SaveShot(dialog->grab(), QStringLiteral("layout-library.png")));
        dialog->setActiveTab(LibraryTab::Back);
        QVERIFY(SaveShot(dialog->grab(), QStringLiteral("layout-library-backs.png")));
    }

    // The usage index after any number of refreshes still names each front side once.
    void usageOnceAfterRefreshes()
    {
        open();
        // Each saved edit refreshes the lists. An index that was added to instead of rebuilt would
        // by now read a.vmb,standard.vmb,a.vmb and so on.
        for (int i = 0; i < 3; ++i) {
            desk.designerSaves = true;
            dialog->editLayout();
        }
        dialog->fillAll(QString());
        QCOMPARE(column(dialog->list(LibraryTab::Back), 1), QStringList { "a.vmb,standard.vmb" });
        QVERIFY(dialog->changed());
    }

    // An edit opens and saves the same path. When the designer declines, the call is still
    // recorded but the library must not count as changed.
    void edit()
    {
        open();
        desk.designerSaves = false;
        dialog->editLayout();
        QCOMPARE(desk.designs.size(), 1);
        QCOMPARE(desk.designs[0].open, folder->layouts + QStringLiteral("standard.vmb"));
        QCOMPARE(desk.designs[0].target, desk.designs[0].open);
        QCOMPARE(desk.designs[0].extra, QString());
        QCOMPARE(desk.designs[0].fields, QStringLiteral("Förnamn=Fnamn\r\n"));
        QVERIFY(!dialog->changed());
    }

    // The proposal is the source's name without extension plus _Kopia. The typed "ny" takes the
    // source's extension, so the designer opens standard.vmb with ny.vmb as its target, and the
    // new entry ends up selected.
    void copyProposesKopia()
    {
        open();
        desk.nameAnswer = QStringLiteral("ny");
        dialog->copyLayout();
        QCOMPARE(desk.askedCaption, QStringLiteral("Kopiera layout (standard.vmb)"));
        QCOMPARE(desk.askedPrompt, QStringLiteral("Namn"));
        QCOMPARE(desk.proposed, QStringLiteral("standard_Kopia"));
        QCOMPARE(desk.designs.size(), 1);
        QCOMPARE(desk.designs[0].open, folder->layouts + QStringLiteral("standard.vmb"));
        QCOMPARE(desk.designs[0].target, folder->layouts + QStringLiteral("ny.vmb"));
        QVERIFY(QFileInfo::exists(folder->layouts + QStringLiteral("ny.vmb")));
        QCOMPARE(dialog->selectedEntry()->name, QStringLiteral("ny.vmb"));
        QVERIFY(dialog->changed());
    }

    // Copy and New never write over a layout, nor anywhere but the layout folder.
    void copyRefusals_data()
    {
        // An empty message means the command must end silently; otherwise it is the exact text of
        // the one question asked.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        // The name is completed before the check: "a" becomes a.vmb, which exists.
        QTest::newRow("existing") << "a" << "Det finns redan en layout med namnet a.vmb. Ange ett annat namn";
        // The clash is found regardless of case, and the message quotes the name as typed.
        QTest::newRow("existing other case") << "A.VMB" << "Det finns redan en layout med namnet A.VMB. Ange ett annat namn";
        // Backslash and slash are both refused, whether they lead up out of the folder or down
        // into a subfolder.
        QTest::newRow("up a folder") << "..\\ut"
                                     << "..\\ut kan inte användas som namn på en layout. Ange ett namn utan katalog.";
        QTest::newRow("folder") << "sub/ny" << "sub/ny kan inte användas som namn på en layout. Ange ett namn utan katalog.";
        // A null answer is a cancelled box, the next row an empty name that was confirmed. Both
        // end without a message.
        QTest::newRow("cancelled") << QString() << QString();
        QTest::newRow("empty") << "" << QString();
    }

    void copyRefusals()
    {
        open();
        QFETCH(QString, answer);
        desk.nameAnswer = answer;
        // Taken before the command, so that a write over the existing layout would show as a
        // difference afterwards.
        const QByteArray before = folder->bytesOf(folder->layouts + QStringLiteral("a.vmb"));
        dialog->copyLayout();
        // The name is refused before the designer is opened, not after the user has drawn
        // something.
        QVERIFY(desk.designs.isEmpty());
        QFETCH(QString, message);
        if (message.isEmpty()) {
            QVERIFY(prompter.asked().isEmpty());
        } else {
            QCOMPARE(prompter.asked().size(), 1);
            QCOMPARE(prompter.asked().first().text, message);
        }
        QCOMPARE(folder->bytesOf(folder->layouts + QStringLiteral("a.vmb")), before);
        QVERIFY(!dialog->changed());
    }

    // A back side still used by front sides can be deleted once the question is answered with yes;
    // a no leaves the file alone.
    void deleteUsedBackSide()
    {
        open();
        dialog->setActiveTab(LibraryTab::Back);
        dialog->selectByName(LibraryTab::Back, QStringLiteral("kort.vmc"));
        prompter.setNextAnswer(IDNO);
        dialog->deleteLayout();
        QVERIFY(QFileInfo::exists(folder->layouts + QStringLiteral("kort.vmc")));
        prompter.setNextAnswer(IDYES);
        dialog->deleteLayout();
        // The declined attempt asked as well, so the second question is the last one.
        QCOMPARE(prompter.asked().last().text, QStringLiteral("Är du säker på att du vill ta bort denna layout?"));
        QVERIFY(!QFileInfo::exists(folder->layouts + QStringLiteral("kort.vmc")));
        // kort.vmc was the only back side, so the tab is now empty and, with nothing selected,
        // Delete is disabled below.
        QCOMPARE(dialog->list(LibraryTab::Back)->topLevelItemCount(), 0);
        // The front sides that used it keep their files and headers.
        QVERIFY(QFileInfo::exists(folder->layouts + QStringLiteral("standard.vmb")));
        QVERIFY(!UiOf(dialog).tbDelete->isEnabled());
    }

    // Deleting the first of three rows moves the selection to the entry that takes its place
    // instead of clearing it, so a following command has a layout to act on.
    void deleteSelectsTheNext()
    {
        open(QStringLiteral("a.vmb"));
        prompter.setNextAnswer(IDYES);
        dialog->deleteLayout();
        QCOMPARE(column(dialog->list(LibraryTab::Front), 0), QStringList({ "plain.vmb", "standard.vmb" }));
        QCOMPARE(dialog->selectedEntry()->name, QStringLiteral("plain.vmb"));
    }

    void rename_data()
    {
        // Every row starts from a.vmb. The names are the expected front tab afterwards, and an
        // empty message means the rename is accepted.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("message");
        QTest::newRow("new name") << "b" << QStringList({ "b.vmb", "plain.vmb", "standard.vmb" }) << QString();
        // A typed extension is replaced by the layout's own: b.vml becomes b.vmb, so a rename
        // cannot move a layout to another tab.
        QTest::newRow("other extension") << "b.vml" << QStringList({ "b.vmb", "plain.vmb", "standard.vmb" }) << QString();
        // A change of case is no clash with the layout itself. The extension keeps its old
        // spelling, giving A.vmb.
        QTest::newRow("own name in capitals") << "A" << QStringList({ "A.vmb", "plain.vmb", "standard.vmb" }) << QString();
        QTest::newRow("existing") << "standard" << QStringList({ "a.vmb", "plain.vmb", "standard.vmb" })
                                  << "Det går inte att byta namn på a.vmb. Det finns redan en layout med namnet "
                                     "standard.vmb. Ange ett annat namn";
        // Another layout's name in a different case is a clash, unlike the layout's own name two
        // rows up.
        QTest::newRow("existing other case") << "PLAIN.vmb" << QStringList({ "a.vmb", "plain.vmb", "standard.vmb" })
                                             << "Det går inte att byta namn på a.vmb. Det finns redan en layout med "
                                                "namnet PLAIN.vmb. Ange ett annat namn";
        QTest::newRow("folder") << "..\\b" << QStringList({ "a.vmb", "plain.vmb", "standard.vmb" })
                                << "..\\b kan inte användas som namn på en layout. Ange ett namn utan katalog.";
    }

    void rename()
    {
        open(QStringLiteral("a.vmb"));
        const QByteArray before = folder->bytesOf(folder->layouts + QStringLiteral("a.vmb"));
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // The return value tells whether the rename took place, which is so exactly for the rows
        // without a message.
        QCOMPARE(dialog->renameLayout(typed), message.isEmpty());
        QFETCH(QStringList, names);
        QCOMPARE(column(dialog->list(LibraryTab::Front), 0), names);
        if (message.isEmpty()) {
            QCOMPARE(prompter.asked().size(), 0);
            // The accepted names b.vmb and A.vmb both sort before plain.vmb, so the renamed layout
            // is the first expected name.
            QCOMPARE(dialog->selectedEntry()->name, names.first());
            // The bytes are the same under the new name: a rename moves the file and leaves its
            // contents alone.
            QCOMPARE(folder->bytesOf(folder->layouts + names.first()), before);
        } else {
            QCOMPARE(prompter.asked().size(), 1);
            QCOMPARE(prompter.asked().first().text, message);
            QCOMPARE(folder->bytesOf(folder->layouts + QStringLiteral("a.vmb")), before);
            QCOMPARE(dialog->selectedEntry()->name, QStringLiteral("a.vmb"));
        }
    }

    // Editing the name in the list: a refused name comes back and is edited again.
    void renameInPlace()
    {
        open(QStringLiteral("a.vmb"));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QTreeWidget* front = dialog->list(LibraryTab::Front);
        // Setting the item's text stands in for typing in the list. The refusal is polled for, so
        // it may arrive once the event loop runs.
        front->currentItem()->setText(0, QStringLiteral("standard.vmb"));
        QTRY_COMPARE(prompter.asked().size(), 1);
        // Looks the editor up anew each time, because the view creates and removes it as editing
        // starts and ends. A hidden editor counts as none.
        const auto editor = [front] {
            QLineEdit* edit = front->viewport()->findChild<QLineEdit*>();
            return edit && edit->isVisible() ? edit : nullptr;
        };
        QTRY_VERIFY(editor());
        // The reopened editor holds the old name, not the refused one, and the list shows the old
        // name too.
        QCOMPARE(editor()->text(), QStringLiteral("a.vmb"));
        QCOMPARE(column(front, 0), QStringList({ "a.vmb", "plain.vmb", "standard.vmb" }));
        // Escape ends the editing without committing, so the next rename starts from an unedited
        // item.
        QTest::keyClick(editor(), Qt::Key_Escape);
        QTRY_VERIFY(!editor());
        dialog->selectByName(LibraryTab::Front, QStringLiteral("a.vmb"));
        // An accepted name is completed in the list as well: "c" turns into c.vmb once the rename
        // is done.
        front->currentItem()->setText(0, QStringLiteral("c"));
        QTRY_COMPARE(column(front, 0), QStringList({ "c.vmb", "plain.vmb", "standard.vmb" }));
        QVERIFY(QFileInfo::exists(folder->layouts + QStringLiteral("c.vmb")));
    }

    // New from the template folder's front side: the template's companions
    // come along unless the layout folder has them; the lists show them.
    void newFromTemplate()
    {
        // The layout folder's own file differs from the template's mallsida.vmm in case and
        // content, so an overwrite would show in the bytes compared below.
        QFile own(folder->layouts + QStringLiteral("Mallsida.VMM"));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write("typcsz\twid100\thei100\r\n");
        own.close();
        open();
        desk.templateAnswer = QStringLiteral("gäst\t") + folder->templates + QStringLiteral("mall.vmb");
        dialog->newLayout();
        // The mask follows the active tab: *.vmb for front sides here, *.vml for lists in
        // newEmptyList.
        QCOMPARE(desk.templateMasks, QStringList { "*.vmb" });
        QCOMPARE(desk.designs.size(), 1);
        // The template is opened with a target in the layout folder, so the template file itself
        // is not the one written.
        QCOMPARE(desk.designs[0].open, folder->templates + QStringLiteral("mall.vmb"));
        QCOMPARE(desk.designs[0].target, folder->layouts + QStringLiteral("gäst.vmb"));
        QCOMPARE(dialog->selectedEntry()->name, QStringLiteral("gäst.vmb"));
        // The back side the template refers to was absent from the layout folder and is copied
        // byte for byte.
        QCOMPARE(folder->bytesOf(folder->layouts + QStringLiteral("mallbak.vmc")),
            folder->bytesOf(folder->templates + QStringLiteral("mallbak.vmc")));
        QCOMPARE(folder->bytesOf(folder->layouts + QStringLiteral("Mallsida.VMM")), QByteArray("typcsz\twid100\thei100\r\n"));
        // The existing Mallsida.VMM satisfies the reference, so no second file in the template's
        // spelling may appear beside it.
        QVERIFY(!QFileInfo::exists(folder->layouts + QStringLiteral("mallsida.vmm")));
        QCOMPARE(column(dialog->list(LibraryTab::Back), 0), QStringList({ "kort.vmc", "mallbak.vmc" }));
        // The new layout is counted at once as a user of both companions, including Mallsida.VMM,
        // whose case differs from the template folder's file.
        QCOMPARE(column(dialog->list(LibraryTab::Back), 1), QStringList({ "a.vmb,standard.vmb", "gäst.vmb" }));
        QCOMPARE(column(dialog->list(LibraryTab::Template), 0), QStringList({ "A4mall.vmm", "Mallsida.VMM" }));
        QCOMPARE(column(dialog->list(LibraryTab::Template), 1), QStringList({ "standard.vmb", "gäst.vmb" }));
        QVERIFY(dialog->changed());
    }

    // An answer without a tab means no template: the designer gets an empty path to open, and the
    // name takes the active tab's extension, x.vml.
    void newEmptyList()
    {
        open();
        dialog->setActiveTab(LibraryTab::List);
        desk.templateAnswer = QStringLiteral("x");
        dialog->newLayout();
        QCOMPARE(desk.templateMasks, QStringList { "*.vml" });
        QCOMPARE(desk.designs.size(), 1);
        QCOMPARE(desk.designs[0].open, QString());
        QCOMPARE(desk.designs[0].target, folder->layouts + QStringLiteral("x.vml"));
        QCOMPARE(dialog->activeTab(), LibraryTab::List);
        QCOMPARE(dialog->selectedEntry()->name, QStringLiteral("x.vml"));
    }

    void newRefusals_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << "" << "";
        // The List tab supplies the extension, so "lista" is checked as lista.vml.
        QTest::newRow("existing") << "lista" << "Det finns redan en layout med namnet lista.vml. Ange ett annat namn";
        QTest::newRow("path") << "../../ut" << "../../ut kan inte användas som namn på en layout. Ange ett namn utan katalog.";
    }

    void newRefusals()
    {
        open();
        dialog->setActiveTab(LibraryTab::List);
        QFETCH(QString, answer);
        desk.templateAnswer = answer;
        dialog->newLayout();
        QVERIFY(desk.designs.isEmpty());
        QFETCH(QString, message);
        // Folds "nothing asked" into an empty text, so one comparison serves both the silent and
        // the refused rows.
        QCOMPARE(prompter.asked().isEmpty() ? QString() : prompter.asked().first().text, message);
    }

    void companions_data()
    {
        // An empty opened name marks a missing companion. The %1 in the message is filled with the
        // layout folder, which is not known until init has run.
        QTest::addColumn<bool>("back");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("message");
        QTest::newRow("back side") << true << "standard.vmb" << "kort.vmc" << "";
        // a.vmb says Kort.VMC, yet the designer must get the path as the file is spelled on disk.
        QTest::newRow("back side in other case") << true << "a.vmb" << "kort.vmc" << "";
        QTest::newRow("template") << false << "standard.vmb" << "A4mall.vmm" << "";
        // gone.vmb is written by the test body and names two companions that do not exist, borta
        // and saknad.
        QTest::newRow("missing back side") << true << "gone.vmb" << ""
                                           << "Hittar inte baksidan borta.vmc i katalogen %1";
        QTest::newRow("missing template") << false << "gone.vmb" << "" << "Hittar inte mallen saknad.vmm i katalogen %1";
    }

    void companions()
    {
        // Written before the dialog is opened, so that filling the lists finds it.
        LibraryFolder::writeLayout(folder->layouts + QStringLiteral("gone.vmb"),
            LibraryFolder::cardHeader(QStringLiteral("borta"), QStringLiteral("saknad")));
        QFETCH(QString, select);
        open(select);
        QFETCH(bool, back);
        if (back)
            dialog->editBackSide();
        else
            dialog->editTemplate();
        QFETCH(QString, opened);
        QFETCH(QString, message);
        if (opened.isEmpty()) {
            QVERIFY(desk.designs.isEmpty());
            QCOMPARE(prompter.asked().size(), 1);
            QCOMPARE(prompter.asked().first().text, message.arg(folder->layouts));
        } else {
            QCOMPARE(desk.designs.size(), 1);
            // Companions are edited in place, so source and target are equal, and a save marks the
            // library as changed.
            QCOMPARE(desk.designs[0].open, folder->layouts + opened);
            QCOMPARE(desk.designs[0].target, folder->layouts + opened);
            QVERIFY(dialog->changed());
        }
    }

    // The picker: templates of the mask and the own entry, OK only with a name.
    void templatePicker()
    {
        TdlgSelectMall picker(folder->templates, QStringLiteral("*.vmb"), QString());
        auto& ui = UiOf(picker);
        QCOMPARE(picker.windowTitle(), QStringLiteral("Skapa ny layout"));
        QStringList items;
        for (int i = 0; i < ui.cbMall->count(); ++i)
            items << ui.cbMall->itemText(i);
        // The mask leaves out the folder's other kinds. The entry for an empty layout, {Egen},
        // comes after the templates.
        QCOMPARE(items, QStringList({ "mall.vmb", "{Egen}" }));
        QCOMPARE(ui.cbMall->currentIndex(), 0);
        QVERIFY(!ui.btOK->isEnabled());
        ui.edName->setText(QStringLiteral("ny"));
        QVERIFY(ui.btOK->isEnabled());
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QVERIFY(SaveShot(picker.grab(), QStringLiteral("layout-template-picker.png")));
        ui.btOK->click();
        // Name, tab and full path: the same form the desk's templateAnswer gives to newLayout.
        QCOMPARE(picker.choice(), QStringLiteral("ny\t") + folder->templates + QStringLiteral("mall.vmb"));

        // No template matches *.vme, so {Egen} is the one entry and the choice is the bare name
        // without a tab.
        TdlgSelectMall own(folder->templates, QStringLiteral("*.vme"), QString());
        auto& ownUi = UiOf(own);
        QCOMPARE(ownUi.cbMall->count(), 1);
        QCOMPARE(ownUi.cbMall->currentText(), QStringLiteral("{Egen}"));
        ownUi.edName->setText(QStringLiteral("etikett utan"));
        own.show();
        ownUi.btOK->click();
        QCOMPARE(own.choice(), QStringLiteral("etikett utan"));

        // Cancelling gives an empty choice even with a template on offer, which newLayout takes as
        // nothing to do.
        TdlgSelectMall cancelled(folder->templates, QStringLiteral("*.vmb"), QStringLiteral("x"));
        cancelled.show();
        UiOf(cancelled).btCancel->click();
        QCOMPARE(cancelled.choice(), QString());
    }
};

// Q_OBJECT in a source file needs its generated moc code included after the class, as done on the
// following line.
QTEST_MAIN(TestLayoutLibraryDialog)
#include "test_layoutlibrarydialog.moc"
