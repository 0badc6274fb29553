/*
 * Translates Cassandra value types into the SQL types, names and column descriptions that the SQL
 * side reads. The SQL type comes from a chain of rules: one shared switch, the table rule on top
 * of it, the element rule for nested collections, and the result rule, which turns a failed lookup
 * into an exception. One builder then makes each column description from a value type and a SQL
 * type. The table path passes the SQL type stored in the column record, while the result path
 * derives it from the type the client library reports.
 */
#include "CassandraODBC/DataEngine/CassandraTypeMapping.h"

#include <sqlext.h>

#include <cstring>

#include "CassandraODBC/CassandraError.h"
#include "CassandraODBC/DriverConstants.h"
#include "CassandraODBC/DataEngine/COTextCollation.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIResultColumn.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtTypeInfoMetadataSource.h"
#include "Support/NumberConverter.h"
#include "Support/StringUtilities.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace CassandraODBC {

using Support::AutoPtr;
using Support::orvel_wstring;

namespace {

// Ties a custom type code to a Cassandra value type and its CQL name. The rows cover types that
// can share a SQL type with another one, such as bigint and counter, both SQL_BIGINT, which the
// codes 4 and 5 tell apart. Types without a row, such as int or blob, have no code of their own.
struct CategoryEntry
{
    int16_t m_category;
    int32_t m_valueType;
    const char* m_name;
};

// One table serves the three category lookups.
const CategoryEntry CATEGORIES[] = {
    {CUSTOM_TYPE_ASCII, CASS_VALUE_TYPE_ASCII, CQLTypeNames::ASCII},
    {CUSTOM_TYPE_TEXT, CASS_VALUE_TYPE_TEXT, CQLTypeNames::TEXT},
    {CUSTOM_TYPE_VARCHAR, CASS_VALUE_TYPE_VARCHAR, CQLTypeNames::VARCHAR},
    {CUSTOM_TYPE_INET, CASS_VALUE_TYPE_INET, CQLTypeNames::INET},
    {CUSTOM_TYPE_BIGINT, CASS_VALUE_TYPE_BIGINT, CQLTypeNames::BIGINT},
    {CUSTOM_TYPE_COUNTER, CASS_VALUE_TYPE_COUNTER, CQLTypeNames::COUNTER},
    {CUSTOM_TYPE_UUID, CASS_VALUE_TYPE_UUID, CQLTypeNames::UUID},
    {CUSTOM_TYPE_TIMEUUID, CASS_VALUE_TYPE_TIMEUUID, CQLTypeNames::TIMEUUID},
    {CUSTOM_TYPE_LIST, CASS_VALUE_TYPE_LIST, CQLTypeNames::LIST},
    {CUSTOM_TYPE_MAP, CASS_VALUE_TYPE_MAP, CQLTypeNames::MAP},
    {CUSTOM_TYPE_SET, CASS_VALUE_TYPE_SET, CQLTypeNames::SET},
    {CUSTOM_TYPE_UDT, CASS_VALUE_TYPE_UDT, CQLTypeNames::UDT},
    {CUSTOM_TYPE_TUPLE, CASS_VALUE_TYPE_TUPLE, CQLTypeNames::TUPLE},
};

// Cassandra's type names are compared without regard to ASCII case.
bool IsSameTypeName(const std::string& name, const char* cassandraName)
{
    // The length check turns the prefix comparison into an equality test: without it the name
    // timeuuid would also match time, and the searches that use this stop at their first match.
    return (name.size() == std::strlen(cassandraName)) &&
           Support::StringUtilities::StartsWithNoCase(name, cassandraName);
}

[[noreturn]] void ThrowUnsupportedType(int64_t code)
{
    ThrowCassandraError(u"COUnsupportedType", {Support::NumberConverter::ConvertInt64ToWString(code)});
}

bool IsUuidOrInet(int32_t valueType)
{
    return (CASS_VALUE_TYPE_UUID == valueType) || (CASS_VALUE_TYPE_TIMEUUID == valueType) ||
           (CASS_VALUE_TYPE_INET == valueType);
}

// The SQL type shared by both rules; false for the codes where they differ
// or that have none.
bool GetCommonSqlType(int32_t valueType, bool isOdbc3, int16_t& sqlType)
{
    // Codes that reach the default leave sqlType untouched, so the caller can go on with its own
    // switch. Text and varchar are among them because their SQL type depends on UseSqlWVarchar;
    // ascii and inet stay SQL_VARCHAR whatever that setting says.
    switch (valueType)
    {
    case CASS_VALUE_TYPE_ASCII:
    case CASS_VALUE_TYPE_INET:
        sqlType = SQL_VARCHAR;
        return true;
    case CASS_VALUE_TYPE_BIGINT:
    case CASS_VALUE_TYPE_COUNTER:
        sqlType = SQL_BIGINT;
        return true;
    case CASS_VALUE_TYPE_BOOLEAN:
        sqlType = SQL_BIT;
        return true;
    case CASS_VALUE_TYPE_DECIMAL:
        sqlType = SQL_DECIMAL;
        return true;
    case CASS_VALUE_TYPE_DOUBLE:
        sqlType = SQL_DOUBLE;
        return true;
    case CASS_VALUE_TYPE_FLOAT:
        sqlType = SQL_REAL;
        return true;
    case CASS_VALUE_TYPE_INT:
        sqlType = SQL_INTEGER;
        return true;
    case CASS_VALUE_TYPE_SMALL_INT:
        sqlType = SQL_SMALLINT;
        return true;
    case CASS_VALUE_TYPE_TINY_INT:
        sqlType = SQL_TINYINT;
        return true;
    case CASS_VALUE_TYPE_VARINT:
        // Varint takes NUMERIC and decimal takes DECIMAL, so MakeColumn can tell from the SQL type
        // alone which of the two it is describing.
        sqlType = SQL_NUMERIC;
        return true;
    case CASS_VALUE_TYPE_TIMESTAMP:
        // ODBC 3 gave the date and time types new codes, and an ODBC 2 application expects the old
        // ones, for example SQL_DATE (9) instead of SQL_TYPE_DATE (91).
        sqlType = isOdbc3 ? SQL_TYPE_TIMESTAMP : SQL_TIMESTAMP;
        return true;
    case CASS_VALUE_TYPE_DATE:
        sqlType = isOdbc3 ? SQL_TYPE_DATE : SQL_DATE;
        return true;
    case CASS_VALUE_TYPE_TIME:
        sqlType = isOdbc3 ? SQL_TYPE_TIME : SQL_TIME;
        return true;
    case CASS_VALUE_TYPE_UUID:
    case CASS_VALUE_TYPE_TIMEUUID:
        // SQL_GUID is not a type of ODBC 2, so there a uuid is described as text, with the length
        // of 38 that MakeColumn sets.
        sqlType = isOdbc3 ? SQL_GUID : SQL_VARCHAR;
        return true;
    default:
        return false;
    }
}

// Builds the description in two parts: the type metadata, filled in by SQL type, and the column
// metadata with names, nullability and search attributes. The value type matters where one SQL
// type stands for several Cassandra types. It must be a code that GetCqlTypeName knows, or the
// call raises.
AutoPtr<DSI::DSIResultColumn> MakeColumn(const orvel_wstring& catalog, const orvel_wstring& schema,
                                         const orvel_wstring& table, const orvel_wstring& column,
                                         const ConnectionSettings& settings, int32_t valueType,
                                         int16_t sqlType, bool isNullable)
{
    AutoPtr<Support::SqlTypeMetadata> metadata =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0);
    metadata->SetNativeType(static_cast<int16_t>(valueType));
    AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata());
    switch (sqlType)
    {
    case SQL_NUMERIC:
        // A varint: described NUMERIC(38), each value an integer of its own
        // length.
        metadata->SetPrecision(38);
        metadata->m_isPrecisionOfValue = true;
        metadata->m_numPrecRadix = 10;
        break;
    case SQL_DECIMAL:
        // Signed, as every Cassandra number is.
        metadata->SetPrecision(38);
        // Described with DecimalColumnScale; each value keeps its own scale.
        metadata->SetScale(static_cast<int16_t>(settings.m_decimalColumnScale));
        metadata->m_isScaleOfValue = true;
        metadata->m_numPrecRadix = 10;
        break;
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
        metadata->m_numPrecRadix = 10;
        break;
    case SQL_TIME:
    case SQL_TYPE_TIME:
        // Nine fractional digits, since Cassandra's time counts nanoseconds.
        metadata->SetPrecision(9);
        break;
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
    {
        // Inet has to be tested first, because IsUuidOrInet is true for it as well. An inet column
        // therefore gets 65, a uuid under ODBC 2 gets 38, and ascii, text and whatever else is
        // described as text get the configured string length.
        const uint32_t length = (CASS_VALUE_TYPE_INET == valueType) ? 65u
                                : IsUuidOrInet(valueType)           ? 38u
                                                                    : settings.m_stringColumnLength;
        metadata->SetLengthOrIntervalPrecision(length);
        columnMetadata->m_columnLength = length;
        metadata->m_encoding = (IsUuidOrInet(valueType) || (CASS_VALUE_TYPE_ASCII == valueType))
                                   ? Support::ENC_US_ASCII
                                   : Support::ENC_UTF8;
        // Compared as Cassandra compares them: trailing blanks count.
        columnMetadata->SetCollation(COTextCollation::Get());
        break;
    }
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        metadata->SetLengthOrIntervalPrecision(settings.m_binaryColumnLength);
        columnMetadata->m_columnLength = settings.m_binaryColumnLength;
        break;
    default:
        break;
    }
    const orvel_wstring typeName(CassandraTypeMapping::GetCqlTypeName(valueType));
    // SQL reads the name float as FLOAT, double precision: there a float
    // column keeps the name of its type, REAL, so that the name makes it.
    if ((CASS_VALUE_TYPE_FLOAT != valueType) || (1 == settings.m_queryMode))
    {
        metadata->SetTypeName(typeName);
    }
    metadata->SetLocalTypeName(typeName);
    metadata->SetCustomTypeCode(CassandraTypeMapping::GetTypeCategory(valueType));

    columnMetadata->m_catalogName = catalog;
    columnMetadata->m_schemaName = schema;
    columnMetadata->m_tableName = table;
    columnMetadata->m_name = column;
    columnMetadata->m_label = column;
    columnMetadata->m_nullable = isNullable ? SQL_NULLABLE : SQL_NO_NULLS;
    // As SQLGetTypeInfo answers for the type.
    columnMetadata->m_searchable = SQLEngine::DSIExtTypeInfoMetadataSource::GetSearchable(sqlType);
    columnMetadata->m_caseSensitive = SQLEngine::DSIExtTypeInfoMetadataSource::IsCaseSensitive(sqlType);
    columnMetadata->m_updatable = SQL_ATTR_WRITE;
    columnMetadata->m_unnamed = false;
    return AutoPtr<DSI::DSIResultColumn>(
        new DSI::DSIResultColumn(std::move(metadata), std::move(columnMetadata)));
}

} // namespace

int16_t CassandraTypeMapping::GetTextSqlType(const ConnectionSettings& settings)
{
    return settings.m_useSqlWVarchar ? SQL_WVARCHAR : SQL_VARCHAR;
}

bool CassandraTypeMapping::GetTableColumnSqlType(int32_t valueType, const ConnectionSettings& settings,
                                                 int16_t& sqlType)
{
    if (GetCommonSqlType(valueType, IsOdbc3(settings), sqlType))
    {
        return true;
    }
    switch (valueType)
    {
    case CASS_VALUE_TYPE_BLOB:
        sqlType = SQL_VARBINARY;
        return true;
    case CASS_VALUE_TYPE_TEXT:
    case CASS_VALUE_TYPE_VARCHAR:
    case CASS_VALUE_TYPE_UDT:
    case CASS_VALUE_TYPE_TUPLE:
        sqlType = GetTextSqlType(settings);
        return true;
    case CASS_VALUE_TYPE_LIST:
    case CASS_VALUE_TYPE_MAP:
    case CASS_VALUE_TYPE_SET:
        // In query mode 1 a collection is one text value. In the other modes its elements are
        // listed in virtual tables, and the column itself is described as an integer.
        sqlType = (1 == settings.m_queryMode) ? GetTextSqlType(settings) : SQL_INTEGER;
        return true;
    default:
        return false;
    }
}

bool CassandraTypeMapping::GetElementColumnSqlType(int32_t valueType, const ConnectionSettings& settings,
                                                   int16_t& sqlType)
{
    // Caught before the table rule, which would answer SQL_INTEGER for a collection outside query
    // mode 1. User-defined types and tuples need no test here, because the table rule makes them
    // text in every mode.
    if (IsCollectionType(valueType))
    {
        sqlType = GetTextSqlType(settings);
        return true;
    }
    return GetTableColumnSqlType(valueType, settings, sqlType);
}

int16_t CassandraTypeMapping::GetResultColumnSqlType(int32_t valueType, const ConnectionSettings& settings)
{
    // A column of a table reads as SQLColumns describes it in CQL mode, where
    // collections are text.
    int16_t sqlType = 0;
    // A list gives text here even in a query mode where the table rule gives SQL_INTEGER; a custom
    // type has no rule and raises.
    if (!GetElementColumnSqlType(valueType, settings, sqlType))
    {
        ThrowUnsupportedType(valueType);
    }
    return sqlType;
}

const char* CassandraTypeMapping::GetCqlTypeName(int32_t valueType)
{
    switch (valueType)
    {
    case CASS_VALUE_TYPE_ASCII:
        return CQLTypeNames::ASCII;
    case CASS_VALUE_TYPE_BIGINT:
        return CQLTypeNames::BIGINT;
    case CASS_VALUE_TYPE_BLOB:
        return CQLTypeNames::BLOB;
    case CASS_VALUE_TYPE_BOOLEAN:
        return CQLTypeNames::BOOLEAN;
    case CASS_VALUE_TYPE_COUNTER:
        return CQLTypeNames::COUNTER;
    case CASS_VALUE_TYPE_DECIMAL:
        return CQLTypeNames::DECIMAL;
    case CASS_VALUE_TYPE_DOUBLE:
        return CQLTypeNames::DOUBLE;
    case CASS_VALUE_TYPE_FLOAT:
        return CQLTypeNames::FLOAT;
    case CASS_VALUE_TYPE_INT:
        return CQLTypeNames::INT;
    case CASS_VALUE_TYPE_TEXT:
        return CQLTypeNames::TEXT;
    case CASS_VALUE_TYPE_TIMESTAMP:
        return CQLTypeNames::TIMESTAMP;
    case CASS_VALUE_TYPE_UUID:
        return CQLTypeNames::UUID;
    case CASS_VALUE_TYPE_VARCHAR:
        return CQLTypeNames::VARCHAR;
    case CASS_VALUE_TYPE_VARINT:
        return CQLTypeNames::VARINT;
    case CASS_VALUE_TYPE_TIMEUUID:
        return CQLTypeNames::TIMEUUID;
    case CASS_VALUE_TYPE_INET:
        return CQLTypeNames::INET;
    case CASS_VALUE_TYPE_DATE:
        return CQLTypeNames::DATE;
    case CASS_VALUE_TYPE_TIME:
        return CQLTypeNames::TIME;
    case CASS_VALUE_TYPE_SMALL_INT:
        return CQLTypeNames::SMALLINT;
    case CASS_VALUE_TYPE_TINY_INT:
        return CQLTypeNames::TINYINT;
    case CASS_VALUE_TYPE_LIST:
        return CQLTypeNames::LIST;
    case CASS_VALUE_TYPE_MAP:
        return CQLTypeNames::MAP;
    case CASS_VALUE_TYPE_SET:
        return CQLTypeNames::SET;
    case CASS_VALUE_TYPE_UDT:
        return CQLTypeNames::UDT;
    case CASS_VALUE_TYPE_TUPLE:
        return CQLTypeNames::TUPLE;
    default:
        // This call does not return, so no return value is needed after the switch. A value type
        // added to the SQL type rules needs a case here as well, because MakeColumn asks for the
        // name of each column's type.
        ThrowUnsupportedType(valueType);
    }
}

std::string CassandraTypeMapping::GetCqlTypeOfNewColumn(const std::string& typeName, int16_t sqlType)
{
    // SQL's FLOAT (in any case, and FLOAT(p) past 24 bits) is double
    // precision; CQL's float is SQL's REAL.
    if (SQL_FLOAT == sqlType)
    {
        return CQLTypeNames::DOUBLE;
    }
    // The name search has to follow the SQL_FLOAT test, or the name float would match CQL's float
    // here and the column would lose double precision. The list may hold only codes that
    // GetCqlTypeName knows, since it raises for others. Collections, user-defined types and tuples
    // are left out, so such names are judged by their SQL type.
    static const int32_t s_valueTypes[] = {
        CASS_VALUE_TYPE_ASCII,     CASS_VALUE_TYPE_BIGINT,   CASS_VALUE_TYPE_BLOB,      CASS_VALUE_TYPE_BOOLEAN,
        CASS_VALUE_TYPE_COUNTER,   CASS_VALUE_TYPE_DECIMAL,  CASS_VALUE_TYPE_DOUBLE,    CASS_VALUE_TYPE_FLOAT,
        CASS_VALUE_TYPE_INT,       CASS_VALUE_TYPE_TEXT,     CASS_VALUE_TYPE_TIMESTAMP, CASS_VALUE_TYPE_UUID,
        CASS_VALUE_TYPE_VARCHAR,   CASS_VALUE_TYPE_VARINT,   CASS_VALUE_TYPE_TIMEUUID,  CASS_VALUE_TYPE_INET,
        CASS_VALUE_TYPE_DATE,      CASS_VALUE_TYPE_TIME,     CASS_VALUE_TYPE_SMALL_INT, CASS_VALUE_TYPE_TINY_INT};
    for (const int32_t valueType : s_valueTypes)
    {
        if (IsSameTypeName(typeName, GetCqlTypeName(valueType)))
        {
            return typeName;
        }
    }
    // A name that matched nothing above is decided by its SQL type alone: SQL_WVARCHAR gives text,
    // SQL_REAL gives float, and a NUMERIC(10, 2) gives decimal.
    const Support::SqlDataTypeUtilities& types = *Support::SqlDataTypeUtilities::GetInstance();
    if (types.IsCharacterOrWide(sqlType))
    {
        return CQLTypeNames::TEXT;
    }
    if (types.IsBinary(sqlType))
    {
        return CQLTypeNames::BLOB;
    }
    switch (sqlType)
    {
    case SQL_BIT:
        return CQLTypeNames::BOOLEAN;
    case SQL_TINYINT:
        return CQLTypeNames::TINYINT;
    case SQL_SMALLINT:
        return CQLTypeNames::SMALLINT;
    case SQL_INTEGER:
        return CQLTypeNames::INT;
    case SQL_BIGINT:
        return CQLTypeNames::BIGINT;
    // A decimal keeps the scale NUMERIC(p, s) declares; varint would not.
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return CQLTypeNames::DECIMAL;
    case SQL_REAL:
        return CQLTypeNames::FLOAT;
    case SQL_DOUBLE:
        return CQLTypeNames::DOUBLE;
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return CQLTypeNames::DATE;
    case SQL_TIME:
    case SQL_TYPE_TIME:
        return CQLTypeNames::TIME;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return CQLTypeNames::TIMESTAMP;
    case SQL_GUID:
        return CQLTypeNames::UUID;
    default:
        ThrowCassandraError(u"COUnsupportedType", {orvel_wstring::FromUtf8(typeName)});
    }
}

int16_t CassandraTypeMapping::GetTypeCategory(int32_t valueType)
{
    for (const CategoryEntry& entry : CATEGORIES)
    {
        if (entry.m_valueType == valueType)
        {
            return entry.m_category;
        }
    }
    // This 0 is also the code of ascii. The SQL type still tells the two apart, because the rules
    // above describe no type without a row as SQL_VARCHAR.
    return 0;
}

int16_t CassandraTypeMapping::GetTypeCategoryByName(const std::string& name)
{
    for (const CategoryEntry& entry : CATEGORIES)
    {
        if (IsSameTypeName(name, entry.m_name))
        {
            return entry.m_category;
        }
    }
    // Types without a row, such as int, raise here, while GetTypeCategory answers 0 for them.
    ThrowCassandraError(u"COUnsupportedType", {orvel_wstring::FromUtf8(name)});
}

// Reverses GetTypeCategory only for the types that have a row. The 0 that an int column carries
// comes back as ascii, so a caller has to know first that the column is of a listed type.
int32_t CassandraTypeMapping::GetValueTypeOfCategory(int16_t category)
{
    for (const CategoryEntry& entry : CATEGORIES)
    {
        if (entry.m_category == category)
        {
            return entry.m_valueType;
        }
    }
    ThrowUnsupportedType(category);
}

// The SQL type is taken as given and not checked against the value type, so the caller must pass a
// pair that belongs together.
AutoPtr<DSI::DSIResultColumn>
CassandraTypeMapping::MakeTableColumn(const orvel_wstring& catalog, const orvel_wstring& schema,
                                      const orvel_wstring& table, const orvel_wstring& column,
                                      const ConnectionSettings& settings, int32_t valueType, int16_t sqlType,
                                      bool isNullable)
{
    return MakeColumn(catalog, schema, table, column, settings, valueType, sqlType, isNullable);
}

AutoPtr<DSI::DSIResultColumn>
CassandraTypeMapping::MakeResultColumn(const orvel_wstring& catalog, const orvel_wstring& schema,
                                       const orvel_wstring& table, const orvel_wstring& column,
                                       const ConnectionSettings& settings, int32_t valueType, bool isNullable)
{
    return MakeColumn(catalog, schema, table, column, settings, valueType,
                      GetResultColumnSqlType(valueType, settings), isNullable);
}

// Uses the SQL type stored in each record instead of deriving it again, so the columns agree with
// what was settled when the record was made. Lengths, the decimal scale and the type name still
// follow the settings passed here.
void CassandraTypeMapping::BuildTableColumns(const CassandraTableRecord& table,
                                             const ConnectionSettings& settings,
                                             DSI::DSIResultSetColumns& columns)
{
    const orvel_wstring catalog(CASSANDRA_CATALOG_NAME);
    const orvel_wstring schema = orvel_wstring::FromUtf8(table.GetKeyspace());
    const orvel_wstring tableName = orvel_wstring::FromUtf8(table.GetDisplayName());
    for (const CassandraColumnRecord& record : table.GetColumns())
    {
        if (record.m_isHidden)
        {
            // Hidden columns take no place in the result set, so positions shift: if the second
            // record is hidden, the third record becomes the second column.
            continue;
        }
        const bool isNullable = !record.IsKey() && (COLUMN_KIND_ELEMENT != record.m_kind) &&
                                (COLUMN_KIND_LIST_INDEX != record.m_kind);
        // A list's index column holds the element's position: an int.
        const int32_t valueType =
            (COLUMN_KIND_LIST_INDEX == record.m_kind) ? int32_t(CASS_VALUE_TYPE_INT) : record.m_valueType;
        // Detach gives up the pointer, so from here on the column set has to own the new column.
        columns.AddColumn(MakeTableColumn(catalog, schema, tableName, orvel_wstring::FromUtf8(record.m_name),
                                          settings, valueType,
                                          static_cast<int16_t>(record.m_sqlType), isNullable)
                              .Detach());
    }
}

// Reads only the description of the result, not its rows. A column of an unsupported type raises,
// and the columns added before it stay in the set, so after an exception the set is partly filled.
void CassandraTypeMapping::BuildResultColumns(const CassResult* result, const orvel_wstring& schema,
                                              const orvel_wstring& table, const ConnectionSettings& settings,
                                              DSI::DSIResultSetColumns& columns, const std::vector<bool>& neverNull)
{
    const orvel_wstring catalog(CASSANDRA_CATALOG_NAME);
    const size_t count = cass_result_column_count(result);
    for (size_t i = 0; i < count; ++i)
    {
        const char* name = nullptr;
        size_t length = 0;
        if ((CASS_OK != cass_result_column_name(result, i, &name, &length)) || (nullptr == name))
        {
            // A column whose name cannot be read stays in the result with an empty name, so the
            // positions still agree with those of the CQL result.
            length = 0;
        }
        // The library gives the name as a pointer and a length, hence the sized string. A column
        // past the end of neverNull counts as nullable: with three columns and a vector of one
        // true entry, the first is SQL_NO_NULLS and the other two are SQL_NULLABLE.
        columns.AddColumn(
            MakeResultColumn(catalog, schema, table,
                             orvel_wstring::FromUtf8(std::string((0 == length) ? "" : name, length)),
                             settings, cass_result_column_type(result, i), (i >= neverNull.size()) || !neverNull[i])
                .Detach());
    }
}

} // namespace CassandraODBC
} // namespace Orvel
