/*
 * Checks that two independent clients agree on how CQL values are encoded. One row is written here
 * and one by the Python script, and each is read back and turned into canonical text, a map from
 * column name to string. The row written here is read by both clients, the script's row by this
 * one, and all three maps are compared with kExpected. The helpers decode varints and durations by
 * hand, canonical renders values recursively, and the fixture class runs the script and moves the
 * rows.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "tests/CQLClient/Live/LiveFixture.h"
#include "tests/TestPaths/TestPaths.h"

// Every CQL type written with our client and read with the Python reference
// client (reference_crosscheck.py), and the reverse, compared as canonical
// texts (the format is described in the script).
namespace Orvel::CQLClient {
namespace {

using Canon = std::map<std::string, std::string>;

// What both clients must read back from a row the other one wrote.
const Canon kExpected = {
    {"ac", "'plain ascii ~'"},
    {"bi", "-9223372036854775808"},
    {"bl", "0x00ff1080"},
    {"bo", "true"},
    {"dt", "-165"},
    {"de", "-123456789012345678901234567890/7"},
    {"db", "-0.10000000000000001"},
    {"fl", "3.4028234663852886e+38"},
    {"i4", "'10.1.2.3'"},
    {"i6", "'2001:db8::ff00:42:8329'"},
    {"it", "-2147483648"},
    {"si", "-32768"},
    {"tx", "'h\xC3\xA9llo \xF0\x9F\x98\x80'"},
    {"tm", "86399999999999"},
    {"ts", "-1234567890123"},
    {"tu", "a4a70900-24e1-11df-8924-001ff3591711"},
    {"ti", "-128"},
    {"uu", "0f1e2d3c-4b5a-4978-8796-a5b4c3d2e1f0"},
    {"vc", "'varchar text'"},
    {"vi", "-18446744073709551617"},
    {"du", "-14,-3,-14706007008009"},
    {"li", "[3,1,-2]"},
    {"se", "{'a','b'}"},
    {"ma", "{'a':-1,'x':9}"},
    {"ne", "{'j':[],'k':[{1,2},{3}]}"},
    {"tp", "(7,'seven',null)"},
    {"ud", "{street:'Main',missing:null,number:5,tags:['x','y']}"},
    {"nu", "null"},
    {"n", "-5000000000"},
};

// Two's complement big-endian bytes to decimal text.
std::string varintText(const cass_byte_t* bytes, size_t size) {
  // Also protects the read of the first byte below.
  if (size == 0) return "0";
  bool negative = bytes[0] & 0x80;
  // A working copy, since both the negation and the division change the bytes in place.
  std::vector<uint8_t> magnitude(bytes, bytes + size);
  if (negative) { // negate: invert and add one
    for (uint8_t& b : magnitude) b = static_cast<uint8_t>(~b);
    for (size_t i = magnitude.size(); i-- > 0;) {
      // Adds one from the last byte and carries on only while a byte wraps to zero. For FF 00
      // (-256) the inverted bytes are 00 FF; the last wraps to 00 and the carry gives 01 00, which
      // is 256.
      if (++magnitude[i] != 0) break;
    }
  }
  std::string digits;
  bool zero = false;
  // Each pass divides the whole number by ten and yields the next digit from the right. 01 00
  // gives 6 and leaves 25, then 5 and 2, then 2 and 0: "256". At least one pass runs, so zero
  // still prints a digit.
  while (!zero) {
    unsigned remainder = 0;
    zero = true;
    for (uint8_t& b : magnitude) {
      unsigned current = (remainder << 8) | b;
      // The remainder is at most 9, so current is at most 9 * 256 + 255 = 2559 and the quotient
      // 255 fits the byte.
      b = static_cast<uint8_t>(current / 10);
      remainder = current % 10;
      zero = zero && b == 0;
    }
    digits.insert(digits.begin(), static_cast<char>('0' + remainder));
  }
  return (negative ? "-" : "") + digits;
}

// A duration travels as a custom type: three zigzag-encoded vints
// (months, days, nanoseconds), each with its extra byte count in the leading
// one bits of its first byte.
std::string durationText(const cass_byte_t* bytes, size_t size) {
  std::string text;
  size_t at = 0;
  for (int part = 0; part < 3; ++part) {
    if (at >= size) return "<short duration>";
    uint8_t first = bytes[at++];
    // Counts the leading one bits. The limit of 8 covers a first byte of 0xFF, which holds no
    // value bits.
    int extra = 0;
    while (extra < 8 && (first & (0x80 >> extra))) ++extra;
    // Checked before the extra bytes are read, so a truncated value ends in a marker text and not
    // in a read past the buffer.
    if (at + static_cast<size_t>(extra) > size) return "<short duration>";
    // Masks off the length bits and keeps the value bits of the first byte, which are the most
    // significant ones.
    uint64_t value = extra == 8 ? 0 : first & (0xFFu >> extra);
    for (int i = 0; i < extra; ++i) value = (value << 8) | bytes[at++];
    // Undoes zigzag: the low bit is the sign. 27 has it set, so 13 ^ -1 = -14; 28 does not, so it
    // is 14.
    int64_t decoded = static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
    text += (part ? "," : "") + std::to_string(decoded);
  }
  // Left-over bytes are reported too, so a wrong length cannot pass as a correct duration.
  return at == size ? text : "<long duration>";
}

// The writing counterpart of durationText: appends one signed number as a zigzag vint.
void appendVint(std::vector<cass_byte_t>& out, int64_t signedValue) {
  // Zigzag maps small negative numbers to small unsigned ones: -14 becomes 27 and -3 becomes 5.
  // The left shift is done unsigned, and the right shift gives all ones for a negative number and
  // zero otherwise.
  uint64_t value = (static_cast<uint64_t>(signedValue) << 1) ^ static_cast<uint64_t>(signedValue >> 63);
  // With n extra bytes there is room for 7 + 7 * n value bits, and the loop finds the smallest n
  // that fits. It stops at 8, where all 64 bits go into the extra bytes.
  int extra = 0;
  while (extra < 8 && value >> (7 + 7 * extra)) ++extra;
  // Joins the length bits and the top value bits. For the zigzag value 300, one extra byte is
  // needed, so the first byte is 0x80 | 1 = 0x81 and 0x2C follows. Eight extra bytes are handled
  // apart because shifting a 64-bit value by 64 is undefined.
  uint8_t first = extra == 8 ? 0xFF : static_cast<uint8_t>((0xFF00u >> extra) | (value >> (8 * extra)));
  out.push_back(first);
  // Most significant byte first, the order in which durationText puts them back together.
  for (int i = extra - 1; i >= 0; --i) out.push_back(static_cast<cass_byte_t>(value >> (8 * i)));
}

std::string doubleText(double value) {
  char text[64];
  // 17 significant digits are enough to tell any two doubles apart, so a value that is off by one
  // bit gives a different text. That is why -0.1 appears as -0.10000000000000001.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Our client's canonical text of a value, driven by its type.
std::string canonical(const CassValue* value) {
  // No value at all is kept apart from a CQL null, so a failed lookup cannot match an expected
  // "null".
  if (!value) return "<missing>";
  if (cass_value_is_null(value)) return "null";
  CassValueType type = cass_value_type(value);
  switch (type) {
  case CASS_VALUE_TYPE_ASCII:
  case CASS_VALUE_TYPE_TEXT:
  case CASS_VALUE_TYPE_VARCHAR: {
    const char* text = nullptr;
    size_t size = 0;
    cass_value_get_string(value, &text, &size);
    return "'" + std::string(text, size) + "'";
  }
  case CASS_VALUE_TYPE_BOOLEAN: {
    cass_bool_t b = cass_false;
    // Here and below, a failed getter becomes a marker text, which then shows up in the comparison
    // under the column's name.
    if (cass_value_get_bool(value, &b) != CASS_OK) return "<bad boolean>";
    return b ? "true" : "false";
  }
  case CASS_VALUE_TYPE_TINY_INT: {
    cass_int8_t v = 0;
    if (cass_value_get_int8(value, &v) != CASS_OK) return "<bad tinyint>";
    return std::to_string(v);
  }
  case CASS_VALUE_TYPE_SMALL_INT: {
    cass_int16_t v = 0;
    if (cass_value_get_int16(value, &v) != CASS_OK) return "<bad smallint>";
    return std::to_string(v);
  }
  case CASS_VALUE_TYPE_INT: {
    cass_int32_t v = 0;
    if (cass_value_get_int32(value, &v) != CASS_OK) return "<bad int>";
    return std::to_string(v);
  }
  case CASS_VALUE_TYPE_DATE: {
    cass_uint32_t v = 0;
    if (cass_value_get_uint32(value, &v) != CASS_OK) return "<bad date>";
    // A CQL date is an unsigned day count with 1970-01-01 at 2^31. 2147483483 - 2147483648 = -165,
    // so 165 days before the epoch.
    return std::to_string(static_cast<int64_t>(v) - (int64_t{1} << 31));
  }
  case CASS_VALUE_TYPE_BIGINT:
  case CASS_VALUE_TYPE_COUNTER:
  case CASS_VALUE_TYPE_TIME:
  case CASS_VALUE_TYPE_TIMESTAMP: {
    cass_int64_t v = 0;
    if (cass_value_get_int64(value, &v) != CASS_OK) return "<bad int64>";
    return std::to_string(v);
  }
  case CASS_VALUE_TYPE_FLOAT: {
    cass_float_t v = 0;
    if (cass_value_get_float(value, &v) != CASS_OK) return "<bad float>";
    // Widening a float to double is exact, so the largest float prints with its full double
    // digits.
    return doubleText(v);
  }
  case CASS_VALUE_TYPE_DOUBLE: {
    cass_double_t v = 0;
    if (cass_value_get_double(value, &v) != CASS_OK) return "<bad double>";
    return doubleText(v);
  }
  case CASS_VALUE_TYPE_DECIMAL: {
    const cass_byte_t* varint = nullptr;
    size_t size = 0;
    cass_int32_t scale = 0;
    if (cass_value_get_decimal(value, &varint, &size, &scale) != CASS_OK) return "<bad decimal>";
    // The unscaled integer and the scale stay separate, so 1.0 and 1.00 would differ: 10/1 against
    // 100/2.
    return varintText(varint, size) + "/" + std::to_string(scale);
  }
  case CASS_VALUE_TYPE_CUSTOM:
  case CASS_VALUE_TYPE_VARINT:
  case CASS_VALUE_TYPE_BLOB: {
    const cass_byte_t* bytes = nullptr;
    size_t size = 0;
    cass_value_get_bytes(value, &bytes, &size);
    if (type == CASS_VALUE_TYPE_VARINT) return varintText(bytes, size);
    if (type == CASS_VALUE_TYPE_CUSTOM) return durationText(bytes, size); // the table's only custom type
    std::string hex = "0x";
    for (size_t i = 0; i < size; ++i) {
      // Two hex digits and the terminating zero.
      char digits[3];
      std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
      hex += digits;
    }
    return hex;
  }
  case CASS_VALUE_TYPE_UUID:
  case CASS_VALUE_TYPE_TIMEUUID: {
    CassUuid uuid;
    if (cass_value_get_uuid(value, &uuid) != CASS_OK) return "<bad uuid>";
    char text[CASS_UUID_STRING_LENGTH];
    cass_uuid_string(uuid, text);
    return text;
  }
  case CASS_VALUE_TYPE_INET: {
    CassInet inet;
    if (cass_value_get_inet(value, &inet) != CASS_OK) return "<bad inet>";
    // Sized for the longer IPv6 form, so it holds either family.
    char text[INET6_ADDRSTRLEN];
    inet_ntop(inet.address_length == CASS_INET_V4_LENGTH ? AF_INET : AF_INET6, inet.address, text, sizeof text);
    return "'" + std::string(text) + "'";
  }
  case CASS_VALUE_TYPE_LIST:
  case CASS_VALUE_TYPE_SET:
  case CASS_VALUE_TYPE_MAP: {
    std::string text = type == CASS_VALUE_TYPE_LIST ? "[" : "{";
    CassIterator* it = type == CASS_VALUE_TYPE_MAP ? cass_iterator_from_map(value) : cass_iterator_from_collection(value);
    bool first = true;
    while (cass_iterator_next(it)) {
      if (!first) text += ",";
      first = false;
      if (type == CASS_VALUE_TYPE_MAP) {
        // Keys and values are rendered by recursion, which is how nested collections such as the
        // ne column are covered.
        text += canonical(cass_iterator_get_map_key(it)) + ":" + canonical(cass_iterator_get_map_value(it));
      } else {
        text += canonical(cass_iterator_get_value(it));
      }
    }
    cass_iterator_free(it);
    return text + (type == CASS_VALUE_TYPE_LIST ? "]" : "}");
  }
  case CASS_VALUE_TYPE_TUPLE:
  case CASS_VALUE_TYPE_UDT: {
    std::string text = type == CASS_VALUE_TYPE_TUPLE ? "(" : "{";
    CassIterator* it = cass_iterator_fields_from_user_type(value);
    bool first = true;
    while (cass_iterator_next(it)) {
      if (!first) text += ",";
      first = false;
      // User type fields carry their names, while tuple fields are identified by position alone.
      if (type == CASS_VALUE_TYPE_UDT) {
        const char* name = nullptr;
        size_t length = 0;
        cass_iterator_get_user_type_field_name(it, &name, &length);
        text += std::string(name, length) + ":";
      }
      // A field that was not set comes out as "null" through the same recursion.
      text += canonical(cass_iterator_get_user_type_field_value(it));
    }
    cass_iterator_free(it);
    return text + (type == CASS_VALUE_TYPE_TUPLE ? ")" : "}");
  }
  default:
    // A type without a case shows its number, so the failed comparison tells which one is missing
    // here.
    return "<type " + std::to_string(type) + ">";
  }
}

// Adds both sides of the exchange to the live session: running the reference script and parsing
// its output, and writing and reading the same row with this client.
class LiveReferenceClientTest : public LiveSessionTest {
protected:
  // Runs the reference script; fails the test unless it exits with 0.
  std::string script(const std::string& arguments) {
    std::filesystem::path path = Orvel::Test::SourcePath("tests/CQLClient/Live/reference_crosscheck.py");
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    // Standard error is merged into the output, so a Python traceback appears in the failure text.
    // The path is quoted for the shell but the arguments are not, so callers must pass plain
    // words.
    std::string command = "/usr/bin/python3 '" + path.string() + "' " + arguments + " 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
      ADD_FAILURE() << "cannot run " << command;
      return output;
    }
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    // The output has been read to its end by now; pclose then waits for the script and returns its
    // status.
    int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << output;
    return output;
  }

  static Canon parse(const std::string& output) {
    Canon lines;
    size_t start = 0;
    while (start < output.size()) {
      size_t end = output.find('\n', start);
      // Accepts a last line without a newline.
      if (end == std::string::npos) end = output.size();
      std::string line = output.substr(start, end - start);
      size_t equals = line.find('=');
      // Splits at the first equals sign, so a value may contain more of them. Lines without one
      // are ignored, and a repeated name keeps its last value.
      if (equals != std::string::npos) lines[line.substr(0, equals)] = line.substr(equals + 1);
      start = end + 1;
    }
    return lines;
  }

  // Our client's canonical texts of row k.
  Canon readRow(const std::string& ks, int k) {
    Canon lines;
    ResultPtr result = run("SELECT * FROM " + ks + ".t WHERE k = " + std::to_string(k));
    CassIterator* rows = cass_iterator_from_result(result.get());
    // Without a row the map gets no columns from this table, and the comparison in the test then
    // fails for them.
    if (cass_iterator_next(rows)) {
      const CassRow* row = cass_iterator_get_row(rows);
      for (size_t i = 0; i < cass_result_column_count(result.get()); ++i) {
        const char* name;
        size_t length;
        cass_result_column_name(result.get(), i, &name, &length);
        // The key is left out because it differs between the two rows and is not part of
        // kExpected.
        if (std::string(name, length) != "k") lines[std::string(name, length)] = canonical(cass_row_get_column(row, i));
      }
    }
    cass_iterator_free(rows);
    // The counter lives in its own table, so its value is fetched separately and added under its
    // column name.
    ResultPtr counter = run("SELECT n FROM " + ks + ".c WHERE k = " + std::to_string(k));
    rows = cass_iterator_from_result(counter.get());
    lines["n"] = cass_iterator_next(rows) ? canonical(cass_row_get_column(cass_iterator_get_row(rows), 0)) : "null";
    cass_iterator_free(rows);
    return lines;
  }

  // Writes row k with our client: scalars and flat collections bound, nested
  // collections, the tuple and the user type as literals (the API binds no
  // nested values).
  void writeRow(const std::string& ks, int k) {
    // The order of the names fixes the order of the binds below. The column nu is left out on
    // purpose of the check: it must read back as null.
    const CassPrepared* insert =
        prepare("INSERT INTO " + ks + ".t (k, ac, bi, bl, bo, dt, de, db, fl, i4, i6, it, si, tx, tm, ts, tu, ti, uu, "
                "vc, vi, du, li, se, ma) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    ASSERT_NE(insert, nullptr);
    CassStatement* bound = cass_prepared_bind(insert);
    const cass_byte_t blob[] = {0x00, 0xFF, 0x10, 0x80};
    const cass_byte_t decimal[] = {0xfe, 0x71, 0x16, 0xf0, 0x09, 0x3c, 0x8c, 0x1f, 0x11, 0xb1, 0xc0, 0xf5, 0x2e};
    const cass_byte_t varint[] = {0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    const cass_uint8_t v4[4] = {10, 1, 2, 3};
    cass_uint8_t v6[16];
    ASSERT_EQ(inet_pton(AF_INET6, "2001:db8::ff00:42:8329", v6), 1);
    CassUuid timeuuid, uuid;
    cass_uuid_from_string("a4a70900-24e1-11df-8924-001ff3591711", &timeuuid);
    cass_uuid_from_string("0f1e2d3c-4b5a-4978-8796-a5b4c3d2e1f0", &uuid);
    const std::string text = "h\xC3\xA9llo \xF0\x9F\x98\x80";
    // Running parameter index. Each bind must stay in the order of the INSERT's column list, k
    // first and ma last, so a new column has to be added at the same position in both.
    size_t i = 0;
    cass_statement_bind_int32(bound, i++, k);
    cass_statement_bind_string_n(bound, i++, "plain ascii ~", 13);
    cass_statement_bind_int64(bound, i++, INT64_MIN);
    cass_statement_bind_bytes(bound, i++, blob, sizeof blob);
    cass_statement_bind_bool(bound, i++, cass_true);
    // The inverse of the shift in canonical: 2^31 - 165 is read back as -165.
    cass_statement_bind_uint32(bound, i++, (1u << 31) - 165);
    // The bytes are the unscaled integer in big-endian two's complement, and 7 is the scale.
    cass_statement_bind_decimal(bound, i++, decimal, sizeof decimal, 7);
    cass_statement_bind_double(bound, i++, -0.1);
    cass_statement_bind_float(bound, i++, 3.40282347e38f);
    cass_statement_bind_inet(bound, i++, cass_inet_init_v4(v4));
    cass_statement_bind_inet(bound, i++, cass_inet_init_v6(v6));
    cass_statement_bind_int32(bound, i++, INT32_MIN);
    cass_statement_bind_int16(bound, i++, INT16_MIN);
    cass_statement_bind_string_n(bound, i++, text.data(), text.size());
    cass_statement_bind_int64(bound, i++, 86399999999999LL);
    cass_statement_bind_int64(bound, i++, -1234567890123LL);
    cass_statement_bind_uuid(bound, i++, timeuuid);
    cass_statement_bind_int8(bound, i++, INT8_MIN);
    cass_statement_bind_uuid(bound, i++, uuid);
    cass_statement_bind_string_n(bound, i++, "varchar text", 12);
    cass_statement_bind_bytes(bound, i++, varint, sizeof varint);
    std::vector<cass_byte_t> duration;
    for (int64_t part : {-14LL, -3LL, -14706007008009LL}) appendVint(duration, part);
    // Bound as raw bytes, in the order months, days, nanoseconds that durationText expects.
    cass_statement_bind_bytes(bound, i++, duration.data(), duration.size());
    CassCollection* list = cass_collection_new(CASS_COLLECTION_TYPE_LIST, 3);
    for (int32_t item : {3, 1, -2}) cass_collection_append_int32(list, item);
    CassCollection* set = cass_collection_new(CASS_COLLECTION_TYPE_SET, 2);
    // Added in reverse order on purpose of the check: the server keeps sets sorted, so {'a','b'}
    // must come back. The map below does the same with its keys.
    cass_collection_append_string_n(set, "b", 1);
    cass_collection_append_string_n(set, "a", 1);
    CassCollection* map = cass_collection_new(CASS_COLLECTION_TYPE_MAP, 2);
    cass_collection_append_string_n(map, "x", 1);
    // A map collection takes keys and values in turn, so each value must directly follow its key.
    cass_collection_append_int32(map, 9);
    cass_collection_append_string_n(map, "a", 1);
    cass_collection_append_int32(map, -1);
    cass_statement_bind_collection(bound, i++, list);
    cass_statement_bind_collection(bound, i++, set);
    cass_statement_bind_collection(bound, i++, map);
    EXPECT_EQ(runStatement(bound), CASS_OK) << lastMessage;
    cass_statement_free(bound);
    cass_collection_free(list);
    cass_collection_free(set);
    cass_collection_free(map);
    cass_prepared_free(insert);
    // Fills the remaining columns of the same row. The field missing is not named and must read
    // back as null, and the inner set {2, 1} as {1,2}.
    run("UPDATE " + ks + ".t SET ne = {'k': [{2, 1}, {3}], 'j': []}, tp = (7, 'seven', null), "
        "ud = {street: 'Main', number: 5, tags: ['x', 'y']} WHERE k = " + std::to_string(k));

    // CQL changes counters only through UPDATE with an increment. The keyspace is new, so the
    // counter starts from zero and ends at the bound amount; a second call for the same k would
    // add to it.
    const CassPrepared* count = prepare("UPDATE " + ks + ".c SET n = n + ? WHERE k = ?");
    ASSERT_NE(count, nullptr);
    bound = cass_prepared_bind(count);
    cass_statement_bind_int64(bound, 0, -5000000000LL);
    cass_statement_bind_int32(bound, 1, k);
    EXPECT_EQ(runStatement(bound), CASS_OK) << lastMessage;
    cass_statement_free(bound);
    cass_prepared_free(count);
  }
};

TEST_F(LiveReferenceClientTest, EveryTypeReadsTheSameInBothClients) {
  std::string ks = makeKeyspace("cqlclient_xcheck");
  run("CREATE TYPE " + ks + ".addr (street text, missing int, number int, tags frozen<list<text>>)");
  run("CREATE TABLE " + ks +
      ".t (k int PRIMARY KEY, ac ascii, bi bigint, bl blob, bo boolean, dt date, de decimal, db double, fl float, "
      "i4 inet, i6 inet, it int, si smallint, tx text, tm time, ts timestamp, tu timeuuid, ti tinyint, uu uuid, "
      "vc varchar, vi varint, du duration, li list<int>, se set<text>, ma map<text, int>, "
      "ne frozen<map<text, frozen<list<frozen<set<int>>>>>>, tp tuple<int, text, double>, ud frozen<addr>, nu int)");
  // CQL does not allow a counter next to ordinary columns outside the primary key, hence the
  // second table.
  run("CREATE TABLE " + ks + ".c (k int PRIMARY KEY, n counter)");

  writeRow(ks, 1);
  Canon pythonReadsOurs = parse(script("read " + ks + " 1"));
  script("write " + ks + " 2");
  Canon oursReadsPython = readRow(ks, 2);
  // Reading our own row as well helps to locate a fault: if only the cross reads differ, the two
  // clients disagree, although this one is consistent with itself.
  Canon oursReadsOurs = readRow(ks, 1);

  for (const auto& [column, expected] : kExpected) {
    // Indexing adds an empty text for an absent column, so a missing column fails here and not in
    // the size checks.
    EXPECT_EQ(pythonReadsOurs[column], expected) << "written by ours, read by Python: " << column;
    EXPECT_EQ(oursReadsPython[column], expected) << "written by Python, read by ours: " << column;
    EXPECT_EQ(oursReadsOurs[column], expected) << "written and read by ours: " << column;
  }
  // After the loop each map holds all expected names, so a different size means that a column
  // appeared which kExpected does not list.
  EXPECT_EQ(oursReadsPython.size(), kExpected.size());
  EXPECT_EQ(pythonReadsOurs.size(), kExpected.size());
  run("DROP KEYSPACE " + ks);
}

} // namespace
} // namespace Orvel::CQLClient
