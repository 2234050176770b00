#include "base/outbox/send_session.h"

#include "base/app/clock.h"
#include "base/app/yield.h"
#include "base/device/gsm_device.h"
#include "base/device/send_pause.h"
#include "base/outbox/due.h"
#include "base/outbox/held_rows.h"
#include "base/outbox/send_journal.h"

#include <QStringBuilder>
#include <QStringList>

namespace {

// Clears the running flag on every way out and, once the loop has started,
// gives the buttons back unless the window is closing.
class SessionGuard {
public:
    SessionGuard(bool& running, SendSessionView& view) : m_running(running), m_view(view) { m_running = true; }
    ~SessionGuard()
    {
        // Cleared before loopEnded, so that a session started from within that call is not turned
        // away.
        m_running = false;
        if (m_loopStarted && !m_abandoned)
            m_view.loopEnded();
    }
    // A destroyed copy would clear the flag and report the end of the loop a second time.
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

// Both are made for every message: each in one allocation.
QString SendDetailsText(const QString& name, const QString& phone, const QString& text)
{
    return u"Send SMS To :" % name % u"\r\nPhone : " % phone % u"\r\nMessage :" % text;
}

QString SendStatusText(const QString& phone, int counter, int total)
{
    return u"Send SMS To :" % phone % u' ' % QString::number(counter) % u'(' % QString::number(total) % u')';
}

QString SessionSummaryText(const QString& finished, const SendSessionResult& result)
{
    if (finished.isEmpty())
        return finished;
    const auto counted = [](int n, const char* one, const char* many) {
        return n == 1 ? QString::fromLatin1(one) : QString::fromLatin1(many).arg(n);
    };
    QStringList notSent;
    if (result.empty > 0)
        notSent.append(QStringLiteral("%1 Without Text").arg(result.empty));
    if (result.cannotEncode > 0)
        notSent.append(QStringLiteral("%1 Too Long To Send").arg(result.cannotEncode));
    const int refusedByDevice = result.refused - result.empty - result.cannotEncode;
    if (refusedByDevice > 0)
        notSent.append(QStringLiteral("%1 Refused By The Device").arg(refusedByDevice));
    const int waiting = result.held + result.uncertain;
    if (waiting > 0)
        notSent.append(counted(waiting, "1 May Have Been Sent And Waits For Your Decision",
                               "%1 May Have Been Sent And Wait For Your Decision"));
    if (result.partlySent > 0)
        notSent.append(counted(result.partlySent, "1 Sent In Part And Waits For Your Decision",
                               "%1 Sent In Part And Wait For Your Decision"));
    if (result.heldDamaged > 0)
        notSent.append(counted(result.heldDamaged, "1 Waits For Your Decision As The Send Journal Was Damaged",
                               "%1 Wait For Your Decision As The Send Journal Was Damaged"));
    if (result.notRecorded > 0)
        notSent.append(QStringLiteral("%1 Sent But Not Recorded").arg(result.notRecorded));
    if (notSent.isEmpty())
        return finished;
    return finished + QStringLiteral(" (") + notSent.join(QStringLiteral(", ")) + QLatin1Char(')');
}

namespace {

// A problem with the SIM's PIN (or PUK), which the operator must see as the
// device told it: the connection is fine, the SIM is not ready.
bool IsPinProblem(qint32 error)
{
    switch (error) {
    case GsmDevice::ErrorPinRequired:
    case GsmDevice::ErrorPinRejected:
    case GsmDevice::ErrorPukRequired:
    case GsmDevice::ErrorPinAttempts: return true;
    default: break;
    }
    // +CME ERROR 10 to 18: SIM not inserted, PIN or PUK wanted, SIM failure,
    // busy or wrong, incorrect password, PIN2 or PUK2 wanted.
    return error >= GsmDevice::CmeBase + 10 && error <= GsmDevice::CmeBase + 18;
}

} // namespace

namespace {

// One run of a session: its set-up, then one step per listed row. Each
// returns false when the session ended there (result.end tells how).
class SessionRun {
public:
    SessionRun(GsmDevice& device, SendQueue& queue, SendJournal& journal, SendSessionView& view,
               const SendSessionTexts& texts, const Clock& clock, const OperationState& operation,
               const SendSession::StopRequested& stopRequested, SendSessionResult& result)
        : m_device(device), m_queue(queue), m_journal(journal), m_view(view), m_texts(texts), m_clock(clock),
          m_operation(operation), m_stopRequested(stopRequested), m_result(result), m_name(queue.journalName())
    {
    }

    // The journal settled, the list read, the device set up. The keys to
    // visit are then in keys().
    bool setUp();
    const QList<QVariant>& keys() const { return m_keys; }
    bool step(const QVariant& key);
    void finish() { status(SessionSummaryText(m_texts.finished, m_result)); }

private:
    bool end(SendSessionEnd how)
    {
        m_result.end = how;
        return false;
    }
    void status(const QString& text)
    {
        if (!text.isEmpty())
            m_view.showStatus(text);
    }
    // An entry of a listed row: held (sent in part, or outcome unknown), or
    // known as sent (its move failed and ended the session before).
    void countHeld(const SendJournal::Entry& entry, SendSessionResult& counts) const
    {
        if (entry.state != SendJournal::State::InFlight)
            return;
        if (m_journal.heldFor(entry) == SendJournal::Held::PartlySent)
            ++counts.partlySent;
        else
            ++counts.held;
    }
    // After the connection failed: a PIN problem is said as the device said
    // it, after the window's own text.
    void tellPinProblem(const QString& shown)
    {
        if (IsPinProblem(m_device.LastError()) && !shown.isEmpty())
            status(shown + QStringLiteral(": ") + m_device.LastErrorText());
    }
    // The journal's entry for this very message, if any.
    std::optional<SendJournal::Entry> held(const QueuedMessage& message) const;
    // The row as it stands now; a row gone leaves the view's list.
    std::optional<QueuedMessage> readRow(const QVariant& key);
    // The row as the device gets it: its own Concatenate and Unicode, and
    // for the rest the mode and character set the message step applied.
    OutgoingSms outgoing(const QueuedMessage& message) const;
    void showRow(const QueuedMessage& message);
    SendOutcome handOver(const QueuedMessage& message, const OutgoingSms& sms);
    // sent: the message with the text that goes out.
    bool afterHandOver(const QueuedMessage& sent, const SendOutcome& outcome);

    GsmDevice& m_device;
    SendQueue& m_queue;
    SendJournal& m_journal;
    SendSessionView& m_view;
    const SendSessionTexts& m_texts;
    const Clock& m_clock;
    const OperationState& m_operation;
    const SendSession::StopRequested& m_stopRequested;
    SendSessionResult& m_result;
    const QString m_name;
    QList<QVariant> m_keys;
    // What the message step applied, for every row that asks for none of its
    // own, whatever another window writes into the device meanwhile.
    SmsOptions m_settings;
    int m_counter = 1;
    int m_total = 0;
};

bool SessionRun::setUp()
{
    if (!YieldToEvents(m_operation))
        return end(SendSessionEnd::Abandoned);

    QString why;
    if (!m_journal.load(&why)) {
        m_result.error = ErrorRecord{ErrorNumber::DatabaseFailure, why, QStringLiteral("SendJournal")};
        status(m_texts.journalFailed + why);
        return end(SendSessionEnd::JournalFailed);
    }
    if (const QString notice = m_journal.takeNotice(); !notice.isEmpty())
        m_view.showWarning(notice);
    const JournalSettlement settled = SettleJournal(m_journal, m_queue);
    for (const QVariant& key : settled.completed)
        m_view.rowLeft(key);
    m_result.completed = int(settled.completed.size());
    m_result.notRecorded = int(settled.unrecorded.size());
    if (!settled.unrecorded.isEmpty()) {
        // The database still takes no moves: a message sent now could not be
        // recorded either. Nothing is sent until the moves can be made.
        m_result.error = settled.error;
        status(m_texts.notRecorded
               + QStringLiteral(" %1 Sent Earlier (%2), Nothing More Is Sent Until They Are Recorded")
                     .arg(settled.unrecorded.size())
                     .arg(settled.error.description));
        return end(SendSessionEnd::NotRecorded);
    }

    // Rows the journal holds are not sent: with nothing else listed there
    // is nothing to connect for.
    const QList<QVariant> listed = m_view.listedKeys();
    SendSessionResult waiting;
    int sendable = 0;
    for (const QVariant& key : listed) {
        if (const std::optional<SendJournal::Entry> entry = m_journal.entry(m_name, key.toLongLong()))
            countHeld(*entry, waiting);
        else if (HeldByDamage(m_journal, m_name, key.toLongLong()))
            ++waiting.heldDamaged;
        else
            ++sendable;
    }
    if (sendable == 0) {
        m_result.held = waiting.held;
        m_result.partlySent = waiting.partlySent;
        m_result.heldDamaged = waiting.heldDamaged;
        status(SessionSummaryText(m_texts.nothingToSend, m_result));
        return end(SendSessionEnd::NothingToSend);
    }

    SessionReport report;
    report.status = [this](const QString& text) { m_view.showStatus(text); };
    report.warning = [this](const QString& text) { m_view.showWarning(text); };
    if (!SetMainCommParameters(m_device, m_texts.variant, report, SessionPurpose::Send)) {
        tellPinProblem(m_texts.variant.notConnectedStatus.isEmpty() ? m_texts.variant.portFailStatus
                                                                    : m_texts.variant.notConnectedStatus);
        return end(SendSessionEnd::NotConnected);
    }
    SetSMSParameters(m_device, report);
    m_settings = m_device.SmsSettings();
    switch (SendProbe(m_device, m_texts.variant, report, m_operation)) {
    case ProbeResult::Answered: break;
    case ProbeResult::Failed: tellPinProblem(m_texts.variant.probeFailStatus); return end(SendSessionEnd::ProbeFailed);
    case ProbeResult::Stopped: return end(SendSessionEnd::Abandoned);
    }
    m_keys = m_view.listedKeys();
    m_total = int(m_keys.size());
    return true;
}

std::optional<SendJournal::Entry> SessionRun::held(const QueuedMessage& message) const
{
    std::optional<SendJournal::Entry> entry = m_journal.entry(m_name, message.key.toLongLong());
    if (entry && entry->digest != JournalDigest(message))
        return std::nullopt;
    return entry;
}

std::optional<QueuedMessage> SessionRun::readRow(const QVariant& key)
{
    std::optional<QueuedMessage> message = m_queue.read(key);
    if (!message) {
        ++m_result.gone;
        m_view.rowLeft(key);
    }
    return message;
}

bool SessionRun::step(const QVariant& key)
{
    std::optional<QueuedMessage> message = readRow(key);
    if (!message)
        return true;
    if (const std::optional<SendJournal::Entry> entry = held(*message)) {
        countHeld(*entry, m_result);
        return true;
    }
    if (HeldByDamage(m_journal, m_name, key.toLongLong())) {
        ++m_result.heldDamaged;
        return true;
    }
    if (!IsOutboxRowDue(message->sendType, message->startDate, message->startTime, m_clock.now()))
        return true;

    if (!PauseBetweenMessages(m_device, m_operation))
        return end(SendSessionEnd::Abandoned);
    if (m_stopRequested && m_stopRequested())
        return end(SendSessionEnd::Stopped);

    // Another window may have changed or deleted the row meanwhile.
    message = readRow(key);
    if (!message)
        return true;
    if (message->kind == QueuedMessage::Kind::Unknown) {
        // A kind no window queues: nothing is sent and it stays.
        ++m_result.refused;
        return true;
    }
    if (message->kind == QueuedMessage::Kind::Sms && message->text.isEmpty()) {
        ++m_result.refused;
        ++m_result.empty;
        status(m_texts.emptyText + message->phone);
        return true;
    }

    showRow(*message);
    const OutgoingSms sms = outgoing(*message);
    // The history keeps what went out: a text Truncate cuts, as cut.
    QueuedMessage sent = *message;
    if (sent.kind == QueuedMessage::Kind::Sms)
        sent.text = m_device.PlanSms(sms).received;
    QString why;
    if (!m_journal.beginSend(m_name, message->key.toLongLong(), JournalDigest(*message), m_clock.now(),
                             int(sent.text.size()), &why)) {
        m_result.error = ErrorRecord{ErrorNumber::DatabaseFailure, why, QStringLiteral("SendJournal")};
        status(m_texts.journalFailed + why);
        return end(SendSessionEnd::JournalFailed);
    }
    const SendOutcome outcome = handOver(*message, sms);
    return afterHandOver(sent, outcome);
}

OutgoingSms SessionRun::outgoing(const QueuedMessage& message) const
{
    // The validity stays the device's, as the message step applied it.
    OutgoingSms sms = ToggledSms(message.phone, message.text, message.flash, message.longMessage, message.unicode);
    sms.longMessage = sms.longMessage.value_or(m_settings.longMessage);
    sms.character = sms.character.value_or(m_settings.character);
    return sms;
}

void SessionRun::showRow(const QueuedMessage& message)
{
    if (m_texts.showValues)
        m_view.showValues(message.unicode ? QStringLiteral("Unicode 16 Bit") : QStringLiteral("GSM 7 Bit"),
                          QString::number(message.text.size()),
                          message.flash ? QStringLiteral("Flash SMS") : QString());
    m_view.showDetails(SendDetailsText(message.name, message.phone, message.text));
    status(m_texts.countInRowStatus ? SendStatusText(message.phone, m_counter, m_total)
                                    : QStringLiteral("Send SMS To :") + message.phone);
}

SendOutcome SessionRun::handOver(const QueuedMessage& message, const OutgoingSms& sms)
{
    // Each part is noted as it goes, so that after a stop the message is
    // known as one the device had (it waits for the operator) or never got
    // (it goes as usual). A part that cannot be noted is not handed over.
    const qint64 key = message.key.toLongLong();
    const HandOverHook noted = [this, key](int part, int parts) {
        return m_journal.handedOver(m_name, key, part, parts);
    };
    if (message.kind == QueuedMessage::Kind::WapPush)
        return m_device.SendWapPush(OutgoingPush::Plain(message.phone, message.text, message.url), noted);
    return m_device.SendSms(sms, noted);
}

bool SessionRun::afterHandOver(const QueuedMessage& sent, const SendOutcome& outcome)
{
    const QueuedMessage& message = sent;
    const qint64 key = message.key.toLongLong();
    if (outcome.sent()) {
        const QDateTime sentAt = m_clock.now();
        m_journal.confirmSent(m_name, key, sentAt);
        ++m_counter;
        try {
            m_queue.moveToHistory(message, sentAt);
        } catch (const AppError& error) {
            // Known as sent: the next session (or start) moves it, and no
            // session sends it again. Another move now would likely fail too.
            ++m_result.notRecorded;
            m_result.error = error.record();
            status(SessionSummaryText(m_texts.notRecorded + message.phone + QStringLiteral(", Sending Stopped (")
                                          + error.record().description + QLatin1Char(')'),
                                      m_result));
            return end(SendSessionEnd::NotRecorded);
        }
        m_journal.recorded(m_name, key);
        ++m_result.sent;
        m_view.rowLeft(message.key);
        m_journal.compact();
        return true;
    }
    const bool withheld = outcome.withheld;
    // The operator's Stop ended the device's wait for this message.
    const bool stopped = outcome.stopped;
    if (outcome.mayHaveBeenSent()) {
        // Stays in flight in the journal: the operator decides. A device
        // that did not say it was handed over is taken as having had it.
        if (const std::optional<SendJournal::Entry> entry = m_journal.entry(m_name, key); entry && entry->handed == 0)
            m_journal.handedOver(m_name, key, 1, qMax(1, outcome.partCount));
        ++m_result.uncertain;
        status(m_texts.mayHaveBeenSent + message.phone);
    } else if (outcome.partlySent()) {
        // The phone has its first parts: sending it again would repeat them,
        // counting it as sent would lose the rest. The operator decides.
        m_journal.partlySent(m_name, key, outcome.partsSent, outcome.partCount);
        ++m_result.partlySent;
        status(m_texts.partlySent + message.phone);
    } else {
        m_journal.withdraw(m_name, key);
        if (!withheld && !stopped) {
            ++m_result.refused;
            if (outcome.error == GsmDevice::ErrorEncoding && m_result.cannotEncode++ == 0)
                status(m_texts.cannotEncode + outcome.errorText);
        }
    }
    if (withheld) {
        // The journal took its line, then no mark: nothing more is sent.
        const QString why = m_journal.writeProblem();
        m_result.error = ErrorRecord{ErrorNumber::DatabaseFailure, why, QStringLiteral("SendJournal")};
        status(SessionSummaryText(m_texts.journalFailed + why, m_result));
        return end(SendSessionEnd::JournalFailed);
    }
    if (stopped)
        return end(SendSessionEnd::Stopped);
    if (outcome.deviceSilent) {
        status(SessionSummaryText(m_texts.noAnswer, m_result));
        return end(SendSessionEnd::NoAnswer);
    }
    return true;
}

} // namespace

SendSessionResult SendSession::run(GsmDevice& device, SendQueue& queue, SendJournal& journal, SendSessionView& view,
                                   const SendSessionTexts& texts, const Clock& clock, const OperationState& operation,
                                   const StopRequested& stopRequested)
{
    SendSessionResult result;
    if (m_running)
        return result; // AlreadyRunning

    SessionGuard guard(m_running, view);
    SessionRun session(device, queue, journal, view, texts, clock, operation, stopRequested, result);
    try {
        if (session.setUp()) {
            view.loopStarted();
            guard.loopStarted();
            if (!texts.loopStatus.isEmpty())
                view.showStatus(texts.loopStatus);
            result.end = SendSessionEnd::Finished;
            for (const QVariant& key : session.keys()) {
                if (!session.step(key))
                    break;
            }
            if (result.end == SendSessionEnd::Finished)
                session.finish();
        }
    } catch (const AppError& error) {
        result.end = SendSessionEnd::Failed;
        result.error = error.record();
    } catch (const std::exception& error) {
        result.end = SendSessionEnd::Failed;
        result.error = ErrorRecord{ErrorNumber::DatabaseFailure, QString::fromLocal8Bit(error.what()), QString()};
    }
    if (result.end == SendSessionEnd::Failed && !texts.errorStatus.isEmpty())
        view.showStatus(texts.errorStatus + result.error.description);
    if (result.end == SendSessionEnd::Abandoned)
        guard.abandon();
    journal.compact(true);
    return result;
}
