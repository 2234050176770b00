#include "base/inbox/inbox_read.h"

#include "base/app/clock.h"
#include "base/app/product.h"
#include "base/app/yield.h"
#include "base/browse/rowset.h"
#include "base/data/db_values.h"
#include "base/device/gsm_device.h"
#include "base/device/session_setup.h"
#include "base/inbox/inbox_table.h"
#include "base/inbox/read_texts.h"

namespace {

// How many of the entries read and let go the device deleted: those of
// them no longer in its list.
int LetGoDeleted(GsmDevice& device, int dealtWith)
{
    int left = 0;
    for (const DeviceMessage& entry : device.Messages().Entries())
        left += IsLetGo(entry) ? 1 : 0;
    return dealtWith - left;
}

} // namespace

InboxReadResult ReadInboxNow(GsmDevice& device, const OperationState& operation, const InboxReadReport& report,
                             const InboxReadOptions& options, const StoreInboxMessage& store)
{
    InboxReadResult result;
    auto status = [&report](const QString& text) {
        if (report.status)
            report.status(text);
    };
    try {
        SessionReport portReport;
        portReport.status = report.status;
        portReport.dialogs = report.dialogs;
        if (!SetMainCommParameters(device, SessionVariants::Inbox, portReport, SessionPurpose::Read)) {
            result.end = InboxReadEnd::NotConnected;
            if (device.LineGone() && device.LastError() != 0)
                status(DeviceGoneText(device));
            return result;
        }

        ReadChoices choices;
        choices.status = status;
        choices.memory = MemoryForListEntry(options.memoryIndex);
        choices.concatenate = options.concatenate;
        choices.onlyNew = options.onlyNew;
        choices.deleteAfter = options.deleteAfterRead;
        if (options.partsWait)
            choices.beforeMessages = [&] { options.partsWait->beginReading(); };
        int letGoDealtWith = 0;
        choices.perMessage = [&](const DeviceMessage& message) {
            if (options.clock && options.partsWait
                && options.partsWait->waiting(device.MessageMemory(), message, options.clock->now())) {
                ++result.listing.waiting;
                return false;
            }
            if (IsLetGo(message)) {
                result.listing.letGo(message);
                ++letGoDealtWith;
                return true; // deleted with the rest under "Delete After Read"
            }
            try {
                store(message);
            } catch (const std::exception&) {
                ++result.failed;
                return false;
            }
            ++result.stored;
            return true;
        };

        const ReadResult read = ReadDeviceMessages(device, operation, choices);
        result.deleted = read.deleted;
        switch (read.outcome) {
        case ReadOutcome::Stopped: result.end = InboxReadEnd::Stopped; break;
        case ReadOutcome::FetchFailed: result.end = InboxReadEnd::FetchFailed; break;
        case ReadOutcome::NoNewMessage: result.end = InboxReadEnd::NoNewMessage; break;
        case ReadOutcome::Read: result.end = InboxReadEnd::Read; break;
        }
        if (read.outcome == ReadOutcome::Read || read.outcome == ReadOutcome::NoNewMessage) {
            if (options.partsWait && read.outcome == ReadOutcome::Read)
                options.partsWait->endReading();
            result.listing.unreadable = device.Messages().Unreadable();
            // What was let go is deleted like a stored message: whatever of
            // it is no longer listed.
            if (options.deleteAfterRead)
                result.listing.letGoDeleted = LetGoDeleted(device, letGoDealtWith);
            const QString rest = ListingOutcomeText(result.listing);
            if (read.outcome == ReadOutcome::NoNewMessage) {
                if (!rest.isEmpty())
                    status(NoNewMessagesText + rest);
            } else if (result.failed > 0 || !rest.isEmpty()) {
                status(
                    MessagesCountText(device.Messages().Count(), result.failed, QStringLiteral("Could Not Be Stored"))
                    + rest);
            }
        }
    } catch (const std::exception& error) {
        result.end = InboxReadEnd::Failed;
        result.error = ErrorRecordOf(error);
        status(ErrorEndText(QStringLiteral("Read Ended By An Error: "), result.error));
    }
    return result;
}

void AppendInboxRow(RowSet& list, const DeviceMessage& message)
{
    const bool added = list.addNew() && list.setValue(InboxTable::Phone, message.Sender)
        && list.setValue(InboxTable::Message, message.Text)
        && list.setValue(InboxTable::ReceivedAt, DbDateTime(message.Time)) && list.writeCurrent();
    if (!added) {
        const ErrorRecord error = list.lastError();
        if (list.isAddingRow())
            list.cancelChanges();
        throw AppError(error.number ? error
                                    : ErrorRecord{ErrorNumber::DatabaseFailure,
                                                  QStringLiteral("The message could not be stored"), AppTitle()});
    }
}
