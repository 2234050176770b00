#include "support/fake_gsm_device.h"

#include "base/app/error_record.h"
#include "base/device/at_gsm_device.h"

FakeGsmDevice::FakeGsmDevice() = default;

void FakeGsmDevice::failNext(const QString& operation, qint32 error, const QString& text, Raise raise)
{
    // Queued per operation name and used up one per call, first in first out.
    m_failures[operation].append(Failure{error, text, raise});
}

void FakeGsmDevice::failNth(int n, qint32 error, const QString& text)
{
    // operation() raises the count before looking here, so n starts at 1: after 5 calls,
    // failNth(1) is stored under 6 and hits the very next call. A second failure for the same
    // number replaces the first.
    m_nth.insert(m_calls + n, Failure{error, text, Raise::No});
}

void FakeGsmDevice::noAnswerNext(const QString& operation)
{
    // Goes into the ordinary queue, so it waits behind failures already scripted for this
    // operation.
    failNext(operation, ErrorMayHaveBeenSent,
             MayHaveBeenSentText + QStringLiteral(" (scripted: no answer to the message)."));
}

void FakeGsmDevice::refusePartNext(int part, int parts, qint32 error, const QString& operation)
{
    m_partRefusals[operation].append(PartRefusal{part, parts, error});
}

bool FakeGsmDevice::handOver(const QString& operation, bool ok)
{
    // A part the hook holds back ends the send there, as the engine does.
    auto give = [this](int part, int parts) {
        if (!handingOver(part, parts)) {
            setError(ErrorNotHandedOver, QStringLiteral("Part %1 of %2 was held back.").arg(part).arg(parts));
            return false;
        }
        if (onHandOver)
            onHandOver(part, parts);
        return true;
    };
    setPartsOutcome(0, 1);
    if (ok) {
        if (auto it = m_partRefusals.find(operation); it != m_partRefusals.end() && !it->isEmpty()) {
            const PartRefusal refusal = it->takeFirst();
            setPartsOutcome(0, refusal.parts);
            for (int part = 1; part <= refusal.part; ++part) {
                if (!give(part, refusal.parts))
                    return part > 1;
                setPartsOutcome(part - 1, refusal.parts);
                if (part < refusal.part)
                    addReference(nextReference++);
            }
            setError(refusal.error,
                     QStringLiteral("Part %1 of %2 was not sent (scripted). The parts before it were sent.")
                         .arg(refusal.part)
                         .arg(refusal.parts));
            return true;
        }
        if (!give(1, 1))
            return false;
        setPartsOutcome(1, 1);
        addReference(nextReference++);
        return true;
    }
    if (LastError() == ErrorMayHaveBeenSent)
        return give(1, 1);
    return false;
}

DeviceMessage FakeGsmDevice::Message(int index, const QString& sender, const QString& text, const QDateTime& time,
                                     const QString& info)
{
    DeviceMessage m;
    m.Index = index;
    m.Sender = sender;
    m.Text = text;
    m.Time = time;
    m.Info = info;
    m.StorageIndexes = {index};
    return m;
}

QStringList FakeGsmDevice::entries(const QString& prefix) const
{
    QStringList out;
    for (const QString& line : log) {
        if (line.startsWith(prefix))
            out.append(line);
    }
    return out;
}

QStringList FakeGsmDevice::writes() const
{
    QStringList out;
    for (const QString& line : entries(QStringLiteral("set ")))
        out.append(line.mid(4));
    return out;
}

void FakeGsmDevice::memberWritten(const char* name, const QString& value)
{
    // Both values go into one arg() call, so a "%1" inside the value is kept as text and not
    // filled in.
    log.append(QStringLiteral("set %1=%2").arg(QString::fromLatin1(name), value));
}

bool FakeGsmDevice::operation(const QString& name, const QString& logLine)
{
    // Logged before the outcome is known, so a failed call leaves its line too.
    log.append(logLine.isEmpty() ? name : logLine);
    ++m_calls;
    // The hook runs before the failure is looked up, so a failNext() made inside it can still hit
    // this very call.
    if (onOperation)
        onOperation(name);

    std::optional<Failure> failure;
    // A failure set by call number wins over one set by name; the named one stays queued for a
    // later call of that operation.
    if (m_nth.contains(m_calls)) {
        failure = m_nth.take(m_calls);
    } else if (auto it = m_failures.find(name); it != m_failures.end() && !it->isEmpty()) {
        failure = it->takeFirst();
    }
    if (failure) {
        // Thrown without setError() or clearError(), so the device's recorded error is not updated
        // by this call.
        if (failure->raise == Raise::Yes)
            throw AppError(failure->error, failure->text, QStringLiteral("FakeGsmDevice"));
        setError(failure->error, failure->text);
        return false;
    }
    // Success wipes the error of an earlier call, so a test must read that error before the next
    // operation.
    clearError();
    if (opensLazily && name != QLatin1String("Disconnect"))
        open = true;
    return true;
}

QList<DeviceMessage>& FakeGsmDevice::store()
{
    // Indexing creates an empty list for a memory the test never filled, so the returned reference
    // is valid either way.
    if (byMemory)
        return memories[MessageMemory()];
    return messages;
}

QString FakeGsmDevice::SMSC()
{
    return operation(QStringLiteral("SMSC")) ? smsc : QString();
}

void FakeGsmDevice::setSMSC(const QString& value)
{
    // The log shows the value asked for even when the call fails; smsc changes only on success.
    if (operation(QStringLiteral("setSMSC"), QStringLiteral("set SMSC=") + value))
        smsc = value;
}

void FakeGsmDevice::Connect()
{
    if (operation(QStringLiteral("Connect")))
        open = true;
}

void FakeGsmDevice::Disconnect()
{
    log.append(QStringLiteral("Disconnect"));
    ++m_calls;
    if (onOperation)
        onOperation(QStringLiteral("Disconnect"));
    clearError();
    open = false;
}

void FakeGsmDevice::sendMessage(const OutgoingSms& message)
{
    const QString line = QStringLiteral("SendSms %1|%2|%3")
                             .arg(message.phone, message.text,
                                  message.flash ? QStringLiteral("flash") : QStringLiteral("normal"));
    const bool ok = operation(QStringLiteral("SendSms"), line);
    if (handOver(QStringLiteral("SendSms"), ok)) {
        const SmsOptions options = message.optionsOver(SmsSettings());
        sent.append(SentSms{message.phone, message.text, message.flash, options.longMessage, options.character,
                            options.validity, LastError() == 0, partsSent()});
    }
    messageEnded();
}

qint16 FakeGsmDevice::SignalStrengh()
{
    // On failure the caller gets -1, which cannot be confused with a level of 0.
    return operation(QStringLiteral("SignalStrengh")) ? signal : qint16(-1);
}

qint16 FakeGsmDevice::BatteryLevel()
{
    return operation(QStringLiteral("BatteryLevel")) ? battery : qint16(-1);
}

QString FakeGsmDevice::Manufacturer()
{
    return operation(QStringLiteral("Manufacturer")) ? manufacturer : QString();
}

QString FakeGsmDevice::Model()
{
    return operation(QStringLiteral("Model")) ? model : QString();
}

QString FakeGsmDevice::Revision()
{
    return operation(QStringLiteral("Revision")) ? revision : QString();
}

QString FakeGsmDevice::IMEI()
{
    return operation(QStringLiteral("IMEI")) ? imei : QString();
}

QString FakeGsmDevice::IMSI()
{
    return operation(QStringLiteral("IMSI")) ? imsi : QString();
}

QString FakeGsmDevice::OwnNumber()
{
    return operation(QStringLiteral("OwnNumber")) ? ownNumber : QString();
}

QString FakeGsmDevice::NetworkOperator()
{
    return operation(QStringLiteral("NetworkOperator")) ? networkOperator : QString();
}

GsmDevice::FetchedList FakeGsmDevice::fetchMessages(int selector, bool concatenate)
{
    const QString line = QStringLiteral("Fetch %1 %2 %3")
                             .arg(selector)
                             .arg(MessageMemory(), concatenate ? QStringLiteral("joined") : QStringLiteral("parts"));
    if (!operation(QStringLiteral("Fetch"), line))
        return {};
    if (listed)
        return AtGsmDevice::ReadListing(listing, concatenate, MessageMemory());
    FetchedList fetched;
    fetched.messages = store();
    fetched.unreadable = unreadable;
    bool unread = newMessages;
    for (const DeviceMessage& m : fetched.messages)
        unread = unread || m.Unread;
    fetched.newMessages = unread;
    return fetched;
}

void FakeGsmDevice::deleteMessage(const DeviceMessage& entry)
{
    if (!operation(QStringLiteral("Delete"), QStringLiteral("Delete %1").arg(entry.Index)))
        return;
    if (listed) {
        for (int index : entry.StorageIndexes) {
            const QString header = QStringLiteral("+CMGL: %1,").arg(index);
            for (int i = 0; i < listing.size(); ++i) {
                if (!listing.at(i).startsWith(header))
                    continue;
                int end = i + 1;
                while (end < listing.size() && !listing.at(end).startsWith(QLatin1String("+CMGL:")))
                    ++end;
                listing.remove(i, end - i);
                break;
            }
        }
        return;
    }
    QList<DeviceMessage>& held = store();
    for (int i = 0; i < held.size(); ++i) {
        if (held.at(i).Index == entry.Index) {
            held.removeAt(i);
            break;
        }
    }
}

void FakeGsmDevice::sendWapPush(const OutgoingPush& push)
{
    const bool ok = operation(QStringLiteral("WapSend"));
    if (handOver(QStringLiteral("WapSend"), ok))
        sentWap.append(SentWap{push.recipient, push.text, push.url, push.action, push.created, push.expiry,
                               push.validity.value_or(Validity()), LastError() == 0});
    messageEnded();
}
