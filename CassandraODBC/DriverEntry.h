#pragma once

#include <cstdint>

#include "Support/PathUtilities.h"

namespace Orvel {
namespace CassandraODBC {

constexpr int32_t DLL_PROCESS_DETACH_REASON = 0;
constexpr int32_t DLL_PROCESS_ATTACH_REASON = 1;
constexpr int32_t DLL_THREAD_ATTACH_REASON = 2;
constexpr int32_t DLL_THREAD_DETACH_REASON = 3;

// The library's entry point. On process attach it records the module and
// fills the driver identity; every other reason does nothing. Always true.
// The shared library calls it from its load-time constructor.
bool DllMain(Support::ModuleHandle module, int32_t reason, void* reserved);

} // namespace CassandraODBC
} // namespace Orvel
