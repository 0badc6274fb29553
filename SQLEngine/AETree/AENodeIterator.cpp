/*
 * Walks the direct children of one node by index; GetNext returns the current child and advances,
 * after the same bound test that HasMore makes.
 */
#include "SQLEngine/AETree/AENodeIterator.h"

#include "SQLEngine/AETree/AENode.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/AENodeIterator.cpp";
} // namespace

AENodeIterator::AENodeIterator(AENode* node) : m_index(0), m_node(node)
{
    if (nullptr == node)
    {
        AENode::RaiseInvalidArgument("AENodeIterator", SOURCE_UNIT, __LINE__);
    }
}

bool AENodeIterator::HasMore() const
{
    return m_index < m_node->GetNumChildren();
}

AENode* AENodeIterator::GetNext()
{
    if (m_index >= m_node->GetNumChildren())
    {
        AENode::RaiseInvalidOperation("GetNext", SOURCE_UNIT, __LINE__);
    }
    AENode* child = m_node->GetChild(m_index);
    // Moves on only after GetChild has answered, so a raise there leaves the position unchanged.
    ++m_index;
    return child;
}

} // namespace SQLEngine
} // namespace Orvel
