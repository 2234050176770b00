#pragma once

// How a device call waits on the line without freezing the program.
//
// A device call stays synchronous for its caller, and only one runs at a
// time: the program's explicit yields (YieldToEvents) stay the only points
// where another operation may start. While a call waits for the modem it
// waits in slices of at most DeviceWaitSliceMs and between them serves the
// event loop, so windows repaint and assistive technology gets its answers,
// with everything that could start other work held back:
//   - user input (keys, mouse, touch) stays queued until a later yield;
//   - timers do not fire (the automatic send, the interactive poll);
//   - a window that the window manager asks to close closes after the call;
//   - work handed to RunAfterDeviceCall waits until the call has ended.
// A device operation asked for while another one waits (by something the
// wait let run) is refused: the device reports it as a fault of the program
// on the log (pellora.device.wait, critical) and fails that operation only.

#include <QtGlobal>

#include <functional>

class QObject;

// The longest stretch a device call keeps the event loop waiting at once.
constexpr int DeviceWaitSliceMs = 20;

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

// One round of the event loop inside a device call: pending paints,
// window-system events and posted calls are handled; user input, timers and
// window closes are held as described above. Does nothing outside the main
// thread or without an application object.
void ServeEventsDuringDeviceCall();

// Runs action from the event loop once no device call runs, while context
// lives: at the next round of the event loop when none runs now, otherwise
// after the running call has ended.
void RunAfterDeviceCall(QObject* context, std::function<void()> action);

// Logs that a device operation was asked for while another one waited; what
// names the operation. The caller refuses it.
void ReportNestedDeviceCall(const char* what);
