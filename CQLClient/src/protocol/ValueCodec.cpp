/*
 * Turns the big-endian bytes of a Value into C++ and cassandra.h types, splits collections, tuples
 * and UDTs into Values of their own, and appends plain values to a byte buffer. Apart from
 * getDuration, the getters share one path: check settles null, type and size, and the bytes are
 * read only after it returns CASS_OK. A getter that fails leaves the caller's output as it was.
 * The splitters copy no data: the Values they give point into the parent's bytes and types and
 * must not outlive them.
 */
#include "CQLClient/src/protocol/ValueCodec.h"

#include <cstring>

namespace Orvel::CQLClient::ValueCodec {

namespace {

// Folds count bytes, most significant first: 0x01 0x02 gives (1 << 8) | 2 = 258. The caller must
// have checked that count bytes are there; above 8 the leading ones would be shifted out.
uint64_t readBigEndian(const uint8_t* p, int count) {
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | p[i];
  return value;
}

// The cast brings back the sign: FF FF FF FF reads as -1, which the splitters take as the length
// of a null element.
int32_t readInt32(const uint8_t* p) { return static_cast<int32_t>(readBigEndian(p, 4)); }

// Common checks: null first, then the type family, then the exact size.
CassError check(const Value& value, std::initializer_list<CassValueType> types, int32_t size) {
  if (value.isNull()) return CASS_ERROR_LIB_NULL_VALUE;
  bool typeOk = false;
  for (CassValueType type : types) typeOk = typeOk || value.valueType() == type;
  if (!typeOk) return CASS_ERROR_LIB_INVALID_VALUE_TYPE;
  // Has to precede the size test, so that an empty int reports null and not a malformed response.
  if (value.size == 0) return CASS_ERROR_LIB_NULL_VALUE; // an "empty" value of a fixed-size type
  // A negative size stands for a varying length: getDecimal and getInet pass -1 and test the
  // length themselves.
  if (size >= 0 && value.size != size) return CASS_ERROR_LIB_MALFORMED_RESPONSE;
  return CASS_OK;
}

// The reverse of readBigEndian: 258 with count 2 is shifted by 8, then by 0, and appends 0x01
// 0x02.
void appendBigEndian(std::vector<uint8_t>& out, uint64_t value, int count) {
  for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

CassError getBool(const Value& value, cass_bool_t& out) {
  CassError rc = check(value, {CASS_VALUE_TYPE_BOOLEAN}, 1);
  if (rc == CASS_OK) out = value.data[0] ? cass_true : cass_false;
  return rc;
}

CassError getInt8(const Value& value, int8_t& out) {
  CassError rc = check(value, {CASS_VALUE_TYPE_TINY_INT}, 1);
  if (rc == CASS_OK) out = static_cast<int8_t>(value.data[0]);
  return rc;
}

CassError getInt16(const Value& value, int16_t& out) {
  CassError rc = check(value, {CASS_VALUE_TYPE_SMALL_INT}, 2);
  if (rc == CASS_OK) out = static_cast<int16_t>(readBigEndian(value.data, 2));
  return rc;
}

CassError getInt32(const Value& value, int32_t& out) {
  CassError rc = check(value, {CASS_VALUE_TYPE_INT}, 4);
  if (rc == CASS_OK) out = readInt32(value.data);
  return rc;
}

CassError getUint32(const Value& value, uint32_t& out) {
  CassError rc = check(value, {CASS_VALUE_TYPE_DATE}, 4);
  if (rc == CASS_OK) out = static_cast<uint32_t>(readBigEndian(value.data, 4));
  return rc;
}

CassError getInt64(const Value& value, int64_t& out) {
  CassError rc = check(value,
                       {CASS_VALUE_TYPE_BIGINT, CASS_VALUE_TYPE_COUNTER, CASS_VALUE_TYPE_TIMESTAMP,
                        CASS_VALUE_TYPE_TIME},
                       8);
  if (rc == CASS_OK) out = static_cast<int64_t>(readBigEndian(value.data, 8));
  return rc;
}

CassError getFloat(const Value& value, float& out) {
  CassError rc = check(value, {CASS_VALUE_TYPE_FLOAT}, 4);
  if (rc == CASS_OK) {
    uint32_t bits = static_cast<uint32_t>(readBigEndian(value.data, 4));
    // Copies the bit pattern; a cast would convert the number instead. 0x3F800000 comes out as
    // 1.0.
    std::memcpy(&out, &bits, 4);
  }
  return rc;
}

CassError getDouble(const Value& value, double& out) {
  CassError rc = check(value, {CASS_VALUE_TYPE_DOUBLE}, 8);
  if (rc == CASS_OK) {
    uint64_t bits = readBigEndian(value.data, 8);
    std::memcpy(&out, &bits, 8);
  }
  return rc;
}

CassError getDecimal(const Value& value, const uint8_t*& varint, size_t& varintSize, int32_t& scale) {
  CassError rc = check(value, {CASS_VALUE_TYPE_DECIMAL}, -1);
  if (rc != CASS_OK) return rc;
  // The first 4 bytes are the scale and the rest is the varint, which is handed out as a pointer
  // into the value's buffer.
  if (value.size < 4) return CASS_ERROR_LIB_MALFORMED_RESPONSE;
  scale = readInt32(value.data);
  varint = value.data + 4;
  varintSize = static_cast<size_t>(value.size - 4);
  return CASS_OK;
}

CassError getUuid(const Value& value, CassUuid& out) {
  CassError rc = check(value, {CASS_VALUE_TYPE_UUID, CASS_VALUE_TYPE_TIMEUUID}, 16);
  if (rc == CASS_OK) {
    out.time_and_version = readBigEndian(value.data, 8);
    out.clock_seq_and_node = readBigEndian(value.data + 8, 8);
  }
  return rc;
}

CassError getInet(const Value& value, CassInet& out) {
  CassError rc = check(value, {CASS_VALUE_TYPE_INET}, -1);
  if (rc != CASS_OK) return rc;
  if (value.size != 4 && value.size != 16) return CASS_ERROR_LIB_MALFORMED_RESPONSE;
  // An IPv4 address fills 4 bytes only, so clearing first keeps old contents out of the rest of
  // the address.
  std::memset(&out, 0, sizeof out);
  std::memcpy(out.address, value.data, static_cast<size_t>(value.size));
  out.address_length = static_cast<uint8_t>(value.size);
  return CASS_OK;
}

namespace {

// Cassandra's signed vint: the count of leading 1 bits of the first byte is
// the count of bytes that follow; the value is zigzag-encoded.
bool readVInt(const uint8_t*& p, const uint8_t* end, int64_t& out) {
  if (p >= end) return false;
  const uint8_t first = *p++;
  int extra = 0;
  while (extra < 8 && (first & (0x80 >> extra))) ++extra;
  if (end - p < extra) return false;
  // Keeps the bits of the first byte below its length prefix. For 0x81 0x00, extra is 1, the mask
  // is 0x3F, and 1 followed by 0x00 gives 256. From 7 extra bytes on, the first byte holds no
  // value bits.
  uint64_t value = extra >= 7 ? 0 : (first & (0xFFu >> (extra + 1)));
  for (int i = 0; i < extra; ++i) value = (value << 8) | *p++;
  // Undoes the zigzag: even numbers are positive, odd ones negative, so 256 becomes 128 and 3
  // becomes -2.
  out = static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
  return true;
}

// Matches by suffix, so a class name with a package in front is accepted too. The length test
// keeps the subtraction from wrapping on shorter names.
bool isDurationClass(const std::string& name) {
  static const std::string marshal = "DurationType";
  return name == "duration" ||
         (name.size() >= marshal.size() && name.compare(name.size() - marshal.size(), marshal.size(), marshal) == 0);
}

} // namespace

CassError getDuration(const Value& value, int32_t& months, int32_t& days, int64_t& nanos) {
  if (value.isNull()) return CASS_ERROR_LIB_NULL_VALUE;
  // A missing type gives CASS_VALUE_TYPE_UNKNOWN, so the first half of the test stops value.type
  // from being dereferenced when null.
  if (value.valueType() != CASS_VALUE_TYPE_CUSTOM || !isDurationClass(value.type->customClass))
    return CASS_ERROR_LIB_INVALID_VALUE_TYPE;
  if (value.size == 0) return CASS_ERROR_LIB_NULL_VALUE;
  const uint8_t* p = value.data;
  const uint8_t* end = value.data + value.size;
  int64_t m = 0;
  int64_t d = 0;
  int64_t n = 0;
  // The three vints must use up the value exactly, and months and days must fit 32 bits. The bytes
  // 02 04 06 give 1 month, 2 days and 3 nanoseconds.
  if (!readVInt(p, end, m) || !readVInt(p, end, d) || !readVInt(p, end, n) || p != end ||
      m < INT32_MIN || m > INT32_MAX || d < INT32_MIN || d > INT32_MAX)
    return CASS_ERROR_LIB_MALFORMED_RESPONSE;
  months = static_cast<int32_t>(m);
  days = static_cast<int32_t>(d);
  nanos = n;
  return CASS_OK;
}

// On false, elements may still hold what was read before the fault, so callers must go by the
// return value.
bool splitCollection(const Value& value, std::vector<Value>& elements) {
  elements.clear();
  const DataType* type = value.type;
  if (value.isNull() || !type || !type->isCollection()) return false;
  size_t expectedSubTypes = type->type == CASS_VALUE_TYPE_MAP ? 2 : 1;
  if (type->subTypes.size() != expectedSubTypes) return false;
  if (value.size == 0) return true; // empty collection
  size_t size = static_cast<size_t>(value.size);
  if (size < 4) return false;
  int32_t count = readInt32(value.data);
  if (count < 0) return false;
  // Widened to 64 bits before multiplying: a map count of 2147483647 makes 4294967294 items, too
  // many for an int32_t.
  uint64_t items = static_cast<uint64_t>(count) * expectedSubTypes;
  // Every element takes at least its 4-byte length: reject counts the data cannot hold
  // before reserving anything.
  if (items * 4 > size - 4) return false;
  elements.reserve(static_cast<size_t>(items));
  size_t offset = 4;
  for (uint64_t i = 0; i < items; ++i) {
    if (size - offset < 4) return false;
    int32_t length = readInt32(value.data + offset);
    offset += 4;
    Value element;
    element.type = type->subTypes[expectedSubTypes == 2 ? i % 2 : 0].get();
    // A negative length leaves data and size at their defaults: the element is null but keeps its
    // type and its place.
    if (length >= 0) {
      if (static_cast<size_t>(length) > size - offset) return false;
      element.data = value.data + offset;
      element.size = length;
      offset += static_cast<size_t>(length);
    }
    elements.push_back(element);
  }
  return true;
}

bool splitFields(const Value& value, std::vector<Value>& fields) {
  fields.clear();
  const DataType* type = value.type;
  if (value.isNull() || !type || (type->type != CASS_VALUE_TYPE_UDT && type->type != CASS_VALUE_TYPE_TUPLE))
    return false;
  size_t size = static_cast<size_t>(value.size);
  size_t offset = 0;
  fields.reserve(type->subTypes.size());
  for (const DataTypePtr& fieldType : type->subTypes) {
    Value field;
    field.type = fieldType.get();
    // Once the bytes run out, the remaining fields are added as typed nulls, so fields has one
    // entry for each subtype.
    if (offset < size) {
      if (size - offset < 4) return false;
      int32_t length = readInt32(value.data + offset);
      offset += 4;
      if (length >= 0) {
        if (static_cast<size_t>(length) > size - offset) return false;
        field.data = value.data + offset;
        field.size = length;
        offset += static_cast<size_t>(length);
      }
    }
    fields.push_back(field);
  }
  // Bytes left over after the last known field make the value malformed; an empty value passes
  // with null fields.
  return offset == size;
}

void encodeInt16(std::vector<uint8_t>& out, int16_t value) { appendBigEndian(out, uint16_t(value), 2); }
void encodeInt32(std::vector<uint8_t>& out, int32_t value) { appendBigEndian(out, uint32_t(value), 4); }
void encodeInt64(std::vector<uint8_t>& out, int64_t value) { appendBigEndian(out, uint64_t(value), 8); }

void encodeFloat(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  appendBigEndian(out, bits, 4);
}

void encodeDouble(std::vector<uint8_t>& out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  appendBigEndian(out, bits, 8);
}

// Writes the two halves in the order getUuid reads them, so a UUID survives the round trip.
void encodeUuid(std::vector<uint8_t>& out, const CassUuid& value) {
  appendBigEndian(out, value.time_and_version, 8);
  appendBigEndian(out, value.clock_seq_and_node, 8);
}

} // namespace Orvel::CQLClient::ValueCodec
