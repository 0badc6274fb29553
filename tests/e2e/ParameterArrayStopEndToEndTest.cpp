// Parameter arrays through unixODBC and the driver library in SQL mode whose
// run stops at a set that cannot be written: the call fails (SQL_ERROR)
// whichever set it is, the last one included, and the failure's record
// names its set, the column and the value whichever layer converts the
// value. The statuses, the processed count and the table (read
// back in CQL mode) agree with what the call returned.
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "pa_array_stop_e2e";
constexpr size_t FIELD_WIDTH = 16;

enum class Kind
{
    Insert,
    Update,
    InsertSelect
};

// What one SQLExecute of the array reported.
struct Outcome
{
    SQLRETURN m_result = SQL_ERROR;
    std::vector<SQLUSMALLINT> m_statuses;
    SQLULEN m_processed = 0;
    std::string m_diagnostics;
    // SQL_DIAG_ROW_NUMBER and text of the first 22018 record; -99 when there
    // is none.
    SQLLEN m_conversionRow = -99;
    std::string m_conversionMessage;
    // The text of the first record.
    std::string m_firstMessage;
    // The header's SQL_DIAG_ROW_COUNT (unixODBC refuses SQLRowCount after
    // SQL_ERROR).
    SQLLEN m_headerRowCount = -2;
};

class ParameterArrayStopEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    ParameterArrayStopEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    // Runs the statement over the sets (key, value text) bound column-wise:
    // the value as SQL_VARCHAR (the engine converts it) or SQL_INTEGER (the
    // driver converts it before the engine sees it); the value is the first
    // parameter of an UPDATE or INSERT ... SELECT, the second of an INSERT.
    Outcome Execute(const std::string& text, bool isValueFirst, bool isValueText,
                    const std::vector<std::pair<std::string, std::string>>& sets, SQLSMALLINT typedAs = SQL_INTEGER)
    {
        Outcome outcome;
        const size_t count = sets.size();
        std::vector<char> keys(count * FIELD_WIDTH, 0);
        std::vector<char> values(count * FIELD_WIDTH, 0);
        std::vector<SQLLEN> keyLengths(count);
        std::vector<SQLLEN> valueLengths(count);
        for (size_t set = 0; set < count; ++set)
        {
            sets[set].first.copy(&keys[set * FIELD_WIDTH], FIELD_WIDTH - 1);
            sets[set].second.copy(&values[set * FIELD_WIDTH], FIELD_WIDTH - 1);
            keyLengths[set] = static_cast<SQLLEN>(sets[set].first.size());
            valueLengths[set] = static_cast<SQLLEN>(sets[set].second.size());
        }
        outcome.m_statuses.assign(count, 0xFFFF);
        EXPECT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS))
            << StatementDiagnostics();
        EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)count, 0));
        EXPECT_EQ(SQL_SUCCESS,
                  SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_STATUS_PTR, outcome.m_statuses.data(), 0));
        EXPECT_EQ(SQL_SUCCESS,
                  SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMS_PROCESSED_PTR, &outcome.m_processed, 0));
        const SQLUSMALLINT keyNumber = isValueFirst ? 2 : 1;
        const SQLUSMALLINT valueNumber = isValueFirst ? 1 : 2;
        const SQLSMALLINT valueType = isValueText ? SQL_VARCHAR : typedAs;
        EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, keyNumber, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                                FIELD_WIDTH, 0, keys.data(), FIELD_WIDTH, keyLengths.data()));
        EXPECT_EQ(SQL_SUCCESS,
                  SQLBindParameter(m_statement, valueNumber, SQL_PARAM_INPUT, SQL_C_CHAR, valueType,
                                   (isValueText || (SQL_DECIMAL == typedAs)) ? FIELD_WIDTH : 0, 0, values.data(), FIELD_WIDTH,
                                   valueLengths.data()));
        outcome.m_result = SQLExecute(m_statement);
        outcome.m_diagnostics = StatementDiagnostics();
        SQLCHAR first[1024] = {};
        SQLGetDiagField(SQL_HANDLE_STMT, m_statement, 1, SQL_DIAG_MESSAGE_TEXT, first, sizeof(first), nullptr);
        outcome.m_firstMessage = reinterpret_cast<char*>(first);
        for (SQLSMALLINT record = 1;; ++record)
        {
            SQLCHAR state[6] = {};
            SQLLEN row = -99;
            if (!SQL_SUCCEEDED(SQLGetDiagField(SQL_HANDLE_STMT, m_statement, record, SQL_DIAG_SQLSTATE, state,
                                               sizeof(state), nullptr)))
            {
                break;
            }
            SQLGetDiagField(SQL_HANDLE_STMT, m_statement, record, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr);
            if ((std::string("22018") == reinterpret_cast<char*>(state)) && (-99 == outcome.m_conversionRow))
            {
                outcome.m_conversionRow = row;
                SQLCHAR text[1024] = {};
                SQLGetDiagField(SQL_HANDLE_STMT, m_statement, record, SQL_DIAG_MESSAGE_TEXT, text,
                                sizeof(text), nullptr);
                outcome.m_conversionMessage = reinterpret_cast<char*>(text);
            }
        }
        SQLGetDiagField(SQL_HANDLE_STMT, m_statement, 0, SQL_DIAG_ROW_COUNT, &outcome.m_headerRowCount, 0,
                        nullptr);
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)1, 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
        return outcome;
    }

    // Every key=value of the table, read in CQL mode.
    std::map<std::string, std::string> ReadTable(const std::string& table)
    {
        EXPECT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        std::map<std::string, std::string> rows;
        for (const std::vector<std::string>& row : Query("SELECT k, v FROM " + table))
        {
            rows[row[0]] = row[1];
        }
        return rows;
    }
};

TEST_F(ParameterArrayStopEndToEndTest, AnArrayThatStopsAtAFailedSetFailsAndNamesTheSet)
{
    // Set bad's value is "abc", no integer for the int column; the others
    // are written as they come. Rows that exist before (value "0") are those
    // an UPDATE matches: sets of other keys match no row.
    struct StopCase
    {
        const char* m_name;
        Kind m_kind;
        size_t m_sets;
        size_t m_bad;
        bool m_isValueText;
        std::vector<size_t> m_existing;
    };
    const StopCase cases[] = {
        {"insert, set 2 of 4", Kind::Insert, 4, 2, false, {}},
        {"insert, set 4 of 4", Kind::Insert, 4, 4, false, {}},
        {"insert, text value, set 2 of 4", Kind::Insert, 4, 2, true, {}},
        {"update of no rows, set 3 of 5", Kind::Update, 5, 3, false, {}},
        {"update of no rows, set 3 of 3", Kind::Update, 3, 3, false, {}},
        {"update, text value, set 2 of 4", Kind::Update, 4, 2, true, {1, 2, 3, 4}},
        {"insert select, text value, set 2 of 4", Kind::InsertSelect, 4, 2, true, {}},
    };
    ASSERT_NO_FATAL_FAILURE(CreateTable("pa_stop", "(k text PRIMARY KEY, v int)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("pa_stop_source", "(k text PRIMARY KEY, v int)"));
    const std::string table = Table("pa_stop");
    const std::string source = Table("pa_stop_source");
    for (size_t index = 0; index < sizeof(cases) / sizeof(cases[0]); ++index)
    {
        const StopCase& stop = cases[index];
        SCOPED_TRACE(stop.m_name);
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        ASSERT_NO_FATAL_FAILURE(Run("TRUNCATE " + table));
        std::vector<std::pair<std::string, std::string>> sets;
        std::map<std::string, std::string> expected;
        for (size_t set = 1; set <= stop.m_sets; ++set)
        {
            const std::string key = "c" + std::to_string(index) + "_" + std::to_string(set);
            sets.emplace_back(key, (set == stop.m_bad) ? "abc" : std::to_string(10 * set));
            ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + source + " (k, v) VALUES ('" + key + "', 1)"));
        }
        for (const size_t set : stop.m_existing)
        {
            ASSERT_NO_FATAL_FAILURE(
                Run("INSERT INTO " + table + " (k, v) VALUES ('" + sets[set - 1].first + "', 0)"));
            expected[sets[set - 1].first] = "0";
        }
        SQLLEN written = 0;
        for (size_t set = 1; set < stop.m_bad; ++set)
        {
            if ((Kind::Update != stop.m_kind) || (0 != expected.count(sets[set - 1].first)))
            {
                expected[sets[set - 1].first] = sets[set - 1].second;
                ++written;
            }
        }

        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
        const char* const texts[] = {"INSERT INTO %t (k, v) VALUES (?, ?)", "UPDATE %t SET v = ? WHERE k = ?",
                                     "INSERT INTO %t (k, v) SELECT k, ? FROM %s WHERE k = ?"};
        std::string text = texts[static_cast<int>(stop.m_kind)];
        text.replace(text.find("%t"), 2, table);
        if (std::string::npos != text.find("%s"))
        {
            text.replace(text.find("%s"), 2, source);
        }
        const Outcome outcome = Execute(text, Kind::Insert != stop.m_kind, stop.m_isValueText, sets);

        // A set not written fails the call, the last set's too: the sets
        // before it stay written, as the statuses and the row count say.
        EXPECT_EQ(SQL_ERROR, outcome.m_result) << outcome.m_diagnostics;
        for (size_t set = 1; set <= stop.m_sets; ++set)
        {
            const SQLUSMALLINT status = (set < stop.m_bad)    ? SQL_PARAM_SUCCESS
                                        : (set == stop.m_bad) ? SQL_PARAM_ERROR
                                                              : SQL_PARAM_UNUSED;
            EXPECT_EQ(status, outcome.m_statuses[set - 1]) << "set " << set << "\n" << outcome.m_diagnostics;
        }
        EXPECT_EQ(stop.m_bad, outcome.m_processed);
        EXPECT_EQ(static_cast<SQLLEN>(stop.m_bad), outcome.m_conversionRow) << outcome.m_diagnostics;
        // The text alone finds the bad line: its set, the column and the value
        // (applications such as pyodbc show the text and nothing else).
        for (const std::string& named : {"(parameter set " + std::to_string(stop.m_bad) + ")",
                                         std::string("column v"), std::string("'abc'")})
        {
            EXPECT_NE(std::string::npos, outcome.m_conversionMessage.find(named))
                << named << " in " << outcome.m_conversionMessage;
        }
        EXPECT_EQ(written, outcome.m_headerRowCount);
        const std::map<std::string, std::string> stored = ReadTable(table);
        std::map<std::string, std::string> own;
        for (const auto& row : stored)
        {
            if (0 == row.first.rfind("c" + std::to_string(index) + "_", 0))
            {
                own.insert(row);
            }
        }
        EXPECT_EQ(expected, own);
    }
}

// A value its column cannot take, bound as text or as the column's type,
// rows bound as they come or kept until the end (EnableNullInsert=0),
// whichever layer refuses it: the record names the set, the column and the
// value.
TEST_F(ParameterArrayStopEndToEndTest, ARefusedValueNamesItsSetColumnAndValue)
{
    const struct
    {
        const char* m_type;
        SQLSMALLINT m_sqlType;
        const char* m_good;
        std::vector<std::string> m_refused;
    } columns[] = {{"int", SQL_INTEGER, "1", {"n/a", "1,5", "NaN"}},
                   {"decimal", SQL_DECIMAL, "1", {"n/a", "1,5", "NaN"}},
                   {"double", SQL_DOUBLE, "1", {"n/a", "1,5"}},
                   {"inet", SQL_VARCHAR, "10.0.0.1", {"n/a", "1,5"}}};
    for (const auto& column : columns)
    {
        const std::string name = std::string("pa_value_") + column.m_type;
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        ASSERT_NO_FATAL_FAILURE(CreateTable(name, std::string("(k text PRIMARY KEY, v ") + column.m_type + ")"));
        const std::string text = "INSERT INTO " + Table(name) + " (k, v) VALUES (?, ?)";
        for (const char* keys : {"QueryMode=0;", "QueryMode=0;EnableNullInsert=0;"})
        {
            ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, keys));
            for (const std::string& value : column.m_refused)
            {
                for (const bool isValueText : {true, false})
                {
                    SCOPED_TRACE(std::string(column.m_type) + " " + value + (isValueText ? " as text " : " as typed ") +
                                 keys);
                    const Outcome outcome = Execute(text, false, isValueText,
                                                    {{"a", column.m_good}, {"b", value}, {"c", column.m_good}},
                                                    column.m_sqlType);
                    EXPECT_EQ(SQL_ERROR, outcome.m_result) << outcome.m_diagnostics;
                    for (const std::string& named :
                         {std::string("(parameter set 2)"), std::string("column v"), "'" + value + "'"})
                    {
                        EXPECT_NE(std::string::npos, outcome.m_firstMessage.find(named))
                            << named << " in " << outcome.m_diagnostics;
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
