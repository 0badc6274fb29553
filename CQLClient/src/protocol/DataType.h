#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cassandra.h"

namespace Orvel::CQLClient {

class ByteReader;

// A CQL type as described by a protocol [option] or by a CQL type text.
// Immutable once built; shared between result metadata, values and schema.
struct DataType {
  CassValueType type = CASS_VALUE_TYPE_UNKNOWN;
  std::string customClass;                          // CUSTOM only
  std::vector<std::shared_ptr<const DataType>> subTypes; // list/set: 1, map: 2, tuple/udt: n
  std::string keyspace;                             // UDT only
  std::string name;                                 // UDT only
  std::vector<std::string> fieldNames;              // UDT only, parallel to subTypes

  bool isCollection() const {
    return type == CASS_VALUE_TYPE_LIST || type == CASS_VALUE_TYPE_SET || type == CASS_VALUE_TYPE_MAP;
  }

  static std::shared_ptr<const DataType> simple(CassValueType type);
  // Type nodes one message may describe: each costs far more memory than its
  // bytes on the wire, so a hostile frame must not expand without bound.
  static constexpr int kMaxNodesPerMessage = 100000;

  // Reads an [option]; nesting deeper than a fixed limit, unknown ids or more
  // nodes than the budget left raise ProtocolError.
  static std::shared_ptr<const DataType> read(ByteReader& reader, int& budget);
  // Parses a CQL type text as found in system_schema ("frozen<map<text, int>>").
  // Unknown names (duration, vector, quoted class names) give CUSTOM.
  static std::shared_ptr<const DataType> fromCqlText(std::string_view text);
};

using DataTypePtr = std::shared_ptr<const DataType>;

} // namespace Orvel::CQLClient
