/*
 * Feeds CQL type texts to DataType::fromCqlText through one table and compares the type found and
 * its direct sub-types. Malformed, empty and unsupported texts are expected back as CUSTOM with no
 * sub-types, not as an error.
 */
#include "CQLClient/src/protocol/DataType.h"

#include <gtest/gtest.h>

namespace Orvel::CQLClient {
namespace {

TEST(DataTypeTest, ParsesSchemaTypeTexts) {
  struct Case {
    const char* text;
    CassValueType type;
    std::vector<CassValueType> subTypes;
  };
  const Case cases[] = {
      {"text", CASS_VALUE_TYPE_VARCHAR, {}},
      {"int", CASS_VALUE_TYPE_INT, {}},
      {"timeuuid", CASS_VALUE_TYPE_TIMEUUID, {}},
      {"frozen<map<text, int>>", CASS_VALUE_TYPE_MAP, {CASS_VALUE_TYPE_VARCHAR, CASS_VALUE_TYPE_INT}},
      {"list<frozen<set<bigint>>>", CASS_VALUE_TYPE_LIST, {CASS_VALUE_TYPE_SET}},
      {"tuple<int, text, date>", CASS_VALUE_TYPE_TUPLE, {CASS_VALUE_TYPE_INT, CASS_VALUE_TYPE_VARCHAR, CASS_VALUE_TYPE_DATE}},
      {"frozen<address>", CASS_VALUE_TYPE_UDT, {}},
      {"duration", CASS_VALUE_TYPE_CUSTOM, {}},
      {"vector<float, 3>", CASS_VALUE_TYPE_CUSTOM, {}},
      {"'org.apache.cassandra.db.marshal.DynamicCompositeType'", CASS_VALUE_TYPE_CUSTOM, {}},
      {"", CASS_VALUE_TYPE_CUSTOM, {}},
      {"map<text", CASS_VALUE_TYPE_CUSTOM, {}},
  };
  for (const Case& c : cases) {
    DataTypePtr type = DataType::fromCqlText(c.text);
    EXPECT_EQ(type->type, c.type) << c.text;
    std::vector<CassValueType> subTypes;
    // Only one level is compared: for list<frozen<set<bigint>>> the list's sub-type is SET, and
    // the bigint inside it is not looked at. frozen<> leaves no node of its own.
    for (const auto& sub : type->subTypes) subTypes.push_back(sub->type);
    EXPECT_EQ(subTypes, c.subTypes) << c.text;
  }
}

} // namespace
} // namespace Orvel::CQLClient
