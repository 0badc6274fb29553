/*
 * Implements the behaviour shared by all tree nodes: height bookkeeping, recursive validation,
 * structural comparison, and defaults for type tests and down-casts. A child is first passed to
 * CheckRoomFor, which may throw, and then to Adopt, which cannot. Validation and comparison reach
 * children through the virtual GetNumChildren and GetChild, so they work on any node class.
 */
#include "SQLEngine/AETree/AENode.h"

#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/AENode.cpp";
} // namespace

void AENode::RaiseInvalidOperation(const char* operation, const char* sourceUnit, int32_t line)
{
    throw SEInvalidOperationException(operation, sourceUnit, line);
}

void AENode::RaiseInvalidArgument(const char* method, const char* sourceUnit, int32_t line)
{
    throw SEInvalidArgumentException(method, sourceUnit, line);
}

void AENode::CheckRoomFor(const AENode* child)
{
    // The parent would stand one level above the child, so a child already at SE_MAX_TREE_DEPTH is
    // refused and one a level lower still fits.
    if (child->m_height >= SE_MAX_TREE_DEPTH)
    {
        RaiseTreeTooDeep();
    }
}

void AENode::Adopt(AENode* child) noexcept
{
    child->m_parent = this;
    // Adopting children of heights 2, 5 and 1 takes a new node from 1 to 3, then 6, where it
    // stays. The change is not passed on to this node's own parent, so adopt children before the
    // node itself is adopted.
    if (child->m_height + 1 > m_height)
    {
        m_height = child->m_height + 1;
    }
}

void AENode::ValidateSemantics()
{
    // The count is asked again before every step: a check may reshape its node.
    for (uint64_t i = 0; i < GetNumChildren(); ++i)
    {
        AENode* child = GetChild(i);
        if (nullptr != child)
        {
            child->ValidateSemantics();
        }
    }
}

bool AENode::IsEqual(const AENode* other) const
{
    if ((nullptr == other) || !IsNodeEqual(other))
    {
        return false;
    }
    const uint64_t count = GetNumChildren();
    if (count != other->GetNumChildren())
    {
        return false;
    }
    for (uint64_t i = 0; i < count; ++i)
    {
        const AENode* mine = GetChild(i);
        const AENode* theirs = other->GetChild(i);
        // The pointers differ here when exactly one is null, so the recursion below has a non-null
        // node on both sides.
        if ((nullptr == mine) || (nullptr == theirs))
        {
            // Only an emptied slot is null; two emptied slots match.
            if (mine != theirs)
            {
                return false;
            }
        }
        else if (!mine->IsEqual(theirs))
        {
            return false;
        }
    }
    return true;
}

bool AENode::IsNodeEqual(const AENode* other) const
{
    return (nullptr != other) && (GetNodeType() == other->GetNodeType());
}

bool AENode::IsBooleanExpr() const
{
    return false;
}

bool AENode::IsQueryOperation() const
{
    return false;
}

bool AENode::IsRelationalExpr() const
{
    return false;
}

bool AENode::IsStatement() const
{
    return false;
}

bool AENode::IsValueExpr() const
{
    return false;
}

// Each line defines a const and a non-const form that throw unless a class overrides them. The
// raising function is noreturn, so neither needs a return value.
AE_DEFINE_DEFAULT_DOWNCAST(AENode, AEBooleanExpr, GetAsBooleanExpr, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AENode, AEQueryOperation, GetAsQueryOperation, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AENode, AERelationalExpr, GetAsRelationalExpr, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AENode, AESetClause, GetAsSetClause, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AENode, AESetClauseList, GetAsSetClauseList, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AENode, AEStatement, GetAsStatement, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AENode, AEValueExpr, GetAsValueExpr, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AENode, AEValueList, GetAsValueList, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AENode, AELiteralList, GetAsLiteralList, SOURCE_UNIT)

} // namespace SQLEngine
} // namespace Orvel
