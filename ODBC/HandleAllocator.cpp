#include "ODBC/HandleAllocator.h"

#include "Support/CriticalSectionLock.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

HandleAllocator::HandleAllocator(uintptr_t firstValue) : m_nextHandle(firstValue) {}

uintptr_t HandleAllocator::GetNextHandle()
{
    CriticalSectionLock lock(m_lock);
    if (!m_freeHandles.empty())
    {
        const uintptr_t handle = m_freeHandles.front();
        m_freeHandles.pop_front();
        return handle;
    }
    if (0 == m_nextHandle)
    {
        // The counter went round: every value has been given out and none is free.
        throw ErrorException(DIAG_HY014, COMPONENT_ID_ODBC, orvel_wstring(u"TooManyHandles"));
    }
    return m_nextHandle++;
}

void HandleAllocator::ReleaseHandle(uintptr_t handle)
{
    CriticalSectionLock lock(m_lock);
    m_freeHandles.push_back(handle);
}

} // namespace ODBC
} // namespace Orvel
