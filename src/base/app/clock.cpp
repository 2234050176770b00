#include "base/app/clock.h"

namespace {

qint64 WholeMinute(const QDateTime& moment)
{
    const qint64 secs = moment.toSecsSinceEpoch();
    // Floor division, so a moment before the epoch is cut downwards too.
    return secs >= 0 ? secs / 60 : -((-secs + 59) / 60);
}

} // namespace

qint64 MinuteBoundaries(const QDateTime& from, const QDateTime& to)
{
    return WholeMinute(to) - WholeMinute(from);
}
