#pragma once

#include <cstdint>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DriverSupport {
class DSDialogForm;
}

namespace CassandraODBC {

class CODSNConfiguration;

// The advanced options of a Cassandra data source: query mode, consistency,
// load balancing with its host filters, column lengths, the virtual-table
// separator, paging and TLS. Column lengths and the page size are brought
// within the connection's limits on the way in and out; list choices map to
// their stored codes by table, and a stored code that a list cannot show
// (TunableConsistency 8, a QueryMode of "abc") is kept unless the user picks
// another.
class COAdvancedDialog
{
public:
    static constexpr int32_t QUERY_MODE_LIST = 1036;
    static constexpr int32_t CONSISTENCY_LIST = 1035;
    static constexpr int32_t LOAD_BALANCING_LIST = 1057;
    static constexpr int32_t BINARY_LENGTH_EDIT = 1019;
    static constexpr int32_t STRING_LENGTH_EDIT = 1021;
    static constexpr int32_t SEPARATOR_EDIT = 1024;
    static constexpr int32_t BLACKLIST_HOSTS_EDIT = 1065;
    static constexpr int32_t WHITELIST_HOSTS_EDIT = 1069;
    static constexpr int32_t BLACKLIST_DATACENTERS_EDIT = 1063;
    static constexpr int32_t WHITELIST_DATACENTERS_EDIT = 1067;
    static constexpr int32_t TOKEN_AWARE_CHECK = 1059;
    static constexpr int32_t LATENCY_AWARE_CHECK = 1060;
    static constexpr int32_t NULL_INSERT_CHECK = 1056;
    static constexpr int32_t CASE_SENSITIVE_CHECK = 1061;
    static constexpr int32_t WVARCHAR_CHECK = 1037;
    static constexpr int32_t PAGING_CHECK = 1041;
    static constexpr int32_t ROWS_PER_PAGE_EDIT = 1025;
    static constexpr int32_t NO_SSL_RADIO = 1053;
    static constexpr int32_t IDENTITY_CHECK = 1050;
    static constexpr int32_t ONE_WAY_RADIO = 1054;
    static constexpr int32_t TWO_WAY_RADIO = 1055;
    static constexpr int32_t TRUSTED_CERTS_EDIT = 1047;
    static constexpr int32_t TRUSTED_CERTS_BROWSE = 1043;
    static constexpr int32_t USER_CERTS_EDIT = 1048;
    static constexpr int32_t USER_CERTS_BROWSE = 1044;
    static constexpr int32_t USER_KEY_EDIT = 1049;
    static constexpr int32_t USER_KEY_BROWSE = 1045;
    static constexpr int32_t KEY_PASSWORD_EDIT = 1052;
    static constexpr int32_t REMEMBER_PASSWORD_CHECK = 1051;

    // The page sizes OK saves.
    static constexpr int32_t DEFAULT_ROWS_PER_PAGE = 10000;
    static constexpr int32_t MAX_ROWS_PER_PAGE = 1000000;

    // Over another dialog, with its front end; true when ended with OK.
    static bool Show(DriverSupport::DSDialogForm& parent, CODSNConfiguration& configuration);

    // Builds the form's controls (also the source of the driver's property
    // list for unixODBC's tools) and, with a configuration, makes it the
    // form's context and ActionProc its procedure.
    static void Attach(DriverSupport::DSDialogForm& form, CODSNConfiguration* configuration);
    static bool ActionProc(DriverSupport::DSDialogForm& form, int32_t id, int32_t notification);

    static void Initialize(DriverSupport::DSDialogForm& form);
    static void UpdateSslControls(DriverSupport::DSDialogForm& form);
    // An emptied column length, or no rows per page while paging, is
    // refused with a message naming the key; nothing is taken.
    static void CheckTypedValues(DriverSupport::DSDialogForm& form);
    static void DoOkAction(DriverSupport::DSDialogForm& form);
    static void DoCancelAction(DriverSupport::DSDialogForm& form);

    // The system's store of trusted CA certificates, which a TLS connection
    // without SSLTrustedCertsPath uses: the file SSL_CERT_FILE names, as
    // OpenSSL reads it, else the first bundle of the usual Linux places
    // that exists (Debian's when none does).
    static Support::orvel_wstring GetDefaultTrustedCertsPath();

    // The list index a stored value selects (0 to 1, and 0 to 2), 0 for
    // anything else.
    static int32_t GetLoadBalancingIndex(const Support::orvel_wstring& value);
    static int32_t GetSslModeIndex(const Support::orvel_wstring& value);
    // By the lists' code tables: -1 for a value the list cannot show.
    static int32_t GetQueryModeIndex(const Support::orvel_wstring& value);
    static int32_t GetConsistencyIndex(const Support::orvel_wstring& value);
};

} // namespace CassandraODBC
} // namespace Orvel
