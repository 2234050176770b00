#pragma once

#include "base/app/device_wait.h"

#include <QElapsedTimer>
#include <QObject>

#include <algorithm>
#include <functional>
#include <utility>

// A posted call that posts itself again each time the event loop serves it
// (the way assistive technology's questions reach the program): it counts
// the rounds served, those inside device calls apart, and the longest the
// loop kept it waiting.
//
//     LoopProbe probe;
//     probe.firstRoundInCall = [&] { ... };   // optional
//     probe.start();
//     device.SMSC();                           // waits on the line
//     probe.stop();
//     QVERIFY(probe.roundsInCall > 0);
class LoopProbe : public QObject {
public:
    int roundsInCall = 0;
    // Every round served, and the longest time between two of them.
    qint64 rounds = 0;
    qint64 longestGapMs = 0;
    // Runs at the first round served inside a device call.
    std::function<void()> firstRoundInCall;

    void start()
    {
        m_on = true;
        m_sinceRound.start();
        post();
    }
    void stop() { m_on = false; }

private:
    void post()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_on)
                    return;
                longestGapMs = std::max(longestGapMs, m_sinceRound.restart());
                ++rounds;
                if (DeviceCallRunning() && roundsInCall++ == 0 && firstRoundInCall)
                    std::exchange(firstRoundInCall, {})();
                post();
            },
            Qt::QueuedConnection);
    }
    QElapsedTimer m_sinceRound;
    bool m_on = false;
};
