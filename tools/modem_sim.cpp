// A GSM modem on a pseudo-terminal, for tests, benchmarks and trying the
// program without a modem.
//
// It prints "PTY /dev/pts/N" as its first line, then answers the AT commands
// of a PDU-mode modem on that terminal. Every message it is sent is decoded
// into its log (standard error, and the file of --log): one line per part,
//   SMS to=<number> alphabet=<GSM7|8BIT|UCS2> flash=<0|1> part=<n>/<m> ref=<r>
//       validity=<octet|none> port=<wdp port|-> pdu=<hex> text=<text>
// (one line; a line end inside the text is written as \n). 8-bit data that is
// no text (a WAP push) ends the line with data=<hex> instead of text=, so the
// log stays text for grep and the like.
// Other log lines: "PIN right", "PIN wrong", "DELETE <memory> <index>",
// "SEND-FAILED code=<n>", "REJECTED <why>".
//
// Control commands, one per line on standard input, each answered "OK" (or
// "ERROR <why>") on standard output:
//   pin <digits>     the SIM asks for this PIN      nopin    no PIN asked
//   puk              the SIM asks for its PUK       quit
//   silent on|off    no answer at all               delay <ms>  every answer delayed
//   fail-send <n> <code>   the n-th send from now answers +CMS ERROR <code>
//   clear-messages   add-message SM|ME <sender> <text...>
//   add-raw SM|ME <stat> <pdu hex>   an entry as given (e.g. a status report)
//   battery <n>      (negative: the modem has no battery reading)
//   signal <rssi>    error-text on|off (errors as texts, not numbers)
//   urc <text>       an unsolicited line now     urc-next <text>  one just before the next answer
//   echo-stuck on|off   echo even after ATE0
//   pin-busy <ms>    after its PIN the SIM is busy this long (+CMS ERROR 314)
//   pin-left <n>     PIN attempts left before the SIM locks (AT+CPINR tells it)
//   cpinr on|off     whether the modem knows AT+CPINR (off: ERROR)
//   operator <name...> | operator none   the network AT+COPS? names (none: not registered)
//   add-message-missing SM|ME <part> <sender> <text...>   a message of several parts
//                    whose part <part> never arrived
//   next-index <n>   messages added from now on are stored from index n upwards
//   line-speed <baud>   answers go out no faster than a line of that speed
//                    carries them (10 bits a byte); 0: as fast as the terminal
//                    takes them. An answer of any size goes out whole, as the
//                    program reads it.
// Faults of the answer to the n-th PDU from now (n = 1: the next one). The
// PDU is taken and logged as sent in every case but fail-send:
//   fail-send <n> <code>   refused: +CMS ERROR <code> (the message is not sent)
//   pdu-late <n> <ms>      its +CMGS/OK comes <ms> late; the modem answers
//                          nothing else meanwhile (as a modem busy with the
//                          network does: later answers queue behind it)
//   pdu-never <n>          no answer at all
//   pdu-noref <n>          OK without a +CMGS reference
//   silent-after <n>       no answer, and from then on the modem answers
//                          nothing at all (as "silent on")
//   exit-after <n>         no answer: the simulator ends at once (the modem
//                          switched off, its line gone)
// "SMS ..." lines count the PDUs the modem took (one per part); refused ones
// are logged "SEND-FAILED code=<n>". ESC cancels a PDU entry (answer OK) and
// is ignored elsewhere.
// Other faults:
//   refuse-delete on|off   every AT+CMGD answers +CMS ERROR 302 (nothing deleted)
//   pin-late <ms>          the answer to AT+CPIN=<pin> (OK or the refusal)
//                          comes this late; others queue behind it
// Modems that answer in their own way:
//   esc-into-line on|off   an ESC outside a PDU entry is taken into the line
//                          being typed (so "ESC AT" answers ERROR)
//   echo-esc on|off        an ESC outside a PDU entry is echoed
//   charset GSM|IRA|UCS2   the TE character set (AT+CSCS= sets it too); with
//                          UCS2, AT+CSCA? gives the number in UCS-2 hex
//   charset-fixed on|off   AT+CSCS= is refused (+CME ERROR: 3)
//   stream-junk <bytes>    that many bytes without a line end, now, as fast
//                          as the terminal takes them; answers wait behind them
//   at-error <n>           the next n plain "AT" lines answer ERROR (a modem
//                          that took something left on the line into them)
//   hangup                 the terminal is closed at the modem's end (a USB
//                          modem pulled out); the simulator goes on
//   add-listing SM|ME <index> <line> | <line> ...   an entry listed as these
//                          lines, its header among them (a phone's odd
//                          listing); AT+CMGD=<index> deletes it
// Options: --pin P, --puk, --delay MS, --silent, --battery N, --no-messages, --log FILE

#include "base/device/pdu.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

// Milliseconds on the monotonic clock, so setting the system time does not shift answers already
// scheduled. For example, 2 s and 345678901 ns give 2345.
qint64 NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

struct Stored {
    int index = 0;
    int stat = 0; // 0 REC UNREAD, 1 REC READ, 2 STO UNSENT, 3 STO SENT
    QString pdu;
    // When set, the listing shows these lines for the entry, its header
    // among them, as they are (a phone's odd listing).
    QList<QByteArray> rawLines;
};

const char* AlphabetWord(pdu::Alphabet a)
{
    switch (a) {
    case pdu::Alphabet::Gsm7: return "GSM7";
    case pdu::Alphabet::EightBit: return "8BIT";
    case pdu::Alphabet::Ucs2: return "UCS2";
    }
    return "?";
}

QString OneLine(QString text)
{
    // Backslashes go first; done later, this step would double the ones added for line ends. A
    // line end becomes \n and a typed backslash followed by n becomes \\n, so a log reader can
    // tell them apart.
    text.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    text.replace(QLatin1String("\r"), QLatin1String("\\r"));
    text.replace(QLatin1String("\n"), QLatin1String("\\n"));
    return text;
}

// Whether 8-bit user data reads as text in a log line: printable Latin-1,
// tabs and line ends only.
bool IsText(const QByteArray& data)
{
    for (const char c : data) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || (byte >= 0x7F && byte < 0xA0))
            return false;
    }
    return true;
}

// Rough septet count of a text in the default alphabet.
int Septets(const QString& text)
{
    // Characters of the extension table are sent as an escape plus a code and count two, so "a{"
    // gives 3.
    int n = 0;
    for (const QChar c : text)
        n += QStringLiteral("^{}\\[~]|\u20AC").contains(c) ? 2 : 1;
    return n;
}

class Simulator {
public:
    int master = -1;
    FILE* logFile = nullptr;

    bool echo = true;
    bool silent = false;
    int delayMs = 0;
    QString pin; // the PIN the SIM asks for; empty: none
    bool pinEntered = false;
    bool puk = false;
    int wrongPins = 0;
    int battery = 80;
    int rssi = 20;
    bool errorText = false;
    int busyAfterPinMs = 0; // the SIM is busy this long after its PIN
    qint64 busyUntil = 0;
    bool echoStuck = false;     // echoes even after ATE0, as some phones do
    bool escIntoLine = false;   // takes an ESC outside a PDU entry into the line it types
    bool echoEsc = false;       // echoes an ESC outside a PDU entry
    QByteArray charset = "GSM"; // the TE character set (AT+CSCS)
    bool charsetFixed = false;  // AT+CSCS= is refused
    qint64 junkLeft = 0;        // bytes of a line without end still to stream
    int atErrors = 0;           // plain AT lines still to be answered ERROR
    QByteArray urcBeforeAnswer; // sent just before the next answer
    QString smsc = QStringLiteral("+447700900000");
    int smscType = 145;
    QMap<QString, QList<Stored>> memories;
    QString memory = QStringLiteral("SM");
    int mr = 0;
    int nextReference = 100;
    bool knowsCpinr = true;
    QString networkName = QStringLiteral("Pellora Net");

    // Faults of the answer to a PDU, by the PDU's number (counted from 1).
    bool refuseDelete = false;
    int pinLateMs = 0;
    bool exitNow = false; // set by exit-after: main ends the program

    struct PduFault {
        enum Kind { Refuse, Late, Never, NoReference, Silence, Exit } kind = Refuse;
        int value = 0; // the +CMS code, or the delay in ms
    };
    QMap<int, PduFault> pduFaults;
    int pdusReceived = 0;
    int firstIndex = 1;    // the lowest storage index of a message added
    double bytesPerMs = 0; // the line's speed; 0: no limit

    void log(const QString& line)
    {
        // Flushed line by line, so that a test watching the stream or the file sees an event as
        // soon as it happens.
        const QByteArray bytes = line.toUtf8() + '\n';
        fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        fflush(stderr);
        if (logFile) {
            fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), logFile);
            fflush(logFile);
        }
    }

    // --- the modem side ---------------------------------------------------
    void feed(const char* data, ssize_t size)
    {
        for (ssize_t i = 0; i < size; ++i) {
            const char c = data[i];
            if (pduEntry) {
                if (echo || echoStuck)
                    echoBytes.append(c);
                if (c == '\x1b') {
                    pduEntry = false;
                    pduText.clear();
                    flushEcho();
                    answer({});
                } else if (c == '\x1a') {
                    pduEntry = false;
                    flushEcho();
                    received(pduText);
                    pduText.clear();
                } else {
                    pduText.append(c);
                }
                continue;
            }
            if (c == '\x1b' && echoEsc && (echo || echoStuck))
                echoBytes.append(c);
            if (c == '\x1b' && !escIntoLine)
                continue; // nothing to cancel
            if (echo || echoStuck)
                echoBytes.append(c);
            if (c == '\r') {
                flushEcho();
                const QByteArray line = lineText.trimmed();
                lineText.clear();
                if (!line.isEmpty())
                    commandLine(line);
            } else if (c != '\n') {
                lineText.append(c);
            }
        }
        flushEcho();
    }

    // Streams the line without end: as much as the terminal takes now.
    void pumpJunk()
    {
        static const QByteArray chunk(16 * 1024, 'x');
        while (junkLeft > 0) {
            const ssize_t n = write(master, chunk.constData(),
                                    static_cast<size_t>(qMin<qint64>(junkLeft, chunk.size())));
            if (n <= 0)
                return; // full (or gone): the rest goes at the next round
            junkLeft -= n;
        }
    }

    bool streaming() const { return junkLeft > 0; }

    void pump()
    {
        pumpJunk();
        const qint64 now = NowMs();
        if (bytesPerMs > 0)
            m_credit = qMin(m_credit + (now - m_lastPumpMs) * bytesPerMs, qMax(64.0, bytesPerMs * 20));
        m_lastPumpMs = now;
        while (junkLeft == 0 && !pending.empty() && pending.front().first <= now) {
            QByteArray& bytes = pending.front().second;
            qsizetype allowed = bytes.size();
            if (bytesPerMs > 0) {
                allowed = qMin(allowed, static_cast<qsizetype>(m_credit));
                if (allowed == 0)
                    return; // the line is busy with what went before
            }
            const ssize_t n = write(master, bytes.constData(), static_cast<size_t>(allowed));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                pending.pop_front(); // the line is gone: the answer is lost
                continue;
            }
            if (n <= 0) {
                // The terminal is full: the rest goes once the program has
                // read. A line nobody reads for a while loses the answer, as
                // a real one does.
                if (m_blockedSince == 0)
                    m_blockedSince = now;
                if (now - m_blockedSince > UnreadLineMs) {
                    log(QStringLiteral("LOST %1 bytes: nobody reads the line").arg(bytes.size()));
                    pending.pop_front();
                    m_blockedSince = 0;
                    continue;
                }
                return;
            }
            m_blockedSince = 0;
            if (bytesPerMs > 0)
                m_credit -= static_cast<double>(n);
            if (n < bytes.size())
                bytes.remove(0, n);
            else
                pending.pop_front();
        }
    }

    void setLineSpeed(int baud)
    {
        bytesPerMs = baud / 10.0 / 1000.0;
        m_credit = 0;
        m_lastPumpMs = NowMs();
    }

    // Whether an answer waits for room in the terminal.
    bool waitsForRoom() const { return m_blockedSince != 0; }

    int msUntilNext() const
    {
        if (pending.empty() || junkLeft > 0)
            return -1; // nothing due, or answers wait for the room the stream leaves
        const qint64 due = pending.front().first - NowMs();
        if (due > 0)
            return static_cast<int>(due);
        // Due now: at once, or a moment later when the line or the terminal
        // cannot take more yet.
        return (bytesPerMs > 0 && m_credit < 1) || waitsForRoom() ? 2 : 0;
    }

    // --- messages held --------------------------------------------------
    int freeIndex(const QString& mem) const
    {
        int index = firstIndex;
        for (;;) {
            bool used = false;
            for (const Stored& s : memories.value(mem))
                used = used || s.index == index;
            if (!used)
                return index;
            ++index;
        }
    }

    // An entry listed as the lines given (its header among them); deleted
    // by index.
    void addListing(const QString& mem, int index, const QList<QByteArray>& lines)
    {
        Stored s;
        s.index = index;
        s.stat = 1;
        s.rawLines = lines;
        memories[mem].append(s);
    }

    // The line goes away: the terminal is closed at this end, as when a
    // USB modem is pulled out. The simulator goes on for its control.
    void hangUp(int* slave)
    {
        if (master >= 0)
            close(master);
        if (*slave >= 0)
            close(*slave);
        master = -1;
        *slave = -1;
        pending.clear();
        junkLeft = 0;
        log(QStringLiteral("HANGUP"));
    }

    void addRaw(const QString& mem, int stat, const QString& pduHex)
    {
        Stored s;
        s.index = freeIndex(mem);
        s.stat = stat;
        s.pdu = pduHex;
        memories[mem].append(s);
    }

    // Adds the message; a message of several parts without its part number
    // missingPart (0: every part). False when there is no such part.
    bool addMessage(const QString& mem, const QString& sender, const QString& text, const QDateTime& when = QDateTime(),
                    int missingPart = 0)
    {
        pdu::DeliverOptions options;
        options.originator = sender;
        options.timestamp = when.isValid() ? when : QDateTime::currentDateTime();
        const bool gsm = pdu::FitsGsm7(text);
        options.alphabet = gsm ? pdu::Alphabet::Gsm7 : pdu::Alphabet::Ucs2;
        const bool single = gsm ? Septets(text) <= 160 : text.size() <= 70;
        if (single) {
            if (missingPart != 0)
                return false;
            addRaw(mem, 0, pdu::EncodeDeliver(text, options));
            return true;
        }
        options.concatenated = true;
        options.concatReference = nextReference++ % 256;
        const QList<QString> parts = pdu::EncodeDeliverParts(text, options);
        if (missingPart < 0 || missingPart > parts.size())
            return false;
        for (int i = 0; i < parts.size(); ++i) {
            if (i + 1 != missingPart)
                addRaw(mem, 0, parts.at(i));
        }
        return true;
    }

    void defaultMessages()
    {
        memories.clear();
        // Indexing creates the empty list. The keys must exist even with no messages, because
        // AT+CPMS= and the add commands accept a memory only when the map contains it. For the
        // same reason, lists are emptied elsewhere and never removed.
        memories[QStringLiteral("SM")];
        memories[QStringLiteral("ME")];
        const QTimeZone plusOne = QTimeZone(3600);
        addMessage(QStringLiteral("SM"), QStringLiteral("+447700900111"),
                   QStringLiteral("Hello from the modem simulator"),
                   QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53), plusOne));
        addMessage(QStringLiteral("SM"), QStringLiteral("+447700900222"),
                   QStringLiteral("This message is longer than one part can hold, so the network delivered it "
                                  "in two parts joined by a user data header; a reader that joins them shows "
                                  "the whole text as one message, in the order of its parts. End."),
                   QDateTime(QDate(2026, 3, 14), QTime(10, 0, 5), plusOne));
        addMessage(QStringLiteral("SM"), QStringLiteral("+447700900333"),
                   QStringLiteral("\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u0645\u0631\u062D\u0628\u0627"),
                   QDateTime(QDate(2026, 3, 15), QTime(18, 45, 0), plusOne));
        addMessage(QStringLiteral("ME"), QStringLiteral("+447700900444"),
                   QStringLiteral("A message in the phone memory"),
                   QDateTime(QDate(2026, 3, 16), QTime(7, 30, 0), plusOne));
        // The first is unread, the rest read.
        QList<Stored>& sm = memories[QStringLiteral("SM")];
        for (int i = 1; i < sm.size(); ++i)
            sm[i].stat = 1;
    }

private:
    bool pduEntry = false;
    int pduLength = 0;
    QByteArray pduText;
    QByteArray lineText;
    QByteArray echoBytes;
    std::deque<std::pair<qint64, QByteArray>> pending;
    static constexpr qint64 UnreadLineMs = 2000;
    qint64 m_blockedSince = 0; // when an answer last found the terminal full
    double m_credit = 0;       // bytes the line may carry now
    qint64 m_lastPumpMs = 0;

    void flushEcho()
    {
        if (!echoBytes.isEmpty()) {
            queue(echoBytes);
            echoBytes.clear();
        }
    }

    void queue(const QByteArray& bytes, int extraMs = 0)
    {
        // Silence drops bytes at the moment of queuing, so entries already waiting still go out.
        // The extra time belongs to this entry, yet it delays its followers. With delayMs 200, an
        // answer queued at 1000 with 3000 extra is due at 4200; the next, queued at 1500 and due
        // at 1700, also leaves at 4200.
        if (silent)
            return;
        pending.emplace_back(NowMs() + delayMs + extraMs, bytes);
    }

public:
    void unsolicited(const QByteArray& text) { queue("\r\n" + text + "\r\n"); }
    void unsolicitedBeforeAnswer(const QByteArray& text) { urcBeforeAnswer = text; }

private:
    void answer(const QList<QByteArray>& lines, const QByteArray& final = "OK", int extraMs = 0)
    {
        QByteArray out;
        // The stored line is used once and goes into the same block as the answer, so no other
        // output can come between the two.
        if (!urcBeforeAnswer.isEmpty()) {
            out += "\r\n" + urcBeforeAnswer + "\r\n";
            urcBeforeAnswer.clear();
        }
        // Information lines, then the final result code, as a modem in verbose mode sends them.
        if (!lines.isEmpty())
            out += "\r\n" + lines.join("\r\n") + "\r\n";
        // The result code gets its own pair of line ends, so one information line "+CSQ: 20,99"
        // gives "\r\n+CSQ: 20,99\r\n\r\nOK\r\n".
        out += "\r\n" + final + "\r\n";
        queue(out, extraMs);
    }

    QByteArray cms(int code) const
    {
        // The choice between number and text follows the error-text control setting, not AT+CMEE.
        // Codes without a text here, such as 302 or 304, read "Unknown error" in text mode.
        if (!errorText)
            return "+CMS ERROR: " + QByteArray::number(code);
        switch (code) {
        case 311: return "+CMS ERROR: SIM PIN required";
        case 316: return "+CMS ERROR: SIM PUK required";
        case 321: return "+CMS ERROR: Invalid memory index";
        case 322: return "+CMS ERROR: Memory full";
        default: return "+CMS ERROR: Unknown error";
        }
    }

    QByteArray cme(int code) const
    {
        if (!errorText)
            return "+CME ERROR: " + QByteArray::number(code);
        switch (code) {
        case 3: return "+CME ERROR: operation not allowed";
        case 11: return "+CME ERROR: SIM PIN required";
        case 12: return "+CME ERROR: SIM PUK required";
        case 16: return "+CME ERROR: incorrect password";
        default: return "+CME ERROR: unknown";
        }
    }

    // The PUK state locks the SIM whether or not a PIN is set. Without it, the SIM is locked from
    // the time a PIN is set until the right one is entered.
    bool locked() const { return puk || (!pin.isEmpty() && !pinEntered); }

    // A text as the TE character set gives it: UCS2 in hex, four digits a
    // character.
    QByteArray inCharset(const QString& text) const
    {
        if (charset != "UCS2")
            return text.toLatin1();
        QByteArray hex;
        for (const QChar c : text)
            hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
        return hex;
    }

    static QList<QByteArray> arguments(const QByteArray& text)
    {
        // Commas inside quotes do not split, and the quotes themselves are dropped: "a,b",145
        // gives a,b and 145. The last piece is appended after the loop, so the list has at least
        // one item, even for empty text.
        QList<QByteArray> args;
        QByteArray current;
        bool quoted = false;
        for (const char c : text) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted) {
                args.append(current.trimmed());
                current.clear();
            } else
                current.append(c);
        }
        args.append(current.trimmed());
        return args;
    }

    QByteArray cpmsCounts() const
    {
        QByteArray out;
        // The same pair is repeated for the three memories +CPMS reports, since one memory serves
        // them all here. Four messages give 4,30,4,30,4,30.
        for (int i = 0; i < 3; ++i) {
            if (i)
                out += ',';
            out += QByteArray::number(memories.value(memory).size()) + ",30";
        }
        return out;
    }

    static int tpduLengthOf(const QString& hex)
    {
        bool ok = false;
        // The first octet tells how many service centre octets follow. It and they do not count
        // towards the length AT commands use: 56 digits starting with 07 give 28 - 1 - 7 = 20.
        // Text without a hex start gives -1, which can equal no announced length, as those start
        // at 1.
        const int smscLength = hex.left(2).toInt(&ok, 16);
        return ok ? hex.size() / 2 - 1 - smscLength : -1;
    }

    void commandLine(const QByteArray& original)
    {
        const QByteArray line = original.toUpper();
        if (!line.startsWith("AT")) {
            answer({}, "ERROR");
            return;
        }
        const QByteArray body = line.mid(2);
        const QByteArray args = original.mid(original.indexOf('=') + 1);
        if (body.isEmpty() && atErrors > 0) {
            --atErrors;
            answer({}, "ERROR");
        } else if (body.isEmpty() || body == "Z" || body == "&F") {
            if (body == "Z")
                echo = true;
            answer({});
        } else if (body == "E0" || body == "E1" || body == "E") {
            echo = body == "E1";
            answer({});
        } else if (body == "I") {
            answer({"Pellora modem simulator"});
        } else if (NowMs() < busyUntil
                   && (body.startsWith("+CPIN?") || body.startsWith("+CMG") || body.startsWith("+CPMS")
                       || body.startsWith("+CSCA"))) {
            answer({}, body.startsWith("+CPIN") ? cme(14) : cms(314));
        } else if (body.startsWith("+CSCS=") && !body.endsWith("=?")) {
            const QByteArray wanted = arguments(args).value(0).toUpper();
            if (charsetFixed || (wanted != "GSM" && wanted != "IRA" && wanted != "UCS2")) {
                answer({}, charsetFixed ? cme(3) : "ERROR");
                return;
            }
            charset = wanted;
            answer({});
        } else if (body == "+CSCS?") {
            answer({"+CSCS: \"" + charset + "\""});
        } else if (body.startsWith("+CMEE=") || body.startsWith("+CMGF=") || body.startsWith("+CNMI=")
                   || body.endsWith("=?")) {
            answer({});
        } else if (body == "+CPIN?") {
            answer({puk ? "+CPIN: SIM PUK" : locked() ? "+CPIN: SIM PIN" : "+CPIN: READY"});
        } else if (body.startsWith("+CPIN=")) {
            const QByteArray given = arguments(args).value(0);
            if (puk) {
                answer({}, cme(12));
            } else if (!locked()) {
                answer({}, cme(3));
            } else if (QString::fromLatin1(given) == pin) {
                pinEntered = true;
                wrongPins = 0;
                busyUntil = NowMs() + busyAfterPinMs;
                log(QStringLiteral("PIN right"));
                answer({}, "OK", pinLateMs);
            } else {
                ++wrongPins;
                log(QStringLiteral("PIN wrong"));
                if (wrongPins >= 3)
                    puk = true;
                answer({}, cme(16), pinLateMs);
            }
        } else if (body.startsWith("+CPINR")) {
            if (!knowsCpinr)
                answer({}, "ERROR");
            else
                answer({"+CPINR: SIM PIN," + QByteArray::number(qMax(0, 3 - wrongPins)) + ",3"});
        } else if (body == "+CGMI") {
            answer({"Pellora Test Modems"});
        } else if (body == "+CGMM") {
            answer({"PTM-1 Simulator"});
        } else if (body == "+CGMR") {
            answer({"Revision 1.0.0"});
        } else if (body == "+CGSN") {
            answer({"490154203237518"});
        } else if (body == "+CSQ") {
            answer({"+CSQ: " + QByteArray::number(rssi) + ",99"});
        } else if (body == "+CBC") {
            if (battery < 0)
                answer({}, "ERROR");
            else
                answer({"+CBC: 0," + QByteArray::number(battery)});
        } else if (locked()) {
            const bool sms = body.startsWith("+CMG") || body.startsWith("+CPMS") || body.startsWith("+CSCA");
            answer({}, sms ? cms(puk ? 316 : 311) : cme(puk ? 12 : 11));
        } else if (body == "+CIMI") {
            answer({"234159999999999"});
        } else if (body == "+CNUM") {
            answer({"+CNUM: \"Own number\",\"+447700900999\",145"});
        } else if (body.startsWith("+COPS=")) {
            answer({});
        } else if (body == "+COPS?") {
            if (networkName.isEmpty())
                answer({"+COPS: 0"});
            else
                answer({"+COPS: 0,0,\"" + networkName.toLatin1() + "\",7"});
        } else if (body == "+CSCA?") {
            answer({"+CSCA: \"" + inCharset(smsc) + "\"," + QByteArray::number(smscType)});
        } else if (body.startsWith("+CSCA=")) {
            const QList<QByteArray> a = arguments(args);
            smsc = QString::fromLatin1(a.value(0));
            smscType = a.size() > 1 ? a.at(1).toInt() : (smsc.startsWith(QLatin1Char('+')) ? 145 : 129);
            log(QStringLiteral("SMSC %1").arg(smsc));
            answer({});
        } else if (body == "+CPMS?") {
            answer({"+CPMS: \"" + memory.toLatin1() + "\"," + cpmsCounts()});
        } else if (body.startsWith("+CPMS=")) {
            const QString mem = QString::fromLatin1(arguments(args).value(0)).toUpper();
            if (!memories.contains(mem)) {
                answer({}, cms(302));
                return;
            }
            memory = mem;
            answer({"+CPMS: " + cpmsCounts()});
        } else if (body.startsWith("+CMGL")) {
            // PDU mode lists by number; the status words of text mode are taken too.
            static const QList<QByteArray> words = {"REC UNREAD", "REC READ", "STO UNSENT", "STO SENT", "ALL"};
            const QByteArray given = args.trimmed().toUpper().replace('"', QByteArray());
            const int word = static_cast<int>(words.indexOf(given));
            const int wanted = !body.startsWith("+CMGL=") ? 0 : word >= 0 ? word : given.toInt();
            if (wanted < 0 || wanted > 4) {
                answer({}, cms(302));
                return;
            }
            QList<QByteArray> lines;
            for (Stored& s : memories[memory]) {
                if (wanted != 4 && s.stat != wanted)
                    continue;
                if (!s.rawLines.isEmpty()) {
                    lines += s.rawLines;
                    continue;
                }
                lines.append("+CMGL: " + QByteArray::number(s.index) + ',' + QByteArray::number(s.stat) + ",,"
                             + QByteArray::number(tpduLengthOf(s.pdu)));
                lines.append(s.pdu.toLatin1());
                if (s.stat == 0)
                    s.stat = 1;
            }
            answer(lines);
        } else if (body.startsWith("+CMGR=")) {
            const int index = args.trimmed().toInt();
            for (Stored& s : memories[memory]) {
                if (s.index == index) {
                    answer({"+CMGR: " + QByteArray::number(s.stat) + ",," + QByteArray::number(tpduLengthOf(s.pdu)),
                            s.pdu.toLatin1()});
                    if (s.stat == 0)
                        s.stat = 1;
                    return;
                }
            }
            answer({}, cms(321));
        } else if (body.startsWith("+CMGD=") && refuseDelete) {
            log(QStringLiteral("DELETE-REFUSED %1").arg(QString::fromLatin1(args.trimmed())));
            answer({}, cms(302));
        } else if (body.startsWith("+CMGD=")) {
            const QList<QByteArray> a = arguments(args);
            const int index = a.value(0).toInt();
            QList<Stored>& list = memories[memory];
            if (a.size() > 1 && a.at(1).toInt() == 4) {
                list.clear();
                log(QStringLiteral("DELETE %1 all").arg(memory));
                answer({});
                return;
            }
            for (int i = 0; i < list.size(); ++i) {
                if (list.at(i).index == index) {
                    list.removeAt(i);
                    log(QStringLiteral("DELETE %1 %2").arg(memory).arg(index));
                    answer({});
                    return;
                }
            }
            answer({}, cms(321));
        } else if (body.startsWith("+CMGS=")) {
            bool ok = false;
            pduLength = args.trimmed().toInt(&ok);
            if (!ok || pduLength < 1 || pduLength > 176) {
                answer({}, cms(304));
                return;
            }
            pduEntry = true;
            pduText.clear();
            queue("\r\n> ");
        } else {
            answer({}, "ERROR");
        }
    }

    void received(const QByteArray& raw)
    {
        QString hex = QString::fromLatin1(raw).simplified();
        hex.remove(QLatin1Char(' '));
        hex = hex.toUpper();
        const int length = tpduLengthOf(hex);
        if (length != pduLength) {
            log(QStringLiteral("REJECTED length %1 given, PDU has %2").arg(pduLength).arg(length));
            answer({}, cms(304));
            return;
        }
        const int number = ++pdusReceived;
        const PduFault fault = pduFaults.take(number);
        const bool faulty = fault.kind != PduFault::Refuse || fault.value != 0;
        if (faulty && fault.kind == PduFault::Refuse) {
            log(QStringLiteral("SEND-FAILED code=%1").arg(fault.value));
            answer({}, cms(fault.value));
            return;
        }
        const pdu::SubmitDecodeResult decoded = pdu::DecodeSubmit(hex);
        if (!decoded.message) {
            log(QStringLiteral("REJECTED %1").arg(decoded.error));
            answer({}, cms(304));
            return;
        }
        const pdu::Submit& m = *decoded.message;
        const bool binary = m.alphabet == pdu::Alphabet::EightBit && !IsText(m.userData);
        const QString payload = binary ? QStringLiteral("data=") + QString::fromLatin1(m.userData.toHex().toUpper())
                                       : QStringLiteral("text=") + OneLine(m.text);
        log(QStringLiteral("SMS to=%1 alphabet=%2 flash=%3 part=%4/%5 ref=%6 validity=%7 port=%8 pdu=%9 %10")
                .arg(m.destination, QLatin1String(AlphabetWord(m.alphabet)),
                     m.flash ? QStringLiteral("1") : QStringLiteral("0"))
                .arg(m.partNumber)
                .arg(m.partCount)
                .arg(m.concatenated ? QString::number(m.concatReference) : QStringLiteral("-"))
                .arg(m.validity ? QString::number(*m.validity) : QStringLiteral("none"))
                .arg(m.destinationPort >= 0 ? QString::number(m.destinationPort) : QStringLiteral("-"))
                .arg(hex, payload));
        mr = (mr + 1) % 256;
        if (!faulty) {
            answer({"+CMGS: " + QByteArray::number(mr)});
        } else if (fault.kind == PduFault::Late) {
            log(QStringLiteral("ANSWER-LATE %1 ms").arg(fault.value));
            answer({"+CMGS: " + QByteArray::number(mr)}, "OK", fault.value);
        } else if (fault.kind == PduFault::NoReference) {
            answer({});
        } else if (fault.kind == PduFault::Silence) {
            log(QStringLiteral("SILENT"));
            silent = true;
        } else if (fault.kind == PduFault::Exit) {
            log(QStringLiteral("EXIT"));
            exitNow = true;
        } else {
            log(QStringLiteral("ANSWER-NEVER"));
        }
    }
};

// --- control on standard input ------------------------------------------------

void Reply(const char* text)
{
    fputs(text, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

bool Control(Simulator& sim, const QString& line, int* slave)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return true;
    const QString command = words.first().toLower();
    auto rest = [&line](int skip) {
        QString text = line.trimmed();
        for (int i = 0; i < skip; ++i) {
            const int space = text.indexOf(QLatin1Char(' '));
            text = space < 0 ? QString() : text.mid(space + 1).trimmed();
        }
        return text;
    };
    bool ok = true;
    if (command == QLatin1String("pin") && words.size() == 2) {
        sim.pin = words.at(1);
        sim.pinEntered = false;
        sim.puk = false;
        sim.wrongPins = 0;
    } else if (command == QLatin1String("nopin")) {
        sim.pin.clear();
        sim.puk = false;
        sim.wrongPins = 0;
    } else if (command == QLatin1String("pin-busy") && words.size() == 2) {
        sim.busyAfterPinMs = qMax(0, words.at(1).toInt(&ok));
    } else if (command == QLatin1String("puk")) {
        sim.puk = true;
    } else if (command == QLatin1String("silent") && words.size() == 2) {
        sim.silent = words.at(1) == QLatin1String("on");
    } else if (command == QLatin1String("error-text") && words.size() == 2) {
        sim.errorText = words.at(1) == QLatin1String("on");
    } else if (command == QLatin1String("delay") && words.size() == 2) {
        sim.delayMs = qMax(0, words.at(1).toInt(&ok));
    } else if ((command == QLatin1String("fail-send") || command == QLatin1String("pdu-late")) && words.size() == 3) {
        bool ok2 = false;
        const int n = words.at(1).toInt(&ok);
        Simulator::PduFault fault;
        fault.kind = command == QLatin1String("fail-send") ? Simulator::PduFault::Refuse : Simulator::PduFault::Late;
        fault.value = words.at(2).toInt(&ok2);
        ok = ok && ok2 && n > 0 && fault.value > 0;
        if (ok)
            sim.pduFaults.insert(sim.pdusReceived + n, fault);
    } else if ((command == QLatin1String("pdu-never") || command == QLatin1String("pdu-noref")
                || command == QLatin1String("silent-after") || command == QLatin1String("exit-after"))
               && words.size() == 2) {
        const int n = words.at(1).toInt(&ok);
        Simulator::PduFault fault;
        fault.kind = command == QLatin1String("pdu-never") ? Simulator::PduFault::Never
            : command == QLatin1String("pdu-noref")        ? Simulator::PduFault::NoReference
            : command == QLatin1String("silent-after")     ? Simulator::PduFault::Silence
                                                           : Simulator::PduFault::Exit;
        ok = ok && n > 0;
        if (ok)
            sim.pduFaults.insert(sim.pdusReceived + n, fault);
    } else if (command == QLatin1String("refuse-delete") && words.size() == 2) {
        sim.refuseDelete = words.at(1) == QLatin1String("on");
    } else if (command == QLatin1String("pin-late") && words.size() == 2) {
        sim.pinLateMs = qMax(0, words.at(1).toInt(&ok));
    } else if (command == QLatin1String("pin-left") && words.size() == 2) {
        const int left = words.at(1).toInt(&ok);
        ok = ok && left >= 0 && left <= 3;
        if (ok) {
            sim.wrongPins = 3 - left;
            sim.puk = left == 0;
        }
    } else if (command == QLatin1String("cpinr") && words.size() == 2) {
        sim.knowsCpinr = words.at(1) == QLatin1String("on");
    } else if (command == QLatin1String("operator") && words.size() >= 2) {
        sim.networkName = words.at(1) == QLatin1String("none") && words.size() == 2 ? QString() : rest(1);
    } else if (command == QLatin1String("clear-messages")) {
        sim.memories[QStringLiteral("SM")].clear();
        sim.memories[QStringLiteral("ME")].clear();
    } else if (command == QLatin1String("add-message") && words.size() >= 3) {
        const QString mem = words.at(1).toUpper();
        ok = sim.memories.contains(mem);
        if (ok)
            sim.addMessage(mem, words.at(2), rest(3));
    } else if (command == QLatin1String("add-message-missing") && words.size() >= 5) {
        const QString mem = words.at(1).toUpper();
        const int part = words.at(2).toInt(&ok);
        ok = ok && part > 0 && sim.memories.contains(mem)
            && sim.addMessage(mem, words.at(3), rest(4), QDateTime(), part);
    } else if (command == QLatin1String("next-index") && words.size() == 2) {
        const int index = words.at(1).toInt(&ok);
        ok = ok && index > 0;
        if (ok)
            sim.firstIndex = index;
    } else if (command == QLatin1String("line-speed") && words.size() == 2) {
        const int baud = words.at(1).toInt(&ok);
        ok = ok && baud >= 0;
        if (ok)
            sim.setLineSpeed(baud);
    } else if (command == QLatin1String("add-raw") && words.size() == 4) {
        const QString mem = words.at(1).toUpper();
        ok = sim.memories.contains(mem);
        if (ok)
            sim.addRaw(mem, words.at(2).toInt(), words.at(3));
    } else if (command == QLatin1String("urc") && words.size() >= 2) {
        sim.unsolicited(rest(1).toLatin1());
    } else if (command == QLatin1String("urc-next") && words.size() >= 2) {
        sim.unsolicitedBeforeAnswer(rest(1).toLatin1());
    } else if (command == QLatin1String("echo-stuck") && words.size() == 2) {
        sim.echoStuck = words.at(1) == QLatin1String("on");
    } else if (command == QLatin1String("esc-into-line") && words.size() == 2) {
        sim.escIntoLine = words.at(1) == QLatin1String("on");
    } else if (command == QLatin1String("echo-esc") && words.size() == 2) {
        sim.echoEsc = words.at(1) == QLatin1String("on");
    } else if (command == QLatin1String("charset") && words.size() == 2) {
        sim.charset = words.at(1).toUpper().toLatin1();
    } else if (command == QLatin1String("charset-fixed") && words.size() == 2) {
        sim.charsetFixed = words.at(1) == QLatin1String("on");
    } else if (command == QLatin1String("stream-junk") && words.size() == 2) {
        sim.junkLeft = words.at(1).toLongLong(&ok);
        ok = ok && sim.junkLeft >= 0;
    } else if (command == QLatin1String("at-error") && words.size() == 2) {
        sim.atErrors = words.at(1).toInt(&ok);
    } else if (command == QLatin1String("hangup")) {
        sim.hangUp(slave);
    } else if (command == QLatin1String("add-listing") && words.size() >= 4) {
        const QString mem = words.at(1).toUpper();
        const int index = words.at(2).toInt(&ok);
        ok = ok && sim.memories.contains(mem);
        if (ok) {
            QList<QByteArray> lines;
            for (const QString& piece : rest(3).split(QStringLiteral(" | ")))
                lines.append(piece.toLatin1());
            sim.addListing(mem, index, lines);
        }
    } else if (command == QLatin1String("battery") && words.size() == 2) {
        sim.battery = words.at(1).toInt(&ok);
    } else if (command == QLatin1String("signal") && words.size() == 2) {
        sim.rssi = words.at(1).toInt(&ok);
    } else if (command == QLatin1String("quit")) {
        Reply("OK");
        return false;
    } else {
        ok = false;
    }
    Reply(ok ? "OK" : "ERROR unknown command or argument");
    return true;
}

int OpenPseudoTerminal(QByteArray* path, int* slave)
{
    // The grant and the unlock must succeed before the other end can be opened. On failure errno
    // is left for main() to print.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return -1;
    const char* name = ptsname(master);
    if (!name)
        return -1;
    *path = name;
    // Keep one end of the terminal open ourselves, so that it lives on when
    // the program under test closes and opens the line again.
    *slave = open(name, O_RDWR | O_NOCTTY);
    if (*slave >= 0) {
        // In raw mode the terminal neither echoes nor translates line ends, so the bytes the
        // program sees are exactly those the simulator queued.
        termios t{};
        tcgetattr(*slave, &t);
        cfmakeraw(&t);
        tcsetattr(*slave, TCSANOW, &t);
    }
    // With a non-blocking master, a full terminal buffer makes the write in pump() fail at once;
    // otherwise the whole simulator would stop until someone reads.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return master;
}

} // namespace

int main(int argc, char** argv)
{
    // Go when whoever started us goes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    signal(SIGPIPE, SIG_IGN);

    Simulator sim;
    bool messages = true;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        auto value = [&](const char* what) -> QByteArray {
            if (i + 1 >= argc) {
                fprintf(stderr, "modem_sim: %s needs a value\n", what);
                exit(2);
            }
            return argv[++i];
        };
        if (a == "--pin")
            sim.pin = QString::fromLatin1(value("--pin"));
        else if (a == "--puk")
            sim.puk = true;
        else if (a == "--delay")
            sim.delayMs = value("--delay").toInt();
        else if (a == "--silent")
            sim.silent = true;
        else if (a == "--battery")
            sim.battery = value("--battery").toInt();
        else if (a == "--no-messages")
            messages = false;
        else if (a == "--log") {
            const QByteArray file = value("--log");
            sim.logFile = fopen(file.constData(), "a");
            if (!sim.logFile) {
                fprintf(stderr, "modem_sim: cannot write %s: %s\n", file.constData(), strerror(errno));
                return 2;
            }
        } else {
            fprintf(stderr,
                    "usage: modem_sim [--pin P] [--puk] [--delay MS] [--silent] [--battery N] [--no-messages] "
                    "[--log FILE]\n");
            return 2;
        }
    }
    sim.defaultMessages();
    if (!messages) {
        sim.memories[QStringLiteral("SM")].clear();
        sim.memories[QStringLiteral("ME")].clear();
    }

    QByteArray path;
    int slave = -1;
    sim.master = OpenPseudoTerminal(&path, &slave);
    if (sim.master < 0) {
        fprintf(stderr, "modem_sim: no pseudo-terminal: %s\n", strerror(errno));
        return 1;
    }
    printf("PTY %s\n", path.constData());
    fflush(stdout);

    bool controlOpen = true;
    QByteArray control;
    char buffer[4096];
    for (;;) {
        const short lineEvents = static_cast<short>(POLLIN | (sim.waitsForRoom() || sim.streaming() ? POLLOUT : 0));
        pollfd fds[2] = {{sim.master, lineEvents, 0}, {STDIN_FILENO, POLLIN, 0}};
        const nfds_t count = controlOpen ? 2 : 1;
        const int n = poll(fds, count, sim.msUntilNext());
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0 && (fds[0].revents & POLLIN)) {
            const ssize_t got = read(sim.master, buffer, sizeof buffer);
            if (got > 0)
                sim.feed(buffer, got);
            if (sim.exitNow) {
                if (sim.logFile)
                    fclose(sim.logFile);
                return 0;
            }
        }
        if (n > 0 && controlOpen && (fds[1].revents & (POLLIN | POLLHUP))) {
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) {
                controlOpen = false; // no more control; the modem goes on
            } else {
                control.append(buffer, got);
                qsizetype eol;
                while ((eol = control.indexOf('\n')) >= 0) {
                    const QString line = QString::fromUtf8(control.left(eol)).trimmed();
                    control.remove(0, eol + 1);
                    if (!Control(sim, line, &slave)) {
                        if (sim.logFile)
                            fclose(sim.logFile);
                        return 0;
                    }
                }
            }
        }
        sim.pump();
    }
    return 0;
}
