#include "base/app/device_wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <utility>

Q_LOGGING_CATEGORY(lcDeviceWait, "pellora.device.wait", QtWarningMsg)

namespace {

struct HeldAction {
    QPointer<QObject> context;
    std::function<void()> action;
};

// Holds the closes the window system asks for while a device call runs: a
// close of the main window would put the exit question up in the middle of
// the call. Each is asked for again after the call.
class CloseHolder : public QObject {
public:
    QList<QPointer<QWindow>> held;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close || !event->spontaneous() || !watched->isWindowType())
            return false;
        auto* window = static_cast<QWindow*>(watched);
        if (!held.contains(window))
            held.append(window);
        event->ignore();
        return true;
    }
};

int g_depth = 0;
CloseHolder* g_closeHolder = nullptr;
QList<HeldAction> g_afterCall;

bool OnMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void Post(const QPointer<QObject>& context, std::function<void()> action)
{
    if (!context)
        return;
    QTimer::singleShot(0, context.data(), [context, action = std::move(action)] {
        if (DeviceCallRunning())
            g_afterCall.append({context, action});
        else
            action();
    });
}

void CallEnded()
{
    if (g_closeHolder) {
        const QList<QPointer<QWindow>> closes = std::exchange(g_closeHolder->held, {});
        QCoreApplication::instance()->removeEventFilter(g_closeHolder);
        for (const QPointer<QWindow>& window : closes) {
            Post(window.data(), [window] {
                if (window)
                    window->close();
            });
        }
    }
    const QList<HeldAction> actions = std::exchange(g_afterCall, {});
    for (const HeldAction& held : actions)
        Post(held.context, held.action);
}

} // namespace

DeviceCallScope::DeviceCallScope() : m_nested(g_depth > 0)
{
    if (g_depth++ == 0 && OnMainThread()) {
        if (!g_closeHolder)
            g_closeHolder = new CloseHolder;
        QCoreApplication::instance()->installEventFilter(g_closeHolder);
    }
}

DeviceCallScope::~DeviceCallScope()
{
    if (--g_depth == 0 && OnMainThread())
        CallEnded();
}

bool DeviceCallRunning()
{
    return g_depth > 0;
}

void ServeEventsDuringDeviceCall()
{
    if (!OnMainThread())
        return;
    // Both dispatchers of this platform (GLib and the plain UNIX one) skip
    // timers under X11ExcludeTimers; posted events and window-system events
    // other than user input are delivered.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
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
