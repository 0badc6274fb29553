/*
 * Carries a connection's traffic with Cassandra: it opens the session, learns the server's version
 * and keyspaces, sends text, bound and batched statements, and reads table definitions. Connect
 * comes first, because later calls rely on the version, schema table names and default keyspace it
 * settles. Requests made after that are waited for in WaitFor, which applies time-outs, cancels
 * and error mapping, while statements and results live in the caller's CQLQueryContext. The
 * keyspace list is shared under m_lock, kept prepared statements and the cached table map under
 * m_keptLock.
 */
#include "CassandraODBC/CassandraClient.h"

#include <chrono>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <exception>
#include <limits>
#include <memory>
#include <cstring>
#include <set>
#include <thread>

#include "CassandraODBC/CassandraError.h"
#include "CassandraODBC/DataEngine/CQLStatementText.h"
#include "CassandraODBC/DataEngine/CassandraSchemaReader.h"
#include "CassandraODBC/DataEngine/CassandraTypeMapping.h"
#include "CassandraODBC/DataEngine/CassandraValueConverter.h"
#include "CassandraODBC/DataEngine/CollectionVirtualTables.h"
#include "CassandraODBC/DriverIdentity.h"
#include "CassandraODBC/DriverLogging.h"
#include "DSI/DSILogUtilities.h"
#include "Support/CallDeadline.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformFile.h"
#include "Support/StringUtilities.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace CassandraODBC {

using Support::CriticalSectionLock;
using Support::orvel_wstring;

namespace {

constexpr int32_t FILE_MODE_READ = 1;
// The largest signed 32-bit number, about 24.8 days in milliseconds; it stands in for no limit
// where the library wants a number.
constexpr uint32_t NO_TIME_LIMIT_MS = 2147483647u;
// Certificates and keys are small; a larger file is not one.
constexpr int64_t MAX_PEM_FILE_SIZE = 16 * 1024 * 1024;
// How long a table the server has waits for the session's schema to show it.
constexpr int64_t SCHEMA_WAIT_SECONDS = 10;
// With the ten-second wait this allows roughly 200 looks at the schema before AwaitTableInSchema
// gives up.
constexpr int64_t SCHEMA_POLL_MILLISECONDS = 50;

// Guarded by ClientCountLock.
int32_t s_liveClientCount = 0;

const char* const CLIENT_CLASS = "CassandraClient";

// Turns a null string into an empty one, so that c_str() on the result can be passed to the client
// library for settings that were never given.
std::string ToUtf8OrEmpty(const orvel_wstring& text)
{
    return text.IsNull() ? std::string() : text.ToUtf8String();
}

// The settings that name the TLS files.
constexpr const char16_t* TRUSTED_CERTS_SETTING = u"SSLTrustedCertsPath";
constexpr const char16_t* USER_CERTS_SETTING = u"SSLUserCertsPath";
constexpr const char16_t* USER_PRIVATE_PEM_SETTING = u"SSLUserKeyPath";

// The whole file given by the setting; one that cannot be read raises
// "COSslFileUnreadable" (08001, as every failed connect) naming the setting, the file and the reason. A file
// too large for a PEM file answers empty, which the client library refuses.
std::string ReadPemFile(const char16_t* setting, const std::string& path)
{
    std::string content;
    orvel_wstring reason;
    try
    {
        Support::PlatformFile file(orvel_wstring::FromUtf8(path), FILE_MODE_READ);
        const int64_t size = file.GetSize();
        if ((size < 0) || (MAX_PEM_FILE_SIZE < size))
        {
            return content;
        }
        // The size was checked above, so the casts to size_t and to uint32_t lose nothing.
        content.resize(static_cast<size_t>(size));
        // An empty file skips the read and returns empty content. A short read falls through to
        // the error below, with the reason left unset.
        if ((0 == size) || (file.Read(&content[0], static_cast<uint32_t>(size)) == static_cast<uint32_t>(size)))
        {
            return content;
        }
    }
    catch (const Support::ErrorException& error)
    {
        // The open names the file and the system's reason.
        const std::vector<orvel_wstring>& parameters = error.GetMessageParameters();
        reason = (2 <= parameters.size()) ? parameters[1] : orvel_wstring(u"");
    }
    ThrowCassandraError(Support::DIAG_08001, u"COSslFileUnreadable",
                        {orvel_wstring(setting), orvel_wstring::FromUtf8(path), reason});
}

// The library gives a pointer and a length, not a terminated string. The text is copied so that it
// outlives the future.
std::string FutureMessage(CassFuture* future)
{
    const char* text = nullptr;
    size_t length = 0;
    cass_future_error_message(future, &text, &length);
    return (nullptr == text) ? std::string() : std::string(text, length);
}

// A missing cell, a null and a value that is not text all give an empty string. Callers that must
// tell null from empty text ask IsNullCell first.
std::string ValueText(const CassValue* value)
{
    const char* text = nullptr;
    size_t length = 0;
    if ((nullptr == value) || cass_value_is_null(value) ||
        (CASS_OK != cass_value_get_string(value, &text, &length)))
    {
        return std::string();
    }
    return std::string(text, length);
}

bool IsNullCell(const CassValue* value)
{
    return (nullptr == value) || cass_value_is_null(value);
}

// Null or a value of another type reads as 0, so a null component_index in the old schema tables
// becomes position 0.
int32_t ValueInt32(const CassValue* value)
{
    cass_int32_t number = 0;
    if ((nullptr == value) || (CASS_OK != cass_value_get_int32(value, &number)))
    {
        return 0;
    }
    return number;
}

// The column an index covers, from its target: keys(c), values(c),
// entries(c) and full(c) cover c; a quoted name is unquoted ("" inside
// stands for one quote).
// Whether an index of these options finds by = exactly the values equal to
// the one asked: a built-in index, or a storage-attached one that neither
// folds case nor normalizes. Other classes may match more (analyzed text).
bool IsExactIndex(const std::map<std::string, std::string>& options)
{
    const auto className = options.find("class_name");
    if (options.end() == className)
    {
        return true;
    }
    if (std::string::npos == className->second.find("StorageAttachedIndex"))
    {
        return false;
    }
    // An option that is absent counts as not set, so a storage-attached index without options is
    // exact. The comparison ignores case: case_sensitive given as "False" is lowered to "false"
    // and makes the index inexact.
    const auto isSet = [&options](const char* name, const char* value) {
        const auto option = options.find(name);
        if (options.end() == option)
        {
            return false;
        }
        // Lowered in a copy, because the options map belongs to the caller.
        std::string text = option->second;
        Support::StringUtilities::ToLower(text);
        return value == text;
    };
    return !isSet("case_sensitive", "false") && !isSet("normalize", "true") && !isSet("ascii", "true");
}

// For example values("My""Col") first loses the seven characters of values( and the closing
// parenthesis, then its quotes, and gives My"Col. A target with neither form comes back unchanged.
std::string IndexTargetColumn(std::string target)
{
    static const char* const FUNCTIONS[] = {"keys(", "values(", "entries(", "full("};
    for (const char* function : FUNCTIONS)
    {
        const size_t length = std::char_traits<char>::length(function);
        if ((target.size() > length) && (0 == target.compare(0, length, function)) && (')' == target.back()))
        {
            target = target.substr(length, target.size() - length - 1);
            break;
        }
    }
    if ((target.size() >= 2) && ('"' == target.front()) && ('"' == target.back()))
    {
        std::string unquoted;
        for (size_t i = 1; i + 1 < target.size(); ++i)
        {
            unquoted.push_back(target[i]);
            // The bound i + 2 keeps the closing quote from being taken as the second half of a
            // doubled one.
            if (('"' == target[i]) && (i + 2 < target.size()) && ('"' == target[i + 1]))
            {
                ++i;
            }
        }
        return unquoted;
    }
    return target;
}

// Keeps the previous row's value when the cell is null.
void UpdateFromCell(const CassValue* value, std::string& text)
{
    if (!IsNullCell(value))
    {
        text = ValueText(value);
    }
}

} // namespace

CassandraClient::CassandraClient(ConnectionSettings* settings, const orvel_wstring& userName,
                                 const orvel_wstring& password, const orvel_wstring& defaultKeyspace)
    : m_defaultKeyspace(defaultKeyspace), m_password(password), m_isKeyspaceListStale(true),
      m_settings(settings), m_userName(userName), m_isCounted(false)
{
    // When Connect throws, the constructor fails and the destructor never runs, so Connect does
    // its own clean-up. The settings are read again by later requests and have to stay valid as
    // long as the client is used.
    Connect();
}

CassandraClient::~CassandraClient()
{
    m_session.Reset();
    m_clientLog.Reset();
    m_cluster.Reset();
    // The count may already have been given back by Disconnect or by a failed connect; the flag
    // keeps it from dropping twice.
    if (m_isCounted)
    {
        CriticalSectionLock lock(ClientCountLock());
        --s_liveClientCount;
    }
}

// Takes the client back to having no session, after which HasUsableConnection answers false.
// Calling it again does no harm: the holders are already empty and m_isCounted is false. The log
// stays, so messages can still be written.
void CassandraClient::Disconnect()
{
    {
        // A new session counts its schema versions from the start again.
        CriticalSectionLock lock(m_keptLock);
        m_keptPrepared.clear();
        m_sentPrepares.clear();
        m_schemaTables.reset();
    }
    m_cluster.Reset();
    // Freeing the session closes it.
    m_session.Reset();
    if (m_isCounted)
    {
        CriticalSectionLock lock(ClientCountLock());
        --s_liveClientCount;
        m_isCounted = false;
    }
}

// Creates the log on first use and keeps ownership; callers get a plain pointer. It takes m_lock,
// so a caller that already holds m_lock, as RefreshKeyspaces does through its query, depends on
// the lock admitting the same thread again.
Support::ILogger* CassandraClient::GetLog()
{
    // Statements of the connection log their requests side by side.
    CriticalSectionLock lock(m_lock);
    if (m_clientLog.IsNull())
    {
        m_clientLog = CreateLogger(MakeConnectionLogName());
    }
    return m_clientLog.Get();
}

// Judges by the connections the session holds ready at this moment and sends nothing, so a node
// that has just stopped answering may still count.
bool CassandraClient::HasUsableConnection() const
{
    return !m_session.IsNull() && (cass_session_get_ready_connection_count(m_session.Get()) > 0);
}

int32_t CassandraClient::GetLiveClientCount()
{
    CriticalSectionLock lock(ClientCountLock());
    return s_liveClientCount;
}

// Counts the client before any library call, then runs the steps that make the session usable.
// When a step fails, everything built so far is released and the error goes on to the
// constructor's caller.
void CassandraClient::Connect()
{
    {
        CriticalSectionLock lock(ClientCountLock());
        ++s_liveClientCount;
    }
    m_isCounted = true;
    try
    {
        // The order matters: the local node gives the release version, the version chooses the
        // schema tables, those tables give the keyspace list, and the default keyspace is looked
        // up in that list.
        ConnectCluster();
        ReadLocalNode();
        ChooseSchemaTables();
        MarkKeyspacesStale();
        RefreshKeyspaces();
        ApplyDefaultKeyspace();
    }
    catch (const Support::ErrorException&)
    {
        // This stands in for the destructor, which does not run for an object whose constructor
        // threw.
        Disconnect();
        throw;
    }
    catch (const std::exception& exception)
    {
        Disconnect();
        ThrowCassandraError(u"CQLNativeError", {orvel_wstring::FromUtf8(exception.what())});
    }
}

// Builds the cluster settings, starts the connect and waits for it. On failure it gives back the
// client's place in the live count itself and then throws; the session and the cluster are left
// for Connect to free.
void CassandraClient::ConnectCluster()
{
    m_cluster.Reset(cass_cluster_new());
    m_session.Reset(cass_session_new());
    cass_cluster_set_contact_points(m_cluster.Get(), m_settings->m_host.c_str());
    // Other mechanisms send no credentials even when some were given; the error context further
    // down records that, so that the message can mention it.
    if (1 == m_settings->m_authMech)
    {
        cass_cluster_set_credentials(m_cluster.Get(), ToUtf8OrEmpty(m_userName).c_str(),
                                     ToUtf8OrEmpty(m_password).c_str());
    }
    if (0 != m_settings->m_sslMode)
    {
        SetUpSsl();
    }
    // -1 means no port was configured, and the library then uses its own.
    if (-1 != m_settings->m_port)
    {
        cass_cluster_set_port(m_cluster.Get(), m_settings->m_port);
    }
    // In 64 bits: a large login time-out must not wrap into a short one.
    // The driver's own wait below ends the connect; the library's limit,
    // a second later, only backs it up.
    const uint64_t connectMs = static_cast<uint64_t>(m_settings->m_connectTimeout) * 1000u;
    // A login time-out of 30 s gives the library 31000 ms. Zero means no limit, and 2147483 s
    // would come to 2147484000 ms, above the largest value, so it is capped.
    cass_cluster_set_connect_timeout(m_cluster.Get(),
                                     ((0 == connectMs) || (connectMs + 1000u > NO_TIME_LIMIT_MS))
                                         ? NO_TIME_LIMIT_MS
                                         : static_cast<uint32_t>(connectMs + 1000u));
    // The statement's own time-out and cancel end a wait; the library's
    // per-request limit only moves requests off a node that stalls.
    cass_cluster_set_request_timeout(m_cluster.Get(), NO_TIME_LIMIT_MS);
    cass_cluster_set_node_timeout(m_cluster.Get(), static_cast<uint32_t>(m_settings->m_requestTimeout) * 1000u);
    // Other policy values leave the library's own load balancing in place.
    if (1 == m_settings->m_loadBalancingPolicy)
    {
        cass_cluster_set_load_balance_round_robin(m_cluster.Get());
    }
    // Writes are applied in the order the process sent them, also when one
    // statement's rows go out in several batches or to several nodes.
    cass_cluster_set_client_timestamps(m_cluster.Get(), cass_true);
    // Token-aware routing is only ever switched off here and latency-aware routing only switched
    // on; otherwise the library's default stands.
    if (!m_settings->m_enableTokenAware)
    {
        cass_cluster_set_token_aware_routing(m_cluster.Get(), cass_false);
    }
    // A statement needs the tables of its keyspaces: the session reads them
    // when first asked, not every table of the cluster at connect.
    cass_cluster_set_schema_on_demand(m_cluster.Get(), cass_true);
    if (m_settings->m_enableLatencyAware)
    {
        cass_cluster_set_latency_aware_routing(m_cluster.Get(), cass_true);
    }
    // Null filter settings reach the library as empty text, never as a null pointer.
    cass_cluster_set_blacklist_dc_filtering(
        m_cluster.Get(), ToUtf8OrEmpty(m_settings->m_blacklistDatacenterFilteringHosts).c_str());
    cass_cluster_set_blacklist_filtering(m_cluster.Get(),
                                         ToUtf8OrEmpty(m_settings->m_blacklistFilteringHosts).c_str());
    cass_cluster_set_whitelist_dc_filtering(
        m_cluster.Get(), ToUtf8OrEmpty(m_settings->m_whitelistDatacenterFilteringHosts).c_str());
    cass_cluster_set_whitelist_filtering(m_cluster.Get(),
                                         ToUtf8OrEmpty(m_settings->m_whitelistFilteringHosts).c_str());

    FutureHolder connect(cass_session_connect(m_session.Get(), m_cluster.Get()));
    // The library counts this wait in microseconds, so 30000 ms becomes 30000000. With no limit
    // the timed wait is skipped, and asking for the error code below blocks until the connect
    // ends.
    const bool isTimedOut =
        (0 != connectMs) && !cass_future_wait_timed(connect.Get(), static_cast<cass_duration_t>(connectMs) * 1000u);
    if (isTimedOut || (CASS_OK != cass_future_error_code(connect.Get())))
    {
        // After a time-out the future is still pending, and asking it for its message or code
        // would wait for it. Both are therefore read only when the connect has really ended.
        const std::string message = isTimedOut ? std::string() : FutureMessage(connect.Get());
        const int32_t code = isTimedOut ? 0 : static_cast<int32_t>(cass_future_error_code(connect.Get()));
        {
            // The count and the switching off of the library's logging share one lock, so no other
            // client can be counted between the test for zero and the switch. Clearing m_isCounted
            // stops Disconnect from counting down again.
            CriticalSectionLock lock(ClientCountLock());
            --s_liveClientCount;
            m_isCounted = false;
            // The log callback is global to the library. It is removed only when no live client is
            // left that could still want its records.
            if (0 == s_liveClientCount)
            {
                cass_log_set_level(CASS_LOG_DISABLED);
                cass_log_set_callback(nullptr, nullptr);
            }
        }
        if (isTimedOut)
        {
            // Freeing the session (Connect's clean-up) ends the pending connect.
            throw Support::ErrorException(
                Support::DIAG_HYT00, COMPONENT_ID_CASSANDRA, orvel_wstring(u"COConnectTimedOut"),
                {Support::NumberConverter::ConvertUInt32ToWString(m_settings->m_connectTimeout)});
        }
        // Gathers what a connect error may need to explain itself: the port in use, the trust
        // store and whether credentials were given but not sent.
        ConnectContext context;
        context.m_port = m_settings->GetPortUsed();
        context.m_trustedCertsPath = m_settings->m_sslTrustedCertsPath;
        context.m_isSystemTrustStore = m_settings->m_isSystemTrustStore;
        context.m_hasUnsentCredentials =
            (1 != m_settings->m_authMech) && (!ToUtf8OrEmpty(m_userName).empty() || !ToUtf8OrEmpty(m_password).empty());
        ThrowConnectError(code, message, context);
    }
}

// Runs for any SSL mode but 0 and before the session connects. Mode 2 also presents a client
// certificate with its private key; the other modes only check the server. Each failure names the
// setting or file at fault, and the holder frees the half-built SSL object.
void CassandraClient::SetUpSsl()
{
    // OpenSSL's libraries are loaded now, for the first connection that uses TLS.
    const char* libraryError = cass_ssl_library_error();
    if (nullptr != libraryError)
    {
        ThrowCassandraError(Support::DIAG_08001, u"COSslLibraryUnusable",
                            {orvel_wstring::FromUtf8(libraryError)});
    }
    SslHolder ssl(cass_ssl_new());
    const std::string trusted = ReadPemFile(TRUSTED_CERTS_SETTING, m_settings->m_sslTrustedCertsPath);
    // Empty content, which ReadPemFile gives for an empty or oversized file, is refused at this
    // call and reported as an unusable certificate.
    CassError result = cass_ssl_add_trusted_cert_n(ssl.Get(), trusted.data(), trusted.size());
    if (CASS_OK != result)
    {
        ThrowCassandraError(Support::DIAG_08001, u"COSslCertificateUnusable",
                            {orvel_wstring(TRUSTED_CERTS_SETTING),
                             orvel_wstring::FromUtf8(m_settings->m_sslTrustedCertsPath)});
    }
    if (2 == m_settings->m_sslMode)
    {
        const std::string certificate = ReadPemFile(USER_CERTS_SETTING, m_settings->m_sslUserCertsPath);
        result = cass_ssl_set_cert_n(ssl.Get(), certificate.data(), certificate.size());
        if (CASS_OK != result)
        {
            ThrowCassandraError(
                Support::DIAG_08001, u"COSslCertificateUnusable",
                {orvel_wstring(USER_CERTS_SETTING), orvel_wstring::FromUtf8(m_settings->m_sslUserCertsPath)});
        }
        const std::string key = ReadPemFile(USER_PRIVATE_PEM_SETTING, m_settings->m_sslUserKeyPath);
        const std::string& password = m_settings->m_sslUserKeyPwd;
        // A key without a password gets a null pointer, which is different from a password of no
        // characters.
        result = cass_ssl_set_private_key_n(ssl.Get(), key.data(), key.size(),
                                            password.empty() ? nullptr : password.data(), password.size());
        if (CASS_OK != result)
        {
            ThrowCassandraError(Support::DIAG_08001, u"COSslKeyUnusable",
                                {orvel_wstring::FromUtf8(m_settings->m_sslUserKeyPath)});
        }
    }
    // The server's certificate is always verified against the trusted
    // certificates; the identity check adds the host name.
    cass_ssl_set_verify_flags(ssl.Get(), m_settings->m_useSslIdentityCheck
                                             ? (CASS_SSL_VERIFY_PEER_CERT | CASS_SSL_VERIFY_PEER_IDENTITY)
                                             : CASS_SSL_VERIFY_PEER_CERT);
    // The cluster takes its own reference.
    cass_cluster_set_ssl(m_cluster.Get(), ssl.Get());
}

// Picks the names the catalog queries are built from. Release 2.2.8 reads system.schema_columns
// and finds tables by columnfamily_name; release 3.11.4 reads system_schema.columns and uses
// table_name. ReadLocalNode must have set the version before.
void CassandraClient::ChooseSchemaTables()
{
    if (IsVersionBelow(m_releaseVersion, ServerVersion3_0()))
    {
        m_systemKeyspace = orvel_wstring(u"system");
        m_columnsTable = orvel_wstring(u"schema_columns");
        m_tableNameColumn = orvel_wstring(u"columnfamily_name");
        m_keyspacesTable = orvel_wstring(u"schema_keyspaces");
    }
    else
    {
        m_systemKeyspace = orvel_wstring(u"system_schema");
        m_columnsTable = orvel_wstring(u"columns");
        m_tableNameColumn = orvel_wstring(u"table_name");
        m_keyspacesTable = orvel_wstring(u"keyspaces");
    }
}

// Matches the configured keyspace against the server's list and makes it the session's current
// one. Afterwards m_defaultKeyspace holds a listed name or is empty. A name that was not found
// moves to m_unknownDefaultKeyspace, and the connection still succeeds.
void CassandraClient::ApplyDefaultKeyspace()
{
    if (m_defaultKeyspace.IsEmpty())
    {
        return;
    }
    bool isKnown = false;
    {
        // The keyspace named exactly; else, as an unquoted name in SQL, its
        // lower-cased name, then the only keyspace equal to it ignoring case.
        // A quoted name ("Ks", a quote inside doubled) is, as in SQL, only
        // the keyspace of that exact name.
        CriticalSectionLock lock(m_lock);
        const auto isListed = [&](const orvel_wstring& name) {
            return m_keyspaces.end() != std::find(m_keyspaces.begin(), m_keyspaces.end(), name);
        };
        const std::string given = m_defaultKeyspace.ToUtf8String();
        const bool isQuoted = (given.size() >= 2) && ('"' == given.front()) && ('"' == given.back());
        if (isQuoted)
        {
            std::string name;
            for (size_t i = 1; i + 1 < given.size(); ++i)
            {
                name.push_back(given[i]);
                // A doubled quote is skipped after its first half is stored: "a""b" gives a"b. The
                // bound keeps the closing quote out of the pair.
                i += (('"' == given[i]) && ('"' == given[i + 1]) && (i + 2 < given.size())) ? 1 : 0;
            }
            const orvel_wstring exact = orvel_wstring::FromUtf8(name);
            isKnown = isListed(exact);
            if (isKnown)
            {
                m_defaultKeyspace = exact;
            }
        }
        else
        {
            isKnown = isListed(m_defaultKeyspace);
        }
        if (!isKnown && !isQuoted && !m_settings->m_enableCaseSensitive)
        {
            orvel_wstring lower(m_defaultKeyspace);
            lower.ToLower();
            // Given SALES with only Sales on the server, the lower-cased sales is not listed but
            // one name is equal, so Sales is used. With both Sales and SaLes nothing is chosen,
            // because the name is ambiguous.
            std::vector<orvel_wstring> equal;
            for (const orvel_wstring& name : m_keyspaces)
            {
                if (name.IsEqual(m_defaultKeyspace, false))
                {
                    equal.push_back(name);
                }
            }
            if (isListed(lower) || (1 == equal.size()))
            {
                m_defaultKeyspace = isListed(lower) ? lower : equal[0];
                isKnown = true;
            }
        }
    }
    const std::string keyspace = m_defaultKeyspace.ToUtf8String();
    if (isKnown)
    {
        // Quoted, so that a keyspace whose name has capitals is the one used.
        CQLQueryContext context(m_session.Get());
        // USE changes the keyspace of the whole session, so unqualified names in later statements
        // resolve there. It is sent after m_lock has been released.
        ExecuteQuery("USE " + QuoteIdentifier(keyspace, true), context, false);
        return;
    }
    GetLog()->LogWarning(LOG_NAMESPACE, CLIENT_CLASS, "Connect",
                         "The Keyspace %s was not valid. Reverting to not specifying a keyspace.",
                         keyspace.c_str());
    // Remembered before the default is cleared: a later statement that relies on the default
    // keyspace can then be told which name was wrong.
    m_unknownDefaultKeyspace = m_defaultKeyspace;
    m_defaultKeyspace = orvel_wstring();
}

// Reads dot-separated numbers until the text or its numeric part ends: "3.11.4" gives 3, 11, 4 and
// "5.0-beta1" gives 5, 0. A component that has a suffix still contributes its leading digits.
ServerVersion CassandraClient::SplitVersionString(const std::string& text)
{
    ServerVersion version;
    size_t start = 0;
    while (true)
    {
        const size_t end = text.find('.', start);
        const std::string token =
            text.substr(start, (std::string::npos == end) ? std::string::npos : end - start);
        // Counts the leading digits. None at all means the component is not a number, fewer than
        // the token's length means a suffix follows.
        size_t digits = 0;
        while ((digits < token.size()) && ('0' <= token[digits]) && (token[digits] <= '9'))
        {
            ++digits;
        }
        if (0 == digits)
        {
            // Raises the conversion error for a component that is no number.
            version.push_back(Support::NumberConverter::ParseUInt16(token.c_str(), true));
            return version;
        }
        version.push_back(Support::NumberConverter::ParseUInt16(token.substr(0, digits).c_str(), true));
        if ((digits < token.size()) || (std::string::npos == end))
        {
            // A suffix such as "-SNAPSHOT" ends the numeric part.
            return version;
        }
        start = end + 1;
    }
}

// Missing components count as zero. Version 3 is therefore not below 3.0, but it is below 3.0.1,
// and 3.0.4 is not below 3.0 because extra components of the version are ignored.
bool CassandraClient::IsVersionBelow(const ServerVersion& version, const ServerVersion& mark)
{
    const size_t common = std::min(version.size(), mark.size());
    for (size_t i = 0; i < common; ++i)
    {
        if (version[i] != mark[i])
        {
            return version[i] < mark[i];
        }
    }
    for (size_t i = common; i < mark.size(); ++i)
    {
        if (0 != mark[i])
        {
            return true;
        }
    }
    return false;
}

// ---- Queries ----------------------------------------------------------------

void CassandraClient::WaitFor(CassFuture* future, const char16_t* messageKey, const RequestControl* control,
                              bool isAnswerAwaited, bool isWrite)
{
    // Internal requests and contexts without a control fall back to the current one. That may be
    // null as well, and the wait then has neither cancel nor time-out.
    if (nullptr == control)
    {
        control = RequestControl::GetCurrent();
    }
    // A request whose answer is awaited ignores the call's time limit, because leaving early would
    // hide whether the write took effect.
    const bool isCallDeadlineObeyed = !isAnswerAwaited && Support::CallDeadline::IsSet();
    if ((nullptr == control) && !isCallDeadlineObeyed)
    {
        cass_future_wait(future);
    }
    else
    {
        // A cancel wakes the wait (RequestControl::Cancel wakes the future
        // registered here); one raised before the wait began is seen after
        // one short slice. The wait ends at the earlier of the request's
        // time-out and the end of the statement call's time limit. A write
        // whose answer is awaited stays until the node answers, within its
        // own time-out and a grace after a cancel: the statement then knows
        // what Cassandra did. A request left behind keeps its stream until
        // the node answers (or its connection closes); the answer is dropped.
        using Clock = std::chrono::steady_clock;
        // The short slice is used once a cancel has been seen, so a cancel raised before the
        // future was registered costs about 20 ms, not a full second.
        constexpr auto SLICE = std::chrono::milliseconds(20);
        // Only a bound: a cancel or the deadline ends a wait sooner.
        constexpr auto LONG_SLICE = std::chrono::seconds(1);
        const uint64_t timeoutSeconds = (nullptr == control) ? 0 : control->GetTimeout();
        const Clock::time_point start = Clock::now();
        bool hasEnd = (0 != timeoutSeconds);
        // Capped at a century: the deadline must not overflow the clock.
        Clock::time_point end = start + std::chrono::seconds(std::min<uint64_t>(timeoutSeconds, 3155760000u));
        // The call's limit takes over only when it is the earlier end: with a 30 s time-out and 10
        // s of the call left, the wait ends after 10 s and is reported as the call's.
        const bool isCallLimited =
            isCallDeadlineObeyed && (!hasEnd || (Support::CallDeadline::GetDeadline() < end));
        if (isCallLimited)
        {
            hasEnd = true;
            end = Support::CallDeadline::GetDeadline();
        }
        // Registers the future with the control for as long as this object lives, on the paths
        // that throw too.
        std::unique_ptr<RequestControl::Wait> wait;
        if (nullptr != control)
        {
            wait.reset(new RequestControl::Wait(*control, future));
        }
        // Set once an awaited answer's wait has seen the cancel, or has
        // passed the time-out.
        bool isGraceSet = false;
        bool isGraceEnd = false;
        bool isTimeOutGraceSet = false;
        while (true)
        {
            const bool isCancelled = (nullptr != control) && control->IsCancelled();
            std::chrono::microseconds slice = isCancelled ? SLICE : LONG_SLICE;
            if (hasEnd)
            {
                const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now());
                // Never zero or negative: when the end has already passed, one microsecond is
                // still waited, so an answer that is already there is taken instead of being
                // reported as a time-out.
                slice = std::max(std::chrono::microseconds(1), std::min(slice, left));
            }
            if (cass_future_wait_timed(future, static_cast<cass_duration_t>(slice.count())))
            {
                break;
            }
            if ((nullptr != control) && control->IsCancelled())
            {
                if (!isAnswerAwaited)
                {
                    // A write left behind may still be applied.
                    throw Support::ErrorException(Support::DIAG_HY008, COMPONENT_ID_CASSANDRA,
                                                  orvel_wstring(isWrite ? u"COWriteCanceled" : u"CORequestCanceled"));
                }
                // The grace starts once, at the first look that sees the cancel; without the flag
                // each round would push the end further away.
                if (!isGraceSet)
                {
                    isGraceSet = true;
                    const Clock::time_point graceEnd =
                        Clock::now() + std::chrono::seconds(WRITE_ANSWER_GRACE_SECONDS);
                    // An earlier end stays as it is, so a cancel can shorten the wait but never
                    // lengthen it. Only when the grace sets the end is the result reported as a
                    // cancel.
                    if (!hasEnd || (graceEnd < end))
                    {
                        hasEnd = true;
                        isGraceEnd = true;
                        end = graceEnd;
                    }
                }
            }
            if (hasEnd && (Clock::now() >= end) && isAnswerAwaited && !isGraceEnd && !isTimeOutGraceSet)
            {
                // As after a cancel: a write already sent is waited for
                // until Cassandra answers, within the grace, so that nothing
                // it holds lands after the statement returned.
                isTimeOutGraceSet = true;
                end = Clock::now() + std::chrono::seconds(WRITE_ANSWER_GRACE_SECONDS);
                continue;
            }
            if (hasEnd && (Clock::now() >= end))
            {
                if (isGraceEnd)
                {
                    throw Support::ErrorException(Support::DIAG_HY008, COMPONENT_ID_CASSANDRA,
                                                  orvel_wstring(u"CORequestCanceled"));
                }
                // Here the write was left unanswered and may still be applied, so the message
                // differs from that of a read. The seconds named are those of the limit that ended
                // the wait.
                if (isWrite && !isAnswerAwaited)
                {
                    const uint64_t seconds = isCallLimited ? Support::CallDeadline::GetSeconds() : timeoutSeconds;
                    throw Support::ErrorException(Support::DIAG_HYT00, COMPONENT_ID_CASSANDRA,
                                                  orvel_wstring(u"COWriteTimedOut"),
                                                  {Support::NumberConverter::ConvertUInt64ToWString(seconds)});
                }
                if (isCallLimited)
                {
                    Support::CallDeadline::Check();
                }
                throw Support::ErrorException(
                    Support::DIAG_HYT00, COMPONENT_ID_CASSANDRA, orvel_wstring(u"CORequestTimedOut"),
                    {Support::NumberConverter::ConvertUInt64ToWString(timeoutSeconds)});
            }
        }
    }
    const CassError code = cass_future_error_code(future);
    if (CASS_OK == code)
    {
        return;
    }
    // Awaited answers count as writes even when isWrite is false: ExecuteBatch passes only
    // isAnswerAwaited. An error after which the write may still have landed gets its own message,
    // so the application does not take it for a clean failure.
    if ((isWrite || isAnswerAwaited) && cass_future_may_have_been_applied(future))
    {
        ThrowMayBeAppliedError(static_cast<int32_t>(code), FutureMessage(future));
    }
    ThrowClientLibraryError(messageKey, static_cast<int32_t>(code), FutureMessage(future));
}

// Looks the column up in the given snapshot and sorts its type into what matters for sending a
// statement twice. A table or column that the snapshot lacks, or a type that is not text, is
// UNKNOWN.
CQLColumnKind CassandraClient::KindOfColumn(const CassSchemaMeta* schema, const std::string& keyspace,
                                            const std::string& table, const std::string& column)
{
    const CassTableMeta* tableMeta = cass_keyspace_meta_table_by_name(
        cass_schema_meta_keyspace_by_name(schema, keyspace.c_str()), table.c_str());
    // Without the table the holder stays null and the loop is skipped, which ends in UNKNOWN.
    IteratorHolder columns((nullptr == tableMeta) ? nullptr : cass_iterator_columns_from_table_meta(tableMeta));
    while (!columns.IsNull() && cass_iterator_next(columns.Get()))
    {
        const CassColumnMeta* meta = cass_iterator_get_column_meta(columns.Get());
        const char* name = nullptr;
        size_t length = 0;
        cass_column_meta_name(meta, &name, &length);
        if ((nullptr == name) || (column != std::string(name, length)))
        {
            continue;
        }
        // A frozen list is one cell, written alike at each sending.
        const CassValue* type = cass_column_meta_field_by_name(meta, "type");
        const char* text = nullptr;
        length = 0;
        if ((nullptr != type) && (CASS_OK == cass_value_get_string(type, &text, &length)))
        {
            const std::string typeText(text, length);
            // Appending to a list or adding to a counter twice changes the outcome. The prefix is
            // compared at the start only, so list<int> is LIST while frozen<list<int>> is OTHER.
            return (0 == typeText.compare(0, 5, "list<")) ? CQLColumnKind::LIST
                   : ("counter" == typeText)              ? CQLColumnKind::COUNTER
                                                          : CQLColumnKind::OTHER;
        }
        return CQLColumnKind::UNKNOWN;
    }
    return CQLColumnKind::UNKNOWN;
}

// Decides from one snapshot whether the text can be applied twice without a different outcome. It
// loads nothing itself: the first keyspace whose table the snapshot lacks is returned in missing,
// and the caller may load it and ask again.
bool CassandraClient::JudgeIdempotence(const std::string& text, const std::string& keyspace,
                                       const CassSchemaMeta* schema, std::string& missing)
{
    missing.clear();
    auto kindOf = [&](const std::string& named, const std::string& table, const std::string& column) {
        const std::string& space = named.empty() ? keyspace : named;
        // A table without any keyspace is unknown and not reported as missing, because there is no
        // keyspace that loading could supply.
        if (space.empty())
        {
            return CQLColumnKind::UNKNOWN;
        }
        // With the schema read on demand, a keyspace's tables may not be held yet.
        if ((nullptr == cass_keyspace_meta_table_by_name(cass_schema_meta_keyspace_by_name(schema, space.c_str()),
                                                          table.c_str())) &&
            missing.empty())
        {
            missing = space;
        }
        return KindOfColumn(schema, space, table, column);
    };
    return CQLStatementText::IsIdempotent(text, kindOf);
}

// The form of JudgeIdempotence that the client library calls for a failed text statement. It has
// no client object to work with, so it judges by the snapshot it is given and hands the missing
// keyspace back through the buffer.
cass_bool_t CassandraClient::JudgeIdempotenceWhenAsked(const char* query, size_t queryLength, const char* keyspace,
                                                        const CassSchemaMeta* schema, char* missingKeyspace,
                                                        size_t missingSize)
{
    std::string missing;
    const bool isIdempotent =
        JudgeIdempotence(std::string(query, queryLength), (nullptr == keyspace) ? "" : keyspace, schema, missing);
    if ((nullptr != missingKeyspace) && (0 != missingSize))
    {
        // A name that does not fit together with its terminator is dropped, not cut short, since a
        // shortened name could be another keyspace. In a buffer of 8 bytes, 7 characters fit and 8
        // give an empty string.
        const size_t length = (missing.size() < missingSize) ? missing.size() : 0;
        std::memcpy(missingKeyspace, missing.data(), length);
        missingKeyspace[length] = '\0';
    }
    return isIdempotent ? cass_true : cass_false;
}

// Judges, loads the keyspace reported missing and judges again with the new snapshot. It can
// therefore send a schema request and must not be called with m_keptLock held for long work.
bool CassandraClient::IsIdempotent(const std::string& text)
{
    m_judgementCount.fetch_add(1, std::memory_order_relaxed);
    const std::string current = ToUtf8OrEmpty(GetCurrentKeyspace());
    // Judged from the schema held; each keyspace it lacks is read once.
    std::set<std::string> loaded;
    while (true)
    {
        SchemaMetaHolder schema(cass_session_get_schema_meta(m_session.Get()));
        std::string missing;
        const bool isIdempotent = JudgeIdempotence(text, current, schema.Get(), missing);
        // A keyspace reported a second time was already loaded, so the table does not exist there;
        // the failed insert ends the loop.
        if (schema.IsNull() || missing.empty() || !loaded.insert(missing).second)
        {
            return isIdempotent;
        }
        try
        {
            LoadSchemaOf(&missing);
        }
        catch (const Support::ErrorException&)
        {
            // Failing to read the schema is no reason to fail the statement, so the verdict
            // reached without it stands.
            return isIdempotent;
        }
    }
}

void CassandraClient::LogCql(const char* function, const std::string& text)
{
    Support::ILogger* log = GetLog();
    // The level is tested first, so that the text is not searched for passwords when nothing will
    // be written. The masking keeps passwords in statements such as CREATE ROLE out of the log.
    if ((nullptr != log) && (log->GetLogLevel() >= LOG_LEVEL_TRACE))
    {
        log->LogTrace(LOG_NAMESPACE, CLIENT_CLASS, function, "CQL sent to Cassandra: %s",
                      DSI::DSILogUtilities::MaskPasswords(text).c_str());
    }
}

// Either prepares the text, leaving m_prepared and the resend flag set, or executes it and leaves
// the first page in m_result. The statement stays in the context, because FetchNextPage needs it
// for the following pages.
void CassandraClient::ExecuteQuery(std::string text, CQLQueryContext& context, bool prepare)
{
    LogCql(prepare ? "Prepare" : "Execute", text);
    context.m_statement.Reset();
    context.m_prepared.Reset();
    if (prepare)
    {
        // Judged once here and remembered: SetBoundOptions gives the answer to each execution of
        // the prepared statement.
        context.m_isResendable = IsIdempotent(text);
        FutureHolder future(cass_session_prepare(context.m_session, text.c_str()));
        WaitFor(future.Get(), u"COPrepareFailed", context.m_control);
        context.m_prepared.Reset(cass_future_get_prepared(future.Get()));
        return;
    }
    if (context.m_isWrite)
    {
        // Done before the write goes out, so that a later question about resending can find the
        // current keyspace's tables in the held schema.
        HoldSchemaForWrites();
    }
    MakeTextStatement(std::move(text), context);
    FutureHolder future(cass_session_execute(context.m_session, context.m_statement.Get()));
    try
    {
        WaitFor(future.Get(), u"COExecutionFailed", context.m_control, false, context.m_isWrite);
    }
    catch (...)
    {
        // Rows of an earlier statement must not be read as the answer to one that failed.
        context.m_result.Reset();
        throw;
    }
    context.m_result.Reset(cass_future_get_result(future.Get()));
}

// Creates the statement with room for m_parameterCount values, a negative count being taken as
// none, and applies the configured consistency and page size.
void CassandraClient::MakeTextStatement(std::string text, CQLQueryContext& context)
{
    context.m_statement.Reset(cass_statement_new(
        text.c_str(), static_cast<size_t>(std::max<int16_t>(context.m_parameterCount, 0))));
    // Judged only when a failure makes it matter: most executions never ask.
    cass_statement_set_idempotence_judge(context.m_statement.Get(), JudgeIdempotenceWhenAsked);
    // Frees the text now: the library holds its own copy, and a long statement would otherwise
    // take its memory twice during the request.
    std::string().swap(text);
    cass_statement_set_consistency(context.m_statement.Get(),
                                   static_cast<CassConsistency>(m_settings->m_tunableConsistency));
    if (m_settings->m_enablePaging)
    {
        cass_statement_set_paging_size(context.m_statement.Get(), m_settings->m_rowsPerPage);
    }
}

// Sends a scan without waiting, so that the caller can work while the server does. Empty text
// repeats the statement the context already holds, which must then exist. AwaitScan has to follow
// before rows are read.
void CassandraClient::SendScanText(std::string text, CQLQueryContext& context)
{
    // Drops the previous rows, their iterators and any scan still pending before the new request
    // is stored.
    context.ReleaseResult();
    if (text.empty())
    {
        // Without this a statement that had been paged through would continue at its last page
        // instead of starting over.
        cass_statement_set_paging_state_token(context.m_statement.Get(), "", 0);
    }
    else
    {
        LogCql("Execute", text);
        context.m_prepared.Reset();
        MakeTextStatement(std::move(text), context);
    }
    context.m_pendingScan.Reset(cass_session_execute(context.m_session, context.m_statement.Get()));
}

// Completes SendScanText or SendBound by moving the pending answer into m_result. After a failure
// m_result stays empty, since both senders released it.
void CassandraClient::AwaitScan(CQLQueryContext& context)
{
    // The context no longer holds the request, whatever the wait's end.
    FutureHolder future(context.m_pendingScan.Detach());
    try
    {
        WaitFor(future.Get(), u"COExecutionFailed", context.m_control);
    }
    catch (const Support::ErrorException& error)
    {
        // Throws a clearer error itself when the cause is the unknown default keyspace; otherwise
        // it returns and the original error is rethrown.
        ExplainMissingKeyspace(error);
        throw;
    }
    context.m_result.Reset(cass_future_get_result(future.Get()));
}

// Executes statement text and replaces the server's complaint about a missing keyspace by one that
// names the keyspace from the settings.
void CassandraClient::ExecuteText(std::string text, CQLQueryContext& context)
{
    try
    {
        ExecuteQuery(std::move(text), context, false);
    }
    catch (const Support::ErrorException& error)
    {
        ExplainMissingKeyspace(error);
        throw;
    }
}

// Prepares the text without looking in the kept statements; PrepareKept is the variant that shares
// them.
void CassandraClient::PrepareText(const std::string& text, CQLQueryContext& context)
{
    try
    {
        ExecuteQuery(text, context, true);
    }
    catch (const Support::ErrorException& error)
    {
        ExplainMissingKeyspace(error);
        throw;
    }
}

void CassandraClient::ExplainMissingKeyspace(const Support::ErrorException& error) const
{
    // All of these must hold: a configured keyspace was not found, the error carries the server's
    // own code, the code is invalid query, and its message speaks of a missing keyspace. The mask
    // keeps the low half of the library's code, 0x2200 or 8704, without the part that names the
    // source.
    if (m_unknownDefaultKeyspace.IsEmpty() || !error.HasOwnNativeErrorCode() ||
        ((CASS_ERROR_SERVER_INVALID_QUERY & 0xFFFF) != error.GetNativeErrorCode()) ||
        error.GetMessageParameters().empty() ||
        (error.GetMessageParameters()[0].IndexOf(orvel_wstring(u"No keyspace has been specified")) < 0))
    {
        return;
    }
    ThrowUnknownDefaultKeyspace();
}

void CassandraClient::ThrowUnknownDefaultKeyspace() const
{
    throw Support::ErrorException(Support::DIAG_42S02, COMPONENT_ID_CASSANDRA,
                                  orvel_wstring(u"COUnknownDefaultKeyspaceUsed"), {m_unknownDefaultKeyspace});
}

// Runs the context's statement again from its first page, with the values and options it already
// has.
void CassandraClient::ExecuteStatement(CQLQueryContext& context)
{
    // A statement paged through before starts again at its first page.
    cass_statement_set_paging_state_token(context.m_statement.Get(), "", 0);
    FutureHolder future(cass_session_execute(context.m_session, context.m_statement.Get()));
    // Cleared before the wait, so a failure leaves no result where old rows could be mistaken for
    // new ones.
    context.m_result.Reset();
    WaitFor(future.Get(), u"COExecutionFailed", context.m_control);
    context.m_result.Reset(cass_future_get_result(future.Get()));
}

// Executes a prepared statement. Rebinding makes a new statement without values; without it the
// existing statement is sent again with the values bound before.
void CassandraClient::ExecuteBound(CQLQueryContext& context, bool rebind)
{
    if ((rebind || context.m_statement.IsNull()) && !context.m_prepared.IsNull())
    {
        context.m_statement.Reset(cass_prepared_bind(context.m_prepared.Get()));
        // A bound statement starts at the client's default level; the
        // configured one applies to every execution.
        cass_statement_set_consistency(context.m_statement.Get(),
                                       static_cast<CassConsistency>(m_settings->m_tunableConsistency));
    }
    SetBoundOptions(context);
    FutureHolder future(cass_session_execute(context.m_session, context.m_statement.Get()));
    context.m_result.Reset();
    WaitFor(future.Get(), u"COExecutionFailed", context.m_control, false, context.m_isWrite);
    context.m_result.Reset(cass_future_get_result(future.Get()));
}

// The sending half of ExecuteBound for scans. BindRow or BindColumns must have filled m_statement,
// and AwaitScan collects the answer.
void CassandraClient::SendBound(CQLQueryContext& context)
{
    cass_statement_set_consistency(context.m_statement.Get(),
                                   static_cast<CassConsistency>(m_settings->m_tunableConsistency));
    SetBoundOptions(context);
    context.ReleaseResult();
    context.m_pendingScan.Reset(cass_session_execute(context.m_session, context.m_statement.Get()));
}

void CassandraClient::SetBoundOptions(CQLQueryContext& context) const
{
    if (m_settings->m_enablePaging)
    {
        cass_statement_set_paging_size(context.m_statement.Get(), m_settings->m_rowsPerPage);
    }
    // A bound statement carries a fixed answer from the time it was prepared, unlike a text
    // statement, which has a judge to ask after a failure.
    cass_statement_set_is_idempotent(context.m_statement.Get(), context.m_isResendable ? cass_true : cass_false);
}

// Answers false when there is no result, no statement to continue with, or no further page. On
// true the context's result has been replaced, so iterators over the old page must be made anew,
// as ForEachRow does.
bool CassandraClient::FetchNextPage(CQLQueryContext& context)
{
    if (context.m_result.IsNull() || context.m_statement.IsNull() ||
        !cass_result_has_more_pages(context.m_result.Get()))
    {
        return false;
    }
    CollectionVirtualTables::FetchNextPage(context);
    return true;
}

// Starts an empty batch; statements collected for the previous one are freed with it.
void CassandraClient::NewBatch(CQLQueryContext& context, int32_t batchType)
{
    context.DropBatch();
    context.m_batch.Reset(cass_batch_new(static_cast<CassBatchType>(batchType)));
}

void CassandraClient::ResetBatch(CQLQueryContext& context)
{
    // A type set in the context wins; -1 falls back to the BatchType setting.
    NewBatch(context, (context.m_batchType >= 0) ? context.m_batchType : m_settings->m_batchType);
}

// Moves the bound statement out of the context into the batch's list. The context then has no
// statement, and the next row needs a new bind.
void CassandraClient::AddToBatch(CQLQueryContext& context)
{
    if (context.m_batch.IsNull())
    {
        ResetBatch(context);
    }
    // The batch takes copies of the statements only when it is sent: a batch
    // of one is sent as its statement, without a copy of its values.
    context.m_batchedStatements.push_back(StatementHolder(context.m_statement.Detach()));
}

// Sends the collected statements as one write and waits for the answer. They stay in the context
// afterwards; ResetBatch or DropBatch removes them before the next group of rows.
void CassandraClient::ExecuteBatch(CQLQueryContext& context, bool isCounterFree)
{
    const CassConsistency consistency = static_cast<CassConsistency>(m_settings->m_tunableConsistency);
    // The caller's rows set values (INSERT, whole-row DELETE): sent again,
    // they are applied alike.
    const cass_bool_t isIdempotent =
        (isCounterFree && (CASS_BATCH_TYPE_COUNTER != m_settings->m_batchType)) ? cass_true : cass_false;
    FutureHolder future;
    // A batch refuses a counter write unless it is a COUNTER batch, and a
    // COUNTER batch refuses any other write; otherwise a batch of one
    // statement (one partition: never logged) is applied as the statement,
    // which spares the node the batch's work.
    if ((1 == context.m_batchedStatements.size()) && isCounterFree &&
        (CASS_BATCH_TYPE_COUNTER != m_settings->m_batchType))
    {
        // The list keeps ownership, so the statement lives until after the wait.
        CassStatement* statement = context.m_batchedStatements.front().Get();
        cass_statement_set_consistency(statement, consistency);
        cass_statement_set_is_idempotent(statement, isIdempotent);
        future.Reset(cass_session_execute(context.m_session, statement));
    }
    else
    {
        // The batch is local and takes the statements only now. It is released when this block
        // ends, after the request has been handed to the library.
        BatchHolder batch(cass_batch_new(static_cast<CassBatchType>(
            (context.m_batchType >= 0) ? context.m_batchType : m_settings->m_batchType)));
        for (const StatementHolder& statement : context.m_batchedStatements)
        {
            // A statement that cannot be added stops the call before anything has been sent, so no
            // part of the batch is applied.
            const CassError result = cass_batch_add_statement(batch.Get(), statement.Get());
            if (CASS_OK != result)
            {
                ThrowClientLibraryError(u"COExecutionFailed", static_cast<int32_t>(result),
                                        "The statement cannot be added to the batch");
            }
        }
        cass_batch_set_consistency(batch.Get(), consistency);
        cass_batch_set_is_idempotent(batch.Get(), isIdempotent);
        future.Reset(cass_session_execute_batch(context.m_session, batch.Get()));
    }
    context.m_result.Reset();
    // The answer is awaited past a cancel or time-out, within the grace, so that the caller learns
    // what became of its rows.
    WaitFor(future.Get(), u"COExecutionFailed", context.m_control, true);
    context.m_result.Reset(cass_future_get_result(future.Get()));
}

// Gives the context a prepared statement for the text, from one of three places: one kept earlier,
// a request already sent by SendPrepareKept, or a new request. Contexts that use the same text
// under the same keyspace thus share one round trip.
void CassandraClient::PrepareKept(const std::string& text, CQLQueryContext& context)
{
    context.m_statement.Reset();
    context.m_prepared.Reset();
    // The version is read before preparing, so that a statement prepared
    // against an older schema is never kept under a newer version.
    const uint32_t version = GetSchemaVersion();
    // Unqualified names depend on the current keyspace, so it is part of the key. The zero
    // character between the two keeps ab with c apart from a with bc.
    const std::string key = ToUtf8OrEmpty(GetCurrentKeyspace()) + '\0' + text;
    // A PREPARE sent ahead (SendPrepareKept), else one sent now.
    FutureHolder future;
    {
        CriticalSectionLock lock(m_keptLock);
        // A statement prepared before a schema change may describe columns that have changed, so a
        // new version empties both maps.
        if (version != m_keptSchemaVersion)
        {
            m_keptPrepared.clear();
            m_sentPrepares.clear();
            m_keptSchemaVersion = version;
        }
        const auto kept = m_keptPrepared.find(key);
        if (m_keptPrepared.end() != kept)
        {
            // The finished future is what is kept, and each context takes its own prepared object
            // from it.
            context.m_prepared.Reset(cass_future_get_prepared(kept->second.m_future.Get()));
            if (!context.m_prepared.IsNull())
            {
                context.m_isResendable = kept->second.m_isResendable;
                return;
            }
        }
        const auto sent = m_sentPrepares.find(key);
        if (m_sentPrepares.end() != sent)
        {
            // Taken out of the map under the lock, so one caller alone waits for it and stores it.
            // It was counted when it was sent, which is why only the other branch counts.
            future = std::move(sent->second);
            m_sentPrepares.erase(sent);
        }
        else
        {
            ++m_keptPrepareCount;
        }
    }
    // Outside the lock, since the judgement may read the schema from the server and would hold up
    // all other prepares of the connection.
    context.m_isResendable = IsIdempotent(text);
    if (future.IsNull())
    {
        LogCql("Prepare", text);
        future.Reset(cass_session_prepare(context.m_session, text.c_str()));
    }
    // A failed prepare throws here, before anything is stored, so the next call tries again.
    WaitFor(future.Get(), u"COPrepareFailed", context.m_control);
    context.m_prepared.Reset(cass_future_get_prepared(future.Get()));
    CriticalSectionLock lock(m_keptLock);
    // Another thread may have moved the maps to a newer schema version during the wait. The
    // statement is then used by this context but not kept.
    if (version == m_keptSchemaVersion)
    {
        // At the limit the map starts over, with no record of which entries were used last.
        // Contexts holding a prepared object are not affected.
        if (m_keptPrepared.size() >= KEPT_PREPARED_LIMIT)
        {
            m_keptPrepared.clear();
        }
        KeptPrepared& kept = m_keptPrepared[key];
        kept.m_future = std::move(future);
        kept.m_isResendable = context.m_isResendable;
    }
}

// Sends a PREPARE ahead of its use and returns at once. PrepareKept with the same text later picks
// up the answer, and an error of the server shows there, not here.
void CassandraClient::SendPrepareKept(const std::string& text, CQLQueryContext& context)
{
    const uint32_t version = GetSchemaVersion();
    const std::string key = ToUtf8OrEmpty(GetCurrentKeyspace()) + '\0' + text;
    // Held through the send, so two threads cannot both prepare the same text. Logging takes
    // m_lock inside it, hence the order is m_keptLock first, and m_keptLock must not be taken
    // while m_lock is held.
    CriticalSectionLock lock(m_keptLock);
    if (version != m_keptSchemaVersion)
    {
        m_keptPrepared.clear();
        m_sentPrepares.clear();
        m_keptSchemaVersion = version;
    }
    if ((m_keptPrepared.end() != m_keptPrepared.find(key)) || (m_sentPrepares.end() != m_sentPrepares.find(key)))
    {
        return;
    }
    // Those never waited for are few; past the kept ones' limit they start over.
    if (m_sentPrepares.size() >= KEPT_PREPARED_LIMIT)
    {
        m_sentPrepares.clear();
    }
    ++m_keptPrepareCount;
    LogCql("Prepare", text);
    m_sentPrepares[key].Reset(cass_session_prepare(context.m_session, text.c_str()));
}

// Reads the number of the snapshot the session holds now; no request is sent.
uint32_t CassandraClient::GetSchemaVersion() const
{
    SchemaMetaHolder schema(cass_session_get_schema_meta(m_session.Get()));
    return cass_schema_meta_snapshot_version(schema.Get());
}

uint64_t CassandraClient::GetKeptPrepareCount() const
{
    CriticalSectionLock lock(m_keptLock);
    return m_keptPrepareCount;
}

// Joins the names whose mask is set. With id, v, ts and the mask yes, no, yes, the separator " AND
// " and the suffix " = ?" give "id" = ? AND "ts" = ?, and count is 2. Mask entries beyond the
// names are ignored.
std::string CassandraClient::JoinMaskedNames(const std::vector<bool>& columnMask,
                                             const std::vector<std::string>& columnNames, const char* separator,
                                             const char* suffix, int16_t& count) const
{
    std::string joined;
    count = 0;
    const size_t columns = std::min(columnMask.size(), columnNames.size());
    // The count is a 16-bit number, so the loop stops at 32767 before it could overflow.
    for (size_t i = 0; (i < columns) && (count < std::numeric_limits<int16_t>::max()); ++i)
    {
        if (columnMask[i])
        {
            joined += (0 == count) ? "" : separator;
            AppendQuotedIdentifier(joined, columnNames[i], true);
            joined += suffix;
            ++count;
        }
    }
    return joined;
}

std::string CassandraClient::QualifiedTableName(const std::string& keyspace, const std::string& table) const
{
    std::string name;
    AppendQuotedIdentifier(name, keyspace, true);
    name += ".";
    AppendQuotedIdentifier(name, table, true);
    return name;
}

// With id, v, ts and the mask yes, no, yes the text is INSERT INTO "ks"."t" ("id", "ts") VALUES
// (?, ?). Columns left out of the mask are not named, so they keep their stored values instead of
// being set to null.
void CassandraClient::PrepareInsert(const std::string& keyspace, const std::string& table,
                                    const std::vector<bool>& columnMask, const std::vector<std::string>& columnNames,
                                    CQLQueryContext& context)
{
    int16_t count = 0;
    std::string text = "INSERT INTO " + QualifiedTableName(keyspace, table) + " (" +
                       JoinMaskedNames(columnMask, columnNames, ", ", "", count) + ") VALUES (";
    for (int16_t i = 0; i < count; ++i)
    {
        text += (0 == i) ? "?" : ", ?";
    }
    text += ")";
    PrepareKept(text, context);
    context.m_parameterCount = count;
}

// The masked columns become equality conditions joined by AND, with one marker each in column
// order, the order in which BindRow fills them for the same mask.
void CassandraClient::PrepareDelete(const std::string& keyspace, const std::string& table,
                                    const std::vector<bool>& columnMask, const std::vector<std::string>& columnNames,
                                    CQLQueryContext& context)
{
    int16_t count = 0;
    const std::string conditions = JoinMaskedNames(columnMask, columnNames, " AND ", " = ?", count);
    PrepareKept("DELETE FROM " + QualifiedTableName(keyspace, table) + " WHERE " + conditions, context);
    context.m_parameterCount = count;
}

// For a counter hits keyed by id the text is UPDATE "ks"."t" SET "hits" = "hits" + ? WHERE "id" =
// ?, with two parameters. The first keyCount names are the key columns.
void CassandraClient::PrepareCounterUpdate(const std::string& keyspace, const std::string& table,
                                           size_t keyCount, const std::vector<bool>& amountMask,
                                           const std::vector<bool>& subtractedMask,
                                           const std::vector<std::string>& columnNames,
                                           CQLQueryContext& context)
{
    std::string text = "UPDATE " + QualifiedTableName(keyspace, table) + " SET ";
    int16_t count = 0;
    for (size_t i = 0; (i < amountMask.size()) && (i < columnNames.size()); ++i)
    {
        if (amountMask[i])
        {
            std::string name;
            AppendQuotedIdentifier(name, columnNames[i], true);
            // The sign is part of the text, so adding and subtracting are two different kept
            // statements. subtractedMask is read at each amount's position and must be at least
            // that long.
            text += ((0 == count) ? "" : ", ") + name + " = " + name + (subtractedMask[i] ? " - ?" : " + ?");
            ++count;
        }
    }
    std::vector<bool> keyMask(columnNames.size(), false);
    for (size_t i = 0; (i < keyCount) && (i < keyMask.size()); ++i)
    {
        keyMask[i] = true;
    }
    int16_t keyParameters = 0;
    text += " WHERE " + JoinMaskedNames(keyMask, columnNames, " AND ", " = ?", keyParameters);
    PrepareKept(text, context);
    // The markers of the amounts come before those of the key, so the values have to be bound in
    // that order and not in table order.
    context.m_parameterCount = static_cast<int16_t>(count + keyParameters);
}

// Turns the mask into column numbers for BindColumns. The mask must be the one the statement was
// prepared with, or values land on the wrong markers.
void CassandraClient::BindRow(const std::vector<bool>& columnMask,
                              const std::vector<Support::SqlData*>& rowValues, CQLQueryContext& context)
{
    std::vector<uint16_t> columns;
    for (size_t column = 0; column < columnMask.size(); ++column)
    {
        if (columnMask[column])
        {
            columns.push_back(static_cast<uint16_t>(column));
        }
    }
    BindColumns(columns, rowValues, context);
}

namespace {

// Runs a read of the column's value; an inet address it refuses is reported
// naming the column, when the column records are given.
template <typename Read>
void ReadNamingColumn(const Read& read, size_t column, const std::vector<CassandraColumnRecord>* columnRecords)
{
    try
    {
        read();
    }
    catch (const Support::ErrorException& error)
    {
        // Other errors, and inet errors without a record for the column, go on unchanged.
        const bool isNamed = (nullptr != columnRecords) && (column < columnRecords->size()) &&
                             (error.GetMessageKey() == orvel_wstring(u"COInvalidInetText"));
        if (!isNamed)
        {
            throw;
        }
        ThrowCassandraError(Support::DIAG_22018, u"COInvalidInetValue",
                            {orvel_wstring::FromUtf8((*columnRecords)[column].m_name),
                             error.GetMessageParameters().at(0)});
    }
}

} // namespace

void CassandraClient::BindColumns(const std::vector<uint16_t>& columns,
                                  const std::vector<Support::SqlData*>& rowValues, CQLQueryContext& context,
                                  const std::vector<CassandraColumnRecord>* columnRecords)
{
    // A new statement for each row: values of the row before cannot remain in it, and AddToBatch
    // may have taken the old one away.
    context.m_statement.Reset(cass_prepared_bind(context.m_prepared.Get()));
    if (context.m_statement.IsNull())
    {
        ThrowClientLibraryError(u"COBindFailed", static_cast<int32_t>(CASS_ERROR_LIB_BAD_PARAMS),
                                "There is no prepared statement to bind");
    }
    size_t index = 0;
    for (const uint16_t column : columns)
    {
        // The column number picks the value and index picks the marker: columns 0 and 2 go to
        // markers 0 and 1. A column past the end of the row is passed on as null.
        const Support::SqlData* value = (column < rowValues.size()) ? rowValues[column] : nullptr;
        ReadNamingColumn([&]() { CassandraValueConverter::BindValue(value, &context, index, nullptr); }, column,
                         columnRecords);
        ++index;
    }
}

// Runs the text checks over a whole row without binding, so a bad address is reported under its
// column name before a statement exists for it.
void CassandraClient::CheckColumnTexts(const std::vector<Support::SqlData*>& rowValues,
                                       const std::vector<CassandraColumnRecord>& columnRecords)
{
    for (size_t column = 0; column < rowValues.size(); ++column)
    {
        ReadNamingColumn([&]() { CassandraValueConverter::CheckText(rowValues[column]); }, column, &columnRecords);
    }
}

bool CassandraClient::ReadCollection(bool isMap, Support::SqlTypeMetadata* keyMetadata,
                                     Support::AutoVector<Support::SqlData>& keys,
                                     Support::SqlTypeMetadata* valueMetadata,
                                     Support::AutoVector<Support::SqlData>& values, CQLQueryContext& context,
                                     size_t column)
{
    // The caller describes the elements: keys always, values for a map.
    assert((nullptr != keyMetadata) && (!isMap || (nullptr != valueMetadata)));
    const CassRow* row =
        context.m_rowIterator.IsNull() ? nullptr : cass_iterator_get_row(context.m_rowIterator.Get());
    if (nullptr == row)
    {
        ThrowCassandraError(u"CORetrieveFailed",
                            {Support::NumberConverter::ConvertInt32ToWString(keyMetadata->GetSqlType()),
                             orvel_wstring(u"There is no current row")});
    }
    const CassValue* cell = cass_row_get_column(row, column);
    // True means the column is null, and false that the elements were read. An empty collection
    // that is not null gives false with nothing added.
    if (IsNullCell(cell))
    {
        return true;
    }
    // The map flag says how the column is walked; the cell must agree.
    const CassValueType cellType = cass_value_type(cell);
    IteratorHolder elements;
    // A map read as a list, or the reverse, gets no iterator and ends in the error below instead
    // of wrong elements.
    if (isMap ? (CASS_VALUE_TYPE_MAP == cellType)
              : ((CASS_VALUE_TYPE_LIST == cellType) || (CASS_VALUE_TYPE_SET == cellType)))
    {
        elements.Reset(isMap ? cass_iterator_from_map(cell) : cass_iterator_from_collection(cell));
    }
    if (elements.IsNull())
    {
        ThrowCassandraError(u"CORetrieveFailed",
                            {Support::NumberConverter::ConvertInt32ToWString(keyMetadata->GetSqlType()),
                             orvel_wstring(u"The value does not have the column's type")});
    }
    // The element types come from the cell itself, while the metadata says which SQL type they are
    // converted to. The second type is used only for maps.
    const int32_t keyType = cass_value_primary_sub_type(cell);
    const int32_t valueType = cass_value_secondary_sub_type(cell);
    Support::SqlDataFactory* factory = Support::SqlDataFactory::GetInstance();
    while (cass_iterator_next(elements.Get()))
    {
        Support::AutoPtr<Support::SqlData> key = factory->MakeNewSqlData(keyMetadata);
        CassandraValueConverter::ReadValue(keyType,
                                           isMap ? cass_iterator_get_map_key(elements.Get())
                                                 : cass_iterator_get_value(elements.Get()),
                                           keyMetadata->GetSqlType(), key.Get(), 0, -1);
        // The slot is added empty first. If growing the vector throws, key still owns its object,
        // and it is detached only once there is a place for it.
        keys.push_back(nullptr);
        keys.back() = key.Detach();
        if (isMap)
        {
            Support::AutoPtr<Support::SqlData> value = factory->MakeNewSqlData(valueMetadata);
            CassandraValueConverter::ReadValue(valueType, cass_iterator_get_map_value(elements.Get()),
                                               valueMetadata->GetSqlType(), value.Get(), 0, -1);
            // Added right after its key, so values[i] belongs to keys[i].
            values.push_back(nullptr);
            values.back() = value.Detach();
        }
    }
    return false;
}

// Executes the text and shows the visitor each row of each page. The row pointer belongs to the
// iterator, so the visitor must copy what it wants to keep before it returns.
void CassandraClient::ForEachRow(const std::string& text, const std::function<void(const CassRow*)>& visitor)
{
    CQLQueryContext context(m_session.Get());
    ExecuteQuery(text, context, false);
    do
    {
        // Made anew for each page, since FetchNextPage replaces the result the old iterator
        // walked.
        context.m_rowIterator.Reset(cass_iterator_from_result(context.m_result.Get()));
        while (cass_iterator_next(context.m_rowIterator.Get()))
        {
            visitor(cass_iterator_get_row(context.m_rowIterator.Get()));
        }
    } while (FetchNextPage(context));
}

// Asks the node the session talks to for its versions and partitioner. The release version decides
// which schema tables and which reading path are used from here on.
void CassandraClient::ReadLocalNode()
{
    std::string cqlVersion;
    bool isFirst = true;
    ForEachRow("SELECT cql_version, release_version, partitioner FROM system.local", [&](const CassRow* row) {
        if (!isFirst)
        {
            return;
        }
        isFirst = false;
        const CassValue* cql = cass_row_get_column(row, 0);
        const CassValue* release = cass_row_get_column(row, 1);
        const CassValue* partitioner = cass_row_get_column(row, 2);
        if (!IsNullCell(cql))
        {
            cqlVersion = ValueText(cql);
        }
        if (!IsNullCell(release))
        {
            m_releaseVersionText = ValueText(release);
        }
        m_isByteOrdered = !IsNullCell(partitioner) &&
                          (std::string::npos != ValueText(partitioner).find("ByteOrderedPartitioner"));
    });
    m_cqlVersion = SplitVersionString(cqlVersion);
    m_releaseVersion = SplitVersionString(m_releaseVersionText);
}

// The names are fixed ones chosen by ChooseSchemaTables, all in lower case, so they need no
// quotes.
std::string CassandraClient::SchemaTableName(const orvel_wstring& table) const
{
    return m_systemKeyspace.ToUtf8String() + "." + table.ToUtf8String();
}

std::vector<orvel_wstring> CassandraClient::ListKeyspaces()
{
    std::vector<orvel_wstring> keyspaces;
    ForEachRow("SELECT keyspace_name FROM " + SchemaTableName(m_keyspacesTable), [&](const CassRow* row) {
        const CassValue* name = cass_row_get_column(row, 0);
        if (!IsNullCell(name))
        {
            keyspaces.push_back(orvel_wstring::FromUtf8(ValueText(name)));
        }
    });
    return keyspaces;
}

// Changes nothing but the flag; the list is read again at the next RefreshKeyspaces, and until
// then GetKeyspaces gives the old one.
void CassandraClient::MarkKeyspacesStale()
{
    CriticalSectionLock lock(m_lock);
    m_isKeyspaceListStale = true;
}

// Reads the keyspaces again when the list is marked stale and sorts them without regard to case.
// m_lock is held during the query, so GetKeyspaces waits and never sees a half-filled list.
void CassandraClient::RefreshKeyspaces()
{
    CriticalSectionLock lock(m_lock);
    if (!m_isKeyspaceListStale)
    {
        return;
    }
    m_keyspaces.clear();
    // If this query throws, the list is left empty but still marked stale, so the next refresh
    // tries again.
    std::vector<orvel_wstring> keyspaces = ListKeyspaces();
    std::vector<std::pair<std::string, orvel_wstring>> keyed;
    keyed.reserve(keyspaces.size());
    for (orvel_wstring& keyspace : keyspaces)
    {
        std::string lower = keyspace.ToUtf8String();
        Support::StringUtilities::ToLower(lower);
        keyed.emplace_back(std::move(lower), std::move(keyspace));
    }
    // The lower-cased names are made once, not at each comparison. The stable sort leaves names
    // that differ only in case in the order the server gave.
    std::stable_sort(
        keyed.begin(), keyed.end(),
        [](const std::pair<std::string, orvel_wstring>& left,
           const std::pair<std::string, orvel_wstring>& right) { return left.first < right.first; });
    for (auto& entry : keyed)
    {
        m_keyspaces.push_back(std::move(entry.second));
    }
    m_isKeyspaceListStale = false;
}

std::vector<orvel_wstring> CassandraClient::GetKeyspaces()
{
    CriticalSectionLock lock(m_lock);
    // A copy, so the caller can walk it after the lock is released while another thread refreshes
    // the list.
    return m_keyspaces;
}

// Fills a map from column name to index name. When a column has several indexes, the one read last
// gives the name. Entries already in the map stay unless a column is found again.
void CassandraClient::GetIndexedColumns(const orvel_wstring& keyspace, const orvel_wstring& table,
                                        std::map<orvel_wstring, orvel_wstring>& indexes,
                                        std::set<orvel_wstring>* inexactColumns)
{
    const std::string restriction = " WHERE keyspace_name = " + QuoteTextLiteral(keyspace.ToUtf8String()) +
                                    " and " + m_tableNameColumn.ToUtf8String() + " = " +
                                    QuoteTextLiteral(table.ToUtf8String()) + " allow filtering";
    if (IsVersionBelow(m_releaseVersion, ServerVersion3_0()))
    {
        // Before 3.0 the index name stands in the column's own row, and columns without an index
        // have a null there. inexactColumns is not touched on this path.
        ForEachRow("SELECT index_name, column_name FROM " + SchemaTableName(m_columnsTable) + restriction,
                   [&](const CassRow* row) {
                       const CassValue* index = cass_row_get_column(row, 0);
                       const CassValue* column = cass_row_get_column(row, 1);
                       if (!IsNullCell(index) && !IsNullCell(column))
                       {
                           indexes[orvel_wstring::FromUtf8(ValueText(column))] =
                               orvel_wstring::FromUtf8(ValueText(index));
                       }
                   });
        return;
    }
    ForEachRow(
        "SELECT index_name, options FROM " + m_systemKeyspace.ToUtf8String() + ".indexes" + restriction,
        [&](const CassRow* row) {
            const CassValue* index = cass_row_get_column(row, 0);
            const CassValue* options = cass_row_get_column(row, 1);
            if (IsNullCell(index) || IsNullCell(options))
            {
                return;
            }
            std::map<std::string, std::string> values;
            IteratorHolder entries(cass_iterator_from_map(options));
            while (!entries.IsNull() && cass_iterator_next(entries.Get()))
            {
                values[ValueText(cass_iterator_get_map_key(entries.Get()))] =
                    ValueText(cass_iterator_get_map_value(entries.Get()));
            }
            // From 3.0 on the indexed column is named only inside the options map, under target,
            // together with a function such as keys( for collections.
            const auto target = values.find("target");
            if (values.end() == target)
            {
                return;
            }
            const orvel_wstring column = orvel_wstring::FromUtf8(IndexTargetColumn(target->second));
            indexes[column] = orvel_wstring::FromUtf8(ValueText(index));
            if ((nullptr != inexactColumns) && !IsExactIndex(values))
            {
                inexactColumns->insert(column);
            }
        });
}

bool CassandraClient::FindKeyspace(const orvel_wstring& catalog, const orvel_wstring& schema, bool isCaseKept,
                                   orvel_wstring& keyspace) const
{
    // The data store has one catalog. Another name is not an error but means that nothing can
    // match, which the callers treat as not found.
    if (!catalog.IsNull() && (catalog.GetLength() > 0) &&
        !catalog.IsEqual(orvel_wstring(CASSANDRA_CATALOG_NAME), false))
    {
        return false;
    }
    if (!schema.IsNull() && (schema.GetLength() > 0))
    {
        // A given schema is taken without asking whether it exists; the later lookup decides that.
        keyspace = schema;
        if (!isCaseKept)
        {
            keyspace.ToLower();
        }
        return true;
    }
    keyspace = m_defaultKeyspace;
    if (keyspace.IsNull() || (0 == keyspace.GetLength()))
    {
        // Both cases lack a keyspace, but a name that was configured and not found is the more
        // useful thing to report.
        if (!m_unknownDefaultKeyspace.IsEmpty())
        {
            ThrowUnknownDefaultKeyspace();
        }
        ThrowCassandraError(u"CONullKeyspace", {});
    }
    return true;
}

// Lists all tables of the keyspace that equal the name when case is ignored, so that the caller
// can see whether the name is ambiguous. The keyspace itself must match exactly.
std::vector<orvel_wstring> CassandraClient::FindTablesIgnoringCase(const orvel_wstring& catalog,
                                                                  const orvel_wstring& schema,
                                                                  const orvel_wstring& table,
                                                                  const CassandraTableMap& tables)
{
    std::vector<orvel_wstring> names;
    orvel_wstring keyspace;
    if (table.IsNull() || !FindKeyspace(catalog, schema, true, keyspace))
    {
        return names;
    }
    const std::string keyspaceText = keyspace.ToUtf8String();
    for (const auto& entry : tables)
    {
        const orvel_wstring name = orvel_wstring::FromUtf8(entry.second.GetDisplayName());
        if ((entry.second.GetKeyspace() == keyspaceText) && name.IsEqual(table, false))
        {
            names.push_back(name);
        }
    }
    // Sorted, so the result does not depend on how the map is ordered.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<orvel_wstring> CassandraClient::FindKeyspacesIgnoringCase(const orvel_wstring& catalog,
                                                                     const orvel_wstring& schema)
{
    std::vector<orvel_wstring> names;
    orvel_wstring keyspace;
    if (schema.IsNull() || !FindKeyspace(catalog, schema, true, keyspace))
    {
        return names;
    }
    // The list is read from the server again, so a keyspace created since the connect is found
    // too.
    MarkKeyspacesStale();
    RefreshKeyspaces();
    for (const orvel_wstring& name : GetKeyspaces())
    {
        if (name.IsEqual(keyspace, false))
        {
            names.push_back(name);
        }
    }
    return names;
}

// Finds one table by name, builds its result columns and copies its record. A filled map is
// searched as it is; with an empty one the schema is read first. A miss is tried once more in
// lower case, unless case has to be kept.
bool CassandraClient::FindTable(const orvel_wstring& catalog, const orvel_wstring& schema,
                                const orvel_wstring& table, const CassandraTableMap& tables,
                                DSI::DSIResultSetColumns& columns, CassandraTableRecord& tableRecord,
                                bool retry, bool isExactName)
{
    const bool isCaseKept = isExactName || m_settings->m_enableCaseSensitive;
    orvel_wstring keyspace;
    if (!FindKeyspace(catalog, schema, isCaseKept, keyspace))
    {
        return false;
    }
    const std::string tableText = table.IsNull() ? std::string() : table.ToUtf8String();
    const std::string key = MakeTableKey(keyspace.ToUtf8String(), tableText);
    const CassandraTableRecord* found = nullptr;
    CassandraTableMap loaded;
    if (tables.empty())
    {
        // A virtual table's name is the base table's, the separator and more. With a separator
        // _vt_, orders_vt_items asks for orders; a name without the separator is used whole. The
        // lookup below still uses the full name.
        std::string baseTable = tableText.substr(0, tableText.find(m_settings->m_vtTableNameSeparator));
        if (!isCaseKept)
        {
            Support::StringUtilities::ToLower(baseTable);
        }
        ReadSchema(loaded, keyspace, orvel_wstring::FromUtf8(baseTable));
        const auto entry = loaded.find(key);
        found = (loaded.end() == entry) ? nullptr : &entry->second;
    }
    else
    {
        const auto entry = tables.find(key);
        found = (tables.end() == entry) ? nullptr : &entry->second;
    }
    if (nullptr != found)
    {
        CassandraTypeMapping::BuildTableColumns(*found, *m_settings, columns);
        // Copied, because found may point into the local map, which is gone after the return.
        tableRecord = *found;
        return true;
    }
    // Case-sensitive and exact names match as they are, the table's as the columns'.
    if (!retry || isCaseKept)
    {
        return false;
    }
    orvel_wstring lowerSchema(schema);
    orvel_wstring lowerTable(table);
    if (!lowerSchema.IsNull())
    {
        lowerSchema.ToLower();
    }
    if (!lowerTable.IsNull())
    {
        lowerTable.ToLower();
    }
    // Passing false for retry ends the recursion after this second try.
    return FindTable(catalog, lowerSchema, lowerTable, tables, columns, tableRecord, false, false);
}

// For a table that exists on the server but is not yet in the session's snapshot, for instance
// just after CREATE TABLE. True means the snapshot now shows it; false that the server has no such
// table, is older than 3.0, or the wait ran out.
bool CassandraClient::AwaitTableInSchema(const orvel_wstring& schema, const orvel_wstring& table,
                                         bool isExactName)
{
    if (IsVersionBelow(m_releaseVersion, ServerVersion3_0()) || table.IsNull())
    {
        return false;
    }
    const std::string tableText = table.ToUtf8String();
    const std::string baseTable = tableText.substr(0, tableText.find(m_settings->m_vtTableNameSeparator));
    // The server's own tables, read now: the name the snapshot lacks.
    std::string keyspace;
    const std::string name = FindServerName("tables", "table_name", schema, orvel_wstring::FromUtf8(baseTable),
                                            isExactName, keyspace);
    if (name.empty())
    {
        return false;
    }
    // The session takes the change in on the server's event, after the
    // nodes agree: wait for it, boundedly. It reads the keyspace's tables
    // only once asked to.
    LoadSchemaOf(&keyspace);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(SCHEMA_WAIT_SECONDS);
    while (true)
    {
        // A snapshot does not change once taken, so each round needs a new one.
        SchemaMetaHolder snapshot(cass_session_get_schema_meta(m_session.Get()));
        const CassKeyspaceMeta* keyspaceMeta =
            snapshot.IsNull() ? nullptr : cass_schema_meta_keyspace_by_name(snapshot.Get(), keyspace.c_str());
        if ((nullptr != keyspaceMeta) && (nullptr != cass_keyspace_meta_table_by_name(keyspaceMeta, name.c_str())))
        {
            return true;
        }
        // Tested after the look, so a table that is already visible is found even when the
        // deadline has passed.
        if (std::chrono::steady_clock::now() >= deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(SCHEMA_POLL_MILLISECONDS));
    }
}

// Gives the view's key in the form used for tables, or an empty string when there is no such view
// or the server is older than 3.0.
std::string CassandraClient::FindView(const orvel_wstring& schema, const orvel_wstring& table, bool isExactName)
{
    if (IsVersionBelow(m_releaseVersion, ServerVersion3_0()) || table.IsNull())
    {
        return std::string();
    }
    std::string keyspace;
    const std::string name = FindServerName("views", "view_name", schema, table, isExactName, keyspace);
    return name.empty() ? name : MakeTableKey(keyspace, name);
}

std::string CassandraClient::FindServerName(const char* systemTable, const char* nameColumn,
                                            const orvel_wstring& schema, const orvel_wstring& table,
                                            bool isExactName, std::string& keyspace)
{
    const bool isCaseKept = isExactName || m_settings->m_enableCaseSensitive;
    // The keyspace as FindTable takes it.
    keyspace.clear();
    if (!schema.IsNull() && (schema.GetLength() > 0))
    {
        keyspace = schema.ToUtf8String();
        if (!isCaseKept)
        {
            Support::StringUtilities::ToLower(keyspace);
        }
    }
    else if (!m_defaultKeyspace.IsNull())
    {
        keyspace = m_defaultKeyspace.ToUtf8String();
    }
    const std::string given = table.ToUtf8String();
    std::string lower = given;
    Support::StringUtilities::ToLower(lower);
    std::string name;
    // The rows of the keyspace are compared here and not in the query, because both the given and
    // the lower-cased spelling are wanted from one request.
    ForEachRow(std::string("SELECT ") + nameColumn + " FROM " + m_systemKeyspace.ToUtf8String() + "." +
                   systemTable + " WHERE keyspace_name = " + QuoteTextLiteral(keyspace),
               [&](const CassRow* row) {
                   const CassValue* cell = cass_row_get_column(row, 0);
                   const std::string found = IsNullCell(cell) ? std::string() : ValueText(cell);
                   // The exact spelling wins whatever the row order: for Users it replaces a users
                   // found earlier, while users cannot replace Users because the name is no longer
                   // empty.
                   if ((found == given) || (!isCaseKept && name.empty() && (found == lower)))
                   {
                       name = found;
                   }
               });
    return name;
}

// Makes the session read a keyspace's tables, or all keyspaces for null. The change shows in
// snapshots taken afterwards, not in one already held.
void CassandraClient::LoadSchemaOf(const std::string* keyspace)
{
    FutureHolder future(cass_session_load_schema(m_session.Get(), (nullptr == keyspace) ? nullptr : keyspace->c_str()));
    // Passing no control lets WaitFor use the current one, so a cancel of the running statement
    // also ends this wait.
    WaitFor(future.Get(), u"COExecutionFailed", nullptr);
}

// Loads the current keyspace's tables once per client before its first write. Two threads may both
// get past the test and load twice, which costs a request but changes nothing.
void CassandraClient::HoldSchemaForWrites()
{
    if (m_isSchemaHeldForWrites.load(std::memory_order_acquire))
    {
        return;
    }
    const std::string keyspace = ToUtf8OrEmpty(GetCurrentKeyspace());
    if (!keyspace.empty())
    {
        try
        {
            LoadSchemaOf(&keyspace);
        }
        catch (const Support::ErrorException&)
        {
        }
    }
    // Set after a failure too: holding the schema is only a help, and a server that refuses it
    // should not be asked again before each write.
    m_isSchemaHeldForWrites.store(true, std::memory_order_release);
}

// Reads only the keyspace a statement's table can be in, which is cheaper than the whole schema.
// Servers below 3.0 and foreign catalogs take the full read.
void CassandraClient::ReadSchemaForTable(CassandraTableMap& tables, const orvel_wstring& catalog,
                                         const orvel_wstring& schema)
{
    orvel_wstring keyspace;
    if (IsVersionBelow(m_releaseVersion, ServerVersion3_0()) || !FindKeyspace(catalog, schema, true, keyspace))
    {
        ReadSchema(tables, orvel_wstring(), orvel_wstring());
        return;
    }
    // Both spellings are read, as the name may have been quoted or not: Sales gives Sales and
    // sales. A name already in lower case leaves one entry in the set.
    std::set<std::string> keyspaces{keyspace.ToUtf8String()};
    keyspace.ToLower();
    keyspaces.insert(keyspace.ToUtf8String());
    for (const std::string& name : keyspaces)
    {
        LoadSchemaOf(&name);
    }
    SchemaMetaHolder snapshot(cass_session_get_schema_meta(m_session.Get()));
    CassandraSchemaReader reader(*m_settings, m_releaseVersion);
    reader.ReadSnapshot(snapshot.Get(), tables, &keyspaces);
    reader.Finish(tables);
}

// Fills the map with table definitions in one of two ways. From 3.0 on it uses the session's
// snapshot and ignores the keyspace and table given; below 3.0 it queries the system tables
// itself, limited to them.
void CassandraClient::ReadSchema(CassandraTableMap& tables, const orvel_wstring& keyspace,
                                 const orvel_wstring& table)
{
    CassandraSchemaReader reader(*m_settings, m_releaseVersion);
    if (!IsVersionBelow(m_releaseVersion, ServerVersion3_0()))
    {
        LoadSchemaOf(nullptr);
        SchemaMetaHolder schema(cass_session_get_schema_meta(m_session.Get()));
        // The caller's own entries are added to, and such a mixture must not become the cached
        // map.
        if (!tables.empty())
        {
            reader.ReadSnapshot(schema.Get(), tables);
            reader.Finish(tables);
            return;
        }
        // A snapshot is never changed: the tables read from it once serve
        // until the session takes in a new one.
        const uint32_t version = cass_schema_meta_snapshot_version(schema.Get());
        {
            CriticalSectionLock lock(m_keptLock);
            // An unchanged version means an unchanged schema, so a copy of the cached map replaces
            // the whole conversion.
            if ((nullptr != m_schemaTables) && (version == m_schemaTablesVersion))
            {
                tables = *m_schemaTables;
                return;
            }
        }
        // Converted without the lock, so other threads are not held up. Two may do the same work;
        // each stores a complete map together with its own version.
        auto read = std::make_shared<CassandraTableMap>();
        reader.ReadSnapshot(schema.Get(), *read);
        reader.Finish(*read);
        tables = *read;
        CriticalSectionLock lock(m_keptLock);
        m_schemaTables = std::move(read);
        m_schemaTablesVersion = version;
        return;
    }
    // Only the servers below 3.0 take the restrictions, as literals.
    std::string restriction;
    if (!keyspace.IsNull() || !table.IsNull())
    {
        // With both names the text becomes WHERE keyspace_name = 'ks' AND columnfamily_name = 't'
        // ALLOW FILTERING; each part brings its own trailing blank.
        restriction = " WHERE ";
        if (!keyspace.IsNull())
        {
            restriction += "keyspace_name = " + QuoteTextLiteral(keyspace.ToUtf8String()) + " ";
        }
        if (!keyspace.IsNull() && !table.IsNull())
        {
            restriction += "AND ";
        }
        if (!table.IsNull())
        {
            restriction += "columnfamily_name = " + QuoteTextLiteral(table.ToUtf8String()) + " ";
        }
        restriction += "ALLOW FILTERING";
    }
    // These live outside the visitor because UpdateFromCell carries a name over from the previous
    // row when a cell is null.
    std::string keyspaceName;
    std::string tableName;
    const bool isAliasSchema = IsVersionBelow(m_releaseVersion, ServerVersion2_0());
    // Servers below 2.0 name the key columns in their tables' key and column aliases.
    std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> aliases;
    if (isAliasSchema)
    {
        ForEachRow("SELECT keyspace_name, columnfamily_name, key_aliases, column_aliases FROM "
                   "system.schema_columnfamilies" +
                       restriction,
                   [&](const CassRow* row) {
                       UpdateFromCell(cass_row_get_column(row, 0), keyspaceName);
                       UpdateFromCell(cass_row_get_column(row, 1), tableName);
                       auto& entry = aliases[MakeTableKey(keyspaceName, tableName)];
                       const CassValue* keyAliases = cass_row_get_column(row, 2);
                       const CassValue* columnAliases = cass_row_get_column(row, 3);
                       if (!IsNullCell(keyAliases))
                       {
                           // The aliases are stored as a bracketed list of quoted names:
                           // ["id","day"] loses two characters at each end and is split at ","
                           // into id and day.
                           SplitBracketedList(ValueText(keyAliases), "\",\"", entry.first, true);
                       }
                       if (!IsNullCell(columnAliases))
                       {
                           SplitBracketedList(ValueText(columnAliases), "\",\"", entry.second, true);
                       }
                   });
    }
    // The second query must not begin with the last table of the first.
    keyspaceName.clear();
    tableName.clear();
    // Servers below 2.0 have no type column, so the validator is cell 4 there and cell 5
    // otherwise.
    const std::string columns = isAliasSchema ? "component_index, validator" : "component_index, type, validator";
    ForEachRow(
        "SELECT keyspace_name, columnfamily_name, column_name, " + columns + " FROM system.schema_columns" +
            restriction,
        [&](const CassRow* row) {
            UpdateFromCell(cass_row_get_column(row, 0), keyspaceName);
            UpdateFromCell(cass_row_get_column(row, 1), tableName);
            const std::string key = MakeTableKey(keyspaceName, tableName);
            CassandraSchemaReader::ColumnEntry entry;
            entry.m_name = ValueText(cass_row_get_column(row, 2));
            entry.m_position = ValueInt32(cass_row_get_column(row, 3));
            int32_t list = CassandraSchemaReader::LIST_OTHER;
            if (isAliasSchema)
            {
                const auto found = aliases.find(key);
                // Without the table's aliases its key columns cannot be told from the others, so
                // the column is left out.
                if (aliases.end() == found)
                {
                    return;
                }
                const auto& keys = found->second;
                if (keys.first.end() != std::find(keys.first.begin(), keys.first.end(), entry.m_name))
                {
                    list = CassandraSchemaReader::LIST_PARTITION_KEY;
                }
                else if (keys.second.end() != std::find(keys.second.begin(), keys.second.end(), entry.m_name))
                {
                    list = CassandraSchemaReader::LIST_CLUSTERING;
                }
                entry.m_typeText = ValueText(cass_row_get_column(row, 4));
            }
            else
            {
                const std::string kind = ValueText(cass_row_get_column(row, 4));
                // Kinds other than the two key kinds, such as regular and static, count as
                // ordinary columns.
                list = ("partition_key" == kind)    ? CassandraSchemaReader::LIST_PARTITION_KEY
                       : ("clustering_key" == kind) ? CassandraSchemaReader::LIST_CLUSTERING
                                                    : CassandraSchemaReader::LIST_OTHER;
                entry.m_typeText = ValueText(cass_row_get_column(row, 5));
            }
            reader.AddEntry(key, list, entry, tables);
        });
    // Called once after the last row, because the columns of a table arrive one at a time and in
    // no order this code relies on.
    reader.Finish(tables);
}

// Appends the key columns' names in key order and does not clear the vectors first. An unknown
// keyspace or table adds nothing and raises no error.
void CassandraClient::GetKeyColumns(const orvel_wstring& keyspace, const orvel_wstring& table,
                                    std::vector<orvel_wstring>& partitionKeys,
                                    std::vector<orvel_wstring>& clusteringKeys)
{
    const std::string keyspaceName = keyspace.ToUtf8String();
    LoadSchemaOf(&keyspaceName);
    SchemaMetaHolder schema(cass_session_get_schema_meta(m_session.Get()));
    if (schema.IsNull())
    {
        return;
    }
    const CassKeyspaceMeta* keyspaceMeta =
        cass_schema_meta_keyspace_by_name(schema.Get(), keyspaceName.c_str());
    const CassTableMeta* tableMeta =
        (nullptr == keyspaceMeta)
            ? nullptr
            : cass_keyspace_meta_table_by_name(keyspaceMeta, table.ToUtf8String().c_str());
    if (nullptr == tableMeta)
    {
        return;
    }
    // The library's name is not terminated, so its length is used.
    auto nameOf = [](const CassColumnMeta* column) {
        const char* name = nullptr;
        size_t length = 0;
        cass_column_meta_name(column, &name, &length);
        return orvel_wstring::FromUtf8((nullptr == name) ? std::string() : std::string(name, length));
    };
    const size_t partitionCount = cass_table_meta_partition_key_count(tableMeta);
    for (size_t i = 0; i < partitionCount; ++i)
    {
        partitionKeys.push_back(nameOf(cass_table_meta_partition_key(tableMeta, i)));
    }
    const size_t clusteringCount = cass_table_meta_clustering_key_count(tableMeta);
    for (size_t i = 0; i < clusteringCount; ++i)
    {
        clusteringKeys.push_back(nameOf(cass_table_meta_clustering_key(tableMeta, i)));
    }
}

std::string CassandraClient::QuoteIdentifier(const orvel_wstring& name) const
{
    return QuoteIdentifier(name.ToUtf8String(), m_settings->m_enableCaseSensitive);
}

std::string CassandraClient::QuoteIdentifier(const std::string& utf8Name, bool isCaseSensitive)
{
    std::string quoted;
    AppendQuotedIdentifier(quoted, utf8Name, isCaseSensitive);
    return quoted;
}

// Doubles quotes inside the name, so a name cannot end its own quoting: My"T becomes "My""T", or
// "my""t" when case is not kept. Lowering touches ASCII letters only, which leaves the bytes of
// other UTF-8 characters whole.
void CassandraClient::AppendQuotedIdentifier(std::string& text, const std::string& utf8Name, bool isCaseSensitive)
{
    text.reserve(text.size() + utf8Name.size() + 2);
    text.push_back('"');
    for (char c : utf8Name)
    {
        text.push_back(isCaseSensitive ? c : Support::StringUtilities::ToAsciiLower(c));
        if ('"' == c)
        {
            text.push_back('"');
        }
    }
    text.push_back('"');
}

// The counterpart for values: O'Brien becomes 'O''Brien'. The catalog queries put names into their
// text this way, so a quote in a name cannot change the query.
std::string CassandraClient::QuoteTextLiteral(const std::string& utf8Text)
{
    std::string quoted;
    quoted.reserve(utf8Text.size() + 2);
    quoted += '\'';
    for (char c : utf8Text)
    {
        quoted.push_back(c);
        if ('\'' == c)
        {
            quoted.push_back('\'');
        }
    }
    quoted.push_back('\'');
    return quoted;
}

// Splits the inside of a bracketed text and appends the pieces. False means only that the text is
// too short to have brackets; what the end characters are is not tested.
bool CassandraClient::SplitBracketedList(const std::string& text, const std::string& separator,
                                         std::vector<std::string>& pieces, bool twoCharacters)
{
    if (text.size() < 2)
    {
        return false;
    }
    if (2 == text.size())
    {
        return true;
    }
    const size_t cut = twoCharacters ? 2 : 1;
    // Nothing is left between the two ends, as in [""] with two characters cut at each side: the
    // list is valid but adds no piece.
    if (text.size() <= 2 * cut)
    {
        return true;
    }
    const std::string inner = text.substr(cut, text.size() - 2 * cut);
    // An empty separator would be found at each position without moving forward, and the loop
    // below would never end.
    if (separator.empty())
    {
        pieces.push_back(inner);
        return true;
    }
    size_t start = 0;
    while (true)
    {
        const size_t found = inner.find(separator, start);
        if (std::string::npos == found)
        {
            // The rest after the last separator is a piece as well, so a separator at the end adds
            // an empty one.
            pieces.push_back(inner.substr(start));
            return true;
        }
        pieces.push_back(inner.substr(start, found - start));
        start = found + separator.size();
    }
}

} // namespace CassandraODBC
} // namespace Orvel
