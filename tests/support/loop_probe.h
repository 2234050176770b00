#pragma once

#include "base/app/device_wait.h"

#include <QObject>

#include <functional>
#include <utility>

// A posted call that posts itself again each time the event loop serves it
// (the way assistive technology's questions reach the program): it counts
// the rounds served inside device calls.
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
    // Runs at the first round served inside a device call.
    std::function<void()> firstRoundInCall;

    void start()
    {
        m_on = true;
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
                if (DeviceCallRunning() && roundsInCall++ == 0 && firstRoundInCall)
                    std::exchange(firstRoundInCall, {})();
                post();
            },
            Qt::QueuedConnection);
    }
    bool m_on = false;
};
