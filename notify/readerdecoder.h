#pragma once
// Turns what one reader sends into read values, by the reader's interface.
// Each reader has a decoder of its own (buffer, state and end-of-read time),
// so two readers sending at the same moment never mix their characters, and
// a read whose end marker never comes is dropped once the read time is over
// instead of being put in front of the next read. Pure: time comes in as
// milliseconds, the caller's timer calls expire(). Any thread, one at a time.
#include "notify/readerinterface.h"

#include <QStringList>

class ReadDecoder {
public:
    // How long an unfinished read waits for its end marker.
    static constexpr int kUnfinishedReadMs = 2000;

    explicit ReadDecoder(const ReaderInterface& interface) : i_(interface) { }
    const ReaderInterface& interface() const { return i_; }

    // The reads this chunk completes (often none, seldom more than one).
    QStringList feed(const QString& chunk, qint64 nowMs);
    // At or after deadline(): the read a pause ends, or nothing when an
    // unfinished read is dropped.
    QStringList expire(qint64 nowMs);
    // When expire() has work; -1 for none.
    qint64 deadline() const { return deadline_; }
    QString pending() const { return buffer_; }
    // The interface's "Open" text went out: the device's first reply is dropped.
    void openTextSent() { awaitingReply_ = true; }

private:
    QStringList magnetic();
    QStringList endOfMarkedRead(bool em);
    QString cutTrack(const QString& startMarker, const QString& stopMarker, bool caseless) const;
    static QString emValue(const QString& read);

    ReaderInterface i_;
    QString buffer_;
    qint64 deadline_ = -1;
    bool timedRead_ = false;
    bool awaitingReply_ = false;
};
