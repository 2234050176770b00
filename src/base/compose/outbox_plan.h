#pragma once

#include "base/app/notice.h"
#include "base/compose/message_options.h"
#include "base/compose/send_list.h"
#include "base/data/outbox_queue.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTime>

#include <functional>
#include <optional>

// What a composer's "Send To OutBox" turns into: the OutBoxSMS rows to
// queue, one or more per Send List row in list order, or the notice of the
// first check that failed (and no rows).
struct OutboxPlan {
    std::optional<Notice> refusal;
    // One row per Send List row, in list order.
    QList<OutboxRow> rows;
    // The reminder composer's occurrences: each row is queued once for each,
    // recipient by recipient and by date, with that StartDate. Empty: each
    // row is queued once, as it is.
    QList<QDate> startDates;

    static OutboxPlan refused(const Notice& notice) { return OutboxPlan{notice, {}, {}}; }

    // The number of OutBoxSMS rows the plan queues.
    qint64 queuedCount() const;
    // Hands each row to queue to write, in queue order. The rows of the
    // occurrences are made one at a time, so a schedule of a million rows
    // never stands in memory at once.
    void forEachQueued(const std::function<void(const OutboxRow&)>& write) const;
    // Every row to queue, in queue order.
    QList<OutboxRow> queuedRows() const;
};

// What every composer hands its plan: the Send List as the window holds
// it, the editor's plain text and toggles, and the moment of the click.
struct ComposeInput {
    QList<SendListRow> sendList;
    QString text;
    MessageToggles toggles;
    QDateTime now;
};

// The SMS composer's schedule: "Send Immediately", or "Schedule" from a
// date (its date part) and a time of day (its time part, to the second).
struct SmsSchedule {
    bool scheduled = false;
    QDate date;
    QTime time;
};

namespace ComposeChecks {

// "Please Add Clients First" (title "No Clients") for an empty Send List.
std::optional<Notice> Recipients(const QList<SendListRow>& rows);
// "Please Add Your Message Text First" (title "No Message") for a text with
// no character at all; blanks and line breaks pass.
std::optional<Notice> MessageText(const QString& text);
// A scheduled start in the past, with the application title: a date before
// today's "Can't Use Date In Past"; today and a time of day before the
// current second "Can't Use Time In Past". A later date is not tested for
// its time; "Send Immediately" passes.
std::optional<Notice> ScheduleNotPast(const SmsSchedule& schedule, const QDateTime& now);

} // namespace ComposeChecks

// The OutBoxSMS rows every composer writes, one per Send List row in list
// order: OutName and OutTel copied, OutMsg the text personalised for the row,
// OutDate the input's moment (to the second, formatted once), the three flags
// of `toggles` 1 or 0. SendType, StartDate, StartTime, WapType and WapUrl are
// left empty for the caller's plan. A row whose personalised text would be
// cut (PersonalisedLengthCap) refuses the whole plan with a notice that
// names its client.
OutboxPlan PlanRecipients(const ComposeInput& input, const MessageToggles& toggles);

// "The Message For Ann (0170111) Would Be Longer Than 65536 Characters,
// Nothing Was Sent To The OutBox", with the cap the message was held to (the
// phone alone for a row without a name). A name or a phone too long to read
// in a box is cut, with an ellipsis; the values go in as written, so a "%1"
// in them stays as it is.
Notice PersonalisedTooLongNotice(const SendListRow& recipient, qsizetype cap);

// The SMS composer's plan: the checks in order (Send List, text, schedule),
// then one row per Send List row: SendType 1, or SendType 2 with the
// schedule's StartDate and StartTime.
OutboxPlan PlanSmsQueue(const ComposeInput& input, const SmsSchedule& schedule);

// The queue step every composer ends with, in one transaction: the plan's
// rows go into OutBoxSMS in queue order as they are made, through the
// statements the connection keeps for the whole run, and the Send List rows
// the window holds (their keys) are deleted. Returns the new keys. On any
// failure nothing is written and AppError is thrown, so the Send List still
// holds every row and a retry queues each recipient once.
QList<qint64> QueueFromSendList(const DbConnection& db, const OutboxPlan& plan, const QList<qint64>& sendListKeys);

// The box shown when the queue step fails: critical icon, the application
// title, a text saying nothing was queued, CR LF, the database's description.
Notice QueueFailureNotice(const QString& description);
