/*
 * Splits a layout line at its TABs into entries and joins them again, remembering apart from the
 * entries whether the text ended with a TAB. Lookups go through indexOf(), which scans from the
 * front, and edits change single entries, so the others keep their text and order.
 */
#include "layout/layoutline.h"

LayoutLine LayoutLine::parse(const QString& text)
{
    LayoutLine line;
    if (text.isEmpty())
        return line;
    line.entries_ = text.split(QLatin1Char('\t'));
    // "prn0" followed by a TAB splits into "prn0" and an empty entry; the empty one becomes the
    // flag, and text() adds the TAB back.
    if (line.entries_.size() > 1 && line.entries_.last().isEmpty()) {
        line.entries_.removeLast();
        line.trailingTab_ = true;
    }
    return line;
}

QString LayoutLine::text() const
{
    QString out = entries_.join(QLatin1Char('\t'));
    if (trailingTab_)
        out += QLatin1Char('\t');
    return out;
}

qsizetype LayoutLine::indexOf(const QString& key, Qt::CaseSensitivity cs) const
{
    // Every string starts with the empty string, so an empty key would match the first entry.
    if (key.isEmpty())
        return -1;
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        // This is a prefix match: a key "fs" would also find "fst1", so callers must pass the
        // whole key.
        if (entries_[i].startsWith(key, cs))
            return i;
    }
    return -1;
}

QString LayoutLine::value(const QString& key) const
{
    const qsizetype i = indexOf(key, Qt::CaseSensitive);
    return i < 0 ? QString() : entries_[i].mid(key.size());
}

QString LayoutLine::valueNoCase(const QString& key) const
{
    const qsizetype i = indexOf(key, Qt::CaseInsensitive);
    return i < 0 ? QString() : entries_[i].mid(key.size());
}

bool LayoutLine::has(const QString& key) const
{
    return indexOf(key, Qt::CaseSensitive) >= 0;
}

QString LayoutLine::typ() const
{
    return value(QStringLiteral("typ")).toLower();
}

void LayoutLine::set(const QString& key, const QString& value)
{
    const qsizetype i = indexOf(key, Qt::CaseSensitive);
    if (i >= 0) {
        entries_[i] = key + value;
        return;
    }
    const QString dat = QStringLiteral("dat");
    // Setting `prn` to 0 in "typftx", "datHi" gives "typftx", "prn0", "datHi". The last entry
    // stays last, so the TAB flag stays valid.
    if (!entries_.isEmpty() && key != dat && entries_.last().startsWith(dat)) {
        entries_.insert(entries_.size() - 1, key + value);
        return;
    }
    append(key, value);
}

void LayoutLine::setOrRemove(const QString& key, const QString& value)
{
    if (value.isEmpty())
        remove(key);
    else
        set(key, value);
}

void LayoutLine::append(const QString& key, const QString& value)
{
    // Every entry but a final `dat` ends with a TAB when written.
    entries_.append(key + value);
    trailingTab_ = key != QLatin1String("dat");
}

void LayoutLine::remove(const QString& key)
{
    const qsizetype i = indexOf(key, Qt::CaseSensitive);
    if (i < 0)
        return;
    entries_.removeAt(i);
    // What is now last ends with a TAB unless it is the text.
    if (i == entries_.size() && !entries_.isEmpty())
        trailingTab_ = !entries_.last().startsWith(QLatin1String("dat"));
}
