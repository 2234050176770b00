#include "widgets/app/pellora_window.h"

#include "base/app/dialogs.h"
#include "base/app/notice.h"
#include "base/app/twips.h"
#include "base/device/gsm_device.h"
#include "widgets/app/window_look.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QMdiSubWindow>

namespace {

// The frame that shows a window: its MDI sub-window, or the window itself.
QWidget* FrameOf(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        return sub;
    return window;
}

// What assistive technology is told a window is: a window of its own (the
// quick send, a modal window) is a dialog; one inside the main window's
// workspace is a part of the main window, as Qt has it.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window) {}

    QAccessible::Role role() const override
    {
        return widget()->isWindow() ? QAccessible::Dialog : QAccessibleWidget::role();
    }
};

QAccessibleInterface* WindowAccessibleFactory(const QString& className, QObject* object)
{
    if (object && object->isWidgetType() && className == QLatin1String(PelloraWindow::staticMetaObject.className()))
        return new WindowAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

PelloraWindow::PelloraWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_dialogs(context.dialogsFor(this)),
      m_operation(
          this, [this] { FrameOf(this)->hide(); }, [this] { FrameOf(this)->close(); })
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(WindowAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, WindowLook::Background);
    setPalette(p);
}

PelloraWindow::~PelloraWindow() = default;

void PelloraWindow::closeWindow()
{
    FrameOf(this)->close();
}

GsmDevice& PelloraWindow::device() const
{
    return m_context.devices->device();
}

void PelloraWindow::ensureDevice() const
{
    (void)device();
}

bool PelloraWindow::runLoad(const std::function<void()>& steps)
{
    return runGuarded(steps);
}

bool PelloraWindow::runGuarded(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const AppError& error) {
        StandardErrorBox(dialogs(), error.record());
    } catch (const std::exception& error) {
        StandardErrorBox(
            dialogs(),
            ErrorRecord{ErrorNumber::InvalidPropertyValue, QString::fromLocal8Bit(error.what()), AppTitle()});
    }
    return false;
}

void PelloraWindow::setClientSizeTwips(double width, double height)
{
    setFixedSize(TwipsToPixelSize(width, height));
}

void PelloraWindow::closeEvent(QCloseEvent* event)
{
    if (m_operation.deferClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
