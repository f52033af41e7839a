// The group commands of the main window and the commands over several
// selected grid rows, on SQLite and on MariaDB: "Gruppera" (with a row that
// another workstation deleted meanwhile), "Redigera grupp" on a row without
// a group, "&Grupp", the count button, "Flytta till tidigare" (moved, the
// person's only row, a move that fails), and the return visit and print of
// the selected rows. The rooms beside the desk are fakes that record what
// they were asked.
#include <QAction>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QTableView>
#include <QTest>

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/tests/dbmodulefixture.h"
#include "data/visitlists.h"
#include "dataroot.h"
#include "desk/ui/roadservices.h"
#include "desk/ui/form1.h"
#include "desk/ui/groupcommands.h"
#include "windowtesting.h"
#include "desk/ui/visitlistarea.h"
#include "desk/ui/visitroad.h"
#include "fakeroad.h"
#include "foundation/records.h"
#include "records/ui/groupdialogs.h"
#include "roadwindow.h"

using namespace DeskTest;

namespace {

// The group dialogs of the visitor records, as scripted: the group editor
// may add a member through the desk's own "Lägg till" and may answer
// "Ny grupp"; the action dialog ticks what the test says.
class GroupRoad : public FakeRoad {
public:
    QString addMember; // a record the editor's "Lägg till" registers; empty: none
    bool newGroupAnswer = false;
    QString ticked;
    QString groupRows; // what the last group dialog was shown

    bool EditGroup(
        int groupId, qint64 currentVisitId, const GroupMemberAdding& adding, bool* newGroup, QString*) override
    {
        calls << QStringLiteral("editgroup %1 %2").arg(groupId).arg(currentVisitId > 0 ? "visit" : "none");
        if (!addMember.isEmpty()) {
            dialogAnswers << addMember;
            qint64 added = 0;
            adding.newVisitor(SetRecordValue(QStringLiteral("ID_Group"), QString::number(groupId), QString()), &added);
        }
        *newGroup = newGroupAnswer;
        return true;
    }
    bool ShowGroupVisits(const QString& rows, const QString& currentId, QString*) override
    {
        calls << QStringLiteral("showgroup ") + currentId;
        groupRows = rows;
        return true;
    }
    bool SelectGroupVisits(const QString& caption, const QString& rows, int action, const QString&, bool, QString* ids,
        QString* choices, QString*) override
    {
        calls << QStringLiteral("group %1 %2").arg(action).arg(caption);
        groupRows = rows;
        *ids = ticked;
        choices->clear();
        return !ticked.isEmpty();
    }
};

bool exec(const QString& sql)
{
    QSqlQuery query(frmDbLite()->ADOConnection1());
    return query.exec(sql);
}

int groupOf(const QString& id)
{
    QSqlQuery query(frmDbLite()->ADOConnection1());
    query.prepare(QStringLiteral("select ID_Group from Besokare where ID = ?"));
    query.addBindValue(id);
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

QStringList idsIn(const QString& groupRows)
{
    QStringList ids;
    for (const QString& line : groupRows.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        ids << line.section(u'\t', 0, 0);
    return ids;
}

} // namespace

class TestDeskGroups : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        road_ = GroupRoad();
        road_.keepsGroup = true;
        beginRoadTest(root_, prompter_, scope_);
    }
    void cleanup()
    {
        endRoadTest(form_, root_, prompter_, scope_);
        db_.reset();
    }

    // "Gruppera" puts the rows chosen with Ctrl-clicks into one new group,
    // stamped as changed; the current row stays current and the group
    // button counts the members. A row that another workstation deleted
    // meanwhile is named in a message and the others are still grouped.
    void groupSelectedRows_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("oneGone");
        for (const auto& [name, engine] : engines()) {
            QTest::newRow(qPrintable(name)) << engine << false;
            QTest::newRow(qPrintable(name + QStringLiteral(", a row gone meanwhile"))) << engine << true;
        }
    }
    void groupSelectedRows()
    {
        QFETCH(int, engine);
        QFETCH(bool, oneGone);
        openOn(engine);
        clickRows({ QStringLiteral("000001"), QStringLiteral("000003") });
        QCOMPARE(form_->listArea()->selectedVisitNumbers(), QStringList({ "000001", "000003" }));
        GroupCommands* groups = form_->groups();
        QMenu* menu = form_->listArea()->gridMenu();
        emit menu->aboutToShow();
        QVERIFY(GroupCommands::Testing::groupItem(*groups)->isVisible());
        QVERIFY(GroupCommands::Testing::groupItem(*groups)->isEnabled());
        if (oneGone) {
            QVERIFY(exec(QStringLiteral("delete from Besokare where ID = '000001'")));
            prompter_->setNextAnswer(IDOK);
        }
        GroupCommands::Testing::groupItem(*groups)->trigger();
        const int group = groupOf(QStringLiteral("000003"));
        QVERIFY(group > 0);
        QCOMPARE(groupOf(QStringLiteral("000002")), 0);
        if (oneGone) {
            QCOMPARE(prompter_->asked().size(), 1);
            QVERIFY(prompter_->asked().first().text.contains(QStringLiteral("000001")));
        } else {
            QVERIFY(prompter_->asked().isEmpty());
            QCOMPARE(groupOf(QStringLiteral("000001")), group);
            QCOMPARE(DataRoot::count(QStringLiteral("Besokare"),
                         QStringLiteral("ID_Group = %1 and Changed is not null and Changed <> ''").arg(group)),
                2);
        }
        // The row current before (the last clicked) is still current.
        QCOMPARE(form_->listArea()->visits()->text(QStringLiteral("ID")), QStringLiteral("000003"));
        QCOMPARE(form_->road()->currentGroupId(), group);
        QCOMPARE(form_->command(Command::spGroup)->text(), QStringLiteral("Grupp (%1)").arg(oneGone ? 1 : 2));
        QVERIFY(GroupCommands::Testing::countButton(*groups)->isVisibleTo(form_.get()));

        // With one row selected the grid menu offers no grouping.
        clickRows({ QStringLiteral("000002") });
        emit menu->aboutToShow();
        QVERIFY(!GroupCommands::Testing::groupItem(*groups)->isVisible());
        GroupCommands::Testing::groupItem(*groups)->trigger();
        QCOMPARE(groupOf(QStringLiteral("000002")), 0);
    }

    // "Redigera grupp" on a row without a group gives it one for the
    // editor; closed without anybody added the row leaves it again. With a
    // member added through "Lägg till" both stay; "Ny grupp" starts a new
    // registration.
    void editGroupOfOneRow_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("memberAdded");
        QTest::addColumn<bool>("newGroup");
        for (const auto& [name, engine] : engines()) {
            QTest::newRow(qPrintable(name + QStringLiteral(", closed"))) << engine << false << false;
            QTest::newRow(qPrintable(name + QStringLiteral(", member added"))) << engine << true << false;
            QTest::newRow(qPrintable(name + QStringLiteral(", Ny grupp"))) << engine << false << true;
        }
    }
    void editGroupOfOneRow()
    {
        QFETCH(int, engine);
        QFETCH(bool, memberAdded);
        QFETCH(bool, newGroup);
        openOn(engine);
        QVERIFY(locate(QStringLiteral("000002")));
        road_.addMember = memberAdded ? QStringLiteral("ENAMN=Ek\tFNAMN=Eva\tStatus=1\t") : QString();
        road_.newGroupAnswer = newGroup;
        QVERIFY(form_->groups()->Redigeragrupp1Click());
        QCOMPARE(road_.calls.first().section(u' ', 0, 0), QStringLiteral("editgroup"));
        const int made = road_.calls.first().section(u' ', 1, 1).toInt();
        QVERIFY(made > 0);
        QCOMPARE(groupOf(QStringLiteral("000002")), memberAdded ? made : 0);
        QCOMPARE(DataRoot::count(QStringLiteral("Besokare"), QStringLiteral("ID_Group = %1").arg(made)),
            memberAdded ? 2 : 0);
        QCOMPARE(road_.calls.contains(QStringLiteral("dialog 1")), memberAdded || newGroup);
        if (newGroup) // the new registration's first run starts a group chain
            QVERIFY(road_.lastPrefill.contains(QStringLiteral("ID_Group=NewGroup")));
    }

    // "&Grupp" opens the editor on the row's group, and a new registration
    // for a row without one; the count button shows the group's rows with
    // the current one marked, and the command's folder is open on a group's row.
    void groupButtonAndCount()
    {
        openOn(int(DbHarness::Engine::Sqlite));
        const auto folderOpen = [this] {
            const QImage shown = form_->command(Command::spGroup)->icon().pixmap(16).toImage();
            const QImage open = form_->style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16).toImage();
            const QImage closed = form_->style()->standardIcon(QStyle::SP_DirIcon).pixmap(16).toImage();
            return shown == open ? 1 : shown == closed ? 0 : -1;
        };
        QVERIFY(locate(QStringLiteral("000001")));
        QCOMPARE(folderOpen(), 0);
        form_->command(Command::spGroup)->trigger();
        QCOMPARE(road_.calls, QStringList({ "dialog 1" }));
        QVERIFY(!GroupCommands::Testing::countButton(*form_->groups())->isVisibleTo(form_.get()));

        road_.calls.clear();
        QVERIFY(exec(QStringLiteral("update Besokare set ID_Group = 9 where ID in ('000001', '000002')")));
        form_->listArea()->btGetClick();
        QVERIFY(locate(QStringLiteral("000002")));
        QCOMPARE(GroupCommands::Testing::countButton(*form_->groups())->text(), QStringLiteral("Grupp (2)"));
        QCOMPARE(folderOpen(), 1);
        form_->command(Command::spGroup)->trigger();
        QCOMPARE(road_.calls, QStringList({ "editgroup 9 visit" }));
        GroupCommands::Testing::countButton(*form_->groups())->click();
        QCOMPARE(road_.calls.last(), QStringLiteral("showgroup 000002"));
        QCOMPARE(idsIn(road_.groupRows), QStringList({ "000001", "000002" }));
        QVERIFY(locate(QStringLiteral("000003")));
        QCOMPARE(folderOpen(), 0);
        QVERIFY(locate(QStringLiteral("000001")));
        QCOMPARE(folderOpen(), 1);
    }

    // "Flytta till tidigare" moves a visit of a person with other current
    // rows; the person's only row stays, and a move the database refuses is
    // said instead of being taken for done.
    void moveToEarlier_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<bool>("moved");
        for (const auto& [name, engine] : engines()) {
            QTest::newRow(qPrintable(name + QStringLiteral(", another row")))
                << engine << QStringLiteral("update Besokare set ID_PERSON = '000001' where ID = '000002'") << true;
            QTest::newRow(qPrintable(name + QStringLiteral(", only row"))) << engine << QString() << false;
            QTest::newRow(qPrintable(name + QStringLiteral(", earlier visits gone")))
                << engine
                << QStringLiteral("update Besokare set ID_PERSON = '000001' where ID = '000002';drop table BesOld")
                << false;
        }
    }
    void moveToEarlier()
    {
        QFETCH(int, engine);
        QFETCH(QString, setUp);
        QFETCH(bool, moved);
        openOn(engine);
        for (const QString& sql : setUp.split(u';', Qt::SkipEmptyParts))
            QVERIFY2(exec(sql), qPrintable(sql));
        form_->listArea()->btGetClick();
        QVERIFY(locate(QStringLiteral("000001")));
        if (!moved)
            prompter_->setNextAnswer(IDOK);
        QCOMPARE(form_->groups()->Flyttatilltidigare1Click(), moved);
        QCOMPARE(DataRoot::count(QStringLiteral("Besokare"), QStringLiteral("ID = '000001'")), moved ? 0 : 1);
        if (moved) {
            QCOMPARE(DataRoot::count(QStringLiteral("BesOld"), QStringLiteral("ID = '000001'")), 1);
            QVERIFY(!LocateValue(QStringLiteral("ID"), QStringLiteral("000001"), *form_->listArea()->visits()));
        } else {
            QCOMPARE(prompter_->asked().last().text, QStringLiteral("Det gick inte att flytta detta kort till tidigare."));
            QVERIFY(locate(QStringLiteral("000001")));
        }
    }

    // Several selected rows are the candidates of the return visit and of
    // the print, even for rows without a group; one selected row of no
    // group leaves the print to the row itself.
    void commandsOverSelectedRows_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("caption");
        QTest::newRow("return visit") << "return" << "group 3 Återbesök som grupp";
        QTest::newRow("print") << "print" << "group 0 Skriv ut markerade";
    }
    void commandsOverSelectedRows()
    {
        QFETCH(QString, command);
        QFETCH(QString, caption);
        openOn(int(DbHarness::Engine::Sqlite));
        clickRows({ QStringLiteral("000001"), QStringLiteral("000002") });
        road_.ticked = QStringLiteral("000001\t000002\t");
        if (command == u"return")
            form_->command(Command::spNewVisit)->trigger();
        else
            form_->road()->PrintGroup(0, 0);
        QCOMPARE(road_.calls.first(), caption);
        QCOMPARE(idsIn(road_.groupRows), QStringList({ "000001", "000002" }));
        if (command == u"return") {
            QCOMPARE(DataRoot::count(QStringLiteral("Besokare"), QStringLiteral("ID_Group > 0")), 2);
            QCOMPARE(DataRoot::count(QStringLiteral("Besokare")), 5);
        }
    }

    // A command of the current row acts on that row alone while several are selected.
    void singleRowCommandKeepsTheCurrentRow()
    {
        openOn(int(DbHarness::Engine::Sqlite));
        clickRows({ QStringLiteral("000001"), QStringLiteral("000002") });
        road_.dialogAnswers = { QStringLiteral("ENAMN=Bergström\t") };
        form_->command(Command::spEdit)->trigger();
        QCOMPARE(GetRecordValue(QStringLiteral("ID"), road_.lastPrefill), QStringLiteral("000002"));
        QCOMPARE(DataRoot::count(QStringLiteral("Besokare"), QStringLiteral("ENAMN = 'Bergström'")), 1);
        QCOMPARE(DataRoot::count(QStringLiteral("Besokare"), QStringLiteral("ENAMN = 'Andersson'")), 1);
    }

private:
    static QList<std::pair<QString, int>> engines()
    {
        return { { QStringLiteral("SQLite"), int(DbHarness::Engine::Sqlite) },
            { QStringLiteral("MariaDB"), int(DbHarness::Engine::MariaDb) } };
    }

    void openOn(int engine)
    {
        QString source;
        if (engine == int(DbHarness::Engine::MariaDb)) {
            db_ = std::make_unique<DbHarness::TestDatabase>(DbHarness::Engine::MariaDb);
            if (db_->skipped())
                QSKIP(qPrintable(db_->error()));
            QVERIFY2(db_->isOpen(), qPrintable(db_->error()));
            source = DbModuleTest::dataSourceOf(*db_);
        }
        form_ = openRoadWindow(*root_, &road_, source);
        QVERIFY(form_);
        QVERIFY(HasIdGroup);
        form_->resize(1200, 700);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    bool locate(const QString& id)
    {
        Dataset* visits = form_->listArea()->visits();
        return visits && LocateValue(QStringLiteral("ID"), id, *visits);
    }

    // Clicks the rows as a user would: the first plainly, the others with Ctrl.
    void clickRows(const QStringList& ids)
    {
        auto* grid = visitGrid(*form_);
        QVERIFY(grid);
        const Dataset* visits = form_->listArea()->visits();
        const int field = visits->fieldIndex(QStringLiteral("ID"));
        bool first = true;
        for (const QString& id : ids) {
            int row = -1;
            for (int r = 0; r < visits->rowCount(); ++r) {
                if (visits->textAt(r, field) == id)
                    row = r;
            }
            QVERIFY2(row >= 0, qPrintable(id));
            const QRect cell = grid->visualRect(grid->model()->index(row, grid->horizontalHeader()->logicalIndexAt(5)));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                cell.center());
            first = false;
        }
    }

    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<DbHarness::TestDatabase> db_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    std::unique_ptr<TForm1> form_;
    GroupRoad road_;
};

QTEST_MAIN(TestDeskGroups)
#include "test_deskgroups.moc"
