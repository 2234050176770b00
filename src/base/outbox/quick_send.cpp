#include "base/outbox/quick_send.h"

#include "base/app/dialogs.h"
#include "base/app/error_record.h"
#include "base/app/notice.h"
#include "base/app/yield.h"
#include "base/device/gsm_device.h"
#include "base/device/session_setup.h"
#include "base/outbox/send_session.h"

namespace {

const QString SendOperation = QStringLiteral("Send Operation");

} // namespace

QString TrimSpaces(const QString& text)
{
    // The range from first up to but not including last shrinks from both sides: "  a " ends with
    // first 2 and last 3, giving "a". Text of spaces only ends with both equal, giving an empty
    // string.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QuickSendOutcome RunQuickSend(GsmDevice& device, const QuickSendRequest& request, const QuickSendReport& report,
                              const OperationState& operation)
{
    auto status = [&](const QString& text) {
        if (report.status)
            report.status(text);
    };
    auto refuse = [&](const QString& box, const QString& line) {
        if (report.dialogs)
            report.dialogs->message(SendOperation, box, DialogIcon::Information);
        status(line);
    };

    if (!YieldToEvents(operation))
        return QuickSendOutcome::Abandoned;
    if (request.phone.isEmpty()) {
        refuse(QStringLiteral("Please Enter Phone First"), QStringLiteral("No Phone No"));
        return QuickSendOutcome::NoPhone;
    }
    if (request.text.isEmpty()) {
        refuse(QStringLiteral("No Message To Send"), QStringLiteral("Nothing To Send"));
        return QuickSendOutcome::NoText;
    }

    SessionReport setupReport;
    setupReport.status = report.status;
    setupReport.dialogs = report.dialogs;
    const SessionVariant& variant = SessionVariants::QuickSend;
    if (!SetMainCommParameters(device, variant, setupReport, SessionPurpose::Send))
        return QuickSendOutcome::NotConnected;

    try {
        const MessageSettings parameters = ReadSMSParameters(device);
        WriteSMSParameters(device, parameters, setupReport);
        switch (SendProbe(device, variant, setupReport, operation)) {
        case ProbeResult::Answered: break;
        case ProbeResult::Failed: return QuickSendOutcome::ProbeFailed;
        case ProbeResult::Stopped: return QuickSendOutcome::Abandoned;
        }

        const QString phone = TrimSpaces(request.phone);
        // A toggle not pressed takes what the message step applied; the
        // message carries all three, so what another window writes into the
        // shared device while the probe yields does not reach it.
        const OutgoingSms message =
            ToggledSms(phone, TrimSpaces(request.text), request.flash, request.longMessage, request.unicode)
                .resolvedOver(SmsOptions{*parameters.longMessage, *parameters.character, *parameters.validity});
        // The device may take the whole time-out: the window says it sends.
        status(SendingStatus + phone + QStringLiteral(" Please Wait..."));
        const SendOutcome outcome = device.SendSms(message);
        if (outcome.sent()) {
            status(QStringLiteral("Message Send To :") + phone);
            return QuickSendOutcome::Sent;
        }
        if (outcome.mayHaveBeenSent()) {
            status(MayHaveBeenSentStatus + phone);
            return QuickSendOutcome::MayHaveBeenSent;
        }
        status(QStringLiteral("Send Fail"));
        return QuickSendOutcome::Refused;
    } catch (const std::exception&) {
        status(QStringLiteral("Send Error"));
        return QuickSendOutcome::Error;
    }
}
