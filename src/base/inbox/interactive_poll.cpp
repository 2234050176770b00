#include "base/inbox/interactive_poll.h"

#include "base/app/clock.h"
#include "base/app/general_date.h"
#include "base/app/yield.h"
#include "base/device/gsm_device.h"
#include "base/device/session_setup.h"
#include "base/inbox/read_texts.h"
#include "base/outbox/held_rows.h"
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
    // Held by reference, so the state and the clock must outlive the poll.
    PollState& m_state;
    const Clock& m_clock;
};

} // namespace

QString PollCountText(int count, const PollResult& result)
{
    const int heldReplies = result.heldReplies;
    QString text = MessagesCountText(count, result.failed, QStringLiteral("Could Not Be Handled"));
    if (result.notDeleted > 0)
        text += result.notDeleted == 1
            ? QStringLiteral("; The Device Refused To Delete 1 Answered Message (Not Answered Again)")
            : QStringLiteral("; The Device Refused To Delete %1 Answered Messages (Not Answered "
                             "Again)")
                  .arg(result.notDeleted);
    if (result.notNoted > 0)
        text += QStringLiteral("; %1 Not Queued: The Send Journal Cannot Be Written (%2)")
                    .arg(result.notNoted == 1 ? QStringLiteral("1 Reply")
                                              : QStringLiteral("%1 Replies").arg(result.notNoted),
                         result.notNotedWhy);
    if (heldReplies > 0)
        text += heldReplies == 1
            ? QStringLiteral("; 1 Reply May Have Been Sent And Waits For Your Decision")
            : QStringLiteral("; %1 Replies May Have Been Sent And Wait For Your Decision").arg(heldReplies);
    if (result.heldByDamage > 0)
        text += result.heldByDamage == 1
            ? QStringLiteral("; 1 Reply Waits For Your Decision As The Send Journal Was Damaged")
            : QStringLiteral("; %1 Replies Wait For Your Decision As The Send Journal Was Damaged")
                  .arg(result.heldByDamage);
    return text + ListingOutcomeText(result.listing);
}

namespace {

ReceivedIdentity IdentityOf(const QString& memory, const DeviceMessage& message)
{
    return ReceivedIdentity{memory, message.Index, message.Sender, message.Time.toString(Qt::ISODate),
                            SendJournal::Digest(message.Sender, message.Text)};
}

// Counts the queued replies that wait for the operator's decision.
void CountHeldReplies(const SendJournal& journal, const QList<QVariant>& queued, PollResult& result)
{
    const QString replies = QStringLiteral("replies");
    result.heldReplies = 0;
    result.heldByDamage = 0;
    for (const QVariant& key : queued) {
        if (const std::optional<SendJournal::Entry> entry = journal.entry(replies, key.toLongLong()))
            result.heldReplies += entry->state == SendJournal::State::InFlight ? 1 : 0;
        else if (HeldByDamage(journal, replies, key.toLongLong()))
            ++result.heldByDamage;
    }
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
            if (device.LineGone() && device.LastError() != 0)
                status(DeviceGoneText(device));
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
        choices.beforeMessages = [&] { state.partsWait.beginReading(); };
        choices.perMessage = [&](const DeviceMessage& message) {
            ++result.messages;
            const QString memory = device.MessageMemory();
            if (state.partsWait.waiting(memory, message, clock.now())) {
                ++result.listing.waiting;
                return false;
            }
            if (IsLetGo(message)) {
                // Nothing to answer, and nothing the inbox keeps: gone with
                // the answered messages, so that they do not fill the SIM.
                result.listing.letGo(message);
                if (view.deleteAnsweredMessages()) {
                    device.Messages().Delete(message.Index);
                    if (device.LastError() == 0)
                        ++result.listing.letGoDeleted;
                }
                return false;
            }
            if (message.kind == DeviceMessage::Kind::ToPort) {
                ++result.listing.pushes; // an MMS notice is no text to answer
                return false;
            }
            if (message.SenderIsName) {
                ++result.listing.fromNames; // nobody to answer, no client to add
                return false;
            }
            const ReceivedIdentity identity = IdentityOf(memory, message);
            listed.append(identity);
            if (journal.answered(identity)) {
                ++result.answeredBefore;
                deleteAnswered(message, identity);
                return false;
            }
            const bool deleteAfter = view.deleteAnsweredMessages();
            bool noted = false;
            ReceivedMessage received;
            received.Sender = message.Sender;
            received.Text = message.Text;
            received.TimeText = GeneralDateText(message.Time);
            received.TextRuns = message.TextRuns;
            received.PartsMissing = message.PartsMissing;
            received.SenderIsName = message.SenderIsName;
            if (deleteAfter) {
                // Noted before the reply is queued: a message whose delete
                // is refused must never be answered again, so no reply goes
                // without the note.
                received.beforeReply = [&] {
                    QString why;
                    noted = journal.noteAnswered(identity, &why);
                    if (!noted) {
                        ++result.notNoted;
                        result.notNotedWhy = why;
                    }
                    return noted;
                };
            }
            bool queued = false;
            try {
                queued = view.modifyDataBase(received);
            } catch (const std::exception&) {
                // Nothing of this message was stored: it stays on the device
                // and is read again at the next poll.
                if (noted)
                    journal.noteDeleted(identity); // withdrawn: it was not answered
                ++result.failed;
                return false;
            }
            if (queued)
                ++result.queued;
            if (queued && deleteAfter)
                deleteAnswered(message, identity);
            return false; // deleted here, not by the reader
        };

        const ReadResult read = ReadDeviceMessages(device, operation, choices);
        switch (read.outcome) {
        case ReadOutcome::Stopped: result.end = PollEnd::Stopped; return result;
        case ReadOutcome::FetchFailed: result.end = PollEnd::FetchFailed; return result;
        case ReadOutcome::NoNewMessage: // not asked for by this reader
        case ReadOutcome::Read: break;
        }
        state.partsWait.endReading();
        result.listing.unreadable = device.Messages().Unreadable();
        // Noted messages the device no longer lists are gone from it.
        for (const ReceivedIdentity& noted : journal.answeredIn(device.MessageMemory())) {
            if (!listed.contains(noted))
                journal.noteDeleted(noted);
        }

        const int count = device.Messages().Count();
        CountHeldReplies(journal, view.queuedReplies(), result);
        status(PollCountText(count, result));
        state.LastCheckTime = clock.now();

        if (!view.sendReplies()) {
            result.end = PollEnd::RunEnded;
            return result;
        }
        CountHeldReplies(journal, view.queuedReplies(), result);
        status(PollCountText(count, result));
        result.end = PollEnd::Finished;
    } catch (const std::exception& error) {
        result.end = PollEnd::Failed;
        result.error = ErrorRecordOf(error);
        status(PollErrorText(result.error));
    }
    return result;
}
