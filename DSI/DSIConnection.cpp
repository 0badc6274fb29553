/*
 * Supplies the behaviour a data store's connection has before it overrides anything. The
 * constructor fills the property table with the catalog-support values and then the defaults
 * below, unless told not to; after that SetProperty, GetProperty and CloneProperties work on the
 * table under one lock. The data-source name and the locale are read from m_connectionSettings at
 * the first request and then kept, so the settings have to be in place before either is asked for.
 * Transactions and custom properties throw until overridden. The static setting helpers work on
 * the maps passed to them and touch no connection state.
 */
#include "DSI/DSIConnection.h"

#include "DSI/DSIException.h"
#include "DSI/DSIMessageManager.h"
#include "DSI/DSIPropertyUtilities.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverterFactory.h"
#include "Support/NumberConverter.h"
#include "Support/OrvelSettingReader.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace DSI {

using Support::AttributeData;
using Support::AutoPtr;
using Support::orvel_wstring;

namespace {

const char16_t* const PROPERTY_NOT_FOUND_KEY = u"DSIConnPropNotFound";

// Selects the AttributeData maker in MakeDefault, and so the type under which a default is stored.
// A new kind needs its own case there, because an unhandled one is stored as a 32-bit unsigned
// value.
enum PropertyKind
{
    W,
    U16,
    U32,
    I16,
    I32,
    UN
};

struct DefaultProperty
{
    int32_t m_id;
    PropertyKind m_kind;
    uint64_t m_number;
    // Set in each W row, if only to an empty text, because MakeDefault builds the string from it
    // directly; the numeric rows leave it null.
    const char16_t* m_text;
};

// The defaults of every connection property, with the SQLGetInfo item or
// connection attribute that the ODBC layer answers from it. 9, 11 and 12
// come from the catalog-support group.
const DefaultProperty DEFAULT_PROPERTIES[] = {
    {1, W, 0, u"Y"},               // SQL_ACCESSIBLE_PROCEDURES
    {2, W, 0, u"Y"},               // SQL_ACCESSIBLE_TABLES
    {3, U16, 0, nullptr},          // none
    {4, U32, 127, nullptr},        // SQL_AGGREGATE_FUNCTIONS
    {5, U32, 1, nullptr},          // SQL_ALTER_DOMAIN
    {6, U32, 0, nullptr},          // SQL_ALTER_TABLE: the SQL engine alters no table
    {7, U32, 0, nullptr},          // SQL_BOOKMARK_PERSISTENCE
    {8, U16, 1, nullptr},          // SQL_CATALOG_LOCATION
    {10, W, 0, u"."},              // SQL_CATALOG_NAME_SEPARATOR
    {13, W, 0, u""},               // SQL_COLLATION_SEQ
    {14, W, 0, u"Y"},              // SQL_COLUMN_ALIAS
    {15, U16, 0, nullptr},         // SQL_CONCAT_NULL_BEHAVIOR
    {16, U32, 0, nullptr},         // attribute SQL_ATTR_ACCESS_MODE
    {17, I32, 0, nullptr},         // attribute SQL_ATTR_ANSI_APP
    {18, U32, 1, nullptr},         // attribute SQL_ATTR_AUTO_IPD
    {19, U32, 1, nullptr},         // attribute SQL_ATTR_AUTOCOMMIT
    {20, U32, 0, nullptr},         // attribute SQL_ATTR_CONNECTION_DEAD
    {21, U32, 0, nullptr},         // attribute SQL_ATTR_CONNECTION_TIMEOUT
    {22, W, 0, u""},               // SQL_DATABASE_NAME
    {23, U32, 0, nullptr},         // attribute SQL_ATTR_LOGIN_TIMEOUT
    {24, U32, 4096, nullptr},      // attribute SQL_ATTR_PACKET_SIZE
    {25, UN, 0, nullptr},          // attribute SQL_ATTR_QUIET_MODE
    {26, U32, 1, nullptr},         // attribute SQL_ATTR_TXN_ISOLATION
    {27, U32, 3, nullptr},         // SQL_CONVERT_FUNCTIONS
    {28, U16, 2, nullptr},         // SQL_CORRELATION_NAME
    {29, U32, 0, nullptr},         // SQL_CREATE_ASSERTION
    {30, U32, 0, nullptr},         // SQL_CREATE_CHARACTER_SET
    {31, U32, 0, nullptr},         // SQL_CREATE_COLLATION
    {32, U32, 0, nullptr},         // SQL_CREATE_DOMAIN
    {33, U32, 0, nullptr},         // SQL_CREATE_SCHEMA
    {34, U32, 0, nullptr},         // SQL_CREATE_TABLE
    {35, U32, 0, nullptr},         // SQL_CREATE_TRANSLATION
    {36, U32, 0, nullptr},         // SQL_CREATE_VIEW
    {37, U16, 1, nullptr},         // SQL_CURSOR_COMMIT_BEHAVIOR
    {38, U16, 1, nullptr},         // SQL_CURSOR_ROLLBACK_BEHAVIOR
    {39, UN, 0, nullptr},          // SQL_CURSOR_SENSITIVITY
    {40, W, 0, u"Y"},              // SQL_DATA_SOURCE_READ_ONLY
    {41, W, 0, u"TEXT"},           // SQL_DBMS_NAME
    {42, W, 0, u"00.00.0000"},     // SQL_DBMS_VER
    {43, U32, 65535, nullptr},     // SQL_DATETIME_LITERALS
    {44, U32, 0, nullptr},         // SQL_DDL_INDEX
    {45, U32, 1, nullptr},         // SQL_DEFAULT_TXN_ISOLATION
    {46, W, 0, u"Y"},              // SQL_DESCRIBE_PARAMETER
    {47, U32, 0, nullptr},         // SQL_DROP_ASSERTION
    {48, U32, 0, nullptr},         // SQL_DROP_CHARACTER_SET
    {49, U32, 0, nullptr},         // SQL_DROP_COLLATION
    {50, U32, 0, nullptr},         // SQL_DROP_DOMAIN
    {51, U32, 0, nullptr},         // SQL_DROP_SCHEMA
    {52, U32, 0, nullptr},         // SQL_DROP_TABLE
    {53, U32, 0, nullptr},         // SQL_DROP_TRANSLATION
    {54, U32, 0, nullptr},         // SQL_DROP_VIEW
    {55, W, 0, u"Y"},              // SQL_EXPRESSIONS_IN_ORDERBY
    {56, U16, 2, nullptr},         // SQL_GROUP_BY
    {57, U16, 4, nullptr},         // SQL_IDENTIFIER_CASE
    {58, W, 0, u"\""},             // SQL_IDENTIFIER_QUOTE_CHAR
    {59, U32, 0, nullptr},         // SQL_INDEX_KEYWORDS
    {60, U32, 7, nullptr},         // SQL_INSERT_STATEMENT
    {61, W, 0, u"N"},              // SQL_INTEGRITY
    {62, W, 0, u""},               // SQL_KEYWORDS
    {63, W, 0, u"Y"},              // SQL_LIKE_ESCAPE_CLAUSE
    {64, U32, 0, nullptr},         // SQL_MAX_ASYNC_CONCURRENT_STATEMENTS
    {65, U32, 0, nullptr},         // SQL_MAX_BINARY_LITERAL_LEN
    {66, U16, 0, nullptr},         // SQL_MAX_CATALOG_NAME_LEN
    {67, U32, 0, nullptr},         // SQL_MAX_CHAR_LITERAL_LEN
    {68, U16, 0, nullptr},         // SQL_MAX_COLUMN_NAME_LEN
    {69, U16, 0, nullptr},         // SQL_MAX_COLUMNS_IN_GROUP_BY
    {70, U16, 0, nullptr},         // SQL_MAX_COLUMNS_IN_INDEX
    {71, U16, 0, nullptr},         // SQL_MAX_COLUMNS_IN_ORDER_BY
    {72, U16, 0, nullptr},         // SQL_MAX_COLUMNS_IN_SELECT
    {73, U16, 0, nullptr},         // SQL_MAX_COLUMNS_IN_TABLE
    {74, U16, 0, nullptr},         // SQL_MAX_CONCURRENT_ACTIVITIES
    {75, U16, 0, nullptr},         // SQL_MAX_CURSOR_NAME_LEN
    {76, U16, 255, nullptr},       // SQL_MAX_IDENTIFIER_LEN
    {77, U32, 0, nullptr},         // SQL_MAX_INDEX_SIZE
    {78, U16, 0, nullptr},         // SQL_MAX_PROCEDURE_NAME_LEN
    {79, U32, 0, nullptr},         // SQL_MAX_ROW_SIZE
    {80, W, 0, u"N"},              // SQL_MAX_ROW_SIZE_INCLUDES_LONG
    {81, U16, 256, nullptr},       // SQL_MAX_SCHEMA_NAME_LEN
    {82, U32, 0, nullptr},         // SQL_MAX_STATEMENT_LEN
    {83, U16, 0, nullptr},         // SQL_MAX_TABLE_NAME_LEN
    {84, U16, 0, nullptr},         // SQL_MAX_TABLES_IN_SELECT
    {85, U16, 0, nullptr},         // SQL_MAX_USER_NAME_LEN
    {86, W, 0, u"N"},              // SQL_MULT_RESULT_SETS
    {87, W, 0, u"Y"},              // SQL_MULTIPLE_ACTIVE_TXN
    {88, U16, 0, nullptr},         // SQL_NON_NULLABLE_COLUMNS
    {89, U16, 1, nullptr},         // SQL_NULL_COLLATION
    {90, U32, 16777215, nullptr},  // SQL_NUMERIC_FUNCTIONS
    {91, I16, 1, nullptr},         // SQL_ODBC_SQL_CONFORMANCE
    {92, U32, 127, nullptr},       // SQL_OJ_CAPABILITIES
    {93, W, 0, u"N"},              // SQL_ORDER_BY_COLUMNS_IN_SELECT
    {94, W, 0, u"Y"},              // SQL_OUTER_JOINS
    {95, U32, 1, nullptr},         // SQL_PARAM_ARRAY_ROW_COUNTS
    {96, W, 0, u""},               // SQL_PROCEDURE_TERM
    {97, W, 0, u"N"},              // SQL_PROCEDURES
    {98, U16, 3, nullptr},         // SQL_QUOTED_IDENTIFIER_CASE
    {99, W, 0, u"schema"},         // SQL_SCHEMA_TERM
    {100, U32, 31, nullptr},       // SQL_SCHEMA_USAGE
    {101, W, 0, u""},              // SQL_SERVER_NAME
    {102, W, 0, u""},              // SQL_SPECIAL_CHARACTERS
    {103, U32, 1, nullptr},        // SQL_SQL_CONFORMANCE
    {104, U32, 491519, nullptr},   // SQL_STRING_FUNCTIONS
    {105, U32, 31, nullptr},       // SQL_SUBQUERIES
    {106, U32, 16285695, nullptr}, // SQL_CONVERT_BIGINT
    {107, U32, 14946049, nullptr}, // SQL_CONVERT_BINARY
    {108, U32, 14974975, nullptr}, // SQL_CONVERT_BIT
    {109, U32, 33554431, nullptr}, // SQL_CONVERT_CHAR
    {110, U32, 31461121, nullptr}, // SQL_CONVERT_GUID
    {111, U32, 14847745, nullptr}, // SQL_CONVERT_DATE
    {112, U32, 16278527, nullptr}, // SQL_CONVERT_DECIMAL
    {113, U32, 16285695, nullptr}, // SQL_CONVERT_DOUBLE
    {114, U32, 16285695, nullptr}, // SQL_CONVERT_FLOAT
    {115, U32, 16285695, nullptr}, // SQL_CONVERT_INTEGER
    {116, U32, 15232799, nullptr}, // SQL_CONVERT_INTERVAL_YEAR_MONTH
    {117, U32, 15757087, nullptr}, // SQL_CONVERT_INTERVAL_DAY_TIME
    {118, U32, 14946049, nullptr}, // SQL_CONVERT_LONGVARBINARY
    {119, U32, 33289215, nullptr}, // SQL_CONVERT_LONGVARCHAR
    {120, U32, 16278527, nullptr}, // SQL_CONVERT_NUMERIC
    {121, U32, 16285695, nullptr}, // SQL_CONVERT_REAL
    {122, U32, 16285695, nullptr}, // SQL_CONVERT_SMALLINT
    {123, U32, 14880513, nullptr}, // SQL_CONVERT_TIME
    {124, U32, 14913281, nullptr}, // SQL_CONVERT_TIMESTAMP
    {125, U32, 16285695, nullptr}, // SQL_CONVERT_TINYINT
    {126, U32, 14946049, nullptr}, // SQL_CONVERT_VARBINARY
    {127, U32, 33554431, nullptr}, // SQL_CONVERT_VARCHAR
    {128, U32, 33554431, nullptr}, // SQL_CONVERT_WCHAR
    {129, U32, 33289215, nullptr}, // SQL_CONVERT_WLONGVARCHAR
    {130, U32, 33554431, nullptr}, // SQL_CONVERT_WVARCHAR
    {131, U32, 7, nullptr},        // SQL_SYSTEM_FUNCTIONS
    {132, W, 0, u"table"},         // SQL_TABLE_TERM
    {133, U32, 511, nullptr},      // SQL_TIMEDATE_ADD_INTERVALS
    {134, U32, 511, nullptr},      // SQL_TIMEDATE_DIFF_INTERVALS
    {135, U32, 1048575, nullptr},  // SQL_TIMEDATE_FUNCTIONS
    {136, U16, 0, nullptr},        // SQL_TXN_CAPABLE
    {137, U32, 1, nullptr},        // SQL_TXN_ISOLATION_OPTION
    {138, U32, 3, nullptr},        // SQL_UNION
    {139, W, 0, u""},              // SQL_USER_NAME
    {140, U32, 0, nullptr},        // SQL_BATCH_ROW_COUNT
    {141, U32, 0, nullptr},        // SQL_BATCH_SUPPORT
    {142, U32, 0, nullptr},        // SQL_DYNAMIC_CURSOR_ATTRIBUTES1
    {143, U32, 0, nullptr},        // SQL_DYNAMIC_CURSOR_ATTRIBUTES2
    // SQL_CA1_NEXT | SQL_CA1_LOCK_NO_CHANGE | SQL_CA1_POS_POSITION: the next
    // rowset, and SQLSetPos(SQL_POSITION) within it for SQLGetData.
    {144, U32, 0x00000001 | 0x00000040 | 0x00000200, nullptr}, // SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1
    {145, U32, 0, nullptr},        // SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2
    {146, U32, 0, nullptr},        // SQL_INFO_SCHEMA_VIEWS
    {147, U32, 0, nullptr},        // SQL_KEYSET_CURSOR_ATTRIBUTES1
    {148, U32, 0, nullptr},        // SQL_KEYSET_CURSOR_ATTRIBUTES2
    {149, U32, 3, nullptr},        // SQL_PARAM_ARRAY_SELECTS
    {150, W, 0, u"N"},             // SQL_ROW_UPDATES
    {151, W, 0, u"\\"},            // SQL_SEARCH_PATTERN_ESCAPE
    {152, U32, 0, nullptr},        // SQL_STATIC_CURSOR_ATTRIBUTES1
    {153, U32, 0, nullptr},        // SQL_STATIC_CURSOR_ATTRIBUTES2
    {154, U32, 7, nullptr},        // SQL_SQL92_DATETIME_FUNCTIONS
    {155, U32, 0, nullptr},        // SQL_SQL92_FOREIGN_KEY_DELETE_RULE
    {156, U32, 0, nullptr},        // SQL_SQL92_FOREIGN_KEY_UPDATE_RULE
    {157, U32, 0, nullptr},        // SQL_SQL92_NUMERIC_VALUE_FUNCTIONS
    {158, U32, 15879, nullptr},    // SQL_SQL92_PREDICATES: all but SQL_SP_UNIQUE
    {159, U32, 16, nullptr},       // SQL_SQL92_GRANT
    {160, U32, 346, nullptr},      // SQL_SQL92_RELATIONAL_JOIN_OPERATORS
    {161, U32, 16, nullptr},       // SQL_SQL92_REVOKE
    {162, U32, 15, nullptr},       // SQL_SQL92_ROW_VALUE_CONSTRUCTOR
    {163, U32, 6, nullptr},        // SQL_SQL92_STRING_FUNCTIONS
    {164, U32, 13, nullptr},       // SQL_SQL92_VALUE_EXPRESSIONS
    {165, U32, 0, nullptr},        // none; set last
};

// Narrows the 64-bit number to the row's kind, so the number has to fit it. The row {24, U32,
// 4096} becomes a 32-bit unsigned attribute of 4096; for W the number is not read.
AutoPtr<AttributeData> MakeDefault(const DefaultProperty& property)
{
    switch (property.m_kind)
    {
    case W:
        return AttributeData::MakeNewWStringAttributeData(orvel_wstring(property.m_text));
    case U16:
        return AttributeData::MakeNewUInt16AttributeData(static_cast<uint16_t>(property.m_number));
    case I16:
        return AttributeData::MakeNewInt16AttributeData(static_cast<int16_t>(property.m_number));
    case I32:
        return AttributeData::MakeNewInt32AttributeData(static_cast<int32_t>(property.m_number));
    case UN:
        return AttributeData::MakeNewUIntNativeAttributeData(property.m_number);
    case U32:
    default:
        return AttributeData::MakeNewUInt32AttributeData(static_cast<uint32_t>(property.m_number));
    }
}

// Being noreturn, it lets the callers below that have a return type end without a return
// statement; it depends on ThrowForId throwing for each id it is given.
[[noreturn]] void ThrowCustomPropNotFound(int32_t propertyId)
{
    DSIPropertyTable::ThrowForId(u"CustomPropNotFound", propertyId);
}

} // namespace

// The environment is kept as a plain pointer and not deleted here, so it has to outlive the
// connection's use of it. The locale starts as the driver's and may be replaced by the LOCALE
// setting in GetLocale. With loadDefaults false no defaults are stored, and the derived class has
// to set the properties it wants answered.
DSIConnection::DSIConnection(IEnvironment* parentEnvironment, bool loadDefaults)
    : m_properties(PROPERTY_NOT_FOUND_KEY), m_parentEnvironment(parentEnvironment),
      m_transactionStateListener(nullptr), m_locale(Support::OrvelSettingReader::GetDriverLocale()),
      m_isLocaleTaken(false), m_warningListener(nullptr), m_dataSourceName(u""),
      m_isDataSourceNameTaken(false)
{
    if (loadDefaults)
    {
        SetDefaultProperties();
    }
}

// Defined here, where the header of SqlToCBulkConverterFactory is included, so that the AutoPtr
// member destroys a complete type.
DSIConnection::~DSIConnection() = default;

// Runs from the constructor only. The catalog-support group goes in first, and the loop then adds
// the table's rows one at a time. SetProperty takes the properties lock itself for each row, so
// holding that lock here would deadlock.
void DSIConnection::SetDefaultProperties()
{
    // The base's own SetProperty: the object is still being constructed.
    DSIPropertyUtilities::SetCatalogSupport(this);
    for (const DefaultProperty& property : DEFAULT_PROPERTIES)
    {
        // For id 22 SetProperty calls IsValidCatalog, and during construction that virtual call
        // reaches the base's version, which accepts every catalog. A data store's own catalog
        // check therefore applies to later changes, not to this default.
        DSIConnection::SetProperty(property.m_id, MakeDefault(property));
    }
}

Support::SharedPtr<Support::IMessageSource> DSIConnection::GetMessageSource()
{
    return m_parentEnvironment->GetMessageSource();
}

// Goes with the defaults: property 136, SQL_TXN_CAPABLE, is 0, which in ODBC means no transaction
// support. A data store that overrides this has to override Commit and Rollback and change that
// property too.
void DSIConnection::BeginTransaction()
{
    throw DSIException(orvel_wstring(u"FuncNotSupported"));
}

void DSIConnection::Commit()
{
    throw DSIException(orvel_wstring(u"FuncNotSupported"));
}

void DSIConnection::Rollback()
{
    throw DSIException(orvel_wstring(u"FuncNotSupported"));
}

// The lock is held for the whole copy, so the caller gets the table as it stood at one moment,
// with no SetProperty falling in between.
void DSIConnection::CloneProperties(std::map<int32_t, AttributeData*>& properties)
{
    std::lock_guard<std::mutex> lock(m_propertiesLock);
    m_properties.CloneInto(properties);
}

// The base has no custom properties: IsCustomProperty answers false for each id. A data store that
// answers true for some has to override this method, GetCustomPropertyType and SetCustomProperty
// together, or the call ends in this exception.
AttributeData* DSIConnection::GetCustomProperty(int32_t propertyId)
{
    ThrowCustomPropNotFound(propertyId);
}

int32_t DSIConnection::GetCustomPropertyType(int32_t propertyId)
{
    ThrowCustomPropNotFound(propertyId);
}

void DSIConnection::SetCustomProperty(int32_t propertyId, AutoPtr<AttributeData>)
{
    ThrowCustomPropNotFound(propertyId);
}

// The flag is set even when DSN is absent, so the lookup happens once and the empty name from the
// constructor stays. A call made before the settings are filled in therefore fixes the empty name
// for the life of the connection.
orvel_wstring DSIConnection::GetDataSourceName()
{
    if (!m_isDataSourceNameTaken)
    {
        const Support::Variant* value = nullptr;
        if (FindSetting(orvel_wstring(u"DSN"), m_connectionSettings, value))
        {
            m_dataSourceName = value->m_text;
        }
        m_isDataSourceNameTaken = true;
    }
    return m_dataSourceName;
}

// Works as GetDataSourceName does, but falls back to the driver's locale set by the constructor.
// The map ignores case, so a setting spelled "locale" is found as well.
std::string DSIConnection::GetLocale()
{
    if (!m_isLocaleTaken)
    {
        const Support::Variant* value = nullptr;
        if (FindSetting(orvel_wstring(u"LOCALE"), m_connectionSettings, value))
        {
            m_locale = value->m_text.ToUtf8String();
        }
        m_isLocaleTaken = true;
    }
    return m_locale;
}

// The connection keeps no log of its own: the driver's log is looked up through the environment on
// each call.
Support::ILogger* DSIConnection::GetLog()
{
    return m_parentEnvironment->GetParentDriver()->GetDriverLog();
}

// Returns a clone made under the lock. A pointer to the stored value would not do, because another
// thread's SetProperty may free that value as soon as the lock is released.
AutoPtr<AttributeData> DSIConnection::GetProperty(int32_t propertyId)
{
    std::lock_guard<std::mutex> lock(m_propertiesLock);
    return m_properties.Get(propertyId)->Clone();
}

// Test and creation share one lock, so two statements asking at the same time get the same
// factory. The connection keeps ownership, and the returned pointer is good only until the
// connection is destroyed.
Support::SqlToCBulkConverterFactory* DSIConnection::GetSqlToCBulkConverterFactory()
{
    std::lock_guard<std::mutex> lock(m_bulkConverterFactoryLock);
    if (m_bulkConverterFactory.IsNull())
    {
        // The factory receives this connection while the factory lock is held. Its constructor may
        // read properties, which use another lock, but must not ask for the factory again, since
        // std::mutex is not recursive.
        m_bulkConverterFactory = AutoPtr<Support::SqlToCBulkConverterFactory>(new Support::SqlToCBulkConverterFactory(this));
    }
    return m_bulkConverterFactory.Get();
}

// Takes over the value. For the current catalog the check comes before the lock and before any
// change: a refused catalog leaves the old value in place, and an IsValidCatalog override may call
// GetProperty without deadlocking on the same mutex.
void DSIConnection::SetProperty(int32_t propertyId, AutoPtr<AttributeData> value)
{
    if (DSI_CONN_CURRENT_CATALOG == propertyId)
    {
        // The attribute itself must not be null for this id. When it yields no string pointer, a
        // default-constructed text is checked instead.
        const orvel_wstring* catalog = value->GetWStringValue();
        const orvel_wstring catalogText = (nullptr == catalog) ? orvel_wstring() : *catalog;
        if (!IsValidCatalog(catalogText))
        {
            throw InvalidCatalogException(catalogText);
        }
    }
    // The old value is freed under the lock: no reader holds it.
    std::lock_guard<std::mutex> lock(m_propertiesLock);
    m_properties.Set(propertyId, std::move(value));
}

void DSIConnection::ToNativeSQL(const orvel_wstring& input, orvel_wstring& output)
{
    output = input;
}

// On success value points at the map's own entry, so it is usable only while that entry exists; on
// failure it is left as it was. Callers test the result before they use value.
bool DSIConnection::FindSetting(const orvel_wstring& key, const DSIConnSettingsMap& settings,
                                const Support::Variant*& value)
{
    auto found = settings.find(key);
    if (settings.end() == found)
    {
        return false;
    }
    value = &found->second;
    return true;
}

// The reference points into the given map, which has to outlive it, so a temporary map must not be
// passed.
const Support::Variant& DSIConnection::GetRequiredSetting(const orvel_wstring& key,
                                                          const DSIConnSettingsMap& settings)
{
    auto found = settings.find(key);
    if (settings.end() == found)
    {
        // Has to throw: returning would lead to reading through end() below.
        DSIMessageManager::ThrowRequiredSettingNotFound(key);
    }
    return found->second;
}

// Presence alone counts: a key in the input satisfies the request whatever its value, even an
// empty one. The first request for a key wins. After VerifyOptionalSetting and then
// VerifyRequiredSetting for the same absent key, the entry still has kind OPTIONAL, 0.
void DSIConnection::VerifySetting(const orvel_wstring& key, const DSIConnSettingsMap& input,
                                  DSIConnSettingRequestMap& needed, int32_t kind)
{
    if ((input.end() != input.find(key)) || (needed.end() != needed.find(key)))
    {
        return;
    }
    // The key is known to be absent, so the emplace inserts, and the map owns the request from
    // here. The key also serves as the request's label.
    needed.emplace(key, std::unique_ptr<ConnectionSettingRequest>(
                            new ConnectionSettingRequest(key, {Support::Variant(u"?")}, kind)));
}

void DSIConnection::VerifyRequiredSetting(const orvel_wstring& key, const DSIConnSettingsMap& input,
                                          DSIConnSettingRequestMap& needed)
{
    VerifySetting(key, input, needed, ConnectionSettingRequest::REQUIRED);
}

void DSIConnection::VerifyOptionalSetting(const orvel_wstring& key, const DSIConnSettingsMap& input,
                                          DSIConnSettingRequestMap& needed)
{
    VerifySetting(key, input, needed, ConnectionSettingRequest::OPTIONAL);
}

} // namespace DSI
} // namespace Orvel
