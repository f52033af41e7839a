// The visit dialog driven as a user would, on SQLite and MariaDB: every
// mode, the checks on OK, person matching, and the rows and person-linked
// data the desk's save leaves behind.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/fieldlists.h"
#include "data/notes.h"
#include "data/upkeep.h"
#include "data/visitrows.h"
#include "dbharness.h"
#include "dbmodulefixture.h"
#include "foundation/codec.h"
#include "foundation/datetimevalue.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/tests/modaldriver.h"
#include "imaging/ui/capturedialog.h"
#include "records/ui/personmatch.h"
#include "records/ui/recipientpicker.h"
#include "records/ui/visitdialog.h"
#include "records/ui/visitdialoghooks.h"
#include "records/ui/tests/visitdialogtesting.h"
#include "foundation/tests/shots.h"
#include "foundation/ui/tests/dialogtesting.h"

// Plays a user inside the modal visit dialog and then does the desk's part, so the tests can
// compare the returned record, the database and the files. A typical test opens a database with
// open(), adds earlier visits with addRow(), runs the dialog through drive() and stores its record
// with save(). Notes, addresses, attachments and photos wait in a process-wide set of pending
// writes from OK until save() commits them, so drive() must come before save(). Settings, folders,
// caches and the clock are process-wide too; init() sets them up and cleanup() closes the
// database.
ZZ_DIALOG_TESTING(TdlgPersonMatch)

using namespace DbModuleTest;

namespace {

// The rooms beside the dialog as a test sets them up.
class FakeRooms : public VisitDialogHooks {
public:
    // Switches the area list and areasInUse() together, so the dialog does not see areas in use
    // with an empty list.
    bool areas = false;
    // Applies to area 3 alone; area 5 has no responsible person whatever this says.
    bool responsible = false;
    // The path the file chooser hands back. The chooser opens no window here, so a test sets this
    // before it clicks the add button.
    QString attachment;
    QString areaList() override { return areas ? QStringLiteral("Labb=3\tLager=5\t") : QString(); }
    bool areasInUse() override { return areas; }
    bool areaHasResponsible(int id) override { return responsible && id == 3; }
    QString areaName(int id) override { return id == 3 ? QStringLiteral("Labb") : id == 5 ? QStringLiteral("Lager") : QString(); }
    QString chooseAttachment(QWidget*) override { return attachment; }

};

// Binds the values to the question marks in order and returns false when preparing or executing
// fails.
bool run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec();
}

QString value(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return QStringLiteral("<none>");
    return q.value(0).toString();
}

// Null when the dialog has no such field, and also when the field is not a line edit, as with the
// multi-line "extra" in interfaceLayout().
QLineEdit* field(TdlgEditNew* dialog, const QString& name)
{
    return qobject_cast<QLineEdit*>(dialog->FindFieldEditByName(name));
}

// The date edit a row of a table names.
QLineEdit* dateEdit(TdlgEditNew* dialog, const QString& name)
{
    const auto& ui = VisitUi(dialog);
    return name == u"edGiltFr" ? ui.edGiltFr
        : name == u"edGiltTill" ? ui.edGiltTill
        : name == u"edCheckIn"  ? ui.edCheckIn
        : name == u"edCheckUt"  ? ui.edCheckUt
                                : nullptr;
}

} // namespace

// Qt Test calls the slot with the _data suffix first and then runs the test once per row it added,
// with init() and cleanup() around each run. Most rows here stand for database engines, so a test
// body has to work unchanged on each of them.
class TestVisitDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newVisitorIsSavedWithItsPersonData_data() { DbHarness::addEngineRows(); }
    void newVisitorIsSavedWithItsPersonData();
    void cancelWritesNothing_data() { DbHarness::addEngineRows(); }
    void cancelWritesNothing();
    void changeModeAttachmentsOnOkOnly_data() { DbHarness::addEngineRows(); }
    void changeModeAttachmentsOnOkOnly();
    void returnVisitKeepsTheName_data() { DbHarness::addEngineRows(); }
    void returnVisitKeepsTheName();
    void groupMembers_data() { DbHarness::addEngineRows(); }
    void groupMembers();
    void personMatch_data();
    void personMatch();
    void matchedReturnVisitKeepsNotesAndAddress_data() { DbHarness::addEngineRows(); }
    void matchedReturnVisitKeepsNotesAndAddress();
    void newVisitorAfterMatchStillMeetsAreaRules_data() { DbHarness::addEngineRows(); }
    void newVisitorAfterMatchStillMeetsAreaRules();
    void checksOnOk_data() { DbHarness::addEngineRows(); }
    void checksOnOk();
    void areaChoice_data();
    void areaChoice();
    void interfaceLayout_data() { DbHarness::addEngineRows(); }
    void interfaceLayout();
    void badInterfaceLayoutFallsBackOnce_data() { DbHarness::addEngineRows(); }
    void badInterfaceLayoutFallsBackOnce();
    void recipientTyping_data();
    void recipientTyping();
    // Shares the rows of recipientTyping(), so both picker tests run on SQLite alone.
    void recipientPickedWithMouse_data() { recipientTyping_data(); }
    void recipientPickedWithMouse();
    void typedDates_data();
    void typedDates();
    void capturedPhotoIsSavedWithTheRow_data();
    void capturedPhotoIsSavedWithTheRow();
    void personFilesStayInTheirFolders_data();
    void personFilesStayInTheirFolders();

private:
    bool open(const DbHarness::TestDatabase& t);
    // Runs the dialog; the action plays the user inside it.
    QString drive(int mode, const QString& record, const std::function<void(TdlgEditNew*)>& action);
    // The desk's part: append (or update) the row, then the person-linked data.
    QString save(const QString& record, bool newRow);
    qint64 addRow(const QSqlDatabase& db, const QString& id, const QString& person, const QString& enamn,
        const QString& fnamn, const QString& extra = QString());
    void screenshot(TdlgEditNew* dialog, const QString& name);

    ScriptedPrompter prompter_;
    // Like deskScope_, declared after the object it points to, so it is destroyed before it.
    std::unique_ptr<Prompt::Scope> promptScope_;
    RecordingDesk desk_;
    std::unique_ptr<DeskScope> deskScope_;
    // Installed once by address, so tests change this object in place and do not replace it.
    FakeRooms rooms_;
    std::unique_ptr<QTemporaryDir> root_;
};

// Installs the prompter, the desk and the room hooks once for the whole run. What a single test
// may alter in them is put back by init().
void TestVisitDialog::initTestCase()
{
    promptScope_ = std::make_unique<Prompt::Scope>(&prompter_);
    deskScope_ = std::make_unique<DeskScope>(&desk_);
    desk_.user = QStringLiteral("reception");
    VisitDialogHooksScope::install(&rooms_);
}

void TestVisitDialog::init()
{
    // The expected texts rest on this moment: the default valid-to date is 2024-05-17, and a typed
    // "21" becomes 2024-05-21.
    Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(9, 30)));
    prompter_.clear();
    // Assigning a new folder deletes the previous one with its files, so attachments and photos do
    // not leak from one test to the next. The paths below are derived from it and must follow.
    root_ = std::make_unique<QTemporaryDir>();
    SetAppFolder(root_->path());
    // The slash belongs to the value, because file names are appended directly, as in
    // VisitImageFolder() + person + ".jpg".
    SetVisitImageFolder(root_->filePath(QStringLiteral("Image")) + QLatin1Char('/'));
    // Back to the defaults before the one deviation, so a setting changed by an earlier test does
    // not carry over. Addresses are switched on because several tests store them.
    VisitDialogConfig() = VisitDialogSettings();
    VisitDialogConfig().noAddresses = false;
    rooms_ = FakeRooms();
    VisitFieldOrder.clear();
    HiddenColumns.clear();
    // A faulty layout is reported once and then kept quiet about; without this reset
    // badInterfaceLayoutFallsBackOnce() would depend on which tests ran before it.
    ResetInterfaceLayoutReport();
    // Some tests, personMatch() among them, end with "Klar" and no save(). What they left pending
    // would otherwise be committed by the next test that saves.
    DiscardVisitDialogWrites();
}

// The next run may use another engine, so the connection is closed and the source and the cached
// column list are emptied with it.
void TestVisitDialog::cleanup()
{
    CloseDatabase();
    DbSource.clear();
    VisitColumnCache.clear();
    Clock::reset();
}

// Opens the module on the test database and adds two errands: "Möte", which names a layout and is
// used by addRow(), and "Leverans", which has none and is carried over in groupMembers(). The
// caller keeps t alive for as long as the module uses it.
bool TestVisitDialog::open(const DbHarness::TestDatabase& t)
{
    QString why;
    if (!openModuleOn(t, &why)) {
        qWarning() << why;
        return false;
    }
    return run(t.db(), QStringLiteral("INSERT INTO Arende (Arende, Layout) VALUES ('Möte', 'Standard.vmb')"))
        && run(t.db(), QStringLiteral("INSERT INTO Arende (Arende, Layout) VALUES ('Leverans', '')"));
}

// Returns the record from EditVisit, which is empty when the dialog was cancelled. A failed
// QVERIFY inside the action leaves the action alone; the test goes on after drive().
QString TestVisitDialog::drive(int mode, const QString& record, const std::function<void(TdlgEditNew*)>& action)
{
    // Has to exist before EditVisit is called, since that call does not return until the dialog is
    // closed.
    ModalDriver driver(QStringLiteral("dlgEditNew"), [&](QDialog* d) { action(as<TdlgEditNew>(d)); });
    const QString result = EditVisit(mode, record);
    if (!driver.ran())
        qWarning("the visit dialog did not open");
    return result;
}

// Stores the row first and commits the person-linked data afterwards, as those writes need numbers
// that a new row gets on saving. Returns the record as read back from the table, or an empty text
// when the row could not be stored, in which case nothing is committed.
QString TestVisitDialog::save(const QString& record, bool newRow)
{
    Dataset& list = frmDbLite()->Table1;
    if (!list.open(frmDbLite()->ADOConnection1(), SqlStatement(QStringLiteral("Select * From [Besokare] Order By [ID_Visit]")),
            QStringLiteral("Besokare")))
        return QString();
    // A copy, because AddVisit takes the record by reference and may change it.
    QString row = record;
    if (newRow) {
        if (!AddVisit(list, row, QStringLiteral("NoMoveToOld=1")))
            return QString();
    } else {
        // A record without ID_Visit gives -1, which finds no row, so the save stops here.
        if (!list.locate(QStringLiteral("ID_Visit"), { GetRecordInt(QStringLiteral("ID_Visit"), record, -1) })
            || !UpdateRowFromRecord(list, record))
            return QString();
    }
    // The table is sorted by ID_Visit, so after a refresh the last row is the newly added one. A
    // changed row can lie anywhere and is looked up again by its number below.
    list.refresh();
    list.last();
    if (!newRow)
        list.locate(QStringLiteral("ID_Visit"), { GetRecordInt(QStringLiteral("ID_Visit"), record, -1) });
    // Read from the table and not taken from the dialog's record: for a new visitor that record
    // has an empty Id_Person, and the notes, address and files are stored under the person's
    // number.
    const QString saved = CurrentRowRecord(&list);
    QString error;
    if (!CommitVisitDialogWrites(saved, &error))
        qWarning() << error;
    return saved;
}

// Adds an earlier visit directly in SQL, past the dialog and its rules. Its dates in April 2024
// lie before the fixed clock, so it counts as over. Returns the highest ID_Visit, which is the row
// just added.
qint64 TestVisitDialog::addRow(const QSqlDatabase& db, const QString& id, const QString& person, const QString& enamn,
    const QString& fnamn, const QString& extra)
{
    run(db,
        QStringLiteral("INSERT INTO Besokare (ID, ID_PERSON, ENAMN, FNAMN, EXTRA, ARENDE, STATUS, GILTFROM, GILTTOM) "
                       "VALUES (?, ?, ?, ?, ?, 'Möte', '3', '2024-04-01', '2024-04-02')"),
        { id, person, enamn, fnamn, extra });
    return value(db, QStringLiteral("SELECT MAX(ID_Visit) FROM Besokare")).toLongLong();
}

void TestVisitDialog::screenshot(TdlgEditNew* dialog, const QString& name)
{
    QApplication::processEvents();
    SaveShot(dialog->grab(), name + QStringLiteral(".png"));
}

void TestVisitDialog::newVisitorIsSavedWithItsPersonData()
{
    ZZ_OPEN_TEST_DB(t);
    QVERIFY(open(t));
    const QString file = root_->filePath(QStringLiteral("intyg.txt"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("intyg");
    f.close();
    rooms_.attachment = file;
    const QString result = drive(NewVisitor, QString(), [&](TdlgEditNew* d) {
        const auto& ui = VisitUi(d);
        QCOMPARE(d->windowTitle(), QString("Ny besökare"));
        // A new visitor gets the panel with "Klar" and the button for adding more; the plain OK
        // panel belongs to the change mode.
        QVERIFY(ui.paAddMore->isVisible());
        QVERIFY(!ui.paOK->isVisible());
        QCOMPARE(ui.edGiltTill->text(), QString("2024-05-17"));
        field(d, "enamn")->setText("Åström");
        field(d, "fnamn")->setText("Åsa");
        field(d, "foretag")->setText("Gäddan AB");
        ui.meBesAnt->setPlainText("Allergisk mot nötter\nKommer med rullstol");
        ui.edUtadr->setText("Storgatan 1");
        ui.edEpost->setText("asa@example.se");
        ui.btAttachAdd->click();
        QCOMPARE(ui.lvAttachment->topLevelItemCount(), 1);
        ui.pcRight->setCurrentIndex(0);
        d->show();
        screenshot(d, "visitdialog-standard");
        ui.btKlar->click();
    });
    QVERIFY(!result.isEmpty());
    // GetRecordValue gives an empty text both for an empty value and for a missing key, so the two
    // checks below are needed to show that the keys are there, waiting to be filled on saving.
    QCOMPARE(GetRecordValue("ID", result), QString());
    QVERIFY(RecordHasKey("ID", result));
    QVERIFY(RecordHasKey("Id_Person", result));
    QCOMPARE(GetRecordValue("pFilter", result), QString("1"));
    QCOMPARE(GetRecordValue("Status", result), QString("0"));
    // The dialog was closed with "Klar"; the button for adding more leaves this false, as
    // groupMembers() shows.
    QVERIFY(LastVisitDialogOutcome().groupDone);
    // Nothing person-linked is written before the row exists.
    QCOMPARE(value(t.db(), "SELECT COUNT(*) FROM Ant"), QString("0"));
    QCOMPARE(value(t.db(), "SELECT COUNT(*) FROM Adress"), QString("0"));
    QVERIFY(PendingVisitDialogWrites().any());

    const QString saved = save(result, true);
    const QString person = GetRecordValue("Id_Person", saved);
    QVERIFY(!person.isEmpty());
    QCOMPARE(value(t.db(), "SELECT ENAMN FROM Besokare WHERE ID_PERSON = ?", { person }), QString("Åström"));
    QCOMPARE(value(t.db(), "SELECT FORETAG FROM Besokare WHERE ID_PERSON = ?", { person }), QString("Gäddan AB"));
    // The edit separates lines with a bare line feed, but the notes come back with a carriage
    // return and a line feed.
    QCOMPARE(ReadPersonNotes(person), QString("Allergisk mot nötter\r\nKommer med rullstol"));
    QCOMPARE(value(t.db(), "SELECT UTADR FROM Adress WHERE ID_PERSON = ?", { person }), QString("Storgatan 1"));
    QCOMPARE(value(t.db(), "SELECT EPOST FROM Adress WHERE ID_PERSON = ?", { person }), QString("asa@example.se"));
    // The folder bears the person's number, which did not exist when the file was chosen; the copy
    // can therefore only be made after the row is saved.
    QVERIFY(QFile::exists(root_->filePath("Attachments/" + person + "/intyg.txt")));
}

void TestVisitDialog::cancelWritesNothing()
{
    ZZ_OPEN_TEST_DB(t);
    QVERIFY(open(t));
    const QString result = drive(NewVisitor, QString(), [](TdlgEditNew* d) {
        const auto& ui = VisitUi(d);
        field(d, "enamn")->setText("Berg");
        ui.meBesAnt->setPlainText("anteckning");
        ui.btCancel->click();
    });
    QVERIFY(result.isEmpty());
    QVERIFY(!PendingVisitDialogWrites().any());
    // Even with a record that names a person, a commit after Cancel succeeds and finds nothing to
    // write.
    QVERIFY(CommitVisitDialogWrites("Id_Person=000001\tID_Visit=1\t"));
    QVERIFY(ReadPersonNotes("000001").isEmpty());
    QCOMPARE(value(t.db(), "SELECT COUNT(*) FROM Ant"), QString("0"));
}

void TestVisitDialog::changeModeAttachmentsOnOkOnly()
{
    ZZ_OPEN_TEST_DB(t);
    QVERIFY(open(t));
    const qint64 visit = addRow(t.db(), "000010", "000007", "Berg", "Anna");
    QVERIFY(QDir().mkpath(root_->filePath("Attachments/000007")));
    // The attachment the person already has. The test deletes this one and adds karta.png, so the
    // two operations can be told apart on disk.
    const QString kept = root_->filePath("Attachments/000007/kvitto.pdf");
    QFile k(kept);
    QVERIFY(k.open(QIODevice::WriteOnly));
    k.close();
    const QString newFile = root_->filePath("karta.png");
    QFile n(newFile);
    QVERIFY(n.open(QIODevice::WriteOnly));
    n.close();
    rooms_.attachment = newFile;
    QString record;
    QVERIFY(frmDbLite()->Table1.open(t.db(), SqlStatement(QStringLiteral("Select * From [Besokare]")), "Besokare"));
    record = CurrentRowRecord(&frmDbLite()->Table1);
    QCOMPARE(GetRecordInt("ID_Visit", record, -1), int(visit));
    // Adding takes the list from one entry to two, and deleting the first, which is the stored
    // kvitto.pdf, brings it back to one. The check at the top also shows that the second round
    // starts from the files on disk and not from the cancelled list.
    auto changeAttachments = [](TdlgEditNew* d) {
        const auto& ui = VisitUi(d);
        QCOMPARE(ui.lvAttachment->topLevelItemCount(), 1);
        ui.btAttachAdd->click();
        ui.lvAttachment->setCurrentItem(ui.lvAttachment->topLevelItem(0));
        ui.btAttachDelete->click();
        QCOMPARE(ui.lvAttachment->topLevelItemCount(), 1);
    };
    // Cancel undoes both.
    drive(ChangeVisit, record, [&](TdlgEditNew* d) {
        changeAttachments(d);
        VisitUi(d).btCancel->click();
    });
    // Commits after the cancelled round on purpose: had the changes been kept pending, they would
    // take effect here.
    CommitVisitDialogWrites(record);
    QVERIFY(QFile::exists(kept));
    QVERIFY(!QFile::exists(root_->filePath("Attachments/000007/karta.png")));
    // OK applies them once the change is saved.
    const QString result = drive(ChangeVisit, record, [&](TdlgEditNew* d) {
        const auto& ui = VisitUi(d);
        QCOMPARE(d->windowTitle(), QString("Ändra"));
        QVERIFY(ui.paOK->isVisible());
        changeAttachments(d);
        field(d, "enamn")->setText("Bergström");
        ui.BitBtn1->click();
    });
    // OK has been given but the row is not saved yet, so the deleted attachment must still be on
    // disk.
    QVERIFY(QFile::exists(kept));
    save(result, false);
    QVERIFY(!QFile::exists(kept));
    QVERIFY(QFile::exists(root_->filePath("Attachments/000007/karta.png")));
    QCOMPARE(value(t.db(), "SELECT ENAMN FROM Besokare WHERE ID_Visit = ?", { visit }), QString("Bergström"));
    // A change keeps the visit's own ID, unlike a return visit, which gets a new one.
    QCOMPARE(value(t.db(), "SELECT ID FROM Besokare WHERE ID_Visit = ?", { visit }), QString("000010"));
}

// A return visit starts from an earlier row but becomes a row of its own. The person's number is
// kept and the name is locked, while the visit's ID, booking date and check-in are emptied.
void TestVisitDialog::returnVisitKeepsTheName()
{
    ZZ_OPEN_TEST_DB(t);
    QVERIFY(open(t));
    addRow(t.db(), "000010", "000007", "Berg", "Anna");
    QVERIFY(frmDbLite()->Table1.open(t.db(), SqlStatement(QStringLiteral("Select * From [Besokare]")), "Besokare"));
    const QString record = CurrentRowRecord(&frmDbLite()->Table1);
    const QString result = drive(ReturnVisit, record, [](TdlgEditNew* d) {
        const auto& ui = VisitUi(d);
        QCOMPARE(d->windowTitle(), QString("Nytt besök"));
        QVERIFY(!field(d, "enamn")->isEnabled());
        QVERIFY(!field(d, "fnamn")->isEnabled());
        QCOMPARE(field(d, "enamn")->text(), QString("Berg"));
        QVERIFY(ui.edGiltFr->text().isEmpty());
        QVERIFY(ui.edCheckIn->text().isEmpty());
        // The past valid-to went; the default fills it.
        QCOMPARE(ui.edGiltTill->text(), QString("2024-05-17"));
        ui.BitBtn1->click();
    });
    QCOMPARE(GetRecordValue("ID", result), QString());
    QCOMPARE(GetRecordValue("Id_Person", result), QString("000007"));
    QCOMPARE(GetRecordValue("pFilter", result), QString("1"));
    save(result, true);
    // Two rows for the person show that the return visit was added and did not overwrite the
    // earlier one.
    QCOMPARE(value(t.db(), "SELECT COUNT(*) FROM Besokare WHERE ID_PERSON = '000007'"), QString("2"));
}

void TestVisitDialog::groupMembers()
{
    ZZ_OPEN_TEST_DB(t);
    QVERIFY(open(t));
    // Lets the escort panel appear at all, so that its absence for the second member means
    // something.
    VisitDialogConfig().noEscorts = false;
    // "NewGroup" asks for a group that has no number yet, so the number label stays empty and the
    // title does not mention a group.
    QString result = drive(NewVisitor, "ID_Group=NewGroup\t", [](TdlgEditNew* d) {
        const auto& ui = VisitUi(d);
        QCOMPARE(d->windowTitle(), QString("Ny besökare"));
        QCOMPARE(ui.laIdGroup->text(), QString()); // no number yet
        QVERIFY(ui.paLedsagare->isVisible());
        field(d, "enamn")->setText("Först");
        ui.ckInNew->setChecked(true);
        // Closes the dialog with the member accepted but the group unfinished, so groupDone is
        // false and the desk is expected to open the dialog again.
        ui.btAddMore->click();
    });
    QVERIFY(!result.isEmpty());
    QVERIFY(!LastVisitDialogOutcome().groupDone);
    QVERIFY(LastVisitDialogOutcome().checkIn);
    save(result, true);
    // The next member: the group number and the previous member's choices.
    result = drive(NewVisitor, "ID_Group=17\tArende=Leverans\tCheckinChecked=1\t", [](TdlgEditNew* d) {
        const auto& ui = VisitUi(d);
        QCOMPARE(d->windowTitle(), QString("Ny besökare i grupp 17"));
        QCOMPARE(ui.laIdGroup->text(), QString("17"));
        // The escort panel is offered for the first member and not for the ones that follow.
        QVERIFY(!ui.paLedsagare->isVisible());
        QCOMPARE(ui.edGrupp->text(), QString("1"));
        QCOMPARE(ui.cbAr->currentText(), QString("Leverans"));
        QVERIFY(ui.ckInNew->isChecked());
        field(d, "enamn")->setText("Sist");
        // "Klar" ends the group.
        ui.btKlar->click();
    });
    QVERIFY(LastVisitDialogOutcome().groupDone);
    QCOMPARE(GetRecordValue("ID_Group", result), QString("17"));
    save(result, true);
    QCOMPARE(value(t.db(), "SELECT ID_GROUP FROM Besokare WHERE ENAMN = 'Sist'"), QString("17"));
    QCOMPARE(value(t.db(), "SELECT ARENDE FROM Besokare WHERE ENAMN = 'Sist'"), QString("Leverans"));
}

// Mode 1 takes a sure hit without a question, and mode 0 asks even then. The last column is the
// person number expected in the record, empty when nobody matches.
void TestVisitDialog::personMatch_data()
{
    QTest::addColumn<DbHarness::Engine>("engine");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typedEnamn");
    QTest::addColumn<QString>("typedFnamn");
    QTest::addColumn<bool>("secondPerson");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("person");
    for (DbHarness::Engine e : DbHarness::engines()) {
        // The engine's name in front keeps the row names distinct between engines.
        const QString n = DbHarness::engineName(e) + "/";
        QTest::newRow(qPrintable(n + "sure hit, one person, any case")) << e << 1 << "BERG" << "anna" << false << false
                                                                          << "000007";
        QTest::newRow(qPrintable(n + "sure hit, Swedish letters folded")) << e << 1 << "åström" << "ÅSA" << false << false
                                                                            << "000009";
        // Both spellings of the name match, but they belong to persons 000007 and 000008, so the
        // hit is not sure and mode 1 has to ask too.
        QTest::newRow(qPrintable(n + "sure hit, two people asks")) << e << 1 << "Berg" << "Anna" << true << true << "000008";
        // The same single person as in the first row; the mode alone makes the dialog ask.
        QTest::newRow(qPrintable(n + "ask mode asks")) << e << 0 << "Berg" << "Anna" << false << true << "000007";
        // Used as an SQL pattern, "B%" would find "Berg" and "_nna" would find "Anna"; compared as
        // plain text they find nobody.
        QTest::newRow(qPrintable(n + "pattern characters are no patterns")) << e << 1 << "B%" << "_nna" << false << false
                                                                              << "";
        QTest::newRow(qPrintable(n + "part of a name is no match")) << e << 1 << "Ber" << "Anna" << false << false << "";
    }
}

void TestVisitDialog::personMatch()
{
    ZZ_OPEN_TEST_DB(t);
    QFETCH(int, mode);
    QFETCH(QString, typedEnamn);
    QFETCH(QString, typedFnamn);
    QFETCH(bool, secondPerson);
    QFETCH(bool, asked);
    QFETCH(QString, person);
    QVERIFY(open(t));
    addRow(t.db(), "000010", "000007", "Berg", "Anna");
    // A second visit by the same person. Matching counts persons and not visits, so this must
    // neither trigger a question nor add a line to the match list.
    addRow(t.db(), "000011", "000007", "Berg", "Anna");
    addRow(t.db(), "000012", "000009", "Åström", "Åsa");
    if (secondPerson)
        addRow(t.db(), "000013", "000008", "berg", "ANNA");
    VisitDialogConfig().personCheckMode = mode;
    // Typed names stay as typed: no completion from earlier visits.
    VisitDialogConfig().autoComplete = false;
    // Set by the driver below, so the test can tell a dialog that did not open from one that
    // opened without need.
    bool dialogShown = false;
    // Set up before drive(), because the match dialog opens inside the visit dialog's "Klar" click
    // and the click does not return until it is answered.
    ModalDriver matchDriver(QStringLiteral("dlgPersonMatch"), [&](QDialog* d) {
        dialogShown = true;
        auto* match = as<TdlgPersonMatch>(d);
        auto& ui = UiOf(match);
        QCOMPARE(ui.DBGrid1->rowCount(), secondPerson ? 2 : 1);
        // The last row: the other person when there are two.
        ui.DBGrid1->setCurrentCell(ui.DBGrid1->rowCount() - 1, 1);
        // The first choice takes the marked person, so the visit becomes a return visit; the
        // second, used in newVisitorAfterMatchStillMeetsAreaRules(), keeps the visitor as new.
        ui.cbResult->setCurrentIndex(0);
        ui.btOK->click();
    });
    const QString result = drive(NewVisitor, QString(), [&](TdlgEditNew* d) {
        field(d, "enamn")->setText(typedEnamn);
        field(d, "fnamn")->setText(typedFnamn);
        VisitUi(d).btKlar->click();
    });
    QCOMPARE(dialogShown, asked);
    QCOMPARE(GetRecordValue("Id_Person", result), person);
    QCOMPARE(LastVisitDialogOutcome().returnVisitOfPerson, !person.isEmpty());
    if (!person.isEmpty())
        QCOMPARE(MatchedPersonId(), person);
}

// The visitor is typed in as new but turns out to be known. What was entered must then be added to
// the stored person data and must not replace it. No driver waits for the match dialog, as the
// default settings take a single hit without asking.
void TestVisitDialog::matchedReturnVisitKeepsNotesAndAddress()
{
    ZZ_OPEN_TEST_DB(t);
    QVERIFY(open(t));
    addRow(t.db(), "000010", "000007", "Berg", "Anna");
    QVERIFY(WritePersonNotes("000007", "Tidigare anteckning"));
    QVERIFY(WriteAddress("000007", "", "Gamla vägen 2", "123 45 Ort", "", "", "", "", ""));
    const QString file = root_->filePath("pass.jpg");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    rooms_.attachment = file;
    const QString result = drive(NewVisitor, QString(), [](TdlgEditNew* d) {
        const auto& ui = VisitUi(d);
        field(d, "enamn")->setText("Berg");
        field(d, "fnamn")->setText("Anna");
        ui.meBesAnt->setPlainText("Ny anteckning");
        ui.meVisitAnt->setPlainText("Besöksanteckning");
        ui.btAttachAdd->click();
        ui.btKlar->click();
    });
    QCOMPARE(GetRecordValue("Id_Person", result), QString("000007"));
    const QString saved = save(result, true);
    // The new note goes after the old one with an empty line between them.
    QCOMPARE(ReadPersonNotes("000007"), QString("Tidigare anteckning\r\n\r\nNy anteckning"));
    // The address fields were left empty in the dialog, and empty fields must not wipe the stored
    // address or add a second row.
    QCOMPARE(value(t.db(), "SELECT UTADR FROM Adress WHERE ID_PERSON = '000007'"), QString("Gamla vägen 2"));
    QCOMPARE(value(t.db(), "SELECT COUNT(*) FROM Adress"), QString("1"));
    QVERIFY(QFile::exists(root_->filePath("Attachments/000007/pass.jpg")));
    // Visit notes depend on the database having a place for them, which HasAntIdVisit tells;
    // without it there is nothing to compare.
    if (HasAntIdVisit)
        QCOMPARE(ReadVisitNotes(GetRecordInt("ID_Visit", saved, -1)), QString("Besöksanteckning"));
}

// Declining a match must not be a way past the area checks. The first "Klar" is stopped by the
// missing booking date, the second goes through, and the match question comes up both times.
void TestVisitDialog::newVisitorAfterMatchStillMeetsAreaRules()
{
    ZZ_OPEN_TEST_DB(t);
    QVERIFY(open(t));
    addRow(t.db(), "000010", "000007", "Berg", "Anna");
    rooms_.areas = true;
    rooms_.responsible = true;
    // Makes the match dialog open for the single person found; the other mode would turn the visit
    // into a return visit unasked.
    VisitDialogConfig().personCheckMode = 0;
    int matches = 0;
    auto newVisitor = [&](QDialog* d) {
        ++matches;
        // The second choice: a new visitor, although the name is known.
        UiOf(as<TdlgPersonMatch>(d)).cbResult->setCurrentIndex(1);
        UiOf(as<TdlgPersonMatch>(d)).btOK->click();
    };
    ModalDriver matchDriver(QStringLiteral("dlgPersonMatch"), newVisitor);
    const QString result = drive(NewVisitor, QString(), [&](TdlgEditNew* d) {
        const auto& ui = VisitUi(d);
        QVERIFY(ui.paArea->isVisible());
        field(d, "enamn")->setText("Berg");
        field(d, "fnamn")->setText("Anna");
        ui.cbArea->setCurrentIndex(ui.cbArea->findData(3));
        ui.btKlar->click();
        QVERIFY(d->isVisible());
        QCOMPARE(prompter_.asked().last().text, QString("För att skapa besök till detta område måste bokningsdatum anges."));
        ui.edGiltFr->setText("2024-05-20 10:00");
        ui.ckInNew->setChecked(true);
        prompter_.setNextAnswer(IDOK);
        // The second "Klar" opens the match dialog anew, so another driver is set up for it just
        // before the click.
        ModalDriver again(QStringLiteral("dlgPersonMatch"), newVisitor);
        ui.btKlar->click();
    });
    QCOMPARE(matches, 2);
    QCOMPARE(prompter_.asked().last().text, QString("Besöket är inte godkänt ännu, så det går inte att checka in."));
    // The check-in box was ticked, but a visit still waiting for approval cannot be checked in, so
    // the wish is dropped and the status becomes 6.
    QVERIFY(!LastVisitDialogOutcome().checkIn);
    QCOMPARE(GetRecordValue("Status", result), QString("6"));
    QCOMPARE(GetRecordValue("AreaID", result), QString("3"));
    // Empty, not 000007: the declined match must leave no person number behind.
    QCOMPARE(GetRecordValue("Id_Person", result), QString());
}

void TestVisitDialog::checksOnOk()
{
    ZZ_OPEN_TEST_DB(t);
    QVERIFY(open(t));
    QFile props(root_->filePath("properties.cfg"));
    QVERIFY(props.open(QIODevice::WriteOnly));
    // The header makes "foretag" a required field and the Nr line carries a counter standing at
    // 0042. The file is written in code page 1252, as the program reads it.
    props.write(Cp1252::encode("Header\treq=foretag\t\r\nNr\t4\t0042\t0\t\t\r\n"));
    props.close();
    VisitDialogConfig().recipientRequired = true;
    const QString result = drive(NewVisitor, QString(), [&](TdlgEditNew* d) {
        const auto& ui = VisitUi(d);
        QCOMPARE(field(d, "nr")->text(), QString("0042"));
        // The checks come one at a time: the missing recipient first, and once that is given the
        // missing company. Each refusal keeps the dialog open, so the next click continues with
        // the same entries.
        ui.btKlar->click();
        QCOMPARE(prompter_.asked().last().text, QString("Besöksmottagare måste anges."));
        ui.edMotNamnSel->setText("Vakten");
        ui.btKlar->click();
        QCOMPARE(prompter_.asked().last().text, QString("\"Företag\" måste fyllas i."));
        field(d, "foretag")->setText("Firma");
        ui.btKlar->click();
    });
    QCOMPARE(GetRecordValue("Nr", result), QString("0042"));
    QCOMPARE(GetRecordValue("mottagare", result), QString("Vakten"));
    save(result, true);
    // The counter moved on once the row was saved.
    QFile written(root_->filePath("properties.cfg"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    // 0042 was used, so the file now holds 0043 with its leading zeros kept.
    QVERIFY(written.readAll().contains("Nr\t4\t0043\t0\t\t"));
    // A change does not require a recipient.
    QVERIFY(frmDbLite()->Table1.open(t.db(), SqlStatement(QStringLiteral("Select * From [Besokare]")), "Besokare"));
    QString row = CurrentRowRecord(&frmDbLite()->Table1);
    // Empties both the recipient's number and the name; either one left in place could satisfy the
    // check that is meant not to run.
    row = SetRecordValue("id_mottag", QString(), SetRecordValue("mottagare", QString(), row));
    const QString changed = drive(ChangeVisit, row, [](TdlgEditNew* d) {
        const auto& ui = VisitUi(d);
        ui.edMotNamnSel->clear();
        ui.BitBtn1->click();
    });
    QVERIFY(!changed.isEmpty());
}

// "opening" is the record as it was when the dialog opened; the other columns are the choice made
// in it and the result. An approval holds as long as area and booking date are the same as in the
// opening record.
void TestVisitDialog::areaChoice_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<int>("area");
    QTest::addColumn<bool>("responsible");
    QTest::addColumn<QString>("bookedFrom");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("approver");
    const QString approved = "AreaID=3\tAreaApproveMotID=M1\tAreaApproveDate=2024-05-01\tGiltFrom=2024-05-20\tStatus=1\t";
    QTest::newRow("first registration waits") << "" << 3 << true << "2024-05-20" << "6" << "";
    QTest::newRow("approved and unchanged stays") << approved << 3 << true << "2024-05-20" << "1" << "M1";
    // The date moves from the 20th to the 21st, so the approval no longer covers the visit: the
    // approver is emptied and the status goes back to 6.
    QTest::newRow("new booking date clears approval") << approved << 3 << true << "2024-05-21" << "6" << "";
    QTest::newRow("refused stays refused") << QString(approved).replace("Status=1", "Status=7") << 3 << true
                                           << "2024-05-20" << "7" << "M1";
    // Area 0 stands for no area. The approver goes, but there is nobody to wait for, so the status
    // stays 1.
    QTest::newRow("nothing clears approval") << approved << 0 << false << "2024-05-20" << "1" << "";
    QTest::newRow("area without responsible") << "" << 5 << false << "2024-05-20" << "1" << "";
}

void TestVisitDialog::areaChoice()
{
    QFETCH(QString, opening);
    QFETCH(int, area);
    QFETCH(bool, responsible);
    QFETCH(QString, bookedFrom);
    QFETCH(QString, status);
    QFETCH(QString, approver);
    // The record goes in with status 1 whatever the opening record had. A result of 7 must
    // therefore have been taken from the opening record, and a 6 must have been set by the
    // function.
    const QString record = ApplyAreaChoice(SetRecordValue("Status", "1", opening), opening,
        { area, area ? QString("Labb") : QString(), responsible, bookedFrom });
    QCOMPARE(GetRecordValue("Status", record), status);
    QCOMPARE(GetRecordValue("AreaApproveMotID", record), approver);
    QCOMPARE(GetRecordValue("AreaID", record), QString::number(area));
}

void TestVisitDialog::interfaceLayout()
{
    ZZ_OPEN_TEST_DB(t);
    QVERIFY(open(t));
    QFile layout(root_->filePath("Interface.vmi"));
    QVERIFY(layout.open(QIODevice::WriteOnly));
    // Sizes are in layout units with a decimal comma. The three "dfl" lines place enamn (04),
    // fnamn (05) and extra (10); "mul1" makes the last one multi-line, and "lfx" gives a label
    // text of its own.
    layout.write(Cp1252::encode(
        "typcsz\tver4.20\twid120,00\thei70,00\t\r\n"
        "typftx\tlft1,00\ttop1,00\tfnmArial\tfsz3,00\tfst1\tcol0\tdatVälkommen till receptionen\r\n"
        "typdfl\tlft1,00\ttop8,00\twid55,00\tlon1\tdat04\r\n"
        "typdfl\tlft60,00\ttop8,00\twid55,00\tlon1\tlfxFörnamn\tdat05\r\n"
        "typdfl\tlft1,00\ttop22,00\twid114,00\thei30,00\tmul1\tlon1\tlfxAnteckning om besökaren\tdat10\r\n"
        "typshp\tlft0,00\ttop55,00\twid120,00\thei1,00\tknd2\tbcl-1\tpcl0\r\n"));
    layout.close();
    VisitDialogConfig().useFieldLayout = true;
    const QString result = drive(NewVisitor, QString(), [&](TdlgEditNew* d) {
        const auto& ui = VisitUi(d);
        // If the layout was refused, the first box tells why, and its text becomes the failure
        // message.
        QVERIFY2(d->usesInterfaceLayout(), qPrintable(prompter_.asked().value(0).text));
        // 120 by 70 units become 480 by 280 pixels, four pixels to a unit; the field at left 1,00
        // accordingly sits at x = 4 below.
        QCOMPARE(ui.fieldArea->size(), QSize(480, 280));
        QLineEdit* enamn = field(d, "enamn");
        QVERIFY(enamn);
        QCOMPARE(enamn->pos().x(), 4);
        QCOMPARE(d->FindFieldLabelByName("fnamn")->text(), QString("Förnamn"));
        // The line for this field has no label text, so the field's ordinary caption is used.
        QCOMPARE(d->FindFieldLabelByName("enamn")->text(), QString("Efternamn"));
        auto* memo = qobject_cast<QPlainTextEdit*>(d->FindFieldEditByName("extra"));
        QVERIFY(memo);
        enamn->setText("Öberg");
        field(d, "fnamn")->setText("Örjan");
        memo->setPlainText("Rad ett\nRad två");
        d->show();
        screenshot(d, "visitdialog-interface");
        ui.btKlar->click();
    });
    QCOMPARE(GetRecordValue("enamn", result), QString("Öberg"));
    const QString saved = save(result, true);
    const QString person = GetRecordValue("Id_Person", saved);
    // Line breaks in a visit field are stored as character 0xFF, and opening the visit again turns
    // them back into line breaks.
    QCOMPARE(value(t.db(), "SELECT EXTRA FROM Besokare WHERE ID_PERSON = ?", { person }),
        QString("Rad ett") + QChar(0xFF) + QString("Rad två"));
    // Changing it shows the stored lines again.
    const QString again = drive(ChangeVisit, saved, [](TdlgEditNew* d) {
        QCOMPARE(qobject_cast<QPlainTextEdit*>(d->FindFieldEditByName("extra"))->toPlainText(), QString("Rad ett\nRad två"));
        VisitUi(d).btCancel->click();
    });
    QVERIFY(again.isEmpty());
}

// A layout that cannot be read must not keep the desk from registering visitors: the dialog falls
// back to its standard fields and says so once, not at each opening.
void TestVisitDialog::badInterfaceLayoutFallsBackOnce()
{
    ZZ_OPEN_TEST_DB(t);
    QVERIFY(open(t));
    QFile layout(root_->filePath("Interface.vmi"));
    QVERIFY(layout.open(QIODevice::WriteOnly));
    // "lftX" has no number where the left position belongs, and that one faulty value makes the
    // whole layout unusable.
    layout.write("typcsz\twid100,00\thei50,00\t\r\ntypdfl\tlftX\ttop1,00\twid55,00\tdat04\r\n");
    layout.close();
    VisitDialogConfig().useFieldLayout = true;
    for (int round = 0; round < 2; ++round) {
        drive(NewVisitor, QString(), [](TdlgEditNew* d) {
            QVERIFY(!d->usesInterfaceLayout());
            QVERIFY(d->FindFieldEditByName("enamn"));
            // The standard form names its edits "ed" plus the field name, which shows that the
            // fallback built this field.
            QCOMPARE(d->FindFieldEditByName("enamn")->objectName(), QString("edenamn"));
            VisitUi(d).btCancel->click();
        });
    }
    int reports = 0;
    // Other boxes may have been shown as well, so only those about the layout are counted.
    for (const PromptQuestion& q : prompter_.asked())
        reports += q.text.startsWith("Fältlayouten Interface.vmi") ? 1 : 0;
    QCOMPARE(reports, 1);
}

void TestVisitDialog::recipientTyping_data()
{
    // There is a single row, but the column keeps the name the other tests use for their engine.
    QTest::addColumn<DbHarness::Engine>("engine");
    QTest::newRow("sqlite") << DbHarness::Engine::Sqlite;
}

void TestVisitDialog::recipientTyping()
{
    // The picker is shown without taking the activation; the offscreen
    // platform activates every window it shows, so this runs on a display
    // (the test's xvfb run).
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("needs a display: the picker must not take the activation from the dialog");
    ZZ_OPEN_TEST_DB(t);
    QVERIFY(open(t));
    // Typing "ek" must find the first two, whose surnames begin with it, and leave out Holm, who
    // has it nowhere.
    QVERIFY(WriteRecipient("M1", "Ek", "Eva", "Ekonomi", "", "", "", "", "", ""));
    QVERIFY(WriteRecipient("M2", "Ekberg", "Bo", "Lager", "", "", "", "", "", ""));
    QVERIFY(WriteRecipient("M3", "Holm", "Siv", "Kassa", "", "", "", "", "", ""));
    VisitDialogConfig().recipientSearchWhileTyping = true;
    QString chosen;
    const QString result = drive(NewVisitor, QString(), [&](TdlgEditNew* d) {
        const auto& ui = VisitUi(d);
        d->show();
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        ui.edMotNamnSel->setFocus();
        QTest::keyClicks(ui.edMotNamnSel, "ek");
        // The picker opens some time after the last key, so the check is repeated until it does or
        // time runs out.
        QTRY_VERIFY(PickerOpen());
        QCOMPARE(RecipientPicker()->model()->rowCount(), 2);
        // The dialog keeps the activation and the edit its focus.
        QTest::qWait(100);
        QVERIFY(PickerOpen());
        QVERIFY(ui.edMotNamnSel->hasFocus());
        // Escape closes the picker, the dialog stays.
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(d->isVisible());
        QVERIFY(!PickerOpen());
        // No recipient was chosen, so the edit is cleared for a new search.
        QCOMPARE(ui.edMotNamnSel->text(), QString());
        QTest::keyClicks(ui.edMotNamnSel, "ek");
        QTRY_VERIFY(PickerOpen());
        // Up and Down move the pick, never the caret.
        ui.edMotNamnSel->setCursorPosition(1);
        const QString first = RecipientPicker()->currentId();
        QTest::keyClick(ui.edMotNamnSel, Qt::Key_Down);
        QCOMPARE(ui.edMotNamnSel->cursorPosition(), 1);
        // Read from the picker and not assumed, so the test does not depend on the order in which
        // the two recipients are listed.
        const QString second = RecipientPicker()->currentId();
        QVERIFY(second != first);
        chosen = second;
        // Enter with the picker open takes its recipient instead of closing.
        QTest::keyClick(ui.edMotNamnSel, Qt::Key_Return);
        QVERIFY(d->isVisible());
        QVERIFY(!PickerOpen());
        QCOMPARE(d->recipientId(), second);
        QCOMPARE(ui.edMotNamnSel->text(), second == u"M2" ? QString("Bo Ekberg Lager") : QString("Eva Ek Ekonomi"));
        ui.btKlar->click();
    });
    QVERIFY(!chosen.isEmpty());
    QCOMPARE(GetRecordValue("id_mottag", result), chosen);
}

// The picker's own buttons work with the mouse while the visit dialog runs
// modal: OK takes the current recipient into the visit.
struct TfrmMotSelect::Testing {
    // As a nested member of the picker class, Testing can reach its private ui_.
    static QPushButton* ok(TfrmMotSelect* picker) { return picker->ui_.btOK; }
};

void TestVisitDialog::recipientPickedWithMouse()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("needs a display: the picker must not take the activation from the dialog");
    ZZ_OPEN_TEST_DB(t);
    QVERIFY(open(t));
    QVERIFY(WriteRecipient("M1", "Berg", "Anna", "Ekonomi", "", "", "", "", "", ""));
    // With searching while typing off, the typed name does nothing until Enter is pressed, which
    // then opens the picker.
    VisitDialogConfig().recipientSearchWhileTyping = false;
    const QString result = drive(NewVisitor, QString(), [&](TdlgEditNew* d) {
        // A failed check returns from the action with the dialog still open, and EditVisit would
        // then go on waiting for a user. The guard rejects the dialog in that case and does
        // nothing once "Klar" has closed it.
        const auto closeOnFailure = qScopeGuard([d] {
            if (d->isVisible())
                d->reject();
        });
        const auto& ui = VisitUi(d);
        d->show();
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        ui.edMotNamnSel->setFocus();
        QTest::keyClicks(ui.edMotNamnSel, "Berg");
        QTest::keyClick(ui.edMotNamnSel, Qt::Key_Return);
        QTRY_VERIFY(PickerOpen());
        QVERIFY(QTest::qWaitForWindowExposed(RecipientPicker()));
        // Through the window, as the platform delivers a click.
        QPushButton* ok = TfrmMotSelect::Testing::ok(RecipientPicker());
        // The click goes to the native window, so it has to pass the block that a modal dialog
        // puts on other windows; a click sent straight to the button would succeed even if the
        // picker were blocked. The button's centre is converted to the picker's coordinates for
        // this.
        QTest::mouseClick(RecipientPicker()->windowHandle(), Qt::LeftButton, {},
            ok->mapTo(RecipientPicker(), ok->rect().center()));
        QTRY_VERIFY(!PickerOpen());
        QCOMPARE(d->recipientId(), QString("M1"));
        QCOMPARE(ui.edMotNamnSel->text(), QString("Anna Berg Ekonomi"));
        QTest::mouseClick(ui.btKlar, Qt::LeftButton);
    });
    QCOMPARE(GetRecordValue("id_mottag", result), QString("M1"));
}

// A date typed whole into a date edit stays as typed; the day aid still
// fills in today's month and year. A date or time that the check refuses
// is not saved, whatever the box's answer was when the field was left: OK
// and Klar name the field and keep the dialog open.
void TestVisitDialog::typedDates_data()
{
    // Adds the engine column by itself, since each engine gets several rows here.
    DbHarness::addEngineColumn();
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("keys"); // typed; empty: the text is put there as a whole
    QTest::addColumn<QString>("shown"); // the edit's text after the typing
    QTest::addColumn<int>("exitAnswer"); // to the box when the field is left; 0: none comes
    QTest::addColumn<QString>("refusal"); // the box at "Klar"; empty: saved
    for (DbHarness::Engine e : DbHarness::engines()) {
        const QString n = DbHarness::engineName(e) + QLatin1Char('/');
        QTest::newRow(qPrintable(n + "date and time typed whole"))
            << e << "edGiltFr" << "2026-12-20 09:00" << "2026-12-20 09:00" << 0 << "";
        QTest::newRow(qPrintable(n + "date typed whole")) << e << "edGiltFr" << "2026-12-20" << "2026-12-20" << 0 << "";
        // Two digits are taken as a day and completed from the fixed clock, May 2024.
        QTest::newRow(qPrintable(n + "the day aid")) << e << "edGiltFr" << "21" << "2024-05-21" << 0 << "";
        // Four digits are a day and a month, 28 June, and the year comes from the clock.
        QTest::newRow(qPrintable(n + "the day and month aid")) << e << "edGiltTill" << "2806" << "2024-06-28" << 0 << "";
        QTest::newRow(qPrintable(n + "refused date, Cancel"))
            << e << "edGiltFr" << "" << "2026-26-12-2009:00-20" << int(IDCANCEL)
            << "Felaktigt datum i \"Bokad\": rätta eller töm fältet.";
        // Month 13 does not exist. OK to the box on leaving the field does not make the date
        // acceptable, so "Klar" still has to refuse it.
        QTest::newRow(qPrintable(n + "refused date, OK")) << e << "edCheckIn" << "2026-13-01" << "2026-13-01" << int(IDOK)
                                                           << "Felaktigt datum i \"In\": rätta eller töm fältet.";
        QTest::newRow(qPrintable(n + "refused time, Cancel"))
            << e << "edGiltTill" << "" << "2026-12-20 25:00" << int(IDCANCEL)
            << "Felaktig tid i \"Giltigt tom\": rätta eller töm fältet.";
    }
}

// Fills one date edit, leaves it and presses "Klar". The accepted rows follow the text into the
// record and the database; the refused rows check that the dialog stays open and returns nothing.
void TestVisitDialog::typedDates()
{
    ZZ_OPEN_TEST_DB(t);
    QFETCH(QString, edit);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, exitAnswer);
    QFETCH(QString, refusal);
    QVERIFY(open(t));
    bool stayedOpen = false;
    const QString result = drive(NewVisitor, QString(), [&](TdlgEditNew* d) {
        const auto& ui = VisitUi(d);
        field(d, "enamn")->setText("Öberg");
        QLineEdit* date = dateEdit(d, edit);
        QVERIFY(date);
        // The valid-to edit opens with today's date in it, and the typed keys would otherwise be
        // added to that.
        date->clear();
        if (keys.isEmpty())
            date->setText(shown);
        else
            QTest::keyClicks(date, keys);
        QCOMPARE(date->text(), shown);
        // Queued only for rows that expect a box on leaving the field.
        if (exitAnswer)
            prompter_.setNextAnswer(exitAnswer);
        // Sent by hand, so leaving the field is simulated without the window having to be active,
        // which an offscreen run cannot be relied on to give.
        QFocusEvent left(QEvent::FocusOut);
        QApplication::sendEvent(date, &left);
        // A queued answer that is still there would mean that the expected box did not come.
        QCOMPARE(prompter_.pendingAnswers(), 0);
        QCOMPARE(date->text(), shown);
        const int askedBefore = int(prompter_.asked().size());
        ui.btKlar->click();
        stayedOpen = d->isVisible();
        if (refusal.isEmpty())
            return;
        // Exactly one box per refusal: the field is named once and no other check adds its own.
        QCOMPARE(int(prompter_.asked().size()), askedBefore + 1);
        QCOMPARE(prompter_.asked().last().text, refusal);
        QVERIFY(stayedOpen);
        // The refused dialog is still running and must be closed for drive() to return.
        ui.btCancel->click();
    });
    if (!refusal.isEmpty()) {
        QVERIFY(result.isEmpty());
        return;
    }
    QVERIFY(!stayedOpen);
    // The edits and the columns have different names: edGiltTill is stored in GiltTom, for
    // example.
    const QString column = edit == u"edGiltFr" ? "GiltFrom" : edit == u"edGiltTill" ? "GiltTom" : "CheckIn";
    QCOMPARE(GetRecordValue(column, result), shown);
    save(result, true);
    QCOMPARE(value(t.db(), QStringLiteral("SELECT %1 FROM Besokare WHERE ENAMN = ?").arg(column), { "Öberg" }), shown);
}

// The tests defined below this line are declared in the class above, which is what makes them run;
// a new one needs its declaration there as well.
QTEST_MAIN(TestVisitDialog)
#include "test_visitdialog.moc"

// A photo captured in the dialog (from a picture file through the capture
// dialog) is written as the person's JPEG only once the row is saved; a
// cancelled dialog leaves no file.
void TestVisitDialog::capturedPhotoIsSavedWithTheRow_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("saved") << false;
    QTest::newRow("cancelled") << true;
}

void TestVisitDialog::capturedPhotoIsSavedWithTheRow()
{
    QFETCH(bool, cancel);
    // The rows here vary the ending and not the engine, so the test opens an SQLite database
    // itself.
    DbHarness::TestDatabase t(DbHarness::Engine::Sqlite);
    QVERIFY2(t.isOpen(), qPrintable(t.error()));
    QVERIFY(open(t));
    const QString pictureFile = root_->filePath(QStringLiteral("kamera.jpg"));
    // 900 by 1200 has the same 3:4 shape as the 300:400 set below, so the photo can be scaled down
    // without changing its proportions.
    QImage source(900, 1200, QImage::Format_RGB888);
    source.fill(qRgb(30, 160, 90));
    QVERIFY(source.save(pictureFile, "JPG", 95));
    VisitDialogConfig().photoMethod = CaptureMethod::File;
    VisitDialogConfig().signatureMethod = CaptureMethod::None;
    CaptureSettingsNow() = CaptureSettings();
    CaptureSettingsNow().photoProportion = QStringLiteral("300:400\tpx");
    // The chooser applies to every capture dialog and refers to local variables, so it must be
    // removed before this test ends.
    TdlgCapture::setDefaultFileChooser([&](TdlgCapture*, bool, const QString&) { return pictureFile; });
    bool captured = false;
    const QString result = drive(NewVisitor, QString(), [&](TdlgEditNew* d) {
        const auto& ui = VisitUi(d);
        field(d, "enamn")->setText("Fotograf");
        field(d, "fnamn")->setText("Frida");
        // Set up inside the action, just before the click that opens the capture dialog on top of
        // the visit dialog.
        ModalDriver capture(QStringLiteral("dlgCapture"), [](QDialog* c) {
            // "OK": the picture taken, the dialog accepted.
            auto* dialog = qobject_cast<TdlgCapture*>(c);
            QVERIFY(dialog && dialog->acceptImage());
            dialog->accept();
        });
        ui.btImport->click();
        // Both are needed: the capture dialog was shown, and its picture reached the photo box.
        captured = capture.ran() && !ui.ImFoto->pixmap().isNull();
        // Nothing is on disk while the dialog is open.
        QVERIFY(QDir(VisitImageFolder()).entryList(QDir::Files).isEmpty());
        (cancel ? ui.btCancel : ui.btKlar)->click();
    });
    // Chooser and settings are put back before the first check, because a failed check leaves the
    // test at once.
    TdlgCapture::setDefaultFileChooser({});
    CaptureSettingsNow() = CaptureSettings();
    QVERIFY(captured);
    if (cancel) {
        QVERIFY(result.isEmpty());
        QVERIFY(!PendingVisitDialogWrites().any());
        QVERIFY(QDir(VisitImageFolder()).entryList(QDir::Files).isEmpty());
        return;
    }
    QVERIFY(!result.isEmpty());
    // "Klar" alone writes no photo either; the file appears in save(), when the person has a
    // number to name it by.
    QVERIFY(QDir(VisitImageFolder()).entryList(QDir::Files).isEmpty());
    const QString saved = save(result, true);
    const QString person = GetRecordValue("Id_Person", saved);
    QVERIFY(!person.isEmpty());
    const QString photo = VisitImageFolder() + person + QStringLiteral(".jpg");
    QImage stored;
    QVERIFY(stored.load(photo, "JPG"));
    QCOMPARE(stored.size(), QSize(300, 400));
    // JPEG changes colours slightly, so the green of 160 and the red of 30 may each be off by up
    // to 7.
    const QRgb centre = stored.pixel(150, 200);
    QVERIFY(qAbs(qGreen(centre) - 160) < 8 && qAbs(qRed(centre) - 30) < 8);
    // One file in the folder also shows that no signature image was written beside the photo.
    QCOMPARE(QDir(VisitImageFolder()).entryList(QDir::Files), QStringList { person + QStringLiteral(".jpg") });
}

// A person id names the person's files only inside the photo and attachment
// folders; an id that would lead elsewhere names none, and a picture for it
// is refused, not written.
void TestVisitDialog::personFilesStayInTheirFolders_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("plain");
    QTest::newRow("plain") << "000017" << true;
    QTest::newRow("up") << "../000017" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("drive") << "c:x" << false;
    QTest::newRow("dots") << ".." << false;
    QTest::newRow("control character") << "00\n17" << false;
    // Two spaces: not empty, but no usable file name either.
    QTest::newRow("blank") << "  " << false;
}

void TestVisitDialog::personFilesStayInTheirFolders()
{
    QFETCH(QString, id);
    QFETCH(bool, plain);
    // The three path functions must agree on each id: all give a path for a plain one, and all
    // give an empty text for the others.
    QCOMPARE(!PhotoFileOf(id).isEmpty(), plain);
    QCOMPARE(!SignatureFileOf(id).isEmpty(), plain);
    QCOMPARE(!AttachmentFolderOf(id).isEmpty(), plain);
    if (plain) {
        QCOMPARE(PhotoFileOf(id), VisitImageFolder() + id + QStringLiteral(".jpg"));
        QCOMPARE(SignatureFileOf(id), VisitImageFolder() + QStringLiteral("s") + id + QStringLiteral(".jpg"));
        return;
    }
    // Built by hand, since the dialog is not needed to see what the commit does with such an id.
    PendingVisitWrites writes;
    writes.photo = QImage(30, 40, QImage::Format_RGB888);
    writes.photo.fill(Qt::red);
    QString error;
    QVERIFY(!CommitVisitWrites(writes, QStringLiteral("Id_Person=") + id + QStringLiteral("\tID_Visit=1\t"), &error));
    QVERIFY(error.contains(QStringLiteral("fotot")));
    // The photo folder is Image inside this root, so "../000017" would put its picture right here
    // if it were written.
    QVERIFY(QDir(root_->path()).entryList({ QStringLiteral("*.jpg") }, QDir::Files).isEmpty());
}
