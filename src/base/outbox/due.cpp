#include "base/outbox/due.h"

#include "base/app/clock.h"
#include "base/data/db_values.h"
#include "base/settings/number_text.h"
#include "base/settings/setting_keys.h"

#include <optional>

namespace {

constexpr int SendScheduled = 2;

// The column's number, or nothing when it holds no value.
std::optional<int> SendTypeOf(const QVariant& value)
{
    // Blank text is caught here, so that it counts as no value instead of going through number
    // conversion.
    if (!value.isValid() || value.isNull() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    return DbNumber(value);
}

} // namespace

bool IsOutboxRowDue(const QVariant& sendType, const QString& startDate, const QString& startTime, const QDateTime& now)
{
    const std::optional<int> type = SendTypeOf(sendType);
    // An optional without a value is unequal to a number, so a NULL type leaves here too.
    if (type != SendScheduled)
        return true; // 1 (the next session), any other number, or none
    const QDate date = ParseDbDate(startDate.trimmed());
    const QTime time = ParseDbTime(startTime.trimmed());
    if (!date.isValid() || !time.isValid())
        return false;
    const QTime nowTime = now.time();
    // Milliseconds are dropped on both sides: a start at 10:00:00.500 counts as reached at
    // 10:00:00.200.
    const QTime nowToTheSecond(nowTime.hour(), nowTime.minute(), nowTime.second());
    const QTime timeToTheSecond(time.hour(), time.minute(), time.second());
    return date <= now.date() && timeToTheSecond <= nowToTheSecond;
}

void AutoSendState::switchOn(const QDateTime& now)
{
    m_on = true;
    m_lastStart = now;
}

void AutoSendState::switchOff()
{
    m_on = false;
}

bool AutoSendState::startsAtTick(const QDateTime& now, bool sessionRunning)
{
    if (!m_on || sessionRunning || !m_lastStart.isValid())
        return false;
    // With sign: counted from the last start forwards.
    if (MinuteBoundaries(m_lastStart, now) < m_interval)
        return false;
    m_lastStart = now;
    return true;
}

qint16 StoredAutoSendInterval()
{
    return WholeNumber16(ReadSetting(SettingKeys::AutomaticTimer));
}
