#pragma once

// One SMS to one phone at once, without the outbox: the quick-send window's
// "Send SMS". It writes no table.

#include <QString>

#include <functional>

class Dialogs;
class GsmDevice;
class OperationState;

// What the operator asked for, taken once when "Send SMS" is pressed and
// used for both the checks and the send.
struct QuickSendRequest {
    QString phone; // the phone box's text as it stands
    QString text;  // the editor's plain text
    bool flash = false;
    bool longMessage = false; // "Concatenate" for this send
    bool unicode = false;     // "Unicode (16-Bit)" for this send
};

enum class QuickSendOutcome {
    NoPhone,         // "Please Enter Phone First"
    NoText,          // "No Message To Send"
    NotConnected,    // the port step found no device (or failed inside)
    ProbeFailed,     // the probe after the message step failed
    Sent,            // "Message Send To :<phone>"
    Refused,         // "Send Fail"
    MayHaveBeenSent, // handed over, no answer from the device
    Error,           // "Send Error": the message step or the device raised an error
    Abandoned,       // the window closed during a yield: nothing more shown
};

// The status while the device has the message; the phone and
// " Please Wait..." follow.
inline const QString SendingStatus = QStringLiteral("Sending SMS To :");

// Where the send shows what happens.
struct QuickSendReport {
    std::function<void(const QString&)> status; // the window's status line
    Dialogs* dialogs = nullptr;
};

// Yields once; refuses an empty phone or text (a box and a status each);
// runs the port step (the 10 s probe time-out written only while the line is
// closed), the message step, one more yield and the probe; then sends the
// text with blanks removed from both ends (spaces only: line breaks stay) to
// the phone trimmed the same way, with the request's flash, long mode and
// character set (the message step's where not asked for) and the message
// step's validity. The message carries them all, so nothing another window
// wrote into the device during the yields goes out with it. Placeholders are
// not replaced.
QuickSendOutcome RunQuickSend(GsmDevice& device, const QuickSendRequest& request, const QuickSendReport& report,
                              const OperationState& operation);

// The text with the spaces at both ends removed; other blanks and line
// breaks stay.
QString TrimSpaces(const QString& text);
