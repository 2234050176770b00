// How the program answers while a device call waits for its time-out on a
// modem that does not answer (the simulator told "silent on"), measured
// against an idle event loop in the same run:
//   - stamps: a helper thread posts an event to the main thread every 2 ms,
//     stamped with the time it was posted. Every stamp posted during a call
//     counts, wherever it is handled (during the call or after it): its delay
//     is the time until it was handled. Bound: no stamp waits more than
//     100 ms, and some are handled during the call (a loop that serves
//     nothing fails, however short the call);
//   - a screen reader's walk: a helper thread asks 300 questions one after
//     the other, each waiting for its answer from the main thread (as
//     assistive technology's calls come in over D-Bus). Bound: each answered
//     within 100 ms, and the walk within 5 times the idle loop's (or 100 ms
//     more, whichever is more);
//   - Stop: the operator's Stop during a message the modem took and never
//     answers (time-out 30 s). Bound: the call ends within 1000 ms of it;
//   - the settings window's service-centre question as it opens on a silent
//     modem: a key typed into the window meanwhile. Bound: it reaches its
//     box within 500 ms.
// Prints each figure with its bound and exits 1 when one is missed.

#include "base/app/device_wait.h"
#include "base/device/at_gsm_device.h"
#include "base/settings/setting_keys.h"
#include "base/settings/settings_store.h"
#include "bench_bounds.h"
#include "bench_device.h"
#include "support/fake_dialogs.h"
#include "support/modem_sim_process.h"
#include "widgets/app/app_context.h"
#include "widgets/app/window_host.h"
#include "widgets/app/window_open.h"
#include "widgets/device/device_settings_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiArea>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

qint64 NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// A message of the bench to the simulator's phone.
OutgoingSms BenchSms(const QString& text)
{
    OutgoingSms message;
    message.phone = QStringLiteral("+447700900123");
    message.text = text;
    return message;
}

class StampEvent : public QEvent {
public:
    static const QEvent::Type Kind;
    explicit StampEvent(qint64 postedUs) : QEvent(Kind), posted(postedUs) {}
    qint64 posted;
};
const QEvent::Type StampEvent::Kind = static_cast<QEvent::Type>(QEvent::registerEventType());

// Lives on the main thread; keeps when each stamp was posted and handled.
class Receiver : public QObject {
public:
    struct Stamp {
        qint64 posted;
        qint64 handled;
        bool inCall;
    };
    std::vector<Stamp> stamps;

    bool event(QEvent* e) override
    {
        if (e->type() != StampEvent::Kind)
            return QObject::event(e);
        stamps.push_back({static_cast<StampEvent*>(e)->posted, NowUs(), DeviceCallRunning()});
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

// What the stamps posted between from and to tell.
struct StampFigures {
    int posted = 0;
    int handledInCall = 0;
    qint64 worstUs = 0;
};

StampFigures Stamps(const Receiver& receiver, qint64 from, qint64 to)
{
    StampFigures f;
    for (const Receiver::Stamp& s : receiver.stamps) {
        if (s.posted < from || s.posted > to)
            continue;
        ++f.posted;
        f.handledInCall += s.inCall ? 1 : 0;
        f.worstUs = std::max(f.worstUs, s.handled - s.posted);
    }
    return f;
}

// Questions asked one after the other from a thread of their own, each
// waiting for the main thread's answer.
class Walker : public QThread {
public:
    Walker(QObject* answerer, int questions) : m_answerer(answerer), m_questions(questions) {}
    qint64 totalUs = 0;
    qint64 worstUs = 0;
    QSemaphore started;

protected:
    void run() override
    {
        started.release();
        const qint64 begin = NowUs();
        for (int i = 0; i < m_questions; ++i) {
            const qint64 asked = NowUs();
            QMetaObject::invokeMethod(
                m_answerer, [] {}, Qt::BlockingQueuedConnection);
            worstUs = std::max(worstUs, NowUs() - asked);
        }
        totalUs = NowUs() - begin;
    }

private:
    QObject* m_answerer;
    int m_questions;
};

constexpr int WalkQuestions = 300;
constexpr qint64 StampBoundUs = 100000;
constexpr qint64 StopBoundMs = 1000;
constexpr qint64 TypedBoundMs = 500;

// Runs action once a device call has run for ms: from a call posted to the
// event loop, which the call's wait serves, posted again until then.
class AfterCallHasRun : public QObject {
public:
    AfterCallHasRun(qint64 ms, std::function<void()> action) : m_ms(ms), m_action(std::move(action)) { post(); }

private:
    void post()
    {
        QMetaObject::invokeMethod(
            this, [this] { check(); }, Qt::QueuedConnection);
    }
    void check()
    {
        if (DeviceCallRunning() && !m_since.isValid())
            m_since.start();
        if (m_since.isValid() && m_since.elapsed() >= m_ms) {
            m_action();
            return;
        }
        post();
    }

    qint64 m_ms;
    std::function<void()> m_action;
    QElapsedTimer m_since;
};

// Runs a walk while call runs (or, with no call, on the idle loop).
Walker* StartWalk(QObject* answerer)
{
    auto* walker = new Walker(answerer, WalkQuestions);
    walker->start();
    walker->started.acquire();
    return walker;
}

// Serves the event loop until the walk has ended.
void EndWalk(Walker* walker)
{
    QEventLoop loop;
    QObject::connect(walker, &QThread::finished, &loop, &QEventLoop::quit);
    if (!walker->isFinished())
        loop.exec();
    walker->wait();
}

// The settings window's load on a silent modem, with a key typed into its
// Send Delay box while its question waits; returns the ms until the key
// reached the box, -1 when the question was not running then.
qint64 KeyDuringTheSettingsQuestion(const QString& port)
{
    WriteSetting(SettingKeys::Port, port);
    WriteSetting(SettingKeys::SendDelay, QStringLiteral("0"));
    QWidget main;
    main.resize(1200, 900);
    auto* area = new QMdiArea(&main);
    area->setGeometry(0, 0, 1200, 900);
    MdiWindowHost host(&main, area);
    FakeDialogs dialogs;
    DeviceProvider devices([] { return std::unique_ptr<GsmDevice>(std::make_unique<AtGsmDevice>()); });
    AppContext context;
    context.dialogsFor = [&dialogs](QWidget* window) { return dialogs.boundTo(window); };
    context.devices = &devices;
    context.host = &host;
    main.show();
    DeviceSettingsWindow* window = OpenWindow<DeviceSettingsWindow>(context, WindowFrame::ChildNoCloseBox);
    auto* box = window->findChild<QLineEdit*>(QStringLiteral("txtSendDelay"));

    qint64 typedAt = -1;
    qint64 reachedAt = -1;
    bool inQuestion = false;
    struct Watch : QObject {
        qint64* reachedAt;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && *reachedAt < 0)
                *reachedAt = NowUs();
            return false;
        }
    } watch;
    watch.reachedAt = &reachedAt;
    box->installEventFilter(&watch);
    // Typed from a posted call, served inside the question's wait 200 ms
    // after it began.
    const AfterCallHasRun typer(200, [&] {
        inQuestion = DeviceCallRunning();
        typedAt = NowUs();
        QTest::keyClick(box, Qt::Key_7);
    });
    QElapsedTimer limit;
    limit.start();
    while (reachedAt < 0 && limit.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    host.closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!inQuestion || reachedAt < 0)
        return -1;
    return (reachedAt - typedAt) / 1000;
}

} // namespace

int main(int argc, char** argv)
{
    BenchBounds bounds;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsHome;
    qputenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    ModemSimProcess sim({QStringLiteral("--no-messages")});
    if (!StartedSimulator(sim))
        return 2;
    AtGsmDevice device;
    device.setPort(sim.devicePath());
    device.setSendRetry(0);
    device.setSendDelay(0);
    device.setTimeout(5000);
    if (!Connected(device))
        return 1;

    Receiver receiver;
    Stamper stamper(&receiver);
    stamper.start();

    // The references: an idle event loop for 3 s, and a walk on it.
    qint64 from = NowUs();
    {
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const StampFigures idle = Stamps(receiver, from, NowUs());
    printf("%-46s stamps %5d  longest wait %7.1f ms\n", "idle event loop (reference)", idle.posted,
           idle.worstUs / 1000.0);
    Walker* idleWalk = StartWalk(&receiver);
    EndWalk(idleWalk);
    printf("%-46s %d questions in %7.1f ms  slowest answer %6.1f ms\n", "screen reader's walk, idle loop",
           WalkQuestions, idleWalk->totalUs / 1000.0, idleWalk->worstUs / 1000.0);
    const qint64 walkBoundUs = std::max<qint64>(5 * idleWalk->totalUs, idleWalk->totalUs + 100000);

    sim.command(QStringLiteral("silent on"));
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"a command waiting its 5 s time-out", [&] { (void)device.SMSC(); }},
        {"the next command: a resync with no answer", [&] { (void)device.SignalStrengh(); }},
        {"a message: no prompt, time-out and resync", [&] { (void)device.SendSms(BenchSms(QStringLiteral("bench"))); }},
    };
    for (const Case& c : cases) {
        Walker* walk = StartWalk(&receiver);
        from = NowUs();
        c.call();
        const qint64 to = NowUs();
        // Stamps posted during the call and handled after it count too.
        QCoreApplication::sendPostedEvents(&receiver);
        EndWalk(walk);
        const StampFigures f = Stamps(receiver, from, to);
        printf("%-46s call %6lld ms  stamps %5d (%5d handled in it)  longest wait %7.1f ms (bound %lld, and some "
               "handled in it)\n",
               c.what, static_cast<long long>((to - from) / 1000), f.posted, f.handledInCall, f.worstUs / 1000.0,
               static_cast<long long>(StampBoundUs / 1000));
        printf("%-46s %d questions in %7.1f ms (bound %.1f)  slowest answer %6.1f ms (bound %lld)\n",
               "  screen reader's walk meanwhile", WalkQuestions, walk->totalUs / 1000.0, walkBoundUs / 1000.0,
               walk->worstUs / 1000.0, static_cast<long long>(StampBoundUs / 1000));
        bounds.holds(c.what,
                     f.handledInCall > 0 && f.worstUs <= StampBoundUs && walk->worstUs <= StampBoundUs
                         && walk->totalUs <= walkBoundUs && device.LastError() != 0);
        delete walk;
    }

    // Stop during a message the modem took and does not answer.
    sim.command(QStringLiteral("silent off"));
    device.setTimeout(30000);
    device.Connect();
    sim.command(QStringLiteral("pdu-never 1"));
    {
        DeviceWork work;
        const DeviceWorkScope scope(work);
        qint64 stoppedAt = -1;
        const AfterCallHasRun stopper(500, [&] {
            stoppedAt = NowUs();
            StopDeviceWork(work);
        });
        const SendOutcome outcome = device.SendSms(BenchSms(QStringLiteral("stopped")));
        const qint64 endedMs = stoppedAt < 0 ? -1 : (NowUs() - stoppedAt) / 1000;
        printf("%-46s call ended %lld ms after the Stop (bound %lld)  may have been sent: %s\n",
               "Stop during a message the modem has (30 s)", static_cast<long long>(endedMs),
               static_cast<long long>(StopBoundMs), outcome.mayHaveBeenSent() ? "yes" : "NO");
        bounds.holds("Stop during a message the modem has: the call ends at once, may have been sent",
                     endedMs >= 0 && endedMs <= StopBoundMs && outcome.mayHaveBeenSent());
    }
    device.Disconnect();

    sim.command(QStringLiteral("silent on"));
    const qint64 typedMs = KeyDuringTheSettingsQuestion(sim.devicePath());
    printf("%-46s the key reached its box %lld ms after it was typed (bound %lld)\n",
           "settings window's question, a silent modem", static_cast<long long>(typedMs),
           static_cast<long long>(TypedBoundMs));
    bounds.holds("settings window's question: the key reaches its box", typedMs >= 0 && typedMs <= TypedBoundMs);

    stamper.stop = true;
    stamper.wait();
    return bounds.exitCode();
}
