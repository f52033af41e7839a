#pragma once
// The field property files of the visit and recipient dialogs
// ("properties.cfg", "Mottagare properties.cfg" in the data root).
//
// A file is Windows-1252 text, lines ending CR LF. Line 1 may be the header
// line ("Header", TAB, a key=value record of req, unq and frm); every other
// line is a field key, a TAB and the field's property text (a TAB list whose
// field 0 is the type code with optional ":" flags).
//
// Writing keeps what the form cannot see: a line whose key matches no field
// of the form (a field of the other entry-form kind, a hidden address field)
// stays where it was, and a field whose property did not change keeps its
// line byte for byte, so an unchanged close leaves the file untouched.
//
// Counter files hold the next number of a counter field in their first line.
// They are read and written only below the data root: a stored path that
// leads elsewhere reads as missing and is not written.
#include <QList>
#include <QString>
#include <QStringList>

namespace FieldProperty {

enum Type {
    Normal = 0,
    PersonNumber = 1,
    Combo = 2,
    Date = 3,
    Counter = 4,
    Choice = 5,
    DefaultText = 6,
    Random = 7,
    CheckBox = 8,
    Note = 9,
};

// The type code of a property text (the number before ":" of field 0); -1
// when there is none or it is no number.
int TypeOf(const QString& propertyText);
// The flags of field 0 (after its first ":") as a TAB key=value record.
QString FlagsOf(const QString& propertyText);
// Field 0 as stored, flags included.
QString TypeFieldOf(const QString& propertyText);
// TAB field 1..4 of the property text (an absent field is empty).
QString DataField(int index, const QString& propertyText);

// Whether two property texts say the same: the same type field and data
// fields, a value list (types 2 and 5) compared without its final ";".
bool SameProperty(const QString& a, const QString& b);

// Header record helpers. Membership is ";"-separated, ignoring case.
bool IsListed(const QString& key, const QString& list);
QString SetListed(const QString& key, const QString& list, bool listed);
// The header with key's membership in the list entry (req or unq) set; an
// empty list removes the entry.
QString SetHeaderListMember(const QString& header, const QString& entry, const QString& key, bool listed);
// Case mode from frm: 0 normal, 1 upper, 2 lower, 3 automatic (read as 0
// unless allowAutomatic).
int CaseMode(const QString& header, const QString& key, bool allowAutomatic);
QString SetCaseMode(const QString& header, const QString& key, int mode);

// The next counter number after a used one: the trailing digits counted up
// with their width kept ("0042" -> "0043", "A-9" -> "A-10"); a text without
// trailing digits is returned unchanged.
QString NextCounterValue(const QString& used);

} // namespace FieldProperty

// One field of a form as the writer sees it.
struct FormFieldLine {
    QString name; // the edit's name without "ed" (decoded); empty: the number decides
    int number = -1; // the edit's legacy number
    bool typed = false; // has a companion with a property text
    QString text; // the property text to write (without key)

    QString key() const { return name.isEmpty() ? QString::number(number) : name; }
};

class PropertyFile {
public:
    // Missing file: an empty file (no header, no lines), true. False with the
    // reason when the file exists but cannot be read.
    bool load(const QString& path, QString* error = nullptr);
    // The lines of a file's bytes as load reads them.
    void readBytes(const QByteArray& bytes);
    const QString& path() const { return path_; }
    bool existed() const { return existed_; }

    // The header record (empty when the file had no header line).
    const QString& header() const { return header_; }
    // The lines as loaded, header line included.
    const QStringList& lines() const { return lines_; }

    // Index into lines() of the first property line of the field, -1 for none.
    int findLine(const QString& key, int number) const;
    // The property text of the field; "-1" when no line matches.
    QString propertyText(const QString& key, int number) const;

    // The lines to write for the form's fields and header (see the header
    // comment of this file).
    QStringList compose(const QString& header, const QList<FormFieldLine>& fields) const;
    // Whether lines differ from what was loaded.
    bool differs(const QStringList& lines) const { return lines != lines_; }

    static QByteArray encode(const QStringList& lines);
    static bool save(const QString& path, const QStringList& lines, QString* error);

private:
    int firstPropertyLine() const { return hasHeaderLine_ ? 1 : 0; }
    bool lineMatches(int index, const QString& key, int number) const;

    QString path_;
    bool existed_ = false;
    bool hasHeaderLine_ = false;
    QString header_;
    QStringList lines_;
};

// Counter files (see the header comment). ReadCounterFile gives "0001" for a
// missing, empty, unreadable or refused file.
QString ReadCounterFile(const QString& storedPath);
bool WriteCounterFile(const QString& storedPath, const QString& value, QString* error = nullptr);
// The absolute path of a stored counter path when it lies below the data
// root; empty otherwise.
QString CounterFilePath(const QString& storedPath);

// A counter whose number a saved record used: once the row exists the
// stored next number moves past it (in the counter file, or in field 1 of
// the field's line of the property file). A stored number already beyond it
// (another workstation saved first) is kept.
struct CounterUse {
    QString propertyFile;
    QString fieldKey;
    int fieldNumber = -1;
    QString counterFile; // stored form; empty: the number lives in the property line
    QString usedValue;
};
bool AdvanceCounter(const CounterUse& use, QString* error = nullptr);
