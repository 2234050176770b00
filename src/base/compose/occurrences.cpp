#include "base/compose/occurrences.h"

int SundayFirstWeekDay(const QDate& date)
{
    return date.dayOfWeek() % 7 + 1; // Sunday 7 -> 1, Monday 1 -> 2, ..., Saturday 6 -> 7
}

WeekDays& WeekDays::tick(int sundayFirstDay)
{
    if (sundayFirstDay >= 1 && sundayFirstDay <= 7)
        m_days.set(static_cast<size_t>(sundayFirstDay));
    return *this;
}

bool WeekDays::isTicked(int sundayFirstDay) const
{
    return sundayFirstDay >= 1 && sundayFirstDay <= 7 && m_days.test(static_cast<size_t>(sundayFirstDay));
}

QList<QDate> ReminderOccurrences(const ReminderSchedule& schedule)
{
    QList<QDate> dates;
    if (!schedule.start.isValid())
        return dates;
    if (schedule.mode == ReminderMode::AtDate) {
        dates.append(schedule.start);
        return dates;
    }
    if (!schedule.end.isValid())
        return dates;
    if (schedule.mode == ReminderMode::EveryMonth) {
        // addMonths() takes the month's last day when the day is missing,
        // and the next step counts from the date it gave.
        for (QDate d = schedule.start; d.isValid() && d <= schedule.end; d = d.addMonths(1))
            dates.append(d);
        return dates;
    }
    for (QDate d = schedule.start; d.isValid() && d <= schedule.end; d = d.addDays(1)) {
        if (schedule.weekDays.matches(d))
            dates.append(d);
    }
    return dates;
}
