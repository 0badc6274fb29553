#pragma once

#include <cstdint>
#include <string_view>

#include "CQLClient/src/protocol/DataType.h"

namespace Orvel::CQLClient {

// One serialized value borrowed from a result buffer: what a CassValue is.
// size < 0 means null. The buffer and the type are owned by the result (or
// schema snapshot) the value came from.
struct Value {
  const DataType* type = nullptr;
  const uint8_t* data = nullptr;
  int32_t size = -1;

  bool isNull() const { return size < 0; }
  CassValueType valueType() const { return type ? type->type : CASS_VALUE_TYPE_UNKNOWN; }
  std::string_view bytes() const {
    return size > 0 ? std::string_view(reinterpret_cast<const char*>(data), static_cast<size_t>(size))
                    : std::string_view();
  }
};

} // namespace Orvel::CQLClient
