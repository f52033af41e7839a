#pragma once
// Reading the members of a zip archive, as the workbook reader needs them
// (an ".xlsx" file is a zip of XML parts).
//
// Only what such files use is read: the central directory at the end of the
// file, members stored or deflated. An archive of the 64-bit form, an
// encrypted member, a size that does not fit the file or a member that
// inflates beyond the limit is refused with a reason; nothing is guessed.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class ZipArchive {
public:
    // The largest member read (a guard against archives that inflate without end).
    static constexpr qint64 kMemberLimit = 512LL * 1024 * 1024;

    // Reads the archive's directory from its bytes; false with error when they
    // are not a zip archive this reader can read.
    bool open(const QByteArray& bytes, QString* error = nullptr);
    bool contains(const QString& name) const { return entries_.contains(name); }
    QStringList names() const { return entries_.keys(); }
    // The member's uncompressed bytes; false with error when it is missing
    // or damaged.
    bool read(const QString& name, QByteArray& out, QString* error = nullptr) const;

private:
    struct Entry {
        quint16 method = 0;
        quint16 flags = 0;
        quint32 crc = 0;
        quint32 packedSize = 0;
        quint32 size = 0;
        quint32 localOffset = 0;
    };
    QByteArray bytes_;
    QHash<QString, Entry> entries_;
};
