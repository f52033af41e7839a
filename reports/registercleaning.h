#pragma once
// Register cleaning: the repairs of the person data that every visit row
// carries inline. Over the years one person id ends up on two people, one
// person gets two ids, a person keeps two current rows and visitor numbers
// repeat; the four checks below mend each, asking about every doubtful pair
// unless the identity fields are to be trusted.
//
// Two rows are the same person when the values of the identity fields are
// equal ignoring case; names are matched as bound values, so a "%" or "_" in
// a name is a letter, never a wildcard. Every repair of one row (the row and
// the earlier visits that go with it) is one transaction: it happens whole or
// not at all. A booking that has not begun and a visit that is checked in
// stay where they are, and an earlier visit stays among the earlier visits
// when it gets a new person id.
//
// What the checks need of the user (questions, the meter, "Avbryt") comes
// through CleaningObserver; the wizard in ui/ is one, tests script another.
// User-interface thread, on the data module's connection.
#include <QString>

class Dataset;

enum class CleaningCheck { VisitNumbers, Persons, EarlierVisits, Duplicates };

enum class CleaningAnswer { Yes, No, YesToAll, Cancel };

class CleaningObserver {
public:
    virtual ~CleaningObserver() = default;
    // A check begins: its status message and the rows its meter runs over.
    virtual void startCheck(CleaningCheck check, const QString& message, int total)
    {
        Q_UNUSED(check) Q_UNUSED(message) Q_UNUSED(total)
    }
    // One row done; each count shown unless it is -1.
    virtual void stepCheck(int count1, int count2) { Q_UNUSED(count1) Q_UNUSED(count2) }
    // Pumps messages; true once the user pressed "Avbryt".
    virtual bool cancelled() { return false; }
    virtual CleaningAnswer askDifferentPersons(const QString& personId, const QString& first, const QString& second,
        const QString& identityFields)
    {
        Q_UNUSED(personId) Q_UNUSED(first) Q_UNUSED(second) Q_UNUSED(identityFields)
        return CleaningAnswer::Yes;
    }
    virtual CleaningAnswer askSamePerson(const QString& personId, const QString& first, const QString& second,
        const QString& identityFields)
    {
        Q_UNUSED(personId) Q_UNUSED(first) Q_UNUSED(second) Q_UNUSED(identityFields)
        return CleaningAnswer::Yes;
    }
    // A row that could not be changed (the person check shows "fel").
    virtual void rowFailed(const QString& error) { Q_UNUSED(error) }
};

struct CleaningCounts {
    int renumbered = 0;      // visits with a new visitor number
    int newPersons = 0;      // rows split off to a new person id
    int joined = 0;          // rows joined to another person id
    int earlierNewPersons = 0;
    int earlierMoved = 0;    // earlier visits given a known person's id
    int movedToOld = 0;      // duplicate current rows moved to the earlier visits
    int deleted = 0;         // duplicate current rows deleted
};

// The values of the identity fields (TAB list) of a key=value record or of the
// dataset's current row, joined by TAB; empty when every value is empty.
QString PersonIdentityText(const QString& identityFields, const QString& record);
QString PersonIdentityTextOfRow(const QString& identityFields, const Dataset& row);
bool SamePersonIdentity(const QString& a, const QString& b);

// What becomes of an older current row of a person who has a newer one:
// 2 delete (registered, or a booking whose start has passed), 1 move to the
// earlier visits (checked out, valid-to empty or passed), 0 keep (a booking
// still to come, a visit checked in, one valid beyond now). now as NowText().
int DuplicateRowFate(const QString& status, const QString& giltFrom, const QString& giltTom, const QString& now);

class RegisterCleaning {
public:
    // identityFields: TAB list of visit columns; sure: act without asking.
    RegisterCleaning(const QString& identityFields, bool sure, CleaningObserver* observer);

    bool cancelled() const { return cancelled_; }
    const CleaningCounts& counts() const { return counts_; }

    void renumberDuplicateVisitNumbers();
    void checkPersons();
    void checkEarlierVisits();
    void checkDuplicateVisits();
    // The four in order, each when asked for and not cancelled.
    void run(bool visitNumbers, bool persons, bool earlierVisits, bool duplicates);

private:
    bool stop();
    bool approve(bool different, const QString& personId, const QString& first, const QString& second);
    bool splitPerson(Dataset& rows, const QString& oldId, QString* newId);
    bool joinPerson(Dataset& rows, const QString& groupId);
    void fillPersonGaps(const QString& personId);
    QString identityOfPerson(const QString& personId);
    QString findPersonLike(const Dataset& row, const QString& exceptId);

    QString fields_;
    bool sure_ = false;
    CleaningObserver* observer_;
    CleaningObserver neutral_;
    bool cancelled_ = false;
    bool yesToAll_ = false;
    CleaningCounts counts_;
};
