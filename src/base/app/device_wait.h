#pragma once

// How a device call waits on the line without freezing the program.
//
// A device call stays synchronous for its caller, and only one runs at a
// time: the program's explicit yields (YieldToEvents) stay the only points
// where another operation may start. While a call waits for the modem it
// sleeps in the event loop, woken at once by the line, by anything posted to
// the program (the way assistive technology's questions come in) and by the
// window system, so windows repaint and assistive technology is answered
// at once, with everything that could start other work held back:
//   - the operator's input (mouse, keys, wheel, touch) reaches only the
//     controls that act during the wait: the Stop and Close of the window
//     whose operation waits, and its frame (DeviceCallOwner). Any other input
//     is held and handed on, in the order it came, once the call has ended
//     (at the next round of the event loop with no call running); none is
//     lost;
//   - timers do not fire (the automatic send, the interactive poll);
//   - a window that the window manager asks to close closes after the call,
//     unless it is the waiting window, whose close is taken at once (it
//     closes when its operation has ended);
//   - work handed to RunAfterDeviceCall waits until the call has ended.
// The waiting window shows itself busy once a call has waited
// DeviceBusyAfterMs (its other controls disabled), and is itself again when
// the call ends. The operator's Stop (StopDeviceWork) ends the wait at once:
// the call ends as at a time-out, with DeviceCallStopped() set, and every
// later call of the same operation ends at once too, until the operation
// returns.
// A device operation asked for while another one waits (by something the
// wait let run) is refused: the device reports it as a fault of the program
// on the log (pellora.device.wait, critical) and fails that operation only.
//
// The state of the waits (the running call, the input and work held back)
// is kept for the process, not handed in: one call runs at a time in the
// whole program, and what it holds back is the application's own event loop
// and input, whichever window they are for.

#include <QtGlobal>

#include <functional>

class QObject;

// How long a call waits before its window shows itself busy: a modem that
// answers at once never makes a window flicker.
constexpr int DeviceBusyAfterMs = 150;

// What becomes of the operator's input while a device call waits.
enum class DeviceCallInput {
    Acts,    // reaches its control now (the waiting window's Stop, Close, frame)
    Held,    // handed on once the call has ended (another window's)
    Dropped, // ignored: a control of the busy window that does not act now
};

// The window whose operation makes device calls, as the waits see it.
class DeviceCallOwner {
public:
    virtual ~DeviceCallOwner() = default;
    // What becomes of input on target while a call of this owner waits.
    // target is a widget, or (for a close the window manager asks for) a
    // window.
    virtual DeviceCallInput inputDuringDeviceCall(const QObject* target) const = 0;
    // busy: the call has waited DeviceBusyAfterMs; false again when it ends.
    virtual void showDeviceBusy(bool busy) = 0;
    // Whether input held during the call ends it at once: a question the
    // window asks of its own accord yields to the operator.
    virtual bool endsOnHeldInput() const { return false; }
};

// One operation of a window as its device calls see it.
struct DeviceWork {
    DeviceCallOwner* owner = nullptr;
    // Set by StopDeviceWork: every device call of the operation ends at once.
    bool stopped = false;
};

// Marks the device calls made during its lifetime as belonging to work
// (the innermost scope wins); scopes nest.
class DeviceWorkScope {
public:
    explicit DeviceWorkScope(DeviceWork& work);
    ~DeviceWorkScope();
    DeviceWorkScope(const DeviceWorkScope&) = delete;
    DeviceWorkScope& operator=(const DeviceWorkScope&) = delete;

private:
    DeviceWork& m_work;
};

// The operator stops work: a call of it that waits ends now, and its later
// calls end at once, until the work's owner clears stopped.
void StopDeviceWork(DeviceWork& work);

// Marks a device call (or a part of one) for its lifetime; scopes nest.
class DeviceCallScope {
public:
    DeviceCallScope();
    ~DeviceCallScope();
    DeviceCallScope(const DeviceCallScope&) = delete;
    DeviceCallScope& operator=(const DeviceCallScope&) = delete;

    // True when another device call was already running as this one began:
    // the operation is not to run (see above).
    bool nested() const { return m_nested; }

private:
    bool m_nested;
};

// Whether a device call is running on this thread's event loop.
bool DeviceCallRunning();
// Whether the running call was stopped by the operator: its waits end at once.
bool DeviceCallStopped();
// Whether the last device call that ended was stopped by the operator.
bool LastDeviceCallStopped();

// Whether waits serve the event loop here (the main thread of an
// application); elsewhere a wait is a plain wait on the line.
bool DeviceWaitServesEvents();

// One round of the event loop inside a device call: pending paints,
// window-system events, posted calls and the line are handled, held as
// described above. With waitMs above 0 it sleeps until something comes or
// waitMs have passed. Does nothing outside the main thread or without an
// application object (but for sleeping waitMs, at most 20 ms).
void ServeEventsDuringDeviceCall(int waitMs = 0);

enum class DeviceWaitEnd { Ready, TimedOut, Stopped };

// Waits until ready() (asked after each round) is true, timeoutMs have
// passed, or the operator stops the call; serve runs each round (by default
// ServeEventsDuringDeviceCall) and is given how long it may sleep.
DeviceWaitEnd WaitDuringDeviceCall(int timeoutMs, const std::function<bool()>& ready,
                                   const std::function<void(int)>& serve = {});

// Runs action from the event loop once no device call runs, while context
// lives: at the next round of the event loop when none runs now, otherwise
// after the running call has ended.
void RunAfterDeviceCall(QObject* context, std::function<void()> action);

// Logs that a device operation was asked for while another one waited; what
// names the operation. The caller refuses it.
void ReportNestedDeviceCall(const char* what);
