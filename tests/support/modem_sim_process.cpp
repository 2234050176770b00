#include "support/modem_sim_process.h"

#include <QDeadlineTimer>
#include <QFile>

#ifndef PELLORA_MODEM_SIM
#error "PELLORA_MODEM_SIM must name the simulator program"
#endif

ModemSimProcess::ModemSimProcess(const QStringList& arguments) : m_arguments(arguments)
{
    m_logPath = m_dir.filePath(QStringLiteral("modem_sim.log"));
}

ModemSimProcess::~ModemSimProcess()
{
    // Runs before the members are destroyed, so the simulator is told to end while its log folder
    // still exists.
    stop();
}

bool ModemSimProcess::readLine(QByteArray* line, int timeoutMs)
{
    // One deadline spans all the waits below, so output arriving in fragments does not restart the
    // timeout.
    QDeadlineTimer deadline(timeoutMs);
    // Buffered output is checked before the process state, so a full line written just before the
    // simulator ended is still delivered.
    while (!m_process.canReadLine()) {
        if (m_process.state() != QProcess::Running) {
            m_error = QStringLiteral("the simulator ended");
            return false;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !m_process.waitForReadyRead(static_cast<int>(left))) {
            // A failed wait is not yet a timeout. Unless the deadline has passed, the loop goes
            // round again, and a simulator that died is then reported as ended rather than as
            // silent.
            if (!m_process.canReadLine()) {
                if (deadline.hasExpired()) {
                    m_error = QStringLiteral("no answer from the simulator within %1 ms").arg(timeoutMs);
                    return false;
                }
            }
        }
    }
    *line = m_process.readLine().trimmed();
    return true;
}

bool ModemSimProcess::start(int timeoutMs)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the log");
        return false;
    }
    // A simulator that ended on its own may not be reaped yet.
    if (m_process.state() != QProcess::NotRunning)
        m_process.waitForFinished(1000);
    QStringList arguments = m_arguments;
    arguments << QStringLiteral("--log") << m_logPath;
    // The log also goes to standard error; nobody reads that here, and an
    // unread pipe would stop the simulator once full.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(QStringLiteral(PELLORA_MODEM_SIM), arguments);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("the simulator did not start: %1").arg(m_process.errorString());
        return false;
    }
    QByteArray line;
    if (!readLine(&line, timeoutMs))
        return false;
    if (!line.startsWith("PTY ")) {
        m_error = QStringLiteral("the simulator said \"%1\" instead of its terminal").arg(QString::fromUtf8(line));
        return false;
    }
    const QString terminal = QString::fromUtf8(line.mid(4)).trimmed();
    m_terminalPath = terminal;
    // The serial port's lock file is named after the path opened. Terminal
    // numbers are reused as soon as one closes, so tests running side by side
    // would trip over each other's locks; a link of its own per simulator
    // gives every one a lock name nobody else uses.
    const QString link = m_dir.filePath(QStringLiteral("modem"));
    QFile::remove(link); // left by a simulator that ended on its own
    if (QFile::link(terminal, link))
        m_devicePath = link;
    else
        m_devicePath = terminal;
    return true;
}

bool ModemSimProcess::command(const QString& line, int timeoutMs)
{
    if (m_process.state() != QProcess::Running) {
        m_error = QStringLiteral("the simulator is not running");
        return false;
    }
    // The newline ends the command. Answers carry no mark of the command they belong to, so they
    // are matched by order alone: one line sent, one line read.
    m_process.write(line.toUtf8() + '\n');
    m_process.waitForBytesWritten(timeoutMs);
    QByteArray answer;
    if (!readLine(&answer, timeoutMs))
        return false;
    if (answer != "OK") {
        // Keeps the simulator's own words next to the command, for the test's failure output.
        m_error = QStringLiteral("\"%1\": %2").arg(line, QString::fromUtf8(answer));
        return false;
    }
    return true;
}

QStringList ModemSimProcess::logLines() const
{
    // A log that cannot be opened, for instance before the simulator has created it, reads as no
    // lines and sets no error.
    QFile file(m_logPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines;
}

QStringList ModemSimProcess::logLinesStartingWith(const QString& prefix) const
{
    QStringList result;
    for (const QString& line : logLines()) {
        if (line.startsWith(prefix))
            result.append(line);
    }
    return result;
}

bool ModemSimProcess::ParseMessageLine(const QString& line, SimMessage* message)
{
    if (!line.startsWith(QLatin1String("SMS ")))
        return false;
    qsizetype textAt = line.indexOf(QLatin1String(" text="));
    QString text;
    if (textAt < 0)
        textAt = line.size(); // binary data: a field of its own, data=
    else
        text = line.mid(textAt + 6);
    QString unescaped;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(++i);
            unescaped += next == QLatin1Char('n') ? QStringLiteral("\n")
                : next == QLatin1Char('r')        ? QStringLiteral("\r")
                                                  : QString(next);
        } else {
            unescaped += text.at(i);
        }
    }
    SimMessage m;
    m.text = unescaped;
    const QStringList fields = line.mid(4, textAt - 4).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& field : fields) {
        const qsizetype eq = field.indexOf(QLatin1Char('='));
        const QString key = field.left(eq);
        const QString value = field.mid(eq + 1);
        if (key == QLatin1String("to"))
            m.to = value;
        else if (key == QLatin1String("alphabet"))
            m.alphabet = value;
        else if (key == QLatin1String("flash"))
            m.flash = value == QLatin1String("1");
        else if (key == QLatin1String("part")) {
            m.part = value.section(QLatin1Char('/'), 0, 0).toInt();
            m.parts = value.section(QLatin1Char('/'), 1, 1).toInt();
        } else if (key == QLatin1String("ref"))
            m.ref = value;
        else if (key == QLatin1String("validity"))
            m.validity = value;
        else if (key == QLatin1String("port"))
            m.port = value == QLatin1String("-") ? -1 : value.toInt();
        else if (key == QLatin1String("pdu"))
            m.pdu = value;
        else if (key == QLatin1String("data"))
            m.data = QByteArray::fromHex(value.toLatin1());
    }
    *message = m;
    return true;
}

QList<SimMessage> ModemSimProcess::receivedMessages() const
{
    QList<SimMessage> result;
    for (const QString& line : logLines()) {
        // Log lines of other kinds fail the parse and are skipped. Each part of a long message
        // stays an entry of its own; nothing is joined here.
        SimMessage m;
        if (ParseMessageLine(line, &m))
            result.append(m);
    }
    return result;
}

void ModemSimProcess::stop()
{
    // The terminal's number goes to the next simulator that starts; the link
    // must not lead this test's device to another test's modem.
    if (m_devicePath != m_terminalPath)
        QFile::remove(m_devicePath);
    // Makes a second call harmless, as when a test stops the simulator and the destructor follows.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks first, then terminates, then kills, with up to a second for each, so a hanging
    // simulator holds up the test for about 3.5 seconds at most.
    m_process.write("quit\n");
    m_process.waitForBytesWritten(500);
    if (!m_process.waitForFinished(1000)) {
        m_process.terminate();
        if (!m_process.waitForFinished(1000)) {
            m_process.kill();
            m_process.waitForFinished(1000);
        }
    }
}
