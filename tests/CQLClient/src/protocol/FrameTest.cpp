/*
 * Compares the request bodies built by Messages, and the frame header's encoding, with byte lists
 * written out by hand. The query, execute and batch tests fill parameters or bound values, build a
 * body and check its bytes; the 9-byte header is not part of a body and has its own round trip.
 * Parameters and batch entries only point to values and paging state, so those locals must live
 * until the body is built.
 */
#include "CQLClient/src/protocol/Frame.h"

#include <gtest/gtest.h>

namespace Orvel::CQLClient {
namespace {

// Takes ints so that one list can mix characters and values above 127 without a narrowing error.
std::vector<uint8_t> bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

TEST(FrameTest, HeaderRoundTripsNegativeStreams) {
  FrameHeader header;
  header.version = 0x84;
  header.flags = 0x08;
  header.stream = -1;
  header.opcode = 0x0C;
  header.length = 0x01020304;
  uint8_t encoded[kFrameHeaderSize];
  header.encode(encoded);
  // Multi-byte fields are big-endian: stream -1 becomes FF FF, and the length ends the header as
  // 1, 2, 3, 4.
  EXPECT_EQ(std::vector<uint8_t>(encoded, encoded + 9), bytes({0x84, 0x08, 0xFF, 0xFF, 0x0C, 1, 2, 3, 4}));
  FrameHeader decoded = FrameHeader::decode(encoded);
  EXPECT_EQ(decoded.stream, -1);
  EXPECT_EQ(decoded.length, 0x01020304u);
}

TEST(FrameTest, QueryCarriesConsistencyPageSizeAndPagingState) {
  std::string state = "ST";
  QueryParameters parameters;
  parameters.consistency = CASS_CONSISTENCY_QUORUM;
  parameters.pageSize = 100;
  parameters.pagingState = &state;
  RequestBody body = Messages::query(4, "SELECT 1", parameters);
  EXPECT_EQ(body.opcode, Opcode::Query);
  // After the text come consistency 4, flags 0x0C (page size 0x04 plus paging state 0x08), the
  // page size and the state with its 4-byte length.
  EXPECT_EQ(body.bytes, bytes({0, 0, 0, 8, 'S', 'E', 'L', 'E', 'C', 'T', ' ', '1', 0, 4, 0x0C, 0, 0, 0, 100, 0, 0, 0, 2,
                               'S', 'T'}));
}

TEST(FrameTest, ExecuteSendsValuesNullsAndUnset) {
  BoundValues values;
  values.resize(3);
  values.begin(0).push_back(7);
  values.finish();
  values.setNull(1); // index 2 stays unset
  QueryParameters parameters;
  parameters.consistency = CASS_CONSISTENCY_ONE;
  parameters.values = &values;
  RequestBody v4 = Messages::execute(4, "ID", parameters);
  // Three values follow flags 0x01: length 1 with the byte 7, length -1 for null, length -2 for
  // unset.
  EXPECT_EQ(v4.bytes, bytes({0, 2, 'I', 'D', 0, 1, 0x01, 0, 3, 0, 0, 0, 1, 7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                             0xFE}));
  // v3 knows no "unset": it becomes null.
  RequestBody v3 = Messages::execute(3, "ID", parameters);
  // The last byte tells the two apart: -1 ends in FF, -2 in FE.
  EXPECT_EQ(v3.bytes.back(), 0xFF);
}

TEST(FrameTest, BatchListsPreparedEntries) {
  BoundValues values;
  values.resize(1);
  values.begin(0).push_back(1);
  values.finish();
  std::vector<Messages::BatchEntry> entries = {{"A", "", &values}, {"", "Q", nullptr}};
  RequestBody body = Messages::batch(4, CASS_BATCH_TYPE_UNLOGGED, entries, CASS_CONSISTENCY_LOCAL_ONE);
  EXPECT_EQ(body.opcode, Opcode::Batch);
  // Kind 1 is followed by an id, kind 0 by a query text; the entry without values still writes a
  // zero count.
  EXPECT_EQ(body.bytes, bytes({1, 0, 2, 1, 0, 1, 'A', 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 'Q', 0, 0, 0, 0x0A, 0}));
}

TEST(FrameTest, WriteTimeGoesLastAsTheDefaultTimestamp) {
  const std::vector<int> time = {0, 0, 0x05, 0xAF, 0x1B, 0x2C, 0x3D, 0x4E};
  QueryParameters parameters;
  parameters.consistency = CASS_CONSISTENCY_ONE;
  parameters.pageSize = 100;
  parameters.timestamp = 0x05AF1B2C3D4E;
  std::vector<uint8_t> query = Messages::query(4, "Q", parameters).bytes;
  // Flags 0x24 are page size (0x04) plus default timestamp (0x20).
  std::vector<uint8_t> expected = bytes({0, 0, 0, 1, 'Q', 0, 1, 0x24, 0, 0, 0, 100});
  expected.insert(expected.end(), time.begin(), time.end());
  EXPECT_EQ(query, expected);
  std::vector<Messages::BatchEntry> entries = {{"", "Q", nullptr}};
  std::vector<uint8_t> batch =
      Messages::batch(4, CASS_BATCH_TYPE_UNLOGGED, entries, CASS_CONSISTENCY_ONE, 0x05AF1B2C3D4E).bytes;
  expected = bytes({1, 0, 1, 0, 0, 0, 0, 1, 'Q', 0, 0, 0, 1, 0x20});
  expected.insert(expected.end(), time.begin(), time.end());
  EXPECT_EQ(batch, expected);
}

TEST(FrameTest, WriteTimesOfTheProcessStrictlyIncrease) {
  // More than a clock tick's worth, so that equal clock readings occur.
  int64_t last = nextTimestamp();
  for (int i = 0; i < 10000; ++i) {
    const int64_t next = nextTimestamp();
    ASSERT_GT(next, last);
    last = next;
  }
}

TEST(FrameTest, StartupAndPlainAuthentication) {
  RequestBody startup = Messages::startup();
  EXPECT_EQ(startup.bytes, bytes({0, 1, 0, 11, 'C', 'Q', 'L', '_', 'V', 'E', 'R', 'S', 'I', 'O', 'N', 0, 5, '3', '.',
                                  '0', '.', '0'}));
  // The explicit length 5 keeps the NUL bytes; without it the string would end at the first one.
  EXPECT_EQ(Messages::plainAuthToken("u", "pw"), std::string("\0u\0pw", 5));
}

} // namespace
} // namespace Orvel::CQLClient
