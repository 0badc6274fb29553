// SQL writes through unixODBC and the driver library, read back in CQL mode:
// rows written twice by one statement land in the order given, a NULL of an
// INSERT with EnableNullInsert off leaves only its own row's cell unset, and
// counters change by the amount given. Every write runs as single
// executions and as parameter arrays bound column-wise and row-wise.

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

// Runs SQL writes in the three ways parameters can be bound and compares what CQL then returns
// with rows worked out by hand. A test prepares known contents over the CQL connection, hands its
// parameter sets to ExpectExecuted, and reads the table through ReadBack. ExecuteSets does the
// ODBC work: it connects, lays the sets out in one buffer, binds that and executes. The tests
// share the fixture's connection and statement handle, so diagnostics have to be read before the
// next connect.
const char* const KEYSPACE = "h2b_write_order";

// How the parameter sets reach the driver.
enum class Binding
{
    SINGLE,
    COLUMN_WISE,
    ROW_WISE
};

// The tests loop over this array, so a new Binding value is exercised once it is listed here;
// BindingName would report it as row-wise until it gets its own branch.
const Binding BINDINGS[] = {Binding::SINGLE, Binding::COLUMN_WISE, Binding::ROW_WISE};

const char* BindingName(Binding binding)
{
    return (Binding::SINGLE == binding) ? "single executions"
                                        : ((Binding::COLUMN_WISE == binding) ? "column-wise" : "row-wise");
}

// A parameter value as text; "NULL" binds SQL_NULL_DATA.
typedef std::vector<std::string> ParameterSet;

// Room for one value and its terminator: the longest BIGINT text has 20 characters. Being a
// multiple of 8, it also keeps the SQLLEN indicators that follow the values aligned.
constexpr size_t VALUE_SIZE = 24;

class WriteOrderEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    WriteOrderEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    // Runs the SQL (QueryMode 0, the extra keys added) with the sets, every
    // parameter bound as SQL_C_CHAR to SQL_BIGINT; the result of the (last)
    // SQLExecute.
    SQLRETURN ExecuteSets(const std::string& sql, const std::vector<ParameterSet>& sets, Binding binding,
                          const std::string& keys = std::string())
    {
        // The sets must not be empty, because the first one fixes the parameter count. The buffer
        // bound below lives until this call returns, so callers may still read diagnostics but
        // must not execute the statement again.
        Connect(SQL_DSN, "QueryMode=0;" + keys);
        // A fatal assertion inside Connect returns from Connect alone, so the failure has to be
        // tested here before the statement is used.
        if (::testing::Test::HasFatalFailure())
        {
            return SQL_ERROR;
        }
        const size_t parameters = sets.front().size();
        // Single executions reuse one row of buffer, refilled before each SQLExecute; the array
        // bindings hold the sets side by side.
        const size_t rows = (Binding::SINGLE == binding) ? 1 : sets.size();
        const bool isRowWise = (Binding::ROW_WISE == binding);
        // Column-wise: each parameter's values, then the indicators in the
        // same order. Row-wise: per set the values of every parameter, then
        // their indicators.
        const size_t rowBytes = parameters * (VALUE_SIZE + sizeof(SQLLEN));
        std::vector<char> buffer(rows * rowBytes);
        // With 2 parameters and 3 sets, the value of row 1, parameter 1 starts at 1 * 64 + 24 = 88
        // row-wise, taking an 8-byte SQLLEN, and at (1 * 3 + 1) * 24 = 96 column-wise.
        auto valueAt = [&](size_t row, size_t p) {
            return &buffer[isRowWise ? (row * rowBytes + p * VALUE_SIZE) : ((p * rows + row) * VALUE_SIZE)];
        };
        // For the same row and parameter the indicator is at 64 + 48 + 8 = 120 row-wise, and at
        // 144 + (3 + 1) * 8 = 176 column-wise, behind the six values.
        auto indicatorAt = [&](size_t row, size_t p) {
            const size_t offset = isRowWise
                                      ? (row * rowBytes + parameters * VALUE_SIZE + p * sizeof(SQLLEN))
                                      : (rows * parameters * VALUE_SIZE + (p * rows + row) * sizeof(SQLLEN));
            return reinterpret_cast<SQLLEN*>(&buffer[offset]);
        };
        EXPECT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)sql.c_str(), SQL_NTS))
            << StatementDiagnostics();
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)rows, 0);
        // Row-wise, the driver finds the next set by adding this size to both the value and the
        // indicator address, so it must equal the stride used by the two lambdas.
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_BIND_TYPE,
                       (SQLPOINTER)(isRowWise ? rowBytes : SQL_PARAM_BIND_BY_COLUMN), 0);
        // Binding records addresses, and the data is read at SQLExecute, so binding row 0 once
        // before the buffer is filled is enough. Column-wise, the buffer length passed here is
        // also the step from one value to the next.
        for (size_t p = 0; p < parameters; ++p)
        {
            const SQLUSMALLINT number = static_cast<SQLUSMALLINT>(p + 1);
            EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_BIGINT, 0,
                                                    0, valueAt(0, p), VALUE_SIZE, indicatorAt(0, p)));
        }
        auto fill = [&](size_t row, const ParameterSet& set) {
            for (size_t p = 0; p < parameters; ++p)
            {
                const bool isNull = ("NULL" == set[p]);
                // Clearing the slot first terminates the text, which SQL_NTS relies on, and
                // removes the rest of a longer value from an earlier execution.
                std::memset(valueAt(row, p), 0, VALUE_SIZE);
                std::memcpy(valueAt(row, p), set[p].c_str(), isNull ? 0 : set[p].size());
                *indicatorAt(row, p) = isNull ? SQL_NULL_DATA : SQL_NTS;
            }
        };
        SQLRETURN result = SQL_SUCCESS;
        if (Binding::SINGLE == binding)
        {
            for (const ParameterSet& set : sets)
            {
                fill(0, set);
                result = SQLExecute(m_statement);
                // Stopping at the first failure keeps its return code and diagnostics from being
                // replaced by those of a later set.
                if (!SQL_SUCCEEDED(result))
                {
                    break;
                }
            }
        }
        else
        {
            for (size_t row = 0; row < rows; ++row)
            {
                fill(row, sets[row]);
            }
            result = SQLExecute(m_statement);
        }
        return result;
    }

    // Requires plain SQL_SUCCESS, so SQL_SUCCESS_WITH_INFO fails as well. The check is not fatal,
    // and the caller still goes on to its read-back.
    void ExpectExecuted(const std::string& sql, const std::vector<ParameterSet>& sets, Binding binding,
                        const std::string& keys = std::string())
    {
        const SQLRETURN result = ExecuteSets(sql, sets, binding, keys);
        EXPECT_EQ(SQL_SUCCESS, result) << sql << " (" << BindingName(binding) << ")\n"
                                       << StatementDiagnostics();
    }

    // The rows of the CQL query, sorted.
    TextRows ReadBack(const std::string& cql)
    {
        Connect(CQL_DSN);
        TextRows rows = ::testing::Test::HasFatalFailure() ? TextRows() : Query(cql);
        // Cassandra returns partitions in token order rather than key order; sorting lets the
        // expected rows be listed by key.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    void RunCql(const std::string& cql)
    {
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        ASSERT_NO_FATAL_FAILURE(Run(cql));
    }
};

TEST_F(WriteOrderEndToEndTest, RowWrittenTwiceByOneStatementKeepsTheLastValue)
{
    const std::string table = Table("twice");
    ASSERT_NO_FATAL_FAILURE(CreateTable("twice", "(id int PRIMARY KEY, a int)"));
    // Cassandra settles equal write times by value, and a NULL beats any
    // value: each case makes the earlier value the one such a tie keeps.
    struct Case
    {
        const char* m_sql;
        std::vector<ParameterSet> m_sets;
        const char* m_expected;
    };
    // In the third case a tie would keep the NULL and in the first the 7. The last case puts
    // another row between the two writes of row 1.
    const Case cases[] = {
        {"UPDATE @ SET a = ? WHERE id = ?", {{"7", "1"}, {"5", "1"}}, "5"},
        {"UPDATE @ SET a = ? WHERE id = ?", {{"NULL", "1"}, {"5", "1"}}, "5"},
        {"UPDATE @ SET a = ? WHERE id = ?", {{"9", "1"}, {"8", "1"}, {"NULL", "1"}, {"4", "1"}}, "4"},
        {"INSERT INTO @ (id, a) VALUES (?, ?)", {{"1", "7"}, {"1", "5"}}, "5"},
        {"INSERT INTO @ (id, a) VALUES (?, ?)", {{"1", "NULL"}, {"2", "3"}, {"1", "6"}}, "6"},
    };
    for (Binding binding : BINDINGS)
    {
        for (const Case& write : cases)
        {
            std::string sql = write.m_sql;
            sql.replace(sql.find('@'), 1, table);
            // Resets the cell to 0, which no case expects. Otherwise the 5 left by the first case
            // would let the second pass without writing anything.
            ASSERT_NO_FATAL_FAILURE(RunCql("INSERT INTO " + table + " (id, a) VALUES (1, 0)"));
            // The NULLs have to be really written to compete with the later value; an INSERT's
            // NULL left unset would make the last case pass trivially.
            ExpectExecuted(sql, write.m_sets, binding, "EnableNullInsert=1;");
            EXPECT_EQ((TextRows{{write.m_expected}}), ReadBack("SELECT a FROM " + table + " WHERE id = 1"))
                << sql << " (" << BindingName(binding) << ", " << write.m_sets.size() << " sets)";
        }
    }

    // Statements of a connection land in the order they ran, an UPDATE of a
    // smaller value after an INSERT included.
    for (Binding binding : BINDINGS)
    {
        // Row 1 goes 9, 3. Row 2 goes 9, 2, deleted, 1. On equal write times the 9 and the
        // deletion would win instead.
        ASSERT_NO_FATAL_FAILURE(RunCql("TRUNCATE " + table));
        ExpectExecuted("INSERT INTO " + table + " (id, a) VALUES (?, ?)", {{"1", "9"}, {"2", "9"}}, binding);
        ExpectExecuted("UPDATE " + table + " SET a = ? WHERE id = ?", {{"3", "1"}, {"2", "2"}}, binding);
        ExpectExecuted("DELETE FROM " + table + " WHERE id = ?", {{"2"}}, binding);
        ExpectExecuted("INSERT INTO " + table + " (id, a) VALUES (?, ?)", {{"2", "1"}}, binding);
        EXPECT_EQ((TextRows{{"1", "3"}, {"2", "1"}}),
                  ReadBack("SELECT id, a FROM " + table + " WHERE id IN (1, 2)"))
            << BindingName(binding);
    }
}

TEST_F(WriteOrderEndToEndTest, NullOfAnInsertWithoutNullInsertLeavesOnlyItsOwnRowsCellUnset)
{
    const std::string table = Table("nulls");
    ASSERT_NO_FATAL_FAILURE(CreateTable("nulls", "(k int PRIMARY KEY, a int, b int)"));
    struct Case
    {
        std::vector<ParameterSet> m_sets;
        TextRows m_expected; // rows 1 and 2
    };
    // Row 1 starts as (10, 20). In the second case the NULL moves from a to b between sets, so an
    // unset mark carried over to the next row would lose the 7. In the third, row 1 keeps a = 10
    // through two NULLs and b goes from 20 to 6.
    const Case cases[] = {
        {{{"1", "NULL", "5"}}, {{"1", "10", "5"}}},
        {{{"1", "NULL", "5"}, {"2", "7", "NULL"}}, {{"1", "10", "5"}, {"2", "7", "NULL"}}},
        {{{"2", "7", "NULL"}, {"1", "NULL", "NULL"}, {"1", "NULL", "6"}},
         {{"1", "10", "6"}, {"2", "7", "NULL"}}},
    };
    for (Binding binding : BINDINGS)
    {
        for (const Case& write : cases)
        {
            ASSERT_NO_FATAL_FAILURE(RunCql("TRUNCATE " + table));
            ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k, a, b) VALUES (1, 10, 20)"));
            ExpectExecuted("INSERT INTO " + table + " (k, a, b) VALUES (?, ?, ?)", write.m_sets, binding,
                           "EnableNullInsert=0;");
            EXPECT_EQ(write.m_expected, ReadBack("SELECT k, a, b FROM " + table + " WHERE k IN (1, 2)"))
                << BindingName(binding) << ", " << write.m_sets.size() << " sets";
        }
    }
}

TEST_F(WriteOrderEndToEndTest, CounterChangesByTheAmountGivenAndOtherAssignmentsAreRefused)
{
    const std::string table = Table("counts");
    ASSERT_NO_FATAL_FAILURE(CreateTable("counts", "(k int PRIMARY KEY, c counter, d counter)"));
    for (Binding binding : BINDINGS)
    {
        ASSERT_NO_FATAL_FAILURE(RunCql("TRUNCATE " + table));
        // Counters cannot be inserted, so the starting 10 is added to an absent counter, which
        // counts as 0. The TRUNCATE before it keeps totals from adding up across bindings.
        ASSERT_NO_FATAL_FAILURE(Run("UPDATE " + table + " SET c = c + 10 WHERE k = 1"));
        ASSERT_NO_FATAL_FAILURE(Run("UPDATE " + table + " SET c = c + 10 WHERE k = 2"));
        // One set without parameters, not an empty list: the statement still runs once in each
        // binding.
        ExpectExecuted("UPDATE " + table + " SET c = c + 1 WHERE k = 1", {{}}, binding);
        // Logged batches take no counter.
        ExpectExecuted("UPDATE " + table + " SET c = c + ? WHERE k = ?",
                       {{"2", "1"}, {"3", "1"}, {"-1", "2"}}, binding, "BatchType=0;");
        ExpectExecuted("UPDATE " + table + " SET c = c - ?, d = 1 + d WHERE k = ?", {{"4", "2"}, {"1", "2"}},
                       binding);
        // Row 1 is 10 + 1 + 2 + 3 = 16, with d untouched and so NULL. Row 2 is 10 - 1 - 4 - 1 = 4,
        // and its d is 1 + 1 = 2, added once per set.
        EXPECT_EQ((TextRows{{"1", "16", "NULL"}, {"2", "4", "2"}}),
                  ReadBack("SELECT k, c, d FROM " + table + " WHERE k IN (1, 2)"))
            << BindingName(binding);
    }

    // What a counter cannot do is refused before anything is written.
    const std::pair<std::string, ParameterSet> refused[] = {
        {"UPDATE @ SET c = 5 WHERE k = 1", {}},
        {"UPDATE @ SET c = c * 2 WHERE k = 1", {}},
        {"UPDATE @ SET c = d + 1 WHERE k = 1", {}},
        {"UPDATE @ SET c = 1 - c WHERE k = 1", {}},
        {"UPDATE @ SET c = c + ? WHERE k = ?", {"NULL", "1"}},
        {"INSERT INTO @ (k, c) VALUES (3, 1)", {}},
    };
    for (const auto& statement : refused)
    {
        std::string sql = statement.first;
        sql.replace(sql.find('@'), 1, table);
        // ExecuteSets expects SQLPrepare to succeed, so the refusal has to come from SQLExecute.
        EXPECT_EQ(SQL_ERROR, ExecuteSets(sql, {statement.second}, Binding::SINGLE)) << sql;
        const std::string diagnostics = StatementDiagnostics();
        // Position 0 means the first diagnostic has this SQLSTATE; the word checked next ties the
        // error to the counter rule rather than to some other failure.
        EXPECT_EQ(0u, diagnostics.find("HY000:")) << sql << "\n" << diagnostics;
        EXPECT_NE(std::string::npos, diagnostics.find("counter")) << sql << "\n" << diagnostics;
    }
    // Read without a WHERE so that a row 3 from the refused INSERT would show up; the values are
    // those the last binding left.
    EXPECT_EQ((TextRows{{"1", "16", "NULL"}, {"2", "4", "2"}}), ReadBack("SELECT k, c, d FROM " + table));
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
