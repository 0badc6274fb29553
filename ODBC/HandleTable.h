#pragma once

#include <cstdint>
#include <map>

#include "Support/CriticalSection.h"

namespace Orvel {
namespace ODBC {

class HandleAllocator;

// Maps the handle values of one kind of handle to their objects. The table
// never owns the objects: handle objects are owned by their parents, and the
// owner removes a value before it destroys the object.
//
// Lock order: the table's lock, then the allocator's. Every ODBC call looks
// its handle up, so Find first tries the handle it found last.
class HandleTableBase
{
public:
    explicit HandleTableBase(HandleAllocator& allocator);

    HandleTableBase(const HandleTableBase&) = delete;
    HandleTableBase& operator=(const HandleTableBase&) = delete;

protected:
    uintptr_t RegisterObject(void* object);
    void InsertObject(uintptr_t handle, void* object);
    void* FindObject(uintptr_t handle);
    // The value goes back to the allocator only when it was mapped, so that
    // a value freed twice can never be handed to two handles.
    void RemoveObject(uintptr_t handle);

private:
    std::map<uintptr_t, void*> m_objects;
    Support::CriticalSection m_lock;
    HandleAllocator& m_allocator;
    uintptr_t m_cachedHandle;
    void* m_cachedObject;
};

template <typename T> class HandleTable : public HandleTableBase
{
public:
    explicit HandleTable(HandleAllocator& allocator) : HandleTableBase(allocator) {}

    // A new value mapped to the object.
    uintptr_t Register(T* object) { return RegisterObject(object); }
    // Maps a value already drawn from the allocator.
    void Insert(uintptr_t handle, T* object) { InsertObject(handle, object); }
    // The object, or null for a value this table does not map.
    T* Find(uintptr_t handle) { return static_cast<T*>(FindObject(handle)); }
    void Remove(uintptr_t handle) { RemoveObject(handle); }
};

} // namespace ODBC
} // namespace Orvel
