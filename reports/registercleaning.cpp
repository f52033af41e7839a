/*
 * Repairs inconsistent rows of the visitor tables in up to four checks: repeated visit numbers,
 * person ids that mix or split persons, earlier visits filed under the wrong person, and several
 * current visits of one person. The person checks compare rows by an identity text built from the
 * fields in fields_, while the last check goes by the person id alone, so run() settles the ids
 * first. Person changes are committed row by row, so a cancel stops the loops but keeps what was
 * already done. Progress, questions and failures go through observer_, and counts_ gathers the
 * results over the whole run.
 */
#include "reports/registercleaning.h"

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/notes.h"
#include "data/sqltoolbox.h"
#include "data/tableimport.h"
#include "data/visitids.h"
#include "data/visitsql.h"
#include "data/visitstatus.h"
#include "foundation/records.h"

#include <QHash>
#include <QSet>

namespace {

// Asks for the connection at each use; without a database module the result is an invalid
// QSqlDatabase.
QSqlDatabase db() { return frmDbLite() ? frmDbLite()->ADOConnection1() : QSqlDatabase(); }

// Empty parts are dropped, so the closing tab in "Enamn\tFnamn\t" gives two fields and not three.
QStringList fieldList(const QString& fields) { return fields.split(QLatin1Char('\t'), Qt::SkipEmptyParts); }

// Empty values keep their place: "Ek" and "" give "Ek\t", while "" and "Ek" give "\tEk", so the
// two never compare equal. When every value is empty the result is empty rather than a row of
// tabs, because callers use isEmpty() to recognise a row without identity.
QString joinIdentity(const QStringList& values)
{
    for (const QString& v : values) {
        if (!v.isEmpty())
            return values.join(QLatin1Char('\t'));
    }
    return QString();
}

bool openRows(Dataset& rows, const QString& sql)
{
    return rows.open(db(), SqlStatement(AdaptSqlDialect(sql)));
}

} // namespace

QString PersonIdentityText(const QString& identityFields, const QString& record)
{
    QStringList values;
    for (const QString& f : fieldList(identityFields))
        values << GetRecordValue(f, record);
    return joinIdentity(values);
}

// A field the row has no column for counts as empty instead of being left out, so the positions
// still line up with texts built from other tables or from a record by the same field list.
QString PersonIdentityTextOfRow(const QString& identityFields, const Dataset& row)
{
    QStringList values;
    for (const QString& f : fieldList(identityFields))
        values << (row.hasField(f) ? row.text(f) : QString());
    return joinIdentity(values);
}

// Two empty texts count as the same here, so the checks test for empty identities before they call
// this.
bool SamePersonIdentity(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Decides what happens to a surplus visit: 2 deletes it, 1 moves it to the earlier visits, 0
// leaves it. Dates are compared as text, with now cut to the length of the stored value, so they
// must share one layout that sorts by time. With status "1" and now "2024-05-02 09:30", giltFrom
// "2024-05-01" is compared with "2024-05-02" and gives 2, while "2024-05-02" is equal and gives 0.
int DuplicateRowFate(const QString& status, const QString& giltFrom, const QString& giltTom, const QString& now)
{
    if (status.isEmpty() || status == u"0")
        return 2;
    if (status == u"1")
        return !giltFrom.isEmpty() && giltFrom < now.left(giltFrom.size()) ? 2 : 0;
    if (status == u"2")
        return 0;
    // With any other status an empty end date counts as already ended, so the row is moved.
    return giltTom.isEmpty() || giltTom < now.left(giltTom.size()) ? 1 : 0;
}

// A null observer is replaced by the neutral_ member, so the checks call observer_ without testing
// it. The pointer is kept, so a passed observer must outlive this object.
RegisterCleaning::RegisterCleaning(const QString& identityFields, bool sure, CleaningObserver* observer)
    : fields_(identityFields.isEmpty() ? QStringLiteral("Enamn\tFnamn\t") : identityFields)
    , sure_(sure)
    , observer_(observer ? observer : &neutral_)
{
}

// Once cancelled, the state stays: the observer is not asked again, and run() starts no further
// check.
bool RegisterCleaning::stop()
{
    if (!cancelled_ && observer_->cancelled())
        cancelled_ = true;
    return cancelled_;
}

// Asks before a person id is changed, unless sure_ is set or "yes to all" was answered earlier in
// the same pass. Cancel also returns false, so the row in question is left alone and the next
// stop() ends the loop.
bool RegisterCleaning::approve(bool different, const QString& personId, const QString& first, const QString& second)
{
    if (sure_ || yesToAll_)
        return true;
    const CleaningAnswer answer = different ? observer_->askDifferentPersons(personId, first, second, fields_)
                                            : observer_->askSamePerson(personId, first, second, fields_);
    if (answer == CleaningAnswer::YesToAll)
        yesToAll_ = true;
    if (answer == CleaningAnswer::Cancel)
        cancelled_ = true;
    return answer == CleaningAnswer::Yes || answer == CleaningAnswer::YesToAll;
}

// The order matters: checkPersons() gives the current visits their final person ids,
// checkEarlierVisits() compares against those, and checkDuplicateVisits() groups by them.
void RegisterCleaning::run(bool visitNumbers, bool persons, bool earlierVisits, bool duplicates)
{
    if (visitNumbers && !cancelled_)
        renumberDuplicateVisitNumbers();
    if (persons && !cancelled_)
        checkPersons();
    if (earlierVisits && !cancelled_)
        checkEarlierVisits();
    if (duplicates && !cancelled_)
        checkDuplicateVisits();
}

// --- visitor numbers -------------------------------------------------------------------------------

void RegisterCleaning::renumberDuplicateVisitNumbers()
{
    Dataset rows;
    observer_->startCheck(CleaningCheck::VisitNumbers, QStringLiteral("Söker efter id-dubbletter"), 0);
    if (!HasIdVisit || !openRows(rows, QStringLiteral("select [id],[id_visit] from [Besokare] order by [ID],[id_visit]")))
        return;
    observer_->startCheck(CleaningCheck::VisitNumbers, QStringLiteral("Söker efter id-dubbletter"), rows.rowCount());
    QString previous;
    // Needed for the first row: an empty id would otherwise equal the still empty previous and be
    // taken for a duplicate.
    bool any = false;
    for (bool more = rows.first(); more && !stop(); more = rows.next()) {
        const QString id = rows.text(0);
        // The row with the lowest id_visit keeps the number. For the numbers 7, 7, 7 the second
        // and third row each get a new one, since previous holds the number as read and not the
        // new one.
        if (any && id == previous) {
            QString next;
            QString error;
            if (AllocateVisitNumber(db(), next, &error)
                && VisitExec(db(), { QStringLiteral("update [Besokare] set [ID] = ? where [ID_Visit] = ?"),
                                       { next, rows.value(1) } }, nullptr, &error))
                ++counts_.renumbered;
        }
        previous = id;
        any = true;
        observer_->stepCheck(counts_.renumbered, -1);
    }
}

// --- persons ---------------------------------------------------------------------------------------

// The row and the earlier visits of the old id that match it go to a new person id.
bool RegisterCleaning::splitPerson(Dataset& rows, const QString& oldId, QString* newId)
{
    // Built while the row still stands as read; it picks out those earlier visits of the old id
    // that belong to this person. Without a usable condition nothing is changed, as the update
    // could not be limited to them.
    const SqlStatement match = BuildPersonMatchCondition(fields_, rows);
    QString error;
    if (match.isRefused() || match.isEmpty())
        return false;
    SqlTransaction transaction(db());
    if (!AllocatePersonId(db(), *newId, &error)
        || !VisitExec(db(), SqlStatement(QStringLiteral("update [BesOld] set [ID_PERSON] = ? where [ID_PERSON] = ? and "),
                                         { *newId, oldId }) + match, nullptr, &error)
        || !rows.edit() || !rows.setText(QStringLiteral("ID_PERSON"), *newId) || !rows.post()) {
        rows.cancel();
        observer_->rowFailed(error.isEmpty() ? rows.lastError() : error);
        return false;
    }
    // Reached only when the earlier visits and the current row both took the new id, so the two
    // tables change together; the caller counts the split only if the commit succeeds.
    return transaction.commit();
}

// Unlike splitPerson() this needs no match condition: all earlier visits under the row's id follow
// it to the group's id. Other current visits with the same old id are handled when the loop
// reaches them.
bool RegisterCleaning::joinPerson(Dataset& rows, const QString& groupId)
{
    const QString rowId = rows.text(QStringLiteral("ID_PERSON"));
    QString error;
    SqlTransaction transaction(db());
    if (!VisitExec(db(), { QStringLiteral("update [BesOld] set [ID_PERSON] = ? where [ID_PERSON] = ?"), { groupId, rowId } },
            nullptr, &error)
        || !rows.edit() || !rows.setText(QStringLiteral("ID_PERSON"), groupId) || !rows.post()) {
        rows.cancel();
        observer_->rowFailed(error.isEmpty() ? rows.lastError() : error);
        return false;
    }
    return transaction.commit();
}

// Works in two passes: the first splits ids shared by different persons, the second joins ids that
// belong to one person.
void RegisterCleaning::checkPersons()
{
    const QString sql = QStringLiteral("select * from [Besokare] where [ID_PERSON] <> '' order by [ID_PERSON], [ID]");
    Dataset rows;
    yesToAll_ = false;
    if (!openRows(rows, sql))
        return;
    observer_->startCheck(CleaningCheck::Persons, QStringLiteral("Söker efter olika personer med samma ID_Person"),
        rows.rowCount());
    QString currentId;
    QString identity;
    for (bool more = rows.first(); more && !stop(); more = rows.next()) {
        const QString id = rows.text(QStringLiteral("ID_PERSON"));
        const QString rowIdentity = PersonIdentityTextOfRow(fields_, rows);
        if (id != currentId) {
            currentId = id;
            // The first row of an id sets the identity the later ones are measured by. If the rows
            // are A, B, B, each B differs from A and gets a new id of its own; the second pass
            // then finds the two B ids and can join them.
            identity = rowIdentity;
        } else if (!identity.isEmpty() && !rowIdentity.isEmpty() && !SamePersonIdentity(identity, rowIdentity)
            && approve(true, id, identity, rowIdentity)) {
            QString newId;
            if (splitPerson(rows, id, &newId))
                ++counts_.newPersons;
        }
        observer_->stepCheck(counts_.newPersons, -1);
    }
    if (cancelled_)
        return;

    // The second pass asks a different question, so an earlier "yes to all" must not answer it.
    // The rows are read again to include the ids given out by the first pass.
    yesToAll_ = false;
    if (!openRows(rows, sql))
        return;
    observer_->startCheck(CleaningCheck::Persons, QStringLiteral("Söker efter samma person med olika ID_Person"),
        rows.rowCount());
    // The lowest person id of each identity is the group's; rows are read in id order.
    QHash<QString, QString> groupOf;
    QStringList noted;
    for (bool more = rows.first(); more && !stop(); more = rows.next()) {
        const QString id = rows.text(QStringLiteral("ID_PERSON"));
        const QString identity = PersonIdentityTextOfRow(fields_, rows);
        // Folding the case lets the hash lookup treat upper and lower case as equal, in line with
        // SamePersonIdentity().
        const QString key = identity.toCaseFolded();
        if (!identity.isEmpty()) {
            const auto it = groupOf.constFind(key);
            if (it == groupOf.constEnd()) {
                groupOf.insert(key, id);
            } else if (it.value() != id) {
                const QString groupId = it.value();
                const QString groupIdentity = identity;
                if (approve(false, groupId, groupIdentity, identity) && joinPerson(rows, groupId)) {
                    ++counts_.joined;
                    if (!noted.contains(groupId))
                        noted << groupId;
                }
            }
        }
        observer_->stepCheck(-1, counts_.joined);
    }
    // Done after the loop so that each group is filled once, with all its joined rows in place. It
    // also runs after a cancel, for the joins already committed.
    for (const QString& id : std::as_const(noted))
        fillPersonGaps(id);
}

// Copies personal details between the current visits of one person: the first round gathers
// values, the second writes them only where a row has none. The fields come from
// PersonIdentityFields(), not from fields_.
void RegisterCleaning::fillPersonGaps(const QString& personId)
{
    Dataset rows;
    if (!rows.open(db(), SqlStatement(AdaptSqlDialect(QStringLiteral("select * from [Besokare] where [ID_PERSON] = ?")),
                             { personId })))
        return;
    QHash<QString, QString> known;
    const QStringList personFields = fieldList(PersonIdentityFields(false));
    for (bool more = rows.first(); more; more = rows.next()) {
        for (const QString& f : personFields) {
            if (rows.hasField(f) && !rows.text(f).isEmpty())
                known.insert(f, rows.text(f));
        }
    }
    SqlTransaction transaction(db());
    for (bool more = rows.first(); more; more = rows.next()) {
        bool editing = false;
        for (auto it = known.cbegin(); it != known.cend(); ++it) {
            if (!rows.text(it.key()).isEmpty())
                continue;
            // The row is opened for editing at its first gap only, so a complete row is never
            // posted.
            if (!editing && !rows.edit())
                break;
            editing = true;
            rows.setText(it.key(), it.value());
        }
        if (editing && !rows.post()) {
            rows.cancel();
            observer_->rowFailed(rows.lastError());
            // Leaves before the commit below, which covers all rows of this person.
            return;
        }
    }
    transaction.commit();
}

// --- earlier visits ----------------------------------------------------------------------------------

QString RegisterCleaning::identityOfPerson(const QString& personId)
{
    for (const char* table : { "Besokare", "BesArc" }) {
        Dataset rows;
        const QString sql = QStringLiteral("select * from [%1] where [ID_PERSON] = ?").arg(QLatin1String(table));
        if (rows.open(db(), SqlStatement(AdaptSqlDialect(sql), { personId })) && rows.first()) {
            const QString identity = PersonIdentityTextOfRow(fields_, rows);
            if (!identity.isEmpty())
                return identity;
        }
    }
    return QString();
}

// The id of a person the row's identity names: current visits, the archive,
// then the earlier visits of other ids (one split off earlier in this run).
QString RegisterCleaning::findPersonLike(const Dataset& row, const QString& exceptId)
{
    const SqlStatement match = BuildPersonMatchCondition(fields_, row);
    if (match.isEmpty() || match.isRefused())
        return QString();
    for (const char* table : { "Besokare", "BesArc", "BesOld" }) {
        QVariant id;
        const SqlStatement select
            = SqlStatement(QStringLiteral("select [ID_PERSON] from [%1] where [ID_PERSON] <> '' and [ID_PERSON] <> ? and ")
                               .arg(QLatin1String(table)),
                  { exceptId })
            + match;
        if (VisitScalar(db(), select, id) && !id.toString().isEmpty())
            return id.toString();
    }
    return QString();
}

// Corrects earlier visits whose identity differs from that of the person they are filed under. No
// question is asked here, and rows are left alone when either identity is empty.
void RegisterCleaning::checkEarlierVisits()
{
    Dataset rows;
    if (!openRows(rows, QStringLiteral("select * from [BesOld] where [ID_PERSON] <> '' order by [ID_PERSON] desc, [ID] desc")))
        return;
    observer_->startCheck(CleaningCheck::EarlierVisits, QStringLiteral("Kontrollerar tidigare besök"), rows.rowCount());
    QString currentId;
    QString identity;
    for (bool more = rows.first(); more && !stop(); more = rows.next()) {
        const QString id = rows.text(QStringLiteral("ID_PERSON"));
        if (id != currentId) {
            currentId = id;
            identity = identityOfPerson(id);
        }
        const QString rowIdentity = PersonIdentityTextOfRow(fields_, rows);
        if (!identity.isEmpty() && !rowIdentity.isEmpty() && !SamePersonIdentity(identity, rowIdentity)) {
            QString target = findPersonLike(rows, id);
            // Must be settled before AllocatePersonId() fills target, since it later decides which
            // counter is raised.
            const bool known = !target.isEmpty();
            SqlTransaction transaction(db());
            if (!known && !AllocatePersonId(db(), target))
                continue;
            if (rows.edit() && rows.setText(QStringLiteral("ID_PERSON"), target) && rows.post() && transaction.commit())
                ++(known ? counts_.earlierMoved : counts_.earlierNewPersons);
            else
                rows.cancel();
        }
        observer_->stepCheck(counts_.earlierNewPersons, counts_.earlierMoved);
    }
}

// --- duplicates ---------------------------------------------------------------------------------------

void RegisterCleaning::checkDuplicateVisits()
{
    Dataset rows;
    if (!openRows(rows, QStringLiteral("select * from [Besokare] where [ID_PERSON] <> '' order by [ID_PERSON], [ID]")))
        return;
    observer_->startCheck(CleaningCheck::Duplicates, QStringLiteral("Söker efter dubbletter"), rows.rowCount());
    // Read once, so all rows are judged against the same moment.
    const QString now = NowText();
    QSet<QString> seen;
    // Backwards by position: a row that leaves the dataset moves only the rows after it.
    for (int i = rows.rowCount() - 1; i >= 0 && !stop(); --i) {
        if (!rows.moveTo(i))
            continue;
        const QString id = rows.text(QStringLiteral("ID_PERSON"));
        // Going backwards, the first row met for a person is the one with the highest ID, and it
        // is kept whatever its status. With the visits 5, 8 and 9 only 8 and 5 are put to
        // DuplicateRowFate().
        if (seen.contains(id)) {
            const int fate = DuplicateRowFate(VisitStatusOfRow(rows), rows.text(QStringLiteral("GILTFROM")),
                rows.text(QStringLiteral("GILTTOM")), now);
            SqlTransaction transaction(db());
            if (fate == 2 && rows.deleteRow() && transaction.commit())
                ++counts_.deleted;
            else if (fate == 1 && MoveRowToOld(rows) && transaction.commit())
                ++counts_.movedToOld;
        }
        seen.insert(id);
        observer_->stepCheck(counts_.movedToOld, counts_.deleted);
    }
}
