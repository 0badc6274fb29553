#include "tests/SQLEngine/TestSqlEngineStore.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using namespace Orvel::Support;

TestTable::TestTable(const TestTableDefinition& definition) : m_definition(definition), m_columns(true)
{
    for (const TestColumn& column : definition.m_columns)
    {
        AutoPtr<SqlTypeMetadata> metadata =
            SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(column.m_sqlType, false, 0);
        if (0 != column.m_length)
        {
            metadata->SetLengthOrIntervalPrecision(column.m_length);
        }
        if (ENC_UNSET != column.m_encoding)
        {
            metadata->m_encoding = column.m_encoding;
        }
        AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata());
        columnMetadata->m_name = column.m_name;
        columnMetadata->m_label = column.m_name;
        columnMetadata->m_unnamed = false;
        columnMetadata->m_columnLength = column.m_length;
        columnMetadata->m_nullable = column.m_nullable;
        m_columns.AddColumn(new DSI::DSIColumn(std::move(metadata), std::move(columnMetadata)));
    }
}

bool TestMetadataHelper::GetNextTable(orvel_wstring& catalogName, orvel_wstring& schemaName,
                                      orvel_wstring& tableName)
{
    if (m_next >= m_tables.size())
    {
        return false;
    }
    catalogName = m_tables[m_next][0];
    schemaName = m_tables[m_next][1];
    tableName = m_tables[m_next][2];
    ++m_next;
    return true;
}

SharedPtr<DSIExtResultSet> TestSqlDataEngine::OpenTable(const orvel_wstring& catalogName,
                                                        const orvel_wstring& schemaName,
                                                        const orvel_wstring& tableName, int32_t openType)
{
    ++m_openCount;
    m_lastOpenType = openType;
    const auto same = [](const orvel_wstring& left, const orvel_wstring& right) {
        return (left.IsEmpty() && right.IsEmpty()) || (left == right);
    };
    for (const TestTableDefinition& table : m_tables)
    {
        if (same(table.m_catalog, catalogName) && same(table.m_schema, schemaName) &&
            same(table.m_name, tableName) && !table.m_isMissing)
        {
            if (table.m_failsToOpen)
            {
                throw ErrorException(DIAG_HY000, 101, orvel_wstring(u"COExecutionFailed"));
            }
            return SharedPtr<DSIExtResultSet>(new TestTable(table));
        }
    }
    return SharedPtr<DSIExtResultSet>();
}

AutoPtr<DSIExtMetadataHelper> TestSqlDataEngine::CreateMetadataHelper()
{
    if (!m_hasMetadataHelper)
    {
        return AutoPtr<DSIExtMetadataHelper>();
    }
    std::vector<std::array<orvel_wstring, 3>> names;
    for (const TestTableDefinition& table : m_tables)
    {
        names.push_back({table.m_catalog, table.m_schema, table.m_name});
    }
    return AutoPtr<DSIExtMetadataHelper>(new TestMetadataHelper(std::move(names)));
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
