#pragma once

#include <QString>
#include <QStringList>

// Placeholder substitution: the one routine that personalises a message.
//
// The seven placeholders are "~Name~", "~Phone~" and "~Field 1~" to
// "~Field 5~", matched exactly, letter case included. The tildes of the
// message pair strictly from left to right into tokens (the first with the
// second, the third with the fourth, ...); a tilde left open at the end
// closes nothing. Every placeholder that appears among the tokens is then
// replaced at every occurrence in the message, also one that the pairing
// ran across ("~Name~ x~ ~Name~" gives "Ann x~ Ann"); other tokens stay as
// written ("~~Name~" stays as it is).
//
// Values are inserted as they are, and only the message itself is searched:
// a value that holds a placeholder ("~Name~" as a name) is inserted as
// text and never expanded, so no client's data can make the result grow
// beyond one copy of each value per occurrence. Every token of the message
// is read, however many there are. The result is never longer than
// MaxPersonalisedLength characters or the message itself, whichever is
// more: what would lie beyond is cut.
//
// It changes nothing, keeps no state, writes and shows nothing; callers pass
// absent column values as empty text. When `cut` is given it tells whether
// the result was cut at that length.
QString ClientMsgConvert(const QString& message, const QString& name, const QString& phone, const QString& field1,
                         const QString& field2, const QString& field3, const QString& field4, const QString& field5,
                         bool* cut = nullptr);

// Far above the longest concatenated SMS (255 parts of 153 characters).
inline constexpr qsizetype MaxPersonalisedLength = 65536;

// The length ClientMsgConvert cuts a personalised message at:
// MaxPersonalisedLength, or the message's own length when it is longer.
qsizetype PersonalisedLengthCap(const QString& message);

// The seven placeholders in the order of ClientMsgConvert's value arguments.
const QStringList& PlaceholderTokens();

// The tokens of a message as the scan pairs its tildes, in the order they
// close (tokens that are no placeholder included).
QStringList MessageTokens(const QString& message);
