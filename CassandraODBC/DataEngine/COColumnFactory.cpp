/*
 * Adapts the SQL engine's CREATE TABLE columns and its value type check to Cassandra's types. The
 * engine's hook installs the column factory, which lets the base class build each column and then
 * edits that column's metadata in place. The type check is separate: it compares the metadata of a
 * column and a value, and changes neither.
 */
#include "CassandraODBC/DataEngine/COColumnFactory.h"

#include <sqlext.h>

#include "CassandraODBC/DataEngine/CassandraTypeMapping.h"
#include "CassandraODBC/DriverConstants.h"
#include "DSI/IColumn.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace CassandraODBC {

Support::AutoPtr<DSI::IColumn>
COColumnFactory::CreateColumn(const Support::orvel_wstring& catalogName, const Support::orvel_wstring& schemaName,
                              const Support::orvel_wstring& tableName, const Support::orvel_wstring& columnName,
                              const Support::orvel_wstring& typeName,
                              const std::vector<Support::orvel_wstring>& typeParameters, int32_t nullable)
{
    Support::AutoPtr<DSI::IColumn> column =
        DSIExtColumnFactory::CreateColumn(catalogName, schemaName, tableName, columnName, typeName, typeParameters,
                                          nullable);
    Support::SqlTypeMetadata* type = column->GetMetadata();
    const int16_t sqlType = type->GetSqlType();
    // The name goes into the CQL text of the new table.
    const std::string cqlType = CassandraTypeMapping::GetCqlTypeOfNewColumn(typeName.ToUtf8String(), sqlType);
    type->SetTypeName(Support::orvel_wstring::FromUtf8(cqlType));
    // The category is looked up by the mapped name, not the declared one, so this must come after
    // the mapping above. Columns of other SQL types keep the custom type code the base gave them.
    if ((SQL_VARCHAR == sqlType) || (SQL_BIGINT == sqlType) || (SQL_GUID == sqlType))
    {
        type->SetCustomTypeCode(CassandraTypeMapping::GetTypeCategoryByName(cqlType));
    }
    if (typeName.IsEqual(Support::orvel_wstring::FromAscii(CQLTypeNames::VARINT), false))
    {
        // Integers of each value's own length, as a varint column reads.
        type->m_isPrecisionOfValue = true;
    }
    return column;
}

bool COCustomBehaviorProvider::TakesValueOfType(const Support::SqlTypeMetadata& column,
                                                const Support::SqlTypeMetadata& value) const
{
    const int16_t held = column.m_nativeType;
    // Both conditions must hold to go on: a uuid column described as SQL_GUID is not character
    // data, so it takes any value here.
    if (!column.IsCharacterOrWide() || ((CASS_VALUE_TYPE_UUID != held) && (CASS_VALUE_TYPE_TIMEUUID != held)))
    {
        return true;
    }
    const int16_t type = value.GetSqlType();
    const Support::SqlDataTypeUtilities* utilities = Support::SqlDataTypeUtilities::GetInstance();
    // For a uuid shown as text, an SQL_INTEGER value gives false and an SQL_VARCHAR value gives
    // true.
    return !utilities->IsNumeric(type) && !utilities->IsDatetime(type) && !utilities->IsInterval(type) &&
           (SQL_BIT != type);
}

void COCustomBehaviorProvider::InitializeColumnFactory(SQLEngine::DSIExtSqlDataEngine* engine)
{
    SetColumnFactory(Support::AutoPtr<SQLEngine::IColumnFactory>(new COColumnFactory(engine)));
}

} // namespace CassandraODBC
} // namespace Orvel
