#pragma once

#include <cstdint>
#include <string>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace CassandraODBC {

// Every value of one connection, read from its keys at Connect. The client,
// the data engine, tables and metadata keep a pointer to the record and read
// it at each use. A new record holds the defaults below; copying copies
// every string.
struct ConnectionSettings
{
    // The column lengths reported for text and binary columns (also what the
    // set-up dialog shows and saves): 0 or above the most gives the most,
    // below the least the least.
    static constexpr uint32_t MIN_COLUMN_LENGTH = 255;
    static constexpr uint32_t MAX_COLUMN_LENGTH = 67108864;
    static uint32_t ClampColumnLength(uint32_t length)
    {
        if ((0 == length) || (length > MAX_COLUMN_LENGTH))
        {
            return MAX_COLUMN_LENGTH;
        }
        return (length < MIN_COLUMN_LENGTH) ? MIN_COLUMN_LENGTH : length;
    }

    // The value of a yes/no key: 1, true or yes is on and 0, false or no
    // off, in any case; false for any other text.
    static bool ParseFlagWord(const Support::orvel_wstring& text, bool& isOn)
    {
        for (const char16_t* const word : {u"1", u"true", u"yes", u"0", u"false", u"no"})
        {
            if (text.IsEqual(Support::orvel_wstring(word), false))
            {
                isOn = (u'1' == word[0]) || (u't' == word[0]) || (u'y' == word[0]);
                return true;
            }
        }
        return false;
    }

    int32_t m_authMech = 0;
    uint64_t m_batchLimit = 5000;
    int32_t m_batchType = 1;
    uint32_t m_binaryColumnLength = 4000;
    Support::orvel_wstring m_blacklistDatacenterFilteringHosts = Support::orvel_wstring(u"");
    Support::orvel_wstring m_blacklistFilteringHosts = Support::orvel_wstring(u"");
    // Seconds; the connection's login time-out at Connect, 30 when it is 0.
    uint32_t m_connectTimeout = 0;
    uint16_t m_decimalColumnScale = 10;
    bool m_enableLatencyAware = false;
    // An INSERT that gives NULL stores NULL, as the set-up writes it.
    bool m_enableNullInsert = true;
    bool m_enablePaging = true;
    bool m_enableTokenAware = true;
    // UTF-8; a comma-separated list is passed to the client unchanged.
    std::string m_host;
    // Unquoted names match in any case, as the set-up writes it.
    bool m_enableCaseSensitive = false;
    int32_t m_loadBalancingPolicy = 0;
    // The environment's ODBC version (2, 3 or 380).
    int32_t m_odbcVersion = 3;
    // -1: not given, the client library's default (GetPortUsed).
    int32_t m_port = 0;
    int32_t m_queryMode = 2;
    // Seconds a node may leave a request unanswered before an idempotent
    // request goes to another node (see cass_cluster_set_node_timeout); 0:
    // never.
    int32_t m_requestTimeout = 2;
    int32_t m_rowsPerPage = 10000;
    int32_t m_serialConsistency = 1;
    int32_t m_sslMode = 0;
    std::string m_sslTrustedCertsPath;
    // No SSLTrustedCertsPath was given: the path is the system's store.
    bool m_isSystemTrustStore = false;
    std::string m_sslUserCertsPath;
    std::string m_sslUserKeyPath;
    std::string m_sslUserKeyPwd;
    uint32_t m_stringColumnLength = 4000;
    int32_t m_tunableConsistency = 1;
    bool m_useSqlWVarchar = false;
    // The server certificate's host name is checked unless UseSslIdentityCheck=0.
    bool m_useSslIdentityCheck = true;
    Support::orvel_wstring m_whitelistDatacenterFilteringHosts = Support::orvel_wstring(u"");
    Support::orvel_wstring m_whitelistFilteringHosts = Support::orvel_wstring(u"");
    std::string m_vtTableNameSeparator = "_vt_";

    // The port the client connects to: the one given, else the client library's 9042.
    int32_t GetPortUsed() const { return (-1 == m_port) ? 9042 : m_port; }
};

} // namespace CassandraODBC
} // namespace Orvel
