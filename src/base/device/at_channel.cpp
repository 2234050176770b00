#include "base/device/at_channel.h"

#include "base/app/device_wait.h"
#include "base/device/gsm_device.h"
#include "base/device/port_names.h"
#include "base/settings/pin_protection.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QThread>

#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcAtLine, "pellora.device.line", QtWarningMsg)

namespace {

// Line speeds the Linux serial drivers can be set to (the termios B-constants
// of the usual modem speeds). Anything else, 14400 included, cannot be given.
bool SupportedBaudRate(qint32 rate)
{
    static const qint32 rates[] = {110,   300,   1200,   2400,   4800,   9600,  19200,
                                   38400, 57600, 115200, 230400, 460800, 921600};
    for (qint32 r : rates) {
        if (r == rate)
            return true;
    }
    return false;
}

bool StartsWithNoCase(const QByteArray& text, const char* prefix)
{
    const qsizetype n = qstrlen(prefix);
    return text.size() >= n && qstrnicmp(text.constData(), prefix, n) == 0;
}

// The final result codes that end an exchange with a failure but no number.
bool IsPlainError(const QByteArray& line)
{
    return line == "ERROR" || line == "COMMAND NOT SUPPORT" || line == "TOO MANY PARAMETERS";
}

// How long the line must stay silent before it counts as quiet.
constexpr int QuietMs = 200;

int remainingMs(const QDeadlineTimer& deadline)
{
    const qint64 left = deadline.remainingTime();
    if (left < 0)
        return 0;
    return static_cast<int>(qMin<qint64>(left, 1 << 30));
}

} // namespace

QStringList AtReply::withPrefix(const QString& prefix) const
{
    QStringList result;
    for (const QString& line : lines) {
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            result.append(line.mid(prefix.size()).trimmed());
    }
    return result;
}

QByteArray AnswerPrefix(const QByteArray& command)
{
    if (!StartsWithNoCase(command, "AT+"))
        return QByteArray();
    QByteArray name = command.mid(2);
    qsizetype cut = name.size();
    for (qsizetype i = 1; i < name.size(); ++i) {
        const char c = name.at(i);
        if (c == '=' || c == '?' || c == ';') {
            cut = i;
            break;
        }
    }
    return name.left(cut).toUpper() + ':';
}

AtChannel::AtChannel() = default;

AtChannel::~AtChannel()
{
    close();
}

QString AtChannel::open(const LineSettings& settings, bool* settingFault)
{
    *settingFault = false;
    const DeviceCallScope call;
    close();
    // What the window said before this (a "Please Wait..." caption, a status
    // line) is on the screen before the line opens.
    serveEvents(0);

    const QString port = settings.port.trimmed();
    if (!NamesSerialPort(port))
        return QStringLiteral("\"%1\" is no serial port. Choose the port of the modem in the device settings.")
            .arg(port);

    // Check every setting before the port is touched, so that a value this
    // system cannot give is reported as such and never silently replaced.
    auto fault = [settingFault](const QString& text) {
        *settingFault = true;
        return text;
    };
    if (!SupportedBaudRate(settings.baudRate))
        return fault(QStringLiteral("The line speed %1 baud cannot be set on this system.").arg(settings.baudRate));
    QSerialPort::DataBits dataBits;
    switch (settings.dataBits) {
    case 5: dataBits = QSerialPort::Data5; break;
    case 6: dataBits = QSerialPort::Data6; break;
    case 7: dataBits = QSerialPort::Data7; break;
    case 8: dataBits = QSerialPort::Data8; break;
    default:
        return fault(QStringLiteral("%1 data bits cannot be set on this system (5 to 8 can).").arg(settings.dataBits));
    }
    QSerialPort::Parity parity;
    const QString p = settings.parity.trimmed().toUpper();
    if (p == QLatin1String("N"))
        parity = QSerialPort::NoParity;
    else if (p == QLatin1String("O"))
        parity = QSerialPort::OddParity;
    else if (p == QLatin1String("E"))
        parity = QSerialPort::EvenParity;
    else if (p == QLatin1String("M"))
        parity = QSerialPort::MarkParity;
    else if (p == QLatin1String("S"))
        parity = QSerialPort::SpaceParity;
    else
        return fault(QStringLiteral("The parity \"%1\" is unknown (N, O, E, M or S).").arg(settings.parity));
    QSerialPort::StopBits stopBits;
    const QString s = settings.stopBits.trimmed();
    if (s == QLatin1String("1"))
        stopBits = QSerialPort::OneStop;
    else if (s == QLatin1String("2"))
        stopBits = QSerialPort::TwoStop;
    else if (s == QLatin1String("1.5"))
        return fault(QStringLiteral("1.5 stop bits cannot be set on this system (1 or 2 can)."));
    else
        return fault(QStringLiteral("The stop bits \"%1\" are unknown (1, 1.5 or 2).").arg(settings.stopBits));

    const QString path = SerialDevicePath(port);
    m_port.setPortName(path);
    if (!m_port.open(QIODevice::ReadWrite)) {
        const QString why = m_port.errorString();
        m_port.clearError();
        return QStringLiteral("The serial port %1 cannot be opened: %2").arg(path, why);
    }
    auto applied = [this](bool ok, const QString& what) -> QString {
        if (ok)
            return QString();
        const QString why = m_port.errorString();
        m_port.close();
        m_port.clearError();
        return QStringLiteral("%1 cannot be set on %2: %3").arg(what, m_port.portName(), why);
    };
    QString failed = applied(m_port.setBaudRate(settings.baudRate),
                             QStringLiteral("The line speed %1 baud").arg(settings.baudRate));
    if (failed.isEmpty())
        failed = applied(m_port.setDataBits(dataBits), QStringLiteral("%1 data bits").arg(settings.dataBits));
    if (failed.isEmpty())
        failed = applied(m_port.setParity(parity), QStringLiteral("The parity %1").arg(p));
    if (failed.isEmpty())
        failed = applied(m_port.setStopBits(stopBits), QStringLiteral("%1 stop bits").arg(s));
    if (failed.isEmpty())
        failed = applied(m_port.setFlowControl(QSerialPort::NoFlowControl), QStringLiteral("No flow control"));
    if (failed.isEmpty())
        failed = verifyLine(settings.baudRate, dataBits, parity, stopBits);
    if (!failed.isEmpty()) {
        m_port.close();
        m_port.clearError();
        *settingFault = true;
        return failed;
    }
    // Modems want DTR; a pseudo-terminal has no modem lines, which is fine.
    m_port.setDataTerminalReady(true);
    m_port.clearError();
    m_buffer.clear();
    m_outOfStep = false;
    qCDebug(lcAtLine) << "opened" << path << settings.baudRate << settings.dataBits << p << s;
    return QString();
}

QString AtChannel::verifyLine(qint32 baudRate, QSerialPort::DataBits dataBits, QSerialPort::Parity parity,
                              QSerialPort::StopBits stopBits)
{
    // Some lines take a setting without complaint and keep their own (a
    // pseudo-terminal keeps 8 bits without parity): read back what is in force.
    termios t{};
    if (tcgetattr(static_cast<int>(m_port.handle()), &t) != 0)
        return QString();
    const QString where = m_port.portName();
    const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    if ((t.c_cflag & CSIZE) != sizes[dataBits - 5])
        return QStringLiteral("The port %1 does not take %2 data bits.").arg(where).arg(int(dataBits));
    const bool parityOn = (t.c_cflag & PARENB) != 0;
    const bool odd = (t.c_cflag & PARODD) != 0;
#ifdef CMSPAR
    const bool stick = (t.c_cflag & CMSPAR) != 0;
#else
    const bool stick = false;
#endif
    bool parityOk = false;
    switch (parity) {
    case QSerialPort::NoParity: parityOk = !parityOn; break;
    case QSerialPort::EvenParity: parityOk = parityOn && !odd && !stick; break;
    case QSerialPort::OddParity: parityOk = parityOn && odd && !stick; break;
    case QSerialPort::MarkParity: parityOk = parityOn && odd && stick; break;
    case QSerialPort::SpaceParity: parityOk = parityOn && !odd && stick; break;
    default: break;
    }
    if (!parityOk)
        return QStringLiteral("The port %1 does not take this parity.").arg(where);
    const bool two = (t.c_cflag & CSTOPB) != 0;
    if (two != (stopBits == QSerialPort::TwoStop))
        return QStringLiteral("The port %1 does not take %2 stop bits.")
            .arg(where, two ? QStringLiteral("1") : QStringLiteral("2"));
    if (m_port.baudRate() != baudRate)
        return QStringLiteral("The port %1 does not take the line speed %2 baud.").arg(where).arg(baudRate);
    return QString();
}

void AtChannel::close()
{
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
    m_buffer.clear();
    m_outOfStep = false;
}

QByteArray AtChannel::printable(const QByteArray& command)
{
    for (const char* secret : {"AT+CPIN=", "AT+CPWD=", "AT+CLCK=", "AT+CPIN2="}) {
        if (StartsWithNoCase(command, secret))
            return command.left(qstrlen(secret)) + "****";
    }
    return command;
}

bool AtChannel::isUnsolicited(const QByteArray& line, const QByteArray& expectedPrefix, bool* takesNextLine)
{
    *takesNextLine = false;
    if (line.startsWith('^') || line.startsWith('*'))
        return true;
    if (line == "RING" || line == "NO CARRIER" || line == "RDY" || line == "Call Ready" || line == "SMS Ready")
        return true;
    if (!line.startsWith('+'))
        return false;
    const qsizetype colon = line.indexOf(':');
    const QByteArray prefix = (colon < 0 ? line : line.left(colon + 1)).toUpper();
    if (!expectedPrefix.isEmpty() && prefix == expectedPrefix)
        return false;
    if (prefix == "+CMT:" || prefix == "+CDS:" || prefix == "+CBM:") {
        *takesNextLine = true;
        return true;
    }
    static const QByteArray known[] = {
        "+CMTI:", "+CDSI:", "+CBMI:", "+CRING:", "+CREG:", "+CGREG:", "+CEREG:", "+CLIP:", "+CCWA:", "+CUSD:", "+CIEV:",
        "+CSSI:", "+CSSU:", "+CTZV:", "+CTZE:",  "+PACSP", "+STIN:",  "+CPIN:",  "+CFUN:", "+QIND:", "+CGEV:"};
    for (const QByteArray& k : known) {
        if (prefix.startsWith(k))
            return true;
    }
    // Any other "+XXX:" line while a command with its own answer prefix runs
    // belongs to something else.
    return !expectedPrefix.isEmpty();
}

bool AtChannel::takeLine(QByteArray* line)
{
    for (;;) {
        qsizetype eol = -1;
        for (qsizetype i = 0; i < m_buffer.size(); ++i) {
            if (m_buffer.at(i) == '\r' || m_buffer.at(i) == '\n') {
                eol = i;
                break;
            }
        }
        if (eol < 0)
            return false;
        *line = m_buffer.left(eol).trimmed();
        m_buffer.remove(0, eol + 1);
        line->replace('\x1a', QByteArray());
        if (!line->isEmpty())
            return true;
    }
}

QList<QByteArray> AtChannel::takeLines()
{
    QList<QByteArray> lines;
    QByteArray line;
    while (takeLine(&line))
        lines.append(line);
    return lines;
}

void AtChannel::discardPending(QStringList* dropped)
{
    // Codes that arrived between commands must not be taken for the next
    // answer.
    m_buffer += m_port.readAll();
    for (int i = 0; i < 4 && m_port.waitForReadyRead(0); ++i)
        m_buffer += m_port.readAll();
    m_port.clearError();
    m_buffer += '\n';
    bool skipNext = false;
    for (const QByteArray& line : takeLines()) {
        bool takesNext = false;
        if (skipNext || line.startsWith('>') || isUnsolicited(line, QByteArray(), &takesNext)) {
            skipNext = !skipNext && takesNext;
            continue; // codes the modem sends of its own accord, not late answers
        }
        qCDebug(lcAtLine) << "dropped" << printable(line);
        if (dropped)
            dropped->append(QString::fromLatin1(line));
    }
    m_buffer.clear();
}

bool AtChannel::resync(bool cancelEntry, int checkMs, QStringList* late)
{
    const DeviceCallScope call;
    if (!m_port.isOpen())
        return false;
    m_outOfStep = true;
    if (cancelEntry) {
        // ESC leaves a modem's PDU entry without sending; elsewhere it is
        // ignored.
        m_port.write("\x1b");
        waitForBytesWritten(QuietMs);
    }
    // Read until the line has been quiet for a while: late answers of the
    // exchange that timed out, the answer to the ESC.
    QDeadlineTimer overall(GsmDevice::ResyncMs);
    for (;;) {
        m_buffer += m_port.readAll();
        if (overall.hasExpired())
            break;
        if (!waitForReadyRead(qMin(QuietMs, qMax(1, remainingMs(overall))))) {
            const QSerialPort::SerialPortError error = m_port.error();
            m_port.clearError();
            if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError)
                return false; // the line went
            if (m_port.bytesAvailable() == 0)
                break;
        }
    }
    m_buffer += '\n';
    for (const QByteArray& line : takeLines()) {
        if (line.startsWith('>'))
            continue;
        qCDebug(lcAtLine) << "late" << printable(line);
        if (late)
            late->append(QString::fromLatin1(line));
    }
    m_buffer.clear();

    // The check: the answer to a plain AT must be its own OK. A plain AT
    // has no information lines: an OK after any is a late final answer.
    qCDebug(lcAtLine) << "-> AT (in step?)";
    QDeadlineTimer checkDeadline(qMax(1, checkMs));
    if (!writeAll("AT\r", qMax(1, checkMs)))
        return false;
    for (;;) {
        const AtReply check = collect("AT", QByteArray(), Wait::Final, qMax(1, remainingMs(checkDeadline)), nullptr);
        if (check.end == AtReply::End::LineLost || check.end == AtReply::End::Timeout) {
            if (late)
                *late += check.lines; // what came instead of an answer
            return false;
        }
        if (check.ok() && check.lines.isEmpty())
            break;
        if (late) {
            *late += check.lines;
            const QString detail = check.code >= 0 ? QString::number(check.code) : check.errorText;
            late->append(check.ok()                                ? QStringLiteral("OK")
                             : check.end == AtReply::End::CmsError ? QStringLiteral("+CMS ERROR: ") + detail
                             : check.end == AtReply::End::CmeError ? QStringLiteral("+CME ERROR: ") + detail
                                                                   : QStringLiteral("ERROR"));
        }
    }
    // A late OK with no lines of its own looks like the check's: should
    // another OK follow at once, that one was the check's.
    for (;;) {
        m_buffer += m_port.readAll();
        if (checkDeadline.hasExpired())
            break;
        if (!waitForReadyRead(qMin(QuietMs, qMax(1, remainingMs(checkDeadline))))) {
            m_port.clearError();
            if (m_port.bytesAvailable() == 0)
                break;
        }
    }
    m_buffer += '\n';
    for (const QByteArray& line : takeLines()) {
        qCDebug(lcAtLine) << "late" << printable(line);
        if (late)
            late->append(QString::fromLatin1(line));
    }
    m_buffer.clear();
    m_outOfStep = false;
    return true;
}

void AtChannel::serveEvents(int waitMs)
{
    if (m_serve)
        m_serve(waitMs);
    else
        ServeEventsDuringDeviceCall(waitMs);
}

void AtChannel::pause(int ms)
{
    const DeviceCallScope call;
    if (!DeviceWaitServesEvents()) {
        QThread::msleep(static_cast<unsigned long>(qMax(0, ms)));
        return;
    }
    WaitDuringDeviceCall(ms, {}, [this](int waitMs) { serveEvents(waitMs); });
}

bool AtChannel::lineFailed() const
{
    const QSerialPort::SerialPortError error = m_port.error();
    return !m_port.isOpen() || (error != QSerialPort::NoError && error != QSerialPort::TimeoutError);
}

bool AtChannel::waitForReadyRead(int timeoutMs)
{
    if (!DeviceWaitServesEvents())
        return m_port.waitForReadyRead(qMax(0, timeoutMs));
    // The port reads what comes from its notifier, in the event loop the
    // wait sleeps in: the first bytes wake it.
    const qint64 before = m_port.bytesAvailable();
    const DeviceWaitEnd end = WaitDuringDeviceCall(
        timeoutMs, [this, before] { return lineFailed() || m_port.bytesAvailable() > before; },
        [this](int waitMs) { serveEvents(waitMs); });
    // A line that went leaves its error for the caller to read.
    return end == DeviceWaitEnd::Ready && !lineFailed();
}

bool AtChannel::waitForBytesWritten(int timeoutMs)
{
    if (m_port.bytesToWrite() == 0)
        return true;
    if (!DeviceWaitServesEvents())
        return m_port.waitForBytesWritten(qMax(0, timeoutMs));
    // A line that takes the bytes at once needs no round of the event loop.
    if (m_port.waitForBytesWritten(0) && m_port.bytesToWrite() == 0)
        return true;
    if (m_port.error() == QSerialPort::TimeoutError)
        m_port.clearError();
    const DeviceWaitEnd end = WaitDuringDeviceCall(
        timeoutMs, [this] { return lineFailed() || m_port.bytesToWrite() == 0; },
        [this](int waitMs) { serveEvents(waitMs); });
    if (end == DeviceWaitEnd::Stopped && m_port.isOpen() && m_port.bytesToWrite() > 0) {
        // Stopped by the operator: what has not gone to the line never goes
        // (the Ctrl-Z that would send a message is the last byte of it), and
        // ESC leaves a message entry the modem may be in.
        m_port.clear(QSerialPort::Output);
        m_port.write("\x1b");
        return false;
    }
    return end == DeviceWaitEnd::Ready && !lineFailed();
}

bool AtChannel::writeCommand(const QByteArray& command, int timeoutMs)
{
    if (printable(command) == command)
        return writeAll(command + '\r', timeoutMs);
    // A command that carries a secret (the PIN) goes to the line itself, not
    // through the port's write buffer, and no copy of it stays behind.
    QDeadlineTimer deadline(qMax(0, timeoutMs));
    if (!waitForBytesWritten(timeoutMs) || m_port.bytesToWrite() > 0)
        return false; // what was queued before goes first
    QByteArray line = command + '\r';
    const int fd = static_cast<int>(m_port.handle());
    qsizetype done = 0;
    while (done < line.size() && !DeviceCallStopped()) {
        const ssize_t n = ::write(fd, line.constData() + done, size_t(line.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && !deadline.hasExpired()) {
            // A line that takes a few bytes more slowly than they come.
            pollfd ready{fd, POLLOUT, 0};
            ::poll(&ready, 1, qMin(remainingMs(deadline), 20));
            continue;
        }
        break;
    }
    const bool written = done == line.size();
    ReleaseSecret(line);
    return written;
}

bool AtChannel::writeAll(const QByteArray& data, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    if (m_port.write(data) != data.size())
        return false;
    while (m_port.bytesToWrite() > 0) {
        if (!waitForBytesWritten(qMax(1, remainingMs(deadline))) || deadline.hasExpired()) {
            if (m_port.bytesToWrite() > 0)
                return false;
        }
    }
    return true;
}

AtReply AtChannel::collect(const QByteArray& command, const QByteArray& expectedPrefix, Wait wait, int timeoutMs,
                           bool* promptSeen)
{
    AtReply reply;
    QDeadlineTimer deadline(qMax(0, timeoutMs));
    bool skipNext = false;
    QByteArray echo = command.trimmed();
    echo.replace('\x1a', QByteArray());
    for (;;) {
        // Qt may have taken in data while it wrote (or before): use it first.
        m_buffer += m_port.readAll();
        // The prompt has no line end: look for it at the start of a line,
        // before and after the complete lines are taken.
        auto promptWaiting = [this, wait] {
            if (wait != Wait::Prompt)
                return false;
            qsizetype at = 0;
            while (at < m_buffer.size() && (m_buffer.at(at) == '\r' || m_buffer.at(at) == '\n'))
                ++at;
            return at < m_buffer.size() && m_buffer.at(at) == '>';
        };
        if (promptWaiting()) {
            m_buffer.clear();
            *promptSeen = true;
            reply.end = AtReply::End::Ok;
            return reply;
        }
        QByteArray line;
        while (takeLine(&line)) {
            if (skipNext) {
                skipNext = false;
                continue;
            }
            if (wait == Wait::Prompt && line.startsWith('>')) {
                m_buffer.clear();
                *promptSeen = true;
                reply.end = AtReply::End::Ok;
                return reply;
            }
            if (line.compare(echo, Qt::CaseInsensitive) == 0)
                continue;
            qCDebug(lcAtLine) << "<-" << printable(line.size() > 80 ? line.left(80) + "..." : line);
            if (wait == Wait::Prompt && (line == "OK" || StartsWithNoCase(line, "+CMGS:"))) {
                // An answer that belongs to an earlier exchange: the modem
                // may still give the prompt.
                reply.lateAnswers.append(QString::fromLatin1(line));
                continue;
            }
            if (line == "OK") {
                reply.end = AtReply::End::Ok;
                return reply;
            }
            if (IsPlainError(line)) {
                reply.end = AtReply::End::Error;
                return reply;
            }
            const bool cms = StartsWithNoCase(line, "+CMS ERROR:");
            const bool cme = StartsWithNoCase(line, "+CME ERROR:");
            if (cms || cme) {
                reply.end = cms ? AtReply::End::CmsError : AtReply::End::CmeError;
                const QByteArray detail = line.mid(11).trimmed();
                bool isNumber = false;
                const int code = detail.toInt(&isNumber);
                if (isNumber)
                    reply.code = code;
                else
                    reply.errorText = QString::fromLatin1(detail);
                return reply;
            }
            bool takesNext = false;
            if (isUnsolicited(line, expectedPrefix, &takesNext)) {
                skipNext = takesNext;
                continue;
            }
            reply.lines.append(QString::fromLatin1(line));
        }
        if (promptWaiting()) {
            m_buffer.clear();
            *promptSeen = true;
            reply.end = AtReply::End::Ok;
            return reply;
        }
        if (deadline.hasExpired() || DeviceCallStopped()) {
            reply.end = AtReply::End::Timeout;
            return reply;
        }
        if (m_port.bytesAvailable() > 0)
            continue;
        if (!waitForReadyRead(qMax(1, remainingMs(deadline)))) {
            const QSerialPort::SerialPortError error = m_port.error();
            m_port.clearError();
            if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError) {
                reply.end = AtReply::End::LineLost;
                return reply;
            }
        }
    }
}

AtReply AtChannel::exchange(const QByteArray& command, int timeoutMs)
{
    const DeviceCallScope call;
    AtReply reply;
    if (!m_port.isOpen()) {
        reply.end = AtReply::End::LineLost;
        return reply;
    }
    m_lastTimeoutMs = timeoutMs;
    if (DeviceCallStopped()) {
        reply.end = AtReply::End::Timeout; // the operator stopped the call: nothing more is sent
        m_outOfStep = true;
        return reply;
    }
    if (m_outOfStep && !resync(false, GsmDevice::ResyncMs, &reply.lateAnswers)) {
        reply.end = m_port.isOpen() ? AtReply::End::Timeout : AtReply::End::LineLost;
        reply.outOfStep = true;
        return reply;
    }
    discardPending(&reply.lateAnswers);
    qCDebug(lcAtLine) << "->" << printable(command);
    QDeadlineTimer deadline(qMax(0, timeoutMs));
    if (!writeCommand(command, timeoutMs)) {
        reply.end = m_port.isOpen() && m_port.error() == QSerialPort::NoError ? AtReply::End::Timeout
                                                                              : AtReply::End::LineLost;
        m_port.clearError();
        return reply;
    }
    const QStringList before = reply.lateAnswers;
    reply = collect(command, AnswerPrefix(command), Wait::Final, remainingMs(deadline), nullptr);
    reply.lateAnswers = before + reply.lateAnswers;
    if (reply.end == AtReply::End::Timeout)
        m_outOfStep = true; // its answer may still come: the next exchange resyncs first
    return reply;
}

AtReply AtChannel::sendPdu(int tpduLength, const QByteArray& hex, int timeoutMs)
{
    const DeviceCallScope call;
    AtReply reply;
    if (!m_port.isOpen()) {
        reply.end = AtReply::End::LineLost;
        return reply;
    }
    if (DeviceCallStopped()) {
        reply.end = AtReply::End::Timeout; // the operator stopped the call: nothing more is sent
        reply.promptMissing = true;
        m_outOfStep = true;
        return reply;
    }
    if (m_outOfStep && !resync(false, GsmDevice::ResyncMs, &reply.lateAnswers)) {
        reply.end = m_port.isOpen() ? AtReply::End::Timeout : AtReply::End::LineLost;
        reply.outOfStep = true;
        reply.promptMissing = true;
        return reply;
    }
    QStringList late;
    discardPending(&late);
    QDeadlineTimer deadline(qMax(0, timeoutMs));
    const QByteArray command = "AT+CMGS=" + QByteArray::number(tpduLength);
    qCDebug(lcAtLine) << "->" << command;
    if (!writeAll(command + '\r', timeoutMs)) {
        reply.end = AtReply::End::LineLost;
        reply.lateAnswers = late;
        m_port.clearError();
        return reply;
    }
    bool prompt = false;
    reply = collect(command, "+CMGS:", Wait::Prompt, remainingMs(deadline), &prompt);
    late += reply.lateAnswers;
    if (!prompt) {
        reply.promptMissing = true;
        if (reply.end == AtReply::End::Timeout) {
            // The prompt may still come: leave the modem's PDU entry before
            // anything else is typed.
            reply.outOfStep = !resync(true, GsmDevice::ResyncMs, &reply.afterTimeout);
        }
        reply.lateAnswers = late;
        return reply;
    }
    // From here on the modem may send what it got.
    const bool written = writeAll(hex + '\x1a', qMax(1, remainingMs(deadline)));
    if (!written) {
        const bool lost = !m_port.isOpen() || m_port.error() != QSerialPort::NoError;
        m_port.clearError();
        reply = AtReply();
        // Bytes still waiting here never reached the modem: the Ctrl-Z is
        // the last of them, so nothing can have been sent.
        reply.pduWritten = m_port.isOpen() && m_port.bytesToWrite() == 0;
        reply.end = lost ? AtReply::End::LineLost : AtReply::End::Timeout;
        if (!lost)
            reply.outOfStep = !resync(true, GsmDevice::ResyncMs, &reply.afterTimeout);
        reply.lateAnswers = late;
        return reply;
    }
    reply = collect(hex, "+CMGS:", Wait::Final, qMax(1, remainingMs(deadline)), nullptr);
    reply.pduWritten = true;
    late += reply.lateAnswers;
    // Should the Ctrl-Z have been lost, the modem is still taking the PDU:
    // the ESC of the resync leaves that too.
    if (reply.end == AtReply::End::Timeout)
        reply.outOfStep = !resync(true, GsmDevice::ResyncMs, &reply.afterTimeout);
    reply.lateAnswers = late;
    return reply;
}
