// A statement prepared in SQL mode whose table another client changes
// before the next SQLExecute: the statement is planned again for the new
// table and described anew, or fails saying that its table changed.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "s34_replan_e2e";

// The other client, which changes the table and reads it back through CQL.
class OtherClient : public CqlConnection
{
public:
    // The first column of every row of the CQL query, as text.
    std::vector<std::string> Column(const std::string& query)
    {
        std::vector<std::string> values;
        SQLFreeStmt(m_statement, SQL_CLOSE);
        EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, (SQLCHAR*)query.c_str(), SQL_NTS))) << query;
        while (SQL_SUCCEEDED(SQLFetch(m_statement)))
        {
            char text[64] = {};
            SQLLEN length = 0;
            SQLGetData(m_statement, 1, SQL_C_CHAR, text, sizeof(text), &length);
            values.push_back((SQL_NULL_DATA == length) ? "NULL" : text);
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return values;
    }
};

// A parameter's SQL type and size as SQLDescribeParam gives them.
struct ParameterDescription
{
    SQLSMALLINT m_type = 0;
    SQLULEN m_size = 0;
};

class ReplanEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    ReplanEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    // Makes the table (id int PRIMARY KEY, v <type>) with the row (1, value)
    // through the other client, then connects in SQL mode.
    void SetUpTable(const std::string& type, const std::string& value)
    {
        m_table = Table(TestTableName());
        ASSERT_TRUE(m_other.IsOpen());
        ASSERT_NO_FATAL_FAILURE(m_other.Run("DROP TABLE IF EXISTS " + m_table));
        ASSERT_NO_FATAL_FAILURE(m_other.Run("CREATE TABLE " + m_table + " (id int PRIMARY KEY, v " + type + ")"));
        ASSERT_NO_FATAL_FAILURE(m_other.Run("INSERT INTO " + m_table + " (id, v) VALUES (1, " + value + ")"));
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
    }

    // The other client runs the statements; the session of this connection
    // learns of the change from the server's event a moment later, which is
    // awaited unless isAtOnce.
    void Change(const std::vector<std::string>& statements, bool isAtOnce = false)
    {
        for (const std::string& statement : statements)
        {
            ASSERT_NO_FATAL_FAILURE(m_other.Run(statement));
        }
        if (!isAtOnce)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        }
    }

    // The table made again with v of the type and the row (1, value).
    std::vector<std::string> Recreate(const std::string& type, const std::string& value) const
    {
        return {"DROP TABLE " + m_table, "CREATE TABLE " + m_table + " (id int PRIMARY KEY, v " + type + ")",
                "INSERT INTO " + m_table + " (id, v) VALUES (1, " + value + ")"};
    }

    void Prepare(const std::string& text)
    {
        ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS)) << StatementDiagnostics();
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                                &m_id, 0, nullptr));
    }

    // Executes the prepared statement: its rows as text (the SQL types of its
    // columns into m_types), or "error <diagnostics>" alone when the
    // execution or a fetch fails.
    TextRows Execute()
    {
        SQLFreeStmt(m_statement, SQL_CLOSE);
        if (!SQL_SUCCEEDED(SQLExecute(m_statement)))
        {
            return {{"error " + StatementDiagnostics()}};
        }
        SQLSMALLINT columns = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
        m_types.assign(static_cast<size_t>(columns), 0);
        for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLDescribeCol(m_statement, column, nullptr, 0, nullptr, &m_types[column - 1],
                                                  nullptr, nullptr, nullptr));
        }
        TextRows rows;
        SQLRETURN fetched;
        while (SQL_SUCCEEDED(fetched = SQLFetch(m_statement)))
        {
            rows.emplace_back();
            for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column)
            {
                char text[64] = {};
                SQLLEN indicator = 0;
                if (!SQL_SUCCEEDED(SQLGetData(m_statement, column, SQL_C_CHAR, text, sizeof(text), &indicator)))
                {
                    return {{"error " + StatementDiagnostics()}};
                }
                rows.back().push_back((SQL_NULL_DATA == indicator) ? "NULL" : text);
            }
        }
        if (SQL_NO_DATA != fetched)
        {
            return {{"error " + StatementDiagnostics()}};
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return rows;
    }

    OtherClient m_other;
    std::string m_table;
    SQLINTEGER m_id = 1;
    // The SQL types of the last result's columns.
    std::vector<SQLSMALLINT> m_types;
};

ParameterDescription Describe(SQLHSTMT statement, SQLUSMALLINT parameter)
{
    ParameterDescription description;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLDescribeParam(statement, parameter, &description.m_type, &description.m_size,
                                            &digits, &nullable))
        << Diagnostics(SQL_HANDLE_STMT, statement);
    return description;
}

// Binds text, in the SQL type and size described.
void BindTextAs(SQLHSTMT statement, SQLUSMALLINT parameter, const ParameterDescription& description,
                char* text)
{
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(statement, parameter, SQL_PARAM_INPUT, SQL_C_CHAR,
                                            description.m_type, description.m_size, 0, text, 0, nullptr))
        << Diagnostics(SQL_HANDLE_STMT, statement);
}

// The table dropped and made again with v int: the new value, described as
// an integer.
TEST_F(ReplanEndToEndTest, RecreatedTableIsDescribedAnew)
{
    ASSERT_NO_FATAL_FAILURE(SetUpTable("text", "'a'"));
    ASSERT_NO_FATAL_FAILURE(Prepare("SELECT id, v FROM " + m_table + " WHERE id = ?"));
    EXPECT_EQ(TextRows({{"1", "a"}}), Execute());
    ASSERT_NO_FATAL_FAILURE(Change(Recreate("int", "16000")));
    EXPECT_EQ(TextRows({{"1", "16000"}}), Execute());
    EXPECT_EQ(std::vector<SQLSMALLINT>({SQL_INTEGER, SQL_INTEGER}), m_types);
}

// Arithmetic planned for an int column runs on the column's new type.
TEST_F(ReplanEndToEndTest, ArithmeticFollowsTheNewType)
{
    struct Case
    {
        const char* m_type;
        const char* m_value;
        const char* m_expected;
        SQLSMALLINT m_sqlType;
    };
    const Case cases[] = {{"bigint", "5000000000", "5000000001", SQL_BIGINT},
                          {"double", "2.5", "3.5", SQL_DOUBLE}};
    for (const Case& change : cases)
    {
        SCOPED_TRACE(change.m_type);
        ASSERT_NO_FATAL_FAILURE(SetUpTable("int", "7"));
        ASSERT_NO_FATAL_FAILURE(Prepare("SELECT v + 1 FROM " + m_table + " WHERE id = ?"));
        EXPECT_EQ(TextRows({{"8"}}), Execute());
        ASSERT_NO_FATAL_FAILURE(Change(Recreate(change.m_type, change.m_value)));
        EXPECT_EQ(TextRows({{change.m_expected}}), Execute());
        EXPECT_EQ(std::vector<SQLSMALLINT>({change.m_sqlType}), m_types);
    }
}

// Executed at once, before the session may have learnt of the change: the
// new value, or the error that the table changed (never the old plan's
// reading of the new values); executed again at once, the new value.
TEST_F(ReplanEndToEndTest, ExecutionAtOnceAfterTheChange)
{
    const char* const cases[][3] = {{"int", "7", "bigint"}, {"text", "'a'", "int"}};
    for (const auto& change : cases)
    {
        SCOPED_TRACE(change[2]);
        ASSERT_NO_FATAL_FAILURE(SetUpTable(change[0], change[1]));
        ASSERT_NO_FATAL_FAILURE(Prepare("SELECT id, v FROM " + m_table + " WHERE id = ?"));
        ASSERT_EQ(1u, Execute().size());
        ASSERT_NO_FATAL_FAILURE(Change(Recreate(change[2], "16000"), true));
        const TextRows first = Execute();
        if (TextRows({{"1", "16000"}}) != first)
        {
            ASSERT_EQ(1u, first.size());
            EXPECT_NE(std::string::npos, first[0][0].find("changed since the statement was prepared"))
                << first[0][0];
            EXPECT_EQ(TextRows({{"1", "16000"}}), Execute());
        }
        EXPECT_EQ(SQL_INTEGER, m_types.at(0));
        EXPECT_EQ(("int" == std::string(change[2])) ? SQL_INTEGER : SQL_BIGINT, m_types.at(1));
    }
}

// SELECT * executed at once after another client dropped a column it read,
// executed before or not since it was prepared: the new column list, or an
// error saying that the table changed (never the server's refusal of a
// column the statement did not name); the next execution reads the new list.
TEST_F(ReplanEndToEndTest, SelectStarAtOnceAfterADroppedColumn)
{
    for (const bool isExecutedBefore : {true, false})
    {
        SCOPED_TRACE(isExecutedBefore ? "executed before" : "first execution");
        for (int round = 0; round < 2; ++round)
        {
            ASSERT_NO_FATAL_FAILURE(SetUpTable("text", "'a'"));
            ASSERT_NO_FATAL_FAILURE(m_other.Run("ALTER TABLE " + m_table + " ADD w int"));
            ASSERT_NO_FATAL_FAILURE(Prepare("SELECT * FROM " + m_table + " WHERE id = ?"));
            if (isExecutedBefore)
            {
                EXPECT_EQ(TextRows({{"1", "a", "NULL"}}), Execute());
            }
            ASSERT_NO_FATAL_FAILURE(Change({"ALTER TABLE " + m_table + " DROP w"}, true));
            const TextRows first = Execute();
            if (TextRows({{"1", "a"}}) != first)
            {
                ASSERT_EQ(1u, first.size());
                EXPECT_NE(std::string::npos, first[0][0].find("changed since the statement was prepared"))
                    << first[0][0];
                EXPECT_EQ(std::string::npos, first[0][0].find("42S22")) << first[0][0];
                EXPECT_EQ(TextRows({{"1", "a"}}), Execute());
            }
        }
    }
}

// SELECT * takes in a column added since it was prepared.
TEST_F(ReplanEndToEndTest, SelectStarTakesInAnAddedColumn)
{
    ASSERT_NO_FATAL_FAILURE(SetUpTable("text", "'a'"));
    ASSERT_NO_FATAL_FAILURE(Prepare("SELECT * FROM " + m_table + " WHERE id = ?"));
    EXPECT_EQ(TextRows({{"1", "a"}}), Execute());
    ASSERT_NO_FATAL_FAILURE(Change({"ALTER TABLE " + m_table + " ADD w int",
                                    "UPDATE " + m_table + " SET w = 9 WHERE id = 1"}));
    EXPECT_EQ(TextRows({{"1", "a", "9"}}), Execute());
}

// A column the statement names is dropped: the error says the table changed,
// and names the column; the statement answers again once the column is back.
TEST_F(ReplanEndToEndTest, DroppedColumnSaysTheTableChanged)
{
    ASSERT_NO_FATAL_FAILURE(SetUpTable("text", "'a'"));
    ASSERT_NO_FATAL_FAILURE(m_other.Run("ALTER TABLE " + m_table + " ADD w int"));
    ASSERT_NO_FATAL_FAILURE(Prepare("SELECT id, w FROM " + m_table + " WHERE id = ?"));
    EXPECT_EQ(TextRows({{"1", "NULL"}}), Execute());
    ASSERT_NO_FATAL_FAILURE(Change({"ALTER TABLE " + m_table + " DROP w"}));
    const TextRows failed = Execute();
    ASSERT_EQ(1u, failed.size());
    EXPECT_NE(std::string::npos, failed[0][0].find("changed since the statement was prepared")) << failed[0][0];
    EXPECT_NE(std::string::npos, failed[0][0].find("w")) << failed[0][0];
    ASSERT_NO_FATAL_FAILURE(Change({"ALTER TABLE " + m_table + " ADD w int",
                                    "UPDATE " + m_table + " SET w = 4 WHERE id = 1"}));
    EXPECT_EQ(TextRows({{"1", "4"}}), Execute());
}

// Rows of SELECT * fetched page by page while another client drops a
// column: the fetch that meets the change says the table changed, naming the
// table (never the server's unknown column); the next execution plans anew.
TEST_F(ReplanEndToEndTest, DroppedColumnWhileRowsAreFetched)
{
    ASSERT_NO_FATAL_FAILURE(SetUpTable("text", "'a'"));
    ASSERT_NO_FATAL_FAILURE(m_other.Run("ALTER TABLE " + m_table + " ADD w int"));
    for (int id = 2; id <= 40; ++id)
    {
        ASSERT_NO_FATAL_FAILURE(m_other.Run("INSERT INTO " + m_table + " (id, v, w) VALUES (" +
                                            std::to_string(id) + ", 'b', 1)"));
    }
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "RowsPerPage=5;"));
    const std::string select = "SELECT * FROM " + m_table;
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, (SQLCHAR*)select.c_str(), SQL_NTS)) << StatementDiagnostics();
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
    ASSERT_NO_FATAL_FAILURE(Change({"ALTER TABLE " + m_table + " DROP w"}));
    SQLRETURN fetched;
    int rows = 1;
    while (SQL_SUCCESS == (fetched = SQLFetch(m_statement)))
    {
        ++rows;
    }
    ASSERT_EQ(SQL_ERROR, fetched) << rows << " rows";
    const std::string failure = StatementDiagnostics();
    EXPECT_NE(std::string::npos, failure.find("HY000")) << failure;
    EXPECT_NE(std::string::npos, failure.find("101013")) << failure;
    std::string table = m_table;
    std::transform(table.begin(), table.end(), table.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(std::string::npos, failure.find("The table " + table + " changed")) << failure;
    EXPECT_EQ(std::string::npos, failure.find("42S22")) << failure;
    SQLFreeStmt(m_statement, SQL_CLOSE);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, (SQLCHAR*)select.c_str(), SQL_NTS)))
        << StatementDiagnostics();
    SQLSMALLINT columns = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
    EXPECT_EQ(2, columns);
}

// Prepared while v was text, the table made again with v int: after the
// execution that planned the statements again, SQLDescribeParam describes v's
// parameters as integers, and values bound so find and write their rows. A
// parameter the application bound as a type of its own stays as it bound it.
TEST_F(ReplanEndToEndTest, ParametersAreDescribedAnewAfterANewPlan)
{
    ASSERT_NO_FATAL_FAILURE(SetUpTable("text", "'a'"));
    SQLHSTMT insert = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &insert));
    const std::string query = "SELECT id FROM " + m_table + " WHERE v = ?";
    const std::string write = "INSERT INTO " + m_table + " (id, v) VALUES (?, ?)";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)query.c_str(), SQL_NTS))
        << StatementDiagnostics();
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(insert, (SQLCHAR*)write.c_str(), SQL_NTS));
    const ParameterDescription text = Describe(m_statement, 1);
    ASSERT_TRUE((SQL_WVARCHAR == text.m_type) || (SQL_VARCHAR == text.m_type)) << text.m_type;
    EXPECT_EQ(text.m_type, Describe(insert, 2).m_type);
    EXPECT_EQ(SQL_INTEGER, Describe(insert, 1).m_type);

    // As described, but the key bound as BIGINT: the application's own.
    char value[16] = "a";
    char written[16] = "b";
    SQLBIGINT id = 2;
    ASSERT_NO_FATAL_FAILURE(BindTextAs(m_statement, 1, text, value));
    ASSERT_NO_FATAL_FAILURE(BindTextAs(insert, 2, Describe(insert, 2), written));
    ASSERT_EQ(SQL_SUCCESS,
              SQLBindParameter(insert, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &id, 0, nullptr));
    EXPECT_EQ(TextRows({{"1"}}), Execute());
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(insert))) << Diagnostics(SQL_HANDLE_STMT, insert);

    ASSERT_NO_FATAL_FAILURE(Change(Recreate("int", "16000")));
    // Bound as before: the text is read as the new column's number.
    std::snprintf(value, sizeof(value), "16000");
    std::snprintf(written, sizeof(written), "17");
    EXPECT_EQ(TextRows({{"1"}}), Execute());
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(insert))) << Diagnostics(SQL_HANDLE_STMT, insert);
    EXPECT_EQ(std::vector<std::string>({"17"}), m_other.Column("SELECT v FROM " + m_table + " WHERE id = 2"));

    EXPECT_EQ(SQL_INTEGER, Describe(m_statement, 1).m_type);
    EXPECT_EQ(SQL_INTEGER, Describe(insert, 2).m_type);
    EXPECT_EQ(SQL_BIGINT, Describe(insert, 1).m_type);

    // Bound as now described.
    SQLINTEGER number = 16000;
    SQLINTEGER writtenNumber = 18;
    id = 3;
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                            &number, 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(insert, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                            &writtenNumber, 0, nullptr));
    EXPECT_EQ(TextRows({{"1"}}), Execute());
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(insert))) << Diagnostics(SQL_HANDLE_STMT, insert);
    EXPECT_EQ(std::vector<std::string>({"18"}), m_other.Column("SELECT v FROM " + m_table + " WHERE id = 3"));
    number = 18;
    EXPECT_EQ(TextRows({{"3"}}), Execute());
    SQLFreeHandle(SQL_HANDLE_STMT, insert);
}

// Every plan reads the values as the application bound them, also when the
// bindings did not change since an earlier plan took them: executed
// directly again (a new plan each time), text bound for int columns finds
// and writes its rows.
TEST_F(ReplanEndToEndTest, EveryNewPlanReadsTheBindingsAsBound)
{
    ASSERT_NO_FATAL_FAILURE(SetUpTable("int", "16000"));
    char first[16] = "16000";
    char second[16] = "17";
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0,
                                            first, 0, nullptr));
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT id FROM " + m_table + " WHERE v = ?")))
            << StatementDiagnostics();
        EXPECT_EQ(TextRows({{"1"}}), FetchText());
    }
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0,
                                            second, 0, nullptr));
    for (const char* id : {"2", "3"})
    {
        std::snprintf(first, sizeof(first), "%s", id);
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("INSERT INTO " + m_table + " (id, v) VALUES (?, ?)")))
            << StatementDiagnostics();
        EXPECT_EQ(std::vector<std::string>({"17"}),
                  m_other.Column("SELECT v FROM " + m_table + " WHERE id = " + std::string(id)));
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
