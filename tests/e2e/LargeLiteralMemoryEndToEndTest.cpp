// The memory a statement with a very long literal costs the driver: the
// copies of its text and of the literal stay a small multiple of its size;
// and such a literal is written as it was written in the statement.

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

// The value of a "Name:  <n> kB" line of /proc/self/status, in bytes.
size_t StatusBytes(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (0 == line.compare(0, name.size() + 1, name + ":"))
        {
            return std::stoull(line.substr(name.size() + 1)) * 1024;
        }
    }
    return 0;
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEL_TEST_UNDER_ADDRESS_SANITIZER
#endif
#endif

class LargeLiteralMemoryEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    LargeLiteralMemoryEndToEndTest() : KeyspaceEndToEndTest("h2_large_literal") {}
};

// A 50 MB text literal inserted through SQL, and sent as CQL: Cassandra
// refuses the mutation, and until then the process peaks at a small multiple
// of the literal above what it held before the call (plus an allowance for
// the allocator and the other threads). Through SQL the literal's wide text
// (twice its size) stays while one copy of its value at a time passes it on
// to the request, whether the row stores its NULLs (EnableNullInsert=1) or
// not. As CQL the text, the statement's copy of it and the request. The same
// literal compared with every row of a table, or as a key no partition can
// have (found nowhere, without asking Cassandra) in SELECT, UPDATE, DELETE
// and a count, costs no more than the insert: the scan's or the count's
// statement alone keeps the condition's text.
TEST_F(LargeLiteralMemoryEndToEndTest, LongLiteralPeakStaysASmallMultiple)
{
#if defined(__SANITIZE_ADDRESS__) || defined(ORVEL_TEST_UNDER_ADDRESS_SANITIZER)
    // AddressSanitizer keeps freed memory in quarantine and pads every block:
    // the peak measures the sanitizer, not the driver (the normal build runs it).
    GTEST_SKIP() << "memory peaks are not the driver's under AddressSanitizer";
#endif
    ASSERT_NO_FATAL_FAILURE(CreateTable("t", "(k int PRIMARY KEY, v text)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("keyed", "(k text PRIMARY KEY, v text)"));
    for (int k = 0; k < 20; ++k)
    {
        ASSERT_NO_FATAL_FAILURE(
            Run("INSERT INTO " + Table("t") + " (k, v) VALUES (" + std::to_string(k) + ", 'short')"));
    }
    const size_t literal = 50 * 1024 * 1024;
    const size_t allowance = 16 * 1024 * 1024;
    const std::string value = "'" + std::string(literal, 'x') + "'";
    const struct
    {
        const char* m_keys;
        std::string m_text;
        bool m_refused;
        size_t m_multiple;
        // The last row's first column ("" for none).
        const char* m_last;
    } cases[] = {
        {"QueryMode=0;EnableNullInsert=0;", "INSERT INTO " + Table("t") + " (k, v) VALUES (1, " + value + ")",
         true, 4, ""},
        {"QueryMode=0;EnableNullInsert=1;", "INSERT INTO " + Table("t") + " (k, v) VALUES (1, " + value + ")",
         true, 4, ""},
        {"QueryMode=1;", "INSERT INTO " + Table("t") + " (k, v) VALUES (1, " + value + ")", true, 3, ""},
        {"QueryMode=0;", "SELECT v FROM " + Table("keyed") + " WHERE k = " + value, false, 4, ""},
        {"QueryMode=0;", "UPDATE " + Table("keyed") + " SET v = 'w' WHERE k = " + value, false, 4, ""},
        {"QueryMode=0;", "DELETE FROM " + Table("keyed") + " WHERE k = " + value, false, 4, ""},
        {"QueryMode=0;", "SELECT COUNT(*) FROM " + Table("keyed") + " WHERE k = " + value, false, 4, "0"},
        {"QueryMode=0;", "SELECT COUNT(*) FROM " + Table("t") + " WHERE v = " + value, false, 4, "0"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(std::string(test.m_keys) + " " + test.m_text.substr(0, 48));
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, test.m_keys));
        {
            std::ofstream clear("/proc/self/clear_refs");
            clear << "5";
        }
        const size_t before = StatusBytes("VmRSS");
        // Other threads may touch a few pages between the two readings.
        ASSERT_LE(StatusBytes("VmHWM"), before + literal) << "the peak was not reset";
        // Cassandra's refusal may come with the execution or the first fetch.
        SQLRETURN result = SQLExecDirect(m_statement, (SQLCHAR*)test.m_text.c_str(),
                                         static_cast<SQLINTEGER>(test.m_text.size()));
        std::string count;
        SQLSMALLINT columns = 0;
        if (SQL_SUCCEEDED(result))
        {
            SQLNumResultCols(m_statement, &columns);
        }
        while (SQL_SUCCEEDED(result) && (0 < columns) && SQL_SUCCEEDED(result = SQLFetch(m_statement)))
        {
            count = GetText(1);
        }
        EXPECT_EQ(test.m_refused ? SQL_ERROR : SQL_NO_DATA, result) << StatementDiagnostics();
        EXPECT_EQ(test.m_last, count);
        const size_t peak = StatusBytes("VmHWM") - before;
        EXPECT_LE(peak, test.m_multiple * literal + allowance) << "peak " << peak / (1024 * 1024) << " MB";
        Disconnect();
    }
}

// A long literal, with doubled quotes and characters beyond ASCII, is
// written whole in each row of a parameter array and at each execution of the
// prepared statement: its value is made again for each row, not kept.
TEST_F(LargeLiteralMemoryEndToEndTest, LongLiteralIsWrittenWholeInEveryRow)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("w", "(k int PRIMARY KEY, v text)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    std::string value;
    while (value.size() < (3u << 20))
    {
        value += "ab'c\xC3\xA9\xF0\x9F\x98\x80 ";
    }
    std::string quoted;
    for (const char c : value)
    {
        quoted += ('\'' == c) ? "''" : std::string(1, c);
    }
    const std::string insert = "INSERT INTO " + Table("w") + " (k, v) VALUES (?, '" + quoted + "')";
    ASSERT_EQ(SQL_SUCCESS,
              SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), static_cast<SQLINTEGER>(insert.size())))
        << StatementDiagnostics();
    SQLINTEGER keys[2] = {0, 0};
    SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)2, 0);
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                            keys, 0, nullptr));
    for (const SQLINTEGER first : {1, 3})
    {
        keys[0] = first;
        keys[1] = first + 1;
        EXPECT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
    }
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    const TextRows rows = Query("SELECT k, v FROM " + Table("w"));
    ASSERT_EQ(4u, rows.size());
    for (const std::vector<std::string>& row : rows)
    {
        EXPECT_TRUE(value == row[1]) << "row " << row[0] << ": " << row[1].size() << " bytes";
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
