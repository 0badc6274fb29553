#include "Support/TypedDataWrapper/Conversions/CDataPool.h"

#include <new>

#include "Support/CriticalSectionLock.h"

namespace Orvel {
namespace Support {

std::atomic<CDataPool*> CDataPool::s_instance{nullptr};

CDataPool::~CDataPool()
{
    CDataPool* self = this;
    s_instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    // m_wrappers deletes the pooled wrappers; no other thread may use a pool
    // that is being destroyed.
}

AutoPtr<CDataWrapper> CDataPool::Acquire(int16_t cType)
{
    AutoPtr<CDataWrapper> wrapper;
    {
        CriticalSectionLock lock(m_lock);
        if (!m_wrappers.empty())
        {
            wrapper.Reset(m_wrappers.back());
            m_wrappers.pop_back();
        }
    }
    if (wrapper.IsNull())
    {
        return AutoPtr<CDataWrapper>(new CDataWrapper(cType));
    }
    // A code that has no metadata raises here; the wrapper is deleted then.
    wrapper->Reset(cType);
    return wrapper;
}

void CDataPool::Release(AutoPtr<CDataWrapper>& wrapper)
{
    if (wrapper.IsNull())
    {
        return;
    }
    try
    {
        CriticalSectionLock lock(m_lock);
        m_wrappers.push_back(wrapper.Get());
        wrapper.Detach();
    }
    catch (const std::bad_alloc&)
    {
        // The stack could not grow: the wrapper goes, outside the lock.
        wrapper.Reset();
    }
}

CDataPool* CDataPool::EnsureInstance()
{
    CDataPool* held = s_instance.load(std::memory_order_acquire);
    if (nullptr != held)
    {
        return held;
    }
    AutoPtr<CDataPool> made(new CDataPool());
    if (s_instance.compare_exchange_strong(held, made.Get(), std::memory_order_acq_rel))
    {
        return made.Detach();
    }
    // Another thread installed one first; ours goes.
    return held;
}

} // namespace Support
} // namespace Orvel
