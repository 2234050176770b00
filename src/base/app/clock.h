#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// "Now" and "today" for the whole program; tests give a fake one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
    QTime timeOfDay() const { return now().time(); }
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// The minute boundaries passed from `from` to `to`: both cut to the whole
// minute of the clock, then subtracted. A boundary is a change of the
// clock's minute, not an elapsed minute: 10:00:50 to 10:01:10 counts 1,
// 10:00:00 to 10:00:59 counts 0. Negative when `to` is the earlier moment
// (a clock set back); each caller says which sign its rule needs.
qint64 MinuteBoundaries(const QDateTime& from, const QDateTime& to);
