#include "base/app/general_date.h"

#include <QLocale>

QString GeneralDateText(const QDateTime& value)
{
    if (!value.isValid())
        return QString();
    const QLocale locale;
    QString longTime = locale.timeFormat(QLocale::LongFormat);
    // Qt's long time format carries the time zone; the general date has none.
    longTime.remove(QLatin1Char('t'));
    longTime = longTime.trimmed();
    const QString date = locale.toString(value.date(), QLocale::ShortFormat);
    if (value.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + locale.toString(value.time(), longTime);
}
