#pragma once

// The serial line to a modem and the AT command/answer exchange on it.
// Everything here is synchronous: it waits on the port itself
// (waitForReadyRead / waitForBytesWritten with the time left) and never runs
// an event loop.

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <QStringList>

// The line settings as the device object holds them.
struct LineSettings {
    QString port;          // "COMn" or a device path
    qint32 baudRate = 19200;
    qint16 dataBits = 8;
    QString parity = QStringLiteral("N");   // N, O, E, M, S
    QString stopBits = QStringLiteral("1"); // "1", "1.5", "2"
};

// How an exchange ended.
struct AtReply {
    enum class End {
        Ok,         // OK
        Error,      // plain ERROR (or a modem's own "COMMAND NOT SUPPORT")
        CmsError,   // +CMS ERROR: n / text
        CmeError,   // +CME ERROR: n / text
        Timeout,    // no final answer within the time given
        LineLost,   // the port failed (unplugged, closed)
    };
    End end = End::Timeout;
    int code = -1;            // the +CMS/+CME number; -1 when the modem sent none we know
    QString errorText;        // the +CMS/+CME text as sent (verbose error mode)
    QStringList lines;        // information lines, unsolicited codes and echo removed
    bool promptMissing = false; // sendPdu: the modem never gave its "> " prompt

    bool ok() const { return end == End::Ok; }
    // The information lines that start with prefix (e.g. "+CSQ:"), prefix removed, trimmed.
    QStringList withPrefix(const QString& prefix) const;
};

class AtChannel {
public:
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
    // result code, waiting at most timeoutMs in all.
    AtReply exchange(const QByteArray& command, int timeoutMs);

    // AT+CMGS=<length>: waits for the "> " prompt, sends the PDU in hex with
    // Ctrl-Z, and collects the answer. Each of the two waits gets timeoutMs.
    AtReply sendPdu(int tpduLength, const QByteArray& hex, int timeoutMs);

    // The text of a command for logs and messages: the PIN is masked.
    static QByteArray printable(const QByteArray& command);

    // Whether an answer line is an unsolicited result code (and whether the
    // line after it belongs to it, like the PDU of +CMT).
    static bool isUnsolicited(const QByteArray& line, const QByteArray& expectedPrefix,
                              bool* takesNextLine);

private:
    enum class Wait { Final, Prompt };
    // Reads lines until the final result code (or, with Wait::Prompt, the
    // "> " prompt: then end is Ok and promptSeen set).
    AtReply collect(const QByteArray& command, const QByteArray& expectedPrefix, Wait wait,
                    int timeoutMs, bool* promptSeen);
    bool writeAll(const QByteArray& data, int timeoutMs);
    QString verifyLine(qint32 baudRate, QSerialPort::DataBits dataBits, QSerialPort::Parity parity,
                       QSerialPort::StopBits stopBits);
    void discardPending();

    QSerialPort m_port;
    QByteArray m_buffer;
};

// A command's expected answer prefix: "AT+CSQ" -> "+CSQ:", "AT+CSCA?" -> "+CSCA:".
QByteArray AnswerPrefix(const QByteArray& command);
