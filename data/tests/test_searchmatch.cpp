// The visit list's searches served by the search indexes find exactly the
// rows the plain LIKE conditions find on a full scan: Swedish folding, word
// starts inside a field, typed wildcards, short and empty searches, on every
// tab; the indexes stay right through every kind of write; and the engine
// does use them.
#include "data/dbmodule.h"
#include "data/fieldlists.h"
#include "data/searchindexes.h"
#include "data/sqlconditions.h"
#include "visitlistfixture.h"

#include "foundation/records.h"
#include "foundation/swedishcollation.h"

#include <QtTest>

#include <algorithm>
#include <functional>

using namespace DbModuleTest;
using namespace VisitListTest;
using DbHarness::Engine;

namespace {

struct Row {
    const char* id;
    const char* enamn;
    const char* fnamn;
    const char* foretag;
    const char* status;
    const char* checkIn;
};

// Names that fold, words inside fields, wildcard and quote characters,
// leading blanks and an empty company.
const QList<Row> kCurrent = {
    { "000001", "Åberg", "Anna", "Sjöfart AB", "2", "2024-05-03 09:00" },
    { "000002", "Aberg", "Per", "Berg & Lind", "3", "2024-05-02 10:00" },
    { "000003", "Ängström", "Éva", "Öresund Kraft", "2", "2024-05-03 08:00" },
    { "000004", "Engström", "Eva", "Åre Turism", "1", "" },
    { "000005", "Özil", "Ulla", "ÄRLIGA BYGG", "3", "2024-04-30 12:00" },
    { "000006", "Müller", "Yngve", "Mykonos", "2", "2024-05-03 07:30" },
    { "000007", "O'Brien", "Karl-Erik", "100% Kvalitet", "3", "2024-04-01 10:00" },
    { "000008", "af Klint", "Anna Lena", "Under_Score Ltd", "1", "" },
    { "000009", "  Lind", "Bo", nullptr, "3", "2024-03-01 10:00" },
    { "000010", "Lindqvist", "", "Per Lind Konsult", "2", "2024-05-03 11:00" },
    { "000011", "Øberg", "Æsa", "Ö", "3", "2024-02-01 10:00" },
    { "000012", "lind", "bo", "lind", "3", "2024-01-05 10:00" },
    { "000013", "Ekberg", "Åsa", "UnderXScore", "3", "2024-01-06 10:00" },
};
const QList<Row> kEarlier = {
    { "000101", "Åström", "Lisa", "Lind Bygg", "3", "2023-05-03 09:00" },
    { "000102", "Abrahamsson", "Öjvind", "Sjö & Land", "3", "2023-06-01 10:00" },
    // A word longer than the text MariaDB's word index keeps per word start,
    // and a word after a no-break space.
    { "000103", "Gyllenhammar-Lindeberg", "Maximiliana", "Nord Konstruktionsbyrån\u00A0Syd", "3", "2023-07-01 10:00" },
    // A no-break space among a start's first three characters.
    { "000104", "Ek", "Bo", "Ab\u00A0Cdef", "3", "2023-08-01 10:00" },
};
// Earlier visits at the ends of the blocks of visit keys MariaDB keeps the
// starts of (512 keys, a word of 64 bits each): a key's bit is the first or
// the last of its word, of its block, below zero and further on; beside each,
// a visit of the same block with one of the words alone. (The visitor
// numbers run in the order of the keys, as a site's do.)
const QList<std::pair<int, Row>> kEarlierAtBlockEnds = {
    { 63, { "000301", "Tornqvist", "Rut", "Gillberg Data", "3", "2023-09-01 10:00" } },
    { 64, { "000302", "Tornqvist", "Ylva", "Gillberg Data", "3", "2023-09-01 10:00" } },
    { 510, { "000303", "Holm", "Rut", "", "3", "2023-09-02 10:00" } },
    { 511, { "000304", "Tornqvist", "Rut", "", "3", "2023-09-02 10:00" } },
    { 512, { "000305", "Rut", "Tornqvist", "Gillberg Data", "3", "2023-09-03 10:00" } },
    { -1, { "000092", "Tornqvist", "Rut", "", "3", "2023-09-04 10:00" } },
    { -512, { "000091", "Tornqvist", "Holm", "", "3", "2023-09-04 10:00" } },
    { 40959, { "000308", "Tornqvist", "Rut", "Gillberg Data", "3", "2023-09-05 10:00" } },
};
// Every earlier visit the fixture writes.
const qsizetype kEarlierRows = kEarlier.size() + kEarlierAtBlockEnds.size();
const QList<Row> kArchive = {
    { "000201", "Åberg", "Nils", "Arkivet", "3", "2022-01-01 10:00" },
};

QVariantMap rowValues(const Row& r)
{
    QVariantMap m = visit(QString::fromUtf8(r.id), QString::fromUtf8(r.id), QString::fromUtf8(r.enamn),
                          QString::fromUtf8(r.status), QString::fromUtf8(r.checkIn));
    m.insert(QStringLiteral("FNAMN"), QString::fromUtf8(r.fnamn));
    m.insert(QStringLiteral("FORETAG"), r.foretag ? QVariant(QString::fromUtf8(r.foretag)) : QVariant());
    return m;
}

bool writeRows(const QSqlDatabase& db, QString* why)
{
    const QList<QPair<QString, const QList<Row>*>> tables = {
        { QStringLiteral("Besokare"), &kCurrent }, { QStringLiteral("BesOld"), &kEarlier },
        { QStringLiteral("BesArc"), &kArchive } };
    for (const auto& [table, rows] : tables) {
        for (const Row& r : *rows) {
            if (!insertRow(db, table, rowValues(r), why))
                return false;
        }
    }
    for (const auto& [key, r] : kEarlierAtBlockEnds) {
        QVariantMap values = rowValues(r);
        values.insert(QStringLiteral("ID_Visit"), key);
        if (!insertRow(db, QStringLiteral("BesOld"), values, why))
            return false;
    }
    return true;
}

// The visitor numbers of the rows of a statement, sorted.
QStringList idsOf(const SqlStatement& statement, const QSqlDatabase& db)
{
    QSqlQuery q(db);
    QStringList ids;
    if (!DbExec(AdaptSqlDialect(statement), db, &q))
        return { QStringLiteral("error: ") + ReportMainDbErrors() };
    while (q.next())
        ids << q.value(0).toString();
    ids.sort();
    return ids;
}

// The values of the column in the rows of a statement, sorted.
QStringList idsOfColumn(const SqlStatement& statement, const QSqlDatabase& db, const QString& column)
{
    QSqlQuery q(db);
    if (!DbExec(statement, db, &q))
        return { QStringLiteral("error: ") + ReportMainDbErrors() };
    const int at = q.record().indexOf(column);
    QStringList values;
    while (q.next())
        values << q.value(at).toString();
    values.sort();
    return values;
}

QStringList listedIds() { return columnValues(frmDbLite()->Table1, QStringLiteral("ID")); }

// The rows the LIKE conditions find by themselves: the filter built without
// a table's search indexes, over the same fields, on a full scan.
QStringList scannedIds(const QString& tab, const QString& field, const QString& value)
{
    const QSqlDatabase db = frmDbLite()->ADOConnection1();
    const QString table = tab == QLatin1String("Arkiv") ? QStringLiteral("BesArc") : QStringLiteral("Besokare");
    const SqlScope plain(Dialect::of(db));
    const SqlStatement filter = FilterCondition({ field }, { value }, VisibleFieldList(frmDbLite()->Table1, false, table),
                                                VisitTextFieldNames(), plain, true);
    SqlStatement where(QStringLiteral("([id_person] <> 'nopers')"));
    if (!filter.isEmpty())
        where = where + QStringLiteral(" AND (") + filter + QStringLiteral(")");
    const SqlStatement tabCondition = VisitTabCondition(tab, QStringLiteral("2024-05-03"), false);
    if (!tabCondition.isEmpty())
        where = where + QStringLiteral(" AND (") + tabCondition + QStringLiteral(")");
    SqlStatement statement = QStringLiteral("Select [ID] From [%1] Where ").arg(table) + where;
    if (tab == QLatin1String("Alla"))
        statement = statement + QStringLiteral(" union all Select [ID] From [BesOld] Where ") + where;
    return idsOf(statement, db);
}

QString scalarText(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        return QStringLiteral("error: ") + q.lastError().text();
    QStringList rows;
    while (q.next())
        rows << q.value(q.record().count() - 1).toString();
    return rows.join(u'\n');
}

// MariaDB: the columns of a table's key index of the column, upper case, in
// the index's order ("ENAMN,ID_VISIT,..."); empty without the index.
QString keyIndexColumns(const QSqlDatabase& db, const QString& table, const QString& column)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT GROUP_CONCAT(UPPER(COLUMN_NAME) ORDER BY SEQ_IN_INDEX) FROM information_schema.STATISTICS "
                             "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND INDEX_NAME = ?"));
    q.addBindValue(table);
    q.addBindValue(QStringLiteral("IDX_KEY_") + column);
    if (!q.exec() || !q.next())
        return QStringLiteral("error: ") + q.lastError().text();
    return q.value(0).toString();
}

} // namespace

class TestSearchMatch : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;
    RecordingDesk desk_;
    std::unique_ptr<DeskScope> deskScope_;
    FakeControls controls_;
    std::unique_ptr<ControlsScope> controlsScope_;
    FakeTabs tabs_;
    std::unique_ptr<DbHarness::TestDatabase> db_;

    bool openWithRows(Engine engine, QString* why)
    {
        db_ = std::make_unique<DbHarness::TestDatabase>(engine);
        if (db_->skipped() || !db_->isOpen()) {
            *why = db_->error();
            return false;
        }
        return openModuleOn(*db_, why) && writeRows(db_->db(), why) && controls_.build(false, QString(), why);
    }

    // The list for the tab and one filter box.
    QStringList search(const QString& tab, const QString& field, const QString& value, QString* why)
    {
        controls_.tab = tab;
        controls_.setFilter(0, field, value);
        if (!controls_.build(false, QString(), why))
            return { QStringLiteral("error: ") + *why };
        return listedIds();
    }

#define ZZ_OPEN_WITH_ROWS()                                                                                           \
    QFETCH(Engine, engine);                                                                                           \
    QString why;                                                                                                      \
    const bool opened = openWithRows(engine, &why);                                                                   \
    if (!opened && db_->skipped())                                                                                    \
        QSKIP(qPrintable(why));                                                                                       \
    QVERIFY2(opened, qPrintable(why))

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        deskScope_ = std::make_unique<DeskScope>(&desk_);
        controlsScope_ = std::make_unique<ControlsScope>(&controls_);
    }
    void init()
    {
        resetListState();
        controls_ = FakeControls();
        tabs_ = FakeTabs();
        controls_.tabs = &tabs_;
        tabs_.keys << QStringLiteral("Alla");
        prompter_.clear();
        Clock::setFixed(QDateTime(QDate(2024, 5, 3), QTime(9, 30)));
    }
    void cleanup()
    {
        CloseDatabase();
        DbSource.clear();
        db_.reset();
    }

    // Two characters have the same key exactly when the collation finds
    // them equal, so a range over keys is a prefix match under it.
    void keysFoldAsTheCollationCompares()
    {
        QString sample = QStringLiteral("aAzZåÅäÄöÖæÆøØüÜyYéÉèeEçcCßñÑ0 _%!'\"-.,\\[]*?");
        for (char16_t c = 0x80; c < 0x250; ++c)
            sample += QChar(c);
        sample += QStringLiteral("ЖжΩω中");
        for (const QChar a : sample) {
            for (const QChar b : sample) {
                const bool equal = SwedishText::compare(QStringView(&a, 1), QStringView(&b, 1)) == 0;
                const bool sameKey = SwedishText::searchKey(QStringView(&a, 1)) == SwedishText::searchKey(QStringView(&b, 1));
                if (equal != sameKey)
                    QFAIL(qPrintable(QStringLiteral("%1 and %2: collation %3, key %4").arg(a, b).arg(equal).arg(sameKey)));
            }
        }
        QCOMPARE(SwedishText::searchKey(u"Åberg Éva"), QStringLiteral("ÅBERG EVA"));
        QCOMPARE(KeyPrefixUpperBound(QStringLiteral("ÅB")), QStringLiteral("ÅC"));
        QCOMPARE(KeyPrefixUpperBound(QString(QChar(0xD7FF))), QString(QChar(0xE000)));
        QCOMPARE(KeyPrefixUpperBound(QStringLiteral("A") + QString::fromUcs4(U"\U0010FFFF")), QStringLiteral("B"));
        QCOMPARE(KeyPrefixUpperBound(QString()), QString());
    }

    // Search text, field, tab: the rows listed are the rows the LIKE
    // conditions find on a full scan, and the rows named.
    void sameRowsAsTheScan_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("ids"); // "*": not named, the scan decides
        const QList<std::tuple<const char*, const char*, const char*, const char*, const char*>> cases = {
            { "Å is not A", "Aktiva", "ENAMN", "åb", "000001" },
            { "A is not Å", "Aktiva", "ENAMN", "ab", "000002" },
            { "upper case typed", "Aktiva", "ENAMN", "ÅB", "000001" },
            { "Ä and Ö", "Aktiva", "ENAMN", "äng", "000003" },
            { "Ø is Ö", "Aktiva", "ENAMN", "ö", "000005,000011" },
            { "É is E", "Aktiva", "FNAMN", "eva", "000003,000004" },
            { "Æ is Ä", "Aktiva", "FNAMN", "äs", "000011" },
            { "Ü", "Aktiva", "ENAMN", "my", "*" },
            { "quote typed", "Aktiva", "ENAMN", "o'b", "000007" },
            { "percent typed", "Aktiva", "FORETAG", "100%", "000007" },
            { "underscore typed", "Aktiva", "FORETAG", "under_", "000008" },
            { "one letter", "Aktiva", "ENAMN", "l", "000010,000012" },
            { "leading blanks", "Aktiva", "ENAMN", "  li", "000009" },
            { "whole value prefix only", "Aktiva", "FORETAG", "lind", "000012" },
            { "empty search", "Aktiva", "ENAMN", "", "000001,000002,000003,000004,000005,000006,000007,000008,"
                                                     "000009,000010,000011,000012,000013" },
            { "exact stays exact", "Aktiva", "ENAMN", "=Åberg", "000001" },
            { "unkeyed field", "Aktiva", "STATUS", "1", "000004,000008" },
            { "today's tab", "Dagens", "ENAMN", "å", "000001" },
            { "archive", "Arkiv", "ENAMN", "åb", "000201" },
            { "earlier visits too", "Alla", "ENAMN", "åb", "000001" },
            { "earlier visits, Å", "Alla", "ENAMN", "å", "000001,000101" },
            { "all fields: word starts", "Aktiva", "", "lind", "000002,000009,000010,000012" },
            { "all fields: two words", "Aktiva", "", "anna lena", "000008" },
            { "all fields: one word of two", "Aktiva", "", "anna", "000001,000008" },
            { "all fields: not after a hyphen", "Aktiva", "", "erik", "" },
            { "all fields: Ö and Ø", "Aktiva", "", "ö", "000003,000005,000011" },
            { "all fields: Å", "Aktiva", "", "å", "000001,000004,000013" },
            { "all fields: percent typed", "Aktiva", "", "100%", "000007" },
            { "all fields: underscore typed", "Aktiva", "", "under_s", "000008" },
            { "all fields: after a percent", "Aktiva", "", "kv", "000007" },
            { "all fields: quote and one letter", "Aktiva", "", "o' k", "000007" },
            { "all fields: double quote typed", "Aktiva", "", "\"x", "" },
            { "all fields: dates are fields", "Aktiva", "", "09:00", "000001" },
            { "all fields: today's tab", "Dagens", "", "anna", "000001" },
            { "all fields: earlier visits", "Alla", "", "lind", "000002,000009,000010,000012,000101" },
            { "all fields: archive", "Arkiv", "", "ark", "000201" },
            { "all fields: a long word", "Alla", "", "GYLLENHAMMAR-LINDEBERG", "000103" },
            { "all fields: a long word past a blank", "Alla", "", "konstruktionsbyrån", "000103" },
            { "all fields: a long word, other end", "Alla", "", "konstruktionsbyrax", "" },
            { "all fields: after a no-break space", "Alla", "", "syd", "*" },
            { "all fields: not after a hyphen, earlier", "Alla", "", "lindeb", "" },
            { "all fields: two words that never meet", "Aktiva", "", "eva lind", "" },
            { "all fields: two words that never meet, earlier", "Alla", "", "eva lind", "" },
            { "all fields: two words in one row, two fields", "Alla", "", "per lind", "000002,000010" },
            { "all fields: the commoner word typed first", "Alla", "", "lind per", "000002,000010" },
            { "all fields: two words in one field", "Alla", "", "lind bygg", "000101" },
            { "all fields: the same word twice", "Alla", "", "lind lind", "000002,000009,000010,000012,000101" },
            { "all fields: one word the start of the other", "Alla", "", "lindq lind", "000010" },
            { "all fields: three words", "Aktiva", "", "konsult per lind", "000010" },
            { "all fields: two words and one letter", "Alla", "", "lind b", "000002,000009,000012,000101" },
            { "all fields: two words, today's tab", "Dagens", "", "sjö anna", "000001" },
            // The tabs' conditions tested on the words the current visits'
            // words rows carry.
            { "all fields: booked tab", "Bokade", "", "eva", "000004" },
            { "all fields: booked tab, two words", "Bokade", "", "anna klint", "000008" },
            { "all fields: checked-in tab", "Incheckade", "", "lind", "000010" },
            { "all fields: checked-in tab, two words", "Incheckade", "", "sjöfart anna", "000001" },
            { "all fields: today's check-ins", "DagensIncheckade", "", "ä", "000003" },
            { "all fields: today's tab, a word of the time", "Dagens", "", "09:00", "000001" },
            { "all fields: today's tab, a word not today", "Dagens", "", "per", "000010" },
            { "all fields: unfinished tab", "EjKlara", "", "lind", "" },
            { "all fields: a long word and a short one", "Alla", "", "konstruktionsbyrån nord", "000103" },
            { "all fields: a long word, other end, and a short one", "Alla", "", "nord konstruktionsbyrax", "" },
            { "all fields: two long words", "Alla", "", "maximiliana gyllenhammar-lindeberg", "000103" },
            // The earlier and archived visits pass over visits by their
            // signatures first: folded letters and the blanks a start
            // follows make the same signature bits.
            { "all fields: two words, earlier, capitals", "Alla", "", "lisa ÅSTRÖM", "000101" },
            { "all fields: two words, earlier, Ö is not O", "Alla", "", "OJVIND sjö", "" },
            { "all fields: two words, earlier, Ø is Ö", "Alla", "", "øjvind sjö", "000102" },
            { "all fields: two words, earlier, a start of three", "Alla", "", "lind åst", "000101" },
            { "all fields: two words, earlier, a start of two", "Alla", "", "lisa ås", "000101" },
            { "all fields: two words, earlier, after a no-break space", "Alla", "", "nord syd", "*" },
            { "all fields: two words, archive", "Arkiv", "", "nils ÅBERG", "000201" },
            // The earlier and archived visits read the visits of the rarest
            // word's first three characters and check the words on the rows.
            { "all fields: a word of three, earlier", "Alla", "", "åst", "000101" },
            { "all fields: more than the first three, earlier", "Alla", "", "sjöfa", "000001" },
            { "all fields: two words of the same first three, earlier", "Alla", "", "abr abrahamsson", "000102" },
            { "all fields: a no-break space in the first three, earlier", "Alla", "", "ab\u00A0cd", "*" },
            { "all fields: two words, a no-break space in the first three", "Alla", "", "ek ab\u00A0c", "*" },
            { "all fields: underscore typed in the first three, earlier", "Alla", "", "a_\u00A0cdef", "" },
            { "all fields: percent typed, earlier", "Alla", "", "kvalitet 100%", "000007" },
            { "all fields: one word, archive", "Arkiv", "", "arkivet", "000201" },
            // The starts of two words meet by the blocks of visit keys
            // first: at the ends of a word of bits, of a block, below zero.
            { "all fields: two words, at the ends of the blocks", "Alla", "", "tornq rut", "000092,000301,000304,000305,000308" },
            { "all fields: two words, the other typed first, at the ends of the blocks", "Alla", "", "rut tornqvist",
              "000092,000301,000304,000305,000308" },
            { "all fields: two words in one block, never in one visit", "Alla", "", "ylva holm", "" },
            { "all fields: two words beside each other's visits", "Alla", "", "tornq holm", "000091" },
            { "all fields: three words, at the ends of the blocks", "Alla", "", "gillb rut tornq", "000301,000305,000308" },
            { "all fields: two words and a date, at the ends of the blocks", "Alla", "", "ylva 2023-09", "000302" },
            // A word that begins with four digits has a start of those as
            // well: a year is looked up by its own.
            { "all fields: a year and a name, earlier", "Alla", "", "lisa 2023", "000101" },
            { "all fields: the year typed first, at the ends of the blocks", "Alla", "", "2023-09-02 rut", "000303,000304" },
            { "all fields: a date alone, earlier", "Alla", "", "2023-09-0", "*" },
            { "all fields: a year's first three and a name, earlier", "Alla", "", "tornq 202", "*" },
            { "all fields: a year that never meets the name, earlier", "Alla", "", "lisa 2022", "" },
            { "all fields: a year and a name, archive", "Arkiv", "", "2022 nils", "000201" },
            { "all fields: a time and a name, earlier", "Alla", "", "10:00 tornq", "*" },
            { "all fields: a visitor number, earlier", "Alla", "", "000303", "000303" },
        };
        for (Engine e : DbHarness::engines()) {
            for (const auto& [name, tab, field, value, ids] : cases)
                QTest::newRow(qPrintable(DbHarness::engineName(e) + u'/' + QString::fromUtf8(name)))
                    << e << QString::fromUtf8(tab) << QString::fromUtf8(field) << QString::fromUtf8(value)
                    << QString::fromUtf8(ids);
        }
    }
    void sameRowsAsTheScan()
    {
        QFETCH(QString, tab);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, ids);
        ZZ_OPEN_WITH_ROWS();
        const QStringList listed = search(tab, field, value, &why);
        QCOMPARE(listed, scannedIds(tab, field, value));
        if (ids != QLatin1String("*"))
            QCOMPARE(listed, split(ids));
        // The statement asked whether a visit is among the list's rows has them all.
        const SqlStatement rowQuestion = controls_.statements().rowQuestion;
        QCOMPARE(idsOf(rowQuestion, frmDbLite()->ADOConnection1()), listed);
    }

    // The tabs of one day ask for the day as a range of the time texts on
    // SQLite, where LIKE is the Swedish like() that no index serves: each
    // of these texts, in each time column, is on the tab by the range
    // exactly when it is by the LIKE; the list finds those rows; and the
    // engine reads the day's rows by the columns' indexes, not by a scan.
    void dayTabsSameRowsAsTheLike_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QDate>("day");
        for (Engine e : DbHarness::engines()) {
            for (const char* tab : { "Dagens", "DagensBokade", "DagensIncheckade" })
                QTest::newRow(qPrintable(DbHarness::engineName(e) + u'/' + QLatin1String(tab))) << e << QString::fromLatin1(tab)
                                                                                                << QDate(2024, 5, 3);
            // A last digit of 9 and of 0: the bounds of a range around the day.
            QTest::newRow(qPrintable(DbHarness::engineName(e) + QStringLiteral("/Dagens ending in 9")))
                << e << QStringLiteral("Dagens") << QDate(2024, 5, 9);
            QTest::newRow(qPrintable(DbHarness::engineName(e) + QStringLiteral("/Dagens ending in 0")))
                << e << QStringLiteral("Dagens") << QDate(2024, 5, 10);
        }
    }
    void dayTabsSameRowsAsTheLike()
    {
        QFETCH(QString, tab);
        QFETCH(QDate, day);
        ZZ_OPEN_WITH_ROWS();
        Clock::setFixed(QDateTime(day, QTime(9, 30)));
        const QSqlDatabase db = db_->db();
        const QString d = day.toString(Qt::ISODate), before = day.addDays(-1).toString(Qt::ISODate),
                      after = day.addDays(1).toString(Qt::ISODate);
        QString wide = d;
        for (QChar& ch : wide) {
            if (ch.isDigit())
                ch = QChar(ch.unicode() - u'0' + 0xFF10);
        }
        const QString smile = QString::fromUcs4(U"\U0001F600");
        const QStringList texts = {
            d + QStringLiteral(" 09:00"), d, d.chopped(1), d + u'x', before + QStringLiteral(" 23:59"),
            after + QStringLiteral(" 00:00"), d + u'9', d.chopped(1) + u':', d.chopped(1) + u'A', d.left(8) + u'1', QString(),
            u' ' + d, d + u'\u00A0', wide, QString(d).replace(u'-', u'\u2013'), d + u'\u00FF', d + smile,
            QStringLiteral("2024-5-3"), QStringLiteral("ÅÄÖ"), d + u'%',
            // Characters that weigh less than a blank, after the day and before it.
            d + u'\t', d + QStringLiteral("\n12:00"), d + QStringLiteral("\t\t"), before + QChar(0xFFFF), before + smile,
        };
        const QStringList columns = { "CHECKIN", "CHECKUT", "GILTFROM", "GILTTOM" };
        int n = 0;
        for (const QString& column : columns) {
            for (const QString& text : texts) {
                for (const char* status : { "1", "2" }) {
                    QVariantMap row = visit(QStringLiteral("3%1").arg(n, 5, 10, QLatin1Char('0')),
                                            QStringLiteral("P%1").arg(n), QStringLiteral("Dag"), QString::fromLatin1(status));
                    ++n;
                    row.insert(column, text.isNull() ? QVariant() : QVariant(text));
                    QVERIFY2(insertRow(db, QStringLiteral("Besokare"), row, &why), qPrintable(why));
                }
            }
        }
        // Periods around the day, ending on it, starting on it, gone by.
        auto on = [&](int days) { return day.addDays(days).toString(Qt::ISODate); };
        const QList<std::pair<QString, QString>> periods = {
            { on(-2), on(2) },    { on(-32) + QStringLiteral(" 08:00"), d }, { d, after },
            { on(-2), before + QStringLiteral(" 23:59") }, { QString(), on(6) }, { on(-2), QString() },
        };
        for (const auto& [from, to] : periods) {
            QVariantMap row = visit(QStringLiteral("3%1").arg(n, 5, 10, QLatin1Char('0')), QStringLiteral("P%1").arg(n),
                                    QStringLiteral("Dag"), QStringLiteral("1"));
            ++n;
            row.insert(QStringLiteral("GILTFROM"), from);
            row.insert(QStringLiteral("GILTTOM"), to);
            QVERIFY2(insertRow(db, QStringLiteral("Besokare"), row, &why), qPrintable(why));
        }
        // What the LIKE finds, tested on every row: no index (an index range
        // MariaDB makes of a LIKE passes over some of these texts).
        const QString scanned = engine == Engine::Sqlite ? QStringLiteral("Select [ID] From [Besokare] NOT INDEXED Where ")
                                                         : QStringLiteral("Select [ID] From [Besokare] USE INDEX () Where ");
        auto scan = [&](const SqlStatement& where) {
            return idsOf(scanned + where + QStringLiteral(" AND (") + VisitTabCondition(tab, d, false) + QStringLiteral(")"), db);
        };
        const QStringList liked = scan(SqlStatement(QStringLiteral("1 = 1")));
        QVERIFY(liked.size() > 3);
        QVERIFY(!liked.first().startsWith(QLatin1String("error")));
        auto ids = [&](DayMatch match) {
            return idsOf(QStringLiteral("Select [ID] From [Besokare] Where ") + VisitTabCondition(tab, d, false, match), db);
        };
        // MariaDB's collation weighs some texts as the day's that are not
        // (full-width digits): there the range alone is not the LIKE.
        if (engine == Engine::Sqlite)
            QCOMPARE(ids(DayMatch::Range), liked);
        else {
            QCOMPARE(ids(DayMatch::Bounded), liked);
            QCOMPARE(ids(DayMatch::Listed), liked);
        }
        // The list shows the same rows; a day of another form is a LIKE.
        controls_.tab = tab;
        QVERIFY2(controls_.build(false, QString(), &why), qPrintable(why));
        QCOMPARE(listedIds(), scan(SqlStatement(QStringLiteral("([id_person] <> 'nopers')"))));
        for (const DayMatch match : { DayMatch::Range, DayMatch::Bounded, DayMatch::Listed })
            QVERIFY(DayCondition(QStringLiteral("[CheckIn]"), QStringLiteral("2024-05%"), match).text.contains(QLatin1String("LIKE")));
        const SqlStatement listed = frmDbLite()->Table1.statement();
        if (engine == Engine::Sqlite) {
            QSqlQuery q(db);
            QVERIFY(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + listed.text));
            for (const QVariant& v : listed.binds)
                q.addBindValue(v);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            QString plan;
            while (q.next())
                plan += q.value(3).toString() + u'\n';
            QVERIFY2(plan.contains(QLatin1String("Besokare_KEY_DAY_")), qPrintable(plan));
            QVERIFY2(!plan.contains(QLatin1String("SCAN Besokare")), qPrintable(plan));
        } else if (tab == QLatin1String("Dagens")) {
            // A day of few visits: "Dagens" is the list of the visits its
            // terms find, each by its own index.
            QVERIFY2(listed.text.contains(QLatin1String("zz_day")), qPrintable(listed.text));
        }
        // A search on the tab, which MariaDB tests on the values its words
        // rows carry: the same rows of these texts.
        controls_.setFilter(0, QString(), QStringLiteral("dag"));
        QVERIFY2(controls_.build(false, QString(), &why), qPrintable(why));
        QCOMPARE(listedIds(), scan(QStringLiteral("[ENAMN] = ") + SqlStatement::value(QStringLiteral("Dag"))));
        QVERIFY(!frmDbLite()->Table1.statement().text.contains(QLatin1String("zz_day")));
    }

    // What the list remembers of a search and the counts beside the tabs
    // hold on each visit table, not only on the one the list shows: the
    // global replace of listed rows applies the remembered condition to
    // every visit table, and "Arkiv" counts the archive.
    void conditionsForOtherTables_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        for (Engine e : DbHarness::engines()) {
            QTest::newRow(qPrintable(DbHarness::engineName(e) + QStringLiteral("/all fields"))) << e << QString()
                                                                                               << QStringLiteral("anna");
            QTest::newRow(qPrintable(DbHarness::engineName(e) + QStringLiteral("/field"))) << e << QStringLiteral("ENAMN")
                                                                                          << QStringLiteral("åb");
        }
    }
    void conditionsForOtherTables()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        ZZ_OPEN_WITH_ROWS();
        search(QStringLiteral("Aktiva"), field, value, &why);
        const QSqlDatabase db = frmDbLite()->ADOConnection1();
        for (const char* table : { "BesOld", "BesArc" }) {
            const QString t = QString::fromLatin1(table);
            const QStringList viaList = idsOf(QStringLiteral("Select [ID] From [%1] Where ").arg(t) + controls_.listed.where, db);
            const QStringList scanned = idsOf(QStringLiteral("Select [ID] From [%1] Where ([id_person] <> 'nopers') AND (").arg(t)
                                                  + FilterCondition({ field }, { value },
                                                                    VisibleFieldList(frmDbLite()->Table1, false, t),
                                                                    VisitTextFieldNames(), SqlScope(Dialect::of(db)), true)
                                                  + QStringLiteral(")"),
                                              db);
            QCOMPARE(viaList, scanned);
        }
        tabs_.keys = { QStringLiteral("Aktiva"), QStringLiteral("Arkiv") };
        const QString counts = CountVisitsPerTabFiltered(controls_.request());
        QCOMPARE(GetRecordValue(QStringLiteral("Aktiva"), counts).toInt(), int(listedIds().size()));
        controls_.tab = QStringLiteral("Arkiv");
        QVERIFY2(controls_.build(false, QString(), &why), qPrintable(why));
        QCOMPARE(GetRecordValue(QStringLiteral("Arkiv"), counts).toInt(), int(listedIds().size()));
    }

    // Rows written in every way a visit table is written (insert, a change
    // of a searched field and of an unsearched one, delete, the move to the
    // earlier visits by INSERT ... SELECT) are found as they are now; the
    // word index agrees with its table afterwards.
    void writesKeepTheIndexes_data() { DbHarness::addEngineRows(); }
    void writesKeepTheIndexes()
    {
        ZZ_OPEN_WITH_ROWS();
        const QSqlDatabase db = db_->db();
        QVERIFY2(db_->exec({ QStringLiteral("UPDATE Besokare SET ENAMN = 'Örn', FORETAG = 'Nya Lind AB' "
                                            "WHERE ID = '000002'"),
                             QStringLiteral("UPDATE Besokare SET STATUS = '3' WHERE ID = '000001'"),
                             // A check-in: the tested columns alone change.
                             QStringLiteral("UPDATE Besokare SET STATUS = '2', CHECKIN = '2024-05-03 12:00' WHERE ID = '000004'"),
                             QStringLiteral("UPDATE Besokare SET FNAMN = 'ULLA' WHERE ID = '000005'"),
                             QStringLiteral("DELETE FROM Besokare WHERE ID = '000012'"),
                             QStringLiteral("INSERT INTO BesOld (ID, ID_PERSON, ENAMN, FNAMN, FORETAG, STATUS) "
                                            "SELECT ID, ID_PERSON, ENAMN, FNAMN, FORETAG, STATUS FROM Besokare "
                                            "WHERE ID = '000010'"),
                             QStringLiteral("DELETE FROM Besokare WHERE ID = '000010'") },
                           &why),
                 qPrintable(why));
        QVERIFY2(insertRow(db, QStringLiteral("Besokare"),
                           rowValues({ "000020", "Lindström", "Åke", "Ödeshög", "2", "2024-05-03 09:10" }), &why),
                 qPrintable(why));

        QCOMPARE(search(QStringLiteral("Aktiva"), QStringLiteral("ENAMN"), QStringLiteral("ö"), &why),
                 split(QStringLiteral("000002,000005,000011")));
        QCOMPARE(search(QStringLiteral("Aktiva"), QStringLiteral("ENAMN"), QStringLiteral("ab"), &why), QStringList());
        QCOMPARE(search(QStringLiteral("Aktiva"), QStringLiteral("ENAMN"), QStringLiteral("åb"), &why),
                 split(QStringLiteral("000001")));
        QCOMPARE(search(QStringLiteral("Aktiva"), QString(), QStringLiteral("lind"), &why),
                 split(QStringLiteral("000002,000009,000020")));
        QCOMPARE(search(QStringLiteral("Aktiva"), QString(), QStringLiteral("åk öd"), &why),
                 split(QStringLiteral("000020")));
        QCOMPARE(search(QStringLiteral("Alla"), QString(), QStringLiteral("per"), &why),
                 split(QStringLiteral("000002,000010")));
        // The tabs see the changed status and time in the words too.
        QCOMPARE(search(QStringLiteral("Incheckade"), QString(), QStringLiteral("åberg"), &why), QStringList());
        QCOMPARE(search(QStringLiteral("Incheckade"), QString(), QStringLiteral("eva"), &why),
                 split(QStringLiteral("000003,000004")));
        QCOMPARE(search(QStringLiteral("DagensIncheckade"), QString(), QStringLiteral("eva åre"), &why),
                 split(QStringLiteral("000004")));
        QCOMPARE(search(QStringLiteral("Bokade"), QString(), QStringLiteral("eva"), &why), QStringList());
        // A change of an earlier visit's word: its visit's signatures follow.
        QVERIFY2(db_->exec({ QStringLiteral("UPDATE BesOld SET FNAMN = 'Ulrika' WHERE ID = '000101'") }, &why), qPrintable(why));
        QCOMPARE(search(QStringLiteral("Alla"), QString(), QStringLiteral("åström ulrika"), &why),
                 split(QStringLiteral("000101")));
        QCOMPARE(search(QStringLiteral("Alla"), QString(), QStringLiteral("åström lisa"), &why), QStringList());
        // Earlier visits of one block changed and removed: the visit's bit
        // of a start goes only with its last word of that start.
        QVERIFY2(db_->exec({ QStringLiteral("UPDATE BesOld SET FNAMN = 'Holmer' WHERE ID = '000304'"),
                             QStringLiteral("UPDATE BesOld SET ENAMN = 'Rutger' WHERE ID = '000305'"),
                             QStringLiteral("DELETE FROM BesOld WHERE ID = '000301'") },
                           &why),
                 qPrintable(why));
        QCOMPARE(search(QStringLiteral("Alla"), QString(), QStringLiteral("tornq rut"), &why),
                 split(QStringLiteral("000092,000305,000308")));
        QCOMPARE(search(QStringLiteral("Alla"), QString(), QStringLiteral("holm tornq"), &why),
                 split(QStringLiteral("000091,000304")));
        if (engine == Engine::Sqlite) {
            for (const char* table : { "Besokare", "BesOld", "BesArc" })
                QCOMPARE(scalarText(db, QStringLiteral("INSERT INTO %1_words (%1_words, rank) VALUES ('integrity-check', 1)")
                                            .arg(QLatin1String(table))),
                         QString());
            return;
        }
        // The word starts the triggers left are the ones a fresh fill finds,
        // and so are the signatures of every visit table and the current
        // visits' carried values (NULL shown as "-").
        const QStringList tables = { QStringLiteral("Besokare"), QStringLiteral("BesOld"), QStringLiteral("BesArc") };
        QCOMPARE(scalarText(db, QStringLiteral("SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME) FROM information_schema.COLUMNS "
                                               "WHERE TABLE_SCHEMA = DATABASE() AND COLUMN_NAME = 'SIG2'")),
                 QStringLiteral("besarc_starts,besarc_words,besokare_words,besold_starts,besold_words"));
        auto words = [&] {
            QStringList all;
            for (const QString& t : tables)
                all << scalarText(db, QStringLiteral("SELECT CONCAT_WS('|', %2) FROM %1_words ORDER BY ID_Visit, COL, POS")
                                          .arg(t, t == tables.first()
                                                   ? QStringLiteral("ID_Visit, COL, POS, WORD, IFNULL(STATUS, '-'), "
                                                                    "IFNULL(CHECKIN, '-'), IFNULL(CHECKUT, '-'), "
                                                                    "IFNULL(GILTFROM, '-'), IFNULL(GILTTOM, '-'), IFNULL(ID_PERSON, '-'), "
                                                                    "SIG1, SIG2")
                                                   : QStringLiteral("ID_Visit, COL, POS, WORD, SIG1, SIG2")));
            // The visits of each start (by its weights: which spelling of
            // equal starts a row keeps is the first written).
            for (const QString& t : tables.mid(1))
                all << scalarText(db, QStringLiteral("SELECT CONCAT_WS('|', HEX(WEIGHT_STRING(START)), ID_Visit, SIG1, SIG2) "
                                                     "FROM %1_starts ORDER BY WEIGHT_STRING(START), ID_Visit")
                                          .arg(t));
            // And the blocks of the starts (a block whose last visit of a
            // start went keeps a row without bits).
            for (const QString& t : tables.mid(1))
                all << scalarText(db, QStringLiteral("SELECT CONCAT_WS('|', HEX(WEIGHT_STRING(START)), BLOCK, B0, B1, B2, B3, B4, "
                                                     "B5, B6, B7) FROM %1_startblocks WHERE (B0 | B1 | B2 | B3 | B4 | B5 | B6 | B7) "
                                                     "<> 0 ORDER BY WEIGHT_STRING(START), BLOCK")
                                          .arg(t));
            return all;
        };
        const QStringList kept = words();
        QVERIFY(kept.join(u'\n').contains(QStringLiteral("|FNAMN|1|ULLA")));
        QVERIFY(kept.first().contains(QStringLiteral("|2|2024-05-03 12:00|")));
        for (const QString& t : tables)
            QVERIFY2(db_->exec({ QStringLiteral("DROP TABLE %1_words").arg(t) }, &why), qPrintable(why));
        CloseDatabase();
        QVERIFY2(openModuleOn(*db_, &why), qPrintable(why));
        QCOMPARE(kept, words());
    }

    // An opening finds the words tables and their triggers complete and
    // leaves them (a row the triggers never wrote stays); a table whose
    // update trigger is gone, or is of an older form, is made anew (the row
    // goes).
    void openingKeepsCompleteWordsTables_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<bool>("kept");
        QTest::newRow("complete") << Engine::MariaDb << QStringList() << true;
        QTest::newRow("update trigger gone") << Engine::MariaDb << QStringList { "DROP TRIGGER BesOld_words_au" } << false;
        // One that leaves the words to a writer but does not write a row's
        // signatures by its key.
        QTest::newRow("update trigger of the earlier form")
            << Engine::MariaDb
            << QStringList { "DROP TRIGGER BesOld_words_au",
                             "CREATE TRIGGER BesOld_words_au AFTER UPDATE ON BesOld FOR EACH ROW "
                             "SET @zz_words_kept_by_writer = @zz_words_kept_by_writer" }
            << false;
        // Words of the wanted form whose visits of each start are missing
        // keep their words: the starts alone are made from them.
        QTest::newRow("starts not filled")
            << Engine::MariaDb << QStringList { "TRUNCATE BesOld_starts", "ALTER TABLE BesOld_starts COMMENT = ''" } << true;
        QTest::newRow("triggers of the form before the starts")
            << Engine::MariaDb
            << QStringList { "DROP TRIGGER BesOld_words_ad",
                             "CREATE TRIGGER BesOld_words_ad AFTER DELETE ON BesOld FOR EACH ROW "
                             "DELETE FROM BesOld_words WHERE ID_Visit = OLD.ID_Visit",
                             "DROP TABLE BesOld_starts" }
            << true;
        // Starts of the form before their blocks keep their words and
        // starts: the blocks alone are made.
        QTest::newRow("starts of the form before their blocks")
            << Engine::MariaDb
            << QStringList { "DROP TABLE BesOld_startblocks", "DROP TRIGGER BesOld_starts_ai", "DROP TRIGGER BesOld_starts_ad",
                             "DROP INDEX IDX_BLOCK ON BesOld_starts", "ALTER TABLE BesOld_starts DROP COLUMN BLK" }
            << true;
        QTest::newRow("blocks not filled")
            << Engine::MariaDb << QStringList { "TRUNCATE BesOld_startblocks", "ALTER TABLE BesOld_startblocks COMMENT = ''" }
            << true;
        // Starts of the form before those of the words' first four digits
        // keep their rows: those starts are added.
        QTest::newRow("starts of the form before the digits'")
            << Engine::MariaDb
            << QStringList { "DELETE FROM BesOld_starts WHERE CHAR_LENGTH(START) = 4",
                             "DELETE FROM BesOld_startblocks WHERE CHAR_LENGTH(START) = 4",
                             "ALTER TABLE BesOld_starts MODIFY START VARCHAR(3) NOT NULL",
                             "ALTER TABLE BesOld_startblocks MODIFY START VARCHAR(3) NOT NULL",
                             "ALTER TABLE BesOld_starts COMMENT = 'starts of BesOld_words'" }
            << true;
        QTest::newRow("starts and blocks of the form before the digits'")
            << Engine::MariaDb
            << QStringList { "DELETE FROM BesOld_starts WHERE CHAR_LENGTH(START) = 4", "DROP TABLE BesOld_startblocks",
                             "DROP TRIGGER BesOld_starts_ai", "DROP TRIGGER BesOld_starts_ad",
                             "ALTER TABLE BesOld_starts MODIFY START VARCHAR(3) NOT NULL",
                             "ALTER TABLE BesOld_starts COMMENT = 'starts of BesOld_words'" }
            << true;
    }
    void openingKeepsCompleteWordsTables()
    {
        QFETCH(QStringList, dropped);
        QFETCH(bool, kept);
        ZZ_OPEN_WITH_ROWS();
        const QSqlDatabase db = db_->db();
        QStringList changes { QStringLiteral("INSERT INTO BesOld_words (ID_Visit, COL, POS, WORD) VALUES (999999, 'ENAMN', 1, 'markör')") };
        changes << dropped;
        QVERIFY2(db_->exec(changes, &why), qPrintable(why));
        CloseDatabase();
        QVERIFY2(openModuleOn(*db_, &why), qPrintable(why));
        QCOMPARE(scalarText(db, QStringLiteral("SELECT COUNT(*) FROM BesOld_words WHERE ID_Visit = 999999")),
                 kept ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(scalarText(db, QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE "
                                               "EVENT_OBJECT_SCHEMA = DATABASE() AND TRIGGER_NAME LIKE 'BesOld_words_a_'")),
                 QStringLiteral("3"));
        // The starts are complete, every trigger keeps them, and searches read them.
        QCOMPARE(scalarText(db, QStringLiteral("SELECT TABLE_COMMENT FROM information_schema.TABLES WHERE "
                                               "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'BesOld_starts'")),
                 QStringLiteral("starts of BesOld_words, digits by 4"));
        QCOMPARE(scalarText(db, QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = "
                                               "DATABASE() AND TRIGGER_NAME LIKE 'BesOld_words_a_' AND "
                                               "ACTION_STATEMENT LIKE '%`BesOld_starts`%'")),
                 QStringLiteral("3"));
        QCOMPARE(scalarText(db, QStringLiteral("SELECT COUNT(*) FROM BesOld_starts s JOIN BesOld b USING (ID_Visit) "
                                               "WHERE b.ID = '000101' AND s.START = 'LIN'")),
                 QStringLiteral("1"));
        QCOMPARE(SearchIndexesOf(db, QStringLiteral("BesOld")).startsTable, QStringLiteral("BesOld_starts"));
        // So are the blocks of the starts.
        QCOMPARE(SearchIndexesOf(db, QStringLiteral("BesOld")).startBlocksTable, QStringLiteral("BesOld_startblocks"));
        QCOMPARE(scalarText(db, QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = "
                                               "DATABASE() AND TRIGGER_NAME LIKE 'BesOld_starts_a_' AND "
                                               "ACTION_STATEMENT LIKE '%`BesOld_startblocks`%'")),
                 QStringLiteral("2"));
        QCOMPARE(scalarText(db, QStringLiteral("SELECT COUNT(*) FROM BesOld_startblocks WHERE START = 'TOR' "
                                               "AND BLOCK = (2147483648 + 511) DIV 512 AND B7 = 1 << 63 AND B0 = 1 << 63 AND B1 = 1")),
                 QStringLiteral("1"));
        QCOMPARE(search(QStringLiteral("Alla"), QString(), QStringLiteral("lind åström"), &why), split(QStringLiteral("000101")));
        QCOMPARE(search(QStringLiteral("Alla"), QString(), QStringLiteral("rut tornq"), &why),
                 split(QStringLiteral("000092,000301,000304,000305,000308")));
        // The starts of four characters of a date, and their blocks.
        QCOMPARE(scalarText(db, QStringLiteral("SELECT COUNT(*) FROM BesOld_starts s JOIN BesOld b USING (ID_Visit) "
                                               "WHERE b.ID = '000303' AND s.START = '2023'")),
                 QStringLiteral("1"));
        QCOMPARE(scalarText(db, QStringLiteral("SELECT COUNT(*) FROM BesOld_startblocks WHERE START = '2023' "
                                               "AND BLOCK = (2147483648 + 510) DIV 512 AND B7 & (1 << 62) <> 0")),
                 QStringLiteral("1"));
        QCOMPARE(search(QStringLiteral("Alla"), QString(), QStringLiteral("2023-09-02 rut"), &why),
                 split(QStringLiteral("000303,000304")));
    }

    // A database made before the indexes gets them at its next opening,
    // its rows included; so does a visit table that has gained a column.
    void olderDatabasesGetTheIndexes_data() { DbHarness::addEngineRows(); }
    void olderDatabasesGetTheIndexes()
    {
        ZZ_OPEN_WITH_ROWS();
        const QSqlDatabase db = db_->db();
        if (engine == Engine::Sqlite) {
            // The words and one index gone, one of an older form (the key alone).
            QVERIFY2(db_->exec({ QStringLiteral("DROP TABLE Besokare_words"), QStringLiteral("DROP TRIGGER Besokare_words_ai"),
                                 QStringLiteral("DROP TRIGGER Besokare_words_ad"), QStringLiteral("DROP TRIGGER Besokare_words_au"),
                                 QStringLiteral("DROP INDEX Besokare_KEY_ENAMN"), QStringLiteral("DROP INDEX Besokare_KEY_FNAMN"),
                                 QStringLiteral("DROP INDEX Besokare_KEY_TABS"),
                                 QStringLiteral("CREATE INDEX Besokare_KEY_FNAMN ON Besokare (swedish_key(FNAMN))") },
                               &why),
                     qPrintable(why));
        } else {
            // One index gone, one of an older form (the column alone).
            QVERIFY2(db_->exec({ QStringLiteral("DROP INDEX IDX_KEY_ENAMN ON Besokare"),
                                 QStringLiteral("DROP INDEX IDX_KEY_FNAMN ON Besokare"),
                                 QStringLiteral("CREATE INDEX IDX_KEY_FNAMN ON Besokare (FNAMN)") },
                               &why),
                     qPrintable(why));
        }
        QVERIFY2(db_->exec({ QStringLiteral("ALTER TABLE Besokare ADD COLUMN EXTRA9 VARCHAR(20)"),
                             QStringLiteral("UPDATE Besokare SET EXTRA9 = 'Gästkort 7' WHERE ID = '000004'") },
                           &why),
                 qPrintable(why));
        CloseDatabase();
        QVERIFY2(openModuleOn(*db_, &why), qPrintable(why));
        if (engine == Engine::Sqlite) {
            QVERIFY(SearchIndexesOf(db, QStringLiteral("Besokare")).hasWords(QStringLiteral("EXTRA9")));
            // The current visits' key indexes hold the columns the tabs test
            // after the key; the earlier visits' the key alone.
            for (const char* index : { "Besokare_KEY_ENAMN", "Besokare_KEY_FNAMN", "BesOld_KEY_ENAMN" }) {
                const QString sql = scalarText(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'")
                                                       .arg(QLatin1String(index)))
                                        .remove(u'[')
                                        .remove(u']');
                QVERIFY2(sql.endsWith(QLatin1String(index).startsWith(QLatin1String("BesOld"))
                                          ? QStringLiteral("(swedish_key(ENAMN))")
                                          : QStringLiteral("NAMN), STATUS, CHECKIN, CHECKUT, GILTFROM, GILTTOM, ID_PERSON)")),
                         qPrintable(sql));
            }
            // The current visits' index by key holds the same columns after
            // it; the earlier visits have none.
            QCOMPARE(scalarText(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Besokare_KEY_TABS'"))
                         .remove(u'[')
                         .remove(u']')
                         .section(u'(', 1),
                     QStringLiteral("ID_Visit, STATUS, CHECKIN, CHECKUT, GILTFROM, GILTTOM, ID_PERSON)"));
            QCOMPARE(scalarText(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'BesOld_KEY_TABS'")),
                     QStringLiteral("0"));
            // An opening that finds them complete changes nothing.
            const QString schema = scalarText(db, QStringLiteral("PRAGMA schema_version"));
            CloseDatabase();
            QVERIFY2(openModuleOn(*db_, &why), qPrintable(why));
            QCOMPARE(scalarText(db, QStringLiteral("PRAGMA schema_version")), schema);
        } else {
            for (const char* column : { "ENAMN", "FNAMN" }) {
                QCOMPARE(keyIndexColumns(db, QStringLiteral("Besokare"), QLatin1String(column)),
                         QLatin1String(column) + QStringLiteral(",ID_VISIT,STATUS,CHECKIN,CHECKUT,GILTFROM,GILTTOM,ID_PERSON"));
            }
            // The earlier visits' key indexes stay the column alone.
            QCOMPARE(keyIndexColumns(db, QStringLiteral("BesOld"), QStringLiteral("ENAMN")), QStringLiteral("ENAMN"));
        }
        QCOMPARE(search(QStringLiteral("Aktiva"), QString(), QStringLiteral("gästk"), &why),
                 split(QStringLiteral("000004")));
        QCOMPARE(search(QStringLiteral("Aktiva"), QStringLiteral("ENAMN"), QStringLiteral("äng"), &why),
                 split(QStringLiteral("000003")));
        QCOMPARE(search(QStringLiteral("Bokade"), QString(), QStringLiteral("eva"), &why), split(QStringLiteral("000004")));
    }

    // A database whose tested column no index can hold (a TEXT status)
    // keeps each name's own index of the column alone, and its searches.
    void untestableColumnKeepsTheNameIndexes_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::newRow("mariadb") << Engine::MariaDb;
    }
    void untestableColumnKeepsTheNameIndexes()
    {
        ZZ_OPEN_WITH_ROWS();
        const QSqlDatabase db = db_->db();
        QVERIFY2(db_->exec({ QStringLiteral("DROP INDEX IDX_KEY_ENAMN ON Besokare"), QStringLiteral("DROP INDEX IDX_KEY_FNAMN ON Besokare"),
                             QStringLiteral("DROP INDEX IDX_KEY_FORETAG ON Besokare"),
                             QStringLiteral("ALTER TABLE Besokare MODIFY STATUS TEXT"),
                             QStringLiteral("CREATE INDEX IDX_KEY_FNAMN ON Besokare (FNAMN)") },
                           &why),
                 qPrintable(why));
        CloseDatabase();
        QVERIFY2(openModuleOn(*db_, &why), qPrintable(why));
        for (const char* column : { "ENAMN", "FNAMN", "FORETAG" }) {
            QCOMPARE(keyIndexColumns(db, QStringLiteral("Besokare"), QLatin1String(column)), QLatin1String(column));
        }
        QCOMPARE(search(QStringLiteral("Dagens"), QStringLiteral("ENAMN"), QStringLiteral("lind"), &why), split(QStringLiteral("000010")));
        QCOMPARE(search(QStringLiteral("Aktiva"), QString(), QStringLiteral("anna lena"), &why), split(QStringLiteral("000008")));
    }

    // A name searched on a tab of the current visits is checked against the
    // tab's condition in the name's index: the engine reads the rows of the
    // tab only (MariaDB counts the index entries that pass as
    // Handler_icp_match).
    void tabCheckedInTheIndex_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("ids");
        QTest::newRow("today's") << Engine::MariaDb << "Dagens" << "ENAMN" << "lind" << "000010";
        QTest::newRow("checked in") << Engine::MariaDb << "Incheckade" << "ENAMN" << "lind" << "000010";
        QTest::newRow("booked") << Engine::MariaDb << "Bokade" << "FNAMN" << "anna" << "000008";
        QTest::newRow("today's, by company") << Engine::MariaDb << "Dagens" << "FORETAG" << "ö" << "000003";
    }
    void tabCheckedInTheIndex()
    {
        QFETCH(QString, tab);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, ids);
        ZZ_OPEN_WITH_ROWS();
        const QSqlDatabase db = frmDbLite()->ADOConnection1();
        controls_.tab = tab;
        controls_.setFilter(0, field, value);
        const SqlStatement statement = controls_.statements().select;
        const QStringList listed = idsOf(statement, db);
        QCOMPARE(listed, split(ids));
        QCOMPARE(listed, scannedIds(tab, field, value));
        // Counted over a second run: the first also counts what the engine
        // reads of the table for its plan.
        const auto passed = [&] {
            return scalarText(db, QStringLiteral("SHOW SESSION STATUS LIKE 'Handler_icp_match'")).toLongLong();
        };
        const qint64 before = passed();
        QCOMPARE(idsOf(statement, db), listed);
        QCOMPARE(passed() - before, qint64(listed.size()));
    }

    // Another workstation's change of a shared database's schema is seen by
    // the next list on this connection: a words table it drops is no longer
    // searched, one it builds is, and a column it adds can be searched at once.
    void otherWorkstationsSchemaIsSeen_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::newRow("mariadb") << Engine::MariaDb;
    }
    void otherWorkstationsSchemaIsSeen()
    {
        ZZ_OPEN_WITH_ROWS();
        const QSqlDatabase db = db_->db();
        const QString name = QStringLiteral("other-workstation");
        auto elsewhere = [&](const std::function<bool(QSqlDatabase&)>& change) {
            bool ok = false;
            {
                QSqlDatabase other = QSqlDatabase::cloneDatabase(db, name);
                ok = other.open() && change(other);
                other.close();
            }
            QSqlDatabase::removeDatabase(name);
            return ok;
        };
        auto words = [&] { return SqlScope(db, QStringLiteral("Besokare")).searchIndexes().wordsTable; };
        const QStringList lind = scannedIds(QStringLiteral("Aktiva"), QString(), QStringLiteral("lind"));
        QVERIFY(!lind.isEmpty());
        QCOMPARE(search(QStringLiteral("Aktiva"), QString(), QStringLiteral("lind"), &why), lind);
        QVERIFY(!words().isEmpty());

        QVERIFY(elsewhere([](QSqlDatabase& other) {
            QSqlQuery q(other);
            for (const char* sql : { "DROP TRIGGER Besokare_words_ai", "DROP TRIGGER Besokare_words_ad",
                                     "DROP TRIGGER Besokare_words_au", "DROP TABLE Besokare_words" }) {
                if (!q.exec(QString::fromLatin1(sql)))
                    return false;
            }
            return true;
        }));
        QVERIFY(words().isEmpty());
        QCOMPARE(search(QStringLiteral("Aktiva"), QString(), QStringLiteral("lind"), &why), lind);

        QVERIFY(elsewhere([](QSqlDatabase& other) { return EnsureSearchIndexes(other, nullptr); }));
        QVERIFY(!words().isEmpty());
        QCOMPARE(search(QStringLiteral("Aktiva"), QString(), QStringLiteral("lind"), &why), lind);

        QVERIFY(elsewhere([](QSqlDatabase& other) {
            QSqlQuery q(other);
            return q.exec(QStringLiteral("ALTER TABLE Besokare ADD COLUMN EXTRA8 VARCHAR(20)"))
                && q.exec(QStringLiteral("UPDATE Besokare SET EXTRA8 = 'Nyckel 12' WHERE ID = '000006'"));
        }));
        QCOMPARE(search(QStringLiteral("Aktiva"), QStringLiteral("EXTRA8"), QStringLiteral("nyck"), &why),
                 split(QStringLiteral("000006")));
        QVERIFY(frmDbLite()->Table1.fieldIndex(QStringLiteral("EXTRA8")) >= 0);
        QVERIFY(!frmDbLite()->Table1.isFieldReadOnly(frmDbLite()->Table1.fieldIndex(QStringLiteral("EXTRA8"))));
    }

    // A search over all fields on MariaDB asks the server only what the
    // list needs, each in one exchange of a statement kept prepared on the
    // connection (none prepared anew, reset first or released after): per
    // visit table its search tables' comments (asked every time, as its
    // columns are: another workstation's change is seen), the engine's
    // estimates and the words' signature bits the connection has not asked
    // before, and the list's pages. The rows are the scan's.
    void searchAsksOnlyWhatTheListNeeds_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("others"); // as many words of as many characters, new to the connection
        QTest::addColumn<int>("tables"); // the visit tables the list reads
        QTest::addColumn<int>("asked"); // the statements of estimates and signature bits of new words
        QTest::newRow("Aktiva") << Engine::MariaDb << "Aktiva" << "per lind" << "eva lund" << 1 << 2;
        QTest::newRow("Alla") << Engine::MariaDb << "Alla" << "per lind" << "eva lund" << 2 << 3;
        QTest::newRow("Alla, earlier visits") << Engine::MariaDb << "Alla" << "rut tornqvist" << "lisa lind" << 2 << 3;
    }
    void searchAsksOnlyWhatTheListNeeds()
    {
        QFETCH(QString, tab);
        QFETCH(QString, words);
        QFETCH(QString, others);
        QFETCH(int, tables);
        QFETCH(int, asked);
        ZZ_OPEN_WITH_ROWS();
        const QSqlDatabase module = frmDbLite()->ADOConnection1();
        const auto commands = [&] {
            QHash<QString, int> out;
            QSqlQuery q(module);
            if (q.exec(QStringLiteral("show session status where Variable_name in ('Questions', 'Com_stmt_prepare', "
                                      "'Com_stmt_execute', 'Com_stmt_reset', 'Com_stmt_close', 'Com_show_fields')"))) {
                while (q.next())
                    out.insert(q.value(0).toString().toLower(), q.value(1).toInt());
            }
            return out;
        };
        // The counts of a list come on their own connection: the next list
        // waits for them, as a count still running is stopped from this one.
        const auto searched = [&](const QString& value, QHash<QString, int>* sent) {
            const qsizetype shown = controls_.statuses.size();
            const QHash<QString, int> before = commands();
            const QStringList ids = search(tab, QString(), value, &why);
            const QHash<QString, int> after = commands();
            for (auto it = after.cbegin(); it != after.cend(); ++it)
                sent->insert(it.key(), it.value() - before.value(it.key()));
            (*sent)[QStringLiteral("questions")] -= 1; // the asking
            [&] { QTRY_VERIFY(controls_.statuses.size() > shown); }();
            return ids;
        };
        // The first search of the connection learns the tables' columns and
        // prepares its statements.
        QHash<QString, int> sent;
        QCOMPARE(searched(words, &sent), scannedIds(tab, QString(), words));
        for (const bool fresh : { false, true, false }) {
            const QString value = fresh ? others : words;
            QCOMPARE(searched(value, &sent), scannedIds(tab, QString(), value));
            const QByteArray what = value.toUtf8() + " " + QByteArray::number(sent.value("com_stmt_execute")) + " executed, "
                + QByteArray::number(sent.value("questions")) + " asked";
            QVERIFY2(sent.value("com_stmt_close") == 0, what.constData());
            if (fresh) {
                QVERIFY2(sent.value("com_stmt_execute") >= 2 * tables + asked, what.constData());
                continue;
            }
            QVERIFY2(sent.value("com_stmt_prepare") == 0 && sent.value("com_stmt_reset") == 0, what.constData());
            QVERIFY2(sent.value("com_stmt_execute") == 2 * tables, what.constData());
            QVERIFY2(sent.value("questions") == sent.value("com_stmt_execute") + sent.value("com_show_fields"),
                     what.constData());
        }
    }

    // The union of "Alla" read a few rows at a time (on MariaDB a page each
    // time, each select of the union limited as well, the first page of the
    // first select alone) holds every row of the union once, the first
    // select's first, and in the engine's sort too. The chunk is smaller
    // than the first select's rows, as many, one fewer or one more, or more
    // than the whole union.
    void unionReadInPages_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<int>("more"); // the chunk: the first select's rows and as many more
        QTest::addColumn<int>("chunk"); // or this many (0: by more)
        const int first = int(kCurrent.size()) - 1;
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e);
            QTest::newRow(qPrintable(n + QStringLiteral("/3"))) << e << 0 << 3;
            for (int more : { -1, 0, 1 })
                QTest::newRow(qPrintable(n + QStringLiteral("/first select %1").arg(more, 0, 10, QLatin1Char('+'))))
                    << e << more << 0;
            QTest::newRow(qPrintable(n + QStringLiteral("/all"))) << e << 0 << first + int(kEarlierRows) + 5;
        }
    }
    void unionReadInPages()
    {
        QFETCH(int, more);
        QFETCH(int, chunk);
        if (chunk == 0)
            chunk = int(kCurrent.size()) - 1 + more;
        ZZ_OPEN_WITH_ROWS();
        const QSqlDatabase db = db_->db();
        const SqlStatement select = AdaptSqlDialect(
            SqlStatement(QStringLiteral("Select [ID], [ENAMN] From [Besokare] Where [ID] <> ? union all "
                                        "Select [ID], [ENAMN] From [BesOld] Where [ID] <> ?"),
                         { QStringLiteral("000003"), QStringLiteral("000101") }));
        const QStringList all = idsOf(select, db);
        QCOMPARE(all.size(), kCurrent.size() - 1 + kEarlierRows - 1);
        auto column = [](Dataset& ds, const QString& name) {
            QStringList values;
            for (int r = 0; r < ds.rowCount(); ++r)
                values << ds.valueAt(r, ds.fieldIndex(name)).toString();
            return values;
        };
        const QStringList firsts = idsOf(FirstSelectPage(select, 1000), db);
        for (const QString& sort : { QString(), QStringLiteral("ENAMN DESC") }) {
            Dataset ds;
            ds.setFetchChunk(chunk);
            QVERIFY2(ds.open(db, select), qPrintable(ds.lastError()));
            QCOMPARE(ds.rowCount(), qMin(chunk, int(all.size())));
            if (!sort.isEmpty())
                QVERIFY2(ds.setSort(sort), qPrintable(ds.lastError()));
            QVERIFY2(ds.fetchAll(), qPrintable(ds.lastError()));
            QStringList ids = column(ds, QStringLiteral("ID"));
            if (sort.isEmpty()) {
                QStringList read = ids.mid(0, firsts.size());
                read.sort();
                QCOMPARE(read, firsts);
            }
            ids.sort();
            QCOMPARE(ids, all);
            if (sort.isEmpty())
                continue;
            Dataset whole;
            QVERIFY(whole.open(db, select));
            QVERIFY(whole.setSort(sort));
            QCOMPARE(column(ds, QStringLiteral("ENAMN")), column(whole, QStringLiteral("ENAMN")));
        }
    }

    // A row that leaves the list (moved or deleted by the caller) while the
    // union is read in pages, after its first select's rows are all read:
    // reading goes on past the rows read, every other row once, whether the
    // row was the first select's or a later one's.
    void rowLeavesWhileTheUnionIsRead_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("id");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e);
            QTest::newRow(qPrintable(n + QStringLiteral("/of the first select"))) << e << "Besokare" << "000001";
            QTest::newRow(qPrintable(n + QStringLiteral("/of the second"))) << e << "BesOld" << "000101";
        }
    }
    void rowLeavesWhileTheUnionIsRead()
    {
        QFETCH(QString, table);
        QFETCH(QString, id);
        ZZ_OPEN_WITH_ROWS();
        const QSqlDatabase db = db_->db();
        const SqlStatement select = AdaptSqlDialect(
            SqlStatement(QStringLiteral("Select [ID], [ENAMN] From [Besokare] Where [ID] = ? union all "
                                        "Select [ID], [ENAMN] From [BesOld] Where [ID] <> ?"),
                         { QStringLiteral("000001"), QStringLiteral("000000") }));
        QStringList all = idsOf(select, db);
        QCOMPARE(all.size(), 1 + kEarlierRows);
        Dataset ds;
        ds.setFetchChunk(2);
        QVERIFY2(ds.open(db, select), qPrintable(ds.lastError()));
        QCOMPARE(ds.rowCount(), 2);
        QVERIFY(ds.locate(QStringLiteral("ID"), { id }));
        QVERIFY2(db_->exec({ QStringLiteral("DELETE FROM %1 WHERE ID = '%2'").arg(table, id) }, &why), qPrintable(why));
        QVERIFY(ds.forgetCurrentRow());
        QVERIFY2(ds.fetchAll(), qPrintable(ds.lastError()));
        QStringList ids;
        for (int r = 0; r < ds.rowCount(); ++r)
            ids << ds.valueAt(r, ds.fieldIndex(QStringLiteral("ID"))).toString();
        ids.sort();
        all.removeOne(id);
        QCOMPARE(ids, all);
    }

    // A union read in small chunks gives every row of the whole statement
    // exactly once, whatever order the engine's plan of each select reads
    // in: visits whose keys run against their visitor numbers, read by a
    // full scan, by the index of a searched column, with a first select of
    // fewer rows than a chunk or of several chunks, and with rows looked
    // for, sorted, left or written while the rest wait.
    void unionGivesEveryRowOnce_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("where"); // of both selects, with one value
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<QString>("action");
        const QList<std::tuple<const char*, const char*, const char*, const char*, int, const char*>> cases = {
            { "full scan", "*", "[STATUS] <> ?", "9", 2, "" },
            { "full scan, the key not read", "[ID], [ENAMN]", "[STATUS] <> ?", "9", 3, "" },
            { "visitor number index", "*", "[ID] <> ?", "000000", 2, "" },
            { "visitor number index, the key not read", "[ID], [ENAMN]", "[ID] <> ?", "000000", 2, "" },
            { "visitor number range", "*", "[ID] >= ?", "000002", 3, "" },
            { "last name index", "*", "[ENAMN] >= ?", "", 2, "" },
            { "first select of fewer rows than a chunk", "*", "[ID] >= ?", "000016", 3, "" },
            { "first select of no rows", "*", "[ID] >= ?", "000100", 2, "" },
            { "looked for", "*", "[ID] <> ?", "000000", 2, "locate" },
            { "looked for, the key not read", "[ID], [ENAMN]", "[ID] <> ?", "000000", 3, "locate" },
            { "sorted", "*", "[ID] <> ?", "000000", 2, "sort" },
            { "sorted, the key not read", "[ID], [ENAMN]", "[ENAMN] >= ?", "", 3, "sort" },
            { "a row of the first select left", "*", "[ID] <> ?", "000000", 2, "leave current" },
            { "a row of the second select left", "*", "[ID] <> ?", "000000", 2, "leave earlier" },
            { "a row left, the key not read", "[ID], [ENAMN]", "[ID] <> ?", "000000", 3, "leave earlier" },
            { "a row of the first select edited", "*", "[ID] <> ?", "000000", 2, "edit" },
            { "a row edited, the key not read", "[ID], [ENAMN]", "[ENAMN] >= ?", "", 3, "edit" },
            { "a row added to the first select's table", "*", "[ID] <> ?", "000000", 2, "append" },
            { "a row added, the key not read", "[ID], [ENAMN]", "[ID] <> ?", "000000", 3, "append" },
        };
        for (Engine e : DbHarness::engines()) {
            for (const auto& [name, columns, where, value, chunk, action] : cases)
                QTest::newRow(qPrintable(DbHarness::engineName(e) + u'/' + QString::fromUtf8(name)))
                    << e << QString::fromUtf8(columns) << QString::fromUtf8(where) << QString::fromUtf8(value) << chunk
                    << QString::fromUtf8(action);
        }
    }
    void unionGivesEveryRowOnce()
    {
        QFETCH(QString, columns);
        QFETCH(QString, where);
        QFETCH(QString, value);
        QFETCH(int, chunk);
        QFETCH(QString, action);
        ZZ_OPEN_WITH_ROWS();
        const QSqlDatabase db = db_->db();
        // Keys against the visitor numbers, below zero and far on, in both tables.
        const QList<std::tuple<const char*, int, const char*>> outOfOrder = {
            { "Besokare", 900, "000014" }, { "Besokare", -7, "000015" }, { "Besokare", 40000, "000016" },
            { "BesOld", 40957, "000110" }, { "BesOld", -2, "000111" }, { "BesOld", -513, "000112" },
            { "BesOld", 5000, "000105" }, { "BesOld", 0, "000113" },
        };
        for (const auto& [table, key, id] : outOfOrder) {
            QVariantMap values = visit(QString::fromLatin1(id), QString::fromLatin1(id),
                                       QStringLiteral("Zorn %1").arg(key), QStringLiteral("3"));
            values.insert(QStringLiteral("ID_Visit"), key);
            QVERIFY2(insertRow(db, QString::fromLatin1(table), values, &why), qPrintable(why));
        }
        const QString select = QStringLiteral("Select %1 From [%2] Where ") + where;
        const SqlStatement first = AdaptSqlDialect(SqlStatement(select.arg(columns, QStringLiteral("Besokare")), { value }));
        const SqlStatement statement = first + QStringLiteral(" union all ")
            + AdaptSqlDialect(SqlStatement(select.arg(columns, QStringLiteral("BesOld")), { value }));
        const QStringList firsts = idsOfColumn(first, db, QStringLiteral("ID"));
        QStringList whole = idsOfColumn(statement, db, QStringLiteral("ID"));
        QVERIFY(whole.size() > firsts.size() + chunk);

        Dataset ds;
        ds.setFetchChunk(chunk);
        const bool writes = action == QLatin1String("edit") || action == QLatin1String("append");
        QVERIFY2(ds.open(db, statement, writes ? QStringLiteral("Besokare") : QString()), qPrintable(ds.lastError()));
        QCOMPARE(ds.rowCount(), qMin(chunk, int(whole.size())));
        const int idField = ds.fieldIndex(QStringLiteral("ID"));
        auto idAt = [&](int row) { return ds.valueAt(row, idField).toString(); };
        QString left;
        if (action == QLatin1String("locate")) {
            // The last earlier visit by its key, then the first by its visitor number.
            QVERIFY2(ds.locate(QStringLiteral("ID"), { QStringLiteral("000110") }), qPrintable(ds.lastError()));
            QCOMPARE(idAt(ds.currentRow()), QStringLiteral("000110"));
            QVERIFY(ds.locate(QStringLiteral("ID"), { QStringLiteral("000101") }));
            QVERIFY(ds.canFetchMore() || ds.rowCount() == whole.size());
        } else if (action == QLatin1String("sort")) {
            QVERIFY(ds.fetchMore(chunk) > 0);
            QVERIFY2(ds.setSort(QStringLiteral("ENAMN DESC")), qPrintable(ds.lastError()));
        } else if (action.startsWith(QLatin1String("leave"))) {
            // Past the first select's rows, or among them; then the rest.
            const bool earlier = action.endsWith(QLatin1String("earlier"));
            while (ds.canFetchMore() && ds.rowCount() < (earlier ? firsts.size() + chunk : chunk + 1))
                ds.fetchMore(chunk);
            const int row = earlier ? ds.rowCount() - 1 : 1;
            left = idAt(row);
            QVERIFY(ds.moveTo(row));
            const QString table = firsts.contains(left) ? QStringLiteral("Besokare") : QStringLiteral("BesOld");
            QVERIFY2(db_->exec({ QStringLiteral("DELETE FROM %1 WHERE ID = '%2'").arg(table, left) }, &why), qPrintable(why));
            QVERIFY(ds.forgetCurrentRow());
        } else if (action == QLatin1String("edit")) {
            QVERIFY(ds.moveTo(1));
            QVERIFY2(ds.edit(), qPrintable(ds.lastError()));
            QVERIFY(ds.setValue(QStringLiteral("ENAMN"), QStringLiteral("Zäta")));
            QVERIFY2(ds.post(), qPrintable(ds.lastError()));
        } else if (action == QLatin1String("append")) {
            QVERIFY2(ds.append(), qPrintable(ds.lastError()));
            QVERIFY(ds.setValue(QStringLiteral("ID"), QStringLiteral("000050")));
            QVERIFY(ds.setValue(QStringLiteral("ENAMN"), QStringLiteral("Zäta")));
            QVERIFY2(ds.post(), qPrintable(ds.lastError()));
        }
        QVERIFY2(ds.fetchAll(), qPrintable(ds.lastError()));
        QStringList read;
        for (int r = 0; r < ds.rowCount(); ++r)
            read << idAt(r);
        if (action.isEmpty() || action == QLatin1String("locate")) {
            // The first select's rows come first.
            QStringList shownFirst = read.mid(0, firsts.size());
            shownFirst.sort();
            QCOMPARE(shownFirst, firsts);
        }
        if (action == QLatin1String("sort")) {
            Dataset sorted;
            QVERIFY(sorted.open(db, statement));
            QVERIFY(sorted.setSort(QStringLiteral("ENAMN DESC")));
            QCOMPARE(columnValues(ds, QStringLiteral("ENAMN")), columnValues(sorted, QStringLiteral("ENAMN")));
        }
        read.sort();
        whole = idsOfColumn(statement, db, QStringLiteral("ID"));
        QCOMPARE(read, whole);
        if (!left.isEmpty())
            QVERIFY(!read.contains(left));
    }

    // A select of one table is paged by its key: the page past a key holds
    // the select's next rows in key order, its own values and the key's
    // bound in their places, whatever its WHERE holds (words of a clause
    // inside quotes and sub-selects); a select of anything else is not
    // taken for one table.
    void keyedPageOfASelect_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("table"); // empty: not of one table
        const QList<std::pair<const char*, const char*>> cases = {
            { "Select * From [BesOld]", "BesOld" },
            { "Select [ID_Visit], [ID] From [BesOld] Where [ID] <> ?", "BesOld" },
            { "Select * From [BesOld] Where [ENAMN] <> 'x where y order by z' and [ID] <> ?", "BesOld" },
            { "Select * From [BesOld] Where [ID_Visit] in (select [ID_Visit] from [BesOld] where [ID] <> ? "
              "union all select 0 from [Besokare]) or [ID] = ?", "BesOld" },
            { "Select * From [BesOld] Where [ID] <> ? or [ENAMN] = ?", "BesOld" },
            { "Select * From [BesOld] b Where [ID] <> ?", "" },
            { "Select * From [BesOld], [Besokare] Where [BesOld].[ID] <> ?", "" },
            { "Select * From [BesOld] join [Besokare] on 1 = 1 Where [BesOld].[ID] <> ?", "" },
            { "Select * From [BesOld] Where [ID] <> ? order by [ID]", "" },
            { "Select [ID] From [BesOld] Where [ID] <> ? group by [ID]", "" },
            { "Select distinct [ID] From [BesOld] Where [ID] <> ?", "" },
        };
        for (Engine e : DbHarness::engines()) {
            for (const auto& [select, table] : cases)
                QTest::newRow(qPrintable(DbHarness::engineName(e) + u'/' + QString::fromUtf8(select)))
                    << e << QString::fromUtf8(select) << QString::fromUtf8(table);
        }
    }
    void keyedPageOfASelect()
    {
        QFETCH(QString, select);
        QFETCH(QString, table);
        ZZ_OPEN_WITH_ROWS();
        const QSqlDatabase db = db_->db();
        for (const int key : { -5, 70000 }) {
            QVariantMap values = visit(QStringLiteral("0001%1").arg(key < 0 ? 50 : 51), QStringLiteral("P"), QStringLiteral("Key"),
                                       QStringLiteral("3"));
            values.insert(QStringLiteral("ID_Visit"), key);
            QVERIFY2(insertRow(db, QStringLiteral("BesOld"), values, &why), qPrintable(why));
        }
        QVariantList values;
        for (qsizetype at = select.indexOf(u'?'); at >= 0; at = select.indexOf(u'?', at + 1))
            values << (values.isEmpty() ? QStringLiteral("000102") : QStringLiteral("Åström"));
        const SqlStatement statement = AdaptSqlDialect(SqlStatement(select, values));
        qsizetype whereAt = -2;
        QCOMPARE(SelectOfOneTable(statement, &whereAt), table);
        if (table.isEmpty())
            return;
        QCOMPARE(whereAt >= 0, select.contains(QLatin1String(" Where ")));
        QSqlQuery whole(db);
        QVERIFY2(DbExec(statement + QStringLiteral(" ORDER BY ") + Dialect::of(db).quoteIdentifier(QStringLiteral("ID_Visit")), db,
                        &whole),
                 qPrintable(ReportMainDbErrors()));
        QStringList keys;
        while (whole.next())
            keys << whole.value(QStringLiteral("ID_Visit")).toString();
        QVERIFY(keys.size() >= 3);
        for (int after = 0; after < keys.size(); ++after) {
            const SqlStatement page = KeyedSelectPage(statement, whereAt, Dialect::of(db).quoteIdentifier(QStringLiteral("ID_Visit")),
                                                      QVariant(keys[after].toInt()), 2, 0);
            QSqlQuery q(db);
            QVERIFY2(DbExec(page, db, &q), qPrintable(page.text + u' ' + ReportMainDbErrors()));
            QStringList read;
            while (q.next())
                read << q.value(QStringLiteral("ID_Visit")).toString();
            QCOMPARE(read, keys.mid(after + 1, 2));
        }
        // The first page, and a page by offset for a select whose key is not read.
        QSqlQuery q(db);
        QVERIFY(DbExec(KeyedSelectPage(statement, whereAt, Dialect::of(db).quoteIdentifier(QStringLiteral("ID_Visit")), QVariant(), 2, 1),
                       db, &q));
        QStringList read;
        while (q.next())
            read << q.value(QStringLiteral("ID_Visit")).toString();
        QCOMPARE(read, keys.mid(1, 2));
    }

    // A row looked for among a union's rows that are not read yet (the
    // visit returned to after a list is built) is asked of each select with
    // its own values: found when a select holds it, read on to it, and not
    // found, nothing more read, when none does; with an order of the whole
    // union as well.
    void rowLookedForInAUnion_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("found");
        for (Engine e : DbHarness::engines()) {
            for (const char* order : { "", " order by [ENAMN]" }) {
                const QString n = DbHarness::engineName(e) + (*order ? QStringLiteral("/sorted") : QString());
                QTest::newRow(qPrintable(n + QStringLiteral("/second select"))) << e << order << "000102" << true;
                QTest::newRow(qPrintable(n + QStringLiteral("/left out by its value"))) << e << order << "000101" << false;
                QTest::newRow(qPrintable(n + QStringLiteral("/in neither"))) << e << order << "000999" << false;
            }
        }
    }
    void rowLookedForInAUnion()
    {
        QFETCH(QString, order);
        QFETCH(QString, id);
        QFETCH(bool, found);
        ZZ_OPEN_WITH_ROWS();
        const QSqlDatabase db = db_->db();
        const SqlStatement select = AdaptSqlDialect(
            SqlStatement(QStringLiteral("Select [ID], [ENAMN] From [Besokare] Where [ID] <> ? union all "
                                        "Select [ID], [ENAMN] From [BesOld] Where [ID] <> ?")
                             + order,
                         { QStringLiteral("000003"), QStringLiteral("000101") }));
        Dataset ds;
        ds.setFetchChunk(2);
        QVERIFY2(ds.open(db, select), qPrintable(ds.lastError()));
        QCOMPARE(ds.rowCount(), 2);
        QCOMPARE(ds.locate(QStringLiteral("ID"), { id }), found);
        if (found)
            QCOMPARE(ds.valueAt(ds.currentRow(), ds.fieldIndex(QStringLiteral("ID"))).toString(), id);
        else
            QCOMPARE(ds.rowCount(), 2);

        // A row question given for the statement is asked in its place.
        Dataset asked;
        asked.setFetchChunk(2);
        QVERIFY2(asked.open(db, select), qPrintable(asked.lastError()));
        asked.setRowQuestion(
            AdaptSqlDialect(SqlStatement(QStringLiteral("Select [ID] From [BesOld] Where [ID] <> ?"), { id })));
        QCOMPARE(asked.locate(QStringLiteral("ID"), { id }), false);
        QCOMPARE(asked.rowCount(), 2);
    }

    // The engine can read the searches through the indexes, not the table;
    // so can it the question whether a visitor number is among the earlier
    // visits of a list (asked for the row returned to after a list is built).
    // The words of a search meet in the list of the visits of the word
    // fewest visits have, whichever is typed first, by each table's own
    // words: on the current visits "per" has 2 word starts, "lind" 6 and
    // "konsult" 1; on the earlier ones "lind" has 1 and "2023" (their dates)
    // several, where no current visit has it: the earlier visits read the
    // visits of its first three characters and check every word on the rows.
    void wordsMeetRarestFirst_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("first"); // per select of the list
        QTest::newRow("rarer typed first") << Engine::MariaDb << "Aktiva" << "per lind" << QStringList { "per" };
        QTest::newRow("commoner typed first") << Engine::MariaDb << "Aktiva" << "lind per" << QStringList { "per" };
        QTest::newRow("three words") << Engine::MariaDb << "Aktiva" << "lind konsult per" << QStringList { "konsult" };
        QTest::newRow("each table its own") << Engine::MariaDb << "Alla" << "lind 2023" << QStringList { "2023", "lind" };
    }
    void wordsMeetRarestFirst()
    {
        QFETCH(QString, tab);
        QFETCH(QString, value);
        QFETCH(QStringList, first);
        ZZ_OPEN_WITH_ROWS();
        controls_.tab = tab;
        controls_.setFilter(0, QString(), value);
        const QList<SqlStatement> selects = UnionSelects(controls_.statements().select);
        QCOMPARE(selects.size(), first.size());
        for (qsizetype i = 0; i < selects.size(); ++i) {
            // The words meet in the index, by their signatures, or in the
            // blocks of their starts.
            const int ways = int(selects[i].text.contains(QLatin1String(" intersect ")))
                + int(selects[i].text.contains(QLatin1String("SIG1 &")))
                + int(selects[i].text.contains(QLatin1String("_startblocks`")));
            QVERIFY2(ways == 1, qPrintable(selects[i].text));
            if (selects[i].text.contains(QLatin1String("_starts`"))) {
                // A word that begins with four digits by those.
                QCOMPARE(selects[i].binds.first().toString(), first[i].left(first[i].front().isDigit() ? 4 : 3));
                for (const QString& word : value.split(u' '))
                    QVERIFY2(selects[i].binds.contains(QStringLiteral("% ") + word + u'%'), qPrintable(word));
                continue;
            }
            // The words' patterns in the order the select reads them: the
            // rarest first, then each other word once in the index, or (the
            // current visits) in every column of the visit row.
            QStringList patterns;
            for (const QVariant& v : selects[i].binds) {
                if (v.toString().endsWith(u'%'))
                    patterns << v.toString();
            }
            QCOMPARE(patterns.first(), first[i] + u'%');
            const bool onRows = selects[i].text.contains(QLatin1String("FROM `Besokare`"), Qt::CaseInsensitive)
                && !selects[i].text.contains(QLatin1String(" intersect "));
            for (const QString& word : value.split(u' ')) {
                const qsizetype n = std::count_if(patterns.cbegin(), patterns.cend(), [&](const QString& p) {
                    return p == word + u'%' || p == QStringLiteral("% ") + word + u'%';
                });
                QVERIFY2(word == first[i] ? n == 1 : (onRows ? n > 2 : n == 1), qPrintable(word + u' ' + QString::number(n)));
            }
        }
    }

    // On the current visits the rarest word's range passes over the visits
    // whose signatures lack the other words' bits; on the earlier ones the
    // rarest word's start is read in the blocks where the others' are.
    // Whether the bits let the right visits through is the
    // match-equivalence table's.
    void earlierVisitsPassOverBySignature_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("value");
        // Per select of "Alla": the current visits pass over by signature,
        // the earlier ones by the blocks of the other words' starts.
        QTest::addColumn<QList<bool>>("filtered");
        QTest::addColumn<QStringList>("blocks"); // the other starts met in the blocks of the earlier visits
        QTest::newRow("two words") << Engine::MariaDb << "lisa åström" << QList<bool> { true, false } << QStringList { "åst" };
        QTest::newRow("three words") << Engine::MariaDb << "lisa lind åström" << QList<bool> { true, false }
                                     << QStringList { "lin", "åst" };
        QTest::newRow("one word") << Engine::MariaDb << "åström" << QList<bool> { false, false } << QStringList();
    }
    void earlierVisitsPassOverBySignature()
    {
        QFETCH(QString, value);
        QFETCH(QList<bool>, filtered);
        QFETCH(QStringList, blocks);
        ZZ_OPEN_WITH_ROWS();
        controls_.tab = QStringLiteral("Alla");
        controls_.setFilter(0, QString(), value);
        const QList<SqlStatement> selects = UnionSelects(controls_.statements().select);
        QCOMPARE(selects.size(), filtered.size());
        // The earlier visits: the rarest word's start (lisa's) read in the
        // blocks where the others' are, each other start joined once.
        QCOMPARE(selects.last().text.contains(QLatin1String("_startblocks`")), !blocks.isEmpty());
        for (const QString& start : std::as_const(blocks)) {
            QCOMPARE(selects.last().binds.count(QVariant(start)), 2);
            QCOMPARE(selects.last().binds.count(QVariant(QStringLiteral("lis"))), 2);
        }
        for (qsizetype i = 0; i < selects.size(); ++i) {
            QCOMPARE(selects[i].text.contains(QLatin1String("SIG1 &")), filtered[i]);
            if (!filtered[i])
                continue;
            // Masks of a bit per other word and signature, not "every visit".
            QList<quint64> masks;
            for (const QVariant& v : selects[i].binds) {
                if (v.typeId() == QMetaType::ULongLong)
                    masks << v.toULongLong();
            }
            QCOMPARE(masks.size(), 4);
            for (const quint64 mask : std::as_const(masks)) {
                QVERIFY(mask != 0);
                QVERIFY(qPopulationCount(mask) <= value.count(u' '));
            }
        }
    }

    // A word of many more visits than the rarest (many visits of one
    // company, three of them Anna's) is checked on the visit rows the rarer
    // word gives instead of being met in the word index: the same rows.
    void commonWordCheckedOnTheRows_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("ids");
        for (Engine e : DbHarness::engines()) {
            const QString name = DbHarness::engineName(e) + u'/';
            QTest::newRow(qPrintable(name + "rarer typed first")) << e << "anna holm" << "000300,000301,000303";
            QTest::newRow(qPrintable(name + "commoner typed first")) << e << "holm anna" << "000300,000301,000303";
            QTest::newRow(qPrintable(name + "a prefix of the common word")) << e << "hol anna" << "000300,000301,000303";
            QTest::newRow(qPrintable(name + "two rare, one common")) << e << "holm lisa anna" << "000301";
            QTest::newRow(qPrintable(name + "the common word longer than kept")) << e << "anna holmfraktbolaget"
                                                                                << "000303";
            QTest::newRow(qPrintable(name + "never meet")) << e << "holm öjvind" << "";
        }
    }
    void commonWordCheckedOnTheRows()
    {
        QFETCH(QString, value);
        QFETCH(QString, ids);
        ZZ_OPEN_WITH_ROWS();
        for (int i = 0; i < 80; ++i) {
            const QString id = QStringLiteral("%1").arg(300 + i, 6, 10, QLatin1Char('0'));
            QVariantMap row = visit(id, id, i == 3 ? QStringLiteral("Holmberg") : QStringLiteral("Berg"), QStringLiteral("3"),
                                    QStringLiteral("2022-03-01 10:00"));
            row.insert(QStringLiteral("FNAMN"), i == 0 || i == 3 ? QStringLiteral("Anna")
                                                  : i == 1          ? QStringLiteral("Lisa Anna")
                                                                    : QStringLiteral("Annika"));
            row.insert(QStringLiteral("FORETAG"), i == 3 ? QStringLiteral("Holmfraktbolaget") : QStringLiteral("Holm Frakt"));
            QVERIFY2(insertRow(db_->db(), QStringLiteral("BesOld"), row, &why), qPrintable(why));
        }
        if (engine == Engine::MariaDb) {
            controls_.tab = QStringLiteral("Alla");
            controls_.setFilter(0, QString(), value);
            const QList<SqlStatement> selects = UnionSelects(controls_.statements().select);
            QCOMPARE(selects.size(), 2);
            // The earlier visits' select checks the company's word on the row.
            const QString common = value.split(u' ').filter(QStringLiteral("hol")).first();
            QVERIFY2(selects[1].binds.contains(QStringLiteral("% ") + common + u'%'), qPrintable(selects[1].text));
        }
        const QStringList listed = search(QStringLiteral("Alla"), QString(), value, &why);
        QCOMPARE(listed, scannedIds(QStringLiteral("Alla"), QString(), value));
        QCOMPARE(listed, split(ids));
    }

    // A search's counts (the list's rows, the rows of each tab) are the
    // rows the list holds; a word of one letter, which the list looks up
    // per visit row on MariaDB, leaves the count's plan to the engine.
    void countsOfASearch_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("value");
        for (Engine e : DbHarness::engines()) {
            const QString name = DbHarness::engineName(e) + u'/';
            QTest::newRow(qPrintable(name + "one letter, Alla")) << e << "Alla" << "a";
            QTest::newRow(qPrintable(name + "one letter, Dagens")) << e << "Dagens" << "å";
            QTest::newRow(qPrintable(name + "a word and one letter")) << e << "Alla" << "lind b";
            QTest::newRow(qPrintable(name + "one letter, then a word")) << e << "Aktiva" << "b lind";
            QTest::newRow(qPrintable(name + "two words")) << e << "Alla" << "eva ö";
            QTest::newRow(qPrintable(name + "two words met by signatures")) << e << "Alla" << "lisa åström";
        }
    }
    void countsOfASearch()
    {
        QFETCH(QString, tab);
        QFETCH(QString, value);
        ZZ_OPEN_WITH_ROWS();
        tabs_.keys = { QStringLiteral("Aktiva"), QStringLiteral("Dagens"), QStringLiteral("Alla") };
        const QStringList listed = search(tab, QString(), value, &why);
        QCOMPARE(listed, scannedIds(tab, QString(), value));
        const QSqlDatabase db = frmDbLite()->ADOConnection1();
        int rows = 0;
        for (const SqlStatement& part : VisitListRowCountStatements(frmDbLite()->Table1.statement())) {
            // No visit row looks its words up by its own key (the
            // signatures' lookups are of the few visits they let through).
            static const QRegularExpression rowLookup(QStringLiteral("force index \\(PRIMARY\\) where `\\w+_words`"));
            if (engine == Engine::MariaDb)
                QVERIFY2(!part.text.contains(rowLookup), qPrintable(part.text));
            QSqlQuery q(db);
            QVERIFY2(DbExec(part, db, &q) && q.next(), qPrintable(ReportMainDbErrors()));
            rows += q.value(0).toInt();
        }
        QCOMPARE(rows, int(listed.size()));
        const QString counts = CountVisitsPerTabFiltered(controls_.request());
        for (const char* other : { "Aktiva", "Dagens" })
            QCOMPARE(GetRecordValue(QLatin1String(other), counts).toInt(), int(search(QLatin1String(other), QString(), value, &why).size()));
    }

    void searchesUseTheIndexes_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("uses");
        QTest::addColumn<QString>("visitor"); // the visitor number asked for, if any
        QTest::newRow("sqlite/field") << Engine::Sqlite << "Aktiva" << "ENAMN" << "åb" << "Besokare_KEY_ENAMN" << "";
        QTest::newRow("sqlite/company") << Engine::Sqlite << "Dagens" << "FORETAG" << "sj" << "Besokare_KEY_FORETAG" << "";
        QTest::newRow("sqlite/earlier") << Engine::Sqlite << "Alla" << "FNAMN" << "a" << "BesOld_KEY_FNAMN" << "";
        QTest::newRow("sqlite/all fields") << Engine::Sqlite << "Aktiva" << "" << "lind" << "Besokare_words VIRTUAL TABLE" << "";
        QTest::newRow("sqlite/all fields earlier") << Engine::Sqlite << "Alla" << "" << "an" << "BesOld_words VIRTUAL TABLE" << "";
        // A word's visits checked against the tab in the index by key that
        // holds the tabs' columns, before any visit row is read.
        QTest::newRow("sqlite/all fields, the tab in its index") << Engine::Sqlite << "Incheckade" << "" << "lind"
                                                                 << "COVERING INDEX Besokare_KEY_TABS (ID_Visit=?" << "";
        QTest::newRow("sqlite/all fields, two words, the tab in its index")
            << Engine::Sqlite << "Bokade" << "" << "anna klint" << "COVERING INDEX Besokare_KEY_TABS (ID_Visit=?" << "";
        QTest::newRow("sqlite/all fields, today's tab in its index")
            << Engine::Sqlite << "Dagens" << "" << "per" << "COVERING INDEX Besokare_KEY_TABS (ID_Visit=?" << "";
        QTest::newRow("mariadb/field") << Engine::MariaDb << "Aktiva" << "ENAMN" << "åb" << "IDX_KEY_ENAMN" << "";
        QTest::newRow("mariadb/all fields") << Engine::MariaDb << "Aktiva" << "" << "lind" << "Besokare_words IDX_WORD" << "";
        QTest::newRow("mariadb/all fields earlier") << Engine::MariaDb << "Alla" << "" << "an" << "BesOld_words IDX_WORD" << "";
        QTest::newRow("mariadb/all fields, two words") << Engine::MariaDb << "Alla" << "" << "eva lind" << "Besokare_words IDX_WORD" << "";
        // The tab tested in the word index itself (the statement tests it
        // in the words and on the visit rows): no row of the words read.
        QTest::newRow("mariadb/all fields, a tab") << Engine::MariaDb << "Incheckade" << "" << "lind"
                                                   << "Besokare_words range IDX_WORD Using index" << "";
        QTest::newRow("mariadb/all fields, two words, a tab") << Engine::MariaDb << "Bokade" << "" << "anna klint"
                                                              << "Besokare_words range IDX_WORD Using index" << "";
        // The earlier visits' rarest word's first three characters by the
        // key of their visits, joined to the visit rows (not gathered first).
        QTest::newRow("mariadb/all fields, two words, earlier") << Engine::MariaDb << "Alla" << "" << "eva lind"
                                                                << "UNION zz_s ref IDX_BLOCK" << "";
        // The blocks where both words' starts are, joined to them too.
        QTest::newRow("mariadb/all fields, two words, earlier, their blocks") << Engine::MariaDb << "Alla" << "" << "eva lind"
                                                                           << "UNION zz_b1 eq_ref PRIMARY" << "";
        QTest::newRow("mariadb/all fields, one word, earlier") << Engine::MariaDb << "Alla" << "" << "åström"
                                                               << "UNION BesOld_starts ref PRIMARY" << "";
        // The other word's first characters looked up in their own list by the visit's key.
        QTest::newRow("mariadb/all fields, two words, earlier, the other") << Engine::MariaDb << "Alla" << "" << "eva lind"
                                                                           << "zz_o0 eq_ref PRIMARY" << "";
        QTest::newRow("sqlite/visitor number, earlier") << Engine::Sqlite << "Alla" << "" << "" << "BesOld_KEY_ID" << "000102";
        QTest::newRow("sqlite/visitor number, searched") << Engine::Sqlite << "Alla" << "ENAMN" << "a" << "BesOld_KEY_ID" << "000102";
        QTest::newRow("mariadb/visitor number, earlier") << Engine::MariaDb << "Alla" << "" << "" << "BesOld IDX_KEY_ID" << "000102";
        QTest::newRow("mariadb/visitor number, searched") << Engine::MariaDb << "Alla" << "ENAMN" << "a" << "BesOld IDX_KEY_ID" << "000102";
    }
    void searchesUseTheIndexes()
    {
        QFETCH(QString, tab);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, uses);
        QFETCH(QString, visitor);
        ZZ_OPEN_WITH_ROWS();
        const QSqlDatabase db = frmDbLite()->ADOConnection1();
        // No statistics: the engine plans as for a table of many rows (on
        // MariaDB the index shows among the usable keys).
        controls_.tab = tab;
        controls_.setFilter(0, field, value);
        SqlStatement statement = controls_.statements().select;
        if (QByteArray(QTest::currentDataTag()).endsWith(", a tab"))
            QCOMPARE(statement.text.count(QLatin1String("`Status` = ?")), 2);
        if (!visitor.isEmpty()) // asked of the earlier visits' select
            statement = QStringLiteral("SELECT COUNT(*) FROM (") + UnionAfterFirstSelect(statement)
                + QStringLiteral(") zz_rows WHERE zz_rows.ID = ") + SqlStatement::value(visitor);
        QSqlQuery q(db);
        QVERIFY(q.prepare(QStringLiteral("EXPLAIN ") + (engine == Engine::Sqlite ? QStringLiteral("QUERY PLAN ") : QString())
                          + statement.text));
        for (const QVariant& v : statement.binds)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QStringList plan;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            plan << cells.join(u' ');
        }
        const QStringList words = uses.split(u' ');
        const bool used = std::any_of(plan.begin(), plan.end(), [&](const QString& line) {
            return std::all_of(words.begin(), words.end(), [&](const QString& w) { return line.contains(w); });
        });
        QVERIFY2(used, qPrintable(plan.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestSearchMatch)
#include "test_searchmatch.moc"
