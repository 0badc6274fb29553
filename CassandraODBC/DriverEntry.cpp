#include "CassandraODBC/DriverEntry.h"

#include "CassandraODBC/DriverIdentity.h"
#include "DSI/DSIDriverSingleton.h"

namespace Orvel {
namespace CassandraODBC {

bool DllMain(Support::ModuleHandle module, int32_t reason, void*)
{
    if (DLL_PROCESS_ATTACH_REASON != reason)
    {
        return true;
    }
    DriverIdentity::SetModuleHandle(module);
    DriverIdentity::Initialize(Support::orvel_wstring::FromAscii(DriverIdentity::BUILT_IN_DRIVER_NAME),
                               Support::orvel_wstring(DriverIdentity::BUILT_IN_VERSION));
    return true;
}

namespace {

// Runs when the library is loaded. It touches only the identity and the
// factory hook, both made on first use, so the order of static
// initialisation does not matter; the settings are read at the first call.
__attribute__((constructor)) void OnLibraryLoad()
{
    DllMain(reinterpret_cast<Support::ModuleHandle>(&OnLibraryLoad), DLL_PROCESS_ATTACH_REASON, nullptr);
    DSI::DSIDriverSingleton::SetDriverFactory(&DSIDriverFactory);
}

} // namespace

} // namespace CassandraODBC
} // namespace Orvel
