#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CassandraODBC/ConnectionSettings.h"
#include "CassandraODBC/DataEngine/CassandraTableRecord.h"
#include "Support/AutoPtr.h"
#include "Support/orvel_wstring.h"
#include "cassandra.h"

namespace Orvel {
namespace DSI {
class DSIResultColumn;
class DSIResultSetColumns;
} // namespace DSI

namespace CassandraODBC {

// The driver's one catalog.
constexpr const char16_t* CASSANDRA_CATALOG_NAME = u"Cassandra";

// Custom type codes: they tell apart the Cassandra types behind one SQL type.
constexpr int16_t CUSTOM_TYPE_ASCII = 0;
constexpr int16_t CUSTOM_TYPE_TEXT = 1;
constexpr int16_t CUSTOM_TYPE_VARCHAR = 2;
constexpr int16_t CUSTOM_TYPE_INET = 3;
constexpr int16_t CUSTOM_TYPE_BIGINT = 4;
constexpr int16_t CUSTOM_TYPE_COUNTER = 5;
constexpr int16_t CUSTOM_TYPE_UUID = 6;
constexpr int16_t CUSTOM_TYPE_TIMEUUID = 7;
constexpr int16_t CUSTOM_TYPE_LIST = 8;
constexpr int16_t CUSTOM_TYPE_MAP = 9;
constexpr int16_t CUSTOM_TYPE_SET = 10;
constexpr int16_t CUSTOM_TYPE_UDT = 11;
constexpr int16_t CUSTOM_TYPE_TUPLE = 12;

// How Cassandra value types (the client library's CassValueType codes) are
// described to the SQL side. The lookups are constant tables, safe to read
// from every thread. Failures raise "COUnsupportedType" (HY000, component
// 101) with the code or name as parameter.
class CassandraTypeMapping
{
public:
    // The SQL type of a table column, by QueryMode, UseSqlWVarchar and the
    // ODBC version; false (sqlType unchanged) for custom and unknown codes.
    static bool GetTableColumnSqlType(int32_t valueType, const ConnectionSettings& settings,
                                      int16_t& sqlType);
    // The SQL type of the element column of a virtual table: the table-column
    // rule, except that a nested collection, user-defined type or tuple is
    // text in every query mode.
    static bool GetElementColumnSqlType(int32_t valueType, const ConnectionSettings& settings,
                                        int16_t& sqlType);
    // The SQL type of a pass-through result column: the element-column rule,
    // so that a table's column reads as SQLColumns describes it in CQL mode;
    // raises for custom and unknown codes.
    static int16_t GetResultColumnSqlType(int32_t valueType, const ConnectionSettings& settings);
    // The text type of the settings: SQL_WVARCHAR with UseSqlWVarchar, else
    // SQL_VARCHAR.
    static int16_t GetTextSqlType(const ConnectionSettings& settings);

    // "ascii", ..., "udt", "tuple"; raises for a code without a name.
    static const char* GetCqlTypeName(int32_t valueType);
    // The CQL type of a column the SQL engine's CREATE TABLE makes: a
    // Cassandra type name as written (any case), else the Cassandra type that
    // stores the SQL type the engine read the name as; raises for a SQL type
    // Cassandra cannot store.
    static std::string GetCqlTypeOfNewColumn(const std::string& typeName, int16_t sqlType);
    // 0 for a code without a custom type code.
    static int16_t GetTypeCategory(int32_t valueType);
    // Names compared without regard to ASCII case; raises for an unknown name.
    static int16_t GetTypeCategoryByName(const std::string& name);
    // Raises for an unknown custom type code.
    static int32_t GetValueTypeOfCategory(int16_t category);

    // A column description of a table column or of a pass-through result
    // column (the SQL type by GetResultColumnSqlType); nullable: SQL_NULLABLE,
    // else SQL_NO_NULLS. Owned by the caller.
    static Support::AutoPtr<DSI::DSIResultColumn>
    MakeTableColumn(const Support::orvel_wstring& catalog, const Support::orvel_wstring& schema,
                    const Support::orvel_wstring& table, const Support::orvel_wstring& column,
                    const ConnectionSettings& settings, int32_t valueType, int16_t sqlType, bool isNullable);
    static Support::AutoPtr<DSI::DSIResultColumn>
    MakeResultColumn(const Support::orvel_wstring& catalog, const Support::orvel_wstring& schema,
                     const Support::orvel_wstring& table, const Support::orvel_wstring& column,
                     const ConnectionSettings& settings, int32_t valueType, bool isNullable);

    // Appends one column per visible column record, in order: catalog
    // "Cassandra", schema the keyspace, table the display name; nullable
    // unless a key column or an element or index column of a virtual table.
    static void BuildTableColumns(const CassandraTableRecord& table, const ConnectionSettings& settings,
                                  DSI::DSIResultSetColumns& columns);
    // Appends one result column per column of a CQL result (names UTF-8 from
    // the library), for the catalog "Cassandra" and the given schema and table;
    // nullable unless its entry of neverNull is set (a key column of its
    // table, a count).
    static void BuildResultColumns(const CassResult* result, const Support::orvel_wstring& schema,
                                   const Support::orvel_wstring& table, const ConnectionSettings& settings,
                                   DSI::DSIResultSetColumns& columns,
                                   const std::vector<bool>& neverNull = std::vector<bool>());

    static bool IsOdbc3(const ConnectionSettings& settings) noexcept { return settings.m_odbcVersion >= 3; }
    static bool IsCollectionType(int32_t valueType) noexcept
    {
        return (CASS_VALUE_TYPE_LIST <= valueType) && (valueType <= CASS_VALUE_TYPE_SET);
    }
    // A type of one value: neither a collection, a tuple, a UDT nor a custom type.
    static bool IsScalarType(int32_t valueType) noexcept
    {
        return (CASS_VALUE_TYPE_ASCII <= valueType) && (valueType <= CASS_VALUE_TYPE_TINY_INT);
    }
};

} // namespace CassandraODBC
} // namespace Orvel
