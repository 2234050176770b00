#pragma once

// What a caller hands the device to send, and what comes back. A message
// carries its own options: the device's settings are only the defaults of
// those it leaves unset, no caller writes them to send a message, and the
// counters plan the very value the engine sends. Nothing is read back from
// the device after a send: the outcome is the return value of
// GsmDevice::SendSms and GsmDevice::SendWapPush.

#include "base/app/notice.h"
#include "base/app/product.h"
#include "base/device/pdu.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// How a message goes out: its long-message mode, the alphabet asked for (a
// text it cannot hold goes as UCS-2) and its validity ("24H", "2W", "30M",
// "12D"). The defaults are those of a device no setting has reached yet.
struct SmsOptions {
    pdu::LongMode longMessage = pdu::LongMode::Truncate;
    pdu::Alphabet character = pdu::Alphabet::Gsm7;
    QString validity = QStringLiteral("24H");

    bool operator==(const SmsOptions&) const = default;
};

// One SMS as its sender hands it over. An option left unset is the device's
// setting at the moment of sending (GsmDevice::SmsSettings), or the defaults
// a planner is given; a sender that must not depend on the device at that
// moment sets all three (resolvedOver).
struct OutgoingSms {
    QString phone;
    QString text;
    bool flash = false; // message class 0
    std::optional<pdu::LongMode> longMessage;
    std::optional<pdu::Alphabet> character;
    std::optional<QString> validity;

    // Its options: its own, and defaults' for those it leaves unset.
    SmsOptions optionsOver(const SmsOptions& defaults) const;
    // The same message with every option set that way.
    OutgoingSms resolvedOver(const SmsOptions& defaults) const;
};

// A message whose sender chooses only the message editor's toggles, as every
// queued row and the quick send do: concatenate asks for "Concatenate" and
// unicode for UCS-2; a toggle not pressed leaves its option to the settings.
OutgoingSms ToggledSms(const QString& phone, const QString& text, bool flash, bool concatenate, bool unicode);

// How the message goes out with its options over defaults: its alphabet, its
// parts, what the recipient gets. The engine encodes exactly this plan, and
// the counters show it.
pdu::TextPlan PlanSms(const OutgoingSms& message, const SmsOptions& defaults);

// One WAP push (a Service Indication over SMS) as its sender hands it over.
// The validity left unset is the device's.
struct OutgoingPush {
    QString recipient;
    QString text;
    QString url;
    qint16 action = 1;                    // 1 signal-low, 2 signal-medium, 3 signal-high
    QDateTime created;                    // invalid: none
    QString expiry = QStringLiteral("0"); // amount and first letter of Hour, Day, Week, Month; "0": none
    std::optional<QString> validity;

    // A push as a queued one goes: the recipient, text and URL given,
    // signal-low, no created date, no expiry. The length check and the send
    // of a queued push both take it, so what the check passes is what goes.
    static OutgoingPush Plain(const QString& recipient, const QString& text, const QString& url);

    // False when the push, encoded as the engine encodes it (URL trimmed,
    // action, created date, expiry), is longer than one SMS.
    bool LengthOk() const;
    // The Service Indication part of the push as the engine encodes it at
    // `now`: the URL without leading and trailing blanks, the text, the
    // action, the created date and the expiry counted from now. The caller
    // adds the destination and the line's settings.
    pdu::WapPushRequest Request(const QDateTime& now) const;
};

// Called as a send is about to write a part's PDU to the modem (part counts
// from 1, of parts): from then on the modem may send it. The send journal
// notes it, so that a message the modem never got is known as such after a
// stop. When it returns false the part is not handed over, and the send ends
// withheld. Empty: every part goes.
using HandOverHook = std::function<bool(int part, int parts)>;

// What became of one SendSms or SendWapPush.
struct SendOutcome {
    enum class Result {
        Sent,            // the modem confirmed every part
        Refused,         // not sent, or not wholly (partsSent tells how far it went)
        MayHaveBeenSent, // a part was handed over and no answer came: the modem may have sent it
    };
    Result result = Result::Refused;
    // Beside the result, as they happen together with either failure:
    // the device stopped answering (after a time-out the line could not be
    // put back in step, or the line went): what else there is to send can
    // wait, the next call would wait in vain too;
    bool deviceSilent = false;
    // the operator's Stop ended the device's wait (a part the modem already
    // had makes the message one that may have been sent);
    bool stopped = false;
    // the hand-over hook held a part back: it was never handed over.
    bool withheld = false;
    int partsSent = 0; // the parts the modem confirmed, from the first
    int partCount = 0; // the parts the message had; 0: it never came to parts
    // The modem's message reference of each part it confirmed with one, in
    // the order of the parts.
    QList<int> references;
    qint32 error = 0;  // GsmDevice::Error or a +CMS/+CME number; 0 when sent
    QString errorText; // what the device said of the failure
    // What the engine noted beside the outcome (a part accepted without a
    // reference, late answers dropped, a refusal for now tried again).
    QStringList notes;

    bool sent() const { return result == Result::Sent; }
    bool mayHaveBeenSent() const { return result == Result::MayHaveBeenSent; }
    // Its first parts reached the phone and the rest was refused.
    bool partlySent() const { return result == Result::Refused && partsSent > 0; }
    // The box that tells the failure: titled caption, the error's text, the
    // critical icon.
    Notice errorNotice(const QString& caption = AppTitle()) const;
};
