#pragma once

// SMS PDU codec (3GPP TS 23.040 / 23.038) and WAP push Service Indication
// encoding. Pure functions; no device, no widgets.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pdu {

// The values are the positions of their names in the settings' lists
// (LongMessageNames, CharacterNames in base/device/gsm_device.h).
enum class Alphabet { Gsm7 = 0, EightBit = 1, Ucs2 = 2 };
enum class LongMode { Truncate = 0, SimpleSplit = 1, FormattedSplit = 2, Concatenate = 3 };

// True when every character of text is in the GSM 7-bit default alphabet or
// its extension table.
bool FitsGsm7(const QString& text);

// "24H", "2W", "30M", "12D" as the relative validity period octet (TP-VP);
// nullopt when the text is no such period. Periods past the longest the octet
// can hold are clamped to it.
std::optional<quint8> RelativeValidity(const QString& validity);

// A phone number the engine may send to: an optional leading "+" and 1 to 20
// digits (blanks, dots and minus signs are removed first).
bool IsPhoneNumber(const QString& number);
// The number as it goes on the line: the separators above (and tabs)
// removed, so that what passes the check is exactly what is sent; empty when
// it is no phone number.
QString PhoneNumberOnLine(const QString& number);

// --- planning a text -------------------------------------------------------

// The alphabet a text goes out in when `wanted` is asked for: the default
// alphabet and 8-bit give way to UCS-2 for a text they cannot hold.
Alphabet AlphabetFor(const QString& text, Alphabet wanted);

// How a text goes out as SMS: EncodeSubmit sends exactly these parts, and the
// message counters show them, so the two never disagree. Room is counted in
// the alphabet's units: septets (an extension character, the euro sign, the
// form feed or one of ~ [ ] { } | \ ^, takes two), octets, or UCS-2 code units
// (a character beyond the basic plane takes two). One part holds 160, 140 or
// 70; a part of a concatenated message 153, 134 or 67.
struct TextPlan {
    Alphabet alphabet = Alphabet::Gsm7; // the alphabet used (AlphabetFor)
    int units = 0;                      // the room the whole text takes
    QStringList parts;                  // each part as it goes out, Formatted Split's "n/m " included
    bool concatenated = false;          // the parts carry a concatenation header
    int left = 0;                       // room left in the last part
    int cut = 0;                        // characters Truncate leaves out
    bool tooLong = false;               // Concatenate would need more than 255 parts: nothing goes out
    QString received;                   // what the recipient gets: the text, or what Truncate keeps of it
};
TextPlan PlanText(const QString& text, Alphabet alphabet, LongMode mode);

struct SubmitOptions {
    QString destination;
    QString smsc;                             // empty: the SIM's own (encoded as "00")
    Alphabet alphabet = Alphabet::Gsm7;       // Gsm7 falls back to Ucs2 when the text does not fit
    bool flash = false;                       // message class 0
    QString validity = QStringLiteral("24H"); // empty or invalid: no validity period
    LongMode longMode = LongMode::Truncate;
    quint8 concatReference = 0; // reference of the concatenation header
    quint8 messageReference = 0;
};

struct SubmitPart {
    QString hex;    // the whole PDU (SMSC field first) in upper-case hex, for AT+CMGS
    int tpduLength; // octets after the SMSC field: the AT+CMGS length
};

struct EncodeResult {
    QList<SubmitPart> parts;
    Alphabet alphabet = Alphabet::Gsm7; // the alphabet actually used
    QString error;                      // non-empty: nothing to send
};

// One SMS-SUBMIT per part, as the long-message mode says: Truncate one part;
// Simple Split separate messages; Formatted Split separate messages each
// starting with "n/m "; Concatenate parts joined by a user data header.
EncodeResult EncodeSubmit(const QString& text, const SubmitOptions& options);

struct WapPushRequest {
    QString destination;
    QString smsc;
    QString href;
    QString text;
    int action = 1;    // 1 signal-low, 2 signal-medium, 3 signal-high
    QDateTime created; // invalid: none
    QDateTime expires; // invalid: none
    QString validity = QStringLiteral("24H");
    quint8 concatReference = 0;
};

// Turns the device's Expiry text ("24H", "2D", "1W", "3M" (months), "0") into
// a time from base; invalid for "0" or an unreadable text.
QDateTime ExpiryFrom(const QDateTime& base, const QString& expiry);

// The Service Indication in WBXML (SI 1.0) for a push.
QByteArray EncodeServiceIndication(const QString& href, const QString& text, int action, const QDateTime& created,
                                   const QDateTime& expires);

// The push as 8-bit SMS-SUBMIT parts to WDP port 2948 (concatenated when
// longer than one part).
EncodeResult EncodeWapPush(const WapPushRequest& request);

// How EncodeWapPush sends a push: the octets of its payload, one part of 133
// or parts of 128 joined by a header, the octets left in the last part, and
// tooLong beyond 255 parts (nothing goes out).
struct PushPlan {
    int octets = 0;
    int parts = 1;
    int left = 0;
    bool tooLong = false;
};
PushPlan PlanWapPush(const WapPushRequest& request);

// True when the push EncodeWapPush makes of the request goes in one SMS:
// the same Service Indication (href, text, action, created, expires), so what
// passes here goes out as one part.
bool WapPushFitsOnePart(const WapPushRequest& request);

// False when recipient, text and URL give a push longer than one SMS holds
// (signal-low, no created date, no expiry).
bool WapPushLengthOk(const QString& recipient, const QString& text, const QString& url);

// --- reading --------------------------------------------------------------

struct Deliver {
    QString originator;
    // The sender is a name (type of number 5, alphanumeric), not a number
    // anyone can answer.
    bool originatorIsName = false;
    QString text;
    QDateTime timestamp; // with the zone of the service-centre time stamp
    Alphabet alphabet = Alphabet::Gsm7;
    bool flash = false;
    // Concatenation (8- or 16-bit reference), when the user data header has it.
    bool concatenated = false;
    int concatReference = 0;
    int partCount = 1;
    int partNumber = 1;
    // The application port the message is addressed to (the user data
    // header's port element), -1: none. A message to a port is data for an
    // application (a WAP push goes to 2948), no text.
    int destinationPort = -1;
    int originatorPort = -1;
    QByteArray userData; // the octets after the header (8-bit and UCS-2 data)
    QString smsc;
};

struct DecodeResult {
    std::optional<Deliver> message;
    QString error; // why the PDU was skipped (a status report, a bad PDU, ...)
};

// Decodes one PDU as listed by AT+CMGL/AT+CMGR in PDU mode (SMSC field first).
// What follows the hex digits on the line (a quote, blanks), and octets past
// what the length fields give, are no part of the PDU: the length fields
// decide. A DELIVER without a sender address (a PDU of zeros) is refused.
DecodeResult DecodeDeliver(const QString& hex);

// An SMS-STATUS-REPORT: what the service centre says of a message sent.
struct StatusReport {
    int reference = 0; // TP-MR of the message it reports on
    QString recipient;
    QDateTime sent;      // TP-SCTS: when the centre took the message
    QDateTime discharge; // TP-DT: when it was delivered (or the attempt)
    int status = 0;      // TP-ST
    QString smsc;
};

struct StatusReportDecodeResult {
    std::optional<StatusReport> report;
    QString error;
};

StatusReportDecodeResult DecodeStatusReport(const QString& hex);
// "delivered", "still trying (...)", "not delivered (...)".
QString StatusReportOutcome(int status);

// One listed entry of a message memory read whole: a received message, a
// status report or a stored message for sending (a phone's draft or sent
// item), as its message type says.
struct ListedPdu {
    enum class Kind { Deliver, StatusReport, Submit };
    Kind kind = Kind::Deliver;
    std::optional<Deliver> deliver;
    std::optional<StatusReport> statusReport;
    struct Stored {
        QString destination;
        QString text;
    };
    std::optional<Stored> submit;
    QString error; // non-empty: it could not be read
};
ListedPdu DecodeListed(const QString& line);

// Whether a listed line holds a PDU in hex: hex digits, maybe in quotes or
// followed by blanks (what some phones add); nothing else.
bool IsHexLine(const QString& line);

// What a push to a WAP port holds, read from its WSP push PDU (the user
// data after the header): its content type ("application/vnd.wap.sic",
// "application/vnd.wap.mms-message", ...) and the address it points to
// (the href of a Service Indication or Loading, the content location of an
// MMS notification); either may be empty. Reads at most what it is given.
struct PushContent {
    QString contentType;
    QString url;
};
PushContent ReadWapPush(const QByteArray& wsp);
// The WAP ports: 2948 (push) and 2949 (secure push).
bool IsWapPushPort(int port);

// --- the simulator's side ------------------------------------------------

struct Submit {
    QString destination;
    QString text;
    Alphabet alphabet = Alphabet::Gsm7;
    bool flash = false;
    std::optional<quint8> validity;
    bool concatenated = false;
    int concatReference = 0;
    int partCount = 1;
    int partNumber = 1;
    int destinationPort = -1; // WDP port from the header, -1: none
    QByteArray userData;      // the raw user data without the header (8-bit pushes)
    QString smsc;
};

struct SubmitDecodeResult {
    std::optional<Submit> message;
    QString error;
};

// Decodes an SMS-SUBMIT PDU as sent with AT+CMGS (SMSC field first).
SubmitDecodeResult DecodeSubmit(const QString& hex);

struct DeliverOptions {
    QString originator;
    QString smsc = QStringLiteral("+447700900000");
    QDateTime timestamp;
    Alphabet alphabet = Alphabet::Gsm7;
    // For one part of a multi-part message:
    bool concatenated = false;
    int concatReference = 0;
    int partCount = 1;
    int partNumber = 1;
};

// Encodes one SMS-DELIVER PDU (SMSC field first) in upper-case hex.
QString EncodeDeliver(const QString& text, const DeliverOptions& options);

// Splits text into SMS-DELIVER PDUs of a concatenated message (simulator use).
QList<QString> EncodeDeliverParts(const QString& text, const DeliverOptions& options);

} // namespace pdu
