/*
 * Relates three views of a column's type: the numeric field-type code, its English and Swedish
 * names, and the type as SQL text or a Qt meta type gives it. The name functions share one lookup
 * into a constant table positioned by code, so the table's order and the enum's numbers must stay
 * in step. The predicates group codes as text, binary, numeric or date, and the last two functions
 * pick a code from declared text or a value's type. Nothing is kept between calls except a
 * compiled pattern.
 */
#include "fieldtype.h"

#include <QRegularExpression>

namespace {

// UTF-8 literals for one code. The simple pair folds related codes together: 2, 3, 4 and 25 all
// read "Integer" and "Heltal". It is empty for codes without a simple name, such as 22.
struct TypeNames {
    const char* eng;
    const char* swe;
    const char* simpleEng;
    const char* simpleSwe;
};

// Indexed by code 0..32; codes 30 and 31 have no names.
const TypeNames kNames[] = {
    { "Unknown", "Okänt", "", "" },                       // 0
    { "String", "Enkel text", "String", "Text" },         // 1
    { "Smallint", "Kort heltal", "Integer", "Heltal" },   // 2
    { "Integer", "Heltal", "Integer", "Heltal" },         // 3
    { "Word", "Positivt heltal", "Integer", "Heltal" },   // 4
    { "Boolean", "Logiskt", "Bit", "Logiskt" },           // 5
    { "Float", "Decimaltal", "Float", "Decimaltal" },     // 6
    { "Currency", "Valuta", "Float", "Decimaltal" },      // 7
    { "BCD", "BCD", "Float", "Decimaltal" },              // 8
    { "Date", "Datum", "DateTime", "Datum/Tid" },         // 9
    { "Time", "Tid", "DateTime", "Datum/Tid" },           // 10
    { "DateTime", "Datum/Tid", "DateTime", "Datum/Tid" }, // 11
    { "Bytes", "Binärt", "Bytes", "Binärt" },             // 12
    { "VarBytes", "Binärt variabel", "Bytes", "Binärt" }, // 13
    { "AutoInc", "Räknare", "AutoInc", "Räknare" },       // 14
    { "Blob", "Objekt", "Blob", "Objekt" },               // 15
    { "Memo", "PM", "Text", "PM" },                       // 16
    { "Graphic", "Grafik", "Blob", "Objekt" },            // 17
    { "FmtMemo", "Formaterat PM", "Text", "PM" },         // 18
    { "ParadoxOle", "ParadoxOle", "ParadoxOle", "ParadoxOle" }, // 19
    { "DBaseOle", "DBaseOle", "DbaseOle", "DbaseOle" },   // 20
    { "TypedBinary", "Binärt typbestämd", "Blob", "Objekt" }, // 21
    { "Cursor", "Markör", "", "" },                       // 22
    { "FixedChar", "Tecken", "String", "Text" },          // 23
    { "WideString", "Text", "String", "Text" },           // 24
    { "LargeInt", "Stort heltal", "Integer", "Heltal" },  // 25
    { "ADT", "ADT", "", "" },                             // 26
    { "Array", "Samling", "String", "Samling" },          // 27
    { "Reference", "Referens", "", "" },                  // 28
    { "DataSet", "Datauppsättning", "", "" },             // 29
    { "Unknown", "Okänt", "", "" },                       // 30
    { "Unknown", "Okänt", "", "" },                       // 31
    { "Variant", "Variant", "Variant", "Variant" },       // 32
};

const TypeNames& namesOf(int code)
{
    // The upper bound is the table's last index: a row added at the end stays unreachable until it
    // is raised, and raising it without a row would read past the table. Codes outside, such as -1
    // or 33, share entry 0.
    if (code < 0 || code > 32)
        return kNames[0];
    return kNames[code];
}

} // namespace

QString FieldTypeNameEng(int code) { return QString::fromUtf8(namesOf(code).eng); }
QString FieldTypeNameSwe(int code) { return QString::fromUtf8(namesOf(code).swe); }
QString SimpleFieldTypeNameEng(int code) { return QString::fromUtf8(namesOf(code).simpleEng); }
QString SimpleFieldTypeNameSwe(int code) { return QString::fromUtf8(namesOf(code).simpleSwe); }

// Takes the raw code, so a number outside the enum is simply false. The codes are String, Memo,
// FmtMemo, FixedChar and WideString.
bool IsTextFieldType(int code) { return code == 1 || code == 16 || code == 18 || code == 23 || code == 24; }

bool IsBinaryFieldType(FieldType type)
{
    return type == FieldType::Blob || type == FieldType::Graphic || type == FieldType::TypedBinary
        || type == FieldType::Bytes || type == FieldType::VarBytes;
}

// AutoInc counts as a number here, Boolean does not.
bool IsNumericFieldType(FieldType type)
{
    switch (type) {
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
        return true;
    default:
        break;
    }
    return false;
}

bool IsDateFieldType(FieldType type)
{
    return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
}

FieldType FieldTypeOfDeclared(const QString& declaredType, int* size)
{
    // Cleared before any return, so the caller gets 0 for every type that reports no text length.
    if (size)
        *size = 0;
    const QString t = declaredType.trimmed().toLower();
    // Captures the type word and its first argument; a second number is accepted but dropped, so
    // "decimal(10, 2)" gives "decimal" and "10". The argument may be a word, which lets "max"
    // through. The end is not anchored, so "varchar(40) not null" matches too.
    static const QRegularExpression sized(QStringLiteral("^(\\w+)\\s*\\(\\s*(\\w+)\\s*(?:,\\s*\\d+\\s*)?\\)"));
    QString base = t;
    QString arg;
    if (const QRegularExpressionMatch m = sized.match(t); m.hasMatch()) {
        base = m.captured(1);
        arg = m.captured(2);
    } else {
        // Without a parenthesised size right after the first word, that word alone decides: "int
        // unsigned" is looked up as "int".
        base = t.section(QLatin1Char(' '), 0, 0);
    }
    if (base.isEmpty())
        return FieldType::Unknown;

    // Must come before the Smallint test, which takes tinyint of any other width: "tinyint(1)" is
    // Boolean, "tinyint(4)" is Smallint.
    if (base == QLatin1String("tinyint") && arg == QLatin1String("1"))
        return FieldType::Boolean;
    if (base == QLatin1String("bit") || base == QLatin1String("bool") || base == QLatin1String("boolean")
        || base == QLatin1String("yesno") || base == QLatin1String("logical"))
        return FieldType::Boolean;
    if (base == QLatin1String("counter") || base == QLatin1String("autoincrement") || base == QLatin1String("serial"))
        return FieldType::AutoInc;
    if (base == QLatin1String("smallint") || base == QLatin1String("tinyint"))
        return FieldType::Smallint;
    if (base == QLatin1String("bigint"))
        return FieldType::LargeInt;
    if (base == QLatin1String("int") || base == QLatin1String("integer") || base == QLatin1String("mediumint")
        || base == QLatin1String("long"))
        return FieldType::Integer;
    if (base == QLatin1String("float") || base == QLatin1String("double") || base == QLatin1String("real"))
        return FieldType::Float;
    if (base == QLatin1String("money") || base == QLatin1String("smallmoney") || base == QLatin1String("currency"))
        return FieldType::Currency;
    if (base == QLatin1String("decimal") || base == QLatin1String("numeric"))
        return FieldType::BCD;
    if (base == QLatin1String("date"))
        return FieldType::Date;
    if (base == QLatin1String("time"))
        return FieldType::Time;
    if (base == QLatin1String("datetime") || base == QLatin1String("smalldatetime") || base == QLatin1String("timestamp")
        || base == QLatin1String("datetime2"))
        return FieldType::DateTime;
    if (base == QLatin1String("text") || base == QLatin1String("ntext") || base == QLatin1String("memo")
        || base == QLatin1String("longtext") || base == QLatin1String("mediumtext") || base == QLatin1String("tinytext")
        || base == QLatin1String("clob"))
        return FieldType::Memo;
    // Fixed and variable binary columns also become Blob, not Bytes or VarBytes, and their length
    // is not reported.
    if (base == QLatin1String("blob") || base == QLatin1String("longblob") || base == QLatin1String("mediumblob")
        || base == QLatin1String("tinyblob") || base == QLatin1String("image") || base == QLatin1String("varbinary")
        || base == QLatin1String("binary") || base == QLatin1String("bytea"))
        return FieldType::Blob;
    if (base == QLatin1String("nvarchar") || base == QLatin1String("varchar") || base == QLatin1String("nchar")
        || base == QLatin1String("char") || base == QLatin1String("character") || base == QLatin1String("string")) {
        // An unbounded text column is treated as a memo, and size stays 0.
        if (arg == QLatin1String("max"))
            return FieldType::Memo;
        // "nvarchar(40)" gives 40; a bare "varchar" has an empty argument, which converts to 0.
        if (size)
            *size = arg.toInt();
        return FieldType::WideString;
    }
    return FieldType::Unknown;
}

// Unsigned types share the code of their signed counterpart. A type outside the list, including an
// invalid one, gives Variant, not the Unknown that unrecognised declared text gets.
FieldType FieldTypeOfMetaType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        return FieldType::Smallint;
    case QMetaType::Int:
    case QMetaType::UInt:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::QString:
        return FieldType::WideString;
    default:
        break;
    }
    return FieldType::Variant;
}
