#include "base/data/db_values.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

QString DbDateTime(const QDateTime& value)
{
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString();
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
    if (!value.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            value = QDateTime(date, QTime(0, 0));
    }
    return value;
}

QDate ParseDbDate(const QString& text)
{
    QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    return date;
}

QTime ParseDbTime(const QString& text)
{
    QString t = text;
    const int tee = t.indexOf(QLatin1Char('T'));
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
    if (!ok || std::isnan(number))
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
    return DbNumber(value);
}

QVariant DbValue(const std::optional<int>& number)
{
    return number ? QVariant(*number) : QVariant(QMetaType::fromType<int>());
}
