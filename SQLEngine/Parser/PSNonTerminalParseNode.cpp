/*
 * Builds and copies the inner nodes of the parse tree. Children share one index space laid over an
 * inline array and a vector, and reads and replacements go through ChildSlot, whose callers check
 * the index first. AddChild and SetChild both vet the child before storing it and then raise the
 * node's height if needed, so a refused child leaves the node as it was.
 */
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Parser/IParseTreeVisitor.h"
#include "SQLEngine/Parser/PSNonTerminalMaps.h"
#include "SQLEngine/Parser/PSParseResult.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Parser/PSNonTerminalParseNode.cpp";
} // namespace

PSNonTerminalParseNode::PSNonTerminalParseNode(PSNonTerminalType type)
    : m_type(type), m_name(PSNonTerminalMaps::FindName(type)), m_text(PSNonTerminalMaps::FindText(type))
{
    // Both lookups give null for a type in neither map. Refusing it here lets GetLogString and
    // GetStringValue dereference the pointers unchecked.
    if ((nullptr == m_name) || (nullptr == m_text))
    {
        throw SEInvalidArgumentException("PSNonTerminalParseNode", SOURCE_UNIT, __LINE__);
    }
}

PSNonTerminalParseNode::PSNonTerminalParseNode(const PSNonTerminalParseNode& other)
    : PSParseNode(other), m_type(other.m_type), m_name(other.m_name), m_text(other.m_text)
{
    // The base copy brought the source's height along, but this copy has no children yet; AddChild
    // raises it again as the clones arrive.
    SetHeight(1);
}

void PSNonTerminalParseNode::Accept(IParseTreeVisitor* visitor)
{
    visitor->VisitNonTerminalParseNode(this);
}

void PSNonTerminalParseNode::CheckChild(const char* method, const PSParseNode* child, int32_t line) const
{
    if (nullptr == child)
    {
        throw SEInvalidArgumentException(method, SOURCE_UNIT, line);
    }
    // The parent stands one above its child, so a child already at the limit is too high, while
    // one just below it still fits.
    if (child->GetHeight() >= SE_MAX_TREE_DEPTH)
    {
        RaiseTreeTooDeep();
    }
}

void PSNonTerminalParseNode::AddChild(PSParseNode* child)
{
    CheckChild("AddChild", child, __LINE__);
    if (m_childCount < INLINE_CHILDREN)
    {
        m_inlineChildren[m_childCount] = child;
    }
    else
    {
        m_moreChildren.push_back(child);
    }
    // Counted only after the store, so a push_back that throws leaves the node unchanged.
    ++m_childCount;
    if (child->GetHeight() + 1 > GetHeight())
    {
        SetHeight(child->GetHeight() + 1);
    }
}

PSParseNode*& PSNonTerminalParseNode::ChildSlot(uint64_t index)
{
    // No range check here. Index 3 is the last inline slot, and index 5 is m_moreChildren[1].
    return (index < INLINE_CHILDREN) ? m_inlineChildren[index] : m_moreChildren[index - INLINE_CHILDREN];
}

PSParseNode* PSNonTerminalParseNode::ChildAt(uint64_t index) const
{
    return const_cast<PSNonTerminalParseNode*>(this)->ChildSlot(index);
}

PSParseNode* PSNonTerminalParseNode::GetChild(uint64_t index) const
{
    if (index >= m_childCount)
    {
        throw SEInvalidArgumentException("GetChild", SOURCE_UNIT, __LINE__);
    }
    return ChildAt(index);
}

void PSNonTerminalParseNode::SetChild(uint64_t index, PSParseNode* child)
{
    if (index >= m_childCount)
    {
        throw SEInvalidArgumentException("SetChild", SOURCE_UNIT, __LINE__);
    }
    CheckChild("SetChild", child, __LINE__);
    ChildSlot(index) = child;
    // The height stays an upper bound: the child replaced may have been higher.
    if (child->GetHeight() + 1 > GetHeight())
    {
        SetHeight(child->GetHeight() + 1);
    }
}

PSParseNode* PSNonTerminalParseNode::Clone() const
{
    return AddChildClones(new PSNonTerminalParseNode(*this));
}

PSParseNode* PSNonTerminalParseNode::AddChildClones(PSNonTerminalParseNode* copy) const
{
    try
    {
        for (uint64_t i = 0; i < m_childCount; ++i)
        {
            PSParseNode* childCopy = ChildAt(i)->Clone();
            try
            {
                copy->AddChild(childCopy);
            }
            catch (...)
            {
                // A child that AddChild did not take is not reachable from the copy, so the outer
                // handler would miss it.
                PSParseResult::DeleteTree(childCopy);
                throw;
            }
        }
    }
    catch (...)
    {
        // Whole copied subtrees go, not only their roots.
        PSParseResult::DeleteTree(copy);
        throw;
    }
    return copy;
}

} // namespace SQLEngine
} // namespace Orvel
