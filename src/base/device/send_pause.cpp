#include "base/device/send_pause.h"

#include "base/app/yield.h"
#include "base/device/gsm_device.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {
// How often the wait looks at the clock and the operation's state.
constexpr int TickMs = 20;
} // namespace

bool PauseBetweenMessages(const GsmDevice& device, const OperationState& operation)
{
    if (!YieldToEvents(operation))
        return false;
    const qint64 since = device.MsSinceLastMessage();
    const qint64 delay = device.SendDelay();
    if (since < 0 || delay <= 0 || since >= delay)
        return true;
    QDeadlineTimer until(delay - since);
    // The timer wakes the wait below at least every tick, so that the pause
    // ends on time when nothing else happens.
    QTimer wake;
    wake.start(TickMs);
    while (!until.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!YieldToEvents(operation))
            return false;
    }
    return true;
}
