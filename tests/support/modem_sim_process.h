#pragma once

// Runs the modem simulator (tools/modem_sim) for a test: it starts the
// program, learns the pseudo-terminal it answers on, sends it control
// commands and reads what it was sent.
//
//     ModemSimProcess sim;                 // or ModemSimProcess sim({"--pin", "1234"});
//     QVERIFY2(sim.start(), qPrintable(sim.errorString()));
//     device.setPort(sim.devicePath());    // "/dev/pts/N"
//     QVERIFY(sim.command("fail-send 1 500"));
//     ... send through the device ...
//     QCOMPARE(sim.receivedMessages().size(), 1);
//
// The control commands are those documented at the top of
// tools/modem_sim.cpp (pin, nopin, puk, pin-left N, cpinr on|off, silent
// on|off, delay MS, fail-send N CODE, pdu-late N MS, pdu-never N,
// pdu-noref N, silent-after N, exit-after N, refuse-delete on|off,
// pin-late MS, clear-messages, add-message SM|ME SENDER TEXT...,
// add-raw SM|ME STAT HEX, add-message-missing SM|ME PART SENDER TEXT...,
// next-index N, line-speed BAUD, battery N, signal N, operator NAME|none,
// error-text on|off, urc TEXT, urc-next TEXT, echo-stuck on|off,
// pin-busy MS, esc-into-line on|off, echo-esc on|off, charset GSM|IRA|UCS2,
// charset-fixed on|off, stream-junk BYTES, at-error N, hangup,
// add-listing SM|ME INDEX LINE | LINE ...).
// Everything waits on the process itself; no event loop runs.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// One message part the simulator received, as its log line tells it.
struct SimMessage {
    QString to;       // destination number
    QString alphabet; // "GSM7", "8BIT" or "UCS2"
    bool flash = false;
    int part = 1; // part n of parts
    int parts = 1;
    QString ref;      // concatenation reference, "-" when none
    QString validity; // the relative validity octet, "none" when none
    int port = -1;    // WDP destination port, -1 when none
    QString pdu;      // the PDU as sent (SMSC field first)
    QString text;     // the decoded text
    QByteArray data;  // 8-bit data that is no text (a WAP push), logged in hex; text is empty then
};

class ModemSimProcess {
public:
    // arguments: the simulator's options (--pin P, --puk, --delay MS, --silent,
    // --battery N, --no-messages); the log file is chosen here.
    explicit ModemSimProcess(const QStringList& arguments = {});
    ~ModemSimProcess();
    ModemSimProcess(const ModemSimProcess&) = delete;
    ModemSimProcess& operator=(const ModemSimProcess&) = delete;

    // Starts the simulator and waits for its pseudo-terminal; false (see
    // errorString) when that did not happen within timeoutMs. A simulator
    // that ended (stop, exit-after) may be started again: it keeps its log
    // and its device path.
    bool start(int timeoutMs = 5000);
    // The device path the simulator answers on, e.g. "/dev/pts/4".
    QString devicePath() const { return m_devicePath; }
    // The pseudo-terminal itself ("/dev/pts/N").
    QString terminalPath() const { return m_terminalPath; }

    // Sends one control command and waits for its "OK"; false on "ERROR"
    // or no answer within timeoutMs.
    bool command(const QString& line, int timeoutMs = 3000);

    // Every line of the simulator's log so far.
    QStringList logLines() const;
    // The message parts received so far, in order.
    QList<SimMessage> receivedMessages() const;
    // Log lines starting with prefix ("PIN ", "DELETE ", "SEND-FAILED", ...).
    QStringList logLinesStartingWith(const QString& prefix) const;

    // Ends the simulator (also done by the destructor).
    void stop();
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    QString errorString() const { return m_error; }

    // The parse of one "SMS ..." log line (exposed for tests of the log itself).
    static bool ParseMessageLine(const QString& line, SimMessage* message);

private:
    bool readLine(QByteArray* line, int timeoutMs);

    QStringList m_arguments;
    QTemporaryDir m_dir;
    QString m_logPath;
    QProcess m_process;
    QString m_devicePath;
    QString m_terminalPath;
    QString m_error;
};
