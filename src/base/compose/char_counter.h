#pragma once

#include <QString>

// The message editor's character counter. It only informs: no length is
// enforced and a text past the limit shows a negative number left.
enum class CounterRule {
    // The three composers: against 70 while Unicode is on, else 160.
    Composer,
    // The quick send and the keyword reply editor: always against 160.
    Always160,
    // The template window: "Chr : " and the length.
    TemplateLength,
};

// The value a window shows when it opens, before the first change:
// "0 (160 Left)" (note the blank, which the computed values do not have).
QString OpeningCounterText();

// The counter for a text of `length` characters: "12(148) Left",
// "12(58) Left" with Unicode under the composer rule, "170(-10) Left",
// or "Chr : 12" in the template window.
QString CounterText(CounterRule rule, qsizetype length, bool unicode);

// The limit the counter measures against.
int CounterLimit(CounterRule rule, bool unicode);
