#pragma once

#include <QString>

#include <optional>

// How stored texts are taken as numbers.

// Rounds to the nearest whole number, a half to the even neighbour (2.5 -> 2).
double RoundHalfEven(double value);

// A decimal number text (blanks around it allowed, "." as the decimal mark).
std::optional<double> ParseDecimal(const QString& text);

// A text taken as a whole number the way a setting is taken: parsed, rounded
// half to even and checked against the range. Throws AppError
// (13 "Type mismatch" when no number, 6 "Overflow" when out of range).
qint32 WholeNumber32(const QString& text);
qint16 WholeNumber16(const QString& text);

// The longest leading run of text that reads as a decimal number (digits with
// at most one full stop); 0 when there is none.
double LeadingNumber(const QString& text);

// A number written out in decimal: no leading zeros, no trailing full stop,
// a fraction with its decimals (7.5 -> "7.5", 3.0 -> "3").
QString DecimalText(double value);
