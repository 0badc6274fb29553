/*
 * Checks the parts of the Cassandra client that work on text and version numbers alone: version
 * parsing and ordering, quoting, list splitting, and the judgement whether a statement may be sent
 * twice. No test needs a running node; the one that needs a schema takes an empty one from a
 * session that was never connected. Each test loops over a table of cases, so a new rule is
 * usually covered by adding a row.
 */
#include "CassandraODBC/CassandraClient.h"

#include <cstring>

#include <gtest/gtest.h>

#include "Support/ErrorException.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

namespace {

// Turns the outcome of a parse into a string that a case table can hold: the message key of the
// error raised, or an empty string when the text parses. The parsed version is dropped, so a
// caller that wants it has to parse again.
std::string SplitError(const char* text)
{
    try
    {
        CassandraClient::SplitVersionString(text);
    }
    catch (const Support::ErrorException& exception)
    {
        return exception.GetMessageKey().ToUtf8String();
    }
    return std::string();
}

} // namespace

TEST(CassandraClientTest, SplitVersionString)
{
    struct Case
    {
        const char* m_text;
        ServerVersion m_expected;
        const char* m_error;
    };
    // Each dot must be followed by a number, so "3..1" and "3." fail just as an empty text does.
    // 65535 is the largest component accepted; 65536 raises an overflow key of its own rather than
    // the general conversion error.
    const Case cases[] = {
        {"3.11.4", {3, 11, 4}, ""},
        {"5.0.4", {5, 0, 4}, ""},
        {"2.1.9", {2, 1, 9}, ""},
        {"3", {3}, ""},
        // A suffix ends the numeric part.
        {"5.0.4-SNAPSHOT", {5, 0, 4}, ""},
        {"4.0-beta1", {4, 0}, ""},
        {"65535.0", {65535, 0}, ""},
        {"", {}, "StrToNumConvFailed"},
        {"x.1", {}, "StrToNumConvFailed"},
        {"3..1", {}, "StrToNumConvFailed"},
        {"3.", {}, "StrToNumConvFailed"},
        {"65536.0", {}, "StrToNumConvFailedOverflow"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_error, SplitError(c.m_text)) << c.m_text;
        // Only texts expected to parse are parsed a second time; the others would raise outside
        // SplitError and end the test.
        if ('\0' == c.m_error[0])
        {
            EXPECT_EQ(c.m_expected, CassandraClient::SplitVersionString(c.m_text)) << c.m_text;
        }
    }
}

// Only statements that Cassandra applies alike however often they arrive go
// to another node once a node may have them. Columns of t (current keyspace)
// and ks.t: k int, v int, l list, fl frozen list, s set, m map; c of ks.ct a
// counter; the columns of other tables are unknown.
TEST(CassandraClientTest, IdempotentStatements)
{
    // Stands in for the schema: it answers what kind of column a name is. An empty keyspace means
    // the statement did not qualify its table.
    const CQLColumnKindLookup kindOf = [](const std::string& keyspace, const std::string& table,
                                          const std::string& column) {
        if ("ct" == table)
        {
            return ("c" == column) ? CQLColumnKind::COUNTER : CQLColumnKind::OTHER;
        }
        // Table t is known both unqualified and as ks.t; in another keyspace it is as unknown as
        // any other table.
        if (("t" != table) || (!keyspace.empty() && ("ks" != keyspace)))
        {
            return CQLColumnKind::UNKNOWN;
        }
        // The frozen list fl counts as OTHER because it is replaced as a whole, so writing it
        // twice leaves the same value.
        return ("l" == column) ? CQLColumnKind::LIST : CQLColumnKind::OTHER;
    };
    // An unknown column is judged by what the value could be. A marker may carry a list, so
    // "INSERT INTO other (k, l) VALUES (?, ?)" is refused, and "n = n + 1" on an unknown table may
    // be a counter. Keywords count as whole words outside literals and comments: SELECTED is no
    // SELECT, and the 'IF' inside a string is no condition. Removing list elements by value is
    // accepted, since a second removal finds nothing more to remove.
    const std::pair<const char*, bool> cases[] = {
        {"SELECT * FROM ks.t", true},
        {"  select k FROM t WHERE k = ? AND v = now()", true},
        {"-- x\nSELECT 1 FROM t", true},
        {"/* a */ // b\n\tSeLeCt 1 FROM t", true},
        {"SELECTED 1 FROM t", false},
        {"INSERT INTO \"ks\".\"t\" (\"k\", \"v\") VALUES (?, ?)", true},
        {"insert into t (k, v) values (1, 'IF') USING TTL 5", true},
        {"INSERT INTO t (k, s, m, fl) VALUES (1, {1, 2}, {'a': 1}, [1, 2])", true},
        {"INSERT INTO t (k, l) VALUES (1, null)", true},
        // Conditions, also behind comments and quoted apostrophes.
        {"INSERT INTO t (k, v) VALUES (1, 2) IF NOT EXISTS", false},
        {"INSERT INTO t (k, v) VALUES (1, 'it''s') /* it's */ IF NOT EXISTS", false},
        {"UPDATE t SET v = 2 -- don't\n WHERE k = 1 if v = 1", false},
        {"DELETE FROM t WHERE k = 1 IF EXISTS", false},
        // Functions whose value differs per execution.
        {"INSERT INTO t (k, v) VALUES (now(), 'x')", false},
        {"INSERT INTO t (k, v) VALUES (uuid(), 'x')", false},
        {"UPDATE t SET v = toTimestamp(now()) WHERE k = 1", false},
        {"DELETE FROM t WHERE k = now()", false},
        // Lists: set whole, appended, prepended, an element by position.
        {"INSERT INTO lsti (id, l) VALUES (5, [1, 2, 3])", false},
        {"INSERT INTO t (k, l) VALUES (1, [1, 2, 3])", false},
        {"INSERT INTO ks.t (k, l) VALUES (?, ?)", false},
        {"INSERT INTO other (k, l) VALUES (?, ?)", false},
        {"UPDATE t SET l = [1] WHERE k = 1", false},
        {"UPDATE t SET l = l + [1] WHERE k = 1", false},
        {"UPDATE t SET l = [1] + l WHERE k = 1", false},
        {"UPDATE t SET l += [1] WHERE k = 1", false},
        {"UPDATE t SET l[0] = 5 WHERE k = 1", false},
        {"DELETE l[0] FROM t WHERE k = 1", false},
        {"UPDATE t SET l = l - [1] WHERE k = 1", true},
        // Sets and maps, and plain values, apply alike.
        {"UPDATE t SET v = 2, s = s + {3}, m['a'] = 1 WHERE k = 1", true},
        {"UPDATE t USING TTL 5 SET m = m + ? WHERE k IN (1, 2)", true},
        {"DELETE m['a'] FROM t WHERE k = 1", true},
        {"DELETE FROM t WHERE k = ?", true},
        // Counters.
        {"UPDATE ks.ct SET c = c + 1 WHERE k = 1", false},
        {"UPDATE other SET n = n + 1 WHERE k = 1", false},
        {"/* SELECT */ UPDATE ks.ct SET c = c - ? WHERE k = 1", false},
        // Batches: as their statements.
        {"BEGIN BATCH INSERT INTO t (k, v) VALUES (1, 2) DELETE FROM t WHERE k = 3 APPLY BATCH", true},
        {"BEGIN UNLOGGED BATCH USING TIMESTAMP 5 INSERT INTO t (k) VALUES (1) "
         "INSERT INTO t (k, l) VALUES (2, [1]) APPLY BATCH",
         false},
        {"BEGIN BATCH INSERT INTO t (k, v) VALUES (1, 2) UPDATE t SET v = 1 WHERE k = 1 IF v = 2 APPLY BATCH", false},
        {"BEGIN COUNTER BATCH UPDATE ks.ct SET c = c + 1 WHERE k = 1 APPLY BATCH", false},
        {"BEGIN UNLOGGED BATCH INSERT INTO ks.t (k, v) VALUES (1, 'a;b'); INSERT INTO ks.t (k, fl) VALUES (2, ?); "
         "APPLY BATCH",
         true},
        {"BEGIN UNLOGGED BATCH INSERT INTO ks.t (k, v) VALUES (1, 'a;b'); INSERT INTO ks.t (k, l) VALUES (2, ?); "
         "APPLY BATCH",
         false},
        // Anything else.
        {"INSERT INTO t JSON '{\"k\": 1}'", false},
        {"TRUNCATE t", false},
        {"CREATE TABLE t (k int PRIMARY KEY)", false},
        {"", false},
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ(entry.second, CQLStatementText::IsIdempotent(entry.first, kindOf)) << entry.first;
    }
}

// When the verdict hangs on a column kind that the schema cannot supply, the statement is judged
// not idempotent and the keyspace to look up is reported. Both entry points, the one filling a
// string and the one filling a character buffer, must agree on verdict and name.
TEST(CassandraClientTest, JudgementFromTheSchemaHeldNamesTheKeyspaceItLacks)
{
    // A session that never connected holds an empty schema.
    CassSession* session = cass_session_new();
    const CassSchemaMeta* schema = cass_session_get_schema_meta(session);
    struct Case
    {
        const char* m_text;
        const char* m_current;
        bool m_isIdempotent;
        const char* m_missing;
    };
    // The first two rows need no column kind, so nothing is reported although ks is absent. An
    // unqualified table falls back to the current keyspace, and with none set there is no name to
    // give. The batch lacks both a and b, and the first one met is named.
    const Case cases[] = {
        {"SELECT * FROM ks.t WHERE k = ?", "cur", true, ""},
        {"INSERT INTO ks.t (k, v) VALUES (1, 'x')", "cur", true, ""},
        {"INSERT INTO ks.t (k, l) VALUES (1, ?)", "cur", false, "ks"},
        {"UPDATE t SET l = l + [1] WHERE k = 1", "cur", false, "cur"},
        {"UPDATE t SET l = l + [1] WHERE k = 1", "", false, ""},
        {"BEGIN BATCH INSERT INTO a.t (k, l) VALUES (1, ?) INSERT INTO b.t (k, l) VALUES (2, ?) APPLY BATCH", "",
         false, "a"},
    };
    for (const Case& entry : cases)
    {
        // Starting from a leftover value shows that the call clears the name when nothing is
        // missing, instead of leaving the old one in place.
        std::string missing = "stale";
        EXPECT_EQ(entry.m_isIdempotent,
                  CassandraClient::JudgeIdempotence(entry.m_text, entry.m_current, schema, missing))
            << entry.m_text;
        EXPECT_EQ(entry.m_missing, missing) << entry.m_text;
        // The buffer starts with leftover text for the same reason, and its size is passed along
        // because the callee writes into it.
        char named[8] = "stale";
        EXPECT_EQ(entry.m_isIdempotent ? cass_true : cass_false,
                  CassandraClient::JudgeIdempotenceWhenAsked(entry.m_text, std::strlen(entry.m_text),
                                                              entry.m_current, schema, named, sizeof named));
        EXPECT_STREQ(entry.m_missing, named) << entry.m_text;
    }
    // The schema snapshot is an object of its own that the caller has to free in addition to the
    // session.
    cass_schema_meta_free(schema);
    cass_session_free(session);
}

TEST(CassandraClientTest, VersionOrder)
{
    struct Case
    {
        ServerVersion m_version;
        ServerVersion m_mark;
        bool m_isBelow;
    };
    const Case cases[] = {
        {{2, 2}, {3, 0}, true}, {{3, 0, 8}, {3, 0}, false},  {{3}, {3, 0}, false},
        {{3}, {3, 0, 1}, true}, {{3, 11, 4}, {3, 0}, false}, {{2, 9, 9, 9}, {3}, true},
        {{}, {3, 0}, true},     {{}, {0, 0}, false},         {{4, 0}, {4, 0}, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_isBelow, CassandraClient::IsVersionBelow(c.m_version, c.m_mark));
    }
}

TEST(CassandraClientTest, QuotedIdentifiersAndLiterals)
{
    struct Case
    {
        const char* m_name;
        bool m_isCaseSensitive;
        const char* m_expected;
    };
    // The result is quoted in every case; the flag only decides whether ASCII letters are
    // lower-cased first. A lone quotation mark becomes four: the doubled mark and the pair around
    // it.
    const Case cases[] = {
        {"MyTable", true, "\"MyTable\""},
        {"MyTable", false, "\"mytable\""},
        {"a\"b", true, "\"a\"\"b\""},
        {"\"", false, "\"\"\"\""},
        {"", true, "\"\""},
        // Only ASCII letters are lower-cased; other bytes stay as they are.
        {"\xc3\x84nderung", false, "\"\xc3\x84nderung\""},
        {"I", false, "\"i\""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_expected, CassandraClient::QuoteIdentifier(c.m_name, c.m_isCaseSensitive)) << c.m_name;
    }
    EXPECT_EQ("'ks'", CassandraClient::QuoteTextLiteral("ks"));
    // Text literals double the apostrophe instead, so the one at the end of the input yields three
    // in a row: two for the character and one that closes the literal.
    EXPECT_EQ("'o''brien'''", CassandraClient::QuoteTextLiteral("o'brien'"));
}

TEST(CassandraClientTest, SplitBracketedList)
{
    struct Case
    {
        const char* m_text;
        const char* m_separator;
        bool m_twoCharacters;
        bool m_result;
        std::vector<std::string> m_pieces;
    };
    // With the two-character flag, a bracket and a quotation mark are taken off each end, so
    // ["a","b"] becomes a","b and splits at the separator ",". A text without both brackets gives
    // false. Nothing between the brackets gives no pieces, whereas nothing between two separators
    // gives an empty piece.
    const Case cases[] = {
        {"", ",", false, false, {}},
        {"[", ",", false, false, {}},
        {"[]", ",", false, true, {}},
        {"[a]", ",", false, true, {"a"}},
        {"[a,b,c]", ",", false, true, {"a", "b", "c"}},
        {"[a, b]", ", ", false, true, {"a", "b"}},
        {"[\"a\",\"b\"]", "\",\"", true, true, {"a", "b"}},
        {"[\"\"]", ",", true, true, {}},
        {"[a,,b]", ",", false, true, {"a", "", "b"}},
    };
    for (const Case& c : cases)
    {
        // A fresh vector per case keeps the pieces of one row out of the comparison for the next.
        std::vector<std::string> pieces;
        EXPECT_EQ(c.m_result,
                  CassandraClient::SplitBracketedList(c.m_text, c.m_separator, pieces, c.m_twoCharacters))
            << c.m_text;
        EXPECT_EQ(c.m_pieces, pieces) << c.m_text;
    }
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
