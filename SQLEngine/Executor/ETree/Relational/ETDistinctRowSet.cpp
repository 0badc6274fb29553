#include "SQLEngine/Executor/ETree/Relational/ETDistinctRowSet.h"

#include <algorithm>
#include <cstring>

#include "DSI/MemoryManager.h"
#include "SQLEngine/Executor/TemporaryTable/ETEqualKeyGroups.h"

namespace Orvel {
namespace SQLEngine {

namespace {

constexpr uint64_t CHUNK_SIZE = 65536;
constexpr uint64_t FIRST_SLOTS = 1024;
// An entry: the hash (8 bytes), the length (4), the bytes.
constexpr uint64_t ENTRY_HEADER = 12;

} // namespace

ETDistinctRowSet::ETDistinctRowSet(DSI::MemoryManager* manager) : m_manager(manager) {}

ETDistinctRowSet::~ETDistinctRowSet()
{
    Clear();
}

void ETDistinctRowSet::Clear()
{
    for (DSI::MemoryBuffer* chunk : m_chunks)
    {
        m_manager->ReleaseBuffer(chunk);
    }
    m_chunks.clear();
    m_chunkUsed = 0;
    m_manager->ReleaseBuffer(m_slots);
    m_slots = nullptr;
    m_slotCount = 0;
    m_rowCount = 0;
}

uint64_t* ETDistinctRowSet::Slots() const noexcept
{
    // A buffer's bytes are allocated as by new: aligned for any number.
    return reinterpret_cast<uint64_t*>(m_slots->m_bytes.data());
}

const unsigned char* ETDistinctRowSet::EntryAt(uint64_t reference) const noexcept
{
    const uint64_t place = reference - 1;
    return m_chunks[place >> 32]->m_bytes.data() + (place & 0xFFFFFFFFu);
}

bool ETDistinctRowSet::Grow()
{
    const uint64_t count = (0 == m_slotCount) ? FIRST_SLOTS : 2 * m_slotCount;
    DSI::MemoryBuffer* slots = m_manager->AllocateBuffer(count * sizeof(uint64_t));
    if (nullptr == slots)
    {
        return false;
    }
    uint64_t* fresh = reinterpret_cast<uint64_t*>(slots->m_bytes.data());
    const uint64_t mask = count - 1;
    for (uint64_t i = 0; i < m_slotCount; ++i)
    {
        const uint64_t reference = Slots()[i];
        if (0 == reference)
        {
            continue;
        }
        uint64_t hash;
        std::memcpy(&hash, EntryAt(reference), sizeof(hash));
        uint64_t slot = hash & mask;
        while (0 != fresh[slot])
        {
            slot = (slot + 1) & mask;
        }
        fresh[slot] = reference;
    }
    m_manager->ReleaseBuffer(m_slots);
    m_slots = slots;
    m_slotCount = count;
    return true;
}

bool ETDistinctRowSet::MakeRoom(uint64_t bytes)
{
    if (!m_chunks.empty() && (m_chunkUsed + bytes <= m_chunks.back()->m_size))
    {
        return true;
    }
    DSI::MemoryBuffer* chunk = m_manager->AllocateBuffer(std::max(CHUNK_SIZE, bytes));
    if (nullptr == chunk)
    {
        return false;
    }
    m_chunks.push_back(chunk);
    m_chunkUsed = 0;
    return true;
}

ETDistinctRowSet::Outcome ETDistinctRowSet::Insert(const unsigned char* bytes, uint32_t length)
{
    const uint64_t hash = ETEqualKeyGroups::MixBytes(0, bytes, length);
    const auto findSlot = [this, hash, bytes, length](bool& isSeen) {
        const uint64_t mask = m_slotCount - 1;
        uint64_t slot = hash & mask;
        isSeen = false;
        for (uint64_t reference = Slots()[slot]; 0 != reference; reference = Slots()[slot])
        {
            const unsigned char* entry = EntryAt(reference);
            uint64_t entryHash;
            uint32_t entryLength;
            std::memcpy(&entryHash, entry, sizeof(entryHash));
            std::memcpy(&entryLength, entry + sizeof(entryHash), sizeof(entryLength));
            if ((entryHash == hash) && (entryLength == length) &&
                (0 == std::memcmp(entry + ENTRY_HEADER, bytes, length)))
            {
                isSeen = true;
                break;
            }
            slot = (slot + 1) & mask;
        }
        return slot;
    };
    if ((nullptr == m_slots) && !Grow())
    {
        return Outcome::REFUSED;
    }
    bool isSeen = false;
    uint64_t slot = findSlot(isSeen);
    if (isSeen)
    {
        return Outcome::SEEN;
    }
    // At most half the slots taken: probes stay short.
    if (2 * (m_rowCount + 1) > m_slotCount)
    {
        if (!Grow())
        {
            return Outcome::REFUSED;
        }
        slot = findSlot(isSeen);
    }
    if (!MakeRoom(ENTRY_HEADER + length))
    {
        return Outcome::REFUSED;
    }
    unsigned char* entry = m_chunks.back()->m_bytes.data() + m_chunkUsed;
    std::memcpy(entry, &hash, sizeof(hash));
    std::memcpy(entry + sizeof(hash), &length, sizeof(length));
    if (0 != length)
    {
        std::memcpy(entry + ENTRY_HEADER, bytes, length);
    }
    Slots()[slot] = ((static_cast<uint64_t>(m_chunks.size() - 1) << 32) | m_chunkUsed) + 1;
    m_chunkUsed += ENTRY_HEADER + length;
    ++m_rowCount;
    return Outcome::NEW;
}

} // namespace SQLEngine
} // namespace Orvel
