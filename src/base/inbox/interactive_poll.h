#pragma once

// One poll of the interactive window (ReadSMSNow): the port step, one
// reading of the device's message list, the keyword engine for each message
// (ModifyDataBase, through the view), the deletion of answered messages and
// then the reply run (SendSMSNow, through the view).
//
// Steps:
//   1. A poll already running: return at once (AlreadyRunning).
//   2. Status "Try To Connect... Please wait..."; port step with the
//      interactive texts. Not connected: end.
//   3. ReadDeviceMessages: reading status, one yield (the window closing
//      ends the poll quietly), memory of the view's list, concatenation on,
//      fetch, error check. A failed fetch shows the count and ends: nothing
//      is matched and no reply is sent.
//   4. Each entry, in list order:
//      - a message whose other parts are not there yet waits for them
//        (MissingPartsWait): nothing is done with it;
//      - a status report or a stored message is read and let go: deleted
//        when "Delete Message" is ticked;
//      - a WAP push (data for an application port) and a message from a
//        name are not answered, and stay;
//      - a text goes to view.modifyDataBase, which matches what the sender
//        wrote. When "Delete Message" is ticked, the message is noted in the
//        send journal as answered before its reply is queued (beforeReply):
//        a note that cannot be written queues nothing for it, and the
//        status says why. After its reply row was stored it is deleted on
//        the device; the note ends when the delete succeeds. A message the
//        journal notes as answered (its delete was refused) is not answered
//        again: its delete is tried again. A message whose handling fails
//        (the engine throws) is counted, stays on the device (its note
//        withdrawn), and the walk goes on with the next one.
//   5. The count ("Total Messages: n", with the failed messages, the
//      refused deletes, the replies not queued, the replies waiting for a
//      decision (those that may have been sent, and those a damaged journal
//      holds), what was let go, waits or could not be read, when there are
//      any); the poll time recorded; the reply run; the count again.
//
// Every end of the poll, an error included, clears PollRunning and records
// the poll time (LastCheckTime), so the timer's next poll comes a full
// interval later and never on every tick. An error outside a single message
// (the port, the fetch, the reply run) ends the poll there, with the error on
// the status line; what was done before stays done.

#include "base/app/error_record.h"
#include "base/inbox/listing_outcome.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class Clock;
class GsmDevice;
class OperationState;
class SendJournal;

// The message being matched, as the device reports it.
struct ReceivedMessage {
    QString Sender;
    QString Text;     // as received: a missing part's mark included
    QString TimeText; // the time stamp in the general date form
    // What the sender wrote, run by run (DeviceMessage::TextRuns); empty:
    // Text is all of it.
    QStringList TextRuns = {};
    bool PartsMissing = false;
    // The sender is a name, not a number: nobody to answer.
    bool SenderIsName = false;
    // Called once a reply to the message is to be queued, before anything
    // is written; false: nothing is queued (the poll could not note the
    // message as answered). Empty: nothing to do first.
    std::function<bool()> beforeReply = {};
};

// The window's state that the poll keeps.
struct PollState {
    bool PollRunning = false;
    // The end of the last poll; unset until the first poll ends.
    std::optional<QDateTime> LastCheckTime;
    // The messages waiting for their other parts, as the poll has seen them.
    MissingPartsWait partsWait;
};

// The interactive window, as the poll sees it. Options are asked at the
// moment they are used, so a change made while the poll yields applies to
// the messages after it.
class PollView {
public:
    virtual ~PollView() = default;
    virtual void showStatus(const QString& text) = 0;
    // The "Memory:" list's position (0 "SIM", 1 "Phone"; other: unchanged).
    virtual int memoryIndex() const = 0;
    // "Delete Message" ticked.
    virtual bool deleteAnsweredMessages() const = 0;
    // ModifyDataBase for one message: true when a reply row was queued (and
    // stored). Throws AppError (or another std::exception) when it fails;
    // nothing of that message is then stored.
    virtual bool modifyDataBase(const ReceivedMessage& message) = 0;
    // SendSMSNow. Returns false when the run ended the poll (an error, or
    // the window closing); the poll then ends without its last count line.
    virtual bool sendReplies() = 0;
    // The keys of the replies the window lists as queued, in list order:
    // the count line tells how many of them wait for the operator.
    virtual QList<QVariant> queuedReplies() const = 0;
};

enum class PollEnd {
    AlreadyRunning,
    NotConnected,
    FetchFailed,
    Stopped,  // the window closed during the yield
    Finished, // read, matched and the reply run done
    RunEnded, // the reply run ended the poll (error or close)
    Failed,   // an error outside a single message ended it
};

struct PollResult {
    PollEnd end = PollEnd::AlreadyRunning;
    int messages = 0;       // messages walked
    int queued = 0;         // replies queued
    int deleted = 0;        // answered messages deleted on the device
    int notDeleted = 0;     // answered messages the device did not delete
    int answeredBefore = 0; // answered by an earlier poll: not answered again
    int failed = 0;         // messages whose handling failed (left on the device)
    int notNoted = 0;       // matched, but the journal took no note: no reply queued
    QString notNotedWhy;    // why the note could not be written
    ListingCounts listing;  // what was let go, waits, was not answered or could not be read
    int heldReplies = 0;    // at the last count: queued replies that may have been sent
    int heldByDamage = 0;   // at the last count: queued replies a damaged send journal holds
    ErrorRecord error;      // with Failed
};

// "Total Messages: n", and the failed messages, the answered messages the
// device did not delete, the replies not queued (and why), the replies
// waiting for the operator's decision and the rest of the listing
// (ListingOutcomeText) when there are any.
QString PollCountText(int count, const PollResult& result);
// The status of a poll ended by an error.
QString PollErrorText(const ErrorRecord& error);

PollResult ReadSMSNow(GsmDevice& device, const OperationState& operation, const Clock& clock, PollState& state,
                      PollView& view, SendJournal& journal);
