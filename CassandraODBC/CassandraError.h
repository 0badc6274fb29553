#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Support/ErrorException.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace CassandraODBC {

// The message file "CassandraODBCMessages" is registered under this id.
constexpr int32_t COMPONENT_ID_CASSANDRA = 101;

// The driver's errors: HY000, component 101, no row or column.
[[noreturn]] void ThrowCassandraError(const char16_t* messageKey,
                                      const std::vector<Support::orvel_wstring>& parameters);

// A client-library failure: the code in signed decimal and the library's
// message (UTF-8) as the two parameters.
[[noreturn]] void ThrowClientLibraryError(const char16_t* messageKey, int32_t errorCode,
                                          const std::string& message);

} // namespace CassandraODBC
} // namespace Orvel
