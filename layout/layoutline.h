#pragma once
// One layout line: TAB-separated entries, each a key written directly before
// its value ("lft12,50", "prn0", "ImFx=GrayScale"). This is the only place
// that splits layout lines; every reader (designer, print engine, card
// preview, entry form) reaches the entries through it.
//
// Reading follows the stored format's rule: the first entry that starts with
// the key wins, an absent key reads as an empty value. The line keeps its
// entries exactly as read, in their order, so a line that nobody changed is
// written back byte for byte and keys this program does not know survive.
#include <QString>
#include <QStringList>

class LayoutLine {
public:
    LayoutLine() = default;
    // Splits a line of a layout text (without its line break).
    static LayoutLine parse(const QString& text);

    // The line as it would be written.
    QString text() const;
    bool isEmpty() const { return entries_.isEmpty(); }

    // Value of the first entry beginning with key, matched exactly; empty when absent.
    QString value(const QString& key) const;
    // The same with the key matched ignoring case (the few keys the format reads so).
    QString valueNoCase(const QString& key) const;
    bool has(const QString& key) const;
    // The `typ` value lower-cased: the kind of the line.
    QString typ() const;

    // Replaces the first entry of key in place, or adds it (before a final
    // `dat`, which the format keeps last).
    void set(const QString& key, const QString& value);
    // set() when the value is not empty, remove() otherwise.
    void setOrRemove(const QString& key, const QString& value);
    // Adds the entry at the end, even after `dat` (the writer's own order).
    void append(const QString& key, const QString& value);
    void remove(const QString& key);

    const QStringList& entries() const { return entries_; }
    bool endsWithTab() const { return trailingTab_; }
    void setEndsWithTab(bool on) { trailingTab_ = on; }

    bool operator==(const LayoutLine& other) const = default;

private:
    qsizetype indexOf(const QString& key, Qt::CaseSensitivity cs) const;

    QStringList entries_;
    bool trailingTab_ = false;
};
