/*
 * Drives the CQL client, mostly through its C API, against an in-process scripted server and
 * checks error codes, messages, timings and decoded rows. A test connects the fixture's session
 * and sends a query whose text selects the answer in script(); the future's code is returned and
 * its message kept in m_message. The keyspace scripts handle a few texts themselves and pass the
 * rest on to script(), while setBeforeAnswer hooks step in ahead of the server's own handling of
 * handshakes and system queries. Server code runs on its own threads, so state shared with a test
 * is atomic, under a mutex, or thread-local per connection. Most servers are locals of the test
 * body and are gone before TearDown frees the session.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <atomic>

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CQLClient/src/api/Handles.h"
#include "CQLClient/src/core/Session.h"
#include "CQLClient/src/protocol/ByteWriter.h"
#include "cassandra.h"
#include "tests/CQLClient/src/net/ScriptedServer.h"

namespace Orvel::CQLClient {
namespace {

using Frame = ScriptedServer::Frame;
using Action = ScriptedServer::Action;

// Copies the message into a string by pointer and length, because the text belongs to the future
// and callers free that right afterwards.
std::string messageOf(CassFuture* future) {
  const char* text;
  size_t length;
  cass_future_error_message(future, &text, &length);
  return std::string(text, length);
}

// A session connected to a scripted server.
class SessionScriptedTest : public ::testing::Test {
protected:
  // Connects and closes a session with the log callback at the level, then
  // turns logging off again.
  CassError connectLogging(ScriptedServer& server, CassLogCallback callback, CassLogLevel level) {
    // The callback goes in before the level is raised, and the level goes down before the callback
    // comes out. The session is freed in between, so what is logged while it closes still meets
    // the callback.
    cass_log_set_callback(callback, nullptr);
    cass_log_set_level(level);
    CassError code = connect(server);
    cass_session_free(m_session);
    // Cleared so that TearDown does not free the session a second time.
    m_session = nullptr;
    cass_log_set_level(CASS_LOG_DISABLED);
    cass_log_set_callback(nullptr, nullptr);
    return code;
  }

  // Blocks until the connect ends and returns its code. A test that needs special settings creates
  // m_cluster first and sets them; contact point, port and connect timeout are overwritten here.
  // m_session is overwritten too, so a test connecting more than once must free and clear the old
  // session before the next call, while the cluster is reused with the new server's port.
  CassError connect(ScriptedServer& server, unsigned timeoutMs = 5000) {
    if (!m_cluster) m_cluster = cass_cluster_new();
    cass_cluster_set_contact_points(m_cluster, "127.0.0.1");
    cass_cluster_set_port(m_cluster, server.port());
    cass_cluster_set_connect_timeout(m_cluster, timeoutMs);
    m_session = cass_session_new();
    CassFuture* future = cass_session_connect(m_session, m_cluster);
    CassError rc = cass_future_error_code(future);
    // Read on success as well, so m_message does not keep the text of an earlier failure.
    m_message = messageOf(future);
    cass_future_free(future);
    return rc;
  }

  // Runs one statement without bind values and waits for its end. The text is what the server's
  // script matches on. It needs m_session, though not a connected one: an unconnected session
  // gives an error code like any other failure.
  CassError query(const char* cql) {
    CassStatement* statement = cass_statement_new(cql, 0);
    CassFuture* future = cass_session_execute(m_session, statement);
    CassError rc = cass_future_error_code(future);
    m_message = messageOf(future);
    cass_future_free(future);
    cass_statement_free(statement);
    return rc;
  }

  // The future's code, or nullopt when it is still pending after the limit
  // (then the session is freed, which completes it).
  std::optional<CassError> codeWithin(CassFuture* future, std::chrono::milliseconds limit) {
    // cass_future_error_code waits without a limit, so it runs on a thread of its own and the
    // limit is put on that thread. The future must stay alive until this method returns; both
    // paths call get(), so the thread is done with it by then.
    auto code = std::async(std::launch::async, [future] { return cass_future_error_code(future); });
    if (code.wait_for(limit) == std::future_status::ready) {
      m_message = messageOf(future);
      return code.get();
    }
    // Without this the helper thread would stay blocked, and get() below with it. The code it then
    // yields comes from closing the session, not from the request, so it is dropped; m_message is
    // left as it was.
    cass_session_free(m_session);
    m_session = nullptr;
    code.get();
    return std::nullopt;
  }

  // Frees but does not clear the pointers, so a test that calls it by hand between rounds has to
  // null both before the next round or the final TearDown.
  void TearDown() override {
    if (m_session) cass_session_free(m_session);
    if (m_cluster) cass_cluster_free(m_cluster);
  }

  // Owned by the fixture. Non-null before connect() means the test has prepared its own settings.
  CassCluster* m_cluster = nullptr;
  // Owned by the fixture; null when there is nothing left to free.
  CassSession* m_session = nullptr;
  // Message of the last connect or query, kept after its future is freed so that assertions can
  // print or search it.
  std::string m_message;
};

// The common script: a known text gets its special answer, and other requests get an empty
// success. An action's bytes are sent first; a true second member closes the connection. With no
// bytes and false, the request simply stays pending.
Action script(const Frame& request) {
  std::vector<uint8_t> body;
  ByteWriter writer(body);
  if (request.query == "lose") return {{}, true};
  if (request.query == "no answer") return {{}, false};
  if (request.query == "huge rows") {
    // Result kind 2 is Rows; flags, column count and row count follow.
    writer.writeInt(2);
    writer.writeInt(0x0004); // no metadata
    writer.writeInt(1);
    // Announces 2147483647 rows and then ends without a single cell. The client has to notice that
    // the body cannot hold them and report a malformed response, not size its storage by the
    // count.
    writer.writeInt(0x7FFFFFFF);
    return {ScriptedServer::frame(request, 0x08, body), false};
  }
  if (request.query == "three rows") {
    // (a int, b text): (1, "x"), (null, ""), (3, null)
    writer.writeInt(2);
    writer.writeInt(0x0001); // one keyspace and table for all the columns
    writer.writeInt(2);
    writer.writeString("ks");
    writer.writeString("t");
    writer.writeString("a");
    // Type ids on the wire: 0x0009 is int and 0x000D is varchar, which the column tests expect
    // back as CASS_VALUE_TYPE_INT and CASS_VALUE_TYPE_VARCHAR.
    writer.writeShort(0x0009);
    writer.writeString("b");
    writer.writeShort(0x000D);
    writer.writeInt(3);
    // Ints travel big-endian, so the value sits in the last of the four bytes. Tests that look at
    // raw bytes therefore check index 3.
    const uint8_t one[] = {0, 0, 0, 1}, three[] = {0, 0, 0, 3};
    writer.writeBytes(one, 4);
    writer.writeBytes("x", 1);
    // A null has length -1 and no bytes, the empty text after it has length 0. The rows hold both
    // so that the tests can tell whether the client keeps them apart.
    writer.writeNullBytes();
    writer.writeBytes("", 0);
    writer.writeBytes(three, 4);
    writer.writeNullBytes();
    return {ScriptedServer::frame(request, 0x08, body), false};
  }
  // 0x06 is SUPPORTED, a valid response opcode but not one that answers a query, so the failure is
  // an unexpected response and not a malformed one.
  if (request.query == "odd opcode") return {ScriptedServer::frame(request, 0x06, {}), false};
  // An error body begins with a four-byte code; two bytes cannot hold it.
  if (request.query == "truncated error") return {ScriptedServer::frame(request, 0x00, {0, 0}), false};
  if (request.query == "huge frame") {
    std::vector<uint8_t> header = ScriptedServer::frame(request, 0x08, {});
    // The nine header bytes are version, flags, two for the stream, opcode, and four for the
    // big-endian body length. Setting byte 5 turns a length of 0 into 0x7F000000, that is
    // 2130706432.
    header[5] = 0x7F; // body length far above the protocol's maximum
    return {header, false};
  }
  if (request.query == "unknown stream") {
    // An answer for a stream nobody waits on comes first, with the real one behind it in the same
    // bytes. The client has to drop the first whole frame and carry on with the second; losing its
    // place would fail the request.
    Frame other = request;
    other.stream = 999;
    std::vector<uint8_t> bytes = ScriptedServer::voidResult(other);
    std::vector<uint8_t> mine = ScriptedServer::voidResult(request);
    bytes.insert(bytes.end(), mine.begin(), mine.end());
    return {bytes, false};
  }
  return {ScriptedServer::voidResult(request), false};
}

// These answers are properly framed even where the body is bad, so the client can find the next
// frame and the session goes on serving. The "huge frame" text is absent because its length leaves
// no next frame to find; other tests cover it.
TEST_F(SessionScriptedTest, HostileResponsesFailOnlyTheirRequest) {
  ScriptedServer server(script);
  ASSERT_EQ(connect(server), CASS_OK) << m_message;
  EXPECT_EQ(query("fine"), CASS_OK);
  EXPECT_EQ(query("huge rows"), CASS_ERROR_LIB_MALFORMED_RESPONSE) << m_message;
  EXPECT_EQ(query("odd opcode"), CASS_ERROR_LIB_UNEXPECTED_RESPONSE) << m_message;
  EXPECT_EQ(query("truncated error"), CASS_ERROR_LIB_MALFORMED_RESPONSE) << m_message;
  EXPECT_EQ(query("unknown stream"), CASS_OK) << m_message;
  EXPECT_EQ(query("fine"), CASS_OK);
}

// Headers and bodies split across reads at every point, and a read that ends
// one frame and starts the next, give the same answers as whole frames.
TEST_F(SessionScriptedTest, FramesSplitAcrossReads) {
  // Sizes around the nine-byte header. One byte splits everywhere; four cuts the header into 4, 4
  // and 1, the last joined by body bytes; ten takes a whole header and one body byte. For "unknown
  // stream", two frames of 13 bytes, the second piece of ten holds the last 3 bytes of one frame
  // and the first 7 of the next.
  for (size_t piece : {size_t(1), size_t(4), size_t(10)}) {
    SCOPED_TRACE(piece);
    ScriptedServer server([piece](const Frame& request) {
      // Same content as the plain script; just the delivery changes, so a differing result can
      // come only from how the client puts reads together.
      Action action = script(request);
      action.piece = piece;
      return action;
    });
    ASSERT_EQ(connect(server), CASS_OK) << m_message;
    CassStatement* statement = cass_statement_new("three rows", 0);
    CassFuture* future = cass_session_execute(m_session, statement);
    const CassResult* result = cass_future_get_result(future);
    // Stops here on failure because the calls below use the result. It is owned separately from
    // the future and freed on its own.
    ASSERT_NE(result, nullptr) << messageOf(future);
    EXPECT_EQ(cass_result_row_count(result), 3u);
    CassIterator* rows = cass_iterator_from_result(result);
    ASSERT_TRUE(cass_iterator_next(rows));
    const CassRow* row = cass_iterator_get_row(rows);
    cass_int32_t one = 0;
    EXPECT_EQ(cass_value_get_int32(cass_row_get_column(row, 0), &one), CASS_OK);
    EXPECT_EQ(one, 1);
    const char* text = nullptr;
    size_t length = 0;
    EXPECT_EQ(cass_value_get_string(cass_row_get_column(row, 1), &text, &length), CASS_OK);
    EXPECT_EQ(std::string(text, length), "x");
    cass_iterator_free(rows);
    cass_result_free(result);
    cass_future_free(future);
    cass_statement_free(statement);
    // Two frames in one answer, so a piece can end one frame and start the other.
    EXPECT_EQ(query("unknown stream"), CASS_OK) << m_message;
    EXPECT_EQ(query("fine"), CASS_OK) << m_message;
    // Last of the queries, since the connection it arrives on cannot be read any further.
    EXPECT_EQ(query("huge frame"), CASS_ERROR_LIB_MALFORMED_RESPONSE) << m_message;
    // Freed while this round's server still runs, and cleared so that the next connect() can store
    // a new session.
    cass_session_free(m_session);
    m_session = nullptr;
  }
}

// Checks the bulk reads against the "three rows" answer. Output slots are numbered by position in
// the index list times the count, plus the row offset. With columns {1, 0}, count 4 and the
// iterator on row two, b takes slots 0 and 1 ("" and null) and a takes slots 4 and 5 (null and 3).
// Slots 2, 3, 6 and 7 have no row behind them.
TEST_F(SessionScriptedTest, ColumnsReadInBulkFromTheCurrentRowOn) {
  ScriptedServer server(script);
  ASSERT_EQ(connect(server), CASS_OK) << m_message;
  CassStatement* statement = cass_statement_new("three rows", 0);
  CassFuture* future = cass_session_execute(m_session, statement);
  const CassResult* result = cass_future_get_result(future);
  ASSERT_NE(result, nullptr) << messageOf(future);
  CassIterator* rows = cass_iterator_from_result(result);
  // Listed in reverse order on purpose: output follows the position in this list, not the column's
  // own index.
  const size_t both[] = {1, 0};
  const cass_byte_t* data[8] = {};
  cass_int32_t sizes[8] = {};
  const CassValue* values[4] = {};
  // Nothing before the first row.
  EXPECT_EQ(cass_iterator_get_columns_bytes(rows, both, 2, 4, data, sizes), 0u);
  // Two steps put the iterator on (null, ""), a row with another one behind it.
  ASSERT_TRUE(cass_iterator_next(rows));
  ASSERT_TRUE(cass_iterator_next(rows));
  // From the second row two rows are left, whatever the count asks; each
  // column's values start at its index times the count.
  ASSERT_EQ(cass_iterator_get_columns_bytes(rows, both, 2, 4, data, sizes), 2u);
  // Empty text: size 0 with a non-null pointer. The null in the next slot has size -1 and a null
  // pointer, so either field tells the two apart.
  EXPECT_EQ(sizes[0], 0);
  EXPECT_NE(data[0], nullptr);
  EXPECT_EQ(sizes[1], -1);
  EXPECT_EQ(data[1], nullptr);
  EXPECT_EQ(sizes[4], -1);
  EXPECT_EQ(data[4], nullptr);
  ASSERT_EQ(sizes[5], 4);
  // Slot 5 is column a of the last row, whose bytes are 0, 0, 0, 3.
  EXPECT_EQ(data[5][3], 3);
  // No columns: the rows there are.
  EXPECT_EQ(cass_iterator_get_columns_bytes(rows, nullptr, 0, 10, nullptr, nullptr), 2u);
  ASSERT_EQ(cass_iterator_get_column_values(rows, 0, 4, values), 2u);
  // Compares pointers, not contents: the bulk call hands out the very value object that the
  // single-column call returns.
  EXPECT_EQ(values[0], cass_row_get_column(cass_iterator_get_row(rows), 0));
  cass_int32_t three = 0;
  EXPECT_EQ(cass_value_get_int32(values[1], &three), CASS_OK);
  EXPECT_EQ(three, 3);
  // The iterator stays where it was; a column out of range reads nothing.
  EXPECT_TRUE(cass_value_is_null(cass_row_get_column(cass_iterator_get_row(rows), 0)));
  // Column 2 is one past the end. The valid index 0 beside it does not help: the whole call reads
  // nothing.
  const size_t beyond[] = {0, 2};
  EXPECT_EQ(cass_iterator_get_columns_bytes(rows, beyond, 2, 4, data, sizes), 0u);
  EXPECT_EQ(cass_iterator_get_column_values(rows, 2, 4, values), 0u);
  // Skipping moves the iterator as that many nexts would, no further than
  // the last row.
  EXPECT_EQ(cass_iterator_skip_rows(rows, 5), 1u);
  cass_int32_t last = 0;
  EXPECT_EQ(cass_value_get_int32(cass_row_get_column(cass_iterator_get_row(rows), 0), &last), CASS_OK);
  EXPECT_EQ(last, 3);
  // On the last row a skip moves nothing and next agrees that there is nothing more. A null
  // iterator gives the same 0.
  EXPECT_EQ(cass_iterator_skip_rows(rows, 1), 0u);
  EXPECT_FALSE(cass_iterator_next(rows));
  EXPECT_EQ(cass_iterator_skip_rows(nullptr, 1), 0u);
  cass_iterator_free(rows);
  rows = cass_iterator_from_result(result);
  // Skipping zero rows on a fresh iterator leaves it before the first row, so there is still no
  // current row. Skipping two from there lands on row two, as two calls of next would.
  EXPECT_EQ(cass_iterator_skip_rows(rows, 0), 0u);
  EXPECT_EQ(cass_iterator_get_row(rows), nullptr);
  ASSERT_EQ(cass_iterator_skip_rows(rows, 2), 2u);
  EXPECT_TRUE(cass_value_is_null(cass_row_get_column(cass_iterator_get_row(rows), 0)));
  cass_iterator_free(rows);
  cass_result_free(result);
  cass_future_free(future);
  cass_statement_free(statement);
}

// The value, its type and its bytes in one call, as the separate calls give them.
TEST_F(SessionScriptedTest, ColumnBytesOfARowInOneCall) {
  ScriptedServer server(script);
  ASSERT_EQ(connect(server), CASS_OK) << m_message;
  CassStatement* statement = cass_statement_new("three rows", 0);
  CassFuture* future = cass_session_execute(m_session, statement);
  const CassResult* result = cass_future_get_result(future);
  ASSERT_NE(result, nullptr) << messageOf(future);
  CassIterator* rows = cass_iterator_from_result(result);
  ASSERT_TRUE(cass_iterator_next(rows));
  ASSERT_TRUE(cass_iterator_next(rows));
  const CassRow* row = cass_iterator_get_row(rows);
  // Starts as a type that neither column has, so the check on it fails if the call leaves it
  // unwritten. The same goes for the size, which starts at 0 where -1 is expected.
  CassValueType type = CASS_VALUE_TYPE_CUSTOM;
  const cass_byte_t* data = nullptr;
  cass_int32_t size = 0;
  // (null, ""): a null int, then empty text whose bytes are there.
  EXPECT_EQ(cass_row_get_column_bytes(row, 0, &type, &data, &size), cass_row_get_column(row, 0));
  EXPECT_EQ(type, CASS_VALUE_TYPE_INT);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, -1);
  EXPECT_EQ(cass_row_get_column_bytes(row, 1, &type, &data, &size), cass_row_get_column(row, 1));
  EXPECT_EQ(type, CASS_VALUE_TYPE_VARCHAR);
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(size, 0);
  // The row's cells read inline: the same type, bytes (an empty value's
  // non-NULL) and size per column.
  auto expectColumnsAsOneByOne = [&](const CassRow* of) {
    // The starting size of 7 matches no cell in the rows, so an output left untouched shows up.
    // Pointers are compared for being null in each case, but for equal addresses only when there
    // are bytes: an empty value needs a non-null pointer, not a particular one.
    size_t count = 0;
    const void* cells = cass_row_get_cells(of, &count);
    ASSERT_EQ(count, 2u);
    for (size_t column = 0; column < count; ++column) {
      CassValueType cellType = CASS_VALUE_TYPE_CUSTOM;
      const cass_byte_t* cellData = nullptr;
      cass_int32_t cellSize = 7;
      cass_cell_bytes(cells, column, &cellType, &cellData, &cellSize);
      cass_row_get_column_bytes(of, column, &type, &data, &size);
      EXPECT_EQ(cellType, type);
      EXPECT_EQ(cellData == nullptr, data == nullptr);
      if (size > 0) {
        EXPECT_EQ(cellData, data);
      }
      EXPECT_EQ(cellSize, size);
    }
  };
  expectColumnsAsOneByOne(row);
  // A row read before a move is the iterator's current row after it.
  const CassRow* before = row;
  // The iterator reuses one row object, so a caller that needs values from two rows at once must
  // copy the first before moving on.
  ASSERT_TRUE(cass_iterator_next(rows));
  row = cass_iterator_get_row(rows);
  EXPECT_EQ(row, before);
  expectColumnsAsOneByOne(row);
  // Starts at a non-zero value to show that a null row resets the count as well as returning null.
  size_t count = 5;
  EXPECT_EQ(cass_row_get_cells(nullptr, &count), nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(cass_row_get_column_bytes(row, 0, &type, &data, &size), cass_row_get_column(row, 0));
  ASSERT_EQ(size, 4);
  EXPECT_EQ(data[3], 3);
  // Out of range, and no row.
  EXPECT_EQ(cass_row_get_column_bytes(row, 2, &type, &data, &size), nullptr);
  // A column that is not there still sets all three outputs, so a caller never reads what an
  // earlier call left in them.
  EXPECT_EQ(type, CASS_VALUE_TYPE_UNKNOWN);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, -1);
  EXPECT_EQ(cass_row_get_column_bytes(nullptr, 0, &type, &data, &size), nullptr);
  EXPECT_EQ(size, -1);
  cass_iterator_free(rows);
  cass_result_free(result);
  cass_future_free(future);
  cass_statement_free(statement);
}

TEST_F(SessionScriptedTest, LostConnectionsFailPendingRequestsAndAreReplaced) {
  ScriptedServer server(script);
  ASSERT_EQ(connect(server), CASS_OK) << m_message;
  // The server closes the connection instead of answering, and the request waiting on it fails at
  // once with that cause.
  EXPECT_EQ(query("lose"), CASS_ERROR_LIB_CONNECTION_LOST) << m_message;
  // The header's length is beyond what a frame may have, so the start of the following frame
  // cannot be found and this connection is given up too.
  EXPECT_EQ(query("huge frame"), CASS_ERROR_LIB_MALFORMED_RESPONSE) << m_message;
  // The other pooled connection, then the reconnected ones, keep serving.
  bool served = false;
  // After two losses the pool may be empty for a while, so queries may fail until a reconnection
  // succeeds. One success within ten seconds is enough.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!served && std::chrono::steady_clock::now() < deadline) served = query("fine") == CASS_OK;
  EXPECT_TRUE(served) << m_message;
}

TEST_F(SessionScriptedTest, EventDuringConnectDoesNotEndItBeforeThePoolIsUp) {
  // The control connection gets a status event right after REGISTER; the pool
  // connections' STARTUP is answered only after the event's discovery ran.
  std::atomic<int> startups{0};
  ScriptedServer server(script);
  // The hook sees each request before the server's own handling. An empty action lets that
  // handling go on, so only the opcodes tested here are changed.
  server.setBeforeAnswer([&](const Frame& request) -> Action {
    // 0x01 is STARTUP. The first one, from the control connection, finds the counter at 0 and
    // passes without delay; later ones, from the pool, wait two seconds. The sleep holds up just
    // the connection it runs on.
    if (request.opcode == 0x01 && startups.fetch_add(1) > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    // 0x0B is REGISTER, the request by which the control connection subscribes to events.
    if (request.opcode != 0x0B) return {};
    std::vector<uint8_t> body;
    ByteWriter writer(body);
    writer.writeString("STATUS_CHANGE");
    writer.writeString("UP");
    // An address on the wire is a length byte, here 4, and the address bytes; the port follows as
    // an int.
    const uint8_t address[] = {4, 127, 0, 0, 1};
    writer.writeRaw(address, sizeof address);
    writer.writeInt(server.port());
    Frame event = request;
    // Stream -1 marks a frame the server pushes by itself, not an answer to a request.
    event.stream = -1;
    // 0x02 is READY, the answer to REGISTER. The event is appended to it and sent together with
    // it, so the client gets both while the pool is still held back.
    std::vector<uint8_t> bytes = ScriptedServer::frame(request, 0x02, {});
    std::vector<uint8_t> eventBytes = ScriptedServer::frame(event, 0x0C, body);
    bytes.insert(bytes.end(), eventBytes.begin(), eventBytes.end());
    return {bytes, false};
  });
  ASSERT_EQ(connect(server), CASS_OK) << m_message;
  // One control connection and at least two pool connections have sent STARTUP. The query that
  // follows is the real proof: it would find no host if the connect had ended before a pool
  // connection was ready.
  EXPECT_GE(startups.load(), 3);
  EXPECT_EQ(query("fine"), CASS_OK) << m_message;
}

// The schema's tables and columns are read by separate queries: a table
// whose columns the read did not see (created between the two) is left out
// until a later read has them, never shown without columns.
TEST_F(SessionScriptedTest, SchemaLeavesOutTablesReadWithoutColumns) {
  ScriptedServer server(script);
  server.addKeyspace("ks", 1);
  server.setBeforeAnswer([&](const Frame& request) -> Action {
    if (request.opcode != 0x07) return {};
    // The tables read lists "whole" and "torn", the columns read below knows "whole" alone: the
    // state a client sees when "torn" is created between the two.
    if (request.query.find("FROM system_schema.tables") != std::string::npos)
      return {ScriptedServer::textRows(request, {"keyspace_name", "table_name"}, {{"ks", "whole"}, {"ks", "torn"}})};
    if (request.query.find("FROM system_schema.columns") != std::string::npos)
      return {ScriptedServer::textRows(request, {"keyspace_name", "table_name", "column_name", "kind", "type"},
                                       {{"ks", "whole", "k", "partition_key", "int"}})};
    return {};
  });
  ASSERT_EQ(connect(server), CASS_OK) << m_message;
  // A snapshot of the schema. The keyspace and table pointers taken from it belong to it, so it is
  // freed after the last check.
  const CassSchemaMeta* meta = cass_session_get_schema_meta(m_session);
  const CassKeyspaceMeta* keyspace = cass_schema_meta_keyspace_by_name(meta, "ks");
  ASSERT_NE(nullptr, keyspace);
  EXPECT_NE(nullptr, cass_keyspace_meta_table_by_name(keyspace, "whole"));
  EXPECT_EQ(nullptr, cass_keyspace_meta_table_by_name(keyspace, "torn"));
  cass_schema_meta_free(meta);
}

// With the schema read on demand, connect reads the keyspaces only; a
// keyspace's tables and columns come when first asked for, by reads
// restricted to the keyspaces asked for (names quoted as literals), and stay.
TEST_F(SessionScriptedTest, SchemaOnDemandReadsOnlyTheKeyspacesAskedFor) {
  // Guards schemaReads, which server threads append to while the test thread looks at it.
  std::mutex mutex;
  std::vector<std::string> schemaReads;
  // The rows of the keyspaces a restricted read names; all without a restriction.
  auto named = [](const std::string& query, const std::string& keyspace) {
    // The name is looked for with its quotes and with inner quotes doubled: o'k is searched as
    // 'o''k'. Including both outer quotes keeps a name from matching inside a longer one.
    size_t in = query.find(" IN (");
    if (in == std::string::npos) return true;
    std::string quoted = "'";
    for (char c : keyspace) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return query.find(quoted + "'", in) != std::string::npos;
  };
  ScriptedServer server(script);
  for (const char* keyspace : {"ks", "other", "o'k"}) server.addKeyspace(keyspace, 1);
  server.setBeforeAnswer([&](const Frame& request) -> Action {
    if (request.opcode != 0x07) return {};
    const bool tables = request.query.find("FROM system_schema.tables") != std::string::npos;
    const bool columns = request.query.find("FROM system_schema.columns") != std::string::npos;
    if (!tables && !columns) return {};
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Records reads in the order they arrive; the checks below rely on their positions and
      // number.
      schemaReads.push_back(request.query);
    }
    std::vector<std::vector<std::string>> rows;
    // Every keyspace has one table t with one partition key column. Rows are built for the columns
    // read; for the tables read they are cut to their first two fields.
    for (const char* keyspace : {"ks", "other", "o'k"})
      if (named(request.query, keyspace)) rows.push_back({keyspace, "t", "k", "partition_key", "int"});
    if (tables) {
      for (auto& row : rows) row.resize(2);
      return {ScriptedServer::textRows(request, {"keyspace_name", "table_name"}, rows)};
    }
    return {ScriptedServer::textRows(request, {"keyspace_name", "table_name", "column_name", "kind", "type"}, rows)};
  });
  m_cluster = cass_cluster_new();
  cass_cluster_set_schema_on_demand(m_cluster, cass_true);
  ASSERT_EQ(connect(server), CASS_OK) << m_message;
  // Returns a copy made under the lock, so the caller can examine it while the server threads go
  // on appending.
  auto reads = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return schemaReads;
  };
  // Gives whether the keyspace is known and how many partition key columns its table t has. A
  // count of 0 stands for a table not loaded, since t has one when it is. Both are taken out as
  // plain values before the snapshot that owns the pointers is freed.
  auto tableOf = [&](const char* keyspaceName) {
    const CassSchemaMeta* meta = cass_session_get_schema_meta(m_session);
    const CassKeyspaceMeta* keyspace = cass_schema_meta_keyspace_by_name(meta, keyspaceName);
    const CassTableMeta* table = keyspace ? cass_keyspace_meta_table_by_name(keyspace, "t") : nullptr;
    size_t columns = table ? cass_table_meta_partition_key_count(table) : 0;
    bool known = keyspace != nullptr;
    cass_schema_meta_free(meta);
    return std::make_pair(known, columns);
  };
  // Waits for the load and keeps its message, as query() does for statements.
  auto load = [&](const char* keyspace) {
    CassFuture* future = cass_session_load_schema(m_session, keyspace);
    CassError code = cass_future_error_code(future);
    m_message = messageOf(future);
    cass_future_free(future);
    return code;
  };
  EXPECT_TRUE(reads().empty());
  // The keyspace itself is known from the connect, its table is not yet there.
  EXPECT_EQ(tableOf("ks"), std::make_pair(true, size_t(0)));

  ASSERT_EQ(load("ks"), CASS_OK) << m_message;
  EXPECT_EQ(tableOf("ks"), std::make_pair(true, size_t(1)));
  EXPECT_EQ(tableOf("other"), std::make_pair(true, size_t(0)));
  // One load costs two reads, tables and columns, so the counts below go up in twos.
  ASSERT_EQ(reads().size(), 2u);
  EXPECT_NE(reads()[0].find("WHERE keyspace_name IN ('ks')"), std::string::npos) << reads()[0];

  // Held already: nothing more is read.
  ASSERT_EQ(load("ks"), CASS_OK) << m_message;
  EXPECT_EQ(reads().size(), 2u);

  // Every read takes in all the keyspaces asked for so far.
  ASSERT_EQ(load("o'k"), CASS_OK) << m_message;
  ASSERT_EQ(reads().size(), 4u);
  // Index 3 is the second read of the second load. It names ks again beside the new keyspace, and
  // the two checks after it show that ks keeps its table while o'k gains one.
  EXPECT_NE(reads()[3].find("IN ('ks', 'o''k')"), std::string::npos) << reads()[3];
  EXPECT_EQ(tableOf("o'k"), std::make_pair(true, size_t(1)));
  EXPECT_EQ(tableOf("ks"), std::make_pair(true, size_t(1)));

  // A keyspace that does not exist is missing, not an error.
  ASSERT_EQ(load("none"), CASS_OK) << m_message;
  EXPECT_EQ(tableOf("none"), std::make_pair(false, size_t(0)));

  ASSERT_EQ(load(nullptr), CASS_OK) << m_message;
  // A null name means all keyspaces: the reads carry no restriction at all.
  EXPECT_EQ(reads().back().find("WHERE"), std::string::npos) << reads().back();
  EXPECT_EQ(tableOf("other"), std::make_pair(true, size_t(1)));
  // The count is taken afresh because the load of the missing keyspace may have read too. Once
  // everything has been loaded, asking for one keyspace must add no read.
  size_t count = reads().size();
  ASSERT_EQ(load("other"), CASS_OK) << m_message;
  EXPECT_EQ(reads().size(), count);
}

TEST_F(SessionScriptedTest, OversizedRequestsFailBeforeSending) {
  EXPECT_EQ(ClusterSettings{}.maxRequestBody, kMaxFrameBody);
  std::mutex mutex;
  std::vector<std::string> seen;
  ScriptedServer server([&](const Frame& request) {
    std::lock_guard<std::mutex> lock(mutex);
    // Notes the requests that reach this handler as opcode and text, to prove later that the
    // oversized ones were never sent.
    seen.push_back(std::to_string(request.opcode) + ":" + request.query);
    return script(request);
  });
  m_cluster = cass_cluster_new();
  // Reaches the settings object behind the C handle to lower the limit from its default to 4096
  // bytes, so that a 5000-byte value is enough to exceed it. It has to be set before the connect.
  fromHandle<ClusterSettings>(m_cluster)->maxRequestBody = 4096;
  ASSERT_EQ(connect(server), CASS_OK) << m_message;

  std::string big(5000, 'x');
  CassStatement* statement = cass_statement_new("bound", 1);
  ASSERT_EQ(cass_statement_bind_string_n(statement, 0, big.data(), big.size()), CASS_OK);
  CassFuture* future = cass_session_execute(m_session, statement);
  EXPECT_EQ(cass_future_error_code(future), CASS_ERROR_LIB_MESSAGE_ENCODE) << messageOf(future);
  cass_future_free(future);

  CassBatch* batch = cass_batch_new(CASS_BATCH_TYPE_LOGGED);
  // The same oversized statement, now through the batch path, which encodes its own request.
  cass_batch_add_statement(batch, statement);
  future = cass_session_execute_batch(m_session, batch);
  EXPECT_EQ(cass_future_error_code(future), CASS_ERROR_LIB_MESSAGE_ENCODE) << messageOf(future);
  cass_future_free(future);
  cass_batch_free(batch);
  cass_statement_free(statement);

  // A prepare carries just its text, so the text itself, 5005 bytes, has to exceed the limit.
  std::string text = "long " + big;
  future = cass_session_prepare(m_session, text.c_str());
  EXPECT_EQ(cass_future_error_code(future), CASS_ERROR_LIB_MESSAGE_ENCODE) << messageOf(future);
  cass_future_free(future);

  EXPECT_EQ(query("fine"), CASS_OK) << m_message;
  std::lock_guard<std::mutex> lock(mutex);
  // Opcode 7 is QUERY, so "7:fine" is the single kind of entry expected. It has six characters and
  // passes whole; the cut at twelve keeps a 5000-byte text out of a failure message.
  for (const std::string& request : seen) EXPECT_EQ(request.substr(0, 12), "7:fine");
}

// Each server connection runs on its own thread: it remembers its keyspace.
thread_local std::string t_keyspace;
// While true, the server takes 1.5 seconds over USE "first". Set by the test and read by the
// connection threads.
std::atomic<bool> s_slowFirstKeyspace{false};
// Counts the USE "third" requests so that exactly the second one can be refused.
std::atomic<int> s_thirdAnswers{0};

// Runs "which" from several threads at once so that every pooled connection
// serves some; returns the keyspaces the server reported.
std::vector<std::string> keyspacesServing(CassSession* session) {
  // Collects at most 80 names, four from each of 20 rounds.
  std::vector<std::string> seen;
  for (int round = 0; round < 20; ++round) {
    std::vector<CassFuture*> futures;
    CassStatement* statement = cass_statement_new("which", 0);
    // All four are sent before the first is awaited, so that they overlap and spread over the
    // pool.
    for (int i = 0; i < 4; ++i) futures.push_back(cass_session_execute(session, statement));
    for (CassFuture* future : futures) {
      // The server reports its keyspace as the message of an invalid-query error, which makes that
      // error the expected outcome. Requests that fail otherwise are left out, so callers must
      // check that the list is not empty.
      if (cass_future_error_code(future) == CASS_ERROR_SERVER_INVALID_QUERY) seen.push_back(messageOf(future));
      cass_future_free(future);
    }
    cass_statement_free(statement);
  }
  return seen;
}

Action keyspaceScript(const Frame& request) {
  // Tests for a prefix: rfind from position 0 can match nowhere else.
  if (request.query.rfind("USE ", 0) == 0) {
    std::string name = request.query.substr(4);
    // The name may come in double quotes; "first" with quotes and first without must count as the
    // same keyspace.
    if (!name.empty() && name.front() == '"') name = name.substr(1, name.size() - 2);
    // Sleeps before the connection's keyspace changes, which holds the new connection in the
    // middle of its USE.
    if (name == "first" && s_slowFirstKeyspace) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // The increment yields the old value: the first request sees 0 and is accepted, the second
    // sees 1 and is refused, later ones pass. A refused connection keeps its former keyspace,
    // which "which" would then reveal.
    if (name == "third" && s_thirdAnswers++ == 1) return {ScriptedServer::error(request, 0x1001, "Overloaded"), false};
    t_keyspace = name;
    std::vector<uint8_t> body;
    ByteWriter writer(body);
    writer.writeInt(3); // Set_keyspace
    writer.writeString(name);
    return {ScriptedServer::frame(request, 0x08, body), false};
  }
  if (request.query == "which") return {ScriptedServer::error(request, 0x2200, t_keyspace), false};
  return script(request);
}

TEST_F(SessionScriptedTest, ConnectionOpenedDuringUseEndsUpInTheNewKeyspace) {
  ScriptedServer server(keyspaceScript);
  ASSERT_EQ(connect(server), CASS_OK) << m_message;
  ASSERT_EQ(query("USE first"), CASS_OK) << m_message;
  // Lose one pooled connection: its replacement (after the reconnection
  // delay) starts with USE "first", which the server answers slowly...
  s_slowFirstKeyspace = true;
  EXPECT_EQ(query("lose"), CASS_ERROR_LIB_CONNECTION_LOST);
  // Long enough for the reconnection delay to pass and the replacement to have sent its USE, yet
  // short enough for that slow USE to be still unanswered when the session moves on.
  std::this_thread::sleep_for(std::chrono::milliseconds(2600));
  // ...while the session moves to another keyspace.
  ASSERT_EQ(query("USE second"), CASS_OK) << m_message;
  // Gives the slow USE time to finish, so that the replacement can join the pool before the
  // serving keyspaces are collected.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  s_slowFirstKeyspace = false;
  // Whichever connection serves a request, it runs in the session's keyspace.
  std::vector<std::string> seen = keyspacesServing(m_session);
  // Without this check the loop below would pass on an empty list.
  EXPECT_FALSE(seen.empty());
  for (const std::string& keyspace : seen) EXPECT_EQ(keyspace, "second");
}

TEST_F(SessionScriptedTest, ConnectionWhoseReplayedUseFailsLeavesThePool) {
  // The counter is shared state, and the refusal depends on counting from zero.
  s_thirdAnswers = 0;
  ScriptedServer server(keyspaceScript);
  ASSERT_EQ(connect(server), CASS_OK) << m_message;
  ASSERT_EQ(query("USE first"), CASS_OK) << m_message;
  // The server takes "USE third" on the first connection, refuses the replay on the other.
  ASSERT_EQ(query("USE third"), CASS_OK) << m_message;
  // One accepted and one refused request: the statement succeeds although its replay failed, and
  // the refused connection is not asked again.
  EXPECT_EQ(s_thirdAnswers.load(), 2);
  // A connection still in "first" must not serve, or its name would turn up among these.
  std::vector<std::string> seen = keyspacesServing(m_session);
  EXPECT_FALSE(seen.empty());
  for (const std::string& keyspace : seen) EXPECT_EQ(keyspace, "third");
}

TEST_F(SessionScriptedTest, RequestTimeoutFailsTheFutureAndKeepsTheConnection) {
  ScriptedServer server(script);
  m_cluster = cass_cluster_new();
  cass_cluster_set_request_timeout(m_cluster, 200);
  cass_cluster_set_contact_points(m_cluster, "127.0.0.1");
  cass_cluster_set_port(m_cluster, server.port());
  m_session = cass_session_new();
  CassFuture* connected = cass_session_connect(m_session, m_cluster);
  ASSERT_EQ(cass_future_error_code(connected), CASS_OK);
  cass_future_free(connected);
  auto start = std::chrono::steady_clock::now();
  // The server keeps the connection open and says nothing, so the 200 ms limit is what ends the
  // request. The bound of three seconds below leaves room for a slow machine.
  EXPECT_EQ(query("no answer"), CASS_ERROR_LIB_REQUEST_TIMED_OUT) << m_message;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  // The unanswered request must not take its connection down with it.
  EXPECT_EQ(query("fine"), CASS_OK) << m_message;
}

// A timed wait returns when its time is up, the request still pending; a
// freed future leaves the late request to the session.
TEST_F(SessionScriptedTest, TimedWaitEndsOnTimeWhileTheRequestStaysPending) {
  ScriptedServer server(script);
  ASSERT_EQ(connect(server), CASS_OK) << m_message;
  CassStatement* statement = cass_statement_new("no answer", 0);
  CassFuture* future = cass_session_execute(m_session, statement);
  auto start = std::chrono::steady_clock::now();
  // The limit is in microseconds, so this is 200 ms. False means the wait ended without a result
  // and the future can still be waited on.
  EXPECT_EQ(cass_future_wait_timed(future, 200000), cass_false);
  const auto waited = std::chrono::steady_clock::now() - start;
  // Ten milliseconds under the limit, to allow for timer granularity; an immediate return would
  // still fail.
  EXPECT_GE(waited, std::chrono::milliseconds(190));
  EXPECT_LT(waited, std::chrono::seconds(2));
  // Freed while the request is unanswered. The session has to keep what it needs for a late answer
  // by itself, and the next query shows that it goes on working.
  cass_future_free(future);
  cass_statement_free(statement);
  EXPECT_EQ(query("fine"), CASS_OK) << m_message;
  statement = cass_statement_new("fine", 0);
  future = cass_session_execute(m_session, statement);
  EXPECT_EQ(cass_future_wait_timed(future, 5000000), cass_true);
  EXPECT_EQ(cass_future_error_code(future), CASS_OK);
  cass_future_free(future);
  cass_statement_free(statement);
}

// A wake ends the timed wait in progress, or the next one when it comes
// first; one wake ends one wait, and the request's answer is still read.
TEST_F(SessionScriptedTest, WakeEndsOneTimedWait) {
  ScriptedServer server(script);
  ASSERT_EQ(connect(server), CASS_OK) << m_message;
  CassStatement* statement = cass_statement_new("no answer", 0);
  CassFuture* future = cass_session_execute(m_session, statement);
  // Wakes the future 100 ms into a wait of ten seconds, so an end before five seconds can come
  // only from the wake. The result is false, as the request has no answer yet.
  std::thread waker([future] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cass_future_wake(future);
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(cass_future_wait_timed(future, 10000000), cass_false);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Joined before the next wake so that the first is fully delivered and cannot be the one that
  // ends the second wait.
  waker.join();
  // Nobody is waiting now: the wake must be remembered and end the next wait.
  cass_future_wake(future);
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(cass_future_wait_timed(future, 10000000), cass_false);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Both wakes are used up, so this wait has to last its full 200 ms. It would return early if a
  // wake were kept after ending a wait.
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(cass_future_wait_timed(future, 200000), cass_false);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
  cass_future_free(future);
  cass_statement_free(statement);
  statement = cass_statement_new("fine", 0);
  future = cass_session_execute(m_session, statement);
  // A wake must not make the untimed wait give up: it still lasts until the answer is there, after
  // which a timed wait of zero finds the future complete.
  cass_future_wake(future);
  cass_future_wait(future);
  EXPECT_EQ(cass_future_wait_timed(future, 0), cass_true);
  EXPECT_EQ(cass_future_error_code(future), CASS_OK);
  cass_future_free(future);
  cass_statement_free(statement);
}

// The ready pool connections, counted for a pool that watches its session:
// none once the only node is gone.
TEST_F(SessionScriptedTest, ReadyConnectionsAreCountedUntilTheNodeIsGone) {
  // Held by pointer so that the server can be destroyed in the middle of the test while the
  // session lives on.
  auto server = std::make_unique<ScriptedServer>(script);
  // A null session counts as having no ready connection.
  EXPECT_EQ(cass_session_get_ready_connection_count(nullptr), 0);
  ASSERT_EQ(connect(*server), CASS_OK) << m_message;
  EXPECT_GT(cass_session_get_ready_connection_count(m_session), 0);
  server.reset();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The session learns of the loss on its own thread some time after the server is gone, hence
  // polling for up to five seconds.
  while (cass_session_get_ready_connection_count(m_session) > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(cass_session_get_ready_connection_count(m_session), 0);
}

// A node that completes the handshake and answers heartbeats but never
// answers some system query: the connect still ends within its timeout.
TEST_F(SessionScriptedTest, ConnectEndsWithinItsTimeoutWhenSystemQueriesGoUnanswered) {
  // Each round silences a different query of the connect sequence, with a new server, cluster and
  // session.
  for (const char* unanswered : {"FROM system.local", "FROM system_schema.keyspaces", "FROM system.peers"}) {
    ScriptedServer server(script);
    server.setBeforeAnswer([unanswered](const Frame& request) -> Action {
      // The third member tells the server to swallow the request: no answer, no fallback to its
      // own handling, and the connection stays open.
      if (request.query.find(unanswered) != std::string::npos) return {{}, false, true};
      return {};
    });
    m_cluster = cass_cluster_new();
    // Heartbeats every 100 ms are answered throughout the one-second connect timeout, so the
    // connection looks alive and only the timeout can end the connect.
    fromHandle<ClusterSettings>(m_cluster)->heartbeatIntervalMs = 100;
    cass_cluster_set_contact_points(m_cluster, "127.0.0.1");
    cass_cluster_set_port(m_cluster, server.port());
    cass_cluster_set_connect_timeout(m_cluster, 1000);
    m_session = cass_session_new();
    auto start = std::chrono::steady_clock::now();
    CassFuture* future = cass_session_connect(m_session, m_cluster);
    // A guard for the test itself: a connect that never ends is reported as a failure after eight
    // seconds and does not block the run.
    std::optional<CassError> code = codeWithin(future, std::chrono::seconds(8));
    cass_future_free(future);
    ASSERT_TRUE(code.has_value()) << unanswered << ": the connect never ended";
    EXPECT_EQ(*code, CASS_ERROR_LIB_NO_HOSTS_AVAILABLE) << unanswered << ": " << m_message;
    EXPECT_NE(m_message.find("timed out after 1000 ms"), std::string::npos) << m_message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << unanswered;
    // Frees this round's session and cluster while its server still runs. Both pointers are then
    // cleared so that the fixture's own TearDown does not free them again.
    TearDown();
    m_session = nullptr;
    m_cluster = nullptr;
  }
}

// A failed connect reports its own cause, and the session can connect again.
TEST_F(SessionScriptedTest, FailedConnectsKeepTheirCauseAndTheSessionConnectsAgain) {
  ScriptedServer server(script);
  // One row per connect on the same session, run in order. The failures come first and the success
  // last, which shows that a failed attempt leaves nothing behind that blocks the next.
  struct Case {
    const char* contactPoints;
    int port;
    CassError expected;
    const char* inMessage;
  };
  // Names under .invalid are reserved never to resolve. Alone, such a name gives a resolution
  // error; beside an address that resolves but refuses, the connection failure is the cause
  // reported.
  const Case cases[] = {
      {"no-such-host.invalid", server.port(), CASS_ERROR_LIB_HOST_RESOLUTION, "no-such-host.invalid"},
      {"127.0.0.1", 1, CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, "Unable to connect to 127.0.0.1"},
      {"no-such-host.invalid, 127.0.0.1", 1, CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, "Unable to connect to 127.0.0.1"},
      {"127.0.0.1", server.port(), CASS_OK, ""},
  };
  m_session = cass_session_new();
  for (const Case& c : cases) {
    CassCluster* cluster = cass_cluster_new();
    cass_cluster_set_contact_points(cluster, c.contactPoints);
    cass_cluster_set_port(cluster, c.port);
    CassFuture* future = cass_session_connect(m_session, cluster);
    EXPECT_EQ(cass_future_error_code(future), c.expected) << c.contactPoints << ": " << messageOf(future);
    // An empty expected text is found in any message, so the successful row passes this check too.
    EXPECT_NE(messageOf(future).find(c.inMessage), std::string::npos) << messageOf(future);
    cass_future_free(future);
    cass_cluster_free(cluster);
  }
  EXPECT_EQ(query("fine"), CASS_OK) << m_message;
  // A connected session stays connected.
  CassCluster* cluster = cass_cluster_new();
  // A second connect on a connected session is refused as an invalid state, and the query
  // afterwards shows that the existing connections were left alone.
  cass_cluster_set_contact_points(cluster, "127.0.0.1");
  CassFuture* future = cass_session_connect(m_session, cluster);
  EXPECT_EQ(cass_future_error_code(future), CASS_ERROR_LIB_INVALID_STATE);
  cass_future_free(future);
  cass_cluster_free(cluster);
  EXPECT_EQ(query("fine"), CASS_OK) << m_message;
}

// Builds the answer to a PREPARE without columns. The third zero of the bind metadata is the
// partition key count, which protocol version 4 has and version 3 lacks, so this body fits version
// 4.
std::vector<uint8_t> preparedResult(const Frame& request, const std::string& id) {
  std::vector<uint8_t> body;
  ByteWriter writer(body);
  writer.writeInt(4); // Prepared
  writer.writeShortBytes(id);
  writer.writeInt(0); // bind metadata: flags, no columns, no partition key
  writer.writeInt(0);
  writer.writeInt(0);
  writer.writeInt(0x0004); // result metadata: none
  writer.writeInt(0);
  return ScriptedServer::frame(request, 0x08, body);
}

// Work the session does for a request away from its connection (schema
// agreement after DDL, USE replayed on the pool, re-prepare) stays within the
// request timeout.
TEST_F(SessionScriptedTest, RequestTimeoutCoversSchemaAgreementUseReplayAndReprepare) {
  // Both counters let the first request through and leave later ones unanswered, so the set-up
  // succeeds and only the follow-up work of the session gets stuck.
  std::atomic<int> uses{0};
  std::atomic<int> prepares{0};
  ScriptedServer server([&](const Frame& request) -> Action {
    std::vector<uint8_t> body;
    ByteWriter writer(body);
    // The schema change result makes the session ask for schema agreement, and the hook below
    // swallows that query.
    if (request.query == "ddl") {
      writer.writeInt(5); // Schema_change
      writer.writeString("CREATED");
      writer.writeString("KEYSPACE");
      writer.writeString("ks");
      return {ScriptedServer::frame(request, 0x08, body), false};
    }
    if (request.query.rfind("USE ", 0) == 0) {
      if (uses++ > 0) return {{}, false, true}; // the replay on the other connection
      writer.writeInt(3); // Set_keyspace
      writer.writeString("ks");
      return {ScriptedServer::frame(request, 0x08, body), false};
    }
    if (request.opcode == 0x09) {
      if (prepares++ > 0) return {{}, false, true}; // the re-prepare
      return {preparedResult(request, "id1"), false};
    }
    // 0x0A is EXECUTE. It is always answered with 0x2500, unprepared, naming the id, which sends
    // the session into a re-prepare that gets no answer.
    if (request.opcode == 0x0A) {
      writer.writeInt(0x2500);
      writer.writeString("Prepared query with ID id1 not found");
      writer.writeShortBytes("id1");
      return {ScriptedServer::frame(request, 0x00, body), false};
    }
    return script(request);
  });
  server.setBeforeAnswer([](const Frame& request) -> Action {
    // Matches only queries that begin with this text. The connect's own read of system.local has
    // to get its answer, or the test would not get past connecting.
    if (request.query.find("SELECT schema_version FROM system.local") == 0) return {{}, false, true};
    return {};
  });
  m_cluster = cass_cluster_new();
  // Applies to every request of this session, so each of the three stuck steps has to give up
  // after about 300 ms.
  cass_cluster_set_request_timeout(m_cluster, 300);
  ASSERT_EQ(connect(server), CASS_OK) << m_message;

  CassStatement* ddl = cass_statement_new("ddl", 0);
  CassStatement* use = cass_statement_new("USE ks", 0);
  CassFuture* prepared = cass_session_prepare(m_session, "SELECT 1");
  ASSERT_EQ(cass_future_error_code(prepared), CASS_OK) << messageOf(prepared);
  const CassPrepared* statement = cass_future_get_prepared(prepared);
  cass_future_free(prepared);
  CassStatement* bound = cass_prepared_bind(statement);
  // The DDL last: its agreement query, left unanswered, closes the pooled
  // connection that the USE replay needs.
  for (CassStatement* request : {use, bound, ddl}) {
    auto start = std::chrono::steady_clock::now();
    CassFuture* future = cass_session_execute(m_session, request);
    // The eight seconds again guard against a hang; the expected end is the request timeout,
    // checked below to come within three seconds.
    std::optional<CassError> code = codeWithin(future, std::chrono::seconds(8));
    cass_future_free(future);
    ASSERT_TRUE(code.has_value()) << "the request never ended";
    EXPECT_EQ(*code, CASS_ERROR_LIB_REQUEST_TIMED_OUT) << m_message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  }
  // Two of each: the original request and one follow-up, which proves that the timeouts came from
  // the replay and the re-prepare and not from the first step.
  EXPECT_EQ(uses.load(), 2);
  EXPECT_EQ(prepares.load(), 2);
  cass_statement_free(bound);
  cass_prepared_free(statement);
  cass_statement_free(use);
  cass_statement_free(ddl);
}

// The session's keyspace is dropped elsewhere while its connections are lost:
// their replacements serve without it instead of leaving the session with no
// host, and take it up again once it is back.
std::atomic<bool> s_keyspaceDropped{false};
// Per connection, as each is served by its own thread. A new connection starts outside any
// keyspace.
thread_local bool t_inKeyspace = false;

// Behaves like a node whose keyspace "gone" can vanish and return. USE is refused while it is
// dropped, and the unqualified select works only on connections that are in it.
Action droppedKeyspaceScript(const Frame& request) {
  std::vector<uint8_t> body;
  ByteWriter writer(body);
  if (request.query.rfind("USE ", 0) == 0) {
    std::string name = request.query.substr(4);
    if (!name.empty() && name.front() == '"') name = name.substr(1, name.size() - 2);
    if (name == "gone" && s_keyspaceDropped)
      return {ScriptedServer::error(request, 0x2200, "Keyspace 'gone' does not exist"), false};
    // A USE of another keyspace clears the flag, and a refused USE returns above without touching
    // it.
    t_inKeyspace = name == "gone";
    writer.writeInt(3);
    writer.writeString(name);
    return {ScriptedServer::frame(request, 0x08, body), false};
  }
  if (request.query == "SELECT * FROM t") {
    if (!t_inKeyspace)
      return {ScriptedServer::error(request, 0x2200, "No keyspace has been specified. USING a keyspace"), false};
    return {ScriptedServer::voidResult(request), false};
  }
  if (request.query == "recreate") {
    // The answer, then the schema change event the node pushes.
    s_keyspaceDropped = false;
    writer.writeString("SCHEMA_CHANGE");
    writer.writeString("CREATED");
    writer.writeString("KEYSPACE");
    writer.writeString("gone");
    Frame event = request;
    // Pushed on the same connection that carried the query, right behind its answer.
    event.stream = -1;
    std::vector<uint8_t> bytes = ScriptedServer::voidResult(request);
    std::vector<uint8_t> eventBytes = ScriptedServer::frame(event, 0x0C, body);
    bytes.insert(bytes.end(), eventBytes.begin(), eventBytes.end());
    return {bytes, false};
  }
  return script(request);
}

TEST_F(SessionScriptedTest, RefusedUseOnNewConnectionsLeavesTheSessionUsable) {
  s_keyspaceDropped = false;
  ScriptedServer server(droppedKeyspaceScript);
  ASSERT_EQ(connect(server), CASS_OK) << m_message;
  ASSERT_EQ(query("USE gone"), CASS_OK) << m_message;
  ASSERT_EQ(query("SELECT * FROM t"), CASS_OK) << m_message;
  s_keyspaceDropped = true;
  // Two losses, one for each pooled connection, so that no connection is left that still has the
  // keyspace.
  EXPECT_EQ(query("lose"), CASS_ERROR_LIB_CONNECTION_LOST);
  EXPECT_EQ(query("lose"), CASS_ERROR_LIB_CONNECTION_LOST);
  // The replacements open after the reconnection delay.
  CassError qualified = CASS_ERROR_LIB_NO_HOSTS_AVAILABLE;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  // The qualified select needs no keyspace, so it succeeds as soon as any replacement serves.
  // Until then each failure is followed by a short pause.
  while (qualified != CASS_OK && std::chrono::steady_clock::now() < deadline) {
    qualified = query("SELECT * FROM ks.t");
    if (qualified != CASS_OK) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(qualified, CASS_OK) << m_message;
  // The replacement works, but outside the keyspace: the server's own error comes through to the
  // caller.
  EXPECT_EQ(query("SELECT * FROM t"), CASS_ERROR_SERVER_INVALID_QUERY) << m_message;
  EXPECT_NE(m_message.find("No keyspace has been specified"), std::string::npos) << m_message;

  EXPECT_EQ(query("recreate"), CASS_OK) << m_message;
  CassError unqualified = CASS_ERROR_SERVER_INVALID_QUERY;
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (unqualified != CASS_OK && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Assumes success, then four selects in a row can each undo it. One select would not be
    // enough, because it might hit the one connection that is already back in the keyspace while
    // another is not.
    unqualified = CASS_OK;
    for (int i = 0; i < 4; ++i)
      if (query("SELECT * FROM t") != CASS_OK) unqualified = CASS_ERROR_SERVER_INVALID_QUERY;
  }
  EXPECT_EQ(unqualified, CASS_OK) << m_message;
  EXPECT_EQ(query("USE system"), CASS_OK) << m_message;
}

// When no connection can be opened, requests fail with the reason.
TEST_F(SessionScriptedTest, NoHostsAvailableCarriesTheCause) {
  std::atomic<bool> refuse{false};
  ScriptedServer server(script);
  server.setBeforeAnswer([&](const Frame& request) -> Action {
    // STARTUP is sent on new connections only, so the flag leaves established ones alone and makes
    // every reconnection fail with this text.
    if (request.opcode == 0x01 && refuse) return {ScriptedServer::error(request, 0x000A, "Go away"), false};
    return {};
  });
  ASSERT_EQ(connect(server), CASS_OK) << m_message;
  refuse = true;
  EXPECT_EQ(query("lose"), CASS_ERROR_LIB_CONNECTION_LOST);
  EXPECT_EQ(query("lose"), CASS_ERROR_LIB_CONNECTION_LOST);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500)); // the reconnection is refused
  EXPECT_EQ(query("fine"), CASS_ERROR_LIB_NO_HOSTS_AVAILABLE);
  // The reason the server gave for the last failed connection has to reach a request that finds no
  // host.
  EXPECT_NE(m_message.find("Go away"), std::string::npos) << m_message;
}

TEST_F(SessionScriptedTest, FallsBackToVersion3) {
  ScriptedServer server(script);
  server.setMaxVersion(3);
  ASSERT_EQ(connect(server), CASS_OK) << m_message;
  EXPECT_EQ(query("fine"), CASS_OK) << m_message;
  std::vector<int> versions = server.startupVersions();
  // At least one STARTUP at version 4, which this server does not take, and one at version 3 after
  // it. The order shows that the client starts high and steps down.
  ASSERT_GE(versions.size(), 2u);
  EXPECT_EQ(versions.front(), 4);
  EXPECT_EQ(versions.back(), 3);
}

TEST_F(SessionScriptedTest, ConnectFailsWithinTheTimeout) {
  ScriptedServer server(script);
  server.setSilent(true);
  auto start = std::chrono::steady_clock::now();
  // With no answers from the server, the 300 ms connect timeout is what ends this.
  EXPECT_EQ(connect(server, 300), CASS_ERROR_LIB_NO_HOSTS_AVAILABLE);
  EXPECT_NE(m_message.find("timed out"), std::string::npos) << m_message;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(SessionScriptedTest, RequestsBeforeConnectFailCleanly) {
  // Never connected: the query must fail at once and not wait for a connection that nobody asked
  // for.
  m_session = cass_session_new();
  EXPECT_EQ(query("fine"), CASS_ERROR_LIB_NO_HOSTS_AVAILABLE);
  m_cluster = cass_cluster_new();
  EXPECT_EQ(cass_cluster_set_port(m_cluster, -5), CASS_ERROR_LIB_BAD_PARAMS);
  cass_cluster_set_contact_points(m_cluster, "127.0.0.1");
  cass_cluster_set_port(m_cluster, 1); // nothing listens there
  CassFuture* future = cass_session_connect(m_session, m_cluster);
  EXPECT_EQ(cass_future_error_code(future), CASS_ERROR_LIB_NO_HOSTS_AVAILABLE);
  cass_future_free(future);
}

// Uses the C++ session directly instead of the fixture's C handles. The session is declared after
// the server, so it is destroyed first.
TEST_F(SessionScriptedTest, SilentServerFailsPendingRequestsThroughHeartbeats) {
  ScriptedServer server(script);
  ClusterSettings settings;
  settings.contactPoints = {"127.0.0.1"};
  settings.port = server.port();
  settings.heartbeatIntervalMs = 100;
  Session session;
  Future* connected = session.connect(settings);
  ASSERT_EQ(connected->errorCode(), CASS_OK) << connected->errorMessage();
  connected->release();
  // Silenced after the connect, so the handshake succeeds and it is the later heartbeats that go
  // unanswered. The connection is then declared lost, which fails the request waiting on it with a
  // message naming the heartbeat.
  server.setSilent(true);
  Statement statement;
  statement.query = "never answered";
  auto start = std::chrono::steady_clock::now();
  Future* pending = session.execute(statement);
  EXPECT_EQ(pending->errorCode(), CASS_ERROR_LIB_CONNECTION_LOST) << pending->errorMessage();
  EXPECT_NE(pending->errorMessage().find("heartbeat"), std::string::npos) << pending->errorMessage();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  pending->release();
}

TEST_F(SessionScriptedTest, HostAndDataCentreFilters) {
  struct Case {
    const char* whiteHosts;
    const char* blackHosts;
    const char* whiteDcs;
    const char* blackDcs;
    CassError expected;
  };
  const Case cases[] = {
      {"", "", "", "", CASS_OK}, // empty texts: no filter
      {"127.0.0.1", "", "dc1", "", CASS_OK},
      {" 127.0.0.9 , 127.0.0.1 ", "", "", "", CASS_OK},
      {"127.0.0.9", "", "", "", CASS_ERROR_LIB_NO_HOSTS_AVAILABLE},
      {"", "127.0.0.1", "", "", CASS_ERROR_LIB_NO_HOSTS_AVAILABLE},
      {"", "", "dc2", "", CASS_ERROR_LIB_NO_HOSTS_AVAILABLE},
      {"", "", "", "dc1", CASS_ERROR_LIB_NO_HOSTS_AVAILABLE},
  };
  ScriptedServer server(script);
  for (const Case& c : cases) {
    CassCluster* cluster = cass_cluster_new();
    cass_cluster_set_contact_points(cluster, "127.0.0.1");
    cass_cluster_set_port(cluster, server.port());
    cass_cluster_set_blacklist_dc_filtering(cluster, c.blackDcs);
    cass_cluster_set_blacklist_filtering(cluster, c.blackHosts);
    cass_cluster_set_whitelist_dc_filtering(cluster, c.whiteDcs);
    cass_cluster_set_whitelist_filtering(cluster, c.whiteHosts);
    CassSession* session = cass_session_new();
    CassFuture* future = cass_session_connect(session, cluster);
    EXPECT_EQ(cass_future_error_code(future), c.expected)
        << c.whiteHosts << "|" << c.blackHosts << "|" << c.whiteDcs << "|" << c.blackDcs << ": " << messageOf(future);
    cass_future_free(future);
    cass_session_free(session);
    cass_cluster_free(cluster);
  }
}

// Guards s_logged, since the callback runs on the session's thread and the test reads the list
// from its own.
std::mutex s_logMutex;
std::vector<std::pair<CassLogLevel, std::string>> s_logged;

void collect(const CassLogMessage* message, void*) {
  std::lock_guard<std::mutex> lock(s_logMutex);
  // Copies the text, because the message struct belongs to the logger and need not outlive the
  // callback.
  s_logged.emplace_back(message->severity, message->message);
}

TEST_F(SessionScriptedTest, LogCallbackHonoursTheLevel) {
  ScriptedServer server(script);
  ASSERT_EQ(connectLogging(server, collect, CASS_LOG_INFO), CASS_OK);
  std::lock_guard<std::mutex> lock(s_logMutex);
  // Lower severity values are more serious, so "at most INFO" admits INFO, warnings and errors and
  // rules out debug. The flag makes sure that something was logged at all; with an empty list the
  // loop would check nothing.
  bool sawControl = false;
  for (const auto& [severity, text] : s_logged) {
    EXPECT_LE(severity, CASS_LOG_INFO) << text;
    sawControl = sawControl || text.find("Control connection") != std::string::npos;
  }
  EXPECT_TRUE(sawControl);
}

// Messages checked, and in the counter below those whose thread had SIGPIPE unblocked.
std::atomic<int> s_ioThreadMessages{0};
std::atomic<int> s_pipeSignalOpen{0};

void checkPipeSignal(const CassLogMessage*, void*) {
  sigset_t blocked;
  sigemptyset(&blocked);
  // With a null new set, the call just reads the calling thread's mask. It therefore has to run
  // inside the callback, on the thread that logs.
  pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
  ++s_ioThreadMessages;
  if (!sigismember(&blocked, SIGPIPE)) ++s_pipeSignalOpen;
}

// A node that closes its end while the session writes must not end the
// application (SIGPIPE's default): the I/O thread, which writes, blocks it.
// Log messages come from that thread.
TEST_F(SessionScriptedTest, TheIoThreadNeverTakesSigpipe) {
  ScriptedServer server(script);
  EXPECT_EQ(connectLogging(server, checkPipeSignal, CASS_LOG_DEBUG), CASS_OK);
  // Without at least one message the zero below would prove nothing. The DEBUG level is there to
  // produce plenty.
  EXPECT_GT(s_ioThreadMessages.load(), 0);
  EXPECT_EQ(s_pipeSignalOpen.load(), 0);
}

TEST_F(SessionScriptedTest, ProcessExitDoesNotWaitForAnOpenSession) {
  // Fork while this process runs no other thread; the child starts its own.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Connect, leave the session (and the server) running, exit.
    auto* server = new ScriptedServer(script);
    bool ok = connect(*server) == CASS_OK && query("fine") == CASS_OK;
    // Code 3 tells a failed connect or query apart from a hang, which the parent detects by time.
    std::exit(ok ? 0 : 3);
  }
  int status = 0;
  pid_t done = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // With WNOHANG, waitpid returns 0 as long as the child runs, so the parent can give up after 20
  // seconds, which a plain wait could not.
  while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    usleep(20000);
  if (done == 0) {
    // Ends the hung child and collects it, so that neither a process nor a zombie is left for the
    // tests that follow.
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the process hung at exit";
  }
  // False if a signal ended the child, so a crash during exit fails here before the exit code is
  // looked at.
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace Orvel::CQLClient
