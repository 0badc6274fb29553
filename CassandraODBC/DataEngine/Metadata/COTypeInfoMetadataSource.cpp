#include "CassandraODBC/DataEngine/Metadata/COTypeInfoMetadataSource.h"

#include <cstddef>
#include <limits>

#include "CassandraODBC/DataEngine/CassandraTypeMapping.h"
#include "CassandraODBC/DriverLogging.h"

namespace Orvel {
namespace CassandraODBC {

using namespace Orvel::Support;
using SQLEngine::DSIExtTypeInfoRow;
using SQLEngine::TYPE_INFO_REPEAT;
using SQLEngine::TYPE_INFO_REPORT;
using SQLEngine::TYPE_INFO_SKIP;

namespace {

// One Cassandra name of a repeated SQL type and the answer after it.
struct TypeName
{
    const char* m_name;
    int32_t m_answer;
};

void SetName(DSIExtTypeInfoRow& row, const char* name)
{
    row.m_typeName = orvel_wstring::FromAscii(name);
    row.m_localTypeName = row.m_typeName;
}

// The name of a repeated SQL type, with its Cassandra type code as the user
// data type; the count is the offer's counter (2 for the first name).
int32_t SetRepeatedName(DSIExtTypeInfoRow& row, const TypeName* names, size_t nameCount, int32_t count)
{
    const size_t position = static_cast<size_t>(count) - 2;
    if ((count < 2) || (position >= nameCount))
    {
        return TYPE_INFO_SKIP;
    }
    SetName(row, names[position].m_name);
    row.m_userDataType = CassandraTypeMapping::GetTypeCategoryByName(names[position].m_name);
    return names[position].m_answer;
}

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

int32_t COTypeInfoMetadataSource::PrepareType(DSIExtTypeInfoRow& row)
{
    LogEntry(m_log, "COTypeInfoMetadataSource", "PrepareType");
    row.m_nullable = 1;
    switch (row.m_dataType)
    {
    case -5: // BIGINT
    {
        static const TypeName s_names[] = {{"bigint", TYPE_INFO_REPEAT}, {"counter", TYPE_INFO_REPORT}};
        row.m_unsignedAttribute = false;
        return SetRepeatedName(row, s_names, 2, ++m_bigintCount);
    }
    case -4: // LONGVARBINARY
        SetName(row, "blob");
        row.m_columnSize = SizeOf(m_settings->m_binaryColumnLength);
        return TYPE_INFO_REPORT;
    case -7: // BIT
        SetName(row, "boolean");
        row.m_unsignedAttribute = false;
        return TYPE_INFO_REPORT;
    case 2: // NUMERIC
        SetName(row, "varint");
        return TYPE_INFO_REPORT;
    case 3: // DECIMAL
        SetName(row, "decimal");
        return TYPE_INFO_REPORT;
    case 4: // INTEGER
        SetName(row, "int");
        row.m_unsignedAttribute = false;
        return TYPE_INFO_REPORT;
    case 5: // SMALLINT
        SetName(row, "smallint");
        row.m_unsignedAttribute = false;
        return TYPE_INFO_REPORT;
    case -6: // TINYINT
        SetName(row, "tinyint");
        row.m_unsignedAttribute = false;
        return TYPE_INFO_REPORT;
    case 7: // REAL
        SetName(row, "float");
        return TYPE_INFO_REPORT;
    case 8: // DOUBLE
        SetName(row, "double");
        return TYPE_INFO_REPORT;
    case 9:
    case 91:
        SetName(row, "date");
        return TYPE_INFO_REPORT;
    case 10:
    case 92:
        SetName(row, "time");
        return TYPE_INFO_REPORT;
    case 11:
    case 93:
        SetName(row, "timestamp");
        return TYPE_INFO_REPORT;
    case 12: // VARCHAR
    {
        // An ODBC 2 application has no GUID type: uuid and timeuuid come as
        // VARCHAR.
        static const TypeName s_odbc3[] = {{"ascii", TYPE_INFO_REPEAT}, {"inet", TYPE_INFO_REPORT}};
        static const TypeName s_odbc2[] = {{"ascii", TYPE_INFO_REPEAT},
                                           {"inet", TYPE_INFO_REPEAT},
                                           {"uuid", TYPE_INFO_REPEAT},
                                           {"timeuuid", TYPE_INFO_REPORT}};
        row.m_columnSize = SizeOf(m_settings->m_stringColumnLength);
        return m_isOdbc3 ? SetRepeatedName(row, s_odbc3, 2, ++m_varcharCount)
                         : SetRepeatedName(row, s_odbc2, 4, ++m_varcharCount);
    }
    case -9: // WVARCHAR
    {
        static const TypeName s_names[] = {{"text", TYPE_INFO_REPEAT},
                                           {"varchar", TYPE_INFO_REPEAT},
                                           {"list", TYPE_INFO_REPEAT},
                                           {"map", TYPE_INFO_REPEAT},
                                           {"set", TYPE_INFO_REPORT}};
        row.m_columnSize = SizeOf(m_settings->m_stringColumnLength);
        const int32_t answer = SetRepeatedName(row, s_names, 5, ++m_wvarcharCount);
        if (m_wvarcharCount > 3)
        {
            // A collection is written with its element types in angle
            // brackets (list<int>), never with a length.
            row.m_createParams = orvel_wstring();
        }
        return answer;
    }
    case -11: // GUID
        if (!m_isOdbc3)
        {
            return TYPE_INFO_SKIP;
        }
        if (row.m_typeName == orvel_wstring(u"uuid"))
        {
            SetName(row, "timeuuid");
            row.m_userDataType = CassandraTypeMapping::GetTypeCategoryByName("timeuuid");
            return TYPE_INFO_REPORT;
        }
        SetName(row, "uuid");
        row.m_userDataType = CassandraTypeMapping::GetTypeCategoryByName("uuid");
        return TYPE_INFO_REPEAT;
    default:
        return TYPE_INFO_SKIP;
    }
}

} // namespace CassandraODBC
} // namespace Orvel
