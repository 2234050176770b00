// How long the event loop stays blocked while a device call waits for its
// time-out on a modem that does not answer (the simulator told "silent on").
// A helper thread posts an event to the main thread every 2 ms, stamped with
// the time it was posted; the main thread records the longest delay until
// it handled one. The reference is the same measure on an idle event loop in
// the same run. The figure to meet: at most 100 ms during a device call.

#include "base/app/device_wait.h"
#include "base/device/at_gsm_device.h"
#include "support/modem_sim_process.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

qint64 NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

class StampEvent : public QEvent {
public:
    static const QEvent::Type Kind;
    explicit StampEvent(qint64 postedUs) : QEvent(Kind), posted(postedUs) {}
    qint64 posted;
};
const QEvent::Type StampEvent::Kind = static_cast<QEvent::Type>(QEvent::registerEventType());

// Lives on the main thread; measures how late each stamp is handled.
class Receiver : public QObject {
public:
    qint64 worstUs = 0;
    qint64 handled = 0;
    bool onlyInDeviceCalls = false;

    void reset()
    {
        worstUs = 0;
        handled = 0;
    }

    bool event(QEvent* e) override
    {
        if (e->type() != StampEvent::Kind)
            return QObject::event(e);
        if (onlyInDeviceCalls && !DeviceCallRunning())
            return true;
        const qint64 now = NowUs();
        worstUs = std::max(worstUs, now - static_cast<StampEvent*>(e)->posted);
        ++handled;
        return true;
    }
};

// Posts a stamp every 2 ms until stopped.
class Stamper : public QThread {
public:
    explicit Stamper(Receiver* receiver) : m_receiver(receiver) {}
    std::atomic<bool> stop{false};

protected:
    void run() override
    {
        while (!stop.load()) {
            QCoreApplication::postEvent(m_receiver, new StampEvent(NowUs()));
            QThread::msleep(2);
        }
    }

private:
    Receiver* m_receiver;
};

void Report(const char* what, qint64 wallMs, const Receiver& receiver, double referenceMs)
{
    const double worstMs = receiver.worstUs / 1000.0;
    printf("%-44s call %6lld ms  events handled %6lld  longest block %7.1f ms  ratio to the 100 ms bound %5.2f  "
           "to the idle loop %6.1f\n",
           what, static_cast<long long>(wallMs), static_cast<long long>(receiver.handled), worstMs, worstMs / 100.0,
           referenceMs > 0 ? worstMs / referenceMs : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ModemSimProcess sim({QStringLiteral("--no-messages")});
    if (!sim.start()) {
        fprintf(stderr, "the simulator did not start: %s\n", qPrintable(sim.errorString()));
        return 2;
    }
    AtGsmDevice device;
    device.setPort(sim.devicePath());
    device.setSendRetry(0);
    device.setSendDelay(0);
    device.setTimeout(5000);
    device.Connect();
    if (device.LastError() != 0) {
        fprintf(stderr, "connect failed: %s\n", qPrintable(device.LastErrorText()));
        return 1;
    }

    Receiver receiver;
    Stamper stamper(&receiver);
    stamper.start();

    // The reference: an idle event loop for 3 s.
    receiver.reset();
    {
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const double idleMs = receiver.worstUs / 1000.0;
    printf("%-44s call %6d ms  events handled %6lld  longest block %7.1f ms\n", "idle event loop (reference)", 3000,
           static_cast<long long>(receiver.handled), idleMs);

    sim.command(QStringLiteral("silent on"));
    receiver.onlyInDeviceCalls = true;
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"a command waiting its 5 s time-out", [&] { (void)device.SMSC(); }},
        {"the next command: a resync with no answer", [&] { (void)device.SignalStrengh(); }},
        {"a message: no prompt, time-out and resync",
         [&] { device.SendSms(QStringLiteral("+447700900123"), QStringLiteral("bench"), false); }},
    };
    bool met = true;
    for (const Case& c : cases) {
        receiver.reset();
        const qint64 start = NowUs();
        c.call();
        const qint64 wallMs = (NowUs() - start) / 1000;
        QCoreApplication::sendPostedEvents(&receiver);
        Report(c.what, wallMs, receiver, idleMs);
        met = met && receiver.worstUs <= 100000 && device.LastError() != 0;
    }
    stamper.stop = true;
    stamper.wait();
    printf("%s\n", met ? "every wait within the 100 ms bound" : "BOUND MISSED");
    return met ? 0 : 1;
}
