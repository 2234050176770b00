#pragma once

// The serial line to a modem and the AT command/answer exchange on it.
// Everything here is synchronous for the caller: it waits for the port in the
// event loop, woken by the line, as base/app/device_wait.h describes (input
// held, no timers). A wait the operator stops ends at once, as a time-out
// does (DeviceCallStopped() tells them apart); what was not yet written then
// never goes to the line, and nothing more is sent in that call.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <functional>

// The line settings as the device object holds them.
struct LineSettings {
    QString port; // "COMn" or a device path
    qint32 baudRate = 19200;
    qint16 dataBits = 8;
    QString parity = QStringLiteral("N");   // N, O, E, M, S
    QString stopBits = QStringLiteral("1"); // "1", "1.5", "2"
};

// How an exchange ended.
struct AtReply {
    enum class End {
        Ok,       // OK
        Error,    // plain ERROR (or a modem's own "COMMAND NOT SUPPORT")
        CmsError, // +CMS ERROR: n / text
        CmeError, // +CME ERROR: n / text
        Timeout,  // no final answer within the time given
        LineLost, // the port failed (unplugged, closed)
    };
    End end = End::Timeout;
    int code = -1;              // the +CMS/+CME number; -1 when the modem sent none we know
    QString errorText;          // the +CMS/+CME text as sent (verbose error mode)
    QStringList lines;          // information lines, unsolicited codes and echo removed
    bool promptMissing = false; // sendPdu: the modem never gave its "> " prompt
    bool pduWritten = false;    // sendPdu: the PDU and its Ctrl-Z went out to the modem
    bool pduWithheld = false;   // sendPdu: beforePdu held the PDU back; the entry was cancelled
    bool outOfStep = false;     // the line was out of step and could not be put back
    QStringList lateAnswers;    // answers of earlier exchanges seen (and dropped) on the way
    QStringList afterTimeout;   // what came after this exchange timed out, while the
                                // line was put back in step (its own late answer)
    bool linesCut = false;      // the information lines went past MaxAnswerBytes: the rest were dropped
    int droppedLines = 0;       // lines longer than MaxLineBytes dropped on the way

    bool ok() const { return end == End::Ok; }
    // The information lines that start with prefix (e.g. "+CSQ:"), prefix removed, trimmed.
    QStringList withPrefix(const QString& prefix) const;
};

// How the opening of a line went (AtChannel::startLine).
struct LineStart {
    bool answered = false; // a final answer came to the plain AT
    bool inStep = false;   // the check got its own OK: the next answer is the next command's
    QStringList seen;      // what came besides (echoes and the modem's own codes removed)
};

class AtChannel {
public:
    // The longest line a modem's answer can hold is far shorter (a PDU in
    // hex has at most 352 characters): a longer line is dropped, so that a
    // stream of bytes without a line end cannot grow the program.
    static constexpr int MaxLineBytes = 8192;
    // The most the information lines of one answer may hold in all (a
    // listing of a full phone memory stays far below it).
    static constexpr int MaxAnswerBytes = 1024 * 1024;

    AtChannel();
    ~AtChannel();
    AtChannel(const AtChannel&) = delete;
    AtChannel& operator=(const AtChannel&) = delete;

    // Opens the line with every setting as given. An empty result means open;
    // otherwise the description of what failed, and settingFault tells whether
    // a line setting this platform cannot give was the reason.
    QString open(const LineSettings& settings, bool* settingFault);
    void close();
    bool isOpen() const { return m_port.isOpen(); }

    // Sends command (without line end) and collects the answer up to its final
    // result code, waiting at most timeoutMs in all. A line left out of step
    // by an earlier exchange is put back in step first (resync).
    AtReply exchange(const QByteArray& command, int timeoutMs);

    // AT+CMGS=<length>: waits for the "> " prompt, sends the PDU in hex with
    // Ctrl-Z, and collects the answer, all within timeoutMs. pduWritten tells
    // whether the modem got the PDU: when it did and no final answer came,
    // the message may have been sent. After a time-out the line is put back
    // in step before this returns (a pending PDU entry cancelled).
    // beforePdu runs once the prompt came, just before the PDU is written;
    // when it returns false the PDU is not written and the entry is
    // cancelled (pduWithheld).
    AtReply sendPdu(int tpduLength, const QByteArray& hex, int timeoutMs, const std::function<bool()>& beforePdu = {});

    // Puts the line back in step: cancels a pending PDU entry (with
    // cancelEntry), reads and drops what comes until the line is quiet (at
    // most ResyncMs) and checks with a plain AT, waiting at most checkMs, that
    // the next answer belongs to the next command. The dropped lines are
    // added to late. False when the modem did not answer the check: the line
    // stays out of step and the next exchange tries again first.
    bool resync(bool cancelEntry, int checkMs, QStringList* late);
    bool inStep() const { return !m_outOfStep; }

    // Puts a line just opened in step, whatever the modem was doing: ESC and
    // CR (leaving a PDU entry; a modem that takes the ESC into a line then
    // answers that line, not the next command), what answers is dropped;
    // a plain AT, whose answer is dropped too; then the check (a plain AT
    // that must get its own OK; a lone ERROR to it is tried once more). All
    // within waitMs. The waits for quiet scale with how fast the modem
    // answered the first AT, so a modem that answers at once is in step
    // within a few milliseconds.
    LineStart startLine(int waitMs);

    // Called from the event loop, outside device calls, when the port went
    // away under the program (closed, a USB modem pulled): the line has
    // been closed, so it no longer wakes the program.
    void setLineGoneHandler(std::function<void()> handler) { m_lineGone = std::move(handler); }

    // Waits ms milliseconds with the line left alone, serving the event loop
    // as the waits for an answer do (a Stop ends it at once).
    void pause(int ms);
    // What a wait runs for each round of the event loop, given how long it
    // may sleep; by default ServeEventsDuringDeviceCall.
    void setEventServer(std::function<void(int)> serve) { m_serve = std::move(serve); }

    // The text of a command for logs and messages: the PIN is masked.
    static QByteArray printable(const QByteArray& command);

    // Whether an answer line is an unsolicited result code (and whether the
    // line after it belongs to it, like the PDU of +CMT).
    static bool isUnsolicited(const QByteArray& line, const QByteArray& expectedPrefix, bool* takesNextLine);

private:
    enum class Wait { Final, Prompt };
    // Reads lines until the final result code (or, with Wait::Prompt, the
    // "> " prompt: then end is Ok and promptSeen set).
    AtReply collect(const QByteArray& command, const QByteArray& expectedPrefix, Wait wait, int timeoutMs,
                    bool* promptSeen);
    bool writeAll(const QByteArray& data, int timeoutMs);
    // A command and its CR; one that carries a secret (printable() masks it)
    // is written to the line itself and wiped from memory.
    bool writeCommand(const QByteArray& command, int timeoutMs);
    // QSerialPort's waits with the same results and error states, sleeping
    // in the event loop (off the main thread: QSerialPort's own). False at a
    // Stop too; bytes a stopped write left unwritten are dropped.
    bool waitForReadyRead(int timeoutMs);
    bool waitForBytesWritten(int timeoutMs);
    void serveEvents(int waitMs);
    // The port is closed or has failed (a time-out is no failure).
    bool lineFailed() const;
    QString verifyLine(qint32 baudRate, QSerialPort::DataBits dataBits, QSerialPort::Parity parity,
                       QSerialPort::StopBits stopBits);
    void discardPending(QStringList* dropped);
    // Reads what the port holds into the buffer; the rest of a line being
    // dropped is dropped as it comes.
    void intake();
    // The first complete line in the buffer (empty lines skipped, control
    // characters removed), taken out of it; false when there is none yet.
    // Only bytes not looked at before are scanned. A line that grows past
    // MaxLineBytes is dropped, up to its line end.
    bool takeLine(QByteArray* line);
    // Every complete line in the buffer, taken out of it.
    QList<QByteArray> takeLines();
    void clearBuffer();
    // Whether the prompt ("> ", no line end) starts what is buffered.
    bool promptBuffered() const;
    // Reads and hands to sink (at most a few lines) what comes until the
    // line has been quiet for quietMs, or overall has passed; false when
    // the line went.
    bool readUntilQuiet(int quietMs, const QDeadlineTimer& overall, QStringList* sink);
    // The check of startLine and resync: a plain AT and its own OK, within
    // checkMs; what came before it goes to late.
    bool checkInStep(int checkMs, QStringList* late);
    void startDrop(qint64 bytes);
    void endDrop();
    void checkLineGone();

    QSerialPort m_port;
    QByteArray m_buffer;
    qsizetype m_head = 0;    // where the bytes not yet taken start
    qsizetype m_scanned = 0; // the bytes before this hold no line end
    bool m_dropping = false; // within a line longer than MaxLineBytes
    qint64 m_droppedBytes = 0;
    int m_droppedLines = 0;
    bool m_outOfStep = false;
    bool m_goneCheckPosted = false;
    int m_lastTimeoutMs = 1000;
    std::function<void(int)> m_serve;
    std::function<void()> m_lineGone;
};

// A command's expected answer prefix: "AT+CSQ" -> "+CSQ:", "AT+CSCA?" -> "+CSCA:".
QByteArray AnswerPrefix(const QByteArray& command);
