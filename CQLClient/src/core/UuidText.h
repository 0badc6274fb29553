#pragma once

#include <string>
#include <string_view>

#include "cassandra.h"

namespace Orvel::CQLClient::UuidText {
// Canonical lower-case 8-4-4-4-12 text.
std::string format(const CassUuid& uuid);
// Accepts the canonical form in either case; false on anything else.
bool parse(std::string_view text, CassUuid& uuid);
} // namespace Orvel::CQLClient::UuidText
