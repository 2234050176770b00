#pragma once

#include "base/app/device_wait.h"
#include "base/app/error_record.h"
#include "base/app/yield.h"
#include "widgets/app/app_context.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class Dialogs;
class GsmDevice;
class QCloseEvent;
class QLabel;

// Base of every window of the window model (all but the main window and the
// start-up window): the shared look, its own dialogs, the guarded load and
// the deferred close of a window whose long operation yields to the event
// loop.
//
// A window is opened only through OpenWindow or OpenModalWindow
// (widgets/app/window_open.h), from its command: they frame it, call Load(),
// place it and show it, or bring an open one to the front. A window that
// its opener tells what to show takes it as its Opening: prepare(opening)
// before its load, Reopened(opening) while it is open. A window:
//   - builds its controls in its constructor (nothing read yet);
//   - reads what it shows in Load(), its steps inside runLoad() (a window
//     that works with the device makes sure of it there: ensureDevice());
//   - wraps each handler that may fail in runGuarded();
//   - closes itself with closeWindow(), as its close box does;
//   - re-checks YieldToEvents(operation()) after every yield;
//   - names the controls that act while its device call waits
//     (actDuringDeviceCalls: its Stop and Close). While a call of its
//     operation waits, the window is busy: those controls and its frame take
//     the operator's input at once, its other controls take none and are
//     shown disabled once the wait lasts (base/app/device_wait.h). A close
//     asked for while an operation runs is held: the window says so, takes
//     no more input but its Stop, and closes when the operation returns.
class PelloraWindow : public QWidget, public DeviceCallOwner {
    Q_OBJECT
public:
    explicit PelloraWindow(AppContext& context, QWidget* parent = nullptr);
    ~PelloraWindow() override;

    // Reads what the window shows and places it; called once after the
    // window is framed, before it is shown. A failing step shows
    // StandardErrorBox and leaves the window as far as it got (runLoad).
    virtual void Load() = 0;

    // Closes the window, its frame included, with the close handling of its
    // close box (a window with an operation under way closes when it ends).
    void closeWindow();

    AppContext& context() const { return m_context; }
    OperationState& operation() { return m_operation; }
    // The window's own dialogs: every box it shows (its controls' too) goes
    // through them and has the window as its parent.
    Dialogs& dialogs() const { return *m_dialogs; }
    // The one device object of the run, created when first asked for.
    GsmDevice& device() const;
    // Makes sure the device object exists, as a window that works with the
    // device does in its load: nothing is written to it and no line opened.
    void ensureDevice() const;

    // Runs the steps of a load; a failure shows StandardErrorBox and ends the
    // load, leaving the window as far as it got. Returns whether all ran.
    bool runLoad(const std::function<void()>& steps);

    // Runs one handler; an AppError is shown with StandardErrorBox instead of
    // escaping into the event loop. Returns whether it ran through.
    bool runGuarded(const std::function<void()>& handler);

    // Sets the window's fixed client size from twips.
    void setClientSizeTwips(double width, double height);

    // DeviceCallOwner: the controls named by actDuringDeviceCalls and the
    // window's frame act, the rest of the window is busy, other windows'
    // input waits for the call.
    DeviceCallInput inputDuringDeviceCall(const QObject* target) const override;
    void showDeviceBusy(bool busy) override;

    // The notice a held close shows ("ClosingNotice"), or null.
    QLabel* closingNotice() const { return m_closingNotice; }
    // The text of that notice.
    static QString ClosingNoticeText();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The controls that act while the window's device call waits.
    void actDuringDeviceCalls(const QList<QWidget*>& controls);
    bool actsDuringDeviceCalls(const QWidget* widget) const;

    AppContext& m_context;
    std::unique_ptr<Dialogs> m_dialogs;
    OperationState m_operation;

private:
    void showCloseHeld(bool held);
    // Disables the window's controls but the acting ones while it is busy
    // or closing, and gives back exactly those it disabled.
    void applyBusy();
    void disableControlsIn(QWidget* parent);

    QList<QPointer<QWidget>> m_actingControls;
    QList<QPointer<QWidget>> m_disabledWhileBusy;
    QLabel* m_closingNotice = nullptr;
    bool m_deviceBusy = false;
    bool m_closeHeld = false;
    bool m_busyApplied = false;
};
