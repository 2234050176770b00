#pragma once

#include "base/app/notice.h"
#include "base/compose/message_options.h"
#include "base/compose/send_list.h"
#include "base/data/outbox_queue.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTime>

#include <optional>

// What a composer's "Send To OutBox" turns into: the OutBoxSMS rows to
// queue, one or more per Send List row in list order, or the notice of the
// first check that failed (and no rows).
struct OutboxPlan {
    std::optional<Notice> refusal;
    QList<OutboxRow> rows;

    static OutboxPlan refused(const Notice& notice) { return OutboxPlan{notice, {}}; }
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

// The OutBoxSMS row every composer writes for one Send List row: OutName and
// OutTel copied, OutMsg the text personalised for the row, OutDate the
// moment (to the second), the three flags 1 or 0. SendType, StartDate,
// StartTime, WapType and WapUrl are left empty for the caller's plan.
OutboxRow ComposeOutboxRow(const SendListRow& row, const QString& text, const MessageToggles& toggles,
                           const QDateTime& now);

// The SMS composer's plan: the checks in order (Send List, text, schedule),
// then one row per Send List row: SendType 1, or SendType 2 with the
// schedule's StartDate and StartTime.
OutboxPlan PlanSmsQueue(const ComposeInput& input, const SmsSchedule& schedule);

// The queue step every composer ends with, in one transaction: the rows go
// into OutBoxSMS in list order and the Send List rows the window holds
// (their keys) are deleted. On any failure nothing is written and AppError
// is thrown, so the Send List still holds every row and a retry queues
// each recipient once.
QList<qint64> QueueFromSendList(const DbConnection& db, const QList<OutboxRow>& rows,
                                const QList<qint64>& sendListKeys);

// The box shown when the queue step fails: critical icon, the application
// title, a text saying nothing was queued, CR LF, the database's description.
Notice QueueFailureNotice(const QString& description);
