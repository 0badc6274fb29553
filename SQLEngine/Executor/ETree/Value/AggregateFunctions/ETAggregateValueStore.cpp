/*
 * Packs values of varying length into a list of chunks and hands out integer references to them.
 * Put overwrites a slot in place while the value fits its room and otherwise appends a new slot to
 * the last chunk, opening another chunk when the rest is too small. Get finds a value again
 * through SlotAt. Outgrown slots are not reused; their space comes back only with Clear, which
 * ends the references given out so far.
 */
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateValueStore.h"

#include <algorithm>
#include <cstring>

#include "DSI/MemoryManager.h"

namespace Orvel {
namespace SQLEngine {

namespace {

constexpr uint64_t CHUNK_SIZE = 65536;
constexpr uint64_t SLOT_HEADER = 2 * sizeof(uint32_t);
// A reference is the chunk index above these bits and the offset, plus one.
constexpr unsigned OFFSET_BITS = 40;

} // namespace

ETAggregateValueStore::ETAggregateValueStore(DSI::MemoryManager* manager)
    : m_manager((nullptr != manager) ? manager : DSI::MemoryManager::GetInstance())
{}

ETAggregateValueStore::~ETAggregateValueStore()
{
    Clear();
}

unsigned char* ETAggregateValueStore::SlotAt(uint64_t reference) const noexcept
{
    // Reference 1 is chunk 0, offset 0; (1 << 40) + 17 is chunk 1, offset 16.
    const uint64_t place = reference - 1;
    return m_chunks[place >> OFFSET_BITS].get() + (place & ((uint64_t(1) << OFFSET_BITS) - 1));
}

uint64_t ETAggregateValueStore::Put(uint64_t reference, const void* bytes, uint32_t length)
{
    uint32_t room = 0;
    if (NO_VALUE != reference)
    {
        unsigned char* slot = SlotAt(reference);
        // Slots follow each other without padding, so a header may be unaligned and is copied
        // rather than read through a uint32_t pointer.
        std::memcpy(&room, slot, sizeof(room));
        if (length <= room)
        {
            std::memcpy(slot + sizeof(room), &length, sizeof(length));
            if (0 != length)
            {
                std::memcpy(slot + SLOT_HEADER, bytes, length);
            }
            return reference;
        }
    }
    // Doubling bounds the room the outgrown slots leave unused by the room of
    // the values kept.
    const uint64_t doubled = 2 * static_cast<uint64_t>(room);
    // Room 10 outgrown by 12 bytes becomes 20, by 50 bytes 50; a new value gets exactly its
    // length. The cap keeps the room within its uint32_t header field.
    room = static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(length, doubled), UINT32_MAX));
    const uint64_t needed = SLOT_HEADER + room;
    if (m_chunks.empty() || (m_chunkSize - m_chunkUsed < needed))
    {
        const uint64_t size = std::max(CHUNK_SIZE, needed);
        m_chunks.emplace_back(new unsigned char[size]);
        m_manager->ChargeHeld(size);
        m_heldBytes += size;
        m_chunkSize = size;
        m_chunkUsed = 0;
    }
    const uint64_t offset = m_chunkUsed;
    unsigned char* slot = m_chunks.back().get() + offset;
    std::memcpy(slot, &room, sizeof(room));
    std::memcpy(slot + sizeof(room), &length, sizeof(length));
    if (0 != length)
    {
        std::memcpy(slot + SLOT_HEADER, bytes, length);
    }
    m_chunkUsed += needed;
    return ((static_cast<uint64_t>(m_chunks.size() - 1) << OFFSET_BITS) | offset) + 1;
}

void ETAggregateValueStore::Get(uint64_t reference, const unsigned char*& bytes,
                                uint32_t& length) const noexcept
{
    const unsigned char* slot = SlotAt(reference);
    // The address outlasts growth of the chunk list, which moves only the owning pointers, but a
    // later Put on the same reference may overwrite the bytes.
    std::memcpy(&length, slot + sizeof(uint32_t), sizeof(length));
    bytes = slot + SLOT_HEADER;
}

void ETAggregateValueStore::Clear() noexcept
{
    m_chunks.clear();
    if (0 != m_heldBytes)
    {
        m_manager->ReleaseHeld(m_heldBytes);
    }
    m_heldBytes = 0;
    m_chunkSize = 0;
    m_chunkUsed = 0;
}

} // namespace SQLEngine
} // namespace Orvel
