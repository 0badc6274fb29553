/*
 * Lets one thread break off another's wait on a future: Wait registers the future under m_waitLock
 * and Cancel wakes the one registered, while Current keeps a per-thread stack of controls through
 * saved outer pointers.
 */
#include "CassandraODBC/RequestControl.h"

namespace Orvel {
namespace CassandraODBC {

namespace {

thread_local const RequestControl* t_current = nullptr;

} // namespace

RequestControl::Current::Current(const RequestControl* control) noexcept : m_outer(t_current)
{
    t_current = control;
}

RequestControl::Current::~Current()
{
    t_current = m_outer;
}

const RequestControl* RequestControl::GetCurrent() noexcept
{
    return t_current;
}

void RequestControl::Cancel() noexcept
{
    // The flag first: a wait that begins after the lock sees it.
    m_isCancelled.store(true);
    std::lock_guard<std::mutex> lock(m_waitLock);
    if (nullptr != m_waited)
    {
        cass_future_wake(m_waited);
    }
}

RequestControl::Wait::Wait(const RequestControl& control, CassFuture* future) : m_control(control)
{
    std::lock_guard<std::mutex> lock(m_control.m_waitLock);
    m_outer = m_control.m_waited;
    m_control.m_waited = future;
}

RequestControl::Wait::~Wait()
{
    // Taking the lock here makes a Cancel in progress finish its wake before the caller can go on
    // to free the future.
    std::lock_guard<std::mutex> lock(m_control.m_waitLock);
    m_control.m_waited = m_outer;
}

} // namespace CassandraODBC
} // namespace Orvel
