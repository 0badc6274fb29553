// Values the SQL engine computes (numeric functions, LIKE, CAST, NULL as a
// UNION column) and empty text read as bytes, through unixODBC and the driver library on the plain
// test node.

#include <cstring>
#include <string>
#include <vector>

#include "tests/SQLEngine/SqliteOracle.h"
#include "tests/e2e/DriverEndToEndFixture.h"
#include "tests/e2e/MirroredRows.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "h3_sql_values";

// One table per test, filled in CQL mode with the rows the test names, then
// a connection in SQL mode.
class SqlValuesEndToEndTest : public DriverEndToEndTest
{
protected:
    void SetUp() override
    {
        DriverEndToEndTest::SetUp();
        m_table = TestTableName();
        ASSERT_NO_FATAL_FAILURE(ConnectWithKeyspace(KEYSPACE));
        ASSERT_NO_FATAL_FAILURE(CreateTable(m_table,
                                            "(k int PRIMARY KEY, c_decimal decimal, c_double double, "
                                            "c_int int, c_text text, c_timestamp timestamp)"));
    }

    void Insert(const std::string& columns, const std::string& values)
    {
        ASSERT_NO_FATAL_FAILURE(
            Run("INSERT INTO " + Table(m_table) + " (" + columns + ") VALUES (" + values + ")"));
    }

    void ConnectSql() { ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;")); }

    // "SELECT <items> FROM <table> WHERE k = <key>" ("@" in items is the table).
    std::string SelectFrom(const std::string& items, int key) const
    {
        return "SELECT " + items + " FROM " + Table(m_table) + " WHERE k = " + std::to_string(key);
    }

    std::string m_table;
};

// The SQLSTATE of the statement's first record, "" for none.
std::string FirstState(SQLHSTMT statement)
{
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[512];
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(
            SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state, &native, message, sizeof(message), &length)))
    {
        return "";
    }
    return reinterpret_cast<char*>(state);
}

TEST_F(SqlValuesEndToEndTest, ExactNumericFunctionsGiveTheirValues)
{
    ASSERT_NO_FATAL_FAILURE(Insert("k, c_decimal, c_double", "1, 12345.6789, 2.75"));
    ASSERT_NO_FATAL_FAILURE(Insert("k, c_decimal, c_double", "2, -7.255, -2.5"));
    ASSERT_NO_FATAL_FAILURE(ConnectSql());
    struct Case
    {
        const char* m_item;
        int m_key;
        const char* m_expected; // the text, or "!" and the SQLSTATE
    };
    const Case cases[] = {
        {"{fn TRUNCATE(1.789, 1)}", 1, "1.7"},
        {"TRUNCATE(1.789, 1)", 1, "1.7"},
        {"TRUNCATE(-1.789, 2)", 1, "-1.78"},
        {"TRUNCATE(1.789, 5)", 1, "1.789"},
        {"TRUNCATE(c_decimal, 2)", 1, "12345.67"},
        {"TRUNCATE(c_decimal, 2)", 2, "-7.25"},
        {"TRUNCATE(c_decimal, 0)", 1, "12345"},
        {"TRUNCATE(c_decimal, -2)", 1, "12300"},
        {"TRUNCATE(c_decimal, -9)", 1, "0"},
        {"TRUNCATE(1234, -2)", 1, "1200"},
        {"TRUNCATE(c_double, 1)", 1, "2.7"},
        {"ROUND(c_decimal, 2)", 1, "12345.68"},
        {"ROUND(c_decimal, 2)", 2, "-7.26"},
        {"ROUND(c_decimal, -2)", 1, "12300"},
        {"ROUND(1.789, 1)", 1, "1.8"},
        // Rounding up past the widest exact number does not fit the result.
        {"ROUND(99999999999999999999999999999999999999, -1)", 1, "!22003"},
        {"MOD(c_decimal, 100)", 1, "45.6789"},
        {"MOD(c_decimal, 0)", 1, "!22012"},
        {"ABS(c_decimal)", 2, "7.255"},
        {"SIGN(c_decimal)", 2, "-1"},
        {"CEILING(c_decimal)", 2, "-7"},
        {"FLOOR(c_decimal)", 2, "-8"},
        {"CEILING(c_decimal)", 1, "12346"},
    };
    for (const Case& c : cases)
    {
        const std::string sql = SelectFrom(c.m_item, c.m_key);
        const SQLRETURN executed = ExecDirect(sql);
        std::string answer;
        if (!SQL_SUCCEEDED(executed))
        {
            answer = "!" + FirstState(m_statement);
        }
        else
        {
            const SQLRETURN fetched = SQLFetch(m_statement);
            if (!SQL_SUCCEEDED(fetched))
            {
                answer = "!" + FirstState(m_statement);
            }
            else
            {
                char text[128] = {};
                const CellRead read = GetCell(1, SQL_C_CHAR, text, sizeof(text));
                answer = SQL_SUCCEEDED(read.m_result) ? std::string(text) : "!" + read.m_state;
                EXPECT_NE(SQL_SUCCESS_WITH_INFO, read.m_result) << sql << "\n" << StatementDiagnostics();
            }
        }
        EXPECT_EQ(c.m_expected, answer) << sql;
    }
}

// RAND is drawn for each row: ordering by it shuffles the rows, all of
// them, in an order that changes from one execution to the next.
TEST_F(SqlValuesEndToEndTest, OrderByRandShufflesEveryRow)
{
    const int count = 40;
    TextRows all;
    for (int k = 0; k < count; ++k)
    {
        ASSERT_NO_FATAL_FAILURE(Insert("k, c_int", std::to_string(k) + ", " + std::to_string(k)));
        all.push_back({std::to_string(k)});
    }
    ASSERT_NO_FATAL_FAILURE(ConnectSql());
    const std::string from = " FROM " + Table(m_table);
    for (const std::string& order : {std::string(" ORDER BY RAND()"), std::string(" ORDER BY {fn RAND()}"),
                                     std::string(" ORDER BY RAND(), k DESC")})
    {
        const TextRows first = Query("SELECT k" + from + order);
        EXPECT_EQ(Sorted(all), Sorted(first)) << order;
        bool changed = false;
        for (int run = 0; (run < 4) && !changed; ++run)
        {
            const TextRows next = Query("SELECT k" + from + order);
            EXPECT_EQ(Sorted(all), Sorted(next)) << order;
            changed = (next != first);
        }
        EXPECT_TRUE(changed) << order << ": five executions gave one order";
    }
    const TextRows top = Query("SELECT TOP 5 c_int" + from + " ORDER BY RAND()");
    EXPECT_EQ(5u, top.size());
}

// A RAND condition over a join is drawn for each joined row, in WHERE, in
// ON and above a derived table that holds the join: some rows of each side
// keep only part of their partners. Were it drawn once for each row of one
// side, every row of that side would keep all its partners or none (by
// chance here: less than once in 2^700 executions).
TEST_F(SqlValuesEndToEndTest, RandOverAJoinIsDrawnForEachJoinedRow)
{
    constexpr int count = 40;
    for (int k = 0; k < count; ++k)
    {
        ASSERT_NO_FATAL_FAILURE(Insert("k, c_int", std::to_string(k) + ", " + std::to_string(k)));
    }
    ASSERT_NO_FATAL_FAILURE(ConnectSql());
    const std::string table = Table(m_table);
    const std::string select = "SELECT a.k, b.k FROM " + table;
    // Each statement gives the pairs (a.k, b.k) it keeps.
    struct JoinCase
    {
        std::string m_sql;
        // The partners a row of the left side (true) or of the right side
        // has before the condition.
        int (*m_partners)(bool isLeft, int k);
    };
    const auto all = [](bool, int) { return count; };
    const auto half = [](bool isLeft, int k) { return isLeft ? count - k : k + 1; };
    const JoinCase cases[] = {
        {select + " a, " + table + " b WHERE RAND() < 0.5", all},
        {select + " a CROSS JOIN " + table + " b WHERE a.k < 0 OR RAND() < 0.5", all},
        {select + " a JOIN " + table + " b ON a.k <= b.c_int AND RAND() < 0.5", half},
        {"SELECT x, y FROM (SELECT a.k AS x, b.k AS y FROM " + table + " a, " + table +
             " b) d WHERE RAND() < 0.5",
         all},
    };
    for (const JoinCase& c : cases)
    {
        const TextRows rows = Query(c.m_sql);
        EXPECT_FALSE(rows.empty()) << c.m_sql << "\n" << StatementDiagnostics();
        for (const bool isLeft : {true, false})
        {
            std::vector<int> kept(count, 0);
            for (const std::vector<std::string>& row : rows)
            {
                ++kept.at(std::stoi(row.at(isLeft ? 0 : 1)));
            }
            int partial = 0;
            for (int k = 0; k < count; ++k)
            {
                EXPECT_LE(kept[k], c.m_partners(isLeft, k)) << c.m_sql;
                partial += ((0 < kept[k]) && (kept[k] < c.m_partners(isLeft, k))) ? 1 : 0;
            }
            EXPECT_LT(0, partial) << c.m_sql << (isLeft ? ": every row of a" : ": every row of b")
                                  << " kept all its partners or none";
        }
    }
}

TEST_F(SqlValuesEndToEndTest, EmptyTextReadAsBinaryEndsAfterOneCall)
{
    ASSERT_NO_FATAL_FAILURE(Insert("k, c_text", "1, ''"));
    for (const char* dsn : {SQL_DSN, CQL_DSN})
    {
        ASSERT_NO_FATAL_FAILURE(Connect(dsn));
        // A buffer of no bytes holds the whole empty value too.
        for (SQLLEN bufferLength : {16, 0})
        {
            ASSERT_EQ(SQL_SUCCESS, ExecDirect(SelectFrom("c_text", 1))) << StatementDiagnostics();
            ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
            unsigned char bytes[16];
            CellRead read = GetCell(1, SQL_C_BINARY, bytes, bufferLength);
            EXPECT_EQ(SQL_SUCCESS, read.m_result) << dsn << " " << bufferLength << " " << read.m_state;
            EXPECT_EQ(0, read.m_indicator) << dsn << " " << bufferLength;
            read = GetCell(1, SQL_C_BINARY, bytes, bufferLength);
            EXPECT_EQ(SQL_NO_DATA, read.m_result) << dsn << " " << bufferLength << " " << read.m_state;
        }
    }
}

TEST_F(SqlValuesEndToEndTest, LikeWildcardsStandForWholeCharacters)
{
    // Characters of two, three and four UTF-8 bytes.
    ASSERT_NO_FATAL_FAILURE(Insert("k, c_text", "1, 'héllo wörld €'"));
    ASSERT_NO_FATAL_FAILURE(Insert("k, c_text", "2, '日本語'"));
    ASSERT_NO_FATAL_FAILURE(Insert("k, c_text", "3, 'a%b_c'"));
    ASSERT_NO_FATAL_FAILURE(Insert("k, c_text", "4, 'x\U0001D11Ey'"));
    ASSERT_NO_FATAL_FAILURE(ConnectSql());
    struct Case
    {
        const char* m_condition;
        TextRows m_keys;
    };
    const Case cases[] = {
        {"c_text LIKE 'h_llo%'", {{"1"}}},
        {"c_text LIKE '%w_rld%'", {{"1"}}},
        {"c_text LIKE 'h__llo%'", {}},
        {"c_text LIKE '%_'", {{"1"}, {"2"}, {"3"}, {"4"}}},
        {"c_text LIKE '%_ _'", {{"1"}}},
        {"c_text LIKE '日_語'", {{"2"}}},
        {"c_text LIKE '___'", {{"2"}, {"4"}}},
        {"c_text LIKE '____'", {}},
        {"c_text LIKE '_本%'", {{"2"}}},
        {"c_text LIKE 'x_y'", {{"4"}}},
        {"c_text LIKE '%_y'", {{"4"}}},
        {"c_text LIKE 'x__y'", {}},
        {"c_text LIKE '%ö_ld _'", {{"1"}}},
        {"c_text LIKE 'a!%b!_c' ESCAPE '!'", {{"3"}}},
        {"c_text LIKE '_!%_!__' ESCAPE '!'", {{"3"}}},
        {"c_text LIKE '%!_%' ESCAPE '!'", {{"3"}}},
        {"c_text LIKE 'é_%' ESCAPE 'é'", {}},
        {"c_text LIKE 'hééllo%' ESCAPE 'é'", {{"1"}}},
        {"c_text LIKE '%é_c' ESCAPE 'é'", {{"3"}}},
        {"c_text LIKE 'h_llo%' ESCAPE '本'", {{"1"}}},
    };
    for (const Case& c : cases)
    {
        const std::string sql = "SELECT k FROM " + Table(m_table) + " WHERE " + c.m_condition + " ORDER BY k";
        EXPECT_EQ(c.m_keys, Query(sql)) << sql;
    }

    // Patterns given as wide text: "_" is one character, a surrogate pair included.
    const std::string sql = "SELECT k FROM " + Table(m_table) + " WHERE c_text LIKE ? ORDER BY k";
    const struct
    {
        std::u16string m_pattern;
        TextRows m_keys;
    } wide[] = {
        {u"x_y", {{"4"}}},
        {u"\u65E5_\u8A9E", {{"2"}}},
        {u"h_llo%", {{"1"}}},
        {u"___", {{"2"}, {"4"}}},
    };
    for (const auto& w : wide)
    {
        std::u16string pattern = w.m_pattern;
        SQLLEN length = static_cast<SQLLEN>(pattern.size() * sizeof(char16_t));
        ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)sql.c_str(), SQL_NTS))
            << StatementDiagnostics();
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                                20, 0, &pattern[0], length, &length));
        ASSERT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
        EXPECT_EQ(w.m_keys, FetchText()) << "wide pattern of " << pattern.size() << " code units";
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
    }
}

TEST_F(SqlValuesEndToEndTest, CastGivesAValueOfItsTargetTypeAndDescription)
{
    ASSERT_NO_FATAL_FAILURE(
        Insert("k, c_decimal, c_double, c_int, c_text, c_timestamp",
               "1, 12345.6789, 2.75, 1234567890, 'héllo', '2024-05-06 07:08:09.123+0000'"));
    ASSERT_NO_FATAL_FAILURE(Insert("k, c_decimal, c_double, c_int, c_text, c_timestamp",
                                   "2, -7.255, -2.5, 42, 'ab', '1999-12-31 23:59:59.999+0000'"));
    ASSERT_NO_FATAL_FAILURE(ConnectSql());
    struct Case
    {
        const char* m_item;
        int m_key;
        SQLSMALLINT m_type; // 0: not checked
        SQLULEN m_size;     // 0: size and scale not checked
        SQLSMALLINT m_scale;
        const char* m_expected; // the text read as SQL_C_CHAR
        const char* m_state;    // of the fetch or the read: "" none; for an error the text is not read
    };
    const Case cases[] = {
        // Exact and approximate numbers round to a decimal's scale half away
        // from zero and lose their fraction to an integer toward zero, silently.
        {"CAST(c_decimal AS DECIMAL(10,2))", 1, SQL_DECIMAL, 10, 2, "12345.68", ""},
        {"CAST(c_decimal AS DECIMAL(10,2))", 2, SQL_DECIMAL, 10, 2, "-7.26", ""},
        {"CAST(c_decimal AS DECIMAL(6,1))", 1, SQL_DECIMAL, 6, 1, "12345.7", ""},
        {"CAST(c_decimal AS DECIMAL(5,1))", 1, SQL_DECIMAL, 5, 1, "", "22003"},
        {"CAST(c_decimal AS INTEGER)", 1, SQL_INTEGER, 10, 0, "12345", ""},
        {"CAST(c_double AS INTEGER)", 1, SQL_INTEGER, 10, 0, "2", ""},
        {"CAST(c_double AS INTEGER)", 2, SQL_INTEGER, 10, 0, "-2", ""},
        {"CAST(c_double AS DECIMAL(4,1))", 1, SQL_DECIMAL, 4, 1, "2.8", ""},
        {"CAST(c_int AS SMALLINT)", 1, SQL_SMALLINT, 5, 0, "", "22003"},
        {"CAST(c_int AS SMALLINT)", 2, SQL_SMALLINT, 5, 0, "42", ""},
        {"CAST(c_int AS DECIMAL(5,2))", 2, SQL_DECIMAL, 5, 2, "42.00", ""},
        {"CAST(c_int AS DECIMAL(3,2))", 2, SQL_DECIMAL, 3, 2, "", "22003"},
        // Numbers as text must fit whole; CHAR pads with blanks.
        {"CAST(c_int AS CHAR(5))", 1, SQL_CHAR, 5, 0, "", "22001"},
        {"CAST(c_int AS CHAR(5))", 2, SQL_CHAR, 5, 0, "42   ", ""},
        {"CAST(c_int AS VARCHAR(5))", 2, 0, 5, 0, "42", ""},
        {"CAST(c_int AS VARCHAR(10))", 1, 0, 10, 0, "1234567890", ""},
        {"CAST(c_decimal AS VARCHAR(5))", 1, 0, 5, 0, "", "22001"},
        // A timestamp as a date keeps the date.
        {"CAST(c_timestamp AS DATE)", 1, SQL_TYPE_DATE, 10, 0, "2024-05-06", ""},
        {"CAST(c_timestamp AS DATE)", 2, SQL_TYPE_DATE, 10, 0, "1999-12-31", ""},
        // Text is cut to the target's length in characters, silently: 01004
        // on a column means a buffer too small.
        {"CAST(c_text AS VARCHAR(3))", 1, 0, 3, 0, "hél", ""},
        {"CAST(c_text AS CHAR(4))", 2, SQL_CHAR, 4, 0, "ab  ", ""},
        {"CAST(c_text AS VARCHAR(8))", 1, 0, 8, 0, "héllo", ""},
        {"CAST(c_text AS CHAR(7))", 1, SQL_CHAR, 7, 0, "héllo  ", ""},
        {"CAST('abcdef' AS CHAR(3))", 1, SQL_CHAR, 3, 0, "abc", ""},
        {"CAST('ab    ' AS VARCHAR(3))", 1, 0, 3, 0, "ab ", ""},
        {"CAST('x\U0001D11Eyz' AS VARCHAR(3))", 1, 0, 3, 0, "x\U0001D11Ey", ""},
        // CONVERT is the same conversion.
        {"{fn CONVERT(c_double, SQL_INTEGER)}", 1, SQL_INTEGER, 10, 0, "2", ""},
        {"{fn CONVERT(c_int, SQL_SMALLINT)}", 1, SQL_SMALLINT, 5, 0, "", "22003"},
        // A cast inside an expression computes from the cast value.
        {"CAST(c_double AS INTEGER) + 0.5", 1, 0, 0, 0, "2.5", ""},
        {"CAST(c_decimal AS DECIMAL(10,2)) * 100", 1, SQL_DECIMAL, 0, 0, "1234568.00", ""},
    };
    for (const Case& c : cases)
    {
        const std::string sql = SelectFrom(c.m_item, c.m_key);
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(sql))) << sql << "\n" << StatementDiagnostics();
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT scale = 0;
        SQLSMALLINT nullable = 0;
        ASSERT_EQ(SQL_SUCCESS,
                  SQLDescribeCol(m_statement, 1, nullptr, 0, nullptr, &type, &size, &scale, &nullable))
            << sql;
        if (0 != c.m_type)
        {
            EXPECT_EQ(c.m_type, type) << sql;
        }
        if (0 != c.m_size)
        {
            EXPECT_EQ(c.m_size, size) << sql;
            EXPECT_EQ(c.m_scale, scale) << sql;
        }
        // The first state that the fetch or the read posts, and the text.
        std::string state;
        std::string text;
        const SQLRETURN fetched = SQLFetch(m_statement);
        if (SQL_SUCCESS != fetched)
        {
            state = FirstState(m_statement);
        }
        if (SQL_SUCCEEDED(fetched))
        {
            char buffer[64] = {};
            const CellRead read = GetCell(1, SQL_C_CHAR, buffer, sizeof(buffer));
            if (state.empty())
            {
                state = read.m_state;
            }
            if (SQL_SUCCEEDED(read.m_result))
            {
                text = buffer;
            }
        }
        EXPECT_EQ(c.m_state, state) << sql << "\n" << StatementDiagnostics();
        if ('2' != c.m_state[0])
        {
            EXPECT_EQ(c.m_expected, text) << sql;
        }
    }
}

// A NULL as a UNION column, named or not, on either side, also of an inner
// UNION, is a NULL of the other operand's column type (before, 42000 beside
// any column but text), as in SQLite on the same rows.
TEST_F(SqlValuesEndToEndTest, ANullUnionColumnTakesTheOtherColumnsTypeAsSqlite)
{
    ASSERT_NO_FATAL_FAILURE(Insert("k, c_decimal, c_double, c_int, c_text", "1, 2.25, 0.5, 7, 'a'"));
    ASSERT_NO_FATAL_FAILURE(Insert("k, c_decimal, c_double, c_int, c_text", "2, -1.5, 8.0, -3, 'b'"));
    SQLEngine::Test::SqliteOracle oracle;
    const std::string& t = m_table;
    oracle.Execute("CREATE TABLE " + t + " (k INTEGER, c_decimal NUMERIC, c_double REAL, c_int INTEGER, c_text TEXT)");
    oracle.Execute("INSERT INTO " + t + " VALUES (1, 2.25, 0.5, 7, 'a'), (2, -1.5, 8.0, -3, 'b')");
    ASSERT_NO_FATAL_FAILURE(ConnectSql());
    const std::vector<std::string> queries = {
        "SELECT NULL FROM " + t + " WHERE k = 1 UNION ALL SELECT c_int FROM " + t,
        "SELECT c_int FROM " + t + " UNION SELECT NULL FROM " + t,
        "SELECT k, NULL AS n FROM " + t + " UNION ALL SELECT NULL, c_decimal FROM " + t,
        "SELECT NULL, c_text FROM " + t + " WHERE k = 2 UNION SELECT c_double, NULL FROM " + t,
        "SELECT NULL FROM " + t + " UNION SELECT NULL FROM " + t + " UNION SELECT c_int FROM " + t,
        "SELECT c_int + 1 FROM " + t + " UNION ALL SELECT NULL FROM " + t + " WHERE k = 1 UNION ALL SELECT NULL FROM " +
            t + " WHERE k = 2",
        "SELECT x FROM (SELECT NULL AS x FROM " + t + " UNION SELECT c_int FROM " + t + ") d WHERE x > 0 OR x IS NULL",
    };
    for (const std::string& query : queries)
    {
        SQLEngine::Test::SqliteOracle::Rows expected = oracle.QuerySorted(query);
        // SQLite writes a whole double with its point.
        for (auto& row : expected)
        {
            for (std::string& cell : row)
            {
                const bool isWhole = (cell.size() > 2) && (0 == cell.compare(cell.size() - 2, 2, ".0"));
                cell = isWhole ? cell.substr(0, cell.size() - 2) : cell;
            }
        }
        EXPECT_EQ(expected, Sorted(Query(QualifiedTables(query, KEYSPACE, t)))) << query;
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
