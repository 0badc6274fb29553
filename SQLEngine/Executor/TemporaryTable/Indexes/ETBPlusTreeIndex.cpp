/*
 * Maps index keys to row numbers and delivers the rows through seeks and scans. Entries live in
 * one of three forms: a hash index when the leading key cells can be hashed, a B+ tree otherwise,
 * and a spilled index once memory runs short. Insertion tries the forms outside the tree first,
 * charges the memory manager for the growth and may then spill, which frees the form in memory. A
 * seek sets the position that the MoveNext calls advance. Equality seeks on the tree can go
 * through a side table of hash slots, which is dropped by a tree insert and built again on demand.
 */
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETBPlusTreeIndex.h"

#include <algorithm>
#include <cstring>

#include "DSI/MemoryManager.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/TemporaryTable/ETBinaryCellComparator.h"
#include "SQLEngine/Executor/TemporaryTable/ETByteHash.h"

namespace Orvel {
namespace SQLEngine {

namespace {

// Splits give both halves this count, so NODE_CAPACITY has to be even: with an odd one the copy
// loops would move an entry that neither count covers.
constexpr uint16_t HALF = ETBPlusTreeIndex::NODE_CAPACITY / 2;
// What the heap adds to each allocation, as charged for keys.
constexpr uint64_t ALLOCATION_OVERHEAD = 16;
// The tree spills once it holds this fraction of the memory limit: its keys
// take several times the bytes of a spilled index's entries, and the rest of
// the limit is then left to the rows beside it and to those entries.
constexpr uint64_t TREE_SHARE_OF_LIMIT = 4;
// The fewest slots of a hash; it has at least half as many slots again as
// keys, a power of 2.
constexpr uint64_t MIN_HASH_SLOTS = 16;

// Mixed into a key's hash for a NULL cell.
constexpr uint64_t NULL_CELL_MARK = 0xFF;

} // namespace

// One distinct key of the hash: its leaf and position, its first row and row
// count, the high half of its hash, and the value of a key of one cell hashed
// by its bytes when it has at most 8 (its length plus 1; 0 otherwise), which
// then decides equality without reaching the key. A probe of a unique key
// reads only its slot. A null leaf marks an empty slot.
struct ETBPlusTreeIndexHashSlot
{
    // A LeafNode, kept untyped here and cast back in SeekHashed. It is borrowed, and with
    // m_position it goes stale when keys move, so the table must not outlive a tree insert.
    const void* m_leaf;
    int64_t m_firstRow;
    uint64_t m_rowCount;
    uint32_t m_hashTag;
    uint16_t m_position;
    uint16_t m_inlineLength;
    unsigned char m_inline[8];
};

// Common head of both node kinds. The virtual destructor lets deleting the root free the whole
// tree through InnerNode and LeafNode.
struct ETBPlusTreeIndex::Node
{
    explicit Node(bool isLeaf) : m_entryCount(0), m_capacity(NODE_CAPACITY), m_isLeaf(isLeaf) {}
    virtual ~Node() = default;

    // Children of an inner node or keys of a leaf. An inner node with n children uses n - 1
    // separators.
    uint16_t m_entryCount;
    uint16_t m_capacity;
    // Decides the static_cast to LeafNode or InnerNode wherever the tree is walked. The casts are
    // unchecked, so it has to match the derived type.
    bool m_isLeaf;
};

struct ETBPlusTreeIndex::InnerNode : Node
{
    InnerNode() : Node(false), m_children(), m_separators(), m_separatorHashes() {}
    // Frees the children counted by m_entryCount; a split lowers that count, so children handed to
    // the new sibling are not deleted twice.
    ~InnerNode() override
    {
        for (uint16_t i = 0; i < m_entryCount; ++i)
        {
            delete m_children[i];
        }
    }

    // Inserts the child at position (at least 1) with its separator.
    void InsertChild(uint16_t position, Node* child, HashedKey separator)
    {
        for (uint16_t i = m_entryCount; i > position; --i)
        {
            m_children[i] = m_children[i - 1];
        }
        // Separators lie one index below their child, so this shift starts and stops one lower
        // than the shift of the children. Inserting at position 2 puts the separator at index 1.
        for (uint16_t i = m_entryCount - 1; i > position - 1; --i)
        {
            m_separators[i] = m_separators[i - 1];
            m_separatorHashes[i] = m_separatorHashes[i - 1];
        }
        m_children[position] = child;
        m_separators[position - 1] = separator.m_key;
        m_separatorHashes[position - 1] = separator.m_hash;
        ++m_entryCount;
    }

    Node* m_children[NODE_CAPACITY];
    // Separator i is the smallest key below child i + 1. The pointers are borrowed from the
    // leaves, which own the keys.
    const ETIndexKey* m_separators[NODE_CAPACITY - 1];
    uint64_t m_separatorHashes[NODE_CAPACITY - 1];
};

struct ETBPlusTreeIndex::LeafNode : Node
{
    LeafNode() : Node(true), m_keys(), m_hashes(), m_next(nullptr) {}
    // The leaf owns its keys but not m_next, which the parent frees as another child.
    ~LeafNode() override
    {
        for (uint16_t i = 0; i < m_entryCount; ++i)
        {
            delete m_keys[i];
        }
    }

    ETIndexKey* m_keys[NODE_CAPACITY];
    uint64_t m_hashes[NODE_CAPACITY];
    // The row numbers of the key at the same index, in insertion order. A stored key has at least
    // one row, which SeekHashed and SEEK_LAST count on.
    std::vector<int64_t> m_rowLists[NODE_CAPACITY];
    LeafNode* m_next;
};

ETBPlusTreeIndex::ETBPlusTreeIndex()
    : m_root(nullptr), m_currentLeaf(nullptr), m_keyPosition(0), m_rowPosition(0), m_keyRowCount(0), m_keyCount(0),
      m_memoryManager(nullptr), m_heldBytes(0), m_hashBuffer(nullptr), m_hashMask(0), m_isHashRefused(false)
{}

ETBPlusTreeIndex::~ETBPlusTreeIndex()
{
    DropHash();
    delete m_root;
    if (nullptr != m_memoryManager)
    {
        m_memoryManager->ReleaseHeld(m_heldBytes);
    }
}

// Sets how cells are hashed and moves the present charge from the old manager to the new one.
// DropHash comes first because the buffer must go back to the manager that gave it. m_cellHashing
// keeps the list as given, while m_hashing stays empty, which turns the side table off, when a
// cell is NONE or there is no manager.
void ETBPlusTreeIndex::SetEqualityHashing(const std::vector<ETIndexCellHashing>& hashing,
                                          DSI::MemoryManager* manager)
{
    DropHash();
    m_hashing.clear();
    if (nullptr != m_memoryManager)
    {
        m_memoryManager->ReleaseHeld(m_heldBytes);
    }
    if (nullptr != manager)
    {
        manager->ChargeHeld(m_heldBytes);
    }
    m_memoryManager = manager;
    m_isHashRefused = false;
    m_cellHashing = hashing;
    for (ETIndexCellHashing cell : hashing)
    {
        if ((ETIndexCellHashing::NONE == cell) || (nullptr == manager))
        {
            return;
        }
    }
    m_hashing = hashing;
}

// A capacity of 0 marks a cell that a spilled entry cannot hold. The count of hashed cells is read
// at the first insert to choose between hash index and tree, so this has to be called before any
// key is added.
void ETBPlusTreeIndex::SetSpilling(const std::vector<uint16_t>& cellCapacities, uint16_t hashedKeyCount,
                                   RowBlockStore* donor)
{
    m_spillCapacities = cellCapacities;
    m_hashedKeyCount = hashedKeyCount;
    m_spillDonor = donor;
    m_isSpillRefused = false;
}

// True when the first m_hashedKeyCount cells can be hashed. With hashing {BYTES, NONE}, a count of
// 1 passes and a count of 2 does not; a count of 0 fails, as nothing would be hashed.
bool ETBPlusTreeIndex::IsOrderHashable() const
{
    if ((0 == m_hashedKeyCount) || (m_hashedKeyCount > m_cellHashing.size()))
    {
        return false;
    }
    return std::find(m_cellHashing.begin(), m_cellHashing.begin() + m_hashedKeyCount, ETIndexCellHashing::NONE) ==
           m_cellHashing.begin() + m_hashedKeyCount;
}

// The hashed cells shrink to one hash in a spilled entry, so their capacities may be 0; the cells
// after them are stored and need room. With one hashed cell, capacities {0, 8} pass and {8, 0} do
// not.
bool ETBPlusTreeIndex::IsHashSpillable() const
{
    if (!IsOrderHashable() || (m_spillCapacities.size() != m_cellHashing.size()))
    {
        return false;
    }
    return std::find(m_spillCapacities.begin() + m_hashedKeyCount, m_spillCapacities.end(), 0) ==
           m_spillCapacities.end();
}

bool ETBPlusTreeIndex::CanSpill() const
{
    if (m_isSpillRefused || (nullptr == m_memoryManager) || (nullptr == m_keyComparator) ||
        !m_memoryManager->IsSwapAllowed())
    {
        return false;
    }
    // Without the hashed form the entry holds the full key, so one cell of capacity 0 is enough to
    // rule spilling out.
    return IsHashSpillable() ||
           (!m_spillCapacities.empty() &&
            (std::find(m_spillCapacities.begin(), m_spillCapacities.end(), 0) == m_spillCapacities.end()));
}

// Refreshes m_isInScanHash from the entry the spilled index now stands on. MoveNext reads the flag
// to end a bounded scan where the sought hash ends.
bool ETBPlusTreeIndex::IsInScanHash()
{
    uint64_t hash = 0;
    m_isInScanHash = m_spilled->GetCurrentHash(hash) && (hash == m_scanHash);
    return m_isInScanHash;
}

// Returns the one shared m_hashEntryKey, so the result holds only until the next call.
const ETIndexKey& ETBPlusTreeIndex::MakeHashEntryKey(const ETIndexKey& key)
{
    MakeHashEntryKey(key, m_hashEntryKey);
    return m_hashEntryKey;
}

// Builds the key of a hashed entry: one cell for the hash, then the cells that are not hashed. A
// key of 3 cells with 2 hashed becomes 2 cells, the hash and the third cell.
void ETBPlusTreeIndex::MakeHashEntryKey(const ETIndexKey& key, ETIndexKey& entryKey) const
{
    uint64_t hash = GetEntryHash(key);
    entryKey.resize(1 + m_spillCapacities.size() - m_hashedKeyCount);
    ETIndexKeyCell& cell = entryKey[0];
    cell.m_isNull = false;
    cell.m_bytes.resize(sizeof(hash));
    // Writes the hash high byte first, so that comparing the bytes from the left orders entries as
    // the numbers do. A hash of 0x0102 becomes six zero bytes, then 01 and 02.
    for (size_t i = sizeof(hash); i > 0; --i)
    {
        cell.m_bytes[i - 1] = static_cast<unsigned char>(hash & 0xFF);
        hash >>= 8;
    }
    // GetEntryHash has already thrown for a key with too few cells, so this range stays inside the
    // key.
    std::copy(key.begin() + m_hashedKeyCount, key.begin() + m_spillCapacities.size(), entryKey.begin() + 1);
}

// The hash under which a spilled entry is stored and sought. It uses HashCells even where
// m_orderHasher is set, so entries coming from the hash index are hashed anew, and seeks after the
// spill must use this method rather than GetOrderHash.
uint64_t ETBPlusTreeIndex::GetEntryHash(const ETIndexKey& key) const
{
    if (key.size() < m_spillCapacities.size())
    {
        // A prefix of the key has no hash.
        throw SEInvalidOperationException(
            "Seek", "SQLEngine/Executor/TemporaryTable/Indexes/ETBPlusTreeIndex.cpp", __LINE__);
    }
    return HashCells(key, m_hashedKeyCount);
}

// Fills a new spilled index from the hash index or the tree and frees the old form only after the
// last entry is in. Both exist side by side meanwhile, and a failure leaves the old form as it
// was.
void ETBPlusTreeIndex::Spill()
{
    std::unique_ptr<ETSpilledIndex> spilled;
    const bool isHashed = IsHashSpillable();
    try
    {
        if (isHashed)
        {
            // The hash, then the other key cells as the tree orders them.
            m_hashCellComparator.reset(new ETBinaryCellComparator());
            std::vector<ICellComparator*> comparators{m_hashCellComparator.get()};
            std::vector<uint16_t> capacities{sizeof(uint64_t)};
            for (size_t i = m_hashedKeyCount; i < m_spillCapacities.size(); ++i)
            {
                comparators.push_back(m_keyComparator->GetComparator(i));
                capacities.push_back(m_spillCapacities[i]);
            }
            m_hashComparator.reset(new ETIndexKeyComparator(comparators, false));
            m_hashEntryKey = ETIndexKey(capacities.size());
            spilled.reset(new ETSpilledIndex(capacities, *m_hashComparator, *m_memoryManager));
            spilled->SetHashKeyed();
        }
        else
        {
            spilled.reset(new ETSpilledIndex(m_spillCapacities, *m_keyComparator, *m_memoryManager));
        }
        spilled->SetDonor(m_spillDonor);
        // Lets the spilled index rebuild an entry's key from its row number: the source gives the
        // row's full key, which is then turned into the hashed form.
        if (isHashed && m_keySource)
        {
            m_sourceKey = ETIndexKey(m_spillCapacities.size());
            // Apart from m_hashEntryKey, which may hold a sought key meanwhile.
            spilled->SetEntrySource([this](int64_t rowNumber, ETIndexKey& entryKey) {
                m_keySource(rowNumber, m_sourceKey);
                MakeHashEntryKey(m_sourceKey, entryKey);
            });
        }
        if (nullptr != m_hashed)
        {
            m_hashed->ForEach([&](const ETIndexKey& key, int64_t row) {
                spilled->Append(isHashed ? MakeHashEntryKey(key) : key, row);
            });
        }
        // Leaves in key order, rows in insertion order: the entries of a key
        // go out in the order the spilled index keeps.
        for (const LeafNode* leaf = GetFirstLeaf(); nullptr != leaf; leaf = leaf->m_next)
        {
            for (uint16_t position = 0; position < leaf->m_entryCount; ++position)
            {
                const ETIndexKey& key = *leaf->m_keys[position];
                const ETIndexKey& entryKey = isHashed ? MakeHashEntryKey(key) : key;
                for (int64_t row : leaf->m_rowLists[position])
                {
                    spilled->Append(entryKey, row);
                }
            }
        }
    }
    catch (...)
    {
        // A key its cells cannot hold, or no memory for its blocks: the tree
        // serves as before, and is not moved again.
        m_isSpillRefused = true;
        // A non-null m_hashComparator also tells the other methods that the spilled index is keyed
        // by hash, so it must not stay set after a failed attempt.
        m_hashComparator.reset();
        m_hashCellComparator.reset();
        return;
    }
    // From here on nothing can fail. The leaves are freed, so the scan position into them is
    // cleared too: a scan under way does not carry on across a spill and needs a new seek.
    DropHash();
    m_hashed.reset();
    delete m_root;
    m_root = nullptr;
    m_currentLeaf = nullptr;
    m_isScanBounded = false;
    m_memoryManager->ReleaseHeld(m_heldBytes);
    m_heldBytes = 0;
    m_spilled = std::move(spilled);
}

// Gives the side table back to the manager and does nothing when there is none. It does not touch
// m_isHashRefused, so callers that want another attempt clear that flag themselves.
void ETBPlusTreeIndex::DropHash() noexcept
{
    if (nullptr != m_hashBuffer)
    {
        m_memoryManager->ReleaseBuffer(m_hashBuffer);
        m_hashBuffer = nullptr;
    }
}

// The byte count plus 1 for a key whose slot can hold its value, else 0. A value of 3 bytes gives
// 4 and an empty one gives 1; NULL, 9 bytes or a key of several cells gives 0, which sends the
// comparison to the key itself.
uint16_t ETBPlusTreeIndex::GetInlineLength(const ETIndexKey& key) const
{
    if ((1 != m_hashing.size()) || (ETIndexCellHashing::BYTES != m_hashing[0]) || key[0].m_isNull ||
        (key[0].m_bytes.size() > sizeof(ETBPlusTreeIndexHashSlot::m_inline)))
    {
        return 0;
    }
    return static_cast<uint16_t>(key[0].m_bytes.size() + 1);
}

uint64_t ETBPlusTreeIndex::HashKey(const ETIndexKey& key) const
{
    return HashCells(key, m_hashing.size());
}

// The hash that places a key in the hash index. It is 0 for tree keys, because the tree is used
// only when the order is not hashed.
uint64_t ETBPlusTreeIndex::GetOrderHash(const ETIndexKey& key) const
{
    if (!m_isHashOrdered)
    {
        return 0;
    }
    if (key.size() < m_hashedKeyCount)
    {
        // A prefix of the hashed cells has no place in hash order.
        throw SEInvalidOperationException(
            "Seek", "SQLEngine/Executor/TemporaryTable/Indexes/ETBPlusTreeIndex.cpp", __LINE__);
    }
    return (nullptr != m_orderHasher) ? m_orderHasher(key) : HashCells(key, m_hashedKeyCount);
}

// Orders by hash first and by key cells among equal hashes. In the tree both hashes are 0, so the
// key comparator decides.
int32_t ETBPlusTreeIndex::Compare(uint64_t leftHash, const ETIndexKey& left, uint64_t rightHash,
                                  const ETIndexKey& right) const
{
    if (leftHash != rightHash)
    {
        return (leftHash < rightHash) ? -1 : 1;
    }
    return m_keyComparator->Compare(left, right);
}

// Hashes the first count cells, feeding the running value into each step so that the order of the
// cells matters. A NULL cell adds a mark instead of bytes, which keeps it in the hash at its
// place.
uint64_t ETBPlusTreeIndex::HashCells(const ETIndexKey& key, size_t count) const
{
    uint64_t hash = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const ETIndexKeyCell& cell = key[i];
        if (cell.m_isNull)
        {
            hash = MixHash(hash, NULL_CELL_MARK);
            continue;
        }
        size_t length = cell.m_bytes.size();
        // Trailing spaces and tabs are left out, so that "ab" and "ab" followed by blanks get the
        // same hash and meet in the same probe sequence.
        if (ETIndexCellHashing::TEXT_UNPADDED == m_cellHashing[i])
        {
            while ((0 != length) && ((0x20 == cell.m_bytes[length - 1]) || (0x09 == cell.m_bytes[length - 1])))
            {
                --length;
            }
        }
        hash = HashBytes(hash, cell.m_bytes.data(), length);
    }
    return hash;
}

// Tells whether SeekHashed can serve this key, building the side table on first need after an
// insert. When the manager refuses the buffer the refusal is remembered until the next tree
// insert, and seeks go down the tree instead.
bool ETBPlusTreeIndex::IsHashUsable(const ETIndexKey& key)
{
    if (m_hashing.empty() || (key.size() < m_hashing.size()))
    {
        return false;
    }
    if (nullptr != m_hashBuffer)
    {
        return true;
    }
    if (m_isHashRefused)
    {
        return false;
    }
    const uint64_t slotCount = m_keyCount;
    // Doubles the size until it is at least one and a half times the key count: 11 keys need 16
    // slots and get 16, 12 keys need 18 and get 32. Free slots always remain, which is what ends a
    // probe for a missing key.
    uint64_t slots = MIN_HASH_SLOTS;
    while (slots < slotCount + slotCount / 2)
    {
        slots *= 2;
    }
    m_hashBuffer = m_memoryManager->AllocateBuffer(slots * sizeof(ETBPlusTreeIndexHashSlot));
    if (nullptr == m_hashBuffer)
    {
        m_isHashRefused = true;
        return false;
    }
    // With a power of 2 slots, this mask replaces a division when a hash is mapped to its slot.
    m_hashMask = slots - 1;
    ETBPlusTreeIndexHashSlot* table = reinterpret_cast<ETBPlusTreeIndexHashSlot*>(m_hashBuffer->m_bytes.data());
    // Enters the tree's distinct keys by linear probing, wrapping at the end of the table. A null
    // m_leaf is taken as a free slot before anything has been written, so the buffer must arrive
    // zeroed.
    for (const LeafNode* leaf = GetFirstLeaf(); nullptr != leaf; leaf = leaf->m_next)
    {
        for (uint16_t position = 0; position < leaf->m_entryCount; ++position)
        {
            const ETIndexKey& key = *leaf->m_keys[position];
            const uint64_t hash = HashKey(key);
            uint64_t slot = hash & m_hashMask;
            while (nullptr != table[slot].m_leaf)
            {
                slot = (slot + 1) & m_hashMask;
            }
            ETBPlusTreeIndexHashSlot& entry = table[slot];
            entry.m_leaf = leaf;
            entry.m_firstRow = leaf->m_rowLists[position].front();
            entry.m_rowCount = leaf->m_rowLists[position].size();
            entry.m_position = position;
            entry.m_inlineLength = GetInlineLength(key);
            entry.m_hashTag = static_cast<uint32_t>(hash >> 32);
            // An empty value (length 1) has no bytes to copy, nor a buffer.
            if (entry.m_inlineLength > 1)
            {
                std::memcpy(entry.m_inline, key[0].m_bytes.data(), entry.m_inlineLength - 1u);
            }
        }
    }
    return true;
}

// Finds a key through the side table and leaves the scan as if its first row had just been
// delivered. Needs IsHashUsable to have returned true for this key.
bool ETBPlusTreeIndex::SeekHashed(const ETIndexKey& key, int64_t& rowNumber)
{
    const ETBPlusTreeIndexHashSlot* table =
        reinterpret_cast<const ETBPlusTreeIndexHashSlot*>(m_hashBuffer->m_bytes.data());
    const uint64_t hash = HashKey(key);
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    const uint16_t inlineLength = GetInlineLength(key);
    for (uint64_t slot = hash & m_hashMask; nullptr != table[slot].m_leaf; slot = (slot + 1) & m_hashMask)
    {
        const ETBPlusTreeIndexHashSlot& entry = table[slot];
        // The low bits of the hash chose the slot and the high 32 bits are compared here, so most
        // other keys in the chain are passed over without reading their leaf. Different inline
        // lengths mean different keys.
        if ((tag != entry.m_hashTag) || (inlineLength != entry.m_inlineLength))
        {
            continue;
        }
        LeafNode* leaf = static_cast<LeafNode*>(const_cast<void*>(entry.m_leaf));
        const bool isEqual =
            (0 != inlineLength)
                ? ((1 == inlineLength) || (0 == std::memcmp(entry.m_inline, key[0].m_bytes.data(), inlineLength - 1u)))
                : (0 == m_keyComparator->Compare(*leaf->m_keys[entry.m_position], key));
        if (isEqual)
        {
            m_currentLeaf = leaf;
            m_keyPosition = entry.m_position;
            // The first row came from the slot, so the next one is at index 1. With the row count
            // also from the slot, MoveNextInKey can end a key of one row without reading the leaf.
            m_rowPosition = 1;
            m_keyRowCount = entry.m_rowCount;
            rowNumber = entry.m_firstRow;
            return true;
        }
    }
    // Clears the position, so that a MoveNext after a miss delivers nothing.
    m_currentLeaf = nullptr;
    return false;
}

// Whether prefetching can pay off for this mode with the present form. The test is a range over
// the mode values from SEEK_EQUAL to SEEK_GREATER_OR_EQUAL, so the order of those constants
// matters. A plain tree qualifies only for equality, through its side table.
bool ETBPlusTreeIndex::CanPrefetch(uint32_t mode) const
{
    if ((nullptr != m_hashed) || ((nullptr != m_spilled) && (nullptr != m_hashComparator)))
    {
        return (SEEK_EQUAL <= mode) && (mode <= SEEK_GREATER_OR_EQUAL);
    }
    return (SEEK_EQUAL == mode) && (nullptr == m_spilled) && !m_hashing.empty() && !m_isHashRefused;
}

// First of two steps: computes the hash and starts loading where a later seek will look. The
// caller passes the hash on to PrefetchEntries, and should use it only when this returns true.
bool ETBPlusTreeIndex::PrefetchKey(const ETIndexKey& key, uint32_t mode, uint64_t& hash)
{
    if ((mode < SEEK_EQUAL) || (mode > SEEK_GREATER_OR_EQUAL))
    {
        return false;
    }
    if (nullptr != m_hashed)
    {
        // Short keys are turned away here, since GetOrderHash would throw for them. An unbuilt
        // table is not built for a prefetch; that is left to the seek.
        if (!m_hashed->IsBuilt() || (key.size() < m_hashedKeyCount))
        {
            return false;
        }
        hash = GetOrderHash(key);
        m_hashed->PrefetchHash(hash, false);
        return true;
    }
    if ((nullptr != m_spilled) && (nullptr != m_hashComparator))
    {
        if (key.size() < m_spillCapacities.size())
        {
            return false;
        }
        hash = GetEntryHash(key);
        return m_spilled->PrefetchHash(hash, false);
    }
    if ((SEEK_EQUAL == mode) && (nullptr == m_spilled) && (nullptr != m_hashBuffer) &&
        (key.size() >= m_hashing.size()))
    {
        hash = HashKey(key);
        __builtin_prefetch(reinterpret_cast<const ETBPlusTreeIndexHashSlot*>(m_hashBuffer->m_bytes.data()) +
                           (hash & m_hashMask));
        return true;
    }
    return false;
}

// Second step, for the hash that PrefetchKey gave. It does nothing for the tree, whose slots
// already hold the first row.
void ETBPlusTreeIndex::PrefetchEntries(uint64_t hash)
{
    if (nullptr != m_hashed)
    {
        m_hashed->PrefetchHash(hash, true);
    }
    else if ((nullptr != m_spilled) && (nullptr != m_hashComparator))
    {
        m_spilled->PrefetchHash(hash, true);
    }
}

// Has to come before the first insert: keys already stored are not put in order again, and
// inserting without comparators throws.
void ETBPlusTreeIndex::SetComparators(const std::vector<ICellComparator*>& comparators)
{
    m_keyComparator.reset(new ETIndexKeyComparator(comparators));
}

// The smallest key under a node, found by following first children. The key stays owned by its
// leaf, and the node must not be empty.
ETBPlusTreeIndex::HashedKey ETBPlusTreeIndex::GetFirstKey(const Node* node)
{
    while (!node->m_isLeaf)
    {
        node = static_cast<const InnerNode*>(node)->m_children[0];
    }
    const LeafNode* leaf = static_cast<const LeafNode*>(node);
    return HashedKey{leaf->m_hashes[0], leaf->m_keys[0]};
}

// Index of the first key not below the sought one. Among keys 10, 20, 30 a search for 25 gives 2,
// not found; one for 40 gives 3, the entry count, which MoveNext reads as a step to the next leaf.
uint16_t ETBPlusTreeIndex::LowerBound(const LeafNode* leaf, uint64_t hash, const ETIndexKey& key,
                                      bool& isFound) const
{
    uint16_t low = 0;
    uint16_t high = leaf->m_entryCount;
    while (low < high)
    {
        const uint16_t middle = static_cast<uint16_t>((low + high) / 2);
        if (Compare(leaf->m_hashes[middle], *leaf->m_keys[middle], hash, key) < 0)
        {
            low = static_cast<uint16_t>(middle + 1);
        }
        else
        {
            high = middle;
        }
    }
    isFound = (low < leaf->m_entryCount) && (0 == Compare(leaf->m_hashes[low], *leaf->m_keys[low], hash, key));
    return low;
}

// The child to descend into: the number of separators not above the key. With separators 10, 20,
// 30 the key 5 gives child 0 and 20 gives child 2, because a separator equals the first key of the
// child to its right.
uint16_t ETBPlusTreeIndex::UpperBound(const InnerNode* inner, uint64_t hash, const ETIndexKey& key) const
{
    uint16_t low = 0;
    uint16_t high = static_cast<uint16_t>(inner->m_entryCount - 1);
    while (low < high)
    {
        const uint16_t middle = static_cast<uint16_t>((low + high) / 2);
        if (Compare(inner->m_separatorHashes[middle], *inner->m_separators[middle], hash, key) <= 0)
        {
            low = static_cast<uint16_t>(middle + 1);
        }
        else
        {
            high = middle;
        }
    }
    return low;
}

// Takes ownership of the key. The tree keeps it; the other forms read it, and it is freed on
// return.
void ETBPlusTreeIndex::Insert(ETIndexKey* key, int64_t rowNumber)
{
    std::unique_ptr<ETIndexKey> owned(key);
    if (!InsertOutsideTree(*owned, rowNumber))
    {
        InsertIntoTree(owned.release(), rowNumber);
    }
}

// Leaves the caller's key alone and copies it only when the tree has to hold it.
void ETBPlusTreeIndex::Insert(const ETIndexKey& key, int64_t rowNumber, uint64_t location)
{
    if (!InsertOutsideTree(key, rowNumber, location))
    {
        InsertIntoTree(new ETIndexKey(key), rowNumber);
    }
}

// Stores the row in the spilled or the hash index and returns true, or returns false when the tree
// has to take it. The first insert chooses the form, and that choice holds until a spill.
bool ETBPlusTreeIndex::InsertOutsideTree(const ETIndexKey& key, int64_t rowNumber, uint64_t location)
{
    if (nullptr != m_spilled)
    {
        m_spilled->Append((nullptr != m_hashComparator) ? MakeHashEntryKey(key) : key, rowNumber);
        return true;
    }
    if (nullptr == m_keyComparator)
    {
        throw SEInvalidOperationException("Insert", "SQLEngine/Executor/TemporaryTable/Indexes/ETBPlusTreeIndex.cpp",
                                          __LINE__);
    }
    if ((0 == m_keyCount) && (nullptr == m_root) && (nullptr == m_hashed))
    {
        // Set once, before the first key.
        m_isHashOrdered = IsOrderHashable();
        if (m_isHashOrdered)
        {
            m_hashed.reset(new ETHashIndex(*m_keyComparator, m_hashedKeyCount, m_rowKeys));
        }
    }
    if (nullptr == m_hashed)
    {
        return false;
    }
    m_hashed->Add(key, GetOrderHash(key), rowNumber, location);
    // Counts added rows here, whereas the tree counts distinct keys.
    ++m_keyCount;
    // Comes last because it may spill, which destroys m_hashed.
    ChargeAndSpill(m_hashed->GetHeldBytes());
    return true;
}

// Takes the new total, not the increase, and charges the difference: going from 1000 to 1200 bytes
// charges 200. A lower total is ignored, so the charge does not shrink here.
void ETBPlusTreeIndex::Charge(uint64_t held)
{
    if (held > m_heldBytes)
    {
        if (nullptr != m_memoryManager)
        {
            m_memoryManager->ChargeHeld(held - m_heldBytes);
        }
        m_heldBytes = held;
    }
}

void ETBPlusTreeIndex::ChargeAndSpill(uint64_t held)
{
    Charge(held);
    // Spills when the index alone passes its share, 100 MB under a limit of 400 MB, or when
    // overall use passes the limit, however small the index is.
    if ((nullptr != m_memoryManager) &&
        ((m_heldBytes > m_memoryManager->GetLimit() / TREE_SHARE_OF_LIMIT) ||
         (m_memoryManager->GetUsed() > m_memoryManager->GetLimit())) &&
        CanSpill())
    {
        Spill();
    }
}

// Adds one row to the tree, taking ownership of the key, and estimates the bytes this adds. The
// first call makes a single leaf as the root.
void ETBPlusTreeIndex::InsertIntoTree(ETIndexKey* key, int64_t rowNumber)
{
    std::unique_ptr<ETIndexKey> owned(key);
    if (nullptr == m_root)
    {
        LeafNode* leaf = new LeafNode();
        m_root = leaf;
        m_currentLeaf = leaf;
        m_keyPosition = 0;
        m_rowPosition = 0;
    }
    bool isDuplicate = false;
    const uint64_t hash = GetOrderHash(*key);
    // The tree takes the key before any change; a duplicate stays here.
    owned.release();
    const InsertResult result = InsertIntoNode(m_root, key, hash, rowNumber, isDuplicate);
    // A duplicate key costs just one more row number, 8 bytes.
    uint64_t held = sizeof(int64_t);
    if (isDuplicate)
    {
        delete key;
    }
    else
    {
        ++m_keyCount;
        // The key's cells and bytes, its row list, and its share of a leaf
        // (at least half full) and of the nodes above.
        held += sizeof(ETIndexKey) + key->capacity() * sizeof(ETIndexKeyCell) + 3 * ALLOCATION_OVERHEAD +
                (sizeof(LeafNode) + sizeof(InnerNode) / HALF) / HALF;
        for (const ETIndexKeyCell& cell : *key)
        {
            held += cell.m_bytes.capacity() + ((0 == cell.m_bytes.capacity()) ? 0 : ALLOCATION_OVERHEAD);
        }
    }
    // Keys moved within or between leaves, or a key has one more row: the
    // hash is made again.
    DropHash();
    m_isHashRefused = false;
    // The root itself was split, so a new root takes the old one and its sibling as two children.
    // This is the one place where the tree grows in height, which keeps the leaves at equal depth.
    if (nullptr != result.m_newSibling)
    {
        InnerNode* root = new InnerNode();
        root->m_children[0] = m_root;
        root->m_children[1] = result.m_newSibling;
        const HashedKey separator = GetFirstKey(result.m_newSibling);
        root->m_separators[0] = separator.m_key;
        root->m_separatorHashes[0] = separator.m_hash;
        root->m_entryCount = 2;
        m_root = root;
    }
    // Must stay the last step: it may spill and delete the nodes and keys used above.
    ChargeAndSpill(m_heldBytes + held);
}

ETBPlusTreeIndex::InsertResult ETBPlusTreeIndex::InsertIntoNode(Node* node, ETIndexKey* key, uint64_t hash,
                                                                int64_t rowNumber, bool& isDuplicate)
{
    return node->m_isLeaf ? InsertIntoLeaf(static_cast<LeafNode*>(node), key, hash, rowNumber, isDuplicate)
                          : InsertIntoInner(static_cast<InnerNode*>(node), key, hash, rowNumber, isDuplicate);
}

// Adds the row to an equal key's list, or enters the key at its sorted place, splitting a full
// leaf first. The new right sibling goes back to the caller, which has to link it into the parent.
ETBPlusTreeIndex::InsertResult ETBPlusTreeIndex::InsertIntoLeaf(LeafNode* leaf, ETIndexKey* key, uint64_t hash,
                                                                int64_t rowNumber, bool& isDuplicate)
{
    bool isFound = false;
    const uint16_t position = LowerBound(leaf, hash, *key, isFound);
    if (isFound)
    {
        leaf->m_rowLists[position].push_back(rowNumber);
        isDuplicate = true;
        return InsertResult{nullptr, false};
    }
    std::vector<int64_t> rows{rowNumber};
    LeafNode* target = leaf;
    uint16_t targetPosition = position;
    LeafNode* right = nullptr;
    if (NODE_CAPACITY == leaf->m_entryCount)
    {
        right = new LeafNode();
        for (uint16_t i = HALF; i < NODE_CAPACITY; ++i)
        {
            right->m_keys[i - HALF] = leaf->m_keys[i];
            right->m_hashes[i - HALF] = leaf->m_hashes[i];
            // Swapping moves the list without copying row numbers and leaves an empty one behind
            // for later use.
            right->m_rowLists[i - HALF].swap(leaf->m_rowLists[i]);
            leaf->m_keys[i] = nullptr;
        }
        right->m_entryCount = HALF;
        leaf->m_entryCount = HALF;
        // The new leaf enters the chain right after the old one, so scans along m_next still meet
        // the keys in order.
        right->m_next = leaf->m_next;
        leaf->m_next = right;
        // A key that belongs at HALF becomes the first key of the right leaf. That needs no
        // report, since the parent reads the sibling's first key after this insert.
        if (position >= HALF)
        {
            target = right;
            targetPosition = static_cast<uint16_t>(position - HALF);
        }
    }
    // Swapping each list upward brings the empty list from past the end down to the target
    // position, where the new row list then takes its place.
    for (uint16_t i = target->m_entryCount; i > targetPosition; --i)
    {
        target->m_keys[i] = target->m_keys[i - 1];
        target->m_hashes[i] = target->m_hashes[i - 1];
        target->m_rowLists[i].swap(target->m_rowLists[i - 1]);
    }
    target->m_keys[targetPosition] = key;
    target->m_hashes[targetPosition] = hash;
    target->m_rowLists[targetPosition].swap(rows);
    ++target->m_entryCount;
    return InsertResult{right, (target == leaf) && (0 == targetPosition)};
}

// Inserts below the chosen child and then repairs this node: a changed first key updates its
// separator, and a new sibling is placed right after the child, splitting this node when it is
// full.
ETBPlusTreeIndex::InsertResult ETBPlusTreeIndex::InsertIntoInner(InnerNode* inner, ETIndexKey* key, uint64_t hash,
                                                                 int64_t rowNumber, bool& isDuplicate)
{
    const uint16_t child = UpperBound(inner, hash, *key);
    const InsertResult below = InsertIntoNode(inner->m_children[child], key, hash, rowNumber, isDuplicate);
    bool isFirstKeyChanged = false;
    if (below.m_isFirstKeyChanged)
    {
        if (child > 0)
        {
            inner->m_separators[child - 1] = key;
            inner->m_separatorHashes[child - 1] = hash;
        }
        else
        {
            // Child 0 has no separator in this node, so the change is passed up to an ancestor
            // that may hold one.
            isFirstKeyChanged = true;
        }
    }
    if (nullptr == below.m_newSibling)
    {
        return InsertResult{nullptr, isFirstKeyChanged};
    }
    InnerNode* right = nullptr;
    InnerNode* holder = inner;
    uint16_t position = static_cast<uint16_t>(child + 1);
    if (NODE_CAPACITY == inner->m_entryCount)
    {
        right = new InnerNode();
        for (uint16_t i = HALF; i < NODE_CAPACITY; ++i)
        {
            right->m_children[i - HALF] = inner->m_children[i];
            inner->m_children[i] = nullptr;
        }
        // Separator HALF - 1, between the two halves, is not copied. It becomes the separator of
        // the new sibling, which the parent obtains through GetFirstKey.
        for (uint16_t i = HALF; i < NODE_CAPACITY - 1; ++i)
        {
            right->m_separators[i - HALF] = inner->m_separators[i];
            right->m_separatorHashes[i - HALF] = inner->m_separatorHashes[i];
        }
        right->m_entryCount = HALF;
        inner->m_entryCount = HALF;
        // The new child goes next to the one it was split from. If that was child HALF - 1, it is
        // appended to the left node at position HALF.
        if (child >= HALF)
        {
            holder = right;
            position = static_cast<uint16_t>(child - HALF + 1);
        }
    }
    holder->InsertChild(position, below.m_newSibling, GetFirstKey(below.m_newSibling));
    return InsertResult{right, isFirstKeyChanged};
}

// The leftmost leaf, where ordered walks start, or null when there is no tree, as with the hash or
// spilled form.
ETBPlusTreeIndex::LeafNode* ETBPlusTreeIndex::GetFirstLeaf() const
{
    Node* node = m_root;
    while ((nullptr != node) && !node->m_isLeaf)
    {
        node = static_cast<InnerNode*>(node)->m_children[0];
    }
    return static_cast<LeafNode*>(node);
}

ETBPlusTreeIndex::LeafNode* ETBPlusTreeIndex::GetLastLeaf() const
{
    Node* node = m_root;
    while ((nullptr != node) && !node->m_isLeaf)
    {
        InnerNode* inner = static_cast<InnerNode*>(node);
        node = inner->m_children[inner->m_entryCount - 1];
    }
    return static_cast<LeafNode*>(node);
}

// Descends to the leaf where the key is or would be. Needs a root; Seek checks for one before
// calling.
const ETBPlusTreeIndex::LeafNode* ETBPlusTreeIndex::FindLeaf(uint64_t hash, const ETIndexKey& key) const
{
    const Node* node = m_root;
    while (!node->m_isLeaf)
    {
        const InnerNode* inner = static_cast<const InnerNode*>(node);
        node = inner->m_children[UpperBound(inner, hash, key)];
    }
    return static_cast<const LeafNode*>(node);
}

// Delivers the next row in the present form, going on to the following keys. On the tree,
// m_keyPosition and m_rowPosition name the next row to deliver, and running off the last leaf
// leaves the position null, so further calls return false too.
bool ETBPlusTreeIndex::MoveNext(int64_t& rowNumber)
{
    if (nullptr != m_spilled)
    {
        // After a seek by hash the scan stays within that hash. Once it has left, or the seek
        // found nothing, the flag keeps further calls from delivering entries of other hashes.
        if (m_isScanBounded && !m_isInScanHash)
        {
            return false;
        }
        if (m_isScanBounded)
        {
            m_isInScanHash = m_spilled->MoveNextInHash(rowNumber);
            return m_isInScanHash;
        }
        return m_spilled->MoveNext(rowNumber);
    }
    if (nullptr != m_hashed)
    {
        const bool isFound = m_hashed->MoveNext(rowNumber);
        Charge(m_hashed->GetHeldBytes());
        return isFound;
    }
    while (nullptr != m_currentLeaf)
    {
        if (m_keyPosition < m_currentLeaf->m_entryCount)
        {
            const std::vector<int64_t>& rows = m_currentLeaf->m_rowLists[m_keyPosition];
            if (m_rowPosition < rows.size())
            {
                // Kept for MoveNextInKey, which compares against this count instead of reading the
                // list's size.
                m_keyRowCount = rows.size();
                rowNumber = rows[m_rowPosition++];
                return true;
            }
            ++m_keyPosition;
            m_rowPosition = 0;
            continue;
        }
        m_currentLeaf = m_currentLeaf->m_next;
        m_keyPosition = 0;
        m_rowPosition = 0;
    }
    return false;
}

// Delivers another row of the key just delivered and returns false at its last row, without going
// on to the next key as MoveNext does.
bool ETBPlusTreeIndex::MoveNextInKey(int64_t& rowNumber)
{
    if (nullptr != m_spilled)
    {
        return m_spilled->MoveNextInKey(rowNumber);
    }
    if (nullptr != m_hashed)
    {
        return m_hashed->MoveNextInKey(rowNumber);
    }
    // A delivered row leaves the row position past it, on its key.
    if ((nullptr == m_currentLeaf) || (0 == m_rowPosition) || (m_rowPosition >= m_keyRowCount))
    {
        return false;
    }
    rowNumber = m_currentLeaf->m_rowLists[m_keyPosition][m_rowPosition++];
    return true;
}

// The key of the row last delivered, or null when there is none. The index still owns it, and for
// the tree a spill frees it.
const ETIndexKey* ETBPlusTreeIndex::GetCurrentKey() const
{
    if (nullptr != m_spilled)
    {
        // A hashed entry does not keep its key.
        return (nullptr != m_hashComparator) ? nullptr : m_spilled->GetCurrentKey();
    }
    if (nullptr != m_hashed)
    {
        return m_hashed->GetCurrentKey();
    }
    // After a delivery the key position stays on the delivered row's key.
    if ((nullptr == m_currentLeaf) || (m_keyPosition >= m_currentLeaf->m_entryCount) || (0 == m_rowPosition))
    {
        return nullptr;
    }
    return m_currentLeaf->m_keys[m_keyPosition];
}

// Starts a scan at a key. The position may equal the leaf's entry count, and MoveNext then begins
// with the next leaf.
bool ETBPlusTreeIndex::DeliverFrom(LeafNode* leaf, uint16_t keyPosition, int64_t& rowNumber)
{
    m_currentLeaf = leaf;
    m_keyPosition = keyPosition;
    m_rowPosition = 0;
    return MoveNext(rowNumber);
}

// Positions the scan by mode and delivers its first row, or returns false when nothing matches.
// The form in use decides which modes work: where the order is by hash, modes that need the keys'
// own order throw.
bool ETBPlusTreeIndex::Seek(const ETIndexKey& key, uint32_t mode, int64_t& rowNumber)
{
    if ((nullptr != m_spilled) && (nullptr == m_hashComparator))
    {
        return m_spilled->Seek(key, mode, rowNumber);
    }
    if (nullptr != m_spilled)
    {
        m_isScanBounded = false;
        switch (mode)
        {
        case SEEK_FIRST:
            return m_spilled->Seek(key, mode, rowNumber);
        case SEEK_EQUAL:
        case SEEK_GREATER:
        case SEEK_GREATER_OR_EQUAL:
        {
            m_scanHash = GetEntryHash(key);
            m_isScanBounded = true;
            // Cleared before the search, so that after a miss MoveNext finds the scan already
            // ended.
            m_isInScanHash = false;
            // SeekHash may land on an entry of a later hash, which does not count as found;
            // IsInScanHash checks that and records it for MoveNext.
            return m_spilled->SeekHash(m_scanHash, key, m_hashedKeyCount, mode, rowNumber) && IsInScanHash();
        }
        default:
            // Hashes keep no order of the hashed cells.
            throw SEInvalidOperationException(
                "Seek", "SQLEngine/Executor/TemporaryTable/Indexes/ETBPlusTreeIndex.cpp", __LINE__);
        }
    }
    m_isScanBounded = false;
    if (nullptr != m_hashed)
    {
        if ((SEEK_FIRST_NOT_NULL == mode) || (SEEK_LAST == mode))
        {
            // Hashes keep no order of the hashed cells.
            throw SEInvalidOperationException(
                "Seek", "SQLEngine/Executor/TemporaryTable/Indexes/ETBPlusTreeIndex.cpp", __LINE__);
        }
        const uint64_t hash = ((SEEK_EQUAL <= mode) && (mode <= SEEK_GREATER_OR_EQUAL)) ? GetOrderHash(key) : 0;
        const bool isFound = m_hashed->Seek(key, hash, mode, rowNumber);
        // Its table, made at the first seek after new keys.
        Charge(m_hashed->GetHeldBytes());
        return isFound;
    }
    if ((nullptr == m_root) || (nullptr == m_keyComparator))
    {
        return false;
    }
    switch (mode)
    {
        case SEEK_FIRST:
            return DeliverFrom(GetFirstLeaf(), 0, rowNumber);
        case SEEK_FIRST_NOT_NULL:
            // Uses a key of default cells, one for each column, as the lower bound and delivers
            // the first entry past it.
            return Seek(ETIndexKey(m_keyComparator->GetColumnCount()), SEEK_GREATER, rowNumber);
        case SEEK_LAST:
        {
            LeafNode* leaf = GetLastLeaf();
            // A leaf in the tree holds at least one key, so the last index is valid. The row
            // delivered is the one inserted last under the greatest key.
            const std::vector<int64_t>& rows = leaf->m_rowLists[leaf->m_entryCount - 1];
            rowNumber = rows.back();
            // Nothing follows the last row.
            m_currentLeaf = leaf;
            m_keyPosition = leaf->m_entryCount;
            m_rowPosition = 0;
            return true;
        }
        case SEEK_EQUAL:
            // A miss in the side table is final, since the table holds the tree's distinct keys.
            // The descent below runs only when the table cannot be used.
            if (IsHashUsable(key))
            {
                return SeekHashed(key, rowNumber);
            }
            [[fallthrough]];
        case SEEK_GREATER:
        case SEEK_GREATER_OR_EQUAL:
        {
            bool isFound = false;
            const uint64_t hash = GetOrderHash(key);
            LeafNode* leaf = const_cast<LeafNode*>(FindLeaf(hash, key));
            // The leaf may hold only smaller keys. The position is then its entry count, and the
            // first greater key is the first one of the next leaf.
            uint16_t position = LowerBound(leaf, hash, key, isFound);
            if (SEEK_EQUAL == mode)
            {
                if (!isFound)
                {
                    m_currentLeaf = nullptr;
                    return false;
                }
                return DeliverFrom(leaf, position, rowNumber);
            }
            if (isFound && (SEEK_GREATER == mode))
            {
                ++position; // past the equal key, to the next leaf after the last
            }
            return DeliverFrom(leaf, position, rowNumber);
        }
        default:
            return false;
    }
}

// Counts the inner levels along the first children: 0 for a single leaf or no tree, 1 for a root
// directly above leaves.
uint32_t ETBPlusTreeIndex::GetHeight() const
{
    uint32_t height = 0;
    for (const Node* node = m_root; (nullptr != node) && !node->m_isLeaf;
         node = static_cast<const InnerNode*>(node)->m_children[0])
    {
        ++height;
    }
    return height;
}

// The keys dividing the root's children, one fewer than the children; empty when the root is a
// leaf or missing. The pointers belong to the leaves and end with a spill or the index.
std::vector<const ETIndexKey*> ETBPlusTreeIndex::GetRootSeparators() const
{
    std::vector<const ETIndexKey*> separators;
    if ((nullptr != m_root) && !m_root->m_isLeaf)
    {
        const InnerNode* inner = static_cast<const InnerNode*>(m_root);
        separators.assign(inner->m_separators, inner->m_separators + inner->m_entryCount - 1);
    }
    return separators;
}

// Key counts of the leaves from left to right; empty when the entries are not in the tree.
std::vector<uint16_t> ETBPlusTreeIndex::GetLeafSizes() const
{
    std::vector<uint16_t> sizes;
    for (const LeafNode* leaf = GetFirstLeaf(); nullptr != leaf; leaf = leaf->m_next)
    {
        sizes.push_back(leaf->m_entryCount);
    }
    return sizes;
}

} // namespace SQLEngine
} // namespace Orvel
