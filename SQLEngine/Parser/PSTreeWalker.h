#pragma once

#include <vector>

#include "SQLEngine/Parser/PSNodeIterator.h"
#include "Support/BlockCache.h"

namespace Orvel {
namespace SQLEngine {

class PSParseNode;

// Visits every node of a parse tree in pre-order (children in index order)
// without recursion: one iterator per level.
class PSTreeWalker
{
public:
    // A null root is refused.
    explicit PSTreeWalker(PSParseNode* root);

    bool HasMore() const noexcept { return nullptr != m_next; }
    // Raises "InvalidOperation" ("GetNext") after the last node.
    PSParseNode* GetNext();

private:
    // A vector reserved once, from the block cache: a deque allocated two
    // blocks for every walk.
    std::vector<PSNodeIterator, Support::BlockCacheAllocator<PSNodeIterator>> m_stack;
    PSParseNode* m_next;
};

} // namespace SQLEngine
} // namespace Orvel
