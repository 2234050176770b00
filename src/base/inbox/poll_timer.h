#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The interactive window's polling clock. The window ticks every second
// while started and polls when "Check Every" minute boundaries have passed
// since the end of the last poll. A minute boundary is a change of the
// clock's minute, not an elapsed minute: a poll ending at 10:00:50 with
// "Check Every" 5 is followed by the first tick at or after 10:05:00.

// The number a "Check Every" text begins with (leading blanks skipped); 0
// when it begins with none.
qint64 CheckEveryMinutes(const QString& text);

// Whether the tick at now starts a poll: a poll has ended since the window
// opened (lastCheck set), the minute boundaries between then and now, taken
// without sign (a clock set back by more than the interval polls too), reach
// the "Check Every" number, and neither a poll nor a reply run is running.
bool PollDueAtTick(const std::optional<QDateTime>& lastCheck, const QDateTime& now, const QString& checkEvery,
                   bool busy);

// What the "Check Every" box holds once it loses the focus: "1" when its
// number is below 1, else the text as typed.
QString CheckEveryOnLeave(const QString& text);
