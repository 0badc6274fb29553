/*
 * Uses SQLite as a reference for the aggregates. Each dataset is inserted into a one-column table,
 * each function is run there as SQL and over the same rows through Aggregate, and the two results
 * are compared as numbers within a tolerance or else as text. The datasets hold only values on
 * which both engines are expected to agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/SQLEngine/Executor/ETree/Value/AggregateFunctions/AggregateTestSupport.h"
#include "tests/SQLEngine/SqliteOracle.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

struct Dataset
{
    const char* m_type;       // our operand type
    const char* m_sqliteType; // the column's type in SQLite
    // Decides both whether the inserted values are quoted and which functions are compared.
    bool m_isText;
    // A nullptr is an SQL NULL; an empty list is an empty group.
    std::vector<const char*> m_rows;
};

// Our result type of the function over the operand type.
std::string ResultType(const std::string& function, const Dataset& data)
{
    // Only the first five characters are compared, so COUNT DISTINCT gives BIGINT too. SUM and
    // AVG, with or without DISTINCT, fall through to DOUBLE.
    if ("COUNT" == function.substr(0, 5))
    {
        return "BIGINT";
    }
    if (("MIN" == function) || ("MAX" == function))
    {
        return data.m_type;
    }
    return "DOUBLE";
}

// Equal as numbers within rounding (SQLite prints 15 digits, sums integers
// exactly), or equal as text.
bool SameResult(const std::string& ours, const std::string& sqlite)
{
    char* oursEnd = nullptr;
    char* sqliteEnd = nullptr;
    const double left = std::strtod(ours.c_str(), &oursEnd);
    const double right = std::strtod(sqlite.c_str(), &sqliteEnd);
    // A string counts as a number only if strtod used it up, so NULL is compared as text. Empty
    // strings need their own check: strtod stops at their end at once and they would pass for 0.
    if (ours.empty() || sqlite.empty() || ('\0' != *oursEnd) || ('\0' != *sqliteEnd))
    {
        return ours == sqlite;
    }
    // The tolerance is absolute up to 1 and relative above it: 1e-12 for a result of 0.7, but
    // 1e288 for one of 1e300.
    return std::fabs(left - right) <= 1e-12 * std::fmax(1.0, std::fabs(right));
}

void CompareWithSqlite(const Dataset& data, const std::vector<std::string>& functions)
{
    // A new oracle for every call, since each one creates its own table t.
    Test::SqliteOracle sqlite;
    sqlite.Execute(std::string("CREATE TABLE t(x ") + data.m_sqliteType + ")");
    for (const char* row : data.m_rows)
    {
        // NULL goes in without quotes even for text, or it would become a four-letter string.
        const std::string value =
            (nullptr == row) ? "NULL" : (data.m_isText ? "'" + std::string(row) + "'" : row);
        sqlite.Execute("INSERT INTO t VALUES (" + value + ")");
    }
    for (const std::string& function : functions)
    {
        // A blank in the name marks the DISTINCT form: "SUM DISTINCT" becomes SELECT SUM(DISTINCT
        // x) FROM t.
        const size_t space = function.find(' ');
        const std::string sql = (std::string::npos == space)
                                    ? "SELECT " + function + "(x) FROM t"
                                    : "SELECT " + function.substr(0, space) + "(DISTINCT x) FROM t";
        // An aggregate without GROUP BY yields one row even over an empty table, so the first cell
        // exists.
        const std::string expected = sqlite.Query(sql).at(0).at(0);
        const std::string ours = Aggregate(function, data.m_type, ResultType(function, data), data.m_rows);
        EXPECT_TRUE(SameResult(ours, expected))
            << sql << " over " << data.m_type << ": ours " << ours << ", SQLite " << expected;
    }
}

const std::vector<Dataset>& Datasets()
{
    // Integer totals must stay within 64 bits, because SQLite's SUM fails on integer overflow.
    // Text rows must not differ only in trailing blanks, which SQLite's default collation counts
    // and ours ignores.
    static const std::vector<Dataset> s_datasets = {
        {"INTEGER", "INTEGER", false, {}},
        {"INTEGER", "INTEGER", false, {nullptr, nullptr}},
        {"INTEGER", "INTEGER", false, {"3", "-7", nullptr, "12", "12", "0", "-7"}},
        {"SMALLINT", "INTEGER", false, {"-32768", "32767", "5", "5"}},
        {"BIGINT", "INTEGER", false, {"9007199254740993", "1", "-1", "1", "4611686018427387904"}},
        {"DOUBLE", "REAL", false, {"0.5", "1.25", nullptr, "-3.75", "1.25", "1e300"}},
        {"DOUBLE", "REAL", false, {"0.1", "0.2", "0.3", "0.1"}},
        {"VARCHAR", "TEXT", true, {"pear", "apple", "Apple", nullptr, "banana", "app", "pear"}},
        {"VARCHAR", "TEXT", true, {nullptr}},
    };
    return s_datasets;
}

TEST(ETAggregateSqliteTest, AllAndDistinctValuesAgreeWithSqlite)
{
    for (const Dataset& data : Datasets())
    {
        // SUM and AVG are left out for text, as SQLite takes text that is no number as 0.
        if (data.m_isText)
        {
            CompareWithSqlite(data, {"COUNT", "MIN", "MAX", "COUNT DISTINCT"});
        }
        else
        {
            CompareWithSqlite(data, {"COUNT", "SUM", "AVG", "MIN", "MAX", "COUNT DISTINCT", "SUM DISTINCT",
                                     "AVG DISTINCT"});
        }
    }
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
