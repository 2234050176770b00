#include "base/app/yield.h"

#include "base/app/device_wait.h"

#include <QCoreApplication>

#include <utility>

namespace {
bool g_ending = false;
}

OperationState::OperationState(QObject* owner, Hook hide, Hook close)
    : m_owner(owner), m_hide(std::move(hide)), m_close(std::move(close))
{
}

bool OperationState::deferClose()
{
    if (m_depth == 0)
        return false;
    m_closeRequested = true;
    if (m_owner && m_hide)
        m_hide();
    return true;
}

OperationScope::OperationScope(OperationState& state) : m_state(state)
{
    ++m_state.m_depth;
}

OperationScope::~OperationScope()
{
    --m_state.m_depth;
    if (m_state.m_depth == 0 && m_state.m_closeRequested && m_state.m_owner && m_state.m_close) {
        // Close from the event loop, once the handler that ran the operation
        // has unwound (and never inside another window's device call); the
        // owner may be gone by then.
        OperationState::Hook close = m_state.m_close;
        RunAfterDeviceCall(m_state.m_owner, [close] { close(); });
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
