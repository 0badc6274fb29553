/*
 * Supplies the fixed tables behind a Cassandra data source's settings and the test that spots a
 * secret filed under a key nobody reads. The constructors pass their arguments to the base class
 * and trace the call. The secret test consults the known-key list before it looks at a name, so a
 * key added to that list is no longer judged by its spelling. Values pass through here as text and
 * are not checked.
 */
#include "CassandraODBC/Setup/CODSNConfiguration.h"

#include "Support/ILogger.h"
#include "Support/NumberConverter.h"
#include "Support/StringUtilities.h"

namespace Orvel {
namespace CassandraODBC {

using Support::orvel_wstring;

namespace {

constexpr const char* LOG_NAMESPACE = "Orvel::CassandraODBC";
constexpr const char* LOG_CLASS = "CODSNConfiguration";
constexpr int32_t TRACE_LEVEL = 6;

// Shared by both constructors. The class name is also passed as the method name, since that is
// what a constructor is called. A null logger is accepted and logs nothing.
void LogConstruction(Support::ILogger* logger)
{
    if ((nullptr != logger) && (logger->GetLogLevel() >= TRACE_LEVEL))
    {
        logger->LogFunctionEntry(LOG_NAMESPACE, LOG_CLASS, LOG_CLASS);
    }
}

} // namespace

const std::vector<const char16_t*>& CODSNConfiguration::GetKnownKeys()
{
    // Built once, on the first call, and then shared by reference. The entries point to string
    // literals, so they stay valid for the whole run. Six keys are written out here because
    // CODSNConfiguration.h has no constant for them.
    static const std::vector<const char16_t*> s_keys = {DSN_KEY,
                                                        DRIVER_KEY,
                                                        DESCRIPTION_KEY,
                                                        HOST_KEY,
                                                        PORT_KEY,
                                                        UID_KEY,
                                                        PWD_KEY,
                                                        DEFAULT_KEYSPACE_KEY,
                                                        USE_SQL_WVARCHAR_KEY,
                                                        BINARY_COLUMN_LENGTH_KEY,
                                                        STRING_COLUMN_LENGTH_KEY,
                                                        TUNABLE_CONSISTENCY_KEY,
                                                        QUERY_MODE_KEY,
                                                        SSL_MODE_KEY,
                                                        LOAD_BALANCING_POLICY_KEY,
                                                        ENABLE_PAGING_KEY,
                                                        ENABLE_TOKEN_AWARE_KEY,
                                                        ENABLE_LATENCY_AWARE_KEY,
                                                        ENABLE_NULL_INSERT_KEY,
                                                        USE_SSL_IDENTITY_CHECK_KEY,
                                                        BLACKLIST_DATACENTER_FILTERING_HOSTS_KEY,
                                                        BLACKLIST_FILTERING_HOSTS_KEY,
                                                        WHITELIST_DATACENTER_FILTERING_HOSTS_KEY,
                                                        WHITELIST_FILTERING_HOSTS_KEY,
                                                        AUTH_MECH_KEY,
                                                        ENABLE_CASE_SENSITIVE_KEY,
                                                        ROWS_PER_PAGE_KEY,
                                                        SSL_TRUSTED_CERTS_PATH_KEY,
                                                        SSL_USER_CERTS_PATH_KEY,
                                                        SSL_USER_KEY_PATH_KEY,
                                                        SSL_USER_KEY_PWD_KEY,
                                                        VT_TABLE_NAME_SEPARATOR_KEY,
                                                        u"DecimalColumnScale",
                                                        u"SerialConsistency",
                                                        u"BatchType",
                                                        u"BatchLimit",
                                                        u"ActivityId",
                                                        u"RequestTimeout",
                                                        LOG_LEVEL_KEY,
                                                        LOG_PATH_KEY,
                                                        LOG_FILE_COUNT_KEY,
                                                        LOG_FILE_SIZE_KEY,
                                                        LOG_NAMESPACE_KEY};
    return s_keys;
}

// Works in three steps: known keys are ruled out, the name is split into lower-case words, and
// runs of neighbouring words are compared with the secret words. "UserPassword" splits into user
// and password and gives PWD. The result points to a constant, so the caller has nothing to free.
const char16_t* CODSNConfiguration::GetSecretKeyReadFor(const orvel_wstring& key)
{
    // Without this step SSLUserKeyPWD, a key the driver does read, would split into ssl, user, key
    // and pwd and be reported as a misplaced secret.
    for (const char16_t* known : GetKnownKeys())
    {
        if (key.IsEqual(orvel_wstring(known), false))
        {
            return nullptr;
        }
    }
    // The words of the name, lower-cased: a word ends where a lower-case
    // letter meets an upper-case one, where an upper-case run meets a word
    // of its own ("SSLKey"), at a digit, '_' or '-'.
    const std::string name = key.ToUtf8String();
    // One empty word to start with keeps back() valid, even for an empty name.
    std::vector<std::string> words(1);
    for (size_t i = 0; i < name.size(); ++i)
    {
        const char c = name[i];
        const bool isUpper = (c >= 'A') && (c <= 'Z');
        const bool isLower = (c >= 'a') && (c <= 'z');
        // Any byte that is not an ASCII letter ends the word, including the bytes of non-ASCII
        // characters. Repeated separators add no further empty words. One at the end leaves an
        // empty last word, which does no harm when words are joined.
        if (!isUpper && !isLower)
        {
            if (!words.back().empty())
            {
                words.emplace_back();
            }
            continue;
        }
        // In "SSLKey" the K starts a new word because a lower-case letter follows it, while the
        // second S and the L stay in "ssl". In "userPWD" the P starts one because a lower-case
        // letter precedes it, and W and D then join it.
        if (isUpper && (i > 0) && !words.back().empty())
        {
            const char previous = name[i - 1];
            const bool nextIsLower = (i + 1 < name.size()) && (name[i + 1] >= 'a') && (name[i + 1] <= 'z');
            if (((previous >= 'a') && (previous <= 'z')) || nextIsLower)
            {
                words.emplace_back();
            }
        }
        words.back() += Support::StringUtilities::ToAsciiLower(c);
    }
    // A secret's word may be written as one word or as several
    // ("PassPhrase", "pass_word").
    static const char* const SECRET_WORDS[] = {"pwd", "password", "passwd", "passphrase", "secret", "token"};
    bool isSecret = false;
    // Joins whole words only, so "pass_word" matches once its second word is added, but
    // "BypassWord" does not: its runs are "bypass", "bypassword" and "word".
    for (size_t first = 0; (first < words.size()) && !isSecret; ++first)
    {
        std::string joined;
        for (size_t last = first; (last < words.size()) && !isSecret; ++last)
        {
            joined += words[last];
            for (const char* word : SECRET_WORDS)
            {
                // Keeps an earlier match from being overwritten by the remaining words of the
                // list.
                isSecret = isSecret || (joined == word);
            }
        }
    }
    if (!isSecret)
    {
        return nullptr;
    }
    // The password of the client's key file has a key of its own.
    for (const std::string& word : words)
    {
        // Compares single words, not parts of them: "KeyspacePassword" holds keyspace and password
        // and goes to PWD, while "KeyPassword" goes to SSLUserKeyPWD.
        if ((word == "key") || (word == "ssl") || (word == "tls") || (word == "cert"))
        {
            return SSL_USER_KEY_PWD_KEY;
        }
    }
    return PWD_KEY;
}

// A position here is a list index, not a stored code: the nine names take positions 0 to 8, yet a
// stored TunableConsistency of 8 has no entry in the list.
const char16_t* const CODSNConfiguration::CONSISTENCY_NAMES[9] = {
    u"ANY", u"ONE", u"TWO", u"THREE", u"QUORUM", u"ALL", u"LOCAL_QUORUM", u"EACH_QUORUM", u"LOCAL_ONE"};
const char16_t* const CODSNConfiguration::LOAD_BALANCING_POLICY_NAMES[2] = {u"DC Aware", u"Round Robin"};
const char16_t* const CODSNConfiguration::QUERY_MODE_NAMES[3] = {u"SQL", u"CQL", u"SQL with CQL fallback"};
// Here the position is also the stored code, because COMainDialog numbers the choices by index.
// Reordering the names would change what saved AuthMech values mean.
const char16_t* const CODSNConfiguration::AUTHENTICATION_NAMES[2] = {u"No Authentication",
                                                                     u"User Name and Password"};

CODSNConfiguration::CODSNConfiguration(const orvel_wstring& driverName, Support::ILogger* logger,
                                       DriverSupport::DSRequestKind requestKind)
    : DSDSNConfiguration(driverName, logger, requestKind, true)
{
    LogConstruction(logger);
}

CODSNConfiguration::CODSNConfiguration(Support::ILogger* logger, DriverSupport::DSRequestKind requestKind,
                                       bool areOptionalFieldsEditable)
    : DSDSNConfiguration(orvel_wstring(), logger, requestKind, areOptionalFieldsEditable)
{
    LogConstruction(logger);
}

CODSNConfiguration::~CODSNConfiguration() {}

// Replaces whatever the caller's container held. AuthMech, RowsPerPage and both passwords are
// among the keys without an entry, so code that reads them has to cope with an unset value.
void CODSNConfiguration::GetDefaultSettings(DriverSupport::DSDefaultSettings& defaults)
{
    using Support::NumberConverter;
    // Numbers are turned into text because settings are held as text. 9042 is Cassandra's usual
    // native-protocol port.
    defaults = {
        {HOST_KEY, orvel_wstring(HOST_PLACEHOLDER)},
        {PORT_KEY, orvel_wstring(u"9042")},
        {UID_KEY, orvel_wstring(u"")},
        {DEFAULT_KEYSPACE_KEY, orvel_wstring(u"")},
        {USE_SQL_WVARCHAR_KEY, orvel_wstring(u"0")},
        {BINARY_COLUMN_LENGTH_KEY, NumberConverter::ConvertInt32ToWString(4000)},
        {STRING_COLUMN_LENGTH_KEY, NumberConverter::ConvertInt32ToWString(4000)},
        {TUNABLE_CONSISTENCY_KEY, NumberConverter::ConvertInt32ToWString(1)},
        {QUERY_MODE_KEY, NumberConverter::ConvertInt32ToWString(2)},
        {SSL_MODE_KEY, NumberConverter::ConvertInt32ToWString(0)},
        {LOAD_BALANCING_POLICY_KEY, NumberConverter::ConvertInt32ToWString(0)},
        {ENABLE_PAGING_KEY, orvel_wstring(u"1")},
        {ENABLE_TOKEN_AWARE_KEY, orvel_wstring(u"1")},
        {ENABLE_LATENCY_AWARE_KEY, orvel_wstring(u"0")},
        {ENABLE_NULL_INSERT_KEY, orvel_wstring(u"1")},
        {USE_SSL_IDENTITY_CHECK_KEY, orvel_wstring(u"1")},
        {BLACKLIST_DATACENTER_FILTERING_HOSTS_KEY, orvel_wstring(u"")},
        {BLACKLIST_FILTERING_HOSTS_KEY, orvel_wstring(u"")},
        {WHITELIST_DATACENTER_FILTERING_HOSTS_KEY, orvel_wstring(u"")},
        {WHITELIST_FILTERING_HOSTS_KEY, orvel_wstring(u"")},
    };
}

} // namespace CassandraODBC
} // namespace Orvel
