#pragma once

#include "base/app/notice.h"
#include "base/app/product.h"
#include "base/device/outgoing_sms.h"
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
    QString PartsKey;         // what its parts share (sender, reference, count, port); empty for one part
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

// The one device object of the program. The members mirror the device object
// the windows were written for; the engine behind it is ours.
// A message is the exception: it travels as one value, OutgoingSms (or
// OutgoingPush), that carries its own options, and its outcome comes back as
// the SendOutcome the send returns (base/device/outgoing_sms.h). No caller
// writes a member to send a message, nor reads one afterwards to learn what
// became of it. The message settings (LongMessage, Character, Validity) are
// the device's settings, written by the message step and the settings
// window: an option a message leaves unset goes as the device's.
// Every operation sets LastError (0 on success); ErrorCheck reports it and
// leaves it as it is, so a caller may look closer after the check. A send
// sets it too, as the engine's own state, but its caller reads the outcome.
//
// Calls are synchronous for the caller, and one runs at a time. While a call
// waits on the line it serves the event loop, holding input and timers
// (base/app/device_wait.h), so the windows keep painting; an operation asked
// for meanwhile by something that ran there is refused with ErrorBusy. The
// operator's Stop ends a wait at once: the operation fails with ErrorStopped,
// or with ErrorMayHaveBeenSent when the modem already had a message part (a
// send's outcome says stopped, and refused or may have been sent), and the
// line is put back in step before the next command. How long one call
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
// - SendSms and SendWapPush make one exchange per part; a part refused with a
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
// at all, the send ends as one that may have been sent
// (SendOutcome::Result::MayHaveBeenSent, error ErrorMayHaveBeenSent): the
// modem may have sent it. Callers tell that from a refusal by the outcome,
// and do not send the message again on their own.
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
    // The options of every message that leaves them unset.
    QString Validity() const { return m_sms.validity; } // "24H", "2W", "30M", "12D"
    void setValidity(const QString& value);
    pdu::LongMode LongMessage() const { return m_sms.longMessage; }
    void setLongMessage(pdu::LongMode value);
    pdu::Alphabet Character() const { return m_sms.character; } // a text it cannot hold goes as UCS-2
    void setCharacter(pdu::Alphabet value);
    // The three together.
    SmsOptions SmsSettings() const { return m_sms; }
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
    // Sends one message with its own options, each one it leaves unset the
    // device's setting now; handOver is called as each part is about to go
    // to the modem. Returns what became of it. Asked for while another
    // operation waits on the line, it is refused (error ErrorBusy) and
    // touches nothing of that operation.
    SendOutcome SendSms(const OutgoingSms& message, const HandOverHook& handOver = {});
    // Sends one WAP push the same way; its validity left unset is the
    // device's.
    SendOutcome SendWapPush(const OutgoingPush& push, const HandOverHook& handOver = {});
    // How SendSms sends the message now: its alphabet, its parts and what
    // the recipient gets.
    pdu::TextPlan PlanSms(const OutgoingSms& message) const;

    // Nonzero when the last operation failed (a send's caller reads the
    // outcome the send returned instead). It shows nothing: a caller that
    // tells the operator shows ErrorNotice() through its own dialogs
    // (ReportDeviceError).
    qint16 ErrorCheck() const;
    // The box that tells the last error: titled caption, the error's text,
    // the critical icon.
    Notice ErrorNotice(const QString& caption = AppTitle()) const;
    qint32 LastError() const { return m_lastError; }
    QString LastErrorText() const { return m_lastErrorText; }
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
    // What Messages().Fetch() and Delete() ask of the engine.
    virtual FetchedList fetchMessages(int selector, bool concatenate) = 0;
    virtual void deleteMessage(const DeviceMessage& entry) = 0;
    // What SendSms and SendWapPush ask of the engine: the message with every
    // option set (the push with its validity). The engine tells the outcome
    // through the error (setError, markDeviceSilent), the parts
    // (setPartsOutcome), the references (addReference) and its notes
    // (sendNotes); the hand-over hook is asked through handingOver.
    virtual void sendMessage(const OutgoingSms& message) = 0;
    virtual void sendWapPush(const OutgoingPush& push) = 0;
    // What the engine noted during the last send; none by default.
    virtual QStringList sendNotes() const { return {}; }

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
    // The parts of the send under way: how many the message has, and how
    // many of them the modem confirmed.
    void setPartsOutcome(int sent, int count)
    {
        m_partsSent = sent;
        m_partCount = count;
    }
    int partsSent() const { return m_partsSent; }
    // The modem's reference for the part it just confirmed.
    void addReference(int reference) { m_references.append(reference); }
    bool handingOver(int part, int parts) const { return !m_handOver || m_handOver(part, parts); }

    QString pin() const { return m_pin; }
    // The PIN was entered: the device keeps no copy of it (a later opening
    // of a closed line is given it again by the session set-up).
    void forgetPin();

private:
    friend class GsmMessages;

    // The outcome of the send that just ended, from what the engine told.
    SendOutcome sendOutcome() const;
    // Refuses a send asked for while another operation waits on the line.
    SendOutcome refusedSend(const char* what);
    // What SendSms and SendWapPush do around the engine's send (named what
    // in a refusal): refused while another operation waits, otherwise the
    // hook installed and the parts and references cleared for this one call.
    SendOutcome sendThroughEngine(const char* what, const HandOverHook& handOver, const std::function<void()>& send);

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
    SmsOptions m_sms;
    QString m_messageMemory = QStringLiteral("SM");
    qint32 m_lastError = 0;
    QString m_lastErrorText;
    bool m_deviceSilent = false;
    bool m_lineGone = false;
    QElapsedTimer m_lastMessageEnd;
    int m_partCount = 0;
    int m_partsSent = 0;
    QList<int> m_references;
    HandOverHook m_handOver;
    GsmMessages m_messages;
};

// The device's ErrorCheck; when it is nonzero, the device's ErrorNotice
// titled caption is shown through the caller's dialogs first.
qint16 ReportDeviceError(const GsmDevice& device, Dialogs& dialogs, const QString& caption = AppTitle());
// For a send: false, after the outcome's errorNotice titled caption was
// shown through the caller's dialogs, when the message was not sent.
bool ReportSendOutcome(const SendOutcome& outcome, Dialogs& dialogs, const QString& caption = AppTitle());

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
