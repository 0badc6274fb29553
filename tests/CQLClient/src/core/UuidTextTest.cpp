/*
 * Checks the C API's conversion between UUID text and its two 64-bit halves, and the length that
 * the inet initialisers record for 4-byte and 16-byte addresses.
 */
#include "CQLClient/src/core/UuidText.h"

#include <gtest/gtest.h>

namespace Orvel::CQLClient {
namespace {

TEST(UuidTextTest, CanonicalTextRoundTripsInRfcByteOrder) {
  CassUuid uuid{};
  ASSERT_EQ(cass_uuid_from_string("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", &uuid), CASS_OK);
  // The first 16 hex digits fill this half in the order written, with no swapping of time fields;
  // upper-case input is accepted and printed back in lower case.
  EXPECT_EQ(uuid.time_and_version, 0x0F1E2D3C4B5A6978ULL);
  EXPECT_EQ(uuid.clock_seq_and_node, 0x8796A5B4C3D2E1F0ULL);
  char text[CASS_UUID_STRING_LENGTH];
  cass_uuid_string(uuid, text);
  EXPECT_STREQ(text, "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
}

TEST(UuidTextTest, RejectsMalformedText) {
  const char* cases[] = {"", "0f1e2d3c4b5a697887 96a5b4c3d2e1f0", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f",
                         "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1fg", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f00",
                         "0f1e2d3c+4b5a-6978-8796-a5b4c3d2e1f0"};
  for (const char* text : cases) {
    // 1 and 2 are markers: a rejected text has to leave time_and_version at 1.
    CassUuid uuid{1, 2};
    EXPECT_NE(cass_uuid_from_string(text, &uuid), CASS_OK) << text;
    EXPECT_EQ(uuid.time_and_version, 1u);
  }
}

TEST(UuidTextTest, InetHelpersSetLength) {
  const cass_uint8_t v4[4] = {10, 0, 0, 1};
  CassInet inet = cass_inet_init_v4(v4);
  EXPECT_EQ(inet.address_length, 4);
  EXPECT_EQ(inet.address[3], 1);
  cass_uint8_t v6[16] = {};
  v6[15] = 1;
  inet = cass_inet_init_v6(v6);
  EXPECT_EQ(inet.address_length, 16);
  EXPECT_EQ(inet.address[15], 1);
}

} // namespace
} // namespace Orvel::CQLClient
