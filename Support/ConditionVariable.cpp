/*
 * Keeps two counters, guarded by the inherited lock, that decide when a sleeper may leave.
 */
#include "Support/ConditionVariable.h"

namespace Orvel {
namespace Support {

ConditionVariable::ConditionVariable() : CriticalSection(false), m_waiters(0), m_signals(0) {}

ConditionVariable::~ConditionVariable() = default;

void ConditionVariable::Wait()
{
    ++m_waiters;
    while (0 == m_signals)
    {
        // Passes this object as the lock, so it is released during sleep and held again before
        // m_signals is reread.
        m_condition.wait(*this);
    }
    --m_waiters;
    --m_signals;
}

void ConditionVariable::Signal()
{
    if (m_waiters > m_signals)
    {
        ++m_signals;
    }
    m_condition.notify_one();
}

void ConditionVariable::Broadcast()
{
    // Assigned, not added: 3 waiters with 1 grant outstanding give 3, not 4.
    m_signals = m_waiters;
    m_condition.notify_all();
}

} // namespace Support
} // namespace Orvel
