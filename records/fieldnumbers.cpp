/*
 * Converts field names to numbers and back, and to the names used on cards, from fixed tables and
 * one numbering rule for extra fields. One pair of functions takes and gives numbers as text and
 * answers "-1" for the unknown; the entry-field pair works with int and answers -1 or an empty
 * name. Both pairs share the extra-field helpers, so those must stay each other's inverse. The
 * captions list and NumberedFieldValue then use the numbers as list positions and as record keys.
 */
#include "records/fieldnumbers.h"

#include "data/notes.h"
#include "foundation/records.h"
#include "foundation/text.h"

namespace {

struct NumberedName {
    const char* name;
    int number;
};

constexpr NumberedName kLegacyFields[] = {
    { "Index", 1 }, { "Enamn", 4 }, { "fnamn", 5 }, { "Personnr", 6 }, { "Foretag", 7 }, { "Nr", 8 },
    { "RegNr", 9 }, { "Extra", 10 }, { "Arende", 11 }, { "Mottagare", 12 }, { "Kontakt", 13 },
    { "Checkin", 14 }, { "Checkut", 15 }, { "Giltfrom", 16 }, { "Gilttom", 17 }, { "Extra2", 18 },
    { "Antal", 19 }, { "Adr.C0", 51 }, { "Adr.UtAdr", 52 }, { "Adr.PostnrOrt", 53 }, { "Adr.Land", 54 },
    { "Adr.Telefon", 55 }, { "Adr.Fax", 56 }, { "Adr.Mobil", 57 }, { "Adr.EPost", 58 },
};

constexpr NumberedName kEntryFields[] = {
    { "enamn", 4 }, { "fnamn", 5 }, { "personnr", 6 }, { "foretag", 7 }, { "nr", 8 }, { "regnr", 9 },
    { "extra", 10 }, { "extra2", 18 },
};

// The N of "ExtraN" (digits with an optional sign, "Extra-15" too); false
// for anything else.
bool extraSuffix(const QString& name, int& n)
{
    if (name.size() <= 5 || !TextEquals(name.left(5), QStringLiteral("extra")))
        return false;
    const QString rest = name.mid(5);
    if (!IsIntegerText(rest))
        return false;
    // Digits too many for an int pass the text test but fail here, and the name then counts as no
    // extra field.
    bool ok = false;
    n = rest.toInt(&ok);
    return ok;
}

// Extra3 to Extra19 are 23 to 39, a signed N below them N + 20 as the older
// forms number it; the fields from Extra20 on are numbered clear of the
// address numbers.
int extraNumber(int n)
{
    // Extra19 gives 39 and Extra20 gives 120, so 40 to 119 stays free of extra fields from Extra3
    // up and the address numbers 51 to 58 cannot collide.
    return n < 20 ? n + 20 : n + 100;
}

// The N of the extra field numbered so; -1 when the number is none.
int extraOfNumber(int number)
{
    // The reverse of extraNumber from Extra3 up. 21 and 22 are left out: Extra2 has its own
    // number, 18.
    if (number >= 23 && number <= 39)
        return number - 20;
    if (number >= 120)
        return number - 100;
    return -1;
}

} // namespace

QString FieldNumberOfName(const QString& name)
{
    if (TextEquals(name, QStringLiteral("extra")))
        return QStringLiteral("10");
    // Must come before the suffix rule, which would make it 22.
    if (TextEquals(name, QStringLiteral("extra2")))
        return QStringLiteral("18");
    int n = 0;
    if (extraSuffix(name, n)) {
        // Two digits at least; a number from a signed N is cut to two
        // characters, as the older forms read "Extra-100" ("-8").
        const QString number = PadLeft(2, QString::number(extraNumber(n)), false, QLatin1Char('0'));
        // "Extra-15" gives 5 and so "05".
        return n < 0 ? number.left(2) : number;
    }
    for (const NumberedName& entry : kLegacyFields) {
        if (TextEquals(name, QLatin1String(entry.name)))
            return QString::number(entry.number);
    }
    return QStringLiteral("-1");
}

QString FieldNameOfNumber(const QString& number)
{
    // The extra ranges and the table share no number, so the order of the two searches does not
    // matter. The table is compared as text: "4" finds Enamn, "04" finds nothing.
    if (IsIntegerText(number)) {
        const int n = extraOfNumber(number.toInt());
        if (n >= 0)
            return QStringLiteral("Extra") + QString::number(n);
    }
    for (const NumberedName& entry : kLegacyFields) {
        if (QString::number(entry.number) == number)
            return QLatin1String(entry.name);
    }
    return QStringLiteral("-1");
}

int EntryFieldNumber(const QString& name)
{
    // The table goes first so that extra2 gets 18 and not 22 from the suffix rule.
    for (const NumberedName& entry : kEntryFields) {
        if (TextEquals(name, QLatin1String(entry.name)))
            return entry.number;
    }
    int n = 0;
    if (extraSuffix(name, n))
        return extraNumber(n);
    return -1;
}

QString EntryFieldName(int number)
{
    for (const NumberedName& entry : kEntryFields) {
        if (entry.number == number)
            return QLatin1String(entry.name);
    }
    const int n = extraOfNumber(number);
    return n >= 0 ? QStringLiteral("extra") + QString::number(n) : QString();
}

QString CardFieldNameOf(const QString& name)
{
    struct CardName {
        const char* field;
        const char* card;
    };
    // The card names hold Swedish letters, so they are read as UTF-8 and not as Latin-1 like the
    // plain field names above.
    static const CardName before[] = {
        { "Arende", "Ärende" }, { "enamn", "Efternamn" }, { "fnamn", "Förnamn" }, { "Personnr", "PersonID" },
        { "Foretag", "Företag" }, { "Nr", "Nr" }, { "Regnr", "Regnr" }, { "Extra", "Extra" }, { "Extra2", "Extra2" },
    };
    static const CardName after[] = {
        { "Checkin", "InCheckad" }, { "Checkut", "UtCheckad" }, { "Giltfrom", "Bokad" },
        { "Gilttom", "Giltigt tom" }, { "Adr.C0", "C/0 Avdelning" }, { "Adr.UtAdr", "Postadress" },
        { "Adr.PostnrOrt", "Postnr & Ort" }, { "Adr.Land", "Land" }, { "Adr.Telefon", "Telefon" },
        { "Adr.Fax", "Fax" }, { "Adr.Mobil", "Mobil" }, { "Adr.EPost", "E-Post" },
    };
    for (const CardName& entry : before) {
        if (TextEquals(name, QString::fromUtf8(entry.field)))
            return QString::fromUtf8(entry.card);
    }
    // Extra and Extra2 were found above; the other numbered ones, such as "Extra7", are their own
    // card name and keep the caller's spelling.
    if (name.size() >= 5 && TextEquals(name.left(5), QStringLiteral("Extra")))
        return name;
    for (const CardName& entry : after) {
        if (TextEquals(name, QString::fromUtf8(entry.field)))
            return QString::fromUtf8(entry.card);
    }
    return QString();
}

QString CardFieldNameOfNumber(const QString& number)
{
    QString name = FieldNameOfNumber(number);
    if (name == QStringLiteral("-1"))
        name = number;
    return CardFieldNameOf(name);
}

QString FieldCaptionsByNumberOf(const QString& personFields, QString (*caption)(const QString&))
{
    QString list;
    const int count = TabFieldCount(personFields);
    for (int i = 0; i < count; ++i) {
        const QString field = TabField(i, personFields);
        const int n = EntryFieldNumber(field);
        // Unknown fields give -1, and a signed extra field can give 0 or less (Extra-20 gives 0);
        // neither has a place in the list.
        if (n > 0)
            list = SetTabField(n - 1, list, caption(field));
    }
    return list;
}

QString FieldCaptionsByNumber()
{
    return FieldCaptionsByNumberOf(PersonFieldsInOrder(false), &VisitFieldCaption);
}

QString NumberedFieldValue(int number, const QString& record)
{
    // The colon belongs to the key, so that 1 does not match an entry of 10. Only this first colon
    // is cut off: "14:2026-01-05 12:30" gives the whole date and time.
    const QString key = QString::number(number) + QLatin1Char(':');
    const int count = TabFieldCount(record);
    for (int i = 0; i < count; ++i) {
        const QString entry = TabField(i, record);
        if (entry.size() >= key.size() && TextEquals(entry.left(key.size()), key))
            return entry.mid(key.size());
    }
    return QString();
}
