#include "CassandraODBC/DataEngine/Metadata/COTypeInfoMetadataSource.h"

#include <sqlext.h>

#include <limits>

#include "CassandraODBC/DataEngine/CassandraTypeMapping.h"
#include "CassandraODBC/DriverLogging.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

namespace Orvel {
namespace CassandraODBC {

using namespace Orvel::Support;
using SQLEngine::DSIExtTypeInfoRow;
using SQLEngine::TYPE_INFO_REPEAT;
using SQLEngine::TYPE_INFO_REPORT;
using SQLEngine::TYPE_INFO_SKIP;

namespace {

// A row of the SQL engine's own name for the type, among Cassandra's value
// type codes (all of them non-negative).
constexpr int32_t ENGINE_ROW = -1;

int32_t SizeOf(uint32_t length)
{
    return static_cast<int32_t>((length > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
                                    ? std::numeric_limits<int32_t>::max()
                                    : length);
}

} // namespace

COTypeInfoMetadataSource::COTypeInfoMetadataSource(const ConnectionSettings* settings,
                                                   const DSI::DSIMetadataRestrictions& restrictions,
                                                   ILogger* log, bool odbc3)
    : DSIExtTypeInfoMetadataSource(restrictions, odbc3), m_settings(settings), m_log(log), m_isOdbc3(odbc3)
{}

std::vector<int32_t> COTypeInfoMetadataSource::GetCassandraTypes(int16_t sqlType) const
{
    const int16_t textType = CassandraTypeMapping::GetTextSqlType(*m_settings);
    switch (sqlType)
    {
    case SQL_BIGINT:
        return {CASS_VALUE_TYPE_BIGINT, CASS_VALUE_TYPE_COUNTER};
    case SQL_VARBINARY:
        // A blob column is described as VARBINARY: one row for the name.
        return {CASS_VALUE_TYPE_BLOB};
    case SQL_BIT:
        return {CASS_VALUE_TYPE_BOOLEAN};
    case SQL_NUMERIC:
        return {CASS_VALUE_TYPE_VARINT};
    case SQL_DECIMAL:
        return {CASS_VALUE_TYPE_DECIMAL};
    case SQL_INTEGER:
        return {CASS_VALUE_TYPE_INT};
    case SQL_SMALLINT:
        return {CASS_VALUE_TYPE_SMALL_INT};
    case SQL_TINYINT:
        return {CASS_VALUE_TYPE_TINY_INT};
    case SQL_REAL:
        return {CASS_VALUE_TYPE_FLOAT};
    case SQL_DOUBLE:
        return {CASS_VALUE_TYPE_DOUBLE};
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return {CASS_VALUE_TYPE_DATE};
    case SQL_TIME:
    case SQL_TYPE_TIME:
        return {CASS_VALUE_TYPE_TIME};
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return {CASS_VALUE_TYPE_TIMESTAMP};
    case SQL_GUID:
        // An ODBC 2 application has no GUID type: uuid and timeuuid come as
        // VARCHAR.
        return m_isOdbc3 ? std::vector<int32_t>{CASS_VALUE_TYPE_UUID, CASS_VALUE_TYPE_TIMEUUID}
                         : std::vector<int32_t>();
    default:
        break;
    }
    std::vector<int32_t> types;
    // text and varchar come first under the text type of the settings: they
    // hold any text.
    if (textType == sqlType)
    {
        types = {CASS_VALUE_TYPE_TEXT, CASS_VALUE_TYPE_VARCHAR};
    }
    if (SQL_VARCHAR == sqlType)
    {
        types.insert(types.end(), {CASS_VALUE_TYPE_ASCII, CASS_VALUE_TYPE_INET});
        if (!m_isOdbc3)
        {
            types.insert(types.end(), {CASS_VALUE_TYPE_UUID, CASS_VALUE_TYPE_TIMEUUID});
        }
    }
    return types;
}

std::vector<int32_t> COTypeInfoMetadataSource::GetRows(int16_t sqlType) const
{
    // Cassandra stores no interval.
    if (Support::SqlDataTypeUtilities::GetInstance()->IsInterval(sqlType))
    {
        return {};
    }
    // CQL's CREATE TABLE knows only Cassandra's names; an ODBC 2 application
    // has no GUID.
    if ((1 == m_settings->m_queryMode) || (!m_isOdbc3 && (SQL_GUID == sqlType)))
    {
        return GetCassandraTypes(sqlType);
    }
    // SQL reads Cassandra's name float as FLOAT, double precision: a float
    // column is made by the engine's REAL alone.
    if (SQL_REAL == sqlType)
    {
        return {ENGINE_ROW};
    }
    // The engine's NUMERIC makes a decimal column, which keeps a scale that
    // varint cannot: a tool takes the first row.
    std::vector<int32_t> rows = GetCassandraTypes(sqlType);
    rows.insert((SQL_NUMERIC == sqlType) ? rows.begin() : rows.end(), ENGINE_ROW);
    return rows;
}

int32_t COTypeInfoMetadataSource::PrepareType(DSIExtTypeInfoRow& row)
{
    LogEntry(m_log, "COTypeInfoMetadataSource", "PrepareType");
    if (row.m_dataType != m_offeredType)
    {
        m_offeredType = row.m_dataType;
        m_offerCount = 0;
    }
    const size_t position = m_offerCount++;
    const std::vector<int32_t> rows = GetRows(row.m_dataType);
    if (position >= rows.size())
    {
        return TYPE_INFO_SKIP;
    }
    const int32_t answer = (position + 1 < rows.size()) ? TYPE_INFO_REPEAT : TYPE_INFO_REPORT;
    // A repeated offer holds the row reported before it.
    BuildStandardRow(row.m_dataType, row);
    const int32_t valueType = rows[position];
    if (ENGINE_ROW == valueType)
    {
        return answer;
    }
    row.m_typeName = orvel_wstring::FromAscii(CassandraTypeMapping::GetCqlTypeName(valueType));
    row.m_localTypeName = row.m_typeName;
    row.m_userDataType = CassandraTypeMapping::GetTypeCategory(valueType);
    row.m_nullable = 1;
    // Every Cassandra number is signed.
    row.m_unsignedAttribute = false;
    // A Cassandra type is written without a length, precision or scale.
    row.m_createParams = orvel_wstring();
    switch (row.m_dataType)
    {
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        row.m_columnSize = SizeOf(m_settings->m_binaryColumnLength);
        break;
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
        row.m_columnSize = SizeOf(m_settings->m_stringColumnLength);
        break;
    default:
        break;
    }
    return answer;
}

} // namespace CassandraODBC
} // namespace Orvel
