/*
 * Gathers the row counts of an execution, either added into m_sum or kept one per set in
 * m_rowCounts. The object is both the result list and its own current result: GetCurrentResult
 * returns this, and m_currentIndex decides which kept count GetRowCount reports. Stepping
 * therefore changes what a pointer obtained earlier reports.
 */
#include "SQLEngine/Executor/ETRowCountResult.h"

#include <algorithm>
#include <limits>

#include "SQLEngine/Executor/ETree/ETNode.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETRowCountResult.cpp";
} // namespace

ETRowCountResult::ETRowCountResult(uint64_t expectedCount, bool isCumulative)
    : m_isCumulative(isCumulative)
{
    if (!m_isCumulative)
    {
        m_rowCounts.reserve(expectedCount);
    }
}

void ETRowCountResult::AddRowCount(int64_t rowCount)
{
    ++m_recordedCount;
    if (!m_isCumulative)
    {
        m_rowCounts.push_back(rowCount);
        return;
    }
    // The sum stays a row count: unknown once a count is unknown or the sum
    // leaves the signed range.
    if ((-1 == m_sum) || (rowCount < 0) || (rowCount > std::numeric_limits<int64_t>::max() - m_sum))
    {
        m_sum = -1;
        return;
    }
    m_sum += rowCount;
}

void ETRowCountResult::KeepWritten(uint64_t sets, int64_t writtenRows)
{
    m_isWrittenKept = true;
    if (m_isCumulative)
    {
        m_sum = writtenRows;
        return;
    }
    if (sets < m_rowCounts.size())
    {
        m_rowCounts.resize(sets);
    }
    // An unknown count adds nothing here. With counts 3 and 2 left and 6 rows written, kept is 5
    // and the remaining row becomes an extra entry of 1; equal totals add no entry.
    int64_t kept = 0;
    for (const int64_t count : m_rowCounts)
    {
        kept += std::max<int64_t>(count, 0);
    }
    if (writtenRows > kept)
    {
        m_rowCounts.push_back(writtenRows - kept);
    }
}

bool ETRowCountResult::RetrieveData(uint16_t, Support::SqlData*, int64_t, int64_t)
{
    ETNode::RaiseInvalidOperation("RetrieveData", SOURCE_UNIT, __LINE__);
}

void ETRowCountResult::MarkCell(uint16_t)
{
    ETNode::RaiseInvalidOperation("MarkCell", SOURCE_UNIT, __LINE__);
}

void ETRowCountResult::SetCursorType(int32_t)
{
    ETNode::RaiseInvalidOperation("SetCursorType", SOURCE_UNIT, __LINE__);
}

bool ETRowCountResult::Move(int32_t, int64_t)
{
    ETNode::RaiseInvalidOperation("Move", SOURCE_UNIT, __LINE__);
}

int64_t ETRowCountResult::GetRowCount()
{
    if (m_isCumulative)
    {
        // With no set recorded the count is unknown, not 0, unless KeepWritten supplied the rows
        // written.
        return ((0 == m_recordedCount) && !m_isWrittenKept) ? -1 : m_sum;
    }
    return (m_currentIndex < m_rowCounts.size()) ? m_rowCounts[m_currentIndex] : -1;
}

DSI::IResult* ETRowCountResult::GetCurrentResult()
{
    // Without kept counts this gives null at once, so ETResults passes over the list.
    const uint64_t limit = m_isCumulative ? 1 : m_rowCounts.size();
    return (m_currentIndex < limit) ? static_cast<DSI::IResult*>(this) : nullptr;
}

uint64_t ETRowCountResult::GetResultCount()
{
    return m_isCumulative ? 1 : m_rowCounts.size();
}

bool ETRowCountResult::MoveToNextResult()
{
    if (m_isCumulative)
    {
        // Index 1 lies past the single cumulative result, so GetCurrentResult gives null until
        // Reset.
        m_currentIndex = 1;
        return false;
    }
    if (m_currentIndex + 1 < m_rowCounts.size())
    {
        ++m_currentIndex;
        return true;
    }
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
