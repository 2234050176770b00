#pragma once

#include <QDateTime>
#include <QString>

// The system's general date format: the short date, a blank and the long
// time without a time zone; a time of exactly midnight gives the date alone.
QString GeneralDateText(const QDateTime& value);
