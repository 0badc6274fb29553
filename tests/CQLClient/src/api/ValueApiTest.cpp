/*
 * Builds values by hand in the wire format, wraps them with a type as a query result would, and
 * reads them back through the C API's getters and iterators. The byte helpers nest: counts and
 * lengths come from int32Bytes, item frames a payload, join strings the parts together, and
 * HeldValue keeps the bytes and type alive behind a handle. Malformed, null and wrongly typed
 * input is covered along with good input. The last test goes the other way, comparing the bytes of
 * a bound collection with ones built by the same helpers.
 */
#include <gtest/gtest.h>

#include "CQLClient/src/api/Handles.h"
#include "CQLClient/src/protocol/ValueCodec.h"

namespace Orvel::CQLClient {
namespace {

using Bytes = std::vector<uint8_t>;

// Serves both as the payload of an int and as the count or length in front of other data, so
// int32Bytes(2) may mean the value 2 or two entries.
Bytes int32Bytes(int32_t value) {
  Bytes out;
  ValueCodec::encodeInt32(out, value);
  return out;
}
// Puts the payload's length before it: item(text("b")) is 0, 0, 0, 1, 'b'. Empty input gives
// length 0, which is not a null, as that takes a negative length.
Bytes item(const Bytes& bytes) {
  Bytes out = int32Bytes(static_cast<int32_t>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Adds no framing of its own, so the caller puts the count first for lists, sets and maps, and
// leaves it out for user types and tuples.
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The order of subTypes matters: key then value for a map, one per field for a tuple, a single
// element type for a list or set.
DataTypePtr collection(CassValueType kind, std::vector<DataTypePtr> subTypes) {
  auto type = std::make_shared<DataType>();
  type->type = kind;
  type->subTypes = std::move(subTypes);
  return type;
}

// One value held the way a result holds it, reachable through the C API.
struct HeldValue {
  // The value below points into these two members, so they must live as long as its handle is
  // used. A copied HeldValue would still point at the bytes of the one it was copied from.
  DataTypePtr type;
  Bytes bytes;
  Value value;
  HeldValue(DataTypePtr t, Bytes b) : type(std::move(t)), bytes(std::move(b)) {
    // Taken from the members, since the constructor's parameters have already been moved from.
    value.type = type.get();
    value.data = bytes.data();
    // An empty vector gives size 0, not a negative size; the getter tests below still expect
    // CASS_ERROR_LIB_NULL_VALUE for it.
    value.size = static_cast<int32_t>(bytes.size());
  }
  const CassValue* handle() const { return toHandle<CassValue>(&value); }
};

// Copies the text out by pointer and length, so the result outlives the iterator that supplied the
// value. EXPECT is needed because gtest's ASSERT macros work only in functions returning void.
std::string stringOf(const CassValue* value) {
  const char* data = nullptr;
  size_t size = 0;
  EXPECT_EQ(cass_value_get_string(value, &data, &size), CASS_OK);
  return std::string(data, size);
}

// A failed read records the failure and carries on with 0.
int32_t intOf(const CassValue* value) {
  int32_t out = 0;
  EXPECT_EQ(cass_value_get_int32(value, &out), CASS_OK);
  return out;
}

TEST(ValueApiTest, MapIteratesPairwiseAndAsAlternatingCollection) {
  auto type = collection(CASS_VALUE_TYPE_MAP, {DataType::simple(CASS_VALUE_TYPE_VARCHAR), DataType::simple(CASS_VALUE_TYPE_INT)});
  // The count is of pairs, so 2 stands before four items. "b" comes before "a" so that an iterator
  // which sorted its keys would be caught.
  HeldValue map(type, join({int32Bytes(2), item(text("b")), item(int32Bytes(2)), item(text("a")), item(int32Bytes(1))}));
  EXPECT_EQ(cass_value_primary_sub_type(map.handle()), CASS_VALUE_TYPE_VARCHAR);
  EXPECT_EQ(cass_value_secondary_sub_type(map.handle()), CASS_VALUE_TYPE_INT);

  CassIterator* pairs = cass_iterator_from_map(map.handle());
  std::vector<std::pair<std::string, int32_t>> seen;
  while (cass_iterator_next(pairs))
    seen.emplace_back(stringOf(cass_iterator_get_map_key(pairs)), intOf(cass_iterator_get_map_value(pairs)));
  cass_iterator_free(pairs);
  // Server order, not sorted.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int32_t>>{{"b", 2}, {"a", 1}}));

  // The same bytes read as a collection take one step per key and one per value: two pairs give
  // four steps, each with the type of its own position.
  CassIterator* flat = cass_iterator_from_collection(map.handle());
  std::vector<CassValueType> types;
  while (cass_iterator_next(flat)) types.push_back(cass_value_type(cass_iterator_get_value(flat)));
  cass_iterator_free(flat);
  EXPECT_EQ(types, (std::vector<CassValueType>{CASS_VALUE_TYPE_VARCHAR, CASS_VALUE_TYPE_INT, CASS_VALUE_TYPE_VARCHAR,
                                               CASS_VALUE_TYPE_INT}));
}

TEST(ValueApiTest, NestedCollectionsCarryTheirOwnTypes) {
  auto inner = collection(CASS_VALUE_TYPE_LIST, {DataType::simple(CASS_VALUE_TYPE_INT)});
  auto outer = collection(CASS_VALUE_TYPE_SET, {inner});
  // Each inner list is framed as one item, with its own count inside that length: the first is 4 +
  // 4 + 4 = 12 bytes, the second 4 + 8 + 8 = 20.
  HeldValue set(outer, join({int32Bytes(2), item(join({int32Bytes(1), item(int32Bytes(5))})),
                             item(join({int32Bytes(2), item(int32Bytes(6)), item(int32Bytes(7))}))}));
  CassIterator* outerIt = cass_iterator_from_collection(set.handle());
  std::vector<std::vector<int32_t>> seen;
  while (cass_iterator_next(outerIt)) {
    const CassValue* element = cass_iterator_get_value(outerIt);
    EXPECT_EQ(cass_value_type(element), CASS_VALUE_TYPE_LIST);
    EXPECT_EQ(cass_value_primary_sub_type(element), CASS_VALUE_TYPE_INT);
    // A getter of the wrong kind fails and leaves the output alone.
    int32_t untouched = 99;
    EXPECT_EQ(cass_value_get_int32(element, &untouched), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
    EXPECT_EQ(untouched, 99);
    // Reads from the element the outer iterator handed out, so it is finished and freed before the
    // outer one advances.
    CassIterator* innerIt = cass_iterator_from_collection(element);
    // Started even before the first element is read, so an inner list that yielded nothing would
    // show up as an empty entry.
    seen.emplace_back();
    while (cass_iterator_next(innerIt)) seen.back().push_back(intOf(cass_iterator_get_value(innerIt)));
    cass_iterator_free(innerIt);
  }
  cass_iterator_free(outerIt);
  EXPECT_EQ(seen, (std::vector<std::vector<int32_t>>{{5}, {6, 7}}));
}

TEST(ValueApiTest, UserTypeAndTupleFields) {
  auto udt = std::make_shared<DataType>();
  udt->type = CASS_VALUE_TYPE_UDT;
  // Names and subTypes run in parallel: index 1 is "number" and an int.
  udt->fieldNames = {"street", "number", "zip"};
  udt->subTypes = {DataType::simple(CASS_VALUE_TYPE_VARCHAR), DataType::simple(CASS_VALUE_TYPE_INT),
                   DataType::simple(CASS_VALUE_TYPE_VARCHAR)};
  // The last field is missing from the data: it reads as null.
  HeldValue address(udt, join({item(text("Main")), item(int32Bytes(12))}));
  CassIterator* fields = cass_iterator_fields_from_user_type(address.handle());
  std::vector<std::string> names;
  std::vector<bool> nulls;
  // The type sets the number of steps, not the data: two items are present, yet three fields are
  // visited.
  while (cass_iterator_next(fields)) {
    const char* name;
    size_t length;
    ASSERT_EQ(cass_iterator_get_user_type_field_name(fields, &name, &length), CASS_OK);
    names.emplace_back(name, length);
    nulls.push_back(cass_value_is_null(cass_iterator_get_user_type_field_value(fields)) == cass_true);
  }
  cass_iterator_free(fields);
  EXPECT_EQ(names, (std::vector<std::string>{"street", "number", "zip"}));
  EXPECT_EQ(nulls, (std::vector<bool>{false, false, true}));

  // Tuples go through the same field iterator, with types but no fieldNames.
  auto tuple = collection(CASS_VALUE_TYPE_TUPLE, {DataType::simple(CASS_VALUE_TYPE_INT), DataType::simple(CASS_VALUE_TYPE_VARCHAR)});
  HeldValue pair(tuple, join({item(int32Bytes(3)), item(text("x"))}));
  CassIterator* elements = cass_iterator_fields_from_user_type(pair.handle());
  ASSERT_TRUE(cass_iterator_next(elements));
  const char* name;
  size_t length;
  // Asking for a tuple field's name succeeds and gives length 0 rather than an error.
  EXPECT_EQ(cass_iterator_get_user_type_field_name(elements, &name, &length), CASS_OK);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(intOf(cass_iterator_get_user_type_field_value(elements)), 3);
  ASSERT_TRUE(cass_iterator_next(elements));
  EXPECT_EQ(stringOf(cass_iterator_get_user_type_field_value(elements)), "x");
  EXPECT_FALSE(cass_iterator_next(elements));
  cass_iterator_free(elements);
}

TEST(ValueApiTest, HostileCollectionsIterateAsEmpty) {
  auto list = collection(CASS_VALUE_TYPE_LIST, {DataType::simple(CASS_VALUE_TYPE_INT)});
  const Bytes cases[] = {
      int32Bytes(0x7FFFFFFF),                       // huge count, no data
      join({int32Bytes(1), int32Bytes(100)}),       // element length past the end
      join({int32Bytes(-5)}),                       // negative count
      Bytes{0, 0},                                  // shorter than a count
  };
  for (const Bytes& bytes : cases) {
    HeldValue value(list, bytes);
    CassIterator* it = cass_iterator_from_collection(value.handle());
    // A malformed body does not stop the iterator from being made; it just has no first element.
    // Null is kept for values of the wrong type, as checked after the loop.
    ASSERT_NE(it, nullptr);
    EXPECT_FALSE(cass_iterator_next(it));
    cass_iterator_free(it);
  }
  // Not a collection at all.
  HeldValue number(DataType::simple(CASS_VALUE_TYPE_INT), int32Bytes(1));
  EXPECT_EQ(cass_iterator_from_collection(number.handle()), nullptr);
  EXPECT_EQ(cass_iterator_from_map(number.handle()), nullptr);
}

TEST(ValueApiTest, ScalarGettersCheckTypeSizeAndNull) {
  struct Case {
    CassValueType type;
    Bytes bytes;
    // Expected from the 64-bit getter: four types share it, a 3-byte bigint is malformed, an int
    // is refused for its type although its 4 bytes are well formed, and no bytes count as null.
    CassError int64Result;
  };
  const Case cases[] = {
      {CASS_VALUE_TYPE_BIGINT, Bytes(8, 0xFF), CASS_OK},
      {CASS_VALUE_TYPE_TIMESTAMP, Bytes(8, 0), CASS_OK},
      {CASS_VALUE_TYPE_TIME, Bytes(8, 1), CASS_OK},
      {CASS_VALUE_TYPE_COUNTER, Bytes(8, 2), CASS_OK},
      {CASS_VALUE_TYPE_BIGINT, Bytes(3, 0), CASS_ERROR_LIB_MALFORMED_RESPONSE},
      {CASS_VALUE_TYPE_INT, Bytes(4, 0), CASS_ERROR_LIB_INVALID_VALUE_TYPE},
      {CASS_VALUE_TYPE_BIGINT, Bytes(), CASS_ERROR_LIB_NULL_VALUE},
  };
  for (const Case& c : cases) {
    HeldValue value(DataType::simple(c.type), c.bytes);
    int64_t out = 0;
    EXPECT_EQ(cass_value_get_int64(value.handle(), &out), c.int64Result) << c.type;
  }
  // The loop compares result codes only. Here eight 0xFF bytes must come out as -1, which shows
  // the sign is kept.
  HeldValue big(DataType::simple(CASS_VALUE_TYPE_BIGINT), Bytes(8, 0xFF));
  int64_t out = 0;
  cass_value_get_int64(big.handle(), &out);
  EXPECT_EQ(out, -1);

  // Only the type is filled in: a Value left at its defaults must read as null.
  Value null;
  null.type = DataType::simple(CASS_VALUE_TYPE_INT).get();
  EXPECT_TRUE(cass_value_is_null(toHandle<CassValue>(&null)));

  auto decimalType = DataType::simple(CASS_VALUE_TYPE_DECIMAL);
  // A decimal is a 4-byte scale followed by the unscaled varint: 0x04D2 is 1234, which with scale
  // 2 means 12.34. The size returned covers the varint alone, hence 2 and not 6.
  HeldValue decimal(decimalType, join({int32Bytes(2), Bytes{0x04, 0xD2}}));
  const cass_byte_t* varint;
  size_t size;
  int32_t scale;
  ASSERT_EQ(cass_value_get_decimal(decimal.handle(), &varint, &size, &scale), CASS_OK);
  EXPECT_EQ(scale, 2);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(varint[1], 0xD2);

  HeldValue inet(DataType::simple(CASS_VALUE_TYPE_INET), Bytes{127, 0, 0, 1});
  CassInet address;
  ASSERT_EQ(cass_value_get_inet(inet.handle(), &address), CASS_OK);
  EXPECT_EQ(address.address_length, 4);
  // An address has 4 or 16 bytes, so 3 cannot be one.
  HeldValue badInet(DataType::simple(CASS_VALUE_TYPE_INET), Bytes{1, 2, 3});
  EXPECT_EQ(cass_value_get_inet(badInet.handle(), &address), CASS_ERROR_LIB_MALFORMED_RESPONSE);
}

TEST(ValueApiTest, DurationsAreReadFromTheirCustomClassOnly) {
  auto duration = std::make_shared<DataType>();
  duration->type = CASS_VALUE_TYPE_CUSTOM;
  duration->customClass = "org.apache.cassandra.db.marshal.DurationType";
  // In the second row 0x81 0x00 carries 256, which zigzag turns into 128, and 0xC0 starts three
  // bytes carrying 1, which is -1. The malformed rows are one with no nanos, one with a byte left
  // over, and one whose months need 64 bits and cannot fit an int32.
  struct Case {
    Bytes bytes;
    CassError result;
    int32_t months, days;
    int64_t nanos;
  };
  // Signed vints, zigzag-encoded: 1 -> 0x02, -1 -> 0x01; 0x80-0xBF start
  // two bytes, 0xFF nine.
  const Case cases[] = {
      {Bytes{0x02, 0x01, 0x00}, CASS_OK, 1, -1, 0},
      {Bytes{0x81, 0x00, 0x00, 0xC0, 0x00, 0x01}, CASS_OK, 128, 0, -1},
      {join({Bytes{0x00, 0x00, 0xFF}, Bytes(7, 0xFF), Bytes{0xFE}}), CASS_OK, 0, 0, INT64_MAX},
      {Bytes{0x00, 0x00}, CASS_ERROR_LIB_MALFORMED_RESPONSE, 0, 0, 0},
      {Bytes{0x00, 0x00, 0x00, 0x00}, CASS_ERROR_LIB_MALFORMED_RESPONSE, 0, 0, 0},
      {join({Bytes{0xFF}, Bytes(8, 0xFF), Bytes{0x00, 0x00}}), CASS_ERROR_LIB_MALFORMED_RESPONSE, 0, 0, 0},
      {Bytes{}, CASS_ERROR_LIB_NULL_VALUE, 0, 0, 0},
  };
  for (const Case& row : cases) {
    HeldValue value(duration, row.bytes);
    cass_int32_t months = 0, days = 0;
    cass_int64_t nanos = 0;
    ASSERT_EQ(cass_value_get_duration(value.handle(), &months, &days, &nanos), row.result);
    // The expected numbers in failing rows are only fillers, so they are not compared.
    if (row.result == CASS_OK) {
      EXPECT_EQ(months, row.months);
      EXPECT_EQ(days, row.days);
      EXPECT_EQ(nanos, row.nanos);
    }
  }
  auto vector = std::make_shared<DataType>();
  vector->type = CASS_VALUE_TYPE_CUSTOM;
  vector->customClass = "org.apache.cassandra.db.marshal.VectorType";
  // Three zero bytes would decode as a valid duration, so this refusal can only come from the
  // class name.
  HeldValue other(vector, Bytes{0x00, 0x00, 0x00});
  cass_int32_t months = 0, days = 0;
  cass_int64_t nanos = 0;
  EXPECT_EQ(cass_value_get_duration(other.handle(), &months, &days, &nanos), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
  HeldValue number(DataType::simple(CASS_VALUE_TYPE_INT), int32Bytes(1));
  EXPECT_EQ(cass_value_get_duration(number.handle(), &months, &days, &nanos), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
}

TEST(ValueApiTest, BoundCollectionsSerializeLikeTheServerExpects) {
  CassCollection* map = cass_collection_new(CASS_COLLECTION_TYPE_MAP, 4);
  cass_collection_append_string_n(map, "k", 1);
  cass_collection_append_int32(map, 5);
  CassStatement* statement = cass_statement_new("INSERT", 2);
  EXPECT_EQ(cass_statement_bind_collection(statement, 0, map), CASS_OK);
  // Two parameters mean indexes 0 and 1; index 2 is the first one outside.
  EXPECT_EQ(cass_statement_bind_int32(statement, 2, 1), CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS);
  // Leaves a key without its value, three items in all, which a map cannot be bound with. Slot 0
  // was bound before this and must not change, as the comparison below shows.
  cass_collection_append_string_n(map, "odd", 3);
  EXPECT_EQ(cass_statement_bind_collection(statement, 1, map), CASS_ERROR_LIB_INVALID_ITEM_COUNT);
  const Statement* inner = fromHandle<Statement>(statement);
  std::string_view encoded = inner->values.valueBytes(0);
  // Two appended items make one pair, so the count is 1.
  Bytes expected = join({int32Bytes(1), item(text("k")), item(int32Bytes(5))});
  EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), expected);
  cass_statement_free(statement);
  cass_collection_free(map);
}

} // namespace
} // namespace Orvel::CQLClient
