#include "widgets/app/pellora_window.h"

#include "base/app/dialogs.h"
#include "base/app/notice.h"
#include "base/app/twips.h"
#include "base/device/gsm_device.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/window_look.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

#include <utility>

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

// A control the operator works: what a busy window disables. Labels, group
// boxes and read-only texts keep showing what they show.
bool IsControl(const QWidget* widget)
{
    if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QAbstractItemView*>(widget))
        return true;
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return !text->isReadOnly();
    return false;
}

} // namespace

PelloraWindow::PelloraWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_dialogs(context.dialogsFor(this)),
      m_operation(
          this, [this] { showCloseHeld(true); }, [this] { FrameOf(this)->close(); }, [this] { showCloseHeld(false); })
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
    m_operation.setDeviceCallOwner(this);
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
        // Ignoring the event also keeps an MDI sub-window open, since it closes only when its
        // widget accepts.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

QString PelloraWindow::ClosingNoticeText()
{
    return QStringLiteral("Closing When The Device Has Answered...");
}

void PelloraWindow::actDuringDeviceCalls(const QList<QWidget*>& controls)
{
    for (QWidget* control : controls)
        m_actingControls.append(control);
}

bool PelloraWindow::actsDuringDeviceCalls(const QWidget* widget) const
{
    for (const QPointer<QWidget>& control : m_actingControls) {
        if (control && (control == widget || control->isAncestorOf(widget)))
            return true;
    }
    return false;
}

DeviceCallInput PelloraWindow::inputDuringDeviceCall(const QObject* target) const
{
    QWidget* frame = FrameOf(const_cast<PelloraWindow*>(this));
    if (target->isWindowType()) {
        // The window manager's close of this window of its own.
        return frame->isWindow() && frame->windowHandle() == target ? DeviceCallInput::Acts : DeviceCallInput::Held;
    }
    if (!target->isWidgetType())
        return DeviceCallInput::Held;
    const auto* widget = static_cast<const QWidget*>(target);
    if (actsDuringDeviceCalls(widget))
        return DeviceCallInput::Acts;
    // A child window's frame: it may be moved, or closed by its close box.
    if (frame != this && widget == frame)
        return DeviceCallInput::Acts;
    if (frame == widget || frame->isAncestorOf(widget))
        return DeviceCallInput::Dropped;
    return DeviceCallInput::Held;
}

void PelloraWindow::showDeviceBusy(bool busy)
{
    m_deviceBusy = busy;
    applyBusy();
}

void PelloraWindow::showCloseHeld(bool held)
{
    m_closeHeld = held;
    if (held && !m_closingNotice) {
        m_closingNotice = FormControls::PlainLabel(this, "ClosingNotice", QRect(), QStringLiteral("Closing"));
        m_closingNotice->setText(ClosingNoticeText());
        m_closingNotice->setAlignment(Qt::AlignCenter);
        m_closingNotice->setWordWrap(true);
        m_closingNotice->setAutoFillBackground(true);
        m_closingNotice->setFrameShape(QFrame::Box);
        QPalette p = m_closingNotice->palette();
        p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
        p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
        m_closingNotice->setPalette(p);
        QFont font = m_closingNotice->font();
        font.setBold(true);
        m_closingNotice->setFont(font);
    }
    if (m_closingNotice) {
        // Along the bottom edge, over the status line where the window has one.
        const int height = m_closingNotice->fontMetrics().height() * 2 + 4;
        m_closingNotice->setGeometry(0, this->height() - height, width(), height);
        m_closingNotice->setVisible(held);
        m_closingNotice->raise();
    }
    applyBusy();
}

void PelloraWindow::applyBusy()
{
    const bool busy = m_deviceBusy || m_closeHeld;
    if (busy == m_busyApplied)
        return;
    m_busyApplied = busy;
    if (busy) {
        disableControlsIn(this);
        setCursor(Qt::BusyCursor);
        return;
    }
    for (const QPointer<QWidget>& control : std::exchange(m_disabledWhileBusy, {})) {
        if (control)
            control->setEnabled(true);
    }
    unsetCursor();
}

void PelloraWindow::disableControlsIn(QWidget* parent)
{
    const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child == m_closingNotice || actsDuringDeviceCalls(child))
            continue; // an acting control keeps its own state
        bool holdsActing = false;
        for (const QPointer<QWidget>& control : std::as_const(m_actingControls))
            holdsActing = holdsActing || (control && child->isAncestorOf(control));
        if (holdsActing || !IsControl(child)) {
            disableControlsIn(child);
            continue;
        }
        // Only what is enabled now is disabled, and given back later.
        if (!child->testAttribute(Qt::WA_ForceDisabled)) {
            child->setEnabled(false);
            m_disabledWhileBusy.append(child);
        }
    }
}
