// Names an application takes from the driver and gives back in statements:
// the type names of SQLGetTypeInfo in CREATE TABLE, table names in any case,
// the forms of CREATE TABLE and of the statements the engine does not carry
// out, and comparisons between the type families, through unixODBC against
// the plain test node.

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "orvel_md";

class SchemaNamesEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    SchemaNamesEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    // The first diagnostic's SQLSTATE and message, "" when the call succeeded.
    std::string Failure(SQLRETURN result)
    {
        if (SQL_SUCCEEDED(result))
        {
            return std::string();
        }
        const std::string text = StatementDiagnostics();
        return text.substr(0, text.find('\n'));
    }

    // Runs the text and fetches its rows; "" when both succeed, else the
    // first diagnostic.
    std::string Outcome(const std::string& text)
    {
        SQLRETURN result = ExecDirect(text);
        while (SQL_SUCCEEDED(result))
        {
            result = SQLFetch(m_statement);
        }
        const std::string failure = (SQL_NO_DATA == result) ? std::string() : Failure(result);
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return failure;
    }

    // The first cell of each row of the open cursor, joined by commas.
    std::string FetchFirstColumn()
    {
        std::string cells;
        for (const std::vector<std::string>& row : FetchText())
        {
            cells += (cells.empty() ? "" : ",") + row[0];
        }
        return cells;
    }

    // The Cassandra type of a column, read through CQL on the current
    // connection.
    std::string CassandraType(const std::string& table, const std::string& column)
    {
        const TextRows rows = Query("SELECT type FROM system_schema.columns WHERE keyspace_name = '" +
                                    std::string(KEYSPACE) + "' AND table_name = '" + table +
                                    "' AND column_name = '" + column + "'");
        return (1 == rows.size()) ? rows[0][0] : std::string("(none)");
    }

    // Drops the keyspace's tables whose names start with the prefix (what
    // an earlier, interrupted run left).
    void DropTablesStartingWith(const std::string& prefix)
    {
        const TextRows tables = Query("SELECT table_name FROM system_schema.tables WHERE keyspace_name = '" +
                                      std::string(KEYSPACE) + "'");
        for (const std::vector<std::string>& row : tables)
        {
            if (0 == row[0].compare(0, prefix.size(), prefix))
            {
                ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE IF EXISTS " + Table("\"" + row[0] + "\"")));
            }
        }
    }
};

// A type written as SQLGetTypeInfo lists it, its CREATE_PARAMS filled in.
std::string WrittenType(const std::string& typeName, const std::string& createParams)
{
    if ("NULL" == createParams)
    {
        return typeName;
    }
    std::string values;
    size_t start = 0;
    while (start <= createParams.size())
    {
        const size_t comma = createParams.find(',', start);
        const std::string keyword =
            createParams.substr(start, (std::string::npos == comma) ? std::string::npos : comma - start);
        values += (values.empty() ? "" : ",") + std::string(("scale" == keyword) ? "2" : "10");
        if (std::string::npos == comma)
        {
            break;
        }
        start = comma + 1;
    }
    return typeName + "(" + values + ")";
}

// Every TYPE_NAME SQLGetTypeInfo lists makes a column in CREATE TABLE in its
// query mode, and in the SQL modes the first row of each SQL type makes a
// column Cassandra stores that type in.
TEST_F(SchemaNamesEndToEndTest, EveryListedTypeNameCreatesAColumn)
{
    ASSERT_NO_FATAL_FAILURE(DropTablesStartingWith("md_ti_"));
    // The Cassandra type a tool gets from the first row of each SQL type.
    const std::map<std::string, std::set<std::string>> firstRowStores = {
        {"1", {"text"}},       {"2", {"decimal"}},  {"3", {"decimal"}},  {"4", {"int"}},
        {"5", {"smallint"}},   {"7", {"float"}},    {"8", {"double"}},   {"12", {"text"}},
        {"-1", {"text"}},      {"-2", {"blob"}},    {"-3", {"blob"}},    {"-4", {"blob"}},
        {"-5", {"bigint"}},    {"-6", {"tinyint"}}, {"-7", {"boolean"}}, {"-8", {"text"}},
        {"-9", {"text"}},      {"-10", {"text"}},   {"-11", {"uuid"}},   {"91", {"date"}},
        {"92", {"time"}},      {"93", {"timestamp"}}};
    struct Made
    {
        std::string m_table;
        std::string m_type;
        std::string m_dataType;
        bool m_isFirst;
    };
    std::vector<Made> made;
    for (const char* mode : {"0", "1", "2"})
    {
        SCOPED_TRACE(std::string("QueryMode=") + mode);
        ASSERT_NO_FATAL_FAILURE(
            Connect(SQL_DSN, std::string("QueryMode=") + mode + ";DefaultKeyspace=" + KEYSPACE + ";"));
        ASSERT_EQ(SQL_SUCCESS, SQLGetTypeInfo(m_statement, SQL_ALL_TYPES)) << StatementDiagnostics();
        const TextRows rows = FetchText();
        ASSERT_FALSE(rows.empty());
        std::set<std::string> typesSeen;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const std::string type = WrittenType(rows[i][0], rows[i][5]);
            const std::string table = std::string("md_ti_") + mode + "_" + std::to_string(i);
            const std::string failure =
                Failure(ExecDirect("CREATE TABLE " + table + " (k int, c " + type + ", PRIMARY KEY (k))"));
            SQLFreeStmt(m_statement, SQL_CLOSE);
            EXPECT_EQ("", failure) << type << " (DATA_TYPE " << rows[i][1] << ")";
            if (failure.empty())
            {
                // CQL mode lists only Cassandra's names, each its own type.
                const bool isFirst = typesSeen.insert(rows[i][1]).second && ("1" != std::string(mode));
                made.push_back({table, type, rows[i][1], isFirst});
            }
        }
    }
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    for (const Made& each : made)
    {
        const auto expected = firstRowStores.find(each.m_dataType);
        if (each.m_isFirst && (firstRowStores.end() != expected))
        {
            const std::string stored = CassandraType(each.m_table, "c");
            EXPECT_EQ(1u, expected->second.count(stored))
                << each.m_type << " (DATA_TYPE " << each.m_dataType << ") made " << stored;
        }
        ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE " + Table(each.m_table)));
    }
}

// For an ODBC 3 and an ODBC 2 application alike, in every query mode, each
// TYPE_NAME SQLGetTypeInfo lists stands in one row and makes a column of the
// type that row describes; CREATE TABLE takes the engine's names (GUID,
// TYPE_DATE …) whatever the application's version.
TEST_F(SchemaNamesEndToEndTest, ListedTypeNamesMakeTheTypeOfTheirRowForEveryOdbcVersion)
{
    ASSERT_NO_FATAL_FAILURE(DropTablesStartingWith("md_tv_"));
    // The Cassandra types a column of each DATA_TYPE may be stored as.
    const std::map<std::string, std::set<std::string>> stores = {
        {"1", {"text"}},          {"2", {"decimal", "varint"}},
        {"3", {"decimal"}},       {"4", {"int"}},
        {"5", {"smallint"}},      {"6", {"double"}},
        {"7", {"float"}},         {"8", {"double"}},
        {"12", {"text", "ascii", "inet", "uuid", "timeuuid"}},
        {"-1", {"text"}},         {"-2", {"blob"}},
        {"-3", {"blob"}},         {"-4", {"blob"}},
        {"-5", {"bigint"}},       {"-6", {"tinyint"}},
        {"-7", {"boolean"}},      {"-8", {"text"}},
        {"-9", {"text"}},         {"-10", {"text"}},
        {"-11", {"uuid", "timeuuid"}},
        {"9", {"date"}},          {"91", {"date"}},
        {"10", {"time"}},         {"92", {"time"}},
        {"11", {"timestamp"}},    {"93", {"timestamp"}}};
    const std::pair<const char*, const char*> engineNames[] = {
        {"GUID", "-11"}, {"TYPE_DATE", "91"}, {"TYPE_TIME", "92"}, {"TYPE_TIMESTAMP", "93"}};
    // Table -> column -> the DATA_TYPE of the row that named its type.
    std::map<std::string, std::map<std::string, std::string>> made;
    for (const SQLINTEGER version : {SQL_OV_ODBC3, SQL_OV_ODBC2})
    {
        ASSERT_NO_FATAL_FAILURE(UseOdbcVersion(version));
        for (const char* mode : {"0", "1", "2"})
        {
            const std::string table = "md_tv_" + std::to_string(version) + "_" + mode;
            SCOPED_TRACE("ODBC " + std::to_string(version) + ", QueryMode=" + mode);
            ASSERT_NO_FATAL_FAILURE(
                Connect(SQL_DSN, std::string("QueryMode=") + mode + ";DefaultKeyspace=" + KEYSPACE + ";"));
            ASSERT_EQ(SQL_SUCCESS, SQLGetTypeInfo(m_statement, SQL_ALL_TYPES)) << StatementDiagnostics();
            const TextRows rows = FetchText();
            // Every listed name in one table (a counter column wants a table
            // of counters: its row is made by the test above).
            std::map<std::string, std::string> columns;
            std::map<std::string, std::string> listedAs; // lower-case name -> DATA_TYPE
            std::set<std::string> spellings;
            std::string definition;
            for (size_t i = 0; i < rows.size(); ++i)
            {
                std::string lower = rows[i][0];
                for (char& c : lower)
                {
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                // One type a name (its Cassandra and engine spellings may differ in case).
                const auto listed = listedAs.emplace(lower, rows[i][1]);
                EXPECT_EQ(listed.first->second, rows[i][1]) << rows[i][0] << " is listed as "
                                                            << listed.first->second << " and " << rows[i][1];
                EXPECT_EQ(0u, spellings.count(rows[i][0])) << rows[i][0] << " is listed twice";
                spellings.insert(rows[i][0]);
                if ("counter" != lower)
                {
                    const std::string column = "c" + std::to_string(i);
                    columns[column] = rows[i][1];
                    definition += ", " + column + " " + WrittenType(rows[i][0], rows[i][5]);
                }
            }
            if ('1' != mode[0])
            {
                for (const auto& name : engineNames)
                {
                    const std::string column = std::string("e_") + name.first;
                    columns[column] = name.second;
                    definition += ", " + column + " " + name.first;
                }
            }
            const std::string failure =
                Failure(ExecDirect("CREATE TABLE " + table + " (k int" + definition + ", PRIMARY KEY (k))"));
            SQLFreeStmt(m_statement, SQL_CLOSE);
            EXPECT_EQ("", failure) << definition;
            if (failure.empty())
            {
                made[table] = columns;
            }
        }
    }
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    for (const auto& table : made)
    {
        const TextRows stored =
            Query("SELECT column_name, type FROM system_schema.columns WHERE keyspace_name = '" +
                  std::string(KEYSPACE) + "' AND table_name = '" + table.first + "'");
        for (const std::vector<std::string>& column : stored)
        {
            const auto dataType = table.second.find(column[0]);
            if (table.second.end() == dataType)
            {
                continue;
            }
            const auto allowed = stores.find(dataType->second);
            ASSERT_NE(stores.end(), allowed) << "DATA_TYPE " << dataType->second;
            EXPECT_EQ(1u, allowed->second.count(column[1]))
                << table.first << "." << column[0] << " (DATA_TYPE " << dataType->second << ") is " << column[1];
        }
        ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE IF EXISTS " + Table(table.first)));
    }
}

// An unquoted table name stands for its lower-case table, else for the only
// table equal to it ignoring case; with several such tables it names none and
// the refusal names them. A quoted name finds only its exact table.
TEST_F(SchemaNamesEndToEndTest, UnquotedTableNamesMatchInAnyCase)
{
    for (const char* table : {"\"MdOrders\"", "\"MdTwo\"", "\"MDTWO\"", "md_lower", "\"Md_Lower\""})
    {
        ASSERT_NO_FATAL_FAILURE(CreateTable(table, "(k int PRIMARY KEY, v text)"));
    }
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("\"MdOrders\"") + " (k, v) VALUES (1, 'orders')"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("md_lower") + " (k, v) VALUES (1, 'lower')"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("\"Md_Lower\"") + " (k, v) VALUES (1, 'mixed')"));
    struct Case
    {
        const char* m_from;
        const char* m_result; // the value read, or the refusal's SQLSTATE
    };
    const Case cases[] = {
        {"mdorders", "orders"},  {"MDORDERS", "orders"},  {"MdOrders", "orders"}, {"\"MdOrders\"", "orders"},
        {"\"mdorders\"", "42S02"}, {"md_lower", "lower"}, {"MD_LOWER", "lower"},  {"\"Md_Lower\"", "mixed"},
        {"mdtwo", "42000"},      {"\"MdTwo\"", ""},       {"\"MDTWO\"", ""},      {"md_none", "42S02"},
    };
    for (const char* mode : {"0", "2"})
    {
        ASSERT_NO_FATAL_FAILURE(
            Connect(SQL_DSN, std::string("QueryMode=") + mode + ";DefaultKeyspace=" + KEYSPACE + ";"));
        for (const Case& test : cases)
        {
            const std::string query = std::string("SELECT v FROM ") + test.m_from;
            SCOPED_TRACE(query + " QueryMode=" + mode);
            const SQLRETURN result = ExecDirect(query);
            if (!SQL_SUCCEEDED(result))
            {
                const std::string failure = Failure(result);
                // QueryMode 2 hands a refused statement to Cassandra, whose
                // own refusal follows the engine's.
                EXPECT_EQ(test.m_result, failure.substr(0, 5)) << failure;
                if (0 == std::string(test.m_from).compare("mdtwo"))
                {
                    EXPECT_NE(std::string::npos, failure.find("MdTwo")) << failure;
                    EXPECT_NE(std::string::npos, failure.find("MDTWO")) << failure;
                }
                continue;
            }
            const TextRows rows = FetchText();
            EXPECT_EQ(std::string(test.m_result), rows.empty() ? std::string() : rows[0][0]);
        }
    }
}

// CREATE TABLE takes a primary key declared with its column and a named
// table constraint; a second primary key is refused.
TEST_F(SchemaNamesEndToEndTest, PrimaryKeyFormsOfCreateTable)
{
    ASSERT_NO_FATAL_FAILURE(DropTablesStartingWith("md_pk_"));
    struct Case
    {
        const char* m_table;
        const char* m_definition;
        const char* m_keys; // the key columns Cassandra holds by name, "" when refused
    };
    const Case cases[] = {
        {"md_pk_column", "(k int PRIMARY KEY, v int)", "k"},
        {"md_pk_not_null", "(v int, k int NOT NULL PRIMARY KEY)", "k"},
        {"md_pk_named", "(k int, v int, CONSTRAINT md_pk PRIMARY KEY (k))", "k"},
        {"md_pk_named_two", "(a int, b int, v int, CONSTRAINT pk PRIMARY KEY (a, b))", "a,b"},
        {"md_pk_twice", "(k int PRIMARY KEY, v int PRIMARY KEY)", ""},
        {"md_pk_both", "(k int PRIMARY KEY, v int, PRIMARY KEY (v))", ""},
    };
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, std::string("QueryMode=0;DefaultKeyspace=") + KEYSPACE + ";"));
    std::vector<std::string> made;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.m_definition);
        const std::string failure =
            Failure(ExecDirect(std::string("CREATE TABLE ") + test.m_table + " " + test.m_definition));
        SQLFreeStmt(m_statement, SQL_CLOSE);
        if (0 == *test.m_keys)
        {
            EXPECT_EQ("42000", failure.substr(0, 5)) << failure;
            continue;
        }
        EXPECT_EQ("", failure);
        if (failure.empty())
        {
            made.push_back(test.m_table);
        }
    }
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    for (const Case& test : cases)
    {
        if (0 == *test.m_keys)
        {
            continue;
        }
        std::string keys;
        for (const std::vector<std::string>& row :
             Query("SELECT column_name, kind FROM system_schema.columns WHERE keyspace_name = '" +
                   std::string(KEYSPACE) + "' AND table_name = '" + test.m_table + "'"))
        {
            if (("partition_key" == row[1]) || ("clustering" == row[1]))
            {
                keys += (keys.empty() ? "" : ",") + row[0];
            }
        }
        EXPECT_EQ(test.m_keys, keys) << test.m_table;
    }
    for (const std::string& table : made)
    {
        ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE " + Table(table)));
    }
}

// Every form of a statement the engine does not carry out is refused as not
// supported, naming the statement, never as a syntax error.
TEST_F(SchemaNamesEndToEndTest, UnsupportedStatementsAreNamedInEveryForm)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("md_plain", "(k int PRIMARY KEY, v int)"));
    const std::pair<const char*, const char*> cases[] = {
        {"DROP VIEW md_v", "DROP VIEW"},
        {"DROP VIEW IF EXISTS md_v", "DROP VIEW"},
        {"CREATE VIEW md_v AS SELECT k FROM md_plain", "CREATE VIEW"},
        {"CREATE VIEW md_v AS SELECT k FROM md_plain UNION SELECT v FROM md_plain", "CREATE VIEW"},
        {"CREATE VIEW md_v AS SELECT k FROM md_plain ORDER BY k", "CREATE VIEW"},
        {"CREATE OR REPLACE VIEW md_v AS SELECT k FROM md_plain", "CREATE VIEW"},
        {"REVOKE SELECT ON md_plain FROM someone", "REVOKE"},
        {"REVOKE ALL ON md_plain FROM someone", "REVOKE"},
        {"GRANT ALL ON md_plain TO someone", "GRANT"},
        {"ALTER TABLE md_plain ADD w int", "ALTER TABLE"},
        {"ALTER TABLE md_plain DROP COLUMN v", "ALTER TABLE"},
    };
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, std::string("QueryMode=0;DefaultKeyspace=") + KEYSPACE + ";"));
    for (const auto& test : cases)
    {
        const std::string failure = Failure(ExecDirect(test.first));
        EXPECT_EQ("HYC00", failure.substr(0, 5)) << test.first << ": " << failure;
        EXPECT_NE(std::string::npos, failure.find(test.second)) << test.first << ": " << failure;
    }
    // QueryMode 2 sends them to Cassandra as CQL: what Cassandra takes is
    // done, and where it refuses, its reason comes first.
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, std::string("QueryMode=2;DefaultKeyspace=") + KEYSPACE + ";"));
    EXPECT_EQ("", Failure(ExecDirect("ALTER TABLE md_plain ADD w int")));
    SQLFreeStmt(m_statement, SQL_CLOSE);
    EXPECT_EQ("", Outcome("SELECT w FROM md_plain"));
    for (const char* refused : {"GRANT ALL ON md_plain TO md_nobody", "REVOKE SELECT ON md_plain FROM md_nobody",
                                "ALTER TABLE md_plain ADD k text"})
    {
        EXPECT_EQ(SQL_ERROR, ExecDirect(refused)) << refused;
        const std::string records = StatementDiagnostics();
        EXPECT_NE(std::string::npos, records.find("[Cassandra]")) << refused << ": " << records;
        EXPECT_LT(records.find("[Cassandra]"), records.find("not supported")) << refused << ": " << records;
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}


// A text and a number are not compared: a comparison of the two families is
// refused at prepare, with 42000 naming both types, whether the operands are
// columns, literals or lists; a parameter takes the other operand's type at
// prepare, and the type bound to it at execute, so a parameter bound as text
// is read as the number column's type (as pyodbc binds every str) while a
// number bound against a text column is refused when the statement runs.
TEST_F(SchemaNamesEndToEndTest, TextAndNumbersAreNotCompared)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("md_compared", "(k int PRIMARY KEY, t text, i int, d double)"));
    for (const char* values : {"(1, 'a', 1, 1.5)", "(2, '2', 2, 2.5)"})
    {
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("md_compared") + " (k, t, i, d) VALUES " +
                                    std::string(values)));
    }
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, std::string("QueryMode=0;DefaultKeyspace=") + KEYSPACE + ";"));
    struct Case
    {
        const char* m_where;
        const char* m_result; // the keys found, or the refusal's SQLSTATE
    };
    const Case cases[] = {
        {"t = 1", "42000"},          {"1 = t", "42000"},        {"i > 'a'", "42000"},
        {"i = '2'", "42000"},        {"d < 't'", "42000"},      {"t = i", "42000"},
        {"t IN (1, 2)", "42000"},    {"i IN ('1', 2)", "42000"}, {"t BETWEEN 1 AND 2", "42000"},
        {"t = '2'", "2"},            {"i = 2", "2"},            {"d > 2", "2"},
        {"t < 'b'", "1,2"},          {"i IN (1, 2.0)", "1,2"},
    };
    for (const Case& test : cases)
    {
        const std::string query =
            std::string("SELECT k FROM md_compared WHERE ") + test.m_where + " ORDER BY k";
        SCOPED_TRACE(query);
        const std::string failure = Failure(SQLPrepare(m_statement, (SQLCHAR*)query.c_str(), SQL_NTS));
        if ('4' == test.m_result[0])
        {
            EXPECT_EQ(test.m_result, failure.substr(0, 5)) << failure;
            continue;
        }
        ASSERT_EQ("", failure);
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
        EXPECT_EQ(test.m_result, FetchFirstColumn());
    }
    // The refusal names both types.
    const std::string refusal =
        Failure(SQLPrepare(m_statement, (SQLCHAR*)"SELECT k FROM md_compared WHERE t = 1", SQL_NTS));
    EXPECT_NE(std::string::npos, refusal.find("VARCHAR")) << refusal;
    EXPECT_NE(std::string::npos, refusal.find("INT")) << refusal;

    // Parameters: the text "2" against the int column finds its row; the
    // number 2 against the text column is refused when executed.
    struct Bound
    {
        const char* m_query;
        bool m_isText;
        const char* m_result;
    };
    const Bound bounds[] = {
        {"SELECT k FROM md_compared WHERE i = ?", true, "2"},
        {"SELECT k FROM md_compared WHERE d > ?", true, "2"},
        {"SELECT k FROM md_compared WHERE t = ?", true, "2"},
        {"SELECT k FROM md_compared WHERE t = ?", false, "42000"},
        {"SELECT k FROM md_compared WHERE i = ?", false, "2"},
    };
    for (const Bound& test : bounds)
    {
        SCOPED_TRACE(std::string(test.m_query) + (test.m_isText ? " text" : " number"));
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)test.m_query, SQL_NTS))
            << StatementDiagnostics();
        char text[] = "2";
        SQLLEN textLength = SQL_NTS;
        SQLINTEGER number = 2;
        const SQLRETURN bound =
            test.m_isText ? SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0,
                                             text, 0, &textLength)
                          : SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0,
                                             &number, 0, nullptr);
        ASSERT_TRUE(SQL_SUCCEEDED(bound));
        const SQLRETURN executed = SQLExecute(m_statement);
        if ('4' == test.m_result[0])
        {
            EXPECT_EQ(test.m_result, Failure(executed).substr(0, 5)) << Failure(executed);
            continue;
        }
        ASSERT_TRUE(SQL_SUCCEEDED(executed)) << StatementDiagnostics();
        EXPECT_EQ(test.m_result, FetchFirstColumn());
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
