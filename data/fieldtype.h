#pragma once
// Field-type codes: the numbers the stored field lists, import definitions and
// field information records carry (FieldTypeInt), with their names.
#include <QMetaType>
#include <QString>

enum class FieldType : int {
    Unknown = 0,
    String = 1,
    Smallint = 2,
    Integer = 3,
    Word = 4,
    Boolean = 5,
    Float = 6,
    Currency = 7,
    BCD = 8,
    Date = 9,
    Time = 10,
    DateTime = 11,
    Bytes = 12,
    VarBytes = 13,
    AutoInc = 14,
    Blob = 15,
    Memo = 16,
    Graphic = 17,
    FmtMemo = 18,
    ParadoxOle = 19,
    DBaseOle = 20,
    TypedBinary = 21,
    Cursor = 22,
    FixedChar = 23,
    WideString = 24,
    LargeInt = 25,
    ADT = 26,
    Array = 27,
    Reference = 28,
    DataSet = 29,
    Variant = 32,
};

QString FieldTypeNameEng(int code);
QString FieldTypeNameSwe(int code);
QString SimpleFieldTypeNameEng(int code);
QString SimpleFieldTypeNameSwe(int code);
bool IsTextFieldType(int code);

inline int FieldTypeCode(FieldType type) { return int(type); }
bool IsBinaryFieldType(FieldType type); // blob, graphic, typed binary, bytes
bool IsNumericFieldType(FieldType type);
bool IsDateFieldType(FieldType type);

// The type a declared column type names ("nvarchar(40)", "int", "ntext",
// "datetime", "tinyint(1)" ...); size gets the characters of a sized text
// type, else 0. Unknown kinds give Unknown.
FieldType FieldTypeOfDeclared(const QString& declaredType, int* size = nullptr);
// The type of a value Qt reports without a declared type (an expression column).
FieldType FieldTypeOfMetaType(QMetaType type);
