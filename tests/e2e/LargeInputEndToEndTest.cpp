// Large and unusual statement inputs through unixODBC and the driver library
// on the plain test node: long IN lists, many parameter markers, values the
// CQL text cannot carry.

#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const ::testing::Environment* const s_registration =
    ::testing::AddGlobalTestEnvironment(new DriverRegistration);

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

class LargeInputEndToEndTest : public DriverEndToEndTest
{
protected:
    void SetUp() override
    {
        DriverEndToEndTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ConnectWithKeyspace(KEYSPACE));
    }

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
        {"v IN (1000.0, 2E3, '3000')", "v = 1000.0 OR v = 2E3 OR v = '3000'", "3"},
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

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
