#include "base/device/session_setup.h"

#include "base/app/dialogs.h"
#include "base/app/error_record.h"
#include "base/app/notice.h"
#include "base/app/yield.h"
#include "base/device/device_settings.h"

namespace {

// These strings must stay above the variants that copy them: objects of one source file are
// initialised in the order of their definitions.
const QString CantConnect = QStringLiteral("Cant Connect To Device Please Check Your Connection");
const QString CantConnectAbort = QStringLiteral("Cant Connect To Device Please Check Your Connection ,Abort Send");
const QString ConnectionOk = QStringLiteral("Connection Is Ok");
const QString ConnectionError = QStringLiteral("Connection Error");

// Callers pass each variant text without testing it, because empty ones are dropped here. The
// check of report.status matters too: calling an empty std::function throws.
void ShowStatus(const SessionReport& report, const QString& text)
{
    if (!text.isEmpty() && report.status)
        report.status(text);
}

void ShowBox(const SessionReport& report, const QString& title, const QString& text)
{
    if (!text.isEmpty() && report.dialogs)
        report.dialogs->message(title, text, DialogIcon::Information);
}

} // namespace

QString CantConnectText()
{
    return CantConnect;
}

namespace SessionVariants {

// Has no boxes, so a failure shows on the status line only. Without a portTimeout the port step
// leaves the device's time-out alone.
const SessionVariant OutBox{
    .statusBeforeSend = QStringLiteral("Try To Start Connection"),
    .statusBeforeRead = QString(),
    .portFailBoxText = QString(),
    .portFailBoxTitle = QString(),
    .portFailStatus = CantConnectAbort,
    .notConnectedStatus = QStringLiteral("Error In Connection Please Check Your Device"),
    .portOkStatus = ConnectionOk,
    .portTimeout = std::nullopt,
    .probeFailBoxText = QString(),
    .probeFailBoxTitle = QString(),
    .probeFailStatus = CantConnect,
};

// The 10000 ms hold for the port step; SetSMSParameters later replaces them with the stored
// Timeout.
const SessionVariant QuickSend{
    .statusBeforeSend = QStringLiteral("Start Connection"),
    .statusBeforeRead = QString(),
    .portFailBoxText = CantConnect,
    .portFailBoxTitle = ConnectionError,
    .portFailStatus = CantConnectAbort,
    .notConnectedStatus = QString(),
    .portOkStatus = ConnectionOk,
    .portTimeout = 10000,
    // The window's own spelling of this box.
    .probeFailBoxText = QStringLiteral("Cant Connect To Device Please Check Your Coneection"),
    .probeFailBoxTitle = ConnectionError,
    .probeFailStatus = QStringLiteral("Cant Connect To Device Please Check Your Coneection"),
};

// The box for an unanswered port probe is the only thing this variant shows. A raised error ends
// the port step with nothing on screen, since notConnectedStatus is empty.
const SessionVariant Inbox{
    .statusBeforeSend = QString(),
    .statusBeforeRead = QString(),
    .portFailBoxText = CantConnect,
    .portFailBoxTitle = ConnectionError,
    .portFailStatus = QString(),
    .notConnectedStatus = QString(),
    .portOkStatus = QString(),
    .portTimeout = std::nullopt,
    .probeFailBoxText = QString(),
    .probeFailBoxTitle = QString(),
    .probeFailStatus = QString(),
};

// Carries a text for both purposes; SetMainCommParameters picks one by its purpose argument. A
// failed send probe is silent here, so a caller has to go by the result.
const SessionVariant Interactive{
    .statusBeforeSend = QStringLiteral("Try To Send SMS... Please wait..."),
    .statusBeforeRead = QStringLiteral("Try To Connect... Please wait..."),
    .portFailBoxText = QString(),
    .portFailBoxTitle = QString(),
    .portFailStatus = CantConnect,
    .notConnectedStatus = QString(),
    .portOkStatus = ConnectionOk,
    .portTimeout = std::nullopt,
    .probeFailBoxText = QString(),
    .probeFailBoxTitle = QString(),
    .probeFailStatus = QString(),
};

const SessionVariant Settings{};

} // namespace SessionVariants

bool SetMainCommParameters(GsmDevice& device, const SessionVariant& variant, const SessionReport& report,
                           SessionPurpose purpose)
{
    ShowStatus(report, purpose == SessionPurpose::Send ? variant.statusBeforeSend : variant.statusBeforeRead);
    bool connected = false;
    try {
        const DeviceSettings stored = ReadPortStepSettings();
        // While the line is open the settings wait for it to close; only
        // then are they checked.
        if (!device.IsOpen()) {
            PortSettings port = PortSettingsOf(stored);
            port.timeoutMs = variant.portTimeout;
            ApplyPortSettings(device, port);
        }
        (void)device.SMSC();
        connected = device.ErrorCheck() == 0;
    } catch (const std::exception&) {
        ShowStatus(report, variant.notConnectedStatus);
        return false;
    }

    if (connected) {
        ShowStatus(report, variant.portOkStatus);
    } else if (device.LastError() == GsmDevice::ErrorStopped) {
        // The operator stopped it: no connection fault to tell.
    } else {
        ShowBox(report, variant.portFailBoxTitle, variant.portFailBoxText);
        ShowStatus(report, variant.portFailStatus);
        ShowStatus(report, variant.notConnectedStatus);
    }
    return connected;
}

void SetSMSParameters(GsmDevice& device, const SessionReport& report)
{
    WriteSMSParameters(device, ReadSMSParameters(device), report);
}

MessageSettings ReadSMSParameters(GsmDevice& device)
{
    return MessageSettingsOf(ReadMessageStepSettings(device));
}

void WriteSMSParameters(GsmDevice& device, const MessageSettings& values, const SessionReport& report)
{
    if (ApplyMessageSettings(device, values))
        return;
    // The probe that follows clears the error: say it now, or nobody will.
    const QString text = QStringLiteral("The service centre stored in the settings was not taken: %1 "
                                        "Messages go through the service centre in use.")
                             .arg(device.LastErrorText());
    if (report.warning)
        report.warning(text);
    else
        ShowBox(report, AppTitle(), text);
}

ProbeResult SendProbe(GsmDevice& device, const SessionVariant& variant, const SessionReport& report,
                      const OperationState& operation)
{
    if (!YieldToEvents(operation))
        return ProbeResult::Stopped;
    (void)device.SignalStrengh();
    if (device.ErrorCheck() == 0)
        return ProbeResult::Answered;
    if (device.LastError() == GsmDevice::ErrorStopped)
        return ProbeResult::Stopped;
    ShowBox(report, variant.probeFailBoxTitle, variant.probeFailBoxText);
    ShowStatus(report, variant.probeFailStatus);
    return ProbeResult::Failed;
}

bool DeviceSessionSetup(GsmDevice& device, const SessionVariant& variant, const SessionReport& report,
                        const OperationState& operation)
{
    if (!SetMainCommParameters(device, variant, report, SessionPurpose::Send))
        return false;
    // Runs outside any try block: a bad stored number leaves this function as an exception, not as
    // false.
    SetSMSParameters(device, report);
    // Failed and Stopped both become false here; a caller that must tell them apart has to call
    // SendProbe itself.
    return SendProbe(device, variant, report, operation) == ProbeResult::Answered;
}

std::optional<QString> MemoryForListEntry(int index)
{
    // A list with nothing selected usually reports -1, which lands in the default branch and
    // leaves the device's memory unchanged.
    switch (index) {
    case 0: return QStringLiteral("SM");
    case 1: return QStringLiteral("ME");
    default: return std::nullopt;
    }
}

QString ReadFailedText(const QString& why)
{
    return QStringLiteral("Messages Could Not Be Read: ") + why;
}

QString TotalMessagesText(int count, bool hint)
{
    // A count of 3 with the hint gives two lines; a count of 0 gives "Total Messages: 0" alone.
    QString text = QStringLiteral("Total Messages: ") + QString::number(count);
    if (hint && count > 0)
        text += QStringLiteral("\n(double click on a message to view)");
    return text;
}

ReadResult ReadDeviceMessages(GsmDevice& device, const OperationState& operation, const ReadChoices& choices)
{
    ReadResult result;
    auto status = [&](const QString& text) {
        if (choices.status)
            choices.status(text);
    };

    status(choices.readingText);
    if (!YieldToEvents(operation) || (choices.stillWanted && !choices.stillWanted())) {
        result.outcome = ReadOutcome::Stopped;
        return result;
    }

    if (choices.memory)
        device.setMessageMemory(*choices.memory);
    GsmMessages& messages = device.Messages();
    if (choices.concatenate)
        messages.Concatenate = *choices.concatenate;
    messages.Fetch(2);

    const qint16 failed = choices.showErrorsIn ? ReportDeviceError(device, *choices.showErrorsIn, choices.caption)
                                               : device.ErrorCheck();
    if (failed != 0) {
        // Not the count: an empty list would look like an empty device.
        result.outcome = ReadOutcome::FetchFailed;
        status(ReadFailedText(device.LastErrorText()));
        return result;
    }
    if (choices.onlyNew && !messages.NewMessages()) {
        result.outcome = ReadOutcome::NoNewMessage;
        status(NoNewMessagesText);
        return result;
    }
    result.outcome = ReadOutcome::Read;
    if (choices.beforeMessages)
        choices.beforeMessages();
    // Walk a snapshot: deleting an entry from the live list skips nothing.
    const QList<DeviceMessage> entries = messages.Entries();
    for (const DeviceMessage& entry : entries) {
        const int index = entry.Index;
        const DeviceMessage* item = messages.Item(index);
        if (!item)
            continue;
        const DeviceMessage message = *item; // a copy: Delete changes the list
        const bool dealtWith = choices.perMessage ? choices.perMessage(message) : true;
        if (!dealtWith)
            continue;
        ++result.messagesDealtWith;
        if (choices.deleteAfter) {
            messages.Delete(index);
            if (device.LastError() == 0)
                ++result.deleted;
        }
    }

    status(TotalMessagesText(messages.Count(), choices.countHint));
    return result;
}
