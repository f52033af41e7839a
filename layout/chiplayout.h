#pragma once
// Chip (Mifare) layouts: an XML document whose sectors and objects hold
// placeholders in braces, for keys ("{Key_A}", "{Key-1}", "{Key B}") and for
// data fields ("{fnamn:20}"), with the values of those placeholders.
//
// The document is kept as the text it was read as: only the root's
// attributes (the password digest) are ever rewritten, so a chip layout read
// and saved unchanged gives the same bytes. Values, keys among them, are
// written only inside the encrypted ".vmx" package, assembled in memory:
// never in the clear to a file or a log. A plain XML save writes no values;
// an old plain ".key" file beside a layout is still read.
#include <QByteArray>
#include <QString>
#include <QStringList>

class ChipLayout {
public:
    // A new, empty chip layout.
    ChipLayout();
    // The document of a text (a new one for an empty text); false when it is no XML with a root.
    static bool fromXml(const QByteArray& xml, ChipLayout* layout, QString* error = nullptr);
    // An XML file (values from a ".key" file beside it) or a ".vmx" package.
    static bool open(const QString& fileName, ChipLayout* layout, QString* error = nullptr);
    // ".vmx": the encrypted package with the values; any other name: the XML alone.
    bool save(const QString& fileName, QString* error = nullptr) const;

    const QByteArray& xml() const { return xml_; }

    // The MD5 digest of the password in the root's "Password"; empty without one.
    QString passwordHash() const;
    // Stores the digest of a password, or removes it for an empty one.
    bool setPassword(const QString& password, QString* error = nullptr);
    bool checkPassword(const QString& password) const;

    // The root's attributes as a key=value record, and back (empty values dropped).
    QString rootAttributes() const;
    bool setRootAttributes(const QString& record, QString* error = nullptr);

    // Key names and data-field names used by the sectors, each once (ignoring case).
    bool placeholders(QStringList* keys, QStringList* fields) const;

    // The placeholder values as a key=value record (TAB-separated).
    const QString& values() const { return values_; }
    void setValues(const QString& values) { values_ = values; }

private:
    QByteArray xml_;
    QString values_;
};

// The built-in package password of chip layout packages, kept in the
// settings (section "Mifare", "PackagePassword", stored encrypted); an
// installation sets it once. Tests and the desk may set it directly.
QString ChipLayoutPackagePassword();
void SetChipLayoutPackagePassword(const QString& password);
