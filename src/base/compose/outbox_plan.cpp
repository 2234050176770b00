#include "base/compose/outbox_plan.h"

#include "base/compose/placeholders.h"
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

qint64 OutboxPlan::queuedCount() const
{
    return qint64(rows.size()) * (startDates.isEmpty() ? 1 : startDates.size());
}

void OutboxPlan::forEachQueued(const std::function<void(const OutboxRow&)>& write) const
{
    if (startDates.isEmpty()) {
        for (const OutboxRow& row : rows)
            write(row);
        return;
    }
    // The dates are written once when they are few; a long schedule (few
    // recipients, by the row limit) has each written as its row is made.
    constexpr qsizetype FormatOnceUpTo = 65536;
    QStringList dates;
    if (startDates.size() <= FormatOnceUpTo)
        for (const QDate& date : startDates)
            dates.append(DbDate(date));
    for (const OutboxRow& recipient : rows) {
        OutboxRow row = recipient;
        for (qsizetype i = 0; i < startDates.size(); ++i) {
            row.startDate = dates.isEmpty() ? DbDate(startDates.at(i)) : dates.at(i);
            write(row);
        }
    }
}

QList<OutboxRow> OutboxPlan::queuedRows() const
{
    QList<OutboxRow> all;
    all.reserve(queuedCount());
    forEachQueued([&](const OutboxRow& row) { all.append(row); });
    return all;
}

OutboxPlan PlanRecipients(const ComposeInput& input, const MessageToggles& toggles)
{
    const QString queuedAt = DbDateTime(input.now);
    OutboxPlan plan;
    plan.rows.reserve(input.sendList.size());
    for (const SendListRow& recipient : input.sendList) {
        OutboxRow out;
        out.outName = recipient.name;
        out.outTel = recipient.phone;
        bool cut = false;
        out.outMsg = PersonaliseFor(input.text, recipient, &cut);
        if (cut)
            return OutboxPlan::refused(PersonalisedTooLongNotice(recipient, PersonalisedLengthCap(input.text)));
        out.outDate = queuedAt;
        out.outFlash = DbFlag(toggles.flash);
        out.outLong = DbFlag(toggles.longSms);
        out.outUnicode = DbFlag(toggles.unicode);
        plan.rows.append(out);
    }
    return plan;
}

OutboxPlan PlanSmsQueue(const ComposeInput& input, const SmsSchedule& schedule)
{
    if (auto refusal = ComposeChecks::Recipients(input.sendList))
        return OutboxPlan::refused(*refusal);
    if (auto refusal = ComposeChecks::MessageText(input.text))
        return OutboxPlan::refused(*refusal);
    if (auto refusal = ComposeChecks::ScheduleNotPast(schedule, input.now))
        return OutboxPlan::refused(*refusal);
    OutboxPlan plan = PlanRecipients(input, input.toggles);
    const QString startDate = schedule.scheduled ? DbDate(schedule.date) : QString();
    const QString startTime = schedule.scheduled
        ? DbTime(QTime(schedule.time.hour(), schedule.time.minute(), schedule.time.second()))
        : QString();
    for (OutboxRow& row : plan.rows) {
        row.sendType = schedule.scheduled ? 2 : 1;
        row.startDate = startDate;
        row.startTime = startTime;
    }
    return plan;
}

QList<qint64> QueueFromSendList(const DbConnection& db, const OutboxPlan& plan, const QList<qint64>& sendListKeys)
{
    QList<qint64> keys;
    keys.reserve(plan.queuedCount());
    DbTransaction transaction(db);
    OutboxQueue::Writer writer(db);
    plan.forEachQueued([&](const OutboxRow& row) { keys.append(writer.add(row)); });
    SendList::DeleteKeys(db, sendListKeys);
    transaction.commit();
    return keys;
}

namespace {

// A client's value as a box names it: whole up to a line's length, else its
// start and an ellipsis (never half of a character that takes two units).
QString ShownInBox(const QString& value)
{
    constexpr qsizetype Longest = 60;
    if (value.size() <= Longest)
        return value;
    qsizetype kept = Longest - 1;
    if (value.at(kept - 1).isHighSurrogate())
        --kept;
    return value.left(kept) + QChar(0x2026);
}

} // namespace

Notice PersonalisedTooLongNotice(const SendListRow& recipient, qsizetype cap)
{
    const QString phone = ShownInBox(recipient.phone);
    const QString client = recipient.name.isEmpty()
        ? phone
        : ShownInBox(recipient.name) + QStringLiteral(" (") + phone + QLatin1Char(')');
    return Notice::info(QStringLiteral("The Message For ") + client + QStringLiteral(" Would Be Longer Than ")
                        + QString::number(cap) + QStringLiteral(" Characters, Nothing Was Sent To The OutBox"));
}

Notice QueueFailureNotice(const QString& description)
{
    return Notice::critical(QStringLiteral("Nothing Was Sent To The OutBox, Check And Try Again\r\nNote : ")
                            + description);
}
