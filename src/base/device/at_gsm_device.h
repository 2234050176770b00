#pragma once

// The device object over our own AT-command engine: a GSM modem or phone on a
// serial line, driven in PDU mode.

#include "base/device/at_channel.h"
#include "base/device/gsm_device.h"
#include "base/device/pdu.h"

#include <QStringList>

#include <memory>

class DeviceCallScope;
class RefusedPinRecord;

class AtGsmDevice : public GsmDevice {
public:
    AtGsmDevice();
    ~AtGsmDevice() override;

    QString SMSC() override;
    void setSMSC(const QString& value) override;

    bool IsOpen() const override;
    void Connect() override;
    void Disconnect() override;

    qint16 SignalStrengh() override;
    qint16 BatteryLevel() override;
    QString Manufacturer() override;
    QString Model() override;
    QString Revision() override;
    QString IMEI() override;
    QString IMSI() override;
    QString OwnNumber() override;
    QString NetworkOperator() override;

    // What the last operation noted beside its outcome: a message accepted
    // without a reference, late answers dropped, a lost line opened again,
    // a temporary refusal tried again. Also written to the trace
    // (pellora.device.engine).
    QStringList Notes() const { return m_notes; }

    // The pause before a part refused for now is tried again (tests shorten it).
    void setRetryPauseMs(int ms) { m_retryPauseMs = qMax(0, ms); }

    // What a message listing of memory (the information lines of AT+CMGL in
    // PDU mode) holds: its entries in listed order, the parts of a
    // multi-part message joined as JoinListedParts does
    // (base/device/message_join.h) when concatenate is set; the entries that
    // could not be read, each with its index and why; and whether any entry
    // is unread. Every "+CMGL:" header is one entry: its PDU is the first
    // line in hex after it (stray lines between are passed over), and an
    // entry with none, with an index outside 0..65535, or whose PDU cannot
    // be decoded, could not be read. Lines before the first header are
    // passed over. Pure: it reads no device.
    using ListingRead = FetchedList;
    static ListingRead ReadListing(const QStringList& lines, bool concatenate,
                                   const QString& memory = QStringLiteral("SM"));

    // A number field of an answer as a phone whose character set is UCS2
    // gives it ("002B00340034..." for "+44..."), read back; any other field
    // as it is.
    static QString Ucs2HexNumber(const QString& field);

    // The description of a +CMS ERROR / +CME ERROR number ("" when unknown).
    static QString CmsErrorText(int code);
    static QString CmeErrorText(int code);

protected:
    // selector: 0 the unread messages, 1 the read ones, 2 (or any other) all.
    FetchedList fetchMessages(int selector, bool concatenate) override;
    void deleteMessage(const DeviceMessage& entry) override;
    void sendMessage(const OutgoingSms& message) override;
    void sendWapPush(const OutgoingPush& push) override;
    QStringList sendNotes() const override { return m_notes; }

private:
    // True (with ErrorBusy set) when call began inside another device call:
    // the operation what is then not done.
    bool refused(const DeviceCallScope& call, const char* what);
    // Opens and initialises the line when it is closed; false (with the error
    // set) when that failed. Settings are taken as they are at this moment.
    int timeoutMs() const;
    // The start of every operation: clears the error and the notes, opens the
    // line when it is closed.
    bool begin();
    bool ensureOpen();
    // Closes a line found lost and opens it again (once per operation).
    bool reopenAfterLoss();
    void note(const QString& text);
    void noteLate(const QStringList& lines, const char* when);
    void noteDropped(const AtReply& reply, const QByteArray& command);
    int pinAttemptsLeft();
    bool initialise();
    // The PIN step (DecidePin, base/device/pin_step.h): asks the SIM's state
    // and gathers what the decision asks for; false with the error set when
    // the line is not to be used.
    bool checkPin();
    // Enters the PIN; a refusal, a late one or no answer at all, is recorded.
    bool enterPin(const QString& pin);
    void waitForSim();
    // One command, waiting at most waitMs (0: the time-out); false with the
    // error set when the answer is no OK.
    bool command(const QByteArray& text, AtReply* reply = nullptr, int waitMs = 0);
    // Sets the error for a failed reply; what names the operation ("AT+CSQ").
    void failWith(const AtReply& reply, const QString& what);
    // AT+CPMS: selects the memory and learns how many messages it holds.
    bool selectMemory(const QString& memory);
    // How long a listing of so many entries may take: the time-out and the
    // time the line needs to carry them at its speed (entries -1: not known).
    int listingWaitMs(int entries) const;
    // The first information line of a command without a fixed answer form.
    QString infoLine(const QByteArray& text, const QString& prefix);
    // Sends the parts of one message with retries and the pause before it.
    // Sends an encoded message (what: "message" or "push"), or says why it cannot be.
    void sendEncoded(const pdu::EncodeResult& encoded, const QString& destination, const QString& what);
    void sendParts(const pdu::EncodeResult& encoded, const QString& destination, const QString& what);
    quint8 nextConcatReference();

    AtChannel m_channel;
    QString m_smsc;                                 // set with setSMSC; empty: the SIM's own
    std::unique_ptr<RefusedPinRecord> m_refusedPin; // a PIN the SIM refused: never entered again
    QString m_goneText;                             // how the line went, while LineGone()
    QString m_selectedMemory;                       // what the modem has selected with AT+CPMS
    QString m_fetchedMemory;                        // the memory of the last fetch
    int m_storedCount = -1;                         // messages in the selected memory, as AT+CPMS told; -1: not told
    QStringList m_notes;
    bool m_reopenAllowed = false;
    int m_retryPauseMs = RetryPauseMs;
    quint8 m_concatReference = 0;
};
