#include "base/app/yield.h"

#include "base/app/device_wait.h"

#include <QCoreApplication>

#include <utility>

namespace {
bool g_ending = false;
}

OperationState::OperationState(QObject* owner, Hook closeHeld, Hook close, Hook closeWithdrawn)
    : m_owner(owner), m_closeHeld(std::move(closeHeld)), m_close(std::move(close)),
      m_closeWithdrawn(std::move(closeWithdrawn))
{
}

bool OperationState::deferClose()
{
    if (m_depth == 0)
        return false;
    const bool first = !m_closeRequested;
    m_closeRequested = true;
    if (first && m_owner && m_closeHeld)
        m_closeHeld();
    return true;
}

void OperationState::withdrawClose()
{
    if (!m_closeRequested)
        return;
    m_closeRequested = false;
    if (m_owner && m_closeWithdrawn)
        m_closeWithdrawn();
}

void OperationState::stopDeviceWork()
{
    if (m_depth > 0)
        StopDeviceWork(m_work);
}

OperationScope::OperationScope(OperationState& state) : m_state(state), m_work(state.m_work)
{
    ++m_state.m_depth;
}

OperationScope::~OperationScope()
{
    --m_state.m_depth;
    if (m_state.m_depth == 0)
        m_state.m_work.stopped = false; // the next operation starts afresh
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
    // Read after the events have run, since they may have set either flag.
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
