#pragma once

#include <cstdint>
#include <memory>
#include <vector>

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
    // Before any seek the scan starts at the first key.
    bool MoveNext(int64_t& rowNumber) override;
    bool MoveNextInKey(int64_t& rowNumber) override;
    // Modes 0 to 5 (ITemporaryIndex); any other, or an empty index, finds
    // nothing.
    bool Seek(const ETIndexKey& key, uint32_t mode, int64_t& rowNumber) override;
    void SetComparators(const std::vector<ICellComparator*>& comparators) override;
    const ETIndexKey* GetCurrentKey() const override;

    // The index charges its keys, row lists and nodes to the manager (it must
    // outlive the index) as memory it holds: it keeps every key, also past
    // the limit, so that the tables beside it allocate against what is left.
    // Equality seeks of whole keys then look the key up in a hash of the
    // distinct keys, made at the first such seek after the last new key in a
    // buffer the manager charges; with a column of NONE, or while the manager
    // refuses the buffer, they descend the tree.
    void SetEqualityHashing(const std::vector<ETIndexCellHashing>& hashing, DSI::MemoryManager* manager);
    bool HasEqualityHash() const noexcept { return nullptr != m_hashBuffer; }
    // Once its charge takes the manager past its limit (where swapping is
    // allowed), the index moves its entries to a spilled index (cells of at
    // most these capacities, one per key column; see ETSpilledIndex) and
    // gives its memory back: every operation then goes there. The keys it
    // cannot hold, or a failure to move them, leave the tree as it is, held.
    void SetSpilling(const std::vector<uint16_t>& cellCapacities);
    // Null while the tree serves.
    ETSpilledIndex* GetSpilledIndex() const noexcept { return m_spilled.get(); }

    // Null until comparators are set.
    ETIndexKeyComparator* GetKeyComparator() const noexcept { return m_keyComparator.get(); }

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

    InsertResult InsertIntoNode(Node* node, ETIndexKey* key, int64_t rowNumber, bool& isDuplicate);
    InsertResult InsertIntoLeaf(LeafNode* leaf, ETIndexKey* key, int64_t rowNumber, bool& isDuplicate);
    InsertResult InsertIntoInner(InnerNode* inner, ETIndexKey* key, int64_t rowNumber, bool& isDuplicate);
    // The first key position at or after the key, and whether it is equal.
    uint16_t LowerBound(const LeafNode* leaf, const ETIndexKey& key, bool& isFound) const;
    // The number of separators at or below the key.
    uint16_t UpperBound(const InnerNode* inner, const ETIndexKey& key) const;
    const LeafNode* FindLeaf(const ETIndexKey& key) const;
    LeafNode* GetFirstLeaf() const;
    LeafNode* GetLastLeaf() const;
    static const ETIndexKey* GetFirstKey(const Node* node);
    // Starts the scan at key position p of the leaf (the next leaf's first
    // key when p is past the end) and delivers its first row.
    bool DeliverFrom(LeafNode* leaf, uint16_t keyPosition, int64_t& rowNumber);
    uint64_t HashKey(const ETIndexKey& key) const;
    // The key's length plus 1 when its slot holds its value; else 0.
    uint16_t GetInlineLength(const ETIndexKey& key) const;
    // Whether equality seeks of the key can use the hash, made if need be.
    bool IsHashUsable(const ETIndexKey& key);
    bool SeekHashed(const ETIndexKey& key, int64_t& rowNumber);
    void DropHash() noexcept;
    // Moves every entry to a spilled index; the tree stays when that fails.
    void Spill();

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
    // Empty: the tree never spills.
    std::vector<uint16_t> m_spillCapacities;
    // After Spill; destroyed before the comparator it uses.
    std::unique_ptr<ETSpilledIndex> m_spilled;
};

} // namespace SQLEngine
} // namespace Orvel
