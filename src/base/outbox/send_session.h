#pragma once

// The send session: the one engine that sends a queue through the GSM device
// and moves each sent message to its history, for the outbox (OutBoxSMS ->
// OutBoxSMSHistory) and the interactive window's replies (ResBoxSMS ->
// ResBoxSMSHistory). The window hands in its queue, its view and its texts.
//
// What run() promises:
//   - nothing reaches the device that the send journal has not recorded
//     first; a row the journal holds is never sent by a session: one known
//     as sent is moved to the history at the start, one whose outcome is
//     unknown (or that went out in part) waits for the operator
//     (ResolveHeldRows, base/outbox/held_rows.h), and so does every row a
//     damaged journal may have named (and every reply while the damage
//     covers the replies: it may have taken the note that a message was
//     answered);
//   - a sent message whose move to the history fails ends the session:
//     nothing more is sent until the moves can be made;
//   - each listed row is visited once, in list order; a row that is not
//     due, refused or not sent stays queued; a confirmed one is moved to the
//     history (SendDate = the clock's now) and leaves the view's list;
//   - it yields at its start, before the probe and before each due row;
//     the window closing at a yield ends it without touching the view again;
//   - after the loop started, every other end calls view.loopEnded().
// How it ended and what it did: SendSessionResult.

#include "base/app/error_record.h"
#include "base/device/session_setup.h"
#include "base/outbox/send_journal.h"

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
    // The queue's name in the send journal ("outbox", "replies").
    virtual QString journalName() const = 0;
    // The row as it stands now; nullopt when it is no longer queued.
    // Throws AppError when the database cannot be read.
    virtual std::optional<QueuedMessage> read(const QVariant& key) = 0;
    // The largest key the queue holds now; 0 when it is empty. Throws
    // AppError when the database cannot be read.
    virtual qint64 lastKey() = 0;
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
    // A message whose first parts went out before the device refused the
    // rest (followed by the phone).
    QString partlySent = QStringLiteral("Sent In Part (The Device Refused The Rest), Waits For Your Decision :");
    // A message the device sent but that could not be moved to the history
    // (followed by the phone and the reason); the session stops, and the
    // move is made at the next one, never the send.
    QString notRecorded = QStringLiteral("Sent But Not Recorded, Never Sent Again :");
    // The session ended by an error (followed by its description).
    QString errorStatus = QStringLiteral("Send Session Ended By An Error: ");
    // The line cannot be put back in step: the rest stays queued.
    QString noAnswer = QStringLiteral("No answer from the device");
    // The journal cannot be written (followed by why): nothing more is sent.
    QString journalFailed = QStringLiteral("Nothing Sent, The Send Journal Cannot Be Written: ");
    // A row with an empty text (followed by the phone).
    QString emptyText = QStringLiteral("Not Sent, The Message Has No Text :");
    // The first row of the session the device cannot encode (followed by its reason).
    QString cannotEncode = QStringLiteral("Not Sent: ");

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
    NoAnswer,       // the device stopped answering: the rest stays queued
    NotRecorded,    // a sent message could not be moved to the history
    JournalFailed,  // the journal could not be read or written: nothing more sent
};

struct SendSessionResult {
    SendSessionEnd end = SendSessionEnd::AlreadyRunning;
    int sent = 0;         // moved to the history
    int refused = 0;      // the device reported a failure (the two below included)
    int empty = 0;        // an empty text: not handed to the device
    int cannotEncode = 0; // too long (or else not to be encoded) for the device
    int uncertain = 0;    // no answer after the hand-over: may have been sent
    int partlySent = 0;   // its first parts went out, the rest was refused: held
    int notRecorded = 0;  // sent, but the move to the history failed
    int gone = 0;         // deleted elsewhere before it was sent
    int completed = 0;    // known as sent from an earlier session: moved now
    int held = 0;         // outcome unknown: skipped, waiting for the operator
    int heldDamaged = 0;  // skipped: a damaged journal may have named it
    ErrorRecord error;    // with Failed, JournalFailed and NotRecorded
};

// The texts the session shows, for tests and the window's own use.
QString SendDetailsText(const QString& name, const QString& phone, const QString& text);
QString SendStatusText(const QString& phone, int counter, int total);
// The last status of a finished session: finished, then what was not sent
// and why ("Send Session Is Finished (1 Without Text, 2 Refused By The
// Device, 2 May Have Been Sent And Wait For Your Decision)").
QString SessionSummaryText(const QString& finished, const SendSessionResult& result);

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

    SendSessionResult run(GsmDevice& device, SendQueue& queue, SendJournal& journal, SendSessionView& view,
                          const SendSessionTexts& texts, const Clock& clock, const OperationState& operation,
                          const StopRequested& stopRequested);

private:
    bool m_running = false;
};
