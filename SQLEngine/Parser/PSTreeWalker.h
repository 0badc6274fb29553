#pragma once

#include <deque>

#include "SQLEngine/Parser/PSNodeIterator.h"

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
    std::deque<PSNodeIterator> m_stack;
    PSParseNode* m_next;
};

} // namespace SQLEngine
} // namespace Orvel
