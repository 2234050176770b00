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

#include "base/app/error_record.h"

#include <QString>

#include <functional>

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
    ErrorRecord error;
};

InboxReadResult ReadInboxNow(GsmDevice& device, const OperationState& operation, const InboxReadReport& report,
                             const InboxReadOptions& options, const StoreInboxMessage& store);

// Appends the message to the inbox list and writes the row at once:
// InPhone = sender, InMsg = text, InDate = the time as a date-time value.
// A row the database refuses leaves the list and throws AppError.
void AppendInboxRow(RowSet& list, const DeviceMessage& message);
