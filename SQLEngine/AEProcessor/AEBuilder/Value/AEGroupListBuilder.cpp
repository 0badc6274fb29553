/*
 * Builds the GROUP BY list: each key is built, replaced by a select-list expression if it is a
 * position, checked, and entered into the query scope, whose proxy column goes into the result.
 * Positions depend on state set beforehand, so CollectSelectListExprs must run first and its
 * answer be passed to SetHasStar, which it does not do itself. The position map is filled during
 * the visit and refers to indexes of that visit's result list.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEGroupListBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Value/AEGroupListBuilder.cpp";

[[noreturn]] void Raise(SESqlError error, const std::vector<orvel_wstring>& parameters = {})
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(error), parameters);
}

} // namespace

AEGroupListBuilder::AEGroupListBuilder(AEQueryScope* scope)
    : AEBuilderBaseT(RequireScope(scope, "AEGroupListBuilder")), m_hasStar(false)
{}

bool AEGroupListBuilder::CollectSelectListExprs(PSParseNode* selectList)
{
    m_selectListExprs.clear();
    m_selectListExprs.reserve(selectList->GetChildCount());
    for (uint64_t i = 0; i < selectList->GetChildCount(); ++i)
    {
        PSParseNode* item = selectList->GetChild(i);
        if (IsNonTerminal(item, PS_NT_COLUMN_REFERENCE))
        {
            // A star stands for a number of columns the parse tree does not show, so later items
            // have no known position. What was collected before it stays, but ResolvePosition
            // refuses positions once m_hasStar is set.
            return true;
        }
        if (!IsNonTerminal(item, PS_NT_DERIVED_COLUMN) || (2 != item->GetChildCount()))
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        m_selectListExprs.push_back(item->GetChild(0));
    }
    return false;
}

void AEGroupListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    if (0 == node->GetChildCount())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AutoPtr<AEValueList> proxies(new AEValueList());
    m_positions.clear();
    for (uint64_t i = 0; i < node->GetChildCount(); ++i)
    {
        AEValueExprBuilder builder(m_queryScope);
        int32_t position = -1;
        SharedPtr<AEValueExpr> key = ResolvePosition(builder.Build(node->GetChild(i)), position);
        // The checks see the resolved key: with SELECT a, SUM(b), GROUP BY 2 has become SUM(b) by
        // now and is refused here.
        if (AESemantics::ContainsAggregate(key.Get()))
        {
            Raise(AggrFnAndSubQueryInGroupBy);
        }
        AEQueryScope* referenced = AESemantics::GetSingleReferencedRelationalExpr(key.Get(), true);
        if (referenced != m_queryScope)
        {
            // No column at all, or only columns of an enclosing query.
            Raise(ExprInGroupByNotRowBased);
        }
        SharedPtr<AEProxyColumn> proxy = m_queryScope->AddGroupingExpr(key);
        if (proxy.IsNull())
        {
            continue;
        }
        // The map uses the index in the result, not i, because repeats are skipped: with SELECT a,
        // b, GROUP BY 1, 1, 2 puts b at index 1, and the map holds 0 to 0 and 1 to 1.
        const uint64_t index = proxies->AddNode(SharedPtr<AEValueExpr>(proxy.Get()));
        if (position >= 0)
        {
            m_positions[index] = static_cast<uint64_t>(position);
        }
    }
    m_result = std::move(proxies);
}

SharedPtr<AEValueExpr> AEGroupListBuilder::ResolvePosition(SharedPtr<AEValueExpr> key, int32_t& position)
{
    position = -1;
    // Only a key that is itself such a literal is a position; in a + 1 the literal is part of a
    // larger expression and the key is returned unchanged.
    if ((AE_NT_LITERAL != key->GetNodeType()) || (PS_LT_USINT != key->GetAsLiteral()->GetLiteralType()))
    {
        return key;
    }
    uint16_t value = 0;
    try
    {
        // A literal too large for 16 bits, such as 70000, fails to convert and is reported like a
        // position past the end of the list.
        value = NumberConverter::ConvertWStringToUInt16(key->GetAsLiteral()->GetLiteralValue());
    }
    catch (const ErrorException&)
    {
        Raise(GroupByPositionNumberOutOfRange);
    }
    if (0 == value)
    {
        Raise(GroupByPositionNumberOutOfRange);
    }
    // Tested before the size, because after a star the collected list is cut short and its length
    // says nothing about the range.
    if (m_hasStar)
    {
        Raise(GroupByPositionNumberWithStar);
    }
    if (value > m_selectListExprs.size())
    {
        Raise(GroupByPositionNumberOutOfRange);
    }
    position = value - 1;
    AEValueExprBuilder builder(m_queryScope);
    SharedPtr<AEValueExpr> rebuilt = builder.Build(m_selectListExprs[static_cast<size_t>(position)]);
    // Only keys given by position are tested for parameters here: for SELECT a + ? with GROUP BY
    // 1, the rebuild makes a second node from the one marker, and the key is refused.
    if (nullptr != AEUtils::FindNodeOfType(rebuilt.Get(), AE_NT_PARAMETER))
    {
        Raise(DynParamNotAllowed, {orvel_wstring(u"GROUP BY")});
    }
    return rebuilt;
}

} // namespace SQLEngine
} // namespace Orvel
