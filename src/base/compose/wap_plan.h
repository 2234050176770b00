#pragma once

#include "base/compose/outbox_plan.h"

namespace WapChecks {
// "Please Add Your URL First" (title "No URL") for a URL with nothing but
// blanks: the send trims the URL and would push an empty link.
std::optional<Notice> Url(const QString& url);
// Both buttons' checks in order: Send List, URL, text.
std::optional<Notice> All(const ComposeInput& input, const QString& url);
} // namespace WapChecks

// The WAP push composer's plan: the checks, then one row per Send List row
// in list order: WapType 1, WapUrl as typed (the send trims it), flash and
// long 0 (the window has no such toggles), Unicode as its toggle, and no
// SendType, StartDate or StartTime, so the row is due at the next session.
OutboxPlan PlanWapPush(const ComposeInput& input, const QString& url);

// "Check WAP Length": each Send List row's push made as a queued push is
// sent (OutgoingPush::Plain: the personalised text, the URL) and its
// LengthOk read. Nothing is sent or written.
struct WapLengthScan {
    int total = 0;
    int tooLong = 0;
};
WapLengthScan ScanWapLengths(const QList<SendListRow>& sendList, const QString& text, const QString& url);

// The box that reports the scan, title "Message Scan": "Total Messages:3",
// CR LF, "WAP Push message content length exceeds allowed length : 1".
Notice WapLengthNotice(const WapLengthScan& scan);
