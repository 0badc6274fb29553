#pragma once

#include <vector>

#include "DriverSupport/DSDSNConfiguration.h"

namespace Orvel {
namespace CassandraODBC {

// The Cassandra data source's configuration: its keys (spelled as the
// connection reads them), the built-in defaults of a new data source, a text
// getter and setter per key, and the client-key password that the dialogs
// hold until the main dialog decides whether it is stored. Values are stored
// and returned as text, never interpreted.
class CODSNConfiguration : public DriverSupport::DSDSNConfiguration
{
public:
    static constexpr const char16_t* HOST_KEY = u"Host";
    static constexpr const char16_t* PORT_KEY = u"Port";
    static constexpr const char16_t* UID_KEY = u"UID";
    static constexpr const char16_t* DEFAULT_KEYSPACE_KEY = u"DefaultKeyspace";
    static constexpr const char16_t* USE_SQL_WVARCHAR_KEY = u"UseSqlWVarchar";
    static constexpr const char16_t* BINARY_COLUMN_LENGTH_KEY = u"BinaryColumnLength";
    static constexpr const char16_t* STRING_COLUMN_LENGTH_KEY = u"StringColumnLength";
    static constexpr const char16_t* TUNABLE_CONSISTENCY_KEY = u"TunableConsistency";
    static constexpr const char16_t* QUERY_MODE_KEY = u"QueryMode";
    static constexpr const char16_t* SSL_MODE_KEY = u"SSLMode";
    static constexpr const char16_t* LOAD_BALANCING_POLICY_KEY = u"COLoadBalancingPolicy";
    static constexpr const char16_t* ENABLE_PAGING_KEY = u"EnablePaging";
    static constexpr const char16_t* ENABLE_TOKEN_AWARE_KEY = u"EnableTokenAware";
    static constexpr const char16_t* ENABLE_LATENCY_AWARE_KEY = u"EnableLatencyAware";
    static constexpr const char16_t* ENABLE_NULL_INSERT_KEY = u"EnableNullInsert";
    static constexpr const char16_t* USE_SSL_IDENTITY_CHECK_KEY = u"UseSslIdentityCheck";
    static constexpr const char16_t* BLACKLIST_DATACENTER_FILTERING_HOSTS_KEY =
        u"BlacklistDatacenterFilteringHosts";
    static constexpr const char16_t* BLACKLIST_FILTERING_HOSTS_KEY = u"BlacklistFilteringHosts";
    static constexpr const char16_t* WHITELIST_DATACENTER_FILTERING_HOSTS_KEY =
        u"WhitelistDatacenterFilteringHosts";
    static constexpr const char16_t* WHITELIST_FILTERING_HOSTS_KEY = u"WhitelistFilteringHosts";
    static constexpr const char16_t* AUTH_MECH_KEY = u"AuthMech";
    static constexpr const char16_t* ENABLE_CASE_SENSITIVE_KEY = u"EnableCaseSensitive";
    static constexpr const char16_t* ROWS_PER_PAGE_KEY = u"RowsPerPage";
    static constexpr const char16_t* SSL_TRUSTED_CERTS_PATH_KEY = u"SSLTrustedCertsPath";
    static constexpr const char16_t* SSL_USER_CERTS_PATH_KEY = u"SSLUserCertsPath";
    static constexpr const char16_t* SSL_USER_KEY_PATH_KEY = u"SSLUserKeyPath";
    static constexpr const char16_t* SSL_USER_KEY_PWD_KEY = u"SSLUserKeyPWD";
    static constexpr const char16_t* VT_TABLE_NAME_SEPARATOR_KEY = u"VTTableNameSeparator";
    static constexpr const char16_t* PWD_KEY = u"PWD";
    // The host a new data source shows until one is typed.
    static constexpr const char16_t* HOST_PLACEHOLDER = u"<your_cassandra_server>";

    // For ConfigDSN: the optional fields editable, no excluded keys.
    CODSNConfiguration(const Support::orvel_wstring& driverName, Support::ILogger* logger,
                       DriverSupport::DSRequestKind requestKind);
    // For a connection prompt: no driver name until a Driver setting is loaded.
    CODSNConfiguration(Support::ILogger* logger, DriverSupport::DSRequestKind requestKind,
                       bool areOptionalFieldsEditable);
    ~CODSNConfiguration() override;

    // The twenty keys that have a built-in default, with it, in a fixed order.
    void GetDefaultSettings(DriverSupport::DSDefaultSettings& defaults) override;

    const Support::orvel_wstring& GetHost() const { return GetValue(HOST_KEY); }
    void SetHost(const Support::orvel_wstring& value) { SetValue(HOST_KEY, value); }
    const Support::orvel_wstring& GetPort() const { return GetValue(PORT_KEY); }
    void SetPort(const Support::orvel_wstring& value) { SetValue(PORT_KEY, value); }
    const Support::orvel_wstring& GetUID() const { return GetValue(UID_KEY); }
    void SetUID(const Support::orvel_wstring& value) { SetValue(UID_KEY, value); }
    const Support::orvel_wstring& GetDefaultKeyspace() const { return GetValue(DEFAULT_KEYSPACE_KEY); }
    void SetDefaultKeyspace(const Support::orvel_wstring& value) { SetValue(DEFAULT_KEYSPACE_KEY, value); }
    const Support::orvel_wstring& GetUseSqlWVarchar() const { return GetValue(USE_SQL_WVARCHAR_KEY); }
    void SetUseSqlWVarchar(const Support::orvel_wstring& value) { SetValue(USE_SQL_WVARCHAR_KEY, value); }
    const Support::orvel_wstring& GetBinaryColumnLength() const { return GetValue(BINARY_COLUMN_LENGTH_KEY); }
    void SetBinaryColumnLength(const Support::orvel_wstring& value)
    {
        SetValue(BINARY_COLUMN_LENGTH_KEY, value);
    }
    const Support::orvel_wstring& GetStringColumnLength() const { return GetValue(STRING_COLUMN_LENGTH_KEY); }
    void SetStringColumnLength(const Support::orvel_wstring& value)
    {
        SetValue(STRING_COLUMN_LENGTH_KEY, value);
    }
    const Support::orvel_wstring& GetTunableConsistency() const { return GetValue(TUNABLE_CONSISTENCY_KEY); }
    void SetTunableConsistency(const Support::orvel_wstring& value)
    {
        SetValue(TUNABLE_CONSISTENCY_KEY, value);
    }
    const Support::orvel_wstring& GetQueryMode() const { return GetValue(QUERY_MODE_KEY); }
    void SetQueryMode(const Support::orvel_wstring& value) { SetValue(QUERY_MODE_KEY, value); }
    const Support::orvel_wstring& GetSSLMode() const { return GetValue(SSL_MODE_KEY); }
    void SetSSLMode(const Support::orvel_wstring& value) { SetValue(SSL_MODE_KEY, value); }
    const Support::orvel_wstring& GetLoadBalancingPolicy() const
    {
        return GetValue(LOAD_BALANCING_POLICY_KEY);
    }
    void SetLoadBalancingPolicy(const Support::orvel_wstring& value)
    {
        SetValue(LOAD_BALANCING_POLICY_KEY, value);
    }
    const Support::orvel_wstring& GetEnablePaging() const { return GetValue(ENABLE_PAGING_KEY); }
    void SetEnablePaging(const Support::orvel_wstring& value) { SetValue(ENABLE_PAGING_KEY, value); }
    const Support::orvel_wstring& GetEnableTokenAware() const { return GetValue(ENABLE_TOKEN_AWARE_KEY); }
    void SetEnableTokenAware(const Support::orvel_wstring& value) { SetValue(ENABLE_TOKEN_AWARE_KEY, value); }
    const Support::orvel_wstring& GetEnableLatencyAware() const { return GetValue(ENABLE_LATENCY_AWARE_KEY); }
    void SetEnableLatencyAware(const Support::orvel_wstring& value)
    {
        SetValue(ENABLE_LATENCY_AWARE_KEY, value);
    }
    const Support::orvel_wstring& GetEnableNullInsert() const { return GetValue(ENABLE_NULL_INSERT_KEY); }
    void SetEnableNullInsert(const Support::orvel_wstring& value) { SetValue(ENABLE_NULL_INSERT_KEY, value); }
    const Support::orvel_wstring& GetUseSslIdentityCheck() const
    {
        return GetValue(USE_SSL_IDENTITY_CHECK_KEY);
    }
    void SetUseSslIdentityCheck(const Support::orvel_wstring& value)
    {
        SetValue(USE_SSL_IDENTITY_CHECK_KEY, value);
    }
    const Support::orvel_wstring& GetBlacklistDatacenterFilteringHosts() const
    {
        return GetValue(BLACKLIST_DATACENTER_FILTERING_HOSTS_KEY);
    }
    void SetBlacklistDatacenterFilteringHosts(const Support::orvel_wstring& value)
    {
        SetValue(BLACKLIST_DATACENTER_FILTERING_HOSTS_KEY, value);
    }
    const Support::orvel_wstring& GetBlacklistFilteringHosts() const
    {
        return GetValue(BLACKLIST_FILTERING_HOSTS_KEY);
    }
    void SetBlacklistFilteringHosts(const Support::orvel_wstring& value)
    {
        SetValue(BLACKLIST_FILTERING_HOSTS_KEY, value);
    }
    const Support::orvel_wstring& GetWhitelistDatacenterFilteringHosts() const
    {
        return GetValue(WHITELIST_DATACENTER_FILTERING_HOSTS_KEY);
    }
    void SetWhitelistDatacenterFilteringHosts(const Support::orvel_wstring& value)
    {
        SetValue(WHITELIST_DATACENTER_FILTERING_HOSTS_KEY, value);
    }
    const Support::orvel_wstring& GetWhitelistFilteringHosts() const
    {
        return GetValue(WHITELIST_FILTERING_HOSTS_KEY);
    }
    void SetWhitelistFilteringHosts(const Support::orvel_wstring& value)
    {
        SetValue(WHITELIST_FILTERING_HOSTS_KEY, value);
    }
    const Support::orvel_wstring& GetAuthMech() const { return GetValue(AUTH_MECH_KEY); }
    void SetAuthMech(const Support::orvel_wstring& value) { SetValue(AUTH_MECH_KEY, value); }
    const Support::orvel_wstring& GetEnableCaseSensitive() const
    {
        return GetValue(ENABLE_CASE_SENSITIVE_KEY);
    }
    void SetEnableCaseSensitive(const Support::orvel_wstring& value)
    {
        SetValue(ENABLE_CASE_SENSITIVE_KEY, value);
    }
    const Support::orvel_wstring& GetRowsPerPage() const { return GetValue(ROWS_PER_PAGE_KEY); }
    void SetRowsPerPage(const Support::orvel_wstring& value) { SetValue(ROWS_PER_PAGE_KEY, value); }
    const Support::orvel_wstring& GetSSLTrustedCertsPath() const
    {
        return GetValue(SSL_TRUSTED_CERTS_PATH_KEY);
    }
    void SetSSLTrustedCertsPath(const Support::orvel_wstring& value)
    {
        SetValue(SSL_TRUSTED_CERTS_PATH_KEY, value);
    }
    const Support::orvel_wstring& GetSSLUserCertsPath() const { return GetValue(SSL_USER_CERTS_PATH_KEY); }
    void SetSSLUserCertsPath(const Support::orvel_wstring& value)
    {
        SetValue(SSL_USER_CERTS_PATH_KEY, value);
    }
    const Support::orvel_wstring& GetSSLUserKeyPath() const { return GetValue(SSL_USER_KEY_PATH_KEY); }
    void SetSSLUserKeyPath(const Support::orvel_wstring& value) { SetValue(SSL_USER_KEY_PATH_KEY, value); }
    const Support::orvel_wstring& GetSSLUserKeyPWD() const { return GetValue(SSL_USER_KEY_PWD_KEY); }
    void SetSSLUserKeyPWD(const Support::orvel_wstring& value) { SetValue(SSL_USER_KEY_PWD_KEY, value); }
    const Support::orvel_wstring& GetVTTableNameSeparator() const
    {
        return GetValue(VT_TABLE_NAME_SEPARATOR_KEY);
    }
    void SetVTTableNameSeparator(const Support::orvel_wstring& value)
    {
        SetValue(VT_TABLE_NAME_SEPARATOR_KEY, value);
    }
    void SetPWD(const Support::orvel_wstring& value) { SetValue(PWD_KEY, value); }

    // The client-key password as the dialogs hold it, and "1" when it is to
    // be stored (else "0"); NULL until a dialog sets them. Never saved by
    // themselves: the main dialog's OK stores SSLUserKeyPWD from them.
    const Support::orvel_wstring& GetPendingKeyPassword() const { return m_pendingKeyPassword; }
    void SetPendingKeyPassword(const Support::orvel_wstring& value) { m_pendingKeyPassword = value; }
    const Support::orvel_wstring& GetRememberKeyPassword() const { return m_rememberKeyPassword; }
    void SetRememberKeyPassword(const Support::orvel_wstring& value) { m_rememberKeyPassword = value; }

    // Every key a Cassandra data source or connection string is read for.
    static const std::vector<const char16_t*>& GetKnownKeys();
    // For a key the driver does not read whose name says it holds a secret
    // (one of its words, in any case, is pwd, password, passwd, passphrase,
    // secret or token; "BypassProxy" holds none), the key the driver reads
    // that secret from: SSLUserKeyPWD for a key-file password ("key", "ssl",
    // "tls" or "cert" among the words), else PWD. Null for any other key.
    // odbc.ini would keep such a key in the clear, and the driver would not
    // use it.
    static const char16_t* GetSecretKeyReadFor(const Support::orvel_wstring& key);

    // The option names the dialogs show, in list order.
    static const char16_t* const CONSISTENCY_NAMES[9];
    static const char16_t* const LOAD_BALANCING_POLICY_NAMES[2];
    static const char16_t* const QUERY_MODE_NAMES[3];
    static const char16_t* const AUTHENTICATION_NAMES[2];

private:
    Support::orvel_wstring m_pendingKeyPassword;
    Support::orvel_wstring m_rememberKeyPassword;
};

} // namespace CassandraODBC
} // namespace Orvel
