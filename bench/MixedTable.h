// The client benchmarks' tables on the plain test node
// (ORVEL_TEST_CASSANDRA_PLAIN): connecting, loading the table of 1,000,000
// rows of ten mixed columns once, and scanning it through the client API.
// Shared by CQLClientBench and DriverCQLScanBench, which compares the driver
// with this scan.
#pragma once

#include <sys/resource.h>

#include <cstdlib>
#include <deque>
#include <string>

#include "cassandra.h"

namespace MixedTable {

// Connects to a Cassandra node, fills one table with rows computed from their ids, and reads it
// all back while adding the values into a checksum. ensureMixedTable must succeed before
// scanMixed, which expects the table to exist. The load sends its inserts as asynchronous requests
// and writes a marker row at the end; loadedRows reads that marker, so later runs skip the load.
// The functions borrow the session that connectPlain returns, and the caller frees it.
inline constexpr int kRows = 1000000;
inline constexpr const char* kKeyspace = "cqlclient_bench";

// Null means either that the variable is unset or that the connection failed; a caller cannot tell
// the two apart.
inline CassSession* connectPlain() {
  const char* endpoint = std::getenv("ORVEL_TEST_CASSANDRA_PLAIN");
  if (!endpoint) return nullptr;
  std::string host = endpoint;
  int port = 9042;
  // The text splits at its last colon: "node1:9043" gives host "node1" and port 9043, while
  // "node1" alone keeps 9042. The port must be read before resize cuts it off.
  size_t colon = host.rfind(':');
  if (colon != std::string::npos) {
    port = std::atoi(host.c_str() + colon + 1);
    host.resize(colon);
  }
  CassCluster* cluster = cass_cluster_new();
  cass_cluster_set_contact_points(cluster, host.c_str());
  cass_cluster_set_port(cluster, port);
  CassSession* session = cass_session_new();
  CassFuture* future = cass_session_connect(session, cluster);
  // Asking for the error code blocks until the connection attempt ends, so the future and the
  // cluster can be freed right after it.
  CassError rc = cass_future_error_code(future);
  cass_future_free(future);
  cass_cluster_free(cluster);
  if (rc != CASS_OK) {
    cass_session_free(session);
    return nullptr;
  }
  return session;
}

// Executes one statement and blocks until it finishes. A requested result is null if the statement
// failed; otherwise the caller owns it and must free it with cass_result_free.
inline CassError run(CassSession* session, const std::string& cql, const CassResult** result = nullptr) {
  CassStatement* statement = cass_statement_new(cql.c_str(), 0);
  CassFuture* future = cass_session_execute(session, statement);
  CassError rc = cass_future_error_code(future);
  if (result) *result = cass_future_get_result(future);
  cass_future_free(future);
  cass_statement_free(statement);
  return rc;
}

// --- ten mixed columns ------------------------------------------------------

inline constexpr const char* kMixedTable = "cqlclient_bench.mixed";
inline constexpr const char* kMixedColumns = "id, big, name, ratio, flag, ts, uid, amount, data, nums";

// Process CPU time (user + system, all threads) in seconds.
inline double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Whole seconds and microseconds are summed apart: 1 s 600000 us user plus 0 s 700000 us system
  // gives 1 + 1.3 = 2.3. Only the difference between two calls measures a piece of work.
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Returns 0 when the marker is absent and also when the query fails, as on a new node without the
// keyspace, so both cases lead to a load.
inline int64_t loadedRows(CassSession* session) {
  const CassResult* marker = nullptr;
  int64_t rows = 0;
  if (run(session, "SELECT rows FROM cqlclient_bench.loaded WHERE name = 'mixed'", &marker) == CASS_OK && marker) {
    CassIterator* it = cass_iterator_from_result(marker);
    if (cass_iterator_next(it)) cass_value_get_int64(cass_row_get_column(cass_iterator_get_row(it), 0), &rows);
    cass_iterator_free(it);
  }
  if (marker) cass_result_free(marker);
  return rows;
}

// Creates and fills the table with ids 0 to rows - 1 unless a completed load
// of at least that many rows is recorded.
inline bool ensureMixedTable(CassSession* session, int rowCount = kRows) {
  // A larger recorded load satisfies a smaller request, so the table may hold more rows than
  // rowCount and scanMixed then counts them all.
  if (loadedRows(session) >= rowCount) return true;
  // The codes of these three statements are not checked here: a missing table shows up when the
  // INSERT is prepared or when the marker is written.
  run(session, std::string("CREATE KEYSPACE IF NOT EXISTS ") + kKeyspace +
                   " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
  run(session, "CREATE TABLE IF NOT EXISTS cqlclient_bench.loaded (name text PRIMARY KEY, rows bigint)");
  run(session, std::string("CREATE TABLE IF NOT EXISTS ") + kMixedTable +
                   " (id int PRIMARY KEY, big bigint, name text, ratio double, flag boolean, ts timestamp, "
                   "uid uuid, amount decimal, data blob, nums list<int>)");
  CassFuture* prepared = cass_session_prepare(
      session, (std::string("INSERT INTO ") + kMixedTable + " (" + kMixedColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").c_str());
  const CassPrepared* insert = cass_future_get_prepared(prepared);
  cass_future_free(prepared);
  if (!insert) return false;
  const size_t window = 1024; // requests in flight
  std::deque<CassFuture*> inFlight;
  bool ok = true;
  // Waits for the request at the front; the deque must not be empty. Once ok is false the && skips
  // the wait, so the remaining futures are just freed.
  auto settleOldest = [&] {
    CassFuture* future = inFlight.front();
    inFlight.pop_front();
    ok = ok && cass_future_error_code(future) == CASS_OK;
    cass_future_free(future);
  };
  for (int id = 0; id < rowCount && ok; ++id) {
    CassStatement* bound = cass_prepared_bind(insert);
    cass_statement_bind_int32(bound, 0, id);
    cass_statement_bind_int64(bound, 1, id * 7LL);
    std::string name = "name-" + std::to_string(id);
    cass_statement_bind_string_n(bound, 2, name.data(), name.size());
    cass_statement_bind_double(bound, 3, id / 3.0);
    cass_statement_bind_bool(bound, 4, id % 2 ? cass_true : cass_false);
    cass_statement_bind_int64(bound, 5, 1700000000000LL + id);
    // The id fills the low bits, and the 32-bit mask in scanMixed drops the fixed top bit: id 5
    // adds 5 to the checksum.
    cass_statement_bind_uuid(bound, 6, CassUuid{0x0f1e2d3c4b5a4978ULL, 0x8000000000000000ULL | static_cast<uint64_t>(id)});
    // A decimal's unscaled value is big-endian two's complement. Id 3 gives 307, bytes 0, 0, 1,
    // 51, which scale 2 reads as 3.07. The sign bit stays clear up to id 21,474,836.
    uint32_t cents = static_cast<uint32_t>(id) * 100u + 7u;
    const cass_byte_t unscaled[4] = {static_cast<cass_byte_t>(cents >> 24), static_cast<cass_byte_t>(cents >> 16),
                                     static_cast<cass_byte_t>(cents >> 8), static_cast<cass_byte_t>(cents)};
    cass_statement_bind_decimal(bound, 7, unscaled, 4, 2);
    cass_byte_t data[16];
    // The cast keeps the low eight bits, so id 250 yields 250 to 255 and then 0 to 9.
    for (size_t i = 0; i < sizeof data; ++i) data[i] = static_cast<cass_byte_t>(id + static_cast<int>(i));
    cass_statement_bind_bytes(bound, 8, data, sizeof data);
    CassCollection* nums = cass_collection_new(CASS_COLLECTION_TYPE_LIST, 3);
    for (int i = 0; i < 3; ++i) cass_collection_append_int32(nums, id + i);
    cass_statement_bind_collection(bound, 9, nums);
    cass_collection_free(nums);
    inFlight.push_back(cass_session_execute(session, bound));
    cass_statement_free(bound);
    // Waiting here for one request before binding the next row keeps at most 1024 outstanding.
    if (inFlight.size() == window) settleOldest();
  }
  while (!inFlight.empty()) settleOldest();
  cass_prepared_free(insert);
  // The marker goes last, so an interrupted load is not recorded as complete. The next run inserts
  // the same ids again, which overwrites rows instead of duplicating them, as id is the primary
  // key.
  if (ok) ok = run(session, "INSERT INTO cqlclient_bench.loaded (name, rows) VALUES ('mixed', " + std::to_string(rowCount) + ")") == CASS_OK;
  return ok;
}

// Reads every value of every row; returns the number of rows (and a checksum).
inline int64_t scanMixed(CassSession* session, int64_t& checksum) {
  CassStatement* statement =
      cass_statement_new((std::string("SELECT ") + kMixedColumns + " FROM " + kMixedTable).c_str(), 0);
  cass_statement_set_paging_size(statement, 10000);
  int64_t seen = 0;
  checksum = 0;
  while (true) {
    CassFuture* future = cass_session_execute(session, statement);
    // Blocks for the page. A failed request gives null and ends the scan, so the caller notices it
    // only by a row count that is too low.
    const CassResult* result = cass_future_get_result(future);
    cass_future_free(future);
    if (!result) break;
    CassIterator* rows = cass_iterator_from_result(result);
    while (cass_iterator_next(rows)) {
      const CassRow* row = cass_iterator_get_row(rows);
      int32_t id = 0;
      int64_t big = 0, ts = 0;
      const char* name = nullptr;
      size_t length = 0;
      double ratio = 0;
      cass_bool_t flag = cass_false;
      CassUuid uid{};
      const cass_byte_t* unscaled = nullptr;
      size_t unscaledSize = 0;
      int32_t scale = 0;
      const cass_byte_t* data = nullptr;
      size_t dataSize = 0;
      cass_value_get_int32(cass_row_get_column(row, 0), &id);
      cass_value_get_int64(cass_row_get_column(row, 1), &big);
      cass_value_get_string(cass_row_get_column(row, 2), &name, &length);
      cass_value_get_double(cass_row_get_column(row, 3), &ratio);
      cass_value_get_bool(cass_row_get_column(row, 4), &flag);
      cass_value_get_int64(cass_row_get_column(row, 5), &ts);
      cass_value_get_uuid(cass_row_get_column(row, 6), &uid);
      cass_value_get_decimal(cass_row_get_column(row, 7), &unscaled, &unscaledSize, &scale);
      cass_value_get_bytes(cass_row_get_column(row, 8), &data, &dataSize);
      CassIterator* nums = cass_iterator_from_collection(cass_row_get_column(row, 9));
      int64_t numSum = 0;
      while (cass_iterator_next(nums)) {
        int32_t n = 0;
        cass_value_get_int32(cass_iterator_get_value(nums), &n);
        numSum += n;
      }
      cass_iterator_free(nums);
      // Text, decimal and blob count by length, not content. Id 3 adds its timestamp 1700000000003
      // plus 3 + 21 + 6 + 1 + 1 + 3 + 4 + 2 + 16 + 12 = 69. Addition makes the order of rows
      // irrelevant, and a million timestamps total about 1.7e18, which fits int64_t.
      checksum += id + big + static_cast<int64_t>(length) + static_cast<int64_t>(ratio) + flag + ts +
                  static_cast<int64_t>(uid.clock_seq_and_node & 0xFFFFFFFF) + static_cast<int64_t>(unscaledSize) +
                  scale + static_cast<int64_t>(dataSize) + numSum;
      ++seen;
    }
    cass_iterator_free(rows);
    bool more = cass_result_has_more_pages(result);
    // The paging state comes out of the result, so it must be set before the result is freed;
    // executing the same statement again then fetches the next page.
    if (more) cass_statement_set_paging_state(statement, result);
    cass_result_free(result);
    if (!more) break;
  }
  cass_statement_free(statement);
  return seen;
}

} // namespace MixedTable
