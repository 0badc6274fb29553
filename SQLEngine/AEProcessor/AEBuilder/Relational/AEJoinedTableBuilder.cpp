/*
 * Builds the join nodes of a FROM clause. A cross join needs just its two operands; a qualified
 * join also has an ON condition, whose names are resolved through the scope's current join. That
 * fixes the order: operands first, then the join, then the condition with the join registered in
 * the scope, and last the condition is attached. In a sub-query the condition also goes through
 * the outer-reference pass before it is attached.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AEJoinedTableBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprOuterRefProcessor.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AETableRefBuilder.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Relational/AEJoinedTableBuilder.cpp";

// Clears the scope's current join however the ON condition's build ends.
class CurrentJoinGuard
{
public:
    // The destructor sets null and does not bring back an earlier join, so guards on one scope
    // must not be nested.
    CurrentJoinGuard(AEQueryScope* scope, AEJoin* join) : m_scope(scope) { m_scope->SetCurrentJoin(join); }
    ~CurrentJoinGuard() { m_scope->SetCurrentJoin(nullptr); }
    // A copy would clear the scope's current join when it is destroyed, while the first guard is
    // still in use.
    CurrentJoinGuard(const CurrentJoinGuard&) = delete;
    CurrentJoinGuard& operator=(const CurrentJoinGuard&) = delete;

private:
    AEQueryScope* m_scope;
};

} // namespace

AEJoinType AEJoinedTableBuilder::GetJoinType(PSNonTerminalType type)
{
    switch (type)
    {
    case PS_NT_INNER_JOIN:
        return AE_INNER_JOIN;
    case PS_NT_LEFT_OUTER_JOIN:
        return AE_LEFT_OUTER_JOIN;
    // The node type without a side in its name is the right outer join.
    case PS_NT_OUTER_JOIN:
        return AE_RIGHT_OUTER_JOIN;
    case PS_NT_FULL_OUTER_JOIN:
        return AE_FULL_OUTER_JOIN;
    default:
        throw SEInvalidArgumentException("GetJoinType", SOURCE_UNIT, __LINE__);
    }
}

void AEJoinedTableBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    switch (node->GetNonTerminalType())
    {
    case PS_NT_CROSS_JOIN:
        BuildCrossJoin(node);
        return;
    case PS_NT_INNER_JOIN:
    case PS_NT_LEFT_OUTER_JOIN:
    case PS_NT_OUTER_JOIN:
    case PS_NT_FULL_OUTER_JOIN:
        BuildQualifiedJoin(node);
        return;
    // This node only wraps another join, so a second builder on the same scope builds the child
    // and its result is passed on.
    case PS_NT_OUTER_JOIN_VT:
    {
        if (!HasChildren(node, 1))
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        AEJoinedTableBuilder builder(m_queryScope);
        m_result = builder.Build(node->GetChild(0));
        return;
    }
    default:
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
}

void AEJoinedTableBuilder::BuildCrossJoin(PSNonTerminalParseNode* node)
{
    if (!HasChildren(node, 2))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AETableRefBuilder builder(m_queryScope);
    AutoPtr<AERelationalExpr> left = builder.Build(node->GetChild(0));
    AutoPtr<AERelationalExpr> right = builder.Build(node->GetChild(1));
    m_result.Reset(new AECrossJoin(std::move(left), std::move(right)));
}

void AEJoinedTableBuilder::BuildQualifiedJoin(PSNonTerminalParseNode* node)
{
    if (!HasChildren(node, 3))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    const AEJoinType joinType = GetJoinType(node->GetNonTerminalType());
    const bool isOuter = (AE_INNER_JOIN != joinType);
    AETableRefBuilder builder(m_queryScope);
    AutoPtr<AERelationalExpr> left = builder.Build(node->GetChild(0));
    // Both operands are marked for any outer join, whichever side it preserves. The left one is
    // marked before the right one is built.
    left->SetOuterJoinOperand(isOuter);
    AutoPtr<AERelationalExpr> right = builder.Build(node->GetChild(1));
    right->SetOuterJoinOperand(isOuter);
    // The join exists before its condition because the scope needs a pointer to it while the names
    // in ON are resolved.
    AutoPtr<AEJoin> join(new AEJoin(joinType, std::move(left), std::move(right)));

    // In FROM, names in the ON condition resolve against this join's
    // operands only, or in enclosing queries.
    AutoPtr<AEBooleanExpr> condition;
    {
        // The inner block ends the guard as soon as the condition is built, so the current join is
        // already cleared when the outer-reference pass runs.
        CurrentJoinGuard guard(m_queryScope, join.Get());
        AEBooleanExprBuilder conditionBuilder(m_queryScope);
        condition = conditionBuilder.Build(node->GetChild(2));
    }
    // A query without a parent scope has no enclosing query to refer to, so the pass is skipped.
    // Otherwise it changes the condition's operands in place, and the same condition is attached
    // below.
    if (nullptr != m_queryScope->GetParentScope())
    {
        AEBooleanExprOuterRefProcessor processor(m_queryScope);
        condition->Accept(&processor);
    }
    join->SetJoinCond(std::move(condition));
    m_result = std::move(join);
}

} // namespace SQLEngine
} // namespace Orvel
