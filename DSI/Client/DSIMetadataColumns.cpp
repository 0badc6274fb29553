/*
 * Presents two column vectors as one zero-based sequence, the definitions first and the custom
 * columns after them, so lookup, count and logging all follow the same order.
 */
#include "DSI/Client/DSIMetadataColumns.h"

#include "DSI/DSIException.h"
#include "DSI/DSITrace.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

IColumn* DSIMetadataColumns::GetColumn(uint16_t columnNumber)
{
    const size_t definitions = m_definitions->size();
    if (columnNumber < definitions)
    {
        return (*m_definitions)[columnNumber];
    }
    // The subtraction cannot wrap, because the number is at least the count of definitions here.
    // With 5 definitions and 2 custom columns, 6 reads custom column 1 and 7 throws.
    if (columnNumber - definitions < m_customColumns->size())
    {
        return (*m_customColumns)[columnNumber - definitions];
    }
    throw BadColumnException(orvel_wstring(u"InvalidColumnNum"),
                             {NumberConverter::ConvertUInt32ToWString(columnNumber)});
}

uint16_t DSIMetadataColumns::GetColumnCount()
{
    return static_cast<uint16_t>(m_definitions->size() + m_customColumns->size());
}

void DSIMetadataColumns::LogColumns(ILogger* logger)
{
    DSITrace::LogEntry(logger, "DSIMetadataColumns", "LogColumns");
    for (DSIMetadataColumn* column : *m_definitions)
    {
        column->LogColumn(logger);
    }
    for (DSIMetadataColumn* column : *m_customColumns)
    {
        column->LogColumn(logger);
    }
}

} // namespace DSI
} // namespace Orvel
