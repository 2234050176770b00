#include "base/device/at_channel.h"

#include "base/app/device_wait.h"
#include "base/device/gsm_device.h"
#include "base/device/port_names.h"
#include "base/settings/pin_protection.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>

#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// The threshold is warning, so the dialogue logged with qCDebug stays silent until this category
// is switched on.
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
    // The whole line must match, in capitals. Errors that carry a number or text ("+CMS ERROR:",
    // "+CME ERROR:") are taken apart in collect().
    return line == "ERROR" || line == "COMMAND NOT SUPPORT" || line == "TOO MANY PARAMETERS";
}

// How long the line must stay silent before it counts as quiet.
constexpr int QuietMs = 200;

// Gives the rest of a deadline as an int for Qt's wait calls, capped at 1 << 30 ms (about 12 days)
// so that the 64-bit value fits. The callers that wait on the port raise a 0 to 1 ms.
int remainingMs(const QDeadlineTimer& deadline)
{
    const qint64 left = deadline.remainingTime();
    if (left < 0)
        return 0;
    return static_cast<int>(qMin<qint64>(left, 1 << 30));
}

// What the port keeps read for the program at most: a modem that streams
// while nobody waits on it fills this and is then left waiting.
constexpr qint64 PortBufferBytes = 64 * 1024;
// How many lines a wait for quiet keeps to tell of (the rest are counted).
constexpr int KeptLines = 20;
// The quiet after the ESC and CR of an opening line: a modem that answers
// that line at all does so at once; a later answer is dropped after the AT.
constexpr int EscQuietMs = 5;

// A line as it came, for logs: cut to a readable length.
QByteArray Clipped(const QByteArray& line, int most = 120)
{
    return line.size() > most ? line.left(most) + "... (" + QByteArray::number(line.size()) + " bytes)" : line;
}

// A line without its blanks and control characters (the Ctrl-Z a modem
// echoes after a PDU, the ESC some echo, NULs at power-up).
QByteArray Cleaned(const QByteArray& raw)
{
    QByteArray line;
    line.reserve(raw.size());
    for (const char c : raw) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 || u == '\t')
            line.append(c);
    }
    return line.trimmed();
}

// How long the line must stay quiet after an answer before no late one
// can follow, for a modem that took answerMs to answer: a few times that,
// at least EscQuietMs, at most QuietMs.
int ScaledQuietMs(qint64 answerMs)
{
    return static_cast<int>(qBound(qint64(EscQuietMs), 2 * answerMs + EscQuietMs, qint64(QuietMs)));
}

// Whether the line on fd is hung up (the other end closed, the device gone).
bool HungUp(qintptr fd)
{
    if (fd < 0)
        return true;
    pollfd p{static_cast<int>(fd), POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void Keep(QStringList* sink, const QByteArray& line)
{
    if (!sink)
        return;
    if (sink->size() < KeptLines)
        sink->append(QString::fromLatin1(Clipped(line, 200)));
    else if (sink->size() == KeptLines)
        sink->append(QStringLiteral("(more lines)"));
}

} // namespace

// Returns what follows the prefix on the matching lines: with "+CSQ:", the line "+CSQ: 17,0" gives
// "17,0". Lines that do not match are left out, so the result may be empty.
QStringList AtReply::withPrefix(const QString& prefix) const
{
    QStringList result;
    for (const QString& line : lines) {
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            result.append(line.mid(prefix.size()).trimmed());
    }
    return result;
}

// Derives the start of a command's information lines from the command: "AT+CMGF=0" loses "AT", is
// cut at the "=" and gives "+CMGF:". A command without "AT+", such as a plain AT, has no such
// prefix and gives an empty array, which isUnsolicited() treats less strictly.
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

AtChannel::AtChannel()
{
    // A port that went away keeps telling so (a hung-up terminal reads as
    // ready for ever): outside device calls the line is closed then, so that
    // the idle program is not woken again and again. Within a call its own
    // waits see the error.
    QObject::connect(&m_port, &QSerialPort::errorOccurred, &m_port, [this](QSerialPort::SerialPortError error) {
        if ((error != QSerialPort::ReadError && error != QSerialPort::ResourceError) || m_goneCheckPosted)
            return;
        m_goneCheckPosted = true;
        QMetaObject::invokeMethod(
            &m_port,
            [this] {
                m_goneCheckPosted = false;
                checkLineGone();
            },
            Qt::QueuedConnection);
    });
}

void AtChannel::checkLineGone()
{
    if (!m_port.isOpen() || DeviceCallRunning())
        return;
    if (m_port.error() != QSerialPort::ResourceError && !HungUp(m_port.handle())) {
        m_port.clearError();
        return;
    }
    qCInfo(lcAtLine).noquote() << "the line on" << m_port.portName() << "went away; it is closed";
    close();
    if (m_lineGone)
        m_lineGone();
}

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
    m_port.setReadBufferSize(PortBufferBytes);
    m_port.clearError();
    clearBuffer();
    m_dropping = false;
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
    // When the settings cannot be read back, the line is accepted on the word of the setters.
    if (tcgetattr(static_cast<int>(m_port.handle()), &t) != 0)
        return QString();
    const QString where = m_port.portName();
    const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // The enum values are the bit counts themselves, so Data7 looks up sizes[2], which is CS7.
    if ((t.c_cflag & CSIZE) != sizes[dataBits - 5])
        return QStringLiteral("The port %1 does not take %2 data bits.").arg(where).arg(int(dataBits));
    const bool parityOn = (t.c_cflag & PARENB) != 0;
    const bool odd = (t.c_cflag & PARODD) != 0;
#ifdef CMSPAR
    // With CMSPAR set, the parity bit is fixed instead of computed: PARODD then selects mark, and
    // its absence space. Even and odd must therefore also check that it is off.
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
    // One flag tells two stop bits from one, so on a mismatch the value asked for is the opposite
    // of the one found, and that is what the message names.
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
    clearBuffer();
    m_dropping = false;
    m_outOfStep = false;
}

// Hides the arguments of commands that carry a PIN or password before they are logged: "AT+CPIN="
// followed by digits becomes "AT+CPIN=****". The query "AT+CPIN?" does not match and stays
// readable. Received lines are passed through here as well, because a modem may echo the command.
QByteArray AtChannel::printable(const QByteArray& command)
{
    for (const char* secret : {"AT+CPIN=", "AT+CPWD=", "AT+CLCK=", "AT+CPIN2="}) {
        if (StartsWithNoCase(command, secret))
            return command.left(qstrlen(secret)) + "****";
    }
    return command;
}

// Decides whether a line is a code sent by the modem of its own accord and not part of the answer
// to the running command. takesNextLine is set when the line after it belongs to the same code and
// must be skipped with it.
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
    // Tested before the table: "+CREG: 0,1" is the answer while AT+CREG? runs, but a stray status
    // report during another command.
    if (!expectedPrefix.isEmpty() && prefix == expectedPrefix)
        return false;
    // These deliver a message in two lines, a header and then the content, so the second line has
    // to go as well.
    if (prefix == "+CMT:" || prefix == "+CDS:" || prefix == "+CBM:") {
        *takesNextLine = true;
        return true;
    }
    static const QByteArray known[] = {
        "+CMTI:", "+CDSI:", "+CBMI:", "+CRING:", "+CREG:", "+CGREG:", "+CEREG:", "+CLIP:", "+CCWA:", "+CUSD:", "+CIEV:",
        "+CSSI:", "+CSSU:", "+CTZV:", "+CTZE:",  "+PACSP", "+STIN:",  "+CPIN:",  "+CFUN:", "+QIND:", "+CGEV:"};
    for (const QByteArray& k : known) {
        // Compared by prefix because "+PACSP" stands in the table without a colon, and a digit may
        // follow it.
        if (prefix.startsWith(k))
            return true;
    }
    // Any other "+XXX:" line while a command with its own answer prefix runs
    // belongs to something else.
    return !expectedPrefix.isEmpty();
}

void AtChannel::clearBuffer()
{
    m_buffer.clear();
    m_head = 0;
    m_scanned = 0;
}

void AtChannel::startDrop(qint64 bytes)
{
    m_dropping = true;
    m_droppedBytes = bytes;
    clearBuffer();
}

void AtChannel::endDrop()
{
    m_dropping = false;
    ++m_droppedLines;
    qCInfo(lcAtLine).noquote() << QStringLiteral(
                                      "A line of %1 bytes from the modem was dropped (longer than %2 bytes).")
                                      .arg(m_droppedBytes)
                                      .arg(MaxLineBytes);
    m_droppedBytes = 0;
}

void AtChannel::intake()
{
    // The port keeps at most PortBufferBytes, so one read takes at most that.
    const QByteArray bytes = m_port.readAll();
    if (bytes.isEmpty())
        return;
    qsizetype from = 0;
    if (m_dropping) {
        const char* data = bytes.constData();
        while (from < bytes.size() && data[from] != '\r' && data[from] != '\n')
            ++from;
        m_droppedBytes += from;
        if (from == bytes.size())
            return;
        endDrop();
    }
    m_buffer.append(bytes.constData() + from, bytes.size() - from);
}

bool AtChannel::takeLine(QByteArray* line)
{
    for (;;) {
        const char* data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        qsizetype eol = m_scanned;
        while (eol < size && data[eol] != '\r' && data[eol] != '\n')
            ++eol;
        if (eol == size) {
            m_scanned = size;
            if (size - m_head > MaxLineBytes) {
                startDrop(size - m_head);
            } else if (m_head > 0) {
                m_buffer.remove(0, m_head);
                m_scanned -= m_head;
                m_head = 0;
            }
            return false;
        }
        const qsizetype length = eol - m_head;
        const bool tooLong = length > MaxLineBytes;
        if (!tooLong)
            *line = Cleaned(QByteArray(data + m_head, length));
        m_head = eol + 1;
        m_scanned = m_head;
        if (m_head == size)
            clearBuffer();
        if (tooLong) {
            // Came whole in one read: dropped all the same.
            m_droppedBytes = length;
            endDrop();
            continue;
        }
        if (!line->isEmpty())
            return true;
    }
}

// An unfinished tail is left behind, so callers that want it too append a line end to m_buffer
// first.
QList<QByteArray> AtChannel::takeLines()
{
    QList<QByteArray> lines;
    QByteArray line;
    while (takeLine(&line))
        lines.append(line);
    return lines;
}

bool AtChannel::promptBuffered() const
{
    qsizetype at = m_head;
    while (at < m_buffer.size() && static_cast<unsigned char>(m_buffer.at(at)) < 0x20)
        ++at; // line ends, an echoed ESC or Ctrl-Z
    return at < m_buffer.size() && m_buffer.at(at) == '>';
}

void AtChannel::discardPending(QStringList* dropped)
{
    // Codes that arrived between commands must not be taken for the next
    // answer.
    intake();
    for (int i = 0; i < 4 && m_port.waitForReadyRead(0); ++i)
        intake();
    m_port.clearError();
    QList<QByteArray> lines = takeLines();
    // A line without its end yet is no answer of the next command either.
    if (m_head < m_buffer.size()) {
        const QByteArray rest = Cleaned(m_buffer.mid(m_head));
        if (!rest.isEmpty())
            lines.append(rest);
    }
    clearBuffer();
    if (m_dropping)
        endDrop();
    bool skipNext = false;
    for (const QByteArray& line : std::as_const(lines)) {
        bool takesNext = false;
        if (skipNext || line.startsWith('>') || isUnsolicited(line, QByteArray(), &takesNext)) {
            skipNext = !skipNext && takesNext;
            continue; // codes the modem sends of its own accord, not late answers
        }
        qCDebug(lcAtLine) << "dropped" << Clipped(printable(line));
        Keep(dropped, line);
    }
}

bool AtChannel::readUntilQuiet(int quietMs, const QDeadlineTimer& overall, QStringList* sink)
{
    for (;;) {
        intake();
        for (const QByteArray& line : takeLines()) {
            if (line.startsWith('>'))
                continue;
            qCDebug(lcAtLine) << "late" << Clipped(printable(line));
            Keep(sink, line);
        }
        if (overall.hasExpired())
            return true;
        if (!m_port.isOpen())
            return false;
        if (m_port.bytesAvailable() > 0)
            continue;
        if (!waitForReadyRead(qMin(quietMs, qMax(1, remainingMs(overall))))) {
            const bool failed = lineFailed();
            m_port.clearError();
            if (failed)
                return false; // the line went
            if (m_port.bytesAvailable() == 0)
                return true;
        }
    }
}

bool AtChannel::checkInStep(int checkMs, QStringList* late)
{
    // A plain AT has no information lines: an OK after any is a late final
    // answer, and so is any other final answer. A lone ERROR may be the
    // check's own, from a modem that took something left on the line into
    // it: it is tried once more.
    QDeadlineTimer deadline(qMax(1, checkMs));
    bool retried = false;
    qint64 answerMs = 0;
    for (bool again = true; again;) {
        again = false;
        qCDebug(lcAtLine) << "-> AT (in step?)";
        QElapsedTimer took;
        took.start();
        if (!writeAll("AT\r", qMax(1, remainingMs(deadline))))
            return false;
        for (;;) {
            const AtReply check = collect("AT", QByteArray(), Wait::Final, qMax(1, remainingMs(deadline)), nullptr);
            for (const QString& line : check.lines)
                Keep(late, line.toLatin1());
            if (check.end == AtReply::End::LineLost || check.end == AtReply::End::Timeout)
                return false;
            if (check.ok() && check.lines.isEmpty()) {
                answerMs = took.elapsed();
                break;
            }
            const QString detail = check.code >= 0 ? QString::number(check.code) : check.errorText;
            Keep(late,
                 check.ok()                                ? QByteArray("OK")
                     : check.end == AtReply::End::CmsError ? ("+CMS ERROR: " + detail).toLatin1()
                     : check.end == AtReply::End::CmeError ? ("+CME ERROR: " + detail).toLatin1()
                                                           : QByteArray("ERROR"));
            if (check.end == AtReply::End::Error && check.lines.isEmpty() && !retried) {
                retried = true;
                again = true;
                break;
            }
        }
    }
    // A late OK with no lines of its own looks like the check's: should
    // another final answer follow, that one was the check's. The modem has
    // just shown how fast it answers; the wait is scaled to that.
    const int quietMs = ScaledQuietMs(answerMs);
    QDeadlineTimer trailing(quietMs);
    return readUntilQuiet(quietMs, trailing, late);
}

LineStart AtChannel::startLine(int waitMs)
{
    const DeviceCallScope call;
    LineStart start;
    if (!m_port.isOpen())
        return start;
    m_outOfStep = true;
    QDeadlineTimer deadline(qMax(1, waitMs));
    discardPending(&start.seen);
    // ESC leaves a PDU entry a stopped program left open (the modem would
    // take every command as the message's text) and is ignored elsewhere;
    // the CR ends the line the ESC stands on, for the modems that take an
    // ESC into the next line.
    qCDebug(lcAtLine) << "-> ESC CR";
    if (!writeAll("\x1b\r", qMax(1, remainingMs(deadline))))
        return start;
    QDeadlineTimer escQuiet(qMin(QuietMs, qMax(1, remainingMs(deadline))));
    if (!readUntilQuiet(EscQuietMs, escQuiet, &start.seen))
        return start;
    // A plain AT whose answer is dropped: whatever the ESC line left is
    // answered by now.
    qCDebug(lcAtLine) << "-> AT";
    QElapsedTimer took;
    took.start();
    if (!writeAll("AT\r", qMax(1, remainingMs(deadline))))
        return start;
    const AtReply first = collect("AT", QByteArray(), Wait::Final, qMax(1, remainingMs(deadline)), nullptr);
    for (const QString& line : first.lines)
        Keep(&start.seen, line.toLatin1());
    if (first.end == AtReply::End::Timeout || first.end == AtReply::End::LineLost)
        return start;
    start.answered = true;
    const int quietMs = ScaledQuietMs(took.elapsed());
    QDeadlineTimer afterFirst(qMin(QuietMs, qMax(1, remainingMs(deadline))));
    if (!readUntilQuiet(quietMs, afterFirst, &start.seen))
        return start;
    start.inStep = checkInStep(qMax(1, remainingMs(deadline)), &start.seen);
    m_outOfStep = !start.inStep;
    return start;
}

bool AtChannel::resync(bool cancelEntry, int checkMs, QStringList* late)
{
    const DeviceCallScope call;
    if (!m_port.isOpen())
        return false;
    m_outOfStep = true;
    if (cancelEntry) {
        // ESC leaves a modem's PDU entry without sending; elsewhere it is
        // ignored. The CR ends its line for a modem that would take the ESC
        // into the check.
        m_port.write("\x1b\r");
        waitForBytesWritten(QuietMs);
    }
    // Read until the line has been quiet for a while: late answers of the
    // exchange that timed out, the answer to the ESC. What keeps coming
    // without a line end is dropped as it comes.
    QDeadlineTimer overall(GsmDevice::ResyncMs);
    if (!readUntilQuiet(QuietMs, overall, late))
        return false; // the line went
    if (m_head < m_buffer.size())
        Keep(late, Cleaned(m_buffer.mid(m_head)));
    clearBuffer();
    if (!checkInStep(checkMs, late))
        return false;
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
    const QByteArray echo = Cleaned(command);
    const int droppedBefore = m_droppedLines;
    qsizetype linesBytes = 0;
    auto end = [&](AtReply::End how) {
        reply.end = how;
        reply.droppedLines = m_droppedLines - droppedBefore;
        return reply;
    };
    auto prompt = [&] {
        clearBuffer();
        *promptSeen = true;
        return end(AtReply::End::Ok);
    };
    for (;;) {
        // Qt may have taken in data while it wrote (or before): use it first.
        intake();
        // The prompt has no line end: look for it at the start of a line,
        // before and after the complete lines are taken.
        if (wait == Wait::Prompt && promptBuffered())
            return prompt();
        QByteArray line;
        while (takeLine(&line)) {
            if (skipNext) {
                skipNext = false;
                continue;
            }
            if (wait == Wait::Prompt && line.startsWith('>'))
                return prompt();
            if (line.compare(echo, Qt::CaseInsensitive) == 0)
                continue;
            qCDebug(lcAtLine) << "<-" << printable(Clipped(line, 80));
            if (wait == Wait::Prompt && (line == "OK" || StartsWithNoCase(line, "+CMGS:"))) {
                // An answer that belongs to an earlier exchange: the modem
                // may still give the prompt.
                Keep(&reply.lateAnswers, line);
                continue;
            }
            if (line == "OK")
                return end(AtReply::End::Ok);
            if (IsPlainError(line))
                return end(AtReply::End::Error);
            const bool cms = StartsWithNoCase(line, "+CMS ERROR:");
            const bool cme = StartsWithNoCase(line, "+CME ERROR:");
            if (cms || cme) {
                const QByteArray detail = line.mid(11).trimmed();
                bool isNumber = false;
                const int code = detail.toInt(&isNumber);
                if (isNumber)
                    reply.code = code;
                else
                    reply.errorText = QString::fromLatin1(Clipped(detail, 200));
                return end(cms ? AtReply::End::CmsError : AtReply::End::CmeError);
            }
            bool takesNext = false;
            if (isUnsolicited(line, expectedPrefix, &takesNext)) {
                skipNext = takesNext;
                continue;
            }
            if (linesBytes + line.size() > MaxAnswerBytes) {
                reply.linesCut = true; // read on to the final answer, keeping nothing more
                continue;
            }
            linesBytes += line.size();
            reply.lines.append(QString::fromLatin1(line));
        }
        if (wait == Wait::Prompt && promptBuffered())
            return prompt();
        if (deadline.hasExpired() || DeviceCallStopped())
            return end(AtReply::End::Timeout);
        if (!m_port.isOpen())
            return end(AtReply::End::LineLost);
        if (m_port.bytesAvailable() > 0)
            continue;
        if (!waitForReadyRead(qMax(1, remainingMs(deadline)))) {
            const bool failed = lineFailed();
            m_port.clearError();
            if (failed)
                return end(AtReply::End::LineLost);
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

AtReply AtChannel::sendPdu(int tpduLength, const QByteArray& hex, int timeoutMs, const std::function<bool()>& beforePdu)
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
    if (beforePdu && !beforePdu()) {
        reply = AtReply();
        reply.end = AtReply::End::Error;
        reply.pduWithheld = true;
        reply.outOfStep = !resync(true, GsmDevice::ResyncMs, &reply.afterTimeout);
        reply.lateAnswers = late;
        return reply;
    }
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
