#pragma once

#include <cstdint>

#include "Support/ErrorException.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DriverSupport {

// Component id and message file of the set-up code's own message keys.
constexpr int32_t DS_COMPONENT_ID = 110;
constexpr const char* DS_MESSAGES_FILE = "DSMessages";

// The text of an entry of the driver's string table (the set-up messages and
// the dialog texts); "Error loading the string." for an id it lacks.
Support::orvel_wstring LoadStringResource(int32_t stringId);

// Raised where a dialog text cannot be loaded: "DSStringResourceError" with
// the id as its parameter.
[[noreturn]] void ThrowStringResourceError(int32_t stringId);

// The exception's message, resolved through the driver's message source
// (with the set-up messages registered) in the DriverLocale setting's
// locale. Without a running driver the exception keeps its key.
Support::orvel_wstring GetExceptionMessage(Support::ErrorException& exception);

} // namespace DriverSupport
} // namespace Orvel
