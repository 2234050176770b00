#include "base/inbox/interactive_poll.h"

#include "base/app/clock.h"
#include "base/app/general_date.h"
#include "base/app/yield.h"
#include "base/device/gsm_device.h"
#include "base/device/session_setup.h"
#include "base/inbox/read_texts.h"
#include "base/outbox/send_journal.h"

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
    PollState& m_state;
    const Clock& m_clock;
};

} // namespace

QString PollCountText(int count, int failed, int notDeleted, int heldReplies)
{
    QString text = MessagesCountText(count, failed, QStringLiteral("Could Not Be Handled"));
    if (notDeleted > 0)
        text += notDeleted == 1
            ? QStringLiteral("; The Device Refused To Delete 1 Answered Message (Not Answered Again)")
            : QStringLiteral("; The Device Refused To Delete %1 Answered Messages (Not Answered "
                             "Again)")
                  .arg(notDeleted);
    if (heldReplies > 0)
        text += heldReplies == 1
            ? QStringLiteral("; 1 Reply May Have Been Sent And Waits For Your Decision")
            : QStringLiteral("; %1 Replies May Have Been Sent And Wait For Your Decision").arg(heldReplies);
    return text;
}

namespace {

ReceivedIdentity IdentityOf(const QString& memory, const DeviceMessage& message)
{
    return ReceivedIdentity{memory, message.Index, message.Sender, message.Time.toString(Qt::ISODate),
                            SendJournal::Digest(message.Sender, message.Text)};
}

int WaitingReplies(const SendJournal& journal)
{
    int waiting = 0;
    for (const SendJournal::Entry& entry : journal.entries(QStringLiteral("replies")))
        waiting += entry.state == SendJournal::State::InFlight ? 1 : 0;
    return waiting;
}

} // namespace

QString PollErrorText(const ErrorRecord& error)
{
    return ErrorEndText(QStringLiteral("Poll Ended By An Error: "), error);
}

PollResult ReadSMSNow(GsmDevice& device, const OperationState& operation, const Clock& clock, PollState& state,
                      PollView& view, SendJournal& journal)
{
    PollResult result;
    if (state.PollRunning)
        return result;
    PollGuard guard(state, clock);

    auto status = [&view](const QString& text) { view.showStatus(text); };
    try {
        SessionReport report;
        report.status = status;
        if (!SetMainCommParameters(device, SessionVariants::Interactive, report, SessionPurpose::Read)) {
            result.end = PollEnd::NotConnected;
            return result;
        }

        QString why;
        if (!journal.load(&why))
            throw AppError(ErrorNumber::DatabaseFailure, QStringLiteral("The send journal cannot be read: ") + why,
                           QStringLiteral("SendJournal"));

        QList<ReceivedIdentity> listed;
        // The delete of an answered message, noted in the journal until the
        // device has done it, so that no later poll answers it again.
        auto deleteAnswered = [&](const DeviceMessage& message, const ReceivedIdentity& identity) {
            device.Messages().Delete(message.Index);
            if (device.LastError() == 0) {
                ++result.deleted;
                journal.noteDeleted(identity);
            } else {
                ++result.notDeleted;
            }
        };
        ReadChoices choices;
        choices.status = status;
        choices.memory = MemoryForListEntry(view.memoryIndex());
        choices.concatenate = true;
        choices.perMessage = [&](const DeviceMessage& message) {
            ++result.messages;
            const ReceivedIdentity identity = IdentityOf(device.MessageMemory(), message);
            listed.append(identity);
            if (journal.answered(identity)) {
                ++result.answeredBefore;
                deleteAnswered(message, identity);
                return false;
            }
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
            if (queued)
                ++result.queued;
            if (queued && view.deleteAnsweredMessages()) {
                QString unwritten;
                journal.noteAnswered(identity, &unwritten); // a delete that works needs no note
                deleteAnswered(message, identity);
            }
            return false; // deleted here, not by the reader
        };

        const ReadResult read = ReadDeviceMessages(device, operation, choices);
        switch (read.outcome) {
        case ReadOutcome::Stopped: result.end = PollEnd::Stopped; return result;
        case ReadOutcome::FetchFailed: result.end = PollEnd::FetchFailed; return result;
        case ReadOutcome::NoNewMessage: // not asked for by this reader
        case ReadOutcome::Read: break;
        }
        // Noted messages the device no longer lists are gone from it.
        for (const ReceivedIdentity& noted : journal.answeredIn(device.MessageMemory())) {
            if (!listed.contains(noted))
                journal.noteDeleted(noted);
        }

        const int count = device.Messages().Count();
        status(PollCountText(count, result.failed, result.notDeleted, WaitingReplies(journal)));
        state.LastCheckTime = clock.now();

        if (!view.sendReplies()) {
            result.end = PollEnd::RunEnded;
            return result;
        }
        status(PollCountText(count, result.failed, result.notDeleted, WaitingReplies(journal)));
        result.end = PollEnd::Finished;
    } catch (const std::exception& error) {
        result.end = PollEnd::Failed;
        result.error = ErrorRecordOf(error);
        status(PollErrorText(result.error));
    }
    return result;
}
