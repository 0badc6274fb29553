/*
 * Picks a block converter for a SQL and C type pair by finding a creator function in a constant
 * table and calling it; the factory itself keeps only the connection pointer.
 */
#include "Support/TypedDataWrapper/SqlToCBulkConverterFactory.h"

#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace Orvel {
namespace Support {

SqlToCBulkConverterFactory::SqlToCBulkConverterFactory(DSI::IConnection* connection) noexcept
    : m_connection(connection)
{}

// Looks up the ids as given: unlike CreateConverter, it does not replace TDW_C_DEFAULT with a
// concrete C type first.
bool SqlToCBulkConverterFactory::HasCell(int32_t sqlTypeId, int32_t cTypeId) noexcept
{
    return nullptr != FindSqlToCBulkCreator(sqlTypeId, cTypeId);
}

AutoPtr<SqlToCBulkConverter> SqlToCBulkConverterFactory::CreateConverter(const SqlTypeMetadata& source,
                                                                         const SqlCTypeMetadata& target)
{
    const int32_t sourceId = source.GetTDWType();
    int32_t targetId = target.GetTDWType();
    if (TDW_C_DEFAULT == targetId)
    {
        targetId = TypeConversionInfo::GetInstance().GetDefaultCType(static_cast<TDWType>(sourceId));
    }
    const SqlToCBulkConverterCreator creator = FindSqlToCBulkCreator(sourceId, targetId);
    // Ids outside the table also end here, because the lookup checks their range, so callers must
    // test the result for empty.
    if (nullptr == creator)
    {
        return AutoPtr<SqlToCBulkConverter>();
    }
    return creator(m_connection, source, target);
}

} // namespace Support
} // namespace Orvel
