// The recipient picker, register and dialog offscreen, on SQLite and MariaDB.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "data/datahooks.h"
#include "data/notes.h"
#include "data/fieldlists.h"
#include "foundation/paths.h"
#include "foundation/ui/hoverwidgets.h"
#include "foundation/ui/tests/modaldriver.h"
#include "records/ui/recipientdialog.h"
#include "records/ui/recipientpicker.h"
#include "records/ui/recipientregister.h"
#include "recordsscopes.h"
#include "visitfixture.h"
#include "generatedrecipients.h"

using namespace DbModuleTest;
using namespace VisitTest;

namespace {

QString screenshotPath(const QString& name)
{
    const QString folder = QStringLiteral(ZZ_BINARY_DIR "/screenshots/");
    QDir().mkpath(folder);
    return folder + name + QStringLiteral(".png");
}

// A dialog with a recipient field, as the owners of the picker have one.
class OwnerDialog : public QDialog {
public:
    OwnerDialog()
    {
        setObjectName(QStringLiteral("owner"));
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edMottagare"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Mottagare"), this));
        layout->addWidget(edit);
        layout->addStretch();
        resize(360, 120);
    }
    QLineEdit* edit;
};

} // namespace

class TestRecipientWidgets : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordsScopes> scopes_;
    std::unique_ptr<QTemporaryDir> root_;

private slots:
    void initTestCase()
    {
        scopes_ = std::make_unique<RecordsScopes>();
        DataHooks::installRecords(&RecipientRegisterServices());
    }
    void init()
    {
        root_ = std::make_unique<QTemporaryDir>();
        SetAppFolder(root_->path());
        ShowAllRecipients = false;
        RecipientSortField = QStringLiteral("enamn");
        RecipientFilterFields = QStringLiteral("enamn\tfnamn\tcomdep\t");
        SetRecipientEditingCheck(nullptr);
        if (frmDbLite())
            frmDbLite()->TMotSelect.setSort(QString()); // a sort clicked in an earlier row
        scopes_->prompter.clear();
    }
    void cleanup() { CloseRecipientPicker(); }
    void cleanupTestCase() { DataHooks::installRecords(nullptr); }

    void pickerOnLargeRegister_data() { DbHarness::addEngineRows(); }
    void pickerOnLargeRegister();
    void pickerForgetsAClosedOwner_data() { DbHarness::addEngineRows(); }
    void pickerForgetsAClosedOwner();
    void registerFiltersAndPicks_data() { DbHarness::addEngineRows(); }
    void registerFiltersAndPicks();
    void recipientDialog();
    void registerAddsAndPickerOpensIt_data() { DbHarness::addEngineRows(); }
    void registerAddsAndPickerOpensIt();
};

void TestRecipientWidgets::registerAddsAndPickerOpensIt()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    QVERIFY(GeneratedRecipients::fill(t.db(), 30));
    CompanyList().clear();
    ShowAllRecipients = true;
    CreateRecipientRegister();
    for (QComboBox* box : RecipientRegister()->cbFilter) // the one register keeps its filters between openings
        box->setEditText(QString());
    // Two new recipients typed as ACME and acme are both stored as ACME.
    for (const char* company : { "ACME", "acme" }) {
        ModalDriver reg(QStringLiteral("dlgForetagKontakt"), [company](QDialog* d) {
            auto* r = qobject_cast<TdlgForetagKontakt*>(d);
            ModalDriver dialog(QStringLiteral("dlgEditMottagare"), [company](QDialog* e) {
                auto* m = qobject_cast<TdlgEditMottagare*>(e);
                QCOMPARE(m->edMottagarID->text().size(), 6); // the next free id
                m->edEnamn->setText(QStringLiteral("Ny"));
                m->cbForetag->setEditText(QString::fromLatin1(company));
                m->btOK->click();
            });
            r->btNewClick();
            QVERIFY(dialog.ran());
            d->reject();
        });
        ShowRecipientRegister(QString(), true);
        QVERIFY(reg.ran());
    }
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Mottag WHERE COMDEP = 'ACME'")), 2);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Mottag")), 32);

    // The picker's "Mottagare" opens the register in edit mode; its choice comes back as the pick.
    OwnerDialog owner;
    owner.show();
    owner.edit->setText(QStringLiteral("ny"));
    QString picked;
    SearchRecipients(owner.edit, [&picked](const QString& id) { picked = id; });
    QVERIFY(PickerOpen());
    ModalDriver chooser(QStringLiteral("dlgForetagKontakt"), [](QDialog* d) {
        auto* r = qobject_cast<TdlgForetagKontakt*>(d);
        QVERIFY(r->editMode());
        QVERIFY(!RecipientPicker()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)); // never hides the register
        r->DBGrid1->setCurrentIndex(r->model()->index(r->model()->rowCount() - 1, 0));
        d->accept();
    });
    RecipientPicker()->btMottagClick();
    QVERIFY(chooser.ran());
    QVERIFY(!picked.isEmpty());
    QCOMPARE(RecipientValue(QStringLiteral("ENAMN"), ReadRecipientRecord(picked)), QStringLiteral("Ny"));
    QVERIFY(!PickerOpen());
}

void TestRecipientWidgets::pickerOnLargeRegister()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    QVERIFY(GeneratedRecipients::fill(t.db(), 100000));

    OwnerDialog owner;
    owner.show();
    QApplication::setActiveWindow(&owner);
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    owner.edit->setFocus();
    QString picked;
    int calls = 0;
    const auto callback = [&](const QString& id) {
        picked = id;
        ++calls;
    };

    // "Eva Holm": both words must match; 25 rows carry them.
    owner.edit->setText(QStringLiteral("eva holm1"));
    SearchRecipients(owner.edit, callback);
    QVERIFY(PickerOpen());
    TfrmMotSelect* picker = RecipientPicker();
    QVERIFY(picker && picker->isVisible());
    QVERIFY(picker->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(picker->testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(QApplication::focusWidget(), owner.edit);
    QCOMPARE(QApplication::activeWindow(), &owner);
    QCOMPARE(picker->model()->rowCount(), 10);
    const QString total = picker->StatusBar1->text();
    QVERIFY2(total.toInt() > 10, qPrintable(total));
    const Dataset& rows = *picker->model()->dataset();
    for (int r = 0; r < rows.rowCount(); ++r) {
        QCOMPARE(rows.textAt(r, rows.fieldIndex(QStringLiteral("FNAMN"))), QStringLiteral("Eva"));
        QVERIFY(rows.textAt(r, rows.fieldIndex(QStringLiteral("ENAMN"))).startsWith(QStringLiteral("Holm1")));
    }
    picker->resize(520, 300);
    picker->move(owner.mapToGlobal(QPoint(0, owner.height())));
    QVERIFY(picker->grab().save(screenshotPath(QStringLiteral("recipient-picker"))));

    // Down past the tenth row fetches the whole list and lands on the eleventh.
    for (int i = 0; i < 10; ++i)
        QVERIFY(MoveRecipientPicker(1));
    QCOMPARE(picker->model()->rowCount(), total.toInt());
    QCOMPARE(picker->currentRow(), 10);
    QCOMPARE(QApplication::focusWidget(), owner.edit);
    const QString eleventh = picker->currentId();
    ConfirmRecipientPick();
    QCOMPARE(picked, eleventh);

    // The sort column's title is blue after a click on it.
    const int companyColumn = picker->model()->columnOfField(QStringLiteral("COMDEP"));
    picker->sortByColumn(companyColumn);
    QCOMPARE(RecipientSortField.toUpper(), QStringLiteral("COMDEP"));
    QCOMPARE(picker->model()->headerData(companyColumn, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));

    // Emptying the edit closes the picker; Enter then hands "-1".
    owner.edit->clear();
    SearchRecipients(owner.edit, callback);
    QVERIFY(!PickerOpen());
    ConfirmRecipientPick();
    QCOMPARE(picked, QStringLiteral("-1"));
}

void TestRecipientWidgets::pickerForgetsAClosedOwner()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    QVERIFY(GeneratedRecipients::fill(t.db(), 30));
    int calls = 0;
    {
        OwnerDialog owner;
        owner.show();
        owner.edit->setText(QStringLiteral("and"));
        SearchRecipients(owner.edit, [&calls](const QString&) { ++calls; });
        QVERIFY(PickerOpen());
        owner.close();
        QVERIFY(!PickerOpen());
    }
    NotifyRecipientPicked(QStringLiteral("000001"));
    ConfirmRecipientPick();
    QCOMPARE(calls, 0);
}

void TestRecipientWidgets::registerFiltersAndPicks()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    QVERIFY(GeneratedRecipients::fill(t.db(), 100000));
    CreateRecipientRegister();
    TdlgForetagKontakt* reg = RecipientRegister();
    QVERIFY(reg);
    for (QComboBox* box : reg->cbFilter) // the one register keeps its filters between openings
        box->setEditText(QString());

    // No filter, "Hämta alla" off, no id: an empty list.
    ModalDriver empty(QStringLiteral("dlgForetagKontakt"), [](QDialog* d) {
        auto* r = qobject_cast<TdlgForetagKontakt*>(d);
        QCOMPARE(r->model()->rowCount(), 0);
        QVERIFY2(r->laStatus->text().startsWith(QStringLiteral("0")), qPrintable(r->laStatus->text()));
        QCOMPARE(r->plFilter[0]->text(), QStringLiteral("Efternamn"));
        d->reject();
    });
    QCOMPARE(ShowRecipientRegister(QString(), false), QString());
    QVERIFY(empty.ran());

    // An id lists exactly that recipient.
    ModalDriver one(QStringLiteral("dlgForetagKontakt"), [](QDialog* d) {
        auto* r = qobject_cast<TdlgForetagKontakt*>(d);
        QCOMPARE(r->model()->rowCount(), 1);
        QCOMPARE(r->currentId(), QStringLiteral("004711"));
        QApplication::setActiveWindow(r);
        r->DBGrid1->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), r->DBGrid1);
        r->btOk->click();
    });
    QCOMPARE(SelectRecipient(QStringLiteral("004711")), QStringLiteral("004711"));

    // Enter in a filter box fetches and keeps the window open.
    ModalDriver filter(QStringLiteral("dlgForetagKontakt"), [](QDialog* d) {
        auto* r = qobject_cast<TdlgForetagKontakt*>(d);
        r->cbFilter[0]->setFocus();
        r->cbFilter[0]->setEditText(QStringLiteral("Öberg12"));
        r->cbFilter[1]->setEditText(QStringLiteral("Eva"));
        QTest::keyClick(r->cbFilter[0]->lineEdit(), Qt::Key_Return);
        QVERIFY(r->isVisible());
        QVERIFY(r->model()->rowCount() > 0);
        QVERIFY(r->btClear->isEnabled());
        const Dataset& rows = *r->model()->dataset();
        for (int i = 0; i < rows.rowCount(); ++i)
            QVERIFY(rows.textAt(i, rows.fieldIndex(QStringLiteral("ENAMN"))).startsWith(QStringLiteral("Öberg12")));
        r->resize(760, 460);
        QVERIFY(r->grab().save(screenshotPath(QStringLiteral("recipient-register"))));
        r->DBGrid1->setCurrentIndex(r->model()->index(0, 0));
        r->DBGrid1->setFocus();
        QTest::keyClick(r->DBGrid1, Qt::Key_Return);
    });
    const QString chosen = ShowRecipientRegister(QString(), false);
    QVERIFY(filter.ran());
    QVERIFY(!chosen.isEmpty());
    QVERIFY(ReadRecipientRecord(chosen).contains(QStringLiteral("Öberg12")));

    // Without the right the commands are off; a double-click in edit mode does nothing.
    SetRecipientEditingCheck([] { return false; });
    ModalDriver noRight(QStringLiteral("dlgForetagKontakt"), [](QDialog* d) {
        auto* r = qobject_cast<TdlgForetagKontakt*>(d);
        QVERIFY(!r->btNew->isEnabled() && !r->btEdit->isEnabled() && !r->btDelete->isEnabled());
        r->btEditClick();
        QVERIFY(r->isVisible());
        d->reject();
    });
    ShowRecipientRegister(QStringLiteral("000001"), true);
    QVERIFY(noRight.ran());
}

void TestRecipientWidgets::recipientDialog()
{
    QTemporaryDir dir;
    SetAppFolder(dir.path());
    RecipientIdEditable = false;
    ModalDriver newWithId(QStringLiteral("dlgEditMottagare"), [](QDialog* d) {
        auto* m = qobject_cast<TdlgEditMottagare*>(d);
        QCOMPARE(m->windowTitle(), QStringLiteral("Ny Mottagare"));
        QVERIFY(!m->edMottagarID->isEnabled());
        QVERIFY(!m->btMottagarID->isEnabled()); // never while the setting is off
        QCOMPARE(m->Label1->text(), QStringLiteral("Efternamn"));
        QCOMPARE(m->Label3->text(), QStringLiteral("Avdelning"));
        m->edEnamn->setText(QStringLiteral("Holm"));
        m->Memo1->setPlainText(QStringLiteral("rad 1\nrad 2"));
        m->SpeedButton1->click();
        QCOMPARE(m->edMotPassVer->text().size(), 8);
        m->btOK->click();
    });
    QString photo = QStringLiteral("x");
    const QString result = NewRecipient(QStringLiteral("000042"), QStringLiteral("Efternamn\tFörnamn\tAvdelning\t"), false, &photo);
    const RecipientFields f = ParseRecipientDialogResult(result);
    QCOMPARE(f.id, QStringLiteral("000042"));
    QCOMPARE(f.enamn, QStringLiteral("Holm"));
    QCOMPARE(f.note, QStringLiteral("rad 1\nrad 2"));
    QCOMPARE(f.passVer.size(), 8); // a new recipient's password without the prefix
    QVERIFY(photo.isEmpty());

    RecipientIdEditable = true;
    // The dialog's own property file: a default text for the telephone field.
    {
        QFile file(dir.path() + QStringLiteral("/Mottagare properties.cfg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Tele\t6\t08-555 00\t\r\n");
    }
    ModalDriver newWithoutId(QStringLiteral("dlgEditMottagare"), [](QDialog* d) {
        auto* m = qobject_cast<TdlgEditMottagare*>(d);
        QVERIFY(m->edMottagarID->isEnabled());
        QVERIFY(!m->btMottagarID->isEnabled());
        QCOMPARE(m->edTele->text(), QStringLiteral("08-555 00"));
        d->reject();
    });
    QCOMPARE(NewRecipient(QString(), QString(), false), QString());

    RecipientFields stored;
    stored.id = QStringLiteral("000042");
    stored.enamn = QStringLiteral("Holm");
    stored.fnamn = QStringLiteral("Eva");
    stored.comdep = QStringLiteral("IT");
    stored.passVer = QStringLiteral("TempPass:K7Q2ZZ9A");
    stored.wantsEmail = QStringLiteral("1");
    stored.email = QStringLiteral("eva.holm@example.se");
    ModalDriver edit(QStringLiteral("dlgEditMottagare"), [](QDialog* d) {
        auto* m = qobject_cast<TdlgEditMottagare*>(d);
        QCOMPARE(m->windowTitle(), QStringLiteral("Ändra Mottagare"));
        QCOMPARE(m->edMotPassVer->text(), QStringLiteral("K7Q2ZZ9A"));
        QVERIFY(m->ckWantsEmail->isChecked());
        QVERIFY(m->btMottagarID->isEnabled());
        QVERIFY(!m->PageControl1->isTabVisible(2)); // no areas in use
        m->show();
        QVERIFY(m->grab().save(screenshotPath(QStringLiteral("recipient-dialog"))));
        m->btOK->click();
    });
    const RecipientFields back = ParseRecipientDialogResult(EditRecipient(stored, QStringLiteral("anteckning"), QString()));
    QCOMPARE(back.passVer, stored.passVer);
    QCOMPARE(back.note, QStringLiteral("anteckning"));
    QCOMPARE(back.comdep, QStringLiteral("IT"));
}

QTEST_MAIN(TestRecipientWidgets)
#include "test_recipientwidgets.moc"
