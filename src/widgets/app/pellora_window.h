#pragma once

#include "base/app/error_record.h"
#include "base/app/yield.h"
#include "widgets/app/app_context.h"

#include <QWidget>

#include <functional>
#include <memory>

class Dialogs;
class GsmDevice;
class QCloseEvent;

// Base of every window of the window model (all but the main window and the
// start-up window): the shared look, its own dialogs, the guarded load and
// the deferred close of a window whose long operation yields to the event
// loop.
//
// A window is opened only through OpenWindow or OpenModalWindow
// (widgets/app/window_open.h), from its command: they frame it, call Load(),
// place it and show it, or bring an open one to the front (Reopened()). A
// window:
//   - builds its controls in its constructor (nothing read yet);
//   - reads what it shows in Load(), its steps inside runLoad() (a window
//     that works with the device makes sure of it there: ensureDevice());
//   - wraps each handler that may fail in runGuarded();
//   - closes itself with closeWindow(), as its close box does;
//   - re-checks YieldToEvents(operation()) after every yield.
class PelloraWindow : public QWidget {
    Q_OBJECT
public:
    explicit PelloraWindow(AppContext& context, QWidget* parent = nullptr);
    ~PelloraWindow() override;

    // Reads what the window shows and places it; called once after the
    // window is framed, before it is shown. A failing step shows
    // StandardErrorBox and leaves the window as far as it got (runLoad).
    virtual void Load() = 0;
    // Called when the window's command runs while it is open, before it is
    // brought to the front; a window that shows a selection made elsewhere
    // reads it again here. Returns whether it loaded again, as a newly
    // opened window does: it is then placed anew, while a window merely
    // brought to the front keeps its place. Does nothing by default.
    virtual bool Reopened() { return false; }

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

protected:
    void closeEvent(QCloseEvent* event) override;

    AppContext& m_context;
    std::unique_ptr<Dialogs> m_dialogs;
    OperationState m_operation;
};
