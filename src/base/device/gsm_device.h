#pragma once

#include "base/app/notice.h"
#include "base/app/product.h"
#include "base/device/pdu.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class GsmDevice;

// One entry of the device's message list. Every entry a listing reads is
// one of these kinds; an entry that cannot be read is none of them and is
// told apart (GsmMessages::Unreadable).
struct DeviceMessage {
    enum class Kind {
        Text,         // a text message: stored, and answered when it matches
        ToPort,       // data for an application port (a WAP push, an MMS
                      // notification): stored as one readable line, never answered
        StatusReport, // what the service centre says of a message sent: read and let go
        StoredSubmit, // a message the phone keeps for sending (draft, sent item): read and let go
    };

    int Index = 0;  // its number on the device (the first part's storage index)
    QString Sender; // a status report: the recipient; a stored message: its destination
    QString Text;   // ToPort: "WAP Push: <its address or content type>" and the like
    QDateTime Time; // the service-centre time stamp, in local time
    QString Info;   // what the device said of it (status, parts, alphabet, ...)
    bool Unread = false;
    QList<int> StorageIndexes; // every part of the entry on the device
    Kind kind = Kind::Text;
    // The sender is a name ("Megafon"), not a number: nobody to answer.
    bool SenderIsName = false;
    int Port = -1; // ToPort: the application port it is addressed to
    // A message of several parts of which some are not on the device (yet):
    // the text marks where they belong.
    bool PartsMissing = false;
    QDateTime NewestPartTime; // the time stamp of its newest part listed (local time)
    QString PartsKey;         // what its parts share (sender, reference, count); empty for one part
    // What the sender wrote, without the marks of missing parts: one text
    // for each run of parts that follow one another (one text for a whole
    // message). A keyword is found within one of them or not at all.
    QStringList TextRuns;
};

// Whether the entry is read and let go (a status report, a stored message).
bool IsLetGo(const DeviceMessage& entry);

// An entry of a listing that could not be read (cut short, no hex, an index
// the device cannot have given, ...). It stays on the device.
struct UnreadableEntry {
    QString memory; // "SM", "ME"
    QString index;  // as the device listed it (it may be no usable number)
    QString reason;
};

// "SM 5: truncated PDU".
QString UnreadableText(const UnreadableEntry& entry);

// The device's message list of the current MessageMemory.
class GsmMessages {
public:
    explicit GsmMessages(GsmDevice& device) : m_device(device) {}

    // Join the parts of multi-part messages when fetching.
    bool Concatenate = true;

    // Reads the list from the device (selector 2: all messages). The result is
    // checked with ErrorCheck.
    void Fetch(int selector = 2);
    // True when the last fetch found any unread message.
    bool NewMessages() const { return m_newMessages; }
    qint16 Count() const { return static_cast<qint16>(m_items.size()); }
    // The entry whose Index is index, or nullptr.
    const DeviceMessage* Item(int index) const;
    // A snapshot of the entries in list order, for enumeration: deleting an
    // entry while walking the snapshot skips nothing.
    QList<DeviceMessage> Entries() const { return m_items; }
    // Deletes every part of the entry on the device; the entry leaves the list.
    void Delete(int index);
    // The entries of the last fetch that could not be read, in listed order.
    QList<UnreadableEntry> Unreadable() const { return m_unreadable; }

private:
    GsmDevice& m_device;
    QList<DeviceMessage> m_items;
    QList<UnreadableEntry> m_unreadable;
    bool m_newMessages = false;
};

// The WAP push part of the device: a Service Indication sent over SMS.
class GsmWap {
public:
    explicit GsmWap(GsmDevice& device) : m_device(device) {}

    QString Recipient;
    QString Text;
    QString URL;
    qint16 Action = 1;                    // 1 signal-low, 2 signal-medium, 3 signal-high
    QDateTime Created;                    // invalid: none
    QString Expiry = QStringLiteral("0"); // amount and first letter of Hour, Day, Week, Month; "0": none

    // Writes every field of a push that has no action, created date or expiry
    // of its own: the recipient, text and URL given, signal-low, no created
    // date, no expiry. A queued push is set this way both for the length check
    // and for the send, so nothing another window left on the shared device
    // reaches it and what the check passes is what goes out.
    void SetPush(const QString& recipient, const QString& text, const QString& url);

    // Sends one push with the values set; checked with ErrorCheck.
    void Send();
    // False when the push the values set make, encoded as Send encodes it
    // (URL trimmed, action, created date, expiry), is longer than one SMS.
    // Needs no device.
    bool LengthOk() const;

    // The Service Indication part of the push as the engine encodes it at
    // `now`: the URL without leading and trailing blanks, the text, the
    // action, the created date and the expiry counted from now. The caller
    // adds the destination and the line's settings.
    pdu::WapPushRequest Request(const QDateTime& now) const;

private:
    GsmDevice& m_device;
};

// The one device object of the program. The members mirror the device object
// the windows were written for; the engine behind it is ours.
// Every operation sets LastError (0 on success); ErrorCheck reports it and
// leaves it as it is, so a caller may look closer after the check.
//
// Calls are synchronous for the caller, and one runs at a time. While a call
// waits on the line it serves the event loop, holding input and timers
// (base/app/device_wait.h), so the windows keep painting; an operation asked
// for meanwhile by something that ran there is refused with ErrorBusy. The
// operator's Stop ends a wait at once: the operation fails with ErrorStopped,
// or with ErrorMayHaveBeenSent when the modem already had a message part, and
// the line is put back in step before the next command. How long one call
// may take:
// - each exchange with the modem (a command and its answer; for one part of a
//   message: the command, the prompt, the PDU and its answer together) waits
//   at most Timeout; the first command after the line is opened waits at most
//   FirstAnswerMs (or Timeout when that is shorter) for a modem to answer;
//   the message listing of Messages().Fetch() waits Timeout and the time the
//   line needs at its speed for the messages the memory holds;
// - an operation that finds the line closed first opens it: ESC and CR, a
//   plain AT and the check that the line is in step (AtChannel::startLine,
//   at most FirstAnswerMs in all), echo off, error mode, PIN state, attempts
//   left and the PIN (when asked), PDU mode and the character set, each an
//   exchange; after the PIN the SIM is waited for at most one more Timeout,
//   and a SIM still busy at most another;
// - a line read past AtChannel::MaxLineBytes without its end is dropped as
//   it comes; a port that goes away while no call waits on it is closed
//   (LineGone), and the next operation opens it again;
// - a line found lost at the start of an operation is reopened once;
// - SendSms and Wap().Send() make one exchange per part; a part refused with a
//   temporary +CMS ERROR (network out of order, congestion, temporary
//   failure, time-outs of the network or the service centre) is tried again
//   at most SendRetry times, each after a pause of RetryPauseMs; a permanent
//   refusal is never tried again;
// - after a time-out or an answer out of step the line is put back in step
//   before the next command: right after the time-out, and at the start of
//   the next exchange should that have failed; each time within
//   2 x ResyncMs more.
// SendDelay is not spent here: callers pause between messages with
// PauseBetweenMessages (base/device/send_pause.h), in the event loop.
//
// A message part the modem took, or may have taken, is never written again
// by the same call (only a part it refused for now is tried again, as
// above). A confirmation (+CMGS) that comes after the time-out, while the
// line is put back in step, counts: the part went out. When no answer comes
// at all, the call ends with ErrorMayHaveBeenSent: the modem may have sent
// it. Callers tell that from a refusal with MayHaveBeenSent() after
// ErrorCheck, and do not send the message again on their own.
class GsmDevice {
public:
    GsmDevice();
    virtual ~GsmDevice();
    GsmDevice(const GsmDevice&) = delete;
    GsmDevice& operator=(const GsmDevice&) = delete;

    // The bounds named above, in milliseconds.
    static constexpr qint32 FirstAnswerMs = 3000;
    static constexpr qint32 RetryPauseMs = 1000;
    static constexpr qint32 ResyncMs = 2000;

    // --- line settings: applied when the line next opens -------------------
    QString Port() const { return m_port; }
    void setPort(const QString& value);
    qint32 BaudRate() const { return m_baudRate; }
    void setBaudRate(qint32 value);
    qint16 DataBits() const { return m_dataBits; }
    void setDataBits(qint16 value);
    QString Parity() const { return m_parity; } // "N", "O", "E", "M", "S"
    void setParity(const QString& value);
    QString StopBits() const { return m_stopBits; } // "1", "1.5", "2"
    void setStopBits(const QString& value);
    void setPIN(const QString& value); // write only
    bool DisableCheckPIN() const { return m_disableCheckPin; }
    void setDisableCheckPIN(bool value);

    // --- message settings -------------------------------------------------
    qint32 Timeout() const { return m_timeout; } // ms
    void setTimeout(qint32 value);
    qint32 SendDelay() const { return m_sendDelay; } // ms
    void setSendDelay(qint32 value);
    qint16 SendRetry() const { return m_sendRetry; }
    void setSendRetry(qint16 value);
    QString Validity() const { return m_validity; } // "24H", "2W", "30M", "12D"
    void setValidity(const QString& value);
    pdu::LongMode LongMessage() const { return m_longMessage; }
    void setLongMessage(pdu::LongMode value);
    pdu::Alphabet Character() const { return m_character; } // a text it cannot hold goes as UCS-2
    void setCharacter(pdu::Alphabet value);
    QString MessageMemory() const { return m_messageMemory; } // "SM" or "ME"
    void setMessageMemory(const QString& value);

    // The service centre: reading asks the device (and so probes the line).
    virtual QString SMSC() = 0;
    virtual void setSMSC(const QString& value) = 0;

    // --- line ----------------------------------------------------------------
    virtual bool IsOpen() const = 0;
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;

    // --- operations ---------------------------------------------------------
    virtual void SendSms(const QString& phone, const QString& text, bool flash) = 0;
    // How SendSms sends a text with the Character and LongMessage now set:
    // its alphabet, its parts and what the recipient gets.
    pdu::TextPlan PlanSms(const QString& text) const;

    // Nonzero when the last operation failed. It shows nothing: a caller
    // that tells the operator shows ErrorNotice() through its own dialogs
    // (ReportDeviceError).
    qint16 ErrorCheck() const;
    // The box that tells the last error: titled caption, the error's text,
    // the critical icon.
    Notice ErrorNotice(const QString& caption = AppTitle()) const;
    qint32 LastError() const { return m_lastError; }
    QString LastErrorText() const { return m_lastErrorText; }
    // True when the last SendSms or Wap().Send() handed a part to the modem
    // and got no answer for it: the message may have been sent. Any other
    // nonzero error means it was not sent (or not wholly: a refused part).
    bool MayHaveBeenSent() const { return m_lastError == ErrorMayHaveBeenSent; }
    // True when the last failed operation found the device no longer
    // answering: after a time-out the line could not be put back in step,
    // or the line went and could not be opened again. What else a caller
    // has to send can wait: the next call would wait in vain too.
    bool DeviceSilent() const { return m_deviceSilent; }

    // The parts of the last SendSms or Wap().Send(): how many the message
    // had, and how many of them the modem confirmed. A failed send with
    // PartsSent() above 0 went out in part: its first parts reached the
    // phone and the rest was refused (or got no answer).
    int PartCount() const { return m_partCount; }
    int PartsSent() const { return m_partsSent; }

    // Called as SendSms or Wap().Send() is about to write a part's PDU to the
    // modem (part counts from 1, of parts): from then on the modem may send
    // it. The send journal notes it, so that a message the modem never got
    // is known as such after a stop. When it returns false the part is not
    // handed over: the send ends with ErrorNotHandedOver. Empty: every part
    // goes.
    using HandOverHook = std::function<bool(int part, int parts)>;
    void setHandOverHook(HandOverHook hook) { m_handOver = std::move(hook); }

    // How long ago the last message (or push) ended at the modem, whatever
    // its outcome; -1 when none was sent through this object yet. The pause
    // between messages is measured from here.
    qint64 MsSinceLastMessage() const { return m_lastMessageEnd.isValid() ? m_lastMessageEnd.elapsed() : -1; }

    // --- information ----------------------------------------------------------
    virtual qint16 SignalStrengh() = 0; // 0..100 (percent); negative: none
    virtual qint16 BatteryLevel() = 0;  // 0..100; negative: none reported
    virtual QString Manufacturer() = 0;
    virtual QString Model() = 0;
    virtual QString Revision() = 0;
    virtual QString IMEI() = 0;
    virtual QString IMSI() = 0;
    virtual QString OwnNumber() = 0; // empty: none reported
    // The name of the network the device is registered with; empty when it
    // reports none (not registered) or the reading failed (see LastError).
    virtual QString NetworkOperator() = 0;

    // Why entries of the last Messages().Fetch() could not be read, one
    // text per entry (UnreadableText); empty when every entry was read.
    QStringList SkippedReasons() const;

    // True when the line to the device went away (the port closed under the
    // program, a USB modem pulled): it was closed, and the next operation
    // opens it again. Cleared when the line opens.
    bool LineGone() const { return m_lineGone; }

    GsmWap& Wap() { return m_wap; }
    GsmMessages& Messages() { return m_messages; }

    // Error numbers the engine reports besides +CMS/+CME codes.
    enum Error : qint32 {
        NoError = 0,
        ErrorPortOpen = 1001,    // the line cannot be opened
        ErrorPortSetting = 1002, // a line setting this platform cannot give
        ErrorTimeout = 1003,     // no answer within Timeout
        ErrorPinRequired = 1004, // the SIM wants a PIN and none is set
        ErrorPinRejected = 1005, // the PIN set was refused earlier; not entered again
        ErrorPukRequired = 1006, // the SIM wants its PUK
        ErrorBadNumber = 1007,   // destination or SMSC is no phone number
        ErrorEncoding = 1008,    // the message cannot be encoded
        ErrorUnexpected = 1009,  // an answer the engine did not expect
        ErrorDecode = 1010,      // a stored message could not be read
        // A part was handed to the modem and no answer came within Timeout
        // (or the line went): the message may have been sent.
        ErrorMayHaveBeenSent = 1011,
        ErrorNoModem = 1012,       // nothing answers on the port that was opened
        ErrorPinAttempts = 1013,   // too few PIN attempts left to risk an entry
        ErrorBusy = 1014,          // asked for while another operation waited on the line
        ErrorNotHandedOver = 1015, // the hand-over hook held a part back: it was not sent
        ErrorStopped = 1016,       // the operator stopped the operation while it waited on the line
        CmsBase = 300000,          // +CMS ERROR n is CmsBase + n
        CmeBase = 400000,          // +CME ERROR n is CmeBase + n
    };

protected:
    // Called by every setter, after the value is stored (test fakes log it).
    virtual void memberWritten(const char* name, const QString& value);

    // What a fetch brings: the entries read, in list order; those that could
    // not be read; whether any is unread.
    struct FetchedList {
        QList<DeviceMessage> messages;
        QList<UnreadableEntry> unreadable;
        bool newMessages = false;
    };
    // What Messages().Fetch(), Delete() and Wap().Send() ask of the engine.
    virtual FetchedList fetchMessages(int selector, bool concatenate) = 0;
    virtual void deleteMessage(const DeviceMessage& entry) = 0;
    virtual void sendWapPush(const GsmWap& push) = 0;

    void setError(qint32 number, const QString& text);
    void clearError() { setError(NoError, QString()); }
    // For an operation asked for while another one waits on the line: logs
    // the fault and sets ErrorBusy; what names the operation.
    void refuseNested(const char* what);
    // With the error of a failed operation: the device has stopped answering.
    void markDeviceSilent() { m_deviceSilent = true; }
    void setLineGone(bool gone) { m_lineGone = gone; }
    // Called when a message (all its parts, or the part that ended it) is done
    // with at the modem.
    void messageEnded() { m_lastMessageEnd.start(); }
    // What PartCount() and PartsSent() tell.
    void setPartsOutcome(int sent, int count)
    {
        m_partsSent = sent;
        m_partCount = count;
    }
    bool handingOver(int part, int parts) const { return !m_handOver || m_handOver(part, parts); }

    QString pin() const { return m_pin; }
    // The PIN was entered: the device keeps no copy of it (a later opening
    // of a closed line is given it again by the session set-up).
    void forgetPin();

private:
    friend class GsmMessages;
    friend class GsmWap;

    QString m_port = QStringLiteral("COM1");
    qint32 m_baudRate = 19200;
    qint16 m_dataBits = 8;
    QString m_parity = QStringLiteral("N");
    QString m_stopBits = QStringLiteral("1");
    QString m_pin;
    bool m_disableCheckPin = false;
    qint32 m_timeout = 30000;
    qint32 m_sendDelay = 1000;
    qint16 m_sendRetry = 2;
    QString m_validity = QStringLiteral("24H");
    pdu::LongMode m_longMessage = pdu::LongMode::Truncate;
    pdu::Alphabet m_character = pdu::Alphabet::Gsm7;
    QString m_messageMemory = QStringLiteral("SM");
    qint32 m_lastError = 0;
    QString m_lastErrorText;
    bool m_deviceSilent = false;
    bool m_lineGone = false;
    QElapsedTimer m_lastMessageEnd;
    int m_partCount = 0;
    int m_partsSent = 0;
    HandOverHook m_handOver;
    GsmWap m_wap;
    GsmMessages m_messages;
};

// The device's ErrorCheck; when it is nonzero, the device's ErrorNotice
// titled caption is shown through the caller's dialogs first.
qint16 ReportDeviceError(const GsmDevice& device, Dialogs& dialogs, const QString& caption = AppTitle());

// The first words of the text of ErrorMayHaveBeenSent.
inline const QString MayHaveBeenSentText = QStringLiteral("No answer from the device; the message may have been sent");

// The names of the long-message modes and character sets, as the settings
// store keeps them and the settings window's lists show them, in the order
// of the enums.
QStringList LongMessageNames(); // "Truncate", "Simple Split", "Formatted Split", "Concatenate"
QStringList CharacterNames();   // "Default Alphabet", "ANSI (8-Bit)", "Unicode (16-Bit)"
QString LongMessageName(pdu::LongMode mode);
QString CharacterName(pdu::Alphabet set);
// The mode or set whose name equals text exactly (case and blanks count);
// any other text gives the first, Truncate or the default alphabet.
pdu::LongMode LongMessageByName(const QString& text);
pdu::Alphabet CharacterByName(const QString& text);
