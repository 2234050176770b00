/*
 * Lets a window's long operation pump events without the window closing under it. While the depth
 * is above zero, deferClose only records the request and hides the window, and the last
 * OperationScope to end posts the real close. YieldToEvents reports that request, or the
 * process-wide ending flag, to the running loop.
 */
#include "app/yield.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QTimer>

namespace {
bool g_ending = false;
}

bool OperationState::deferClose()
{
    if (m_depth == 0)
        return false;
    m_closeRequested = true;
    if (m_window) {
        // Inside an MDI area the frame is the parent, so hiding only the inner widget would leave
        // an empty frame.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(m_window->parentWidget()))
            sub->hide();
        else
            m_window->hide();
    }
    return true;
}

OperationScope::OperationScope(OperationState& state) : m_state(state)
{
    ++m_state.m_depth;
}

OperationScope::~OperationScope()
{
    --m_state.m_depth;
    if (m_state.m_depth == 0 && m_state.m_closeRequested && m_state.m_window) {
        QPointer<QWidget> window = m_state.m_window;
        QTimer::singleShot(0, window, [window] {
            if (!window)
                return;
            if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
                sub->close();
            else
                window->close();
        });
    }
}

bool YieldToEvents(const OperationState& state)
{
    QCoreApplication::processEvents();
    return !state.closeRequested() && !g_ending;
}

void SetApplicationEnding(bool ending)
{
    g_ending = ending;
}

bool ApplicationEnding()
{
    return g_ending;
}
