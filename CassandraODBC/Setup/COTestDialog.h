#pragma once

#include <cstdint>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
class ILogger;
}
namespace DriverSupport {
class DSDialogForm;
class DSDialogHost;
} // namespace DriverSupport

namespace CassandraODBC {

class CODSNConfiguration;

// The connectivity test: while its "Test Results" dialog opens it connects
// with the settings being edited through the driver's own ODBC entry points
// (in this process, not through the Driver Manager), disconnects, and
// writes a running report with the driver's diagnostics.
//
// The password typed in the main dialog and the client-key password typed in
// the advanced options are tested before any stored ones.
class COTestDialog
{
public:
    static constexpr int32_t RESULTS_EDIT = 1015;
    static constexpr int32_t RESULTS_GROUP = 1020;

    COTestDialog(Support::ILogger* logger, CODSNConfiguration& configuration,
                 DriverSupport::DSDialogForm* parent);

    // Over the main dialog, with its front end; the dialog always ends with OK.
    static bool Show(DriverSupport::DSDialogForm& parent, Support::ILogger* logger,
                     CODSNConfiguration& configuration);
    // A top-level test (no typed password).
    bool Show(DriverSupport::DSDialogHost& host);

    void Attach(DriverSupport::DSDialogForm& form);
    bool ActionProc(DriverSupport::DSDialogForm& form, int32_t id, int32_t notification);
    // The test itself; reports everything in the results and raises nothing.
    void RunTests(DriverSupport::DSDialogForm& form);

    // The connection string tested: the configuration's, with the typed
    // password and the pending client-key password in place of stored ones.
    Support::orvel_wstring GetTestConnectionString() const;
    // Whether the last test connected.
    bool IsConnected() const { return m_isConnected; }

private:
    Support::ILogger* m_logger;
    CODSNConfiguration& m_configuration;
    DriverSupport::DSDialogForm* m_parent;
    bool m_isConnected = false;
};

} // namespace CassandraODBC
} // namespace Orvel
