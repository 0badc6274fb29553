/*
 * Renumbers selected columns of a base list as positions 0 to n-1. The constructor checks the
 * indices against the base's column count once, so GetColumn only has to check the position before
 * translating it.
 */
#include "SQLEngine/Executor/TemporaryTable/ColumnSubsetView.h"

#include "Support/InvalidArgumentException.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/TemporaryTable/ColumnSubsetView.cpp";
}

ColumnSubsetView::ColumnSubsetView(const std::vector<uint16_t>& columnIndices, DSI::IColumns* base)
    : m_columnIndices(columnIndices), m_base(base)
{
    // At most 65534 indices pass, so the count fits uint16_t and the uint16_t counter in
    // LogColumns can reach it and stop.
    if ((nullptr == base) || (columnIndices.size() >= UINT16_MAX))
    {
        Support::RaiseInvalidArgument("ColumnSubsetView", SOURCE_UNIT, __LINE__);
    }
    const uint16_t baseCount = base->GetColumnCount();
    for (uint16_t index : columnIndices)
    {
        if (index >= baseCount)
        {
            Support::RaiseInvalidArgument("ColumnSubsetView", SOURCE_UNIT, __LINE__);
        }
    }
}

DSI::IColumn* ColumnSubsetView::GetColumn(uint16_t columnNumber)
{
    if (columnNumber >= m_columnIndices.size())
    {
        Support::RaiseInvalidArgument("GetColumn", SOURCE_UNIT, __LINE__);
    }
    // With indices {4, 1}, position 0 gives base column 4 and position 1 gives base column 1.
    return m_base->GetColumn(m_columnIndices[columnNumber]);
}

void ColumnSubsetView::LogColumns(Support::ILogger* logger)
{
    for (uint16_t i = 0; i < m_columnIndices.size(); ++i)
    {
        GetColumn(i)->LogColumn(logger);
    }
}

} // namespace SQLEngine
} // namespace Orvel
