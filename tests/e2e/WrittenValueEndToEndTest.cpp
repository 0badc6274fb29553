// SQL (QueryMode 0) through unixODBC and the driver library, on the plain
// test node: a value is written exactly as given or refused with a
// diagnostic, and a parameter selects the rows its literal selects. Each
// write runs once per parameter set and as a parameter array bound column-wise
// and row-wise; what was written is read back in CQL mode.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

// Handed to the fixture's constructor below, so the tests of this class share one keyspace and
// tell their tables apart by TestTableName().
const char* const KEYSPACE = "h1_written_values_e2e";

// One parameter value: its C and SQL types and its bytes (the indicator
// says the length, SQL_NTS or SQL_NULL_DATA).
struct Value
{
    // The first four fields go to SQLBindParameter as they are. In an array they are taken from
    // the first set, so the sets of one array must agree on the C and SQL type of each parameter.
    SQLSMALLINT m_cType;
    SQLSMALLINT m_sqlType;
    SQLULEN m_columnSize;
    SQLSMALLINT m_digits;
    // The raw buffer as the application would hold it: text with its terminator, or the memory
    // image of a number or structure.
    std::string m_bytes;
    // For fixed-length C types ODBC takes no length from the indicator, so the makers below put 0
    // there, and SQL_NULL_DATA is the one value that matters.
    SQLLEN m_indicator;
};

// The SQL type of a value bound as SQLDescribeParam describes its marker.
constexpr SQLSMALLINT AS_DESCRIBED = 0;

// The column size is the byte count of the text but at least 1, so empty text is not declared with
// size 0. The terminator is stored too: Char("2.5") has column size 3 and 4 bytes, and Char("")
// still has one byte to point at.
Value Char(const std::string& text, SQLLEN indicator = SQL_NTS, SQLSMALLINT sqlType = SQL_VARCHAR)
{
    return {SQL_C_CHAR, sqlType, std::max<SQLULEN>(text.size(), 1), 0, text + '\0', indicator};
}

Value WChar(const std::u16string& text, SQLLEN indicator = SQL_NTS)
{
    std::string bytes(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(char16_t));
    return {SQL_C_WCHAR, SQL_WVARCHAR, std::max<SQLULEN>(text.size(), 1), 0, bytes, indicator};
}

// Copies the memory image of the value, so T must be a plain type without pointers or owned
// memory, as the numbers and the timestamp structure here are.
template <typename T> std::string Bytes(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(T));
}

Value Int(SQLINTEGER number, SQLSMALLINT sqlType = SQL_INTEGER)
{
    return {SQL_C_SLONG, sqlType, 10, 0, Bytes(number), 0};
}

// Precision and scale are declared by the caller and not checked against the text. That lets a
// test declare a 40-digit number as precision 38 and expect the refusal at execution.
Value Decimal(const std::string& text, SQLULEN precision, SQLSMALLINT scale)
{
    return {SQL_C_CHAR, SQL_DECIMAL, precision, scale, text + '\0', SQL_NTS};
}

Value Double(double number)
{
    return {SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, Bytes(number), 0};
}

// 29 is the length of the widest timestamp text: 19 characters for date and time to the second,
// the point, and 9 fraction digits.
Value Timestamp(const SQL_TIMESTAMP_STRUCT& timestamp)
{
    return {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 29, 9, Bytes(timestamp), 0};
}

// NULL of the value's types.
Value Null(Value model)
{
    model.m_indicator = SQL_NULL_DATA;
    return model;
}

// The values count from 0, and the tests build keys from binding + 1, which gives each way of
// binding its own range of rows in one table.
enum Binding
{
    ONE_SET_PER_EXECUTION,
    COLUMN_WISE_ARRAY,
    ROW_WISE_ARRAY
};

const char* BindingName(Binding binding)
{
    return (ONE_SET_PER_EXECUTION == binding) ? "one set per execution"
           : (COLUMN_WISE_ARRAY == binding)   ? "column-wise array"
                                              : "row-wise array";
}

const Binding BINDINGS[] = {ONE_SET_PER_EXECUTION, COLUMN_WISE_ARRAY, ROW_WISE_ARRAY};

// What became of one parameter set: SQL_PARAM_SUCCESS,
// SQL_PARAM_SUCCESS_WITH_INFO or SQL_PARAM_ERROR; the diagnostics (of the
// set's own execution, or of the whole array).
struct SetOutcome
{
    // In an array it starts as 0xFFFF, which is no ODBC status, so a set the driver did not report
    // on compares equal to none of the expected ones.
    SQLUSMALLINT m_status;
    std::string m_diagnostics;
};

// A test makes its table first, writes in SQL mode through Execute, Run or ExecDirect, and
// compares what CqlRows reads back with the rows it expects. Execute and SqlRows both work on the
// inherited m_statement, so each closes its cursor and drops its bindings before it prepares.
class WrittenValueEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    WrittenValueEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    void ConnectSql() { Connect(SQL_DSN, "QueryMode=0;"); }

    // Made in CQL mode, with rows given as CQL INSERT value lists; the
    // connection is left in SQL mode.
    void MakeTable(const std::string& definition, const std::string& columns,
                   const std::vector<std::string>& rows = {})
    {
        // A fatal assertion leaves just the function it stands in, so the steps here are wrapped
        // one by one, and the tests wrap their call of MakeTable as well.
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        ASSERT_NO_FATAL_FAILURE(CreateTable(TestTableName(), definition));
        for (const std::string& row : rows)
        {
            ASSERT_NO_FATAL_FAILURE(
                Run("INSERT INTO " + Table(TestTableName()) + " (" + columns + ") VALUES (" + row + ")"));
        }
        ASSERT_NO_FATAL_FAILURE(ConnectSql());
    }

    // "@" in the text is the test's table.
    std::string WithTable(std::string text) const
    {
        // Each pass replaces the first "@" still in the text, and the loop ends when there is
        // none. The table's name must therefore hold no "@", and an "@" inside a literal would be
        // replaced too.
        for (size_t at; std::string::npos != (at = text.find('@'));)
        {
            text.replace(at, 1, Table(TestTableName()));
        }
        return text;
    }

    // The rows of a CQL query, read on a CQL-mode connection; the
    // connection is left in SQL mode.
    TextRows CqlRows(const std::string& cql)
    {
        // EXPECT and not ASSERT, since the ASSERT macros return without a value and cannot stand
        // in a function that returns rows.
        EXPECT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        const TextRows rows = Query(WithTable(cql));
        EXPECT_NO_FATAL_FAILURE(ConnectSql());
        return rows;
    }

    // Runs the statement with each parameter set (sets[i][p] is parameter
    // p + 1 of set i), bound as the binding says.
    std::vector<SetOutcome> Execute(const std::string& sql, const std::vector<std::vector<Value>>& sets,
                                    Binding binding)
    {
        std::vector<SetOutcome> outcomes;
        const std::string text = WithTable(sql);
        // A cursor left open would make SQLPrepare fail, and old bindings would still point at
        // buffers of an earlier call that are gone.
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        EXPECT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS))
            << StatementDiagnostics();
        if (ONE_SET_PER_EXECUTION == binding)
        {
            // Statement attributes outlast a prepare, so the plain form sets both explicitly and
            // does not rely on what ran before on this statement.
            SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)1, 0);
            SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_BIND_TYPE, (SQLPOINTER)SQL_PARAM_BIND_BY_COLUMN, 0);
            for (const std::vector<Value>& set : sets)
            {
                // SQLBindParameter keeps addresses and the driver reads through them at execution,
                // so these two must live until SQLExecute has returned.
                std::vector<std::string> buffers;
                std::vector<SQLLEN> indicators;
                for (const Value& value : set)
                {
                    buffers.push_back(value.m_bytes);
                    indicators.push_back(value.m_indicator);
                }
                // Binding waits until both vectors are complete: a push_back may move the
                // elements, and addresses taken earlier would then be stale.
                for (size_t p = 0; p < set.size(); ++p)
                {
                    EXPECT_EQ(SQL_SUCCESS,
                              Bind(p, set[p], &buffers[p][0], set[p].m_bytes.size(), &indicators[p]));
                }
                // Ends the previous set's execution but keeps the prepared statement, so the sets
                // run one after another on a single prepare.
                SQLFreeStmt(m_statement, SQL_CLOSE);
                const SQLRETURN result = SQLExecute(m_statement);
                // SQL_NO_DATA is what ODBC 3 returns for an UPDATE that matches no row. The set
                // ran without error, so it counts as success, as for "pa = ?" with 2.5 on an int
                // column.
                outcomes.push_back({(SQL_SUCCESS == result) ? SQLUSMALLINT(SQL_PARAM_SUCCESS)
                                    : (SQL_SUCCESS_WITH_INFO == result)
                                        ? SQLUSMALLINT(SQL_PARAM_SUCCESS_WITH_INFO)
                                    : (SQL_NO_DATA == result) ? SQLUSMALLINT(SQL_PARAM_SUCCESS)
                                                              : SQLUSMALLINT(SQL_PARAM_ERROR),
                                    StatementDiagnostics()});
            }
            SQLFreeStmt(m_statement, SQL_CLOSE);
            return outcomes;
        }

        const size_t count = sets.size();
        // The first set gives the shape of the array: there must be at least one set, and the
        // others need as many parameters as it has.
        const size_t parameters = sets[0].size();
        // A text parameter's element is as wide as its widest value; a
        // column of fixed-length values is an array of them.
        std::vector<size_t> widths(parameters, 0);
        for (const std::vector<Value>& set : sets)
        {
            for (size_t p = 0; p < parameters; ++p)
            {
                const bool isText = (SQL_C_CHAR == set[p].m_cType) || (SQL_C_WCHAR == set[p].m_cType);
                // Sizes are rounded up to a multiple of 8, so that in a row the indicator after
                // the value is aligned: wide "plain" takes 12 bytes and gets 16. Column-wise,
                // fixed-length values keep their exact size, because ODBC steps through them by
                // the size of the C type: an SQLINTEGER gets 4 there and 8 in a row.
                const size_t width = (isText || (ROW_WISE_ARRAY == binding))
                                         ? (set[p].m_bytes.size() + 7) / 8 * 8
                                         : set[p].m_bytes.size();
                // The widest set decides, so each value fits its element and the copies below stay
                // inside their buffers.
                widths[p] = std::max(widths[p], width);
            }
        }
        // The driver fills in one status per set. The starting value shows which sets it left out.
        std::vector<SQLUSMALLINT> statuses(count, 0xFFFF);
        SQLULEN processed = 0;
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)count, 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_STATUS_PTR, statuses.data(), 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
        // Column-wise: per parameter an array of values and one of
        // indicators. Row-wise: per set one row of (value, indicator) pairs.
        std::vector<std::vector<char>> columns(parameters);
        // One indicator per set and parameter, made at full size here, so the addresses bound
        // below stay put.
        std::vector<std::vector<SQLLEN>> columnIndicators(parameters, std::vector<SQLLEN>(count));
        std::vector<size_t> offsets(parameters);
        size_t rowSize = 0;
        for (size_t p = 0; p < parameters; ++p)
        {
            // Each parameter takes its width plus one indicator. With 8-byte indicators, an int of
            // width 8 and a text of width 16 lie at offsets 0 and 16, and the row is 40 bytes
            // long.
            offsets[p] = rowSize;
            rowSize += widths[p] + sizeof(SQLLEN);
        }
        std::vector<char> rows(rowSize * count);
        for (size_t i = 0; i < count; ++i)
        {
            for (size_t p = 0; p < parameters; ++p)
            {
                const Value& value = sets[i][p];
                if (COLUMN_WISE_ARRAY == binding)
                {
                    // The size is the same for each set, so only the first call allocates. The new
                    // bytes are zero, which leaves zeros after a value shorter than the element.
                    columns[p].resize(widths[p] * count);
                    std::memcpy(&columns[p][widths[p] * i], value.m_bytes.data(), value.m_bytes.size());
                    columnIndicators[p][i] = value.m_indicator;
                }
                else
                {
                    char* row = &rows[rowSize * i];
                    std::memcpy(row + offsets[p], value.m_bytes.data(), value.m_bytes.size());
                    // The indicator lies directly behind the value's full width, not behind its
                    // last used byte, so it has the same place in each row.
                    std::memcpy(row + offsets[p] + widths[p], &value.m_indicator, sizeof(SQLLEN));
                }
            }
        }
        // For row-wise binding the attribute takes the length of one row, and the driver adds it
        // to both the value and the indicator address to reach the next set.
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_BIND_TYPE,
                       (SQLPOINTER)((COLUMN_WISE_ARRAY == binding) ? SQL_PARAM_BIND_BY_COLUMN : rowSize), 0);
        // Just the first set's addresses are bound, with its types and column size. The driver
        // reaches set i by stepping i elements in a column, or i * rowSize bytes in the rows.
        for (size_t p = 0; p < parameters; ++p)
        {
            if (COLUMN_WISE_ARRAY == binding)
            {
                EXPECT_EQ(SQL_SUCCESS,
                          Bind(p, sets[0][p], columns[p].data(), widths[p], columnIndicators[p].data()));
            }
            else
            {
                EXPECT_EQ(SQL_SUCCESS, Bind(p, sets[0][p], &rows[offsets[p]], widths[p],
                                            reinterpret_cast<SQLLEN*>(&rows[offsets[p] + widths[p]])));
            }
        }
        // The return code speaks for the array as a whole, so it is not looked at here; the status
        // array says what became of each set.
        SQLExecute(m_statement);
        // Read at once, since the next ODBC call on the statement clears its diagnostics. The
        // array has one text, so an outcome may carry the message of another set, and tests have
        // to look at the status as well.
        const std::string diagnostics = StatementDiagnostics();
        for (size_t i = 0; i < count; ++i)
        {
            outcomes.push_back({statuses[i], diagnostics});
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        // The bindings, the status array and the processed count are locals of this call. The
        // statement must let go of their addresses before they vanish, and go back to one set for
        // whatever runs on it next.
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)1, 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_BIND_TYPE, (SQLPOINTER)SQL_PARAM_BIND_BY_COLUMN, 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
        return outcomes;
    }

    // The index counts from 0, while ODBC numbers markers from 1. Buffer and indicator are kept by
    // address and have to outlive the execution.
    SQLRETURN Bind(size_t index, const Value& value, void* buffer, size_t bufferLength, SQLLEN* indicator)
    {
        return SQLBindParameter(m_statement, static_cast<SQLUSMALLINT>(index + 1), SQL_PARAM_INPUT,
                                value.m_cType, value.m_sqlType, value.m_columnSize, value.m_digits, buffer,
                                static_cast<SQLLEN>(bufferLength), indicator);
    }

    // The rows of a SQL query with one parameter set; a value of SQL type
    // AS_DESCRIBED is bound as SQLDescribeParam describes its marker.
    TextRows SqlRows(const std::string& sql, std::vector<Value> parameters = {})
    {
        const std::string text = WithTable(sql);
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        EXPECT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS))
            << StatementDiagnostics();
        std::vector<std::string> buffers;
        std::vector<SQLLEN> indicators;
        for (size_t p = 0; p < parameters.size(); ++p)
        {
            Value& value = parameters[p];
            // This needs the prepared statement, so it comes after SQLPrepare. The description
            // replaces the size and digits the value was made with, not just its type.
            if (AS_DESCRIBED == value.m_sqlType)
            {
                SQLSMALLINT nullable = 0;
                EXPECT_EQ(SQL_SUCCESS,
                          SQLDescribeParam(m_statement, static_cast<SQLUSMALLINT>(p + 1), &value.m_sqlType,
                                           &value.m_columnSize, &value.m_digits, &nullable));
            }
            buffers.push_back(value.m_bytes);
            indicators.push_back(value.m_indicator);
        }
        // A second loop, so that no push_back can move the buffers once their addresses are bound.
        for (size_t p = 0; p < parameters.size(); ++p)
        {
            EXPECT_EQ(SQL_SUCCESS, Bind(p, parameters[p], &buffers[p][0], buffers[p].size(), &indicators[p]));
        }
        const SQLRETURN result = SQLExecute(m_statement);
        EXPECT_TRUE(SQL_SUCCEEDED(result)) << text << "\n" << StatementDiagnostics();
        // A failed execution is recorded above and gives no rows, so the caller's comparison still
        // runs and the remaining cases are tried.
        const TextRows rows = SQL_SUCCEEDED(result) ? FetchText() : TextRows();
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        return rows;
    }
};

// The tests use it to look for an SQLSTATE or a column name anywhere in the diagnostics text.
bool Contains(const std::string& text, const std::string& part)
{
    return std::string::npos != text.find(part);
}

// The rows of the sets reported written (an empty row for a set that
// writes none).
void AppendWritten(const std::vector<SetOutcome>& outcomes, const TextRows& rows, TextRows& written)
{
    for (size_t i = 0; i < outcomes.size(); ++i)
    {
        if (!rows[i].empty() && ((SQL_PARAM_SUCCESS == outcomes[i].m_status) ||
                                 (SQL_PARAM_SUCCESS_WITH_INFO == outcomes[i].m_status)))
        {
            written.push_back(rows[i]);
        }
    }
}

// The empty text in each form an application passes it: length 0 and
// SQL_NTS, narrow and wide.
const std::vector<std::pair<const char*, Value>> EMPTY_TEXTS = {
    {"narrow, length 0", Char("", 0)},
    {"narrow, SQL_NTS", Char("")},
    {"wide, length 0", WChar(u"", 0)},
    {"wide, SQL_NTS", WChar(u"")},
};

// Empty text must stay apart from NULL in a literal, in a parameter that filters or is an
// argument, in INSERT and UPDATE, and when it is sent in pieces at execution.
TEST_F(WrittenValueEndToEndTest, EmptyTextParameterIsAValueNotNull)
{
    ASSERT_NO_FATAL_FAILURE(
        MakeTable("(k int PRIMARY KEY, tx text)", "k, tx", {"1, ''", "2, ''", "3, 'x'", "4, NULL"}));
    // Rows 1 and 2 hold empty text and row 4 holds NULL, so a count of 3 would mean that NULL was
    // taken for empty text.
    EXPECT_EQ((TextRows{{"2"}}), SqlRows("SELECT COUNT(*) FROM @ WHERE tx = ''"));
    EXPECT_EQ((TextRows{{""}}), SqlRows("SELECT MAX(tx) FROM @ WHERE k = 1"));
    for (const auto& empty : EMPTY_TEXTS)
    {
        EXPECT_EQ((TextRows{{"2"}}), SqlRows("SELECT COUNT(*) FROM @ WHERE tx = ?", {empty.second}))
            << empty.first;
        EXPECT_EQ((TextRows{{"x"}}), SqlRows("SELECT CONCAT(tx, ?) FROM @ WHERE k = 3", {empty.second}))
            << empty.first;
    }

    // Written by INSERT and UPDATE: k = 100 * binding + form.
    for (Binding binding : BINDINGS)
    {
        // Keys are 100 to 103 for one set per execution, 200 to 203 column-wise and 300 to 303
        // row-wise. The UPDATE sets list the text first, because its marker in SET comes before
        // the one in WHERE.
        std::vector<std::vector<Value>> inserts;
        std::vector<std::vector<Value>> updates;
        for (size_t form = 0; form < EMPTY_TEXTS.size(); ++form)
        {
            inserts.push_back(
                {Int(static_cast<SQLINTEGER>(100 * (binding + 1) + form)), EMPTY_TEXTS[form].second});
            updates.push_back(
                {EMPTY_TEXTS[form].second, Int(static_cast<SQLINTEGER>(100 * (binding + 1) + form))});
        }
        for (const SetOutcome& outcome : Execute("INSERT INTO @ (k, tx) VALUES (?, ?)", inserts, binding))
        {
            EXPECT_EQ(SQL_PARAM_SUCCESS, outcome.m_status) << BindingName(binding) << "\n"
                                                           << outcome.m_diagnostics;
        }
        const std::string low = std::to_string(100 * (binding + 1));
        const std::string high = std::to_string(100 * (binding + 2));
        // The rows already hold empty text from the INSERT. Overwriting them with 'old' makes an
        // UPDATE that changes nothing show up at the end.
        ASSERT_NO_FATAL_FAILURE(
            Run(WithTable("UPDATE @ SET tx = 'old' WHERE k >= " + low + " AND k < " + high)));
        for (const SetOutcome& outcome : Execute("UPDATE @ SET tx = ? WHERE k = ?", updates, binding))
        {
            EXPECT_EQ(SQL_PARAM_SUCCESS, outcome.m_status) << BindingName(binding) << "\n"
                                                           << outcome.m_diagnostics;
        }
    }
    // The four rows from MakeTable, then twelve from the three bindings with four forms each; the
    // row sent at execution is added last.
    TextRows expected = {{"1", ""}, {"2", ""}, {"3", "x"}, {"4", "NULL"}};
    for (int binding = 1; binding <= 3; ++binding)
    {
        for (size_t form = 0; form < EMPTY_TEXTS.size(); ++form)
        {
            expected.push_back({std::to_string(100 * binding + form), ""});
        }
    }
    // Sent at execution as one empty piece.
    const std::string insert = WithTable("INSERT INTO @ (k, tx) VALUES (10, ?)");
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS))
        << StatementDiagnostics();
    // This indicator makes SQLExecute stop with SQL_NEED_DATA instead of reading the buffer, so it
    // has to be in place until then. The bound address serves merely as a token for the parameter.
    SQLLEN atExecution = SQL_LEN_DATA_AT_EXEC(0);
    char token = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0,
                                            &token, 0, &atExecution));
    ASSERT_EQ(SQL_NEED_DATA, SQLExecute(m_statement)) << StatementDiagnostics();
    SQLPOINTER asked = nullptr;
    // The order is fixed by ODBC: the first SQLParamData asks for the parameter, SQLPutData hands
    // over its bytes, here none, and the second SQLParamData finds nothing more to ask for and
    // runs the statement.
    ASSERT_EQ(SQL_NEED_DATA, SQLParamData(m_statement, &asked)) << StatementDiagnostics();
    ASSERT_EQ(SQL_SUCCESS, SQLPutData(m_statement, (SQLPOINTER) "", 0)) << StatementDiagnostics();
    EXPECT_EQ(SQL_SUCCESS, SQLParamData(m_statement, &asked)) << StatementDiagnostics();
    SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
    expected.push_back({"10", ""});
    // Cassandra returns partitions in token order, not key order, so both sides are sorted before
    // they are compared.
    EXPECT_EQ(Sorted(expected), Sorted(CqlRows("SELECT k, tx FROM @")));
}

TEST_F(WrittenValueEndToEndTest, NonAsciiTextIntoAnAsciiColumnIsRefusedAndNothingWritten)
{
    ASSERT_NO_FATAL_FAILURE(MakeTable("(k int PRIMARY KEY, a ascii)", "k, a", {"1, 'old'"}));
    // The two bytes \xc3\xa9 are one non-ASCII character in UTF-8. Row 1 has to keep 'old' after
    // the refused UPDATE, and row 2 must not appear.
    for (const char* sql :
         {"INSERT INTO @ (k, a) VALUES (2, 'caf\xc3\xa9')", "UPDATE @ SET a = 'caf\xc3\xa9' WHERE k = 1"})
    {
        EXPECT_EQ(SQL_ERROR, ExecDirect(WithTable(sql))) << sql;
        EXPECT_TRUE(Contains(StatementDiagnostics(), "22018")) << sql << "\n" << StatementDiagnostics();
    }
    // The refused set writes nothing; the sets reported written are.
    TextRows expected = {{"1", "old"}};
    for (Binding binding : BINDINGS)
    {
        const SQLINTEGER base = 10 * (binding + 1);
        // The refused value stands between two good ones, so the test sees both what ran before it
        // and what comes after. With base 20 the keys are 20, 21 and 22, and 21 must be missing
        // from the table.
        const std::vector<std::vector<Value>> sets = {{Int(base), WChar(u"plain")},
                                                      {Int(base + 1), WChar(u"caf\u00e9")},
                                                      {Int(base + 2), WChar(u"fine")}};
        const std::vector<SetOutcome> outcomes = Execute("INSERT INTO @ (k, a) VALUES (?, ?)", sets, binding);
        EXPECT_EQ(SQL_PARAM_SUCCESS, outcomes[0].m_status) << BindingName(binding) << "\n"
                                                           << outcomes[0].m_diagnostics;
        EXPECT_EQ(SQL_PARAM_ERROR, outcomes[1].m_status) << BindingName(binding);
        EXPECT_TRUE(Contains(outcomes[1].m_diagnostics, "22018")) << BindingName(binding) << "\n"
                                                                  << outcomes[1].m_diagnostics;
        // The status of the third set is left open: its row is expected just when the driver
        // reports it written.
        AppendWritten(outcomes, {{std::to_string(base), "plain"}, {}, {std::to_string(base + 2), "fine"}},
                      expected);
    }
    EXPECT_EQ(Sorted(expected), Sorted(CqlRows("SELECT k, a FROM @")));
}

TEST_F(WrittenValueEndToEndTest, TimestampDigitsBeyondMillisecondsAreDroppedWithAWarning)
{
    ASSERT_NO_FATAL_FAILURE(MakeTable("(k int PRIMARY KEY, ts timestamp)", "k, ts"));
    // Fractions in nanoseconds.
    const SQL_TIMESTAMP_STRUCT fine = {2024, 1, 2, 12, 0, 0, 123456000};
    const SQL_TIMESTAMP_STRUCT whole = {2024, 1, 2, 12, 0, 0, 123000000};
    for (Binding binding : BINDINGS)
    {
        const SQLINTEGER base = 10 * (binding + 1);
        const std::vector<SetOutcome> outcomes =
            Execute("INSERT INTO @ (k, ts) VALUES (?, ?)",
                    {{Int(base), Timestamp(whole)}, {Int(base + 1), Timestamp(fine)}}, binding);
        EXPECT_EQ(SQL_PARAM_SUCCESS, outcomes[0].m_status) << BindingName(binding) << "\n"
                                                           << outcomes[0].m_diagnostics;
        // The warning belongs to the set that lost digits. The set before it must be plain success
        // even when both travel in one array.
        EXPECT_EQ(SQL_PARAM_SUCCESS_WITH_INFO, outcomes[1].m_status) << BindingName(binding);
        EXPECT_TRUE(Contains(outcomes[1].m_diagnostics, "01S07")) << BindingName(binding) << "\n"
                                                                  << outcomes[1].m_diagnostics;
    }
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              ExecDirect(WithTable("INSERT INTO @ (k, ts) VALUES (1, '2024-01-02 12:00:00.123456')")))
        << StatementDiagnostics();
    EXPECT_TRUE(Contains(StatementDiagnostics(), "01S07")) << StatementDiagnostics();
    // The fraction is read back with six digits, so the dropped part shows as zeros. Both sets of
    // a binding end up with the same text.
    TextRows expected = {{"1", "2024-01-02 12:00:00.123000"}};
    for (int binding = 1; binding <= 3; ++binding)
    {
        expected.push_back({std::to_string(10 * binding), "2024-01-02 12:00:00.123000"});
        expected.push_back({std::to_string(10 * binding + 1), "2024-01-02 12:00:00.123000"});
    }
    EXPECT_EQ(Sorted(expected), Sorted(CqlRows("SELECT k, ts FROM @")));
}

TEST_F(WrittenValueEndToEndTest, ParameterSelectsTheRowsItsLiteralSelects)
{
    // pa is the partition key (its condition may go to Cassandra); v and ti
    // are filtered by the engine.
    ASSERT_NO_FATAL_FAILURE(
        MakeTable("(pa int PRIMARY KEY, v int, ti tinyint)", "pa, v, ti", {"1, 1, 1", "2, 2, 2", "3, 3, 3"}));
    struct ComparisonCase
    {
        const char* m_literal;
        const char* m_parameterized;
        Value m_value;
    };
    // Each case pairs a condition with a literal and the same condition with a marker. Some tell
    // the ways of losing the fraction apart: "v < 2.5" selects rows 1 and 2, but just row 1 if 2.5
    // became 2, and "pa > 2.5" selects row 3, but nothing if it became 3.
    const ComparisonCase cases[] = {
        {"pa = 2.5", "pa = ?", Double(2.5)},
        {"pa = 2.5", "pa = ?", Decimal("2.5", 2, 1)},
        {"pa = 2.5", "pa = ?", Char("2.5")},
        {"pa = 2.0", "pa = ?", Double(2.0)},
        {"v = 2.5", "v = ?", Double(2.5)},
        {"v = 2.5", "v = ?", Decimal("2.5", 2, 1)},
        {"v < 2.5", "v < ?", Double(2.5)},
        {"pa > 2.5", "pa > ?", Double(2.5)},
        {"ti = 300", "ti = ?", Int(300)},
        {"ti < 300", "ti < ?", Int(300)},
        {"ti = 2", "ti = ?", Int(2)},
        {"v IN (2.5, 3)", "v IN (?, 3)", Double(2.5)},
        // Text is read as the number column's type (a text literal is not
        // compared with a number at all).
        {"v IN (2.5, 3)", "v IN (?, 3)", Char("2.5")},
        // Bound as SQLDescribeParam describes the marker (DBD::ODBC's way).
        {"ti = 2", "ti = ?", Char("2", SQL_NTS, AS_DESCRIBED)},
    };
    for (const ComparisonCase& c : cases)
    {
        // The literal's result is the yardstick, so a parameter is held to what the same SQL text
        // selects and not to a list written here.
        const TextRows literal = Sorted(SqlRows(std::string("SELECT pa FROM @ WHERE ") + c.m_literal));
        EXPECT_EQ(literal,
                  Sorted(SqlRows(std::string("SELECT pa FROM @ WHERE ") + c.m_parameterized, {c.m_value})))
            << c.m_parameterized << " with the value of " << c.m_literal;
    }
    // The comparison above would also pass if literal and parameter were wrong in the same way.
    // These two pin the result itself: 2.5 equals no int, and 300 lies outside the tinyint range
    // of -128 to 127.
    EXPECT_EQ(TextRows(), SqlRows("SELECT pa FROM @ WHERE pa = 2.5"));
    EXPECT_EQ(TextRows(), SqlRows("SELECT pa FROM @ WHERE ti = 300"));

    // Per set of an array: a value that does not fit the column changes
    // nothing; the others change their row.
    for (Binding binding : BINDINGS)
    {
        for (const char* sql :
             {"UPDATE @ SET v = v + 10 WHERE pa = ?", "UPDATE @ SET v = v + 10 WHERE v = ?"})
        {
            // Puts v back to 1, 2, 3, since the pass before has left 13 in row 3 and the second
            // statement filters on v.
            ASSERT_NO_FATAL_FAILURE(Run(WithTable("UPDATE @ SET v = pa")));
            // The set with 2.5 matches no row and still counts as success. If it were cut to 2,
            // row 2 would read 12; the set with 3 turns row 3 into 13.
            for (const SetOutcome& outcome : Execute(sql, {{Double(2.5)}, {Double(3)}}, binding))
            {
                EXPECT_EQ(SQL_PARAM_SUCCESS, outcome.m_status) << sql << " " << BindingName(binding) << "\n"
                                                               << outcome.m_diagnostics;
            }
            EXPECT_EQ((TextRows{{"1", "1"}, {"2", "2"}, {"3", "13"}}), Sorted(CqlRows("SELECT pa, v FROM @")))
                << sql << " " << BindingName(binding);
        }
        // Starts again from v = pa. Of the two sets below, 300 finds no row and 1 finds row 1,
        // whose v becomes 0.
        ASSERT_NO_FATAL_FAILURE(Run(WithTable("UPDATE @ SET v = pa")));
        for (const SetOutcome& outcome :
             Execute("UPDATE @ SET v = 0 WHERE ti = ?", {{Int(300)}, {Int(1)}}, binding))
        {
            EXPECT_EQ(SQL_PARAM_SUCCESS, outcome.m_status) << BindingName(binding) << "\n"
                                                           << outcome.m_diagnostics;
        }
        EXPECT_EQ((TextRows{{"1", "0"}, {"2", "2"}, {"3", "3"}}), Sorted(CqlRows("SELECT pa, v FROM @")))
            << BindingName(binding);
    }
}

TEST_F(WrittenValueEndToEndTest, NullOrEmptyKeyIsAnIntegrityViolationNamingTheColumn)
{
    ASSERT_NO_FATAL_FAILURE(MakeTable("(pk text, ck int, v int, PRIMARY KEY (pk, ck))", "pk, ck, v"));
    // Cassandra refuses an empty partition key; an empty clustering key is a
    // value.
    struct KeyCase
    {
        const char* m_literal;
        Value m_pk;
        Value m_ck;
        const char* m_column;
    };
    // The refused key is once NULL and once empty for the partition key, and NULL for the
    // clustering key. The last field is the column the message has to name.
    const KeyCase cases[] = {
        {"INSERT INTO @ (pk, ck, v) VALUES (NULL, 1, 1)", Null(Char("")), Int(1), "pk"},
        {"INSERT INTO @ (pk, ck, v) VALUES ('', 1, 1)", Char("", 0), Int(1), "pk"},
        {"INSERT INTO @ (pk, ck, v) VALUES ('b', NULL, 1)", Char("b"), Null(Int(0)), "ck"},
    };
    // A key column left out has no value either.
    EXPECT_EQ(SQL_ERROR, ExecDirect(WithTable("INSERT INTO @ (pk, v) VALUES ('a', 1)")));
    EXPECT_TRUE(Contains(StatementDiagnostics(), "23000") && Contains(StatementDiagnostics(), "ck"))
        << StatementDiagnostics();
    TextRows expected;
    // Counts on through all cases and bindings, so each good row has its own clustering key. An
    // INSERT in Cassandra overwrites a row with the same key, and a repeated key would hide a
    // missing write.
    int key = 0;
    for (const KeyCase& c : cases)
    {
        EXPECT_EQ(SQL_ERROR, ExecDirect(WithTable(c.m_literal))) << c.m_literal;
        const std::string diagnostics = StatementDiagnostics();
        EXPECT_TRUE(Contains(diagnostics, "23000")) << c.m_literal << "\n" << diagnostics;
        EXPECT_TRUE(Contains(diagnostics, c.m_column)) << c.m_literal << "\n" << diagnostics;
        for (Binding binding : BINDINGS)
        {
            // Braced lists are evaluated from left to right, so the row "a" gets the lower number:
            // in the first pass "a" has 1 and "c" has 2, which is why key - 1 and key are expected
            // below.
            const std::vector<SetOutcome> outcomes =
                Execute("INSERT INTO @ (pk, ck, v) VALUES (?, ?, 1)",
                        {{Char("a"), Int(++key)}, {c.m_pk, c.m_ck}, {Char("c"), Int(++key)}}, binding);
            EXPECT_EQ(SQL_PARAM_SUCCESS, outcomes[0].m_status)
                << c.m_literal << ", " << BindingName(binding) << "\n"
                << outcomes[0].m_diagnostics;
            EXPECT_EQ(SQL_PARAM_ERROR, outcomes[1].m_status) << c.m_literal << ", " << BindingName(binding);
            EXPECT_TRUE(Contains(outcomes[1].m_diagnostics, "23000") &&
                        Contains(outcomes[1].m_diagnostics, c.m_column))
                << c.m_literal << ", " << BindingName(binding) << "\n"
                << outcomes[1].m_diagnostics;
            AppendWritten(outcomes, {{"a", std::to_string(key - 1)}, {}, {"c", std::to_string(key)}},
                          expected);
        }
    }
    EXPECT_EQ(Sorted(expected), Sorted(CqlRows("SELECT pk, ck FROM @")));
}

TEST_F(WrittenValueEndToEndTest, IntegerParameterForATimestampColumnIsARestrictedType)
{
    ASSERT_NO_FATAL_FAILURE(MakeTable("(k int PRIMARY KEY, ts timestamp)", "k, ts"));
    for (Binding binding : BINDINGS)
    {
        // Both sets carry an integer for ts. The refusal comes from the type, so a small number
        // such as 5 must fare no better than a large one.
        const std::vector<SetOutcome> outcomes = Execute(
            "INSERT INTO @ (k, ts) VALUES (?, ?)", {{Int(1), Int(1700000000)}, {Int(2), Int(5)}}, binding);
        EXPECT_EQ(SQL_PARAM_ERROR, outcomes[0].m_status) << BindingName(binding);
        EXPECT_TRUE(Contains(outcomes[0].m_diagnostics, "07006")) << BindingName(binding) << "\n"
                                                                  << outcomes[0].m_diagnostics;
        // Looser than for the first set: once that one has failed, the second may be reported as
        // failed or not reported at all, but not as written.
        EXPECT_NE(SQL_PARAM_SUCCESS, outcomes[1].m_status) << BindingName(binding);
    }
    EXPECT_EQ(TextRows(), CqlRows("SELECT k, ts FROM @"));
}

// A prepared write whose execution fails runs again as if it had not: the
// failure is its own (a value its declared type cannot hold, when its
// values are loaded; text that is no number, in the write), whatever the
// execution before it wrote, and the next execution writes its value.
TEST_F(WrittenValueEndToEndTest, AWriteExecutesAgainAfterAFailedExecution)
{
    // The UPDATE's rows (k 21 to 26) are there to update.
    ASSERT_NO_FATAL_FAILURE(MakeTable("(k int PRIMARY KEY, d decimal)", "k, d",
                                      {"1, 0", "21, 0", "22, 0", "23, 0", "24, 0", "25, 0", "26, 0"}));
    const Value good = Decimal("2.5", 38, 1);
    // 40 digits declared with precision 38, so the value breaks its own declaration whatever the
    // column could hold.
    const Value tooLong = Decimal("1234567890123456789012345678901234567890", 38, 0);
    // Declared as text, which it fits. It fails later, when the decimal column needs a number.
    const Value noNumber = Char("n/a");
    struct Statement
    {
        const char* m_sql;
        // Says in which order the markers take key and value: the UPDATE has its value first, the
        // two INSERTs their key.
        bool m_isKeyFirst;
        SQLINTEGER m_firstKey;
    };
    // Three kinds of write with separate key ranges. The third selects from row 1 alone, so each
    // of its executions inserts one row.
    const Statement statements[] = {
        {"INSERT INTO @ (k, d) VALUES (?, ?)", true, 11},
        {"UPDATE @ SET d = ? WHERE k = ?", false, 21},
        {"INSERT INTO @ (k, d) SELECT ?, ? FROM @ WHERE k = 1", true, 31},
    };
    // Each execution's value and state, "" for one written.
    const std::vector<std::pair<Value, const char*>> runs = {
        {good, ""}, {tooLong, "22003"}, {good, ""}, {noNumber, "22018"}, {tooLong, "22003"}, {good, ""}};
    TextRows expected = {{"1", "0"}};
    for (const Statement& statement : statements)
    {
        std::vector<std::vector<Value>> sets;
        for (size_t i = 0; i < runs.size(); ++i)
        {
            const Value key = Int(statement.m_firstKey + static_cast<SQLINTEGER>(i));
            sets.push_back(statement.m_isKeyFirst ? std::vector<Value>{key, runs[i].first}
                                                  : std::vector<Value>{runs[i].first, key});
        }
        // One set per execution prepares once and executes six times, which is the repetition
        // under test. An array would run the sets in a single execution.
        const std::vector<SetOutcome> outcomes = Execute(statement.m_sql, sets, ONE_SET_PER_EXECUTION);
        for (size_t i = 0; i < runs.size(); ++i)
        {
            const std::string state = runs[i].second;
            const std::string key = std::to_string(statement.m_firstKey + static_cast<SQLINTEGER>(i));
            if (state.empty())
            {
                EXPECT_EQ(SQL_PARAM_SUCCESS, outcomes[i].m_status)
                    << statement.m_sql << ", execution " << i + 1 << "\n"
                    << outcomes[i].m_diagnostics;
                // Runs 1, 3 and 6 write, so for the UPDATE rows 21, 23 and 26 become 2.5 while 22,
                // 24 and 25 keep 0.
                expected.push_back({key, "2.5"});
                continue;
            }
            EXPECT_EQ(SQL_PARAM_ERROR, outcomes[i].m_status) << statement.m_sql << ", execution " << i + 1;
            // HY000 is the general error state. It must not appear beside the specific one, or a
            // failure of another kind could pass for the expected refusal.
            EXPECT_TRUE(Contains(outcomes[i].m_diagnostics, state) && !Contains(outcomes[i].m_diagnostics, "HY000"))
                << statement.m_sql << ", execution " << i + 1 << "\n"
                << outcomes[i].m_diagnostics;
            // The UPDATE's row was there before with 0 and must be unchanged, whereas a refused
            // INSERT leaves no row to expect.
            if (!statement.m_isKeyFirst)
            {
                expected.push_back({key, "0"});
            }
        }
    }
    EXPECT_EQ(Sorted(expected), Sorted(CqlRows("SELECT k, d FROM @")));
}

// A parameter selected into an INSERT stands for its target column as in
// VALUES: described as that column is, so that text bound as described
// keeps its fraction for a decimal, and a double declared as text is its
// exact integer for a varint.
TEST_F(WrittenValueEndToEndTest, AParameterSelectedIntoAnInsertTakesItsTargetColumnsType)
{
    ASSERT_NO_FATAL_FAILURE(MakeTable("(k int PRIMARY KEY, d decimal, v varint)", "k, d, v", {"1, 0, 0"}));
    // The WHERE picks the one existing row, so a single new row results. The alias on the second
    // marker must not hide which column it goes to.
    const std::string insert = WithTable("INSERT INTO @ (k, d, v) SELECT ?, ? AS x, ? FROM @ WHERE k = 1");
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    // Asked before anything is bound. The answer goes straight into the binding of marker 2, so a
    // description as an integer type would endanger the fraction of "1.5".
    ASSERT_EQ(SQL_SUCCESS, SQLDescribeParam(m_statement, 2, &type, &size, &digits, &nullable))
        << StatementDiagnostics();
    SQLINTEGER key = 2;
    char fraction[] = "1.5";
    // A power of two is exact in a double, so there is one right integer to compare with.
    const double power = 1152921504606846976.0; // 2^60
    SQLLEN text = SQL_NTS;
    SQLLEN whole = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &key,
                                            0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, type, size, digits,
                                            fraction, sizeof(fraction), &text));
    // The C type is double but the declared SQL type is text, so the driver has to choose how to
    // turn the number into digits for the varint.
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_VARCHAR, 50, 0,
                                            const_cast<double*>(&power), 0, &whole));
    // The described type is part of the message, because a wrong description is the likeliest
    // thing to look at when "1.5" is refused or cut.
    EXPECT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << "described " << type << "(" << size << ", " << digits
                                                    << ")\n"
                                                    << StatementDiagnostics();
    SQLFreeStmt(m_statement, SQL_CLOSE);
    SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
    EXPECT_EQ((TextRows{{"1", "0", "0"}, {"2", "1.5", "1152921504606846976"}}),
              Sorted(CqlRows("SELECT k, d, v FROM @")));
}

// A whole double declared as text for an integer column is its exact
// integer, not its shortest text: 2^60 and -2^63 into a bigint.
TEST_F(WrittenValueEndToEndTest, AWholeDoubleDeclaredAsTextIsItsExactIntegerInABigint)
{
    ASSERT_NO_FATAL_FAILURE(MakeTable("(k int PRIMARY KEY, b bigint)", "k, b"));
    // Built by hand, since Double() declares SQL_DOUBLE. The shortest text of 2^60 is
    // 1.152921504606847e18, which read as an integer ends in 7000 and not in 6976. For -2^63 the
    // shortest text is -9.223372036854776e18, which lies below the smallest bigint.
    const auto asText = [](double number) { return Value{SQL_C_DOUBLE, SQL_VARCHAR, 50, 0, Bytes(number), 0}; };
    const std::vector<SetOutcome> outcomes =
        Execute("INSERT INTO @ (k, b) VALUES (?, ?)",
                {{Int(1), asText(1152921504606846976.0)}, {Int(2), asText(-9223372036854775808.0)}},
                ONE_SET_PER_EXECUTION);
    for (const SetOutcome& outcome : outcomes)
    {
        EXPECT_EQ(SQL_PARAM_SUCCESS, outcome.m_status) << outcome.m_diagnostics;
    }
    EXPECT_EQ((TextRows{{"1", "1152921504606846976"}, {"2", "-9223372036854775808"}}),
              Sorted(CqlRows("SELECT k, b FROM @")));
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
