#pragma once
// The checks that field properties put on entry fields: Swedish person
// numbers and Finnish personal identity codes (run when the user leaves such
// a field), their silent markers for stored values, and the date and time
// check of date fields. Questions go through the prompter; an information
// box with OK puts the focus back into the field, Cancel leaves it.
//
// Finnish codes take every century sign in use: "+" (1800s), "-" and U to Y
// (1900s), A to F (2000s).
#include <QString>

// Marker images of the type icon list: odd and even individual number, neutral.
inline constexpr int kMarkerOdd = 9;
inline constexpr int kMarkerEven = 10;
inline constexpr int kMarkerNeutral = 0;

struct FieldCheck {
    bool valid = true;
    QString text; // the field's text after the check (corrected when valid)
    bool refocus = false; // the user asked to go back into the field
    int marker = kMarkerNeutral;
};

// Property fields 1 to 3 of a person-number field.
struct PersonNumberRule {
    bool withoutSeparator = false;
    bool twelveDigits = false;
    bool finnish = false;
};

FieldCheck CheckPersonNumber(const QString& text, const PersonNumberRule& rule);
FieldCheck CheckFinnishId(const QString& text);
int SwedishPersonNumberMarker(const QString& text);
int FinnishIdMarker(const QString& text);
// The check character of a Finnish code's nine digits; a null QChar when
// the text is not nine digits.
QChar FinnishCheckCharacter(const QString& nineDigits);
// The Luhn test over ten digits.
bool LuhnValid(const QString& tenDigits);

// The date and time check of date edits: the date part must read as a
// date, a time part is completed ("9" -> "09:00", "1230" -> "12:30").
// Cancel in its box leaves the refused text in the field: whoever saves
// the field asks DateTimeTextFault first, so such a text is never stored.
FieldCheck CheckDateTimeText(const QString& text);
// What that check refuses in the text, without a box: empty when accepted,
// else the box's text ("Felaktigt datum", "Felaktig tid").
QString DateTimeTextFault(const QString& text);
// The box shown when a dialog is confirmed with a refused date in the
// field of that caption.
QString RefusedDateMessage(const QString& fault, const QString& caption);
