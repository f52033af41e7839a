#pragma once
// Packages: a list of files, each compressed with zlib, described by a
// catalogue and enciphered as a whole with Blowfish-CBC, behind a short plain
// header. The layout code keeps a layout's XML and key files in one; customer
// files of the online update arrive as packages.
//
// File layout: header text (TAB-terminated fields, Windows-1252), the marker
// "SafeVry" CR LF, a 32-byte slot holding the enciphered MD5 text of the body,
// and the body: the cipher text of check text (8 bytes), catalogue lines (each
// ended by CR LF), the byte FF, the entries' zlib streams back to back, and
// eight zero bytes. The body is exactly as long as its plain text: a short
// last block is enciphered whole and cut.
//
// Readers check the digest, so a package that was cut short or changed is
// refused (-16); catalogue sizes that do not fit the data are refused (-12)
// rather than read past.
//
// One open package per process, used from one thread. Long operations
// dispatch waiting events; a package operation started from such an event
// while another runs is refused (-14, or false).
#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

// The constants every writer and reader of a deployment shares, supplied by
// the installation (protected settings). Nothing is built in: packages cannot
// be written or opened until they are set.
struct PackageSettings {
    static constexpr int kKeyLength = 56;
    static constexpr int kIvLength = 16;
    static constexpr int kCheckLength = 8;

    QString PackageKey; // the default password and the addend of every body key
    QString PackageIv;
    QString DigestKey; // the digest slot's key as it stands
    QString DigestIv;
    QString CheckText; // the plain text's first 8 bytes; tells a wrong password

    // Each text of its length in Windows-1252 characters.
    bool isValid() const;
};

void SetPackageSettings(const PackageSettings& settings);
PackageSettings CurrentPackageSettings();

// Error codes (PackageErrorText gives each one's text).
enum PackageError : int {
    kPackageFileMissing = -1,
    kPackageNotPackage = -2,
    kPackageNoSettings = -6,
    kPackageWrongPassword = -11,
    kPackageCorrupt = -12,
    kPackageNoEntry = -13,
    kPackageBusy = -14,
    kPackageDamaged = -16,
    kPackageTargetFailed = -17,
    kPackageStreamFailed = -18,
};

// fileList: lines of TAB lists, field 0 the file name (stored as the entry
// name), field 1 the caller's value, field 5 a folder put in front of the
// name. Lines naming no existing file are skipped; a file that cannot be read
// is left out. False on any failure (PackageLastError says why); the package
// file is then left as it was.
bool CreatePackage(const QString& fileList, const QString& packageFileName, const QString& password,
    const QString& prefix, const QString& keyId);
QString PackageLastError();

// The number of catalogue lines, or an error code. A file whose name ends in
// "exe" holds its package beyond byte 59000.
int OpenPackage(const QString& packageFileName, const QString& password);
// The entry's data written at the stream's position; the result is then the
// stream's size and the stream is put at its start. An error code on failure,
// before anything is written.
qint64 ExtractPackageEntry(int index, QIODevice* stream);
// As ExtractPackageEntry, the data appended at the stream's current position.
qint64 ExtractPackageEntryToStream(int index, QIODevice* stream);
// Writes the entry under the file-name part of its name into the folder and
// sets the file's times from the catalogue. An empty folder becomes a private
// temporary folder of this process (removed when the process ends), which
// the caller then sees in the variable.
qint64 ExtractPackageEntryToFolder(int index, QString& folder);
// One TAB field of a catalogue line; empty beyond the last field and outside
// the catalogue.
QString PackageEntryField(int field, int index);
QStringList PackageCatalogue();
void ClosePackage();
// The text of a code from -1 to -18; empty for any other.
QString PackageErrorText(int code);

// --- the format's two halves, on bytes in memory ----------------------------

// The file bytes of a package whose plain body is the check text, content
// (catalogue lines, FF, data area) and the zero tail. Empty when the settings
// are not valid or the prefix or key id would hide the marker.
QByteArray SealPackage(const QByteArray& content, const QString& password, const QString& prefix,
    const QString& keyId, const PackageSettings& settings);

// An opened package held in memory.
class PackageReader {
public:
    // The number of catalogue lines, or an error code. The marker is looked
    // for from searchFrom on.
    int open(const QByteArray& file, qsizetype searchFrom, const QString& password,
        const PackageSettings& settings);
    void close();
    bool isOpen() const { return open_; }
    const QStringList& catalogue() const { return catalogue_; }
    // The entry's bytes into *out; its size, or an error code (out untouched).
    qint64 extract(int index, QByteArray* out) const;

private:
    QByteArray plain_;
    qsizetype dataStart_ = 0;
    QStringList catalogue_;
    bool open_ = false;
};
