#include "base/app/device_wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QInputEvent>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QWindow>

#include <memory>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#include <utility>

Q_LOGGING_CATEGORY(lcDeviceWait, "pellora.device.wait", QtWarningMsg)

namespace {

struct HeldAction {
    QPointer<QObject> context;
    std::function<void()> action;
};

// An input event or a window close taken during a device call, handed on
// after it.
struct HeldInput {
    QPointer<QObject> target;
    std::shared_ptr<QEvent> event; // null: a close of the window target
};

// What one outermost device call knows of its operation.
struct CallState {
    int depth = 0;
    DeviceWork* work = nullptr;
    bool stopped = false;
    bool lastStopped = false;
    bool busyShown = false;
    QElapsedTimer started;
};

CallState g_call;
QList<DeviceWork*> g_works;
QList<HeldAction> g_afterCall;
QList<HeldInput> g_held;
int g_replaying = 0;

bool OnMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

DeviceCallOwner* CallOwner()
{
    return g_call.work ? g_call.work->owner : nullptr;
}

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::NativeGesture: return true;
    default: return false;
    }
}

// Whether a widget takes input (the base names no widget class).
bool Enabled(const QObject* widget)
{
    return widget->property("enabled").toBool();
}

// The input that asks for something (as opposed to what follows it: a
// release, a move).
bool StartsSomething(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress
        || type == QEvent::Wheel || type == QEvent::TouchBegin || type == QEvent::TabletPress;
}

void ReplayHeldInput();
void StopRunningCall();

// Sleeps a wait until its deadline: the event loop's own timers are held
// during a call, so the wake comes from a timer of the kernel the loop
// watches like the line.
class WakeTimer {
public:
    WakeTimer()
    {
        m_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd < 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
            quint64 expirations = 0;
            while (::read(m_fd, &expirations, sizeof expirations) > 0) {}
            m_armedAt = -1;
        });
    }
    ~WakeTimer()
    {
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool usable() const { return m_fd >= 0; }

    // Wakes the event loop at the monotonic time atNs, or earlier: a wake
    // already set for an earlier moment stays (the wait then sleeps again),
    // which spares a system call at most waits.
    void wakeAt(qint64 atNs)
    {
        if (m_fd < 0 || (m_armedAt >= 0 && m_armedAt <= atNs))
            return;
        itimerspec spec{};
        spec.it_value.tv_sec = static_cast<time_t>(atNs / 1000000000);
        spec.it_value.tv_nsec = static_cast<long>(atNs % 1000000000);
        if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0)
            spec.it_value.tv_nsec = 1;
        if (timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &spec, nullptr) == 0)
            m_armedAt = atNs;
    }

private:
    int m_fd = -1;
    qint64 m_armedAt = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

qint64 MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

WakeTimer* Wake()
{
    // Made on the main thread at the first wait, kept for the run.
    static WakeTimer* timer = new WakeTimer;
    return timer;
}

// Decides, for every input event while a call runs (and while what was held
// is still to be handed on), whether it reaches its target now, waits, or
// is dropped (a busy window's other controls).
class InputHolder : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Close)
            return filterClose(watched, event);
        if (type == QEvent::ShortcutOverride)
            return filterShortcut(watched, event);
        if (!IsInput(type) || !watched->isWidgetType() || !event->spontaneous())
            return false;
        if (g_replaying > 0 && g_call.depth == 0)
            return false; // handed on now, or what its handler shows
        const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
            || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
        DeviceCallInput route;
        if (mouse) {
            route = mouseRoute(watched, static_cast<QMouseEvent*>(event));
        } else {
            if (!Enabled(watched))
                return false; // ignored as a disabled control ignores it
            route = decide(watched);
        }
        switch (route) {
        case DeviceCallInput::Acts: return false;
        case DeviceCallInput::Dropped: return true;
        case DeviceCallInput::Held: break;
        }
        hold(watched, std::shared_ptr<QEvent>(event->clone()));
        if (StartsSomething(type))
            endCallOnInput();
        return true;
    }

    bool active() const { return m_installed; }
    void install()
    {
        if (m_installed)
            return;
        m_installed = true;
        QCoreApplication::instance()->installEventFilter(this);
    }
    void uninstall()
    {
        if (!m_installed)
            return;
        m_installed = false;
        m_mouse = Mouse::Free;
        QCoreApplication::instance()->removeEventFilter(this);
    }

private:
    enum class Mouse { Free, Acting, Holding, Dropping };

    // What happens to input on target now.
    static DeviceCallInput decide(const QObject* target)
    {
        // What comes while earlier input waits is handed on after it.
        if (g_call.depth == 0)
            return DeviceCallInput::Held;
        DeviceCallOwner* owner = CallOwner();
        return owner ? owner->inputDuringDeviceCall(target) : DeviceCallInput::Held;
    }

    // A press decides for everything up to its last release, so that a
    // button never gets a release without its press.
    DeviceCallInput mouseRoute(QObject* widget, QMouseEvent* event)
    {
        const QEvent::Type type = event->type();
        if (m_mouse == Mouse::Free) {
            if (type == QEvent::MouseMove)
                return DeviceCallInput::Acts; // the pointer moving over a window
            if (!Enabled(widget))
                return DeviceCallInput::Acts; // ignored as a disabled control ignores it
            const DeviceCallInput route = decide(widget);
            m_mouse = route == DeviceCallInput::Acts ? Mouse::Acting
                : route == DeviceCallInput::Held     ? Mouse::Holding
                                                     : Mouse::Dropping;
        }
        const Mouse now = m_mouse;
        if (type == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton)
            m_mouse = Mouse::Free;
        return now == Mouse::Acting ? DeviceCallInput::Acts
            : now == Mouse::Holding ? DeviceCallInput::Held
                                    : DeviceCallInput::Dropped;
    }

    bool filterClose(QObject* watched, QEvent* event)
    {
        if (!event->spontaneous() || !watched->isWindowType() || (g_replaying > 0 && g_call.depth == 0))
            return false;
        if (decide(watched) == DeviceCallInput::Acts)
            return false;
        // A close of the main window would put the exit question up in the
        // middle of the call: each is asked for again after the call.
        bool already = false;
        for (const HeldInput& held : std::as_const(g_held))
            already = already || (!held.event && held.target == watched);
        if (!already)
            hold(watched, nullptr);
        event->ignore();
        endCallOnInput();
        return true;
    }

    // A key that would start a shortcut of a control that does not act now
    // is taken as a key: it is held with the key press, and the shortcut
    // runs when the press is handed on.
    bool filterShortcut(QObject* watched, QEvent* event)
    {
        if (!event->spontaneous() || (g_replaying > 0 && g_call.depth == 0))
            return false;
        if (decide(watched) == DeviceCallInput::Acts)
            return false;
        event->accept();
        return true;
    }

    static void hold(QObject* target, std::shared_ptr<QEvent> event)
    {
        if (event && event->type() == QEvent::MouseMove && !g_held.isEmpty()) {
            // Only where the pointer went matters between two presses.
            HeldInput& last = g_held.last();
            if (last.event && last.event->type() == QEvent::MouseMove && last.target == target) {
                last.event = std::move(event);
                return;
            }
        }
        g_held.append({target, std::move(event)});
    }

    static void endCallOnInput()
    {
        DeviceCallOwner* owner = CallOwner();
        if (g_call.depth > 0 && owner && owner->endsOnHeldInput())
            StopRunningCall();
    }

    bool m_installed = false;
    Mouse m_mouse = Mouse::Free;
};

InputHolder* Holder()
{
    static InputHolder* holder = new InputHolder;
    return holder;
}

void Post(const QPointer<QObject>& context, std::function<void()> action)
{
    if (!context)
        return;
    QMetaObject::invokeMethod(
        context.data(),
        [context, action = std::move(action)] {
            if (DeviceCallRunning())
                g_afterCall.append({context, action});
            else
                action();
        },
        Qt::QueuedConnection);
}

void ReplayHeldInput()
{
    while (!g_held.isEmpty() && g_call.depth == 0) {
        HeldInput held = g_held.takeFirst();
        if (!held.target)
            continue;
        ++g_replaying;
        if (held.event)
            QCoreApplication::sendEvent(held.target, held.event.get());
        else
            static_cast<QWindow*>(held.target.data())->close();
        --g_replaying;
    }
    if (g_held.isEmpty() && g_call.depth == 0)
        Holder()->uninstall();
}

void StopRunningCall()
{
    g_call.stopped = true;
}

void CallStarted()
{
    g_call.work = g_works.isEmpty() ? nullptr : g_works.last();
    g_call.stopped = g_call.work && g_call.work->stopped;
    g_call.busyShown = false;
    g_call.started.start();
    if (OnMainThread())
        Holder()->install();
}

void CallEnded()
{
    g_call.lastStopped = g_call.stopped;
    g_call.stopped = false;
    DeviceCallOwner* owner = CallOwner();
    const bool busyShown = std::exchange(g_call.busyShown, false);
    g_call.work = nullptr;
    if (owner && busyShown)
        owner->showDeviceBusy(false);
    if (!OnMainThread())
        return;
    if (!g_held.isEmpty()) {
        Post(QCoreApplication::instance(), [] { ReplayHeldInput(); });
    } else {
        Holder()->uninstall();
    }
    const QList<HeldAction> actions = std::exchange(g_afterCall, {});
    for (const HeldAction& held : actions)
        Post(held.context, held.action);
}

void ShowBusyWhenDue()
{
    if (g_call.busyShown || g_call.depth == 0 || g_call.started.elapsed() < DeviceBusyAfterMs)
        return;
    if (DeviceCallOwner* owner = CallOwner()) {
        g_call.busyShown = true;
        owner->showDeviceBusy(true);
    }
}

} // namespace

DeviceWorkScope::DeviceWorkScope(DeviceWork& work) : m_work(work)
{
    g_works.append(&m_work);
}

DeviceWorkScope::~DeviceWorkScope()
{
    // Scopes end in the order they began, one stack per thread's loop.
    const qsizetype at = g_works.lastIndexOf(&m_work);
    if (at >= 0)
        g_works.removeAt(at);
}

void StopDeviceWork(DeviceWork& work)
{
    work.stopped = true;
    if (g_call.depth > 0 && g_call.work == &work)
        StopRunningCall();
}

DeviceCallScope::DeviceCallScope() : m_nested(g_call.depth > 0)
{
    if (g_call.depth++ == 0)
        CallStarted();
}

DeviceCallScope::~DeviceCallScope()
{
    if (--g_call.depth == 0)
        CallEnded();
}

bool DeviceCallRunning()
{
    return g_call.depth > 0;
}

bool DeviceCallStopped()
{
    return g_call.depth > 0 && g_call.stopped;
}

bool LastDeviceCallStopped()
{
    return g_call.depth > 0 ? g_call.stopped : g_call.lastStopped;
}

bool DeviceWaitServesEvents()
{
    return OnMainThread();
}

void ServeEventsDuringDeviceCall(int waitMs)
{
    if (!OnMainThread()) {
        if (waitMs > 0)
            QThread::msleep(static_cast<unsigned long>(qMin(waitMs, 20)));
        return;
    }
    QEventLoop::ProcessEventsFlags flags = QEventLoop::X11ExcludeTimers;
    if (waitMs > 0) {
        qint64 wakeInMs = waitMs;
        if (g_call.depth > 0 && !g_call.busyShown && CallOwner())
            wakeInMs = qBound<qint64>(1, DeviceBusyAfterMs - g_call.started.elapsed(), wakeInMs);
        WakeTimer* wake = Wake();
        if (wake->usable()) {
            wake->wakeAt(MonotonicNs() + wakeInMs * 1000000);
            flags |= QEventLoop::WaitForMoreEvents;
        }
    }
    // Both dispatchers of this platform (GLib and the plain UNIX one) skip
    // timers under X11ExcludeTimers; posted events, the line, the window
    // system and the input the holder decides on are delivered.
    QCoreApplication::processEvents(flags);
    ShowBusyWhenDue();
}

DeviceWaitEnd WaitDuringDeviceCall(int timeoutMs, const std::function<bool()>& ready,
                                   const std::function<void(int)>& serve)
{
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    for (;;) {
        if (DeviceCallStopped())
            return DeviceWaitEnd::Stopped;
        if (ready && ready())
            return DeviceWaitEnd::Ready;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return DeviceWaitEnd::TimedOut;
        const int waitMs = static_cast<int>(qMin<qint64>(left, 1 << 30));
        if (serve)
            serve(waitMs);
        else
            ServeEventsDuringDeviceCall(waitMs);
    }
}

void RunAfterDeviceCall(QObject* context, std::function<void()> action)
{
    if (DeviceCallRunning())
        g_afterCall.append({context, std::move(action)});
    else
        Post(context, std::move(action));
}

void ReportNestedDeviceCall(const char* what)
{
    qCCritical(lcDeviceWait).noquote() << QStringLiteral(
                                              "The device operation %1 was asked for while another one waited on "
                                              "the line; it was refused.")
                                              .arg(QLatin1String(what));
}
