#pragma once

#include "widgets/app/app_context.h"
#include "base/app/error_record.h"
#include "base/app/yield.h"

#include <QWidget>
#include <functional>

class QCloseEvent;

// Base of every window of the window model (all but the main window and the
// start-up window): the shared look, the guarded load and the deferred close
// of a window whose long operation yields to the event loop.
class PelloraWindow : public QWidget {
    Q_OBJECT
public:
    explicit PelloraWindow(AppContext& context, QWidget* parent = nullptr);

    AppContext& context() const { return m_context; }
    OperationState& operation() { return m_operation; }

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
    OperationState m_operation;
};
