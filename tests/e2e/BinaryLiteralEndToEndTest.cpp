// SQL (QueryMode 0 and 2) on the plain test node through unixODBC: binary
// literals in the form SQLGetTypeInfo names in LITERAL_PREFIX (0x0102) and in
// SQL-92's (X'0102') are values wherever a value goes, and SEARCHABLE says
// which comparisons work on binary columns. Results are held against SQLite
// (which reads X'0102' and compares blobs bytewise too); writes are read
// back in CQL mode, a blob key also by a CQL lookup.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/SQLEngine/SqliteOracle.h"
#include "tests/e2e/CassandraAuditLog.h"
#include "tests/e2e/DriverEndToEndFixture.h"
#include "tests/e2e/MirroredRows.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

// The text with each X'..' literal written as 0x.. instead.
std::string WithPrefixLiterals(const std::string& text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if ((('X' == text[i]) || ('x' == text[i])) && (i + 1 < text.size()) && ('\'' == text[i + 1]))
        {
            const size_t close = text.find('\'', i + 2);
            result += "0x" + text.substr(i + 2, close - i - 2);
            i = close;
        }
        else
        {
            result += text[i];
        }
    }
    return result;
}

// The text with each 0x.. literal written as X'..' instead, for SQLite.
std::string WithQuotedLiterals(const std::string& text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const bool startsWord = (0 == i) || !std::isalnum(static_cast<unsigned char>(text[i - 1]));
        if (startsWord && ('0' == text[i]) && (i + 1 < text.size()) && ('x' == std::tolower(text[i + 1])))
        {
            size_t end = i + 2;
            while ((end < text.size()) && std::isxdigit(static_cast<unsigned char>(text[end])))
            {
                ++end;
            }
            result += "X'" + text.substr(i + 2, end - i - 2) + "'";
            i = end - 1;
        }
        else
        {
            result += text[i];
        }
    }
    return result;
}

class BinaryLiteralEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    BinaryLiteralEndToEndTest() : KeyspaceEndToEndTest(AUDITED_KEYSPACE) {}

    // Each table made in Cassandra and SQLite; the rows are written with
    // X'..' literals in SQLite and 0x.. in CQL.
    void Load(const std::vector<std::pair<std::string, std::string>>& tables,
              const std::vector<std::string>& inserts)
    {
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        for (const auto& table : tables)
        {
            ASSERT_NO_FATAL_FAILURE(CreateTable(table.first, table.second));
            CreateSqliteTable(m_oracle, table.first, table.second);
        }
        for (const std::string& insert : inserts)
        {
            ASSERT_NO_FATAL_FAILURE(Run(WithPrefixLiterals(Qualified(insert, m_keyspace + "."))));
            m_oracle.Execute(Qualified(insert, ""));
        }
    }

    // The first diagnostic of a statement that must fail.
    std::string Refusal(const std::string& text)
    {
        EXPECT_FALSE(SQL_SUCCEEDED(ExecDirect(text))) << text;
        const std::string diagnostics = StatementDiagnostics();
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return diagnostics.substr(0, diagnostics.find('\n'));
    }

    SQLEngine::Test::SqliteOracle m_oracle;
};

// Queries in SQLite's form; the driver runs each as written and with 0x..
// literals. In the texts "@" stands before a table name.
struct QueryCase
{
    std::string m_query;
    // SQLite's text where it differs (a blob it would give as bytes).
    std::string m_oracle = {};
};

TEST_F(BinaryLiteralEndToEndTest, BinaryLiteralsAreValuesInBothForms)
{
    std::string longList = "SELECT id FROM @bl_rows WHERE b IN (";
    for (int i = 0; i < 70; ++i)
    {
        char hex[8];
        std::snprintf(hex, sizeof(hex), "X'%02X'", 0xFF - i);
        longList += std::string((0 == i) ? "" : ", ") + hex;
    }
    longList += ", X'0102')";
    ASSERT_NO_FATAL_FAILURE(Load(
        {{"bl_rows", "(id int PRIMARY KEY, b blob)"}, {"bl_keys", "(b blob PRIMARY KEY, n int)"}},
        {"INSERT INTO @bl_rows (id, b) VALUES (1, X'0102')", "INSERT INTO @bl_rows (id, b) VALUES (2, X'01')",
         "INSERT INTO @bl_rows (id, b) VALUES (3, X'7F')", "INSERT INTO @bl_rows (id, b) VALUES (4, X'80')",
         "INSERT INTO @bl_rows (id, b) VALUES (5, X'FF00')", "INSERT INTO @bl_rows (id, b) VALUES (6, X'')",
         "INSERT INTO @bl_rows (id, b) VALUES (7, NULL)", "INSERT INTO @bl_rows (id, b) VALUES (8, X'FE')",
         "INSERT INTO @bl_keys (b, n) VALUES (X'0102', 1)", "INSERT INTO @bl_keys (b, n) VALUES (X'0A0B', 2)",
         "INSERT INTO @bl_keys (b, n) VALUES (X'FF', 3)"}));
    const std::vector<QueryCase> queries = {
        {"SELECT id FROM @bl_rows WHERE b = X'0102'"},
        {"SELECT id FROM @bl_rows WHERE b = x'0a0B'"},
        {"SELECT id FROM @bl_rows WHERE b > X'01'"},
        {"SELECT id FROM @bl_rows WHERE b <= X'7F' AND b <> X''"},
        {"SELECT id FROM @bl_rows WHERE b >= X''"},
        {"SELECT id FROM @bl_rows WHERE X'80' < b"},
        {"SELECT id FROM @bl_rows WHERE b IN (X'01', X'0102', X'FF')"},
        {"SELECT id FROM @bl_rows WHERE b NOT IN (X'01', X'0102')"},
        {"SELECT id FROM @bl_rows WHERE b BETWEEN X'01' AND X'80'"},
        {longList},
        {"SELECT id, CASE WHEN b = X'0102' THEN 'two' WHEN b < X'80' THEN 'low' ELSE 'high' END FROM "
         "@bl_rows"},
        {"SELECT id, CASE b WHEN X'FF00' THEN 1 WHEN X'' THEN 2 ELSE 0 END FROM @bl_rows"},
        {"SELECT id, X'0a0B', X'' FROM @bl_rows WHERE id < 3",
         "SELECT id, '0A0B', '' FROM bl_rows WHERE id < 3"},
        {"SELECT id, CASE WHEN id = 1 THEN X'AB' ELSE b END FROM @bl_rows WHERE id <> 7",
         "SELECT id, hex(CASE WHEN id = 1 THEN X'AB' ELSE b END) FROM bl_rows WHERE id <> 7"},
        // A condition on the blob key goes to Cassandra as its blob constant.
        {"SELECT n FROM @bl_keys WHERE b = X'0A0B'"},
        {"SELECT n FROM @bl_keys WHERE b = X'0a0c'"},
        {"SELECT n FROM @bl_keys WHERE b IN (X'0102', X'FF', X'')"},
        {"SELECT n FROM @bl_keys WHERE b > X'05'"},
        {"SELECT r.id, k.n FROM @bl_rows r INNER JOIN @bl_keys k ON r.b = k.b WHERE k.b = X'0102'"},
    };
    for (const char* mode : {"0", "2"})
    {
        SCOPED_TRACE(std::string("QueryMode=") + mode);
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, std::string("QueryMode=") + mode + ";"));
        // A blob key condition is sent as CQL's blob constant.
        AuditLog audit;
        ASSERT_FALSE(audit.Path().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN_LOG is not set";
        audit.Mark();
        EXPECT_EQ((TextRows{{"2"}}), Query("SELECT n FROM " + Table("bl_keys") + " WHERE b = X'0a0B'"));
        const std::vector<std::string> sent = audit.OperationsSinceMark("bl_keys");
        EXPECT_EQ(1u, sent.size());
        for (const std::string& operation : sent)
        {
            EXPECT_NE(std::string::npos, operation.find("= 0x0A0B")) << operation;
        }
        for (const QueryCase& c : queries)
        {
            const TextRows expected =
                m_oracle.QuerySorted(c.m_oracle.empty() ? Qualified(c.m_query, "") : c.m_oracle);
            const std::string text = Qualified(c.m_query, m_keyspace + ".");
            EXPECT_EQ(expected, Sorted(Query(text))) << text;
            EXPECT_EQ(expected, Sorted(Query(WithPrefixLiterals(text)))) << WithPrefixLiterals(text);
        }
    }
}

// INSERT, UPDATE and DELETE take binary literals of both forms, also as a
// blob key; what was written is read back in CQL, the key by a CQL lookup.
TEST_F(BinaryLiteralEndToEndTest, BinaryLiteralsAreWritten)
{
    for (const char* mode : {"0", "2"})
    {
        SCOPED_TRACE(std::string("QueryMode=") + mode);
        ASSERT_NO_FATAL_FAILURE(Load({{"bl_written", "(id int PRIMARY KEY, b blob)"},
                                      {"bl_written_keys", "(b blob PRIMARY KEY, n int)"}},
                                     {}));
        const std::vector<std::string> statements = {
            "INSERT INTO @bl_written (id, b) VALUES (1, 0x0102)",
            "INSERT INTO @bl_written (id, b) VALUES (2, X'ff00')",
            "INSERT INTO @bl_written (id, b) VALUES (3, X'')",
            "INSERT INTO @bl_written (id, b) VALUES (4, 0xAB)",
            "UPDATE @bl_written SET b = X'CDEF' WHERE id = 4",
            "INSERT INTO @bl_written_keys (b, n) VALUES (X'0a0b', 1)",
            "INSERT INTO @bl_written_keys (b, n) VALUES (0x0C, 2)",
            "DELETE FROM @bl_written_keys WHERE b = X'0C'",
        };
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, std::string("QueryMode=") + mode + ";"));
        for (const std::string& statement : statements)
        {
            const std::string text = Qualified(statement, m_keyspace + ".");
            EXPECT_TRUE(SQL_SUCCEEDED(ExecDirect(text))) << text << "\n" << StatementDiagnostics();
            SQLFreeStmt(m_statement, SQL_CLOSE);
            m_oracle.Execute(Qualified(WithQuotedLiterals(statement), ""));
        }
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        EXPECT_EQ(m_oracle.QuerySorted("SELECT id, hex(b) FROM bl_written"),
                  Sorted(Query("SELECT id, b FROM " + Table("bl_written"))));
        EXPECT_EQ(m_oracle.QuerySorted("SELECT hex(b), n FROM bl_written_keys"),
                  Sorted(Query("SELECT b, n FROM " + Table("bl_written_keys"))));
        EXPECT_EQ((TextRows{{"1"}}),
                  Query("SELECT n FROM " + Table("bl_written_keys") + " WHERE b = 0x0a0b"));
    }
}

// A malformed binary literal is a syntax error (42000) that names it.
TEST_F(BinaryLiteralEndToEndTest, MalformedBinaryLiteralsAreNamed)
{
    ASSERT_NO_FATAL_FAILURE(Load({{"bl_bad", "(id int PRIMARY KEY, b blob)"}}, {}));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    for (const char* literal : {"0x012", "X'012'", "X'0G'", "0x0g", "x'01 02'"})
    {
        const std::string refusal =
            Refusal("SELECT id FROM " + Table("bl_bad") + " WHERE b = " + std::string(literal));
        EXPECT_EQ("42000", refusal.substr(0, 5)) << literal << ": " << refusal;
        EXPECT_NE(std::string::npos, refusal.find(std::string("binary literal ") + literal)) << refusal;
    }
    const std::string refusal = Refusal("INSERT INTO " + Table("bl_bad") + " (id, b) VALUES (1, X'ABC')");
    EXPECT_EQ("42000", refusal.substr(0, 5)) << refusal;
    EXPECT_NE(std::string::npos, refusal.find("X'ABC'")) << refusal;
}

// SQLGetTypeInfo's binary rows name the 0x prefix and SQL_PRED_BASIC in every
// mode: the comparisons work with parameters as with literals.
TEST_F(BinaryLiteralEndToEndTest, TypeInfoSaysWhatBinaryColumnsTake)
{
    ASSERT_NO_FATAL_FAILURE(Load({{"bl_searched", "(id int PRIMARY KEY, b blob)"}},
                                 {"INSERT INTO @bl_searched (id, b) VALUES (1, X'0102')",
                                  "INSERT INTO @bl_searched (id, b) VALUES (2, X'80')",
                                  "INSERT INTO @bl_searched (id, b) VALUES (3, X'01')"}));
    for (const char* keys : {"QueryMode=0;", "QueryMode=1;", "QueryMode=2;"})
    {
        SCOPED_TRACE(keys);
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, keys));
        for (SQLSMALLINT type : {SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY})
        {
            ASSERT_EQ(SQL_SUCCESS, SQLGetTypeInfo(m_statement, type)) << StatementDiagnostics();
            // LITERAL_PREFIX, LITERAL_SUFFIX and SEARCHABLE of each row.
            for (const std::vector<std::string>& row : FetchText())
            {
                EXPECT_EQ((std::vector<std::string>{"0x", "NULL", std::to_string(SQL_PRED_BASIC)}),
                          (std::vector<std::string>{row[3], row[4], row[8]}))
                    << row[0];
            }
        }
    }
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::string bytes("\x01\x02", 2);
    for (const char* comparison : {"=", ">", "<>", "<="})
    {
        const std::string condition = std::string("b ") + comparison + " ";
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        SQLLEN length = static_cast<SQLLEN>(bytes.size());
        ASSERT_TRUE(
            SQL_SUCCEEDED(SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY,
                                           bytes.size(), 0, (SQLPOINTER)bytes.data(), length, &length)));
        EXPECT_EQ(m_oracle.QuerySorted("SELECT id FROM bl_searched WHERE " + condition + "X'0102'"),
                  Sorted(Query("SELECT id FROM " + Table("bl_searched") + " WHERE " + condition + "?")))
            << condition;
    }
    SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
}

// A CAST of text to a binary type reads the text as hex digits, as a binary
// literal is read: an odd number of digits or a character that is no hex
// digit is 22018, never bytes made of part of the text. A declared length
// holds: BINARY(n) is padded with zero bytes to n; a longer binary value is
// cut to it as text is cut to a CHAR's, while text whose bytes do not fit is
// 22001. Each value is read as SQL_C_BINARY and as SQL_C_CHAR (hex).
TEST_F(BinaryLiteralEndToEndTest, TextCastToBinaryIsReadAsHexToTheDeclaredLength)
{
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const struct
    {
        const char* m_cast;
        std::string m_bytes;
        SQLULEN m_size;             // as SQLDescribeCol gives it; 0: not checked
        const char* m_state = "";   // of the failure
    } cases[] = {
        {"CAST('0a' AS BINARY(2))", std::string("\x0A\x00", 2), 2},
        {"CAST('0aFF' AS BINARY(2))", "\x0A\xFF", 2},
        {"CAST('' AS BINARY(2))", std::string(2, '\0'), 2},
        {"CAST(X'0A' AS BINARY(3))", std::string("\x0A\x00\x00", 3), 3},
        {"CAST(X'0A0B0C' AS BINARY(2))", "\x0A\x0B", 2},
        {"CAST(X'0A0B0C' AS VARBINARY(2))", "\x0A\x0B", 2},
        {"CAST('0a' AS VARBINARY(4))", "\x0A", 4},
        {"CAST('0a0b' AS LONGVARBINARY)", "\x0A\x0B", 0},
        {"CAST('x' AS BINARY(2))", "", 2, "22018"},
        {"CAST('0aF' AS VARBINARY(5))", "", 5, "22018"},
        {"CAST('x' AS LONGVARBINARY)", "", 0, "22018"},
        {"CAST('0G' AS VARBINARY(5))", "", 5, "22018"},
        {"CAST('0A0B0C' AS BINARY(2))", "", 2, "22001"},
        {"CAST('0A0B0C' AS VARBINARY(2))", "", 2, "22001"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_cast);
        const bool isFailure = ('\0' != c.m_state[0]);
        std::string hex;
        for (const char byte : c.m_bytes)
        {
            char digits[3];
            std::snprintf(digits, sizeof(digits), "%02X", static_cast<unsigned char>(byte));
            hex += digits;
        }
        for (const SQLSMALLINT cType : {SQL_C_BINARY, SQL_C_CHAR})
        {
            SQLRETURN result = ExecDirect(std::string("SELECT ") + c.m_cast + " FROM system.local");
            if (SQL_SUCCEEDED(result) && (0 != c.m_size))
            {
                SQLULEN size = 0;
                SQLSMALLINT type = 0;
                EXPECT_EQ(SQL_SUCCESS, SQLDescribeCol(m_statement, 1, nullptr, 0, nullptr, &type, &size, nullptr,
                                                      nullptr));
                EXPECT_EQ(c.m_size, size);
            }
            char buffer[64] = {};
            CellRead cell;
            if (SQL_SUCCEEDED(result) && SQL_SUCCEEDED(result = SQLFetch(m_statement)))
            {
                cell = GetCell(1, cType, buffer, sizeof(buffer));
                result = cell.m_result;
            }
            const std::string state =
                SQL_SUCCEEDED(result) ? cell.m_state : StatementDiagnostics().substr(0, 5);
            if (isFailure)
            {
                EXPECT_EQ(SQL_ERROR, result);
                EXPECT_EQ(c.m_state, state) << StatementDiagnostics();
            }
            else
            {
                EXPECT_EQ(SQL_SUCCESS, result) << StatementDiagnostics();
                const std::string expected = (SQL_C_BINARY == cType) ? c.m_bytes : hex;
                EXPECT_EQ(static_cast<SQLLEN>(expected.size()), cell.m_indicator);
                EXPECT_EQ(expected, std::string(buffer, std::min<size_t>(expected.size(), sizeof(buffer))));
            }
            SQLFreeStmt(m_statement, SQL_CLOSE);
        }
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
