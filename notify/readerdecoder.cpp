/*
 * Collects the characters of one reader in a buffer until a marker, a number of characters or a
 * pause ends the read. feed takes a chunk, picks the rule by the interface's family and returns
 * finished reads or sets a deadline; expire does the work due at that time. timedRead_ tells
 * expire what the deadline means: the pause that completes a read, or the end of the wait for one
 * that is then dropped. Both change the same buffer, so they must not run at once.
 */
#include "notify/readerdecoder.h"

// Gives the text between the first start marker and the next stop marker: with ";" and "?" the
// buffer "x;123?" yields "123". The search for the stop begins behind the start, so both may be
// the same character. A marker not found or an empty stop marker gives an empty string.
QString ReadDecoder::cutTrack(const QString& startMarker, const QString& stopMarker, bool caseless) const
{
    const Qt::CaseSensitivity cs = caseless ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const qsizetype a = buffer_.indexOf(startMarker, 0, cs);
    if (a < 0)
        return QString();
    const qsizetype from = a + startMarker.size();
    const qsizetype b = stopMarker.isEmpty() ? -1 : buffer_.indexOf(stopMarker, from, cs);
    return b < 0 ? QString() : buffer_.mid(from, b - from);
}

// Reads the text as a hexadecimal number and returns it in decimal: "1F" gives "31". Text that is
// not hexadecimal or does not fit in 64 bits gives an empty string.
QString ReadDecoder::emValue(const QString& read)
{
    bool ok = false;
    const qulonglong v = read.trimmed().toULongLong(&ok, 16);
    return ok ? QString::number(v) : QString();
}

QStringList ReadDecoder::magnetic()
{
    const bool revodaz = i_.family == ReaderFamily::RevodazMag;
    const bool switches = i_.family == ReaderFamily::GenericMag;
    const bool caseless = !revodaz;
    // The track switches matter for GenericMag alone; the other two families try all three tracks.
    // The start marker must be in the buffer in its exact case before cutTrack gets to look.
    auto track = [&](bool on, const QString& start, const QString& stop) {
        if ((switches && !on) || start.isEmpty() || !buffer_.contains(start))
            return QString();
        return cutTrack(start, stop, caseless);
    };
    const QString t1 = track(i_.track1, i_.startId1, i_.stopId1);
    const QString t2 = track(i_.track2, i_.startId, i_.stopId);
    const QString t3 = track(i_.track3, i_.startId3, i_.stopId3);
    // The three tracks are cut from the same buffer, so it is cleared only now, along with
    // whatever followed the end marker. A track that is absent leaves its place between the TABs
    // empty, so the others keep their positions.
    buffer_.clear();
    deadline_ = -1;
    return { t1 + QLatin1Char('\t') + t2 + QLatin1Char('\t') + t3 };
}

// The marker-ended reads of the Bar and EM families the buffer completes.
// What follows an end marker is the start of the next read: two codes that
// arrive in one chunk are two reads, not one read and a lost one.
QStringList ReadDecoder::endOfMarkedRead(bool em)
{
    QStringList out;
    for (;;) {
        const qsizetype at = i_.stop.isEmpty() ? -1 : buffer_.indexOf(i_.stop, 0, Qt::CaseInsensitive);
        QString read;
        bool byCount = false;
        if (at >= 0) {
            read = buffer_.left(at);
            buffer_.remove(0, at + i_.stop.size());
        } else if (i_.charCount > 0 && buffer_.size() >= i_.charCount) {
            // No end marker is in the buffer, so the first charCount characters make the read and
            // the rest is dropped. The empty buffer also ends the loop.
            read = buffer_.left(i_.charCount);
            buffer_.clear();
            byCount = true;
        } else {
            break;
        }
        // An EM read ended by its marker carries the decimal form after a TAB: "1F" becomes "1F",
        // TAB, "31". One ended by count goes out as received.
        if (em && !byCount)
            read += QLatin1Char('\t') + emValue(read);
        out << read;
    }
    // When characters are left over, feed starts a new wait for them.
    if (!out.isEmpty() && buffer_.isEmpty())
        deadline_ = -1;
    return out;
}

QStringList ReadDecoder::feed(const QString& input, qint64 nowMs)
{
    QString chunk = input;
    for (QChar c : i_.ignore)
        chunk.remove(c);
    switch (i_.family) {
    case ReaderFamily::GenericMag:
    case ReaderFamily::Generic:
    case ReaderFamily::RevodazMag:
        if (awaitingReply_) {
            awaitingReply_ = false;
            return {};
        }
        // A start marker discards an unfinished read but stays in the chunk, unlike for Bar and
        // EM: magnetic looks for the track markers in the full text.
        if (!i_.start.isEmpty() && chunk.contains(i_.start))
            buffer_.clear();
        buffer_ += chunk;
        if (!i_.stop.isEmpty() && buffer_.contains(i_.stop))
            return magnetic();
        deadline_ = buffer_.isEmpty() ? -1 : nowMs + kUnfinishedReadMs;
        timedRead_ = false;
        return {};
    case ReaderFamily::Bar:
    case ReaderFamily::Em: {
        if (!i_.start.isEmpty() && chunk.contains(i_.start)) {
            buffer_.clear();
            chunk.remove(i_.start);
        }
        if (i_.stop.isEmpty())
            return { chunk };
        // Each chunk moves the end on: with "Timer:300", chunks at 0 and 100 ms give a read due at
        // 400 ms.
        if (i_.stopTimerMs > 0 && i_.stop.startsWith(QLatin1String("Timer"), Qt::CaseInsensitive)) {
            buffer_ += chunk;
            deadline_ = nowMs + i_.stopTimerMs;
            timedRead_ = true;
            return {};
        }
        if (i_.family == ReaderFamily::Bar && i_.stopCount > 0 && i_.stop.startsWith(QLatin1String("Count"), Qt::CaseInsensitive)) {
            buffer_ += chunk;
            // With "Count:10", chunks of 6 and 8 characters give one read of 10; the other 4 are
            // dropped.
            if (buffer_.size() < i_.stopCount) {
                deadline_ = nowMs + kUnfinishedReadMs;
                timedRead_ = false;
                return {};
            }
            const QString read = buffer_.left(i_.stopCount);
            buffer_.clear();
            deadline_ = -1;
            return { read };
        }
        buffer_ += chunk;
        const QStringList done = endOfMarkedRead(i_.family == ReaderFamily::Em);
        if (!buffer_.isEmpty()) {
            deadline_ = nowMs + kUnfinishedReadMs;
            timedRead_ = false;
        }
        return done;
    }
    case ReaderFamily::Plain:
        if (i_.stopTimerMs > 0 && i_.stop.startsWith(QLatin1String("Timer"), Qt::CaseInsensitive)) {
            buffer_ += chunk;
            deadline_ = nowMs + i_.stopTimerMs;
            timedRead_ = true;
            return {};
        }
        return { chunk };
    }
    return {};
}

QStringList ReadDecoder::expire(qint64 nowMs)
{
    if (deadline_ < 0 || nowMs < deadline_)
        return {};
    deadline_ = -1;
    QString read = buffer_;
    buffer_.clear();
    if (!timedRead_)
        return {}; // its end marker never came
    // Cuts a timed read to what lies between startId and stopId: with "A" and "Z", "xA12Zy" gives
    // "12". When startId is set but not in the read, the read stays whole and stopId is not looked
    // for.
    if (!i_.startId.isEmpty()) {
        const qsizetype a = read.indexOf(i_.startId);
        if (a >= 0) {
            read = read.mid(a + i_.startId.size());
            const qsizetype b = i_.stopId.isEmpty() ? -1 : read.indexOf(i_.stopId);
            if (b >= 0)
                read = read.left(b);
        }
    } else if (!i_.stopId.isEmpty()) {
        const qsizetype b = read.indexOf(i_.stopId);
        if (b >= 0)
            read = read.left(b);
    }
    return { read };
}
