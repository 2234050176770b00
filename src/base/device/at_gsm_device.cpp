#include "base/device/at_gsm_device.h"

#include "base/app/device_wait.h"
#include "base/device/message_join.h"
#include "base/device/pin_step.h"
#include "base/settings/pin_protection.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cmath>
#include <limits>

// The threshold is info, so what note() logs with qCInfo appears without any logging rule set.
Q_LOGGING_CATEGORY(lcAtEngine, "pellora.device.engine", QtInfoMsg)

namespace {

// One row of an error table. The tables are searched from the top, so the order of rows is free,
// but a code or a text that stood twice would be found at its first row. Texts are read as
// Latin-1.
struct CodeText {
    int code;
    const char* text;
};

// +CMS ERROR codes: the modem's own (300..) and the network's causes (TS 24.011 / 23.040).
const CodeText CmsTexts[] = {
    {1, "Unassigned (unallocated) number"},
    {8, "Operator determined barring"},
    {10, "Call barred"},
    {21, "Short message transfer rejected"},
    {27, "Destination out of service"},
    {28, "Unidentified subscriber"},
    {29, "Facility rejected"},
    {30, "Unknown subscriber"},
    {38, "Network out of order"},
    {41, "Temporary failure"},
    {42, "Congestion"},
    {47, "Resources unavailable, unspecified"},
    {50, "Requested facility not subscribed"},
    {69, "Requested facility not implemented"},
    {81, "Invalid short message transfer reference value"},
    {95, "Invalid message, unspecified"},
    {96, "Invalid mandatory information"},
    {97, "Message type non-existent or not implemented"},
    {98, "Message not compatible with short message protocol state"},
    {99, "Information element non-existent or not implemented"},
    {111, "Protocol error, unspecified"},
    {127, "Interworking, unspecified"},
    {128, "Telematic interworking not supported"},
    {129, "Short message type 0 not supported"},
    {130, "Cannot replace short message"},
    {143, "Unspecified TP-PID error"},
    {144, "Data coding scheme (alphabet) not supported"},
    {145, "Message class not supported"},
    {159, "Unspecified TP-DCS error"},
    {160, "Command cannot be actioned"},
    {161, "Command unsupported"},
    {175, "Unspecified TP-Command error"},
    {176, "TPDU not supported"},
    {192, "Service centre busy"},
    {193, "No service centre subscription"},
    {194, "Service centre system failure"},
    {195, "Invalid destination address"},
    {196, "Destination barred"},
    {197, "Message rejected: duplicate"},
    {198, "Validity period format not supported"},
    {199, "Validity period not supported"},
    {208, "SIM SMS storage full"},
    {209, "No SMS storage capability in SIM"},
    {210, "Error in the phone"},
    {211, "Memory capacity exceeded"},
    {212, "SIM application toolkit busy"},
    {213, "SIM data download error"},
    {255, "Unspecified error cause"},
    {300, "Phone failure"},
    {301, "SMS service of the phone reserved"},
    {302, "Operation not allowed"},
    {303, "Operation not supported"},
    {304, "Invalid PDU mode parameter"},
    {305, "Invalid text mode parameter"},
    {310, "SIM not inserted"},
    {311, "SIM PIN required"},
    {312, "PH-SIM PIN required"},
    {313, "SIM failure"},
    {314, "SIM busy"},
    {315, "SIM wrong"},
    {316, "SIM PUK required"},
    {317, "SIM PIN2 required"},
    {318, "SIM PUK2 required"},
    {320, "Memory failure"},
    {321, "Invalid memory index"},
    {322, "Memory full"},
    {330, "Service centre address unknown"},
    {331, "No network service"},
    {332, "Network timeout"},
    {340, "No +CNMA acknowledgement expected"},
    {500, "Unknown error"},
};

// +CME ERROR codes (TS 27.007).
const CodeText CmeTexts[] = {
    {0, "Phone failure"},
    {1, "No connection to phone"},
    {2, "Phone adaptor link reserved"},
    {3, "Operation not allowed"},
    {4, "Operation not supported"},
    {5, "PH-SIM PIN required"},
    {6, "PH-FSIM PIN required"},
    {7, "PH-FSIM PUK required"},
    {10, "SIM not inserted"},
    {11, "SIM PIN required"},
    {12, "SIM PUK required"},
    {13, "SIM failure"},
    {14, "SIM busy"},
    {15, "SIM wrong"},
    {16, "Incorrect password"},
    {17, "SIM PIN2 required"},
    {18, "SIM PUK2 required"},
    {20, "Memory full"},
    {21, "Invalid index"},
    {22, "Not found"},
    {23, "Memory failure"},
    {24, "Text string too long"},
    {25, "Invalid characters in text string"},
    {26, "Dial string too long"},
    {27, "Invalid characters in dial string"},
    {30, "No network service"},
    {31, "Network timeout"},
    {32, "Network not allowed, emergency calls only"},
    {40, "Network personalisation PIN required"},
    {100, "Unknown error"},
};

// Taking the array by reference lets the compiler supply N, so one function serves both tables and
// a new row needs no count changed. An unknown code gives an empty string, which failWith() tests
// for.
template <size_t N>
QString LookUp(const CodeText (&table)[N], int code)
{
    for (const CodeText& c : table) {
        if (c.code == code)
            return QString::fromLatin1(c.text);
    }
    return QString();
}

// The way back from text to number, for a modem in verbose error mode. The whole text has to
// match, apart from case: "sim busy" gives 314 in the CMS table and 14 in the CME table, while
// "SIM is busy" gives -1. Rewording a table text therefore also changes which answers are
// recognised.
template <size_t N>
int CodeOf(const CodeText (&table)[N], const QString& text)
{
    for (const CodeText& c : table) {
        if (text.compare(QLatin1String(c.text), Qt::CaseInsensitive) == 0)
            return c.code;
    }
    return -1;
}

// The comma-separated fields of an answer, quotes removed ("a,b",145 -> a,b | 145).
QStringList AnswerFields(const QString& text)
{
    // A quote only switches the quoted state and is dropped, so a comma between quotes stays in
    // its field: 0,0,"Net, North" gives three fields. An empty text gives one empty field, not an
    // empty list. Callers read with value(n), which yields an empty string for a field that was
    // not sent.
    QStringList fields;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(',') && !quoted) {
            fields.append(current.trimmed());
            current.clear();
        } else {
            current.append(c);
        }
    }
    fields.append(current.trimmed());
    return fields;
}

// A number field with its type of address (145: international).
QString NumberWithType(const QString& number, const QString& type)
{
    // A number 4912 with type 145 becomes +4912; with type 129, or with a plus already there, it
    // is returned unchanged. An empty number stays empty instead of turning into a lone plus.
    if (!number.isEmpty() && type.trimmed() == QLatin1String("145") && !number.startsWith(QLatin1Char('+')))
        return QLatin1Char('+') + number;
    return number;
}

// Time-outs and a lost line are not counted here, so the readings that use this to drop an error
// still report those two.
bool IsPlainFailure(const AtReply& reply)
{
    // What a modem answers for a reading it does not have.
    return reply.end == AtReply::End::Error
        || (reply.end == AtReply::End::CmeError && (reply.code == 3 || reply.code == 4))
        || (reply.end == AtReply::End::CmsError && (reply.code == 302 || reply.code == 303));
}

// The +CMS ERROR codes after which the same part may go through a moment
// later: the network or the service centre could not take it just now.
bool IsTemporaryRefusal(const AtReply& reply)
{
    // Only a +CMS refusal qualifies, because it is a definite statement that the part was not
    // taken. A time-out leaves that open, and sending again could deliver the part twice.
    if (reply.end != AtReply::End::CmsError)
        return false;
    switch (reply.code) {
    case 38:  // network out of order
    case 41:  // temporary failure
    case 42:  // congestion
    case 332: // network timeout
        return true;
    default: break;
    }
    // Modems that name their errors: "SMSC timeout", "network timeout".
    const QString text = reply.errorText.toLower();
    // The reply keeps code -1 when the modem sent words instead of a number, so the words are
    // searched here. Parts of the text are enough: "SMSC timeout" is in no table and still counts
    // as temporary.
    return text.contains(QLatin1String("timeout")) || text.contains(QLatin1String("time out"))
        || text.contains(QLatin1String("temporary")) || text.contains(QLatin1String("congestion"))
        || text.contains(QLatin1String("network out of order"));
}

// Both error families have their own number for a busy SIM, and a modem may answer AT+CMGF with
// either.
bool IsSimBusy(const AtReply& reply)
{
    return (reply.end == AtReply::End::CmsError && reply.code == 314)
        || (reply.end == AtReply::End::CmeError && reply.code == 14);
}

const QString StoppedText = QStringLiteral("Stopped while waiting for the device.");

// What a modem sent, as a note tells it: at most `most` characters of it.
QString Shortened(const QString& text, int most)
{
    return text.size() > most ? text.left(most) + QStringLiteral("...") : text;
}

// The message reference of a +CMGS answer ("+CMGS: <mr>[,<scts>]"), given
// without its prefix; nullopt when there is none, or it is no reference
// (0..255).
std::optional<int> MessageReference(const QStringList& answers)
{
    if (answers.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int reference = AnswerFields(answers.first()).value(0).toInt(&ok);
    if (!ok || reference < 0 || reference > 255)
        return std::nullopt;
    return reference;
}

} // namespace

AtGsmDevice::AtGsmDevice() : m_refusedPin(std::make_unique<StoredRefusedPin>())
{
    // What runs while a call waits cannot reach this call's outcome: an
    // operation refused there leaves its error for its own caller only.
    m_channel.setEventServer([this](int waitMs) {
        const qint32 error = LastError();
        const QString text = LastErrorText();
        ServeEventsDuringDeviceCall(waitMs);
        if (LastError() != error || LastErrorText() != text)
            setError(error, text);
    });
    // A port that went away while nothing waited on it: closed, and told
    // by the next operation.
    m_channel.setLineGoneHandler([this] {
        m_selectedMemory.clear();
        setLineGone(true);
        m_goneText = QStringLiteral("The device on %1 is gone (its line closed, as when a USB modem is pulled out).")
                         .arg(Port());
        qCInfo(lcAtEngine).noquote() << m_goneText;
    });
    // A fresh start for the concatenation references of each run, so that a
    // phone does not join parts of messages sent in different runs.
    m_concatReference = static_cast<quint8>(QRandomGenerator::global()->bounded(256));
}

AtGsmDevice::~AtGsmDevice() = default;

// Empty for a code that is not in the table; failWith() then falls back to the modem's own words
// or to "Unknown error".
QString AtGsmDevice::CmsErrorText(int code)
{
    return LookUp(CmsTexts, code);
}

QString AtGsmDevice::CmeErrorText(int code)
{
    return LookUp(CmeTexts, code);
}

bool AtGsmDevice::refused(const DeviceCallScope& call, const char* what)
{
    if (!call.nested())
        return false;
    refuseNested(what);
    return true;
}

int AtGsmDevice::timeoutMs() const
{
    // A time-out of nothing would fail every answer; a tenth of a second is
    // the least that still lets a modem on a fast line answer.
    return qMax<qint32>(100, Timeout());
}

// Tells the state of the port, not whether the modem still answers: a line can count as open until
// an exchange on it fails.
bool AtGsmDevice::IsOpen() const
{
    return m_channel.isOpen();
}

void AtGsmDevice::Connect()
{
    const DeviceCallScope call;
    if (refused(call, "Connect"))
        return;
    begin();
}

bool AtGsmDevice::begin()
{
    clearError();
    m_notes.clear();
    if (DeviceCallStopped()) {
        setError(ErrorStopped, StoppedText);
        return false;
    }
    // A line that looks open may have gone since (a modem unplugged and
    // plugged back): the first exchange of this operation may open it anew.
    m_reopenAllowed = m_channel.isOpen();
    return ensureOpen();
}

void AtGsmDevice::note(const QString& text)
{
    // What a modem sent is in many notes: a few hundred characters tell it.
    const QString kept = Shortened(text, 300);
    m_notes.append(kept);
    qCInfo(lcAtEngine).noquote() << kept;
}

void AtGsmDevice::noteLate(const QStringList& lines, const char* when)
{
    if (!lines.isEmpty())
        note(QStringLiteral("Late answers dropped %1: %2").arg(QLatin1String(when), lines.join(QLatin1String(" | "))));
}

void AtGsmDevice::noteDropped(const AtReply& reply, const QByteArray& command)
{
    if (reply.droppedLines > 0)
        note(QStringLiteral("%1 line%2 longer than %3 bytes dropped while waiting for the answer to %4.")
                 .arg(reply.droppedLines)
                 .arg(reply.droppedLines == 1 ? QString() : QStringLiteral("s"))
                 .arg(AtChannel::MaxLineBytes)
                 .arg(QString::fromLatin1(AtChannel::printable(command))));
}

// The permission is withdrawn first, so the set-up commands that ensureOpen() sends cannot lead
// back into here. The channel must be closed before ensureOpen(), which returns at once for a line
// that still counts as open and would then set up nothing.
bool AtGsmDevice::reopenAfterLoss()
{
    m_reopenAllowed = false;
    note(QStringLiteral("The line on %1 was lost; it is opened again.").arg(Port()));
    m_channel.close();
    m_selectedMemory.clear();
    return ensureOpen();
}

void AtGsmDevice::Disconnect()
{
    const DeviceCallScope call;
    if (refused(call, "Disconnect"))
        return;
    m_channel.close();
    m_selectedMemory.clear();
    clearError();
}

bool AtGsmDevice::ensureOpen()
{
    if (m_channel.isOpen())
        return true;
    LineSettings settings;
    settings.port = Port();
    settings.baudRate = BaudRate();
    settings.dataBits = DataBits();
    settings.parity = Parity();
    settings.stopBits = StopBits();
    bool settingFault = false;
    const QString why = m_channel.open(settings, &settingFault);
    if (!why.isEmpty()) {
        if (LineGone() && !settingFault)
            setError(ErrorPortOpen, m_goneText + QStringLiteral(" It cannot be opened again: ") + why);
        else
            setError(settingFault ? ErrorPortSetting : ErrorPortOpen, why);
        return false;
    }
    setLineGone(false);
    m_selectedMemory.clear();
    if (!initialise()) {
        if (DeviceCallStopped())
            setError(ErrorStopped, StoppedText);
        // A line that is not ready stays closed, so that the next operation
        // starts again with the settings in force then.
        m_channel.close();
        return false;
    }
    return true;
}

bool AtGsmDevice::initialise()
{
    // Whether anything answers at all is known within a few seconds; the
    // full time-out is for a modem that has answered.
    const int firstWait = qMin<int>(timeoutMs(), FirstAnswerMs);
    // A modem left waiting for the text of a message (a program stopped
    // after AT+CMGS=) takes every command as that text: ESC leaves the
    // entry without sending, and a plain AT shows that the next answer
    // belongs to the next command (AtChannel::startLine).
    const LineStart start = m_channel.startLine(firstWait);
    AtReply first;
    if (start.inStep) {
        // Answers to the ESC line and to the first AT are expected; only
        // what is more than those is worth a note.
        QStringList odd;
        for (const QString& line : start.seen) {
            if (line != QLatin1String("OK") && line != QLatin1String("ERROR"))
                odd.append(line);
        }
        noteLate(odd, "when the line was opened");
        first = m_channel.exchange("ATE0", firstWait);
        noteLate(first.lateAnswers, "before ATE0");
    } else {
        first.lines = start.seen; // what came instead of an answer, if anything
    }
    if (first.end == AtReply::End::Timeout && !first.lines.isEmpty()) {
        setError(ErrorNoModem,
                 QStringLiteral("Something answers on %1, but not as a modem does. Check the line settings "
                                "(now %2 baud, %3 data bits, parity %4, %5 stop bits).")
                     .arg(Port())
                     .arg(BaudRate())
                     .arg(DataBits())
                     .arg(Parity(), StopBits()));
        return false;
    }
    if (first.end == AtReply::End::Timeout) {
        setError(ErrorNoModem,
                 QStringLiteral("No modem answers on %1: nothing came back within %2 seconds. Check that the "
                                "modem is switched on and connected to this port, and that its line speed is "
                                "%3 baud.")
                     .arg(Port())
                     .arg(firstWait / 1000.0, 0, 'g', 2)
                     .arg(BaudRate()));
        return false;
    }
    if (!first.ok()) {
        failWith(first, QStringLiteral("ATE0"));
        return false;
    }
    m_reopenAllowed = false;
    AtReply reply;
    // Numbered error codes; a phone that does not know the command still works.
    command("AT+CMEE=1", &reply);
    if (reply.end == AtReply::End::Timeout || reply.end == AtReply::End::LineLost)
        return false;
    clearError();
    // The PIN comes before the message format: a locked SIM refuses most commands.
    if (!DisableCheckPIN() && !checkPin())
        return false;
    bool pduMode = command("AT+CMGF=0", &reply);
    // A SIM that was just unlocked is busy for a moment.
    QDeadlineTimer busy(timeoutMs());
    while (!pduMode && IsSimBusy(reply) && !busy.hasExpired()) {
        m_channel.pause(200);
        pduMode = command("AT+CMGF=0", &reply);
    }
    if (!pduMode) {
        if (reply.end != AtReply::End::Timeout && reply.end != AtReply::End::LineLost)
            setError(LastError(),
                     QStringLiteral("The device cannot send and read messages in PDU mode: %1").arg(LastErrorText()));
        return false;
    }
    // The character set of the answers that carry text (the service centre
    // among them): a phone set to UCS2 answers them in hex. "GSM" where the
    // phone takes it, else "IRA"; one that takes neither is read as it
    // answers (SMSC knows UCS-2 hex).
    if (!command("AT+CSCS=\"GSM\"", &reply)) {
        if (reply.end == AtReply::End::Timeout || reply.end == AtReply::End::LineLost)
            return false;
        if (!command("AT+CSCS=\"IRA\"", &reply)) {
            if (reply.end == AtReply::End::Timeout || reply.end == AtReply::End::LineLost)
                return false;
            note(QStringLiteral("The device takes neither the GSM nor the IRA character set; its answers are read "
                                "as it gives them."));
        }
    }
    clearError();
    return true;
}

bool AtGsmDevice::checkPin()
{
    AtReply reply;
    if (!command("AT+CPIN?", &reply))
        return false;
    PinFacts facts;
    facts.simState = reply.withPrefix(QStringLiteral("+CPIN:")).value(0).remove(QLatin1Char('"')).trimmed().toUpper();
    facts.pin = pin().trimmed();
    // Every copy made here is overwritten once it is no longer needed.
    const auto forget = qScopeGuard([&facts] { ReleaseSecret(facts.pin); });
    for (;;) {
        const PinDecision decision = DecidePin(facts);
        switch (decision.step) {
        case PinDecision::Step::Ready: return true;
        case PinDecision::Step::Refuse: setError(decision.error, decision.text); return false;
        case PinDecision::Step::LookUpRecord: facts.refusedBefore = m_refusedPin->holds(facts.pin); break;
        case PinDecision::Step::AskAttempts: {
            const int left = pinAttemptsLeft();
            if (left < 0 && LastError() != 0)
                return false;
            facts.attemptsLeft = left;
            break;
        }
        case PinDecision::Step::CheckKeepable: facts.cannotKeep = m_refusedPin->whyNotKept(facts.pin); break;
        case PinDecision::Step::Enter: return enterPin(facts.pin);
        }
    }
}

bool AtGsmDevice::enterPin(const QString& pin)
{
    AtReply reply;
    QByteArray latin = pin.toLatin1();
    QByteArray entry = QByteArrayLiteral("AT+CPIN=\"") + latin + '"';
    ReleaseSecret(latin);
    bool accepted = command(entry, &reply);
    ReleaseSecret(entry);
    QString refusal = LastErrorText();
    if (!accepted && (reply.end == AtReply::End::Timeout || reply.end == AtReply::End::LineLost)) {
        // The answer may still come: the line is put back in step at once and
        // what comes meanwhile is read. A refusal that comes late, or no
        // answer at all, counts as a refusal: entering the PIN again might
        // be the entry that locks the SIM.
        QStringList late;
        if (reply.end == AtReply::End::Timeout)
            m_channel.resync(false, ResyncMs, &late);
        bool lateRefusal = false;
        bool lateOk = false;
        for (const QString& line : late) {
            lateRefusal = lateRefusal || line.startsWith(QLatin1String("+CME ERROR"), Qt::CaseInsensitive)
                || line.startsWith(QLatin1String("+CMS ERROR"), Qt::CaseInsensitive) || line == QLatin1String("ERROR");
            lateOk = lateOk || line == QLatin1String("OK");
        }
        noteLate(late, "after AT+CPIN");
        accepted = lateOk && !lateRefusal;
        refusal = lateRefusal ? QStringLiteral("it answered too late: %1").arg(late.join(QLatin1String(" | ")))
                              : QStringLiteral("no answer came");
    }
    if (accepted) {
        m_refusedPin->clear();
        // Entered: the device keeps no copy of the PIN.
        forgetPin();
        waitForSim();
        return true;
    }
    QString notKept;
    if (m_refusedPin->keep(pin, &notKept))
        notKept.clear();
    setError(ErrorPinRejected, PinRefusedText(refusal, notKept));
    return false;
}

// Returns the attempts left for the SIM PIN, or -1 when they are not known. An error is left set
// after -1 only if the device did not answer or the line was lost, and checkPin() depends on that
// difference.
int AtGsmDevice::pinAttemptsLeft()
{
    // +CPINR: SIM PIN,<attempts left>,<attempts in all>. Not every modem
    // knows the command; then nothing is known.
    AtReply reply;
    if (!command("AT+CPINR=\"SIM PIN\"", &reply)) {
        if (reply.end != AtReply::End::Timeout && reply.end != AtReply::End::LineLost)
            clearError();
        return -1;
    }
    for (const QString& line : reply.withPrefix(QStringLiteral("+CPINR:"))) {
        const QStringList fields = AnswerFields(line);
        // The answer may list counters for other codes too, such as PIN2 or PUK. From "SIM
        // PIN,3,3" the second field gives 3.
        if (fields.value(0).compare(QLatin1String("SIM PIN"), Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const int left = fields.value(1).toInt(&ok);
        return ok ? left : -1;
    }
    return -1;
}

void AtGsmDevice::waitForSim()
{
    // After the PIN a modem needs a moment before the SIM is ready; wait for
    // that, at most one time-out. What follows reports a SIM still not ready.
    QDeadlineTimer ready(timeoutMs());
    for (;;) {
        const AtReply reply = m_channel.exchange("AT+CPIN?", static_cast<int>(qMax<qint64>(1, ready.remainingTime())));
        const QString state = reply.withPrefix(QStringLiteral("+CPIN:")).value(0).remove(QLatin1Char('"')).trimmed();
        if ((reply.ok() && state.compare(QLatin1String("READY"), Qt::CaseInsensitive) == 0)
            || reply.end == AtReply::End::Timeout || reply.end == AtReply::End::LineLost || ready.hasExpired())
            return;
        m_channel.pause(static_cast<int>(qMin<qint64>(200, qMax<qint64>(1, ready.remainingTime()))));
    }
}

bool AtGsmDevice::command(const QByteArray& text, AtReply* reply, int waitMs)
{
    AtReply local;
    AtReply& r = reply ? *reply : local;
    const int wait = waitMs > 0 ? waitMs : timeoutMs();
    r = m_channel.exchange(text, wait);
    if (r.end == AtReply::End::LineLost && m_reopenAllowed) {
        if (!reopenAfterLoss()) {
            markDeviceSilent();
            return false; // why the line cannot be opened again is told
        }
        r = m_channel.exchange(text, wait);
    }
    if (r.end != AtReply::End::LineLost)
        m_reopenAllowed = false;
    noteLate(r.lateAnswers, "before " + AtChannel::printable(text));
    noteDropped(r, text);
    if (r.ok())
        return true;
    failWith(r, QString::fromLatin1(AtChannel::printable(text)));
    return false;
}

void AtGsmDevice::failWith(const AtReply& reply, const QString& what)
{
    if (reply.end == AtReply::End::Timeout && DeviceCallStopped()) {
        // The operator's Stop, not a silent device: the line is put back in
        // step before the next command.
        setError(ErrorStopped, StoppedText);
        return;
    }
    const bool silent = reply.outOfStep || reply.end == AtReply::End::LineLost;
    switch (reply.end) {
    case AtReply::End::Ok: clearError(); return;
    case AtReply::End::Timeout:
        setError(ErrorTimeout, QStringLiteral("The device did not answer %1 within %2 ms.").arg(what).arg(timeoutMs()));
        if (silent)
            markDeviceSilent();
        return;
    case AtReply::End::LineLost:
        m_channel.close();
        m_goneText = QStringLiteral("The line to the device on %1 was lost.").arg(Port());
        setError(ErrorPortOpen, m_goneText);
        setLineGone(true);
        markDeviceSilent();
        return;
    case AtReply::End::Error:
        setError(ErrorUnexpected, QStringLiteral("The device answered ERROR to %1.").arg(what));
        return;
    case AtReply::End::CmsError:
    case AtReply::End::CmeError: {
        const bool cms = reply.end == AtReply::End::CmsError;
        int code = reply.code;
        if (code < 0 && !reply.errorText.isEmpty())
            code = cms ? CodeOf(CmsTexts, reply.errorText) : CodeOf(CmeTexts, reply.errorText);
        QString text = code >= 0 ? (cms ? CmsErrorText(code) : CmeErrorText(code)) : QString();
        if (text.isEmpty())
            text = reply.errorText.isEmpty() ? QStringLiteral("Unknown error") : reply.errorText;
        if (code < 0)
            code = cms ? 500 : 100;
        setError((cms ? CmsBase : CmeBase) + code,
                 QStringLiteral("%1 (%2 ERROR %3)")
                     .arg(text, cms ? QStringLiteral("+CMS") : QStringLiteral("+CME"))
                     .arg(code));
        return;
    }
    }
}

// --- service centre -------------------------------------------------------------

QString AtGsmDevice::SMSC()
{
    const DeviceCallScope call;
    if (refused(call, "SMSC"))
        return QString();
    if (!begin())
        return QString();
    AtReply reply;
    if (!command("AT+CSCA?", &reply))
        return QString();
    const QStringList answer = reply.withPrefix(QStringLiteral("+CSCA:"));
    if (answer.isEmpty()) {
        setError(ErrorUnexpected, QStringLiteral("The device did not tell its service centre."));
        return QString();
    }
    const QStringList fields = AnswerFields(answer.first());
    return NumberWithType(Ucs2HexNumber(fields.value(0)), fields.value(1));
}

QString AtGsmDevice::Ucs2HexNumber(const QString& field)
{
    // A phone whose character set is UCS2 gives "002B0034...": four hex
    // digits a character. Taken only when it reads as a number that way;
    // a number of digits alone is never hex of its own.
    if (field.isEmpty() || field.size() % 4 != 0)
        return field;
    QString number;
    for (qsizetype i = 0; i < field.size(); i += 4) {
        bool ok = false;
        const uint code = QStringView(field).mid(i, 4).toUInt(&ok, 16);
        if (!ok)
            return field;
        number.append(QChar(char16_t(code)));
    }
    return pdu::IsPhoneNumber(number) ? number : field;
}

void AtGsmDevice::setSMSC(const QString& value)
{
    const DeviceCallScope call;
    if (refused(call, "SMSC write"))
        return;
    clearError();
    m_notes.clear();
    if (value.trimmed().isEmpty()) {
        m_smsc.clear(); // the SIM's own service centre
        return;
    }
    const QString number = pdu::PhoneNumberOnLine(value);
    if (number.isEmpty()) {
        setError(ErrorBadNumber, QStringLiteral("\"%1\" is no service centre number; it was not written.").arg(value));
        return;
    }
    m_smsc = number;
    if (!begin())
        return;
    const QByteArray type = number.startsWith(QLatin1Char('+')) ? "145" : "129";
    command("AT+CSCA=\"" + number.toLatin1() + "\"," + type);
}

// --- sending --------------------------------------------------------------------

quint8 AtGsmDevice::nextConcatReference()
{
    // The counter is one byte and wraps from 255 to 0. One reference is used up per message, also
    // for one that turns out to fit in a single part.
    return ++m_concatReference;
}

void AtGsmDevice::sendMessage(const OutgoingSms& message)
{
    const DeviceCallScope call;
    if (refused(call, "SendSms"))
        return;
    clearError();
    m_notes.clear();
    const QString destination = pdu::PhoneNumberOnLine(message.phone);
    if (destination.isEmpty()) {
        setError(ErrorBadNumber,
                 QStringLiteral("\"%1\" is no phone number; the message was not sent.").arg(message.phone));
        return;
    }
    // Every option is set: GsmDevice::SendSms resolved them.
    const SmsOptions resolved = message.optionsOver(SmsSettings());
    pdu::SubmitOptions options;
    options.destination = destination;
    options.smsc = m_smsc;
    options.alphabet = resolved.character;
    options.flash = message.flash;
    options.validity = resolved.validity;
    options.longMode = resolved.longMessage;
    options.concatReference = nextConcatReference();
    sendEncoded(pdu::EncodeSubmit(message.text, options), destination, QStringLiteral("message"));
}

void AtGsmDevice::sendWapPush(const OutgoingPush& push)
{
    const DeviceCallScope call;
    if (refused(call, "Wap.Send"))
        return;
    clearError();
    m_notes.clear();
    const QString destination = pdu::PhoneNumberOnLine(push.recipient);
    if (destination.isEmpty()) {
        setError(ErrorBadNumber,
                 QStringLiteral("\"%1\" is no phone number; the push was not sent.").arg(push.recipient));
        return;
    }
    pdu::WapPushRequest request = push.Request(QDateTime::currentDateTime());
    request.destination = destination;
    request.smsc = m_smsc;
    request.validity = push.validity.value_or(Validity());
    request.concatReference = nextConcatReference();
    sendEncoded(pdu::EncodeWapPush(request), destination, QStringLiteral("push"));
}

void AtGsmDevice::sendEncoded(const pdu::EncodeResult& encoded, const QString& destination, const QString& what)
{
    if (!encoded.error.isEmpty() || encoded.parts.isEmpty()) {
        setError(ErrorEncoding,
                 QStringLiteral("The %1 to %2 cannot be encoded: %3")
                     .arg(what, destination, encoded.error.isEmpty() ? QStringLiteral("no parts") : encoded.error));
        return;
    }
    if (!begin()) {
        // The line was found lost and the device is not there again.
        if (LastError() == ErrorPortOpen || LastError() == ErrorNoModem || LastError() == ErrorTimeout)
            markDeviceSilent();
        return;
    }
    sendParts(encoded, destination, what);
}

void AtGsmDevice::sendParts(const pdu::EncodeResult& encoded, const QString& destination, const QString& what)
{
    const int count = static_cast<int>(encoded.parts.size());
    const int retries = qMax<int>(0, SendRetry());
    auto which = [&](int i) {
        return count > 1 ? QStringLiteral("Part %1 of %2 of the %3 to %4").arg(i + 1).arg(count).arg(what, destination)
                         : QStringLiteral("The %1 to %2").arg(what, destination);
    };
    setPartsOutcome(0, count);
    for (int i = 0; i < count; ++i) {
        const pdu::SubmitPart& part = encoded.parts.at(i);
        const auto handOver = [this, i, count] { return handingOver(i + 1, count); };
        for (int attempt = 0;; ++attempt) {
            AtReply reply = m_channel.sendPdu(part.tpduLength, part.hex.toLatin1(), timeoutMs(), handOver);
            if (reply.end == AtReply::End::LineLost && !reply.pduWritten && m_reopenAllowed) {
                // Lost before the modem had the part: open the line again once.
                if (!reopenAfterLoss()) {
                    setError(LastError(), which(i) + QStringLiteral(" was not sent: ") + LastErrorText());
                    markDeviceSilent();
                    messageEnded();
                    return;
                }
                reply = m_channel.sendPdu(part.tpduLength, part.hex.toLatin1(), timeoutMs(), handOver);
            }
            if (reply.end != AtReply::End::LineLost)
                m_reopenAllowed = false;
            if (reply.pduWithheld) {
                QString text = which(i) + QStringLiteral(" was not handed to the device: it could not be noted first.");
                if (i > 0)
                    text += QStringLiteral(" The parts before it were sent.");
                setError(ErrorNotHandedOver, text);
                messageEnded();
                return;
            }
            noteLate(reply.lateAnswers, "before AT+CMGS");
            if (reply.ok()) {
                const QStringList confirmation = reply.withPrefix(QStringLiteral("+CMGS:"));
                if (confirmation.isEmpty())
                    note(which(i) + QStringLiteral(" was accepted without a message reference."));
                else if (const std::optional<int> reference = MessageReference(confirmation))
                    addReference(*reference);
                setPartsOutcome(i + 1, count);
                break;
            }
            if (reply.pduWritten && (reply.end == AtReply::End::Timeout || reply.end == AtReply::End::LineLost)) {
                // The modem has the part: never written again by this call.
                // Its confirmation may have come while the line was put back
                // in step; then the part went out.
                const QString late = reply.afterTimeout.join(QLatin1String(" | "));
                bool confirmed = false;
                bool refused = false;
                for (const QString& line : reply.afterTimeout) {
                    confirmed = confirmed || line.startsWith(QLatin1String("+CMGS:"), Qt::CaseInsensitive);
                    refused = refused || line.startsWith(QLatin1String("+CMS ERROR"), Qt::CaseInsensitive)
                        || line == QLatin1String("ERROR");
                }
                if (confirmed && !refused && reply.end == AtReply::End::Timeout) {
                    note(which(i) + QStringLiteral(" was confirmed after the time-out (%1): it went out.").arg(late));
                    QStringList confirmations;
                    for (const QString& line : reply.afterTimeout) {
                        if (line.startsWith(QLatin1String("+CMGS:"), Qt::CaseInsensitive))
                            confirmations.append(line.mid(6).trimmed());
                    }
                    if (const std::optional<int> reference = MessageReference(confirmations))
                        addReference(*reference);
                    setPartsOutcome(i + 1, count);
                    break;
                }
                QString text = MayHaveBeenSentText + QStringLiteral(". ") + which(i);
                text += reply.end == AtReply::End::LineLost
                    ? QStringLiteral(" was handed over and then the line to the device was lost.")
                    : QStringLiteral(" was handed over and no answer came within %1 ms.").arg(timeoutMs());
                if (i > 0)
                    text += QStringLiteral(" The parts before it were sent.");
                if (reply.end == AtReply::End::LineLost)
                    m_channel.close();
                if (refused)
                    text += QStringLiteral(" The device answered too late: %1.").arg(late);
                if (!late.isEmpty())
                    note(which(i) + QStringLiteral(": late answer after the time-out: ") + late);
                setError(ErrorMayHaveBeenSent, text);
                if (reply.outOfStep || reply.end == AtReply::End::LineLost)
                    markDeviceSilent();
                messageEnded();
                return;
            }
            if (IsTemporaryRefusal(reply) && attempt < retries) {
                failWith(reply, QStringLiteral("AT+CMGS"));
                note(which(i) + QStringLiteral(" was refused for now (%1); tried again.").arg(LastErrorText()));
                clearError();
                m_channel.pause(m_retryPauseMs);
                continue;
            }
            failWith(reply, QStringLiteral("AT+CMGS"));
            QString text = which(i) + QStringLiteral(" was not sent: ") + LastErrorText();
            if (i > 0)
                text += QStringLiteral(" The parts before it were sent.");
            setError(LastError(), text);
            messageEnded();
            return;
        }
    }
    messageEnded();
    clearError();
}

// --- reading --------------------------------------------------------------------

bool AtGsmDevice::selectMemory(const QString& memory)
{
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}$"));
    if (!form.match(memory).hasMatch()) {
        setError(ErrorUnexpected, QStringLiteral("\"%1\" is no message memory (SM or ME).").arg(memory));
        return false;
    }
    AtReply reply;
    if (!command("AT+CPMS=\"" + memory.toLatin1() + '"', &reply))
        return false;
    m_selectedMemory = memory;
    // +CPMS: <used>,<total>,... of the memories read, written and received
    // to: the first pair is the one listed.
    const QStringList counts = AnswerFields(reply.withPrefix(QStringLiteral("+CPMS:")).value(0));
    bool usedKnown = false;
    bool totalKnown = false;
    const int used = counts.value(0).toInt(&usedKnown);
    const int total = counts.value(1).toInt(&totalKnown);
    m_storedCount = usedKnown && used >= 0 ? used : totalKnown && total >= 0 ? total : -1;
    return true;
}

int AtGsmDevice::listingWaitMs(int entries) const
{
    // The longest entry on the line: "+CMGL: <index>,<stat>,,<length>" and
    // the PDU in hex, a service-centre address of 12 octets and a message of
    // 164, each with its line end.
    constexpr qint64 EntryBytes = 32 + 2 * (12 + 164) + 2;
    const qint64 bitsPerByte = 1 + qBound(qint64(5), qint64(DataBits()), qint64(8))
        + (Parity().trimmed().toUpper() == QLatin1String("N") ? 0 : 1)
        + (StopBits().trimmed() == QLatin1String("1") ? 1 : 2);
    const qint64 lineMs = qMax(0, entries) * EntryBytes * bitsPerByte * 1000 / qMax<qint64>(1, BaudRate());
    return static_cast<int>(qMin<qint64>(timeoutMs() + lineMs, std::numeric_limits<int>::max()));
}

GsmDevice::FetchedList AtGsmDevice::fetchMessages(int selector, bool concatenate)
{
    const DeviceCallScope call;
    if (refused(call, "Messages.Fetch"))
        return {};
    if (!begin())
        return {};
    const QString memory = MessageMemory().trimmed().toUpper();
    if (!selectMemory(memory))
        return {};
    m_fetchedMemory = memory;
    // 0 the unread, 1 the read, 2 (and anything else) all of them.
    const QByteArray status = selector == 0 ? "0" : selector == 1 ? "1" : "4";
    // A full memory takes long on a slow line: the listing may take the
    // time-out and the time the line needs for the messages stored.
    const int waitMs = listingWaitMs(m_storedCount);
    AtReply reply;
    if (!command("AT+CMGL=" + status, &reply, waitMs)) {
        if (reply.end == AtReply::End::Timeout)
            setError(ErrorTimeout,
                     QStringLiteral("The device did not finish listing its messages within %1 ms "
                                    "(%2 stored in %3).")
                         .arg(waitMs)
                         .arg(m_storedCount < 0 ? QStringLiteral("none told") : QString::number(m_storedCount))
                         .arg(memory));
        return {};
    }
    if (reply.linesCut) {
        // Part of the list would be missing: no list rather than one that
        // leaves entries unseen.
        setError(ErrorUnexpected,
                 QStringLiteral("The device listed more than this program reads at once (%1 bytes); "
                                "no message of %2 was read.")
                     .arg(AtChannel::MaxAnswerBytes)
                     .arg(memory));
        return {};
    }
    return ReadListing(reply.lines, concatenate, memory);
}

AtGsmDevice::ListingRead AtGsmDevice::ReadListing(const QStringList& lines, bool concatenate, const QString& memory)
{
    ListingRead read;
    QList<ListedPart> parts;
    auto isHeader = [](const QString& line) { return line.startsWith(QLatin1String("+CMGL:"), Qt::CaseInsensitive); };
    auto clipped = [](const QString& text) { return Shortened(text, 40); };
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (!isHeader(line))
            continue;
        const QStringList fields = AnswerFields(line.mid(6));
        const QString indexText = fields.value(0);
        bool indexOk = false;
        const qlonglong index = indexText.toLongLong(&indexOk);
        const int stat = fields.value(1).toInt();
        auto unreadable = [&](const QString& why) {
            read.unreadable.append(
                UnreadableEntry{memory, indexText.isEmpty() ? QStringLiteral("?") : clipped(indexText), why});
        };
        // Its PDU is the first hex line before the next header; a phone
        // may put a line of its own in between.
        int pduLine = -1;
        QString firstOther;
        int next = i + 1;
        for (; next < lines.size() && !isHeader(lines.at(next)); ++next) {
            if (pdu::IsHexLine(lines.at(next))) {
                pduLine = next;
                break;
            }
            if (firstOther.isEmpty())
                firstOther = lines.at(next);
        }
        if (pduLine < 0) {
            unreadable(firstOther.isEmpty() ? QStringLiteral("the device listed no PDU")
                                            : QStringLiteral("not a hex PDU (\"%1\")").arg(clipped(firstOther)));
            i = next - 1;
            continue;
        }
        i = pduLine;
        if (!indexOk) {
            unreadable(QStringLiteral("no readable index"));
            continue;
        }
        if (index < 0 || index > 65535) {
            unreadable(QStringLiteral("an index outside 0 to 65535, which cannot be deleted"));
            continue;
        }
        const pdu::ListedPdu decoded = pdu::DecodeListed(lines.at(pduLine));
        if (!decoded.error.isEmpty()) {
            unreadable(decoded.error);
            continue;
        }
        ListedPart part;
        part.index = static_cast<int>(index);
        part.stat = stat;
        switch (decoded.kind) {
        case pdu::ListedPdu::Kind::Deliver: part.message = *decoded.deliver; break;
        case pdu::ListedPdu::Kind::StatusReport:
            part.ready = StatusReportEntry(part.index, stat, *decoded.statusReport);
            break;
        case pdu::ListedPdu::Kind::Submit:
            part.ready = StoredSubmitEntry(part.index, stat, decoded.submit->destination, decoded.submit->text);
            break;
        }
        parts.append(part);
    }
    read.messages = JoinListedParts(parts, concatenate);
    for (const DeviceMessage& message : read.messages)
        read.newMessages = read.newMessages || message.Unread;
    return read;
}

void AtGsmDevice::deleteMessage(const DeviceMessage& entry)
{
    const DeviceCallScope call;
    if (refused(call, "Messages.Delete"))
        return;
    if (!begin())
        return;
    // The entry belongs to the memory it was listed from, whatever was chosen since.
    const QString memory = m_fetchedMemory.isEmpty() ? MessageMemory().trimmed().toUpper() : m_fetchedMemory;
    if (m_selectedMemory != memory && !selectMemory(memory))
        return;
    const QList<int> indexes = entry.StorageIndexes.isEmpty() ? QList<int>{entry.Index} : entry.StorageIndexes;
    qint32 firstError = NoError;
    QString firstText;
    for (int index : indexes) {
        if (!command("AT+CMGD=" + QByteArray::number(index)) && firstError == NoError) {
            firstError = LastError();
            firstText = QStringLiteral("Message %1 was not deleted: %2").arg(index).arg(LastErrorText());
            if (!m_channel.isOpen())
                break;
        }
    }
    setError(firstError, firstText);
}

// --- information ----------------------------------------------------------------

QString AtGsmDevice::infoLine(const QByteArray& text, const QString& prefix)
{
    const DeviceCallScope call;
    if (refused(call, "information"))
        return QString();
    if (!begin())
        return QString();
    AtReply reply;
    if (!command(text, &reply))
        return QString();
    if (reply.lines.isEmpty()) {
        setError(ErrorUnexpected, QStringLiteral("The device gave no answer to %1.").arg(QString::fromLatin1(text)));
        return QString();
    }
    QString line = reply.lines.first().trimmed();
    if (line.startsWith(prefix, Qt::CaseInsensitive))
        line = line.mid(prefix.size()).trimmed();
    if (line.size() >= 2 && line.startsWith(QLatin1Char('"')) && line.endsWith(QLatin1Char('"')))
        line = line.mid(1, line.size() - 2);
    return line;
}

QString AtGsmDevice::Manufacturer()
{
    return infoLine("AT+CGMI", QStringLiteral("+CGMI:"));
}
QString AtGsmDevice::Model()
{
    return infoLine("AT+CGMM", QStringLiteral("+CGMM:"));
}
QString AtGsmDevice::Revision()
{
    return infoLine("AT+CGMR", QStringLiteral("+CGMR:"));
}
QString AtGsmDevice::IMEI()
{
    return infoLine("AT+CGSN", QStringLiteral("+CGSN:"));
}
QString AtGsmDevice::IMSI()
{
    return infoLine("AT+CIMI", QStringLiteral("+CIMI:"));
}

qint16 AtGsmDevice::SignalStrengh()
{
    const DeviceCallScope call;
    if (refused(call, "SignalStrengh"))
        return -1;
    if (!begin())
        return -1;
    AtReply reply;
    if (!command("AT+CSQ", &reply))
        return -1;
    const QStringList answer = reply.withPrefix(QStringLiteral("+CSQ:"));
    bool ok = false;
    const int rssi = AnswerFields(answer.value(0)).value(0).toInt(&ok);
    if (answer.isEmpty() || !ok) {
        setError(ErrorUnexpected, QStringLiteral("The device did not tell its signal strength."));
        return -1;
    }
    if (rssi < 0 || rssi > 31)
        return -1; // 99: not known
    return static_cast<qint16>(std::lround(rssi * 100.0 / 31.0));
}

qint16 AtGsmDevice::BatteryLevel()
{
    const DeviceCallScope call;
    if (refused(call, "BatteryLevel"))
        return -1;
    if (!begin())
        return -1;
    AtReply reply;
    if (!command("AT+CBC", &reply)) {
        if (IsPlainFailure(reply))
            clearError(); // no battery to tell of: none reported
        return -1;
    }
    const QStringList fields = AnswerFields(reply.withPrefix(QStringLiteral("+CBC:")).value(0));
    bool ok = false;
    const int status = fields.value(0).toInt();
    const int level = fields.value(1).toInt(&ok);
    if (!ok || status == 2 || level < 0 || level > 100)
        return -1;
    return static_cast<qint16>(level);
}

QString AtGsmDevice::OwnNumber()
{
    const DeviceCallScope call;
    if (refused(call, "OwnNumber"))
        return QString();
    if (!begin())
        return QString();
    AtReply reply;
    if (!command("AT+CNUM", &reply)) {
        if (IsPlainFailure(reply))
            clearError();
        return QString();
    }
    const QStringList answer = reply.withPrefix(QStringLiteral("+CNUM:"));
    if (answer.isEmpty())
        return QString();
    const QStringList fields = AnswerFields(answer.first());
    return NumberWithType(fields.value(1), fields.value(2));
}

QString AtGsmDevice::NetworkOperator()
{
    const DeviceCallScope call;
    if (refused(call, "NetworkOperator"))
        return QString();
    if (!begin())
        return QString();
    AtReply reply;
    // Names rather than numbers; a modem that does not take the choice
    // answers in its own format, which is shown as it comes.
    command("AT+COPS=3,0", &reply);
    if (reply.end == AtReply::End::Timeout || reply.end == AtReply::End::LineLost)
        return QString();
    if (!command("AT+COPS?", &reply)) {
        if (IsPlainFailure(reply))
            clearError(); // a phone that cannot tell: no name, no failure
        return QString();
    }
    // +COPS: <mode>[,<format>,"<operator>"[,<act>]]; no operator: not registered.
    const QStringList fields = AnswerFields(reply.withPrefix(QStringLiteral("+COPS:")).value(0));
    return fields.value(2);
}
