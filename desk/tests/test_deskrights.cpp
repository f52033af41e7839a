// The rights of the logged-in user over the windows of the rooms below the
// desk that the main window opens: the recipient register and the recipient
// picker add, change and delete recipients only for a user with the right
// "Mottagare". Each case starts the real window with a user of one type.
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
#include "roadwindow.h"
#include "windowtesting.h"

ZZ_DIALOG_TESTING(TdlgForetagKontakt)
ZZ_DIALOG_TESTING(TfrmMotSelect)
ZZ_DIALOG_TESTING(TdlgEditMottagare)

using namespace DeskTest;

namespace {

// Type 1 holds "Mottagare", type 2 does not; the other rights keep their defaults.
void writeRecipientRight()
{
    Rights().userTypeNames = QStringLiteral("Normal\tLåg");
    Rights().rightsTable = QStringList { QStringLiteral("Mottagare\t1\t0") };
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
        openAs(user, type);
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

private:
    void openAs(const QString& user, const QString& type)
    {
        beginRoadTest(root_, prompter_, scope_);
        root_->writeUsers({ { user, "hemligt", user, type } });
        writeRecipientRight();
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
