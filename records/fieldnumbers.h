#pragma once
// Legacy field numbers: older forms and import files address a visit's
// fields by number. The visit dialog tags its entry controls with them, reads
// numbered pre-fill records by them, and finds the card field a control's
// value is shown in through them.
//
// The extra fields Extra3 to Extra19 keep their historic numbers 23 to 39.
// Extra fields from Extra20 on are numbered 100 above their own number
// (Extra20 is 120, Extra80 is 180): the historic rule (20 above, cut to two
// digits) gave Extra80 the number of Extra and Extra31 that of the first
// address field, so two controls shared one number.
#include <QString>

QString FieldNumberOfName(const QString& name);
QString FieldNameOfNumber(const QString& number);
// Person fields only: -1 / empty for anything else.
int EntryFieldNumber(const QString& name);
QString EntryFieldName(int number);
QString CardFieldNameOf(const QString& name);
QString CardFieldNameOfNumber(const QString& number);
// The captions of the person fields in use, entry n-1 for field number n
// (TAB list, missing entries empty).
QString FieldCaptionsByNumber();
// The same from a given TAB list of person fields and a caption lookup.
QString FieldCaptionsByNumberOf(const QString& personFields, QString (*caption)(const QString&));
// The value of a numbered-field record ("5:Anna\t4:Berg\t") for a number.
QString NumberedFieldValue(int number, const QString& record);
