#pragma once

#include <cstdint>

namespace Orvel {
namespace SQLEngine {

// The hash table of keys that the engine's hashing structures share (the
// grouping's and DISTINCT's rows, a hash index's groups of entries, a sort
// block's groups of equal keys): open addressing with linear probing over a
// power of two of slots, each slot found from its key's 64-bit hash. The
// owner keeps the keys and defines the slot: what refers to the key, and
// where the key's hash is kept (in the slot, or with the key); it says which
// slot holds the key sought. It also gives the slots (from whatever grants
// its memory), so the table holds no memory of its own.
//
// A Slot is trivially copyable, zero bytes when empty, and converts to bool:
// false only when empty.
template <typename Slot>
class ETKeyHashTable
{
public:
    // Slots for a known number of keys: a power of two, at least 16, with
    // at least a third of them free so that probes stay short.
    static uint64_t GetSlotCountFor(uint64_t keyCount) noexcept
    {
        uint64_t count = 16;
        while (count < keyCount + keyCount / 2)
        {
            count *= 2;
        }
        return count;
    }

    // Whether keyCount keys, as they come, need more slots than the table
    // has: a growing table doubles its slots once half are taken (its owner
    // puts its keys in again).
    bool IsFullFor(uint64_t keyCount) const noexcept { return 2 * keyCount > m_slotCount; }

    // Uses the fresh slots (a power of two of them, zeroed) for no keys yet;
    // the old ones go back to the owner.
    Slot* Reset(Slot* fresh, uint64_t freshCount) noexcept
    {
        Slot* const old = Release();
        m_slots = fresh;
        m_slotCount = freshCount;
        return old;
    }

    // The slot that isKey(slot) says holds the key of this hash, probing
    // from the hash's home slot; else the empty slot where the key goes.
    template <typename IsKey>
    Slot& Find(uint64_t hash, IsKey&& isKey) const
    {
        const uint64_t mask = m_slotCount - 1;
        for (uint64_t place = hash & mask;; place = (place + 1) & mask)
        {
            Slot& slot = m_slots[place];
            if (!static_cast<bool>(slot) || isKey(slot))
            {
                return slot;
            }
        }
    }

    // Fills the empty slot Find gave for a new key.
    void Insert(Slot& slot, const Slot& value) noexcept
    {
        slot = value;
        ++m_keyCount;
    }

    // The home slot of the hash (its key's or another's).
    const Slot& GetHomeSlot(uint64_t hash) const noexcept { return m_slots[hash & (m_slotCount - 1)]; }

    uint64_t GetSlotCount() const noexcept { return m_slotCount; }
    uint64_t GetKeyCount() const noexcept { return m_keyCount; }
    bool HasSlots() const noexcept { return 0 != m_slotCount; }

    // Forgets the keys and the slots; those go back to the owner.
    Slot* Release() noexcept
    {
        Slot* const old = m_slots;
        m_slots = nullptr;
        m_slotCount = 0;
        m_keyCount = 0;
        return old;
    }

private:
    Slot* m_slots = nullptr;
    uint64_t m_slotCount = 0;
    uint64_t m_keyCount = 0;
};

} // namespace SQLEngine
} // namespace Orvel
