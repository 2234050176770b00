#include "base/inbox/poll_timer.h"

#include "base/app/clock.h"

#include <cstdlib>
#include <limits>

qint64 CheckEveryMinutes(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    qint64 value = 0;
    // Below the cap, value * 10 + 9 still fits in qint64; once it is reached, further digits are
    // read but no longer added.
    constexpr qint64 cap = std::numeric_limits<qint64>::max() / 10 - 10;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        if (value < cap)
            value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool PollDueAtTick(const std::optional<QDateTime>& lastCheck, const QDateTime& now, const QString& checkEvery,
                   bool busy)
{
    if (!lastCheck)
        return false;
    // Without sign: the poll's interval counts either way.
    if (std::llabs(MinuteBoundaries(*lastCheck, now)) < CheckEveryMinutes(checkEvery))
        return false;
    return !busy;
}

QString CheckEveryOnLeave(const QString& text)
{
    // "5 min" counts as 5 and stays as typed, while "abc", "0" and "-3" become "1".
    return CheckEveryMinutes(text) < 1 ? QStringLiteral("1") : text;
}
