/*
 * Turns a composer's input into outbox rows, then stores those rows. A plan first passes through
 * the checks, where an empty optional means passed and a notice stops the plan before a row is
 * built. Planning touches no database, so a refusal leaves the Send List as it was.
 * QueueFromSendList is the separate writing step, and the caller hands it the finished rows
 * together with the keys to delete.
 */
#include "base/compose/outbox_plan.h"

#include "base/data/db_transaction.h"
#include "base/data/db_values.h"

namespace ComposeChecks {

std::optional<Notice> Recipients(const QList<SendListRow>& rows)
{
    if (!rows.isEmpty())
        return std::nullopt;
    return Notice{QStringLiteral("No Clients"), QStringLiteral("Please Add Clients First"), DialogIcon::Information};
}

std::optional<Notice> MessageText(const QString& text)
{
    if (!text.isEmpty())
        return std::nullopt;
    return Notice{QStringLiteral("No Message"), QStringLiteral("Please Add Your Message Text First"),
                  DialogIcon::Information};
}

std::optional<Notice> ScheduleNotPast(const SmsSchedule& schedule, const QDateTime& now)
{
    if (!schedule.scheduled)
        return std::nullopt;
    const QDate today = now.date();
    if (schedule.date < today)
        return Notice::info(QStringLiteral("Can't Use Date In Past"));
    if (schedule.date == today) {
        // Times of day to the second: the current second itself passes.
        const QTime current = now.time();
        // Both sides lose their milliseconds. With now at 10:15:30.700 and a choice of 10:15:30,
        // the full values would compare as past, while the cut ones are equal and pass.
        const QTime currentSecond(current.hour(), current.minute(), current.second());
        const QTime chosen(schedule.time.hour(), schedule.time.minute(), schedule.time.second());
        if (chosen < currentSecond)
            return Notice::info(QStringLiteral("Can't Use Time In Past"));
    }
    return std::nullopt;
}

} // namespace ComposeChecks

OutboxRow ComposeOutboxRow(const SendListRow& row, const QString& text, const MessageToggles& toggles,
                           const QDateTime& now)
{
    OutboxRow out;
    out.outName = row.name;
    out.outTel = row.phone;
    out.outMsg = PersonaliseFor(text, row);
    out.outDate = DbDateTime(now);
    out.outFlash = DbFlag(toggles.flash);
    out.outLong = DbFlag(toggles.longSms);
    out.outUnicode = DbFlag(toggles.unicode);
    return out;
}

OutboxPlan PlanSmsQueue(const ComposeInput& input, const SmsSchedule& schedule)
{
    // The first failing check returns, so an empty list with an empty text reports only the
    // missing clients.
    if (auto refusal = ComposeChecks::Recipients(input.sendList))
        return OutboxPlan::refused(*refusal);
    if (auto refusal = ComposeChecks::MessageText(input.text))
        return OutboxPlan::refused(*refusal);
    if (auto refusal = ComposeChecks::ScheduleNotPast(schedule, input.now))
        return OutboxPlan::refused(*refusal);
    OutboxPlan plan;
    plan.rows.reserve(input.sendList.size());
    for (const SendListRow& recipient : input.sendList) {
        OutboxRow row = ComposeOutboxRow(recipient, input.text, input.toggles, input.now);
        if (schedule.scheduled) {
            row.sendType = 2;
            row.startDate = DbDate(schedule.date);
            // Cut to the second as in ScheduleNotPast, so the row gets the time that was checked.
            row.startTime = DbTime(QTime(schedule.time.hour(), schedule.time.minute(), schedule.time.second()));
        } else {
            row.sendType = 1;
        }
        plan.rows.append(row);
    }
    return plan;
}

QList<qint64> QueueFromSendList(const DbConnection& db, const QList<OutboxRow>& rows, const QList<qint64>& sendListKeys)
{
    // The insert and the delete share this transaction, and commit is reached only when both have
    // returned. Committed apart, a failed delete would leave queued recipients in the Send List,
    // and a retry would queue them twice.
    DbTransaction transaction(db);
    const QList<qint64> keys = OutboxQueue::Insert(db, rows);
    SendList::DeleteKeys(db, sendListKeys);
    transaction.commit();
    return keys;
}

Notice QueueFailureNotice(const QString& description)
{
    return Notice::critical(QStringLiteral("Nothing Was Sent To The OutBox, Check And Try Again\r\nNote : ")
                            + description);
}
