#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Whether a queued outbox row goes at a send session started at `now`.
//
// SendType 1 (send at the next session): due.
// SendType 2 (scheduled): due only when StartDate is today or earlier AND
//   StartTime is at or before the current time of day, the two compared on
//   their own, never as one moment: a row for yesterday 23:00 is not due
//   today at 10:00 and becomes due today at 23:00. A StartDate or StartTime
//   without a value (or one that is no date / time) is never due.
// Any other SendType, none included (WAP push rows have none): due.
//
// sendType is the column as stored (a number, its text, or NULL); startDate
// is "yyyy-MM-dd" (a date-time text is taken by its date), startTime
// "HH:mm:ss" (a date-time text is taken by its time). The time of day is
// compared to the second.
bool IsOutboxRowDue(const QVariant& sendType, const QString& startDate, const QString& startTime, const QDateTime& now);
