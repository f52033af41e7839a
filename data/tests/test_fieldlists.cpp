// The visit grid's columns from the workstation's settings and the user's
// rights, the field lists, the distinct values of a field, the recipient
// register's list and the type-ahead recipient picker.
#include "data/dialect.h"
#include "data/fieldlists.h"
#include "data/gridcolumns.h"
#include "data/notes.h"
#include "data/dbschema.h"
#include "data/searchindexes.h"
#include "data/sqlconditions.h"
#include "data/sqltoolbox.h"
#include "recipientwords.h"
#include "visitlistfixture.h"

#include "foundation/records.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <optional>

using namespace DbModuleTest;
using namespace VisitListTest;
using DbHarness::Engine;

namespace {

// Answers from a flag whether areas are in use. init() turns it off, and the gridVisibility() rows
// set it as they need.
class AreasOn : public AccessControlServices {
public:
    bool on = false;
    bool areasInUse() override { return on; }
};

// Plays the register's window for BuildRecipientQuery(): a test fills in the filters and the
// visibility beforehand, and reads back what the query set, namely the status text, the clear
// button and the number of width restores.
class FakeRegister : public RecipientRegisterControls {
public:
    // Three filter slots, of which the tests use the first. QStringList::value() returns an empty
    // string for an index outside the list, so a further slot reads as no filter.
    QStringList fields { QString(), QString(), QString() };
    QStringList values { QString(), QString(), QString() };
    bool clearEnabled = false;
    bool visible = false;
    // Counted and not just flagged, so that a test can see that one build of the list restores the
    // widths once.
    int widthRestores = 0;
    QString status;
    QString filterField(int index) override { return fields.value(index); }
    QString filterValue(int index) override { return values.value(index); }
    void setClearEnabled(bool enabled) override { clearEnabled = enabled; }
    void setStatusText(const QString& text) override { status = text; }
    bool isVisible() override { return visible; }
    void restoreColumnWidths() override { ++widthRestores; }
};
using RegisterScope = HookScope<RecipientRegisterControls, &RecipientRegisterHooks::installControls>;

// Writes the rows that the expected values of the tests are worked out from: four visits, eight
// recipients and one archived visit. A row added here changes counts further down, such as the
// "/8" of the register's status and the 11 or 13 rows after a bulk write. It stops at the first
// row that fails, with the reason in why.
bool writeRows(const QSqlDatabase& db, QString* why)
{
    // The one visit with a first name. The distinct values of FNAMN are therefore "Cecilia" alone
    // once the empty ones are dropped.
    QVariantMap withFirstName = visit("000003", "000003", "Berg", "3", "", "", "", "", "M4");
    withFirstName.insert(QStringLiteral("FNAMN"), QStringLiteral("Cecilia"));
    // The last argument is the recipient: M1 has two visits, M2 and M4 one each and the others
    // none. The surname Berg occurs twice, so a list of distinct surnames has three entries for
    // these four rows.
    const QList<QVariantMap> visits = {
        visit("000001", "000001", "Lindqvist", "2", "", "", "", "", "M1"),
        visit("000002", "000002", "Åkesson", "3", "", "", "", "", "M2"),
        withFirstName,
        visit("000004", "000004", "Berg", "2", "", "", "", "", "M1"),
    };
    for (const QVariantMap& v : visits) {
        if (!insertRow(db, QStringLiteral("Besokare"), v, why))
            return false;
    }
    // The surnames Ahl, Andersson and Anka give the picker several matches for "a" whose order is
    // known. "100%" holds a character that is a wildcard in LIKE, and Åberg and Öst sort after Z
    // in Swedish.
    const QList<QVariantMap> recipients = {
        recipient("M1", "Lund", "Lisa", "Ekonomi och drift", "100"),
        recipient("M2", "Berg", "Bo", "Lager", "200"),
        recipient("M3", "Åberg", "Anna", "Ekonomi", "300"),
        recipient("M4", "Öst", "Olle", "Reception", "400"),
        recipient("M5", "Anka", "Kalle", "Lager", "500"),
        recipient("M6", "Ahl", "Per", "Lager", "600"),
        recipient("M7", "Andersson", "Eva", "Lager", "700"),
        recipient("M8", "100%", "Procent", "Lager", "800"),
    };
    for (const QVariantMap& r : recipients) {
        if (!insertRow(db, QStringLiteral("Mottag"), r, why))
            return false;
    }
    // This visit is in the archive table alone, so Nilsson turns up in a list only when that table
    // was read.
    return insertRow(db, QStringLiteral("BesArc"), visit("000009", "000009", "Nilsson", "3"), why);
}

// Cuts a text of CRLF-ended lines into its lines. The empty piece after the last CRLF is dropped,
// so "a\r\nb\r\n" gives two entries and an empty text gives none. An empty line in the middle is
// kept and would show up in a comparison.
QStringList lines(const QString& text)
{
    QStringList out = text.split(QStringLiteral("\r\n"));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// A field that the dataset does not have counts as not visible, so callers can ask about a column
// without first checking that the table has it.
bool fieldVisible(const Dataset& d, const QString& name)
{
    const int i = d.fieldIndex(name);
    return i >= 0 && d.field(i).visible;
}

} // namespace

// The hooks are installed once for the whole run, while each test that needs a database opens its
// own through open(). init() and cleanup() bring the shared state of the module back between data
// rows, because the list settings are global variables that would otherwise leak from one row to
// the next.
class TestFieldLists : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    // Each scope is declared after the object it points to. Members are destroyed in reverse
    // order, so a hook is taken out before the object behind it is gone.
    std::unique_ptr<Prompt::Scope> prompt_;
    RecordingDesk desk_;
    std::unique_ptr<DeskScope> deskScope_;
    AreasOn areas_;
    std::unique_ptr<AccessControlScope> areasScope_;
    FakeControls controls_;
    std::unique_ptr<ControlsScope> controlsScope_;
    FakeRegister register_;
    std::unique_ptr<RegisterScope> registerScope_;
    // Made by open() and destroyed by cleanup(). It stays set when open() fails, because the tests
    // then ask it whether the engine was skipped.
    std::unique_ptr<DbHarness::TestDatabase> db_;

    // Opens a database of the engine, lets the module open on it, writes the rows and builds the
    // visit list. A false result means either that the engine is not available or that a step
    // failed; the caller tells them apart with db_->skipped().
    bool open(Engine engine, QString* why, const QStringList& extraStatements = {})
    {
        db_ = std::make_unique<DbHarness::TestDatabase>(engine);
        if (db_->skipped() || !db_->isOpen()) {
            *why = db_->error();
            return false;
        }
        if (!openModuleOn(*db_, why) || !writeRows(db_->db(), why))
            return false;
        // The extra statements change the tables after the module has opened and read their
        // columns, so the column cache is refreshed before the list is built. Otherwise the new
        // columns would be missing from it.
        if (!extraStatements.isEmpty()) {
            if (!db_->exec(extraStatements, why))
                return false;
            RefreshVisitColumnCache();
        }
        // The build comes last, as it needs the rows and the final set of columns.
        return controls_.build(false, QString(), why);
    }

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        deskScope_ = std::make_unique<DeskScope>(&desk_);
        areasScope_ = std::make_unique<AccessControlScope>(&areas_);
        controlsScope_ = std::make_unique<ControlsScope>(&controls_);
        registerScope_ = std::make_unique<RegisterScope>(&register_);
        // The clock is held at one moment, so that nothing built from the present time depends on
        // the day the tests run.
        Clock::setFixed(QDateTime(QDate(2024, 5, 3), QTime(9, 30)));
    }
    void init()
    {
        resetListState();
        // New values are assigned to the same objects instead of making new objects, because the
        // scopes installed in initTestCase() hold their addresses.
        controls_ = FakeControls();
        register_ = FakeRegister();
        desk_.rules = SqlStatement();
        areas_.on = false;
    }
    void cleanup()
    {
        // The module closes its side before the test database is destroyed; the other way round
        // its datasets would still refer to a connection that is gone.
        CloseDatabase();
        DbSource.clear();
        db_.reset();
    }

    // Which fields the grid hides: technical ones always, the workstation's
    // hidden ones, the user's invisible ones whatever the workstation says,
    // and the area columns while areas are not in use.
    void gridVisibility_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<QString>("variables");
        QTest::addColumn<bool>("areas");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("notShown");
        // Each case gives its name, the workstation's hidden fields, the user's rights variables,
        // whether areas are in use, the fields that must be shown and those that must not. The
        // names differ in case on purpose: "enamn" in the rights must hide ENAMN. AreaID stays
        // hidden even with areas in use, unlike AreaName.
        const QList<std::tuple<const char*, const char*, const char*, bool, const char*, const char*>> cases = {
            { "defaults", "", "", false, "ENAMN,FNAMN,ID,STATUS", "ID_PERSON,PFILTER,ID_Group,AreaName,AreaID" },
            { "workstation hides", "FNAMN\t", "", false, "ENAMN", "FNAMN" },
            { "user may not see", "", "InvisibleFields=ENAMN,RegNr\t", false, "FNAMN", "ENAMN,REGNR" },
            { "user wins over workstation", "FNAMN\t", "Note=1\tInvisibleFields=enamn\t", false, "ID", "ENAMN,FNAMN" },
            { "areas in use", "", "", true, "AreaName,AreaApproveUser", "AreaID" },
        };
        // Each case runs once per engine, and the row name begins with the engine so that a
        // failure tells which one it was.
        for (Engine e : DbHarness::engines()) {
            for (const auto& [name, hidden, variables, areas, shown, notShown] : cases)
                QTest::newRow(qPrintable(DbHarness::engineName(e) + QLatin1Char('/') + QLatin1String(name)))
                    << e << QString::fromUtf8(hidden) << QString::fromUtf8(variables) << areas
                    << QString::fromUtf8(shown) << QString::fromUtf8(notShown);
        }
    }
    void gridVisibility()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, hidden);
        QFETCH(QString, variables);
        QFETCH(bool, areas);
        QFETCH(QString, shown);
        QFETCH(QString, notShown);
        QString why;
        // These columns are added by open() after the rows are written, so they hold NULL in each
        // visit. The test asks about the columns and not about their contents.
        const QStringList areaColumns = {
            QStringLiteral("ALTER TABLE Besokare ADD AreaID int NULL"),
            QStringLiteral("ALTER TABLE Besokare ADD AreaName VARCHAR(100) NULL"),
            QStringLiteral("ALTER TABLE Besokare ADD AreaApproveUser VARCHAR(100) NULL"),
        };
        const bool opened = open(engine, &why, areaColumns);
        // An engine that is not available skips the row. This has to be asked before the check
        // below, which would report the same false result as a failure.
        if (!opened && db_->skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));

        HiddenColumns = hidden;
        UserRightsVariables = variables;
        areas_.on = areas;
        DatasetModel grid;
        Dataset& list = frmDbLite()->Table1;
        QVERIFY(ApplyVisitGridSettings(&grid));
        QCOMPARE(grid.dataset(), &list);
        // Both sides are checked: the field's own flag in the dataset, and the grid model, which
        // has no column for a hidden field and then answers with a negative number.
        for (const QString& f : split(shown)) {
            QVERIFY2(fieldVisible(list, f), qPrintable(f));
            QVERIFY2(grid.columnOfField(f) >= 0, qPrintable(f));
        }
        for (const QString& f : split(notShown)) {
            QVERIFY2(!fieldVisible(list, f), qPrintable(f));
            QVERIFY2(grid.columnOfField(f) < 0, qPrintable(f));
        }

        // The caption-only form neither reads the user's fields nor the
        // areas, and shows every other field again.
        SetGridCaptions(list);
        // None of the rows hides ENAMN through the workstation, so it must be visible here in each
        // of them, also in those where the user's rights had just hidden it.
        QCOMPARE(fieldVisible(list, QStringLiteral("ENAMN")), !hidden.contains(QLatin1String("ENAMN")));
        QVERIFY(fieldVisible(list, QStringLiteral("AreaName")));
        QVERIFY(!fieldVisible(list, QStringLiteral("ID_PERSON")));
    }

    // Captions, order and widths from the column settings.
    void gridCaptionsOrderWidths_data() { DbHarness::addEngineRows(); }
    void gridCaptionsOrderWidths()
    {
        QFETCH(Engine, engine);
        QString why;
        const bool opened = open(engine, &why);
        if (!opened && db_->skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));
        Dataset& list = frmDbLite()->Table1;
        DatasetModel grid;

        // The setting is written with a small "enamn" while the table's field is ENAMN, so the
        // caption is found without regard to case.
        ColumnCaptions = QStringLiteral("enamn=Släktnamn\t");
        // A name that the list does not have is passed over and leaves no gap: STATUS ends up in
        // third place, not fourth.
        GridColumnOrder = QStringLiteral("FNAMN\tNoSuchField\tENAMN\tSTATUS\t");
        ColumnWidths = QStringLiteral("ENAMN=120\tSTATUS=15\t");
        QVERIFY(ApplyVisitGridSettings(&grid));
        QCOMPARE(list.field(0).name.toUpper(), QStringLiteral("FNAMN"));
        QCOMPARE(list.field(1).name.toUpper(), QStringLiteral("ENAMN"));
        QCOMPARE(list.field(2).name.toUpper(), QStringLiteral("STATUS"));
        QCOMPARE(list.field(list.fieldIndex("ENAMN")).label(), QStringLiteral("Släktnamn"));
        // FNAMN and CHECKIN have no caption in the settings and get the built-in ones. ID_Visit
        // has neither, so its label is the field name itself.
        QCOMPARE(list.field(list.fieldIndex("FNAMN")).label(), QStringLiteral("Förnamn"));
        QCOMPARE(list.field(list.fieldIndex("CHECKIN")).label(), QStringLiteral("InCheckad"));
        QCOMPARE(list.field(list.fieldIndex("ID_Visit")).label(), list.field(list.fieldIndex("ID_Visit")).name);
        QCOMPARE(grid.columnWidth(grid.columnOfField("ENAMN")), 120);
        QCOMPARE(grid.columnWidth(grid.columnOfField("STATUS")), 15);
        // FNAMN has no width in the settings and gets the default of 50. The 15 of STATUS is
        // smaller than that and still kept as it is, so the default is not a lower limit.
        QCOMPARE(grid.columnWidth(grid.columnOfField("FNAMN")), 50);
        // A grid held over the list's opening gets the same widths.
        {
            DatasetModel held;
            held.setDataset(&list);
            {
                // The inner block ends the hold before the widths are read, so what is checked is
                // the model after it has taken up the list again.
                const DatasetModelHold hold(&held);
                QVERIFY(ApplyVisitGridSettings(&held));
            }
            QCOMPARE(held.columnWidth(held.columnOfField("ENAMN")), 120);
            QCOMPARE(held.columnWidth(held.columnOfField("STATUS")), 15);
            QCOMPARE(held.columnWidth(held.columnOfField("FNAMN")), 50);
        }

        // The order the user dragged the columns to, without technical fields.
        list.moveField(list.fieldIndex("STATUS"), 0);
        CollectGridColumnOrder(&grid);
        QVERIFY(GridColumnOrder.startsWith(QLatin1String("STATUS\tFNAMN\tENAMN\t"), Qt::CaseInsensitive));
        QVERIFY(!GridColumnOrder.contains(QLatin1String("ID_PERSON"), Qt::CaseInsensitive));

        // A width that is not a whole number is reported; that column gets the default.
        ColumnWidths = QStringLiteral("ENAMN=wide\t");
        QVERIFY(!ApplyVisitGridSettings(&grid, nullptr, &why));
        QVERIFY(why.contains(QLatin1String("ENAMN"), Qt::CaseInsensitive));
        QCOMPARE(grid.columnWidth(grid.columnOfField("ENAMN")), 50);
    }

    // The grid's views hear of the titles only when they differ from those
    // shown: a list set up again with the same titles (held over its opening,
    // as a tab switch holds it, or not) neither measures nor paints its title
    // row again; a caption changed meanwhile is told once. The widths are told.
    void visitGridTitlesTold_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("captions");
        QTest::addColumn<bool>("held");
        // The number of title signals expected from the second setup of the same list: none for
        // unchanged captions and one for a changed caption, with or without a hold.
        QTest::addColumn<int>("told");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            QTest::newRow(qPrintable(n + "held, the same titles")) << e << QString() << true << 0;
            QTest::newRow(qPrintable(n + "held, a caption changed")) << e << "enamn=Släktnamn\t" << true << 1;
            QTest::newRow(qPrintable(n + "the same titles")) << e << QString() << false << 0;
            QTest::newRow(qPrintable(n + "a caption changed")) << e << "enamn=Släktnamn\t" << false << 1;
        }
    }
    void visitGridTitlesTold()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, captions);
        QFETCH(bool, held);
        QFETCH(int, told);
        QString why;
        const bool opened = open(engine, &why);
        if (!opened && db_->skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));
        ColumnCaptions.clear();
        DatasetModel grid;
        grid.setReplacesRowsInPlace(true);
        // The first setup gives the grid its titles. The spies are made after it, so that its
        // signals are not counted.
        QVERIFY(ApplyVisitGridSettings(&grid));
        const int surname = grid.columnOfField(QStringLiteral("ENAMN"));
        const QString before = grid.headerData(surname, Qt::Horizontal, Qt::DisplayRole).toString();
        QSignalSpy titles(&grid, &QAbstractItemModel::headerDataChanged);
        QSignalSpy widths(&grid, &DatasetModel::columnWidthsChanged);
        ColumnCaptions = captions;
        {
            // The optional makes a hold for the rows that ask for one. The block's end releases it
            // before the signals are counted, so signals sent on release are included.
            std::optional<DatasetModelHold> hold;
            if (held)
                hold.emplace(&grid);
            QVERIFY(ApplyVisitGridSettings(&grid));
        }
        QCOMPARE(titles.count(), told);
        // At least one, since the test does not prescribe how often the widths are told, only that
        // they are.
        QVERIFY(widths.count() >= 1);
        QCOMPARE(grid.headerData(surname, Qt::Horizontal, Qt::DisplayRole).toString(),
            captions.isEmpty() ? before : QStringLiteral("Släktnamn"));
        // The captions are a global setting, so the changed one is taken back here.
        ColumnCaptions.clear();
    }

    void fieldLists_data() { DbHarness::addEngineRows(); }
    void fieldLists()
    {
        QFETCH(Engine, engine);
        QString why;
        const bool opened = open(engine, &why);
        if (!opened && db_->skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));
        HiddenColumns = QStringLiteral("REGNR\t");
        // Applied without a grid model: the fields' visibility belongs to the list itself, and
        // TableFieldList() without a table name reads it from there.
        QVERIFY(ApplyVisitGridSettings());

        const QStringList visible = TableFieldList(false).split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        QVERIFY(visible.contains(QStringLiteral("ENAMN"), Qt::CaseInsensitive));
        QVERIFY(!visible.contains(QStringLiteral("REGNR"), Qt::CaseInsensitive));
        QVERIFY(!visible.contains(QStringLiteral("ID_PERSON"), Qt::CaseInsensitive));
        // With captions the list is a record of name=caption fields, which is why GetRecordValue()
        // can look up a caption by its field name.
        const QString withCaptions = TableFieldList(true);
        QCOMPARE(GetRecordValue(QStringLiteral("ENAMN"), withCaptions), QStringLiteral("Efternamn"));

        // A table's own list: every column but the technical ones.
        const QString archive = TableFieldList(false, QStringLiteral("BesArc"));
        // REGNR was hidden in the grid above and must still be here, because a named table's list
        // does not follow the grid's settings.
        QVERIFY(archive.contains(QLatin1String("REGNR"), Qt::CaseInsensitive));
        QVERIFY(!archive.contains(QLatin1String("PFILTER"), Qt::CaseInsensitive));
        QCOMPARE(GetRecordValue(QStringLiteral("COMDEP"), TableFieldList(true, QStringLiteral("Mottag"))),
                 QStringLiteral("Avdelning"));
        QCOMPARE(TableFieldList(false, QStringLiteral("NoSuchTable")), QString());
        // The bracket in this name would end a quoted table name and let the rest be read as SQL.
        // The answer is the same empty list as for an unknown table.
        QCOMPARE(TableFieldList(false, QStringLiteral("Mottag] where 1=1; --")), QString());

        const QString both = VisitAndRecipientFieldList();
        // The visit fields come first, exactly as in the list with captions. The recipient's
        // fields follow, with the table before the name and "Mottagare." before the caption, so
        // that ENAMN of both tables can be told apart.
        QVERIFY(both.startsWith(withCaptions));
        QVERIFY2(both.contains(QLatin1String("mottag.ENAMN=Mottagare.Efternamn\t"), Qt::CaseInsensitive),
                 qPrintable(both));

        const QStringList texts = VisitTextFieldNames().split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        QVERIFY(texts.contains(QStringLiteral("ENAMN"), Qt::CaseInsensitive));
        QVERIFY(!texts.contains(QStringLiteral("ID_Group"), Qt::CaseInsensitive));
        // The function leaves its result in VisitTextFieldCache, and a further call must give the
        // same text.
        QCOMPARE(VisitTextFieldCache, VisitTextFieldNames());
    }

    // The distinct values of a field for pick lists.
    void distinctValues_data()
    {
        // The unsorted rows have at most one expected value or are sorted by the test itself. An
        // unknown field, an unknown table and a field name that carries SQL all give an empty
        // list.
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("withCondition");
        QTest::addColumn<bool>("sort");
        QTest::addColumn<QStringList>("expected");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            // The recipients that have visits; Åberg has none.
            QTest::newRow(qPrintable(n + "recipients of visits, sorted"))
                << e << "Mottag.enamn" << "Besokare" << false << true << QStringList { "Berg", "Lund", "Öst" };
            // Status 3 leaves the visits 000002 and 000003, whose recipients are M2 Berg and M4
            // Öst. Both visits to M1 Lund have status 2, so Lund drops out.
            QTest::newRow(qPrintable(n + "recipients of checked-out visits"))
                << e << "mottag.ENAMN" << "Besokare" << true << true << QStringList { "Berg", "Öst" };
            // Berg has two visits and is listed once. Åkesson comes last because Å follows Z in
            // Swedish; a sort that treats Å as A would put it first.
            QTest::newRow(qPrintable(n + "visit field, sorted the Swedish way"))
                << e << "ENAMN" << "Besokare" << false << true << QStringList { "Berg", "Lindqvist", "Åkesson" };
            QTest::newRow(qPrintable(n + "empty values dropped"))
                << e << "FNAMN" << "Besokare" << false << false << QStringList { "Cecilia" };
            QTest::newRow(qPrintable(n + "unknown field")) << e << "NoSuchField" << "Besokare" << false << false
                                                           << QStringList();
            QTest::newRow(qPrintable(n + "field that is SQL"))
                << e << "ENAMN] FROM [Mottag" << "Besokare" << false << false << QStringList();
            QTest::newRow(qPrintable(n + "unknown table")) << e << "ENAMN" << "NoSuchTable" << false << false
                                                           << QStringList();
        }
    }
    void distinctValues()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, field);
        QFETCH(QString, table);
        QFETCH(bool, withCondition);
        QFETCH(bool, sort);
        QFETCH(QStringList, expected);
        QString why;
        const bool opened = open(engine, &why);
        if (!opened && db_->skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));
        // The status is a bound value, so the condition has to carry its text and its binds
        // together into the query.
        const SqlStatement condition
            = withCondition ? SqlStatement(QStringLiteral("[STATUS] = ?"), { QStringLiteral("3") }) : SqlStatement();
        QStringList got = lines(SelectDistinctFieldValues(field, condition, table, sort));
        // Without sorting, the order is up to the database, so the result is sorted before it is
        // compared.
        if (!sort)
            got.sort();
        QCOMPARE(got, expected);
    }

    void distinctVisitValuesFollowTab_data() { DbHarness::addEngineRows(); }
    void distinctVisitValuesFollowTab()
    {
        QFETCH(Engine, engine);
        QString why;
        const bool opened = open(engine, &why);
        if (!opened && db_->skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));
        // open() has built the list for the tab set at the start. After the change the list is
        // built again, and controls_.listed then names the table that the tab shows.
        controls_.tab = QStringLiteral("Arkiv");
        QVERIFY(controls_.build(false, QString(), &why));
        QCOMPARE(lines(SelectDistinctFieldValues(QStringLiteral("ENAMN"), SqlStatement(), controls_.listed.table, true)),
                 QStringList { "Nilsson" });
        // The last statement sent is looked at too, so that the right value cannot have come from
        // another table.
        QVERIFY(LastSqlText.contains(QLatin1String("BesArc")));
        // This call names its table and does not follow the tab: the visits in Besokare have the
        // statuses 2 and 3, hence two lines.
        QCOMPARE(lines(DistinctFieldValues(QStringLiteral("STATUS"), QStringLiteral("Besokare"))).size(), 2);
    }

    void rulesAndText()
    {
        // The rule is put in parentheses when it is added, also when it stands alone. Without them
        // an "or" inside a rule would combine wrongly with the caller's condition, since "and"
        // binds tighter.
        desk_.rules = SqlStatement(QStringLiteral("[STATUS] = ?"), { QStringLiteral("2") });
        SqlStatement c;
        AddUserDbRules(c);
        QCOMPARE(c.text, QStringLiteral("([STATUS] = ?)"));
        SqlStatement d(QStringLiteral("[ENAMN] = ?"), { QStringLiteral("x") });
        AddUserDbRules(d);
        QCOMPARE(d.text, QStringLiteral("[ENAMN] = ? and ([STATUS] = ?)"));
        // The binds have to follow the order of the question marks in the text: first the caller's
        // "x", then the "2" of the rule.
        QCOMPARE(d.binds, QVariantList({ QStringLiteral("x"), QStringLiteral("2") }));
        desk_.rules = SqlStatement();
        // With no rule the condition is left exactly as it was, without a dangling "and" or empty
        // parentheses.
        SqlStatement e(QStringLiteral("[ENAMN] = ?"), { QStringLiteral("x") });
        AddUserDbRules(e);
        QCOMPARE(e.text, QStringLiteral("[ENAMN] = ?"));

        Dataset memory;
        DatasetField a;
        a.name = QStringLiteral("A");
        DatasetField b;
        b.name = QStringLiteral("B");
        memory.openInMemory({ a, b });
        QVERIFY(memory.append() && memory.setText(0, QStringLiteral("x  ")) && memory.post());
        // The first field is null in this row and must come out as empty text, so the line is a
        // TAB and "y". The first row shows the other side: its trailing blanks are kept and its
        // unset second field is empty.
        QVERIFY(memory.append() && memory.setValue(0, QVariant()) && memory.setText(1, QStringLiteral("y")) && memory.post());
        QVERIFY(memory.moveTo(0));
        QCOMPARE(RecordsetText(memory), QStringLiteral("x  \t\r\n\ty\r\n"));
        // RecordsetText() goes through all the rows and must leave the dataset on the row it
        // started from.
        QCOMPARE(memory.currentRow(), 0);
        // With both options on, the empty line is dropped and the lines are sorted, so "b", "",
        // "a" becomes "a", "b". With both off the order and the empty line stay, but the blanks at
        // the end of "b  " are cut in either case.
        QCOMPARE(TrimTextLines(QStringLiteral("b  \r\n\r\na\r\n"), true, true), QStringLiteral("a\r\nb\r\n"));
        QCOMPARE(TrimTextLines(QStringLiteral("b  \r\n\r\na\r\n"), false, false), QStringLiteral("b\r\n\r\na\r\n"));
    }

    // The register list: every recipient, or with "Hämta alla poster i
    // mottagare" off only the chosen one (none without a choice), or those
    // that meet the register's filters.
    void recipientRegister_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<bool>("showAll");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("ids");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            QTest::newRow(qPrintable(n + "all")) << e << true << "" << "" << "" << "M1,M2,M3,M4,M5,M6,M7,M8";
            QTest::newRow(qPrintable(n + "none until chosen")) << e << false << "" << "" << "" << "";
            QTest::newRow(qPrintable(n + "the chosen one")) << e << false << "M3" << "" << "" << "M3";
            // A filter wins over the chosen recipient: M3 is chosen and showing all is off, yet M1
            // is listed too. Its department "Ekonomi och drift" begins with the filter text, so
            // the whole value need not match.
            QTest::newRow(qPrintable(n + "filter")) << e << false << "M3" << "COMDEP" << "Ekonomi" << "M1,M3";
            // A value without a field name is searched for in the register as a whole, here
            // finding the five recipients in "Lager".
            QTest::newRow(qPrintable(n + "free search")) << e << true << "" << "" << "Lager" << "M2,M5,M6,M7,M8";
        }
    }
    void recipientRegister()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, showAll);
        QFETCH(QString, chosen);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, ids);
        QString why;
        const bool opened = open(engine, &why);
        if (!opened && db_->skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));
        // Hidden by the workstation under another spelling, "Id_Mottag"; the check on ID_MOTTAG
        // below shows that case does not matter in the register either.
        HiddenColumns = QStringLiteral("Id_Mottag\t");
        ShowAllRecipients = showAll;
        register_.fields[0] = field;
        register_.values[0] = value;
        register_.visible = true;
        // The result is 1 when the list was opened and 0 when it was left alone, as the held case
        // below shows.
        QCOMPARE(BuildRecipientQuery(chosen, &why), 1);
        Dataset& list = frmDbLite()->TMottag;
        QCOMPARE(columnValues(list, QStringLiteral("ID_MOTTAG")), split(ids));
        // The status gives the rows listed and the size of the whole register, so the filter row
        // reads "2/8". The second number stays at 8 whatever the filter.
        QCOMPARE(register_.status, QStringLiteral("%1/8").arg(split(ids).size()));
        // The clear button follows the filter value and not the chosen recipient: with M3 chosen
        // and no filter there is nothing to clear.
        QCOMPARE(register_.clearEnabled, !value.isEmpty());
        QCOMPARE(register_.widthRestores, 1);
        QCOMPARE(list.field(list.fieldIndex("COMDEP")).label(), QStringLiteral("Avdelning"));
        QVERIFY(!fieldVisible(list, QStringLiteral("ID_MOTTAG")));
        QVERIFY(!fieldVisible(list, QStringLiteral("PassVer")));
        QVERIFY(fieldVisible(list, QStringLiteral("Email")));

        // While the list is held it stays as it is; the hold's end lets it open again.
        {
            const RecipientListHold hold(frmDbLite());
            {
                // Holds may be nested. The end of the inner one must not release the list while
                // the outer one lasts, which is what the next two checks would notice.
                const RecipientListHold inner(frmDbLite());
            }
            QCOMPARE(BuildRecipientQuery(QString()), 0);
            QCOMPARE(columnValues(list, QStringLiteral("ID_MOTTAG")), split(ids));
        }
        QCOMPARE(BuildRecipientQuery(QString(), &why), 1);
    }

    // The picker: every word must begin a searched field's value or a later
    // word of it; typed wildcards are characters; the count covers every
    // match, the list at most the maximum.
    void recipientPicker_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<int>("count");
        // A maximum of 0 means no limit. Words are joined with "and" but may each match another
        // field: "lager ka" finds Kalle in Lager, while the other recipients in Lager have no word
        // beginning with "ka".
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            QTest::newRow(qPrintable(n + "two words, two fields")) << e << "lisa lund" << 0 << "M1" << 1;
            QTest::newRow(qPrintable(n + "later word of a value")) << e << "drift" << 0 << "M1" << 1;
            QTest::newRow(qPrintable(n + "words in different fields")) << e << "lager ka" << 0 << "M5" << 1;
            // "und" stands inside Lund and nowhere at the start of a word.
            QTest::newRow(qPrintable(n + "middle of a word does not match")) << e << "und" << 0 << "" << 0;
            QTest::newRow(qPrintable(n + "by id")) << e << "M4" << 0 << "M4" << 1;
            QTest::newRow(qPrintable(n + "empty text finds nothing")) << e << "  " << 0 << "" << 0;
            // Taken as a wildcard this would find the whole register. As a character it has to
            // begin a word, and in "100%" it stands last.
            QTest::newRow(qPrintable(n + "wildcard is a character")) << e << "%" << 0 << "" << 0;
            QTest::newRow(qPrintable(n + "percent inside a value")) << e << "100%" << 0 << "M8" << 1;
            // Four recipients have a word beginning with "a": Ahl, Andersson, Anka and, through
            // her first name, Anna Åberg. Åberg itself does not match, since Å is a letter of its
            // own. Sorted by surname and cut at two, Ahl and Andersson remain, while the count
            // stays 4.
            QTest::newRow(qPrintable(n + "maximum")) << e << "a" << 2 << "M6,M7" << 4;
        }
    }
    void recipientPicker()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, words);
        QFETCH(int, maximum);
        QFETCH(QString, ids);
        QFETCH(int, count);
        QString why;
        const bool opened = open(engine, &why);
        if (!opened && db_->skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));
        DatasetModel grid;
        // The result is the number of matches, which can be larger than the number of rows in the
        // list when a maximum is given.
        QCOMPARE(FindRecipientRows(words, &grid, maximum), count);
        Dataset& list = frmDbLite()->TMotSelect;
        QCOMPARE(columnValues(list, QStringLiteral("id_mottag")), split(ids));
        if (maximum > 0 && !ids.isEmpty()) {
            // Ordered by last name before the maximum is taken.
            QVERIFY(list.first());
            QCOMPARE(list.text(QStringLiteral("enamn")), QStringLiteral("Ahl"));
        }
        QCOMPARE(grid.dataset(), &list);
        QCOMPARE(grid.columnCount(), 5);
        // Grid columns and dataset fields are numbered separately, because hidden fields have no
        // column. The model translates between them before a field is looked at.
        QCOMPARE(list.field(grid.fieldOfColumn(0)).name.toLower(), QStringLiteral("id_mottag"));
        QCOMPARE(grid.columnWidth(0), 60);
        QCOMPARE(grid.columnWidth(4), 100);
        QCOMPARE(list.field(grid.fieldOfColumn(1)).label(), QStringLiteral("Efternamn"));
        QCOMPARE(grid.sortedField().toLower(), QStringLiteral("enamn"));
    }

    // The picker's words looked up in the register's words table (SQLite)
    // find exactly the rows its LIKE terms find on a scan: folded letters,
    // word starts after blanks only, typed wildcards and quotes, several
    // words; the words follow every write and a rebuild after a pack.
    void recipientPickerWordsSameAsLike_data() { DbHarness::addEngineRows(); }
    void recipientPickerWordsSameAsLike()
    {
        QFETCH(Engine, engine);
        QString why;
        const bool opened = open(engine, &why);
        if (!opened && db_->skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));
        const QSqlDatabase db = db_->db();
        // Rows picked for text that a word index and LIKE could treat differently: accents, blanks
        // at either end, a double blank, a no-break space, a quote, wildcard characters, null
        // fields, and characters outside the Latin alphabet.
        const QList<QVariantMap> more = {
            recipient("W1", "Aberg", "Éva", "Sjöfart AB", "08-123 45"),
            recipient("W2", "  Lind", "Karl-Erik", "O'Brien & Co", "070"),
            recipient("W3", "Øst", "Anna  Lena", "Under_Score", "1%2"),
            recipient("W4", "Müller", "ann\u00A0lind", "x\"y", ""),
            recipient("W5", "LINDQVIST", "ÅSA", "Ärende\tTab", "0046 8"),
            recipient("W6", "von Ekberg", "", QString(), QString()),
            // An ideograph and a radical the collation weighs alike, which
            // LIKE tells apart; a letter weighed as two.
            recipient("W7", "Strauß", QString::fromUtf8("\u4E36"), QString::fromUtf8("\U0001F600 glad"), "ssx"),
            // A surname ending where the next field begins, which a typed
            // word with a no-break space would run across; long words.
            recipient("W8", "Berg ann", "lind", "Hamn", ""),
            recipient("W9", "Åström-Öberg", "Maximiliana-Sofia", "Ekonomiavdelningen Syd", "+46 (0)8-55"),
            // Surnames whose order the collation decides: case, accents,
            // letters of their own, blanks and a tab at the end, none.
            recipient("S1", "ärlig", "Ordo", "Berg"), recipient("S2", "Ärlig", "Ordo"), recipient("S3", "Aerlig", "Ordo"),
            recipient("S4", "Örn", "Ordo"), recipient("S5", "orn", "Ordo", "Berg"), recipient("S6", "Øre", "Ordo"),
            recipient("S7", "Berg\t", "Ordo"), recipient("S8", "Berg ", "Ordo"), recipient("S9", "Bergå", "Ordo"),
            recipient("S10", "Bergö", "Ordo"), recipient("S11", "BERGA", "Ordo"), recipient("S12", "-", "Ordo"),
            recipient("S13", "Berga", "Ordo"), recipient("S14", "berg", "Ordo", "Berg"),
            recipient("T1", "Åkesson", "Trio"), recipient("T2", "Öhman", "Trio"), recipient("T3", "Ängel", "Trio"),
        };
        for (const QVariantMap& r : more)
            QVERIFY2(insertRow(db, QStringLiteral("Mottag"), r, &why), qPrintable(why));
        // An update, a delete and a surname set to null come after the inserts, so that the words
        // have to follow each kind of write and not just new rows.
        QVERIFY2(db_->exec({ QStringLiteral("UPDATE Mottag SET FNAMN = 'Yngve' WHERE ID_MOTTAG = 'M7'"),
                             QStringLiteral("DELETE FROM Mottag WHERE ID_MOTTAG = 'M5'"),
                             QStringLiteral("UPDATE Mottag SET ENAMN = NULL WHERE ID_MOTTAG = 'S12'") },
                           &why),
                 qPrintable(why));
        // The description of the indexes is read once and passed to the lookups below. With a null
        // pointer in its place a lookup uses the LIKE terms on a scan, and that result is what the
        // others are compared to.
        const TableSearchIndexes indexes = SearchIndexesOf(db, QStringLiteral("Mottag"));
        QVERIFY(!indexes.wordsTable.isEmpty());
        QCOMPARE(indexes.sortedColumns, QStringList { QStringLiteral("ENAMN") });
        // The last two arguments choose the way of reading: manyMatches asks for the order of the
        // sort index, and a plan prescribes the way directly. The rows found must not depend on
        // either.
        auto ids = [&](const QString& words, const TableSearchIndexes* with, bool manyMatches = false,
                       const RecipientPickerPlan* plan = nullptr) {
            return RecipientWords::pickedIds(db, words, with, manyMatches, plan);
        };
        const QStringList typed = { "å", "a", "ab", "ö", "ø", "y", "eva", "EVA", "lind", "lena", "erik", "karl-e", "o'b",
                                    "08-1", "45", "_", "%", "1%", "\"", "x\"", "und", "ann lind", "lind ann", "ärende",
                                    "tab", "sjö ab", "von", "ekb", "m", "w3 øst", "0046", "8",
                                    "ß", "ss", "strauß", "\u4E36", "\u2E80", "\U0001F601", "ann\u00A0lind", "ekonomi och d",
                                    "lindqvist ekonomi och",
                                    // Two and three words, accents, hyphens, and words across the fields.
                                    "karl-e o'b", "karl-erik lind 070", "anna lena øst", "öst anna", "ost anna",
                                    "sjö ab 08-123", "éva aberg sjöfart", "eva åberg", "lindqvist ärende tab", "ärende åsa",
                                    "hamn ann\u00A0lind", "w8 ann\u00A0lind", "hamn lind berg", "berg ann lind", "ann lind hamn",
                                    "ann hamn", "lind hamn", "åström-ö max", "öberg maximiliana-s", "maxi ekon syd",
                                    "ekonomiavdelningen maximiliana-sofia", "syd ekonomiavdelningen", "(0)8 +46", "8-55 w9",
                                    "w9 sofia", "ab ab", "a a a", "m w", "glad \U0001F600", "\u4E36 strauß",
                                    // Lists whose order the collation decides.
                                    "ordo", "ordo b", "berg ordo", "b", "ordo ä", "ordo ø", "ordo -", "trio",
                                    // Words that begin the surname of every recipient they find.
                                    "ahl", "and", "bergå", "ängel", "öh", "lu", "100" };
        // Both are totals over the whole loop. They are checked after it, because comparisons
        // between empty lists would agree without showing anything.
        int found = 0, bySortValue = 0;
        const QHash<QString, int> places = RecipientWords::sortPlaces(db);
        // The list read by the words' matches and read in the sort index's
        // order (as for many matches) both find the LIKE terms' rows.
        for (const QString& words : typed) {
            const QStringList liked = ids(words, nullptr);
            QCOMPARE(ids(words, &indexes), liked);
            QCOMPARE(ids(words, &indexes, true), liked);
            found += int(liked.size());
            // A range of sort keys stands for the beginning of one word, so texts with a blank in
            // them are left out here.
            if (engine == Engine::Sqlite && !words.contains(u' ')) {
                // The surnames that begin with the word, counted by their
                // folded keys, are those LIKE finds; where they are every
                // match, the rows from the word on in the sort order list them.
                QCOMPARE(indexes.swedishSorted, QStringList { QStringLiteral("ENAMN") });
                // The rows whose surname begins with the word, asked for as a range of keys. The
                // next query counts the same rows with LIKE, where the pattern has a wildcard at
                // its end but none in front.
                const SqlStatement range = SqliteKeyPrefixRange(QStringLiteral("[ENAMN]"), words);
                QSqlQuery begins(db), liking(db);
                QVERIFY(!range.isEmpty() && DbExec(QStringLiteral("select count(*) from [Mottag] where ") + range, db, &begins)
                        && begins.next());
                QVERIFY(DbExec(AdaptSqlDialect(QStringLiteral("select count(*) from [Mottag] where ")
                                               + Dialect::of(db).likeCondition(QStringLiteral("[ENAMN]"), QString(), words,
                                                                               QStringLiteral("%"))),
                               db, &liking)
                        && liking.next());
                QVERIFY2(begins.value(0).toInt() == liking.value(0).toInt(), qPrintable(words));
                // Reading by surname alone can replace the full search only when the word begins
                // the surname of each recipient it finds. "ahl" is such a word; one that also
                // begins a first name or a department is not. Empty results are left out so that
                // the counter stands for real lists.
                if (begins.value(0).toInt() == liked.size() && !liked.isEmpty()) {
                    RecipientPickerPlan bySort;
                    bySort.read = RecipientPickerPlan::BySortValue;
                    bySort.sortValueRows = liked.size();
                    QCOMPARE(ids(words, &indexes, false, &bySort), liked);
                    // A short page has to hold the same recipients in the same places as the page
                    // from a scan. One row and three rows cut the list at different points.
                    for (const int page : { 1, 3 })
                        QCOMPARE(RecipientWords::pickedPlaces(db, places, words, page, &indexes, false, &bySort),
                                 RecipientWords::pickedPlaces(db, places, words, page, nullptr));
                    ++bySortValue;
                }
            }
            if (engine != Engine::MariaDb)
                continue;
            // The counts of the word starts: a short word's recipients, and
            // those whose sort value it begins; and the rows by the sort
            // value where that is every match.
            const QStringList wordList = words.split(u' ', Qt::SkipEmptyParts);
            // One entry for each word, in the order of the words. A negative number of rows means
            // that no count is kept for that word.
            const QList<RecipientWordRows> known = RecipientWordRowsOf(db, indexes, wordList);
            QCOMPARE(known.size(), wordList.size());
            const bool counted = wordList.size() == 1 && known.first().rows >= 0;
            // (Not those LIKE tells apart by code point: ideographs, and
            // characters beyond the first plane.)
            const bool weighedAlone = !words.contains(QChar(0x4E36)) && !words.contains(QChar(0x2E80))
                && std::none_of(words.cbegin(), words.cend(), [](QChar c) { return c.isSurrogate(); });
            // A count is expected for a single word of at most six characters, measured in code
            // points so that a surrogate pair counts once. "strauß" has six and is counted. "ann
            // lind" written with a no-break space is one word of eight, since the split is at
            // ordinary blanks, and is not.
            QCOMPARE(counted, wordList.size() == 1 && wordList.first().toUcs4().size() <= 6 && weighedAlone);
            if (counted) {
                QVERIFY2(known.first().rows == liked.size(), qPrintable(words));
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT COUNT(*) FROM Mottag WHERE ENAMN LIKE ?"));
                // Only the bound pattern of this condition is used; the column name "x" is dropped
                // with the rest of its text. That way typed wildcards are escaped just as in the
                // picker.
                q.addBindValue(Dialect::mysql().likeCondition(QStringLiteral("x"), QString(), words, QStringLiteral("%")).binds.first());
                QVERIFY(q.exec() && q.next());
                QVERIFY2(known.first().sortValueRows == q.value(0).toLongLong(), qPrintable(words));
                RecipientPickerPlan bySort;
                bySort.read = RecipientPickerPlan::BySortValue;
                // Reading by the sort value is complete only where the two counts agree, so it is
                // tried only then.
                if (known.first().sortValueRows == known.first().rows)
                    QCOMPARE(ids(words, &indexes, false, &bySort), liked);
            }
            // The rarest word first, the others' first characters checked
            // by the signatures.
            RecipientPickerPlan rarest;
            // Both lists have to stay in the order of the words, as an entry is matched to its
            // word by position. Words without a count go in with their negative number, so the
            // plan must cope with those as well.
            for (const RecipientWordRows& w : known) {
                rarest.wordRows << w.rows;
                rarest.wordBits << w.signatureBit;
                QVERIFY(w.signatureBit != 0);
            }
            QCOMPARE(ids(words, &indexes, false, &rarest), liked);
        }
        // Guards the comparisons above: had the scan found next to nothing, agreement would prove
        // little.
        QVERIFY(found > 40);
        QVERIFY(engine != Engine::Sqlite || bySortValue >= 6);
        // The lists in the register's order, as all of them and as a page.
        QStringList differ = RecipientWords::disagreements(db, typed);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral("; "))));
        if (engine == Engine::MariaDb) {
            QStringList several;
            // Only texts of several words are of interest here, because the values carried along
            // with one word's rows serve to check the remaining words.
            for (const QString& words : typed) {
                if (words.contains(u' '))
                    several << words;
            }
            // Rows whose values are not carried (wider fields than the
            // words keep) have every word looked up among their words.
            QVERIFY2(db_->exec({ QStringLiteral("UPDATE Mottag_words SET VALS = NULL WHERE ID_Row IN (SELECT ID_Row FROM Mottag "
                                                "WHERE ID_MOTTAG IN ('W1', 'W2', 'W8', 'W9'))") },
                               &why),
                     qPrintable(why));
            differ = RecipientWords::disagreements(db, several);
            QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral("; "))));
            // Words of the form before the sort values: not read (the picker
            // scans) until an opening makes them afresh, values and all.
            QSqlQuery comment(db);
            QVERIFY(comment.exec(QStringLiteral("SELECT TABLE_COMMENT FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                                "AND TABLE_NAME = 'Mottag_words'"))
                    && comment.next());
            // The table's comment records which columns its words were made from, after " of ".
            // This part is needed to write a comment of the older form below, cut at the first
            // semicolon.
            const QString columns = comment.value(0).toString().section(QStringLiteral(" of "), 1);
            QVERIFY(!columns.isEmpty());
            QVERIFY2(db_->exec({ QStringLiteral("ALTER TABLE Mottag_words DROP KEY IDX_WORD, DROP COLUMN ENAMN, ADD KEY IDX_WORD (WORD, SIG, VALS), "
                                                "COMMENT = 'recipient words, signatures and values of %1'")
                                     .arg(columns.section(u';', 0, 0)) },
                               &why),
                     qPrintable(why));
            // Words in a form that is not recognised count as no words table at all, so the picker
            // falls back to the scan instead of reading them wrongly.
            QVERIFY(SearchIndexesOf(db, QStringLiteral("Mottag")).wordsTable.isEmpty());
            QVERIFY2(EnsureSearchIndexes(db, &why), qPrintable(why));
            QCOMPARE(SearchIndexesOf(db, QStringLiteral("Mottag")).wordsTable, QStringLiteral("Mottag_words"));
            QCOMPARE(SearchIndexesOf(db, QStringLiteral("Mottag")).carriedColumns, QStringList { QStringLiteral("ENAMN") });
            QSqlQuery carried(db);
            // Counts the rows that lack their values or whose surname differs from the register's.
            // BINARY compares bytes, so a difference in case or accent counts too, and the
            // operator <=> treats two nulls as equal, which the recipient with the null surname
            // needs.
            QVERIFY(carried.exec(QStringLiteral("SELECT COUNT(*) FROM Mottag_words w JOIN Mottag m ON m.ID_Row = w.ID_Row "
                                                "WHERE w.VALS IS NULL OR NOT (BINARY w.ENAMN <=> BINARY m.ENAMN)"))
                    && carried.next());
            QCOMPARE(carried.value(0).toInt(), 0);
            differ = RecipientWords::disagreements(db, typed);
            QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral("; "))));
            // A sort column of a collation of its own (the Danish one,
            // which sorts "Å" after "Ö" and matches as the Swedish one
            // does): the opening makes the words again, their sort values of it.
            QVERIFY2(db_->exec({ QStringLiteral("ALTER TABLE Mottag MODIFY ENAMN VARCHAR(50) CHARACTER SET utf8mb4 "
                                                "COLLATE utf8mb4_danish_ci") },
                               &why),
                     qPrintable(why));
            QVERIFY2(EnsureSearchIndexes(db, &why), qPrintable(why));
            // The collation is read from the words table, not from the register, to see that the
            // copied surname column took over the new one.
            QSqlQuery sortedBy(db);
            QVERIFY(sortedBy.exec(QStringLiteral("SELECT COLLATION_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                                 "AND TABLE_NAME = 'Mottag_words' AND COLUMN_NAME = 'ENAMN'"))
                    && sortedBy.next());
            QCOMPARE(sortedBy.value(0).toString(), QStringLiteral("utf8mb4_danish_ci"));
            differ = RecipientWords::disagreements(db, typed);
            QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral("; "))));
            // The register's row key is its own: no list of its columns has it.
            QVERIFY(!Dialect::of(db).columnNames(db, QStringLiteral("Mottag")).contains(QStringLiteral("ID_Row"), Qt::CaseInsensitive));
            QVERIFY(!TableFieldNames(QStringLiteral("Mottag"), db).contains(QLatin1String("ID_Row"), Qt::CaseInsensitive));
            QVERIFY(!ListTableFields(QStringLiteral("Mottag")).contains(QLatin1String("ID_Row"), Qt::CaseInsensitive));
            QVERIFY(ListTableFields(QStringLiteral("Mottag")).contains(QLatin1String("ENAMN"), Qt::CaseInsensitive));
            QSqlQuery all(db);
            // SELECT * has to leave the key out as well, since code that copies whole rows would
            // otherwise carry it along as a column of the register.
            QVERIFY(all.exec(QStringLiteral("SELECT * FROM Mottag")));
            QCOMPARE(all.record().indexOf(QStringLiteral("ID_Row")), -1);
            QVERIFY(IsSearchIndexTable(QStringLiteral("Mottag_words_counts")));
            // An opening finds all of it made, and an older register (without
            // the key) gets it and its words again.
            QVERIFY2(EnsureSearchIndexes(db, &why), qPrintable(why));
            // The triggers go first. Left on the register, they would go on writing to tables that
            // no longer exist, and later writes to the register would fail.
            QVERIFY2(db_->exec({ QStringLiteral("DROP TRIGGER Mottag_words_ai"), QStringLiteral("DROP TRIGGER Mottag_words_ad"),
                                 QStringLiteral("DROP TRIGGER Mottag_words_au"), QStringLiteral("DROP TABLE Mottag_words"),
                                 QStringLiteral("DROP TABLE Mottag_words_counts"),
                                 QStringLiteral("ALTER TABLE Mottag DROP COLUMN ID_Row") },
                               &why),
                     qPrintable(why));
            QVERIFY(SearchIndexesOf(db, QStringLiteral("Mottag")).wordsTable.isEmpty());
            QVERIFY2(EnsureSearchIndexes(db, &why), qPrintable(why));
            QCOMPARE(SearchIndexesOf(db, QStringLiteral("Mottag")).rowKey, QStringLiteral("ID_Row"));
            // The description read at the start is used again here: the rebuilt tables have the
            // same names, so it still fits them. Counts and rows are both compared with a fresh
            // scan.
            for (const QString& words : { QStringLiteral("lind"), QStringLiteral("a"), QStringLiteral("ß") }) {
                const QList<RecipientWordRows> known = RecipientWordRowsOf(db, indexes, { words });
                QCOMPARE(known.first().rows, ids(words, nullptr).size());
                QCOMPARE(ids(words, &indexes), ids(words, nullptr));
            }
        }
        if (engine == Engine::Sqlite) {
            // The statement's text is checked because the rows alone do not show which way was
            // taken: "match" means that the full-text words are used.
            QVERIFY(RecipientPickerStatement(QStringLiteral("lind"), 10, Dialect::of(db), nullptr, &indexes).text.contains(
                QLatin1String("match")));
            // For many matches the rowid is written with a plus sign, which keeps SQLite from
            // using the term to choose its way in. It can then read in the sort order and test
            // each row against the words.
            QVERIFY(RecipientPickerStatement(QStringLiteral("lind"), 10, Dialect::of(db), nullptr, &indexes, true)
                        .text.contains(QLatin1String("+rowid")));
            // Words of the form before the lists of four-character starts
            // are made afresh at an opening.
            QVERIFY(!SqliteRecipientWordsToMake(db));
            QSqlQuery form(db);
            // SQLite keeps the text of each CREATE statement. Taking it from there and changing
            // one option gives a table of the older form that is otherwise the same.
            QVERIFY(form.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Mottag_words'")) && form.next());
            QString older = form.value(0).toString();
            // An unfinished SELECT keeps its lock, and SQLite would then refuse to drop the table
            // below.
            form.finish();
            // Checked before the replacement, because replacing a text that is not there changes
            // nothing, and the test would go on with the present form.
            QVERIFY2(older.contains(QLatin1String("prefix='1 2 3 4'")), qPrintable(older));
            older.replace(QLatin1String("prefix='1 2 3 4'"), QLatin1String("prefix='1 2 3'"));
            QVERIFY2(db_->exec({ QStringLiteral("DROP TABLE Mottag_words"), older,
                                 QStringLiteral("INSERT INTO Mottag_words (Mottag_words) VALUES ('rebuild')") },
                               &why),
                     qPrintable(why));
            // The older form has to be noticed by its definition, since the rebuild has given it
            // the right contents.
            QVERIFY(SqliteRecipientWordsToMake(db));
            QVERIFY2(EnsureSearchIndexes(db, &why), qPrintable(why));
            QVERIFY(!SqliteRecipientWordsToMake(db));
            differ = RecipientWords::disagreements(db, typed);
            QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral("; "))));
            // A pack may renumber the register's rowids: the words follow.
            QVERIFY2(db_->exec({ QStringLiteral("VACUUM") }, &why), qPrintable(why));
            // The words refer to the register by rowid. After a VACUUM those numbers may belong to
            // other recipients, so the words are built again before they are looked up.
            QVERIFY(RebuildRecipientWords(db));
            QCOMPARE(ids(QStringLiteral("lind"), &indexes), ids(QStringLiteral("lind"), nullptr));
            // The full-text module keeps its data in tables of its own beside the words, and these
            // too must be recognised as belonging to the index.
            QVERIFY(IsSearchIndexTable(QStringLiteral("Mottag_words_data")));
        }
    }

    // A bulk write of the register on a connection of its own leaves the
    // words of its rows to a few statements at its end (MariaDB): after it
    // the words find what LIKE finds, whether it ended well, deleted rows,
    // failed after some rows, or stopped (its connection gone) before it
    // wrote the words, which the next opening or the next bulk write then
    // writes. A row another connection writes meanwhile keeps its words.
    void recipientBulkWriteWords_data()
    {
        // The endings select branches in the test function by their text: "stops" is recognised by
        // how it begins, the others by the whole text. A renamed row needs the same change there.
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("ending");
        // (On SQLite the triggers write the words with every row whatever
        // the session: nothing is left to the writer.)
        for (const char* ending : { "written", "deletes rows", "fails", "stops, opening heals", "stops, bulk write heals" })
            QTest::newRow(ending) << Engine::MariaDb << QString::fromLatin1(ending);
    }
    void recipientBulkWriteWords()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, ending);
        QString why;
        const bool opened = open(engine, &why);
        if (!opened && db_->skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));
        const QSqlDatabase db = db_->db();
        const bool stops = ending.startsWith(QLatin1String("stops"));
        // Words of the new rows, of rows that were there before and of those the one ending
        // deletes, so that missing words and words left behind would both be noticed.
        const QStringList typed = { "bulk", "b", "karin", "karin l", "lind", "lo", "ösby", "å", "lager", "08-5", "lund",
                                    "lisa", "berg", "ekonomi och", "other", "m", "l", "ß", "ss", "strauß", "glad",
                                    "\u4E36", "\u2E80", "\U0001F600", "karin lo", "lo karin", "karin bulk", "lind karin lo",
                                    "bulkström karin lager", "åke ösby 070-1", "other karin", "karin it 9", "glad strauß ssx" };
        const QString writerName = QStringLiteral("bulk writer");
        {
            // A connection of its own, so that it can be closed in the middle of the write while
            // db goes on working. The surrounding block destroys this handle before the connection
            // is removed by name, as Qt requires.
            QSqlDatabase writer = QSqlDatabase::cloneDatabase(db, writerName);
            QVERIFY2(writer.open(), qPrintable(writer.lastError().text()));
            QString writerId;
            {
                // The server's number for the session is read while the connection is open; the
                // ending that closes it needs the number afterwards. The query has a block of its
                // own so that it is finished before the write begins.
                QSqlQuery id(writer);
                QVERIFY(id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next());
                writerId = id.value(0).toString();
            }
            const bool ok = RecipientWriteKeepingWords(
                writer,
                [&](QString* failed) {
                    if (ending == QLatin1String("deletes rows")) {
                        QSqlQuery q(writer);
                        if (!q.exec(QStringLiteral("DELETE FROM Mottag WHERE ID_MOTTAG IN ('M1', 'M2')"))) {
                            *failed = q.lastError().text();
                            return false;
                        }
                    }
                    for (const QVariantMap& r : { recipient("B1", "Bulkström", "Karin", "Lager", "08-555"),
                                                  recipient("B2", "Lind", "Karin Lo", "Bulk AB", ""),
                                                  recipient("B3", "Ösby", "Åke", "Reception", "070-1"),
                                                  recipient("B4", "Strauß", QString::fromUtf8("\u4E36"),
                                                            QString::fromUtf8("\U0001F600 glad"), "ssx") }) {
                        if (!insertRow(writer, QStringLiteral("Mottag"), r, failed))
                            return false;
                    }
                    // This row goes through the other connection while the write is still going
                    // on. The writer leaves its words for later in its own session only, so this
                    // row's words are written with it.
                    if (!insertRow(db, QStringLiteral("Mottag"), recipient("O1", "Other", "Karin", "IT", "9"), failed))
                        return false;
                    // With the connection closed the words can no longer be written at the end,
                    // which leaves the rows in the register without them.
                    if (stops)
                        writer.close(); // the program ends here
                    // "fails" reports failure after the rows are in. They stay in the register, so
                    // their words have to be written even though the write as a whole failed.
                    return ending != QLatin1String("fails") && !stops;
                },
                &why, ending == QLatin1String("deletes rows"));
            // The call has to pass on the failure of the callback. On success, why is not looked
            // at.
            QVERIFY2(ok == (!stops && ending != QLatin1String("fails")), qPrintable(why));
            if (stops) {
                // Until the server has ended the writer's session its mark
                // is that of a write still going on.
                QTRY_VERIFY_WITH_TIMEOUT(
                    [&] {
                        // Asks the server whether the session still exists, and is repeated for at
                        // most ten seconds, since a server may notice a closed connection a little
                        // later.
                        QSqlQuery q(db);
                        q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ?"));
                        q.addBindValue(writerId);
                        return q.exec() && q.next() && q.value(0).toInt() == 0;
                    }(),
                    10000);
                // The rows it wrote are not found by their words yet.
                QVERIFY(RecipientWords::disagreements(db, { QStringLiteral("bulk") }).contains(QStringLiteral("bulk: by matches")));
                QVERIFY(RecipientWordsLeftByWriter(db)); // the opening builds aside
            } else {
                QVERIFY(!RecipientWordsLeftByWriter(db));
            }
        }
        // The writer and its queries have gone out of scope by now; removing a connection that is
        // still in use makes Qt warn and leaves its queries unusable.
        QSqlDatabase::removeDatabase(writerName);
        // Eight recipients, four written by the writer and one by the other connection make 13, or
        // 11 without the deleted M1 and M2. This is counted before the last ending adds one more.
        QCOMPARE(CountRows(QStringLiteral("Mottag")), ending == QLatin1String("deletes rows") ? 11 : 13);
        if (ending == QLatin1String("stops, opening heals"))
            QVERIFY2(EnsureSearchIndexes(db, &why), qPrintable(why));
        if (ending == QLatin1String("stops, bulk write heals")) {
            // The write adds a single unrelated recipient, B5, and must also write the words that
            // the stopped writer left behind.
            QVERIFY2(RecipientWriteKeepingWords(db, [&](QString* error) {
                         return insertRow(db, QStringLiteral("Mottag"), recipient("B5", "Bulk", "Lisa", "", ""), error);
                     }, &why),
                     qPrintable(why));
        }
        const QStringList differ = RecipientWords::disagreements(db, typed);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral("; "))));
        {
            QSqlQuery marks(db);
            // The counts table holds the marks of running writes beside the counts. A mark is
            // recognised by its PREFIX, which has no dot in it and does not consist of hex digits
            // alone.
            QVERIFY(marks.exec(QStringLiteral("SELECT COUNT(*) FROM Mottag_words_counts WHERE PREFIX NOT LIKE '%.%' "
                                              "AND PREFIX NOT REGEXP '^[0-9A-F]+$'"))
                    && marks.next());
            QCOMPARE(marks.value(0).toInt(), 0); // no mark of a write left
            QVERIFY(!RecipientWordsLeftByWriter(db));
        }
    }

    void recipientPickerHiddenId_data() { DbHarness::addEngineRows(); }
    void recipientPickerHiddenId()
    {
        QFETCH(Engine, engine);
        QString why;
        const bool opened = open(engine, &why);
        if (!opened && db_->skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));
        // With the id hidden, the grid has four columns instead of five and begins with the
        // surname. The field stays in the dataset, moved to the last place, so that the chosen
        // recipient's id can still be read.
        HiddenColumns = QStringLiteral("id_mottag\t");
        DatasetModel grid;
        QCOMPARE(FindRecipientRows(QStringLiteral("lager"), &grid, 0), 5);
        QCOMPARE(grid.columnCount(), 4);
        QCOMPARE(grid.columnWidth(0), 100);
        QCOMPARE(grid.columnWidth(3), 120);
        QCOMPARE(frmDbLite()->TMotSelect.field(4).name.toLower(), QStringLiteral("id_mottag"));

        // A sort field that is not a column of the list is refused, not sent.
        RecipientSortField = QStringLiteral("enamn; DROP TABLE Mottag");
        QCOMPARE(FindRecipientRows(QStringLiteral("lager"), &grid, 0), -1);
        QCOMPARE(CountRows(QStringLiteral("Mottag")), 8);
        // The sort field is global, so the working one is put back before the calls that follow.
        RecipientSortField = QStringLiteral("enamn");
        {
            const RecipientListHold hold(frmDbLite());
            // A held list cannot be opened, and the picker reports that with -1, so it is not
            // mistaken for a search without matches. After the hold the same search finds its five
            // rows again.
            QCOMPARE(FindRecipientRows(QStringLiteral("lager"), &grid, 0), -1);
        }
        QCOMPARE(FindRecipientRows(QStringLiteral("lager"), &grid, 0), 5);
    }

    // How each engine is asked for at most n rows.
    void pickerStatementPerEngine()
    {
        // No database is needed here: the statements are built for a given dialect and only their
        // text and binds are looked at.
        RecipientSortField = QStringLiteral("enamn");
        SqlStatement count;
        // SQL Server takes the limit at the front as "top 10", MariaDB at the end as LIMIT after
        // the order. In both the sorting comes before the cut, so the first rows by surname are
        // the ones kept.
        const SqlStatement server = RecipientPickerStatement(QStringLiteral("x"), 10, Dialect::sqlServer(), &count);
        QVERIFY2(server.text.startsWith(QLatin1String("Select top 10 [id_mottag],[enamn]")), qPrintable(server.text));
        QVERIFY(server.text.endsWith(QLatin1String(" order by [enamn]")));
        const SqlStatement mysql = RecipientPickerStatement(QStringLiteral("x"), 10, Dialect::mysql());
        QVERIFY2(mysql.text.startsWith(QLatin1String("Select [id_mottag]")), qPrintable(mysql.text));
        QVERIFY(mysql.text.endsWith(QLatin1String(" order by [enamn] LIMIT 10")));
        // A maximum of 0 means all the rows, so no limit may be written: LIMIT 0 would return
        // none.
        QVERIFY(!RecipientPickerStatement(QStringLiteral("x"), 0, Dialect::mysql()).text.contains(QLatin1String("LIMIT")));
        QVERIFY(count.text.startsWith(QLatin1String("select count(*) from [Mottag] Where ((")));
        QCOMPARE(count.binds.size(), 10); // two patterns for each of the five fields
        // The second pattern of a field looks for the word after a blank, that is, as a later word
        // of the value. The first one covers the beginning of the value.
        QCOMPARE(count.binds.value(1), QVariant(QStringLiteral("% x%")));
    }
};

QTEST_GUILESS_MAIN(TestFieldLists)
#include "test_fieldlists.moc"
