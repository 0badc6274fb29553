/*
 * Provides steps that the query and predicate builders share: wrapping an operand in a top-n sort,
 * building a predicate's sub-query, and applying a NOT flag. Operands and predicates are passed in
 * AutoPtr and moved into the new node, so the caller gives up ownership and gets the result back.
 * The scope is borrowed, but BuildTopNSort changes it by setting its current clause and taking its
 * sort keys.
 */
#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderUtilities.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEParseTreeVisitor.h"
#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AERelationalExprBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Relational/AETopNSort.h"
#include "SQLEngine/Parser/PSFlagValue.h"
#include "SQLEngine/Parser/PSParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/AEBuilderUtilities.cpp";

// The PERCENT keyword of TOP n PERCENT.
constexpr int32_t FLAG_PERCENT = 16;

} // namespace

AutoPtr<AERelationalExpr>
AEBuilderUtilities::BuildTopNSort(PSParseNode* limit, AutoPtr<AERelationalExpr> operand, AEQueryScope* scope)
{
    // The row count is mandatory. The child count is tested before child 0 is read.
    if ((PS_DT_NONTERMINAL != limit->GetNodeType()) || (PS_NT_SELECT_LIMIT != limit->GetNonTerminalType()) ||
        (limit->GetChildCount() < 1) || (PS_DT_NULL == limit->GetChild(0)->GetNodeType()))
    {
        AEParseTreeVisitor::RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    // Must precede the build, since the builder works in this scope and the row count belongs to
    // the TOP clause.
    scope->SetCurrentClause(AE_CLAUSE_TOP);
    AEValueExprBuilder builder(scope);
    SharedPtr<AEValueExpr> rowCount = builder.Build(limit->GetChild(0));
    // The second child is optional; if it is missing or is not the PERCENT flag, the count means
    // rows.
    PSParseNode* percent = (limit->GetChildCount() > 1) ? limit->GetChild(1) : nullptr;
    const bool isPercent = (nullptr != percent) && (PS_DT_FLAG == percent->GetNodeType()) &&
                           (FLAG_PERCENT == static_cast<int32_t>(percent->GetFlagValue()));
    // This takes the sort keys out of the scope, so it should happen once per query.
    AutoPtr<std::vector<AESortSpec>> sortSpec = scope->TakeSortSpec();
    return AutoPtr<AERelationalExpr>(new AETopNSort(std::move(operand), rowCount, isPercent,
                                                    std::move(sortSpec),
                                                    scope->GetQueryBlockInfo().GetVisibleSelectListCount()));
}

AutoPtr<AESubQuery> AEBuilderUtilities::BuildPredicateSubQuery(PSParseNode* query, AEQueryScope* scope)
{
    AERelationalExprBuilder builder(scope, true);
    AutoPtr<AERelationalExpr> relational = builder.Build(query);
    // The outer-reference answer is known only after Build has visited the whole query.
    return AutoPtr<AESubQuery>(new AESubQuery(std::move(relational), orvel_wstring(u""),
                                              builder.HasOuterReference(), false));
}

bool AEBuilderUtilities::IsNegated(PSParseNode* flag)
{
    return (PS_DT_FLAG == flag->GetNodeType()) && (PS_FLAG_NOT == flag->GetFlagValue());
}

AutoPtr<AEBooleanExpr> AEBuilderUtilities::NegateIf(PSParseNode* flag, AutoPtr<AEBooleanExpr> predicate)
{
    if (IsNegated(flag))
    {
        return AutoPtr<AEBooleanExpr>(new AENot(std::move(predicate)));
    }
    return predicate;
}

} // namespace SQLEngine
} // namespace Orvel
