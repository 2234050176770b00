#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>

// How values are stored: date and time "yyyy-MM-ddTHH:mm:ss", a date alone
// "yyyy-MM-dd", a time of day alone "HH:mm:ss"; flags 1 and 0.
QString DbDateTime(const QDateTime& value);
QString DbDate(const QDate& value);
QString DbTime(const QTime& value);
QDateTime ParseDbDateTime(const QString& text);
QDate ParseDbDate(const QString& text);
QTime ParseDbTime(const QString& text);

// A number column read through its text form, its fraction dropped: an empty
// value or a text that is no number reads as 0, a number beyond int's range
// as the nearest int.
int DbNumber(const QVariant& value);
// A number as DbNumber keeps it: its fraction dropped, beyond int's range
// the nearest int, not a number as 0.
int DbClampedNumber(double number);
inline int DbFlag(bool on)
{
    return on ? 1 : 0;
}

// A column's text with an empty (NULL) column as a null QString, and back:
// a null QString is bound as NULL.
QString DbText(const QVariant& value);
// A number column that may be empty: nullopt for NULL, else DbNumber.
std::optional<int> DbOptionalNumber(const QVariant& value);
QVariant DbValue(const std::optional<int>& number);
