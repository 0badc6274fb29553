#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include "Support/CriticalSection.h"

namespace Orvel {
namespace ODBC {

class HandleAllocator;

// Maps the handle values of one kind of handle to their objects. The table
// never owns the objects: handle objects are owned by their parents, and the
// owner removes a value before it destroys the object.
//
// Every ODBC call looks its handle up, so Find takes no lock for the values
// the allocator hands out first (below DIRECT_VALUES): they index slots read
// and written atomically, in blocks made on first use and kept until the
// table goes. Larger values live in a map under the table's lock. Changes
// are made under the lock.
//
// FindAndHold runs a step on the object found while its value cannot leave
// the table: the lookup and the step take the lock of the value's stripe,
// which RemoveObject takes as well, so a remover either comes first (nothing
// is found) or finds the step done.
//
// Lock order: a stripe's lock, the table's lock, then the allocator's.
class HandleTableBase
{
public:
    explicit HandleTableBase(HandleAllocator& allocator);
    ~HandleTableBase();

    HandleTableBase(const HandleTableBase&) = delete;
    HandleTableBase& operator=(const HandleTableBase&) = delete;

protected:
    uintptr_t RegisterObject(void* object);
    void InsertObject(uintptr_t handle, void* object);
    void* FindObject(uintptr_t handle)
    {
        return (handle < DIRECT_VALUES) ? FindDirectObject(handle) : FindLargeValue(handle);
    }
    // Find for the values below DIRECT_VALUES, inline with no call; null for
    // the others (Find answers for them).
    void* FindDirectObject(uintptr_t handle)
    {
        if (handle >= DIRECT_VALUES)
        {
            return nullptr;
        }
        const Slot* block = m_blocks[handle / BLOCK_SLOTS].load(std::memory_order_acquire);
        return (nullptr == block) ? nullptr : block[handle % BLOCK_SLOTS].load(std::memory_order_acquire);
    }
    // The value goes back to the allocator only when it was mapped, so that
    // a value freed twice can never be handed to two handles.
    void RemoveObject(uintptr_t handle);
    std::mutex& GetStripeLock(uintptr_t handle) { return m_stripeLocks[handle % STRIPES]; }

private:
    typedef std::atomic<void*> Slot;
    // Small enough that a process with a few handles touches few pages: the
    // directory is written whole when the table is made, and values are
    // reused oldest first, so live handles keep them low.
    static constexpr uintptr_t BLOCK_SLOTS = 256;
    static constexpr uintptr_t BLOCKS = 512;
    static constexpr uintptr_t DIRECT_VALUES = BLOCK_SLOTS * BLOCKS;
    // Threads calling on different handles seldom share a stripe.
    static constexpr uintptr_t STRIPES = 64;

    // Under the lock.
    void Map(uintptr_t handle, void* object);
    void* FindLargeValue(uintptr_t handle);

    std::array<std::atomic<Slot*>, BLOCKS> m_blocks;
    std::map<uintptr_t, void*> m_largeValues;
    Support::CriticalSection m_lock;
    std::array<std::mutex, STRIPES> m_stripeLocks;
    HandleAllocator& m_allocator;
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
    T* FindDirect(uintptr_t handle) { return static_cast<T*>(FindDirectObject(handle)); }
    // Find that runs held(object) before the value can leave the table.
    template <typename Held> T* FindAndHold(uintptr_t handle, Held&& held)
    {
        std::lock_guard<std::mutex> lock(GetStripeLock(handle));
        T* object = Find(handle);
        if (nullptr != object)
        {
            held(*object);
        }
        return object;
    }
    void Remove(uintptr_t handle) { RemoveObject(handle); }
};

} // namespace ODBC
} // namespace Orvel
