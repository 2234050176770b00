#pragma once

#include "base/device/gsm_device.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// An in-process GsmDevice for tests of the set-up steps and of the windows
// that use the device.
//
// Call log (log): one line per member written and per operation called, in
// order:
//   "set Port=COM3"      a member written through its setter (the PIN as
//                        "****", or empty); also "set SMSC=..."
//   "SMSC"               reading the service centre (an operation)
//   "Connect", "Disconnect", "SendSms 0123|text|flash", "SignalStrengh",
//   "BatteryLevel", "Manufacturer", "Model", "Revision", "IMEI", "IMSI",
//   "OwnNumber", "NetworkOperator", "Fetch 2 SM joined", "Delete 3", "WapSend"
// Operation names for failNext: "SMSC", "setSMSC", "Connect", "SendSms",
// "SignalStrengh", ..., "Fetch", "Delete", "WapSend".
// Reading a plain member (Port(), IsOpen(), ...) is not logged.
//
// Failures: failNext("SendSms", 300500, "text") makes the next call of that
// operation fail with that error (LastError, ErrorCheck); failNext with
// Raise::Yes throws AppError from it instead, as a device fault that does not
// go through ErrorCheck. Several failures of one operation queue up.
// failNth(n, error) makes the nth operation call from now fail, whatever it is.
// noAnswerNext() makes the next SendSms (or "WapSend") end as a modem that
// took the message and never answered: the outcome MayHaveBeenSent
// (ErrorMayHaveBeenSent), and the message is kept in sent (or sentWap) with
// confirmed false.
// refusePartNext(2, 2, error) makes the next SendSms (or "WapSend") go out in
// 2 parts of which the modem confirms the first and refuses the second:
// partsSent 1, partCount 2, and the message kept with confirmed false.
// A confirmed part gets the message reference nextReference (counted up).
// Each part handed to the modem (a confirmed message, one without an answer,
// the parts of a refused one up to the refused part) calls the hand-over
// hook and then onHandOver; a message refused at once hands nothing over.
// Every SendSms and WapSend, whatever its outcome, counts as a message ended
// for PauseBetweenMessages.
//
// The line: open is false at the start; Connect opens it, Disconnect closes it,
// and (with opensLazily, the default) any other operation that talks to the
// device opens it as the real engine does. A failing operation leaves the
// line as it was.
//
// Messages: messages is what the device holds in the current memory (by
// default one list for every memory; set byMemory to give "SM" and "ME"
// lists of their own). Fetch returns them in order; Delete removes an entry.
// Or the memory holds a raw listing (listed, listing), read as the engine
// reads what a modem lists.
// Sent messages and WAP pushes are kept in sent and sentWap.
class FakeGsmDevice : public GsmDevice {
public:
    FakeGsmDevice();

    enum class Raise { No, Yes };

    // --- script --------------------------------------------------------------
    void failNext(const QString& operation, qint32 error, const QString& text = QStringLiteral("Scripted failure"),
                  Raise raise = Raise::No);
    void failNth(int n, qint32 error, const QString& text = QStringLiteral("Scripted failure"));
    void noAnswerNext(const QString& operation = QStringLiteral("SendSms"));
    void refusePartNext(int part, int parts, qint32 error, const QString& operation = QStringLiteral("SendSms"));

    QStringList log;
    bool open = false;
    bool opensLazily = true;

    QString smsc = QStringLiteral("+447700900000");
    qint16 signal = 60;
    qint16 battery = 80;
    QString manufacturer = QStringLiteral("Acme");
    QString model = QStringLiteral("M1");
    QString revision = QStringLiteral("1.0");
    QString imei = QStringLiteral("490154203237518");
    QString imsi = QStringLiteral("310150123456789");
    QString ownNumber = QStringLiteral("+15551230000");
    QString networkOperator = QStringLiteral("Acme Mobile");

    QList<DeviceMessage> messages;
    // What a fetch gives as the entries that could not be read.
    QList<UnreadableEntry> unreadable;
    // With listed: the memory holds these lines of a "+CMGL:" listing
    // instead of messages; a fetch reads them as the AT engine does
    // (AtGsmDevice::ReadListing) and a delete takes the entry's header and
    // the lines after it, up to the next header, out of them.
    bool listed = false;
    QStringList listing;
    bool byMemory = false;
    QMap<QString, QList<DeviceMessage>> memories; // with byMemory: "SM", "ME"
    bool newMessages = false;

    struct SentSms {
        QString phone;
        QString text;
        bool flash = false;
        pdu::LongMode longMessage = pdu::LongMode::Truncate;
        pdu::Alphabet character = pdu::Alphabet::Gsm7;
        QString validity;
        bool confirmed = true; // false: handed over, no answer (may have been sent) or refused in part
        int partsSent = 1;
    };
    QList<SentSms> sent;
    int nextReference = 1;

    struct SentWap {
        QString recipient;
        QString text;
        QString url;
        qint16 action = 1;
        QDateTime created;
        QString expiry;
        QString validity;
        bool confirmed = true;
    };
    QList<SentWap> sentWap;

    // Runs inside every operation, before its result (tests use it to act in
    // the middle of a call: close a window, change a value).
    std::function<void(const QString& operation)> onOperation;
    // Runs as each part is handed to the modem, after the hand-over hook
    // (tests stop the program there).
    std::function<void(int part, int parts)> onHandOver;

    // Convenience: a message as the device would list it.
    static DeviceMessage Message(int index, const QString& sender, const QString& text,
                                 const QDateTime& time = QDateTime(QDate(2024, 5, 1), QTime(10, 0)),
                                 const QString& info = QStringLiteral("REC READ"));

    // The log lines that start with prefix, e.g. writes("set ") for every
    // member written.
    QStringList entries(const QString& prefix) const;
    // The lines of the members written ("Port=COM3", ...), without "set ".
    QStringList writes() const;
    // The PIN the device was given last (the log shows it masked).
    QString enteredPin() const { return pin(); }

    // --- GsmDevice -----------------------------------------------------------
    QString SMSC() override;
    void setSMSC(const QString& value) override;
    bool IsOpen() const override { return open; }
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

protected:
    void memberWritten(const char* name, const QString& value) override;
    FetchedList fetchMessages(int selector, bool concatenate) override;
    void deleteMessage(const DeviceMessage& entry) override;
    void sendMessage(const OutgoingSms& message) override;
    void sendWapPush(const OutgoingPush& push) override;

private:
    struct Failure {
        qint32 error;
        QString text;
        Raise raise;
    };
    // Logs the operation and settles its outcome: true when it succeeds.
    bool operation(const QString& name, const QString& logLine = QString());
    QList<DeviceMessage>& store();
    // After a message's operation: hands its parts over as scripted and
    // sets the parts' outcome and their references; true when the message
    // (or a part of it) went to the modem.
    bool handOver(const QString& operation, bool ok);

    QMap<QString, QList<Failure>> m_failures;
    QMap<int, Failure> m_nth; // by call number
    struct PartRefusal {
        int part;
        int parts;
        qint32 error;
    };
    QMap<QString, QList<PartRefusal>> m_partRefusals;
    int m_calls = 0;
};
