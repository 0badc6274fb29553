// Large and unusual statement inputs through unixODBC and the driver library
// on the plain test node: long IN lists, many parameter markers, values the
// CQL text cannot carry.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/SQLEngine/SqliteOracle.h"
#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "h6_large_inputs";

// "(first, first + step, ...)" of count values, each as prefix + number + suffix.
std::string ValueList(int64_t first, int64_t count, int64_t step = 1, const std::string& prefix = "",
                      const std::string& suffix = "")
{
    std::string text = "(";
    for (int64_t index = 0; index < count; ++index)
    {
        text += (0 == index) ? "" : ",";
        text += prefix + std::to_string(first + index * step) + suffix;
    }
    return text + ")";
}

class LargeInputEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    LargeInputEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    // Twenty rows: id 0..19, v = 1000 * id, t = "r<id>".
    void CreateNumbers(const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(CreateTable(name, "(id int PRIMARY KEY, v int, t text)"));
        for (int id = 0; id < 20; ++id)
        {
            ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table(name) + " (id, v, t) VALUES (" +
                                        std::to_string(id) + ", " + std::to_string(id * 1000) + ", 'r" +
                                        std::to_string(id) + "')"));
        }
    }

    std::string Count(const std::string& text)
    {
        const TextRows rows = Query(text);
        return (1 == rows.size()) && (1 == rows[0].size()) ? rows[0][0] : "?";
    }
};

// 300,000 values in one IN list neither crash the process nor lose rows, on
// the key and on other columns, as IN and NOT IN.
TEST_F(LargeInputEndToEndTest, LongInListsAreEvaluated)
{
    const std::string table = Table("numbers");
    ASSERT_NO_FATAL_FAILURE(CreateNumbers("numbers"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::string values = ValueList(0, 300000);
    EXPECT_EQ("20", Count("SELECT COUNT(*) FROM " + table + " WHERE v IN " + values));
    EXPECT_EQ("10", Count("SELECT COUNT(*) FROM " + table + " WHERE id IN " + ValueList(10, 300000)));
    EXPECT_EQ("1", Count("SELECT COUNT(*) FROM " + table + " WHERE v NOT IN " + ValueList(1, 300000)));
    EXPECT_EQ("5", Count("SELECT COUNT(*) FROM " + table + " WHERE t IN " + ValueList(15, 100000, 1, "'r", "'")));
}

// The answers of IN over short lists, whatever way the engine evaluates them:
// NULL elements, duplicates, conversions, elements that read the row, and
// parameters that change between executions.
TEST_F(LargeInputEndToEndTest, InListAnswers)
{
    const std::string table = Table("answers");
    ASSERT_NO_FATAL_FAILURE(CreateNumbers("answers"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    // Each IN condition, the same condition as ORed equalities, and the count
    // when it does not depend on the collation.
    const struct
    {
        std::string m_in;
        std::string m_or;
        std::string m_count;
    } cases[] = {
        {"v IN (1000, 1000, 2000)", "v = 1000 OR v = 1000 OR v = 2000", "2"},
        {"v IN (1000, NULL)", "v = 1000 OR v = NULL", "1"},
        {"v NOT IN (1000, NULL)", "NOT (v = 1000 OR v = NULL)", "0"},
        {"v NOT IN (1000, 2000)", "NOT (v = 1000 OR v = 2000)", "18"},
        {"v IN (1000.0, 2E3, 3000)", "v = 1000.0 OR v = 2E3 OR v = 3000", "3"},
        {"t IN ('r1', 'R2', 'r3 ', 'r4')", "t = 'r1' OR t = 'R2' OR t = 'r3 ' OR t = 'r4'", ""},
        {"v IN (id * 1000, 5)", "v = id * 1000 OR v = 5", "20"},
        {"v IN (id, 5)", "v = id OR v = 5", "1"},
        {"NOT (v IN (id, 5))", "NOT (v = id OR v = 5)", "19"},
        {"v + 1 IN (1, 1001)", "v + 1 = 1 OR v + 1 = 1001", "2"},
    };
    for (const auto& row : cases)
    {
        const std::string in = Count("SELECT COUNT(*) FROM " + table + " WHERE " + row.m_in);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM " + table + " WHERE " + row.m_or), in) << row.m_in;
        if (!row.m_count.empty())
        {
            EXPECT_EQ(row.m_count, in) << row.m_in;
        }
    }

    // A prepared IN list of parameters: each execution reads the new values.
    SQLINTEGER first = 1000;
    SQLINTEGER second = 2000;
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement,
                                      (SQLCHAR*)("SELECT COUNT(*) FROM " + table + " WHERE v IN (?, ?, 0)").c_str(),
                                      SQL_NTS));
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                            &first, 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                            &second, 0, nullptr));
    for (const auto& values : {std::make_pair(1000, 2000), std::make_pair(5, 7), std::make_pair(3000, 3000)})
    {
        first = values.first;
        second = values.second;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
        const TextRows rows = FetchText();
        ASSERT_EQ(1u, rows.size());
        EXPECT_EQ((5 == first) ? "1" : ((first == second) ? "2" : "3"), rows[0][0]) << first << " " << second;
    }
}

// "(v1, v2, ..., pad...)": the values, then count - 1 more made by pad(i),
// so that a list holds as many values as a long list does.
template <typename Pad> std::string PaddedList(const std::vector<std::string>& values, int count, Pad pad)
{
    std::string text = "(";
    for (const std::string& value : values)
    {
        text += ((1 == text.size()) ? "" : ", ") + value;
    }
    for (int i = 0; i < count; ++i)
    {
        text += ", " + pad(i);
    }
    return text + ")";
}

// In a query text, {d 'x'} as SQLite reads it: 'x'.
std::string ForSqlite(std::string text)
{
    for (size_t at = text.find("{d "); std::string::npos != at; at = text.find("{d ", at))
    {
        const size_t end = text.find('}', at);
        text = text.substr(0, at) + text.substr(at + 3, end - at - 3) + text.substr(end + 1);
    }
    return text;
}

// IN lists of literals of every type, short and long, with NULLs,
// duplicates and values to convert, on the key and on other columns, as IN,
// NOT IN and under NOT or OR: each answers the rows SQLite answers on the
// same rows.
TEST_F(LargeInputEndToEndTest, LiteralInListsAnswerAsSqlite)
{
    const std::string definition =
        "(id int PRIMARY KEY, i int, b bigint, d decimal, s text, dt date, u uuid, si smallint)";
    ASSERT_NO_FATAL_FAILURE(CreateTable("typed", definition));
    SQLEngine::Test::SqliteOracle oracle;
    oracle.Execute("CREATE TABLE typed (id int, i int, b bigint, d decimal, s text, dt date, u text, si smallint)");
    const char* const texts[] = {"a", "bb", "C", "dd", "e e"};
    for (int id = 0; id < 30; ++id)
    {
        const bool isNull = (0 == id % 7);
        const std::string row = std::to_string(id) + ", " + (isNull ? "NULL" : std::to_string(id * 10)) +
                                ", " + std::to_string(5000000000LL + id) + ", " +
                                (isNull ? "NULL" : std::to_string(id) + ".25") + ", '" + texts[id % 5] +
                                "', '2030-06-" + std::to_string(10 + id % 5) + "', ";
        // CQL reads a uuid unquoted.
        const std::string uuid = "00000000-0000-0000-0000-0000000000" + std::to_string(10 + id % 4);
        const std::string small = ", " + (isNull ? "NULL" : std::to_string((id - 15) * 1000));
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("typed") + " (id, i, b, d, s, dt, u, si) VALUES (" + row +
                                    uuid + small + ")"));
        oracle.Execute("INSERT INTO typed (id, i, b, d, s, dt, u, si) VALUES (" + row + "'" + uuid + "'" + small +
                       ")");
    }
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));

    const auto number = [](int from) { return [from](int i) { return std::to_string(from + i); }; };
    const auto text = [](int i) { return "'zz" + std::to_string(i) + "'"; };
    const auto date = [](int i) {
        return "{d '" + std::to_string(1800 + i % 200) + "-01-0" + std::to_string(1 + i / 200 % 9) + "'}";
    };
    const auto uuid = [](int i) {
        const std::string digits = std::to_string(100000 + i);
        return "'00000000-0000-0000-0000-000000" + digits.substr(0, 6) + "'";
    };
    // Each condition with lists of 0, 40 and 2,000 padding values: the
    // longer lists are held as texts.
    for (int padding : {0, 40, 2000})
    {
        const struct
        {
            std::string m_condition;
        } cases[] = {
            {"i IN " + PaddedList({"30", "50", "50", "290"}, padding, number(100000))},
            {"i NOT IN " + PaddedList({"30", "50", "290"}, padding, number(100000))},
            {"i IN " + PaddedList({"30", "NULL", "50"}, padding, number(100000))},
            {"i NOT IN " + PaddedList({"30", "NULL"}, padding, number(100000))},
            {"NOT (i IN " + PaddedList({"30", "50"}, padding, number(100000)) + ")"},
            {"i IN " + PaddedList({"40.0", "60.0", "8E1", "-10"}, padding, number(-100000))},
            {"id IN " + PaddedList({"1", "3", "29", "31"}, padding, number(1000))},
            {"id NOT IN " + PaddedList({"1", "3"}, padding, number(1000))},
            {"b IN " + PaddedList({"5000000003", "5000000017"}, padding, number(7000000))},
            {"d IN " + PaddedList({"3.25", "4.250", "5"}, padding, number(100000))},
            {"s IN " + PaddedList({"'bb'", "'e e'", "'C'"}, padding, text)},
            {"s NOT IN " + PaddedList({"'bb'", "'a'"}, padding, text)},
            {"dt IN " + PaddedList({"{d '2030-06-11'}", "{d '2030-06-13'}"}, padding, date)},
            {"u IN " + PaddedList({"'00000000-0000-0000-0000-000000000011'"}, padding, uuid)},
            {"(i IN " + PaddedList({"30"}, padding, number(100000)) + " OR s IN " +
             PaddedList({"'C'"}, padding, text) + ")"},
            // Negative numbers, written in each way, among others.
            {"i IN " + PaddedList({"-10", "30", "-(50)", "- 70", "NULL", "290"}, padding, number(-100000))},
            {"i NOT IN " + PaddedList({"-10", "30", "50.5", "-(0)"}, padding, number(-100000))},
            {"i NOT IN " + PaddedList({"-10", "NULL"}, padding, number(-100000))},
            {"i IN " + PaddedList({"30", "-50", "-(-10)"}, padding, number(-100000))},
            {"i IN " + PaddedList({"-(-30)", "-(-(-10))", "- -50", "-(- - -70)", "-(-(-(-290)))"}, padding,
                                  number(-100000))},
            {"i NOT IN " + PaddedList({"-(-30)", "-(-(-(-(-10))))", "-(-70000)"}, padding, number(-100000))},
            {"si IN " + PaddedList({"-3000", "5000", "-(-14000)", "70000", "NULL"}, padding, number(100000))},
            {"si NOT IN " + PaddedList({"-15000", "-(-(-14000))", "99999"}, padding, number(-100000))},
            {"id IN " + PaddedList({"-1", "3", "-29", "29"}, padding, number(-1000))},
            {"d IN " + PaddedList({"-3.25", "4.250", "-5", "6.25"}, padding, number(-100000))},
            // Decimals and integers mixed.
            {"i IN " + PaddedList({"1.5", "30", "50.0", "-70", "8E1"}, padding, number(100000))},
            {"b IN " + PaddedList({"5000000003.0", "5000000017", "-0.5"}, padding, number(-7000000))},
            // Values beyond the column's type, and beyond BIGINT.
            {"i IN " + PaddedList({"99999999999", "30", "-99999999999", "9223372036854775807"}, padding,
                                  number(100000))},
            {"i NOT IN " + PaddedList({"-9223372036854775807", "50"}, padding, number(-100000))},
            {"i IN " + PaddedList({"70000", "NULL", "30"}, padding, number(100000))},
            {"i NOT IN " + PaddedList({"70000", "NULL"}, padding, number(100000))},
            {"id IN " + PaddedList({"99999999999", "3", "-99999999999", "-(-29)", "70000"}, padding, number(1000))},
            {"id NOT IN " + PaddedList({"70000", "3", "-(-(-2))"}, padding, number(1000))},
            {"b IN " + PaddedList({"5000000003", "-(-5000000017)", "70000", "-5000000004"}, padding,
                                  number(7000000))},
            {"id IN " +
             PaddedList({"-9223372036854775808", "3", "-18446744073709551615", "99999999999999999999", "29"},
                        padding, number(-1000))},
            {"b IN " +
             PaddedList({"5000000003", "9223372036854775807", "9223372036854775808", "18446744073709551615"},
                        padding, number(7000000))},
        };
        for (const auto& row : cases)
        {
            const std::string query = "SELECT id FROM # WHERE " + row.m_condition;
            const std::string driverQuery = query.substr(0, 15) + Table("typed") + query.substr(16);
            const std::string sqliteQuery = ForSqlite(query.substr(0, 15) + "typed" + query.substr(16));
            TextRows rows = Query(driverQuery);
            std::sort(rows.begin(), rows.end());
            EXPECT_EQ(oracle.QuerySorted(sqliteQuery), rows) << row.m_condition.substr(0, 120);
        }
    }
}

// A text in an IN list over a number column is no comparison SQL defines:
// refused when prepared (42000) naming both types, for a short and a long
// list, before any row is read (on an empty table too).
TEST_F(LargeInputEndToEndTest, AnUnreadableValueInAnInListIsNamed)
{
    ASSERT_NO_FATAL_FAILURE(CreateNumbers("unreadable"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("unread_empty", "(id int PRIMARY KEY, v int, t text)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::string longList = ValueList(1, 100);
    for (const std::string& head : {std::string("(1000"), longList.substr(0, longList.size() - 1)})
    {
        const std::string list = head + ", 'x1y')";
        for (const char* table : {"unreadable", "unread_empty"})
        {
            const std::string text = "SELECT COUNT(*) FROM " + Table(table) + " WHERE v IN " + list;
            SQLFreeStmt(m_statement, SQL_CLOSE);
            EXPECT_EQ(SQL_ERROR, SQLPrepare(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS))
                << list.substr(0, 40);
            const std::string diagnostics = StatementDiagnostics();
            EXPECT_EQ(0u, diagnostics.find("42000:")) << diagnostics;
            EXPECT_NE(std::string::npos, diagnostics.find("SQL_INTEGER")) << diagnostics;
            EXPECT_NE(std::string::npos, diagnostics.find("CHAR")) << diagnostics;
        }
    }
}

// A long constant behind a CAST, a CONVERT or a function, in a comparison,
// an IN list, a LIKE pattern and on either side of a quantified comparison,
// answers the rows SQLite answers; a constant that cannot be
// converted fails as before (22018), and not at all over no row.
TEST_F(LargeInputEndToEndTest, ConstantExpressionsAnswerAsSqlite)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("consts", "(id int PRIMARY KEY, n int, v text)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("consts_empty", "(id int PRIMARY KEY, n int, v text)"));
    SQLEngine::Test::SqliteOracle oracle;
    oracle.Execute("CREATE TABLE consts (id int, n int, v text)");
    const std::string upper(100000, 'K');
    const std::string lower(100000, 'k');
    for (int id = 0; id < 20; ++id)
    {
        const std::string row = std::to_string(id) + ", " + std::to_string(id % 5) + ", '" +
                                ((0 == id % 4) ? upper : "r" + std::to_string(id)) + "'";
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("consts") + " (id, n, v) VALUES (" + row + ")"));
        oracle.Execute("INSERT INTO consts (id, n, v) VALUES (" + row + ")");
    }
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::string cast = "CAST('" + upper + "' AS VARCHAR(200000))";
    const std::string raised = "UPPER('" + lower + "')";
    const std::string quoted = "'" + upper + "'";
    // Each condition, with # for the table, and SQLite's.
    const std::pair<std::string, std::string> cases[] = {
        {"v = " + cast, "v = " + quoted},
        {"v <> {fn CONVERT(" + quoted + ", SQL_VARCHAR)}", "v <> " + quoted},
        {"v = " + raised, "v = " + quoted},
        {"v IN (" + cast + ", {fn CONCAT(v, 'x')}, 'r3')", "v IN (" + quoted + ", v || 'x', 'r3')"},
        {raised + " IN (v, 'r5')", quoted + " IN (v, 'r5')"},
        {raised + " NOT IN (" + quoted + ", 'r5')", quoted + " NOT IN (" + quoted + ", 'r5')"},
        {"n = CAST('3' AS INTEGER) + 0", "n = 3"},
        // SQLite takes a LIKE pattern of at most 50,000 bytes.
        {"v LIKE UPPER('" + lower.substr(0, 40000) + "%')", "v LIKE '" + upper.substr(0, 40000) + "%'"},
        {"v NOT LIKE CAST('r1%' AS VARCHAR(10))", "v NOT LIKE 'r1%'"},
        {raised + " < ALL (SELECT v FROM # WHERE n = 1)", quoted + " < (SELECT MIN(v) FROM # WHERE n = 1)"},
        {cast + " >= ANY (SELECT v FROM # WHERE n = 0)", quoted + " >= (SELECT MIN(v) FROM # WHERE n = 0)"},
        {cast + " IN (SELECT v FROM # WHERE n = 0)", quoted + " IN (SELECT v FROM # WHERE n = 0)"},
        {raised + " NOT IN (SELECT v FROM # WHERE n = 2)", quoted + " NOT IN (SELECT v FROM # WHERE n = 2)"},
        {"v = ANY (SELECT " + raised + " FROM # WHERE n = 1)",
         "v IN (SELECT " + quoted + " FROM # WHERE n = 1)"},
        {"v < ALL (SELECT " + cast + " FROM # WHERE n = 1)", "v < " + quoted},
    };
    const auto withTable = [](std::string text, const std::string& table) {
        for (size_t at = text.find('#'); std::string::npos != at; at = text.find('#', at))
        {
            text.replace(at, 1, table);
        }
        return text;
    };
    for (const auto& item : cases)
    {
        TextRows rows = Query(withTable("SELECT id FROM # WHERE " + item.first, Table("consts")));
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(oracle.QuerySorted(withTable("SELECT id FROM # WHERE " + item.second, "consts")), rows)
            << item.first.substr(0, 40);
    }
    for (const std::string condition : {"n = CAST('x1y' AS INTEGER)", "n IN (CAST('x1y' AS INTEGER), id)",
                                        "CAST('x1y' AS INTEGER) < ALL (SELECT n FROM # WHERE n = 1)"})
    {
        EXPECT_EQ("0", Count(withTable("SELECT COUNT(*) FROM # WHERE " + condition, Table("consts_empty"))))
            << condition;
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLRETURN result =
            ExecDirect(withTable("SELECT COUNT(*) FROM # WHERE " + condition, Table("consts")));
        if (SQL_SUCCEEDED(result))
        {
            result = SQLFetch(m_statement);
        }
        EXPECT_EQ(SQL_ERROR, result) << condition;
        const std::string diagnostics = StatementDiagnostics();
        EXPECT_EQ(0u, diagnostics.find("22018:")) << condition << ": " << diagnostics;
    }
}

// 32,768 parameter markers are one too many: the diagnostic names the limit.
TEST_F(LargeInputEndToEndTest, TooManyParameterMarkersNameTheLimit)
{
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    std::string markers = "?";
    for (int i = 1; i < 32768; ++i)
    {
        markers += ",?";
    }
    const std::string text = "SELECT COUNT(*) FROM " + Table("numbers") + " WHERE v IN (" + markers + ")";
    ASSERT_EQ(SQL_ERROR, SQLPrepare(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS));
    const std::string diagnostics = StatementDiagnostics();
    EXPECT_EQ(0u, diagnostics.find("07002:")) << diagnostics;
    EXPECT_NE(std::string::npos, diagnostics.find("32767")) << diagnostics;
}

// A malformed uuid parameter is an invalid character value (22018): a GUID
// parameter in a key lookup, a GUID or text parameter as a value to insert.
TEST_F(LargeInputEndToEndTest, MalformedUuidParameterIsAnInvalidCharacterValue)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("uuids", "(id uuid PRIMARY KEY, v int)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::string table = Table("uuids");
    const std::string lookup = "SELECT v FROM " + table + " WHERE id = ?";
    for (const std::string& text : {lookup, "INSERT INTO " + table + " (id, v) VALUES (?, 1)"})
    {
        for (SQLSMALLINT sqlType : {SQL_GUID, SQL_VARCHAR})
        {
            if ((lookup == text) && (SQL_VARCHAR == sqlType))
            {
                continue; // compared as text: no row, no error
            }
            char value[] = "not-a-uuid";
            SQLLEN length = SQL_NTS;
            SQLFreeStmt(m_statement, SQL_CLOSE);
            SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
            ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, sqlType, 36, 0,
                                                    value, sizeof(value), &length));
            EXPECT_EQ(SQL_ERROR, SQLExecDirect(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS)) << text;
            const std::string diagnostics = StatementDiagnostics();
            EXPECT_EQ(0u, diagnostics.find("22018:")) << text << " as " << sqlType << "\n" << diagnostics;
        }
    }
}

// A text key holding a NUL byte is written and found through parameters.
TEST_F(LargeInputEndToEndTest, TextKeyWithNulIsFound)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("nul_keys", "(k text PRIMARY KEY, v int)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::string table = Table("nul_keys");
    const std::string key("a\0b", 3);
    for (int v = 1; v <= 2; ++v)
    {
        const std::string stored = (1 == v) ? key : std::string("a");
        SQLLEN length = static_cast<SQLLEN>(stored.size());
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0,
                                                const_cast<char*>(stored.data()), length, &length));
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k, v) VALUES (?, " + std::to_string(v) + ")"));
    }
    SQLLEN length = static_cast<SQLLEN>(key.size());
    SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0,
                                            const_cast<char*>(key.data()), length, &length));
    EXPECT_EQ(TextRows({{"1"}}), Query("SELECT v FROM " + table + " WHERE k = ?"));
    SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
    EXPECT_EQ(TextRows({{"2"}}), Query("SELECT v FROM " + table + " WHERE k = 'a'"));
}

// The bytes of UTF-16 text as an application sends them.
std::string Utf16Bytes(const std::u16string& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), 2 * text.size());
}

// Wide text sent in pieces: a surrogate pair split between two pieces is one
// character; a lone surrogate is refused (22018) as in whole wide text, and
// so is a piece that is not a whole number of code units (HY090). Nothing of
// a refused value is written.
TEST_F(LargeInputEndToEndTest, WidePiecesThatAreNotUtf16AreRefused)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("wide_pieces", "(k int PRIMARY KEY, t text)"));
    const std::string table = Table("wide_pieces");
    const struct
    {
        int m_key;
        std::string m_first;
        std::string m_second;
        const char* m_state; // "" for a value written
    } cases[] = {
        {1, Utf16Bytes(u"x\xD83D"), Utf16Bytes(u"\xDE00y"), ""},
        {2, Utf16Bytes(u"x\xD83D"), Utf16Bytes(u"y"), "22018"},
        {3, Utf16Bytes(u"x"), Utf16Bytes(u"\xDE00y"), "22018"},
        {4, Utf16Bytes(u"x\xDE00"), Utf16Bytes(u"y"), "22018"},
        {5, Utf16Bytes(u"x"), Utf16Bytes(u"y\xD83D"), "22018"},
        {6, Utf16Bytes(u"A") + "B", "", "HY090"},
        {7, Utf16Bytes(u"xy"), Utf16Bytes(u"z") + "B", "HY090"},
        {8, "B", Utf16Bytes(u"z"), "HY090"},
    };
    for (const char* mode : {"QueryMode=0;", "QueryMode=2;"})
    {
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, mode));
        for (const auto& row : cases)
        {
            SQLLEN atExecution = SQL_LEN_DATA_AT_EXEC(0);
            SQLFreeStmt(m_statement, SQL_CLOSE);
            SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
            ASSERT_EQ(SQL_SUCCESS,
                      SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 100, 0,
                                       reinterpret_cast<SQLPOINTER>(1), 0, &atExecution));
            const std::string text =
                "INSERT INTO " + table + " (k, t) VALUES (" + std::to_string(row.m_key) + ", ?)";
            ASSERT_EQ(SQL_NEED_DATA, SQLExecDirect(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS))
                << mode << StatementDiagnostics();
            SQLPOINTER token = nullptr;
            ASSERT_EQ(SQL_NEED_DATA, SQLParamData(m_statement, &token));
            SQLRETURN result = SQL_SUCCESS;
            for (const std::string* piece : {&row.m_first, &row.m_second})
            {
                if (SQL_SUCCEEDED(result) && !piece->empty())
                {
                    result = SQLPutData(m_statement, const_cast<char*>(piece->data()),
                                        static_cast<SQLLEN>(piece->size()));
                }
            }
            if (SQL_SUCCEEDED(result))
            {
                result = SQLParamData(m_statement, &token);
            }
            if ('\0' == row.m_state[0])
            {
                EXPECT_TRUE(SQL_SUCCEEDED(result)) << mode << row.m_key << "\n" << StatementDiagnostics();
                continue;
            }
            EXPECT_EQ(SQL_ERROR, result) << mode << row.m_key;
            const std::string diagnostics = StatementDiagnostics();
            EXPECT_EQ(0u, diagnostics.find(std::string(row.m_state) + ":")) << mode << row.m_key << "\n"
                                                                              << diagnostics;
            SQLCancel(m_statement);
        }
    }

    // Whole wide text bound with a length that is not a whole number of code
    // units is refused the same way.
    SQLLEN length = 3;
    const std::string odd = Utf16Bytes(u"A") + "B";
    SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 100,
                                            0, const_cast<char*>(odd.data()), 3, &length));
    EXPECT_EQ(SQL_ERROR, ExecDirect("INSERT INTO " + table + " (k, t) VALUES (9, ?)"));
    EXPECT_EQ(0u, StatementDiagnostics().find("HY090:")) << StatementDiagnostics();

    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ(TextRows({{"1", "x\xF0\x9F\x98\x80y"}}), Query("SELECT k, t FROM " + table));
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
