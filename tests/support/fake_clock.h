#pragma once

#include "base/app/clock.h"

// A clock that stands still until told otherwise.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 21), QTime(10, 0))) : m_now(start) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& value) { m_now = value; }
    void advanceSecs(int seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};
