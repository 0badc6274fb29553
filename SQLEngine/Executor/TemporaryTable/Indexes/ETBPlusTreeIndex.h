#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "SQLEngine/Executor/TemporaryTable/Indexes/ETHashIndex.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETIndexKeyComparator.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETSpilledIndex.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ITemporaryIndex.h"

namespace Orvel {
namespace DSI {
class MemoryManager;
struct MemoryBuffer;
} // namespace DSI
namespace SQLEngine {

// How an equality seek may hash a key cell: cells equal by their comparator
// hash alike.
enum class ETIndexCellHashing : uint8_t
{
    NONE,           // no hash follows the comparator's equality
    BYTES,          // equal exactly when their bytes are
    TEXT_UNPADDED,  // equal at most when their bytes without trailing 0x20 and 0x09 are
};

// An in-memory B+ tree from each distinct key to the numbers of its rows, in
// insertion order. Nodes hold 24 entries and split in halves; leaves are
// linked in key order. A separator is the same key object as the first key
// of the leftmost leaf to its right: keys are never copied inside the tree.
// When the first key columns are only ever sought equal (SetSpilling) and
// hash, the index keeps its keys in memory as an ETHashIndex in place of the
// tree: ordered by the 64-bit hash of those cells, then by the key. Keys of
// equal first cells stay together, in key order; moves after a seek of modes
// 3 to 5 end with the sought first cells; scans from the first row follow
// hash order, and modes 1 and 2 raise SEInvalidOperationException.
class ETBPlusTreeIndex : public ITemporaryIndex
{
public:
    static constexpr uint16_t NODE_CAPACITY = 24;

    ETBPlusTreeIndex();
    ~ETBPlusTreeIndex() override;

    ETBPlusTreeIndex(const ETBPlusTreeIndex&) = delete;
    ETBPlusTreeIndex& operator=(const ETBPlusTreeIndex&) = delete;

    // A key equal to one in the index adds its row to that key and is deleted.
    void Insert(ETIndexKey* key, int64_t rowNumber) override;
    // As Insert, with a copy of the key where the index keeps one; a
    // hash-ordered index with row key cells reads it at the location.
    void Insert(const ETIndexKey& key, int64_t rowNumber, uint64_t location = UINT64_MAX);
    // Where a hash-ordered index reads its keys in place of copies (not
    // owned; null: copies). Set before the first key.
    void SetRowKeyCells(IRowKeyCells* rowKeys) noexcept { m_rowKeys = rowKeys; }
    // The location of the row delivered last where keys are read at rows;
    // else UINT64_MAX.
    uint64_t GetCurrentLocation() const noexcept
    {
        return (nullptr != m_hashed) ? m_hashed->GetCurrentLocation() : UINT64_MAX;
    }
    // Before any seek the scan starts at the first key.
    bool MoveNext(int64_t& rowNumber) override;
    bool MoveNextInKey(int64_t& rowNumber) override;
    // Modes 0 to 5 (ITemporaryIndex); any other, or an empty index, finds
    // nothing.
    bool Seek(const ETIndexKey& key, uint32_t mode, int64_t& rowNumber) override;
    void SetComparators(const std::vector<ICellComparator*>& comparators) override;
    // Where equality seeks go by hash: the hashed entries (their table slot,
    // then the group's key), the spilled index's hashed records (the range's
    // directory entry, then the record where it is in memory), for modes 3
    // to 5; or the table of hashes (its slot), for equality seeks.
    bool CanPrefetch(uint32_t mode) const override;
    bool PrefetchKey(const ETIndexKey& key, uint32_t mode, uint64_t& hash) override;
    void PrefetchEntries(uint64_t hash) override;
    const ETIndexKey* GetCurrentKey() const override;

    // The index charges its keys, row lists and nodes to the manager (it must
    // outlive the index) as memory it holds: it keeps every key, also past
    // the limit, so that the tables beside it allocate against what is left.
    // Equality seeks of whole keys then look the key up in a hash of the
    // distinct keys, made at the first such seek after the last new key in a
    // buffer the manager charges; with a column of NONE, or while the manager
    // refuses the buffer, they descend the tree. A hash-ordered index keeps
    // its own table (ETHashIndex), also charged.
    void SetEqualityHashing(const std::vector<ETIndexCellHashing>& hashing, DSI::MemoryManager* manager);
    bool HasEqualityHash() const noexcept
    {
        return (nullptr != m_hashBuffer) || ((nullptr != m_hashed) && m_hashed->IsBuilt());
    }
    // Once it holds a quarter of the manager's limit, or its charge takes the
    // manager past the limit (where swapping is allowed), the index moves its entries to a spilled index and
    // gives its memory back: every operation then goes there. An entry keeps the key, its cells of at most
    // these capacities (one per key column, 0 for a type too wide; see ETSpilledIndex). When the first
    // hashedKeyCount (at least 1) key columns are only ever sought equal and the equality hash serves them,
    // an entry keeps their hash in place of their cells: a seek of modes 3 to 5 then finds the rows of the
    // other cells of every key of the sought hash, and moves end with that hash (the caller's own test of the
    // key tells keys of one hash apart); scans from the first row follow hash order; there is no current key;
    // modes 1 and 2 raise SEInvalidOperationException. Keys it cannot hold, or a failure to move them, leave
    // the tree as it is, held. The spilled entries stay in memory in place of the donor's rows (may be null;
    // see RowBlockStore::SetDonor).
    void SetSpilling(const std::vector<uint16_t>& cellCapacities, uint16_t hashedKeyCount,
                     RowBlockStore* donor = nullptr);
    // Makes row r's key again (as inserted), for a spilled index by hash:
    // its entries then go out once (ETSpilledIndex::SetEntrySource). Every
    // row r from 0 must have its key inserted, once. Set before the first key.
    void SetKeySource(ETSpilledIndex::EntrySource source) { m_keySource = std::move(source); }
    // Rows of other keys may come between those of a sought key.
    bool IsSpilledByHash() const noexcept { return nullptr != m_hashComparator; }
    // Whether the first hashedKeyCount cells hash (SetSpilling), and their
    // hash: keys equal by those cells' comparators hash alike, and a NULL
    // among them is a value of its own.
    bool CanHashLeadingCells() const { return IsOrderHashable(); }
    uint64_t HashLeadingCells(const ETIndexKey& key) const { return HashCells(key, m_hashedKeyCount); }
    // Null while the tree serves.
    ETSpilledIndex* GetSpilledIndex() const noexcept { return m_spilled.get(); }

    // Null until comparators are set.
    ETIndexKeyComparator* GetKeyComparator() const noexcept { return m_keyComparator.get(); }

    // Whether the index orders its keys by the hash of the first cells (an
    // ETHashIndex in place of the tree); fixed at the first key.
    bool IsHashOrdered() const noexcept { return m_isHashOrdered; }
    // The hash of the first cells that orders the index, for checks of keys
    // that share one (null: the equality hash). Set before the first key.
    using OrderHasher = uint64_t (*)(const ETIndexKey& key);
    void SetOrderHasher(OrderHasher hasher) noexcept { m_orderHasher = hasher; }

    // The structure, for checks: the root's height (0 for a leaf or none) and
    // the separators of the root.
    uint32_t GetHeight() const;
    std::vector<const ETIndexKey*> GetRootSeparators() const;
    // Keys per leaf, left to right.
    std::vector<uint16_t> GetLeafSizes() const;

private:
    struct Node;
    struct InnerNode;
    struct LeafNode;
    struct InsertResult
    {
        Node* m_newSibling;
        bool m_isFirstKeyChanged;
    };

    // A key with its order hash (0 unless the tree is hash ordered).
    struct HashedKey
    {
        uint64_t m_hash;
        const ETIndexKey* m_key;
    };

    // Inserts where the tree does not serve (spilled, or hash ordered);
    // false for the tree. Decides the order at the first key.
    bool InsertOutsideTree(const ETIndexKey& key, int64_t rowNumber, uint64_t location = UINT64_MAX);
    void InsertIntoTree(ETIndexKey* key, int64_t rowNumber);
    // Charges what the index holds beyond the bytes charged (held in all).
    void Charge(uint64_t held);
    // Then spills when due.
    void ChargeAndSpill(uint64_t held);
    InsertResult InsertIntoNode(Node* node, ETIndexKey* key, uint64_t hash, int64_t rowNumber, bool& isDuplicate);
    InsertResult InsertIntoLeaf(LeafNode* leaf, ETIndexKey* key, uint64_t hash, int64_t rowNumber,
                                bool& isDuplicate);
    InsertResult InsertIntoInner(InnerNode* inner, ETIndexKey* key, uint64_t hash, int64_t rowNumber,
                                 bool& isDuplicate);
    // Orders the left key (by its hash, then its cells) against the right.
    int32_t Compare(uint64_t leftHash, const ETIndexKey& left, uint64_t rightHash, const ETIndexKey& right) const;
    // The hash that orders the key in this tree; 0 unless hash ordered.
    // SEInvalidOperationException for a key without all hashed cells.
    uint64_t GetOrderHash(const ETIndexKey& key) const;
    // The first key position at or after the key, and whether it is equal.
    uint16_t LowerBound(const LeafNode* leaf, uint64_t hash, const ETIndexKey& key, bool& isFound) const;
    // The number of separators at or below the key.
    uint16_t UpperBound(const InnerNode* inner, uint64_t hash, const ETIndexKey& key) const;
    const LeafNode* FindLeaf(uint64_t hash, const ETIndexKey& key) const;
    LeafNode* GetFirstLeaf() const;
    LeafNode* GetLastLeaf() const;
    static HashedKey GetFirstKey(const Node* node);
    // Starts the scan at key position p of the leaf (the next leaf's first
    // key when p is past the end) and delivers its first row.
    bool DeliverFrom(LeafNode* leaf, uint16_t keyPosition, int64_t& rowNumber);
    // The equality hash of the whole key.
    uint64_t HashKey(const ETIndexKey& key) const;
    // The hash of the first count cells, by their columns' hashing.
    uint64_t HashCells(const ETIndexKey& key, size_t count) const;
    // The key's length plus 1 when its slot holds its value; else 0.
    uint16_t GetInlineLength(const ETIndexKey& key) const;
    // Whether equality seeks of the key can use the hash, made if need be.
    bool IsHashUsable(const ETIndexKey& key);
    bool SeekHashed(const ETIndexKey& key, int64_t& rowNumber);
    void DropHash() noexcept;
    // Moves every entry to a spilled index; the tree stays when that fails.
    void Spill();
    bool CanSpill() const;
    bool IsHashSpillable() const;
    // Whether the first hashedKeyCount columns hash (SetSpilling).
    bool IsOrderHashable() const;
    // After a move of a bounded scan: whether the entry has the sought hash.
    bool IsInScanHash();
    // The entry key of a hashed spilled index: the key's hash, 8 bytes
    // ordered as the number.
    const ETIndexKey& MakeHashEntryKey(const ETIndexKey& key);
    // The hash of the key's hashed cells for its spilled entry;
    // SEInvalidOperationException for a prefix of the entry's cells.
    uint64_t GetEntryHash(const ETIndexKey& key) const;
    void MakeHashEntryKey(const ETIndexKey& key, ETIndexKey& entryKey) const;

    Node* m_root;
    std::unique_ptr<ETIndexKeyComparator> m_keyComparator;
    LeafNode* m_currentLeaf;
    uint16_t m_keyPosition;
    uint64_t m_rowPosition;
    // The rows of the key the scan delivered last.
    uint64_t m_keyRowCount;
    // Distinct keys.
    uint64_t m_keyCount;
    std::vector<ETIndexCellHashing> m_hashing;
    DSI::MemoryManager* m_memoryManager;
    // Bytes charged for keys, row lists and nodes.
    uint64_t m_heldBytes;
    DSI::MemoryBuffer* m_hashBuffer;
    uint64_t m_hashMask;
    // The manager refused the hash since the last new key.
    bool m_isHashRefused;
    // Every column's hashing as given (m_hashing stays empty unless all hash).
    std::vector<ETIndexCellHashing> m_cellHashing;
    std::vector<uint16_t> m_spillCapacities;
    uint16_t m_hashedKeyCount = 0;
    RowBlockStore* m_spillDonor = nullptr;
    // A failed spill is not tried again.
    bool m_isSpillRefused = false;
    // Orders a hashed spilled index's entries; null for one that keeps keys.
    std::unique_ptr<ICellComparator> m_hashCellComparator;
    std::unique_ptr<ETIndexKeyComparator> m_hashComparator;
    ETIndexKey m_hashEntryKey;
    // After a seek of a hashed spilled index: moves end with this hash.
    uint64_t m_scanHash = 0;
    bool m_isScanBounded = false;
    bool m_isInScanHash = false;
    ETSpilledIndex::EntrySource m_keySource;
    bool m_isHashOrdered = false;
    OrderHasher m_orderHasher = nullptr;
    ETIndexKey m_sourceKey;
    IRowKeyCells* m_rowKeys = nullptr;
    // The in-memory keys of a hash-ordered index; destroyed before the comparator.
    std::unique_ptr<ETHashIndex> m_hashed;
    // After Spill; destroyed before the comparators it uses.
    std::unique_ptr<ETSpilledIndex> m_spilled;
};

} // namespace SQLEngine
} // namespace Orvel
