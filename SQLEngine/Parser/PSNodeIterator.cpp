/*
 * Walks a parse node's children by index, reading the child count afresh at each step and only
 * borrowing the node, which must outlive the iterator.
 */
#include "SQLEngine/Parser/PSNodeIterator.h"

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Parser/PSParseNode.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Parser/PSNodeIterator.cpp";
} // namespace

PSNodeIterator::PSNodeIterator(PSParseNode* node) : m_node(node), m_index(0)
{
    if (nullptr == node)
    {
        throw SEInvalidArgumentException("PSNodeIterator", SOURCE_UNIT, __LINE__);
    }
}

bool PSNodeIterator::HasMore() const
{
    return m_index < m_node->GetChildCount();
}

PSParseNode* PSNodeIterator::GetNext()
{
    // With two children, the first two calls return children 0 and 1 and the third raises.
    if (m_index >= m_node->GetChildCount())
    {
        throw SEInvalidOperationException("GetNext", SOURCE_UNIT, __LINE__);
    }
    return m_node->GetChild(m_index++);
}

} // namespace SQLEngine
} // namespace Orvel
