/*
 * Builds response bodies byte by byte with ByteWriter and checks what ResponseDecoder makes of
 * them: rows, prepared statements, other result kinds, server errors and the optional parts before
 * a message. Damaged bodies and cuts of them must end in a ProtocolError. For pages of cells, a
 * plain reading with ByteReader serves as the reference, so the decoder has to agree with it on
 * values, positions and error texts. A ByteWriter appends to the vector it was given, so a test
 * can clear that vector and go on with the same writer.
 */
#include "CQLClient/src/protocol/ResponseDecoder.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "CQLClient/src/protocol/ByteReader.h"
#include "CQLClient/src/protocol/ByteWriter.h"
#include "CQLClient/src/protocol/ProtocolError.h"
#include "CQLClient/src/protocol/ValueCodec.h"

namespace Orvel::CQLClient {
namespace {

// Builds a Rows result: global keyspace and table, the given columns (name, type
// option bytes) and rows of raw cells (nullopt = null).
struct RowsBuilder {
  // Must stay declared before writer: members are initialised in this order, and the writer is
  // bound to this vector.
  std::vector<uint8_t> body;
  ByteWriter writer{body};

  // Writes everything up to the row count, in the protocol's order: kind 2 (Rows), flags, column
  // count, the paging state if there is one, the table, then the columns. The caller goes on with
  // rowCount() and then the cells, row by row.
  RowsBuilder(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& columns, const std::string& pagingState = "") {
    writer.writeInt(2);
    // Bit 0x0001 says that keyspace and table are written once for all columns; bit 0x0002 says
    // that a paging state follows the column count.
    int32_t flags = 0x0001 | (pagingState.empty() ? 0 : 0x0002);
    writer.writeInt(flags);
    writer.writeInt(static_cast<int32_t>(columns.size()));
    if (!pagingState.empty()) writer.writeBytes(pagingState.data(), pagingState.size());
    writer.writeString("ks");
    writer.writeString("t");
    for (const auto& [name, option] : columns) {
      writer.writeString(name);
      writer.writeRaw(option.data(), option.size());
    }
  }
  void rowCount(int32_t count) { writer.writeInt(count); }
  void cell(const std::vector<uint8_t>& bytes) { writer.writeBytes(bytes.data(), bytes.size()); }
  // A length of -1 with no bytes after it is a null; an empty value has length 0.
  void nullCell() { writer.writeInt(-1); }
};

// A type option is its id as two big-endian bytes: 0x0009 gives 00 09. Types with parameters
// append their own options after it.
std::vector<uint8_t> option(uint16_t id) { return {uint8_t(id >> 8), uint8_t(id)}; }
std::vector<uint8_t> int32Bytes(int32_t value) {
  std::vector<uint8_t> out;
  ValueCodec::encodeInt32(out, value);
  return out;
}
std::vector<uint8_t> text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(ResponseDecoderTest, DecodesRowsWithPagingStateAndNulls) {
  RowsBuilder rows({{"id", option(CASS_VALUE_TYPE_INT)}, {"name", option(CASS_VALUE_TYPE_VARCHAR)}}, "PAGE");
  rows.rowCount(2);
  rows.cell(int32Bytes(7));
  rows.cell(text("seven"));
  rows.cell(int32Bytes(-1));
  rows.nullCell();
  auto result = ResponseDecoder::decodeResult(4, rows.body, 0);
  ASSERT_EQ(result->kind, ResultKind::Rows);
  EXPECT_TRUE(result->hasMorePages);
  EXPECT_EQ(result->pagingState, "PAGE");
  ASSERT_EQ(result->rowCount, 2u);
  ASSERT_EQ(result->columnCount, 2u);
  EXPECT_EQ(result->metadata->columns[1].name, "name");
  EXPECT_EQ(result->metadata->columns[1].keyspace, "ks");
  int32_t value = 0;
  // Cells lie in one flat list, row after row: with 2 columns, cells[2] is the id of the second
  // row and cells[3] its name.
  EXPECT_EQ(ValueCodec::getInt32(result->cells[0], value), CASS_OK);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(result->cells[1].bytes(), "seven");
  EXPECT_EQ(ValueCodec::getInt32(result->cells[2], value), CASS_OK);
  EXPECT_EQ(value, -1);
  EXPECT_TRUE(result->cells[3].isNull());
}

TEST(ResponseDecoderTest, RejectsHostileRowsWithoutReadingPastTheEnd) {
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
  };
  std::vector<Case> cases;
  {
    RowsBuilder rows({{"id", option(CASS_VALUE_TYPE_INT)}});
    // Each cell takes at least the 4 bytes of its length, so such a count can be refused from the
    // bytes left, before any memory is sized by it.
    rows.rowCount(0x7FFFFFFF); // huge count, no data
    cases.push_back({"huge row count", rows.body});
  }
  {
    RowsBuilder rows({{"id", option(CASS_VALUE_TYPE_INT)}});
    rows.rowCount(1);
    // The length promises 1000 bytes, but only the 4 of the next writeInt follow.
    rows.writer.writeInt(1000); // cell length past the end
    rows.writer.writeInt(1);
    cases.push_back({"cell length past the end", rows.body});
  }
  {
    RowsBuilder rows({{"id", option(0x00FF)}}); // unknown type id
    // No row is needed: the type is read with the column metadata, before the rows.
    rows.rowCount(0);
    cases.push_back({"unknown type", rows.body});
  }
  {
    std::vector<uint8_t> body;
    ByteWriter writer(body);
    writer.writeInt(2);
    writer.writeInt(0);
    writer.writeInt(0x10000000); // column count past the end
    cases.push_back({"huge column count", body});
  }
  {
    std::vector<uint8_t> body;
    ByteWriter writer(body);
    writer.writeInt(2);
    writer.writeInt(1);
    writer.writeInt(1);
    writer.writeString("ks");
    // The length says 200 bytes and none follow.
    writer.writeShort(200); // table name longer than the data
    cases.push_back({"truncated string", body});
  }
  {
    std::vector<uint8_t> body;
    ByteWriter writer(body);
    writer.writeInt(99); // unknown result kind
    cases.push_back({"unknown kind", body});
  }
  {
    // type nesting deeper than any real schema: list<list<list<...>>>
    std::vector<uint8_t> nested;
    // Each 00 20 is a list whose element type is the option after it, so this makes 5000 levels
    // around one int. A decoder that recursed without a limit could use up the stack here.
    for (int i = 0; i < 5000; ++i) nested.insert(nested.end(), {0x00, 0x20});
    nested.insert(nested.end(), {0x00, 0x09});
    RowsBuilder rows({{"deep", nested}});
    rows.rowCount(0);
    cases.push_back({"deep nesting", rows.body});
  }
  {
    // Many small columns whose types add up past the per-message budget.
    std::vector<uint8_t> tuple = {0x00, 0x31, 0x03, 0xE8}; // tuple of 1000 ints
    for (int i = 0; i < 1000; ++i) tuple.insert(tuple.end(), {0x00, 0x09});
    std::vector<std::pair<std::string, std::vector<uint8_t>>> columns;
    // Each column has 1 tuple and 1000 ints, 1001 types; 120 columns make 120,120. The nesting is
    // shallow, so a depth limit alone would not stop this body.
    for (int i = 0; i < 120; ++i) columns.emplace_back("c", tuple);
    RowsBuilder rows(columns);
    rows.rowCount(0);
    cases.push_back({"type node budget", rows.body});
  }
  for (const Case& c : cases) {
    EXPECT_THROW(ResponseDecoder::decodeResult(4, c.body, 0), ProtocolError) << c.what;
    // Every truncation of the body fails cleanly as well.
    size_t stride = std::max<size_t>(3, c.body.size() / 60);
    for (size_t size = 0; size < c.body.size(); size += stride) {
      std::vector<uint8_t> cut(c.body.begin(), c.body.begin() + static_cast<std::ptrdiff_t>(size));
      EXPECT_THROW(ResponseDecoder::decodeResult(4, cut, 0), ProtocolError) << c.what << " cut at " << size;
    }
  }
}

// The cells of rowCount rows of columnCount read one by one with ByteReader
// from offset, or the error's text: what the page decoder must give.
std::string readCellsOneByOne(const std::vector<uint8_t>& body, size_t offset, size_t rowCount, size_t columnCount,
                              std::vector<Value>& cells) {
  ByteReader reader(body.data() + offset, body.size() - offset);
  // The least a page can take is 4 bytes per cell. The text must be the decoder's own word for
  // word, since the caller compares the two.
  if (rowCount * columnCount * 4 > reader.remaining()) return "row count past the end of the message";
  try {
    for (size_t i = 0; i < rowCount * columnCount; ++i) {
      Value cell;
      cell.data = reader.readBytes(cell.size);
      cells.push_back(cell);
    }
  } catch (const ProtocolError& error) {
    return error.what();
  }
  return "";
}

TEST(ResponseDecoderTest, DecodesPagesCellByCellAndRefusesCellsPastTheEnd) {
  struct Case {
    const char* what;
    int32_t rowCount;
    // Needs rowCount times 3 entries, as the page below has three columns.
    std::vector<int32_t> lengths; // per cell: its [bytes] length, the value's bytes follow (a byte each)
    size_t extraBytes;            // after the cells
  };
  const Case cases[] = {
      {"zero rows", 0, {}, 0},
      {"zero rows, bytes after", 0, {}, 5},
      {"one row: empty, null, odd negative length", 1, {0, -1, -7}, 0},
      {"one row of values", 1, {4, 5, 1}, 0},
      {"two rows, bytes after", 2, {4, 0, -1, 4, 3, 2}, 3},
      // Lengths that need every byte: no slack past the cells' lengths.
      {"exact fit", 2, {1, 2, 3, 0, -1, 9}, 0},
  };
  for (const Case& c : cases) {
    RowsBuilder rows({{"a", option(CASS_VALUE_TYPE_INT)}, {"b", option(CASS_VALUE_TYPE_VARCHAR)},
                      {"c", option(CASS_VALUE_TYPE_BLOB)}});
    rows.rowCount(c.rowCount);
    const size_t cellsStart = rows.body.size();
    uint8_t next = 0;
    for (int32_t length : c.lengths) {
      rows.writer.writeInt(length);
      // The counter gives the value bytes running numbers. A negative length writes no bytes, as
      // the loop does not run.
      for (int32_t i = 0; i < length; ++i) rows.writer.writeByte(++next);
    }
    for (size_t i = 0; i < c.extraBytes; ++i) rows.writer.writeByte(0xEE);
    // The whole page, then every cut of its cells.
    for (size_t size = rows.body.size(); size + 1 > cellsStart; --size) {
      SCOPED_TRACE(std::string(c.what) + " cut at " + std::to_string(size));
      const std::vector<uint8_t> body(rows.body.begin(), rows.body.begin() + static_cast<std::ptrdiff_t>(size));
      std::vector<Value> expected;
      const std::string expectedError =
          readCellsOneByOne(body, cellsStart, static_cast<size_t>(c.rowCount), 3, expected);
      std::shared_ptr<ResultData> result;
      std::string error;
      try {
        result = ResponseDecoder::decodeResult(4, body, 0);
      } catch (const ProtocolError& raised) {
        error = raised.what();
      }
      ASSERT_EQ(error, expectedError);
      // Both sides refused this cut with the same text, so there is no result to compare.
      if (!error.empty()) continue;
      ASSERT_EQ(result->rowCount, static_cast<size_t>(c.rowCount));
      ASSERT_EQ(result->cells.size(), expected.size());
      for (size_t i = 0; i < expected.size(); ++i) {
        const Value& cell = result->cells[i];
        // A cell holds a bare pointer to its column's type, the very object the metadata owns;
        // cell i belongs to column i % 3.
        EXPECT_EQ(cell.type, result->metadata->columns[i % 3].type.get()) << i;
        EXPECT_EQ(cell.size, expected[i].size) << i;
        // Offsets in the body (the result holds its own copy).
        EXPECT_EQ(cell.data ? cell.data - result->body.data() : -1,
                  expected[i].data ? expected[i].data - body.data() : -1)
            << i;
      }
    }
  }
  // A value that fits the bytes left but leaves too few for the cells after
  // it: the error is the later cell's, as a cell-by-cell read finds it.
  RowsBuilder rows({{"a", option(CASS_VALUE_TYPE_BLOB)}});
  rows.rowCount(3); // 12 bytes follow: each cell's 4-byte length fits
  // This cell uses 4 + 6 of the 12 bytes, so 2 are left where the next cell's 4-byte length is
  // due.
  rows.writer.writeInt(6);
  for (int i = 0; i < 8; ++i) rows.writer.writeByte(0);
  try {
    ResponseDecoder::decodeResult(4, rows.body, 0);
    ADD_FAILURE() << "no error";
  } catch (const ProtocolError& error) {
    EXPECT_STREQ(error.what(), "truncated message: 4 bytes needed, 2 left");
  }
}

TEST(ResponseDecoderTest, DecodesPreparedWithPartitionKeyIndexes) {
  std::vector<uint8_t> body;
  ByteWriter writer(body);
  writer.writeInt(4);
  writer.writeShortBytes("ID42");
  writer.writeInt(1);  // flags: global keyspace and table
  writer.writeInt(2);  // two bind columns
  writer.writeInt(1);  // one partition key component
  // The key is the second bind column, k, not the first: the index counts from 0.
  writer.writeShort(1);
  writer.writeString("ks");
  writer.writeString("t");
  writer.writeString("v");
  writer.writeShort(CASS_VALUE_TYPE_VARCHAR);
  writer.writeString("k");
  writer.writeShort(CASS_VALUE_TYPE_INT);
  writer.writeInt(0x0004); // result metadata: no metadata
  writer.writeInt(0);
  auto result = ResponseDecoder::decodeResult(4, body, 0);
  ASSERT_EQ(result->kind, ResultKind::Prepared);
  EXPECT_EQ(result->preparedId, "ID42");
  ASSERT_EQ(result->bindMetadata->columns.size(), 2u);
  EXPECT_EQ(result->bindMetadata->partitionKeyIndexes, std::vector<uint16_t>{1});
  EXPECT_EQ(result->bindMetadata->columns[1].keyspace, "ks");

  // A partition key index past the bind columns is refused.
  body[4 + 2 + 4 + 4 + 4 + 4 + 1] = 9;
  EXPECT_THROW(ResponseDecoder::decodeResult(4, body, 0), ProtocolError);
}

TEST(ResponseDecoderTest, DecodesOtherResultKindsAndErrors) {
  std::vector<uint8_t> body;
  ByteWriter writer(body);
  writer.writeInt(3);
  writer.writeString("Shop");
  EXPECT_EQ(ResponseDecoder::decodeResult(4, body, 0)->keyspace, "Shop");

  // Empties the vector the writer appends to, so the next message starts at offset 0.
  body.clear();
  writer.writeInt(5);
  writer.writeString("CREATED");
  writer.writeString("TABLE");
  writer.writeString("ks");
  writer.writeString("t");
  auto change = ResponseDecoder::decodeResult(4, body, 0);
  EXPECT_EQ(change->changeTarget, "TABLE");
  EXPECT_EQ(change->changeName, "t");

  body.clear();
  // This code is followed, after the text, by the id the server does not know, which the caller
  // needs to prepare the statement again.
  writer.writeInt(0x2500);
  writer.writeString("Unknown prepared");
  writer.writeShortBytes("ID");
  ServerError error = ResponseDecoder::decodeError(body.data(), body.size());
  EXPECT_EQ(error.code, 0x2500);
  EXPECT_EQ(error.message, "Unknown prepared");
  EXPECT_EQ(error.unpreparedId, "ID");
  // Seven bytes hold the code, the text's length and only one of its 16 characters.
  EXPECT_THROW(ResponseDecoder::decodeError(body.data(), 7), ProtocolError);

  // Time-outs say how many replicas answered, and whether the data came.
  body.clear();
  writer.writeInt(0x1200);
  writer.writeString("Operation timed out");
  writer.writeShort(0x0004);
  writer.writeInt(2);
  writer.writeInt(2);
  // A read time-out ends with one byte, 0 when the data did not come; the write time-out below
  // ends with a write type instead.
  body.push_back(0);
  error = ResponseDecoder::decodeError(body.data(), body.size());
  EXPECT_EQ(error.received, 2);
  EXPECT_EQ(error.blockFor, 2);
  EXPECT_FALSE(error.dataPresent);
  body.clear();
  writer.writeInt(0x1100);
  writer.writeString("Operation timed out");
  writer.writeShort(0x0006);
  writer.writeInt(1);
  writer.writeInt(2);
  writer.writeString("BATCH_LOG");
  error = ResponseDecoder::decodeError(body.data(), body.size());
  EXPECT_EQ(error.received, 1);
  EXPECT_EQ(error.blockFor, 2);
  EXPECT_EQ(error.writeType, "BATCH_LOG");
}

TEST(ResponseDecoderTest, SkipsTracingWarningsAndCustomPayload) {
  std::vector<uint8_t> body(16, 0xAB); // tracing id
  ByteWriter writer(body);
  writer.writeShort(1); // one warning
  writer.writeString("Aggregation query used without partition key");
  writer.writeShort(1); // custom payload
  writer.writeString("k");
  writer.writeBytes("v", 1);
  size_t start = body.size();
  // The message proper starts here: kind 1, a Void result. The offset computed from the flags must
  // land exactly on it.
  writer.writeInt(1);
  uint8_t flags = FrameFlag::Tracing | FrameFlag::Warning | FrameFlag::CustomPayload;
  EXPECT_EQ(ResponseDecoder::messageOffset(flags, body), start);
  EXPECT_EQ(ResponseDecoder::decodeResult(4, body, start)->kind, ResultKind::Void);
  // Compressed bodies are refused by the flag, before any offset is worked out.
  EXPECT_THROW(ResponseDecoder::messageOffset(FrameFlag::Compression, body), ProtocolError);
  // A tracing id takes 16 bytes and this body has 10.
  std::vector<uint8_t> shortBody(10, 0);
  EXPECT_THROW(ResponseDecoder::messageOffset(FrameFlag::Tracing, shortBody), ProtocolError);
}

} // namespace
} // namespace Orvel::CQLClient
