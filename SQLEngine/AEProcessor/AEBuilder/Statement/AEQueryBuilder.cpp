#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEQueryBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AERelationalExprBuilder.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Statement/AEQueryBuilder.cpp";

// Marks the root scope when the statement itself is a set operation: its
// ORDER BY and TOP then apply to the set operation's rows. One inside a
// derived table or a sub-query is built in a scope of its own and marks
// nothing.
void MarkSetOperation(PSParseNode* query, AEQueryScope& rootScope)
{
    if (PS_DT_NONTERMINAL != query->GetNodeType())
    {
        return;
    }
    switch (query->GetNonTerminalType())
    {
    case PS_NT_UNION:
    case PS_NT_UNION_ALL:
    case PS_NT_EXCEPT:
    case PS_NT_EXCEPT_ALL:
    case PS_NT_INTERSECT:
    case PS_NT_INTERSECT_ALL:
        rootScope.SetTopLevelSetOperation(true);
        break;
    default:
        break;
    }
}

} // namespace

void AEQueryBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    AEQueryScope rootScope(GetDataEngine());
    if (PS_NT_TOP_LEVEL_SELECT_STATEMENT == node->GetNonTerminalType())
    {
        BuildSortedQuery(node, rootScope);
        return;
    }
    MarkSetOperation(node, rootScope);
    AERelationalExprBuilder builder(&rootScope, true);
    AutoPtr<AERelationalExpr> query = builder.Build(node);
    m_result.Reset(new AEQuery(std::move(query)));
}

void AEQueryBuilder::BuildSortedQuery(PSNonTerminalParseNode* node, AEQueryScope& rootScope)
{
    if (2 != node->GetChildCount())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    PSParseNode* orderBy = node->GetChild(1);
    if ((PS_DT_NONTERMINAL != orderBy->GetNodeType()) || (PS_NT_ORDER_BY != orderBy->GetNonTerminalType()) ||
        (1 != orderBy->GetChildCount()))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    PSParseNode* sortKeyList = orderBy->GetChild(0);
    if ((nullptr == sortKeyList) || (PS_DT_NULL == sortKeyList->GetNodeType()))
    {
        throw SEInvalidArgumentException("BuildSortedQuery", SOURCE_UNIT, __LINE__);
    }
    rootScope.SetOrderByNode(sortKeyList);

    // The query block is built in the root scope itself, where it
    // finds the pending ORDER BY and leaves its limit to the sort.
    PSParseNode* query = node->GetChild(0);
    MarkSetOperation(query, rootScope);
    AERelationalExprBuilder builder(&rootScope, false);
    AutoPtr<AERelationalExpr> operand = builder.Build(query);
    const bool isSelect = (PS_DT_NONTERMINAL == query->GetNodeType()) &&
                          (PS_NT_SELECT_STATEMENT == query->GetNonTerminalType());
    AutoPtr<AERelationalExpr> sorted;
    if (isSelect && (query->GetChildCount() > 1) && (PS_DT_NULL != query->GetChild(1)->GetNodeType()))
    {
        sorted = AEBuilderUtilities::BuildTopNSort(query->GetChild(1), std::move(operand), &rootScope);
    }
    else
    {
        AutoPtr<std::vector<AESortSpec>> sortSpec = rootScope.TakeSortSpec();
        sorted.Reset(new AESort(std::move(operand), std::move(sortSpec),
                                rootScope.GetQueryBlockInfo().GetVisibleSelectListCount()));
    }
    m_result.Reset(new AEQuery(std::move(sorted)));
}

} // namespace SQLEngine
} // namespace Orvel
