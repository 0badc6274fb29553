// Parameters through unixODBC and the driver library in SQL mode where the
// binding decides the answer: a marker SQL takes nowhere (QueryMode 2 must
// report SQL's refusal, the CQL fall-back taking no markers), a query's
// parameter array with a set that cannot be converted, an unsigned C integer
// beyond the SQL type it is declared as, and SQL_C_BIT in arithmetic. Stored
// values are read back through CQL.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "parambind_e2e";

// The SQLSTATE and native error of the first record ("" and 0 for none).
struct FirstRecord
{
    std::string m_state;
    SQLINTEGER m_native = 0;
};

FirstRecord ReadFirstRecord(SQLHSTMT statement)
{
    FirstRecord record;
    SQLCHAR state[6] = {};
    SQLCHAR message[1024] = {};
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state, &record.m_native, message,
                                    sizeof(message), &length)))
    {
        record.m_state = reinterpret_cast<char*>(state);
    }
    return record;
}

class ParameterBindingEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    ParameterBindingEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    // A table (id int PRIMARY KEY, k int, v int, b boolean, vi varint) of
    // three rows; the statement is left on a connection in the query mode.
    std::string MakeTable(const std::string& queryMode)
    {
        const std::string name = TestTableName();
        EXPECT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        EXPECT_NO_FATAL_FAILURE(
            CreateTable(name, "(id int PRIMARY KEY, k int, v int, b boolean, vi varint)"));
        const std::string table = Table(name);
        EXPECT_NO_FATAL_FAILURE(
            Run("INSERT INTO " + table + " (id, k, v, b, vi) VALUES (1, 1, 10, true, 0)"));
        EXPECT_NO_FATAL_FAILURE(
            Run("INSERT INTO " + table + " (id, k, v, b, vi) VALUES (2, 1, 20, false, 0)"));
        EXPECT_NO_FATAL_FAILURE(
            Run("INSERT INTO " + table + " (id, k, v, b, vi) VALUES (3, 2, 30, true, 0)"));
        EXPECT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=" + queryMode + ";"));
        return table;
    }

    // vi of the row, through CQL ("" when the row or the value is missing).
    std::string StoredVarint(const std::string& table, int id)
    {
        CqlRows cql;
        return cql.Read("SELECT vi FROM " + table + " WHERE id = " + std::to_string(id));
    }

    // A connection in CQL mode that reads one cell.
    class CqlRows : public CqlConnection
    {
    public:
        std::string Read(const std::string& text)
        {
            SQLFreeStmt(m_statement, SQL_CLOSE);
            std::string cell;
            if (SQL_SUCCEEDED(SQLExecDirect(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS)) &&
                SQL_SUCCEEDED(SQLFetch(m_statement)))
            {
                char buffer[128] = {};
                SQLLEN indicator = 0;
                SQLGetData(m_statement, 1, SQL_C_CHAR, buffer, sizeof(buffer), &indicator);
                cell = (SQL_NULL_DATA == indicator) ? "NULL" : buffer;
            }
            SQLFreeStmt(m_statement, SQL_CLOSE);
            return cell;
        }
    };
};

// A marker where SQL takes no value (an ORDER BY or GROUP BY expression) is
// SQL's refusal in QueryMode 2 as in QueryMode 0, prepared or executed
// directly: the CQL fall-back takes no markers, so it cannot run the
// statement. Markers SQL takes (HAVING, a grouped select list, ORDER BY a
// column) run in both modes.
TEST_F(ParameterBindingEndToEndTest, AMarkerSqlTakesNowhereIsSqlsRefusalInEveryMode)
{
    struct Case
    {
        const char* m_text;
        const char* m_state;
        SQLINTEGER m_native;
    };
    const Case cases[] = {
        {"SELECT id FROM @t ORDER BY id + ?", "42000", 40031},
        {"SELECT id FROM @t ORDER BY ?", "42000", 40031},
        {"SELECT k, COUNT(*) FROM @t GROUP BY k + ?", "42000", 40031},
        {"SELECT k FROM @t GROUP BY k HAVING COUNT(*) > ?", "", 0},
        {"SELECT k + ?, COUNT(*) FROM @t GROUP BY k", "", 0},
        {"SELECT k, SUM(v) FROM @t GROUP BY k HAVING SUM(v) + ? > 10 ORDER BY k", "", 0},
    };
    for (const char* mode : {"0", "2"})
    {
        const std::string table = MakeTable(mode);
        for (const Case& each : cases)
        {
            std::string sql = each.m_text;
            sql.replace(sql.find("@t"), 2, table);
            for (const bool isPrepared : {false, true})
            {
                SCOPED_TRACE(std::string("QueryMode ") + mode + (isPrepared ? " prepared: " : " direct: ") +
                             sql);
                SQLFreeStmt(m_statement, SQL_CLOSE);
                SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
                SQLINTEGER one = 1;
                SQLLEN indicator = 0;
                ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG,
                                                        SQL_INTEGER, 0, 0, &one, 0, &indicator));
                SQLRETURN result = SQL_SUCCESS;
                if (isPrepared)
                {
                    result = SQLPrepare(m_statement, (SQLCHAR*)sql.c_str(), SQL_NTS);
                    if (SQL_SUCCEEDED(result))
                    {
                        result = SQLExecute(m_statement);
                    }
                }
                else
                {
                    result = SQLExecDirect(m_statement, (SQLCHAR*)sql.c_str(), SQL_NTS);
                }
                const FirstRecord record = ReadFirstRecord(m_statement);
                if ('\0' == each.m_state[0])
                {
                    EXPECT_EQ(SQL_SUCCESS, result) << StatementDiagnostics();
                    continue;
                }
                EXPECT_EQ(SQL_ERROR, result);
                EXPECT_EQ(each.m_state, record.m_state) << StatementDiagnostics();
                EXPECT_EQ(each.m_native, record.m_native) << StatementDiagnostics();
            }
        }
    }
}

// A query run over an array of parameter sets converts every set's values at
// execution: a set whose value is no number is SQL_PARAM_ERROR at once, its
// record carries its number, the call says so (SQL_SUCCESS_WITH_INFO, or
// SQL_ERROR when no set ran), and the good sets' results are read in order.
TEST_F(ParameterBindingEndToEndTest, AQuerysSetThatCannotBeConvertedIsReportedAtExecution)
{
    const std::string table = MakeTable("0");
    struct Case
    {
        std::vector<std::string> m_values;
        SQLRETURN m_result;
        std::vector<SQLUSMALLINT> m_statuses;
        // The values read, one per result, in order.
        std::vector<std::string> m_read;
        SQLLEN m_failedSet;
    };
    const Case cases[] = {
        {{"1", "x", "2.5"},
         SQL_SUCCESS_WITH_INFO,
         {SQL_PARAM_SUCCESS, SQL_PARAM_ERROR, SQL_PARAM_SUCCESS},
         {"2", "3.5"},
         2},
        {{"x", "4"}, SQL_SUCCESS_WITH_INFO, {SQL_PARAM_ERROR, SQL_PARAM_SUCCESS}, {"5"}, 1},
        {{"x", "y"}, SQL_ERROR, {SQL_PARAM_ERROR, SQL_PARAM_ERROR}, {}, 1},
        {{"1", "2"}, SQL_SUCCESS, {SQL_PARAM_SUCCESS, SQL_PARAM_SUCCESS}, {"2", "3"}, 0},
    };
    const std::string sql = "SELECT ? + 1 FROM " + table + " WHERE id = 1";
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.m_values[0] + ", " + each.m_values[1]);
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        const size_t count = each.m_values.size();
        std::vector<char> buffer(count * 16, 0);
        std::vector<SQLLEN> lengths(count);
        for (size_t set = 0; set < count; ++set)
        {
            each.m_values[set].copy(&buffer[set * 16], 15);
            lengths[set] = static_cast<SQLLEN>(each.m_values[set].size());
        }
        std::vector<SQLUSMALLINT> statuses(count, 0xFFFF);
        SQLULEN processed = 0;
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)count, 0));
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_STATUS_PTR, statuses.data(), 0));
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0));
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 15,
                                                0, buffer.data(), 16, lengths.data()));
        const SQLRETURN result = SQLExecDirect(m_statement, (SQLCHAR*)sql.c_str(), SQL_NTS);
        EXPECT_EQ(each.m_result, result) << StatementDiagnostics();
        EXPECT_EQ(each.m_statuses, statuses);
        EXPECT_EQ(count, processed);
        if (0 != each.m_failedSet)
        {
            const FirstRecord record = ReadFirstRecord(m_statement);
            EXPECT_EQ("22018", record.m_state) << StatementDiagnostics();
            SQLLEN row = -99;
            SQLGetDiagField(SQL_HANDLE_STMT, m_statement, 1, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr);
            EXPECT_EQ(each.m_failedSet, row);
        }
        std::vector<std::string> read;
        if (SQL_SUCCEEDED(result))
        {
            do
            {
                SQLRETURN fetched;
                while (SQL_SUCCEEDED(fetched = SQLFetch(m_statement)))
                {
                    read.push_back(GetText(1));
                }
                EXPECT_EQ(SQL_NO_DATA, fetched) << StatementDiagnostics();
            } while (SQL_SUCCESS == SQLMoreResults(m_statement));
        }
        EXPECT_EQ(each.m_read, read);
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)1, 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    }
}

// An unsigned C integer is converted to the SQL type it is declared as before
// it is stored: beyond that type's range it is 22003 and nothing is written,
// also into a varint that would hold it.
TEST_F(ParameterBindingEndToEndTest, AnUnsignedValueBeyondItsDeclaredTypeIsOutOfRange)
{
    const std::string table = MakeTable("0");
    struct Case
    {
        SQLSMALLINT m_cType;
        SQLSMALLINT m_sqlType;
        uint64_t m_value;
        // The state, or "" and the value stored.
        const char* m_state;
        const char* m_stored;
    };
    const Case cases[] = {
        {SQL_C_UBIGINT, SQL_BIGINT, UINT64_MAX, "22003", "0"},
        {SQL_C_UBIGINT, SQL_BIGINT, uint64_t(1) << 63, "22003", "0"},
        {SQL_C_UBIGINT, SQL_BIGINT, (uint64_t(1) << 63) - 1, "", "9223372036854775807"},
        {SQL_C_UBIGINT, SQL_NUMERIC, UINT64_MAX, "", "18446744073709551615"},
        {SQL_C_ULONG, SQL_INTEGER, UINT32_MAX, "22003", "0"},
        {SQL_C_ULONG, SQL_INTEGER, uint64_t(1) << 31, "22003", "0"},
        {SQL_C_ULONG, SQL_INTEGER, (uint64_t(1) << 31) - 1, "", "2147483647"},
        {SQL_C_ULONG, SQL_BIGINT, UINT32_MAX, "", "4294967295"},
        {SQL_C_USHORT, SQL_SMALLINT, 65535, "22003", "0"},
        {SQL_C_USHORT, SQL_INTEGER, 65535, "", "65535"},
        {SQL_C_UTINYINT, SQL_TINYINT, 255, "22003", "0"},
        {SQL_C_UTINYINT, SQL_INTEGER, 255, "", "255"},
        // SQL_C_TINYINT is signed: 0xFF is -1.
        {SQL_C_TINYINT, SQL_INTEGER, 255, "", "-1"},
    };
    const std::string sql = "UPDATE " + table + " SET vi = ? WHERE id = 1";
    for (const Case& each : cases)
    {
        SCOPED_TRACE(std::to_string(each.m_cType) + " " + std::to_string(each.m_value) + " as " +
                     std::to_string(each.m_sqlType));
        ASSERT_NO_FATAL_FAILURE(Run("UPDATE " + table + " SET vi = 0 WHERE id = 1"));
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        uint64_t wide = each.m_value;
        SQLUINTEGER narrow = static_cast<SQLUINTEGER>(each.m_value);
        SQLUSMALLINT small = static_cast<SQLUSMALLINT>(each.m_value);
        unsigned char tiny = static_cast<unsigned char>(each.m_value);
        void* data = (SQL_C_UBIGINT == each.m_cType)  ? static_cast<void*>(&wide)
                     : (SQL_C_ULONG == each.m_cType)  ? static_cast<void*>(&narrow)
                     : (SQL_C_USHORT == each.m_cType) ? static_cast<void*>(&small)
                                                      : static_cast<void*>(&tiny);
        SQLLEN indicator = 0;
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, each.m_cType, each.m_sqlType,
                                                20, 0, data, 0, &indicator));
        const SQLRETURN result = SQLExecDirect(m_statement, (SQLCHAR*)sql.c_str(), SQL_NTS);
        if ('\0' == each.m_state[0])
        {
            EXPECT_EQ(SQL_SUCCESS, result) << StatementDiagnostics();
        }
        else
        {
            EXPECT_EQ(SQL_ERROR, result);
            EXPECT_EQ(each.m_state, ReadFirstRecord(m_statement).m_state) << StatementDiagnostics();
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        EXPECT_EQ(each.m_stored, StoredVarint(table, 1));
    }
}

// SQL_C_BIT converts to every numeric SQL type (0 or 1): it computes in
// arithmetic whatever numeric type it is declared as, and declared SQL_BIT it
// still compares with a boolean column.
TEST_F(ParameterBindingEndToEndTest, ABitParameterIsANumberInArithmetic)
{
    const std::string table = MakeTable("0");
    struct Case
    {
        const char* m_text;
        SQLSMALLINT m_sqlType;
        unsigned char m_bit;
        TextRows m_rows;
    };
    const Case cases[] = {
        {"SELECT ? + 1 FROM @t WHERE id = 1", SQL_BIT, 1, {{"2"}}},
        {"SELECT ? + 1 FROM @t WHERE id = 1", SQL_INTEGER, 1, {{"2"}}},
        {"SELECT ? + 1 FROM @t WHERE id = 1", SQL_SMALLINT, 0, {{"1"}}},
        {"SELECT ? + 1 FROM @t WHERE id = 1", SQL_DECIMAL, 1, {{"2"}}},
        {"SELECT ? + 1.5 FROM @t WHERE id = 1", SQL_DOUBLE, 1, {{"2.5"}}},
        {"SELECT v * ? FROM @t WHERE id = 2", SQL_BIT, 1, {{"20"}}},
        {"SELECT id FROM @t WHERE k = ? + 1", SQL_BIT, 1, {{"3"}}},
        {"SELECT id FROM @t WHERE k = ? ORDER BY id", SQL_BIT, 1, {{"1"}, {"2"}}},
        {"SELECT COALESCE(?, v) + 1 FROM @t WHERE id = 1", SQL_BIT, 1, {{"2"}}},
        {"SELECT CAST(? AS DECIMAL(10,2)) FROM @t WHERE id = 1", SQL_BIT, 1, {{"1.00"}}},
        {"SELECT id FROM @t WHERE b = ? ORDER BY id", SQL_BIT, 1, {{"1"}, {"3"}}},
        {"SELECT id FROM @t WHERE b = ? ORDER BY id", SQL_BIT, 0, {{"2"}}},
    };
    for (const Case& each : cases)
    {
        std::string sql = each.m_text;
        sql.replace(sql.find("@t"), 2, table);
        SCOPED_TRACE(sql + " with " + std::to_string(each.m_bit) + " as " + std::to_string(each.m_sqlType));
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        unsigned char bit = each.m_bit;
        SQLLEN indicator = 0;
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_BIT, each.m_sqlType,
                                                10, 0, &bit, 0, &indicator));
        const SQLRETURN result = SQLExecDirect(m_statement, (SQLCHAR*)sql.c_str(), SQL_NTS);
        EXPECT_EQ(SQL_SUCCESS, result) << StatementDiagnostics();
        EXPECT_EQ(each.m_rows, SQL_SUCCEEDED(result) ? FetchText() : TextRows());
    }
}

// One parameter's binding for the cases below: a date, an integer or text,
// or NULL declared as the SQL type.
struct Bound
{
    SQLSMALLINT m_cType;
    SQLSMALLINT m_sqlType;
    std::string m_text; // the value as text: "2020-01-02", "10", "a"; "NULL"
};

// Binds the values (kept in storage) as the statement's parameters.
void BindAll(SQLHSTMT statement, const std::vector<Bound>& values, std::vector<std::vector<char>>& storage,
             std::vector<SQLLEN>& indicators)
{
    storage.assign(values.size(), std::vector<char>(64, '\0'));
    indicators.assign(values.size(), 0);
    for (size_t i = 0; i < values.size(); ++i)
    {
        const Bound& value = values[i];
        char* buffer = storage[i].data();
        if ("NULL" == value.m_text)
        {
            indicators[i] = SQL_NULL_DATA;
        }
        else if (SQL_C_TYPE_DATE == value.m_cType)
        {
            SQL_DATE_STRUCT date = {};
            date.year = static_cast<SQLSMALLINT>(std::stoi(value.m_text.substr(0, 4)));
            date.month = static_cast<SQLUSMALLINT>(std::stoi(value.m_text.substr(5, 2)));
            date.day = static_cast<SQLUSMALLINT>(std::stoi(value.m_text.substr(8, 2)));
            std::memcpy(buffer, &date, sizeof(date));
        }
        else if (SQL_C_SLONG == value.m_cType)
        {
            const SQLINTEGER number = std::stoi(value.m_text);
            std::memcpy(buffer, &number, sizeof(number));
        }
        else
        {
            std::memcpy(buffer, value.m_text.data(), value.m_text.size());
            indicators[i] = static_cast<SQLLEN>(value.m_text.size());
        }
        EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(statement, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                                                value.m_cType, value.m_sqlType, 20, 0, buffer, 64, &indicators[i]));
    }
}

class ParameterBindingCasesEndToEndTest : public ParameterBindingEndToEndTest
{
protected:
    struct Case
    {
        const char* m_text; // "@t" is the table
        std::vector<Bound> m_values;
        TextRows m_rows;
    };

    // Each case executed directly, then prepared and executed twice.
    void RunCases(const std::vector<Case>& cases)
    {
        const std::string table = MakeTable("0");
        for (const Case& each : cases)
        {
            std::string sql = each.m_text;
            for (size_t at = sql.find("@t"); std::string::npos != at; at = sql.find("@t"))
            {
                sql.replace(at, 2, table);
            }
            std::string bound;
            for (const Bound& value : each.m_values)
            {
                bound += " " + value.m_text;
            }
            SCOPED_TRACE(sql + " with" + bound);
            std::vector<std::vector<char>> storage;
            std::vector<SQLLEN> indicators;
            SQLFreeStmt(m_statement, SQL_CLOSE);
            SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
            BindAll(m_statement, each.m_values, storage, indicators);
            SQLRETURN result = SQLExecDirect(m_statement, (SQLCHAR*)sql.c_str(), SQL_NTS);
            EXPECT_TRUE(SQL_SUCCEEDED(result)) << StatementDiagnostics();
            EXPECT_EQ(each.m_rows, SQL_SUCCEEDED(result) ? FetchText() : TextRows());
            SQLFreeStmt(m_statement, SQL_CLOSE);
            ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)sql.c_str(), SQL_NTS));
            for (int execution = 0; execution < 2; ++execution)
            {
                result = SQLExecute(m_statement);
                EXPECT_TRUE(SQL_SUCCEEDED(result)) << execution << StatementDiagnostics();
                EXPECT_EQ(each.m_rows, SQL_SUCCEEDED(result) ? FetchText() : TextRows()) << execution;
            }
        }
    }
};

// A simple CASE whose operand and WHEN values are all parameters compares
// them in the types they are bound with, as `? = ?` does: dates, numbers and
// text alike (before, they were typed INTEGER, and a date was 07006).
TEST_F(ParameterBindingCasesEndToEndTest, ASimpleCaseOfParametersComparesTheirBoundTypes)
{
    const Bound date1 = {SQL_C_TYPE_DATE, SQL_TYPE_DATE, "2020-01-02"};
    const Bound date2 = {SQL_C_TYPE_DATE, SQL_TYPE_DATE, "2020-01-01"};
    const char* simple = "SELECT CASE ? WHEN ? THEN 'y' ELSE 'n' END FROM @t WHERE id = 1";
    const char* searched = "SELECT CASE WHEN ? = ? THEN 'y' ELSE 'n' END FROM @t WHERE id = 1";
    RunCases({
        {simple, {date1, date1}, {{"y"}}},
        {simple, {date1, date2}, {{"n"}}},
        {simple, {{SQL_C_CHAR, SQL_VARCHAR, "10"}, {SQL_C_CHAR, SQL_VARCHAR, "10"}}, {{"y"}}},
        {simple, {{SQL_C_CHAR, SQL_VARCHAR, "10"}, {SQL_C_CHAR, SQL_VARCHAR, "10.0"}}, {{"n"}}},
        {simple, {{SQL_C_SLONG, SQL_INTEGER, "10"}, {SQL_C_SLONG, SQL_INTEGER, "10"}}, {{"y"}}},
        {"SELECT CASE ? WHEN ? THEN 'y' WHEN ? THEN 'z' ELSE 'n' END FROM @t WHERE id = 1",
         {date2, date1, date2},
         {{"z"}}},
        {searched, {date1, date1}, {{"y"}}},
        {searched, {date1, date2}, {{"n"}}},
    });
}

// MIN or MAX of a parameter beside another (MAX(?) + MIN(?)) computes on the
// numbers bound, as ? + ? does: before, the two took any value as text, so
// + joined the texts ('2.52.5') and - or * was refused with 42000.
TEST_F(ParameterBindingCasesEndToEndTest, ExtremaOfParametersComputeAsNumbersBesideEachOther)
{
    const Bound text25 = {SQL_C_CHAR, SQL_VARCHAR, "2.5"};
    const Bound text2 = {SQL_C_CHAR, SQL_VARCHAR, "2"};
    RunCases({
        {"SELECT MAX(?) + MIN(?) FROM @t", {text25, text25}, {{"5.0"}}},
        {"SELECT MAX(?) - MIN(?) FROM @t", {text25, text2}, {{".5"}}},
        {"SELECT MIN(?) * MAX(?) FROM @t", {text25, text2}, {{"5.0"}}},
        {"SELECT MAX(?) + MAX(?) FROM @t", {{SQL_C_SLONG, SQL_INTEGER, "7"}, text25}, {{"9.5"}}},
        {"SELECT MAX(?) + ? FROM @t", {text25, text25}, {{"5.0"}}},
    });
}

// Open: MIN or MAX of a parameter compared with a number (HAVING MAX(?) > 0)
// is refused at prepare with 42000 (the aggregate is text of any value), where
// ? > 0 and MAX(?) + 1 take a number.
TEST_F(ParameterBindingCasesEndToEndTest, DISABLED_AnExtremumOfAParameterComparedWithANumberTakesANumber)
{
    RunCases({
        {"SELECT COUNT(*) FROM @t HAVING MAX(?) > 0", {{SQL_C_CHAR, SQL_VARCHAR, "2.5"}}, {{"3"}}},
        {"SELECT COUNT(*) FROM @t HAVING MIN(?) < 2", {{SQL_C_CHAR, SQL_VARCHAR, "2.5"}}, {}},
    });
}

// Open: a NULL bound for a parameter that takes any value (described as
// text, so pyodbc binds None as SQL_VARCHAR) beside a parameter bound as a
// number, in COALESCE, CASE or as a column of a UNION of parameters, is
// refused with 42000 (the text and the number have no common type), where a
// NULL has no type to unite.
TEST_F(ParameterBindingCasesEndToEndTest, DISABLED_ANullBesideANumberParameterTakesTheNumbersType)
{
    const Bound null = {SQL_C_CHAR, SQL_VARCHAR, "NULL"};
    const Bound five = {SQL_C_SLONG, SQL_INTEGER, "5"};
    RunCases({
        {"SELECT COALESCE(?, ?) FROM @t WHERE id = 1", {null, five}, {{"5"}}},
        {"SELECT COALESCE(?, ?) FROM @t WHERE id = 1", {five, null}, {{"5"}}},
        {"SELECT CASE WHEN id = 1 THEN ? ELSE ? END FROM @t WHERE id < 3 ORDER BY id", {null, five},
         {{"NULL"}, {"5"}}},
        {"SELECT ? FROM @t WHERE id = 1 UNION ALL SELECT ? FROM @t WHERE id = 1", {null, five}, {{"5"}, {"NULL"}}},
    });
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
