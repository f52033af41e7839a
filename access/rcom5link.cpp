/*
 * Keeps an RcoM5 access system in step with visits: check-in writes a user and possibly a card,
 * check-out removes the user. StartRcoM5Link must run first, as it loads the settings, starts the
 * transport, stores the connection and lets CheckRcoM5Tables decide whether the link is active.
 * RcoM5VisitEvent then either queues the visit as work or carries it out at once, and the direct
 * path passes VisitorRcoM5Ready before it touches the system. Everything shares the one state from
 * RcoM5Link, whose error field holds the text of the latest failure. The table RcoM5 keeps card
 * data per visit, and the routines at the end check, create and extend it.
 */
#include "access/rcom5link.h"

#include "access/rcom5transport.h"
#include "access/workqueue.h"
#include "data/dbsettings.h"
#include "data/rowrecords.h"
#include "data/sqltoolbox.h"
#include "foundation/datetext.h"
#include "foundation/inifile.h"
#include "foundation/logfile.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QSqlRecord>

namespace {

// Put before the person id both when a user is written and when one is searched for. Changing it
// would make users already stored impossible to find, so check-out would no longer remove them.
const QString kPersonPrefix = QStringLiteral("Zozuror:");
const QString kCardPrefix = QStringLiteral("Visit:");
const QString kLog = QStringLiteral("log.txt");

void Log(const QString& format, const QVariantList& arguments)
{
    AppendLogFmt(format, arguments, false, kLog);
}

// Reads the copy held in the link, which StartRcoM5Link fills; a change in the database has no
// effect here until that copy is renewed.
QString Setting(const QString& key)
{
    return GetRecordValue(key, RcoM5Link().settings);
}

// Searches in the category that belongs to the id field. With the default field 38 and person 17
// the query holds Category=45 and Searchstring=Zozuror:17.
QString SearchQuery(const QString& search)
{
    QString query = SetRecordValue(QStringLiteral("Category"),
        QString::number(RcoM5CategoryOfField(RcoM5IdFieldIndex())), QString());
    return SetRecordValue(QStringLiteral("Searchstring"), search, query);
}

// The settings use ";" between entries, so the record nested inside an entry uses "|". An errand
// without an entry gives an empty record, and the user then gets no department, group or access
// from here.
QString CategoryOf(const QString& errand)
{
    return PipesToTabs(GetRecordValue(QStringLiteral("VisitCategory_") + errand, RcoM5Link().settings));
}

// Empty text, text that is not a number and numbers outside the int range all give the fallback.
int IntOr(const QString& text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// The order matters: RcoM5FieldDefinitions pairs these names with its types by position. The name
// prefixes matter too, as WriteRcoM5Record recognises its stamp columns by them.
const QStringList& RcoM5Columns()
{
    static const QStringList columns = {QStringLiteral("RcoM5_ID"), QStringLiteral("RcoM5_ID_Visit"),
        QStringLiteral("RcoM5_ID_Mottag"), QStringLiteral("RcoM5_UserID"), QStringLiteral("RcoM5_CardID"),
        QStringLiteral("RcoM5_CardNo"), QStringLiteral("RcoM5_CardPincode"), QStringLiteral("RcoM5_CardAccess"),
        QStringLiteral("RcoM5_Created"), QStringLiteral("RcoM5_CreatedUser"), QStringLiteral("RcoM5_Changed"),
        QStringLiteral("RcoM5_ChangedUser"), QStringLiteral("RcoM5_Reserved")};
    return columns;
}

} // namespace

RcoM5LinkState& RcoM5Link()
{
    static RcoM5LinkState state;
    return state;
}

// Forgets the local state only. No logout is sent and the transport's own state stays as it is, so
// an open session should be ended with StopRcoM5Link first.
void ResetRcoM5Link()
{
    RcoM5Link() = RcoM5LinkState();
}

// Does nothing while the link is active. Otherwise the service address is put in place before
// RcoM5Init runs, and the attempt is recorded even if it fails.
bool InitVisitorRcoM5()
{
    RcoM5LinkState& link = RcoM5Link();
    if (link.active)
        return true;
    RcoM5State().serviceAddress = GetRecordValue(QStringLiteral("url"),
        SemicolonsToTabs(ReadSystemValue(QStringLiteral("VisitorWebService.Info")).toString()));
    link.active = RcoM5Init();
    link.initAttempted = true;
    return link.active;
}

// True means that the transport started, not that the link can be used: when the tables are
// incomplete and not repaired, the result is still true while link.active is false.
bool StartRcoM5Link(const QSqlDatabase& connection, const QString& userName)
{
    RcoM5LinkState& link = RcoM5Link();
    link.settings = SemicolonsToTabs(ReadSystemValue(QStringLiteral("RcoM5.Settings")).toString());
    if (!InitVisitorRcoM5())
        return false;
    link.queueAsWork = TableExists(QStringLiteral("Work"), connection);
    InitVisitorWork(QStringLiteral("Zozuror"), userName, RcoM5State().serviceAddress, connection);
    // CheckRcoM5Tables works on link.connection, so this must be stored before it is called.
    link.connection = connection;
    // InitVisitorRcoM5 has just set active; it is taken back until the tables have been checked.
    link.active = false;
    CheckRcoM5Tables();
    return true;
}

void StopRcoM5Link()
{
    if (RcoM5Link().active)
        VisitorRcoM5Logout();
}

// Starts from a clean state, so a failed attempt leaves loggedIn false. An inactive link or an
// absent URL returns false with an empty error, which lets VisitorRcoM5Ready supply its own text.
bool VisitorRcoM5Login()
{
    RcoM5LinkState& link = RcoM5Link();
    link.loggedIn = false;
    link.error.clear();
    if (!link.active || Setting(QStringLiteral("URL")).isEmpty())
        return false;
    // The same form as the settings dialog's test login: the password as the
    // user typed it, which the transport sends over https only.
    link.loginResult = RcoM5Login(Setting(QStringLiteral("URL")), Setting(QStringLiteral("System")),
        Setting(QStringLiteral("UserID")), DecryptSetting(Setting(QStringLiteral("Password"))));
    link.loggedIn = !link.loginResult.isEmpty();
    if (!link.loggedIn)
        link.error = RcoM5State().lastError;
    return link.loggedIn;
}

// Having no session to end counts as success. When the service refuses the logout, loggedIn stays
// set, so a later call tries again.
bool VisitorRcoM5Logout()
{
    RcoM5LinkState& link = RcoM5Link();
    link.error.clear();
    if (!link.loggedIn || !link.active)
        return true;
    const bool ok = RcoM5Logout();
    Log(QStringLiteral("Dll_RcoM5_Logout"), {});
    if (ok)
        link.loggedIn = false;
    return ok;
}

// Goes from cheap to costly: link active, transport started, session present, and last a sign of
// life from the service. The first step that fails decides the error text.
bool VisitorRcoM5Ready()
{
    RcoM5LinkState& link = RcoM5Link();
    link.error.clear();
    if (!link.active) {
        link.error = QStringLiteral("No RcoM5 plugin");
        return false;
    }
    if (!link.initAttempted && !InitVisitorRcoM5()) {
        link.error = QStringLiteral("Not Initiated");
        return false;
    }
    // Asks the transport and not link.loggedIn, because the transport is what the requests go
    // through.
    if (!RcoM5State().loggedIn && !VisitorRcoM5Login()) {
        if (link.error.isEmpty())
            link.error = QStringLiteral("Not loged in");
        return false;
    }
    const RcoM5TransportState& t = RcoM5State();
    QString version;
    // The version serves as the sign of life. A text fetched 119 seconds ago is used again, one
    // fetched 120 seconds ago is not; this spares a request per operation when several follow
    // closely.
    if (!t.versionText.isEmpty() && t.versionTime.isValid() && t.versionTime.secsTo(RcoM5Now()) < 120)
        version = t.versionText;
    else
        version = RcoM5Version();
    if (version.isEmpty()) {
        link.error = RcoM5State().lastError;
        // Without a version the login is renewed, but this call still answers false even if that
        // succeeds. The operation at hand is not carried out, and the new session serves later
        // calls.
        if (!VisitorRcoM5Login())
            link.error = QStringLiteral("Not loged in");
        return false;
    }
    return true;
}

// An absent, non-numeric or -1 setting gives field 38.
int RcoM5IdFieldIndex()
{
    const int v = IntOr(Setting(QStringLiteral("IdFieldIx")), -1);
    return v == -1 ? 38 : v;
}

// Field numbers and search categories are numbered differently, with no formula between them: 1
// becomes 2, 9 becomes 6 and 38 becomes 45. A field not listed, such as 11, gives -1.
int RcoM5CategoryOfField(int field)
{
    static const QList<QPair<int, int>> table = {{1, 2}, {2, 3}, {3, 8}, {4, 9}, {5, 10}, {6, 13}, {7, 11},
        {8, 12}, {9, 6}, {10, 5}, {13, 14}, {26, 7}, {29, 36}, {30, 37}, {31, 38}, {32, 39}, {33, 40},
        {34, 41}, {35, 42}, {36, 43}, {37, 44}, {38, 45}};
    for (const auto& p : table)
        if (p.first == field)
            return p.second;
    return -1;
}

// Rebuilds the settings entry by entry and leaves out the password, whatever the case of its key.
// Log the settings through this routine, not directly.
QString RcoM5SettingsForLog(const QString& settings)
{
    QString out;
    for (int i = 0; i < TabFieldCount(settings); ++i) {
        const QString entry = TabField(i, settings);
        if (KeyOfEntry(entry).compare(QLatin1String("Password"), Qt::CaseInsensitive) != 0)
            out += entry + QLatin1Char('\t');
    }
    return out;
}

// Writes the user first and the card second, since a card makes no sense without its user. If the
// card fails, the user stays written and the result is false.
bool RcoM5SetUserAndCard(const QString& search, const QString& userRecord, const QString& cardRecord)
{
    if (!VisitorRcoM5Ready())
        return false;
    QString user = userRecord;
    QString card = cardRecord;
    const QString category = CategoryOf(GetRecordValue(QStringLiteral("Arende"), user));
    // Department and group go into fields 11 and 12 only when above 0; absent or unreadable values
    // leave these fields as the caller gave them.
    const int department = IntOr(GetRecordValue(QStringLiteral("Department"), category), 0);
    const int group = IntOr(GetRecordValue(QStringLiteral("UserGroup"), category), 0);
    if (department > 0)
        user = SetRecordValue(QStringLiteral("11"), QString::number(department), user);
    if (group > 0)
        user = SetRecordValue(QStringLiteral("12"), QString::number(group), user);
    int count = RcoM5GetUserCount(SearchQuery(search));
    Log(QStringLiteral("VisitorRcoM5_VisitorSet Dll_RcoM5_GetUserCount: %d, err: %s"), {count, RcoM5State().lastError});
    // No match creates a user with index -1, one match is updated with index 1. Any other count
    // writes nothing, because it is unclear whose record it would be. After a write, count holds
    // that call's result, so the test for 1 below covers both the search and the write.
    if (count == 0) {
        // Set for new users only, so an update sends no UserType of its own.
        user = SetRecordValue(QStringLiteral("UserType"), QStringLiteral("0"), user);
        count = RcoM5SetUserData(-1, user);
    } else if (count == 1) {
        count = RcoM5SetUserData(1, user);
    }
    Log(QStringLiteral("VisitorRcoM5_VisitorSet settings: %s"), {RcoM5SettingsForLog(RcoM5Link().settings)});
    Log(QStringLiteral("VisitorRcoM5_VisitorSet data: %s"), {user});
    Log(QStringLiteral("VisitorRcoM5_VisitorSet carddata: %s"), {card});
    if (count != 1) {
        RcoM5Link().error = count > 1 ? QStringLiteral("More than one user found for %1").arg(search)
                                      : RcoM5State().lastError;
        return false;
    }
    // A visit without card data is complete once the user has been written.
    if (card.isEmpty())
        return true;
    // The card's name field must not be left out; a caller that gives none gets the fixed name
    // "Visit".
    if (!RecordHasKey(QStringLiteral("1"), card))
        card = SetRecordValue(QStringLiteral("1"), QStringLiteral("Visit"), card);
    // The access configured for the errand replaces a CardAccess the caller may have put in the
    // record.
    const QString access = GetRecordValue(QStringLiteral("Access"), category);
    if (!access.isEmpty())
        card = SetRecordValue(QStringLiteral("CardAccess"), access, card);
    Log(QStringLiteral("VisitorRcoM5_VisitorSet set carddata: %s"), {card});
    // The user without the card lets nobody through the doors: that is a failure.
    if (RcoM5SetUserCardData(-1, card) != 1) {
        RcoM5Link().error = QStringLiteral("The card was not written: %1").arg(RcoM5State().lastError);
        return false;
    }
    return true;
}

bool RcoM5DeleteUser(const QString& search)
{
    if (!VisitorRcoM5Ready())
        return false;
    const int count = RcoM5GetUserCount(SearchQuery(search));
    // More than one match is refused rather than removing a user picked by position.
    if (count != 1) {
        RcoM5Link().error = count == 0 ? QString() : RcoM5State().lastError;
        // Nobody to remove is what check-out wanted.
        return count == 0;
    }
    if (RcoM5RemoveUser(1) != 1) {
        RcoM5Link().error = RcoM5State().lastError;
        return false;
    }
    return true;
}

// Field numbers serve as keys: the id field holds the prefixed person id, 1 the last name and 2
// the first name. The errand goes along under its own name so that RcoM5SetUserAndCard can look up
// the category.
QString RcoM5UserRecordOfVisit(const QString& visitRow)
{
    const QString search = kPersonPrefix + GetRecordValue(QStringLiteral("id_person"), visitRow);
    QString user = SetRecordValue(QString::number(RcoM5IdFieldIndex()), search, QString());
    user = SetRecordValue(QStringLiteral("arende"), GetRecordValue(QStringLiteral("arende"), visitRow), user);
    user = SetRecordValue(QStringLiteral("1"), GetRecordValue(QStringLiteral("ENAMN"), visitRow), user);
    return SetRecordValue(QStringLiteral("2"), GetRecordValue(QStringLiteral("FNAMN"), visitRow), user);
}

QString RcoM5CardRecordOfVisit(const QString& visitRow, const QString& linkRow)
{
    const int number = IntOr(GetRecordValue(QStringLiteral("RcoM5_CardNo"), linkRow), -1);
    const int pin = IntOr(GetRecordValue(QStringLiteral("RcoM5_CardPincode"), linkRow), -1);
    // Neither a card number nor a PIN means there is no card; the empty record makes
    // RcoM5SetUserAndCard stop after the user.
    if (number == -1 && pin == -1)
        return {};
    QString cardId = GetRecordValue(QStringLiteral("RcoM5_CardID"), linkRow);
    // A card without a stored id is named after the visit, so visit 42 with card number 1234 and
    // no PIN starts as 1=Visit:42 and 2=1234.
    if (cardId.isEmpty())
        cardId = kCardPrefix + GetRecordValue(QStringLiteral("id_visit"), visitRow);
    QString card = SetRecordValue(QStringLiteral("1"), cardId, QString());
    // 0 is accepted as a number; -1 is the mark for "not given". A leading zero is lost, as the
    // text has passed through an int.
    if (number > -1)
        card = SetRecordValue(QStringLiteral("2"), QString::number(number), card);
    if (pin > -1)
        card = SetRecordValue(QStringLiteral("3"), QString::number(pin), card);
    const QString access = SemicolonsToTabs(GetRecordValue(QStringLiteral("RcoM5_CardAccess"), linkRow));
    QString start;
    // The test is for the key and not its value, so an empty StartDate in the access record also
    // overrides the visit's dates. Otherwise the check-in date comes before the booked start, and
    // if both are empty the start is empty.
    if (RecordHasKey(QStringLiteral("StartDate"), access))
        start = GetRecordValue(QStringLiteral("StartDate"), access);
    else if (!GetRecordValue(QStringLiteral("CHECKIN"), visitRow).isEmpty())
        start = DatePartOf(GetRecordValue(QStringLiteral("CHECKIN"), visitRow));
    else if (!GetRecordValue(QStringLiteral("GILTFROM"), visitRow).isEmpty())
        start = DatePartOf(GetRecordValue(QStringLiteral("GILTFROM"), visitRow));
    card = SetRecordValue(QStringLiteral("StartDate"), start, card);
    QString end;
    // Follows the same order as the start, but with the booked end as the single fallback.
    if (RecordHasKey(QStringLiteral("EndDate"), access))
        end = GetRecordValue(QStringLiteral("EndDate"), access);
    else if (!GetRecordValue(QStringLiteral("GILTTOM"), visitRow).isEmpty())
        end = DatePartOf(GetRecordValue(QStringLiteral("GILTTOM"), visitRow));
    return SetRecordValue(QStringLiteral("EndDate"), end, card);
}

bool VisitorRcoM5_VisitorSet(const QString& visitRow)
{
    const QString search = kPersonPrefix + GetRecordValue(QStringLiteral("id_person"), visitRow);
    const QString user = RcoM5UserRecordOfVisit(visitRow);
    // A visit without a row in RcoM5 gives an empty link row and thus no card, so only the user is
    // written.
    const QString card = RcoM5CardRecordOfVisit(visitRow,
        ReadRcoM5Record(GetRecordValue(QStringLiteral("id_visit"), visitRow).toInt()));
    Log(QStringLiteral("VisitorRcoM5_VisitorSet data: %s, carddata: %s, Record: %s"), {user, card, visitRow});
    return RcoM5SetUserAndCard(search, user, card);
}

bool VisitorRcoM5_VisitorDelete(const QString& visitRow)
{
    return RcoM5DeleteUser(kPersonPrefix + GetRecordValue(QStringLiteral("id_person"), visitRow));
}

// With a Work table the visit is queued, and true then means "queued", not "done in the access
// system". Without one the call goes to the system directly and true means that it succeeded. An
// inactive link answers false without a message.
bool RcoM5VisitEvent(int kind, const QString& visitRow, bool showError)
{
    RcoM5LinkState& link = RcoM5Link();
    if (!link.active)
        return false;
    link.error.clear();
    bool ok = false;
    if (link.queueAsWork) {
        // A kind other than check-in and check-out has no work type and ends here without an error
        // text.
        const int type = kind == kRcoM5CheckIn ? kWorkVisitorSet : kind == kRcoM5CheckOut ? kWorkVisitorDelete : 0;
        if (type == 0)
            return false;
        QString error;
        const int id = AddWork(type, visitRow, QString(), QDateTime(), &error);
        ok = id >= 0;
        if (ok)
            NotifyWorkAdded(-1);
        else
            link.error = error;
    } else if (kind == kRcoM5CheckIn) {
        ok = VisitorRcoM5_VisitorSet(visitRow);
    } else if (kind == kRcoM5CheckOut) {
        ok = VisitorRcoM5_VisitorDelete(visitRow);
    }
    // A failure without a text stays silent even when messages are wanted, since the box would be
    // empty.
    if (showError && !ok && !link.error.isEmpty())
        InfoBox(link.error);
    return ok;
}

bool RcoM5VisitEvent(int kind, const Dataset& visitRow, bool showError)
{
    return RcoM5VisitEvent(kind, RowToRecord(&visitRow, false), showError);
}

// An unusable connection and a visit without a row both read as an empty record.
QString ReadRcoM5Record(int idVisit)
{
    const QSqlDatabase& db = RcoM5Link().connection;
    if (!db.isValid() || !db.isOpen())
        return {};
    return QueryFirstRow(SqlStatement(QStringLiteral("select * from [RcoM5] where [RcoM5_ID_Visit] = ?"), {idVisit}), db, false);
}

// Inserts or updates the visit's row. Columns whose key is absent from the record keep their
// stored value on an update, while a key with an empty value clears the column, except for the
// card id, which falls back to its default.
bool WriteRcoM5Record(int idVisit, const QString& recordText, const QString& userName)
{
    RcoM5LinkState& link = RcoM5Link();
    link.error.clear();
    const QSqlDatabase& db = link.connection;
    if (!db.isValid() || !db.isOpen())
        return false;
    QString record = recordText;
    QString user = userName;
    // Without a user name the record's own "User" entry signs the change and is then taken out of
    // the record.
    if (user.isEmpty()) {
        user = GetRecordValue(QStringLiteral("User"), record);
        record = SetRecordValue(QStringLiteral("User"), QString(), record);
    }
    QSqlQuery existing(db);
    if (!OpenSql(SqlStatement(QStringLiteral("select [RcoM5_ID] from [RcoM5] where [RcoM5_ID_Visit] = ?"), {idVisit}), db, existing)) {
        link.error = LastSqlError();
        return false;
    }
    const bool found = existing.next();
    const QVariant rowId = found ? existing.value(0) : QVariant();
    // Ends the select before the same table is written.
    existing.finish();
    const QDateTime now = RcoM5Now();
    QStringList columns;
    QVariantList values;
    for (const QString& column : RcoM5Columns()) {
        // The key and stamp columns are set by this routine alone, so entries for them in the
        // record are ignored.
        if (column == QLatin1String("RcoM5_ID") || column == QLatin1String("RcoM5_ID_Visit")
            || column.startsWith(QLatin1String("RcoM5_Created")) || column.startsWith(QLatin1String("RcoM5_Changed")))
            continue;
        if (!RecordHasKey(column, record))
            continue;
        columns << column;
        values << GetRecordValue(column, record);
    }
    // Looked up before more columns are appended. An empty card id becomes "Visit:" and the visit
    // id; an update without the key leaves the stored id alone, and an insert without it gets the
    // default further down.
    const int cardAt = int(columns.indexOf(QStringLiteral("RcoM5_CardID")));
    if (cardAt >= 0 && values[cardAt].toString().isEmpty())
        values[cardAt] = kCardPrefix + QString::number(idVisit);
    // Names and values are bound by position, so whatever is added to one list must be added to
    // the other at the same place.
    columns << QStringLiteral("RcoM5_Changed") << QStringLiteral("RcoM5_ChangedUser");
    values << now << user;
    SqlStatement statement;
    if (!found) {
        if (cardAt < 0) {
            columns << QStringLiteral("RcoM5_CardID");
            values << kCardPrefix + QString::number(idVisit);
        }
        columns << QStringLiteral("RcoM5_ID_Visit") << QStringLiteral("RcoM5_Created") << QStringLiteral("RcoM5_CreatedUser");
        values << idVisit << now << user;
        QStringList quoted, marks;
        for (const QString& c : columns) {
            quoted << QLatin1Char('[') + c + QLatin1Char(']');
            marks << QStringLiteral("?");
        }
        statement = SqlStatement(QStringLiteral("insert into [RcoM5] (%1) values (%2)").arg(quoted.join(QLatin1String(", ")), marks.join(QLatin1String(", "))), values);
    } else {
        QStringList sets;
        for (const QString& c : columns)
            sets << QLatin1Char('[') + c + QStringLiteral("] = ?");
        // Must come last, as it fills the placeholder in the where clause after those of the set
        // list.
        values << rowId;
        statement = SqlStatement(QStringLiteral("update [RcoM5] set %1 where [RcoM5_ID] = ?").arg(sets.join(QLatin1String(", "))), values);
    }
    if (ExecSql(statement, db) < 0) {
        link.error = LastSqlError();
        return false;
    }
    return true;
}

// Both lists have 13 entries and are paired by index, giving entries such as RcoM5_ID=auto and
// RcoM5_ID_Visit=int. A new column needs its type at the same position here.
QString RcoM5FieldDefinitions()
{
    const QStringList types = {QStringLiteral("auto"), QStringLiteral("int"), QStringLiteral("255"),
        QStringLiteral("255"), QStringLiteral("255"), QStringLiteral("255"), QStringLiteral("255"),
        QStringLiteral("255"), QStringLiteral("datetime"), QStringLiteral("255"), QStringLiteral("datetime"),
        QStringLiteral("255"), QStringLiteral("255")};
    QString definitions;
    for (int i = 0; i < RcoM5Columns().size(); ++i)
        definitions = SetRecordEntry(RcoM5Columns()[i] + QLatin1Char('='), types[i], definitions);
    return definitions;
}

bool CreateRcoM5Table(const QSqlDatabase& connection)
{
    // An invalid argument stands for the link's own connection; UpgradeRcoM5Table passes one for
    // that purpose.
    const QSqlDatabase db = connection.isValid() ? connection : RcoM5Link().connection;
    if (!db.isValid() || !db.isOpen())
        return false;
    return CreateTableFromFields(QStringLiteral("RcoM5"), RcoM5FieldDefinitions(), db);
}

// Creates the table or adds the columns it lacks; columns already there are not altered, even if
// their type differs. With nothing to add it succeeds without touching the table.
bool UpgradeRcoM5Table()
{
    RcoM5LinkState& link = RcoM5Link();
    link.error.clear();
    const QSqlDatabase& db = link.connection;
    if (!db.isValid() || !db.isOpen())
        return false;
    bool ok;
    if (TableExists(QStringLiteral("RcoM5"), db)) {
        const QString present = TableFieldNames(QStringLiteral("RcoM5"), db);
        QString missing;
        const QString all = RcoM5FieldDefinitions();
        // A column counts as absent only if both searches fail, the second one ignoring case.
        // RecordValueAt fetches the type by index, which works because the definitions keep the
        // order of RcoM5Columns.
        for (int i = 0; i < RcoM5Columns().size(); ++i)
            if (IndexOfTabItem(RcoM5Columns()[i], present) < 0
                && !present.split(QLatin1Char('\t')).contains(RcoM5Columns()[i], Qt::CaseInsensitive))
                missing = SetRecordEntry(RcoM5Columns()[i] + QLatin1Char('='), RecordValueAt(i, all), missing);
        ok = missing.isEmpty() || AddColumnsFromFields(QStringLiteral("RcoM5"), missing, db);
    } else {
        ok = CreateRcoM5Table(QSqlDatabase());
    }
    if (!ok)
        link.error = LastSqlError();
    return ok;
}

bool CheckRcoM5Table(QString& report)
{
    const QSqlDatabase& db = RcoM5Link().connection;
    if (!db.isValid() || !db.isOpen())
        return false;
    // Read before the report is cleared, as the same string carries the request in and the
    // findings out.
    const bool quiet = report.compare(QLatin1String("nores"), Qt::CaseInsensitive) == 0;
    report.clear();
    const QString table = QStringLiteral("RcoM5");
    if (!TableExists(table, db)) {
        report = SetRecordValue(table, QStringLiteral("*"), report);
        return false;
    }
    const QString present = TableFieldNames(table, db);
    // An existing table that yields no field names is reported as "-", apart from a table that
    // does not exist, reported as "*".
    if (present.isEmpty()) {
        report = SetRecordValue(table, QStringLiteral("-"), report);
        return false;
    }
    const QStringList have = present.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    QStringList missing;
    for (const QString& c : RcoM5Columns())
        if (!have.contains(c, Qt::CaseInsensitive)) {
            missing << c;
            // The quiet form stops at the first absent column and leaves the report empty.
            if (quiet)
                return false;
        }
    if (!missing.isEmpty())
        report = SetRecordValue(table, missing.join(QLatin1Char(';')), report);
    return report.isEmpty();
}

// Decides whether the link may be used. It stays inactive while the user is being asked, so visit
// events arriving meanwhile are turned away, and it becomes active only with a complete table or
// after a successful repair.
bool CheckRcoM5Tables()
{
    RcoM5LinkState& link = RcoM5Link();
    link.active = false;
    QString report;
    if (CheckRcoM5Table(report)) {
        link.active = true;
        return true;
    }
    const int answer = MsgBox(QStringLiteral("Tables/Fields are missing (%1) for Zozuror to work with the RcoM5 extension.\r\n\r\n"
                                             "Do you want to try to create these now?")
                                  .arg(report),
        MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES)
        return false;
    if (UpgradeRcoM5Table()) {
        link.active = true;
        InfoBox(QStringLiteral("Tables/Fields created OK."));
    } else {
        InfoBox(link.error.isEmpty() ? QStringLiteral("Failed to create all Tables/Fields.") : link.error);
    }
    return link.active;
}
