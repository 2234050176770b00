#pragma once

// The send session: one engine for every queue that is sent through the GSM
// device and moved to a history, the outbox (OutBoxSMS -> OutBoxSMSHistory)
// and the interactive window's replies (ResBoxSMS -> ResBoxSMSHistory).
//
// A window owns one SendSession and runs it with
//   - a SendQueue: reads one queued row by key and moves a sent one to the
//     history in one transaction (outbox: OutboxSendQueue; replies: the
//     inbox's queue adapter);
//   - a SendSessionView: the window itself (status line, details box, the
//     three value labels, the rows it lists, the button states at the start
//     and end of the loop);
//   - SendSessionTexts: the window's texts (SendSessionTexts::OutBox(),
//     SendSessionTexts::Replies());
//   - its OperationState, through which the session yields (and learns that
//     the window is closing), and a stop callback.
//
// Steps of run():
//   1. A session of this SendSession already running: return at once.
//   2. Yield. No listed row: status nothingToSend, end.
//   3. Device set-up with the texts' variant: port step (not connected: end),
//      message step, send probe (failed: end). The long mode and character
//      set the message step applied are kept for every row that does not
//      ask for its own.
//   4. view.loopStarted(); loopStatus. The keys are those the view lists
//      now; total is their count; counter starts at 1.
//   5. For each key, in list order:
//      - read the row by key; gone (deleted elsewhere): view.rowLeft, next;
//      - not due: next (no yield, display unchanged);
//      - the pause between messages (PauseBetweenMessages: at least one
//        yield; SendDelay since the last message): the window closing ends
//        the session quietly;
//      - stopRequested(): end;
//      - read the row again by key (the yield let other windows delete it):
//        gone: view.rowLeft, next;
//      - flash, long mode, character set and (WAP push) every push field
//        written for this row; details, values and status shown;
//      - SendSms or Wap.Send, then ErrorCheck:
//        0: counter + 1, history row written and queue row deleted in one
//           transaction (SendDate = the clock's now), view.rowLeft;
//        no answer after the hand-over: stays queued, status says it may
//           have been sent;
//        refused: stays queued, no message.
//   6. After the last key: status finished; view.loopEnded().
// Every row is visited once: a failed row is not tried again in the same
// session, and the operator's clicks in the grid move nothing here.
//
// Ends: the running flag is cleared on every way out. After the loop
// started, every end but the window closing calls view.loopEnded(). An
// AppError from the message step, the device or a database-wide failure
// ends the session with status errorStatus + description; a write refused
// by a rule of that one row (a constraint) leaves that row queued and the
// session goes on. Closing the window during a yield ends the session
// quietly: the view is not touched again.

#include "base/app/error_record.h"
#include "base/device/session_setup.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class Clock;
class GsmDevice;
class OperationState;

// One queued message as the session sends it. Value-less text columns read
// as empty text, flags as the number at the start of their text (1 = on).
struct QueuedMessage {
    enum class Kind { Sms, WapPush, Unknown };

    QVariant key;
    QString name;
    QString phone;
    QString text;
    bool flash = false;
    bool longMessage = false; // "Concatenate" for this message
    bool unicode = false;     // "Unicode (16-Bit)" for this message
    Kind kind = Kind::Sms;
    QString url; // WAP push: the link, blanks around it removed
    // The schedule, for the due test (IsOutboxRowDue); reply rows have none
    // and are always due.
    QVariant sendType;
    QString startDate;
    QString startTime;
};

// A queue and its history.
class SendQueue {
public:
    virtual ~SendQueue() = default;
    // The row as it stands now; nullopt when it is no longer queued.
    // Throws AppError when the database cannot be read.
    virtual std::optional<QueuedMessage> read(const QVariant& key) = 0;
    // Writes the history row (SendDate = sentAt) with the message's text,
    // which the session sets to what went out, and deletes the queue row
    // in one transaction; the delete must hit exactly one row. Throws
    // AppError and leaves both tables as they were when either write fails.
    virtual void moveToHistory(const QueuedMessage& message, const QDateTime& sentAt) = 0;
};

// What the session shows, and the window's list. Implemented by the window.
class SendSessionView {
public:
    virtual ~SendSessionView() = default;
    // The keys of the rows the window lists now, in list order.
    virtual QList<QVariant> listedKeys() const = 0;
    virtual void showStatus(const QString& text) = 0;
    // The details box: "Send SMS To :<name>\r\nPhone : <phone>\r\nMessage :<text>".
    virtual void showDetails(const QString& text) = 0;
    // The values under "Encoding:", "Characters:" and "Options:" (only with
    // SendSessionTexts::showValues).
    virtual void showValues(const QString& encoding, const QString& characters, const QString& options)
    {
        (void)encoding;
        (void)characters;
        (void)options;
    }
    // A stored setting the device could not take (the session goes on).
    virtual void showWarning(const QString& text) = 0;
    // The loop starts (buttons for a running session) and ends (buttons
    // back); not called for a session that ends before its loop.
    virtual void loopStarted() = 0;
    virtual void loopEnded() = 0;
    // A listed row left the queue (sent and moved, or deleted elsewhere):
    // the window drops it from its list.
    virtual void rowLeft(const QVariant& key) = 0;
};

// The status of a message handed to the device without an answer; the phone
// follows.
inline const QString MayHaveBeenSentStatus = QStringLiteral(
    "No Answer From Device, The Message May Have Been Sent To :");

// The texts of one window's session. Empty texts are not shown.
struct SendSessionTexts {
    SessionVariant variant;       // the device set-up's texts
    QString nothingToSend;        // no listed row
    QString loopStatus;           // shown as the loop starts
    bool countInRowStatus = true; // "Send SMS To :<phone> <counter>(<total>)"
    QString finished;             // after the last row
    bool showValues = true;       // the three value labels
    // A message handed over without an answer from the device.
    QString mayHaveBeenSent = MayHaveBeenSentStatus;
    // A message the device sent but that could not be recorded.
    QString notRecorded = QStringLiteral("Sent But Not Recorded, It Stays In The Queue :");
    // The session ended by an error (followed by its description).
    QString errorStatus = QStringLiteral("Send Session Ended By An Error: ");

    // The outbox window's texts.
    static SendSessionTexts OutBox();
    // The interactive window's reply run: "Send SMS... Please wait..." as the
    // loop starts, "Send SMS To :<phone>" per row, nothing shown for an
    // empty queue or at the end, no value labels.
    static SendSessionTexts Replies();
};

// How a session ended.
enum class SendSessionEnd {
    AlreadyRunning, // another session of this SendSession was running
    NothingToSend,  // no listed row
    NotConnected,   // port step: no connection
    ProbeFailed,    // the send probe after the message step failed
    Finished,       // every listed row visited
    Stopped,        // stopRequested() at a row
    Abandoned,      // the window closed (or the program ended) during a yield
    Failed,         // an error ended it (error holds it)
};

struct SendSessionResult {
    SendSessionEnd end = SendSessionEnd::AlreadyRunning;
    int sent = 0;        // moved to the history
    int refused = 0;     // the device reported a failure
    int uncertain = 0;   // no answer after the hand-over: may have been sent
    int notRecorded = 0; // sent, but the move was refused for that row
    int gone = 0;        // deleted elsewhere before it was sent
    ErrorRecord error;   // with Failed
};

// The texts the session shows, for tests and the window's own use.
QString SendDetailsText(const QString& name, const QString& phone, const QString& text);
QString SendStatusText(const QString& phone, int counter, int total);

class SendSession {
public:
    // Asked at each due row, after its yield: true ends the session there.
    // The window consumes its own stop flag as it likes.
    using StopRequested = std::function<bool()>;

    SendSession() = default;
    SendSession(const SendSession&) = delete;
    SendSession& operator=(const SendSession&) = delete;

    // True from the start of run() until it returns, whichever way.
    bool running() const { return m_running; }

    SendSessionResult run(GsmDevice& device, SendQueue& queue, SendSessionView& view, const SendSessionTexts& texts,
                          const Clock& clock, const OperationState& operation, const StopRequested& stopRequested);

private:
    bool m_running = false;
};
