/*
 * Runs a live session through the C API: queries, errors, paging, type round trips, batches,
 * keyspace changes, schema snapshots, re-preparing and token hashing. The tests share the
 * fixture's m_session and its helpers run(), runStatement() and prepare(), and read lastMessage to
 * explain a failure. Those that need tables work in a keyspace from makeKeyspace() and drop it as
 * their last step. Result data is read through iterators, which are freed by hand, while results
 * and futures sit in owning pointers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "CQLClient/src/core/Murmur3.h"
#include "tests/CQLClient/Live/LiveFixture.h"

namespace Orvel::CQLClient {
namespace {

// The text comes with a length and need not end in a zero byte, so the string is built from both.
// Starting from null and 0 means a failed read that leaves them alone gives an empty string next
// to the recorded failure.
std::string textOf(const CassValue* value) {
  const char* data = nullptr;
  size_t size = 0;
  EXPECT_EQ(cass_value_get_string(value, &data, &size), CASS_OK);
  return std::string(data, size);
}

TEST_F(LiveSessionTest, ConnectsAndReadsTheReleaseVersion) {
  ResultPtr result = run("SELECT cql_version, release_version FROM system.local");
  ASSERT_TRUE(result);
  EXPECT_EQ(cass_result_row_count(result.get()), 1u);
  ASSERT_EQ(cass_result_column_count(result.get()), 2u);
  const char* name;
  size_t length;
  // Columns are numbered from 0 in the order of the select list, so index 1 is release_version.
  ASSERT_EQ(cass_result_column_name(result.get(), 1, &name, &length), CASS_OK);
  EXPECT_EQ(std::string(name, length), "release_version");
  EXPECT_EQ(cass_result_column_type(result.get(), 1), CASS_VALUE_TYPE_VARCHAR);
  CassIterator* rows = cass_iterator_from_result(result.get());
  ASSERT_TRUE(cass_iterator_next(rows));
  // Ties the test to a 5.x server; another major version fails here.
  EXPECT_EQ(textOf(cass_row_get_column(cass_iterator_get_row(rows), 1)).substr(0, 2), "5.");
  cass_iterator_free(rows);
}

TEST_F(LiveSessionTest, ServerErrorsCarryTheirCodeAndMessage) {
  struct Case {
    const char* cql;
    CassError code;
  };
  // The first text cannot be parsed; the second parses but names a keyspace that does not exist.
  // The two must arrive as different codes.
  const Case cases[] = {
      {"SELEC nothing", CASS_ERROR_SERVER_SYNTAX_ERROR},
      {"SELECT * FROM no_such_keyspace_x.t", CASS_ERROR_SERVER_INVALID_QUERY},
  };
  for (const Case& c : cases) {
    CassStatement* statement = cass_statement_new(c.cql, 0);
    EXPECT_EQ(runStatement(statement), c.code) << c.cql;
    EXPECT_FALSE(lastMessage.empty());
    cass_statement_free(statement);
  }
  // The session still works afterwards.
  EXPECT_TRUE(run("SELECT key FROM system.local"));
}

TEST_F(LiveSessionTest, PagesThroughAPreparedInsertedTable) {
  std::string ks = makeKeyspace("cqlclient_paging");
  run("CREATE TABLE " + ks + ".t (k int, c int, v text, PRIMARY KEY (k, c))");
  const CassPrepared* insert = prepare("INSERT INTO " + ks + ".t (k, c, v) VALUES (?, ?, ?)");
  ASSERT_NE(insert, nullptr);
  for (int i = 0; i < 25; ++i) {
    // Each row gets its own bound statement from the one prepared statement. Indexes follow the
    // order of the markers: 0 is k, 1 is c, 2 is v.
    CassStatement* bound = cass_prepared_bind(insert);
    cass_statement_bind_int32(bound, 0, 1);
    cass_statement_bind_int32(bound, 1, i);
    std::string v = "row" + std::to_string(i);
    cass_statement_bind_string_n(bound, 2, v.data(), v.size());
    ASSERT_EQ(runStatement(bound), CASS_OK) << lastMessage;
    cass_statement_free(bound);
  }
  cass_prepared_free(insert);

  CassStatement* select = cass_statement_new(("SELECT c, v FROM " + ks + ".t WHERE k = 1").c_str(), 0);
  cass_statement_set_consistency(select, CASS_CONSISTENCY_ONE);
  // All 25 rows share the partition k = 1, so they come back ordered by c. Pages of 10 split them
  // into 10, 10 and 5.
  cass_statement_set_paging_size(select, 10);
  std::vector<int32_t> seen;
  int pages = 0;
  while (true) {
    // A new result for each page; it must live until the paging state has been taken from it at
    // the end of the pass.
    ResultPtr page;
    ASSERT_EQ(runStatement(select, &page), CASS_OK) << lastMessage;
    ++pages;
    CassIterator* rows = cass_iterator_from_result(page.get());
    while (cass_iterator_next(rows)) {
      int32_t c = -1;
      cass_value_get_int32(cass_row_get_column(cass_iterator_get_row(rows), 0), &c);
      seen.push_back(c);
    }
    cass_iterator_free(rows);
    // Leaving here on the last page skips the update below, so the statement keeps the state that
    // fetched that page.
    if (!cass_result_has_more_pages(page.get())) break;
    cass_statement_set_paging_state(select, page.get());
  }
  // Not an exact count, because a server may send a page shorter than asked for, or a final empty
  // one.
  EXPECT_GE(pages, 3);
  ASSERT_EQ(seen.size(), 25u);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);

  // An empty paging state sends the statement again from its first page.
  ASSERT_EQ(cass_statement_set_paging_state_token(select, "", 0), CASS_OK);
  ResultPtr first;
  ASSERT_EQ(runStatement(select, &first), CASS_OK) << lastMessage;
  // With the state left over from the loop, a three-page run would fetch its last page again: 5
  // rows starting at c = 20. Ten rows starting at 0 show that the state was cleared.
  EXPECT_EQ(cass_result_row_count(first.get()), 10u);
  CassIterator* rows = cass_iterator_from_result(first.get());
  ASSERT_TRUE(cass_iterator_next(rows));
  int32_t c = -1;
  cass_value_get_int32(cass_row_get_column(cass_iterator_get_row(rows), 0), &c);
  cass_iterator_free(rows);
  EXPECT_EQ(c, 0);
  cass_statement_free(select);
  run("DROP KEYSPACE " + ks);
}

TEST_F(LiveSessionTest, BindsAndReadsBackEveryType) {
  std::string ks = makeKeyspace("cqlclient_types");
  run("CREATE TYPE " + ks + ".addr (street text, number int)");
  run("CREATE TABLE " + ks +
      ".t (k int PRIMARY KEY, b boolean, ti tinyint, si smallint, i int, bi bigint, f float, d double, "
      "de decimal, vi varint, bl blob, tx text, asci ascii, u uuid, tu timeuuid, ip inet, dt date, tm time, "
      "ts timestamp, li list<int>, se set<text>, ma map<text, int>, nested frozen<list<frozen<list<int>>>>, "
      "tu2 tuple<int, text>, ad frozen<addr>)");
  // Binds 22 columns, indexes 0 to 21. The remaining three, nested, tu2 and ad, are written later
  // as CQL literals, so for them only reading is tested.
  const CassPrepared* insert =
      prepare("INSERT INTO " + ks + ".t (k, b, ti, si, i, bi, f, d, de, vi, bl, tx, asci, u, tu, ip, dt, tm, ts, li, "
              "se, ma) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  ASSERT_NE(insert, nullptr);
  CassStatement* bound = cass_prepared_bind(insert);
  // Big-endian 0x04D2 is 1234. The same bytes serve as the varint value and, with scale 2, as the
  // decimal 12.34.
  const cass_byte_t varint[] = {0x04, 0xD2};
  // A zero byte and a 0xFF byte show that blobs are handled by length and keep their high bits.
  const cass_byte_t blob[] = {0x00, 0xFF, 0x10};
  CassUuid uuid, timeuuid;
  cass_uuid_from_string("0f1e2d3c-4b5a-4978-8796-a5b4c3d2e1f0", &uuid);
  cass_uuid_from_string("a4a70900-24e1-11df-8924-001ff3591711", &timeuuid);
  const cass_uint8_t ip[4] = {10, 1, 2, 3};
  cass_statement_bind_int32(bound, 0, 1);
  cass_statement_bind_bool(bound, 1, cass_true);
  cass_statement_bind_int8(bound, 2, -8);
  cass_statement_bind_int16(bound, 3, -1600);
  cass_statement_bind_int32(bound, 4, 32000000);
  // Too large for 32 bits, so a narrowing on the way there or back would show.
  cass_statement_bind_int64(bound, 5, -6400000000LL);
  // 1.5 and -2.25 have exact binary forms, which allows the plain equality checks after reading
  // back.
  cass_statement_bind_float(bound, 6, 1.5f);
  cass_statement_bind_double(bound, 7, -2.25);
  // The first 2 is the number of bytes, the second the scale.
  cass_statement_bind_decimal(bound, 8, varint, 2, 2);
  cass_statement_bind_bytes(bound, 9, varint, 2);
  cass_statement_bind_bytes(bound, 10, blob, 3);
  // Six bytes for five characters: the accented letter takes two bytes in UTF-8, and the length
  // counts bytes.
  cass_statement_bind_string_n(bound, 11, "h\xC3\xA9llo", 6);
  cass_statement_bind_string_n(bound, 12, "plain", 5);
  cass_statement_bind_uuid(bound, 13, uuid);
  cass_statement_bind_uuid(bound, 14, timeuuid);
  cass_statement_bind_inet(bound, 15, cass_inet_init_v4(ip));
  // A CQL date is an unsigned day count with the Unix epoch at 2^31, so this is the day after the
  // epoch.
  cass_statement_bind_uint32(bound, 16, (1u << 31) + 1);
  // A CQL time counts nanoseconds since midnight: 3600 seconds is one o'clock.
  cass_statement_bind_int64(bound, 17, 3600LL * 1000000000LL);
  // A CQL timestamp counts milliseconds since the epoch; the trailing 123 would be lost if it were
  // cut to seconds.
  cass_statement_bind_int64(bound, 18, 1700000000123LL);
  CassCollection* list = cass_collection_new(CASS_COLLECTION_TYPE_LIST, 2);
  // The list and the set are both filled out of sorted order. The list must come back as 3, 1,
  // while the set comes back sorted.
  cass_collection_append_int32(list, 3);
  cass_collection_append_int32(list, 1);
  CassCollection* set = cass_collection_new(CASS_COLLECTION_TYPE_SET, 2);
  cass_collection_append_string_n(set, "b", 1);
  cass_collection_append_string_n(set, "a", 1);
  CassCollection* map = cass_collection_new(CASS_COLLECTION_TYPE_MAP, 2);
  // A map is filled by appending key and value in turn, so these two appends make the single entry
  // x = 9.
  cass_collection_append_string_n(map, "x", 1);
  cass_collection_append_int32(map, 9);
  cass_statement_bind_collection(bound, 19, list);
  cass_statement_bind_collection(bound, 20, set);
  cass_statement_bind_collection(bound, 21, map);
  ASSERT_EQ(runStatement(bound), CASS_OK) << lastMessage;
  cass_statement_free(bound);
  cass_collection_free(list);
  cass_collection_free(set);
  cass_collection_free(map);
  cass_prepared_free(insert);
  run("UPDATE " + ks + ".t SET nested = [[1, 2], [3]], tu2 = (7, 'seven'), ad = {street: 'Main', number: 5} WHERE k = 1");

  ResultPtr result = run("SELECT * FROM " + ks + ".t WHERE k = 1");
  ASSERT_EQ(cass_result_row_count(result.get()), 1u);
  CassIterator* rows = cass_iterator_from_result(result.get());
  ASSERT_TRUE(cass_iterator_next(rows));
  const CassRow* row = cass_iterator_get_row(rows);
  // SELECT * returns columns in the server's order, not that of CREATE TABLE, so values are looked
  // up by name. The lambda uses row and result by reference, so it is valid only while rows and
  // result live. An unknown name records a failure and gives null.
  auto column = [&](const char* name) -> const CassValue* {
    for (size_t i = 0; i < cass_result_column_count(result.get()); ++i) {
      const char* text;
      size_t length;
      cass_result_column_name(result.get(), i, &text, &length);
      if (std::string(text, length) == name) return cass_row_get_column(row, i);
    }
    ADD_FAILURE() << "no column " << name;
    return nullptr;
  };
  cass_bool_t b;
  EXPECT_EQ(cass_value_get_bool(column("b"), &b), CASS_OK);
  EXPECT_EQ(b, cass_true);
  cass_int8_t ti;
  cass_value_get_int8(column("ti"), &ti);
  EXPECT_EQ(ti, -8);
  cass_int16_t si;
  cass_value_get_int16(column("si"), &si);
  EXPECT_EQ(si, -1600);
  cass_int32_t i32;
  cass_value_get_int32(column("i"), &i32);
  EXPECT_EQ(i32, 32000000);
  cass_int64_t i64;
  cass_value_get_int64(column("bi"), &i64);
  EXPECT_EQ(i64, -6400000000LL);
  cass_float_t f;
  cass_value_get_float(column("f"), &f);
  EXPECT_EQ(f, 1.5f);
  cass_double_t d;
  cass_value_get_double(column("d"), &d);
  EXPECT_EQ(d, -2.25);
  const cass_byte_t* bytes;
  size_t size;
  cass_int32_t scale;
  // ASSERT, because bytes and size have no initial value and the comparison below would read
  // through them after a failed call.
  ASSERT_EQ(cass_value_get_decimal(column("de"), &bytes, &size, &scale), CASS_OK);
  EXPECT_EQ(scale, 2);
  EXPECT_EQ(std::vector<cass_byte_t>(bytes, bytes + size), std::vector<cass_byte_t>(varint, varint + 2));
  cass_value_get_bytes(column("vi"), &bytes, &size);
  EXPECT_EQ(std::vector<cass_byte_t>(bytes, bytes + size), std::vector<cass_byte_t>(varint, varint + 2));
  cass_value_get_bytes(column("bl"), &bytes, &size);
  EXPECT_EQ(std::vector<cass_byte_t>(bytes, bytes + size), std::vector<cass_byte_t>(blob, blob + 3));
  EXPECT_EQ(textOf(column("tx")), "h\xC3\xA9llo");
  // ascii keeps its own type code and is not folded into varchar; the same goes for timeuuid and
  // uuid further down.
  EXPECT_EQ(cass_value_type(column("asci")), CASS_VALUE_TYPE_ASCII);
  CassUuid readUuid;
  cass_value_get_uuid(column("u"), &readUuid);
  char text[CASS_UUID_STRING_LENGTH];
  cass_uuid_string(readUuid, text);
  EXPECT_STREQ(text, "0f1e2d3c-4b5a-4978-8796-a5b4c3d2e1f0");
  EXPECT_EQ(cass_value_type(column("tu")), CASS_VALUE_TYPE_TIMEUUID);
  CassInet inet;
  cass_value_get_inet(column("ip"), &inet);
  // Four bytes mark an IPv4 address; IPv6 would have 16.
  EXPECT_EQ(inet.address_length, 4);
  EXPECT_EQ(std::memcmp(inet.address, ip, 4), 0);
  cass_uint32_t date;
  cass_value_get_uint32(column("dt"), &date);
  EXPECT_EQ(date, (1u << 31) + 1);
  cass_value_get_int64(column("tm"), &i64);
  EXPECT_EQ(i64, 3600LL * 1000000000LL);
  cass_value_get_int64(column("ts"), &i64);
  EXPECT_EQ(i64, 1700000000123LL);

  std::vector<int32_t> listItems;
  CassIterator* it = cass_iterator_from_collection(column("li"));
  while (cass_iterator_next(it)) {
    // i32 is reused as scratch for the collection, map and tuple values; each read overwrites the
    // previous one.
    cass_value_get_int32(cass_iterator_get_value(it), &i32);
    listItems.push_back(i32);
  }
  cass_iterator_free(it);
  EXPECT_EQ(listItems, (std::vector<int32_t>{3, 1}));
  std::vector<std::string> setItems;
  it = cass_iterator_from_collection(column("se"));
  while (cass_iterator_next(it)) setItems.push_back(textOf(cass_iterator_get_value(it)));
  cass_iterator_free(it);
  EXPECT_EQ(setItems, (std::vector<std::string>{"a", "b"})); // the server sorts sets
  it = cass_iterator_from_map(column("ma"));
  ASSERT_TRUE(cass_iterator_next(it));
  EXPECT_EQ(textOf(cass_iterator_get_map_key(it)), "x");
  cass_value_get_int32(cass_iterator_get_map_value(it), &i32);
  EXPECT_EQ(i32, 9);
  cass_iterator_free(it);

  std::vector<size_t> innerSizes;
  it = cass_iterator_from_collection(column("nested"));
  while (cass_iterator_next(it)) {
    // The value of the outer iterator is itself a list and gets an iterator of its own. For [[1,
    // 2], [3]] the inner loops count 2 and then 1.
    CassIterator* inner = cass_iterator_from_collection(cass_iterator_get_value(it));
    size_t count = 0;
    while (cass_iterator_next(inner)) ++count;
    cass_iterator_free(inner);
    innerSizes.push_back(count);
  }
  cass_iterator_free(it);
  EXPECT_EQ(innerSizes, (std::vector<size_t>{2, 1}));

  // The tuple is read with the iterator for user type fields, one step per position: first the
  // int, then the text.
  it = cass_iterator_fields_from_user_type(column("tu2"));
  ASSERT_TRUE(cass_iterator_next(it));
  cass_value_get_int32(cass_iterator_get_user_type_field_value(it), &i32);
  EXPECT_EQ(i32, 7);
  ASSERT_TRUE(cass_iterator_next(it));
  EXPECT_EQ(textOf(cass_iterator_get_user_type_field_value(it)), "seven");
  cass_iterator_free(it);

  it = cass_iterator_fields_from_user_type(column("ad"));
  std::vector<std::string> fields;
  while (cass_iterator_next(it)) {
    const char* name;
    size_t length;
    cass_iterator_get_user_type_field_name(it, &name, &length);
    fields.emplace_back(name, length);
  }
  cass_iterator_free(it);
  // Field names come in the order of CREATE TYPE, not sorted.
  EXPECT_EQ(fields, (std::vector<std::string>{"street", "number"}));
  // Freed last, because column() reads from the row this iterator stands on.
  cass_iterator_free(rows);
  run("DROP KEYSPACE " + ks);
}

TEST_F(LiveSessionTest, BatchesOfPreparedStatements) {
  std::string ks = makeKeyspace("cqlclient_batch");
  run("CREATE TABLE " + ks + ".t (k int PRIMARY KEY, v text)");
  run("CREATE TABLE " + ks + ".c (k int PRIMARY KEY, n counter)");
  const CassPrepared* insert = prepare("INSERT INTO " + ks + ".t (k, v) VALUES (?, ?)");
  const CassPrepared* remove = prepare("DELETE FROM " + ks + ".t WHERE k = ?");
  // The markers put the amount first and the key second. A counter change is a bigint, hence
  // bind_int64 for index 0 and bind_int32 for index 1 below.
  const CassPrepared* count = prepare("UPDATE " + ks + ".c SET n = n + ? WHERE k = ?");
  for (CassBatchType type : {CASS_BATCH_TYPE_LOGGED, CASS_BATCH_TYPE_UNLOGGED}) {
    CassBatch* batch = cass_batch_new(type);
    cass_batch_set_consistency(batch, CASS_CONSISTENCY_ONE);
    for (int i = 0; i < 50; ++i) {
      CassStatement* bound = cass_prepared_bind(insert);
      cass_statement_bind_int32(bound, 0, i);
      cass_statement_bind_string_n(bound, 1, "v", 1);
      cass_batch_add_statement(batch, bound);
      cass_statement_free(bound); // the batch holds its own copy
    }
    // Deletes key 0, which the same batch also inserts. Statements of a batch share one write
    // timestamp by default, and Cassandra lets the delete win a tie, so the row is gone whatever
    // the order.
    CassStatement* bound = cass_prepared_bind(remove);
    cass_statement_bind_int32(bound, 0, 0);
    cass_batch_add_statement(batch, bound);
    cass_statement_free(bound);
    FuturePtr future(cass_session_execute_batch(m_session, batch));
    EXPECT_EQ(cass_future_error_code(future.get()), CASS_OK) << futureMessage(future.get());
    cass_batch_free(batch);
  }
  // Cassandra does not allow counter updates in a batch with other writes, so they get a batch
  // type of their own.
  CassBatch* counters = cass_batch_new(CASS_BATCH_TYPE_COUNTER);
  for (int i = 0; i < 3; ++i) {
    CassStatement* bound = cass_prepared_bind(count);
    cass_statement_bind_int64(bound, 0, 2);
    cass_statement_bind_int32(bound, 1, 1);
    cass_batch_add_statement(counters, bound);
    cass_statement_free(bound);
  }
  FuturePtr future(cass_session_execute_batch(m_session, counters));
  EXPECT_EQ(cass_future_error_code(future.get()), CASS_OK) << futureMessage(future.get());
  cass_batch_free(counters);
  cass_prepared_free(insert);
  cass_prepared_free(remove);
  cass_prepared_free(count);

  ResultPtr rows = run("SELECT k FROM " + ks + ".t");
  // Keys 0 to 49 less the deleted 0. The unlogged batch writes the same keys as the logged one, so
  // it adds no rows.
  EXPECT_EQ(cass_result_row_count(rows.get()), 49u);
  ResultPtr total = run("SELECT n FROM " + ks + ".c WHERE k = 1");
  CassIterator* it = cass_iterator_from_result(total.get());
  ASSERT_TRUE(cass_iterator_next(it));
  cass_int64_t n = 0;
  EXPECT_EQ(cass_value_get_int64(cass_row_get_column(cass_iterator_get_row(it), 0), &n), CASS_OK);
  // Three updates of 2 each on the same key. An increment lost or applied twice would change the
  // sum.
  EXPECT_EQ(n, 6);
  cass_iterator_free(it);
  run("DROP KEYSPACE " + ks);
}

TEST_F(LiveSessionTest, UseAppliesToEveryPooledConnection) {
  std::string ks = makeKeyspace("cqlclient_use");
  run("CREATE TABLE " + ks + ".t (k int PRIMARY KEY)");
  ResultPtr used = run("USE " + ks);
  // Unqualified names must resolve whichever pooled connection serves them.
  for (int i = 0; i < 20; ++i) {
    // The table name has no keyspace, so it resolves only on a connection where the USE has taken
    // effect. Twenty requests make it likely that more than one pooled connection is asked.
    CassStatement* statement = cass_statement_new("SELECT k FROM t", 0);
    EXPECT_EQ(runStatement(statement), CASS_OK) << lastMessage;
    cass_statement_free(statement);
  }
  run("DROP KEYSPACE " + ks);
}

// A network blip: shuts down every socket of this process connected to the
// node (each test runs in a process of its own). Returns how many.
int dropConnectionsTo(const std::string& host, int port) {
  in_addr node{};
  // Accepts only a numeric IPv4 address. A host name returns 0, which the calling test treats as a
  // failure.
  if (inet_pton(AF_INET, host.c_str(), &node) != 1) return 0;
  int dropped = 0;
  // On Linux this directory has one entry for each open descriptor of the process, named by its
  // number.
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return 0;
  while (dirent* entry = readdir(fds)) {
    // The entries "." and ".." turn into 0 and are skipped by the check below, which also spares
    // the standard streams.
    int fd = std::atoi(entry->d_name);
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    // getpeername() fails for files, pipes and unconnected sockets, so those are passed over.
    // length is both input and output, so it is set again for each entry.
    if (fd <= 2 || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;
    // Both addresses are in network byte order and compare directly; the port has to be converted
    // first. Shutting a socket down instead of closing it leaves the descriptor with its owner, so
    // its number cannot be reused while the client still holds it.
    if (peer.sin_family == AF_INET && peer.sin_addr.s_addr == node.s_addr && ntohs(peer.sin_port) == port) {
      ::shutdown(fd, SHUT_RDWR);
      ++dropped;
    }
  }
  closedir(fds);
  return dropped;
}

// The session's keyspace is dropped by another client, then its connections
// are lost: the new ones cannot USE it, yet the session keeps serving, and
// takes the keyspace up again once it is back.
TEST_F(LiveSessionTest, SessionOutlivesItsKeyspaceAcrossLostConnections) {
  std::string ks = makeKeyspace("cqlclient_gone");
  run("CREATE TABLE " + ks + ".t (k int PRIMARY KEY)");
  run("USE " + ks);
  // Hands back the error code, so that the test can expect failures and retry.
  auto attempt = [this](const std::string& cql) {
    CassStatement* statement = cass_statement_new(cql.c_str(), 0);
    CassError rc = runStatement(statement);
    cass_statement_free(statement);
    return rc;
  };
  ASSERT_EQ(attempt("SELECT k FROM t"), CASS_OK) << lastMessage;
  int port = 9042;
  std::string host = endpoint("ORVEL_TEST_CASSANDRA_PLAIN", port);
  {
    // Another client drops it.
    CassCluster* cluster = cass_cluster_new();
    cass_cluster_set_contact_points(cluster, host.c_str());
    cass_cluster_set_port(cluster, port);
    // The drop goes through a second session, so m_session does not issue the request that removes
    // its own keyspace.
    CassSession* other = cass_session_new();
    FuturePtr connected(cass_session_connect(other, cluster));
    ASSERT_EQ(cass_future_error_code(connected.get()), CASS_OK) << futureMessage(connected.get());
    CassStatement* drop = cass_statement_new(("DROP KEYSPACE " + ks).c_str(), 0);
    FuturePtr dropped(cass_session_execute(other, drop));
    EXPECT_EQ(cass_future_error_code(dropped.get()), CASS_OK) << futureMessage(dropped.get());
    cass_statement_free(drop);
    // Has to go before dropConnectionsTo(), which matches sockets by peer and cannot tell one
    // session's from another's.
    cass_session_free(other);
    cass_cluster_free(cluster);
  }
  ASSERT_GT(dropConnectionsTo(host, port), 0);
  // Any code other than CASS_OK would do here: it makes the loop below run at least once.
  CassError qualified = CASS_ERROR_LIB_NO_HOSTS_AVAILABLE;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (qualified != CASS_OK && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Names its keyspace in full, so it needs a working connection but not the dropped keyspace.
    // One try every 200 ms or so leaves time for reconnecting.
    qualified = attempt("SELECT release_version FROM system.local");
  }
  ASSERT_EQ(qualified, CASS_OK) << lastMessage;
  // The server must be the one to refuse this: a connection is available, but there is no keyspace
  // to resolve t in.
  EXPECT_EQ(attempt("SELECT k FROM t"), CASS_ERROR_SERVER_INVALID_QUERY) << lastMessage;

  // Recreated through this session (qualified names work): unqualified ones
  // resolve again on every connection.
  EXPECT_EQ(attempt("CREATE KEYSPACE " + ks + " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}"),
            CASS_OK)
      << lastMessage;
  EXPECT_EQ(attempt("CREATE TABLE " + ks + ".t (k int PRIMARY KEY)"), CASS_OK) << lastMessage;
  bool everywhere = false;
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!everywhere && std::chrono::steady_clock::now() < deadline) {
    everywhere = true;
    // attempt() stands to the left of &&, so all eight requests are sent even after one has
    // failed. A round counts only if all of them succeed; otherwise a new round starts after a
    // pause, until the deadline.
    for (int i = 0; i < 8; ++i) everywhere = attempt("SELECT k FROM t") == CASS_OK && everywhere;
    if (!everywhere) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(everywhere) << lastMessage;
  // Moves the session off the keyspace before it is dropped.
  EXPECT_EQ(attempt("USE system"), CASS_OK) << lastMessage;
  run("DROP KEYSPACE " + ks);
}

TEST_F(LiveSessionTest, SchemaSnapshotFollowsDdlThroughTheSession) {
  std::string ks = makeKeyspace("cqlclient_schema");
  // Both parts of the key go against alphabetical order: b before a, z before y. A client that
  // sorted key columns by name instead of by position would fail the checks below.
  run("CREATE TABLE " + ks + ".t (b int, a int, z int, y int, v text, PRIMARY KEY ((b, a), z, y))");
  // The snapshot is owned by the test. The keyspace, table and column pointers taken from it end
  // with cass_schema_meta_free().
  const CassSchemaMeta* meta = cass_session_get_schema_meta(m_session);
  const CassKeyspaceMeta* keyspace = cass_schema_meta_keyspace_by_name(meta, ks.c_str());
  ASSERT_NE(keyspace, nullptr);
  const CassTableMeta* table = cass_keyspace_meta_table_by_name(keyspace, "t");
  ASSERT_NE(table, nullptr);
  // The lookup distinguishes case: the table is t, and T must not find it.
  EXPECT_EQ(cass_keyspace_meta_table_by_name(keyspace, "T"), nullptr);
  auto name = [](const CassColumnMeta* column) {
    const char* text;
    size_t length;
    cass_column_meta_name(column, &text, &length);
    return std::string(text, length);
  };
  ASSERT_EQ(cass_table_meta_partition_key_count(table), 2u);
  EXPECT_EQ(name(cass_table_meta_partition_key(table, 0)), "b");
  EXPECT_EQ(name(cass_table_meta_partition_key(table, 1)), "a");
  ASSERT_EQ(cass_table_meta_clustering_key_count(table), 2u);
  EXPECT_EQ(name(cass_table_meta_clustering_key(table, 0)), "z");
  EXPECT_EQ(name(cass_table_meta_clustering_key(table, 1)), "y");

  CassIterator* columns = cass_iterator_columns_from_table_meta(table);
  int seen = 0;
  while (cass_iterator_next(columns)) {
    const CassColumnMeta* column = cass_iterator_get_column_meta(columns);
    ++seen;
    EXPECT_EQ(textOf(cass_column_meta_field_by_name(column, "keyspace_name")), ks);
    EXPECT_EQ(textOf(cass_column_meta_field_by_name(column, "table_name")), "t");
    std::string kind = textOf(cass_column_meta_field_by_name(column, "kind"));
    // Starts at -2 because -1 is a real value, the position of a regular column; a read that
    // stored nothing would otherwise pass.
    cass_int32_t position = -2;
    EXPECT_EQ(cass_value_get_int32(cass_column_meta_field_by_name(column, "position"), &position), CASS_OK);
    if (name(column) == "v") {
      EXPECT_EQ(kind, "regular");
      EXPECT_EQ(position, -1);
      // The type field gives the server's own name, text, while the parsed data type reports the
      // same type as VARCHAR.
      EXPECT_EQ(textOf(cass_column_meta_field_by_name(column, "type")), "text");
      EXPECT_EQ(cass_data_type_type(cass_column_meta_data_type(column)), CASS_VALUE_TYPE_VARCHAR);
    }
  }
  cass_iterator_free(columns);
  // b, a, z, y and v: key columns are listed along with the regular one.
  EXPECT_EQ(seen, 5);
  EXPECT_EQ(cass_column_meta_field_by_name(cass_table_meta_partition_key(table, 0), "no_such_field"), nullptr);
  // Copied out before the snapshot is freed, to compare with the next one.
  const cass_uint32_t version = cass_schema_meta_snapshot_version(meta);
  EXPECT_GT(version, 0u);
  cass_schema_meta_free(meta);

  run("DROP TABLE " + ks + ".t");
  // There is no retry after the DROP, so the session must have updated its schema by the time the
  // request completes. The old keyspace pointer went with the old snapshot and is looked up again.
  meta = cass_session_get_schema_meta(m_session);
  EXPECT_GT(cass_schema_meta_snapshot_version(meta), version);
  keyspace = cass_schema_meta_keyspace_by_name(meta, ks.c_str());
  ASSERT_NE(keyspace, nullptr);
  EXPECT_EQ(cass_keyspace_meta_table_by_name(keyspace, "t"), nullptr);
  cass_schema_meta_free(meta);
  run("DROP KEYSPACE " + ks);
}

// Atomic because the client may call the log callback from a thread of its own.
std::atomic<int> s_reprepares{0};

// Recognises a re-prepare by the text of the log message, so rewording that message in the client
// breaks the test.
void countReprepares(const CassLogMessage* message, void*) {
  if (std::strstr(message->message, "Re-preparing")) ++s_reprepares;
}

TEST_F(LiveSessionTest, ReprepareAfterTheServerForgetsAStatement) {
  // The callback and level are set for the whole process, not for one session, so the test puts
  // both back before it ends.
  cass_log_set_callback(countReprepares, nullptr);
  cass_log_set_level(CASS_LOG_DEBUG);
  std::string ks = makeKeyspace("cqlclient_reprepare");
  run("CREATE TABLE " + ks + ".t (k int PRIMARY KEY, v int)");
  const CassPrepared* insert = prepare("INSERT INTO " + ks + ".t (k, v) VALUES (?, ?)");
  // Dropping the table makes the server forget its prepared statements.
  run("DROP TABLE " + ks + ".t");
  run("CREATE TABLE " + ks + ".t (k int PRIMARY KEY, v int)");
  // insert was prepared before the table was dropped, so the server no longer knows its id. The
  // client has to prepare it again and resend, and the caller sees just a successful request.
  CassStatement* bound = cass_prepared_bind(insert);
  cass_statement_bind_int32(bound, 0, 1);
  cass_statement_bind_int32(bound, 1, 2);
  EXPECT_EQ(runStatement(bound), CASS_OK) << lastMessage;
  cass_statement_free(bound);
  // Same for a batch of that statement.
  run("DROP TABLE " + ks + ".t");
  run("CREATE TABLE " + ks + ".t (k int PRIMARY KEY, v int)");
  CassBatch* batch = cass_batch_new(CASS_BATCH_TYPE_UNLOGGED);
  // Three rows with keys 10 to 12. The row with key 1 went with the dropped table, so the final
  // count is 3.
  for (int k = 10; k < 13; ++k) {
    CassStatement* item = cass_prepared_bind(insert);
    cass_statement_bind_int32(item, 0, k);
    cass_statement_bind_int32(item, 1, k);
    cass_batch_add_statement(batch, item);
    cass_statement_free(item);
  }
  FuturePtr batched(cass_session_execute_batch(m_session, batch));
  EXPECT_EQ(cass_future_error_code(batched.get()), CASS_OK) << futureMessage(batched.get());
  cass_batch_free(batch);
  cass_prepared_free(insert);
  // The result is a temporary that lives to the end of this statement, long enough for the row
  // count to be read.
  EXPECT_EQ(cass_result_row_count(run("SELECT k FROM " + ks + ".t").get()), 3u);
  cass_log_set_level(CASS_LOG_DISABLED);
  cass_log_set_callback(nullptr, nullptr);
  EXPECT_GE(s_reprepares.load(), 2); // once for the execute, once for the batch
  run("DROP KEYSPACE " + ks);
}

TEST_F(LiveSessionTest, TokensMatchTheServer) {
  std::string ks = makeKeyspace("cqlclient_token");
  run("CREATE TABLE " + ks + ".t (k blob PRIMARY KEY)");
  // Lengths around the 16-byte block, bytes above 0x7F in the tail.
  for (size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u}) {
    std::string key;
    // Starts at 0x80 and steps by 7: 0x80, 0x87, 0x8E. Cassandra's Murmur3 treats the bytes after
    // the last full block as signed, so values with the top bit set expose a hash that reads them
    // as unsigned. From index 19 the sum passes 255 and wraps, 261 becoming 0x05.
    for (size_t i = 0; i < length; ++i) key += static_cast<char>(0x80 + i * 7);
    std::string hex;
    // unsigned char matters: a negative char would be widened to an int such as ffffff80 and no
    // longer fit two digits.
    for (unsigned char c : key) {
      // Two hex digits and the closing zero byte.
      char buffer[3];
      std::snprintf(buffer, sizeof buffer, "%02x", c);
      hex += buffer;
    }
    ResultPtr result = run("SELECT token(k) FROM " + ks + ".t WHERE k = 0x" + hex + " LIMIT 1");
    // An absent row reads no token: insert it first.
    if (cass_result_row_count(result.get()) == 0) {
      run("INSERT INTO " + ks + ".t (k) VALUES (0x" + hex + ")");
      result = run("SELECT token(k) FROM " + ks + ".t WHERE k = 0x" + hex);
    }
    CassIterator* it = cass_iterator_from_result(result.get());
    ASSERT_TRUE(cass_iterator_next(it)) << length;
    cass_int64_t token = 0;
    EXPECT_EQ(cass_value_get_int64(cass_row_get_column(cass_iterator_get_row(it), 0), &token), CASS_OK);
    // The server's own token is the reference for the client's hash. A difference would make the
    // client look for a key on the wrong replica.
    EXPECT_EQ(token, Murmur3::token(key)) << "length " << length;
    cass_iterator_free(it);
  }
  run("DROP KEYSPACE " + ks);
}

} // namespace
} // namespace Orvel::CQLClient
