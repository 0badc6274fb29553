#pragma once

#include <cstdint>
#include <vector>

#include "Support/BlockCache.h"

namespace Orvel {
namespace SQLEngine {

class AENode;

// Walks a subtree in pre-order (a node before its children, children in
// child order) without recursion: one iterator per level. It reports the depth
// of the next node and can skip the subtree below the node just returned.
// Emptied operand slots are passed over. The tree must outlive the walk.
class AETreeWalker
{
public:
    // A null root is refused.
    explicit AETreeWalker(AENode* root);

    bool HasMore() const noexcept { return nullptr != m_next; }
    // The depth of the node GetNext returns next (0 for the root).
    uint64_t GetNextLevel() const;
    AENode* GetNext();
    // The descendants of the node last returned are not returned.
    void SkipCurSubTree();

private:
    void Advance();

    // A node whose children are being walked, and the index of its next child.
    struct Level
    {
        AENode* m_node;
        uint64_t m_index;
    };

    // Reserved once, from the block cache: walkers are made many times per
    // statement.
    std::vector<Level, Support::BlockCacheAllocator<Level>> m_stack;
    AENode* m_current;
    AENode* m_next;
};

} // namespace SQLEngine
} // namespace Orvel
