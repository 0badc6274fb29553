/*
 * Runs one ODBC connection to Cassandra: connection keys become ConnectionSettings, a
 * CassandraClient is opened with them, and the driver's abilities are published as connection
 * properties. Connect is the main path. ReadConnectKeys has to finish before the client is built,
 * because the client is given a pointer to m_settings; ReadQueryKeys, the SQL language masks and
 * the settings log follow once it is up. The free functions at the top fetch a key, convert its
 * text and refuse bad text with 08001, while Warn reports a number that is replaced by a
 * fall-back. Disconnect drops the client and restores default settings for a later Connect.
 */
#include "CassandraODBC/COConnection.h"

#include <algorithm>
#include <cinttypes>
#include <limits>
#include <memory>

#include <sqlext.h>

#include "CassandraODBC/COEnvironment.h"
#include "CassandraODBC/CassandraError.h"
#include "CassandraODBC/DataEngine/COStatement.h"
#include "CassandraODBC/DataEngine/Metadata/COMetadataTable.h"
#include "CassandraODBC/DriverIdentity.h"
#include "CassandraODBC/DriverLogging.h"
#include "CassandraODBC/Setup/COAdvancedDialog.h"
#include "CassandraODBC/Setup/CODSNConfiguration.h"
#include "CassandraODBC/Setup/COMainDialog.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSIFileLogger.h"
#include "DSI/DSIPropertyUtilities.h"
#include "DriverSupport/DSTerminalDialogHost.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "Support/CallDeadline.h"
#include "Support/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/NumberConverter.h"
#include "Support/OrvelSettingReader.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace CassandraODBC {

using DSI::DSIConnSettingsMap;
using Support::AttributeData;
using Support::AutoPtr;
using Support::NumberConverter;
using Support::orvel_wstring;

namespace {

// SQL_CT_CREATE_TABLE | SQL_CT_TABLE_CONSTRAINT.
constexpr uint32_t SQL_CT_CREATE_TABLE_WITH_CONSTRAINT = 4097;
// The QueryMode for which Connect clears the SQL engine's function and conversion masks; modes 0
// and 2 keep them.
constexpr int32_t QUERY_MODE_CQL = 1;

// The length for string and for binary columns when StringColumnLength or BinaryColumnLength is
// not given.
constexpr uint32_t DEFAULT_COLUMN_LENGTH = 4000;
// Seconds a connect may take when the application set no login time-out.
constexpr uint32_t DEFAULT_CONNECT_TIMEOUT_SECONDS = 30;
// Well above a node's usual answer, well below a pause worth waiting out.
constexpr int32_t DEFAULT_REQUEST_TIMEOUT_SECONDS = 2;
constexpr uint16_t MAX_DECIMAL_SCALE = 38;
constexpr uint16_t DEFAULT_DECIMAL_SCALE = 10;

const char* const CONNECTION_CLASS = "COConnection";
const char* const SETTINGS_CLASS = "CassandraConnection";

// Leaves value as it was when the key is missing. A key given with empty text counts as found, so
// callers for whom empty means absent have to test for that themselves.
bool FindText(const DSIConnSettingsMap& settings, const char16_t* key, orvel_wstring& value)
{
    const Support::Variant* found = nullptr;
    if (!DSI::DSIConnection::FindSetting(orvel_wstring(key), settings, found))
    {
        return false;
    }
    value = found->m_text;
    return true;
}

orvel_wstring RequiredText(const DSIConnSettingsMap& settings, const char16_t* key)
{
    return DSI::DSIConnection::GetRequiredSetting(orvel_wstring(key), settings).m_text;
}

// A required key that must name a file: given empty, it is refused by name.
std::string RequiredPath(const DSIConnSettingsMap& settings, const char16_t* key)
{
    const orvel_wstring path = RequiredText(settings, key);
    if (path.IsEmpty())
    {
        // The message takes three arguments in this order: the key, the text given and what would
        // be accepted. Each COInvalidSettingValue raised here keeps to it.
        ThrowCassandraError(Support::DIAG_08001, u"COInvalidSettingValue",
                            {orvel_wstring(key), path, orvel_wstring::FromAscii("the path of a PEM file")});
    }
    return path.ToUtf8String();
}

// Host must name a host, and each comma-separated entry must be able to: at
// most 253 characters (the longest DNS name). The value is shown cut short.
void CheckHostList(const std::string& hosts)
{
    constexpr size_t MAX_HOST_NAME = 253;
    constexpr size_t SHOWN = 64;
    // Refuses a text made up of separators only, such as ", ,". An empty entry between two names,
    // as in "a,,b", passes, since only the length of each entry is checked below.
    if (std::string::npos == hosts.find_first_not_of(", \t"))
    {
        ThrowCassandraError(Support::DIAG_08001, u"COInvalidSettingValue",
                            {orvel_wstring::FromAscii("Host"), orvel_wstring::FromUtf8(hosts),
                             orvel_wstring::FromAscii("a host name or address, or several separated by commas")});
    }
    size_t start = 0;
    // Walks the entries by position. For "a,bc" the first comma is at 1, so start becomes 2; no
    // further comma is found, the end 4 is used, and start = 5 ends the loop.
    while (start <= hosts.size())
    {
        // find gives npos for the last entry; min turns that into the end of the text, so the
        // entry's length comes out right.
        const size_t comma = std::min(hosts.find(',', start), hosts.size());
        if (comma - start > MAX_HOST_NAME)
        {
            const std::string shown = hosts.substr(start, SHOWN) + "...";
            ThrowCassandraError(
                Support::DIAG_08001, u"COInvalidSettingValue",
                {orvel_wstring::FromAscii("Host"), orvel_wstring::FromUtf8(shown),
                 orvel_wstring::FromAscii("a list of host names or addresses of at most 253 characters each")});
        }
        start = comma + 1;
    }
}

// A yes/no key; any other value is refused, naming the key and the value.
void ReadFlag(const DSIConnSettingsMap& settings, const char16_t* key, bool& field)
{
    // A missing key leaves field alone, so whatever the caller put there is the default. The &&
    // keeps ParseFlagWord from being asked about a text that was never found.
    orvel_wstring value;
    if (FindText(settings, key, value) && !ConnectionSettings::ParseFlagWord(value, field))
    {
        ThrowCassandraError(Support::DIAG_08001, u"COInvalidSettingValue",
                            {orvel_wstring(key), value, orvel_wstring::FromAscii("1 or 0, true or false, yes or no")});
    }
}

void ReadUtf8(const DSIConnSettingsMap& settings, const char16_t* key, std::string& field)
{
    // Only a missing key keeps the field's old value; a key given with empty text overwrites it
    // with empty text.
    orvel_wstring value;
    if (FindText(settings, key, value))
    {
        field = value.ToUtf8String();
    }
}

void ReadWide(const DSIConnSettingsMap& settings, const char16_t* key, orvel_wstring& field)
{
    orvel_wstring value;
    if (FindText(settings, key, value))
    {
        field = value;
    }
}

// The number of a key's text; text that is no number of the type is
// "COInvalidSettingValue" naming the key, the text and what it must be.
// A key's refused value fails the connect with 08001, as every failed
// connect does.
template <typename Convert>
auto KeyNumber(const char* key, const orvel_wstring& value, const char* expected, Convert convert)
{
    try
    {
        // The return type follows from convert, so the same wrapper serves the 16-, 32- and 64-bit
        // parsers. Only an ErrorException is turned into the connect error; other exceptions pass
        // through.
        return convert(value);
    }
    catch (const Support::ErrorException&)
    {
        ThrowCassandraError(Support::DIAG_08001, u"COInvalidSettingValue",
                            {orvel_wstring::FromAscii(key), value, orvel_wstring::FromAscii(expected)});
    }
}

// KeyNumber, also refusing a number below low or above high.
template <typename Number, typename Convert>
Number KeyNumberIn(const char* key, const orvel_wstring& value, const char* expected, Number low, Number high,
                   Convert convert)
{
    // Number is deduced from low and high, which therefore need the same type. Port=0 converts
    // well but fails the range test below, and gives the same message as Port=abc.
    const Number number = KeyNumber(key, value, expected, convert);
    if ((number < low) || (number > high))
    {
        ThrowCassandraError(Support::DIAG_08001, u"COInvalidSettingValue",
                            {orvel_wstring::FromAscii(key), value, orvel_wstring::FromAscii(expected)});
    }
    return number;
}

const char* const UINT16_TEXT = "a whole number from 0 to 65535";
const char* const UINT32_TEXT = "a whole number from 0 to 4294967295";

// For keys with a handful of valid numbers. Reading 64 bits lets the caller compare the full
// number with its limit before trusting a narrowed copy.
uint64_t ParseUInt64Text(const char* key, const orvel_wstring& value)
{
    return KeyNumber(key, value, "a whole number", [](const orvel_wstring& text) {
        return NumberConverter::ConvertStringToUInt64(text.ToUtf8String(), true);
    });
}

uint16_t ParseUInt16Text(const char* key, const orvel_wstring& value)
{
    return KeyNumber(key, value, UINT16_TEXT, [](const orvel_wstring& text) {
        return NumberConverter::ConvertWStringToUInt16(text, true);
    });
}

uint32_t ParseUInt32Text(const char* key, const orvel_wstring& value)
{
    return KeyNumber(key, value, UINT32_TEXT, [](const orvel_wstring& text) {
        return NumberConverter::ConvertWStringToUInt32(text, true);
    });
}

// 0 or beyond the limit: the limit; below 255: 255.
bool IsSupportedConsistency(uint16_t consistency)
{
    // GetConsistencyLevelPosition gives a negative position for a level it does not know; position
    // 0 is a valid one.
    return GetConsistencyLevelPosition(consistency) >= 0;
}

const char* EnabledText(bool flag)
{
    return flag ? "enabled" : "disabled";
}

// The SQL_CONVERT_* information types (their property ids) by source type,
// and the SQL_CVT_* bits by target type.
struct ConversionSource
{
    int32_t m_property;
    int16_t m_sqlType;
};
// Sources listed here have their masks narrowed by the constructor and cleared by Connect in CQL
// mode. A property left out of this table would keep its inherited mask in both cases.
const ConversionSource CONVERSION_SOURCES[] = {
    {106, SQL_BIGINT},       {107, SQL_BINARY},        {108, SQL_BIT},
    {109, SQL_CHAR},         {110, SQL_GUID},          {111, SQL_TYPE_DATE},
    {112, SQL_DECIMAL},      {113, SQL_DOUBLE},        {114, SQL_FLOAT},
    {115, SQL_INTEGER},      {116, SQL_INTERVAL_YEAR_TO_MONTH}, {117, SQL_INTERVAL_DAY_TO_SECOND},
    {118, SQL_LONGVARBINARY}, {119, SQL_LONGVARCHAR},  {120, SQL_NUMERIC},
    {121, SQL_REAL},         {122, SQL_SMALLINT},      {123, SQL_TYPE_TIME},
    {124, SQL_TYPE_TIMESTAMP}, {125, SQL_TINYINT},     {126, SQL_VARBINARY},
    {127, SQL_VARCHAR},      {128, SQL_WCHAR},         {129, SQL_WLONGVARCHAR},
    {130, SQL_WVARCHAR},
};
struct ConversionTarget
{
    uint32_t m_bit;
    int16_t m_sqlType;
};
// A target missing from this table never gets its bit from CompatibleTargets, and so is removed
// from every source's mask.
const ConversionTarget CONVERSION_TARGETS[] = {
    {SQL_CVT_CHAR, SQL_CHAR},
    {SQL_CVT_NUMERIC, SQL_NUMERIC},
    {SQL_CVT_DECIMAL, SQL_DECIMAL},
    {SQL_CVT_INTEGER, SQL_INTEGER},
    {SQL_CVT_SMALLINT, SQL_SMALLINT},
    {SQL_CVT_FLOAT, SQL_FLOAT},
    {SQL_CVT_REAL, SQL_REAL},
    {SQL_CVT_DOUBLE, SQL_DOUBLE},
    {SQL_CVT_VARCHAR, SQL_VARCHAR},
    {SQL_CVT_LONGVARCHAR, SQL_LONGVARCHAR},
    {SQL_CVT_BINARY, SQL_BINARY},
    {SQL_CVT_VARBINARY, SQL_VARBINARY},
    {SQL_CVT_BIT, SQL_BIT},
    {SQL_CVT_TINYINT, SQL_TINYINT},
    {SQL_CVT_BIGINT, SQL_BIGINT},
    {SQL_CVT_DATE, SQL_TYPE_DATE},
    {SQL_CVT_TIME, SQL_TYPE_TIME},
    {SQL_CVT_TIMESTAMP, SQL_TYPE_TIMESTAMP},
    {SQL_CVT_LONGVARBINARY, SQL_LONGVARBINARY},
    {SQL_CVT_INTERVAL_YEAR_MONTH, SQL_INTERVAL_YEAR_TO_MONTH},
    {SQL_CVT_INTERVAL_DAY_TIME, SQL_INTERVAL_DAY_TO_SECOND},
    {SQL_CVT_WCHAR, SQL_WCHAR},
    {SQL_CVT_WLONGVARCHAR, SQL_WLONGVARCHAR},
    {SQL_CVT_WVARCHAR, SQL_WVARCHAR},
    {SQL_CVT_GUID, SQL_GUID},
};

// The escape-function masks: SQL_CONVERT_FUNCTIONS, SQL_NUMERIC_FUNCTIONS,
// SQL_STRING_FUNCTIONS, SQL_SYSTEM_FUNCTIONS, SQL_TIMEDATE_ADD_INTERVALS,
// SQL_TIMEDATE_DIFF_INTERVALS, SQL_TIMEDATE_FUNCTIONS and the SQL-92
// datetime, numeric-value and string function masks.
const int32_t FUNCTION_PROPERTIES[] = {27, 90, 104, 131, 133, 134, 135, 154, 157, 163};

// The targets the SQL engine's CAST and CONVERT accept for the source type.
uint32_t CompatibleTargets(int16_t source)
{
    uint32_t targets = 0;
    for (const ConversionTarget& target : CONVERSION_TARGETS)
    {
        // Target first, source second. If only CHAR (0x1) and INTEGER (0x8) were compatible with
        // the source, the mask would be 0x9.
        if (SQLEngine::AEUtils::AreTypesCompatible(target.m_sqlType, source))
        {
            targets |= target.m_bit;
        }
    }
    return targets;
}

} // namespace

COConnection::COConnection(COEnvironment* environment) : DSI::DSIConnection(environment, true)
{
    LogEntry(GetLog(), CONNECTION_CLASS, "COConnection");
    SetConnectionProperties();
    // What the SQL engine does with escape functions and conversions; a
    // conversion is claimed only where the engine's type rules take it.
    for (const int32_t property : FUNCTION_PROPERTIES)
    {
        // The masks are saved while the properties still hold their initial values. Connect may
        // later set the properties to 0, after which the originals could not be read back from
        // them.
        m_sqlLanguageProperties.emplace_back(property, GetProperty(property)->GetUInt32Value());
    }
    for (const ConversionSource& source : CONVERSION_SOURCES)
    {
        // The inherited mask is narrowed, not replaced: a conversion stays claimed only if the
        // base class claims it and the engine's type rules accept it.
        m_sqlLanguageProperties.emplace_back(
            source.m_property, GetProperty(source.m_property)->GetUInt32Value() & CompatibleTargets(source.m_sqlType));
    }
    // Disconnect has to do the same again, because it replaces m_settings as a whole.
    m_settings.m_odbcVersion = environment->GetProperty(DSI::DSI_ENV_ODBC_VERSION)->GetInt32Value();
}

COConnection::~COConnection()
{
    m_connectionLog.Reset();
    m_client.Reset();
}

AutoPtr<AttributeData> COConnection::GetProperty(int32_t propertyId)
{
    // Asked of the client at each read, never stored: a read changes nothing.
    if (CONN_PROPERTY_CONNECTION_DEAD == propertyId)
    {
        // With no client the answer is 1, so a connection reads as dead before the first Connect,
        // after a Disconnect and after a failed attempt to open the client.
        const bool isDead = m_client.IsNull() || !m_client->HasUsableConnection();
        return AttributeData::MakeNewUInt32AttributeData(isDead ? 1u : 0u);
    }
    return DSI::DSIConnection::GetProperty(propertyId);
}

bool COConnection::IsValidCatalog(const orvel_wstring& catalog)
{
    return IsCassandraCatalog(catalog);
}

Support::ILogger* COConnection::GetLog()
{
    // The log is created on first use, which is the constructor's own LogEntry call; later calls
    // return the same logger.
    if (m_connectionLog.IsNull())
    {
        m_connectionLog = CreateLogger(MakeConnectionLogName());
    }
    return m_connectionLog.Get();
}

void COConnection::SetConnectionProperties()
{
    DSI::DSIPropertyUtilities::SetReadOnly(this, false);
    DSI::DSIPropertyUtilities::SetSchemaSupport(this, true);
    DSI::DSIPropertyUtilities::SetStoredProcedureSupport(this, false);
    // 0 is SQL_TC_NONE: applications are told that transactions are not supported.
    DSI::DSIPropertyUtilities::SetTransactionCapable(this, 0);
    // A starting value: Connect replaces it when the UID key is given, and otherwise it stays.
    SetProperty(CONN_PROPERTY_USER_NAME, AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"User")));
    // Tools choose their SQL dialect by this name.
    SetProperty(CONN_PROPERTY_DBMS_NAME, AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"Cassandra")));
    SetProperty(CONN_PROPERTY_CREATE_TABLE,
                AttributeData::MakeNewUInt32AttributeData(SQL_CT_CREATE_TABLE_WITH_CONSTRAINT));
    SetProperty(CONN_PROPERTY_DROP_TABLE, AttributeData::MakeNewUInt32AttributeData(SQL_DT_DROP_TABLE));
    SetProperty(CONN_PROPERTY_PARAM_ARRAY_ROW_COUNTS,
                AttributeData::MakeNewUInt32AttributeData(SQL_PARC_NO_BATCH));
    // The SQL engine runs no GRANT or REVOKE, and CQL's have no grant option.
    SetProperty(CONN_PROPERTY_SQL92_GRANT, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(CONN_PROPERTY_SQL92_REVOKE, AttributeData::MakeNewUInt32AttributeData(0));
}

// Reports a number the driver does not support. format must hold exactly one PRIu64 for value, and
// used is the text that tells the application what is taken instead. This method changes no
// setting: the caller has to store the fall-back itself.
void COConnection::Warn(const char16_t* key, uint64_t value, const char* used, const char* format)
{
    GetLog()->LogWarning(LOG_NAMESPACE, SETTINGS_CLASS, "Connect", format, value);
    // The log line is written in any case; the application hears of it only if a warning listener
    // is set. As 01S00 is a warning state, the connect goes on.
    if (nullptr != GetWarningListener())
    {
        GetWarningListener()->PostWarning(
            Support::ErrorException(Support::DIAG_01S00, COMPONENT_ID_CASSANDRA, orvel_wstring(u"COSettingFallsBack"),
                                    {orvel_wstring(key), NumberConverter::ConvertUInt64ToWString(value),
                                     orvel_wstring::FromAscii(used)}),
            Support::DIAG_01S00);
    }
}

// Fills the settings the client needs when it is built, and returns the default keyspace, which
// has no field in m_settings. Most fields are written only if their key is present, so their
// defaults come from ConnectionSettings. Bad text raises 08001 from the middle of the method,
// leaving the keys after it unread.
orvel_wstring COConnection::ReadConnectKeys(const DSIConnSettingsMap& settings)
{
    m_settings.m_host = RequiredText(settings, u"Host").ToUtf8String();
    CheckHostList(m_settings.m_host);
    // -1 marks that no Port key was given.
    m_settings.m_port = -1;
    m_settings.m_connectTimeout = GetProperty(CONN_PROPERTY_LOGIN_TIMEOUT)->GetUInt32Value();
    if (0 == m_settings.m_connectTimeout)
    {
        // A node that takes the connection and never answers must not hold
        // the connect for ever.
        m_settings.m_connectTimeout = DEFAULT_CONNECT_TIMEOUT_SECONDS;
    }
    m_settings.m_requestTimeout = DEFAULT_REQUEST_TIMEOUT_SECONDS;

    ReadFlag(settings, u"EnableCaseSensitive", m_settings.m_enableCaseSensitive);
    // Tells applications how identifiers behave: case-sensitive with EnableCaseSensitive on,
    // stored in lower case otherwise.
    SetProperty(CONN_PROPERTY_IDENTIFIER_CASE,
                AttributeData::MakeNewUInt16AttributeData(m_settings.m_enableCaseSensitive ? SQL_IC_SENSITIVE
                                                                                           : SQL_IC_LOWER));

    orvel_wstring value;
    ReadUtf8(settings, u"VTTableNameSeparator", m_settings.m_vtTableNameSeparator);
    if (FindText(settings, u"Port", value))
    {
        // Out of range, the client library would keep its own port (9042).
        m_settings.m_port = KeyNumberIn("Port", value, "a number from 1 to 65535", 1, 65535,
                                        [](const orvel_wstring& text) {
                                            return NumberConverter::ConvertWStringToInt32(text, true);
                                        });
    }
    // Without the key the default of 2 seconds stays. Here 0 is accepted and kept as 0, unlike the
    // login time-out above, where 0 turns into 30 seconds.
    if (FindText(settings, u"RequestTimeout", value))
    {
        m_settings.m_requestTimeout =
            KeyNumberIn("RequestTimeout", value, "a whole number of seconds from 0 to 2147483", 0, 2147483,
                        [](const orvel_wstring& text) {
                            return NumberConverter::ConvertStringToInt32(text.ToUtf8String(), true);
                        });
    }
    if (FindText(settings, u"DecimalColumnScale", value))
    {
        const uint16_t scale = ParseUInt16Text("DecimalColumnScale", value);
        // A scale above 38 is not cut to 38 but replaced by the default, without a warning: 38
        // stays 38, while 39 becomes 10.
        m_settings.m_decimalColumnScale = (scale > MAX_DECIMAL_SCALE) ? DEFAULT_DECIMAL_SCALE : scale;
    }
    // Set before the lookup, so a missing key gives 4000 characters; a length that is given goes
    // through ClampColumnLength. The binary length below follows the same pattern.
    m_settings.m_stringColumnLength = DEFAULT_COLUMN_LENGTH;
    if (FindText(settings, u"StringColumnLength", value))
    {
        m_settings.m_stringColumnLength =
            ConnectionSettings::ClampColumnLength(ParseUInt32Text("StringColumnLength", value));
    }
    m_settings.m_binaryColumnLength = DEFAULT_COLUMN_LENGTH;
    if (FindText(settings, u"BinaryColumnLength", value))
    {
        m_settings.m_binaryColumnLength =
            ConnectionSettings::ClampColumnLength(ParseUInt32Text("BinaryColumnLength", value));
    }
    if (FindText(settings, u"TunableConsistency", value))
    {
        const uint16_t consistency = ParseUInt16Text("TunableConsistency", value);
        // Stored first and overwritten below if the level is not known. An unknown level is no
        // reason to fail the connect: it is warned about and ONE is used.
        m_settings.m_tunableConsistency = consistency;
        if (!IsSupportedConsistency(consistency))
        {
            Warn(u"TunableConsistency", consistency, "1 (ONE)",
                 "Warning: Unsupported cql consistency option used: %" PRIu64 ". Using default (ONE).");
            m_settings.m_tunableConsistency = 1;
        }
    }
    if (FindText(settings, u"SerialConsistency", value))
    {
        const uint16_t consistency = ParseUInt16Text("SerialConsistency", value);
        m_settings.m_serialConsistency = consistency;
        if (!IsSupportedConsistency(consistency))
        {
            Warn(u"SerialConsistency", consistency, "1 (ONE)",
                 "Warning: Unsupported serial consistency option used: %" PRIu64 ". Using default (ONE).");
            m_settings.m_serialConsistency = 1;
        }
    }
    if (FindText(settings, u"BatchType", value))
    {
        const uint64_t batchType = ParseUInt64Text("BatchType", value);
        m_settings.m_batchType = static_cast<int32_t>(batchType);
        // The test is on the 64-bit number, not on the narrowed field: 4294967298 would narrow to
        // 2 and pass for a valid type. AuthMech and QueryMode are tested the same way.
        if (batchType > 2)
        {
            Warn(u"BatchType", batchType, "1 (unlogged)",
                 "Warning: Unsupported batch type option used: %" PRIu64 ". Using default Unlogged.");
            m_settings.m_batchType = 1;
        }
    }
    if (FindText(settings, u"AuthMech", value))
    {
        const uint64_t authMech = ParseUInt64Text("AuthMech", value);
        m_settings.m_authMech = static_cast<int32_t>(authMech);
        if (authMech > 1)
        {
            Warn(u"AuthMech", authMech, "0 (no authentication)",
                 "Warning: Unsupported authentication mechanism option used: %" PRIu64
                 ". Using default No Authentication.");
            m_settings.m_authMech = 0;
        }
    }
    // Set to false first because ReadFlag leaves the field alone without the key.
    m_settings.m_useSqlWVarchar = false;
    ReadFlag(settings, u"UseSqlWVarchar", m_settings.m_useSqlWVarchar);
    if (FindText(settings, u"SSLMode", value))
    {
        const uint16_t sslMode = ParseUInt16Text("SSLMode", value);
        if (sslMode > 2)
        {
            // Falling back to plaintext would send the password in clear.
            ThrowCassandraError(Support::DIAG_08001, u"COInvalidSettingValue",
                                {orvel_wstring::FromAscii("SSLMode"), value,
                                 orvel_wstring::FromAscii("0 (no TLS), 1 (TLS) or 2 (TLS with a client certificate)")});
        }
        // The blocks below build on this number: 1 and 2 both need trusted certificates, and only
        // 2 needs the client's certificate and key as well.
        m_settings.m_sslMode = sslMode;
    }
    // Only an explicit 0 (false, no) turns the host-name check off, with TLS;
    // the word is checked without TLS too.
    bool useSslIdentityCheck = true;
    ReadFlag(settings, u"UseSslIdentityCheck", useSslIdentityCheck);
    // Without TLS the field is true whatever the key says; with TLS it follows the key, and a
    // missing key counts as on.
    m_settings.m_useSslIdentityCheck = (0 == m_settings.m_sslMode) || useSslIdentityCheck;
    if (0 != m_settings.m_sslMode)
    {
        // Without a file of its own the connection trusts the system's CA store.
        orvel_wstring trusted;
        // A path given as empty text counts as no path. The client certificate paths below differ:
        // RequiredPath refuses them when empty.
        m_settings.m_isSystemTrustStore = !FindText(settings, u"SSLTrustedCertsPath", trusted) || trusted.IsEmpty();
        if (m_settings.m_isSystemTrustStore)
        {
            // The default path comes from the set-up dialog's class, so that the dialog and the
            // connection share a single source for it.
            trusted = COAdvancedDialog::GetDefaultTrustedCertsPath();
        }
        m_settings.m_sslTrustedCertsPath = trusted.ToUtf8String();
    }
    if (2 == m_settings.m_sslMode)
    {
        m_settings.m_sslUserCertsPath = RequiredPath(settings, u"SSLUserCertsPath");
        m_settings.m_sslUserKeyPath = RequiredPath(settings, u"SSLUserKeyPath");
        // Optional, unlike the two paths above, since a private key file need not be encrypted.
        ReadUtf8(settings, u"SSLUserKeyPWD", m_settings.m_sslUserKeyPwd);
    }
    if (FindText(settings, u"QueryMode", value))
    {
        const uint64_t queryMode = ParseUInt64Text("QueryMode", value);
        m_settings.m_queryMode = static_cast<int32_t>(queryMode);
        if (queryMode > 2)
        {
            Warn(u"QueryMode", queryMode, "2 (SQL with the CQL fall-back)",
                 "Warning: Unsupported query mode option used: %" PRIu64 ". Using default SQL with CQL fallback.");
            m_settings.m_queryMode = 2;
        }
    }
    orvel_wstring defaultKeyspace(u"");
    // Returned to Connect instead of being stored: Connect passes it to the client and afterwards
    // checks whether the client really has a current keyspace.
    ReadWide(settings, u"DefaultKeyspace", defaultKeyspace);
    // Any number other than 0 or 1 fails the connect here, whereas BatchType, AuthMech and
    // QueryMode fall back with a warning.
    if (FindText(settings, u"COLoadBalancingPolicy", value))
    {
        m_settings.m_loadBalancingPolicy =
            KeyNumberIn("COLoadBalancingPolicy", value, "0 (data-centre aware) or 1 (round robin)", 0, 1,
                        [](const orvel_wstring& text) {
                            return NumberConverter::ConvertStringToInt32(text.ToUtf8String(), true);
                        });
    }
    ReadFlag(settings, u"EnableTokenAware", m_settings.m_enableTokenAware);
    ReadFlag(settings, u"EnableLatencyAware", m_settings.m_enableLatencyAware);
    ReadWide(settings, u"BlacklistDatacenterFilteringHosts", m_settings.m_blacklistDatacenterFilteringHosts);
    ReadWide(settings, u"BlacklistFilteringHosts", m_settings.m_blacklistFilteringHosts);
    ReadWide(settings, u"WhitelistDatacenterFilteringHosts", m_settings.m_whitelistDatacenterFilteringHosts);
    ReadWide(settings, u"WhitelistFilteringHosts", m_settings.m_whitelistFilteringHosts);
    return defaultKeyspace;
}

// Reads the keys that govern statements: batch limit, page size, paging and null inserts. Connect
// calls it once the client is up and before LogSettings, which prints several of these fields.
void COConnection::ReadQueryKeys(const DSIConnSettingsMap& settings)
{
    orvel_wstring value;
    if (FindText(settings, u"BatchLimit", value))
    {
        const uint64_t limit = ParseUInt64Text("BatchLimit", value);
        // A limit of 0 is passed over in silence, and the limit already in m_settings stays in
        // force.
        if (0 != limit)
        {
            m_settings.m_batchLimit = limit;
        }
    }
    if (FindText(settings, u"RowsPerPage", value))
    {
        // 0 is refused, so RowsPerPage cannot be used to switch paging off; EnablePaging is the
        // key for that.
        m_settings.m_rowsPerPage =
            KeyNumberIn("RowsPerPage", value, "a whole number from 1 to 2147483647", 1,
                        std::numeric_limits<int32_t>::max(), [](const orvel_wstring& text) {
                            return NumberConverter::ConvertStringToInt32(text.ToUtf8String(), true);
                        });
    }
    ReadFlag(settings, u"EnablePaging", m_settings.m_enablePaging);
    ReadFlag(settings, u"EnableTokenAware", m_settings.m_enableTokenAware);
    ReadFlag(settings, u"EnableLatencyAware", m_settings.m_enableLatencyAware);
    ReadFlag(settings, u"EnableNullInsert", m_settings.m_enableNullInsert);
}

void COConnection::WarnOfUnwritableLog()
{
    Support::ILogger* log = GetLog();
    DSI::DSIFileLogger* fileLog = dynamic_cast<DSI::DSIFileLogger*>(log);
    std::string reason;
    // Leaves early unless a warning is due: the log is a file log, its level is above 0, the file
    // cannot be written, and a listener is there to be told. The null test must come first,
    // because dynamic_cast gives null for other kinds of logger and CanWrite is called on the
    // result.
    if ((nullptr == fileLog) || (log->GetLogLevel() <= 0) || fileLog->CanWrite(reason) ||
        (nullptr == GetWarningListener()))
    {
        return;
    }
    // Posted as a plain 01000 warning, with the file's name and the reason CanWrite gave: a log
    // that cannot be written does not stop the connect.
    GetWarningListener()->PostWarning(
        Support::ErrorException(Support::DIAG_01000, COMPONENT_ID_CASSANDRA, orvel_wstring(u"COLogNotWritten"),
                                {fileLog->GetFileName(), orvel_wstring::FromUtf8(reason)}),
        Support::DIAG_01000);
}

void COConnection::Connect(const DSIConnSettingsMap& settings)
{
    LogEntry(GetLog(), CONNECTION_CLASS, "Connect");
    orvel_wstring activityId;
    // Handled ahead of the other keys, so the activity id is passed to the log before
    // ReadConnectKeys can log a warning.
    if (FindText(settings, u"ActivityId", activityId))
    {
        SetLogActivityId(activityId, GetLog());
    }
    GetConnectionSettingMap() = settings;
    m_connectionSettings = settings;

    // Has to come before the client is built. If a key is refused, the exception leaves from here
    // and no client is created.
    const orvel_wstring defaultKeyspace = ReadConnectKeys(settings);
    if (nullptr != GetWarningListener())
    {
        // Logging is set for the whole driver, in its settings file.
        for (const char16_t* key : {u"LogLevel", u"LogPath"})
        {
            orvel_wstring ignored;
            if (FindText(settings, key, ignored))
            {
                // These keys are reported, not refused, so a connection string that contains them
                // still connects.
                GetWarningListener()->PostWarning(
                    Support::ErrorException(Support::DIAG_01S00, COMPONENT_ID_CASSANDRA,
                                            orvel_wstring(u"CODriverWideKey"), {orvel_wstring(key)}),
                    Support::DIAG_01S00);
            }
        }
    }

    WarnOfUnwritableLog();

    orvel_wstring userName;
    orvel_wstring password;
    if (FindText(settings, u"UID", userName))
    {
        SetProperty(CONN_PROPERTY_USER_NAME, AttributeData::MakeNewWStringAttributeData(userName));
        // PWD is looked up only together with UID; given alone, it is ignored. The result is not
        // tested, so a missing password is passed on unset.
        FindText(settings, u"PWD", password);
    }
    // The login time-out holds for the whole connect: the handshake and the
    // start-up and schema reads that follow it.
    const Support::CallDeadline::Scope deadline(m_settings.m_connectTimeout);
    try
    {
        // Built in a local pointer and moved into m_client only when the constructor has
        // succeeded. Errors from the constructor and from setting the version property both end up
        // in the catch block.
        AutoPtr<CassandraClient> client(new CassandraClient(&m_settings, userName, password, defaultKeyspace));
        m_client = std::move(client);
        SetProperty(CONN_PROPERTY_DBMS_VER, AttributeData::MakeNewWStringAttributeData(
                                                orvel_wstring::FromUtf8(m_client->GetReleaseVersion())));
    }
    catch (const Support::ErrorException& failure)
    {
        // Removes a client that was already moved in when a later step failed, as well as one from
        // an earlier connect, so GetProperty then reports the connection as dead.
        m_client.Reset();
        // A time-out is recognised by its message key and reported anew as HYT00 with the number
        // of seconds allowed, 30 if the application set none. Any other failure is passed on
        // unchanged.
        if (orvel_wstring(u"QueryTimeoutExpired") == failure.GetMessageKey())
        {
            throw Support::ErrorException(
                Support::DIAG_HYT00, COMPONENT_ID_CASSANDRA, orvel_wstring(u"COConnectTimedOut"),
                {Support::NumberConverter::ConvertUInt32ToWString(m_settings.m_connectTimeout)});
        }
        throw;
    }
    // Warns only if a keyspace was asked for: having no current keyspace is normal when
    // DefaultKeyspace was left empty.
    if (!defaultKeyspace.IsEmpty() && m_client->GetCurrentKeyspace().IsNull() && (nullptr != GetWarningListener()))
    {
        // The client went on without a keyspace; the application is told too.
        GetWarningListener()->PostWarning(Support::DIAG_01000, COMPONENT_ID_CASSANDRA,
                                          orvel_wstring(u"COUnknownDefaultKeyspace"), Support::UNKNOWN_ROW_NUMBER,
                                          Support::UNKNOWN_COLUMN_NUMBER);
    }

    ReadQueryKeys(settings);
    // CQL mode hands the text to Cassandra as it is: no escape function and
    // no conversion of the SQL engine applies.
    const bool isCql = (QUERY_MODE_CQL == m_settings.m_queryMode);
    // Written on every connect, not just in CQL mode. Otherwise an object used first in CQL mode
    // and then in SQL mode would keep the zeros of the first connect.
    for (const std::pair<int32_t, uint32_t>& property : m_sqlLanguageProperties)
    {
        SetProperty(property.first, AttributeData::MakeNewUInt32AttributeData(isCql ? 0u : property.second));
    }

    // Publishes the Host text as it was given, so a list such as "a,b" shows up as the whole list
    // and not as the node in use.
    SetProperty(CONN_PROPERTY_SERVER_NAME,
                AttributeData::MakeNewWStringAttributeData(orvel_wstring::FromUtf8(m_settings.m_host)));
    SetProperty(CONN_PROPERTY_DATABASE_NAME,
                AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"Cassandra")));

    // Comes last, because it prints the server version stored above and the fields ReadQueryKeys
    // has just filled.
    LogSettings(defaultKeyspace);
}

AutoPtr<DSI::IStatement> COConnection::CreateStatement()
{
    LogEntry(GetLog(), CONNECTION_CLASS, "CreateStatement");
    // Ownership of the new statement passes to the caller through the AutoPtr; the statement
    // itself receives this connection as a plain pointer.
    return AutoPtr<DSI::IStatement>(new COStatement(this));
}

void COConnection::Disconnect()
{
    LogEntry(GetLog(), CONNECTION_CLASS, "Disconnect");
    // Without a client, as after a failed connect or a second Disconnect, only the settings are
    // reset.
    if (!m_client.IsNull())
    {
        m_client->Disconnect();
        m_client.Reset();
    }
    // Needed because the key readers skip missing keys: a DecimalColumnScale from the last connect
    // would otherwise carry over into the next. It is done after the client has gone, since the
    // client was given a pointer to these settings.
    m_settings = ConnectionSettings();
    // A later connect works with the application's ODBC version, not 3.
    m_settings.m_odbcVersion =
        GetParentEnvironment()->GetProperty(DSI::DSI_ENV_ODBC_VERSION)->GetInt32Value();
}

bool COConnection::PromptDialog(DSIConnSettingsMap& settings, void* parentWindow, int32_t,
                                bool isRequiredOnly)
{
    LogEntry(GetLog(), CONNECTION_CLASS, "PromptDialog");
    // The dialog is drawn on the process's terminal, and only where the
    // driver's settings allow it: an application that passes a window may
    // have no terminal to draw on. Without a dialog the settings stay as they
    // are, and the caller fails on the keys still missing.
    Support::OrvelSettingReader* reader = Support::OrvelSettingReader::GetInstance();
    // parentWindow is only tested for null and is not drawn on. The setting has to be exactly "1";
    // any other text means no dialog.
    if ((nullptr == parentWindow) || (nullptr == reader) ||
        (reader->GetSetting(PROMPT_ON_TERMINAL_SETTING) != std::string("1")))
    {
        // True here does not mean that a dialog was completed. The method returns false only when
        // the dialog was shown and Show returned false.
        return true;
    }
    std::unique_ptr<DriverSupport::DSTerminalDialogHost> host = DriverSupport::DSTerminalDialogHost::Open();
    if (nullptr == host)
    {
        // Having no terminal to open is treated like a dialog that is not allowed, not as an
        // error.
        return true;
    }
    CODSNConfiguration configuration(GetLog(), DriverSupport::DS_REQUEST_CONNECTION_PROMPT, !isRequiredOnly);
    configuration.Load(settings, true);
    if (!COMainDialog::Show(*host, configuration))
    {
        return false;
    }
    // The values entered go back into settings only after Show has returned true.
    configuration.GetConnectionSettings(settings);
    return true;
}

void COConnection::UpdateConnectionSettings(const DSIConnSettingsMap& input,
                                            DSI::DSIConnSettingRequestMap& needed)
{
    LogEntry(GetLog(), CONNECTION_CLASS, "UpdateConnectionSettings");
    // Host is the one key required in every case. What is still missing is collected in needed for
    // the caller, and nothing is connected here.
    VerifyRequiredSetting(orvel_wstring(u"Host"), input, needed);
    VerifyOptionalSetting(orvel_wstring(u"AuthMech"), input, needed);
    orvel_wstring authMech;
    // UID and PWD become required only for AuthMech 1. A text that is not a number already raises
    // 08001 here, before Connect has run. Connect itself does not look at AuthMech when it reads
    // UID.
    if (FindText(input, u"AuthMech", authMech) &&
        (1 == ParseUInt64Text("AuthMech", authMech)))
    {
        VerifyRequiredSetting(orvel_wstring(u"UID"), input, needed);
        VerifyRequiredSetting(orvel_wstring(u"PWD"), input, needed);
    }
    // Optional keys are only made known to the caller at this point; their values are checked
    // later, by ReadConnectKeys.
    for (const char16_t* key :
         {u"Port", u"DefaultKeyspace", u"DecimalColumnScale", u"BlacklistDatacenterFilteringHosts",
          u"BlacklistFilteringHosts", u"BinaryColumnLength", u"StringColumnLength", u"TunableConsistency",
          u"QueryMode", u"SSLMode", u"UseSslIdentityCheck", u"WhitelistDatacenterFilteringHosts",
          u"WhitelistFilteringHosts"})
    {
        VerifyOptionalSetting(orvel_wstring(key), input, needed);
    }
}

// Writes the settings in force after a connect, one line each. The user name, the password and
// SSLUserKeyPWD are not among them, and a field added here should not reveal them.
void COConnection::LogSettings(const orvel_wstring& keyspace)
{
    Support::ILogger* log = GetLog();
    // Leaves before any text is built, so a connect with a lower log level does not pay for the
    // conversions below.
    if (log->GetLogLevel() < LOG_LEVEL_INFO)
    {
        return;
    }
    const char* const function = "Connect";
    // Takes one value per line, which has to match the single specifier in format. Text must come
    // as const char*, because a std::string cannot stand behind %s.
    auto info = [&](const char* format, auto value) {
        log->LogInfo(LOG_NAMESPACE, CONNECTION_CLASS, function, format, value);
    };
    const std::string libraryPath = DriverIdentity::GetModuleFileName() + " loaded this 64-bit driver";
    log->LogInfo(LOG_NAMESPACE, CONNECTION_CLASS, function, "%s", libraryPath.c_str());
    // Held in a named variable so that the attribute object is still alive while the text behind
    // dbmsVersion is converted.
    const AutoPtr<AttributeData> dbmsVersionValue = GetProperty(CONN_PROPERTY_DBMS_VER);
    const orvel_wstring* dbmsVersion = dbmsVersionValue->GetWStringValue();
    // The pointer is tested because GetWStringValue may give null; the version is then logged as
    // empty.
    const std::string dbmsText = (nullptr == dbmsVersion) ? std::string() : dbmsVersion->ToUtf8String();
    const std::string keyspaceText = keyspace.IsNull() ? std::string() : keyspace.ToUtf8String();
    const ConnectionSettings& s = m_settings;
    const auto utf8 = [](const orvel_wstring& text) {
        return text.IsNull() ? std::string() : text.ToUtf8String();
    };
    info("ODBC VER: %d", s.m_odbcVersion);
    info("Host: %s", s.m_host.c_str());
    // Asks GetPortUsed and not m_port, which is -1 when no Port key was given.
    info("Port: %d", s.GetPortUsed());
    info("Cassandra version: %s", dbmsText.c_str());
    info("Keyspace: %s", keyspaceText.c_str());
    info("Default scale for decimal columns: %d", static_cast<int32_t>(s.m_decimalColumnScale));
    info("Default string column length: %u", s.m_stringColumnLength);
    info("Binary column length: %u", s.m_binaryColumnLength);
    info("CQL consistency: %d", s.m_tunableConsistency);
    info("Serial consistency: %d", s.m_serialConsistency);
    info("Batch Type: %d", s.m_batchType);
    info("Use SQL_WVARCHAR mode: %s", EnabledText(s.m_useSqlWVarchar));
    info("SSL Mode: %d", s.m_sslMode);
    info("Load Balancing Policy: %d", s.m_loadBalancingPolicy);
    // Reads "enabled" without TLS too, since ReadConnectKeys sets the field to true for SSLMode 0;
    // it has to be read along with the SSL Mode line.
    info("SSL Identity Check: %s", EnabledText(s.m_useSslIdentityCheck));
    info("Enable Paging: %s", EnabledText(s.m_enablePaging));
    info("Enable Token Aware: %s", EnabledText(s.m_enableTokenAware));
    info("Enable Latency Aware: %s", EnabledText(s.m_enableLatencyAware));
    info("Enable Null Value Insertion: %s", EnabledText(s.m_enableNullInsert));
    info("Query Mode: %d", s.m_queryMode);
    info("Authentication Mechanism: %d", s.m_authMech);
    info("Rows Per Page: %d", s.m_rowsPerPage);
    info("Virtual Table Name Separator: %s", s.m_vtTableNameSeparator.c_str());
    // The string utf8 returns is a temporary that lives to the end of the full statement, so the
    // pointer from c_str() stays valid during the call. It must not be stored in a variable and
    // used later.
    info("Blacklist datacenter hosts: %s", utf8(s.m_blacklistDatacenterFilteringHosts).c_str());
    info("Blacklist filtering hosts: %s", utf8(s.m_blacklistFilteringHosts).c_str());
    info("Whitelist datacenter hosts: %s", utf8(s.m_whitelistDatacenterFilteringHosts).c_str());
    info("Whitelist filtering hosts: %s", utf8(s.m_whitelistFilteringHosts).c_str());
}

} // namespace CassandraODBC
} // namespace Orvel
