/*
 * Passes its input's rows through and decides when that input is opened. For a correlated
 * sub-query the opening can be put off until the first move or row count, and Reset closes the
 * input so that it is evaluated afresh. Each move records whether a row stands, which decides if
 * an outer-join operand reads NULL.
 */
#include "SQLEngine/Executor/ETree/Relational/ETSubQuery.h"

#include <algorithm>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETSubQuery.cpp";
} // namespace

ETSubQuery::ETSubQuery(Support::AutoPtr<ETRelationalExpr> input, bool isCorrelated, bool isOuterJoinOperand,
                       bool isDerivedTable, uint16_t columnCount)
    : ETUnaryRelationalExpr(std::move(input)),
      m_columnCount(std::min(columnCount, GetOperand()->GetColumnCount())),
      m_isCorrelated(isCorrelated),
      m_isOuterJoinOperand(isOuterJoinOperand), m_isDerivedTable(isDerivedTable)
{
    if (m_isCorrelated)
    {
        GetOperand()->RetainCaches();
    }
}

void ETSubQuery::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitSubQuery(this);
}

Support::orvel_wstring ETSubQuery::GetLogString() const
{
    Support::orvel_wstring text(u"ETSubQuery");
    if (m_isCorrelated)
    {
        text += Support::orvel_wstring(u": correlated");
    }
    return text;
}

void ETSubQuery::Open(uint32_t cursorType)
{
    // A correlated one is evaluated when first read, once the outer row it
    // depends on stands.
    if (!m_isCorrelated || m_isDerivedTable)
    {
        GetOperand()->Open(cursorType);
    }
    else
    {
        m_isOpenPending = true;
    }
    m_cursorType = static_cast<int32_t>(cursorType);
    m_hasRow = false;
}

void ETSubQuery::Close()
{
    // Drops a postponed opening, so that a later move does not open the input.
    m_isOpenPending = false;
    GetOperand()->Close();
}

void ETSubQuery::Reset()
{
    m_hasRow = false;
    if (!m_isCorrelated)
    {
        GetOperand()->Reset();
        return;
    }
    // While an opening is pending the input has not been opened again, so repeated resets close it
    // only once.
    if (!m_isOpenPending)
    {
        GetOperand()->Close();
        m_isOpenPending = true;
    }
}

void ETSubQuery::OpenIfPending()
{
    if (m_isOpenPending)
    {
        m_isOpenPending = false;
        GetOperand()->Open(0u);
    }
}

int64_t ETSubQuery::GetRowCount()
{
    OpenIfPending();
    return GetOperand()->GetRowCount();
}

bool ETSubQuery::RetrieveData(uint16_t column, ETDataRequest& request)
{
    if (m_isOuterJoinOperand && !m_hasRow)
    {
        // The input is not asked on this path, so the column number must be checked here.
        if (column >= GetColumnCount())
        {
            RaiseInvalidArgument("RetrieveData", SOURCE_UNIT, __LINE__);
        }
        request.GetData()->SetNull(true);
        return false;
    }
    return GetOperand()->RetrieveData(column, request);
}

bool ETSubQuery::DoMove(const ETMoveRequest& request)
{
    OpenIfPending();
    m_hasRow = GetOperand()->Move(request);
    return m_hasRow;
}

} // namespace SQLEngine
} // namespace Orvel
