#pragma once

// The device session set-up (port step, message step, send probe) and the
// reading of the device's message list. No widgets: each window hands in its
// own texts (a SessionVariant) and a SessionReport that puts the status texts
// and boxes where the window shows them.

#include "base/app/product.h"
#include "base/device/device_settings.h"
#include "base/device/gsm_device.h"

#include <QString>

#include <functional>
#include <optional>

class Dialogs;
class OperationState;

// The window-specific texts and values of the set-up. Empty texts are not
// shown.
struct SessionVariant {
    // Status shown before the port step of a sending operation and of a
    // reading one.
    QString statusBeforeSend;
    QString statusBeforeRead;
    // Port step: probe failed. The box (when any) comes first, then the
    // status; notConnectedStatus replaces that status at once and is also
    // shown when the step ended with a raised error.
    QString portFailBoxText;
    QString portFailBoxTitle;
    QString portFailStatus;
    QString notConnectedStatus;
    // Port step: probe answered.
    QString portOkStatus;
    // Written with the port settings (milliseconds); nullopt: not written.
    std::optional<qint32> portTimeout;
    // Send probe failed: the box (when any), then the status.
    QString probeFailBoxText;
    QString probeFailBoxTitle;
    QString probeFailStatus;
};

namespace SessionVariants {
extern const SessionVariant OutBox;
extern const SessionVariant QuickSend;
extern const SessionVariant Inbox;
extern const SessionVariant Interactive;
// The settings window writes the port settings from its own controls and
// makes no probe; its variant shows nothing.
extern const SessionVariant Settings;
} // namespace SessionVariants

// "Cant Connect To Device Please Check Your Connection": the fault of the
// port step as the windows say it, which the readers also lead their status
// with when the device's line went away.
QString CantConnectText();

// Where a window shows what the set-up reports.
struct SessionReport {
    std::function<void(const QString&)> status; // the window's status line; may be empty
    Dialogs* dialogs = nullptr;                 // for the boxes; may be null
    // A problem that does not stop the session (a stored setting the device
    // cannot take, e.g. a service centre that is no phone number), told once
    // per session. Without it the problem is shown in a box (when dialogs is
    // set).
    std::function<void(const QString&)> warning;
};

enum class SessionPurpose { Send, Read };

// The port step. Reads Port, BaudRate, DataBits, Parity, StopBits,
// DisableCheckPIN and Pin from SMSCore; while the line is closed checks them
// and writes them into the device (with the variant's time-out, if any;
// base/device/device_settings.h), and then probes the line by reading
// SMSC. Returns DeviceConnected: true when the probe answered (a probe the
// operator stopped shows no failure). A setting
// that is no number (or out of range) or an error raised by the device gives
// false and no report of the step's own.
bool SetMainCommParameters(GsmDevice& device, const SessionVariant& variant, const SessionReport& report,
                           SessionPurpose purpose = SessionPurpose::Send);

// The message step: reads SMSC, SendDelay, SendRetry, Timeout, LongMsg,
// Character, Validity and ValidityTime from SMSCore, checks them and writes
// them into the device. A value that is no number or out of range throws
// SettingValueError (an AppError) before anything is written. A stored
// service centre the device refuses (no phone number) leaves the device's own
// and is told through the report's warning; the session goes on.
void SetSMSParameters(GsmDevice& device, const SessionReport& report = {});

// The message step in its two halves, for an operation that keeps the values
// it applied (the quick send gives its message the options the step
// applied). Reading asks the device for its service centre, long mode and
// character set, the defaults of the store's keys, and throws as
// SetSMSParameters does.
MessageSettings ReadSMSParameters(GsmDevice& device);
// Writes them as SetSMSParameters does.
void WriteSMSParameters(GsmDevice& device, const MessageSettings& values, const SessionReport& report = {});

enum class ProbeResult { Answered, Failed, Stopped };

// The send probe: one yield, a signal-strength read and the error check.
// Stopped when the window is closing or the operator stopped the probe (the
// operation then ends quietly).
ProbeResult SendProbe(GsmDevice& device, const SessionVariant& variant, const SessionReport& report,
                      const OperationState& operation);

// The whole set-up of an operation that sends: port step, then (only when
// connected) message step and send probe. True when the sends may start.
// Errors of the message step reach the caller as AppError.
bool DeviceSessionSetup(GsmDevice& device, const SessionVariant& variant, const SessionReport& report,
                        const OperationState& operation);

// The message memory of a reader's memory list: entry 0 "SIM" is "SM",
// entry 1 "Phone" is "ME"; any other position (none chosen) gives nullopt.
std::optional<QString> MemoryForListEntry(int index);

// One reader's choices for ReadDeviceMessages.
struct ReadChoices {
    // The reading status and the count text go here.
    std::function<void(const QString&)> status;
    QString readingText = QStringLiteral("Reading messages... Please wait...");
    std::optional<QString> memory;   // "SM"/"ME" written; nullopt: not written
    std::optional<bool> concatenate; // written when set
    // The reader's dialogs, where a failed fetch's error is shown (the
    // device's ErrorNotice titled caption); null: not shown.
    Dialogs* showErrorsIn = nullptr;
    QString caption = AppTitle();
    // The inbox's "Only New Message": with no new message the reading ends
    // after the fetch, with NoNewMessagesText instead of the count.
    bool onlyNew = false;
    // Asked right after the yield: false ends the reading quietly (Stopped),
    // e.g. when the reader's window started another operation meanwhile.
    std::function<bool()> stillWanted;
    // Called once after a successful fetch, before the first message.
    std::function<void()> beforeMessages;
    // The reader's action for one message. Returns whether the message was
    // dealt with and may be deleted. An exception leaves the message on the
    // device and ends the reading (it reaches the caller).
    std::function<bool(const DeviceMessage&)> perMessage;
    // Delete each message dealt with on the device, after its action.
    bool deleteAfter = false;
    // Adds "(double click on a message to view)" on a second line when
    // there are messages (the settings window's test inbox).
    bool countHint = false;
};

enum class ReadOutcome {
    Read,         // fetched and walked
    FetchFailed,  // the error check after the fetch was nonzero: ReadFailedText shown
    NoNewMessage, // onlyNew and nothing new: nothing walked, NoNewMessagesText shown
    Stopped,      // the window closed during the yield: nothing done
};

struct ReadResult {
    ReadOutcome outcome = ReadOutcome::Stopped;
    int messagesDealtWith = 0;
    int deleted = 0;
};

// Reads the device's message list of the current (or the chosen) memory.
// Shows the reading text, yields once, writes the memory and the
// concatenation flag when chosen, fetches, checks, walks the entries in list
// order (a delete during the walk skips nothing) and at the end shows
// "Total Messages: " and the count. A failed fetch shows ReadFailedText with
// the device's reason instead, so that it is not taken for an empty device.
ReadResult ReadDeviceMessages(GsmDevice& device, const OperationState& operation, const ReadChoices& choices);

// "Total Messages: n", with the hint line when asked and n is above 0.
QString TotalMessagesText(int count, bool hint);
// "Messages Could Not Be Read: " and why.
QString ReadFailedText(const QString& why);
// The end of a reading for new messages only when there are none.
inline const QString NoNewMessagesText = QStringLiteral("No New Messages");
