/*
 * These live tests push large volumes through one session and check what comes back. The paging
 * test sends prepared inserts as a stream of futures, which settle collects in groups, and then
 * walks the whole table page by page with a single statement that carries the paging state
 * forward. The batch test sends thousands of bound inserts in one request and lets the server
 * count and sum them. The last test checks that server errors arrive with their code and text.
 * Keyspaces, sessions and error capture come from LiveSessionTest.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tests/CQLClient/Live/LiveFixture.h"

namespace Orvel::CQLClient {
namespace {

// Waits for and frees every future; returns how many failed.
int settle(std::vector<CassFuture*>& inFlight, std::string& firstError) {
  int failed = 0;
  for (CassFuture* future : inFlight) {
    // Asking for the error code blocks until the future is set, so this line is also the wait.
    if (cass_future_error_code(future) != CASS_OK) {
      // The post-increment is zero just for the first failure of this call, so the text kept is
      // the earliest one while later failures are still counted.
      if (failed++ == 0) firstError = futureMessage(future);
    }
    cass_future_free(future);
  }
  // The freed pointers must leave the vector, because the caller goes on filling the same one.
  inFlight.clear();
  return failed;
}

TEST_F(LiveSessionTest, PagesThroughTwentyFiveThousandRows) {
  constexpr int kPartitions = 5;
  constexpr int kPerPartition = 5000;
  std::string ks = makeKeyspace("cqlclient_bigpage");
  run("CREATE TABLE " + ks + ".t (k int, c int, v text, PRIMARY KEY (k, c))");
  const CassPrepared* insert = prepare("INSERT INTO " + ks + ".t (k, c, v) VALUES (?, ?, ?)");
  ASSERT_NE(insert, nullptr);
  std::vector<CassFuture*> inFlight;
  std::string error;
  int failed = 0;
  for (int k = 0; k < kPartitions; ++k) {
    for (int c = 0; c < kPerPartition; ++c) {
      CassStatement* bound = cass_prepared_bind(insert);
      cass_statement_bind_int32(bound, 0, k);
      cass_statement_bind_int32(bound, 1, c);
      std::string v = std::to_string(k) + ":" + std::to_string(c);
      cass_statement_bind_string_n(bound, 2, v.data(), v.size());
      // The future is the only handle kept for the request; the statement itself is freed on the
      // next line without waiting for the answer.
      inFlight.push_back(cass_session_execute(m_session, bound));
      cass_statement_free(bound);
      // Caps the requests in flight at 256. The 25,000 inserts make 97 full groups.
      if (inFlight.size() == 256) failed += settle(inFlight, error);
    }
  }
  // Collects the last, partly filled group: 25,000 - 97 * 256 = 168 futures.
  failed += settle(inFlight, error);
  cass_prepared_free(insert);
  ASSERT_EQ(failed, 0) << error;

  // The whole table: a set across partitions, each partition in clustering order.
  CassStatement* select = cass_statement_new(("SELECT k, c, v FROM " + ks + ".t").c_str(), 0);
  cass_statement_set_paging_size(select, 1000);
  // Clustering values are kept per partition in arrival order. Partitions come back in token
  // order, not by k, so a single sequence over the table could not be predicted.
  std::map<int32_t, std::vector<int32_t>> seen;
  int pages = 0;
  size_t biggestPage = 0;
  bool textsMatch = true;
  while (true) {
    ResultPtr page;
    ASSERT_EQ(runStatement(select, &page), CASS_OK) << lastMessage;
    ++pages;
    biggestPage = std::max(biggestPage, cass_result_row_count(page.get()));
    CassIterator* rows = cass_iterator_from_result(page.get());
    while (cass_iterator_next(rows)) {
      const CassRow* row = cass_iterator_get_row(rows);
      int32_t k = -1, c = -1;
      const char* text = nullptr;
      size_t length = 0;
      ASSERT_EQ(cass_value_get_int32(cass_row_get_column(row, 0), &k), CASS_OK);
      ASSERT_EQ(cass_value_get_int32(cass_row_get_column(row, 1), &c), CASS_OK);
      ASSERT_EQ(cass_value_get_string(cass_row_get_column(row, 2), &text, &length), CASS_OK);
      // Folded into one flag so that a systematic mismatch gives one failure instead of 25,000.
      textsMatch = textsMatch && std::string(text, length) == std::to_string(k) + ":" + std::to_string(c);
      seen[k].push_back(c);
    }
    cass_iterator_free(rows);
    if (!cass_result_has_more_pages(page.get())) break;
    // The same statement is run again from where this page ended. The state is read out of the
    // page, so this must happen while the page is still alive, and only after the check that more
    // pages exist.
    ASSERT_EQ(cass_statement_set_paging_state(select, page.get()), CASS_OK);
  }
  cass_statement_free(select);
  EXPECT_TRUE(textsMatch);
  // 25,000 rows at 1,000 a page need at least 25 pages; the bound is not exact, which leaves room
  // for short or empty pages.
  EXPECT_GE(pages, 25);
  // Equality checks both directions: a larger page would mean that the paging size was ignored, a
  // smaller one that no page was ever filled.
  EXPECT_EQ(biggestPage, 1000u);
  ASSERT_EQ(seen.size(), static_cast<size_t>(kPartitions));
  for (const auto& [k, cs] : seen) {
    // The size is asserted first because the loop below indexes up to kPerPartition.
    ASSERT_EQ(cs.size(), static_cast<size_t>(kPerPartition)) << "partition " << k;
    for (int c = 0; c < kPerPartition; ++c) {
      ASSERT_EQ(cs[static_cast<size_t>(c)], c) << "partition " << k; // each row once, in order
    }
  }
  run("DROP KEYSPACE " + ks);
}

TEST_F(LiveSessionTest, BatchOfFiveThousandPreparedInserts) {
  constexpr int kRows = 5000;
  std::string ks = makeKeyspace("cqlclient_bigbatch");
  run("CREATE TABLE " + ks + ".t (k int, c int, v bigint, PRIMARY KEY (k, c))");
  const CassPrepared* insert = prepare("INSERT INTO " + ks + ".t (k, c, v) VALUES (?, ?, ?)");
  ASSERT_NE(insert, nullptr);
  // One partition per batch type: the server refuses large multi-partition batches.
  for (CassBatchType type : {CASS_BATCH_TYPE_LOGGED, CASS_BATCH_TYPE_UNLOGGED}) {
    // Separate partitions keep the two runs apart, so the count and sum below see the rows of one
    // batch only.
    int32_t k = type == CASS_BATCH_TYPE_LOGGED ? 1 : 2;
    CassBatch* batch = cass_batch_new(type);
    for (int c = 0; c < kRows; ++c) {
      CassStatement* bound = cass_prepared_bind(insert);
      cass_statement_bind_int32(bound, 0, k);
      cass_statement_bind_int32(bound, 1, c);
      cass_statement_bind_int64(bound, 2, c * 3LL);
      ASSERT_EQ(cass_batch_add_statement(batch, bound), CASS_OK);
      // The batch is executed after its statements have been freed, so it must not depend on the
      // caller's handles.
      cass_statement_free(bound);
    }
    FuturePtr future(cass_session_execute_batch(m_session, batch));
    EXPECT_EQ(cass_future_error_code(future.get()), CASS_OK) << futureMessage(future.get());
    cass_batch_free(batch);

    ResultPtr count = run("SELECT COUNT(*), SUM(v) FROM " + ks + ".t WHERE k = " + std::to_string(k));
    CassIterator* it = cass_iterator_from_result(count.get());
    ASSERT_TRUE(cass_iterator_next(it));
    const CassRow* row = cass_iterator_get_row(it);
    cass_int64_t rows = -1, sum = -1;
    EXPECT_EQ(cass_value_get_int64(cass_row_get_column(row, 0), &rows), CASS_OK);
    EXPECT_EQ(cass_value_get_int64(cass_row_get_column(row, 1), &sum), CASS_OK);
    EXPECT_EQ(rows, kRows) << "batch type " << type;
    // The values are 3 * c for c from 0 to 4,999, so the sum is 3 * 5000 * 4999 / 2 = 37,492,500.
    // Together with the row count this catches lost rows as well as wrong values.
    EXPECT_EQ(sum, 3LL * kRows * (kRows - 1) / 2) << "batch type " << type;
    cass_iterator_free(it);
  }
  cass_prepared_free(insert);
  run("DROP KEYSPACE " + ks);
}

// The server's own code and text reach the caller, for text and prepared statements.
TEST_F(LiveSessionTest, ServerErrorTextsNameTheFault) {
  // One faulty query, the error code it must produce and a fragment that the server's message must
  // contain.
  struct Case {
    const char* cql;
    CassError code;
    const char* inMessage;
  };
  const Case cases[] = {
      {"SELEC key FROM system.local", CASS_ERROR_SERVER_SYNTAX_ERROR, "SELEC"},
      {"SELECT key FROM system.local WHERE", CASS_ERROR_SERVER_SYNTAX_ERROR, "<EOF>"},
      {"SELECT * FROM no_such_keyspace_q.t", CASS_ERROR_SERVER_INVALID_QUERY, "no_such_keyspace_q"},
      {"SELECT no_such_column_q FROM system.local", CASS_ERROR_SERVER_INVALID_QUERY, "no_such_column_q"},
  };
  for (const Case& c : cases) {
    CassStatement* statement = cass_statement_new(c.cql, 0);
    // runStatement also stores the server's text in lastMessage, which the next two checks read.
    EXPECT_EQ(runStatement(statement), c.code) << c.cql << ": " << lastMessage;
    EXPECT_FALSE(lastMessage.empty()) << c.cql;
    EXPECT_NE(lastMessage.find(c.inMessage), std::string::npos) << c.cql << ": " << lastMessage;
    cass_statement_free(statement);

    // The same text goes through PREPARE, where the server must reject it with the same code
    // before anything is executed.
    FuturePtr prepared(cass_session_prepare(m_session, c.cql));
    EXPECT_EQ(cass_future_error_code(prepared.get()), c.code) << "PREPARE " << c.cql;
    EXPECT_NE(futureMessage(prepared.get()).find(c.inMessage), std::string::npos) << futureMessage(prepared.get());
    EXPECT_EQ(cass_future_get_prepared(prepared.get()), nullptr);
  }
  // The session still works afterwards.
  EXPECT_TRUE(run("SELECT key FROM system.local"));
}

} // namespace
} // namespace Orvel::CQLClient
