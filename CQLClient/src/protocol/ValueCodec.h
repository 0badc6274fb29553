#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CQLClient/src/protocol/Value.h"
#include "cassandra.h"

namespace Orvel::CQLClient {

// Reading typed data out of a serialized Value, and the element layout of
// collections, tuples and UDTs. Every function checks sizes against the
// value's own length.
namespace ValueCodec {

CassError getBool(const Value& value, cass_bool_t& out);
CassError getInt8(const Value& value, int8_t& out);
CassError getInt16(const Value& value, int16_t& out);
CassError getInt32(const Value& value, int32_t& out);
CassError getUint32(const Value& value, uint32_t& out);
CassError getInt64(const Value& value, int64_t& out);
CassError getFloat(const Value& value, float& out);
CassError getDouble(const Value& value, double& out);
CassError getDecimal(const Value& value, const uint8_t*& varint, size_t& varintSize, int32_t& scale);
CassError getUuid(const Value& value, CassUuid& out);
CassError getInet(const Value& value, CassInet& out);
// A duration, which protocol v4 carries as the custom type DurationType.
CassError getDuration(const Value& value, int32_t& months, int32_t& days, int64_t& nanos);

// Splits a list/set/map value into its elements (a map gives key, value,
// key, value...). Element types come from the collection's type. Returns
// false when the serialized form is malformed (counts past the data).
bool splitCollection(const Value& value, std::vector<Value>& elements);
// Splits a UDT or tuple value into its fields; missing trailing fields are null.
bool splitFields(const Value& value, std::vector<Value>& fields);

// Encoding of plain values, appended to out (without the [int] length).
void encodeInt16(std::vector<uint8_t>& out, int16_t value);
void encodeInt32(std::vector<uint8_t>& out, int32_t value);
void encodeInt64(std::vector<uint8_t>& out, int64_t value);
void encodeFloat(std::vector<uint8_t>& out, float value);
void encodeDouble(std::vector<uint8_t>& out, double value);
void encodeUuid(std::vector<uint8_t>& out, const CassUuid& value);

} // namespace ValueCodec

} // namespace Orvel::CQLClient
