/*
 * Keeps handle values mapped to object pointers, choosing between directly indexed slots and a
 * locked map by the size of the value. RegisterObject draws a value from the allocator and maps
 * it, while InsertObject maps one the caller already has; both go through Map under the table's
 * lock. RemoveObject undoes the mapping and only then gives the value back, so a value cannot be
 * drawn again while its old object is still found.
 */
#include "ODBC/HandleTable.h"

#include "ODBC/HandleAllocator.h"
#include "Support/CriticalSectionLock.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

HandleTableBase::HandleTableBase(HandleAllocator& allocator) : m_allocator(allocator)
{
    // Map and the lookups take null to mean that no block exists yet, so each entry needs that
    // value before first use.
    for (std::atomic<Slot*>& block : m_blocks)
    {
        block.store(nullptr, std::memory_order_relaxed);
    }
}

HandleTableBase::~HandleTableBase()
{
    for (std::atomic<Slot*>& block : m_blocks)
    {
        // Frees the slot arrays only, not the objects they point to; deleting a null entry does
        // nothing.
        delete[] block.load(std::memory_order_relaxed);
    }
}

uintptr_t HandleTableBase::RegisterObject(void* object)
{
    CriticalSectionLock lock(m_lock);
    const uintptr_t handle = m_allocator.GetNextHandle();
    try
    {
        Map(handle, object);
    }
    catch (...)
    {
        // Map can throw when memory for a block or a map node runs out; without this the drawn
        // value would be lost.
        m_allocator.ReleaseHandle(handle);
        throw;
    }
    return handle;
}

void HandleTableBase::InsertObject(uintptr_t handle, void* object)
{
    CriticalSectionLock lock(m_lock);
    Map(handle, object);
}

void HandleTableBase::Map(uintptr_t handle, void* object)
{
    if (handle >= DIRECT_VALUES)
    {
        m_largeValues[handle] = object;
        return;
    }
    // Handle 1000 goes to block 3 (1000 / 256), slot 232 (1000 % 256); direct values end at
    // 131071.
    std::atomic<Slot*>& blockSlot = m_blocks[handle / BLOCK_SLOTS];
    // Relaxed is enough here because blocks are only stored under the lock the caller holds.
    Slot* block = blockSlot.load(std::memory_order_relaxed);
    if (nullptr == block)
    {
        block = new Slot[BLOCK_SLOTS];
        for (uintptr_t slot = 0; slot < BLOCK_SLOTS; ++slot)
        {
            block[slot].store(nullptr, std::memory_order_relaxed);
        }
        // Published after its slots are cleared.
        blockSlot.store(block, std::memory_order_release);
    }
    block[handle % BLOCK_SLOTS].store(object, std::memory_order_release);
}

void* HandleTableBase::FindLargeValue(uintptr_t handle)
{
    CriticalSectionLock lock(m_lock);
    const auto found = m_largeValues.find(handle);
    return (m_largeValues.end() == found) ? nullptr : found->second;
}

void HandleTableBase::RemoveObject(uintptr_t handle)
{
    // Waits for a FindAndHold of the value that runs.
    std::lock_guard<std::mutex> stripe(GetStripeLock(handle));
    CriticalSectionLock lock(m_lock);
    bool wasMapped = false;
    if (handle >= DIRECT_VALUES)
    {
        wasMapped = (0 != m_largeValues.erase(handle));
    }
    else
    {
        Slot* block = m_blocks[handle / BLOCK_SLOTS].load(std::memory_order_relaxed);
        // The exchange hands back the old pointer, so a second removal sees null and releases
        // nothing.
        wasMapped = (nullptr != block) &&
                    (nullptr != block[handle % BLOCK_SLOTS].exchange(nullptr, std::memory_order_acq_rel));
    }
    if (wasMapped)
    {
        m_allocator.ReleaseHandle(handle);
    }
}

} // namespace ODBC
} // namespace Orvel
