#include "base/compose/char_counter.h"

QString OpeningCounterText()
{
    return QStringLiteral("0 (160 Left)");
}

pdu::TextPlan PlanAsSent(const QString& text, const MessageToggles& toggles, const SmsOptions& settings)
{
    return PlanSms(ToggledSms(QString(), text, toggles.flash, toggles.longSms, toggles.unicode), settings);
}

MessageCount MessageCount::of(const pdu::TextPlan& plan)
{
    MessageCount count;
    count.alphabet = plan.alphabet;
    count.units = plan.units;
    count.parts = int(plan.parts.size());
    count.left = plan.left;
    count.cut = plan.cut;
    count.tooLong = plan.tooLong;
    return count;
}

MessageCount MessageCount::of(const pdu::PushPlan& plan)
{
    MessageCount count;
    count.alphabet = pdu::Alphabet::EightBit;
    count.units = plan.octets;
    count.parts = plan.parts;
    count.left = plan.left;
    count.tooLong = plan.tooLong;
    return count;
}

QString CounterText(const MessageCount& count)
{
    if (count.tooLong)
        return QStringLiteral("Too Long");
    if (count.cut > 0)
        return QStringLiteral("%1 Will Be Cut").arg(count.cut);
    if (count.parts > 1)
        return QStringLiteral("%1 SMS, %2 Left").arg(count.parts).arg(count.left);
    return QStringLiteral("%1(%2) Left").arg(count.units).arg(count.left);
}

QString TemplateCounterText(qsizetype length)
{
    return QStringLiteral("Chr : %1").arg(length);
}

QString EncodingText(pdu::Alphabet alphabet)
{
    switch (alphabet) {
    case pdu::Alphabet::EightBit: return QStringLiteral("8 Bit");
    case pdu::Alphabet::Ucs2: return QStringLiteral("Unicode 16 Bit");
    case pdu::Alphabet::Gsm7: break;
    }
    return QStringLiteral("GSM 7 Bit");
}
