#include "base/inbox/inbox_read.h"

#include "base/app/product.h"
#include "base/app/yield.h"
#include "base/browse/rowset.h"
#include "base/data/db_values.h"
#include "base/device/gsm_device.h"
#include "base/device/session_setup.h"
#include "base/inbox/read_texts.h"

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
            return result;
        }

        ReadChoices choices;
        choices.status = status;
        choices.memory = MemoryForListEntry(options.memoryIndex);
        choices.concatenate = options.concatenate;
        choices.onlyNew = options.onlyNew;
        choices.deleteAfter = options.deleteAfterRead;
        choices.perMessage = [&](const DeviceMessage& message) {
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
        if (result.failed > 0)
            status(MessagesCountText(device.Messages().Count(), result.failed, QStringLiteral("Could Not Be Stored")));
    } catch (const std::exception& error) {
        result.end = InboxReadEnd::Failed;
        result.error = ErrorRecordOf(error);
        status(ErrorEndText(QStringLiteral("Read Ended By An Error: "), result.error));
    }
    return result;
}

void AppendInboxRow(RowSet& list, const DeviceMessage& message)
{
    const bool added = list.addNew() && list.setValue(QStringLiteral("InPhone"), message.Sender)
        && list.setValue(QStringLiteral("InMsg"), message.Text)
        && list.setValue(QStringLiteral("InDate"), DbDateTime(message.Time)) && list.writeCurrent();
    if (!added) {
        const ErrorRecord error = list.lastError();
        if (list.isAddingRow())
            list.cancelChanges();
        throw AppError(error.number ? error
                                    : ErrorRecord{ErrorNumber::DatabaseFailure,
                                                  QStringLiteral("The message could not be stored"), AppTitle()});
    }
}
