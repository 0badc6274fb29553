// SQL (QueryMode 0) through unixODBC and the driver library, on the plain
// test node: queries compared with CQL mode, parameterized writes, table
// definitions, and the CQL the node received for what was passed down.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/SQLEngine/SqliteOracle.h"
#include "tests/e2e/CassandraAuditLog.h"
#include "tests/e2e/DriverEndToEndFixture.h"
#include "tests/e2e/MirroredRows.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

// The tests put this name into statements unquoted and also compare it as a string literal with
// keyspace_name in system_schema. Unquoted CQL names fold to lower case, so both uses agree only
// while the name is all lower case.
const char* const KEYSPACE = AUDITED_KEYSPACE;

// The tests switch between two data sources on the fixture's one connection. CQL mode prepares
// tables and reads back what is stored, and SQL mode runs what is under test. Each Connect
// replaces the mode for everything that follows, so a Query or Run has to be read together with
// the last Connect above it.
class SqlModeEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    SqlModeEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    // Mode 0 has no CQL fall-back, so a text the SQL engine refuses fails here instead of being
    // answered by Cassandra.
    void ConnectSql() { Connect(SQL_DSN, "QueryMode=0;"); }

    // Drops the table in CQL mode, then creates it through SQL.
    void CreateSqlTable(const std::string& name, const std::string& definition)
    {
        // A failed ASSERT returns from the function it stands in and no further. The wrapper
        // passes the failure on at each level, which is why callers wrap CreateSqlTable in it as
        // well.
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        // The drop removes what an earlier run left behind. Without it the plain CREATE TABLE
        // below would fail on an existing table.
        ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE IF EXISTS " + Table(name)));
        ASSERT_NO_FATAL_FAILURE(ConnectSql());
        ASSERT_NO_FATAL_FAILURE(Run("CREATE TABLE " + Table(name) + " " + definition));
    }

    // The count belongs to the last execution on m_statement, so it has to be read before another
    // statement runs there. The check is an EXPECT because a gtest ASSERT cannot be used in a
    // function that returns a value.
    SQLLEN RowCount()
    {
        // ODBC uses -1 for a count that is not available. Starting from -2 keeps a call that wrote
        // nothing apart from that answer.
        SQLLEN count = -2;
        EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &count)) << StatementDiagnostics();
        return count;
    }
};

// Each line ends in a newline, so a searched part, none of which holds a newline, cannot match
// across the end of one operation and the start of the next.
std::string Text(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
    {
        text += line + "\n";
    }
    return text;
}

// The search runs over all operations joined together. A wanted part may therefore stand in any
// one of them, and two wanted parts need not stand in the same one, while an absent part must be
// missing from all of them. EXPECT is used so that one call reports each part that is wrong.
void ExpectSent(const std::string& sent, const std::vector<std::string>& parts,
                const std::vector<std::string>& absentParts, const std::string& query)
{
    for (const std::string& part : parts)
    {
        EXPECT_NE(std::string::npos, sent.find(part)) << query << " sent\n" << sent;
    }
    for (const std::string& part : absentParts)
    {
        EXPECT_EQ(std::string::npos, sent.find(part)) << query << " sent\n" << sent;
    }
}

// One query of the SQL engine and what it must give: the rows of the CQL
// text (when there is one) or the rows given; what the node must and must not
// have received for the table "rows". In the texts "@" is the table "rows",
// "#" the table "cities".
struct QueryCase
{
    const char* m_sql;
    // Null when CQL has no equivalent text or the answer is simple to work out by hand. In that
    // case m_expected is used.
    const char* m_cql;
    // Read only when m_cql is null. The cases with a CQL text leave it empty.
    TextRows m_expected;
    // When false, both sides are sorted before they are compared, because the statement does not
    // fix the order of its rows.
    bool m_isOrdered;
    // Substrings of the CQL, with column names in double quotes as the engine writes them. When
    // this list and m_notSent are both empty, the audit log is not consulted for the case.
    std::vector<std::string> m_sent;
    std::vector<std::string> m_notSent;
};

// The CQL answers are collected first on their own connection. Each SQL text then runs in both SQL
// modes and is compared with them, and the audit log shows which conditions, columns, limits and
// counts reached the node. A prepared statement with a changing key closes the test.
TEST_F(SqlModeEndToEndTest, QueriesAnswerAsCqlModeAndPassDownWhatCassandraCanAnswer)
{
    ASSERT_NO_FATAL_FAILURE(
        CreateSqlTable("rows", "(k int, c int, v text, n bigint, d double, PRIMARY KEY (k, c))"));
    ASSERT_NO_FATAL_FAILURE(CreateSqlTable("cities", "(k int, name text, PRIMARY KEY (k))"));
    // Four partitions of six rows; n = 100 k + c.
    for (int k = 1; k <= 4; ++k)
    {
        for (int c = 0; c < 6; ++c)
        {
            // The values follow from k and c, so expected results can be worked out by hand. For k
            // = 2 and c = 5 the row holds v = 'odd', n = 205 and d = 5.5.
            ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("rows") + " (k, c, v, n, d) VALUES (" +
                                        std::to_string(k) + ", " + std::to_string(c) + ", '" +
                                        ((0 == c % 2) ? "even" : "odd") + "', " + std::to_string(100 * k + c) +
                                        ", " + std::to_string(c) + ".5)"));
        }
    }
    // There are three cities for four partitions, so the rows with k = 4 have no partner and drop
    // out of the join.
    for (int k = 1; k <= 3; ++k)
    {
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("cities") + " (k, name) VALUES (" + std::to_string(k) +
                                    ", 'city" + std::to_string(k) + "')"));
    }

    const std::string rows = Table("rows");
    const std::string cities = Table("cities");
    // The fixed answers come from n = 100 k + c. For 'odd', c is 1, 3 and 5, which gives 300 k + 9
    // per partition and 3000 + 36 = 3036 over the four. For 'even' it is 300 k + 6, so 3024.
    // MAX(n) for k < 3 is 205, the row (2, 5). The condition d > 4 AND k > 2 leaves partitions 3
    // and 4, of which only 3 has a city.
    const std::vector<QueryCase> cases = {
        {"SELECT k, c, v FROM @ WHERE k = 2", "SELECT k, c, v FROM @ WHERE k = 2", {}, true,
         {"\"k\" = 2"}, {}},
        {"SELECT k, c FROM @ WHERE k = 2 AND c >= 3", "SELECT k, c FROM @ WHERE k = 2 AND c >= 3", {}, true,
         {"\"c\" >= 3"}, {}},
        // Cassandra cannot filter a non-key column without ALLOW FILTERING:
        // the engine filters the scan itself.
        {"SELECT k, c FROM @ WHERE v = 'odd' AND c < 4", "SELECT k, c FROM @ WHERE v = 'odd' AND c < 4 ALLOW FILTERING",
         {}, false, {"\"c\" < 4"}, {"'odd'"}},
        {"SELECT n, d FROM @ WHERE k = 1", "SELECT n, d FROM @ WHERE k = 1", {}, true, {"\"n\"", "\"d\""},
         {"\"v\"", "\"c\""}},
        {"SELECT TOP 5 k, c FROM @ WHERE k = 3", "SELECT k, c FROM @ WHERE k = 3 LIMIT 5", {}, true, {"LIMIT 5"}, {}},
        {"SELECT COUNT(*) FROM @", "SELECT COUNT(*) FROM @", {}, true, {"COUNT(*)"}, {}},
        {"SELECT COUNT(*) FROM @ WHERE k = 4", nullptr, {{"6"}}, true, {"COUNT(*)", "\"k\" = 4"}, {"LIMIT"}},
        // A condition the engine evaluates keeps the limit and the count
        // with the engine too.
        {"SELECT TOP 2 k, c FROM @ WHERE v = 'odd'", "SELECT k, c FROM @ WHERE v = 'odd' LIMIT 2 ALLOW FILTERING", {},
         true, {}, {"LIMIT", "'odd'"}},
        {"SELECT COUNT(*) FROM @ WHERE v = 'odd'", nullptr, {{"12"}}, true, {}, {"COUNT(*)", "'odd'"}},
        {"SELECT v, COUNT(*), SUM(n) FROM @ GROUP BY v ORDER BY v DESC", nullptr,
         {{"odd", "12", "3036"}, {"even", "12", "3024"}}, true, {}, {}},
        {"SELECT r.k, r.c, t.name FROM @ r JOIN # t ON r.k = t.k WHERE r.c = 5 ORDER BY r.k DESC", nullptr,
         {{"3", "5", "city3"}, {"2", "5", "city2"}, {"1", "5", "city1"}}, true, {}, {}},
        {"SELECT k, c FROM @ WHERE n = (SELECT MAX(n) FROM @ WHERE k < 3)", nullptr, {{"2", "5"}}, false, {}, {}},
        {"SELECT name FROM # WHERE k IN (SELECT k FROM @ WHERE d > 4 AND k > 2)", nullptr, {{"city3"}}, false, {},
         {}},
    };
    // The text is taken by value, so the case's own text stays unchanged for the next mode.
    const auto expand = [&](std::string text) {
        // Each search starts again from the beginning of the text. The loop ends only because the
        // inserted table name holds no marker character itself.
        for (size_t at; std::string::npos != (at = text.find('@'));)
        {
            text.replace(at, 1, rows);
        }
        for (size_t at; std::string::npos != (at = text.find('#'));)
        {
            text.replace(at, 1, cities);
        }
        return text;
    };

    // Filled in the order of cases, so expected[i] belongs to cases[i] in the loops below.
    std::vector<TextRows> expected;
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    for (const QueryCase& c : cases)
    {
        expected.push_back((nullptr == c.m_cql) ? c.m_expected : Query(expand(c.m_cql)));
        // An empty expectation would also match an answer that had lost all its rows, so each case
        // has to expect at least one.
        EXPECT_FALSE(expected.back().empty()) << c.m_sql;
    }
    AuditLog audit;
    // Without the log, what was passed down cannot be checked, so the test stops here instead of
    // going on with answers alone.
    ASSERT_FALSE(audit.Path().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN_LOG is not set";
    // SQL only, and SQL with the CQL fall-back (the data source's default).
    for (const char* mode : {"QueryMode=0;", ""})
    {
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, mode));
        for (size_t i = 0; i < cases.size(); ++i)
        {
            const QueryCase& c = cases[i];
            // The mark is set right before the query, so the operations read back below are those
            // of this query and not of the one before.
            audit.Mark();
            const TextRows answer = Query(expand(c.m_sql));
            // Where the order is not part of the answer, the expected rows are sorted as well as
            // the received ones, because the CQL rows come in the node's order.
            EXPECT_EQ(c.m_isOrdered ? expected[i] : Sorted(expected[i]), c.m_isOrdered ? answer : Sorted(answer))
                << mode << " " << c.m_sql;
            // Cases that expect nothing particular of the log are finished once their rows are
            // compared.
            if (c.m_sent.empty() && c.m_notSent.empty())
            {
                continue;
            }
            const std::vector<std::string> operations = audit.OperationsSinceMark("rows");
            // This has to be checked first: an empty log text would satisfy each absent part, and
            // a case with only absent parts would pass without evidence.
            ASSERT_FALSE(operations.empty()) << c.m_sql << ": nothing audited in " << audit.Path();
            ExpectSent(Text(operations), c.m_sent, c.m_notSent, mode + std::string(" ") + c.m_sql);
        }
    }

    // A parameter of a key condition is passed down with its value of each
    // execution.
    ASSERT_NO_FATAL_FAILURE(ConnectSql());
    const std::string select = "SELECT c, n FROM " + rows + " WHERE k = ? AND c > 3";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)select.c_str(), SQL_NTS)) << StatementDiagnostics();
    // The statement is bound to the address of this variable and reads its value at each
    // SQLExecute. Assigning to it is all that is needed to ask for another partition.
    SQLINTEGER key = 0;
    ASSERT_EQ(SQL_SUCCESS,
              SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &key, 0, nullptr));
    // The loop variable is the bound buffer itself. The step of 3 visits the keys 1 and 4, so a
    // value kept from the first execution would show in both the rows and the CQL.
    for (key = 1; key <= 4; key += 3)
    {
        audit.Mark();
        // ODBC refuses to execute again while a cursor is open on the statement, so the second
        // pass relies on FetchText having finished with the first result.
        ASSERT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
        const std::string k = std::to_string(key);
        // c > 3 leaves c = 4 and c = 5. As n = 100 k + c, key 4 gives the texts "404" and "405".
        EXPECT_EQ((TextRows{{"4", k + "04"}, {"5", k + "05"}}), FetchText()) << "k = " << key;
        ExpectSent(Text(audit.OperationsSinceMark("rows")), {"\"k\" = " + k, "\"c\" > 3"}, {}, select);
    }
}

// First one INSERT runs with an array of five parameter sets, then a list of single and double
// sets changes those rows step by step. CQL mode checks the final state, and a DROP TABLE through
// SQL ends the test.
TEST_F(SqlModeEndToEndTest, ParameterizedWritesChangeExactlyTheRowsAsked)
{
    const std::string table = Table("written");
    ASSERT_NO_FATAL_FAILURE(CreateSqlTable("written", "(k int, v text, n bigint, PRIMARY KEY (k))"));

    // Five rows in one execution of a parameter array.
    const SQLULEN rowCount = 5;
    // The arrays are bound column by column: element i of each array together makes up parameter
    // set i. They have to stay in place until SQLExecute has read them.
    SQLINTEGER keys[rowCount] = {1, 2, 3, 4, 5};
    // The distance from one text to the next is sizeof(texts[0]), 8 bytes, and is passed as the
    // buffer length below. The column size of 7 leaves room for the terminator.
    char texts[rowCount][8] = {"one", "two", "three", "four", "five"};
    // SQL_NULL_DATA makes the fourth value NULL whatever its buffer holds, so "four" must not
    // appear in the table.
    SQLLEN textLengths[rowCount] = {SQL_NTS, SQL_NTS, SQL_NTS, SQL_NULL_DATA, SQL_NTS};
    // The last number does not fit in 32 bits, so it shows a bigint cut short anywhere on the way.
    SQLBIGINT numbers[rowCount] = {10, 20, 30, 40, 5000000000LL};
    SQLUSMALLINT statuses[rowCount] = {};
    SQLULEN processed = 0;
    const std::string insert = "INSERT INTO " + table + " (k, v, n) VALUES (?, ?, ?)";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
    // ODBC takes integer attributes in the pointer argument itself, hence the cast of a number to
    // SQLPOINTER. The size applies to each later execution on this statement until it is set
    // again.
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)rowCount, 0));
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_STATUS_PTR, statuses, 0));
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0));
    // Column size and buffer length have no meaning for a fixed-size integer, so both are 0. A
    // null indicator pointer says that no element is NULL.
    ASSERT_EQ(SQL_SUCCESS,
              SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, keys, 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 7, 0, texts,
                                            sizeof(texts[0]), textLengths));
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 3, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                            numbers, 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
    // One execution reports the sum over its parameter sets, not the count of the last set.
    EXPECT_EQ(5, RowCount());
    EXPECT_EQ(rowCount, processed);
    for (SQLUSMALLINT status : statuses)
    {
        EXPECT_EQ(SQL_PARAM_SUCCESS, status);
    }
    // SQL_RESET_PARAMS releases the bindings but leaves the statement attributes alone. The set
    // size has to go back to 1, and the status and processed pointers have to be cleared, or later
    // executions on this statement would still run as an array and report into these variables.
    SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)1, 0));
    SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    EXPECT_EQ((TextRows{{"1", "one", "10"},
                        {"2", "two", "20"},
                        {"3", "three", "30"},
                        {"4", "NULL", "40"},
                        {"5", "five", "5000000000"}}),
              Sorted(Query("SELECT k, v, n FROM " + table)));

    // A statement of each kind, with one or two parameter sets (the text
    // parameter first in UPDATE, second in INSERT, absent in DELETE).
    struct WriteCase
    {
        const char* m_sql; // "@" is the table
        // The number of keys is the number of parameter sets. At most two are possible, because
        // the text buffers below have two slots. In the last case the values are compared with n,
        // not k.
        std::vector<SQLINTEGER> m_keys;
        // Either empty, when the statement has no text parameter, or one text for each key.
        std::vector<std::string> m_texts;
        // The total over all parameter sets. A set that finds no row adds nothing, so the keys 1
        // and 97 together give 1.
        SQLLEN m_rowCount;
    };
    // The cases build on each other and on the five rows above, so their order matters. Key 6 is
    // added, 2 becomes 'TWO', 3 goes, 1 becomes 'uno', then 4 and 5 go. The last case finds n = 10
    // and n = 20, which are the rows 1 and 2, and writes 'a' and 'b'. The misses at 97, 98 and 99
    // must create nothing, although a plain CQL UPDATE would insert such a row.
    const WriteCase writes[] = {
        {"INSERT INTO @ (k, v) VALUES (?, ?)", {6}, {"six"}, 1},
        {"UPDATE @ SET v = ? WHERE k = ?", {2}, {"TWO"}, 1},
        {"UPDATE @ SET v = ? WHERE k = ?", {99}, {"none"}, 0},
        {"DELETE FROM @ WHERE k = ?", {3}, {}, 1},
        {"DELETE FROM @ WHERE k = ?", {98}, {}, 0},
        {"UPDATE @ SET v = ? WHERE k = ?", {1, 97}, {"uno", "none"}, 1},
        {"DELETE FROM @ WHERE k = ?", {4, 5}, {}, 2},
        // A column the engine compares: each set's value, not the first's.
        {"UPDATE @ SET v = ? WHERE n = ?", {10, 20}, {"a", "b"}, 2},
    };
    for (const WriteCase& write : writes)
    {
        std::string sql = write.m_sql;
        sql.replace(sql.find('@'), 1, table);
        const SQLULEN sets = write.m_keys.size();
        // A copy, because SQLBindParameter takes a pointer to non-const data and the case is
        // const. It lives until the end of the pass, which is after the execution that reads it.
        std::vector<SQLINTEGER> keys = write.m_keys;
        char texts[2][16] = {};
        SQLLEN textLengths[2] = {SQL_NTS, SQL_NTS};
        // The position of the text parameter depends on the kind of statement: it is parameter 1
        // in UPDATE ... SET v = ? WHERE and parameter 2 in the INSERT.
        const bool isUpdate = (0 == sql.compare(0, 6, "UPDATE"));
        // The number of parameters changes from case to case. Without the reset, a DELETE would
        // run with the second binding of the UPDATE before it, which points into buffers that no
        // longer exist.
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)sets, 0));
        // Stays 1 for DELETE, where the key is the only parameter.
        SQLUSMALLINT keyParameter = 1;
        if (!write.m_texts.empty())
        {
            for (size_t i = 0; i < write.m_texts.size(); ++i)
            {
                snprintf(texts[i], sizeof(texts[i]), "%s", write.m_texts[i].c_str());
            }
            ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, isUpdate ? 1 : 2, SQL_PARAM_INPUT, SQL_C_CHAR,
                                                    SQL_VARCHAR, 15, 0, texts, sizeof(texts[0]), textLengths));
            keyParameter = isUpdate ? 2 : 1;
        }
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, keyParameter, SQL_PARAM_INPUT, SQL_C_SLONG,
                                                SQL_INTEGER, 0, 0, keys.data(), 0, nullptr));
        const SQLRETURN result = ExecDirect(sql);
        // ODBC 3 answers SQL_NO_DATA for an UPDATE or DELETE that touches no row. That is accepted
        // only where the case expects a count of 0. A write that should have found a row must
        // return SQL_SUCCESS.
        ASSERT_TRUE((SQL_SUCCESS == result) || ((0 == write.m_rowCount) && (SQL_NO_DATA == result)))
            << sql << "\n" << StatementDiagnostics();
        EXPECT_EQ(write.m_rowCount, RowCount()) << sql << " with k = " << keys[0] << " (" << sets << " sets)";
    }

    // Read in CQL mode, so the check sees what Cassandra holds and does not depend on the engine's
    // own reading. Row 6 was inserted without n, hence its NULL.
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ((TextRows{{"1", "a", "10"}, {"2", "b", "20"}, {"6", "six", "NULL"}}),
              Sorted(Query("SELECT k, v, n FROM " + table)));

    ASSERT_NO_FATAL_FAILURE(ConnectSql());
    ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE " + table));
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    // The table's absence is taken from the node's schema, because a failing SELECT could have
    // other causes than the drop.
    EXPECT_EQ(TextRows(), Query("SELECT table_name FROM system_schema.tables WHERE keyspace_name = '" +
                                std::string(KEYSPACE) + "' AND table_name = 'written'"));
}

// For each SQL mode, tables are made through CQL and through SQL, written under quoted and
// unquoted names, read back in both ways and dropped. The last part repeats the creation with
// case-sensitive names turned on.
TEST_F(SqlModeEndToEndTest, QuotedNamesKeepTheirCaseInTableDefinitionsAndWrites)
{
    const std::string keyspace = KEYSPACE;
    const std::string quoted = keyspace + ".\"QuotedMixed\"";
    // This table and the counter table are made in CQL mode, so the engine has to find their
    // mixed-case names in the schema and cannot rely on having created them itself.
    const std::string madeByCql = keyspace + ".\"QuotedCql\"";
    const std::string counters = keyspace + ".\"QuotedCounter\"";
    // The column names of a table as the node's schema keeps them, sorted.
    const auto schemaColumns = [&](const std::string& table) {
        // The table name goes in as a string literal, so it must have the exact case the schema
        // stores: 'quotedfold', not 'QuotedFold'.
        return Sorted(Query("SELECT column_name FROM system_schema.columns WHERE keyspace_name = '" + keyspace +
                            "' AND table_name = '" + table + "'"));
    };
    const auto tableExists = [&](const std::string& table) {
        return !Query("SELECT table_name FROM system_schema.tables WHERE keyspace_name = '" + keyspace +
                      "' AND table_name = '" + table + "'")
                    .empty();
    };
    // QueryMode 2 falls back to CQL only when the engine refuses a text.
    for (const char* mode : {"QueryMode=0;", ""})
    {
        SCOPED_TRACE(mode);
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        // The body leaves quotedmixed, QuotedCql and QuotedCounter behind, so the second mode
        // needs them removed too. Quoted and unquoted names are both listed because CQL folds the
        // unquoted ones.
        for (const char* table : {"\"QuotedMixed\"", "quotedmixed", "quotedfold", "\"QuotedCql\"",
                                  "\"QuotedCounter\""})
        {
            ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE IF EXISTS " + keyspace + "." + table));
        }
        ASSERT_NO_FATAL_FAILURE(
            Run("CREATE TABLE " + madeByCql + " (\"Key\" int PRIMARY KEY, \"Value\" text, \"order\" int)"));
        ASSERT_NO_FATAL_FAILURE(Run("CREATE TABLE " + counters + " (\"Key\" int PRIMARY KEY, \"Hits\" counter)"));
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + madeByCql + " (\"Key\", \"Value\", \"order\") VALUES (1, 'one', 10)"));
        // Counter columns cannot be written with INSERT in CQL, so the row comes into being
        // through an increment that starts from nothing and leaves 1.
        ASSERT_NO_FATAL_FAILURE(Run("UPDATE " + counters + " SET \"Hits\" = \"Hits\" + 1 WHERE \"Key\" = 7"));

        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, mode));
        // Unquoted names fold to lower case; a quoted name that differs only
        // in case is another table.
        ASSERT_NO_FATAL_FAILURE(
            Run("CREATE TABLE " + keyspace + ".QuotedFold (Id int, Note text, PRIMARY KEY (ID))"));
        ASSERT_NO_FATAL_FAILURE(
            Run("CREATE TABLE " + keyspace + ".quotedmixed (id int, note text, PRIMARY KEY (id))"));
        ASSERT_NO_FATAL_FAILURE(Run("CREATE TABLE " + quoted +
                                    " (\"Id\" int, \"Note\" text, \"order\" int, PRIMARY KEY (\"Id\"))"));
        // "order" is a reserved word in SQL as well as in CQL. The statements work only if its
        // quotes survive on the way to the node.
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + quoted + " (\"Id\", \"Note\", \"order\") VALUES (1, 'a', 10)"));
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + quoted + " (\"Id\", \"Note\", \"order\") VALUES (2, 'b', 20)"));
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + quoted + " (\"Id\", \"Note\") VALUES (3, 'c')"));
        ASSERT_NO_FATAL_FAILURE(Run("UPDATE " + quoted + " SET \"Note\" = 'A', \"order\" = 11 WHERE \"Id\" = 1"));
        ASSERT_NO_FATAL_FAILURE(Run("DELETE FROM " + quoted + " WHERE \"Id\" = 2"));
        // The table was created with the columns Id and Note. ID and NOTE reach the same columns,
        // because all of these spellings fold to id and note.
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + keyspace + ".QuotedFold (ID, NOTE) VALUES (5, 'folded')"));
        // Row 2 was deleted and row 3 never received an "order" value, which reads as NULL.
        EXPECT_EQ((TextRows{{"1", "A", "11"}, {"3", "c", "NULL"}}),
                  Sorted(Query("SELECT \"Id\", \"Note\", \"order\" FROM " + quoted)));
        // The table CQL made, written with its quoted names.
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + madeByCql + " (\"Key\", \"Value\") VALUES (2, 'two')"));
        ASSERT_NO_FATAL_FAILURE(Run("UPDATE " + madeByCql + " SET \"Value\" = 'ONE', \"order\" = 11 WHERE \"Key\" = 1"));
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + madeByCql + " (\"Key\", \"Value\") VALUES (3, 'three')"));
        ASSERT_NO_FATAL_FAILURE(Run("DELETE FROM " + madeByCql + " WHERE \"Key\" = 3"));
        // The increment has to go to the node as an increment, since CQL allows no plain value for
        // a counter. 1 from the CQL statement plus 3 makes the 4 checked below.
        ASSERT_NO_FATAL_FAILURE(Run("UPDATE " + counters + " SET \"Hits\" = \"Hits\" + 3 WHERE \"Key\" = 7"));
        // Unquoted, a name stands for its lower-case form when that table
        // exists (quotedmixed is empty); else for the table named as written,
        // else for the only table equal to it in any case. Quoted, only for
        // the table of exactly that name.
        EXPECT_EQ((TextRows{{"0"}}), Query("SELECT COUNT(*) FROM " + keyspace + ".QuotedMixed"));
        // Rows 1 and 3 of the quoted table remain. The count of 0 for the unquoted name above
        // shows that the two tables are kept apart.
        EXPECT_EQ((TextRows{{"2"}}), Query("SELECT COUNT(*) FROM " + keyspace + ".\"QuotedMixed\""));
        // No table quotedcql exists, so the unquoted name is taken as written and finds
        // "QuotedCql".
        EXPECT_EQ((TextRows{{"1", "ONE"}, {"2", "two"}}),
                  Sorted(Query("SELECT \"Key\", \"Value\" FROM " + keyspace + ".QuotedCql")));
        // Here neither the folded form nor the written one exists, so the name finds the one table
        // that equals it ignoring case.
        EXPECT_EQ((TextRows{{"1", "ONE"}, {"2", "two"}}),
                  Sorted(Query("SELECT \"Key\", \"Value\" FROM " + keyspace + ".quotedcql")));
        // The same letters in quotes allow no such search. In the mode with the fall-back the CQL
        // text must fail too, and the diagnostics must still carry 42S02, the state for a missing
        // table.
        EXPECT_FALSE(SQL_SUCCEEDED(ExecDirect("SELECT * FROM " + keyspace + ".\"quotedcql\"")));
        EXPECT_NE(std::string::npos, StatementDiagnostics().find("42S02")) << StatementDiagnostics();

        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        // Sorted puts capitals before small letters, hence Id and Note ahead of order.
        EXPECT_EQ((TextRows{{"Id"}, {"Note"}, {"order"}}), schemaColumns("QuotedMixed"));
        EXPECT_EQ((TextRows{{"id"}, {"note"}}), schemaColumns("quotedfold"));
        EXPECT_EQ((TextRows{{"id"}, {"note"}}), schemaColumns("quotedmixed"));
        EXPECT_EQ((TextRows{{"1", "A", "11"}, {"3", "c", "NULL"}}),
                  Sorted(Query("SELECT \"Id\", \"Note\", \"order\" FROM " + quoted)));
        // No write through the quoted name may have ended up in the lower-case table, so it has to
        // be empty still.
        EXPECT_EQ(TextRows(), Query("SELECT id, note FROM " + keyspace + ".quotedmixed"));
        EXPECT_EQ((TextRows{{"5", "folded"}}), Query("SELECT id, note FROM " + keyspace + ".quotedfold"));
        EXPECT_EQ((TextRows{{"1", "ONE", "11"}, {"2", "two", "NULL"}}),
                  Sorted(Query("SELECT \"Key\", \"Value\", \"order\" FROM " + madeByCql)));
        EXPECT_EQ((TextRows{{"7", "4"}}), Query("SELECT \"Key\", \"Hits\" FROM " + counters));

        // DROP TABLE takes the table its name found. The engine makes no
        // index on Cassandra: QueryMode 2 sends the text to CQL as written.
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, mode));
        const SQLRETURN indexed = ExecDirect("CREATE INDEX \"QuotedNoteIdx\" ON " + quoted + " (\"Note\")");
        // The empty mode string stands for the data source's default with its fall-back. The index
        // must succeed exactly there, so the two booleans are compared with each other.
        EXPECT_EQ(std::string(mode).empty(), SQL_SUCCEEDED(indexed)) << StatementDiagnostics();
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        // The schema keeps a mixed-case target column with its quotes, so the expected text
        // contains them.
        const TextRows indexes = std::string(mode).empty() ? TextRows{{"QuotedNoteIdx", "\"Note\""}} : TextRows();
        EXPECT_EQ(indexes, Query("SELECT index_name, options['target'] FROM system_schema.indexes WHERE "
                                 "keyspace_name = '" + keyspace + "' AND table_name = 'QuotedMixed'"));
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, mode));
        ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE " + quoted));
        // Unquoted, the name has to find quotedfold, the form in which the table was stored.
        ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE " + keyspace + ".QuotedFold"));
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        // Both dropped tables have to be gone while quotedmixed stays. A drop of "QuotedMixed"
        // that ignored case could have taken quotedmixed instead.
        EXPECT_FALSE(tableExists("QuotedMixed"));
        EXPECT_FALSE(tableExists("quotedfold"));
        EXPECT_TRUE(tableExists("quotedmixed"));
    }

    // Case-sensitive names are taken as written, quoted or not.
    ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE IF EXISTS " + quoted));
    // With this option an unquoted QuotedMixed is no longer folded, so it has to create the table
    // that CQL reaches only in quotes.
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;EnableCaseSensitive=1;"));
    ASSERT_NO_FATAL_FAILURE(
        Run("CREATE TABLE " + keyspace + ".QuotedMixed (Id int, \"Note\" text, PRIMARY KEY (Id))"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + keyspace + ".QuotedMixed (Id, \"Note\") VALUES (4, 'd')"));
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    // Id was written without quotes and must still be stored with its capital.
    EXPECT_EQ((TextRows{{"Id"}, {"Note"}}), schemaColumns("QuotedMixed"));
    EXPECT_EQ((TextRows{{"4", "d"}}), Query("SELECT \"Id\", \"Note\" FROM " + quoted));
}

// Columns whose names differ only in case: a quoted reference names the
// column so written; an unquoted one its lower-case form, else the one column
// equal to it ignoring case.
TEST_F(SqlModeEndToEndTest, QuotedColumnNamesTellColumnsApartByCase)
{
    // The CQL table holds three kinds of names: a pair with a lower-case member (Note, note), a
    // single mixed-case name (Only), and a pair without a lower-case member (Dup, DUP). Each leads
    // an unquoted reference to a different result: the folded column, the one match, or an error.
    const std::string keyspace = KEYSPACE;
    const std::string madeByCql = keyspace + ".quotedcols";
    const std::string madeBySql = keyspace + ".quotedcolsql";
    // The text ends after the equals sign. The caller appends the table name as a quoted literal.
    const std::string columnsOf = "SELECT column_name FROM system_schema.columns WHERE keyspace_name = '" +
                                  keyspace + "' AND table_name = ";
    // Runs a statement that must be refused and looks for the SQLSTATE in the diagnostics. They
    // have to be read before the statement handle is used again, because the next ODBC call on it
    // clears them.
    const auto failsWith = [&](const std::string& sql, const std::string& state) {
        EXPECT_FALSE(SQL_SUCCEEDED(ExecDirect(sql))) << sql;
        EXPECT_NE(std::string::npos, StatementDiagnostics().find(state)) << sql << "\n"
                                                                         << StatementDiagnostics();
    };
    ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE IF EXISTS " + madeByCql));
    ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE IF EXISTS " + madeBySql));
    ASSERT_NO_FATAL_FAILURE(
        Run("CREATE TABLE " + madeByCql +
            " (id int PRIMARY KEY, \"Note\" text, note text, \"Only\" text, \"Dup\" int, \"DUP\" int)"));

    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    ASSERT_NO_FATAL_FAILURE(
        Run("INSERT INTO " + madeByCql +
            " (id, \"Note\", note, \"Only\", \"Dup\", \"DUP\") VALUES (1, 'upper', 'lower', 'o', 1, 2)"));
    // ID folds to id and NOTE to note, while only has no lower-case column and goes to "Only". Dup
    // and DUP are not given and stay NULL.
    ASSERT_NO_FATAL_FAILURE(
        Run("INSERT INTO " + madeByCql + " (ID, \"Note\", NOTE, only) VALUES (2, 'U', 'L', 'p')"));
    ASSERT_NO_FATAL_FAILURE(Run("UPDATE " + madeByCql + " SET \"Note\" = 'upper2' WHERE id = 1"));
    // Unquoted Note is the column note, so "Note" keeps 'upper2' and note becomes 'lower2'. The
    // quoted name in the condition finds the row by the value the statement before wrote.
    ASSERT_NO_FATAL_FAILURE(
        Run("UPDATE " + madeByCql + " SET Note = 'lower2', \"DUP\" = 3 WHERE \"Note\" = 'upper2'"));
    // note and NOTE return the same column, and so do "Only" and only, which is why these values
    // appear twice in each row.
    EXPECT_EQ(
        (TextRows{{"1", "upper2", "lower2", "lower2", "o", "o", "1", "3"},
                  {"2", "U", "L", "L", "p", "p", "NULL", "NULL"}}),
        Sorted(Query("SELECT id, \"Note\", note, NOTE, \"Only\", only, \"Dup\", \"DUP\" FROM " + madeByCql)));
    // Capitals sort before small letters, so 'U' of row 2 comes ahead of 'upper2' of row 1.
    EXPECT_EQ((TextRows{{"2"}, {"1"}}), Query("SELECT id FROM " + madeByCql + " ORDER BY \"Note\""));
    // A sort key that names a select-list column takes it by the same rule.
    EXPECT_EQ((TextRows{{"U", "L"}, {"upper2", "lower2"}}),
              Query("SELECT \"Note\", note FROM " + madeByCql + " ORDER BY \"Note\""));
    EXPECT_EQ((TextRows{{"U", "L"}, {"upper2", "lower2"}}),
              Query("SELECT \"Note\", note FROM " + madeByCql + " ORDER BY NOTE"));
    EXPECT_EQ((TextRows{{"1", "upper2"}}),
              Query("SELECT t.id, t.\"Note\" FROM " + madeByCql + " t WHERE t.note = 'lower2'"));
    // In quotes only the exact spelling counts. Neither "NOTE" nor "only" exists, and 42S22 is the
    // state for an unknown column.
    failsWith("SELECT \"NOTE\" FROM " + madeByCql, "42S22");
    failsWith("SELECT \"only\" FROM " + madeByCql, "42S22");
    // dup equals both "Dup" and "DUP" and no column is spelled that way in lower case. The name is
    // ambiguous and must be refused, not settled by picking one of them.
    failsWith("SELECT dup FROM " + madeByCql, "42000");

    // CREATE TABLE takes both; unquoted twice is one name.
    ASSERT_NO_FATAL_FAILURE(
        Run("CREATE TABLE " + madeBySql + " (id int, \"Note\" text, note text, PRIMARY KEY (id))"));
    ASSERT_NO_FATAL_FAILURE(
        Run("INSERT INTO " + madeBySql + " (id, \"Note\", note) VALUES (1, 'upper', 'lower')"));
    // Note and NOTE both fold to note, so the definition would hold one column twice.
    failsWith("CREATE TABLE " + keyspace + ".quotedcolsdup (id int, Note text, NOTE text, PRIMARY KEY (id))",
              "42000");

    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ((TextRows{{"1", "upper2", "lower2", "o", "1", "3"}, {"2", "U", "L", "p", "NULL", "NULL"}}),
              Sorted(Query("SELECT id, \"Note\", note, \"Only\", \"Dup\", \"DUP\" FROM " + madeByCql)));
    // The node's schema must show two separate columns. Capitals come first, so Note stands before
    // id.
    EXPECT_EQ((TextRows{{"Note"}, {"id"}, {"note"}}), Sorted(Query(columnsOf + "'quotedcolsql'")));
    EXPECT_EQ((TextRows{{"1", "upper", "lower"}}), Query("SELECT id, \"Note\", note FROM " + madeBySql));

    // Case-sensitive names are taken as written, quoted or not.
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;EnableCaseSensitive=1;"));
    // Note and note now mean two columns even without quotes, so each returns its own text.
    EXPECT_EQ((TextRows{{"upper", "lower"}}), Query("SELECT Note, note FROM " + madeBySql));
    // With case-sensitive names there is no search ignoring case, so NOTE finds neither of the two
    // columns.
    failsWith("SELECT NOTE FROM " + madeBySql, "42S22");
}

// A keyspace whose name has capitals, named in quotes: its table is made,
// written, read and dropped through SQL.
TEST_F(SqlModeEndToEndTest, QuotedMixedCaseKeyspaceTakesTablesAndWritesThroughSql)
{
    const std::string table = "\"OrvelQuotedKs\".\"Notes\"";
    // The keyspace is not dropped at the end, so a second run finds it again. IF NOT EXISTS makes
    // that harmless, and the table inside it is dropped before use.
    ASSERT_NO_FATAL_FAILURE(Run("CREATE KEYSPACE IF NOT EXISTS \"OrvelQuotedKs\" WITH replication = "
                                "{'class': 'SimpleStrategy', 'replication_factor': 1}"));
    ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE IF EXISTS " + table));
    // The table is dropped through SQL at the end of each pass, so the second mode can create it
    // again under the same name.
    for (const char* mode : {"QueryMode=0;", ""})
    {
        SCOPED_TRACE(mode);
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, mode));
        ASSERT_NO_FATAL_FAILURE(Run("CREATE TABLE " + table + " (\"Id\" int, \"Note\" text, PRIMARY KEY (\"Id\"))"));
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (\"Id\", \"Note\") VALUES (1, 'a')"));
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (\"Id\", \"Note\") VALUES (2, 'b')"));
        ASSERT_NO_FATAL_FAILURE(Run("UPDATE " + table + " SET \"Note\" = 'A' WHERE \"Id\" = 1"));
        ASSERT_NO_FATAL_FAILURE(Run("DELETE FROM " + table + " WHERE \"Id\" = 2"));
        EXPECT_EQ((TextRows{{"1", "A"}}), Query("SELECT \"Id\", \"Note\" FROM " + table));
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        // Repeated in CQL mode, so a wrong name that the engine used for both writing and reading
        // would not go unnoticed.
        EXPECT_EQ((TextRows{{"1", "A"}}), Query("SELECT \"Id\", \"Note\" FROM " + table));
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, mode));
        ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE " + table));
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        EXPECT_EQ(TextRows(), Query("SELECT table_name FROM system_schema.tables WHERE keyspace_name = "
                                    "'OrvelQuotedKs' AND table_name = 'Notes'"));
    }
}

// A keyspace name follows the rule of table names: unquoted it is folded,
// else taken as written, else the only keyspace equal to it ignoring case;
// DefaultKeyspace likewise. A missing table is reported as written.
TEST_F(SqlModeEndToEndTest, UnquotedKeyspaceNamesFindTheOnlyKeyspaceEqualIgnoringCase)
{
    // Table and keyspace both have capitals. Each unquoted spelling below therefore has to be
    // resolved against the schema, since the folded names do not exist.
    const std::string table = "\"NewcomerS7\".\"Orders\"";
    ASSERT_NO_FATAL_FAILURE(Run("CREATE KEYSPACE IF NOT EXISTS \"NewcomerS7\" WITH replication = "
                                "{'class': 'SimpleStrategy', 'replication_factor': 1}"));
    ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE IF EXISTS " + table));
    ASSERT_NO_FATAL_FAILURE(Run("CREATE TABLE " + table + " (id int PRIMARY KEY, item text)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (id, item) VALUES (1, 'tea')"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    // Each spelling writes a row of its own, with the spelling as the text: ids 2, 3 and 4. The
    // last check of the test reads them to show that all three reached the same table.
    int id = 2;
    for (const char* keyspace : {"NewcomerS7", "newcomers7", "NEWCOMERS7"})
    {
        SCOPED_TRACE(keyspace);
        const std::string name = std::string(keyspace) + ".Orders";
        // Orders is unquoted as well. There is no table orders, so the name as written is the one
        // found.
        EXPECT_EQ((TextRows{{"tea"}}), Query("SELECT item FROM " + name + " WHERE id = 1"));
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + name + " (id, item) VALUES (" + std::to_string(id++) +
                                    ", '" + keyspace + "')"));
    }
    // Besides the SQLSTATE, the diagnostics must contain the name in the spelling of the
    // statement, not in its folded form or the schema's.
    const auto failsWith = [&](const std::string& sql, const std::string& state, const std::string& named) {
        EXPECT_FALSE(SQL_SUCCEEDED(ExecDirect(sql))) << sql;
        const std::string diagnostics = StatementDiagnostics();
        EXPECT_NE(std::string::npos, diagnostics.find(state)) << sql << "\n" << diagnostics;
        EXPECT_NE(std::string::npos, diagnostics.find(named)) << sql << "\n" << diagnostics;
    };
    // Quoted, the keyspace is the one of that exact name.
    failsWith("SELECT item FROM \"newcomers7\".Orders", "42S02", "newcomers7.Orders");
    // The keyspace can be found ignoring case but the table does not exist. The report still has
    // to show NEWCOMERS7 as the user wrote it.
    failsWith("SELECT item FROM NEWCOMERS7.Missing", "42S02", "NEWCOMERS7.Missing");

    // The connection option goes through the same search as a name in a statement, so the
    // upper-case spelling has to find the mixed-case keyspace.
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;DefaultKeyspace=NEWCOMERS7;"));
    EXPECT_EQ((TextRows{{"tea"}}), Query("SELECT item FROM Orders WHERE id = 1"));
    failsWith("SELECT item FROM MissingTable", "42S02", "MissingTable");
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, "DefaultKeyspace=NEWCOMERS7;"));
    // In CQL mode the node folds an unquoted table name itself, so Orders needs its quotes here
    // although the SQL statements above do without.
    EXPECT_EQ((TextRows{{"tea"}}), Query("SELECT item FROM \"Orders\" WHERE id = 1"));
    // Quoted, DefaultKeyspace is the keyspace of that exact name, as a
    // quoted keyspace in a statement is.
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;DefaultKeyspace=\"NewcomerS7\";"));
    EXPECT_EQ((TextRows{{"tea"}}), Query("SELECT item FROM Orders WHERE id = 1"));
    // No keyspace has exactly this name. The connection is still expected to open, and the mistake
    // shows when a statement needs the keyspace.
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;DefaultKeyspace=\"newcomers7\";"));
    failsWith("SELECT item FROM Orders WHERE id = 1", "42S02", "newcomers7");
    // This runs on the connection whose default keyspace does not exist. The table is given with
    // its keyspace in quotes, so the default plays no part.
    EXPECT_EQ((TextRows{{"1", "tea"}, {"2", "NewcomerS7"}, {"3", "newcomers7"}, {"4", "NEWCOMERS7"}}),
              Sorted(Query("SELECT id, item FROM " + table)));
}

// The array has to be divided into several requests on its way to the node. The test checks that
// the division neither loses, repeats nor mixes up rows.
TEST_F(SqlModeEndToEndTest, ParameterArrayLargerThanCassandrasBatchLimitWritesEveryRowOnce)
{
    const std::string table = Table("many");
    ASSERT_NO_FATAL_FAILURE(CreateSqlTable("many", "(k int, c int, v text, PRIMARY KEY (k, c))"));
    // 1,000 rows of about 200 bytes each: four times the node's 50 KiB batch
    // failure threshold, over three partitions.
    const SQLULEN rowCount = 1000;
    // The format string below carries the same width as a literal, so the two have to be changed
    // together.
    const size_t textSize = 200;
    std::vector<SQLINTEGER> keys(rowCount);
    std::vector<SQLINTEGER> clusterings(rowCount);
    // One block with a stride of 201 bytes, 200 digits and a terminator. Row i starts at i * 201,
    // and the same stride is passed as the buffer length when the block is bound.
    std::vector<char> texts(rowCount * (textSize + 1));
    std::vector<SQLUSMALLINT> statuses(rowCount);
    for (SQLULEN i = 0; i < rowCount; ++i)
    {
        // Neighbouring rows fall into different partitions, while c is the row's number and
        // identifies it alone. Row 5 has k = 2 and c = 5.
        keys[i] = static_cast<SQLINTEGER>(i % 3);
        clusterings[i] = static_cast<SQLINTEGER>(i);
        // The row's number padded with zeros to 200 characters, so each text differs and shows
        // which row it belongs to.
        snprintf(&texts[i * (textSize + 1)], textSize + 1, "%0200d", static_cast<int>(i));
    }
    const std::string insert = "INSERT INTO " + table + " (k, c, v) VALUES (?, ?, ?)";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)rowCount, 0));
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_STATUS_PTR, statuses.data(), 0));
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                            keys.data(), 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                            clusterings.data(), 0, nullptr));
    // Without an indicator array ODBC takes each text as ended by its terminator, so each slot
    // must keep one.
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, textSize, 0,
                                            texts.data(), textSize + 1, nullptr));
    ASSERT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
    EXPECT_EQ(static_cast<SQLLEN>(rowCount), RowCount());
    EXPECT_EQ(rowCount, static_cast<SQLULEN>(std::count(statuses.begin(), statuses.end(), SQL_PARAM_SUCCESS)));

    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    const TextRows written = Query("SELECT c, v FROM " + table);
    // The total is checked before the rows are. A missing or additional row stops the test here.
    ASSERT_EQ(rowCount, written.size());
    std::vector<int> seen(rowCount, 0);
    for (const std::vector<std::string>& row : written)
    {
        const int c = std::stoi(row[0]);
        // c is used as an index into seen and texts in the next lines, so a value out of range has
        // to stop the test first.
        ASSERT_TRUE((c >= 0) && (c < static_cast<int>(rowCount))) << c;
        // The text is compared with the bound buffer of the row that c names, which catches a text
        // written to another row's key.
        EXPECT_EQ(std::string(&texts[c * (textSize + 1)]), row[1]);
        ++seen[c];
    }
    // Each number must have been seen exactly once. As k is part of the key, a row written twice
    // under different k would give a count of 2 here.
    EXPECT_EQ(rowCount, static_cast<SQLULEN>(std::count(seen.begin(), seen.end(), 1)));
}

// The test does not demand that the other rows are written or that they are left out. It demands
// that the status array tells the truth about each of them.
TEST_F(SqlModeEndToEndTest, ParameterArrayRowThatFailsIsReportedAndTheOthersAreWrittenAsReported)
{
    const std::string table = Table("partly");
    ASSERT_NO_FATAL_FAILURE(CreateSqlTable("partly", "(k int, v text, PRIMARY KEY (k))"));
    // The third row has no key: Cassandra refuses it.
    const SQLULEN rowCount = 5;
    // The 0 in the third place is a filler. Its indicator says NULL, so the value is not read.
    SQLINTEGER keys[rowCount] = {1, 2, 0, 4, 5};
    // For a fixed-size type the indicator matters only when it is SQL_NULL_DATA. The zeros just
    // mean that a value is present.
    SQLLEN keyIndicators[rowCount] = {0, 0, SQL_NULL_DATA, 0, 0};
    char texts[rowCount][4] = {"a", "b", "c", "d", "e"};
    SQLUSMALLINT statuses[rowCount] = {};
    SQLULEN processed = 0;
    const std::string insert = "INSERT INTO " + table + " (k, v) VALUES (?, ?)";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)rowCount, 0));
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_STATUS_PTR, statuses, 0));
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0));
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, keys,
                                            0, keyIndicators));
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 3, 0, texts,
                                            sizeof(texts[0]), nullptr));
    const SQLRETURN result = SQLExecute(m_statement);
    // Taken at once, because later ODBC calls on the statement clear its diagnostics. Reconnecting
    // below would lose them before the last message needs them.
    const std::string diagnostics = StatementDiagnostics();
    // Both results are allowed: an error for the execution as a whole, or success with information
    // when other rows were written.
    EXPECT_TRUE((SQL_ERROR == result) || (SQL_SUCCESS_WITH_INFO == result)) << result << "\n" << diagnostics;
    EXPECT_FALSE(diagnostics.empty());
    EXPECT_EQ(SQL_PARAM_ERROR, statuses[2]);

    // Exactly the rows reported written are in the table.
    TextRows reported;
    for (SQLULEN i = 0; i < rowCount; ++i)
    {
        // A set that was not processed or has no known outcome does not count as written. The keys
        // ascend, so the list is already in the order that Sorted gives the table's rows.
        if ((SQL_PARAM_SUCCESS == statuses[i]) || (SQL_PARAM_SUCCESS_WITH_INFO == statuses[i]))
        {
            reported.push_back({std::to_string(keys[i]), texts[i]});
        }
    }
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ(reported, Sorted(Query("SELECT k, v FROM " + table)))
        << "statuses " << statuses[0] << statuses[1] << statuses[2] << statuses[3] << statuses[4]
        << ", processed " << processed << "\n" << diagnostics;
}

// Three typed values go in through one prepared INSERT, and the same bindings then serve a SELECT.
// The audit log shows the text form in which uuid and timestamp parameters reach the node.
TEST_F(SqlModeEndToEndTest, UuidAndTimestampParametersWriteAndPassDownInCassandrasForms)
{
    const std::string table = Table("typed");
    ASSERT_NO_FATAL_FAILURE(
        CreateSqlTable("typed", "(id uuid, at timestamp, x double, PRIMARY KEY (id, at))"));
    // The first three fields and the eight bytes give 123e4567-e89b-12d3-a456-426614174000. The
    // bytes 0xa4 and 0x56 form the fourth group and the other six the last one.
    SQLGUID id = {0x123e4567, 0xe89b, 0x12d3, {0xa4, 0x56, 0x42, 0x66, 0x14, 0x17, 0x40, 0x00}};
    SQL_TIMESTAMP_STRUCT at = {};
    double x = 0;
    const std::string insert = "INSERT INTO " + table + " (id, at, x) VALUES (?, ?, ?)";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
    ASSERT_EQ(SQL_SUCCESS,
              SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_GUID, SQL_GUID, 0, 0, &id, 0, nullptr));
    // 23 is the length of a timestamp with three decimals, such as 2024-01-02 03:04:05.678, and 3
    // is the number of those decimals.
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                                            SQL_TYPE_TIMESTAMP, 23, 3, &at, 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS,
              SQLBindParameter(m_statement, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &x, 0, nullptr));
    // Fractions in nanoseconds: whole milliseconds, as Cassandra keeps them.
    const SQL_TIMESTAMP_STRUCT times[] = {
        {2024, 1, 2, 3, 4, 5, 678000000}, {2024, 1, 2, 3, 4, 6, 0}, {2024, 1, 3, 0, 0, 0, 0}};
    for (size_t i = 0; i < 3; ++i)
    {
        // The bound variables are overwritten before each execution and not bound again. The rows
        // get x = 0.5, 1.5 and 2.5.
        at = times[i];
        x = 0.5 + static_cast<double>(i);
        ASSERT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
        EXPECT_EQ(1, RowCount());
    }

    // The same bound parameters in conditions: the key's and the clustering
    // column's reach Cassandra, the non-key one stays with the engine.
    AuditLog audit;
    ASSERT_FALSE(audit.Path().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN_LOG is not set";
    // Set before SQLPrepare, so anything sent while preparing is covered as well.
    audit.Mark();
    // Bindings outlast a new SQLPrepare until they are reset. The markers stand in the same order
    // as in the INSERT, id, at and x, so the three bindings fit without a change.
    const std::string select = "SELECT at, x FROM " + table + " WHERE id = ? AND at >= ? AND x > ?";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)select.c_str(), SQL_NTS)) << StatementDiagnostics();
    // Starting at the second time leaves out the first row. The remaining two have x = 1.5 and
    // 2.5, both greater than 1.
    at = times[1];
    x = 1;
    ASSERT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
    EXPECT_EQ((TextRows{{"2024-01-02 03:04:06", "1.5"}, {"2024-01-03 00:00:00", "2.5"}}),
              FetchText());
    // The timestamp must carry its milliseconds and the offset +0000. Without an offset the node
    // would read the text in its own time zone.
    ExpectSent(Text(audit.OperationsSinceMark("typed")),
               {"\"id\" = 123e4567-e89b-12d3-a456-426614174000", "\"at\" >= '2024-01-02 03:04:06.000+0000'"},
               {"\"x\" >"}, select);

    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    // The literal carries +0000 for the same reason. The one row before that moment shows that the
    // 678 milliseconds were stored and not rounded away.
    EXPECT_EQ((TextRows{{"2024-01-02 03:04:05.678000", "0.5"}}),
              Query("SELECT at, x FROM " + table + " WHERE id = 123e4567-e89b-12d3-a456-426614174000 AND at < "
                    "'2024-01-02 03:04:06+0000'"));
}

// Reads come first, against the rows made in CQL. Then follows a chain of writes, each checked on
// the base row, and last a parameter array that adds entries to two base rows.
TEST_F(SqlModeEndToEndTest, CollectionVirtualTablesAreReadAndWrittenThroughSql)
{
    // Made in CQL mode (the connection SetUp opened): the base table shows its
    // collections in SQL as the tables bag_vt_l, bag_vt_s and bag_vt_m.
    const std::string base = Table("bag");
    // The table has one collection of each kind, and each appears in SQL as a table of its own
    // with the base key k: the list with l_index and l_value, the set with s_value, the map with
    // m_key and m_value.
    ASSERT_NO_FATAL_FAILURE(CreateTable("bag", "(k int PRIMARY KEY, name text, l list<int>, s set<text>, "
                                               "m map<text, int>)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + base +
                                " (k, name, l, s, m) VALUES (1, 'one', [10, 20, 30], {'a', 'b'}, {'x' : 1, 'y' : 2})"));
    // Cassandra does not tell an empty non-frozen collection from a missing one, so this map reads
    // as NULL later on.
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + base + " (k, name, l, s, m) VALUES (2, 'two', [5], {'c'}, {})"));
    const std::string list = Table("bag_vt_l");
    const std::string set = Table("bag_vt_s");
    const std::string map = Table("bag_vt_m");

    ASSERT_NO_FATAL_FAILURE(ConnectSql());
    // The list index counts from 0, so [10, 20, 30] gives the rows 0, 1 and 2.
    EXPECT_EQ((TextRows{{"1", "0", "10"}, {"1", "1", "20"}, {"1", "2", "30"}, {"2", "0", "5"}}),
              Sorted(Query("SELECT k, l_index, l_value FROM " + list)));
    EXPECT_EQ((TextRows{{"1", "a"}, {"1", "b"}, {"2", "c"}}), Sorted(Query("SELECT k, s_value FROM " + set)));
    // An empty collection has no virtual rows.
    EXPECT_EQ((TextRows{{"1", "x", "1"}, {"1", "y", "2"}}), Sorted(Query("SELECT k, m_key, m_value FROM " + map)));
    EXPECT_EQ((TextRows{{"1", "20"}, {"1", "30"}}),
              Sorted(Query("SELECT k, l_value FROM " + list + " WHERE l_value > 10 AND k = 1")));
    // Joined with the base table on the key.
    EXPECT_EQ((TextRows{{"one", "a"}, {"one", "b"}, {"two", "c"}}),
              Sorted(Query("SELECT b.name, v.s_value FROM " + base + " b JOIN " + set + " v ON b.k = v.k")));
    // The join condition stands in WHERE here and is grouped: the row 'one' has three list
    // elements and 'two' has one.
    EXPECT_EQ((TextRows{{"one", "3"}, {"two", "1"}}),
              Query("SELECT b.name, COUNT(*) FROM " + base + " b, " + list +
                    " v WHERE b.k = v.k GROUP BY b.name ORDER BY b.name"));

    // Each write, then the base row's collections as CQL mode reads them.
    struct WriteCase
    {
        std::string m_sql;
        // Counts virtual rows, not base rows. Multiplying both entries of one map gives 2.
        SQLLEN m_rowCount;
        TextRows m_collections; // l, s, m of k = 1, then of k = 2
    };
    // Each case starts from the collections the one before left, so a new case changes the
    // expectations of all that follow. With l_index = 1 - l_index the elements 0 and 1 change
    // places, which turns [10, 21, 40] into [21, 10, 40]. Both indexes have to be computed before
    // either element moves.
    const WriteCase writes[] = {
        {"INSERT INTO " + list + " (k, l_value) VALUES (1, 40)", 1,
         {{"[10, 20, 30, 40]", "{'a', 'b'}", "{'x' : 1, 'y' : 2}"}, {"[5]", "{'c'}", "NULL"}}},
        {"INSERT INTO " + set + " (k, s_value) VALUES (2, 'd')", 1,
         {{"[10, 20, 30, 40]", "{'a', 'b'}", "{'x' : 1, 'y' : 2}"}, {"[5]", "{'c', 'd'}", "NULL"}}},
        {"INSERT INTO " + map + " (k, m_key, m_value) VALUES (2, 'z', 26)", 1,
         {{"[10, 20, 30, 40]", "{'a', 'b'}", "{'x' : 1, 'y' : 2}"}, {"[5]", "{'c', 'd'}", "{'z' : 26}"}}},
        {"UPDATE " + list + " SET l_value = 21 WHERE k = 1 AND l_index = 1", 1,
         {{"[10, 21, 30, 40]", "{'a', 'b'}", "{'x' : 1, 'y' : 2}"}, {"[5]", "{'c', 'd'}", "{'z' : 26}"}}},
        {"UPDATE " + map + " SET m_value = m_value * 10 WHERE k = 1", 2,
         {{"[10, 21, 30, 40]", "{'a', 'b'}", "{'x' : 10, 'y' : 20}"}, {"[5]", "{'c', 'd'}", "{'z' : 26}"}}},
        {"UPDATE " + set + " SET s_value = 'bb' WHERE k = 1 AND s_value = 'b'", 1,
         {{"[10, 21, 30, 40]", "{'a', 'bb'}", "{'x' : 10, 'y' : 20}"}, {"[5]", "{'c', 'd'}", "{'z' : 26}"}}},
        {"DELETE FROM " + list + " WHERE k = 1 AND l_value = 30", 1,
         {{"[10, 21, 40]", "{'a', 'bb'}", "{'x' : 10, 'y' : 20}"}, {"[5]", "{'c', 'd'}", "{'z' : 26}"}}},
        {"DELETE FROM " + set + " WHERE s_value = 'c'", 1,
         {{"[10, 21, 40]", "{'a', 'bb'}", "{'x' : 10, 'y' : 20}"}, {"[5]", "{'d'}", "{'z' : 26}"}}},
        {"DELETE FROM " + map + " WHERE k = 1 AND m_key = 'x'", 1,
         {{"[10, 21, 40]", "{'a', 'bb'}", "{'y' : 20}"}, {"[5]", "{'d'}", "{'z' : 26}"}}},
        // A list index written on insert places the element there; written on
        // update it moves the element.
        {"INSERT INTO " + list + " (k, l_index, l_value) VALUES (2, 0, 4)", 1,
         {{"[10, 21, 40]", "{'a', 'bb'}", "{'y' : 20}"}, {"[4, 5]", "{'d'}", "{'z' : 26}"}}},
        {"UPDATE " + list + " SET l_index = 0 WHERE k = 1 AND l_value = 40", 1,
         {{"[40, 10, 21]", "{'a', 'bb'}", "{'y' : 20}"}, {"[4, 5]", "{'d'}", "{'z' : 26}"}}},
        {"UPDATE " + list + " SET l_index = 2 WHERE k = 1 AND l_value = 40", 1,
         {{"[10, 21, 40]", "{'a', 'bb'}", "{'y' : 20}"}, {"[4, 5]", "{'d'}", "{'z' : 26}"}}},
        {"UPDATE " + list + " SET l_index = 1 - l_index WHERE k = 1 AND l_index < 2", 2,
         {{"[21, 10, 40]", "{'a', 'bb'}", "{'y' : 20}"}, {"[4, 5]", "{'d'}", "{'z' : 26}"}}},
        // A set keeps one copy of an element inserted again.
        {"INSERT INTO " + set + " (k, s_value) VALUES (1, 'a')", 1,
         {{"[21, 10, 40]", "{'a', 'bb'}", "{'y' : 20}"}, {"[4, 5]", "{'d'}", "{'z' : 26}"}}},
        // Deleting every element leaves no collection.
        {"DELETE FROM " + map + " WHERE m_value > 0", 2,
         {{"[21, 10, 40]", "{'a', 'bb'}", "NULL"}, {"[4, 5]", "{'d'}", "NULL"}}},
    };
    for (const WriteCase& write : writes)
    {
        ASSERT_NO_FATAL_FAILURE(ConnectSql());
        const SQLRETURN result = ExecDirect(write.m_sql);
        EXPECT_EQ(SQL_SUCCESS, result) << write.m_sql << "\n" << StatementDiagnostics();
        // After a failed write the row count would say nothing, so only the collections are
        // compared then.
        if (SQL_SUCCEEDED(result))
        {
            EXPECT_EQ(write.m_rowCount, RowCount()) << write.m_sql;
        }
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        // k is selected to sort the two base rows into the order the cases use, and is then
        // removed, since the expected rows hold l, s and m alone.
        TextRows collections = Sorted(Query("SELECT k, l, s, m FROM " + base));
        for (std::vector<std::string>& row : collections)
        {
            row.erase(row.begin());
        }
        EXPECT_EQ(write.m_collections, collections) << "after " << write.m_sql;
    }

    // Entries of a parameter array, one of them into a base row that did not
    // exist: each base row's collection gets every entry given for it.
    ASSERT_NO_FATAL_FAILURE(ConnectSql());
    const SQLULEN entryCount = 3;
    // Two of the three entries belong to base row 1 and they are not next to each other, so the
    // entries have to be gathered by key. Base row 3 does not exist yet.
    SQLINTEGER keys[entryCount] = {1, 3, 1};
    char names[entryCount][4] = {"p", "q", "r"};
    SQLINTEGER values[entryCount] = {7, 8, 9};
    const std::string insert = "INSERT INTO " + map + " (k, m_key, m_value) VALUES (?, ?, ?)";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)entryCount, 0));
    ASSERT_EQ(SQL_SUCCESS,
              SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, keys, 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 3, 0, names,
                                            sizeof(names[0]), nullptr));
    ASSERT_EQ(SQL_SUCCESS,
              SQLBindParameter(m_statement, 3, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, values, 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
    EXPECT_EQ(3, RowCount());
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    // Both maps were empty after the last write above, so row 1 holds just p and r. Row 3 came
    // into being through its map entry and has no name.
    EXPECT_EQ((TextRows{{"1", "one", "{'p' : 7, 'r' : 9}"}, {"2", "two", "NULL"}, {"3", "NULL", "{'q' : 8}"}}),
              Sorted(Query("SELECT k, name, m FROM " + base)));
}

// Correlated sub-queries, mostly under a join of two outer tables: each shape
// answers SQLite's rows on the same rows, and the sub-query's table is read
// from Cassandra at most once per table reference and execution. corr_mx
// gives equalities of other types: bigint, decimal and double keys against
// int outer values, and long text that differs only past its first 300
// characters.
TEST_F(SqlModeEndToEndTest, CorrelatedSubQueriesAnswerAsSqliteAndReadTheirTableOncePerExecution)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("corr_o", "(id int PRIMARY KEY, g int, v int)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("corr_sq", "(id int PRIMARY KEY, n int, note text)"));
    ASSERT_NO_FATAL_FAILURE(
        CreateTable("corr_mx", "(id int PRIMARY KEY, nb bigint, nd decimal, nf double, nt text)"));
    // The oracle holds the same rows as Cassandra and answers the same queries, so the expected
    // results need not be worked out by hand.
    SQLEngine::Test::SqliteOracle oracle;
    oracle.Execute("PRAGMA case_sensitive_like = ON");
    oracle.Execute("CREATE TABLE corr_o (id INTEGER, g INTEGER, v INTEGER)");
    oracle.Execute("CREATE TABLE corr_sq (id INTEGER, n INTEGER, note TEXT)");
    oracle.Execute("CREATE TABLE corr_mx (id INTEGER, nb INTEGER, nd NUMERIC, nf REAL, nt TEXT)");
    // Fixed pseudo-random rows; a few NULLs in every non-key column.
    PseudoRandomValues random(20261214);
    const auto next = [&random](uint32_t range) { return random.Next(range); };
    const auto value = [&random](uint32_t range) { return random.Value(range); };
    // The texts differ by a trailing blank, by the case of a letter and by what follows the common
    // beginning. The number passed to next() further down has to equal the number of entries here.
    const char* const notes[] = {"'trail a'", "'trail '", "'Trail b'", "'note c'",
                                 "'trailer'", "NULL",     "'trail'"};
    // The statements are built once as text and used for both databases. Whatever values the
    // generator gives, SQLite and Cassandra hold the same rows.
    std::vector<std::string> inserts;
    for (int id = 0; id < 200; ++id)
    {
        inserts.push_back("INSERT INTO corr_o (id, g, v) VALUES (" + std::to_string(id) + ", " + value(20) +
                          ", " + value(20) + ")");
    }
    for (int id = 0; id < 120; ++id)
    {
        inserts.push_back("INSERT INTO corr_sq (id, n, note) VALUES (" + std::to_string(id) + ", " +
                          value(200) + ", " + notes[next(7)] + ")");
    }
    // Texts in corr_mx share these 300 characters and differ in a short number behind them. A
    // comparison that stopped early would take them all as equal.
    const std::string longPrefix(300, 'p');
    for (int id = 0; id < 150; ++id)
    {
        // A value with a fraction, such as 17.5, cannot equal an int outer value but takes part in
        // range comparisons. The column nf mixes these with whole numbers.
        const std::string half = (0 == next(25)) ? "NULL" : std::to_string(next(200)) + ".5";
        const std::string text = (0 == next(25)) ? "NULL" : "'" + longPrefix + std::to_string(next(40)) + "'";
        inserts.push_back("INSERT INTO corr_mx (id, nb, nd, nf, nt) VALUES (" + std::to_string(id) + ", " +
                          value(200) + ", " + value(200) + ", " + (next(2) ? half : value(200)) + ", " +
                          text + ")");
    }
    for (const std::string& batch : WriteToSqliteAndBatch(oracle, inserts, m_keyspace))
    {
        ASSERT_NO_FATAL_FAILURE(Run(batch));
    }

    struct Shape
    {
        // Written with bare table names, as SQLite knows them. The keyspace is added before the
        // text goes to the driver.
        std::string m_sql;
        // The scans of corr_sq one execution may send.
        int m_scans;
        // SQLite's form, where it differs.
        std::string m_oracleSql = std::string();
    };
    // Each pair of outer rows with a.g = b.v is tried against the condition appended to this text.
    // AND binds more tightly than OR, so an appended OR belongs under the join only if it stands
    // in parentheses of its own.
    const std::string join = "SELECT COUNT(*) FROM corr_o a, corr_o b WHERE a.g = b.v AND ";
    // SQLite has neither = ANY, <> ALL nor TOP, so these shapes carry a second text with IN, NOT
    // IN or LIMIT that means the same. The scan limit is 2 where the counted table stands in the
    // query twice, once outside and once inside or in two nested sub-queries, and 1 elsewhere.
    const std::vector<Shape> shapes = {
        {join + "EXISTS (SELECT * FROM corr_sq s WHERE s.note NOT LIKE 'trail %' AND s.n = b.id)", 1},
        {join + "NOT EXISTS (SELECT * FROM corr_sq s WHERE s.n = b.id)", 1},
        {join + "b.v < (SELECT COUNT(*) FROM corr_sq s WHERE s.n = a.id)", 1},
        {join + "a.v = (SELECT MAX(s.n) FROM corr_sq s WHERE s.n < b.id + 20 AND s.id > a.id)", 1},
        {join + "b.id IN (SELECT s.n FROM corr_sq s WHERE s.id > a.g)", 1},
        {join + "b.id NOT IN (SELECT s.n FROM corr_sq s WHERE s.id < a.v)", 1},
        {join + "b.id = ANY (SELECT s.n FROM corr_sq s WHERE s.note = 'note c' AND s.id > a.id)", 1,
         join + "b.id IN (SELECT s.n FROM corr_sq s WHERE s.note = 'note c' AND s.id > a.id)"},
        {join + "b.v <> ALL (SELECT s.n FROM corr_sq s WHERE s.id < a.id)", 1,
         join + "b.v NOT IN (SELECT s.n FROM corr_sq s WHERE s.id < a.id)"},
        // Sorted, grouped or distinct inside the sub-query.
        {join + "b.id IN (SELECT MAX(s.n) FROM corr_sq s WHERE s.id > a.g GROUP BY s.note)", 1},
        {join + "b.id IN (SELECT DISTINCT s.n FROM corr_sq s WHERE s.n > a.v + b.g)", 1},
        {join + "a.v = (SELECT TOP 1 s.n FROM corr_sq s WHERE s.id > a.id ORDER BY s.n DESC)", 1,
         join + "a.v = (SELECT s.n FROM corr_sq s WHERE s.id > a.id ORDER BY s.n DESC LIMIT 1)"},
        // Under OR, both outer tables in the condition.
        {join + "(a.v = 3 OR EXISTS (SELECT * FROM corr_sq s WHERE s.n = a.id + b.id))", 1},
        {join + "(a.v < 2 OR b.id > (SELECT MIN(s.n) FROM corr_sq s WHERE s.id = a.g + b.v))", 1},
        // In ON, in the select list, grouped, in a derived table.
        {"SELECT COUNT(*) FROM corr_o a JOIN corr_o b ON a.g = b.v AND EXISTS (SELECT * FROM corr_sq s WHERE "
         "s.n = b.id)",
         1},
        {"SELECT a.id, (SELECT COUNT(*) FROM corr_sq s WHERE s.n > a.id AND s.n < a.id + 5) FROM corr_o a",
         1},
        {"SELECT a.g, COUNT(*) FROM corr_o a, corr_o b WHERE a.g = b.v AND EXISTS (SELECT * FROM corr_sq s "
         "WHERE "
         "s.n = b.id) GROUP BY a.g",
         1},
        {"SELECT d.g, COUNT(*), SUM(d.id) FROM (SELECT a.g, b.id FROM corr_o a, corr_o b WHERE a.g = b.v AND "
         "b.v < (SELECT COUNT(*) FROM corr_sq s WHERE s.n = a.id)) d GROUP BY d.g",
         1},
        // Nested: the inner sub-query reads both the sub-query's row and the
        // outer row.
        {"SELECT COUNT(*) FROM corr_o a WHERE EXISTS (SELECT * FROM corr_sq s WHERE s.n = a.id AND EXISTS "
         "(SELECT * FROM corr_sq t WHERE t.n = s.id AND t.id <> a.g))",
         2},
        // NULLs: of the outer row, and of the sub-query's value.
        {join + "a.v IS NULL OR (SELECT MAX(s.n) FROM corr_sq s WHERE s.n < a.v) IS NULL", 1},
        {"SELECT COUNT(*) FROM corr_o a WHERE a.v NOT IN (SELECT s.n FROM corr_sq s WHERE s.id < a.g + 100)",
         1},
        // The correlated condition on corr_sq's key, which the engine does not
        // send for each outer row: the table is read once too.
        {join + "EXISTS (SELECT * FROM corr_sq s WHERE s.id = b.id AND s.n > 50)", 1},
        {"SELECT a.id, (SELECT s.n FROM corr_sq s WHERE s.id = a.id) FROM corr_o a", 1},
        {join + "b.id IN (SELECT s.id FROM corr_sq s WHERE s.id = a.id + 1 AND s.note LIKE 'trail%')", 1},
        // Equalities of a bigint, decimal or double key with int values.
        {join + "EXISTS (SELECT * FROM corr_mx m WHERE m.nb = b.id)", 1},
        {join + "NOT EXISTS (SELECT * FROM corr_mx m WHERE m.nd = b.id AND m.nf > 50)", 1},
        {join + "b.v < (SELECT COUNT(*) FROM corr_mx m WHERE m.nf = a.id)", 1},
        {join + "b.id IN (SELECT m.nd FROM corr_mx m WHERE a.g * 10 = m.nb)", 1},
        {join + "b.id = ANY (SELECT m.nb FROM corr_mx m WHERE m.nd = a.id + b.g)", 1,
         join + "b.id IN (SELECT m.nb FROM corr_mx m WHERE m.nd = a.id + b.g)"},
        {join + "b.v <> ALL (SELECT m.nb - 100 FROM corr_mx m WHERE m.nb = b.id)", 1,
         join + "b.v NOT IN (SELECT m.nb - 100 FROM corr_mx m WHERE m.nb = b.id)"},
        {join + "(a.v = 3 OR EXISTS (SELECT * FROM corr_mx m WHERE m.nf = a.id - b.id))", 1},
        {"SELECT d.g, COUNT(*) FROM (SELECT a.g, b.id FROM corr_o a, corr_o b WHERE a.g = b.v AND EXISTS "
         "(SELECT * FROM corr_mx m WHERE m.nb = b.id AND m.nt LIKE 'p%')) d GROUP BY d.g",
         1},
        {"SELECT a.id, (SELECT COUNT(*) FROM corr_mx m WHERE m.nb = a.v) FROM corr_o a", 1},
        // Ranges against outer values: both bounds, reversed operands, an
        // equality before the range, NULL outer values (a.v, m.nf), other
        // key types against int values and a double outer value.
        {join + "b.v <= (SELECT COUNT(*) FROM corr_sq s WHERE s.n <= a.id)", 1},
        {join + "EXISTS (SELECT * FROM corr_sq s WHERE s.n BETWEEN b.id - 2 AND b.id + 2 AND s.note LIKE "
                "'trail%')",
         1},
        {"SELECT a.id, (SELECT COUNT(*) FROM corr_sq s WHERE a.v * 10 >= s.n) FROM corr_o a", 1},
        {join + "NOT EXISTS (SELECT * FROM corr_sq s WHERE s.id = a.g AND s.n >= b.v * 10)", 1},
        {"SELECT a.id, (SELECT COUNT(*) FROM corr_mx m WHERE m.nf < a.id AND m.nf >= a.v) FROM corr_o a", 1},
        {"SELECT a.id, (SELECT COUNT(*) FROM corr_mx m WHERE m.nd > a.g * 10) FROM corr_o a", 1},
        {"SELECT a.id, (SELECT COUNT(*) FROM corr_mx m WHERE m.nb >= a.id AND m.nb < a.id + 10) FROM "
         "corr_o a",
         1},
        {"SELECT m.id, (SELECT COUNT(*) FROM corr_mx x WHERE x.nb > m.nf) FROM corr_mx m", 2},
        {"SELECT s.id, (SELECT COUNT(*) FROM corr_sq t WHERE t.note < s.note) FROM corr_sq s", 2},
        {"SELECT m.id, (SELECT COUNT(*) FROM corr_mx x WHERE x.nt >= m.nt AND x.nb < m.nb) FROM corr_mx m",
         2},
        // Text: a trailing blank counts; long values are compared whole, not
        // by their first characters.
        {"SELECT s.id, (SELECT COUNT(*) FROM corr_sq t WHERE t.note = s.note) FROM corr_sq s", 2},
        {"SELECT m.id, (SELECT COUNT(*) FROM corr_mx x WHERE x.nt = m.nt) FROM corr_mx m", 2},
        {"SELECT COUNT(*) FROM corr_mx m WHERE m.nb NOT IN (SELECT x.nd FROM corr_mx x WHERE x.nt = m.nt AND "
         "x.id <> m.id)",
         2},
    };

    AuditLog audit;
    ASSERT_FALSE(audit.Path().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN_LOG is not set";
    ASSERT_NO_FATAL_FAILURE(ConnectSql());
    for (const Shape& shape : shapes)
    {
        // Adds the keyspace to the names that begin with corr_, because the driver's statements
        // name their tables in full and SQLite's do not.
        const std::string sql = QualifiedTables(shape.m_sql, m_keyspace, "corr_");
        // Asked once for each shape. Both executions are measured against the same rows.
        const TextRows expected =
            oracle.QuerySorted(shape.m_oracleSql.empty() ? shape.m_sql : shape.m_oracleSql);
        // An empty result would agree with an engine that finds nothing, so a shape without rows
        // proves nothing and stops the test.
        ASSERT_FALSE(expected.empty()) << shape.m_sql;
        // Executed twice: the second execution reads the table again.
        for (int execution = 0; execution < 2; ++execution)
        {
            // The mark separates the executions, so each one is held to the scan limit on its own.
            audit.Mark();
            EXPECT_EQ(expected, Sorted(Query(sql))) << shape.m_sql;
            // No shape uses corr_mx together with corr_sq, so the name found in the text is the
            // table the sub-query reads.
            const char* const table =
                (std::string::npos != shape.m_sql.find("corr_mx")) ? "corr_mx" : "corr_sq";
            const int scans = audit.ScansSinceMark(table);
            // The upper limit is what shows that the table is not read once more for each outer
            // row, which would mean up to hundreds of scans here.
            EXPECT_GE(shape.m_scans, scans) << shape.m_sql;
            // At least one scan has to appear in each execution. None in the second would mean
            // that rows were kept from the first, and none at all that the log recorded nothing.
            EXPECT_LE(1, scans) << shape.m_sql;
        }
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
