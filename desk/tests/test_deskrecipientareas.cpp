// A recipient's areas through the real main window: with the area tables in
// the database the recipient dialog of the register shows the areas, and the
// ones ticked reach the area tables and come back ticked on reopening;
// without them the dialog has no area page and nothing of areas is written.
// An area removed while the dialog is open is named in a message and the
// rest of the recipient is saved all the same.
#include <QtTest>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <memory>

#include "access/areas.h"
#include "dataroot.h"
#include "data/dataset.h"
#include "data/visitlists.h"
#include "desk/ui/form1.h"
#include "desk/ui/infopanel.h"
#include "desk/ui/visitlistarea.h"
#include "foundation/prompt.h"
#include "foundation/ui/tests/dialogtesting.h"
#include "foundation/ui/tests/modaldriver.h"
#include "records/ui/recipientdialog.h"
#include "records/ui/recipientregister.h"
#include "roadwindow.h"
#include "windowtesting.h"

ZZ_DIALOG_TESTING(TdlgForetagKontakt)
ZZ_DIALOG_TESTING(TdlgEditMottagare)

using namespace DeskTest;

namespace {

// The area ids linked to a recipient, by area name, sorted.
QStringList linkedAreas(const QString& recipientId)
{
    QSqlQuery query(frmDbLite()->ADOConnection1());
    query.prepare(QStringLiteral("select Area.AreaName from AreaRelation join Area on Area.AreaID = AreaRelation.AreaID "
                                 "where AreaRelation.AreaMotID = ? order by Area.AreaName"));
    query.addBindValue(recipientId);
    QStringList names;
    if (!query.exec())
        return { QStringLiteral("<unreadable>") };
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// The items of the area list as "name" or "[x] name", in the list's order.
QStringList areaItems(QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << (list->item(i)->checkState() == Qt::Checked ? QStringLiteral("[x] ") : QString()) + list->item(i)->text();
    return items;
}

void tick(QListWidget* list, const QString& name, bool on)
{
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    found.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

} // namespace

class TestDeskRecipientAreas : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        endRoadTest(form_, root_, prompter_, scope_);
        SetAreasInUse(false);
    }

    // A new recipient and a change of one in the register "&Mottagare..."
    // opens: the area page only while areas are in use, the ticks saved in
    // the area tables and shown first, ticked, when the dialog opens again.
    void registerShowsAndSavesAreas_data()
    {
        QTest::addColumn<bool>("areas");
        QTest::newRow("without the area tables") << false;
        QTest::newRow("with the area tables") << true;
    }
    void registerShowsAndSavesAreas()
    {
        QFETCH(bool, areas);
        open(areas);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(AreasInUse(), areas);

        QStringList seen;
        // One opening of the recipient dialog by a command of the register:
        // what its area page shows, then the change asked of it, then OK.
        const auto through = [&](const std::function<void()>& command,
                                 const std::function<void(QListWidget*)>& change) {
            ModalDriver dialog(QStringLiteral("dlgEditMottagare"), [&](QDialog* d) {
                auto& ui = UiOf(qobject_cast<TdlgEditMottagare*>(d));
                QCOMPARE(ui.PageControl1->isTabVisible(2), areas);
                seen << areaItems(ui.clbArea).join(u'|');
                ui.edEnamn->setText(ui.edEnamn->text().isEmpty() ? QStringLiteral("Berg") : ui.edEnamn->text());
                if (areas && change)
                    change(ui.clbArea);
                ui.btOK->click();
            });
            command();
            QVERIFY(dialog.ran());
        };
        // The register opened by the menu: the recipient already there
        // changed three times, then a new one.
        ModalDriver reg(QStringLiteral("dlgForetagKontakt"), [&](QDialog* d) {
            auto* r = qobject_cast<TdlgForetagKontakt*>(d);
            for (QComboBox* box : UiOf(r).cbFilter)
                box->setEditText(QString());
            r->btGetClick();
            QCOMPARE(r->model()->rowCount(), 1);
            r->setCurrentRow(0);
            const auto edit = [r] { r->btEditClick(); };
            through(edit, [](QListWidget* list) { tick(list, QStringLiteral("Kontor"), true); });
            through(edit, [](QListWidget* list) {
                tick(list, QStringLiteral("Kontor"), false);
                tick(list, QStringLiteral("Lager"), true);
            });
            through(edit, {});
            through([r] { r->btNewClick(); }, [](QListWidget* list) {
                tick(list, QStringLiteral("Lager"), true);
                tick(list, QStringLiteral("Verkstad"), true);
            });
            d->reject();
        });
        form_->command(Command::Mottagare1)->trigger();
        QVERIFY(reg.ran());
        QCOMPARE(seen.size(), 4);
        QVERIFY2(prompter_->asked().isEmpty(), qPrintable(prompter_->asked().value(0).text));
        QCOMPARE(DataRoot::count(QStringLiteral("Mottag")), 2);
        QCOMPARE(DataRoot::value(QStringLiteral("select ENAMN from Mottag where ID_MOTTAG <> '000001'")),
            QStringLiteral("Berg"));
        if (!areas) {
            QCOMPARE(seen, QStringList(4, QString()));
            return;
        }
        const QString added = DataRoot::value(QStringLiteral("select ID_MOTTAG from Mottag where ENAMN = 'Berg'"));
        QCOMPARE(linkedAreas(added), (QStringList { "Lager", "Verkstad" }));
        QCOMPARE(linkedAreas(QStringLiteral("000001")), QStringList { "Lager" });
        QCOMPARE(seen,
            (QStringList {
                "Kontor|Lager|Verkstad", // every area, in name order
                "[x] Kontor|Lager|Verkstad", // the recipient's areas first
                "[x] Lager|Kontor|Verkstad",
                "Kontor|Lager|Verkstad", // a new recipient: none ticked
            }));
    }

    // An area another desk removes while the dialog is open: the message
    // names it, the other ticked area is linked, the changed name is saved
    // and the recipient's other links stay.
    void removedAreaIsNamedAndNothingIsLost()
    {
        open(true);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(DataRoot::insert(QStringLiteral("AreaRelation"),
            { { "AreaID", DataRoot::value(QStringLiteral("select AreaID from Area where AreaName = 'Kontor'")) },
                { "AreaMotID", "000001" } }));
        const QString gone = DataRoot::value(QStringLiteral("select AreaID from Area where AreaName = 'Verkstad'"));
        ModalDriver dialog(QStringLiteral("dlgEditMottagare"), [&](QDialog* d) {
            auto& ui = UiOf(qobject_cast<TdlgEditMottagare*>(d));
            QCOMPARE(areaItems(ui.clbArea), (QStringList { "[x] Kontor", "Lager", "Verkstad" }));
            ui.edEnamn->setText(QStringLiteral("Lundqvist"));
            tick(ui.clbArea, QStringLiteral("Lager"), true);
            tick(ui.clbArea, QStringLiteral("Verkstad"), true);
            QSqlQuery remove(frmDbLite()->ADOConnection1());
            QVERIFY(remove.exec(QStringLiteral("delete from Area where AreaName = 'Verkstad'")));
            ui.btOK->click();
        });
        ModalDriver reg(QStringLiteral("dlgForetagKontakt"), [&](QDialog* d) {
            auto* r = qobject_cast<TdlgForetagKontakt*>(d);
            for (QComboBox* box : UiOf(r).cbFilter)
                box->setEditText(QString());
            r->btGetClick();
            r->setCurrentRow(0);
            r->btEditClick();
            d->reject();
        });
        form_->command(Command::Mottagare1)->trigger();
        QVERIFY(reg.ran());
        QVERIFY(dialog.ran());
        QCOMPARE(prompter_->asked().size(), 1);
        const QString message = prompter_->asked().first().text;
        QVERIFY2(message.contains(gone) && message.contains(QStringLiteral("finns inte längre")), qPrintable(message));
        QCOMPARE(DataRoot::value(QStringLiteral("select ENAMN from Mottag where ID_MOTTAG = '000001'")),
            QStringLiteral("Lundqvist"));
        QCOMPARE(linkedAreas(QStringLiteral("000001")), (QStringList { "Kontor", "Lager" }));
        QCOMPARE(DataRoot::count(QStringLiteral("AreaRelation"), QStringLiteral("AreaID = ") + gone), 0);
    }

    // The recipient of the current visit changed from the info panel: the
    // same area page, saved in the area tables.
    void infoPanelSavesAreas()
    {
        open(true);
        if (QTest::currentTestFailed())
            return;
        QSqlQuery link(frmDbLite()->ADOConnection1());
        QVERIFY(link.exec(QStringLiteral("update Besokare set ID_MOTTAG = '000001' where ID = '000002'")));
        form_->listArea()->btGetClick();
        Dataset* visits = form_->listArea()->visits();
        QVERIFY(visits && LocateValue(QStringLiteral("ID"), QStringLiteral("000002"), *visits));
        QStringList shown;
        ModalDriver dialog(QStringLiteral("dlgEditMottagare"), [&](QDialog* d) {
            auto& ui = UiOf(qobject_cast<TdlgEditMottagare*>(d));
            shown = areaItems(ui.clbArea);
            tick(ui.clbArea, QStringLiteral("Verkstad"), true);
            if (const QString shots = qEnvironmentVariable("ZZ_SHOTS"); !shots.isEmpty()) {
                ui.PageControl1->setCurrentIndex(2);
                d->grab().save(QDir(shots).filePath(QStringLiteral("recipient-areas.png")));
            }
            ui.btOK->click();
        });
        QVERIFY(form_->infoPanel()->laMottagareEnamnDblClick());
        QVERIFY(dialog.ran());
        QCOMPARE(shown, (QStringList { "Kontor", "Lager", "Verkstad" }));
        QCOMPARE(linkedAreas(QStringLiteral("000001")), QStringList { "Verkstad" });
        QVERIFY(prompter_->asked().isEmpty());
    }

private:
    // The window over a data root with one recipient; with areas, the area
    // tables and the areas "Kontor", "Lager" and "Verkstad" are there first.
    void open(bool areas)
    {
        beginRoadTest(root_, prompter_, scope_);
        root_->writeUsers({ { "admin", "hemligt", "admin", "0" } });
        QString error;
        QVERIFY2(root_->createDatabaseWithVisits(&error), qPrintable(error));
        OpenDatabase(&error);
        QVERIFY2(frmDbLite() && frmDbLite()->isConnected(), qPrintable(error));
        QVERIFY(DataRoot::insert(QStringLiteral("Mottag"),
            { { "ID_MOTTAG", "000001" }, { "ENAMN", "Lund" }, { "FNAMN", "Lisa" }, { "COMDEP", "Ekbacken AB" } }));
        if (areas) {
            QVERIFY(CreateAreaSchema());
            for (const char* name : { "Verkstad", "Kontor", "Lager" })
                QVERIFY(DataRoot::insert(QStringLiteral("Area"), { { "AreaName", QString::fromUtf8(name) } }));
        }
        CloseDatabase();
        SetAreasInUse(false);
        ScriptedLogin login(QStringLiteral("admin"), QStringLiteral("hemligt"));
        form_ = std::make_unique<TForm1>();
        form_->setArgumentText(QString());
        form_->FormCreate();
        QVERIFY(form_->startupComplete());
    }

    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    std::unique_ptr<TForm1> form_;
};

QTEST_MAIN(TestDeskRecipientAreas)
#include "test_deskrecipientareas.moc"
