#pragma once

#include <cstdint>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace CassandraODBC {

class CODSNConfiguration;

// The basic fields of the main configuration dialog as texts, and what the
// dialog does with them when it opens and when the user chooses OK, apart
// from any window: the dialog fills its controls from these fields and
// reads them back, and ConfigDSN without a window takes them straight from
// the data source's attributes.
class COMainDialogFields
{
public:
    // What the dialog shows when it opens: the attributes DSN, DESCRIPTION,
    // Host, Port, DefaultKeyspace and UID (empty when absent), the
    // authentication index of AuthMech and an empty password. The
    // configuration's pending key password takes its stored SSLUserKeyPWD,
    // remembered ("1") when that is not empty.
    static COMainDialogFields Initialize(CODSNConfiguration& configuration);

    // The index that an AuthMech value selects: 0 or 1 as given, 0 for
    // anything else (negative, larger, not a number).
    static int32_t GetAuthMechIndex(const Support::orvel_wstring& value);

    // True when OK can be chosen: host and port not blank and, while a data
    // source is being set up, its name not blank either.
    bool IsOkEnabled(const CODSNConfiguration& configuration) const;

    // The fields back into the configuration, trimmed of surrounding blanks
    // (never a password): DefaultKeyspace, DESCRIPTION, Host, Port, UID,
    // AuthMech; PWD only for a connection prompt; SSLUserKeyPWD from the
    // pending key password when it is remembered, else empty.
    void SaveFields(CODSNConfiguration& configuration) const;

    // OK: refuses what IsOkEnabled refuses ("DSRequiredValueMissing" naming
    // the key), then SaveFields and the trimmed name through SetDSN, which
    // refuses a name the installer does not accept (DS_INVALID_DSN_NAME).
    // On a refusal by SetDSN the saved fields stay in the configuration.
    void Accept(CODSNConfiguration& configuration) const;

    Support::orvel_wstring m_dsn;
    Support::orvel_wstring m_description;
    Support::orvel_wstring m_host;
    Support::orvel_wstring m_port;
    Support::orvel_wstring m_defaultKeyspace;
    Support::orvel_wstring m_uid;
    Support::orvel_wstring m_password;
    int32_t m_authMechIndex = 0;
};

} // namespace CassandraODBC
} // namespace Orvel
