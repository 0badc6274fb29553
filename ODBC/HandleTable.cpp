#include "ODBC/HandleTable.h"

#include "ODBC/HandleAllocator.h"
#include "Support/CriticalSectionLock.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

HandleTableBase::HandleTableBase(HandleAllocator& allocator)
    : m_allocator(allocator), m_cachedHandle(0), m_cachedObject(nullptr)
{}

uintptr_t HandleTableBase::RegisterObject(void* object)
{
    CriticalSectionLock lock(m_lock);
    const uintptr_t handle = m_allocator.GetNextHandle();
    m_objects[handle] = object;
    m_cachedHandle = handle;
    m_cachedObject = object;
    return handle;
}

void HandleTableBase::InsertObject(uintptr_t handle, void* object)
{
    CriticalSectionLock lock(m_lock);
    m_objects[handle] = object;
    m_cachedHandle = handle;
    m_cachedObject = object;
}

void* HandleTableBase::FindObject(uintptr_t handle)
{
    CriticalSectionLock lock(m_lock);
    if ((0 != handle) && (handle == m_cachedHandle))
    {
        return m_cachedObject;
    }
    const auto found = m_objects.find(handle);
    if (m_objects.end() == found)
    {
        return nullptr;
    }
    m_cachedHandle = handle;
    m_cachedObject = found->second;
    return found->second;
}

void HandleTableBase::RemoveObject(uintptr_t handle)
{
    CriticalSectionLock lock(m_lock);
    if (0 != m_objects.erase(handle))
    {
        m_allocator.ReleaseHandle(handle);
    }
    m_cachedHandle = 0;
    m_cachedObject = nullptr;
}

} // namespace ODBC
} // namespace Orvel
