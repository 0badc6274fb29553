/*
 * Picks the builder for a query expression by the type of its parse node: set operation, SELECT,
 * sorted SELECT or table value list. Each branch leaves the tree in m_result and records whether
 * the query refers to an outer scope, so HasOuterReference is meaningful only after a build. A
 * sorted SELECT opens its own scope, hands it the sort keys and runs a second instance of this
 * builder inside it.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AERelationalExprBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AEQueryBlockBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AESetOperationBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AETableConstructorListBuilder.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Relational/AERelationalExprBuilder.cpp";

} // namespace

// With isNewScope a plain SELECT gets a child of the given scope; without it, names resolve
// directly in the given scope, which the caller has then prepared.
AERelationalExprBuilder::AERelationalExprBuilder(AEQueryScope* scope, bool isNewScope)
    : AEBuilderBaseT(RequireScope(scope, "AERelationalExprBuilder")), m_isNewScope(isNewScope),
      m_hasOuterReference(false)
{}

void AERelationalExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    switch (node->GetNonTerminalType())
    {
    case PS_NT_UNION:
    case PS_NT_UNION_ALL:
    case PS_NT_EXCEPT:
    case PS_NT_EXCEPT_ALL:
    case PS_NT_INTERSECT:
    case PS_NT_INTERSECT_ALL:
    {
        AESetOperationBuilder builder(m_queryScope, m_isNewScope);
        m_result = builder.Build(node);
        m_hasOuterReference = builder.HasOuterReference();
        return;
    }
    case PS_NT_SELECT_STATEMENT:
        BuildSelect(node);
        return;
    case PS_NT_SORTED_SELECT_STATEMENT:
        BuildSortedSelect(node);
        return;
    case PS_NT_TABLE_VALUE_LIST:
    {
        AETableConstructorListBuilder builder(m_queryScope);
        m_result = builder.Build(node);
        // A table value list is reported as free of outer references.
        m_hasOuterReference = false;
        return;
    }
    default:
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
}

void AERelationalExprBuilder::BuildSelect(PSNonTerminalParseNode* node)
{
    // Declared ahead of the builder so that it outlives it; the outer-reference flag must be read
    // before this scope is destroyed on return.
    AutoPtr<AEQueryScope> childScope;
    AEQueryScope* scope = m_queryScope;
    if (m_isNewScope)
    {
        childScope.Reset(new AEQueryScope(m_queryScope));
        scope = childScope.Get();
    }
    AEQueryBlockBuilder builder(scope);
    m_result = builder.Build(node);
    m_hasOuterReference = scope->HasOuterReference();
}

void AERelationalExprBuilder::BuildSortedSelect(PSNonTerminalParseNode* node)
{
    if ((2 != node->GetChildCount()) || !IsNonTerminal(node->GetChild(0), PS_NT_SELECT_STATEMENT))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    PSParseNode* select = node->GetChild(0);
    PSParseNode* limit = (select->GetChildCount() > 1) ? select->GetChild(1) : nullptr;
    // A sub-query's ORDER BY matters only for choosing rows, so it is refused unless the SELECT
    // carries a limit.
    if ((nullptr == limit) || (PS_DT_NULL == limit->GetNodeType()))
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(OrderByInSubQueryWithoutTop), {});
    }
    AEQueryScope childScope(m_queryScope);
    PSParseNode* orderBy = node->GetChild(1);
    if (!IsNonTerminal(orderBy, PS_NT_ORDER_BY) || (1 != orderBy->GetChildCount()))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    PSParseNode* sortKeyList = orderBy->GetChild(0);
    // Has to be set before the SELECT is built, because the select list step looks for pending
    // sort keys in the scope.
    childScope.SetOrderByNode((PS_DT_NULL == sortKeyList->GetNodeType()) ? nullptr : sortKeyList);

    // False makes the SELECT use childScope itself; a further scope would hide the sort keys just
    // stored there.
    AERelationalExprBuilder builder(&childScope, false);
    AutoPtr<AERelationalExpr> query = builder.Build(select);
    m_hasOuterReference = builder.HasOuterReference();
    // Sort and limit are added together from the same scope, after the build has resolved the keys
    // against the select list.
    m_result = AEBuilderUtilities::BuildTopNSort(limit, std::move(query), &childScope);
}

} // namespace SQLEngine
} // namespace Orvel
