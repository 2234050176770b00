/*
 * Performs one poll: it reads the device's messages, passes each to the view for matching, and
 * then has the view send the queued replies. PollState is shared between calls and keeps two polls
 * from overlapping, while PollGuard restores it on each way out. The view supplies the options and
 * actions, and ReadDeviceMessages drives the walk. Replies start only after the walk is over.
 */
#include "base/inbox/interactive_poll.h"

#include "base/app/clock.h"
#include "base/app/general_date.h"
#include "base/app/yield.h"
#include "base/device/gsm_device.h"
#include "base/device/session_setup.h"
#include "base/inbox/read_texts.h"

#include <exception>

namespace {

// Marks the poll as running for its lifetime and records its end on every
// way out.
class PollGuard {
public:
    PollGuard(PollState& state, const Clock& clock) : m_state(state), m_clock(clock) { m_state.PollRunning = true; }
    ~PollGuard()
    {
        m_state.LastCheckTime = m_clock.now();
        m_state.PollRunning = false;
    }
    PollGuard(const PollGuard&) = delete;
    PollGuard& operator=(const PollGuard&) = delete;

private:
    // Held by reference, so the state and the clock must outlive the poll.
    PollState& m_state;
    const Clock& m_clock;
};

} // namespace

QString PollCountText(int count, int failed)
{
    return MessagesCountText(count, failed, QStringLiteral("Could Not Be Handled"));
}

QString PollErrorText(const ErrorRecord& error)
{
    return ErrorEndText(QStringLiteral("Poll Ended By An Error: "), error);
}

PollResult ReadSMSNow(GsmDevice& device, const OperationState& operation, const Clock& clock, PollState& state,
                      PollView& view)
{
    PollResult result;
    // A yield lets other events run, so a second call can arrive while the first is still at work.
    // It leaves with the default AlreadyRunning and touches nothing.
    if (state.PollRunning)
        return result;
    // Must come after the test above: a guard made by a refused call would clear the flag of the
    // poll still running.
    PollGuard guard(state, clock);

    auto status = [&view](const QString& text) { view.showStatus(text); };
    try {
        SessionReport report;
        report.status = status;
        if (!SetMainCommParameters(device, SessionVariants::Interactive, report, SessionPurpose::Read)) {
            result.end = PollEnd::NotConnected;
            return result;
        }

        ReadChoices choices;
        choices.status = status;
        choices.memory = MemoryForListEntry(view.memoryIndex());
        choices.concatenate = true;
        choices.deleteAfter = true; // perMessage decides which
        choices.perMessage = [&](const DeviceMessage& message) {
            ++result.messages;
            const ReceivedMessage received{message.Sender, message.Text, GeneralDateText(message.Time)};
            bool queued = false;
            try {
                queued = view.modifyDataBase(received);
            } catch (const std::exception&) {
                // Nothing of this message was stored: it stays on the device
                // and is read again at the next poll.
                ++result.failed;
                return false;
            }
            // Of five messages where three queue a reply, one matches nothing and one throws,
            // messages is 5, queued 3 and failed 1; at most three can be deleted.
            if (queued)
                ++result.queued;
            // A message without a queued reply stays on the device whatever the option says.
            return queued && view.deleteAnsweredMessages();
        };

        const ReadResult read = ReadDeviceMessages(device, operation, choices);
        result.deleted = read.deleted;
        switch (read.outcome) {
        // Both early ends skip the replies, and the guard still records the time.
        case ReadOutcome::Stopped: result.end = PollEnd::Stopped; return result;
        case ReadOutcome::FetchFailed: result.end = PollEnd::FetchFailed; return result;
        case ReadOutcome::NoNewMessage: // not asked for by this reader
        case ReadOutcome::Read: break;
        }

        const int count = device.Messages().Count();
        status(PollCountText(count, result.failed));
        // Gives the state a fresh time while the replies are being sent; the guard overwrites it
        // when the poll ends.
        state.LastCheckTime = clock.now();

        if (!view.sendReplies()) {
            result.end = PollEnd::RunEnded;
            return result;
        }
        // Shown again because sending may have changed the status line; the count is the one taken
        // before the replies.
        status(PollCountText(count, result.failed));
        result.end = PollEnd::Finished;
    } catch (const std::exception& error) {
        result.end = PollEnd::Failed;
        result.error = ErrorRecordOf(error);
        status(PollErrorText(result.error));
    }
    return result;
}
