#pragma once
// Layout packages: a layout text with its pictures in one file.
//
//   index      ASCII sizes, each followed by TAB: the text's bytes, then each picture's
//   FE         one byte
//   text       the layout lines, CR LF each, Windows-1252
//   pictures   the files' bytes, one after the other
//
// The n-th picture belongs to the n-th fixed-picture line that names one.
// Every size is checked against the bytes that are there before anything is
// taken; the index of a package has room for 512 bytes, the readers keep the
// first size and 255 characters after it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct PackageParts {
    bool isPackage = false; // the file held the FE separator
    QByteArray text;
    QList<QByteArray> pictures; // in index order; an empty entry stands for a missing picture
};

// False, with the reason, for an index that is empty or does not begin with a
// size. A text size that does not fit is repaired from the lines that are
// there; pictures that run past the end are left out with a warning each.
bool SplitLayoutPackage(const QByteArray& bytes, PackageParts* parts, QStringList* warnings, QString* error);
// False, with the reason, when the sizes do not fit into the index.
bool JoinLayoutPackage(const QByteArray& text, const QList<QByteArray>& pictures, QByteArray* bytes, QString* error);

// Bytes of the leading lines from `from` on that begin with "typ" (any case),
// each counted with its line break; a last line without LF is not counted.
qsizetype LayoutTextSize(const QByteArray& bytes, qsizetype from);

// The name a picture is kept under in a picture folder: the `dat` with every
// character a file name cannot hold, every backslash and every dot but that of
// a three-letter extension made "_". Never a path.
QString LogoStoreName(const QString& dat);

// The designer's temporary picture folder ("LayoutEdit_LogoDir_<n>" in the
// system's temporary folder): pictures of opened packages and pasted objects.
class LogoFolder {
public:
    LogoFolder() = default;
    ~LogoFolder();
    LogoFolder(const LogoFolder&) = delete;
    LogoFolder& operator=(const LogoFolder&) = delete;

    // Makes the folder when missing; with clear, deletes its files.
    bool ensure(bool clear, QString* error = nullptr);
    void clear();
    // Deletes the files and the folder.
    void remove();
    QString path() const { return path_; }
    bool isEmpty() const;

    // Keeps the bytes under the store name of dat; an existing picture is never
    // replaced. False when the name is empty or the file could not be written.
    bool store(const QString& dat, const QByteArray& bytes);
    // The stored picture of dat; empty when there is none.
    QByteArray load(const QString& dat) const;
    bool contains(const QString& dat) const;
    // The file of a picture inside the folder; empty for a name that would leave it.
    QString fileOf(const QString& dat) const;

    // The first free "LayoutEdit_LogoDir_<n>/" in the temporary folder.
    static QString newFolderName();

private:
    QString path_;
};
