/*
 * Turns each input row into a row of computed values without storing rows. Moves pass to the left
 * operand, and RetrieveData evaluates the requested element of the right operand, the value list,
 * for the row the input stands on. Elements that cache their value are gathered once in m_cached
 * and invalidated by ForgetRow when the input is about to change rows.
 */
#include "SQLEngine/Executor/ETree/Relational/ETProject.h"

#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Value/ETCachedValueExpr.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETProject.cpp";
} // namespace

ETProject::ETProject(Support::AutoPtr<ETRelationalExpr> input, Support::AutoPtr<ETValueList> values,
                     AEValueList* aeValues)
    : ETBinaryLeftRelationalExprT<ETValueList>(std::move(input), std::move(values)), m_aeValues(aeValues)
{
    if (nullptr == m_aeValues)
    {
        RaiseInvalidArgument("ETProject", SOURCE_UNIT, __LINE__);
    }
    for (uint64_t i = 0; i < GetRightOperand()->GetChildCount(); ++i)
    {
        ETValueExpr* value = GetRightOperand()->GetElement(i);
        // The pointers are borrowed: the right operand owns the elements. The node type checked
        // here is what makes the static_cast valid.
        if (ET_NT_CACHED_VALUE_EXPR == value->GetNodeType())
        {
            m_cached.push_back(static_cast<ETCachedValueExpr*>(value));
        }
    }
}

void ETProject::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitProject(this);
}

Support::orvel_wstring ETProject::GetLogString() const
{
    return Support::orvel_wstring(u"ETProject");
}

void ETProject::Open(uint32_t cursorType)
{
    GetRightOperand()->OpenElements();
    GetLeftOperand()->Open(cursorType);
}

void ETProject::Close()
{
    GetLeftOperand()->Close();
    GetRightOperand()->CloseElements();
}

void ETProject::Reset()
{
    GetRightOperand()->ResetElements();
    GetLeftOperand()->Reset();
}

DSI::IColumn* ETProject::GetColumn(uint16_t column)
{
    // Column descriptions come from m_aeValues but data from the right operand, so both lists must
    // hold the same columns in the same order.
    if (column >= m_aeValues->GetNumChildren())
    {
        RaiseInvalidArgument("GetColumn", SOURCE_UNIT, __LINE__);
    }
    return m_aeValues->GetChild(column)->GetAsValueExpr();
}

bool ETProject::GotoBookmark(const unsigned char* bookmark)
{
    ForgetRow();
    return GetLeftOperand()->GotoBookmark(bookmark);
}

bool ETProject::DoMove(const ETMoveRequest& request)
{
    // Done before the move, so a value cached for the old row is not served for the new one.
    ForgetRow();
    return GetLeftOperand()->Move(request);
}

void ETProject::ForgetRow()
{
    for (ETCachedValueExpr* cached : m_cached)
    {
        cached->Invalidate();
    }
}

bool ETProject::RetrieveData(uint16_t column, ETDataRequest& request)
{
    if (column >= GetRightOperand()->GetChildCount())
    {
        RaiseInvalidArgument("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    return GetRightOperand()->GetElement(column)->RetrieveData(request);
}

} // namespace SQLEngine
} // namespace Orvel
