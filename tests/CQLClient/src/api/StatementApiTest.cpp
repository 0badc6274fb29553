#include <gtest/gtest.h>

#include <cstdint>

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

} // namespace
} // namespace Orvel::CQLClient
