#include "base/device/outgoing_sms.h"

SmsOptions OutgoingSms::optionsOver(const SmsOptions& defaults) const
{
    return SmsOptions{longMessage.value_or(defaults.longMessage), character.value_or(defaults.character),
                      validity.value_or(defaults.validity)};
}

OutgoingSms OutgoingSms::resolvedOver(const SmsOptions& defaults) const
{
    const SmsOptions options = optionsOver(defaults);
    OutgoingSms resolved = *this;
    resolved.longMessage = options.longMessage;
    resolved.character = options.character;
    resolved.validity = options.validity;
    return resolved;
}

OutgoingSms ToggledSms(const QString& phone, const QString& text, bool flash, bool concatenate, bool unicode)
{
    OutgoingSms message;
    message.phone = phone;
    message.text = text;
    message.flash = flash;
    if (concatenate)
        message.longMessage = pdu::LongMode::Concatenate;
    if (unicode)
        message.character = pdu::Alphabet::Ucs2;
    return message;
}

pdu::TextPlan PlanSms(const OutgoingSms& message, const SmsOptions& defaults)
{
    const SmsOptions options = message.optionsOver(defaults);
    return pdu::PlanText(message.text, options.character, options.longMessage);
}

OutgoingPush OutgoingPush::Plain(const QString& recipient, const QString& text, const QString& url)
{
    OutgoingPush push;
    push.recipient = recipient;
    push.text = text;
    push.url = url;
    return push;
}

bool OutgoingPush::LengthOk() const
{
    // The expiry is counted from the moment of sending; a time with seconds
    // gives it its longest form (the encoder drops trailing zero octets of a
    // date), so a push that passes now also fits when it is sent later.
    QDateTime longest = QDateTime::currentDateTime();
    longest.setTime(QTime(longest.time().hour(), longest.time().minute(), 59));
    return pdu::WapPushFitsOnePart(Request(longest));
}

pdu::WapPushRequest OutgoingPush::Request(const QDateTime& now) const
{
    pdu::WapPushRequest request;
    request.href = url.trimmed();
    request.text = text;
    request.action = action;
    request.created = created;
    request.expires = pdu::ExpiryFrom(now, expiry);
    return request;
}

Notice SendOutcome::errorNotice(const QString& caption) const
{
    return Notice{caption, errorText, DialogIcon::Critical};
}
