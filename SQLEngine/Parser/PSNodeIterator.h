#pragma once

#include <cstdint>

namespace Orvel {
namespace SQLEngine {

class PSParseNode;

// Steps through the children of one parse node, in index order.
class PSNodeIterator
{
public:
    // A null node is refused.
    explicit PSNodeIterator(PSParseNode* node);

    bool HasMore() const;
    // Raises "InvalidOperation" ("GetNext") when no child is left.
    PSParseNode* GetNext();

private:
    PSParseNode* m_node;
    uint64_t m_index;
};

} // namespace SQLEngine
} // namespace Orvel
