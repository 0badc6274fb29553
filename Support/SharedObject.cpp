#include "Support/SharedObject.h"

#include "Support/CriticalSectionLock.h"

namespace Orvel {
namespace Support {

SharedObject::SharedObject() : m_refCount(0) {}

SharedObject::~SharedObject() = default;

void SharedObject::Retain()
{
    CriticalSectionLock lock(m_lock);
    ++m_refCount;
}

void SharedObject::Release()
{
    int64_t count;
    {
        CriticalSectionLock lock(m_lock);
        // A release without a retain is ignored: the count never goes below zero.
        if (m_refCount <= 0)
        {
            return;
        }
        count = --m_refCount;
    }
    // Decided from the count read under the lock: of two threads releasing the
    // last two references, exactly one sees 0.
    if (0 == count)
    {
        delete this;
    }
}

int64_t SharedObject::GetRefCount()
{
    CriticalSectionLock lock(m_lock);
    return m_refCount;
}

} // namespace Support
} // namespace Orvel
