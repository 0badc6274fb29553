/*
 * Holds what the join kinds share: two operands, an optional condition, and the mapping of the
 * join's columns and bookmarks onto the operands. Derived joins supply the row loop and restart it
 * through ResetLoopState, which Close and Reset call here. A join that has no row for one side
 * marks it through SetNullSide, and RetrieveData then yields NULL for that side's columns.
 */
#include "SQLEngine/Executor/ETree/Relational/ETJoin.h"

#include "SQLEngine/Executor/ETDataRequest.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETJoin.cpp";
} // namespace

ETJoin::ETJoin(Support::AutoPtr<ETRelationalExpr> outer, Support::AutoPtr<ETRelationalExpr> inner,
               Support::AutoPtr<ETBooleanExpr> condition, bool isConditionRequired, bool isExchanged,
               const char16_t* logName)
    : ETBinaryRelationalExpr(std::move(outer), std::move(inner)), m_condition(std::move(condition)),
      m_logName(logName), m_isExchanged(isExchanged)
{
    if (isConditionRequired && m_condition.IsNull())
    {
        RaiseInvalidArgument("ETJoin", SOURCE_UNIT, __LINE__);
    }
}

ETJoin::~ETJoin() {}

Support::orvel_wstring ETJoin::GetLogString() const
{
    return Support::orvel_wstring(m_logName);
}

ETRelationalExpr* ETJoin::MapColumn(uint16_t column, uint16_t& operandColumn, bool& isOuter)
{
    // An exchanged join runs with its operands swapped but keeps the column order, so the inner
    // columns come first. With 3 outer and 2 inner columns, column 4 is inner column 1 normally (4
    // - 3) and outer column 2 when exchanged (4 - 2).
    ETRelationalExpr* first = m_isExchanged ? GetInner() : GetOuter();
    ETRelationalExpr* second = m_isExchanged ? GetOuter() : GetInner();
    const uint16_t firstCount = first->GetColumnCount();
    if (column < firstCount)
    {
        operandColumn = column;
        isOuter = !m_isExchanged;
        return first;
    }
    // The subtraction cannot go negative, because smaller columns have returned above.
    if (column - firstCount >= second->GetColumnCount())
    {
        RaiseInvalidArgument("MapColumn", SOURCE_UNIT, __LINE__);
    }
    operandColumn = static_cast<uint16_t>(column - firstCount);
    isOuter = m_isExchanged;
    return second;
}

DSI::IColumn* ETJoin::GetColumn(uint16_t column)
{
    uint16_t operandColumn = 0;
    bool isOuter = false;
    return MapColumn(column, operandColumn, isOuter)->GetColumn(operandColumn);
}

uint16_t ETJoin::GetColumnCount()
{
    return static_cast<uint16_t>(GetOuter()->GetColumnCount() + GetInner()->GetColumnCount());
}

bool ETJoin::IsDataNeeded(uint16_t column)
{
    uint16_t operandColumn = 0;
    bool isOuter = false;
    return MapColumn(column, operandColumn, isOuter)->IsDataNeeded(operandColumn);
}

bool ETJoin::RetrieveData(uint16_t column, ETDataRequest& request)
{
    uint16_t operandColumn = 0;
    bool isOuter = false;
    ETRelationalExpr* operand = MapColumn(column, operandColumn, isOuter);
    // A null-extended side has no row to read, so the operand is not asked.
    if (operand->IsNullExtended())
    {
        request.GetData()->SetNull(true);
        return false;
    }
    return operand->RetrieveData(operandColumn, request);
}

void ETJoin::SetNullSide(ETRelationalExpr* side)
{
    if (side == m_nullSide)
    {
        return;
    }
    // At most one side is null-extended through this method: the earlier one is released before
    // the new one is marked, and null releases without marking.
    if (nullptr != m_nullSide)
    {
        m_nullSide->SetNullExtended(false);
    }
    m_nullSide = side;
    if (nullptr != side)
    {
        side->SetNullExtended(true);
    }
}

void ETJoin::ReadBookmarkSizes()
{
    // The sizes are asked for once and kept, even across Close and Reset, since they fix where the
    // inner part of a bookmark starts.
    if (!m_bookmarkSizesKnown)
    {
        m_outerBookmarkSize = static_cast<uint16_t>(GetOuter()->GetBookmarkSize());
        m_innerBookmarkSize = static_cast<uint16_t>(GetInner()->GetBookmarkSize());
        m_bookmarkSizesKnown = true;
    }
}

bool ETJoin::IsBookmarkable()
{
    return GetOuter()->IsBookmarkable() && GetInner()->IsBookmarkable();
}

uint32_t ETJoin::GetBookmarkSize()
{
    ReadBookmarkSizes();
    // If either side reports no bookmark size, the join reports none, rather than the size of half
    // a bookmark.
    if ((0 == m_outerBookmarkSize) || (0 == m_innerBookmarkSize))
    {
        return 0;
    }
    return static_cast<uint32_t>(m_outerBookmarkSize) + m_innerBookmarkSize;
}

void ETJoin::GetBookmark(unsigned char* bookmark)
{
    ReadBookmarkSizes();
    GetOuter()->GetBookmark(bookmark);
    // The inner bookmark follows the outer one directly: with sizes 8 and 4, bytes 0 to 7 are the
    // outer's and 8 to 11 the inner's.
    GetInner()->GetBookmark(bookmark + m_outerBookmarkSize);
}

bool ETJoin::GotoBookmark(const unsigned char* bookmark)
{
    ReadBookmarkSizes();
    // Both sides must be positioned. When the inner fails after the outer succeeded, the outer
    // stays on its new row.
    if (!GetOuter()->GotoBookmark(bookmark))
    {
        return false;
    }
    return GetInner()->GotoBookmark(bookmark + m_outerBookmarkSize);
}

void ETJoin::Open()
{
    GetOuter()->Open();
}

void ETJoin::Open(uint32_t cursorType)
{
    if (!m_condition.IsNull())
    {
        m_condition->Open();
    }
    // Both sides are read from their first rows once the join is read:
    // tables over a server's rows ask for them now, so that the waits for
    // the two overlap (an inner side filled at its Open waits there).
    GetOuter()->Open(cursorType);
    GetOuter()->StartReading();
    GetInner()->Open(cursorType);
    GetInner()->StartReading();
    OnOpened();
}

void ETJoin::Close()
{
    GetOuter()->Close();
    GetInner()->Close();
    if (!m_condition.IsNull())
    {
        m_condition->Close();
    }
    // Without this, a side left null-extended would still read as NULL after the join is opened
    // again.
    SetNullSide(nullptr);
    ResetLoopState();
}

void ETJoin::Reset()
{
    // Only the outer side is rewound here. The inner is left to the row loop: in ETInnerJoin the
    // restarted loop resets it after fetching the next outer row.
    GetOuter()->Reset();
    if (!m_condition.IsNull())
    {
        m_condition->Reset();
    }
    SetNullSide(nullptr);
    ResetLoopState();
}

bool ETJoin::IsOpen() const
{
    return GetOuter()->IsOpen() && GetInner()->IsOpen() && (m_condition.IsNull() || m_condition->IsOpen());
}

} // namespace SQLEngine
} // namespace Orvel
