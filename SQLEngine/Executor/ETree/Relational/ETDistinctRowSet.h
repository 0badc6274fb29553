#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/Executor/TemporaryTable/ETKeyHashTable.h"

namespace Orvel {
namespace DSI {
class MemoryManager;
struct MemoryBuffer;
} // namespace DSI
namespace SQLEngine {

class RowBlockStore;

// The rows a DISTINCT has seen, by their bytes, in buffers the memory manager
// grants: a hashed table of references into chunks that hold each row's
// hash, lengths and bytes. Rows of the same bytes are the same row under any
// collation; rows equal under their collation but stored differently are
// different here, and are left to the sort that follows.
//
// Grouping keeps with each row a payload of a fixed size (zeroed when the row
// is added) and bytes that are stored but not compared.
class ETDistinctRowSet
{
public:
    enum class Outcome
    {
        NEW,     // added
        SEEN,    // the same bytes were added before
        REFUSED, // not added: the memory manager refused room for it
    };

    // The manager (not owned) outlives the set.
    explicit ETDistinctRowSet(DSI::MemoryManager* manager, uint32_t payloadSize = 0);
    ~ETDistinctRowSet();

    ETDistinctRowSet(const ETDistinctRowSet&) = delete;
    ETDistinctRowSet& operator=(const ETDistinctRowSet&) = delete;

    Outcome Insert(const unsigned char* bytes, uint32_t length);
    // The first comparedLength of the length bytes decide which row they
    // are; the payload is the row's, added or seen (null when refused). It
    // stays in place until Clear. A row not seen is refused unless mayAdd.
    Outcome Insert(const unsigned char* bytes, uint32_t comparedLength, uint32_t length, unsigned char*& payload,
                   bool mayAdd = true);
    // The rows in the order they were added: the cursor starts at 0; false
    // after the last row.
    bool Next(uint64_t& cursor, const unsigned char*& bytes, uint32_t& length, unsigned char*& payload) const;
    // Forgets the rows and gives the buffers back.
    void Clear();
    // Where the manager refuses room, the donor's rows (read-only, of the
    // same manager; not owned; null: none) give up blocks first.
    void SetDonor(RowBlockStore* donor) noexcept { m_donor = donor; }

    uint64_t GetRowCount() const noexcept { return m_rowCount; }
    // The bytes of the buffers the set holds.
    uint64_t GetHeldBytes() const noexcept { return m_heldBytes; }

private:
    // The rows by their compared bytes: where a row's entry (its hash
    // first) lies, chunk index and offset, plus one.
    struct Slot
    {
        uint64_t m_reference;
        explicit operator bool() const noexcept { return 0 != m_reference; }
    };
    using Table = ETKeyHashTable<Slot>;

    const unsigned char* EntryAt(uint64_t reference) const noexcept;
    // Doubles the slots (or makes the first ones); false when refused.
    bool Grow();
    // Room for n more bytes in the last chunk; false when refused.
    bool MakeRoom(uint64_t bytes);
    // A buffer from the manager, once the donor gave up blocks for it.
    DSI::MemoryBuffer* Allocate(uint64_t size);

    DSI::MemoryManager* m_manager;
    RowBlockStore* m_donor = nullptr;
    uint32_t m_payloadSize;
    std::vector<DSI::MemoryBuffer*> m_chunks;
    // The bytes used of each chunk but the last.
    std::vector<uint64_t> m_chunkEnds;
    uint64_t m_chunkUsed = 0;
    // The buffer of the table's slots.
    DSI::MemoryBuffer* m_slots = nullptr;
    Table m_table;
    uint64_t m_rowCount = 0;
    uint64_t m_heldBytes = 0;
};

} // namespace SQLEngine
} // namespace Orvel
