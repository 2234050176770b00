#include "base/outbox/send_session.h"

#include "base/app/clock.h"
#include "base/app/product.h"
#include "base/app/yield.h"
#include "base/device/gsm_device.h"
#include "base/device/send_pause.h"
#include "base/outbox/due.h"

namespace {

constexpr qint16 Concatenate = 3;
constexpr qint16 Unicode16 = 2;
// SQLite's primary result code of a refused constraint (a CHECK, a NOT NULL,
// a trigger's RAISE): the refusal concerns the values of that one row.
constexpr qint32 SqliteConstraint = 19;

bool RefusedForThisRow(const ErrorRecord& error)
{
    return error.number > 0 && (error.number & 0xff) == SqliteConstraint;
}

// Clears the running flag on every way out and, once the loop has started,
// gives the buttons back unless the window is closing.
class SessionGuard {
public:
    SessionGuard(bool& running, SendSessionView& view) : m_running(running), m_view(view) { m_running = true; }
    ~SessionGuard()
    {
        m_running = false;
        if (m_loopStarted && !m_abandoned)
            m_view.loopEnded();
    }
    SessionGuard(const SessionGuard&) = delete;
    SessionGuard& operator=(const SessionGuard&) = delete;

    void loopStarted() { m_loopStarted = true; }
    void abandon() { m_abandoned = true; }

private:
    bool& m_running;
    SendSessionView& m_view;
    bool m_loopStarted = false;
    bool m_abandoned = false;
};

} // namespace

SendSessionTexts SendSessionTexts::OutBox()
{
    SendSessionTexts texts;
    texts.variant = SessionVariants::OutBox;
    texts.nothingToSend = QStringLiteral("Nothing To Send");
    texts.countInRowStatus = true;
    texts.finished = QStringLiteral("Send Session Is Finished");
    texts.showValues = true;
    return texts;
}

SendSessionTexts SendSessionTexts::Replies()
{
    SendSessionTexts texts;
    texts.variant = SessionVariants::Interactive;
    texts.loopStatus = QStringLiteral("Send SMS... Please wait...");
    texts.countInRowStatus = false;
    texts.showValues = false;
    return texts;
}

QString SendDetailsText(const QString& name, const QString& phone, const QString& text)
{
    return QStringLiteral("Send SMS To :") + name + QStringLiteral("\r\nPhone : ") + phone
        + QStringLiteral("\r\nMessage :") + text;
}

QString SendStatusText(const QString& phone, int counter, int total)
{
    return QStringLiteral("Send SMS To :") + phone + QLatin1Char(' ') + QString::number(counter) + QLatin1Char('(')
        + QString::number(total) + QLatin1Char(')');
}

SendSessionResult SendSession::run(GsmDevice& device, SendQueue& queue, SendSessionView& view,
                                   const SendSessionTexts& texts, const Clock& clock, const OperationState& operation,
                                   const StopRequested& stopRequested)
{
    SendSessionResult result;
    if (m_running)
        return result; // AlreadyRunning

    SessionGuard guard(m_running, view);
    auto status = [&](const QString& text) {
        if (!text.isEmpty())
            view.showStatus(text);
    };
    auto end = [&](SendSessionEnd how) {
        result.end = how;
        if (how == SendSessionEnd::Abandoned)
            guard.abandon();
        return result;
    };

    try {
        if (!YieldToEvents(operation))
            return end(SendSessionEnd::Abandoned);
        if (view.listedKeys().isEmpty()) {
            status(texts.nothingToSend);
            return end(SendSessionEnd::NothingToSend);
        }

        SessionReport report;
        report.status = [&](const QString& text) { view.showStatus(text); };
        report.warning = [&](const QString& text) { view.showWarning(text); };
        if (!SetMainCommParameters(device, texts.variant, report, SessionPurpose::Send))
            return end(SendSessionEnd::NotConnected);
        SetSMSParameters(device, report);
        const qint16 settingsLongMessage = device.LongMessage();
        const qint16 settingsCharacter = device.Character();
        switch (SendProbe(device, texts.variant, report, operation)) {
        case ProbeResult::Answered: break;
        case ProbeResult::Failed: return end(SendSessionEnd::ProbeFailed);
        case ProbeResult::Stopped: return end(SendSessionEnd::Abandoned);
        }

        view.loopStarted();
        guard.loopStarted();
        status(texts.loopStatus);

        const QList<QVariant> keys = view.listedKeys();
        const int total = int(keys.size());
        int counter = 1;

        for (const QVariant& key : keys) {
            std::optional<QueuedMessage> message = queue.read(key);
            if (!message) {
                ++result.gone;
                view.rowLeft(key);
                continue;
            }
            if (!IsOutboxRowDue(message->sendType, message->startDate, message->startTime, clock.now()))
                continue;

            if (!PauseBetweenMessages(device, operation))
                return end(SendSessionEnd::Abandoned);
            if (stopRequested && stopRequested())
                return end(SendSessionEnd::Stopped);

            // Another window may have changed or deleted the row meanwhile.
            message = queue.read(key);
            if (!message) {
                ++result.gone;
                view.rowLeft(key);
                continue;
            }

            const bool flash = message->flash;
            device.setLongMessage(message->longMessage ? Concatenate : settingsLongMessage);
            device.setCharacter(message->unicode ? Unicode16 : settingsCharacter);
            if (texts.showValues)
                view.showValues(message->unicode ? QStringLiteral("Unicode 16 Bit") : QStringLiteral("GSM 7 Bit"),
                                QString::number(message->text.size()), flash ? QStringLiteral("Flash SMS") : QString());
            view.showDetails(SendDetailsText(message->name, message->phone, message->text));
            status(texts.countInRowStatus ? SendStatusText(message->phone, counter, total)
                                          : QStringLiteral("Send SMS To :") + message->phone);

            switch (message->kind) {
            case QueuedMessage::Kind::Sms: device.SendSms(message->phone, message->text, flash); break;
            case QueuedMessage::Kind::WapPush: {
                // Every field of the push, so that nothing another window
                // left on the shared device goes with it.
                GsmWap& wap = device.Wap();
                wap.SetPush(message->phone, message->text, message->url);
                wap.Send();
                break;
            }
            case QueuedMessage::Kind::Unknown:
                // A kind no window queues: nothing is sent and it stays.
                ++result.refused;
                continue;
            }

            if (device.ErrorCheck(false, AppTitle()) != 0) {
                if (device.MayHaveBeenSent()) {
                    ++result.uncertain;
                    status(texts.mayHaveBeenSent + message->phone);
                } else {
                    ++result.refused;
                }
                continue;
            }

            ++counter;
            // The history keeps what went out: a text Truncate cut, as cut.
            if (message->kind == QueuedMessage::Kind::Sms)
                message->text = device.PlanSms(message->text).received;
            try {
                queue.moveToHistory(*message, clock.now());
            } catch (const AppError& error) {
                if (!RefusedForThisRow(error.record()))
                    throw;
                ++result.notRecorded;
                status(texts.notRecorded + message->phone);
                continue;
            }
            ++result.sent;
            view.rowLeft(key);
        }

        status(texts.finished);
        return end(SendSessionEnd::Finished);
    } catch (const AppError& error) {
        result.error = error.record();
    } catch (const std::exception& error) {
        result.error = ErrorRecord{ErrorNumber::DatabaseFailure, QString::fromLocal8Bit(error.what()), QString()};
    }
    status(texts.errorStatus + result.error.description);
    return end(SendSessionEnd::Failed);
}
