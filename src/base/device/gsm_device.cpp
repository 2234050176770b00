#include "base/device/gsm_device.h"

#include "base/app/device_wait.h"
#include "base/app/dialogs.h"
#include "base/device/pdu.h"
#include "base/settings/pin_protection.h"

#include <QScopeGuard>
#include <QStringList>

QStringList LongMessageNames()
{
    return {QStringLiteral("Truncate"), QStringLiteral("Simple Split"), QStringLiteral("Formatted Split"),
            QStringLiteral("Concatenate")};
}

QStringList CharacterNames()
{
    return {QStringLiteral("Default Alphabet"), QStringLiteral("ANSI (8-Bit)"), QStringLiteral("Unicode (16-Bit)")};
}

QString LongMessageName(pdu::LongMode mode)
{
    return LongMessageNames().value(static_cast<int>(mode));
}

QString CharacterName(pdu::Alphabet set)
{
    return CharacterNames().value(static_cast<int>(set));
}

// Where text meets the enums: a name's position is its enum's value.
pdu::LongMode LongMessageByName(const QString& text)
{
    const qsizetype i = LongMessageNames().indexOf(text);
    return i < 0 ? pdu::LongMode::Truncate : static_cast<pdu::LongMode>(i);
}

pdu::Alphabet CharacterByName(const QString& text)
{
    const qsizetype i = CharacterNames().indexOf(text);
    return i < 0 ? pdu::Alphabet::Gsm7 : static_cast<pdu::Alphabet>(i);
}

// --- GsmMessages -------------------------------------------------------------

bool IsLetGo(const DeviceMessage& entry)
{
    return entry.kind == DeviceMessage::Kind::StatusReport || entry.kind == DeviceMessage::Kind::StoredSubmit;
}

QString UnreadableText(const UnreadableEntry& entry)
{
    return QStringLiteral("%1 %2: %3").arg(entry.memory, entry.index, entry.reason);
}

QStringList GsmDevice::SkippedReasons() const
{
    QStringList reasons;
    for (const UnreadableEntry& entry : m_messages.Unreadable())
        reasons.append(UnreadableText(entry));
    return reasons;
}

void GsmMessages::Fetch(int selector)
{
    // The list stays as it is for the operation that is waiting on it.
    if (DeviceCallRunning()) {
        m_device.refuseNested("Messages.Fetch");
        return;
    }
    m_items.clear();
    m_unreadable.clear();
    m_newMessages = false;
    GsmDevice::FetchedList fetched = m_device.fetchMessages(selector, Concatenate);
    m_items = std::move(fetched.messages);
    m_unreadable = std::move(fetched.unreadable);
    m_newMessages = fetched.newMessages;
}

const DeviceMessage* GsmMessages::Item(int index) const
{
    for (const DeviceMessage& m : m_items) {
        if (m.Index == index)
            return &m;
    }
    return nullptr;
}

void GsmMessages::Delete(int index)
{
    if (DeviceCallRunning()) {
        m_device.refuseNested("Messages.Delete");
        return;
    }
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).Index == index) {
            const DeviceMessage entry = m_items.at(i);
            m_device.deleteMessage(entry);
            if (m_device.LastError() == 0)
                m_items.removeAt(i);
            return;
        }
    }
    m_device.setError(GsmDevice::ErrorUnexpected, QStringLiteral("No message with index %1 in the list").arg(index));
}

// --- GsmDevice ----------------------------------------------------------------

GsmDevice::GsmDevice() : m_messages(*this) {}

GsmDevice::~GsmDevice()
{
    ReleaseSecret(m_pin);
}

void GsmDevice::forgetPin()
{
    ReleaseSecret(m_pin);
}

void GsmDevice::memberWritten(const char*, const QString&) {}

pdu::TextPlan GsmDevice::PlanSms(const OutgoingSms& message) const
{
    return ::PlanSms(message, m_sms);
}

SendOutcome GsmDevice::refusedSend(const char* what)
{
    // The error of the operation that waits stays its own (the engine puts
    // it back once what ran meanwhile has returned); the refusal is this
    // caller's alone.
    refuseNested(what);
    SendOutcome outcome;
    outcome.error = m_lastError;
    outcome.errorText = m_lastErrorText;
    return outcome;
}

SendOutcome GsmDevice::sendThroughEngine(const char* what, const HandOverHook& handOver,
                                         const std::function<void()>& send)
{
    if (DeviceCallRunning())
        return refusedSend(what);
    m_handOver = handOver;
    const auto unhook = qScopeGuard([this] { m_handOver = {}; });
    setPartsOutcome(0, 0);
    m_references.clear();
    send();
    return sendOutcome();
}

SendOutcome GsmDevice::SendSms(const OutgoingSms& message, const HandOverHook& handOver)
{
    return sendThroughEngine("SendSms", handOver, [&] { sendMessage(message.resolvedOver(m_sms)); });
}

SendOutcome GsmDevice::SendWapPush(const OutgoingPush& push, const HandOverHook& handOver)
{
    return sendThroughEngine("Wap.Send", handOver, [&] {
        OutgoingPush resolved = push;
        resolved.validity = push.validity.value_or(m_sms.validity);
        sendWapPush(resolved);
    });
}

SendOutcome GsmDevice::sendOutcome() const
{
    SendOutcome outcome;
    if (m_lastError == NoError)
        outcome.result = SendOutcome::Result::Sent;
    else if (m_lastError == ErrorMayHaveBeenSent)
        outcome.result = SendOutcome::Result::MayHaveBeenSent;
    outcome.deviceSilent = m_deviceSilent;
    outcome.stopped = LastDeviceCallStopped();
    outcome.withheld = m_lastError == ErrorNotHandedOver;
    outcome.partsSent = m_partsSent;
    outcome.partCount = m_partCount;
    outcome.references = m_references;
    outcome.error = m_lastError;
    outcome.errorText = m_lastErrorText;
    outcome.notes = sendNotes();
    return outcome;
}

void GsmDevice::setPort(const QString& value)
{
    m_port = value;
    memberWritten("Port", value);
}
void GsmDevice::setBaudRate(qint32 value)
{
    m_baudRate = value;
    memberWritten("BaudRate", QString::number(value));
}
void GsmDevice::setDataBits(qint16 value)
{
    m_dataBits = value;
    memberWritten("DataBits", QString::number(value));
}
void GsmDevice::setParity(const QString& value)
{
    m_parity = value;
    memberWritten("Parity", value);
}
void GsmDevice::setStopBits(const QString& value)
{
    m_stopBits = value;
    memberWritten("StopBits", value);
}
void GsmDevice::setPIN(const QString& value)
{
    ReleaseSecret(m_pin);
    m_pin = value;
    // The PIN itself never reaches a log.
    memberWritten("PIN", value.isEmpty() ? QString() : QStringLiteral("****"));
}
void GsmDevice::setDisableCheckPIN(bool value)
{
    m_disableCheckPin = value;
    memberWritten("DisableCheckPIN", value ? QStringLiteral("1") : QStringLiteral("0"));
}
void GsmDevice::setTimeout(qint32 value)
{
    m_timeout = value;
    memberWritten("Timeout", QString::number(value));
}
void GsmDevice::setSendDelay(qint32 value)
{
    m_sendDelay = value;
    memberWritten("SendDelay", QString::number(value));
}
void GsmDevice::setSendRetry(qint16 value)
{
    m_sendRetry = value;
    memberWritten("SendRetry", QString::number(value));
}
void GsmDevice::setValidity(const QString& value)
{
    m_sms.validity = value;
    memberWritten("Validity", value);
}
void GsmDevice::setLongMessage(pdu::LongMode value)
{
    m_sms.longMessage = value;
    memberWritten("LongMessage", QString::number(static_cast<int>(value)));
}
void GsmDevice::setCharacter(pdu::Alphabet value)
{
    m_sms.character = value;
    memberWritten("Character", QString::number(static_cast<int>(value)));
}
void GsmDevice::setMessageMemory(const QString& value)
{
    m_messageMemory = value;
    memberWritten("MessageMemory", value);
}

void GsmDevice::setError(qint32 number, const QString& text)
{
    m_lastError = number;
    m_lastErrorText = text;
    if (number == NoError)
        m_deviceSilent = false;
}

void GsmDevice::refuseNested(const char* what)
{
    ReportNestedDeviceCall(what);
    setError(ErrorBusy,
             QStringLiteral("The device is busy with another operation; %1 was not done.").arg(QLatin1String(what)));
}

qint16 GsmDevice::ErrorCheck() const
{
    if (m_lastError == 0)
        return 0;
    // A 16-bit result that is nonzero for every failure.
    const qint32 folded = m_lastError % 32767;
    return static_cast<qint16>(folded == 0 ? 1 : folded);
}

Notice GsmDevice::ErrorNotice(const QString& caption) const
{
    return Notice{caption, m_lastErrorText, DialogIcon::Critical};
}

qint16 ReportDeviceError(const GsmDevice& device, Dialogs& dialogs, const QString& caption)
{
    const qint16 error = device.ErrorCheck();
    if (error != 0)
        ShowNotice(dialogs, device.ErrorNotice(caption));
    return error;
}

bool ReportSendOutcome(const SendOutcome& outcome, Dialogs& dialogs, const QString& caption)
{
    if (outcome.sent())
        return true;
    ShowNotice(dialogs, outcome.errorNotice(caption));
    return false;
}
