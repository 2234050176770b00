#pragma once

// "Read Inbox" of the inbox window: the port step (the inbox's texts: the
// "Connection Error" box when the probe fails, nothing on success), then
// one reading of the device's message list into InBoxSMS.
//
// With "Only New Message" ticked the reading goes on only when the device
// reports new messages, and then stores every message of the list, old ones
// included: it is a gate, not a filter. Each message is stored (and so
// committed) before it is deleted on the device, when "Delete After Read" is
// ticked; a message whose row cannot be stored is counted, left on the
// device, and the walk goes on. The count line names the messages left.
//
// Every entry of the list ends one of three ways:
//   - stored: a text, or a WAP push (data for an application port) as its
//     one readable line ("WAP Push: <address or content type>");
//   - read and let go: a status report, a stored message for sending;
//     counted, and deleted under "Delete After Read";
//   - could not be read: left on the device and named on the status line
//     with its memory, index and why.
// A message whose other parts are not there yet (with "Enable
// Concatenation") waits for them (MissingPartsWait): it is neither stored
// nor deleted until they come or the wait has passed.

#include "base/app/error_record.h"
#include "base/inbox/listing_outcome.h"

#include <QString>

#include <functional>

class Clock;
class Dialogs;
class GsmDevice;
class OperationState;
class RowSet;
struct DeviceMessage;

struct InboxReadOptions {
    int memoryIndex = 0;          // "Memory:" 0 "SIM" (SM), 1 "Phone" (ME)
    bool concatenate = false;     // "Enable Concatenation"
    bool deleteAfterRead = false; // "Delete After Read"
    bool onlyNew = true;          // "Only New Message"
    // The wait of messages whose parts are missing: "now", and the window's
    // memory of them. Without either a message waits for nothing.
    const Clock* clock = nullptr;
    MissingPartsWait* partsWait = nullptr;
};

// Where the reading reports: the status line and the boxes of the port step.
struct InboxReadReport {
    std::function<void(const QString&)> status;
    Dialogs* dialogs = nullptr;
};

// Stores one message as an InBoxSMS row; throws when it cannot (nothing of
// the message is then stored).
using StoreInboxMessage = std::function<void(const DeviceMessage&)>;

enum class InboxReadEnd {
    NotConnected, // the port step found no device: nothing read
    Stopped,      // the window closed during the yield
    FetchFailed,  // the list could not be read: the count line only
    NoNewMessage, // "Only New Message" and none new: nothing stored
    Read,
    Failed, // an error outside a single message ended the reading
};

struct InboxReadResult {
    InboxReadEnd end = InboxReadEnd::NotConnected;
    int stored = 0;
    int deleted = 0;
    int failed = 0; // messages that could not be stored (left on the device)
    ListingCounts listing;
    ErrorRecord error;
};

InboxReadResult ReadInboxNow(GsmDevice& device, const OperationState& operation, const InboxReadReport& report,
                             const InboxReadOptions& options, const StoreInboxMessage& store);

// Appends the message to the inbox list and writes the row at once:
// InPhone = sender, InMsg = text, InDate = the time as a date-time value.
// A row the database refuses leaves the list and throws AppError.
void AppendInboxRow(RowSet& list, const DeviceMessage& message);
