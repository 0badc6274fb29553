// Client library throughput: decoding a page of rows (no server), a paged
// scan of 1,000,000 rows from the plain test node (ORVEL_TEST_CASSANDRA_PLAIN;
// the table is loaded on first use), and the same with ten mixed columns,
// reporting the client process's and the node's CPU time per row
// (ORVEL_BENCH_SERVER_PID = the node's java process; bench/cqlclient_scan_compare.sh
// sets it and runs the Python reference client over the same scan).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <fstream>
#include <cstdlib>
#include <string>
#include <vector>

#include "CQLClient/src/protocol/ByteWriter.h"
#include "CQLClient/src/protocol/ResponseDecoder.h"
#include "CQLClient/src/protocol/ValueCodec.h"
#include "bench/MixedTable.h"
#include "cassandra.h"

namespace {

using namespace Orvel::CQLClient;
using namespace MixedTable;

// Measures three client paths: decoding a page held in memory, scanning a four-column table and
// scanning a ten-column one. The decode run needs no node, because the body of a rows result is
// written by hand in the CQL binary layout: metadata first, then the row count, then the cells row
// by row. The scans connect first and load their table if needed, and a missing node or a failed
// load skips the benchmark. The number of rows seen is compared with the table's size after the
// timed loop, so a scan that ends early is reported as an error.
std::vector<uint8_t> rowsPage(int rows) {
  std::vector<uint8_t> body;
  ByteWriter writer(body);
  // In the CQL protocol a result body opens with its kind, 2 for rows, then the metadata flags,
  // where 1 means that one keyspace and table name serves all columns, then the column count. That
  // count must match the array below.
  writer.writeInt(2);
  writer.writeInt(1);
  writer.writeInt(5);
  writer.writeString("ks");
  writer.writeString("t");
  const std::pair<const char*, uint16_t> columns[] = {
      {"id", CASS_VALUE_TYPE_INT}, {"big", CASS_VALUE_TYPE_BIGINT}, {"name", CASS_VALUE_TYPE_VARCHAR},
      {"ratio", CASS_VALUE_TYPE_DOUBLE}, {"uid", CASS_VALUE_TYPE_UUID}};
  for (const auto& [name, type] : columns) {
    writer.writeString(name);
    writer.writeShort(type);
  }
  writer.writeInt(rows);
  for (int row = 0; row < rows; ++row) {
    writer.writeInt(4);
    writer.writeInt(row);
    writer.writeInt(8);
    writer.writeLong(row * 1000LL);
    std::string name = "name-" + std::to_string(row);
    writer.writeBytes(name.data(), name.size());
    writer.writeInt(8);
    // The bit pattern of the double 1.0, written as an integer since a CQL double is its eight
    // IEEE 754 bytes.
    writer.writeLong(0x3FF0000000000000LL);
    writer.writeInt(16);
    // Two eight-byte halves make up the 16 bytes announced for the uuid.
    writer.writeLong(row);
    writer.writeLong(~static_cast<int64_t>(row));
  }
  return body;
}

void BM_DecodeRowsPage(benchmark::State& state) {
  std::vector<uint8_t> page = rowsPage(10000);
  for (auto _ : state) {
    auto result = ResponseDecoder::decodeResult(4, page, 0);
    int64_t sum = 0;
    for (size_t row = 0; row < result->rowCount; ++row) {
      // Cells lie row after row in one flat array, so with five columns row 3 starts at cell 15.
      const Value* cells = &result->cells[row * result->columnCount];
      int32_t id = 0;
      int64_t big = 0;
      ValueCodec::getInt32(cells[0], id);
      ValueCodec::getInt64(cells[1], big);
      sum += id + big + cells[2].size;
    }
    // Without a visible use of the sum the compiler could drop the reads of the cells.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_DecodeRowsPage)->Unit(benchmark::kMillisecond);

// Creates and fills the table unless it already holds every row.
bool ensureTable(CassSession* session) {
  const CassResult* count = nullptr;
  std::string table = std::string(kKeyspace) + ".rows";
  if (run(session, "SELECT COUNT(*) FROM " + table, &count) == CASS_OK && count) {
    CassIterator* it = cass_iterator_from_result(count);
    int64_t rows = 0;
    if (cass_iterator_next(it)) cass_value_get_int64(cass_row_get_column(cass_iterator_get_row(it), 0), &rows);
    cass_iterator_free(it);
    cass_result_free(count);
    // Any other count, as after an interrupted load, falls through to a full load. A CQL INSERT
    // overwrites the row with the same key, so rows already there do no harm.
    if (rows == kRows) return true;
  }
  run(session, std::string("CREATE KEYSPACE IF NOT EXISTS ") + kKeyspace +
                   " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
  run(session, "CREATE TABLE IF NOT EXISTS " + table + " (id int PRIMARY KEY, big bigint, name text, ratio double)");
  CassFuture* prepared = cass_session_prepare(session, ("INSERT INTO " + table + " (id, big, name, ratio) VALUES (?, ?, ?, ?)").c_str());
  const CassPrepared* insert = cass_future_get_prepared(prepared);
  cass_future_free(prepared);
  if (!insert) return false;
  const int window = 512; // requests in flight
  std::vector<CassFuture*> inFlight;
  bool ok = true;
  for (int id = 0; id < kRows; ++id) {
    CassStatement* bound = cass_prepared_bind(insert);
    cass_statement_bind_int32(bound, 0, id);
    cass_statement_bind_int64(bound, 1, id * 7LL);
    std::string name = "name-" + std::to_string(id);
    cass_statement_bind_string_n(bound, 2, name.data(), name.size());
    cass_statement_bind_double(bound, 3, id / 3.0);
    inFlight.push_back(cass_session_execute(session, bound));
    cass_statement_free(bound);
    // The window is filled and then drained completely before the next request goes out. The test
    // on the last id drains the remainder: 1,000,000 rows make 1953 full windows and a last one of
    // 64.
    if (inFlight.size() == window || id == kRows - 1) {
      for (CassFuture* future : inFlight) {
        // Reading the error code waits for the request to finish. After the first failure the
        // codes are no longer read, but the futures are still freed.
        ok = ok && cass_future_error_code(future) == CASS_OK;
        cass_future_free(future);
      }
      inFlight.clear();
    }
  }
  cass_prepared_free(insert);
  return ok;
}

void BM_ScanMillionRows(benchmark::State& state) {
  CassSession* session = connectPlain();
  if (!session) {
    state.SkipWithError("ORVEL_TEST_CASSANDRA_PLAIN unset or node absent");
    return;
  }
  if (!ensureTable(session)) {
    state.SkipWithError("could not load the table");
    cass_session_free(session);
    return;
  }
  int64_t seen = 0;
  for (auto _ : state) {
    CassStatement* statement =
        cass_statement_new((std::string("SELECT id, big, name, ratio FROM ") + kKeyspace + ".rows").c_str(), 0);
    cass_statement_set_paging_size(statement, 10000);
    // Reset for each pass, so after the loop it holds the row count of the last pass alone.
    seen = 0;
    while (true) {
      CassFuture* future = cass_session_execute(session, statement);
      const CassResult* result = cass_future_get_result(future);
      cass_future_free(future);
      // A failed page yields no result and ends the pass early, which the row count check after
      // the loop then reports.
      if (!result) break;
      CassIterator* rows = cass_iterator_from_result(result);
      while (cass_iterator_next(rows)) {
        const CassRow* row = cass_iterator_get_row(rows);
        int32_t id;
        int64_t big;
        const char* name;
        size_t length;
        double ratio;
        cass_value_get_int32(cass_row_get_column(row, 0), &id);
        cass_value_get_int64(cass_row_get_column(row, 1), &big);
        cass_value_get_string(cass_row_get_column(row, 2), &name, &length);
        cass_value_get_double(cass_row_get_column(row, 3), &ratio);
        ++seen;
      }
      cass_iterator_free(rows);
      bool more = cass_result_has_more_pages(result);
      // The paging state is taken from the result, so this must come before the result is freed.
      // The same statement then asks for the next page.
      if (more) cass_statement_set_paging_state(statement, result);
      cass_result_free(result);
      if (!more) break;
    }
    cass_statement_free(statement);
  }
  if (seen != kRows) state.SkipWithError("scan did not return every row");
  state.SetItemsProcessed(state.iterations() * seen);
  cass_session_free(session);
}
BENCHMARK(BM_ScanMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- ten mixed columns ------------------------------------------------------

// utime + stime of another process from /proc/<pid>/stat, in seconds; -1 when unknown.
double serverCpuSeconds() {
  const char* pid = std::getenv("ORVEL_BENCH_SERVER_PID");
  if (!pid || !*pid) return -1;
  std::ifstream stat(std::string("/proc/") + pid + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')'); // the command name may hold spaces
  if (close == std::string::npos) return -1;
  // Skips the parenthesis and the space after it, so the text starts at field 3.
  std::string rest = text.substr(close + 2);
  // Fields after the name start at field 3 (state); utime and stime are fields 14 and 15.
  size_t position = 0;
  // Each step moves past one space. Eleven steps lead from the start of field 3 to the start of
  // field 14.
  for (int field = 3; field < 14; ++field) position = rest.find(' ', position) + 1;
  char* end = nullptr;
  double ticks = std::strtod(rest.c_str() + position, &end);
  // The first parse stopped right after utime, and strtod skips the space before stime. With 100
  // ticks per second, 250 and 50 ticks give 3.0 seconds.
  ticks += std::strtod(end, nullptr);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}


void BM_ScanMillionMixedRows(benchmark::State& state) {
  CassSession* session = connectPlain();
  if (!session) {
    state.SkipWithError("ORVEL_TEST_CASSANDRA_PLAIN unset or node absent");
    return;
  }
  if (!ensureMixedTable(session)) {
    state.SkipWithError("could not load the table");
    cass_session_free(session);
    return;
  }
  int64_t seen = 0, checksum = 0;
  double clientCpu = 0, serverCpu = 0, wall = 0;
  for (auto _ : state) {
    double client0 = processCpuSeconds(), server0 = serverCpuSeconds();
    auto start = std::chrono::steady_clock::now();
    seen += scanMixed(session, checksum);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    clientCpu += processCpuSeconds() - client0;
    // An unknown server time adds 0, which leaves the sum at 0 and keeps both server counters out
    // of the report.
    serverCpu += server0 < 0 ? 0 : serverCpuSeconds() - server0;
  }
  // Here the rows add up over all passes, so the expected number grows with the iterations.
  if (seen != kRows * static_cast<int64_t>(state.iterations())) state.SkipWithError("scan did not return every row");
  benchmark::DoNotOptimize(checksum);
  double rows = static_cast<double>(seen);
  state.SetItemsProcessed(seen);
  state.counters["rows_per_s"] = rows / wall;
  // Seconds per row scaled to microseconds: 2.5 s of CPU time over 1,000,000 rows gives 2.5.
  state.counters["client_cpu_us_per_row"] = clientCpu / rows * 1e6;
  if (serverCpu > 0) {
    state.counters["server_cpu_us_per_row"] = serverCpu / rows * 1e6;
    state.counters["client_over_server"] = clientCpu / serverCpu;
  }
  cass_session_free(session);
}
// The thread spends part of a scan waiting for the node, so the rate is based on wall time instead
// of the thread's CPU time.
BENCHMARK(BM_ScanMillionMixedRows)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
