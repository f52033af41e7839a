// The rights of the logged-in user over the windows of the rooms below the
// desk that the main window opens: the recipient register and the recipient
// picker add, change and delete recipients only for a user with the right
// "Mottagare"; a statistics period counts only the visits the user's
// database rules let the user see. Each case starts the real window with a
// user of one type.
#include <QtTest>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <memory>

#include "data/fieldlists.h"
#include "dataroot.h"
#include "desk/rights.h"
#include "desk/ui/form1.h"
#include "desk/ui/visitlistarea.h"
#include "foundation/prompt.h"
#include "foundation/ui/tests/dialogtesting.h"
#include "foundation/ui/tests/modaldriver.h"
#include "records/ui/recipientdialog.h"
#include "records/ui/recipientpicker.h"
#include "records/ui/recipientregister.h"
#include "reports/reportfiles.h"
#include "reports/reportrun.h"
#include "reports/ui/statisticsdialogs.h"
#include "roadwindow.h"
#include "windowtesting.h"

ZZ_DIALOG_TESTING(TdlgForetagKontakt)
ZZ_DIALOG_TESTING(TfrmMotSelect)
ZZ_DIALOG_TESTING(TdlgEditMottagare)
ZZ_DIALOG_TESTING(TdlgEditPeriod)

using namespace DeskTest;

namespace {

// The rights file with the types "Normal" and "Låg" and these lines; the
// rights it does not name keep their defaults.
void writeRights(const QStringList& lines)
{
    Rights().userTypeNames = QStringLiteral("Normal\tLåg");
    Rights().rightsTable = lines;
    QVERIFY(SaveRights());
    Rights().rightsTable.reset();
}

// The recipients' rows as one text, to see that nothing was written.
QString recipientRows()
{
    QSqlQuery query(frmDbLite()->ADOConnection1());
    QStringList rows;
    if (!query.exec(QStringLiteral("select ID_MOTTAG, ENAMN, FNAMN from Mottag order by ID_MOTTAG")))
        return QStringLiteral("<unreadable>");
    while (query.next())
        rows << query.value(0).toString() + u' ' + query.value(1).toString() + u' ' + query.value(2).toString();
    return rows.join(u'|');
}

} // namespace

class TestDeskRights : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        CloseRecipientPicker();
        endRoadTest(form_, root_, prompter_, scope_);
    }

    // The register opened from the visit list's pick button and the picker
    // under its recipient box: with the right the commands are on and write;
    // without it they are off, open no dialog, ask nothing and write nothing.
    void recipientCommandsFollowTheRight_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("granted");
        QTest::newRow("administrator") << "admin" << "0" << true;
        QTest::newRow("type holding the right") << "anna" << "1" << true;
        QTest::newRow("type without the right") << "bo" << "2" << false;
    }
    void recipientCommandsFollowTheRight()
    {
        QFETCH(QString, user);
        QFETCH(QString, type);
        QFETCH(bool, granted);
        // Type 1 holds "Mottagare", type 2 does not.
        openAs(user, type, { QStringLiteral("Mottagare\t1\t0") });
        if (QTest::currentTestFailed())
            return;
        QVERIFY(DataRoot::insert(QStringLiteral("Mottag"),
            { { "ID_MOTTAG", "000001" }, { "ENAMN", "Lund" }, { "FNAMN", "Lisa" }, { "COMDEP", "Ekbacken AB" } }));
        QVERIFY(DataRoot::insert(QStringLiteral("Mottag"),
            { { "ID_MOTTAG", "000002" }, { "ENAMN", "Lundin" }, { "FNAMN", "Per" }, { "COMDEP", "Ekbacken AB" } }));
        QCOMPARE(form_->commandEnabled(Command::Mottagare1), granted);
        ShowAllRecipients = true;
        const QString before = recipientRows();

        // The register, as the visit list's pick button opens it.
        bool newDialogShown = false;
        ModalDriver newDialog(QStringLiteral("dlgEditMottagare"), [&](QDialog* d) {
            newDialogShown = true;
            auto& ui = UiOf(qobject_cast<TdlgEditMottagare*>(d));
            ui.edEnamn->setText(QStringLiteral("Ny"));
            ui.btOK->click();
        });
        ModalDriver reg(QStringLiteral("dlgForetagKontakt"), [&](QDialog* d) {
            auto* r = qobject_cast<TdlgForetagKontakt*>(d);
            auto& ui = UiOf(r);
            for (QComboBox* box : ui.cbFilter)
                box->setEditText(QString());
            r->btGetClick();
            QVERIFY(r->model()->rowCount() >= 2);
            r->setCurrentRow(0);
            QCOMPARE(ui.btNew->isEnabled(), granted);
            QCOMPARE(ui.btEdit->isEnabled(), granted);
            QCOMPARE(ui.btDelete->isEnabled(), granted);
            if (const QString shots = qEnvironmentVariable("ZZ_SHOTS"); !shots.isEmpty())
                r->grab().save(QDir(shots).filePath(QStringLiteral("desk-register-%1.png").arg(type)));
            if (granted) {
                r->btNewClick();
                return;
            }
            r->btNewClick();
            r->btEditClick();
            r->btDeleteClick();
            QVERIFY(r->isVisible());
            d->reject();
        });
        VisitListArea::Testing::recipientPickButton(*form_->listArea())->click();
        QVERIFY(reg.ran());
        QCOMPARE(newDialogShown, granted);
        QCOMPARE(DataRoot::count(QStringLiteral("Mottag")), granted ? 3 : 2);

        // The picker under the visit list's recipient box.
        const QString afterRegister = recipientRows();
        VisitListArea::Testing::recipientBox(*form_->listArea())->setText(QStringLiteral("Lund"));
        QTRY_VERIFY(PickerOpen() && RecipientPicker());
        auto& picker = UiOf(RecipientPicker());
        QCOMPARE(picker.miNew->isEnabled(), granted);
        QCOMPARE(picker.miEdit->isEnabled(), granted);
        QCOMPARE(picker.miDelete->isEnabled(), granted);
        QCOMPARE(picker.btNew->isEnabled(), granted);
        prompter_->clear();
        if (granted) {
            prompter_->setNextAnswer(IDYES);
            RecipientPicker()->miDeleteClick();
            QCOMPARE(prompter_->asked().size(), 1);
            QCOMPARE(DataRoot::count(QStringLiteral("Mottag")), 2);
            return;
        }
        bool pickerDialogShown = false;
        ModalDriver pickerDialog(QStringLiteral("dlgEditMottagare"), [&](QDialog* d) {
            pickerDialogShown = true;
            d->reject();
        });
        RecipientPicker()->miNewClick();
        RecipientPicker()->miEditClick();
        RecipientPicker()->miDeleteClick();
        QTest::qWait(50); // a dialog would have been driven by now
        QVERIFY(!pickerDialogShown);
        QVERIFY(prompter_->asked().isEmpty());
        QCOMPARE(recipientRows(), afterRegister);
        QCOMPARE(recipientRows(), before);
    }

    // "Statistik..." before any report command: a new period of yesterday
    // and today counts the check-ins of the data root's visits (one today
    // inside, one yesterday in the archive) as far as the user's rules reach.
    void statisticsFollowTheUsersRules_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<qint64>("checkIns");
        QTest::newRow("administrator") << "0" << "" << qint64(2);
        QTest::newRow("type without rules") << "2" << "" << qint64(2);
        QTest::newRow("type seeing those inside") << "1" << "STATUS:=:2" << qint64(1);
    }
    void statisticsFollowTheUsersRules()
    {
        QFETCH(QString, type);
        QFETCH(QString, rules);
        QFETCH(qint64, checkIns);
        QStringList lines { QStringLiteral("Statistik\t1\t1") };
        if (!rules.isEmpty())
            lines << QStringLiteral("AdvRight_Normal=DbRules=") + rules + u'\t';
        openAs(QStringLiteral("vakt"), type, lines);
        if (QTest::currentTestFailed())
            return;
        const QDate today = QDate::currentDate();
        ModalDriver edit(QStringLiteral("dlgEditPeriod"), [&](QDialog* d) {
            auto& ui = UiOf(qobject_cast<TdlgEditPeriod*>(d));
            ui.edPer->setText(QStringLiteral("Vakten"));
            ui.Edit1->setText(today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")));
            ui.Edit2->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
            ui.btOK->click();
        });
        ModalDriver list(QStringLiteral("dlgPeriod"), [](QDialog* d) {
            qobject_cast<TdlgPeriod*>(d)->newPeriod();
            d->reject();
        });
        form_->command(Command::Statistik1)->trigger();
        QVERIFY(list.ran());
        QVERIFY(edit.ran());
        ReportSettings settings;
        settings.statisticsFolder = DeskSettings().statisticsFolder;
        StatisticsPeriod period;
        QVERIFY(ReadStatisticsPeriod(StatisticsPeriodPath(StatisticsFolderOf(settings), QStringLiteral("Vakten")), period));
        qint64 counted = 0;
        for (int month = 0; month < 12; ++month)
            counted += period.counts[0][month];
        QCOMPARE(counted, checkIns);
    }

private:
    void openAs(const QString& user, const QString& type, const QStringList& rights)
    {
        beginRoadTest(root_, prompter_, scope_);
        root_->writeUsers({ { user, "hemligt", user, type } });
        writeRights(rights);
        QString error;
        QVERIFY2(root_->createDatabaseWithVisits(&error), qPrintable(error));
        ScriptedLogin login(user, QStringLiteral("hemligt"));
        form_ = std::make_unique<TForm1>();
        form_->setArgumentText(QString());
        form_->FormCreate();
        QVERIFY(form_->startupComplete());
        QCOMPARE(CurrentLogin().typeIndex, type.toInt());
    }

    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    std::unique_ptr<TForm1> form_;
};

QTEST_MAIN(TestDeskRights)
#include "test_deskrights.moc"
