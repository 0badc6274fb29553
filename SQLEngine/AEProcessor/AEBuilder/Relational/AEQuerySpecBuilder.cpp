/*
 * Builds the tree of a SELECT without grouping or ordering, from the input upwards, with m_result
 * wrapped by each clause in turn. FROM and WHERE come first, then the select list is built,
 * checked and named before the projection takes it over, and DISTINCT and the limit go on top. The
 * clause in progress, the DISTINCT flag and the select-list count are kept in the scope.
 * Unsupported clauses end the build with an exception where they are met, so no partial tree is
 * returned.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AEQuerySpecBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEWhereSearchCondBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AETableRefListBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AESelectListBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Relational/AEQuerySpecBuilder.cpp";

// Matched against the entire flag value, so a flag that merely contains this bit does not count as
// percent.
constexpr int32_t FLAG_PERCENT = 16;

// Never returns; the feature text becomes the parameter of the error message.
[[noreturn]] void RefuseInterimFeature(const char16_t* feature)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(FeatureNotSupported), {orvel_wstring(feature)});
}

} // namespace

AEQuerySpecBuilder::AEQuerySpecBuilder(AEQueryScope* scope)
    : AEBuilderBaseT(RequireScope(scope, "AEQuerySpecBuilder"))
{}

void AEQuerySpecBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    // The seven places are fixed: 0 quantifier, 1 limit, 2 select list, 3 FROM, 4 WHERE, 5 GROUP
    // BY, 6 HAVING. A clause that was not written is an absent node in its place.
    if (7 != node->GetChildCount())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    m_queryScope->SetCurrentClause(AE_CLAUSE_FROM);
    PSParseNode* from = node->GetChild(3);
    if (IsAbsent(from))
    {
        // Gives a SELECT without FROM an input node, so that filter and projection need no special
        // case.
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
    // Tested after FROM and WHERE are built, so an error in those clauses is reported ahead of the
    // unsupported feature.
    if (!IsAbsent(node->GetChild(5)))
    {
        RefuseInterimFeature(u"GROUP BY");
    }
    if (!IsAbsent(node->GetChild(6)))
    {
        RefuseInterimFeature(u"HAVING");
    }
    PSParseNode* quantifier = node->GetChild(0);
    // The quantifier is a flag node or absent; anything but the DISTINCT flag keeps duplicates.
    m_queryScope->GetQuerySpecInfo().SetDistinct(!IsAbsent(quantifier) &&
                                                 (PS_DT_FLAG == quantifier->GetNodeType()) &&
                                                 (PS_FLAG_DISTINCT == quantifier->GetFlagValue()));

    AutoPtr<AEValueList> selectList = BuildSelectList(node->GetChild(2));
    m_result.Reset(new AEProject(std::move(m_result), std::move(selectList)));
    // Placed over the projection so that rows are compared by their selected values: SELECT
    // DISTINCT a over (1, 2) and (1, 3) gives a single 1.
    if (m_queryScope->GetQuerySpecInfo().IsDistinct())
    {
        m_result.Reset(new AEDistinct(std::move(m_result)));
    }
    if (!IsAbsent(node->GetChild(1)))
    {
        BuildTop(node->GetChild(1));
    }
}

void AEQuerySpecBuilder::BuildWhere(PSParseNode* node)
{
    if (!IsNonTerminal(node, PS_NT_WHERE_CLAUSE))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    m_queryScope->SetCurrentClause(AE_CLAUSE_WHERE);
    AEWhereSearchCondBuilder builder(m_queryScope);
    AutoPtr<AEBooleanExpr> condition = builder.Build(node);
    // The old tree is moved into the new filter, which then becomes the root that the projection
    // will wrap.
    m_result.Reset(new AESelect(std::move(m_result), std::move(condition)));
}

AutoPtr<AEValueList> AEQuerySpecBuilder::BuildSelectList(PSParseNode* node)
{
    if (IsAbsent(node))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    m_queryScope->SetCurrentClause(AE_CLAUSE_SELECT_LIST);
    AESelectListBuilder builder(m_queryScope);
    AutoPtr<AEValueList> selectList = builder.Build(node);
    AEQuerySpecInfo& info = m_queryScope->GetQuerySpecInfo();
    info.SetVisibleSelectListCount(static_cast<uint16_t>(selectList->GetNumChildren()));
    info.SetProjectionNeeded(true);
    // The node comes from the scope and not from this parse node, because ORDER BY belongs to the
    // enclosing statement.
    if (nullptr != m_queryScope->GetOrderByNode())
    {
        RefuseInterimFeature(u"ORDER BY");
    }
    AEColumn* column = nullptr;
    // Needs the built values, hence its place after Build; the column the call may report is not
    // used for the message.
    if (1 == AESemantics::ClassifyAggregateUse(selectList.Get(), m_queryScope, &column))
    {
        RefuseInterimFeature(u"An aggregate select list");
    }
    // Unnamed values (expressions rather than columns) get generated names.
    for (uint64_t i = 0; i < selectList->GetNumChildren(); ++i)
    {
        AEValueExpr* value = selectList->GetChild(i)->GetAsValueExpr();
        if (value->IsUnnamed())
        {
            SharedPtr<AEValueExpr> renamed(
                new AERename(SharedPtr<AEValueExpr>(value), m_queryScope->GenerateColumnName()));
            // Replaced at the same index, so column order holds: in SELECT a, a + 1 just index 1
            // is wrapped in a rename.
            selectList->ReplaceNode(i, renamed);
        }
    }
    return selectList;
}

void AEQuerySpecBuilder::BuildTop(PSParseNode* node)
{
    // Child 0 is the row count and is required; child 1, the percent flag, is optional.
    if (!IsNonTerminal(node, PS_NT_SELECT_LIMIT) || (node->GetChildCount() < 1))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    // With a pending ORDER BY the limit goes to the sort that carries it.
    if (m_queryScope->GetQuerySpecInfo().HasOrderBy() &&
        ((nullptr != m_queryScope->GetParentScope()) || !m_queryScope->IsTopLevelSetOperation()))
    {
        // Nothing is added to the tree here: cutting rows before they are sorted would keep the
        // first ones read and not the first ones in order.
        return;
    }
    m_queryScope->SetCurrentClause(AE_CLAUSE_TOP);
    AEValueExprBuilder builder(m_queryScope);
    SharedPtr<AEValueExpr> rowCount = builder.Build(node->GetChild(0));
    PSParseNode* percent = (node->GetChildCount() > 1) ? node->GetChild(1) : nullptr;
    const bool isPercent = (nullptr != percent) && (PS_DT_FLAG == percent->GetNodeType()) &&
                           (FLAG_PERCENT == static_cast<int32_t>(percent->GetFlagValue()));
    // The limit becomes the root, above DISTINCT, and so counts rows after duplicates are gone.
    m_result.Reset(new AETop(std::move(m_result), rowCount, isPercent));
}

} // namespace SQLEngine
} // namespace Orvel
