#pragma once

#include <QDate>
#include <QList>

#include <bitset>

// The dates on which a recurring reminder is queued. Pure functions of the
// schedule; they read no clock and no window.

// The three schedules of the reminder composer, in the order of its radio
// buttons.
enum class ReminderMode {
    AtDate = 0,       // "Send At Date": the start date alone
    EveryMonth = 1,   // "Each Day Every Month": the start date, then a month after each
    WeekSchedule = 2, // "Week Schedule": every ticked week day from start to end
};

// The week day as the reminder composer's boxes number it: Sunday 1 to
// Saturday 7 (QDate::dayOfWeek() counts Monday 1 to Sunday 7).
int SundayFirstWeekDay(const QDate& date);

// The ticked week-day boxes, numbered Sunday 1 to Saturday 7.
class WeekDays {
public:
    WeekDays() = default;
    // Ticks the box of that number (1 to 7); other numbers are ignored.
    WeekDays& tick(int sundayFirstDay);
    bool isTicked(int sundayFirstDay) const;
    bool none() const { return m_days.none(); }
    bool matches(const QDate& date) const { return isTicked(SundayFirstWeekDay(date)); }
    bool operator==(const WeekDays&) const = default;

private:
    std::bitset<8> m_days; // bit 0 unused
};

struct ReminderSchedule {
    ReminderMode mode = ReminderMode::AtDate;
    QDate start;
    QDate end;         // not read by AtDate
    WeekDays weekDays; // read by WeekSchedule only
};

// The occurrences in ascending order, both ends inclusive:
// - AtDate: the start date, whatever the end date;
// - EveryMonth: the start date, then one calendar month after each
//   occurrence while not past the end; a day the next month lacks becomes
//   that month's last day, and later occurrences count from that smaller
//   day (31 Jan, 28 Feb, 28 Mar, ...);
// - WeekSchedule: every day from start to end whose box is ticked.
// A start after the end gives no date for the two ranges; so does an
// invalid start or end.
QList<QDate> ReminderOccurrences(const ReminderSchedule& schedule);
