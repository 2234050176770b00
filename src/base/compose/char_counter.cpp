/*
 * Turns a text's length into counter text, measured against the limit its rule sets.
 */
#include "base/compose/char_counter.h"

QString OpeningCounterText()
{
    return QStringLiteral("0 (160 Left)");
}

int CounterLimit(CounterRule rule, bool unicode)
{
    // The conditional binds last, so TemplateLength also gets 160.
    return rule == CounterRule::Composer && unicode ? 70 : 160;
}

QString CounterText(CounterRule rule, qsizetype length, bool unicode)
{
    if (rule == CounterRule::TemplateLength)
        return QStringLiteral("Chr : %1").arg(length);
    // Signed, so 170 against 160 gives -10 instead of wrapping.
    const qsizetype left = CounterLimit(rule, unicode) - length;
    return QStringLiteral("%1(%2) Left").arg(length).arg(left);
}
