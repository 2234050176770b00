#include "base/compose/reminder_plan.h"

#include "base/data/db_values.h"

namespace {

QTime ToTheSecond(const QTime& time)
{
    return QTime(time.hour(), time.minute(), time.second());
}

} // namespace

namespace ReminderChecks {

std::optional<Notice> Schedule(const ReminderInput& reminder, const QDateTime& now)
{
    const ReminderSchedule& schedule = reminder.schedule;
    // The flag is fixed to true because ScheduleNotPast passes an unscheduled message without
    // looking at its date.
    if (auto refusal = ComposeChecks::ScheduleNotPast(SmsSchedule{true, schedule.start, reminder.startTime}, now))
        return refusal;
    if (schedule.mode == ReminderMode::AtDate)
        return std::nullopt;
    // Equal dates pass, giving a range of one day.
    if (schedule.start > schedule.end)
        return Notice::info(QStringLiteral("End Date Must Be Great Than Start Date"));
    if (schedule.mode == ReminderMode::WeekSchedule) {
        if (schedule.weekDays.none())
            return Notice::info(QStringLiteral("In Week Schedule Mode You Must Select One Week Day At Least"));
        // A range from Monday to Wednesday with only Friday ticked ends here.
        if (ReminderOccurrences(schedule).isEmpty())
            return Notice::info(
                QStringLiteral("None Of The Selected Week Days Falls Between The Start Date And The End Date"));
    }
    return std::nullopt;
}

} // namespace ReminderChecks

OutboxPlan PlanReminders(const ComposeInput& input, const ReminderInput& reminder)
{
    if (auto refusal = ComposeChecks::Recipients(input.sendList))
        return OutboxPlan::refused(*refusal);
    if (auto refusal = ComposeChecks::MessageText(input.text))
        return OutboxPlan::refused(*refusal);
    if (auto refusal = ReminderChecks::Schedule(reminder, input.now))
        return OutboxPlan::refused(*refusal);

    const QList<QDate> dates = ReminderOccurrences(reminder.schedule);
    const qint64 total = qint64(input.sendList.size()) * dates.size();
    if (total > MaxReminderRows)
        return OutboxPlan::refused(Notice::info(QStringLiteral("This Schedule Would Queue %1 Messages, But At Most %2 "
                                                               "Can Be Queued At Once. Please Choose A Shorter Period")
                                                    .arg(total)
                                                    .arg(MaxReminderRows)));
    OutboxPlan plan = PlanRecipients(input, input.toggles);
    const QString startTime = DbTime(ToTheSecond(reminder.startTime));
    for (OutboxRow& row : plan.rows) {
        row.sendType = 2;
        row.startTime = startTime;
    }
    plan.startDates = dates;
    if (dates.isEmpty())
        plan.rows.clear(); // no occurrence, no row
    return plan;
}
