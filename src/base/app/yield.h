#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

// The state of a window's long operation: how many are running and whether
// the window was asked to close meanwhile. A window with an operation under
// way defers its own close until the operation returns.
class OperationState {
public:
    using Hook = std::function<void()>;

    // owner: the window whose operation this is; the hooks run only while it
    // lives. hide: hides the window while its close waits. close: closes it
    // once the last operation has returned.
    explicit OperationState(QObject* owner, Hook hide = {}, Hook close = {});

    bool running() const { return m_depth > 0; }
    bool closeRequested() const { return m_closeRequested; }

    // For a window's closeEvent: true when the close must wait for the running
    // operation (the event is then ignored and the window hidden; the window
    // closes as soon as the operation returns).
    bool deferClose();
    // The window was opened again while its close waited: it stays open,
    // and its operation goes on past its next yield.
    void withdrawClose() { m_closeRequested = false; }

private:
    friend class OperationScope;
    QPointer<QObject> m_owner;
    Hook m_hide;
    Hook m_close;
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
};

// The one helper for every "yield to the event loop" of the program.
// Returns whether the operation may go on: false once its window is closing
// or the program is ending.
bool YieldToEvents(const OperationState& state);

// Set once the main window starts closing; every running operation then stops.
void SetApplicationEnding(bool ending);
bool ApplicationEnding();
