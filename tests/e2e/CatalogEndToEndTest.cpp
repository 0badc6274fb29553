// The catalog functions through unixODBC and the driver library, over a
// schema the test makes on the plain test node.

#include <algorithm>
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

// Runs the ODBC catalog functions against a live node and compares what they answer, cell by cell
// as text, with a small schema of known shape. The fixture makes the tables and reconnects; a test
// then opens a catalog result on m_statement, FetchCatalog reads its column names and rows, and
// Column picks out the cells of one name for comparison. Most expected values are ordered lists,
// so they fix the order of the rows as well as their content. What is expected depends on the
// query mode, so a test that needs the SQL side connects again with SQL_DSN before it asks.
const char* const KEYSPACE = "orvel_e2e_catalog";

// A test starts on a fresh CQL_DSN connection with the tables in place. The handles m_statement
// and m_connection, and the helpers Connect, Run and FetchText, come from the base class.
class CatalogEndToEndTest : public DriverEndToEndTest
{
protected:
    // GoogleTest calls this before each test, so every statement in it must bear being repeated on
    // a schema that already exists; hence the IF NOT EXISTS throughout.
    void SetUp() override
    {
        DriverEndToEndTest::SetUp();
        // A fatal assertion leaves only the function it stands in. The wrapper makes a failure
        // inside the helper end SetUp too, and the test body is then not run against a half-made
        // schema.
        ASSERT_NO_FATAL_FAILURE(ConnectWithKeyspace(KEYSPACE));
        // The schema of every test in this suite; tables made again only when absent.
        ASSERT_NO_FATAL_FAILURE(
            Run(std::string("CREATE TABLE IF NOT EXISTS ") + KEYSPACE +
                ".orders (customer int, placed timestamp, region text, total decimal, "
                "items list<text>, tags set<int>, PRIMARY KEY ((customer, region), placed))"));
        // This index gives SQLStatistics its fourth row for orders: column total, INDEX_NAME
        // orders_total, NON_UNIQUE 1. Renaming or dropping it breaks those expectations.
        ASSERT_NO_FATAL_FAILURE(
            Run(std::string("CREATE INDEX IF NOT EXISTS orders_total ON ") + KEYSPACE + ".orders (total)"));
        // The counterpart of orders: a single key column and no collections, so it has no virtual
        // tables and no foreign keys, and its best row id is id alone.
        ASSERT_NO_FATAL_FAILURE(Run(std::string("CREATE TABLE IF NOT EXISTS ") + KEYSPACE +
                                    ".plain (id uuid PRIMARY KEY, label varchar)"));
        // The tests run as separate processes at once: a table another one
        // created may not have reached this session's schema yet, while a
        // new connection starts from the schema as it stands now.
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    }

    // Every row of the open catalog result, with the names of its columns;
    // fails for a NULL in a column named in notNull.
    TextRows FetchCatalog(const std::set<std::string>& notNull, std::vector<std::string>* names = nullptr)
    {
        // The names are collected before FetchText reads the rows, so an empty result still yields
        // its column names. The checks here are EXPECT, since GoogleTest's fatal ASSERT needs a
        // function returning void.
        SQLSMALLINT columns = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
        std::vector<std::string> columnNames;
        // ODBC counts columns from 1 while the vectors count from 0: column 1 ends up in
        // columnNames[0] and in row[0], which the NULL check below relies on.
        for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column)
        {
            SQLCHAR name[128] = {};
            SQLSMALLINT length = 0;
            SQLDescribeCol(m_statement, column, name, sizeof(name), &length, nullptr, nullptr, nullptr,
                           nullptr);
            columnNames.push_back(reinterpret_cast<char*>(name));
        }
        const TextRows rows = FetchText();
        for (const std::vector<std::string>& row : rows)
        {
            for (size_t i = 0; i < row.size(); ++i)
            {
                // A NULL cell reaches this point as the text NULL, hence the comparison of
                // strings. The message names the column, as a row of text alone would not tell
                // which one failed.
                EXPECT_FALSE((notNull.count(columnNames[i]) > 0) && ("NULL" == row[i]))
                    << columnNames[i] << " is NULL";
            }
        }
        // The caller's vector is replaced, not extended, so one names variable can serve several
        // results in turn. After another FetchCatalog it describes the newer result, and older
        // rows must not be looked up with it.
        if (nullptr != names)
        {
            *names = columnNames;
        }
        return rows;
    }

    // The cells of one column, by name, of every row.
    static std::vector<std::string> Column(const TextRows& rows, const std::vector<std::string>& names,
                                           const std::string& name)
    {
        // The position of the name in names selects the cell of each row, so rows and names must
        // come from the same result. A name the result lacks gives an empty list, which then fails
        // the comparison with the expected cells.
        std::vector<std::string> cells;
        for (size_t i = 0; i < names.size(); ++i)
        {
            if (names[i] == name)
            {
                for (const std::vector<std::string>& row : rows)
                {
                    cells.push_back(row[i]);
                }
            }
        }
        return cells;
    }

    // The ODBC prototypes take a non-const SQLCHAR* even for input arguments. The one cast both
    // drops the const and changes the character type.
    static SQLCHAR* Text(const char* text) { return (SQLCHAR*)text; }

    // "TYPE_NAME:DATA_TYPE" of every SQLGetTypeInfo row.
    std::set<std::string> ListedTypes();
};

// These sets name the columns FetchCatalog refuses a NULL in. This one suits listings of tables;
// the listings of catalogs and of schemas pass their own set, because ODBC leaves the remaining
// columns NULL there.
const std::set<std::string> TABLES_NOT_NULL = {"TABLE_NAME", "TABLE_TYPE"};
const std::set<std::string> COLUMNS_NOT_NULL = {"TABLE_NAME", "COLUMN_NAME",   "DATA_TYPE",       "TYPE_NAME",
                                                "NULLABLE",   "SQL_DATA_TYPE", "ORDINAL_POSITION"};
// Shared by the SQLPrimaryKeys checks; KEY_SEQ belongs here because a key column without its
// position could not be put back in key order.
const std::set<std::string> KEYS_NOT_NULL = {"TABLE_NAME", "COLUMN_NAME", "KEY_SEQ"};
const std::set<std::string> FOREIGN_KEYS_NOT_NULL = {"PKTABLE_NAME", "PKCOLUMN_NAME", "FKTABLE_NAME",
                                                     "FKCOLUMN_NAME", "KEY_SEQ"};
// INDEX_NAME is left out on purpose: the rows for the primary key are expected to have NULL there,
// and only the secondary index has a name.
const std::set<std::string> STATISTICS_NOT_NULL = {"TABLE_NAME", "TYPE"};
const std::set<std::string> TYPE_INFO_NOT_NULL = {"TYPE_NAME",      "DATA_TYPE",  "NULLABLE",
                                                  "CASE_SENSITIVE", "SEARCHABLE", "FIXED_PREC_SCALE",
                                                  "SQL_DATA_TYPE"};

// Joins the two cells of a row into one string, so that int with DATA_TYPE 4 becomes "int:4" and
// one lookup checks the name and the code together. Being a set, it makes count() answer 0 or 1
// even if a row came twice. The body stands here, outside the class, because it uses
// TYPE_INFO_NOT_NULL, which is declared after the class.
std::set<std::string> CatalogEndToEndTest::ListedTypes()
{
    EXPECT_EQ(SQL_SUCCESS, SQLGetTypeInfo(m_statement, SQL_ALL_TYPES)) << StatementDiagnostics();
    std::vector<std::string> names;
    const TextRows rows = FetchCatalog(TYPE_INFO_NOT_NULL, &names);
    const std::vector<std::string> typeNames = Column(rows, names, "TYPE_NAME");
    const std::vector<std::string> dataTypes = Column(rows, names, "DATA_TYPE");
    std::set<std::string> listed;
    for (size_t i = 0; i < typeNames.size(); ++i)
    {
        listed.insert(typeNames[i] + ":" + dataTypes[i]);
    }
    return listed;
}

// Covers the ordinary search, the catalog argument as a filter, and the two special calls that
// list catalogs and schemas instead of tables.
TEST_F(CatalogEndToEndTest, TablesListTheKeyspacesTablesAndOnlyTheCassandraCatalog)
{
    // A null catalog sets no restriction, and "%" matches any table name.
    ASSERT_EQ(SQL_SUCCESS,
              SQLTables(m_statement, nullptr, 0, Text(KEYSPACE), SQL_NTS, Text("%"), SQL_NTS, nullptr, 0))
        << StatementDiagnostics();
    std::vector<std::string> names;
    TextRows rows = FetchCatalog(TABLES_NOT_NULL, &names);
    // The whole list is compared, so a further table in this keyspace would fail the test. The
    // view that another test makes here must stay out of the answer for the same reason.
    EXPECT_EQ((std::vector<std::string>{"orders", "plain"}), Column(rows, names, "TABLE_NAME"));
    EXPECT_EQ((std::vector<std::string>{"Cassandra", "Cassandra"}), Column(rows, names, "TABLE_CAT"));
    EXPECT_EQ((std::vector<std::string>{KEYSPACE, KEYSPACE}), Column(rows, names, "TABLE_SCHEM"));

    // Another catalog has no tables; the driver's catalog has.
    ASSERT_EQ(SQL_SUCCESS, SQLTables(m_statement, Text("Other"), SQL_NTS, Text(KEYSPACE), SQL_NTS, Text("%"),
                                     SQL_NTS, nullptr, 0));
    // A catalog that does not exist is not an error: the call succeeds and the result has no rows.
    EXPECT_TRUE(FetchCatalog(TABLES_NOT_NULL).empty());
    ASSERT_EQ(SQL_SUCCESS, SQLTables(m_statement, Text("Cassandra"), SQL_NTS, Text(KEYSPACE), SQL_NTS,
                                     Text("plain"), SQL_NTS, nullptr, 0));
    EXPECT_EQ(1u, FetchCatalog(TABLES_NOT_NULL).size());

    // All catalogs: the one; all schemas: the keyspaces.
    ASSERT_EQ(SQL_SUCCESS, SQLTables(m_statement, Text(SQL_ALL_CATALOGS), SQL_NTS, Text(""), SQL_NTS,
                                     Text(""), SQL_NTS, nullptr, 0));
    // ODBC lists the catalogs only when the catalog is "%" and the schema and table are empty
    // strings. Null pointers in their place would make it an ordinary search for tables.
    rows = FetchCatalog({"TABLE_CAT"}, &names);
    EXPECT_EQ((std::vector<std::string>{"Cassandra"}), Column(rows, names, "TABLE_CAT"));
    ASSERT_EQ(SQL_SUCCESS, SQLTables(m_statement, Text(""), SQL_NTS, Text(SQL_ALL_SCHEMAS), SQL_NTS, Text(""),
                                     SQL_NTS, nullptr, 0));
    rows = FetchCatalog({"TABLE_SCHEM"}, &names);
    // The node holds other keyspaces besides this suite's, so the test looks for two known names
    // instead of comparing the full list.
    const std::vector<std::string> schemas = Column(rows, names, "TABLE_SCHEM");
    EXPECT_NE(schemas.end(), std::find(schemas.begin(), schemas.end(), KEYSPACE));
    EXPECT_NE(schemas.end(), std::find(schemas.begin(), schemas.end(), "system"));
}

// The one catalog is Cassandra, current from the connect: another name (a
// keyspace's too, or none at all) is refused when set, and the connection's
// tables stay readable.
TEST_F(CatalogEndToEndTest, CurrentCatalogIsOnlyCassandra)
{
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
    // Asks the driver again on each call, so it shows the value after a refused change and not a
    // remembered one. The zeroed buffer makes a failed read compare as an empty string, which
    // differs from "Cassandra".
    const auto current = [this] {
        SQLCHAR value[64] = {};
        SQLINTEGER length = 0;
        EXPECT_EQ(SQL_SUCCESS,
                  SQLGetConnectAttr(m_connection, SQL_ATTR_CURRENT_CATALOG, value, sizeof(value), &length));
        return std::string(reinterpret_cast<char*>(value));
    };
    EXPECT_EQ("Cassandra", current());
    // The select names its keyspace in full and so does not depend on any current catalog or
    // schema. It needs no rows: the test checks that it runs, not what it returns.
    const std::string select = std::string("SELECT label FROM ") + KEYSPACE + ".plain";
    for (const char* name : {KEYSPACE, "Other", ""})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(SQL_ERROR, SQLSetConnectAttr(m_connection, SQL_ATTR_CURRENT_CATALOG, (SQLCHAR*)name, SQL_NTS));
        // The diagnostics are taken before current() is called, because the next ODBC call on the
        // same connection handle discards the records of the failed one.
        const std::string failure = Diagnostics(SQL_HANDLE_DBC, m_connection);
        // 3D000 is the SQLSTATE for an invalid catalog name. The next check wants the refused name
        // in the message as well, so the user can see what was turned down.
        EXPECT_NE(std::string::npos, failure.find("3D000")) << failure;
        EXPECT_NE(std::string::npos, failure.find(name)) << failure;
        EXPECT_EQ("Cassandra", current());
        EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, (SQLCHAR*)select.c_str(), SQL_NTS)))
            << StatementDiagnostics();
        // Closes the cursor the select opened; executing again on this statement while it is open
        // would fail with an invalid cursor state.
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
    // The catalog's own name is accepted in either case, and setting it leaves the tables readable
    // as before.
    for (const char* name : {"Cassandra", "cassandra"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(SQL_SUCCESS, SQLSetConnectAttr(m_connection, SQL_ATTR_CURRENT_CATALOG, (SQLCHAR*)name, SQL_NTS))
            << Diagnostics(SQL_HANDLE_DBC, m_connection);
        EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, (SQLCHAR*)select.c_str(), SQL_NTS)))
            << StatementDiagnostics();
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}

// A materialized view is no table of SQL: SQLTables leaves it out, and a
// SELECT naming it in SQL mode says that it is a view SQL does not read.
TEST_F(CatalogEndToEndTest, MaterializedViewsAreNamedAsNotReadBySql)
{
    // This runs on the CQL connection from SetUp, as it is CQL the node itself must execute.
    // Cassandra wants the base table's key column id in the view's key, and an IS NOT NULL
    // condition for each column of that key.
    ASSERT_NO_FATAL_FAILURE(Run(std::string("CREATE MATERIALIZED VIEW IF NOT EXISTS ") + KEYSPACE +
                                ".plain_by_label AS SELECT id, label FROM " + KEYSPACE +
                                ".plain WHERE label IS NOT NULL AND id IS NOT NULL PRIMARY KEY (label, id)"));
    // Connecting after the view is made lets the new session start from a schema that has it; a
    // session opened earlier might not know the view yet. QueryMode=0 asks for SQL mode
    // explicitly.
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    ASSERT_EQ(SQL_SUCCESS, SQLTables(m_statement, nullptr, 0, Text(KEYSPACE), SQL_NTS, Text("plain_by_label"),
                                     SQL_NTS, nullptr, 0));
    EXPECT_TRUE(FetchCatalog(TABLES_NOT_NULL).empty());
    // The second spelling checks that the view is found whatever the case of an unquoted name.
    // Both passes look for the lower-case plain_by_label in the message, and find() minds case, so
    // the message must carry the stored name and not the one typed.
    for (const std::string& name :
         {std::string(KEYSPACE) + ".plain_by_label", std::string(KEYSPACE) + ".PLAIN_BY_LABEL"})
    {
        const std::string select = "SELECT label FROM " + name;
        EXPECT_EQ(SQL_ERROR, SQLExecDirect(m_statement, (SQLCHAR*)select.c_str(), SQL_NTS)) << name;
        const std::string failure = StatementDiagnostics();
        // 42S02 is the SQLSTATE for a table that is not found. A view and a missing table share
        // it, so only the words "materialized view" tell the two apart, here and in the check
        // after the loop.
        EXPECT_NE(std::string::npos, failure.find("42S02")) << failure;
        EXPECT_NE(std::string::npos, failure.find("plain_by_label")) << failure;
        EXPECT_NE(std::string::npos, failure.find("materialized view")) << failure;
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
    // A name that is neither keeps the plain message.
    const std::string missing = std::string("SELECT label FROM ") + KEYSPACE + ".no_such_view";
    EXPECT_EQ(SQL_ERROR, SQLExecDirect(m_statement, (SQLCHAR*)missing.c_str(), SQL_NTS));
    const std::string failure = StatementDiagnostics();
    EXPECT_NE(std::string::npos, failure.find("42S02")) << failure;
    EXPECT_EQ(std::string::npos, failure.find("materialized view")) << failure;
}

// Checks the description in CQL mode, the mode SetUp connects in; the foreign key test below
// checks the same table in SQL mode, where the collections are gone.
TEST_F(CatalogEndToEndTest, ColumnsDescribeEveryColumn)
{
    ASSERT_EQ(SQL_SUCCESS, SQLColumns(m_statement, nullptr, 0, Text(KEYSPACE), SQL_NTS, Text("orders"),
                                      SQL_NTS, nullptr, 0))
        << StatementDiagnostics();
    std::vector<std::string> names;
    // The expected order is not that of CREATE TABLE: the partition key customer, region comes
    // first, then the clustering column placed, then the rest by name, which puts items and tags
    // before total.
    const TextRows rows = FetchCatalog(COLUMNS_NOT_NULL, &names);
    // In CQL mode collections are text columns of their table.
    EXPECT_EQ((std::vector<std::string>{"customer", "region", "placed", "items", "tags", "total"}),
              Column(rows, names, "COLUMN_NAME"));
    // The codes run in the same order as the names: 4 is SQL_INTEGER, 12 SQL_VARCHAR, 93
    // SQL_TYPE_TIMESTAMP and 3 SQL_DECIMAL. The two collections get 12 because they are read as
    // text.
    EXPECT_EQ((std::vector<std::string>{"4", "12", "93", "12", "12", "3"}), Column(rows, names, "DATA_TYPE"));
    // region was declared as text but is reported as varchar, the other CQL name of the same type.
    // The collections keep their kind, list or set, without the element type.
    EXPECT_EQ((std::vector<std::string>{"int", "varchar", "timestamp", "list", "set", "decimal"}),
              Column(rows, names, "TYPE_NAME"));
    // The three key columns are 0, SQL_NO_NULLS, since Cassandra takes no null in this primary
    // key; the others are 1, SQL_NULLABLE.
    EXPECT_EQ((std::vector<std::string>{"0", "0", "0", "1", "1", "1"}), Column(rows, names, "NULLABLE"));
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3", "4", "5", "6"}),
              Column(rows, names, "ORDINAL_POSITION"));
}

TEST_F(CatalogEndToEndTest, PrimaryKeysAndStatistics)
{
    ASSERT_EQ(SQL_SUCCESS,
              SQLPrimaryKeys(m_statement, nullptr, 0, Text(KEYSPACE), SQL_NTS, Text("orders"), SQL_NTS))
        << StatementDiagnostics();
    std::vector<std::string> names;
    TextRows rows = FetchCatalog(KEYS_NOT_NULL, &names);
    EXPECT_EQ((std::vector<std::string>{"customer", "region", "placed"}), Column(rows, names, "COLUMN_NAME"));
    // KEY_SEQ runs on through the whole key: region, the second partition column, is 2 and the
    // clustering column placed is 3. It does not start again at the clustering part.
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), Column(rows, names, "KEY_SEQ"));

    ASSERT_EQ(SQL_SUCCESS, SQLStatistics(m_statement, nullptr, 0, Text(KEYSPACE), SQL_NTS, Text("orders"),
                                         SQL_NTS, SQL_INDEX_ALL, SQL_QUICK))
        << StatementDiagnostics();
    // The names are fetched anew, because the columns of SQLStatistics differ from those of
    // SQLPrimaryKeys and Column works by position.
    rows = FetchCatalog(STATISTICS_NOT_NULL, &names);
    EXPECT_EQ((std::vector<std::string>{"customer", "region", "placed", "total"}),
              Column(rows, names, "COLUMN_NAME"));
    // The three rows of the primary key are unique, so NON_UNIQUE is 0; the secondary index on
    // total may hold one value for many rows, so it is 1.
    EXPECT_EQ((std::vector<std::string>{"0", "0", "0", "1"}), Column(rows, names, "NON_UNIQUE"));
    EXPECT_EQ((std::vector<std::string>{"NULL", "NULL", "NULL", "orders_total"}),
              Column(rows, names, "INDEX_NAME"));
    // 3 is SQL_INDEX_OTHER. With four rows in all, the list also shows that no separate row of
    // table statistics, which would have TYPE 0, is among them.
    EXPECT_EQ((std::vector<std::string>{"3", "3", "3", "3"}), Column(rows, names, "TYPE"));
}

TEST_F(CatalogEndToEndTest, ForeignKeysLinkVirtualTablesToTheirBaseTable)
{
    // Virtual tables exist in the SQL query modes only.
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
    // Naming the table as the primary key side, and leaving the foreign key side null, asks for
    // all the keys that refer to orders.
    ASSERT_EQ(SQL_SUCCESS, SQLForeignKeys(m_statement, nullptr, 0, Text(KEYSPACE), SQL_NTS, Text("orders"),
                                          SQL_NTS, nullptr, 0, nullptr, 0, nullptr, 0))
        << StatementDiagnostics();
    std::vector<std::string> names;
    TextRows rows = FetchCatalog(FOREIGN_KEYS_NOT_NULL, &names);
    // Each collection column of orders has its own virtual table, and each of these refers back
    // through the full key of three columns: two times three makes the six rows, with KEY_SEQ
    // starting again at 1 for the second table.
    EXPECT_EQ((std::vector<std::string>{"orders_vt_items", "orders_vt_items", "orders_vt_items",
                                        "orders_vt_tags", "orders_vt_tags", "orders_vt_tags"}),
              Column(rows, names, "FKTABLE_NAME"));
    EXPECT_EQ((std::vector<std::string>{"customer", "region", "placed", "customer", "region", "placed"}),
              Column(rows, names, "FKCOLUMN_NAME"));
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3", "1", "2", "3"}), Column(rows, names, "KEY_SEQ"));
    // The round parentheses matter: this constructor makes six copies of "orders", one for each
    // row above.
    EXPECT_EQ((std::vector<std::string>(6, "orders")), Column(rows, names, "PKTABLE_NAME"));

    // The virtual tables are tables of their own, with their columns and keys;
    // the base table hides its collections.
    ASSERT_EQ(SQL_SUCCESS, SQLTables(m_statement, nullptr, 0, Text(KEYSPACE), SQL_NTS, Text("orders%"),
                                     SQL_NTS, nullptr, 0));
    rows = FetchCatalog(TABLES_NOT_NULL, &names);
    EXPECT_EQ((std::vector<std::string>{"orders", "orders_vt_items", "orders_vt_tags"}),
              Column(rows, names, "TABLE_NAME"));
    ASSERT_EQ(SQL_SUCCESS, SQLColumns(m_statement, nullptr, 0, Text(KEYSPACE), SQL_NTS, Text("orders"),
                                      SQL_NTS, nullptr, 0));
    rows = FetchCatalog(COLUMNS_NOT_NULL, &names);
    // Compare the CQL mode list of six columns: items and tags are missing here, as their values
    // are reached through the virtual tables, and total stays.
    EXPECT_EQ((std::vector<std::string>{"customer", "region", "placed", "total"}),
              Column(rows, names, "COLUMN_NAME"));
    ASSERT_EQ(SQL_SUCCESS, SQLColumns(m_statement, nullptr, 0, Text(KEYSPACE), SQL_NTS,
                                      Text("orders_vt_items"), SQL_NTS, nullptr, 0));
    rows = FetchCatalog(COLUMNS_NOT_NULL, &names);
    // A virtual table repeats the key of its base row and adds the element's place in the list and
    // its value.
    EXPECT_EQ((std::vector<std::string>{"customer", "region", "placed", "items_index", "items_value"}),
              Column(rows, names, "COLUMN_NAME"));
    ASSERT_EQ(SQL_SUCCESS, SQLPrimaryKeys(m_statement, nullptr, 0, Text(KEYSPACE), SQL_NTS,
                                          Text("orders_vt_items"), SQL_NTS))
        << StatementDiagnostics();
    rows = FetchCatalog(KEYS_NOT_NULL, &names);
    // The index belongs to the key because one row of orders gives as many rows here as its list
    // has elements; the three base columns alone would repeat. items_value takes no part in it.
    EXPECT_EQ((std::vector<std::string>{"customer", "region", "placed", "items_index"}),
              Column(rows, names, "COLUMN_NAME"));

    // A table without collections has no foreign keys; neither has CQL mode.
    ASSERT_EQ(SQL_SUCCESS, SQLForeignKeys(m_statement, nullptr, 0, Text(KEYSPACE), SQL_NTS, Text("plain"),
                                          SQL_NTS, nullptr, 0, nullptr, 0, nullptr, 0));
    EXPECT_TRUE(FetchCatalog(FOREIGN_KEYS_NOT_NULL).empty());
    // Back to CQL mode for the last check: the same question about orders that gave six rows above
    // must now give none.
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    ASSERT_EQ(SQL_SUCCESS, SQLForeignKeys(m_statement, nullptr, 0, Text(KEYSPACE), SQL_NTS, Text("orders"),
                                          SQL_NTS, nullptr, 0, nullptr, 0, nullptr, 0));
    EXPECT_TRUE(FetchCatalog(FOREIGN_KEYS_NOT_NULL).empty());
}

TEST_F(CatalogEndToEndTest, TypeInfoListsTheCassandraTypes)
{
    const std::set<std::string> listed = ListedTypes();
    // A string is a TYPE_NAME with its ODBC DATA_TYPE, in the form ListedTypes makes. Several
    // names may share a code: bigint and counter are both -5, SQL_BIGINT, and uuid and timeuuid
    // are both -11, SQL_GUID.
    for (const char* expected :
         {"bigint:-5", "counter:-5",   "blob:-3",    "boolean:-7", "varint:2",
          "decimal:3", "int:4",        "smallint:5", "tinyint:-6", "float:7",    "double:8",
          "date:91",   "time:92",      "timestamp:93", "ascii:12", "inet:12",    "text:12",
          "varchar:12", "uuid:-11",   "timeuuid:-11"})
    {
        EXPECT_EQ(1u, listed.count(expected)) << expected;
    }
    // No column is made of these names alone; a blob column is VARBINARY.
    for (const char* absent : {"udt:12", "list:12", "map:12", "set:12", "blob:-4"})
    {
        EXPECT_EQ(0u, listed.count(absent)) << absent;
    }
}

// Every type a column, an expression or a parameter is described with has its
// SQLGetTypeInfo row, under the same DATA_TYPE and TYPE_NAME, in both query
// modes and with either text type; but SQLGetTypeInfo lists only names CREATE
// TABLE takes, so in CQL mode the SQL engine's names (of catalog results) and
// the collections have none.
TEST_F(CatalogEndToEndTest, TypeInfoHasARowForEveryDescribedType)
{
    // A keyspace of its own: the other tests list this suite's.
    const std::string keyspace = "orvel_e2e_described";
    // The tables here have a column for each scalar type, and putting them in the suite's keyspace
    // would break the tests that compare the full list of its tables.
    ASSERT_NO_FATAL_FAILURE(ConnectWithKeyspace(keyspace));
    ASSERT_NO_FATAL_FAILURE(
        Run("CREATE TABLE IF NOT EXISTS " + keyspace +
            ".described (k int PRIMARY KEY, a ascii, bi bigint, b blob, bo boolean, d date, de decimal, "
            "db double, f float, i inet, s smallint, t text, tm time, ts timestamp, tu timeuuid, ti tinyint, "
            "u uuid, vc varchar, vi varint, l list<int>, m map<int, text>, st set<text>)"));
    ASSERT_NO_FATAL_FAILURE(
        Run("CREATE TABLE IF NOT EXISTS " + keyspace + ".described_counter (k int PRIMARY KEY, c counter)"));
    // One way of connecting with the statements to try on it. m_keys is passed to Connect beside
    // the DSN, and m_dsn also decides further down which type names may be missing from the list.
    struct Case
    {
        const char* m_dsn;
        const char* m_keys;
        std::vector<std::string> m_queries;
    };
    const std::string table = keyspace + ".described";
    // This statement is prepared but not executed, so its markers need no values and the table
    // stays as it was. The list column l is among them to see how a collection parameter is
    // described.
    const std::string parameters =
        "INSERT INTO " + table + " (k, a, b, t, de, u, l) VALUES (?, ?, ?, ?, ?, ?, ?)";
    const std::vector<std::string> cql = {"SELECT * FROM " + table, "SELECT * FROM " + table + "_counter",
                                          parameters};
    // The SQL statements differ from the CQL ones where the modes do: the collections l and m are
    // read through their virtual tables, the long select describes expressions, literals and
    // aggregates that are no column of a table, and the INSERT leaves out l, which the base table
    // hides in this mode.
    const std::vector<std::string> sql = {
        "SELECT * FROM " + table, "SELECT * FROM " + table + "_counter", "SELECT * FROM " + table + "_vt_l",
        "SELECT * FROM " + table + "_vt_m",
        "SELECT COUNT(*), k + 1, t || 'x', 'lit', 1.5, 2.5E0, CAST(k AS VARCHAR(10)), MAX(b), SUM(de), "
        "AVG(db) FROM " + table + " GROUP BY k, t",
        "INSERT INTO " + table + " (k, a, b, t, de, u, d, ts, vi) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"};
    // Two query modes by two settings of the text type make four cases.
    const Case cases[] = {{CQL_DSN, "", cql},
                          {CQL_DSN, "UseSqlWVarchar=1;", cql},
                          {SQL_DSN, "QueryMode=0;", sql},
                          {SQL_DSN, "QueryMode=0;UseSqlWVarchar=1;", sql}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.m_dsn) + " " + test.m_keys);
        ASSERT_NO_FATAL_FAILURE(Connect(test.m_dsn, test.m_keys));
        // Read again for each case, as the query mode and the text type change the rows of
        // SQLGetTypeInfo. The columns below must be held against the list of their own connection.
        const std::set<std::string> listed = ListedTypes();
        std::vector<std::string> names;
        // The result columns of the statement's open or prepared result.
        const auto checkColumns = [&](const std::string& what) {
            // An INSERT has no result columns; the count is then 0 and the loop does nothing, so
            // the same check can be run on any prepared statement.
            SQLSMALLINT columns = 0;
            ASSERT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
            for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column)
            {
                char typeName[64] = {};
                SQLLEN type = 0;
                ASSERT_EQ(SQL_SUCCESS, SQLColAttribute(m_statement, column, SQL_DESC_TYPE_NAME, typeName,
                                                       sizeof(typeName), nullptr, nullptr));
                // The concise type is the one that matches DATA_TYPE: a timestamp is 93 there,
                // while SQL_DESC_TYPE would give the general datetime code 9.
                ASSERT_EQ(SQL_SUCCESS, SQLColAttribute(m_statement, column, SQL_DESC_CONCISE_TYPE, nullptr, 0,
                                                       nullptr, &type));
                const std::string name = typeName;
                // True for a name the list must hold. In SQL mode that is any name; in CQL mode an
                // upper-case first letter marks a name of the SQL engine, so "INTEGER" must be
                // absent and "int" present, and the three collections must be absent too. The cast
                // to unsigned char is there because isupper is undefined for negative values.
                const bool isCreatable =
                    (CQL_DSN != test.m_dsn) ||
                    (!std::isupper(static_cast<unsigned char>(name[0])) && ("list" != name) &&
                     ("map" != name) && ("set" != name));
                // An int column gives "int:4", which must be found once. Where the name is not
                // creatable the test demands 0, so a list that held too much would fail as well as
                // one that held too little.
                EXPECT_EQ(isCreatable ? 1u : 0u, listed.count(name + ":" + std::to_string(type)))
                    << what << " column " << column << " " << type << ":" << typeName;
            }
            // SQL_CLOSE ends an open cursor but keeps a prepared statement, so the parameters can
            // still be asked for after this check.
            SQLFreeStmt(m_statement, SQL_CLOSE);
        };
        // Catalog results are results too.
        ASSERT_EQ(SQL_SUCCESS, SQLColumns(m_statement, nullptr, 0, Text("orvel_e2e_described"), SQL_NTS,
                                          Text("described"), SQL_NTS, nullptr, 0));
        checkColumns("SQLColumns");
        ASSERT_EQ(SQL_SUCCESS, SQLStatistics(m_statement, nullptr, 0, Text("orvel_e2e_described"), SQL_NTS,
                                             Text("described"), SQL_NTS, SQL_INDEX_ALL, SQL_QUICK));
        checkColumns("SQLStatistics");
        ASSERT_EQ(SQL_SUCCESS, SQLGetTypeInfo(m_statement, SQL_ALL_TYPES));
        checkColumns("SQLGetTypeInfo");
        for (const std::string& query : test.m_queries)
        {
            ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)query.c_str(), SQL_NTS))
                << query << "\n" << StatementDiagnostics();
            checkColumns(query);
            SQLSMALLINT parameters = 0;
            ASSERT_EQ(SQL_SUCCESS, SQLNumParams(m_statement, &parameters));
            // The implementation parameter descriptor is needed because SQLDescribeParam returns
            // the type's code but not its name.
            SQLHDESC ipd = SQL_NULL_HANDLE;
            ASSERT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_statement, SQL_ATTR_IMP_PARAM_DESC, &ipd, 0, nullptr));
            for (SQLSMALLINT parameter = 1; parameter <= parameters; ++parameter)
            {
                char typeName[64] = {};
                SQLSMALLINT type = 0;
                ASSERT_EQ(SQL_SUCCESS,
                          SQLDescribeParam(m_statement, parameter, &type, nullptr, nullptr, nullptr));
                ASSERT_EQ(SQL_SUCCESS, SQLGetDescField(ipd, parameter, SQL_DESC_TYPE_NAME, typeName,
                                                       sizeof(typeName), nullptr));
                // Parameters have no exception for collections, unlike the columns above: the
                // marker for l must be described by a type the list holds, even in CQL mode. The
                // inner parentheses make a std::string first; without them two character pointers
                // would be added, which does not compile.
                EXPECT_EQ(1u, listed.count(typeName + (":" + std::to_string(type))))
                    << query << " parameter " << parameter << " " << type << ":" << typeName;
            }
            SQLFreeStmt(m_statement, SQL_CLOSE);
        }
        // Each type has its rows when asked for alone.
        for (const std::string& row : listed)
        {
            // Undoes the joining of ListedTypes: "blob:-3" splits into blob and -3, and std::stoi
            // reads the sign too.
            const size_t colon = row.rfind(':');
            const SQLSMALLINT dataType = static_cast<SQLSMALLINT>(std::stoi(row.substr(colon + 1)));
            ASSERT_EQ(SQL_SUCCESS, SQLGetTypeInfo(m_statement, dataType));
            // Column takes names by reference and reads it in its body, after its arguments are
            // evaluated, so FetchCatalog has filled it by then.
            const std::vector<std::string> alone =
                Column(FetchCatalog(TYPE_INFO_NOT_NULL, &names), names, "TYPE_NAME");
            // A search and not a comparison of lists, since one code can bring several names: 12
            // brings text, varchar, ascii and inet.
            EXPECT_NE(alone.end(), std::find(alone.begin(), alone.end(), row.substr(0, colon))) << row;
        }
    }
}

TEST_F(CatalogEndToEndTest, QuotedMixedCaseNamesWithCaseSensitivity)
{
    // CQL folds a name without quotes to lower case, so each mixed-case name is quoted in the
    // statements here; "Mixed Col" needs the quotes for its space as well.
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, "EnableCaseSensitive=1;"));
    ASSERT_NO_FATAL_FAILURE(Run("CREATE KEYSPACE IF NOT EXISTS \"OrvelE2eMixedKs\" WITH replication = "
                                "{'class': 'SimpleStrategy', 'replication_factor': 1}"));
    ASSERT_NO_FATAL_FAILURE(Run("CREATE TABLE IF NOT EXISTS \"OrvelE2eMixedKs\".\"MixedTable\" (\"MixedKey\" "
                                "int PRIMARY KEY, \"Mixed Col\" text)"));
    // An INSERT in Cassandra overwrites the row with the same key, so a repeated run still leaves
    // exactly the one row that is compared below.
    ASSERT_NO_FATAL_FAILURE(Run(
        "INSERT INTO \"OrvelE2eMixedKs\".\"MixedTable\" (\"MixedKey\", \"Mixed Col\") VALUES (1, 'one')"));

    // Queried.
    ASSERT_TRUE(SQL_SUCCEEDED(
        ExecDirect("SELECT \"MixedKey\", \"Mixed Col\" FROM \"OrvelE2eMixedKs\".\"MixedTable\"")))
        << StatementDiagnostics();
    // The name is read while the result is open, before FetchText goes through its rows. Column 2
    // is "Mixed Col", the one with both capitals and a space.
    SQLCHAR name[64] = {};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS,
              SQLColAttribute(m_statement, 2, SQL_DESC_NAME, name, sizeof(name), &length, nullptr));
    EXPECT_EQ(std::string("Mixed Col"), reinterpret_cast<char*>(name));
    EXPECT_EQ((TextRows{{"1", "one"}}), FetchText());

    // Listed.
    ASSERT_EQ(SQL_SUCCESS, SQLTables(m_statement, nullptr, 0, Text("OrvelE2eMixedKs"), SQL_NTS,
                                     Text("MixedTable"), SQL_NTS, nullptr, 0))
        << StatementDiagnostics();
    std::vector<std::string> names;
    TextRows rows = FetchCatalog(TABLES_NOT_NULL, &names);
    // The catalog functions got the names without quotes and must return them so: the quotes are
    // CQL syntax and no part of a name.
    EXPECT_EQ((std::vector<std::string>{"MixedTable"}), Column(rows, names, "TABLE_NAME"));
    EXPECT_EQ((std::vector<std::string>{"OrvelE2eMixedKs"}), Column(rows, names, "TABLE_SCHEM"));

    // Described.
    ASSERT_EQ(SQL_SUCCESS, SQLColumns(m_statement, nullptr, 0, Text("OrvelE2eMixedKs"), SQL_NTS,
                                      Text("MixedTable"), SQL_NTS, nullptr, 0))
        << StatementDiagnostics();
    rows = FetchCatalog(COLUMNS_NOT_NULL, &names);
    EXPECT_EQ((std::vector<std::string>{"MixedKey", "Mixed Col"}), Column(rows, names, "COLUMN_NAME"));
    ASSERT_EQ(SQL_SUCCESS, SQLPrimaryKeys(m_statement, nullptr, 0, Text("OrvelE2eMixedKs"), SQL_NTS,
                                          Text("MixedTable"), SQL_NTS))
        << StatementDiagnostics();
    rows = FetchCatalog(KEYS_NOT_NULL, &names);
    EXPECT_EQ((std::vector<std::string>{"MixedKey"}), Column(rows, names, "COLUMN_NAME"));
}

// The SQL type of every column of the open result, by name.
std::map<std::string, SQLSMALLINT> ColumnTypes(SQLHSTMT statement)
{
    // Works from the description alone and fetches nothing, so it serves empty results too. It
    // leaves the result open for the caller to close. If the columns cannot be counted the map
    // stays empty, and the caller's lookup then fails.
    std::map<std::string, SQLSMALLINT> types;
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement, &columns);
    for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column)
    {
        SQLCHAR name[128] = {};
        SQLSMALLINT length = 0;
        SQLSMALLINT type = 0;
        SQLDescribeCol(statement, column, name, sizeof(name), &length, &type, nullptr, nullptr, nullptr);
        types[reinterpret_cast<char*>(name)] = type;
    }
    return types;
}

// Every function the driver reports is implemented: privileges and
// procedures answer empty results with the columns ODBC gives them.
TEST_F(CatalogEndToEndTest, PrivilegesAndProceduresAnswerEmptyResultsWithTheirColumns)
{
    for (const SQLUSMALLINT function : {SQL_API_SQLCOLUMNPRIVILEGES, SQL_API_SQLPROCEDURES,
                                        SQL_API_SQLPROCEDURECOLUMNS, SQL_API_SQLTABLEPRIVILEGES})
    {
        // Starting from SQL_FALSE means the driver has to set the answer itself for the check to
        // pass.
        SQLUSMALLINT supported = SQL_FALSE;
        ASSERT_EQ(SQL_SUCCESS, SQLGetFunctions(m_connection, function, &supported));
        EXPECT_EQ(SQL_TRUE, supported) << function;
    }
    // m_function is both the label in a failure's trace and the key that picks the call below;
    // m_columns holds the expected names in their expected order.
    struct EmptyCase
    {
        const char* m_function;
        std::vector<std::string> m_columns;
    };
    const EmptyCase cases[] = {
        {"SQLColumnPrivileges",
         {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "COLUMN_NAME", "GRANTOR", "GRANTEE", "PRIVILEGE",
          "IS_GRANTABLE"}},
        {"SQLProcedures",
         {"PROCEDURE_CAT", "PROCEDURE_SCHEM", "PROCEDURE_NAME", "NUM_INPUT_PARAMS", "NUM_OUTPUT_PARAMS",
          "NUM_RESULT_SETS", "REMARKS", "PROCEDURE_TYPE"}},
        {"SQLProcedureColumns",
         {"PROCEDURE_CAT", "PROCEDURE_SCHEM", "PROCEDURE_NAME", "COLUMN_NAME", "COLUMN_TYPE", "DATA_TYPE",
          "TYPE_NAME", "COLUMN_SIZE", "BUFFER_LENGTH", "DECIMAL_DIGITS", "NUM_PREC_RADIX", "NULLABLE", "REMARKS",
          "COLUMN_DEF", "SQL_DATA_TYPE", "SQL_DATETIME_SUB", "CHAR_OCTET_LENGTH", "ORDINAL_POSITION",
          "IS_NULLABLE"}},
    };
    for (const EmptyCase& row : cases)
    {
        SCOPED_TRACE(row.m_function);
        SQLRETURN result = SQL_ERROR;
        const std::string function = row.m_function;
        // The call is chosen by comparing names, and the last branch takes whatever is left. A new
        // row in cases therefore needs a branch of its own, or it would run SQLProcedureColumns.
        if ("SQLColumnPrivileges" == function)
        {
            result = SQLColumnPrivileges(m_statement, nullptr, 0, Text(KEYSPACE), SQL_NTS, Text("orders"), SQL_NTS,
                                         Text("%"), SQL_NTS);
        }
        else if ("SQLProcedures" == function)
        {
            result = SQLProcedures(m_statement, nullptr, 0, Text("%"), SQL_NTS, Text("%"), SQL_NTS);
        }
        else
        {
            result = SQLProcedureColumns(m_statement, nullptr, 0, Text("%"), SQL_NTS, Text("%"), SQL_NTS,
                                         Text("%"), SQL_NTS);
        }
        ASSERT_EQ(SQL_SUCCESS, result) << StatementDiagnostics();
        std::vector<std::string> names;
        // The set is empty because there are no cells to check; names is still filled, since
        // FetchCatalog describes the columns before it reads rows.
        EXPECT_TRUE(FetchCatalog({}, &names).empty());
        // The ODBC columns first; a driver may add its own after them.
        ASSERT_LE(row.m_columns.size(), names.size());
        // Cuts off columns after the expected ones, so that the comparison covers just the leading
        // part. The size check above ensures that this shortens the list and does not pad it with
        // empty names.
        names.resize(row.m_columns.size());
        EXPECT_EQ(row.m_columns, names);
    }
}

TEST_F(CatalogEndToEndTest, TypeInfoIsInDataTypeOrderAndRefusesAnUnknownType)
{
    ASSERT_EQ(SQL_SUCCESS, SQLGetTypeInfo(m_statement, SQL_ALL_TYPES)) << StatementDiagnostics();
    std::vector<std::string> names;
    const TextRows rows = FetchCatalog(TYPE_INFO_NOT_NULL, &names);
    // The cells are text and must become numbers before the order is checked: as text "12" would
    // come before "3".
    std::vector<int> dataTypes;
    for (const std::string& cell : Column(rows, names, "DATA_TYPE"))
    {
        dataTypes.push_back(std::stoi(cell));
    }
    // An empty list counts as sorted, so without this check a result with no rows would pass the
    // next one.
    ASSERT_FALSE(dataTypes.empty());
    EXPECT_TRUE(std::is_sorted(dataTypes.begin(), dataTypes.end()));
    // The closest mapping comes first: tools take the first row of a type.
    const std::vector<std::string> typeNames = Column(rows, names, "TYPE_NAME");
    // The index of the first row of a type. It can be used in typeNames because both lists come
    // from the same rows in the same order. If the type is missing, the index equals the size, and
    // the ASSERT_LT below stops before it is used.
    const size_t firstText = std::find(dataTypes.begin(), dataTypes.end(), SQL_VARCHAR) - dataTypes.begin();
    ASSERT_LT(firstText, typeNames.size());
    // SQL_VARCHAR is also the code of varchar, ascii and inet, and SQL_BIGINT that of counter, so
    // these checks do depend on how rows with an equal code are arranged.
    EXPECT_EQ("text", typeNames[firstText]);
    const size_t firstBigint = std::find(dataTypes.begin(), dataTypes.end(), SQL_BIGINT) - dataTypes.begin();
    ASSERT_LT(firstBigint, typeNames.size());
    EXPECT_EQ("bigint", typeNames[firstBigint]);

    // One type: its rows only; in CQL mode Cassandra's name, in the SQL modes
    // the Cassandra name first, then the engine's.
    ASSERT_EQ(SQL_SUCCESS, SQLGetTypeInfo(m_statement, SQL_INTEGER)) << StatementDiagnostics();
    EXPECT_EQ((std::vector<std::string>{"int"}),
              Column(FetchCatalog(TYPE_INFO_NOT_NULL, &names), names, "TYPE_NAME"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
    ASSERT_EQ(SQL_SUCCESS, SQLGetTypeInfo(m_statement, SQL_INTEGER)) << StatementDiagnostics();
    EXPECT_EQ((std::vector<std::string>{"int", "INTEGER"}),
              Column(FetchCatalog(TYPE_INFO_NOT_NULL, &names), names, "TYPE_NAME"));
    // A type ODBC does not define.
    EXPECT_EQ(SQL_ERROR, SQLGetTypeInfo(m_statement, 12345));
    // The diagnostic text begins with the five characters of the SQLSTATE; HY004 means an invalid
    // SQL data type.
    EXPECT_EQ("HY004", StatementDiagnostics().substr(0, 5));
}

TEST_F(CatalogEndToEndTest, UniqueStatisticsAndBestRowIdListTheKey)
{
    // SQL_INDEX_UNIQUE leaves out the index on total, which is not unique, so just the three key
    // rows remain.
    ASSERT_EQ(SQL_SUCCESS, SQLStatistics(m_statement, nullptr, 0, Text(KEYSPACE), SQL_NTS, Text("orders"),
                                         SQL_NTS, SQL_INDEX_UNIQUE, SQL_QUICK))
        << StatementDiagnostics();
    std::vector<std::string> names;
    TextRows rows = FetchCatalog(STATISTICS_NOT_NULL, &names);
    EXPECT_EQ((std::vector<std::string>{"customer", "region", "placed"}), Column(rows, names, "COLUMN_NAME"));
    EXPECT_EQ((std::vector<std::string>{"0", "0", "0"}), Column(rows, names, "NON_UNIQUE"));
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), Column(rows, names, "ORDINAL_POSITION"));

    // Every index: a column's position is its place in its own index.
    ASSERT_EQ(SQL_SUCCESS, SQLStatistics(m_statement, nullptr, 0, Text(KEYSPACE), SQL_NTS, Text("orders"),
                                         SQL_NTS, SQL_INDEX_ALL, SQL_QUICK));
    rows = FetchCatalog(STATISTICS_NOT_NULL, &names);
    // customer, region and placed are 1 to 3 within the key, and total is 1 again as the sole
    // column of orders_total.
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3", "1"}), Column(rows, names, "ORDINAL_POSITION"));

    ASSERT_EQ(SQL_SUCCESS, SQLSpecialColumns(m_statement, SQL_BEST_ROWID, nullptr, 0, Text(KEYSPACE), SQL_NTS,
                                             Text("orders"), SQL_NTS, SQL_SCOPE_SESSION, SQL_NULLABLE))
        << StatementDiagnostics();
    // SCOPE is not checked for NULL here, but the columns a tool needs to find and bind the key
    // are.
    rows = FetchCatalog({"COLUMN_NAME", "DATA_TYPE", "TYPE_NAME", "PSEUDO_COLUMN"}, &names);
    EXPECT_EQ((std::vector<std::string>{"customer", "region", "placed"}), Column(rows, names, "COLUMN_NAME"));
    EXPECT_EQ((std::vector<std::string>{"4", "12", "93"}), Column(rows, names, "DATA_TYPE"));
    // The key columns are real columns, which ODBC marks with SQL_PC_NOT_PSEUDO; the constructor
    // repeats that value for each of the three.
    EXPECT_EQ((std::vector<std::string>(3, std::to_string(SQL_PC_NOT_PSEUDO))), Column(rows, names, "PSEUDO_COLUMN"));
    ASSERT_EQ(SQL_SUCCESS, SQLSpecialColumns(m_statement, SQL_BEST_ROWID, nullptr, 0, Text(KEYSPACE), SQL_NTS,
                                             Text("plain"), SQL_NTS, SQL_SCOPE_CURROW, SQL_NULLABLE));
    // The narrowest scope, the current row, is asked for here, and the key must be offered for it
    // just as for a whole session.
    rows = FetchCatalog({"COLUMN_NAME"}, &names);
    EXPECT_EQ((std::vector<std::string>{"id"}), Column(rows, names, "COLUMN_NAME"));
    // No row versions.
    ASSERT_EQ(SQL_SUCCESS, SQLSpecialColumns(m_statement, SQL_ROWVER, nullptr, 0, Text(KEYSPACE), SQL_NTS,
                                             Text("orders"), SQL_NTS, SQL_SCOPE_SESSION, SQL_NULLABLE));
    // Having no version columns is answered with success and an empty result, not with an error.
    EXPECT_TRUE(FetchCatalog({}).empty());
}

// The columns ODBC types SMALLINT are described as SMALLINT.
TEST_F(CatalogEndToEndTest, SmallIntCatalogColumnsAreDescribedAsSmallInt)
{
    // Pairs a catalog function with the columns of its result that must be SQL_SMALLINT. Columns
    // of other types are not listed and so not checked.
    struct TypedCase
    {
        const char* m_function;
        std::vector<std::string> m_smallInts;
    };
    const TypedCase cases[] = {
        {"SQLColumns",
         {"DATA_TYPE", "DECIMAL_DIGITS", "NUM_PREC_RADIX", "NULLABLE", "SQL_DATA_TYPE", "SQL_DATETIME_SUB"}},
        {"SQLStatistics", {"NON_UNIQUE", "TYPE", "ORDINAL_POSITION"}},
        {"SQLPrimaryKeys", {"KEY_SEQ"}},
        {"SQLSpecialColumns", {"SCOPE", "DATA_TYPE", "DECIMAL_DIGITS", "PSEUDO_COLUMN"}},
        {"SQLGetTypeInfo",
         {"DATA_TYPE", "NULLABLE", "CASE_SENSITIVE", "SEARCHABLE", "UNSIGNED_ATTRIBUTE", "FIXED_PREC_SCALE",
          "AUTO_UNIQUE_VALUE", "MINIMUM_SCALE", "MAXIMUM_SCALE", "SQL_DATA_TYPE", "SQL_DATETIME_SUB"}},
        {"SQLProcedures", {"PROCEDURE_TYPE"}},
        {"SQLProcedureColumns",
         {"COLUMN_TYPE", "DATA_TYPE", "DECIMAL_DIGITS", "NUM_PREC_RADIX", "NULLABLE", "SQL_DATA_TYPE",
          "SQL_DATETIME_SUB"}},
    };
    for (const TypedCase& row : cases)
    {
        SCOPED_TRACE(row.m_function);
        const std::string function = row.m_function;
        SQLRETURN result = SQL_ERROR;
        // As with the empty results above, the name selects the call and the final else stands for
        // SQLProcedureColumns, so a new case needs its own branch before it.
        if ("SQLColumns" == function)
        {
            result = SQLColumns(m_statement, nullptr, 0, Text(KEYSPACE), SQL_NTS, Text("orders"), SQL_NTS, nullptr, 0);
        }
        else if ("SQLStatistics" == function)
        {
            result = SQLStatistics(m_statement, nullptr, 0, Text(KEYSPACE), SQL_NTS, Text("orders"), SQL_NTS,
                                   SQL_INDEX_ALL, SQL_QUICK);
        }
        else if ("SQLPrimaryKeys" == function)
        {
            result = SQLPrimaryKeys(m_statement, nullptr, 0, Text(KEYSPACE), SQL_NTS, Text("orders"), SQL_NTS);
        }
        else if ("SQLSpecialColumns" == function)
        {
            result = SQLSpecialColumns(m_statement, SQL_BEST_ROWID, nullptr, 0, Text(KEYSPACE), SQL_NTS,
                                       Text("orders"), SQL_NTS, SQL_SCOPE_SESSION, SQL_NULLABLE);
        }
        else if ("SQLGetTypeInfo" == function)
        {
            result = SQLGetTypeInfo(m_statement, SQL_ALL_TYPES);
        }
        else if ("SQLProcedures" == function)
        {
            result = SQLProcedures(m_statement, nullptr, 0, Text("%"), SQL_NTS, Text("%"), SQL_NTS);
        }
        else
        {
            result = SQLProcedureColumns(m_statement, nullptr, 0, Text("%"), SQL_NTS, Text("%"), SQL_NTS, Text("%"),
                                         SQL_NTS);
        }
        ASSERT_EQ(SQL_SUCCESS, result) << StatementDiagnostics();
        // The types come from the description of the result, so the procedure functions can be
        // checked although they return no rows.
        const std::map<std::string, SQLSMALLINT> types = ColumnTypes(m_statement);
        // Closed before the assertions, because a fatal one would leave the test with the cursor
        // open; the next pass also needs the statement free for its own call.
        SQLFreeStmt(m_statement, SQL_CLOSE);
        for (const std::string& name : row.m_smallInts)
        {
            const auto found = types.find(name);
            // This must be fatal: for a missing column found is the end iterator, and reading
            // found->second would be undefined.
            ASSERT_NE(types.end(), found) << name;
            EXPECT_EQ(SQL_SMALLINT, found->second) << name;
        }
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
