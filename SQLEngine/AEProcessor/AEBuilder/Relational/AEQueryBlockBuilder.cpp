/*
 * Builds the relational tree of one SELECT block, wrapping m_result in a further node at each
 * step. GROUP BY and HAVING add no node when they are read: their parts wait in members until
 * BuildAggregation, because the select list must be built first to know whether the block
 * aggregates. Scope and block info carry state between the steps, such as the DISTINCT flag, the
 * gathered aggregates and the sort specification. The order of calls in the visit is therefore
 * part of the logic. An ORDER BY produces no sort node here; its resolved keys are left in the
 * scope.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AEQueryBlockBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/AESortKeyListBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprOuterRefProcessor.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprProcessor.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEWhereSearchCondBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AETableRefListBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEGroupListBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AESelectListBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprComposer.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprOuterRefProcessor.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Relational/AEQueryBlockBuilder.cpp";

// Compared with the whole flag value of the limit's second child, not tested as a bit.
constexpr int32_t FLAG_PERCENT = 16;

[[noreturn]] void Raise(SESqlError error, const std::vector<orvel_wstring>& parameters = {})
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(error), parameters);
}

// A missing list and an empty list both mean that no aggregate has been gathered.
bool HasAggregates(AEQueryScope* scope)
{
    AEValueList* aggregates = scope->GetQueryBlockInfo().GetAggrList();
    return (nullptr != aggregates) && (aggregates->GetNumChildren() > 0);
}

} // namespace

AEQueryBlockBuilder::AEQueryBlockBuilder(AEQueryScope* scope)
    : AEBuilderBaseT(RequireScope(scope, "AEQueryBlockBuilder"))
{}

void AEQueryBlockBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    // The children are 0 quantifier, 1 limit, 2 select list, 3 FROM, 4 WHERE, 5 GROUP BY and 6
    // HAVING. An unused clause still holds its place, so the count is fixed.
    if (7 != node->GetChildCount())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    m_queryScope->SetCurrentClause(AE_CLAUSE_FROM);
    PSParseNode* from = node->GetChild(3);
    if (IsAbsent(from))
    {
        // Without FROM the dummy table gives the later nodes an input, so SELECT 1 WHERE 1 = 0
        // takes the same path as a query over tables.
        m_result.Reset(new AEDummyTable());
    }
    else
    {
        AETableRefListBuilder builder(m_queryScope);
        m_result = builder.Build(from);
    }
    if (!IsAbsent(node->GetChild(4)))
    {
        BuildWhere(node->GetChild(4));
    }
    if (!IsAbsent(node->GetChild(5)))
    {
        BuildGroupBy(node->GetChild(5), node->GetChild(2));
    }
    if (!IsAbsent(node->GetChild(6)))
    {
        BuildHaving(node->GetChild(6));
    }
    PSParseNode* quantifier = node->GetChild(0);
    // Must be set before the select list is built, since BuildOrderBy reads it to refuse sort keys
    // outside the list.
    m_queryScope->GetQueryBlockInfo().SetDistinct(!IsAbsent(quantifier) &&
                                                 (PS_DT_FLAG == quantifier->GetNodeType()) &&
                                                 (PS_FLAG_DISTINCT == quantifier->GetFlagValue()));
    BuildSelectList(node->GetChild(2));
    BuildAggregation();
    // DISTINCT stands above the projection, so it compares output rows, and below the limit, so
    // the limit counts distinct rows: values 1, 1, 2 with TOP 2 give 1 and 2.
    if (m_queryScope->GetQueryBlockInfo().IsDistinct())
    {
        m_result.Reset(new AEDistinct(std::move(m_result)));
    }
    if (!IsAbsent(node->GetChild(1)))
    {
        BuildTop(node->GetChild(1));
    }
}

void AEQueryBlockBuilder::BuildWhere(PSParseNode* node)
{
    if (!IsNonTerminal(node, PS_NT_WHERE_CLAUSE))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    m_queryScope->SetCurrentClause(AE_CLAUSE_WHERE);
    AEWhereSearchCondBuilder builder(m_queryScope);
    AutoPtr<AEBooleanExpr> condition = builder.Build(node);
    // Outer references can exist only when a scope encloses this one, so a top-level query skips
    // the pass.
    if (nullptr != m_queryScope->GetParentScope())
    {
        AEBooleanExprOuterRefProcessor processor(m_queryScope);
        condition->Accept(&processor);
    }
    m_result.Reset(new AESelect(std::move(m_result), std::move(condition)));
}

void AEQueryBlockBuilder::BuildGroupBy(PSParseNode* node, PSParseNode* selectList)
{
    if (IsAbsent(selectList) || !IsNonTerminal(node, PS_NT_GROUP_BY) || (1 != node->GetChildCount()) ||
        !IsNonTerminal(node->GetChild(0), PS_NT_GROUPBY_EXPRESSION_LIST))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    PSParseNode* list = node->GetChild(0);
    // Checked on the parse tree, before any expression of the list is built.
    AESemantics::CheckNoDynamicParameters(list, orvel_wstring(u"GROUP BY"));
    m_queryScope->SetCurrentClause(AE_CLAUSE_GROUP_BY);
    AEGroupListBuilder builder(m_queryScope);
    // The select list is read here as parse nodes, since its values are not built until after
    // GROUP BY and HAVING. This has to come before Build, and the position map is fetched after
    // it.
    builder.SetHasStar(builder.CollectSelectListExprs(selectList));
    m_groupingList = builder.Build(list);
    m_groupingMap = builder.GetPositionMap();
}

void AEQueryBlockBuilder::BuildHaving(PSParseNode* node)
{
    if (!IsNonTerminal(node, PS_NT_HAVING) || !HasChildren(node, 1))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    m_queryScope->SetCurrentClause(AE_CLAUSE_HAVING);
    AEBooleanExprBuilder builder(m_queryScope);
    // The condition is held in a member, not applied: its mere presence makes BuildSelectList and
    // BuildAggregation treat the block as aggregating.
    m_havingCondition = builder.Build(node->GetChild(0));
    if (nullptr != m_queryScope->GetParentScope())
    {
        AEBooleanExprOuterRefProcessor processor(m_queryScope);
        m_havingCondition->Accept(&processor);
    }
    // Composing follows the outer-reference pass, the same order as for the select list.
    AEBooleanExprProcessor composer(m_queryScope);
    m_havingCondition->Accept(&composer);
}

void AEQueryBlockBuilder::BuildSelectList(PSParseNode* node)
{
    if (IsAbsent(node))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    m_queryScope->SetCurrentClause(AE_CLAUSE_SELECT_LIST);
    AESelectListBuilder builder(m_queryScope);
    m_selectList = builder.Build(node);
    AEQueryBlockInfo& info = m_queryScope->GetQueryBlockInfo();
    // Counted before BuildOrderBy can append hidden columns: SELECT a, b ORDER BY c keeps a
    // visible count of 2 although the list grows to 3.
    info.SetVisibleSelectListCount(static_cast<uint16_t>(m_selectList->GetNumChildren()));
    info.SetProjectionNeeded(true);
    // Sort keys are resolved before the passes below, so that hidden columns they append are
    // processed and composed like the written ones.
    if (nullptr != m_queryScope->GetOrderByNode())
    {
        BuildOrderBy(m_queryScope->GetOrderByNode());
    }
    if (nullptr != m_queryScope->GetParentScope())
    {
        AEValueExprOuterRefProcessor::ProcessValueList(m_selectList.Get(), m_queryScope);
    }
    // The non-grouped column check has to wait until here, when FROM through ORDER BY have been
    // read and it is known whether the block aggregates.
    if (HasAggregates(m_queryScope) || !m_havingCondition.IsNull())
    {
        CheckNonGroupedColumns();
        AEValueExprComposer::ComposeValueList(m_selectList.Get(), m_queryScope);
        return;
    }
    AEColumn* column = nullptr;
    // Reached when no aggregate was gathered and there is no HAVING; a classification of 1 still
    // calls for the same check and composing.
    if (1 == AESemantics::ClassifyAggregateUse(m_selectList.Get(), m_queryScope, &column))
    {
        CheckNonGroupedColumns();
        AEValueExprComposer::ComposeValueList(m_selectList.Get(), m_queryScope);
    }
}

// Returns quietly when the scope recorded no such column; otherwise the error names just the first
// one.
void AEQueryBlockBuilder::CheckNonGroupedColumns()
{
    const std::vector<AEColumn*>& columns = m_queryScope->GetNonGroupedColumns();
    if (!columns.empty())
    {
        Raise(NonGroupingColInSelList, {AEUtils::GetQualifiedColumnName(columns.front())});
    }
}

void AEQueryBlockBuilder::BuildOrderBy(PSParseNode* node)
{
    if (!IsNonTerminal(node, PS_NT_SORT_SPECIFICATION_LIST))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    m_queryScope->SetCurrentClause(AE_CLAUSE_ORDER_BY);
    AESortKeyListBuilder builder(m_queryScope, m_selectList.Get());
    AutoPtr<AEValueList> keys = builder.Build(node);
    // Keys and sort specifications run in parallel: entry i of one belongs to entry i of the
    // other.
    AutoPtr<std::vector<AESortSpec>> sortKeys = builder.TakeSortSpecs();
    AEQueryBlockInfo& info = m_queryScope->GetQueryBlockInfo();
    for (size_t i = 0; i < sortKeys->size(); ++i)
    {
        AESortSpec& sortKey = (*sortKeys)[i];
        // The sort key builder has already found a select-list column for this key.
        if (AESortKeyListBuilder::NOT_IN_SELECT_LIST != sortKey.m_column)
        {
            continue;
        }
        AENode* key = keys->GetChild(i);
        // Read anew for each key, so a hidden column added for an earlier key can be matched by a
        // later equal one instead of being added twice.
        const uint64_t count = m_selectList->GetNumChildren();
        uint64_t position = count;
        for (uint64_t j = 0; j < count; ++j)
        {
            if (m_selectList->GetChild(j)->IsEqual(key))
            {
                position = j;
                break;
            }
        }
        if (position == count)
        {
            // A hidden column would change what counts as a duplicate: SELECT DISTINCT a over (a,
            // b) rows (1, 2) and (1, 3) is one row, but two once b is added for sorting.
            if (info.IsDistinct())
            {
                Raise(OrderByExprNotInSelectDistinct);
            }
            if (m_queryScope->IsTopLevelSetOperation())
            {
                Raise(OrderByExprNotInSelectList);
            }
            // A hidden column: the sort projects it away again.
            position = m_selectList->AddNode(SharedPtr<AEValueExpr>(key->GetAsValueExpr()));
            info.SetProjectionNeeded(true);
        }
        // Positions count from zero: with a list of a, b and ORDER BY b the column is 1.
        sortKey.m_column = static_cast<uint16_t>(position);
    }
    m_queryScope->SetSortSpec(std::move(sortKeys));
}

void AEQueryBlockBuilder::BuildAggregation()
{
    if (HasAggregates(m_queryScope) || !m_havingCondition.IsNull())
    {
        AutoPtr<AEValueList> aggregates = m_queryScope->TakeAggrList();
        // The grouping list is null here for a block without GROUP BY. The raw pointer is kept
        // because m_result may be wrapped again below.
        AEAggregate* aggregate = new AEAggregate(std::move(m_result), std::move(m_groupingList),
                                                 m_groupingMap, std::move(aggregates), m_queryScope);
        m_result.Reset(aggregate);
        for (AEProxyColumn* proxy : m_queryScope->GetProxyColumns())
        {
            // Proxy columns stand for values of the aggregation, so they are bound to that node
            // itself and not to the HAVING filter put above it.
            proxy->SetRelationalExpr(aggregate);
        }
        if (!m_havingCondition.IsNull())
        {
            m_result.Reset(new AESelect(std::move(m_result), std::move(m_havingCondition)));
        }
    }
    // Naming comes after sort keys were matched, so those were compared with the bare expressions
    // and not with their renamed forms. Hidden columns are named as well.
    NameColumns();
    m_result.Reset(new AEProject(std::move(m_result), std::move(m_selectList)));
}

void AEQueryBlockBuilder::NameColumns()
{
    // Unnamed values (expressions rather than columns) get generated names.
    for (uint64_t i = 0; i < m_selectList->GetNumChildren(); ++i)
    {
        AEValueExpr* value = m_selectList->GetChild(i)->GetAsValueExpr();
        if (value->IsUnnamed())
        {
            SharedPtr<AEValueExpr> renamed(
                new AERename(SharedPtr<AEValueExpr>(value), m_queryScope->GenerateColumnName()));
            m_selectList->ReplaceNode(i, renamed);
        }
    }
}

void AEQueryBlockBuilder::BuildTop(PSParseNode* node)
{
    if (!IsNonTerminal(node, PS_NT_SELECT_LIMIT) || (node->GetChildCount() < 1))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    // With a pending ORDER BY the limit goes to the sort that carries it.
    if (m_queryScope->GetQueryBlockInfo().HasOrderBy() &&
        ((nullptr != m_queryScope->GetParentScope()) || !m_queryScope->IsTopLevelSetOperation()))
    {
        // Limiting before sorting would pick the wrong rows: TOP 2 over 3, 1, 2 in ascending order
        // must give 1 and 2, while a limit placed here would keep 3 and 1.
        return;
    }
    m_queryScope->SetCurrentClause(AE_CLAUSE_TOP);
    AEValueExprBuilder builder(m_queryScope);
    SharedPtr<AEValueExpr> rowCount = builder.Build(node->GetChild(0));
    PSParseNode* percent = (node->GetChildCount() > 1) ? node->GetChild(1) : nullptr;
    // A missing second child, or one that is not the percent flag, makes the limit a plain row
    // count.
    const bool isPercent = (nullptr != percent) && (PS_DT_FLAG == percent->GetNodeType()) &&
                           (FLAG_PERCENT == static_cast<int32_t>(percent->GetFlagValue()));
    m_result.Reset(new AETop(std::move(m_result), rowCount, isPercent));
}

} // namespace SQLEngine
} // namespace Orvel
