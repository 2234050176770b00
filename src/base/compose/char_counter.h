#pragma once

#include "base/compose/message_options.h"
#include "base/device/outgoing_sms.h"
#include "base/device/pdu.h"

#include <QString>

// The message editor's counter and encoding values. They count a text as the
// engine will send it (pdu::PlanText and pdu::PlanWapPush, which the encoder
// itself follows); they only inform: no length is enforced.
enum class CounterRule {
    // The SMS and reminder composers, the quick send and the keyword reply
    // editor: the text as an SMS, with the window's toggles and the stored
    // character set and long-message mode.
    AsSent,
    // The WAP push composer: the push the engine makes of the text and the
    // URL.
    WapPush,
    // The template window: "Chr : " and the length.
    TemplateLength,
};

// The value a window shows when it opens, before the first change:
// "0 (160 Left)" (note the blank, which the computed values do not have).
QString OpeningCounterText();

// A text as the engine sends it with these toggles: the message a send
// session or the quick send hands the device (ToggledSms: Unicode pressed
// asks for UCS-2, "Long SMS" for Concatenate), planned over the options the
// message step applies (ReadSendOptions, base/device/device_settings.h).
pdu::TextPlan PlanAsSent(const QString& text, const MessageToggles& toggles, const SmsOptions& settings);

// What a counter shows of a message: its room in the alphabet's units, its
// parts, the room left in the last part, what Truncate cuts (in characters)
// and whether it is too long to go out at all.
struct MessageCount {
    pdu::Alphabet alphabet = pdu::Alphabet::Gsm7;
    int units = 0;
    int parts = 1;
    int left = 0;
    int cut = 0;
    bool tooLong = false;

    static MessageCount of(const pdu::TextPlan& plan);
    static MessageCount of(const pdu::PushPlan& plan);
};

// The counter value:
// - one part: the units, "(", the room left and ") Left": "12(148) Left";
// - several parts: "2 SMS, 141 Left" (the room left in the last part);
// - cut by Truncate: "30 Will Be Cut";
// - more than the longest concatenated message: "Too Long".
QString CounterText(const MessageCount& count);
// The template window's "Chr : 12".
QString TemplateCounterText(qsizetype length);

// The encoding value of an alphabet: "GSM 7 Bit", "8 Bit" or "Unicode 16 Bit".
QString EncodingText(pdu::Alphabet alphabet);
