/*
 * Folds input rows into aggregate values, one group per move, and prepares the projection that
 * feeds a grouped query. Each move resets the values, rows then update them through the row
 * listener, and RetrieveData reads the outcome. Without grouping DoMove calls the listener itself;
 * with grouping the input does, and any groups held by the hash groups follow once the input is
 * exhausted.
 */
#include "SQLEngine/Executor/ETree/Relational/ETAggregation.h"

#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExt/CheckOperationCanceled.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Relational/ETHashGroups.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETAggregation.cpp";

// Whether the subtree reads a column of some relation (a column, a proxy
// column, or a relational node below it).
bool ReadsAnyColumn(const AENode* node)
{
    if (nullptr == node)
    {
        return false;
    }
    const AENodeType type = node->GetNodeType();
    if ((AE_NT_COLUMN == type) || (AE_NT_PROXY_COLUMN == type) || node->IsRelationalExpr())
    {
        return true;
    }
    for (uint64_t i = 0; i < node->GetNumChildren(); ++i)
    {
        if (ReadsAnyColumn(node->GetChild(i)))
        {
            return true;
        }
    }
    return false;
}

} // namespace

void ETDuplicatedRowListener::OnRow()
{
    for (uint64_t i = 0; i < m_values->GetChildCount(); ++i)
    {
        m_values->GetElement(i)->Update();
    }
}

ETAggregation::ETAggregation(Support::AutoPtr<ETRelationalExpr> input, Support::AutoPtr<ETValueList> values,
                             AEValueList* aeOutputList, const std::atomic<bool>* cancelFlag, bool isGrouped)
    : ETBinaryLeftRelationalExprT<ETValueList>(std::move(input), std::move(values)),
      m_aeOutputList(aeOutputList), m_rowListener(GetRightOperand()), m_isGrouped(isGrouped),
      m_cancelFlag(cancelFlag)
{
    if (nullptr == m_aeOutputList)
    {
        RaiseInvalidArgument("ETAggregation", SOURCE_UNIT, __LINE__);
    }
}

void ETAggregation::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitAggregation(this);
}

Support::orvel_wstring ETAggregation::GetLogString() const
{
    return Support::orvel_wstring(m_isGrouped ? u"ETAggregation: grouped" : u"ETAggregation");
}

void ETAggregation::Open(uint32_t /*cursorType*/)
{
    m_isDone = false;
    // Hash groups update the values while the input opens.
    GetRightOperand()->OpenElements();
    GetLeftOperand()->Open(0u);
}

void ETAggregation::Close()
{
    GetLeftOperand()->Close();
    GetRightOperand()->CloseElements();
}

// Clearing the done flag sends the next move back to the input, and the rewind lets the held
// groups be returned again after it.
void ETAggregation::Reset()
{
    GetRightOperand()->ResetElements();
    GetLeftOperand()->Reset();
    m_isDone = false;
    if (nullptr != m_hashGroups)
    {
        m_hashGroups->RewindGroups();
    }
}

DSI::IColumn* ETAggregation::GetColumn(uint16_t column)
{
    if (column >= m_aeOutputList->GetNumChildren())
    {
        RaiseInvalidArgument("GetColumn", SOURCE_UNIT, __LINE__);
    }
    return m_aeOutputList->GetChild(column)->GetAsValueExpr();
}

bool ETAggregation::RetrieveData(uint16_t column, ETDataRequest& request)
{
    if (column >= GetRightOperand()->GetChildCount())
    {
        RaiseInvalidArgument("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    return GetRightOperand()->GetElement(column)->RetrieveData(request);
}

void ETAggregation::CheckCanceled() const
{
    if (nullptr != m_cancelFlag)
    {
        CheckOperationCanceled(m_cancelFlag->load());
    }
}

bool ETAggregation::DoMove(const ETMoveRequest& request)
{
    CheckCanceled();
    ETValueList* values = GetRightOperand();
    // Drops the previous group's totals before a row of the next one arrives, so the caller must
    // read a group's data before moving on.
    values->ResetElements();
    ETRelationalExpr* input = GetLeftOperand();
    if (m_isGrouped)
    {
        if (m_isDone)
        {
            return m_hashGroups->NextGroup();
        }
        // By the time this returns true, the row listener has folded the group's rows into the
        // values.
        if (input->Move(request))
        {
            return true;
        }
        // The flag is set only if hash groups exist, and later moves then skip the input. Without
        // them it stays false and the move reports the end.
        m_isDone = (nullptr != m_hashGroups);
        // The held groups must start from clean values, whatever the failed move did to them.
        values->ResetElements();
        return m_isDone && m_hashGroups->NextGroup();
    }
    if (m_isDone)
    {
        return false;
    }
    while (input->Move(request))
    {
        m_rowListener.OnRow();
        CheckCanceled();
    }
    // Reached even when the loop found no row, which gives the single output row over empty input;
    // the next move returns false.
    m_isDone = true;
    return true;
}

Support::SharedPtr<AEProxyColumn>
AppendProxyColumn(AEValueList* list, Support::SharedPtr<AEValueExpr> expression, AEQueryScope* scope)
{
    // The entry's position becomes the proxy's column number, so entries must keep their order
    // afterwards. No equal entry is looked for: SUM(b) and MAX(b) append b twice.
    const uint64_t index = list->AddNode(expression);
    return Support::SharedPtr<AEProxyColumn>(
        new AEProxyColumn(expression, scope, static_cast<uint16_t>(index)));
}

// For the output a, SUM(b), COUNT(*), SUM(1) the projection becomes a, b, and the output list
// becomes proxy 0, SUM(proxy 1), COUNT(*), SUM(1).
Support::AutoPtr<AEValueList> BuildGroupingProjection(AEValueList* outputList, AEQueryScope* scope)
{
    Support::AutoPtr<AEValueList> projection(new AEValueList());
    for (uint64_t i = 0; i < outputList->GetNumChildren(); ++i)
    {
        AEValueExpr* element = outputList->GetChild(i)->GetAsValueExpr();
        switch (element->GetNodeType())
        {
        case AE_NT_AGGR_FUNCTION:
        {
            AEAggrFunction* aggregate = element->GetAsAggrFunction();
            if (ReadsAnyColumn(aggregate->GetOperand()))
            {
                // The argument is detached first, so it moves to the projection while its proxy
                // fills the empty place.
                Support::SharedPtr<AEValueExpr> argument = aggregate->TakeOperand();
                aggregate->SetOperand(AppendProxyColumn(projection.Get(), argument, scope));
            }
            break;
        }
        case AE_NT_COUNT_STAR_AGGR_FUNCTION:
            break;
        default:
        {
            // Holds the element while ReplaceNode puts the proxy in its place in the output list.
            Support::SharedPtr<AEValueExpr> expression(element);
            outputList->ReplaceNode(i, AppendProxyColumn(projection.Get(), expression, scope));
            break;
        }
        }
    }
    return projection;
}

} // namespace SQLEngine
} // namespace Orvel
