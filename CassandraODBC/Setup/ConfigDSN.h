#pragma once

#include <cstdint>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace CassandraODBC {

// The installer's request codes that ConfigDSN serves.
constexpr uint16_t CONFIG_DSN_ADD = 1;
constexpr uint16_t CONFIG_DSN_CONFIGURE = 2;
constexpr uint16_t CONFIG_DSN_REMOVE = 3;
constexpr uint16_t CONFIG_DSN_ADD_SYSTEM = 4;
constexpr uint16_t CONFIG_DSN_CONFIGURE_SYSTEM = 5;
constexpr uint16_t CONFIG_DSN_REMOVE_SYSTEM = 6;

// The body of the exported ConfigDSN and ConfigDSNW: adds, configures or
// removes a data source of the driver from the installer's attribute list
// (pairs of key "=" value, each ended by a NUL). It runs inside a start-up
// of the data-store layer, so that the driver log and the message source
// exist. Failures are posted with SQLPostInstallerError and give FALSE (0);
// no exception leaves it.
//
// An owner window asks for the main dialog, drawn on the process's terminal
// (/dev/tty; "DSTerminalUnavailable" when there is none): add shows the
// defaults under the attributes given, configure the data source's values,
// and the data source is saved when the user chooses OK (a rename removes
// the old section); Cancel saves nothing and gives TRUE.
// Without an owner window nothing is shown: add takes the attributes over
// the defaults, configure takes them over the data source's stored values,
// and both go through the checks of the main dialog's OK before saving.
// Configure renames a data source when the list gives DSN twice: the first
// names the data source, the last its new name (refused when a data source
// of that name exists).
int32_t ConfigDSNInternal(void* owner, uint16_t request, const Support::orvel_wstring& driverName,
                          const Support::orvel_wstring& attributes);

} // namespace CassandraODBC
} // namespace Orvel
