#include "Support/TypedDataWrapper/SqlToCBulkConverterFactory.h"

#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace Orvel {
namespace Support {

namespace {

// The cell of a pair; null outside the table.
SqlToCBulkConverterCreator CellOf(const SqlToCBulkCreatorTable& table, int32_t sqlTypeId, int32_t cTypeId) noexcept
{
    if ((sqlTypeId < 0) || (BULK_TABLE_WIDTH <= sqlTypeId) || (cTypeId < 0) || (BULK_TABLE_WIDTH <= cTypeId))
    {
        return nullptr;
    }
    return table[sqlTypeId * BULK_TABLE_WIDTH + cTypeId];
}

const SqlToCBulkCreatorTable& SharedTable()
{
    static const SqlToCBulkCreatorTable s_table = [] {
        SqlToCBulkCreatorTable table{};
        FillSqlToCBulkCreatorTable(table);
        return table;
    }();
    return s_table;
}

} // namespace

SqlToCBulkConverterFactory::SqlToCBulkConverterFactory(DSI::IConnection* connection) noexcept
    : m_connection(connection), m_table{}
{
    FillSqlToCBulkCreatorTable(m_table);
}

bool SqlToCBulkConverterFactory::HasCell(int32_t sqlTypeId, int32_t cTypeId) noexcept
{
    return nullptr != CellOf(SharedTable(), sqlTypeId, cTypeId);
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
    const SqlToCBulkConverterCreator creator = CellOf(m_table, sourceId, targetId);
    if (nullptr == creator)
    {
        return AutoPtr<SqlToCBulkConverter>();
    }
    return creator(m_connection, source, target);
}

} // namespace Support
} // namespace Orvel
