#include "desk/desktimers.h"

#include "foundation/paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTimeZone>

IdleStep IdleCountdownStep(int tag, int seconds, bool mainWindowActive)
{
    IdleStep step;
    step.tag = tag;
    if (seconds <= 0)
        return step;
    if (!mainWindowActive) {
        step.remaining = seconds - tag;
        return step;
    }
    step.tag = tag + 1;
    step.remaining = seconds - step.tag;
    step.labelVisible = true;
    if (step.tag >= seconds) {
        step.tag = 0;
        step.labelVisible = false;
        step.due = true;
    }
    return step;
}

qint64 HourTimerInterval(const QDateTime& now, qint64 spreadMs, qint64 previousMs)
{
    constexpr qint64 kHourMs = 60 * 60 * 1000;
    constexpr qint64 kPastTheHourMs = 10;
    if (!now.isValid())
        return previousMs;
    const QDateTime local = now.toLocalTime();
    const qint64 nowMs = local.toMSecsSinceEpoch();
    // The next instant whose local time is a full hour: the next hour of the
    // wall clock under the present offset, and again under the offset found
    // there when a change of offset lies between (the wall clock jumps).
    qint64 best = -1;
    for (qint64 offsetMs : { qint64(local.offsetFromUtc()) * 1000, qint64(-1) }) {
        if (offsetMs == -1) {
            if (best < 0)
                break;
            offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(best).offsetFromUtc()) * 1000;
        }
        const qint64 wall = nowMs + offsetMs;
        const qint64 nextWall = (wall / kHourMs + 1) * kHourMs;
        const qint64 candidate = nextWall - offsetMs;
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(candidate);
        const QTime t = at.time();
        if (candidate > nowMs && t.minute() == 0 && t.second() == 0 && t.msec() == 0
            && (best < 0 || candidate < best))
            best = candidate;
    }
    if (best < 0)
        return previousMs;
    return best - nowMs + kPastTheHourMs + qBound<qint64>(0, spreadMs, kHourSpreadMs - 1);
}

qint64 HourTimerSpread(const QString& computerName)
{
    const QByteArray digest
        = QCryptographicHash::hash(computerName.toUpper().toUtf8(), QCryptographicHash::Md5);
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | quint8(digest.at(i));
    return qint64(value % quint32(kHourSpreadMs));
}

bool MoveExternalFileToDone(const QString& folder, const QString& fileName)
{
    if (fileName.isEmpty())
        return true;
    // A name of the folder's own listing: never a path that leaves it.
    if (fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) || fileName == QLatin1String("..")
        || fileName == QLatin1String("."))
        return false;
    if (folder.trimmed().isEmpty())
        return false;
    const QDir external(ResolvePath(folder));
    const QString source = external.filePath(fileName);
    if (!QFile::exists(source))
        return false;
    if (!external.mkpath(QStringLiteral("done")))
        return false;
    const QString target = external.filePath(QStringLiteral("done/") + fileName);
    // A file of the same name handled before gives way; the new one is moved
    // only after that, so a failed delete leaves both where they were.
    if (QFile::exists(target) && !QFile::remove(target))
        return false;
    return QFile::rename(source, target);
}
