/*
 * Answers column lookups from a map of owned replacements first and passes the rest, with the
 * count, to the wrapped list, which must therefore outlive the adapter.
 */
#include "DSI/Client/ColumnsMetadataAdapter.h"

#include "DSI/DSITrace.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

ColumnsMetadataAdapter::~ColumnsMetadataAdapter()
{
    for (auto& replacement : m_replacements)
    {
        delete replacement.second;
    }
}

IColumn* ColumnsMetadataAdapter::GetColumn(uint16_t columnNumber)
{
    const auto found = m_replacements.find(columnNumber);
    return (m_replacements.end() != found) ? found->second : m_wrapped->GetColumn(columnNumber);
}

uint16_t ColumnsMetadataAdapter::GetColumnCount()
{
    return m_wrapped->GetColumnCount();
}

void ColumnsMetadataAdapter::LogColumns(ILogger* logger)
{
    DSITrace::LogEntry(logger, "ColumnsMetadataAdapter", "LogColumns");
    for (auto& replacement : m_replacements)
    {
        replacement.second->LogColumn(logger);
    }
}

void ColumnsMetadataAdapter::SetColumn(uint16_t columnNumber, IColumn* column)
{
    IColumn** found = nullptr;
    // Inserting the map entry may throw; the column already belongs to the adapter, so it is
    // deleted before the exception goes on.
    try
    {
        found = &m_replacements[columnNumber];
    }
    catch (...)
    {
        delete column;
        throw;
    }
    IColumn*& slot = *found;
    // Setting the same column again must not delete it.
    if (slot != column)
    {
        delete slot;
        slot = column;
    }
}

} // namespace DSI
} // namespace Orvel
