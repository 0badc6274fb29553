#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "SQLEngine/Executor/TemporaryTable/Indexes/ETIndexKeyComparator.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ITemporaryIndex.h"

namespace Orvel {
namespace SQLEngine {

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
    // Modes 0 to 5 (ITemporaryIndex); any other, or an empty index, finds
    // nothing.
    bool Seek(const ETIndexKey& key, uint32_t mode, int64_t& rowNumber) override;
    void SetComparators(const std::vector<ICellComparator*>& comparators) override;
    const ETIndexKey* GetCurrentKey() const override;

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

    Node* m_root;
    std::unique_ptr<ETIndexKeyComparator> m_keyComparator;
    LeafNode* m_currentLeaf;
    uint16_t m_keyPosition;
    uint64_t m_rowPosition;
};

} // namespace SQLEngine
} // namespace Orvel
