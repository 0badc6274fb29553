/*
 * These tests use one session from several threads at once. In the first, workers prepare, insert,
 * page and read schema metadata side by side, and the main thread checks the totals after joining
 * them. In the second, the session is freed while many requests are pending, and each future must
 * still finish. Workers report through an atomic counter, and the main thread makes the
 * assertions.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/CQLClient/Live/LiveFixture.h"

namespace Orvel::CQLClient {
namespace {

TEST_F(LiveSessionTest, ConcurrentThreadsShareOneSession) {
  std::string ks = makeKeyspace("cqlclient_concurrent");
  run("CREATE TABLE " + ks + ".t (k int PRIMARY KEY, v text)");
  const std::string insertText = "INSERT INTO " + ks + ".t (k, v) VALUES (?, ?)";
  const int threads = 8;
  const int perThread = 200;
  std::atomic<int> failures{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    // The thread number is captured by value because the loop changes it; the rest is by
    // reference, which holds because all workers are joined before these locals go away.
    workers.emplace_back([&, t] {
      // Each worker prepares the same text for itself, so identical PREPARE requests overlap on
      // the session.
      FuturePtr prepared(cass_session_prepare(m_session, insertText.c_str()));
      const CassPrepared* insert = cass_future_get_prepared(prepared.get());
      if (!insert) {
        ++failures;
        return;
      }
      for (int i = 0; i < perThread; ++i) {
        CassStatement* bound = cass_prepared_bind(insert);
        // Key ranges do not overlap while perThread stays at or below 1000: thread 3 writes 3000
        // to 3199. An overlap would overwrite rows and lower the final count.
        cass_statement_bind_int32(bound, 0, t * 1000 + i);
        cass_statement_bind_string_n(bound, 1, "v", 1);
        FuturePtr future(cass_session_execute(m_session, bound));
        if (cass_future_error_code(future.get()) != CASS_OK) ++failures;
        cass_statement_free(bound);
        // Runs for i = 0, 25, ... 175, so eight times per thread, mixing paged reads and schema
        // reads into the inserts.
        if (i % 25 == 0) {
          CassStatement* select = cass_statement_new(("SELECT k FROM " + ks + ".t").c_str(), 0);
          cass_statement_set_paging_size(select, 50);
          FuturePtr page(cass_session_execute(m_session, select));
          const CassResult* result = cass_future_get_result(page.get());
          if (!result) ++failures;
          cass_result_free(result);
          cass_statement_free(select);
          // A schema snapshot may be taken at any time from any thread.
          cass_schema_meta_free(cass_session_get_schema_meta(m_session));
        }
      }
      cass_prepared_free(insert);
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(failures.load(), 0);
  ResultPtr all = run("SELECT k FROM " + ks + ".t");
  // 8 * 200 = 1,600 rows are expected in this one result, since no further page is fetched.
  EXPECT_EQ(cass_result_row_count(all.get()), static_cast<size_t>(threads * perThread));
  run("DROP KEYSPACE " + ks);
}

TEST_F(LiveSessionTest, ConcurrentFreeFailsOrCompletesEveryPendingFuture) {
  std::vector<CassFuture*> futures;
  CassStatement* statement = cass_statement_new("SELECT * FROM system_schema.columns", 0);
  // One statement serves all 200 requests, and nothing waits for them before the session is freed.
  for (int i = 0; i < 200; ++i) futures.push_back(cass_session_execute(m_session, statement));
  cass_statement_free(statement);
  std::thread closer([this] {
    cass_session_free(m_session);
    // Keeps TearDown from freeing the session a second time. The join below orders this write
    // before TearDown reads the member.
    m_session = nullptr;
  });
  closer.join();
  // Every future is complete: waiting returns, with a result or an error.
  for (CassFuture* future : futures) {
    cass_future_wait(future);
    CassError rc = cass_future_error_code(future);
    if (rc != CASS_OK) {
      const char* text;
      size_t length;
      cass_future_error_message(future, &text, &length);
      // Whichever error a future ends with, it must carry a text.
      EXPECT_GT(length, 0u);
    }
    cass_future_free(future);
  }
}

} // namespace
} // namespace Orvel::CQLClient
