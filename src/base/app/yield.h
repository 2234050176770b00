#pragma once

#include "base/app/device_wait.h"

#include <QObject>
#include <QPointer>

#include <functional>

// The state of a window's long operation: how many are running and whether
// the window was asked to close meanwhile. A window with an operation under
// way defers its own close until the operation returns. Its device calls
// belong to it (base/app/device_wait.h): the window shows itself busy while
// one waits, and its Stop ends them (stopDeviceWork).
class OperationState {
public:
    using Hook = std::function<void()>;

    // owner: the window whose operation this is; the hooks run only while it
    // lives. closeHeld: tells that the window closes once its operation has
    // returned; close: closes it then; closeWithdrawn: the window was wanted
    // again meanwhile and stays.
    explicit OperationState(QObject* owner, Hook closeHeld = {}, Hook close = {}, Hook closeWithdrawn = {});

    bool running() const { return m_depth > 0; }
    bool closeRequested() const { return m_closeRequested; }

    // For a window's closeEvent: true when the close must wait for the running
    // operation (the event is then ignored and the window says it closes; it
    // closes as soon as the operation returns).
    bool deferClose();
    // The window was opened again while its close waited: it stays open,
    // and its operation goes on past its next yield.
    void withdrawClose();

    // Who shows the operation's device waits and takes input meanwhile.
    void setDeviceCallOwner(DeviceCallOwner* owner) { m_work.owner = owner; }
    // The operator's Stop: a device call of the running operation that waits
    // ends now, and its later ones end at once until the operation returns.
    void stopDeviceWork();
    bool deviceWorkStopped() const { return m_work.stopped; }

private:
    friend class OperationScope;
    QPointer<QObject> m_owner;
    Hook m_closeHeld;
    Hook m_close;
    Hook m_closeWithdrawn;
    DeviceWork m_work;
    int m_depth = 0;
    bool m_closeRequested = false;
};

// Marks one long operation of a window for its lifetime.
class OperationScope {
public:
    explicit OperationScope(OperationState& state);
    ~OperationScope();
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

private:
    OperationState& m_state;
    DeviceWorkScope m_work;
};

// The one helper for every "yield to the event loop" of the program.
// Returns whether the operation may go on: false once its window is closing
// or the program is ending.
bool YieldToEvents(const OperationState& state);

// Set once the main window starts closing; every running operation then stops.
// Kept for the process: the end of the program concerns every window's
// operation at once, whoever started it.
void SetApplicationEnding(bool ending);
bool ApplicationEnding();
