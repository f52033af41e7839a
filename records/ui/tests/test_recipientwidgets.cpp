// The recipient picker, register and dialog offscreen, on SQLite and MariaDB.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "data/datahooks.h"
#include "data/dialect.h"
#include "data/sqltoolbox.h"
#include "data/notes.h"
#include "data/fieldlists.h"
#include "foundation/paths.h"
#include "foundation/ui/hoverwidgets.h"
#include "data/ui/filterbar.h"
#include "foundation/ui/tests/modaldriver.h"
#include "imaging/ui/adjustdialog.h"
#include "records/ui/recipientdialog.h"
#include "records/ui/recipientpicker.h"
#include "records/ui/recipientregister.h"
#include "recordsscopes.h"
#include "visitfixture.h"
#include "generatedrecipients.h"
#include "foundation/tests/shots.h"
#include "imaging/ui/capturedialog.h"
#include "foundation/ui/tests/dialogtesting.h"

// Drives the recipient picker, the register and the edit dialog as real windows, and checks both
// what they show and what they leave in the database or in the photo file. A modal window blocks
// its caller, so a ModalDriver is set up before the call that opens the window; its callback works
// the window from inside, closes it, and ran() is checked once the call has returned. Settings
// such as ShowAllRecipients and the single register are shared by the whole program, so init()
// sets them anew before every test row and the tests empty the filter boxes they depend on. The
// dialog tests need no database and work only in a temporary application folder.
ZZ_DIALOG_TESTING(TdlgForetagKontakt)

ZZ_DIALOG_TESTING(TdlgEditMottagare)
ZZ_DIALOG_TESTING(TfrmMotSelect)

using namespace DbModuleTest;
using namespace VisitTest;

namespace {

// Icons are compared by cache key, that is by identity and not by pixels. A tab without an icon
// gives 0, which the test without a photo relies on.
qint64 iconKey(const QTabWidget* tabs, int index)
{
    return tabs->tabIcon(index).isNull() ? 0 : tabs->tabIcon(index).cacheKey();
}

// The expected side of the comparison. The keys agree only while RecipientPageIconOf hands out
// copies of one and the same icon, since an icon built afresh gets a new key.
qint64 iconKey(RecipientPageIcon which)
{
    return RecipientPageIconOf(which).cacheKey();
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Mean grey level of a picture file (0 when it cannot be read).
int meanLevel(const QString& path)
{
    const QImage picture(path);
    if (picture.isNull())
        return 0;
    // Summed in 64 bits: at up to 255 per pixel, a 32-bit sum would overflow at about 8.4 million
    // pixels.
    qint64 sum = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            sum += qGray(picture.pixel(x, y));
    }
    // The width is widened before the multiplication so that the pixel count cannot overflow
    // either. The division drops the fraction, so the result is a whole number from 0 to 255.
    return int(sum / (qint64(picture.width()) * picture.height()));
}

// A dialog with a recipient field, as the owners of the picker have one.
class OwnerDialog : public QDialog {
public:
    OwnerDialog()
    {
        setObjectName(QStringLiteral("owner"));
        // The label, the edit and the layout are children of the dialog and are deleted with it,
        // so the edit pointer is valid only as long as its OwnerDialog lives.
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

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the test of the same name, and init() and cleanup() run around each row of
// that table.
class TestRecipientWidgets : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordsScopes> scopes_;
    // The application folder of the current row. Assigning a new one in init() deletes the folder
    // of the row before; tests that point the application folder at a directory of their own are
    // undone the same way.
    std::unique_ptr<QTemporaryDir> root_;

private slots:
    void initTestCase()
    {
        scopes_ = std::make_unique<RecordsScopes>();
        // The record services are hooked in once for all tests and taken out again in
        // cleanupTestCase().
        DataHooks::installRecords(&RecipientRegisterServices());
    }
    void init()
    {
        root_ = std::make_unique<QTemporaryDir>();
        SetAppFolder(root_->path());
        // These globals survive from one row to the next. The large picker test, for example,
        // leaves the sort field on COMDEP, and the next row would then list its recipients in
        // another order.
        ShowAllRecipients = false;
        RecipientSortField = QStringLiteral("enamn");
        RecipientFilterFields = QStringLiteral("enamn\tfnamn\tcomdep\t");
        CreateRecipientRegister();
        // Must be set again for every row, because registerFiltersAndPicks() leaves an empty check
        // behind, and with that the New, Edit and Delete buttons are off.
        RecipientRegister()->setEditingCheck([] { return true; }); // the right "Mottagare" held
        if (frmDbLite())
            frmDbLite()->TMotSelect.setSort(QString()); // a sort clicked in an earlier row
        scopes_->prompter.clear();
    }
    // Also runs when a test has stopped at a failed check, so a picker left open does not reach
    // the next row.
    void cleanup() { CloseRecipientPicker(); }
    void cleanupTestCase() { DataHooks::installRecords(nullptr); }

    void pickerOnLargeRegister_data() { DbHarness::addEngineRows(); }
    void pickerOnLargeRegister();
    void pickerForgetsAClosedOwner_data() { DbHarness::addEngineRows(); }
    void pickerForgetsAClosedOwner();
    void pickerStaysOnTheScreen_data();
    void pickerStaysOnTheScreen();
    void registerFiltersAndPicks_data() { DbHarness::addEngineRows(); }
    void registerFiltersAndPicks();
    void registerPeriodFilter_data() { DbHarness::addEngineRows(); }
    void registerPeriodFilter();
    void recipientDialog();
    void recipientDialogPhoto();
    void recipientPhotoCaptured();
    void registerAddsAndPickerOpensIt_data() { DbHarness::addEngineRows(); }
    void registerAddsAndPickerOpensIt();
    void mailSettingsOfTheOpener_data();
    void mailSettingsOfTheOpener();
};

// "Epostinställningar" opens what the window that opened the recipient
// dialog gives, over the recipient dialog and by the right it names; without
// anything given, or without the right, the button is off.
void TestRecipientWidgets::mailSettingsOfTheOpener_data()
{
    // Every row names SQLite, so this test runs on one engine only; what varies is who opens the
    // dialog, whether a call is given and whether the right is held.
    QTest::addColumn<DbHarness::Engine>("engine");
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("given");
    QTest::addColumn<bool>("allowed");
    const auto row = [](const char* name, const char* opener, bool given, bool allowed) {
        QTest::newRow(name) << DbHarness::Engine::Sqlite << QString::fromLatin1(opener) << given << allowed;
    };
    row("dialog, nothing given", "dialog", false, true);
    row("dialog, without the right", "dialog", true, false);
    row("dialog, with the right", "dialog", true, true);
    row("register, nothing given", "register", false, true);
    row("register, with the right", "register", true, true);
    row("picker, the register's", "picker", true, true);
    row("picker, without the right", "picker", true, false);
}

void TestRecipientWidgets::mailSettingsOfTheOpener()
{
    QFETCH(QString, opener);
    QFETCH(bool, given);
    QFETCH(bool, allowed);
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    ShowAllRecipients = true;
    int opened = 0;
    QWidget* openedOver = nullptr;
    RecipientMailSettingsCall call;
    // When nothing is given, both functions in the call stay empty; that is the case where the
    // button has to be off whatever the "allowed" column says.
    if (given) {
        // Counts the calls and remembers the parent it was given, so that the end of the test can
        // tell which window the settings were opened over.
        call.open = [&](QWidget* parent) {
            ++opened;
            openedOver = parent;
        };
        call.allowed = [allowed] { return allowed; };
    }
    CreateRecipientRegister();
    // For the "dialog" rows the register gets an empty call. An enabled button there can then only
    // come from the call handed to NewRecipient, and not from one left in the register.
    RecipientRegister()->setMailSettings(opener == u"dialog" ? RecipientMailSettingsCall() : call);
    // The register outlives this function, while the call holds references to the local counters.
    // The guard empties it on every way out, including the early return of a failed QVERIFY.
    const auto cleared = qScopeGuard([] { RecipientRegister()->setMailSettings({}); });

    bool enabled = false;
    QWidget* dialogShown = nullptr;
    // One driver serves all three openers, since each of them ends in the same recipient dialog.
    // It is set up here because every branch below blocks until that dialog is closed.
    ModalDriver dialog(QStringLiteral("dlgEditMottagare"), [&](QDialog* d) {
        dialogShown = d;
        QPushButton* button = UiOf(qobject_cast<TdlgEditMottagare*>(d)).btEditEmail;
        enabled = button->isEnabled();
        // Clicking a disabled button does nothing in Qt, so the click is made in every row and
        // "opened" stays 0 where the button is off.
        button->click();
        d->reject();
    });
    if (opener == u"dialog") {
        NewRecipient(QStringLiteral("000050"), QString(), false, nullptr, nullptr, nullptr, call);
    } else if (opener == u"register") {
        ModalDriver reg(QStringLiteral("dlgForetagKontakt"), [](QDialog* d) {
            // Returns only after the recipient dialog opened from it has been closed by the driver
            // above; the register is closed after that.
            qobject_cast<TdlgForetagKontakt*>(d)->btNewClick();
            d->reject();
        });
        ShowRecipientRegister(QString(), true);
        QVERIFY(reg.ran());
    } else {
        OwnerDialog owner;
        owner.show();
        owner.edit->setText(QStringLiteral("a"));
        SearchRecipients(owner.edit, [](const QString&) { });
        QVERIFY(PickerOpen());
        RecipientPicker()->miNewClick();
    }
    QVERIFY(dialog.ran());
    // Both conditions are needed. With a call given but no right, the button is off and the count
    // is 0; with both, the button is on and the one click gives exactly one call.
    QCOMPARE(enabled, given && allowed);
    QCOMPARE(opened, given && allowed ? 1 : 0);
    if (opened)
        QCOMPARE(openedOver, dialogShown);
    QVERIFY(scopes_->prompter.asked().isEmpty()); // no "not in this version" box
}

void TestRecipientWidgets::registerAddsAndPickerOpensIt()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    QVERIFY(GeneratedRecipients::fill(t.db(), 30));
    // Starts with no companies remembered from earlier tests, so the spelling expected further
    // down comes from the recipients added here.
    CompanyList().clear();
    ShowAllRecipients = true;
    CreateRecipientRegister();
    for (QComboBox* box :
        UiOf(RecipientRegister()).cbFilter) // the one register keeps its filters between openings
        box->setEditText(QString());
    // Two new recipients typed as ACME and acme are both stored as ACME.
    for (const char* company : { "ACME", "acme" }) {
        // Two modal windows are nested: the outer driver works the register and sets up the inner
        // one before btNewClick(), which blocks until the recipient dialog closes. A failed
        // QVERIFY or QCOMPARE in a callback marks the test as failed but returns from that
        // callback only, not from the test function.
        ModalDriver reg(QStringLiteral("dlgForetagKontakt"), [company](QDialog* d) {
            auto* r = qobject_cast<TdlgForetagKontakt*>(d);
            ModalDriver dialog(QStringLiteral("dlgEditMottagare"), [company](QDialog* e) {
                auto* m = qobject_cast<TdlgEditMottagare*>(e);
                auto& ui = UiOf(m);
                QCOMPARE(ui.edMottagarID->text().size(), 6); // the next free id
                ui.edEnamn->setText(QStringLiteral("Ny"));
                ui.cbForetag->setEditText(QString::fromLatin1(company));
                ui.btOK->click();
            });
            r->btNewClick();
            QVERIFY(dialog.ran());
            d->reject();
        });
        ShowRecipientRegister(QString(), true);
        QVERIFY(reg.ran());
    }
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Mottag WHERE COMDEP = 'ACME'")), 2);
    // 30 generated recipients and the two typed above.
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Mottag")), 32);

    // A deleted recipient leaves the list and the count under it.
    ModalDriver deleting(QStringLiteral("dlgForetagKontakt"), [this](QDialog* d) {
        auto* r = qobject_cast<TdlgForetagKontakt*>(d);
        auto& ui = UiOf(r);
        // With ShowAllRecipients on and the filters empty, the list holds the whole table, so both
        // halves of the status are 32. Deleting one row has to lower both to 31.
        QCOMPARE(ui.laStatus->text(), QStringLiteral("32/32"));
        ui.DBGrid1->setCurrentIndex(r->model()->index(0, 0));
        // The answer is queued before the delete, because the question is asked and answered
        // inside btDeleteClick().
        scopes_->prompter.setNextAnswer(IDOK);
        r->btDeleteClick();
        QCOMPARE(r->model()->rowCount(), 31);
        QCOMPARE(ui.laStatus->text(), QStringLiteral("31/31"));
        d->reject();
    });
    ShowRecipientRegister(QString(), true);
    QVERIFY(deleting.ran());
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Mottag")), 31);

    // The picker's "Mottagare" opens the register in edit mode; its choice comes back as the pick.
    OwnerDialog owner;
    owner.show();
    owner.edit->setText(QStringLiteral("ny"));
    QString picked;
    // The callback only stores the id. It is empty until a pick arrives, which is how the end of
    // the test knows that the register's choice came back through the picker.
    SearchRecipients(owner.edit, [&picked](const QString& id) { picked = id; });
    QVERIFY(PickerOpen());
    ModalDriver chooser(QStringLiteral("dlgForetagKontakt"), [](QDialog* d) {
        auto* r = qobject_cast<TdlgForetagKontakt*>(d);
        QVERIFY(r->editMode());
        QVERIFY(!RecipientPicker()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)); // never hides the register
        // The last row is expected to be one of the two recipients added above; the surname read
        // back from the database after the pick confirms it.
        UiOf(r).DBGrid1->setCurrentIndex(r->model()->index(r->model()->rowCount() - 1, 0));
        d->accept();
    });
    RecipientPicker()->btMottagClick();
    QVERIFY(chooser.ran());
    QVERIFY(!picked.isEmpty());
    // Looks the picked id up in the table again, so the check covers the stored recipient and not
    // just the text in the list.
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
    // The edit must really have the keyboard focus before the picker opens. Otherwise the later
    // focus checks could not tell a picker that leaves the focus alone from one that takes it.
    QApplication::setActiveWindow(&owner);
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    owner.edit->setFocus();
    QString picked;
    int calls = 0;
    // Shared by all searches in this test, so "picked" keeps the last id handed over until another
    // pick replaces it.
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
    // The user goes on typing in the edit while the picker is open, so the window must neither
    // take the focus nor become active when shown. The two checks after these look at the effect
    // of the flags.
    QVERIFY(picker->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(picker->testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(QApplication::focusWidget(), owner.edit);
    QCOMPARE(QApplication::activeWindow(), &owner);
    // Only the first ten matches are listed at first, while the status bar already carries the
    // full count. The count must be above ten, or there would be no eleventh row to step to below.
    QCOMPARE(picker->model()->rowCount(), 10);
    const QString total = UiOf(picker).StatusBar1->text();
    QVERIFY2(total.toInt() > 10, qPrintable(total));
    // This reference is used only up to the next fetch; the later searches ask the model for its
    // dataset again.
    const Dataset& rows = *picker->model()->dataset();
    for (int r = 0; r < rows.rowCount(); ++r) {
        QCOMPARE(rows.textAt(r, rows.fieldIndex(QStringLiteral("FNAMN"))), QStringLiteral("Eva"));
        QVERIFY(rows.textAt(r, rows.fieldIndex(QStringLiteral("ENAMN"))).startsWith(QStringLiteral("Holm1")));
    }
    picker->resize(520, 300);
    picker->move(owner.mapToGlobal(QPoint(0, owner.height())));
    QVERIFY(SaveShot(picker->grab(), QStringLiteral("recipient-picker") + QStringLiteral(".png")));

    // Down past the tenth row fetches the whole list and lands on the eleventh.
    for (int i = 0; i < 10; ++i)
        QVERIFY(MoveRecipientPicker(1));
    // Ten steps down from row 0 end on index 10, the eleventh row. That row was not among the
    // first ten, so the model must now hold as many rows as the status bar promised.
    QCOMPARE(picker->model()->rowCount(), total.toInt());
    QCOMPARE(picker->currentRow(), 10);
    QCOMPARE(QApplication::focusWidget(), owner.edit);
    // The id is read before the pick is confirmed, while the picker still stands on the row.
    const QString eleventh = picker->currentId();
    ConfirmRecipientPick();
    QCOMPARE(picked, eleventh);

    // A start every recipient's telephone number has: all of them counted,
    // the register's first ten in the sort order listed.
    owner.edit->setText(QStringLiteral("08-1"));
    SearchRecipients(owner.edit, callback);
    QVERIFY(PickerOpen());
    QCOMPARE(UiOf(picker).StatusBar1->text().toInt(), 100000);
    QCOMPARE(picker->model()->rowCount(), 10);
    QStringList firstNames;
    {
        // The expected names come from the same database, so its own sort rules apply on both
        // engines. Surnames are compared and not ids, because recipients with equal surnames may
        // come in any order. The braces end the query before the next search.
        QSqlQuery first(t.db());
        QVERIFY(first.exec(QStringLiteral("SELECT ENAMN FROM Mottag ORDER BY ENAMN LIMIT 10")));
        while (first.next())
            firstNames << first.value(0).toString();
    }
    const Dataset& all = *picker->model()->dataset();
    QStringList listed;
    for (int r = 0; r < all.rowCount(); ++r)
        listed << all.textAt(r, all.fieldIndex(QStringLiteral("ENAMN")));
    QCOMPARE(listed, firstNames);

    // A start of every surname it finds (listed from it on in the sort
    // order), and two words whose matches are sorted by the sort values the
    // words carry: the count and first ten of the LIKE terms.
    for (const QString& typed : { QStringLiteral("ny"), QStringLiteral("karin l") }) {
        owner.edit->setText(typed);
        SearchRecipients(owner.edit, callback);
        QVERIFY(PickerOpen());
        // Filled in by RecipientPickerStatement as a second result next to the statement it
        // returns, so the list query has to be built before the count can be run.
        SqlStatement count;
        QSqlQuery liked;
        QVERIFY(DbExec(AdaptSqlDialect(RecipientPickerStatement(typed, 10, Dialect::of(t.db()), &count)), t.db(), &liked));
        QStringList likedNames;
        while (liked.next())
            likedNames << liked.value(QStringLiteral("enamn")).toString();
        QSqlQuery counted;
        QVERIFY(DbExec(AdaptSqlDialect(count), t.db(), &counted) && counted.next());
        QCOMPARE(UiOf(picker).StatusBar1->text().toInt(), counted.value(0).toInt());
        // Makes sure the typed text really selects a large part of the register; with a handful of
        // matches the comparison would say little about the count or the first ten.
        QVERIFY(counted.value(0).toInt() > 1000);
        const Dataset& found = *picker->model()->dataset();
        QStringList names;
        for (int r = 0; r < found.rowCount(); ++r)
            names << found.textAt(r, found.fieldIndex(QStringLiteral("ENAMN")));
        QCOMPARE(names, likedNames);
    }

    // The sort column's title is blue after a click on it.
    const int companyColumn = picker->model()->columnOfField(QStringLiteral("COMDEP"));
    picker->sortByColumn(companyColumn);
    // Compared in upper case because the setting may be written in either case; init() itself sets
    // it as "enamn".
    QCOMPARE(RecipientSortField.toUpper(), QStringLiteral("COMDEP"));
    QCOMPARE(picker->model()->headerData(companyColumn, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));

    // Emptying the edit closes the picker; Enter then hands "-1".
    owner.edit->clear();
    SearchRecipients(owner.edit, callback);
    QVERIFY(!PickerOpen());
    // "picked" still holds the id of the eleventh row from above, so finding "-1" in it shows that
    // the callback was really called this time.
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
        // The owner is closed and then destroyed at the end of this block, while "calls" lives on
        // outside it. A callback the picker had kept would therefore still be counted below.
        OwnerDialog owner;
        owner.show();
        owner.edit->setText(QStringLiteral("and"));
        SearchRecipients(owner.edit, [&calls](const QString&) { ++calls; });
        QVERIFY(PickerOpen());
        owner.close();
        QVERIFY(!PickerOpen());
    }
    // Both ways of delivering a pick are tried after the owner is gone, one with an id of its own
    // and one from the picker; neither may reach the old callback.
    NotifyRecipientPicked(QStringLiteral("000001"));
    ConfirmRecipientPick();
    QCOMPARE(calls, 0);
}

// The picker opens below its box, or above it when the box is near the
// bottom of the screen, and never past an edge of the screen's free area.
void TestRecipientWidgets::pickerStaysOnTheScreen_data()
{
    QTest::addColumn<QString>("corner"); // where the owner window stands
    QTest::addColumn<bool>("below");
    QTest::newRow("top left") << "top left" << true;
    QTest::newRow("bottom left") << "bottom left" << false;
    QTest::newRow("bottom right") << "bottom right" << false;
}

void TestRecipientWidgets::pickerStaysOnTheScreen()
{
    QFETCH(QString, corner);
    QFETCH(bool, below);
    // The table of this test has corners and no engine column, so SQLite is opened directly.
    DbHarness::TestDatabase t(DbHarness::Engine::Sqlite);
    QVERIFY2(t.isOpen(), qPrintable(t.error()));
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    QVERIFY(GeneratedRecipients::fill(t.db(), 30));
    // The part of the screen that task bars and the like leave free, which is also the area the
    // picker has to stay inside.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    OwnerDialog owner;
    // A rectangle the size of the owner that is pushed into the wanted corner without changing its
    // size. On a free area of 800 by 600 from 0,0 the owner of 360 by 120 gets the top left point
    // 0,480 for "bottom left" and 440,480 for "bottom right".
    QRect frame(QPoint(), owner.size());
    if (corner.startsWith(u"top"))
        frame.moveTop(area.top());
    else
        frame.moveBottom(area.bottom());
    if (corner.endsWith(u"left"))
        frame.moveLeft(area.left());
    else
        frame.moveRight(area.right());
    owner.move(frame.topLeft());
    owner.show();
    // The window must be on the screen before the search, since the place of the edit is taken
    // from its global position.
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    owner.edit->setText(QStringLiteral("and"));
    SearchRecipients(owner.edit, [](const QString&) {});
    TfrmMotSelect* picker = RecipientPicker();
    QVERIFY(picker && picker->isVisible());
    const QRect placed = picker->frameGeometry();
    QVERIFY2(area.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6").arg(placed.x()).arg(placed.y())
        .arg(placed.width()).arg(placed.height()).arg(area.width()).arg(area.height())));
    // The edit's rectangle in screen coordinates, the same system as the picker's frame geometry,
    // so that the two can be compared.
    const QRect edit(owner.edit->mapToGlobal(QPoint(0, 0)), owner.edit->size());
    QVERIFY(!placed.intersects(edit));
    // The rectangles do not overlap, as checked just before, so comparing the top edges is enough
    // to tell above from below.
    QCOMPARE(placed.top() > edit.top(), below);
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
    for (QComboBox* box : UiOf(reg).cbFilter) // the one register keeps its filters between openings
        box->setEditText(QString());

    // No filter, "Hämta alla" off, no id: an empty list.
    ModalDriver empty(QStringLiteral("dlgForetagKontakt"), [](QDialog* d) {
        auto* r = qobject_cast<TdlgForetagKontakt*>(d);
        auto& ui = UiOf(r);
        QCOMPARE(r->model()->rowCount(), 0);
        QVERIFY2(ui.laStatus->text().startsWith(QStringLiteral("0")), qPrintable(ui.laStatus->text()));
        // The title over the first filter box belongs to "enamn", the first field that init() puts
        // in RecipientFilterFields.
        QCOMPARE(ui.plFilter[0]->text(), QStringLiteral("Efternamn"));
        d->reject();
    });
    // A register closed by reject() returns an empty string and not the id of the current row.
    QCOMPARE(ShowRecipientRegister(QString(), false), QString());
    QVERIFY(empty.ran());

    // An id lists exactly that recipient.
    ModalDriver one(QStringLiteral("dlgForetagKontakt"), [](QDialog* d) {
        auto* r = qobject_cast<TdlgForetagKontakt*>(d);
        auto& ui = UiOf(r);
        QCOMPARE(r->model()->rowCount(), 1);
        QCOMPARE(r->currentId(), QStringLiteral("004711"));
        QApplication::setActiveWindow(r);
        ui.DBGrid1->setFocus();
        // Activation and focus arrive through the event loop, so the check is repeated until the
        // grid has the focus before OK is clicked.
        QTRY_COMPARE(QApplication::focusWidget(), ui.DBGrid1);
        ui.btOk->click();
    });
    QCOMPARE(SelectRecipient(QStringLiteral("004711")), QStringLiteral("004711"));

    // Enter in a filter box fetches and keeps the window open.
    ModalDriver filter(QStringLiteral("dlgForetagKontakt"), [](QDialog* d) {
        auto* r = qobject_cast<TdlgForetagKontakt*>(d);
        auto& ui = UiOf(r);
        UiOf(r).cbFilter[0]->setFocus();
        UiOf(r).cbFilter[0]->setEditText(QStringLiteral("Öberg12"));
        UiOf(r).cbFilter[1]->setEditText(QStringLiteral("Eva"));
        // The key goes to the line edit inside the combo box, where the focus is when a user types
        // a filter. The window being visible afterwards shows that Enter was not taken as OK.
        QTest::keyClick(UiOf(r).cbFilter[0]->lineEdit(), Qt::Key_Return);
        QVERIFY(r->isVisible());
        QVERIFY(r->model()->rowCount() > 0);
        QVERIFY(ui.btClear->isEnabled());
        const Dataset& rows = *r->model()->dataset();
        for (int i = 0; i < rows.rowCount(); ++i)
            QVERIFY(rows.textAt(i, rows.fieldIndex(QStringLiteral("ENAMN"))).startsWith(QStringLiteral("Öberg12")));
        r->resize(760, 460);
        QVERIFY(SaveShot(r->grab(), QStringLiteral("recipient-register") + QStringLiteral(".png")));
        ui.DBGrid1->setCurrentIndex(r->model()->index(0, 0));
        ui.DBGrid1->setFocus();
        // In the grid the same key does pick: it closes the register, and the id of row 0 becomes
        // the return value of ShowRecipientRegister.
        QTest::keyClick(ui.DBGrid1, Qt::Key_Return);
    });
    const QString chosen = ShowRecipientRegister(QString(), false);
    QVERIFY(filter.ran());
    QVERIFY(!chosen.isEmpty());
    QVERIFY(ReadRecipientRecord(chosen).contains(QStringLiteral("Öberg12")));

    // Without the right, and without anything to ask, the commands are off;
    // a double-click in edit mode does nothing.
    for (const std::function<bool()>& check : { std::function<bool()>([] { return false; }), std::function<bool()>() }) {
        // The first round has a check that says no, the second has no check at all; both must
        // switch the commands off. The check is set before the register opens, because the buttons
        // are looked at as soon as it is shown.
        RecipientRegister()->setEditingCheck(check);
        ModalDriver noRight(QStringLiteral("dlgForetagKontakt"), [](QDialog* d) {
            auto* r = qobject_cast<TdlgForetagKontakt*>(d);
            auto& ui = UiOf(r);
            QVERIFY(!ui.btNew->isEnabled() && !ui.btEdit->isEnabled() && !ui.btDelete->isEnabled());
            // Called directly, because a click on the disabled button would not get through. It
            // stands for the double-click and must return without opening or closing anything.
            r->btEditClick();
            QVERIFY(r->isVisible());
            d->reject();
        });
        ShowRecipientRegister(QStringLiteral("000001"), true);
        QVERIFY(noRight.ran());
    }
}

void TestRecipientWidgets::registerPeriodFilter()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    QVERIFY(GeneratedRecipients::fill(t.db(), 30));
    // A site's own date column on the recipients.
    QSqlQuery q(t.db());
    // The column is not part of the module's own table; adding it here shows that a period filter
    // works on any date column the site has.
    QVERIFY2(q.exec(QStringLiteral("ALTER TABLE Mottag ADD Startdatum DATE")),
        qPrintable(q.lastError().text()));
    // Two recipients get a date in January and one gets a date in March. The other 27 keep NULL,
    // which no period matches, so the expected row counts are 2 for January and 3 for January to
    // March.
    QVERIFY(q.exec(
        QStringLiteral("UPDATE Mottag SET Startdatum = '2026-01-10' WHERE ID_MOTTAG IN ('000001', '000002')")));
    QVERIFY(q.exec(QStringLiteral("UPDATE Mottag SET Startdatum = '2026-03-05' WHERE ID_MOTTAG = '000003'")));
    CreateRecipientRegister();
    for (QComboBox* box : UiOf(RecipientRegister()).cbFilter)
        box->setEditText(QString());

    QStringList seeds;
    QList<std::pair<QString, QString>> answers;
    const FilterPeriodPicker previous = SetFilterPeriodPicker([&](QString& from, QString& to) {
        // An empty box gives just "|", and a box holding a period gives its two dates around the
        // bar.
        seeds << from + QLatin1Char('|') + to;
        if (answers.isEmpty())
            return false;
        std::tie(from, to) = answers.takeFirst();
        return true;
    });
    ModalDriver reg(QStringLiteral("dlgForetagKontakt"), [&](QDialog* d) {
        auto* r = qobject_cast<TdlgForetagKontakt*>(d);
        auto& ui = UiOf(r);
        // The "Period:" prefix turns the first box into a period box on the column named after it,
        // so opening its list asks for a period.
        r->setFilterField(0, QStringLiteral("Period:Startdatum"));
        QComboBox* box = ui.cbFilter[0];

        // Cancelled: no list opens, nothing is fetched.
        box->showPopup();
        QCOMPARE(seeds, QStringList { QStringLiteral("|") });
        QVERIFY(!box->view()->isVisible());
        QCOMPARE(box->currentText(), QString());
        QCOMPARE(r->model()->rowCount(), 0);

        // Chosen: the box holds the period and the list is fetched at once.
        answers = { { QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31") },
            { QStringLiteral("2026-01-01"), QStringLiteral("2026-03-31") } };
        box->showPopup();
        QVERIFY(!box->view()->isVisible());
        QCOMPARE(box->count(), 1);
        QCOMPARE(box->currentText(), QStringLiteral("2026-01-01 - 2026-01-31"));
        QCOMPARE(r->model()->rowCount(), 2);
        QVERIFY(ui.btClear->isEnabled());

        // The next pick starts from the box's period.
        box->showPopup();
        // The dates come from the text the first answer left in the box, here 2026-01-01 -
        // 2026-01-31, so the user can go on from the last period. The second answer then widens
        // the list to three rows.
        QCOMPARE(seeds.last(), QStringLiteral("2026-01-01|2026-01-31"));
        QCOMPARE(r->model()->rowCount(), 3);

        // Any other box lists the values among the rows the period selects;
        // the period picker stays out.
        r->setFilterField(1, QStringLiteral("enamn"));
        ui.cbFilter[1]->showPopup();
        // Still the one cancelled and the two answered openings; the ordinary box has not asked
        // for a period.
        QCOMPARE(seeds.size(), 3);
        // Counted in the database because the generated recipients may share a surname, in which
        // case the list has fewer than three names.
        const int names = count(t.db(),
            QStringLiteral("SELECT COUNT(DISTINCT ENAMN) FROM Mottag "
                           "WHERE ID_MOTTAG IN ('000001', '000002', '000003')"));
        // One more than the names, because the list starts with an empty entry that takes the
        // filter away again.
        QCOMPARE(ui.cbFilter[1]->count(), 1 + names);
        QCOMPARE(ui.cbFilter[1]->itemText(0), QString());
        ui.cbFilter[1]->hidePopup();
        // The register lives on after this test, so the filter is emptied and both boxes get their
        // usual fields back before it closes.
        r->btClearClick();
        r->setFilterField(0, QStringLiteral("enamn"));
        r->setFilterField(1, QStringLiteral("fnamn"));
        d->reject();
    });
    ShowRecipientRegister(QString(), false);
    SetFilterPeriodPicker(previous);
    QVERIFY(reg.ran());
}

void TestRecipientWidgets::recipientDialogPhoto()
{
    QTemporaryDir dir;
    SetAppFolder(dir.path());
    RecipientIdEditable = true;
    // Resolved after SetAppFolder, so that the path lies in the temporary folder.
    const QString photoFile = ResolvePath(RecipientPhotoFile(QStringLiteral("000042")));
    QVERIFY(QDir().mkpath(QFileInfo(photoFile).path()));
    QImage grey(60, 40, QImage::Format_RGB32);
    grey.fill(QColor(100, 100, 100));
    QVERIFY(grey.save(photoFile, "JPG", 95));
    // Taken from the saved file and not from the image in memory, so what the JPEG format itself
    // changes is already part of the values compared later.
    const QByteArray before = fileBytes(photoFile);
    const int level = meanLevel(photoFile);
    RecipientFields stored;
    stored.id = QStringLiteral("000042");
    stored.enamn = QStringLiteral("Holm");

    // Adjusted and then cancelled: the file stays as it was.
    ModalDriver cancelled(QStringLiteral("dlgEditMottagare"), [](QDialog* d) {
        auto* m = qobject_cast<TdlgEditMottagare*>(d);
        ModalDriver adjust(QStringLiteral("dlgAdjust"), [](QDialog* a) {
            auto* dialog = qobject_cast<AdjustDialog*>(a);
            dialog->valueBox(AdjustDialog::Brightness)->setText(QStringLiteral("50"));
            dialog->okButton()->click();
        });
        UiOf(m).Justerabild1->trigger();
        QVERIFY(adjust.ran());
        // The dialog does hold a changed photo at this point; that the file is unchanged
        // afterwards is due to the cancel and not to an adjustment that had no effect.
        QVERIFY(m->photoChanged());
        d->reject();
    });
    // A cancelled dialog returns an empty string, while OK returns the packed fields even if no
    // field was edited.
    QCOMPARE(EditRecipient(stored, QString(), QString()), QString());
    QVERIFY(cancelled.ran());
    QCOMPARE(fileBytes(photoFile), before);

    // The page icons follow the note and the photo; a double-click on the
    // picture adjusts it and OK saves the brighter photo.
    ModalDriver brighter(QStringLiteral("dlgEditMottagare"), [](QDialog* d) {
        auto* m = qobject_cast<TdlgEditMottagare*>(d);
        auto& ui = UiOf(m);
        QTabWidget* tabs = ui.PageControl1;
        // Tab 1 is the photo page and tab 0 the note page. The note is present at first because
        // EditRecipient is given a text for it below.
        QCOMPARE(iconKey(tabs, 1), iconKey(RecipientPageIcon::PhotoPresent));
        QCOMPARE(iconKey(tabs, 0), iconKey(RecipientPageIcon::NotePresent));
        ui.Memo1->clear();
        QCOMPARE(iconKey(tabs, 0), iconKey(RecipientPageIcon::EmptyNote));
        QTest::keyClicks(ui.Memo1, QStringLiteral("Ny"));
        QCOMPARE(iconKey(tabs, 0), iconKey(RecipientPageIcon::NotePresent));
        // The photo page has to be the current one, both for the picture to be in the shot and for
        // the double-click to reach it.
        tabs->setCurrentIndex(1);
        m->show();
        QVERIFY(SaveShot(m->grab(), QStringLiteral("recipient-dialog-photo") + QStringLiteral(".png")));
        ModalDriver adjust(QStringLiteral("dlgAdjust"), [](QDialog* a) {
            auto* dialog = qobject_cast<AdjustDialog*>(a);
            dialog->valueBox(AdjustDialog::Brightness)->setText(QStringLiteral("50"));
            QVERIFY(SaveShot(dialog->grab(), QStringLiteral("recipient-adjust") + QStringLiteral(".png")));
            dialog->okButton()->click();
        });
        QTest::mouseDClick(ui.ImFoto, Qt::LeftButton);
        QVERIFY(adjust.ran());
        ui.btOK->click();
    });
    QVERIFY(!EditRecipient(stored, QStringLiteral("anteckning"), QString()).isEmpty());
    QVERIFY(brighter.ran());
    const int adjusted = meanLevel(photoFile);
    // The photo is a flat grey of about 100, so the saved one must lie above roughly 130. The
    // margin is far wider than anything saving as JPEG could cause.
    QVERIFY2(adjusted > level + 30, qPrintable(QStringLiteral("%1 -> %2").arg(level).arg(adjusted)));

    // The adjust dialog cancelled still counts as a change: the photo is saved again.
    QVERIFY(QFile::remove(photoFile));
    QVERIFY(grey.save(photoFile, "JPG", 95));
    ModalDriver adjustCancelled(QStringLiteral("dlgEditMottagare"), [](QDialog* d) {
        auto* m = qobject_cast<TdlgEditMottagare*>(d);
        ModalDriver adjust(QStringLiteral("dlgAdjust"), [](QDialog* a) { a->reject(); });
        UiOf(m).Justerabild1->trigger();
        QVERIFY(adjust.ran());
        UiOf(m).btOK->click();
    });
    QVERIFY(!EditRecipient(stored, QString(), QString()).isEmpty());
    QVERIFY(adjustCancelled.ran());
    QVERIFY(fileBytes(photoFile) != before); // written anew at quality 70
    // The picture itself has not been adjusted, so its mean may differ by no more than 5 grey
    // levels, which leaves room for the loss of a second compression.
    QVERIFY(qAbs(meanLevel(photoFile) - level) < 6);

    // No photo: no photo icon, nothing to adjust, no file written.
    stored.id = QStringLiteral("000043");
    ModalDriver none(QStringLiteral("dlgEditMottagare"), [](QDialog* d) {
        auto* m = qobject_cast<TdlgEditMottagare*>(d);
        auto& ui = UiOf(m);
        QCOMPARE(iconKey(ui.PageControl1, 1), 0);
        QCOMPARE(iconKey(ui.PageControl1, 0), iconKey(RecipientPageIcon::EmptyNote));
        ModalDriver adjust(QStringLiteral("dlgAdjust"), [](QDialog* a) { a->reject(); });
        UiOf(m).Justerabild1->trigger();
        // Gives the event loop time to bring up an adjust dialog, so that its absence in the next
        // check means something.
        QTest::qWait(50);
        QVERIFY(!adjust.ran());
        QVERIFY(!m->photoChanged());
        ui.btOK->click();
    });
    QVERIFY(!EditRecipient(stored, QString(), QString()).isEmpty());
    QVERIFY(none.ran());
    QVERIFY(!QFileInfo::exists(ResolvePath(RecipientPhotoFile(QStringLiteral("000043")))));
}

void TestRecipientWidgets::recipientDialog()
{
    QTemporaryDir dir;
    SetAppFolder(dir.path());
    RecipientIdEditable = false;
    ModalDriver newWithId(QStringLiteral("dlgEditMottagare"), [](QDialog* d) {
        auto* m = qobject_cast<TdlgEditMottagare*>(d);
        auto& ui = UiOf(m);
        QCOMPARE(m->windowTitle(), QStringLiteral("Ny Mottagare"));
        QVERIFY(!ui.edMottagarID->isEnabled());
        QVERIFY(!ui.btMottagarID->isEnabled()); // never while the setting is off
        // The labels come from the tab-separated titles given to NewRecipient: Label1 shows the
        // first and Label3 the third.
        QCOMPARE(ui.Label1->text(), QStringLiteral("Efternamn"));
        QCOMPARE(ui.Label3->text(), QStringLiteral("Avdelning"));
        ui.edEnamn->setText(QStringLiteral("Holm"));
        // The note has a line break so that the check further down shows it survives being packed
        // into the result string and parsed again.
        ui.Memo1->setPlainText(QStringLiteral("rad 1\nrad 2"));
        ui.SpeedButton1->click();
        QCOMPARE(ui.edMotPassVer->text().size(), 8);
        ui.btOK->click();
    });
    // Starts as something other than empty, so that the check after the call shows the dialog
    // really cleared it.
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
        // Written before the dialog is created, and the braces close the file so that its content
        // is on disk when the dialog reads it.
        QFile file(dir.path() + QStringLiteral("/Mottagare properties.cfg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Tele\t6\t08-555 00\t\r\n");
    }
    ModalDriver newWithoutId(QStringLiteral("dlgEditMottagare"), [](QDialog* d) {
        auto* m = qobject_cast<TdlgEditMottagare*>(d);
        auto& ui = UiOf(m);
        QVERIFY(ui.edMottagarID->isEnabled());
        // The id button needs both the setting and an id. It is off above with an id but no
        // setting, off here with the setting but no id, and on further down when both are there.
        QVERIFY(!ui.btMottagarID->isEnabled());
        QCOMPARE(ui.edTele->text(), QStringLiteral("08-555 00"));
        d->reject();
    });
    QCOMPARE(NewRecipient(QString(), QString(), false), QString());

    RecipientFields stored;
    stored.id = QStringLiteral("000042");
    stored.enamn = QStringLiteral("Holm");
    stored.fnamn = QStringLiteral("Eva");
    stored.comdep = QStringLiteral("IT");
    // A stored password with the prefix is shown without it, and an unchanged one must come back
    // from the dialog with the prefix in place, which the comparison with stored.passVer checks.
    stored.passVer = QStringLiteral("TempPass:K7Q2ZZ9A");
    stored.wantsEmail = QStringLiteral("1");
    stored.email = QStringLiteral("eva.holm@example.se");
    ModalDriver edit(QStringLiteral("dlgEditMottagare"), [](QDialog* d) {
        auto* m = qobject_cast<TdlgEditMottagare*>(d);
        auto& ui = UiOf(m);
        QCOMPARE(m->windowTitle(), QStringLiteral("Ändra Mottagare"));
        QCOMPARE(ui.edMotPassVer->text(), QStringLiteral("K7Q2ZZ9A"));
        QVERIFY(ui.ckWantsEmail->isChecked());
        QVERIFY(ui.btMottagarID->isEnabled());
        QVERIFY(!ui.PageControl1->isTabVisible(2)); // no areas in use
        m->show();
        QVERIFY(SaveShot(m->grab(), QStringLiteral("recipient-dialog") + QStringLiteral(".png")));
        ui.btOK->click();
    });
    const RecipientFields back = ParseRecipientDialogResult(EditRecipient(stored, QStringLiteral("anteckning"), QString()));
    QCOMPARE(back.passVer, stored.passVer);
    QCOMPARE(back.note, QStringLiteral("anteckning"));
    QCOMPARE(back.comdep, QStringLiteral("IT"));
}

// "Importera" on the photo page captures through the capture dialog with the
// photo settings; the picture is the recipient's file only after OK.
void TestRecipientWidgets::recipientPhotoCaptured()
{
    QTemporaryDir dir;
    SetAppFolder(dir.path());
    const QString source = dir.filePath(QStringLiteral("kamera.jpg"));
    // The source has the same proportion as the 150:200 set below, so the photo is expected at
    // exactly a quarter of the size in both directions: 600 by 800 becomes 150 by 200.
    QImage picture(600, 800, QImage::Format_RGB888);
    picture.fill(qRgb(200, 60, 40));
    QVERIFY(picture.save(source, "JPG", 95));
    // The capture settings are shared by the program, so they start from their defaults here and
    // are put back to them at the end.
    CaptureSettingsNow() = CaptureSettings();
    CaptureSettingsNow().photoProportion = QStringLiteral("150:200\tpx");
    // Stands in for the file dialog and always answers with the prepared picture. It refers to the
    // local "source", so it has to be removed before the function ends.
    TdlgCapture::setDefaultFileChooser([&](TdlgCapture*, bool, const QString&) { return source; });
    const QString photoFile = ResolvePath(RecipientPhotoFile(QStringLiteral("000043")));
    RecipientFields stored;
    stored.id = QStringLiteral("000043");
    stored.enamn = QStringLiteral("Lind");
    // The cancelled round must come first: in both rounds the callback checks that no photo file
    // exists before OK, and a file saved by a confirmed round would break that.
    for (bool confirm : { false, true }) {
        ModalDriver edit(QStringLiteral("dlgEditMottagare"), [confirm](QDialog* d) {
            auto* m = qobject_cast<TdlgEditMottagare*>(d);
            ModalDriver capture(QStringLiteral("dlgCapture"), [](QDialog* c) {
                // "OK": the picture taken, the dialog accepted.
                auto* dialog = qobject_cast<TdlgCapture*>(c);
                QVERIFY(dialog && dialog->acceptImage());
                dialog->accept();
            });
            UiOf(m).btImport->click();
            QVERIFY(capture.ran());
            // The captured picture is held in the dialog at the set size while the file is still
            // missing, so nothing is written at the moment of capture.
            QVERIFY(m->photoChanged());
            QCOMPARE(m->photo().size(), QSize(150, 200));
            QVERIFY(!QFileInfo::exists(ResolvePath(RecipientPhotoFile(QStringLiteral("000043")))));
            if (confirm)
                UiOf(m).btOK->click();
            else
                d->reject();
        });
        EditRecipient(stored, QString(), QString());
        QVERIFY(edit.ran());
        // The file exists after the round that ended with OK and not after the cancelled one.
        QCOMPARE(QFileInfo::exists(photoFile), confirm);
    }
    QImage saved;
    // Loaded as JPEG explicitly, so the check covers the format of the saved file as well as its
    // size.
    QVERIFY(saved.load(photoFile, "JPG"));
    QCOMPARE(saved.size(), QSize(150, 200));
    TdlgCapture::setDefaultFileChooser({});
    CaptureSettingsNow() = CaptureSettings();
}

// Supplies main() with the application object that widgets need. The include after it brings in
// the generated meta-object code, which a Q_OBJECT class defined in a .cpp file needs.
QTEST_MAIN(TestRecipientWidgets)
#include "test_recipientwidgets.moc"
