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
// The same of another state.
[[noreturn]] void ThrowCassandraError(Support::DiagState state, const char16_t* messageKey,
                                      const std::vector<Support::orvel_wstring>& parameters);

// The state of a client-library failure: 08S01 when no connection could
// carry the request (none ready, or lost before the answer), HYT00 for the
// library's own request time-out, HY000 otherwise.
Support::DiagState GetClientLibraryErrorState(int32_t errorCode);

// A client-library failure: the code in signed decimal and the library's
// message (UTF-8) as the two parameters, the state from the code.
[[noreturn]] void ThrowClientLibraryError(const char16_t* messageKey, int32_t errorCode,
                                          const std::string& message);

} // namespace CassandraODBC
} // namespace Orvel
