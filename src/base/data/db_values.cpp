#include "base/data/db_values.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Writes number as `width` digits at out.
void PutDigits(QChar* out, int number, int width)
{
    for (int i = width - 1; i >= 0; --i, number /= 10)
        out[i] = QLatin1Char(char('0' + number % 10));
}

} // namespace

QString DbDateTime(const QDateTime& value)
{
    if (!value.isValid())
        return QString();
    // Written digit by digit: a send session stamps every message, and
    // QDateTime::toString's pattern work costs more than the write.
    const QDate date = value.date();
    const QTime time = value.time();
    if (date.year() < 0 || date.year() > 9999)
        return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    QString text(19, Qt::Uninitialized);
    QChar* out = text.data();
    PutDigits(out, date.year(), 4);
    out[4] = QLatin1Char('-');
    PutDigits(out + 5, date.month(), 2);
    out[7] = QLatin1Char('-');
    PutDigits(out + 8, date.day(), 2);
    out[10] = QLatin1Char('T');
    PutDigits(out + 11, time.hour(), 2);
    out[13] = QLatin1Char(':');
    PutDigits(out + 14, time.minute(), 2);
    out[16] = QLatin1Char(':');
    PutDigits(out + 17, time.second(), 2);
    return text;
}

QString DbDate(const QDate& value)
{
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString DbTime(const QTime& value)
{
    return value.isValid() ? value.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QDateTime ParseDbDateTime(const QString& text)
{
    QDateTime value = QDateTime::fromString(text, Qt::ISODate);
    // A text that names a day but gives no readable time falls back to midnight of that day.
    if (!value.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            value = QDateTime(date, QTime(0, 0));
    }
    return value;
}

QDate ParseDbDate(const QString& text)
{
    // The first ten characters hold the day, so "2024-05-03T14:20:00" is accepted as well and
    // gives 2024-05-03.
    QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    return date;
}

QTime ParseDbTime(const QString& text)
{
    QString t = text;
    const int tee = t.indexOf(QLatin1Char('T'));
    // Drops a leading date: "2024-05-03T14:20:00" is read as "14:20:00".
    if (tee >= 0)
        t = t.mid(tee + 1);
    QTime time = QTime::fromString(t, Qt::ISODate);
    return time;
}

int DbNumber(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    bool ok = false;
    const double number = value.toString().toDouble(&ok);
    return ok ? DbClampedNumber(number) : 0;
}

int DbClampedNumber(double number)
{
    if (std::isnan(number))
        return 0;
    // A column written by another program may hold any number.
    return static_cast<int>(
        std::clamp(number, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

QString DbText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    return value.toString();
}

std::optional<int> DbOptionalNumber(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // Only a NULL gives nullopt: unreadable text still comes back as 0.
    return DbNumber(value);
}

QVariant DbValue(const std::optional<int>& number)
{
    return number ? QVariant(*number) : QVariant(QMetaType::fromType<int>());
}
