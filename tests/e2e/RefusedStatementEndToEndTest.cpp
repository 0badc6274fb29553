// SQL on the plain test node through unixODBC: statements that are valid SQL
// run. Casts wherever a value goes in a write, parameters in grouped select
// lists and HAVING, binary values compared with one another. Results are held
// against SQLite on the same rows; writes are read back in CQL mode.

#include <algorithm>
#include <string>
#include <vector>

#include "tests/SQLEngine/SqliteOracle.h"
#include "tests/e2e/DriverEndToEndFixture.h"
#include "tests/e2e/MirroredRows.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "rf_refused";

class RefusedStatementEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    RefusedStatementEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    // Makes each table in Cassandra (through CQL) and in SQLite; the rows are
    // inserted with texts both read alike.
    void Load(const std::vector<std::pair<std::string, std::string>>& definitions,
              const std::vector<std::string>& inserts)
    {
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        for (const auto& definition : definitions)
        {
            ASSERT_NO_FATAL_FAILURE(CreateTable(definition.first, definition.second));
            CreateSqliteTable(m_oracle, definition.first, definition.second);
        }
        for (const std::string& insert : inserts)
        {
            ASSERT_NO_FATAL_FAILURE(Run(Qualified(insert, m_keyspace + ".")));
            m_oracle.Execute(Qualified(insert, ""));
        }
    }

    // Each statement runs in the driver's SQL mode and in SQLite; then the
    // table's columns read back in CQL mode hold SQLite's rows.
    void ExpectWrites(const std::string& queryMode, const std::vector<std::string>& statements,
                      const std::string& columns, const std::string& table)
    {
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=" + queryMode + ";"));
        for (const std::string& statement : statements)
        {
            const SQLRETURN result = ExecDirect(Qualified(statement, m_keyspace + "."));
            EXPECT_TRUE(SQL_SUCCEEDED(result) || (SQL_NO_DATA == result)) << statement << "\n" << StatementDiagnostics();
            SQLFreeStmt(m_statement, SQL_CLOSE);
            m_oracle.Execute(Qualified(statement, ""));
        }
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        EXPECT_EQ(m_oracle.QuerySorted("SELECT " + columns + " FROM " + table),
                  Sorted(Query("SELECT " + columns + " FROM " + Table(table))))
            << "QueryMode " << queryMode;
    }

    SQLEngine::Test::SqliteOracle m_oracle;
};

// A cast is a value wherever a write takes one: in VALUES, in SET, in the
// key condition of UPDATE and DELETE and in the select list of INSERT ...
// SELECT, in SQL mode and with the CQL fall-back.
TEST_F(RefusedStatementEndToEndTest, CastIsAValueInEveryWrite)
{
    for (const std::string queryMode : {"0", "2"})
    {
        ASSERT_NO_FATAL_FAILURE(Load({{"rf_cast", "(id int PRIMARY KEY, v int, t text)"},
                                      {"rf_cast_src", "(id int PRIMARY KEY, s text)"}},
                                     {"INSERT INTO @rf_cast_src (id, s) VALUES (600, '6')",
                                      "INSERT INTO @rf_cast_src (id, s) VALUES (601, '-61')"}));
        ASSERT_NO_FATAL_FAILURE(ExpectWrites(
            queryMode,
            {
                "INSERT INTO @rf_cast (id, v) VALUES (500, CAST('7' AS INTEGER))",
                "UPDATE @rf_cast SET v = CAST('8' AS INTEGER)",
                "INSERT INTO @rf_cast (id, v) VALUES (501, CAST(NULL AS INTEGER))",
                "INSERT INTO @rf_cast (id, v, t) VALUES (CAST('502' AS INTEGER), 2, CAST(12 AS VARCHAR(10)))",
                "INSERT INTO @rf_cast (id, v, t) VALUES (503, CAST(CAST('3' AS INTEGER) + 1 AS INTEGER), "
                "CAST(NULL AS VARCHAR(5)))",
                "INSERT INTO @rf_cast (id, v, t) VALUES (509, 0, 'x')",
                "UPDATE @rf_cast SET v = CAST('9' AS INTEGER) WHERE id = 500",
                "UPDATE @rf_cast SET t = CAST(v AS VARCHAR(10)) WHERE id = CAST('509' AS INTEGER)",
                "UPDATE @rf_cast SET v = CAST(NULL AS INTEGER) WHERE id = 502",
                "DELETE FROM @rf_cast WHERE id = CAST('503' AS INTEGER)",
                "INSERT INTO @rf_cast (id, v, t) SELECT id, CAST(s AS INTEGER), CAST(id AS VARCHAR(10)) "
                "FROM @rf_cast_src",
                "UPDATE @rf_cast SET v = CAST('4' AS INTEGER) + v WHERE id = 600",
            },
            "id, v, t", "rf_cast"));
    }
}

// A parameter: an integer, or a text when m_isText.
struct Parameter
{
    bool m_isText;
    std::string m_text;
    SQLINTEGER m_number;
};

Parameter Number(SQLINTEGER number)
{
    return {false, std::to_string(number), number};
}

Parameter Text(const std::string& text)
{
    return {true, text, 0};
}

// The text with each "?" replaced by its parameter's literal, for SQLite.
std::string WithLiterals(const std::string& text, const std::vector<Parameter>& parameters)
{
    std::string result;
    size_t next = 0;
    for (char c : text)
    {
        if (('?' == c) && (next < parameters.size()))
        {
            const Parameter& parameter = parameters[next++];
            result += parameter.m_isText ? "'" + parameter.m_text + "'" : parameter.m_text;
        }
        else
        {
            result += c;
        }
    }
    return result;
}

// A parameter is a value like a literal, also in a grouped query's select
// list and HAVING clause, alone or inside an expression over aggregates.
TEST_F(RefusedStatementEndToEndTest, ParameterInGroupedQueryIsAValue)
{
    ASSERT_NO_FATAL_FAILURE(Load({{"rf_grp", "(id int PRIMARY KEY, g text, v int)"}},
                                 {"INSERT INTO @rf_grp (id, g, v) VALUES (1, 'a', 10)",
                                  "INSERT INTO @rf_grp (id, g, v) VALUES (2, 'a', 20)",
                                  "INSERT INTO @rf_grp (id, g, v) VALUES (3, 'b', 5)",
                                  "INSERT INTO @rf_grp (id, g, v) VALUES (4, 'c', NULL)"}));
    const std::vector<std::pair<std::string, std::vector<Parameter>>> queries = {
        {"SELECT COUNT(*) FROM @rf_grp HAVING COUNT(*) > ?", {Number(2)}},
        {"SELECT COUNT(*) FROM @rf_grp HAVING COUNT(*) > ?", {Number(9)}},
        {"SELECT ? AS lbl, COUNT(*) FROM @rf_grp", {Text("x")}},
        {"SELECT MAX(id) + ? FROM @rf_grp", {Number(100)}},
        {"SELECT COUNT(*) * ? FROM @rf_grp", {Number(3)}},
        {"SELECT g, ?, SUM(v) - ? FROM @rf_grp GROUP BY g", {Text("k"), Number(1)}},
        {"SELECT g, COUNT(*) FROM @rf_grp GROUP BY g HAVING SUM(v) > ? OR COUNT(*) = ?", {Number(6), Number(1)}},
        {"SELECT g FROM @rf_grp GROUP BY g HAVING MIN(v) + ? > 10 AND ? = 'on'", {Number(1), Text("on")}},
    };
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    for (const auto& query : queries)
    {
        const std::vector<Parameter>& parameters = query.second;
        std::vector<SQLLEN> indicators(parameters.size());
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            const Parameter& parameter = parameters[i];
            indicators[i] = parameter.m_isText ? static_cast<SQLLEN>(parameter.m_text.size()) : 0;
            ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(
                m_statement, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                parameter.m_isText ? SQL_C_CHAR : SQL_C_SLONG, parameter.m_isText ? SQL_VARCHAR : SQL_INTEGER,
                parameter.m_isText ? parameter.m_text.size() : 10, 0,
                parameter.m_isText ? (SQLPOINTER)parameter.m_text.data() : (SQLPOINTER)&parameter.m_number,
                0, &indicators[i])));
        }
        EXPECT_EQ(m_oracle.QuerySorted(WithLiterals(Qualified(query.first, ""), parameters)),
                  Sorted(Query(Qualified(query.first, m_keyspace + "."))))
            << query.first;
    }
    SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
}

// Binary values compare byte by byte as unsigned numbers, a prefix before
// the longer value, as Cassandra orders blobs: in joins, IN sub-queries,
// correlated sub-queries and WHERE, as they already did in DISTINCT, GROUP
// BY and ORDER BY.
TEST_F(RefusedStatementEndToEndTest, BinaryValuesCompareByteByByte)
{
    const std::vector<std::pair<int, std::string>> left = {
        {1, ""}, {2, "00"}, {3, "0001"}, {4, "01"}, {5, "7f"}, {6, "80"}, {7, "ff"}, {8, "ff00"}, {9, "NULL"}};
    const std::vector<std::pair<int, std::string>> right = {{11, "00"}, {12, "80"}, {13, "ff00"}, {14, "fe"},
                                                            {15, "NULL"}, {16, ""}, {17, "80"}};
    std::vector<std::string> inserts;
    const auto add = [&inserts](const char* table, const std::vector<std::pair<int, std::string>>& rows) {
        for (const auto& row : rows)
        {
            inserts.push_back(std::string("INSERT INTO @") + table + " (id, b) VALUES (" +
                              std::to_string(row.first) + ", " + row.second + ")");
        }
    };
    add("rf_bla", left);
    add("rf_blb", right);
    ASSERT_NO_FATAL_FAILURE(
        Load({{"rf_bla", "(id int PRIMARY KEY, b blob)"}, {"rf_blb", "(id int PRIMARY KEY, b blob)"}}, {}));
    // Blob literals: 0x... in CQL, X'...' in SQLite.
    for (const std::string& insert : inserts)
    {
        std::string cql = insert;
        std::string sqlite = insert;
        const size_t value = insert.rfind(", ") + 2;
        const std::string hex = insert.substr(value, insert.size() - value - 1);
        if ("NULL" != hex)
        {
            cql = insert.substr(0, value) + "0x" + hex + ")";
            sqlite = insert.substr(0, value) + "X'" + hex + "')";
        }
        ASSERT_NO_FATAL_FAILURE(Run(Qualified(cql, m_keyspace + ".")));
        m_oracle.Execute(Qualified(sqlite, ""));
    }
    const std::vector<std::string> queries = {
        "SELECT a.id, b.id FROM @rf_bla a INNER JOIN @rf_blb b ON a.b = b.b",
        "SELECT a.id, b.id FROM @rf_bla a LEFT JOIN @rf_blb b ON a.b = b.b",
        "SELECT id FROM @rf_bla WHERE b IN (SELECT b FROM @rf_blb)",
        "SELECT id FROM @rf_bla WHERE b NOT IN (SELECT b FROM @rf_blb WHERE b IS NOT NULL)",
        "SELECT id FROM @rf_bla a WHERE EXISTS (SELECT * FROM @rf_blb b WHERE b.b = a.b)",
        "SELECT id FROM @rf_bla WHERE b = b",
        "SELECT x.id, y.id FROM @rf_bla x, @rf_bla y WHERE x.b < y.b",
        "SELECT x.id, y.id FROM @rf_bla x, @rf_blb y WHERE x.b >= y.b",
        "SELECT x.id, y.id FROM @rf_bla x, @rf_blb y WHERE x.b <> y.b",
        "SELECT x.id, y.id FROM @rf_bla x, @rf_blb y WHERE x.b <= y.b AND x.b > y.b",
        "SELECT a.id, CASE WHEN a.b > b.b THEN 1 ELSE 0 END FROM @rf_bla a, @rf_blb b WHERE b.id = 12",
    };
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    for (const std::string& query : queries)
    {
        EXPECT_EQ(m_oracle.QuerySorted(Qualified(query, "")), Sorted(Query(Qualified(query, m_keyspace + "."))))
            << query;
    }
}

// SQLGetData of a blob as hexadecimal text, called until SQL_NO_DATA: each
// call delivers whole digit pairs or fails. A buffer with room for the
// terminator only (or less than one pair besides) is refused, never answered
// with 01004 and nothing moved; a buffer without room for the terminator
// still tells the length.
TEST_F(RefusedStatementEndToEndTest, BlobAsHexTextMovesOnEveryCall)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("rf_hex", "(id int PRIMARY KEY, b blob)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("rf_hex") + " (id, b) VALUES (1, 0x0102ff)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("rf_hex") + " (id, b) VALUES (2, 0x)"));
    struct Case
    {
        int m_id;
        SQLSMALLINT m_cType;
        SQLLEN m_bufferLength;
        // The digits read; LENGTH: the buffer holds only a terminator, so a
        // call answers the length (01004) and reads nothing.
        std::string m_expected;
    };
    const Case cases[] = {
        {1, SQL_C_CHAR, 1, "LENGTH"},  {1, SQL_C_CHAR, 2, "0102FF"},  {1, SQL_C_CHAR, 3, "0102FF"},
        {1, SQL_C_CHAR, 4, "0102FF"},  {1, SQL_C_CHAR, 64, "0102FF"}, {1, SQL_C_WCHAR, 2, "LENGTH"},
        {1, SQL_C_WCHAR, 4, "0102FF"}, {1, SQL_C_WCHAR, 5, "0102FF"}, {1, SQL_C_WCHAR, 6, "0102FF"},
        {1, SQL_C_WCHAR, 9, "0102FF"}, {2, SQL_C_CHAR, 1, ""},        {2, SQL_C_CHAR, 2, ""},
        {2, SQL_C_WCHAR, 2, ""},
    };
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    for (const Case& c : cases)
    {
        const std::string label = std::to_string(c.m_id) + (SQL_C_CHAR == c.m_cType ? " CHAR " : " WCHAR ") +
                                  std::to_string(c.m_bufferLength);
        const std::string query = "SELECT b FROM " + Table("rf_hex") + " WHERE id = " + std::to_string(c.m_id);
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(query))) << StatementDiagnostics();
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
        const size_t unit = (SQL_C_CHAR == c.m_cType) ? 1 : 2;
        std::string read;
        std::string failure;
        SQLRETURN result = SQL_SUCCESS;
        int calls = 0;
        if ("LENGTH" == c.m_expected)
        {
            char buffer[4] = {'x', 'x', 'x', 'x'};
            const CellRead cell = GetCell(1, c.m_cType, buffer, c.m_bufferLength);
            EXPECT_EQ(SQL_SUCCESS_WITH_INFO, cell.m_result) << label;
            EXPECT_EQ("01004", cell.m_state) << label;
            EXPECT_EQ(static_cast<SQLLEN>(6 * unit), cell.m_indicator) << label;
            EXPECT_EQ('\0', buffer[0]) << label;
            // Nothing was consumed: a buffer that holds the value reads it whole.
            char whole[64] = {};
            EXPECT_EQ(SQL_SUCCESS, GetCell(1, c.m_cType, whole, sizeof(whole)).m_result) << label;
            for (size_t i = 0; (i < sizeof(whole)) && ('\0' != whole[i]); i += unit)
            {
                read += whole[i];
            }
            EXPECT_EQ("0102FF", read) << label;
            SQLFreeStmt(m_statement, SQL_CLOSE);
            continue;
        }
        for (; calls < 20; ++calls)
        {
            char buffer[64];
            const CellRead cell = GetCell(1, c.m_cType, buffer, c.m_bufferLength);
            result = cell.m_result;
            if (!SQL_SUCCEEDED(result))
            {
                failure = cell.m_state;
                break;
            }
            // A piece's digits (UTF-16 code units below 0x80 for WCHAR) up
            // to its terminator.
            for (size_t i = 0; (i + unit <= static_cast<size_t>(c.m_bufferLength)) && ('\0' != buffer[i]);
                 i += unit)
            {
                read += buffer[i];
            }
        }
        EXPECT_EQ("", failure) << label << "\n" << StatementDiagnostics();
        EXPECT_EQ(SQL_NO_DATA, result) << label << " after " << calls << " calls, read " << read << "\n"
                                       << StatementDiagnostics();
        EXPECT_EQ(c.m_expected, read) << label;
    }
    // A buffer of 0 asks for the length: 01004 with the whole length, and the
    // value is read afterwards.
    ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT b FROM " + Table("rf_hex") + " WHERE id = 1")));
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement));
    char none[1];
    const CellRead probe = GetCell(1, SQL_C_CHAR, none, 0);
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, probe.m_result);
    EXPECT_EQ("01004", probe.m_state);
    EXPECT_EQ(6, probe.m_indicator);
    EXPECT_EQ("0102FF", GetText(1));
}

// A text column's octet length is the most bytes its value takes as
// SQL_C_CHAR (UTF-8: four per character), while its display size stays in
// characters: a buffer bound by the octet length holds every value whole,
// as applications size it (1,500 x U+65E5 is 4,500 bytes in a 4,000-character
// column; a cast to two characters may still take five bytes). SQLColumns
// says the same.
TEST_F(RefusedStatementEndToEndTest, TextOctetLengthCountsBytes)
{
    std::string wide;
    for (int i = 0; i < 1500; ++i)
    {
        wide += "\xE6\x97\xA5";
    }
    const std::string emoji = "\xF0\x9F\x98\x80" "a";
    ASSERT_NO_FATAL_FAILURE(CreateTable("rf_txt", "(id int PRIMARY KEY, t text)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("rf_txt") + " (id, t) VALUES (1, '" + wide + "')"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("rf_txt") + " (id, t) VALUES (2, '" + emoji + "')"));
    struct Case
    {
        std::string m_query;
        std::string m_value;
    };
    const Case cases[] = {
        {"SELECT t FROM " + Table("rf_txt") + " WHERE id = 1", wide},
        {"SELECT CAST(t AS VARCHAR(2)) FROM " + Table("rf_txt") + " WHERE id = 2", emoji},
        {"SELECT UCASE(t) FROM " + Table("rf_txt") + " WHERE id = 2", "\xF0\x9F\x98\x80" "A"},
    };
    for (const char* mode : {"QueryMode=0;", "QueryMode=2;"})
    {
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, mode));
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(mode) + " " + c.m_query.substr(0, 40));
            ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(c.m_query))) << StatementDiagnostics();
            SQLLEN octets = 0;
            SQLLEN characters = 0;
            SQLLEN display = 0;
            ASSERT_TRUE(SQL_SUCCEEDED(SQLColAttribute(m_statement, 1, SQL_DESC_OCTET_LENGTH, nullptr, 0, nullptr,
                                                      &octets)));
            ASSERT_TRUE(SQL_SUCCEEDED(
                SQLColAttribute(m_statement, 1, SQL_DESC_LENGTH, nullptr, 0, nullptr, &characters)));
            ASSERT_TRUE(SQL_SUCCEEDED(
                SQLColAttribute(m_statement, 1, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display)));
            EXPECT_EQ(4 * characters, octets);
            EXPECT_EQ(characters, display);
            // Bound as applications bind it: the octet length and the terminator.
            std::vector<char> buffer(static_cast<size_t>(octets) + 1);
            SQLLEN indicator = 0;
            ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_CHAR, buffer.data(),
                                              static_cast<SQLLEN>(buffer.size()), &indicator));
            EXPECT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
            EXPECT_EQ(static_cast<SQLLEN>(c.m_value.size()), indicator);
            EXPECT_TRUE(c.m_value == std::string(buffer.data())) << std::string(buffer.data()).size() << " bytes";
            SQLFreeStmt(m_statement, SQL_UNBIND);
        }
    }
    SQLFreeStmt(m_statement, SQL_CLOSE);
    ASSERT_EQ(SQL_SUCCESS, SQLColumns(m_statement, nullptr, 0, (SQLCHAR*)KEYSPACE, SQL_NTS, (SQLCHAR*)"rf_txt",
                                      SQL_NTS, (SQLCHAR*)"t", SQL_NTS));
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
    SQLINTEGER size = 0;
    SQLINTEGER bufferLength = 0;
    SQLINTEGER octetLength = 0;
    SQLLEN indicator = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLGetData(m_statement, 7, SQL_C_SLONG, &size, 0, &indicator)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLGetData(m_statement, 8, SQL_C_SLONG, &bufferLength, 0, &indicator)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLGetData(m_statement, 16, SQL_C_SLONG, &octetLength, 0, &indicator)));
    EXPECT_LT(0, size);
    EXPECT_EQ(4 * size, bufferLength);
    EXPECT_EQ(4 * size, octetLength);
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
