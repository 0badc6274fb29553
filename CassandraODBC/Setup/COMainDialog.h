#pragma once

#include <cstdint>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DriverSupport {
class DSDialogForm;
class DSDialogHost;
} // namespace DriverSupport

namespace CassandraODBC {

class CODSNConfiguration;

// The dialog through which a Cassandra data source is set up (ConfigDSN
// adding or configuring it) and through which a connection asks for the
// settings it lacks (request kind 0, a connection prompt). It edits the
// basic keys (name, description, host, port, default keyspace,
// authentication, user name, password) and opens the advanced options, the
// logging options and the connectivity test.
//
// Passwords are taken as typed, never trimmed. In set-up the password edit
// never reaches the configuration (the test reads it); a prompt keeps a
// password the connection string gave unless the user types another. The
// client-key password typed in the advanced options is used by a prompt and
// by the test whether or not it is remembered: "remember" governs saving.
class COMainDialog
{
public:
    static constexpr int32_t DSN_LABEL = 1000;
    static constexpr int32_t DSN_EDIT = 1001;
    static constexpr int32_t DESCRIPTION_LABEL = 1003;
    static constexpr int32_t DESCRIPTION_EDIT = 1002;
    static constexpr int32_t HOST_EDIT = 1005;
    static constexpr int32_t PORT_EDIT = 1006;
    static constexpr int32_t KEYSPACE_EDIT = 1012;
    static constexpr int32_t AUTH_MECH_LIST = 1038;
    static constexpr int32_t UID_EDIT = 1016;
    static constexpr int32_t PASSWORD_EDIT = 1031;
    static constexpr int32_t LOGGING_BUTTON = 1008;
    static constexpr int32_t ADVANCED_BUTTON = 1009;
    static constexpr int32_t TEST_BUTTON = 1007;
    static constexpr int32_t VERSION_LABEL = 1010;

    static constexpr int32_t DSN_LIMIT = 32;
    static constexpr int32_t DESCRIPTION_LIMIT = 260;

    // True only when the user ended the dialog with OK.
    static bool Show(DriverSupport::DSDialogHost& host, CODSNConfiguration& configuration);

    // Builds the form's controls (also the source of the driver's property
    // list for unixODBC's tools) and, with a configuration, makes it the
    // form's context and ActionProc its procedure.
    static void Attach(DriverSupport::DSDialogForm& form, CODSNConfiguration* configuration);
    static bool ActionProc(DriverSupport::DSDialogForm& form, int32_t id, int32_t notification);

    static void Initialize(DriverSupport::DSDialogForm& form);
    static void LoadTexts(DriverSupport::DSDialogForm& form);
    static void UpdateControls(DriverSupport::DSDialogForm& form);
    static void SaveFields(DriverSupport::DSDialogForm& form);
    static void DoOkAction(DriverSupport::DSDialogForm& form);
    static void DoCancelAction(DriverSupport::DSDialogForm& form);
    static void DoTestAction(DriverSupport::DSDialogForm& form);
    static void DoLoggingAction(DriverSupport::DSDialogForm& form);
    static void DoAdvancedDialogAction(DriverSupport::DSDialogForm& form);

    // OK's work without the window: refuses what keeps OK disabled
    // ("DSRequiredValueMissing" naming the key), then SaveFields and the
    // trimmed name through SetDSN (DS_INVALID_DSN_NAME for a name the
    // installer refuses; the saved fields stay).
    static void Accept(DriverSupport::DSDialogForm& form);

    // The index an AuthMech value selects: 0 or 1 as given, 0 otherwise.
    static int32_t GetAuthMechIndex(const Support::orvel_wstring& value);
};

} // namespace CassandraODBC
} // namespace Orvel
