/*
 * Keeps a set of distinct byte rows, each with a zeroed payload the caller may fill. Entries are
 * packed one after another into large chunks and do not move once written; a separate slot table
 * finds them by hash through references. Insert looks a row up and, if it is new, has Grow and
 * MakeRoom secure the memory before it writes anything. Next walks the chunks in insertion order
 * without the slot table. Buffers come from Allocate, and a refused one surfaces as REFUSED with
 * the stored rows intact.
 */
#include "SQLEngine/Executor/ETree/Relational/ETDistinctRowSet.h"

#include <algorithm>
#include <cstring>

#include "DSI/MemoryManager.h"
#include "SQLEngine/Executor/TemporaryTable/ETByteHash.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"

namespace Orvel {
namespace SQLEngine {

namespace {

constexpr uint64_t CHUNK_SIZE = 65536;
constexpr uint64_t FIRST_SLOTS = 1024;
// An entry: the hash (8 bytes), the compared length (4), the length (4),
// the bytes, the payload.
constexpr uint64_t ENTRY_HEADER = 16;
constexpr uint64_t LENGTH_AT = 8;
constexpr uint64_t STORED_LENGTH_AT = 12;

} // namespace

ETDistinctRowSet::ETDistinctRowSet(DSI::MemoryManager* manager, uint32_t payloadSize)
    : m_manager(manager), m_payloadSize(payloadSize)
{}

// The buffers go back to the manager, which must therefore outlive the set.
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
    m_chunkEnds.clear();
    m_chunkUsed = 0;
    m_table.Release();
    m_manager->ReleaseBuffer(m_slots);
    // The null pointer makes the next Insert build a slot table first, so a cleared set can be
    // filled again.
    m_slots = nullptr;
    m_rowCount = 0;
    m_heldBytes = 0;
}

const unsigned char* ETDistinctRowSet::EntryAt(uint64_t reference) const noexcept
{
    // A reference is chunk number and offset in one number, plus 1, so that the entry at chunk 0,
    // offset 0 differs from a zeroed, empty slot. Chunk 2, offset 96 is stored as (2 << 32 | 96) +
    // 1.
    const uint64_t place = reference - 1;
    return m_chunks[place >> 32]->m_bytes.data() + (place & 0xFFFFFFFFu);
}

bool ETDistinctRowSet::Grow()
{
    const uint64_t oldCount = m_table.GetSlotCount();
    const uint64_t count = (0 == oldCount) ? FIRST_SLOTS : 2 * oldCount;
    // The new table is allocated while the old one still stands, so a refusal leaves the set
    // usable.
    DSI::MemoryBuffer* slots = Allocate(count * sizeof(Slot));
    if (nullptr == slots)
    {
        return false;
    }
    // A buffer's bytes are allocated as by new (aligned for any number) and
    // zeroed. The rows go in again in the order they lie, each read once.
    m_table.Reset(reinterpret_cast<Slot*>(slots->m_bytes.data()), count);
    // The stored rows are known to be distinct, so no bytes are compared and Find yields a free
    // slot.
    const auto isNone = [](const Slot&) { return false; };
    for (uint64_t chunk = 0; chunk < m_chunks.size(); ++chunk)
    {
        const unsigned char* bytes = m_chunks[chunk]->m_bytes.data();
        // m_chunkEnds covers the closed chunks only; the last one ends at m_chunkUsed.
        const uint64_t end = (chunk + 1 == m_chunks.size()) ? m_chunkUsed : m_chunkEnds[chunk];
        for (uint64_t offset = 0; offset < end;)
        {
            uint64_t hash;
            uint32_t stored;
            std::memcpy(&hash, bytes + offset, sizeof(hash));
            std::memcpy(&stored, bytes + offset + STORED_LENGTH_AT, sizeof(stored));
            m_table.Insert(m_table.Find(hash, isNone), Slot{((chunk << 32) | offset) + 1});
            // With 10 bytes stored and a payload of 8 the next entry starts 16 + 10 + 8 = 34 bytes
            // on. There is no padding, which is why numbers are read by memcpy and a payload has
            // no alignment to rely on.
            offset += ENTRY_HEADER + stored + m_payloadSize;
        }
    }
    m_manager->ReleaseBuffer(m_slots);
    m_heldBytes += (count - oldCount) * sizeof(Slot);
    m_slots = slots;
    return true;
}

bool ETDistinctRowSet::MakeRoom(uint64_t bytes)
{
    if (!m_chunks.empty() && (m_chunkUsed + bytes <= m_chunks.back()->m_size))
    {
        return true;
    }
    // An entry larger than a usual chunk gets one of its own size. If 65500 of 65536 bytes are
    // used and 40 are needed, a new chunk is opened, 65500 is recorded as the old one's end, and
    // its last 36 bytes stay unused.
    DSI::MemoryBuffer* chunk = Allocate(std::max(CHUNK_SIZE, bytes));
    if (nullptr == chunk)
    {
        return false;
    }
    if (!m_chunks.empty())
    {
        m_chunkEnds.push_back(m_chunkUsed);
    }
    m_chunks.push_back(chunk);
    m_heldBytes += chunk->m_size;
    m_chunkUsed = 0;
    return true;
}

DSI::MemoryBuffer* ETDistinctRowSet::Allocate(uint64_t size)
{
    // The donor is asked first, for the buffer and its overhead, and its refusal counts as a
    // failed allocation.
    if ((nullptr != m_donor) && !m_donor->GiveUpBlocksFor(size + DSI::MemoryManager::BUFFER_OVERHEAD))
    {
        return nullptr;
    }
    return m_manager->AllocateBuffer(size);
}

ETDistinctRowSet::Outcome ETDistinctRowSet::Insert(const unsigned char* bytes, uint32_t length)
{
    unsigned char* payload = nullptr;
    return Insert(bytes, length, length, payload);
}

// Only the first comparedLength bytes decide equality; the rest is stored along. With 8 compared
// of 20, a second row that agrees in those 8 is SEEN, and the payload returned is that of the
// first row, whose bytes are kept.
ETDistinctRowSet::Outcome ETDistinctRowSet::Insert(const unsigned char* bytes, uint32_t comparedLength,
                                                   uint32_t length, unsigned char*& payload, bool mayAdd)
{
    payload = nullptr;
    if ((nullptr == m_slots) && !Grow())
    {
        return Outcome::REFUSED;
    }
    const uint64_t hash = HashBytes(0, bytes, comparedLength);
    const auto isRow = [this, hash, bytes, comparedLength](const Slot& slot) {
        const unsigned char* entry = EntryAt(slot.m_reference);
        uint64_t entryHash;
        uint32_t entryLength;
        std::memcpy(&entryHash, entry, sizeof(entryHash));
        std::memcpy(&entryLength, entry + LENGTH_AT, sizeof(entryLength));
        return (entryHash == hash) && (entryLength == comparedLength) &&
               (0 == std::memcmp(entry + ENTRY_HEADER, bytes, comparedLength));
    };
    Slot* slot = &m_table.Find(hash, isRow);
    if (*slot)
    {
        unsigned char* entry = const_cast<unsigned char*>(EntryAt(slot->m_reference));
        uint32_t stored;
        std::memcpy(&stored, entry + STORED_LENGTH_AT, sizeof(stored));
        payload = entry + ENTRY_HEADER + stored;
        return Outcome::SEEN;
    }
    // A pure lookup ends here: an unknown row is REFUSED and the payload stays null.
    if (!mayAdd)
    {
        return Outcome::REFUSED;
    }
    // At most half the slots taken: probes stay short.
    if (m_table.IsFullFor(m_rowCount + 1))
    {
        if (!Grow())
        {
            return Outcome::REFUSED;
        }
        // Grow has released the buffer the old pointer led into, so the slot is sought again.
        slot = &m_table.Find(hash, isRow);
    }
    if (!MakeRoom(ENTRY_HEADER + length + m_payloadSize))
    {
        return Outcome::REFUSED;
    }
    unsigned char* entry = m_chunks.back()->m_bytes.data() + m_chunkUsed;
    std::memcpy(entry, &hash, sizeof(hash));
    std::memcpy(entry + LENGTH_AT, &comparedLength, sizeof(comparedLength));
    std::memcpy(entry + STORED_LENGTH_AT, &length, sizeof(length));
    if (0 != length)
    {
        std::memcpy(entry + ENTRY_HEADER, bytes, length);
    }
    payload = entry + ENTRY_HEADER + length;
    std::memset(payload, 0, m_payloadSize);
    // The slot is filled only after the entry is complete, and before m_chunkUsed advances,
    // because the reference needs the entry's start.
    m_table.Insert(*slot, Slot{((static_cast<uint64_t>(m_chunks.size() - 1) << 32) | m_chunkUsed) + 1});
    m_chunkUsed += ENTRY_HEADER + length + m_payloadSize;
    ++m_rowCount;
    return Outcome::NEW;
}

// A cursor of 0 starts at the first entry. It holds the place of the next entry without the plus 1
// of a reference, and is left unchanged when the rows run out. Rows inserted meanwhile are
// appended behind it, so the walk still reaches them; Clear makes it meaningless.
bool ETDistinctRowSet::Next(uint64_t& cursor, const unsigned char*& bytes, uint32_t& length,
                            unsigned char*& payload) const
{
    uint64_t chunk = cursor >> 32;
    uint64_t offset = cursor & 0xFFFFFFFFu;
    for (;;)
    {
        if (chunk >= m_chunks.size())
        {
            return false;
        }
        const uint64_t end = (chunk + 1 == m_chunks.size()) ? m_chunkUsed : m_chunkEnds[chunk];
        if (offset < end)
        {
            break;
        }
        ++chunk;
        offset = 0;
    }
    unsigned char* entry = m_chunks[chunk]->m_bytes.data() + offset;
    std::memcpy(&length, entry + STORED_LENGTH_AT, sizeof(length));
    bytes = entry + ENTRY_HEADER;
    payload = entry + ENTRY_HEADER + length;
    cursor = (chunk << 32) | (offset + ENTRY_HEADER + length + m_payloadSize);
    return true;
}

} // namespace SQLEngine
} // namespace Orvel
