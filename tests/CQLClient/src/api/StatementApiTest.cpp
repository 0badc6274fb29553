#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CQLClient/src/api/Handles.h"

namespace Orvel::CQLClient {
namespace {

// A value longer than a [bytes] length can say is refused before any byte is
// read: the pointer below covers only a few bytes.
TEST(StatementApiTest, ValuesOverTheBytesLimitAreRefusedAtBind) {
  const char small[8] = "0123456";
  const auto* bytes = reinterpret_cast<const cass_byte_t*>(small);
  const size_t over = size_t(INT32_MAX) + 1;
  CassStatement* statement = cass_statement_new("q", 1);
  ASSERT_EQ(cass_statement_bind_int32(statement, 0, 7), CASS_OK);
  EXPECT_EQ(cass_statement_bind_bytes(statement, 0, bytes, over), CASS_ERROR_LIB_MESSAGE_ENCODE);
  EXPECT_EQ(cass_statement_bind_string_n(statement, 0, small, over), CASS_ERROR_LIB_MESSAGE_ENCODE);
  EXPECT_EQ(cass_statement_bind_decimal(statement, 0, bytes, size_t(INT32_MAX) - 3, 2), CASS_ERROR_LIB_MESSAGE_ENCODE);
  // The earlier value stays bound, untouched.
  const BoundValues& values = fromHandle<Statement>(statement)->values;
  EXPECT_EQ(values.slots[0].size, 4);
  EXPECT_EQ(values.valueBytes(0), std::string_view("\0\0\0\7", 4));
  // A value that fits replaces it.
  EXPECT_EQ(cass_statement_bind_decimal(statement, 0, bytes, 4, 2), CASS_OK);
  EXPECT_EQ(values.slots[0].size, 8);
  cass_statement_free(statement);
}

// Rebinding one statement in a loop (a prepared insert bound per row) keeps
// its memory at the size of its values, and a batch copy carries no dead bytes.
TEST(StatementApiTest, RebindingReusesTheSlot) {
  CassStatement* statement = cass_statement_new("q", 3);
  const BoundValues& values = fromHandle<Statement>(statement)->values;
  std::string kib(1024, 'k');
  for (int round = 0; round < 200000; ++round) {
    kib[0] = static_cast<char>('a' + round % 26);
    ASSERT_EQ(cass_statement_bind_string_n(statement, 1, kib.data(), kib.size()), CASS_OK);
  }
  EXPECT_LE(values.data.size(), 2 * kib.size());
  EXPECT_EQ(values.valueBytes(1), kib);

  // Values of changing sizes, nulls and rebinds of the other slots keep every
  // slot's own bytes.
  struct Step {
    size_t index;
    std::string value; // "-" binds null
  };
  const Step steps[] = {{0, "short"},      {2, std::string(300, 'z')}, {0, std::string(600, 'L')},
                        {1, "-"},          {0, "s"},                   {1, std::string(2000, 'y')},
                        {2, "tiny"},       {0, std::string(5000, 'G')}, {2, "-"},
                        {2, "back again"}};
  std::string expected[3] = {"", kib, ""};
  for (const Step& step : steps) {
    if (step.value == "-") {
      ASSERT_EQ(cass_statement_bind_null(statement, step.index), CASS_OK);
    } else {
      ASSERT_EQ(cass_statement_bind_string_n(statement, step.index, step.value.data(), step.value.size()), CASS_OK);
    }
    expected[step.index] = step.value;
    for (size_t i = 0; i < 3; ++i) {
      if (expected[i] == "-") {
        EXPECT_EQ(values.slots[i].size, -1) << i;
      } else {
        EXPECT_EQ(values.valueBytes(i), expected[i]) << i;
      }
    }
    EXPECT_LE(values.deadBytes(), values.data.size() - values.deadBytes());
  }

  CassBatch* batch = cass_batch_new(CASS_BATCH_TYPE_UNLOGGED);
  ASSERT_EQ(cass_batch_add_statement(batch, statement), CASS_OK);
  const BoundValues& copied = fromHandle<Batch>(batch)->statements.back().values;
  EXPECT_EQ(copied.deadBytes(), 0u);
  EXPECT_EQ(copied.data.size(), 5000u + 2000u + 10u);
  EXPECT_EQ(copied.valueBytes(0), expected[0]);
  EXPECT_EQ(copied.valueBytes(2), "back again");
  cass_batch_free(batch);
  cass_statement_free(statement);
}

} // namespace
} // namespace Orvel::CQLClient
