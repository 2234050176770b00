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

// The outbox window's automatic sending: off, or on with the minutes between
// automatic sessions and the moment the last one started. While it is on the
// window's timer ticks every 30 s and asks startsAtTick.
class AutoSendState {
public:
    bool on() const { return m_on; }
    // AutomaticTimer as the window read it when it opened (StoredAutoSendInterval).
    qint16 interval() const { return m_interval; }
    void setInterval(qint16 minutes) { m_interval = minutes; }
    // When it was switched on, or the last automatic session started; invalid
    // before the first switching on.
    QDateTime lastStart() const { return m_lastStart; }

    // Switched on at now: the first automatic session runs at once, and the
    // interval counts from now. "Manual Send" changes nothing here.
    void switchOn(const QDateTime& now);
    void switchOff();
    // Whether the tick at now starts an automatic session: it is on, no
    // session runs, and at least interval minute boundaries have passed from
    // the last start to now, counted with their sign (a clock set back starts
    // none until it has passed that start again). When it starts one, now is
    // the last start.
    bool startsAtTick(const QDateTime& now, bool sessionRunning);

private:
    bool m_on = false;
    qint16 m_interval = 5;
    QDateTime m_lastStart;
};

// AutomaticTimer as the outbox window takes it when it opens: whole minutes,
// a half to the even neighbour (7.5 gives 8). Throws AppError (13 "Type
// mismatch", 6 "Overflow") for a text that is no 16-bit whole number.
qint16 StoredAutoSendInterval();
