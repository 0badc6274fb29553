// Parameter arrays through unixODBC and the driver library in SQL mode where
// one set cannot be written: the statuses, the processed count, SQLRowCount,
// the return code and the failure's row number must say what the table
// holds as soon as the call returns, and nothing may be written later (at
// SQLCancel, SQLFreeStmt or when the statement is freed). The table is read
// back on a connection of its own in CQL mode.
#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "h86_param_status_e2e";
constexpr size_t VALUE_WIDTH = 16;

// What makes the bad set fail: text that is no integer for the int column
// (the driver's conversion), an empty partition key (refused by the driver as
// the row is written), or a key longer than Cassandra takes (refused by
// Cassandra with the batch that holds it).
enum class Fault
{
    Conversion,
    EmptyKey,
    LongKey
};

// (k, v) of the sets, as bound.
struct ParameterSets
{
    std::vector<std::string> m_keys;
    std::vector<std::string> m_values;
};

// What one execution reported.
struct Outcome
{
    SQLRETURN m_result = SQL_ERROR;
    std::vector<SQLUSMALLINT> m_statuses;
    SQLULEN m_processed = 0;
    // The header's SQL_DIAG_ROW_COUNT, also after a failure.
    SQLLEN m_headerRowCount = -2;
    std::string m_diagnostics;
    // SQL_DIAG_ROW_NUMBER of the first record with that SQLSTATE.
    std::map<std::string, SQLLEN> m_rowNumbers;
};

class ParameterArrayStatusEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    ParameterArrayStatusEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    // A fresh (k text PRIMARY KEY, v int) table; the statement is left on a
    // connection in SQL mode.
    std::string MakeTable(const std::string& name)
    {
        EXPECT_NO_FATAL_FAILURE(CreateTable(name, "(k text PRIMARY KEY, v int)"));
        EXPECT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
        return Table(name);
    }

    // Every "k=v" of the table whose key starts with prefix, read on a
    // connection of its own so that the statement under test lives on.
    std::set<std::string> ReadTable(const std::string& table, const std::string& prefix)
    {
        std::set<std::string> rows;
        SQLHDBC connection = SQL_NULL_HDBC;
        SQLHSTMT statement = SQL_NULL_HSTMT;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        const std::string text = std::string("DSN=") + CQL_DSN + ";";
        const SQLRETURN connected = SQLDriverConnect(connection, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS, nullptr,
                                                     0, nullptr, SQL_DRIVER_NOPROMPT);
        EXPECT_TRUE(SQL_SUCCEEDED(connected)) << Diagnostics(SQL_HANDLE_DBC, connection);
        if (SQL_SUCCEEDED(connected))
        {
            SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
            const std::string query = "SELECT k, v FROM " + table;
            EXPECT_EQ(SQL_SUCCESS, SQLExecDirect(statement, (SQLCHAR*)query.c_str(), SQL_NTS))
                << Diagnostics(SQL_HANDLE_STMT, statement);
            while (SQL_SUCCEEDED(SQLFetch(statement)))
            {
                char key[64] = {};
                char value[64] = {};
                SQLLEN indicator = 0;
                SQLGetData(statement, 1, SQL_C_CHAR, key, sizeof(key), &indicator);
                SQLGetData(statement, 2, SQL_C_CHAR, value, sizeof(value), &indicator);
                if (0 == std::string(key).rfind(prefix, 0))
                {
                    rows.insert(std::string(key) + "=" + ((SQL_NULL_DATA == indicator) ? "NULL" : value));
                }
            }
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
            SQLDisconnect(connection);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
        return rows;
    }

    // Binds the sets to INSERT INTO table (k, v) VALUES (?, ?), prepared on
    // the statement, row-wise (per set the key, its length, the value, its
    // length) or column-wise (the same fields as arrays, one after another).
    // The buffer lives in the fixture until the next call.
    void BindSets(const ParameterSets& sets, bool isRowWise, Outcome& outcome)
    {
        m_setCount = sets.m_keys.size();
        m_isRowWise = isRowWise;
        size_t keyWidth = 8;
        for (const std::string& key : sets.m_keys)
        {
            keyWidth = std::max(keyWidth, (key.size() + 8) / 8 * 8);
        }
        m_keyWidth = keyWidth;
        m_recordSize = keyWidth + VALUE_WIDTH + 2 * sizeof(SQLLEN);
        m_buffer.assign(m_recordSize * m_setCount, 0);
        for (size_t set = 0; set < m_setCount; ++set)
        {
            sets.m_keys[set].copy(Field(KEY_FIELD, set), keyWidth - 1);
            sets.m_values[set].copy(Field(VALUE_FIELD, set), VALUE_WIDTH - 1);
            *LengthOf(KEY_FIELD, set) = static_cast<SQLLEN>(sets.m_keys[set].size());
            *LengthOf(VALUE_FIELD, set) = static_cast<SQLLEN>(sets.m_values[set].size());
        }
        outcome.m_statuses.assign(m_setCount, 0xFFFF);
        EXPECT_EQ(SQL_SUCCESS,
                  SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_BIND_TYPE,
                                 (SQLPOINTER)(isRowWise ? m_recordSize : SQL_PARAM_BIND_BY_COLUMN), 0));
        EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)m_setCount, 0));
        EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_STATUS_PTR, outcome.m_statuses.data(), 0));
        EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMS_PROCESSED_PTR, &outcome.m_processed, 0));
        EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, keyWidth,
                                                0, Field(KEY_FIELD, 0), keyWidth, LengthOf(KEY_FIELD, 0)));
        EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_INTEGER, 0, 0,
                                                Field(VALUE_FIELD, 0), VALUE_WIDTH, LengthOf(VALUE_FIELD, 0)));
    }

    // Where a field of a set lies in the buffer BindSets bound, and its
    // length.
    char* Field(size_t field, size_t set)
    {
        const size_t width = (KEY_FIELD == field) ? m_keyWidth : VALUE_WIDTH;
        const size_t offset = (KEY_FIELD == field) ? 0 : m_keyWidth + sizeof(SQLLEN);
        return m_isRowWise ? &m_buffer[set * m_recordSize + offset] : &m_buffer[offset * m_setCount + set * width];
    }
    SQLLEN* LengthOf(size_t field, size_t set)
    {
        const size_t offset = ((KEY_FIELD == field) ? m_keyWidth : m_recordSize - sizeof(SQLLEN));
        return reinterpret_cast<SQLLEN*>(m_isRowWise ? &m_buffer[set * m_recordSize + offset]
                                                     : &m_buffer[offset * m_setCount + set * sizeof(SQLLEN)]);
    }

    // Reads what the call that ran the sets returned with.
    void ReadOutcome(SQLRETURN result, Outcome& outcome)
    {
        outcome.m_result = result;
        outcome.m_diagnostics = StatementDiagnostics();
        for (SQLSMALLINT record = 1;; ++record)
        {
            SQLCHAR state[6] = {};
            SQLLEN row = -99;
            if (!SQL_SUCCEEDED(SQLGetDiagField(SQL_HANDLE_STMT, m_statement, record, SQL_DIAG_SQLSTATE, state,
                                               sizeof(state), nullptr)) ||
                !SQL_SUCCEEDED(SQLGetDiagField(SQL_HANDLE_STMT, m_statement, record, SQL_DIAG_ROW_NUMBER, &row, 0,
                                               nullptr)))
            {
                break;
            }
            outcome.m_rowNumbers.emplace(reinterpret_cast<char*>(state), row);
        }
        SQLGetDiagField(SQL_HANDLE_STMT, m_statement, 0, SQL_DIAG_ROW_COUNT, &outcome.m_headerRowCount, 0,
                        nullptr);
    }

    // The sets' rows before set bad (1-based) as ReadTable gives them.
    static std::set<std::string> RowsBefore(const ParameterSets& sets, size_t bad)
    {
        std::set<std::string> rows;
        for (size_t set = 0; set + 1 < bad; ++set)
        {
            rows.insert(sets.m_keys[set] + "=" + sets.m_values[set]);
        }
        return rows;
    }

    // Sets before the bad one written and successful, the bad one an error
    // whose diagnostic names it, later ones unused, or errors when they ran
    // (their rows went in the batch Cassandra refused); the call fails, the
    // bad set being the last one too.
    static void ExpectReported(const Outcome& outcome, size_t bad, const std::string& state,
                               const std::string& label, bool isLaterRun = false)
    {
        const SQLUSMALLINT later = isLaterRun ? SQL_PARAM_ERROR : SQL_PARAM_UNUSED;
        for (size_t set = 1; set <= outcome.m_statuses.size(); ++set)
        {
            const SQLUSMALLINT expected =
                (set < bad) ? SQL_PARAM_SUCCESS : ((set == bad) ? SQL_PARAM_ERROR : later);
            EXPECT_EQ(expected, outcome.m_statuses[set - 1]) << label << ": set " << set << "\n"
                                                             << outcome.m_diagnostics;
        }
        EXPECT_EQ(isLaterRun ? outcome.m_statuses.size() : bad, outcome.m_processed) << label;
        EXPECT_EQ(SQL_ERROR, outcome.m_result) << label << "\n" << outcome.m_diagnostics;
        EXPECT_EQ(static_cast<SQLLEN>(bad - 1), outcome.m_headerRowCount) << label;
        const auto failure = outcome.m_rowNumbers.find(state);
        ASSERT_TRUE(outcome.m_rowNumbers.end() != failure) << label << "\n" << outcome.m_diagnostics;
        EXPECT_EQ(static_cast<SQLLEN>(bad), failure->second) << label << "\n" << outcome.m_diagnostics;
    }

    // Frees the statement under test and takes a new one on the same
    // connection.
    void RenewStatement()
    {
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_statement));
        m_statement = SQL_NULL_HSTMT;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    static constexpr size_t KEY_FIELD = 0;
    static constexpr size_t VALUE_FIELD = 1;
    std::vector<char> m_buffer;
    size_t m_setCount = 0;
    bool m_isRowWise = false;
    size_t m_keyWidth = 0;
    size_t m_recordSize = 0;
};

TEST_F(ParameterArrayStatusEndToEndTest, ABadSetLeavesTheSetsBeforeItWrittenAtOnceAndNothingAfterwards)
{
    struct BadSetCase
    {
        size_t m_sets;
        size_t m_bad;
        bool m_isRowWise;
        Fault m_fault;
    };
    const BadSetCase cases[] = {
        {1, 1, false, Fault::Conversion}, {2, 2, false, Fault::Conversion}, {4, 3, false, Fault::Conversion},
        {3, 1, false, Fault::Conversion}, {1, 1, true, Fault::Conversion},  {2, 2, true, Fault::Conversion},
        {4, 3, true, Fault::Conversion},  {3, 1, true, Fault::Conversion},  {1, 1, false, Fault::EmptyKey},
        {2, 2, true, Fault::EmptyKey},    {4, 3, false, Fault::EmptyKey},   {3, 1, true, Fault::EmptyKey},
        {2, 2, false, Fault::LongKey},    {4, 3, true, Fault::LongKey},     {1, 1, true, Fault::LongKey},
    };
    const std::string table = MakeTable("bad_sets");
    const std::string insert = "INSERT INTO " + table + " (k, v) VALUES (?, ?)";
    for (size_t index = 0; index < sizeof(cases) / sizeof(cases[0]); ++index)
    {
        const BadSetCase& bad = cases[index];
        const bool isConversion = Fault::Conversion == bad.m_fault;
        const char* const faults[] = {", no integer", ", empty key", ", long key"};
        const std::string label = "set " + std::to_string(bad.m_bad) + " of " + std::to_string(bad.m_sets) +
                                  (bad.m_isRowWise ? " row-wise" : " column-wise") +
                                  faults[static_cast<int>(bad.m_fault)];
        const std::string prefix = "c" + std::to_string(index) + "_";
        ParameterSets sets;
        for (size_t set = 1; set <= bad.m_sets; ++set)
        {
            sets.m_keys.push_back(prefix + std::to_string(set));
            sets.m_values.push_back(std::to_string(100 * index + set));
        }
        const std::string badValues[] = {"abc", "", std::string(70000, 'k')};
        (isConversion ? sets.m_values : sets.m_keys)[bad.m_bad - 1] = badValues[static_cast<int>(bad.m_fault)];
        const std::set<std::string> expected = RowsBefore(sets, bad.m_bad);

        ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
        Outcome outcome;
        ASSERT_NO_FATAL_FAILURE(BindSets(sets, bad.m_isRowWise, outcome));
        ReadOutcome(SQLExecute(m_statement), outcome);
        const char* const states[] = {"22018", "23000", "42000"};
        ExpectReported(outcome, bad.m_bad, states[static_cast<int>(bad.m_fault)], label,
                       Fault::LongKey == bad.m_fault);
        EXPECT_EQ(expected, ReadTable(table, prefix)) << label << ": after SQLExecute";

        SQLCancel(m_statement);
        EXPECT_EQ(expected, ReadTable(table, prefix)) << label << ": after SQLCancel";
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
        EXPECT_EQ(expected, ReadTable(table, prefix)) << label << ": after SQLFreeStmt(SQL_CLOSE)";
        RenewStatement();
        EXPECT_EQ(expected, ReadTable(table, prefix)) << label << ": after the statement was freed";
    }
}

TEST_F(ParameterArrayStatusEndToEndTest, ExecutingAgainAfterABadSetWritesOnlyTheNewSets)
{
    // The same prepared statement executed again with other sets, all good:
    // the table holds the first execution's sets before its bad one and the
    // second's, nothing else, before and after the statement is freed.
    const std::string table = MakeTable("again");
    const std::string insert = "INSERT INTO " + table + " (k, v) VALUES (?, ?)";
    ParameterSets sets{{"a_1", "a_2", "a_3", "a_4"}, {"1", "2", "abc", "4"}};
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
    Outcome failed;
    ASSERT_NO_FATAL_FAILURE(BindSets(sets, false, failed));
    ReadOutcome(SQLExecute(m_statement), failed);
    ExpectReported(failed, 3, "22018", "first execution");
    EXPECT_EQ((std::set<std::string>{"a_1=1", "a_2=2"}), ReadTable(table, "a_"));

    // New keys and values in the same buffers: only these may appear.
    sets = ParameterSets{{"a_5", "a_6", "a_7", "a_8"}, {"5", "6", "7", "8"}};
    Outcome mended;
    ASSERT_NO_FATAL_FAILURE(BindSets(sets, false, mended));
    EXPECT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
    EXPECT_EQ((std::vector<SQLUSMALLINT>(4, SQL_PARAM_SUCCESS)), mended.m_statuses);
    EXPECT_EQ(4u, mended.m_processed);
    const std::set<std::string> all{"a_1=1", "a_2=2", "a_5=5", "a_6=6", "a_7=7", "a_8=8"};
    EXPECT_EQ(all, ReadTable(table, "a_"));
    RenewStatement();
    EXPECT_EQ(all, ReadTable(table, "a_"));
}

TEST_F(ParameterArrayStatusEndToEndTest, DataAtExecutionWithABadSetWritesNothingLater)
{
    const std::string table = MakeTable("at_execution");
    const std::string insert = "INSERT INTO " + table + " (k, v) VALUES (?, ?)";

    // Set 1's value comes at execution, set 2's bound value is no integer:
    // SQLParamData runs the sets and answers for them.
    ParameterSets sets{{"d_1", "d_2", "d_3"}, {"", "abc", "3"}};
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
    Outcome outcome;
    ASSERT_NO_FATAL_FAILURE(BindSets(sets, false, outcome));
    *LengthOf(VALUE_FIELD, 0) = SQL_DATA_AT_EXEC;
    ASSERT_EQ(SQL_NEED_DATA, SQLExecute(m_statement)) << StatementDiagnostics();
    SQLPOINTER token = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, SQLParamData(m_statement, &token)) << StatementDiagnostics();
    ASSERT_EQ(SQL_SUCCESS, SQLPutData(m_statement, (SQLPOINTER) "11", 2)) << StatementDiagnostics();
    ReadOutcome(SQLParamData(m_statement, &token), outcome);
    ExpectReported(outcome, 2, "22018", "bad bound set after data at execution");
    EXPECT_EQ((std::set<std::string>{"d_1=11"}), ReadTable(table, "d_"));
    RenewStatement();
    EXPECT_EQ((std::set<std::string>{"d_1=11"}), ReadTable(table, "d_"));

    // Set 2's value at execution is no integer: SQLPutData refuses it before
    // any set ran, and nothing is written then or later.
    sets = ParameterSets{{"e_1", "e_2", "e_3"}, {"1", "", "3"}};
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
    Outcome refused;
    ASSERT_NO_FATAL_FAILURE(BindSets(sets, false, refused));
    *LengthOf(VALUE_FIELD, 1) = SQL_DATA_AT_EXEC;
    ASSERT_EQ(SQL_NEED_DATA, SQLExecute(m_statement)) << StatementDiagnostics();
    ASSERT_EQ(SQL_NEED_DATA, SQLParamData(m_statement, &token)) << StatementDiagnostics();
    EXPECT_EQ(SQL_ERROR, SQLPutData(m_statement, (SQLPOINTER) "abc", 3));
    EXPECT_NE(std::string::npos, StatementDiagnostics().find("22018")) << StatementDiagnostics();
    EXPECT_EQ(std::set<std::string>(), ReadTable(table, "e_"));
    SQLCancel(m_statement);
    RenewStatement();
    EXPECT_EQ(std::set<std::string>(), ReadTable(table, "e_"));
}

// A value of the second set that the int column cannot take, bound as
// pyodbc's fast_executemany binds text, an int and a float: the record
// names the column, the value and the set.
TEST_F(ParameterArrayStatusEndToEndTest, ARecordOfABadSetNamesTheColumnTheValueAndTheSet)
{
    const std::string table = MakeTable("named");
    const std::string insert = "INSERT INTO " + table + " (k, v) VALUES (?, ?)";
    char keys[2][8] = {"n_1", "n_2"};
    SQLLEN keyLengths[2] = {SQL_NTS, SQL_NTS};
    const struct
    {
        SQLSMALLINT m_cType;
        SQLSMALLINT m_sqlType;
        std::vector<char> m_values; // two values, each m_width bytes
        size_t m_width;
        const char* m_state;
        const char* m_shown;
    } cases[] = {
        {SQL_C_CHAR, SQL_INTEGER, {'7', 0, 0, 0, 'n', '/', 'a', 0}, 4, "22018", "'n/a'"},
        // 7 and 2^40, little-endian.
        {SQL_C_SBIGINT,
         SQL_INTEGER,
         {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
         8,
         "22003",
         "'1099511627776'"},
        {SQL_C_DOUBLE, SQL_INTEGER, {}, 8, "22003", "'NaN'"},
    };
    for (const auto& c : cases)
    {
        std::vector<char> values = c.m_values;
        if (values.empty())
        {
            const double numbers[2] = {7.0, std::numeric_limits<double>::quiet_NaN()};
            const char* bytes = reinterpret_cast<const char*>(numbers);
            values.assign(bytes, bytes + sizeof(numbers));
        }
        SCOPED_TRACE(c.m_shown);
        const SQLLEN length = (SQL_C_CHAR == c.m_cType) ? SQL_NTS : 0;
        SQLLEN valueLengths[2] = {length, length};
        SQLUSMALLINT statuses[2] = {};
        ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)2, 0));
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_STATUS_PTR, statuses, 0));
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 8, 0,
                                                keys, 8, keyLengths));
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, c.m_cType, c.m_sqlType, 0, 0,
                                                values.data(), static_cast<SQLLEN>(c.m_width), valueLengths));
        EXPECT_EQ(SQL_ERROR, SQLExecute(m_statement));
        const std::string diagnostics = StatementDiagnostics();
        EXPECT_EQ(c.m_state, diagnostics.substr(0, 5)) << diagnostics;
        EXPECT_NE(std::string::npos, diagnostics.find(c.m_shown)) << diagnostics;
        EXPECT_NE(std::string::npos, diagnostics.find("column v")) << diagnostics;
        EXPECT_NE(std::string::npos, diagnostics.find("(parameter set 2)")) << diagnostics;
        EXPECT_EQ(SQL_PARAM_SUCCESS, statuses[0]);
        EXPECT_EQ(SQL_PARAM_ERROR, statuses[1]);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
    EXPECT_EQ((std::set<std::string>{"n_1=7"}), ReadTable(table, "n_"));
}

// An array whose every set is SQL_PARAM_IGNORE has nothing to do: success,
// nothing processed or written, no row counted.
TEST_F(ParameterArrayStatusEndToEndTest, AnArrayOfIgnoredSetsSucceedsAndWritesNothing)
{
    const std::string table = MakeTable("ignored");
    const std::string insert = "INSERT INTO " + table + " (k, v) VALUES (?, ?)";
    ParameterSets sets{{"i_1", "i_2"}, {"1", "2"}};
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
    Outcome outcome;
    ASSERT_NO_FATAL_FAILURE(BindSets(sets, false, outcome));
    SQLUSMALLINT operations[2] = {SQL_PARAM_IGNORE, SQL_PARAM_IGNORE};
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_OPERATION_PTR, operations, 0));
    EXPECT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
    EXPECT_EQ((std::vector<SQLUSMALLINT>{SQL_PARAM_UNUSED, SQL_PARAM_UNUSED}), outcome.m_statuses);
    EXPECT_EQ(0u, outcome.m_processed);
    SQLLEN rows = -1;
    EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &rows)) << StatementDiagnostics();
    EXPECT_EQ(0, rows);
    EXPECT_EQ(std::set<std::string>(), ReadTable(table, "i_"));
    // The statement runs again with the sets proceeding.
    operations[1] = SQL_PARAM_PROCEED;
    EXPECT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
    EXPECT_EQ((std::set<std::string>{"i_2=2"}), ReadTable(table, "i_"));
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
