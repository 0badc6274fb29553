// What SQLGetInfo and SQLGetTypeInfo promise, held against what the driver
// does with it through unixODBC: a claimed feature works, a refused one is
// not claimed and fails with a clean diagnostic.

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "orvel_h4_promises";

class InformationPromisesEndToEndTest : public DriverEndToEndTest
{
protected:
    void SetUp() override
    {
        DriverEndToEndTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ConnectWithKeyspace(KEYSPACE));
        ASSERT_NO_FATAL_FAILURE(
            Run("CREATE TABLE IF NOT EXISTS " + Table("onerow") + " (k int PRIMARY KEY, t text, b blob)"));
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("onerow") + " (k, t, b) VALUES (1, 'one', 0x01)"));
    }

    SQLUINTEGER InfoMask(SQLUSMALLINT item)
    {
        SQLUINTEGER mask = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLGetInfo(m_connection, item, &mask, sizeof(mask), nullptr))
            << Diagnostics(SQL_HANDLE_DBC, m_connection);
        return mask;
    }

    // "" when the query runs and its row is fetched, else the first
    // diagnostic ("SQLSTATE:message").
    std::string Outcome(const std::string& query)
    {
        SQLRETURN result = ExecDirect(query);
        if (SQL_SUCCEEDED(result))
        {
            result = SQLFetch(m_statement);
        }
        const std::string outcome = SQL_SUCCEEDED(result) ? std::string() : StatementDiagnostics();
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return SQL_SUCCEEDED(result) ? std::string() : outcome.substr(0, outcome.find('\n'));
    }

    // A refusal an application can show: a SQLSTATE other than the general
    // error, and no source file of the driver in the message.
    static void ExpectCleanRefusal(const std::string& outcome, const std::string& what)
    {
        EXPECT_FALSE(outcome.empty()) << what;
        EXPECT_NE("HY000", outcome.substr(0, 5)) << what << ": " << outcome;
        EXPECT_EQ(std::string::npos, outcome.find(".cpp")) << what << ": " << outcome;
        EXPECT_EQ(std::string::npos, outcome.find("line ")) << what << ": " << outcome;
    }
};

struct ConvertType
{
    SQLUSMALLINT m_info; // SQL_CONVERT_* naming the type as a source
    SQLUINTEGER m_bit;   // SQL_CVT_* naming it as a target
    const char* m_name;  // the CONVERT type keyword
    const char* m_value; // an expression of the type
};

// Every conversion a SQL_CONVERT_* mask claims runs (a value that does not
// fit its target may fail with a data error); INTEGER to BINARY, which the
// engine refuses, is neither claimed nor answered with more than 07006.
TEST_F(InformationPromisesEndToEndTest, ClaimedConversionsAreCarriedOut)
{
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const ConvertType types[] = {
        {SQL_CONVERT_CHAR, SQL_CVT_CHAR, "SQL_CHAR", "'1'"},
        {SQL_CONVERT_VARCHAR, SQL_CVT_VARCHAR, "SQL_VARCHAR", "'1'"},
        {SQL_CONVERT_LONGVARCHAR, SQL_CVT_LONGVARCHAR, "SQL_LONGVARCHAR", "'1'"},
        {SQL_CONVERT_WCHAR, SQL_CVT_WCHAR, "SQL_WCHAR", "'1'"},
        {SQL_CONVERT_WVARCHAR, SQL_CVT_WVARCHAR, "SQL_WVARCHAR", "'1'"},
        {SQL_CONVERT_WLONGVARCHAR, SQL_CVT_WLONGVARCHAR, "SQL_WLONGVARCHAR", "'1'"},
        {SQL_CONVERT_NUMERIC, SQL_CVT_NUMERIC, "SQL_NUMERIC", "1"},
        {SQL_CONVERT_DECIMAL, SQL_CVT_DECIMAL, "SQL_DECIMAL", "1"},
        {SQL_CONVERT_INTEGER, SQL_CVT_INTEGER, "SQL_INTEGER", "1"},
        {SQL_CONVERT_SMALLINT, SQL_CVT_SMALLINT, "SQL_SMALLINT", "1"},
        {SQL_CONVERT_TINYINT, SQL_CVT_TINYINT, "SQL_TINYINT", "1"},
        {SQL_CONVERT_BIGINT, SQL_CVT_BIGINT, "SQL_BIGINT", "1"},
        {SQL_CONVERT_REAL, SQL_CVT_REAL, "SQL_REAL", "1"},
        {SQL_CONVERT_FLOAT, SQL_CVT_FLOAT, "SQL_FLOAT", "1"},
        {SQL_CONVERT_DOUBLE, SQL_CVT_DOUBLE, "SQL_DOUBLE", "1"},
        {SQL_CONVERT_BIT, SQL_CVT_BIT, "SQL_BIT", "1"},
        {SQL_CONVERT_BINARY, SQL_CVT_BINARY, "SQL_BINARY", "b"},
        {SQL_CONVERT_VARBINARY, SQL_CVT_VARBINARY, "SQL_VARBINARY", "b"},
        {SQL_CONVERT_LONGVARBINARY, SQL_CVT_LONGVARBINARY, "SQL_LONGVARBINARY", "b"},
        {SQL_CONVERT_DATE, SQL_CVT_DATE, "SQL_DATE", "{d '2020-01-02'}"},
        {SQL_CONVERT_TIME, SQL_CVT_TIME, "SQL_TIME", "{t '10:11:12'}"},
        {SQL_CONVERT_TIMESTAMP, SQL_CVT_TIMESTAMP, "SQL_TIMESTAMP", "{ts '2020-01-02 10:11:12'}"},
        {SQL_CONVERT_GUID, SQL_CVT_GUID, "SQL_GUID", "{guid '123e4567-e89b-12d3-a456-426614174000'}"},
    };
    const std::string from = " FROM " + Table("onerow");
    std::vector<std::string> failures;
    for (const ConvertType& source : types)
    {
        const SQLUINTEGER claimed = InfoMask(source.m_info);
        const std::string value =
            std::string("{fn CONVERT(") + source.m_value + ", " + source.m_name + ")}";
        for (const ConvertType& target : types)
        {
            if (0 == (claimed & target.m_bit))
            {
                continue;
            }
            const std::string query = "SELECT {fn CONVERT(" + value + ", " + target.m_name + ")}" + from;
            const std::string outcome = Outcome(query);
            if (!outcome.empty() && ("22" != outcome.substr(0, 2)))
            {
                failures.push_back(std::string(source.m_name) + " to " + target.m_name + ": " + outcome);
            }
        }
    }
    EXPECT_EQ(std::vector<std::string>(), failures);

    EXPECT_EQ(0u, InfoMask(SQL_CONVERT_INTEGER) & SQL_CVT_BINARY);
    const std::string refused = Outcome("SELECT {fn CONVERT(k, SQL_BINARY)}" + from);
    EXPECT_EQ("07006", refused.substr(0, 5)) << refused;
    ExpectCleanRefusal(refused, "INTEGER to BINARY");
}

// In CQL mode the text goes to Cassandra as it is: no escape functions and no
// conversions are claimed.
TEST_F(InformationPromisesEndToEndTest, CqlModeClaimsNoEscapeFunctionsOrConversions)
{
    for (const SQLUSMALLINT item :
         {SQL_NUMERIC_FUNCTIONS, SQL_STRING_FUNCTIONS, SQL_TIMEDATE_FUNCTIONS, SQL_SYSTEM_FUNCTIONS,
          SQL_CONVERT_FUNCTIONS, SQL_CONVERT_INTEGER, SQL_CONVERT_VARCHAR, SQL_CONVERT_TIMESTAMP})
    {
        EXPECT_EQ(0u, InfoMask(item)) << item;
    }
    // The same connection handle in SQL mode claims them again.
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
    EXPECT_NE(0u, InfoMask(SQL_NUMERIC_FUNCTIONS));
    EXPECT_NE(0u, InfoMask(SQL_CONVERT_INTEGER));
}

// The SQL-92 features the information types claim in SQL mode work as
// SQL-92 writes them; those they do not claim fail cleanly.
TEST_F(InformationPromisesEndToEndTest, ClaimedSqlFeaturesWorkAndOthersFailCleanly)
{
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::string from = " FROM " + Table("onerow");
    const SQLUINTEGER datetime = InfoMask(SQL_SQL92_DATETIME_FUNCTIONS);
    const std::map<SQLUINTEGER, std::string> functions = {{SQL_SDF_CURRENT_DATE, "CURRENT_DATE"},
                                                          {SQL_SDF_CURRENT_TIME, "CURRENT_TIME"},
                                                          {SQL_SDF_CURRENT_TIMESTAMP, "CURRENT_TIMESTAMP"}};
    for (const auto& function : functions)
    {
        if (0 != (datetime & function.first))
        {
            EXPECT_EQ("", Outcome("SELECT " + function.second + from)) << function.second;
            EXPECT_EQ("", Outcome("SELECT k" + from + " WHERE " + function.second + " IS NOT NULL"))
                << function.second;
        }
    }

    EXPECT_EQ(0u, InfoMask(SQL_SQL92_PREDICATES) & SQL_SP_UNIQUE);
    ExpectCleanRefusal(Outcome("SELECT k" + from + " WHERE UNIQUE (SELECT k" + from + ")"), "UNIQUE");

    EXPECT_EQ(0u, InfoMask(SQL_ALTER_TABLE));
    ExpectCleanRefusal(Outcome("ALTER TABLE " + Table("onerow") + " ADD w int"), "ALTER TABLE");

    ExpectCleanRefusal(Outcome("SELECT k" + from + " EXCEPT SELECT k" + from), "EXCEPT");
}

// GRANT and REVOKE with the grant option are refused in both modes (the SQL
// engine runs neither, CQL has no grant option): none of their forms is
// claimed.
TEST_F(InformationPromisesEndToEndTest, RefusedGrantAndRevokeAreNotClaimed)
{
    for (const char* dsn : {SQL_DSN, CQL_DSN})
    {
        SCOPED_TRACE(dsn);
        ASSERT_NO_FATAL_FAILURE(Connect(dsn));
        EXPECT_EQ(0u, InfoMask(SQL_SQL92_GRANT));
        EXPECT_EQ(0u, InfoMask(SQL_SQL92_REVOKE));
        // Cassandra's own syntax errors name a line and column of the text.
        for (const std::string& statement :
             {"GRANT SELECT ON " + Table("onerow") + " TO cassandra WITH GRANT OPTION",
              "REVOKE GRANT OPTION FOR SELECT ON " + Table("onerow") + " FROM cassandra"})
        {
            const std::string outcome = Outcome(statement);
            EXPECT_FALSE(outcome.empty()) << statement;
            EXPECT_NE("HY000", outcome.substr(0, 5)) << statement << ": " << outcome;
        }
    }
}

// A collection column is written with its element types (list<int>), never
// from a type name alone: SQLGetTypeInfo lists no collection, and CQL's
// forms make the columns.
TEST_F(InformationPromisesEndToEndTest, CollectionTypesAreWrittenWithTheirElements)
{
    ASSERT_EQ(SQL_SUCCESS, SQLGetTypeInfo(m_statement, SQL_ALL_TYPES)) << StatementDiagnostics();
    std::map<std::string, std::string> createParams;
    for (const std::vector<std::string>& row : FetchText())
    {
        createParams[row[0]] = row[5];
    }
    for (const char* collection : {"list", "map", "set"})
    {
        EXPECT_EQ(0u, createParams.count(collection)) << collection;
    }
    // A column of the type, as CQL writes it, can be made.
    ASSERT_NO_FATAL_FAILURE(CreateTable("collected", "(k int PRIMARY KEY, v list<int>, m map<int, text>, s set<text>)"));
    // A length is not part of it.
    EXPECT_FALSE(SQL_SUCCEEDED(ExecDirect("CREATE TABLE " + Table("collected_length") + " (k int PRIMARY KEY, v list(10))")));
}

// SQL_DESC_SEARCHABLE and SQL_DESC_CASE_SENSITIVE of a result column are the
// SEARCHABLE and CASE_SENSITIVE SQLGetTypeInfo gives its type, in both modes.
TEST_F(InformationPromisesEndToEndTest, ResultColumnsAreSearchableAsTheirTypes)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("searched", "(k int PRIMARY KEY, t text, a ascii, b blob, d decimal, "
                                                    "f double, ts timestamp, u uuid, bo boolean, bi bigint)"));
    for (const char* dsn : {CQL_DSN, SQL_DSN})
    {
        SCOPED_TRACE(dsn);
        ASSERT_NO_FATAL_FAILURE(Connect(dsn));
        ASSERT_EQ(SQL_SUCCESS, SQLGetTypeInfo(m_statement, SQL_ALL_TYPES)) << StatementDiagnostics();
        // TYPE_NAME to CASE_SENSITIVE and SEARCHABLE.
        std::map<std::string, std::vector<std::string>> typeInfo;
        for (const std::vector<std::string>& row : FetchText())
        {
            typeInfo[row[0]] = {row[7], row[8]};
        }
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT * FROM " + Table("searched")))) << StatementDiagnostics();
        SQLSMALLINT columns = 0;
        ASSERT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
        for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column)
        {
            char typeName[64] = {};
            SQLSMALLINT length = 0;
            ASSERT_EQ(SQL_SUCCESS, SQLColAttribute(m_statement, column, SQL_DESC_TYPE_NAME, typeName,
                                                   sizeof(typeName), &length, nullptr));
            SQLLEN caseSensitive = -1;
            SQLLEN searchable = -1;
            ASSERT_EQ(SQL_SUCCESS,
                      SQLColAttribute(m_statement, column, SQL_DESC_CASE_SENSITIVE, nullptr, 0, nullptr, &caseSensitive));
            ASSERT_EQ(SQL_SUCCESS,
                      SQLColAttribute(m_statement, column, SQL_DESC_SEARCHABLE, nullptr, 0, nullptr, &searchable));
            ASSERT_EQ(1u, typeInfo.count(typeName)) << typeName;
            EXPECT_EQ(typeInfo[typeName], (std::vector<std::string>{std::to_string(caseSensitive),
                                                                   std::to_string(searchable)}))
                << typeName;
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
