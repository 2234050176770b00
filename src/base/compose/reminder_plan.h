#pragma once

#include "base/compose/occurrences.h"
#include "base/compose/outbox_plan.h"

#include <QTime>

// The recurring-reminder composer's schedule as its controls stand when
// "Send To OutBox" is pressed: the mode, the start and end dates, the
// week-day boxes and the time picker's time of day.
struct ReminderInput {
    ReminderSchedule schedule;
    QTime startTime;
};

namespace ReminderChecks {
// The schedule's own checks, after the shared ones and in this order: the
// start in the past (ComposeChecks::ScheduleNotPast); for the two ranges a
// start after the end ("End Date Must Be Great Than Start Date"); for the
// week schedule no box ticked ("In Week Schedule Mode You Must Select One
// Week Day At Least"), then no ticked day between start and end (nothing
// would be queued, so the operator is told and the list and text stay).
std::optional<Notice> Schedule(const ReminderInput& reminder, const QDateTime& now);
} // namespace ReminderChecks

// The reminder composer's plan: the checks in order (Send List, text, then
// the schedule's), then one row per Send List row and occurrence, recipient
// by recipient and by date within one recipient: SendType 2, StartDate the
// occurrence, StartTime the time picker's time of day (to the second), the
// rest as every composer writes it.
// The plan holds one row per recipient and the dates; the queue step makes
// each occurrence's row as it writes it. A schedule that would queue more
// than MaxReminderRows rows in one click (a year typed wrong, say) is refused
// with a notice instead: they all go in one transaction.
inline constexpr qint64 MaxReminderRows = 1'000'000;
OutboxPlan PlanReminders(const ComposeInput& input, const ReminderInput& reminder);
