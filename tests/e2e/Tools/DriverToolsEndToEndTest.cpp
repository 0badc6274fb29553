// isql, pyodbc and DBD::ODBC driving the driver library in CQL mode and in
// SQL mode (QueryMode 0).

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"
#include "tests/TestPaths/TestPaths.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

// Runs a script of tests/e2e/Tools/ with the data source and keyspace as
// its arguments.
std::string RunScript(const std::string& interpreter, const std::string& script, const std::string& dsn,
                      const std::string& keyspace)
{
    return RunCommand(interpreter + " " + Orvel::Test::SourcePath("tests/e2e/Tools/" + script) + " " + dsn +
                      " " + keyspace);
}

bool Contains(const std::string& text, const std::string& part)
{
    return std::string::npos != text.find(part);
}

// Every "name: outcome" line a script must print, in any order.
void ExpectLines(const std::string& output, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
    {
        EXPECT_TRUE(Contains(output, line + "\n")) << line << "\n" << output;
    }
}

// pyodbc 4 (Debian's, under /usr/bin/python3) reads decimals as text; pyodbc
// 5 as SQL_C_NUMERIC at the scale SQLDescribeCol gives. scripts/setup
// installs pyodbc 5 in a virtual environment that sees Debian's packages.
std::string Interpreter(const std::string& pyodbc)
{
    if ("pyodbc4" == pyodbc)
    {
        return "/usr/bin/python3";
    }
    const char* cache = getenv("XDG_CACHE_HOME");
    const char* home = getenv("HOME");
    const std::string folder = ((nullptr != cache) && ('\0' != *cache))
                                   ? std::string(cache)
                                   : std::string((nullptr != home) ? home : "") + "/.cache";
    return folder + "/orvel-pyodbc5/bin/python3";
}

// The scripts whose outcome must not depend on how pyodbc reads or binds
// decimals, run under each pyodbc.
class PyodbcToolsEndToEndTest : public ::testing::TestWithParam<std::string>
{
protected:
    std::string RunPyodbcScript(const std::string& script, const std::string& keyspace)
    {
        const std::string interpreter = Interpreter(GetParam());
        const std::string version = RunCommand(interpreter + " -c 'import pyodbc; print(pyodbc.version[0])' 2>&1");
        EXPECT_EQ(("pyodbc4" == GetParam()) ? "4\n" : "5\n", version)
            << interpreter << " has no " << GetParam() << " (scripts/setup installs it)";
        // A keyspace of its own: the two runs may go side by side.
        return RunScript(interpreter, script, SQL_DSN, keyspace + "_" + GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(EachPyodbc, PyodbcToolsEndToEndTest, ::testing::Values("pyodbc4", "pyodbc5"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Expressions over a decimal parameter (sums, differences, COALESCE, NULLIF,
// CASE, products, quotients) read back with every digit, through the cursor
// and pandas' read_sql, the parameter as str and as Decimal: each column's
// description after the execution holds the value delivered, also when the
// statement runs again with a value of another type or scale.
TEST_P(PyodbcToolsEndToEndTest, ExpressionsOverDecimalParametersReadWhole)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output = RunPyodbcScript("pyodbc_decimal_expressions.py", "dx_expressions");
    ExpectLines(output, {
                            "? + 1: exact",
                            "? + 1: exact",
                            "? + 1: exact",
                            "1 + ?: exact",
                            "10 - ?: exact",
                            "? - 1: exact",
                            "COALESCE(?, 1): exact",
                            "COALESCE(?, 1) + 1: exact",
                            "NULLIF(?, 0): exact",
                            "CASE WHEN id = 1 THEN ? ELSE 1 END: exact",
                            "? * 2: exact",
                            "v * ?: exact",
                            "? / 4: exact",
                            "? + v: exact",
                            "again ?: exact",
                            "again ABS(MAX(?)): exact",
                            "done",
                        });
}

// A parameter is the value bound wherever it stands (arithmetic beside
// columns, every aggregate, ROUND, a derived table's column, a scalar
// sub-query, ANY) and at every execution of the statement: each case in
// QueryModes 0 and 2 against Python's decimal, writes read back through CQL.
TEST_P(PyodbcToolsEndToEndTest, ParametersAreTheValuesBoundWhereverTheyStand)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output = RunPyodbcScript("pyodbc_parameter_values.py", "parameter_values");
    ExpectLines(output, {"qm0 again ? + 1: exact", "qm2 derived x + 1: exact", "done"});
    // Every case line says "exact".
    size_t start = 0;
    while (start < output.size())
    {
        const size_t end = output.find('\n', start);
        const std::string line = output.substr(start, (std::string::npos == end) ? std::string::npos : end - start);
        if ((0 == line.rfind("qm", 0)) && !Contains(line + "\n", ": exact\n"))
        {
            ADD_FAILURE() << line;
        }
        start = (std::string::npos == end) ? output.size() : end + 1;
    }
}

// The generated matrix of parameters: every binding pyodbc, DBD::ODBC-like
// declarations and raw ODBC calls make, values of every scale and length,
// the parameter in every kind of expression, aggregate, comparison and
// write, first executions and executions again after another scale, in
// QueryModes 0 and 2, each cell against Python's decimal (writes read back
// through CQL). On failure the script prints the failing cells grouped by
// shape, binding and fault; run it with --shape/--binding/--value to look
// at a part of it.
TEST_P(PyodbcToolsEndToEndTest, ParameterMatrixMatchesPythonDecimal)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output = RunPyodbcScript("pyodbc_parameter_matrix.py", "parameter_matrix");
    ExpectLines(output, {"done"});
    EXPECT_TRUE(Contains(output, ", failing cells: 0,")) << output;
}

// Parameters one step beside the matrix's shapes: arguments of scalar
// functions (MOD's of any number, integer lengths cut at execution with
// 01S07 there), text compared with times at up to nine fraction digits, raw
// ODBC C types (signed SQL_C_TINYINT, SQL_C_NUMERIC whose cut fraction warns
// at SQLExecute) stored and computed with, and executions again with another
// scale or C type, each case against Python's decimal or what Cassandra
// holds. --open runs the cases of faults not fixed yet.
TEST_P(PyodbcToolsEndToEndTest, ParametersBesideTheMatrixAreTheValuesBound)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output = RunPyodbcScript("odbc_parameter_neighbourhood.py", "parameter_neighbourhood");
    ExpectLines(output, {"done"});
    EXPECT_TRUE(Contains(output, ", failing: 0,")) << output;
}

// A parameter array's failure names its set whatever value failed it (text
// that is no number as NaN), and an UPDATE array stopped part-way through a
// set says how many rows it wrote before it stopped.
TEST_P(PyodbcToolsEndToEndTest, ArrayFailuresNameTheirSetAndTheRowsWritten)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output = RunPyodbcScript("pyodbc_array_messages.py", "q132_array_messages");
    ExpectLines(output, {
                            "n/a at set 11: 22018, names it",
                            "NaN at set 11: 22003, names it",
                            "update stopped in set 2: 22003, set 1 wrote 100, names it, names it",
                            "done",
                        });
}

TEST(DriverToolsEndToEndTest, IsqlRunsCqlAndPrintsRowsAndErrors)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string script = "CREATE KEYSPACE IF NOT EXISTS orvel_e2e_isql WITH replication = "
                               "{'class': 'SimpleStrategy', 'replication_factor': 1};\n"
                               "DROP TABLE IF EXISTS orvel_e2e_isql.t;\n"
                               "CREATE TABLE orvel_e2e_isql.t (k int PRIMARY KEY, v text, l list<int>);\n"
                               "INSERT INTO orvel_e2e_isql.t (k, v, l) VALUES (1, 'one', [1, 2]);\n"
                               "INSERT INTO orvel_e2e_isql.t (k) VALUES (2);\n"
                               "SELECT k, v, l FROM orvel_e2e_isql.t WHERE k IN (1, 2);\n";
    const std::string output = RunCommand("printf '%s' \"" + script + "\" | isql -b -d'|' " + CQL_DSN);
    EXPECT_TRUE(Contains(output, "1|one|[1, 2]")) << output;
    EXPECT_TRUE(Contains(output, "2||")) << output;

    const std::string failed =
        RunCommand(std::string("echo 'SELECT * FROM orvel_e2e_isql.missing' | isql -v -b ") + CQL_DSN);
    // isql prepares: Cassandra's prepare refuses the statement.
    EXPECT_TRUE(Contains(failed, "[S0002]")) << failed; // isql asks for ODBC 2 states
    EXPECT_TRUE(Contains(failed, "Cassandra refused to prepare the statement")) << failed;
    EXPECT_TRUE(Contains(failed, "missing")) << failed;
}

// QueryMode 2 through isql and iusql, which take nothing but SQL_SUCCESS
// from SQLPrepare: statements SQL leaves to CQL run, and the execution's
// record says they ran as CQL. scripts/run's isql step fails when isql
// reports an error, which isql's own exit status does not say.
TEST(DriverToolsEndToEndTest, IsqlRunsStatementsSqlLeavesToCql)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string table = "orvel_e2e_isql.fallback";
    const std::string prepared = RunCommand(
        "printf '%s' \"CREATE KEYSPACE IF NOT EXISTS orvel_e2e_isql WITH replication = "
        "{'class': 'SimpleStrategy', 'replication_factor': 1};\nDROP TABLE IF EXISTS " + table +
        ";\nCREATE TABLE " + table + " (id int PRIMARY KEY, t text, u uuid, e timeuuid, l list<int>);\nINSERT INTO " +
        table +
        " (id, t, l) VALUES (1, 'one', [4, 5]);\n\" | isql -b " + std::string(CQL_DSN));
    ASSERT_FALSE(Contains(prepared, "ERROR")) << prepared;
    const std::string batch = Orvel::Test::SourcePath("scripts/run.d/isql-batch");
    for (const char* tool : {"isql", "iusql"})
    {
        const std::string script = "SELECT id, writetime(t) FROM " + table + " WHERE id = 1;\n"
                                   "SELECT id, l FROM " + table + " WHERE id = 1;\n"
                                   "SELECT toJson(t) FROM " + table + " WHERE id = 1;\n"
                                   "SELECT token(id) FROM " + table + " WHERE id = 1;\n"
                                   "INSERT INTO " + table + " (id, u, t) VALUES (2, uuid(), 'two');\n"
                                   "INSERT INTO " + table + " (id, e, t) VALUES (3, now(), 'three');\n";
        const std::string output =
            RunCommand("printf '%s' \"" + script + "\" | " + tool + " -v -b -d'|' " + SQL_DSN + " 2>&1");
        EXPECT_FALSE(Contains(output, "[ISQL]ERROR")) << tool << "\n" << output;
        EXPECT_TRUE(Contains(output, "1|[4, 5]")) << tool << "\n" << output;
        EXPECT_TRUE(Contains(output, "\"one\"")) << tool << "\n" << output;
        EXPECT_TRUE(Contains(output, "writetime is not a known scalar function")) << tool << "\n" << output;
        EXPECT_TRUE(Contains(output, "ran as CQL")) << tool << "\n" << output;
        const std::string written =
            RunCommand("echo 'SELECT id, t FROM " + table + " WHERE id IN (2, 3)' | isql -b -d'|' " + CQL_DSN);
        EXPECT_TRUE(Contains(written, "2|two\n")) << tool << "\n" << written;
        EXPECT_TRUE(Contains(written, "3|three\n")) << tool << "\n" << written;
        RunCommand("echo 'DELETE FROM " + table + " WHERE id IN (2, 3)' | isql -b " + CQL_DSN);
    }
    const struct
    {
        std::string m_text;
        const char* m_status;
    } cases[] = {
        {"SELECT id, writetime(t) FROM " + table + " WHERE id = 1", "status 0"},
        {"SELECT id FROM " + table + " WHERE id = 1", "status 0"},
        {"SELECT id FROM orvel_e2e_isql.missing", "status 1"},
        {"SELECT nosuchcolumn FROM " + table, "status 1"},
    };
    for (const auto& c : cases)
    {
        const std::string output = RunCommand("echo '" + c.m_text + "' | " + batch + " " + SQL_DSN +
                                              " -m40 2>&1; echo \"status $?\"");
        EXPECT_TRUE(Contains(output, c.m_status)) << c.m_text << "\n" << output;
    }
}

// Approximate values as text print two exponent digits at least, as C's
// and SQLite's "%g" do: isql reads them as text, pyodbc writes floats into a
// text column (read back through CQL) and casts them.
TEST(DriverToolsEndToEndTest, ApproximateValuesAsTextPrintTwoExponentDigitsAtLeast)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string isql =
        RunCommand(std::string("echo 'SELECT CAST(1E-60 AS DOUBLE), CAST(1E20 AS DOUBLE), CAST(1.5E300 AS DOUBLE)' "
                               "| isql -b -d'|' ") +
                   SQL_DSN + " 2>&1");
    EXPECT_TRUE(Contains(isql, "1e-60|1e+20|1.5e+300")) << isql;
    const std::string output =
        RunScript("/usr/bin/python3", "pyodbc_float_text.py", SQL_DSN, "orvel_e2e_float_text");
    for (const char* line : {"stored 1e-30: 1e-30\n", "stored 1e+20: 1e+20\n", "stored -2.5e-17: -2.5e-17\n",
                             "stored 1.5e+300: 1.5e+300\n", "cast: 1e-60\n", "done\n"})
    {
        EXPECT_TRUE(Contains(output, line)) << line << output;
    }
}

TEST(DriverToolsEndToEndTest, PyodbcReadsEveryType)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunScript("/usr/bin/python3", "pyodbc_every_type.py", CQL_DSN, "orvel_e2e_pyodbc");
    const char* const expected[] = {
        "k=1|",
        "|c_ascii='abc'|",
        "|c_bigint=42|",
        "|c_blob=b'\\x01\\x02\\xff'|",
        "|c_boolean=False|",
        "|c_date=datetime.date(1999, 12, 31)|",
        "|c_decimal=Decimal('-0.5')|",
        "|c_double=1.5|",
        "|c_float=0.25|",
        "|c_inet='::1'|",
        "|c_smallint=7|",
        "|c_text='Grüße'|",
        "|c_time=datetime.time(1, 2, 3)|",
        "|c_timestamp=datetime.datetime(2020, 5, 6, 7, 8, 9, 10000)|",
        "|c_timeuuid='50554D6E-29BB-11E5-B345-FEFF819CDC9F'|",
        "|c_tinyint=5|",
        "|c_uuid='00000000-0000-0000-0000-000000000001'|",
        "|c_varint=Decimal('-12345678901234567890')\n",
        "|c_list=\"['x', 'y']\"|",
        "|c_map='{1 : true}'|",
        "|c_udt='{x: 1, y: -2}'|",
        "k=2|c_ascii=None|",
    };
    for (const char* part : expected)
    {
        EXPECT_TRUE(Contains(output, part)) << part << "\n" << output;
    }
}

TEST(DriverToolsEndToEndTest, PyodbcReadsLongValuesInPiecesWhole)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunScript("/usr/bin/python3", "pyodbc_long_values.py", CQL_DSN, "orvel_e2e_pyodbc");
    EXPECT_TRUE(Contains(output, "done")) << output;
    EXPECT_TRUE(Contains(output, " same")) << output;
    EXPECT_FALSE(Contains(output, "differs")) << output;
}

// pyodbc 5 reading decimals as text (decimal_mode "text") takes a long text
// in pieces: -1E-8000 and 1E+8000 read as those numbers in every query mode
// (they read as -0E-2045 and an error when pieces cut the text); a text past
// the display size is 22003 for its row only.
TEST(DriverToolsEndToEndTest, Pyodbc5ReadsLongDecimalTextWhole)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunScript(Interpreter("pyodbc5"), "pyodbc5_long_decimal_text.py", SQL_DSN, "s43_long_decimal_text");
    std::vector<std::string> lines;
    for (int mode = 0; mode <= 2; ++mode)
    {
        for (int key = 1; key <= 5; ++key)
        {
            lines.push_back("mode " + std::to_string(mode) + " key " + std::to_string(key) +
                            ((5 == key) ? ": 22003" : ": exact"));
        }
    }
    lines.push_back("done");
    ExpectLines(output, lines);
}

TEST(DriverToolsEndToEndTest, PyodbcApplicationsMeetSoundAnswers)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunScript("/usr/bin/python3", "pyodbc_surface.py", CQL_DSN, "orvel_e2e_pyodbc");
    const char* const expected[] = {
        "cancel then execute: rows 3\n", "dbms name: Cassandra\n", "procedures: rows 0\n",
        "type order: sorted\n",          "unique statistics: k\n", "best row id: k\n",
        "done\n",
    };
    for (const char* part : expected)
    {
        EXPECT_TRUE(Contains(output, part)) << part << "\n" << output;
    }
}

TEST(DriverToolsEndToEndTest, IsqlRunsSqlScript)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string prepared =
        RunCommand("printf '%s' \"CREATE KEYSPACE IF NOT EXISTS orvel_e2e_isql WITH replication = "
                   "{'class': 'SimpleStrategy', 'replication_factor': 1};\nDROP TABLE IF EXISTS "
                   "orvel_e2e_isql.sqlmode;\n\" | "
                   "isql -b " +
                   std::string(CQL_DSN));
    const std::string script =
        "CREATE TABLE orvel_e2e_isql.sqlmode (k int, c int, v text, PRIMARY KEY (k, c));\n"
        "INSERT INTO orvel_e2e_isql.sqlmode (k, c, v) VALUES (1, 2, 'two');\n"
        "INSERT INTO orvel_e2e_isql.sqlmode (k, c, v) VALUES (1, 1, 'one');\n"
        "INSERT INTO orvel_e2e_isql.sqlmode (k, c) VALUES (2, 5);\n"
        "SELECT k, c, v FROM orvel_e2e_isql.sqlmode WHERE c < 5 ORDER BY c;\n"
        "SELECT 'count', COUNT(*) FROM orvel_e2e_isql.sqlmode;\n"
        "DROP TABLE orvel_e2e_isql.sqlmode;\n";
    const std::string output = RunCommand("printf '%s' \"" + script +
                                          "\" | isql -v -b -d'|' -k \"DSN=" + SQL_DSN + ";QueryMode=0\"");
    EXPECT_TRUE(Contains(output, "1|1|one\n1|2|two\n")) << prepared << output;
    EXPECT_TRUE(Contains(output, "count|3\n")) << output;
    EXPECT_FALSE(Contains(output, "[ISQL]ERROR")) << output;
    const std::string dropped = RunCommand(
        "echo 'SELECT k FROM orvel_e2e_isql.sqlmode' | isql -v -b -k \"DSN=" + std::string(SQL_DSN) +
        ";QueryMode=0\"");
    // The table is gone after the script's DROP TABLE.
    EXPECT_TRUE(Contains(dropped, "sqlmode does not exist")) << dropped;
}

TEST(DriverToolsEndToEndTest, PyodbcWritesAndQueriesInSqlMode)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunScript("/usr/bin/python3", "pyodbc_sql_mode.py", SQL_DSN, "orvel_e2e_pyodbc");
    ExpectLines(output, {
                            "insert: 1",
                            "executemany slow: (1 v1),(2 v2),(3 v3),(4 v4),(5 v5)",
                            "executemany fast: (1 v1),(2 v2),(3 v3),(4 v4),(5 v5)",
                            "count: (11)",
                            "update: 1",
                            "updated: (new)",
                            "delete: 3",
                            "group: (1 1),(2 5),(3 2)",
                            "join: (1 v1 v1),(2 v2 v2)",
                            "empty insert: 1",
                            "empty read back: ''",
                            "empty compare: (1)",
                            "fraction as float: (0)",
                            "fraction as decimal: (0)",
                            "fraction as text: (0)",
                            "cast cut: ('abc', 'a', 'trai', 'trail')",
                            "ran as cql: rows 1, said True, marker refused",
                            "done",
                        });
    EXPECT_FALSE(Contains(output, ": error")) << output;
}

// Decimals written through SQL keep the scale the application gave them:
// another client finds each key by the value written.
TEST(DriverToolsEndToEndTest, PyodbcDecimalsKeepTheirScaleThroughSql)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunScript("/usr/bin/python3", "pyodbc_decimal_scale.py", SQL_DSN, "h86_decimal_tools");
    ExpectLines(output, {
                            "parameters: 1",
                            "more parameters: 1",
                            "literals: 1",
                            "stored: 1 Decimal('0.123456789012345') Decimal('1E-30')",
                            "stored: 2 Decimal('1.010') Decimal('12345.678901234567890123')",
                            "stored: 3 Decimal('1.01') Decimal('4E-11')",
                            "key 0.123456789012345: [1]",
                            "key 1.010: [2]",
                            "key 1.01: [3]",
                            "key 1.0100000000: []",
                            "read back: [(1, Decimal('1E-30')), (2, Decimal('12345.678901234567890123')), "
                            "(3, Decimal('4E-11'))]",
                            "done",
                        });
}

// Decimal keys and values bound by pyodbc (execute, executemany and
// fast_executemany, which binds as SQLDescribeParam describes) are written,
// found and deleted with the digits and scale given; a value pyodbc cannot
// send as given is refused whole, never stored as another value.
TEST_P(PyodbcToolsEndToEndTest, PyodbcDecimalParametersAreWrittenFoundAndDeletedAsGiven)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunPyodbcScript("pyodbc_decimal_parameters.py", "decparam_tools");
    ExpectLines(output, {
                            "execute Decimal: exact",
                            "execute str: exact",
                            "execute int: exact",
                            "executemany Decimal: exact",
                            "executemany str: exact",
                            "executemany int: exact",
                            "execute float: exact",
                            "executemany float: exact",
                            "fast_executemany str: exact",
                            "fast_executemany int: exact",
                            "fast_executemany float: exact",
                            "execute expressions: exact",
                            "done",
                        });
    // fast_executemany builds a Decimal at the described scale: exact or
    // refused.
    EXPECT_TRUE(Contains(output, "fast_executemany Decimal: exact")) << output;
}

// DBD::ODBC binds each placeholder from SQLDescribeParam: decimal values of
// every length are written, found and deleted as given. Text bound with
// bind_param(..., SQL_DECIMAL), which declares 0 fraction digits, keeps its
// own in arithmetic and in what it writes. Values nothing types (a CASE's,
// COALESCE's or NULLIF's that it only hands back, compared only with each
// other), bound as described, come back and compare as given; MIN and MAX of
// a parameter compute on the value bound (text that is no number: 22018).
TEST(DriverToolsEndToEndTest, DbdOdbcDecimalParametersAreWrittenFoundAndDeletedAsGiven)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunScript("/usr/bin/perl", "dbd_odbc_decimal_parameters.pl", SQL_DSN, "decparam_tools");
    ExpectLines(output, {
                            "1.01: exact",
                            "7: exact",
                            "500: exact",
                            "0.001: exact",
                            "700.00000000005: exact",
                            "1E-30: exact",
                            "-0.5: exact",
                            "12345678901234567890123456789.012345678: exact",
                            "-1234567890123456789012345678.9012345678: exact",
                            "left: 100,101,102",
                            "declared SELECT id FROM dbd_declared WHERE d = ? + 1: exact",
                            "declared SELECT ? + 1 FROM dbd_declared WHERE id = 1: exact",
                            "declared SELECT 10 - ? FROM dbd_declared WHERE id = 1: exact",
                            "declared SELECT ? * 2 FROM dbd_declared WHERE id = 1: exact",
                            "declared UPDATE dbd_declared SET d = ? + 1 WHERE id = 1: exact",
                            "declared INSERT INTO dbd_declared (id, d) VALUES (2, ? + 1): exact",
                            "described SELECT CASE WHEN id = 1 THEN ? END FROM dbd_declared WHERE id = 1: exact",
                            "described SELECT CASE WHEN d > ? THEN ? ELSE ? END FROM dbd_declared WHERE id = 1: exact",
                            "described SELECT CASE WHEN id = 2 THEN ? WHEN id = 1 THEN ? ELSE ? END FROM "
                            "dbd_declared WHERE id = 1: exact",
                            "described SELECT COALESCE(?, ?) FROM dbd_declared WHERE id = 1: exact",
                            "described SELECT NULLIF(?, ?) FROM dbd_declared WHERE id = 1: exact",
                            "described SELECT CASE id WHEN 1 THEN ? ELSE ? END FROM dbd_declared WHERE id = 1: exact",
                            "described SELECT CASE id WHEN 2 THEN ? ELSE ? END FROM dbd_declared WHERE id = 1: exact",
                            "described SELECT CASE id WHEN 1 THEN ? WHEN 2 THEN ? END FROM dbd_declared WHERE id = 1: "
                            "exact",
                            "described SELECT COALESCE(?, ?) + 1 FROM dbd_declared WHERE id = 1: exact",
                            "described SELECT id FROM dbd_declared WHERE id = 1 AND ? LIKE ?: exact",
                            "described SELECT id FROM dbd_declared WHERE id = 1 AND ? = ?: exact",
                            "described SELECT id FROM dbd_declared WHERE id = 1 AND ? BETWEEN ? AND ?: exact",
                            "described SELECT MAX(?) + 1 FROM dbd_declared: exact",
                            "described SELECT MIN(?) * 2 FROM dbd_declared: exact",
                            "refused SELECT MAX(?) + 1 FROM dbd_declared: 22018",
                            "done",
                        });
}

TEST(DriverToolsEndToEndTest, PyodbcDistinctAndGroupByMatchSqlite)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunScript("/usr/bin/python3", "pyodbc_distinct_group_by.py", SQL_DSN, "orvel_e2e_h4_grouping");
    ExpectLines(output, {
                            "distinct text: same",
                            "distinct with nulls: same",
                            "distinct two columns: same",
                            "distinct zeros: same",
                            "distinct of all rows: same",
                            "group by text: same",
                            "group by nulls: same",
                            "group by many: same",
                            "group by two columns: same",
                            "count distinct: same",
                            "union: same",
                            "done",
                        });
}

// Long values (a UNION's text, COALESCE, CASE, CONCAT, long binary) that
// agree on far more than a cell's inline part sort, group and fall together
// as SQLite's do, also where the sorts spill past a 1 MB memory limit.
TEST(DriverToolsEndToEndTest, PyodbcLongValuesCompareWholeAsSqlite)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunScript("/usr/bin/python3", "pyodbc_long_text_compare.py", SQL_DSN, "orvel_e2e_long_text");
    ExpectLines(output, {
                            "default plain distinct: same",
                            "default union: same",
                            "default distinct coalesce: same",
                            "default distinct case: same",
                            "default distinct concat: same",
                            "default group by coalesce: same",
                            "default group by union all: same",
                            "default order by union all desc: same",
                            "default in union: same",
                            "default order by coalesce: same",
                            "default distinct long binary: same",
                            "default order by long binary desc: same",
                            "1 MB plain distinct: same",
                            "1 MB union: same",
                            "1 MB distinct coalesce: same",
                            "1 MB distinct case: same",
                            "1 MB distinct concat: same",
                            "1 MB group by coalesce: same",
                            "1 MB group by union all: same",
                            "1 MB order by union all desc: same",
                            "1 MB in union: same",
                            "1 MB order by coalesce: same",
                            "1 MB distinct long binary: same",
                            "1 MB order by long binary desc: same",
                            "1 MB union written about once: yes",
                            "done",
                        });
}

TEST(DriverToolsEndToEndTest, DbdOdbcBindsPlaceholdersInSqlMode)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output = RunScript("/usr/bin/perl", "dbd_odbc_sql_mode.pl", SQL_DSN, "orvel_e2e_dbd");
    ExpectLines(output, {"insert: 3", "select: (2 r2),(3 r3)", "empty: 1", "cql marker mode 2: 07002 no parameters",
                         "cql marker mode 1: 07002 no parameters", "cql insert marker: 07002 no parameters, rows 0",
                         "cql values in text: 1", "done"});
    EXPECT_FALSE(Contains(output, ": error")) << output;
}

TEST(DriverToolsEndToEndTest, DbdOdbcReadsAndWritesLongVarintsAndDecimalsInEveryMode)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output = RunScript("/usr/bin/perl", "dbd_odbc_long_numbers.pl", SQL_DSN, "h1_e2e_dbd");
    ExpectLines(output, {"mode 0 read: exact", "mode 0 write: exact", "mode 1 read: exact", "mode 2 read: exact",
                         "mode 2 write: exact", "done"});
}

TEST(DriverToolsEndToEndTest, PyodbcJoinsAsSqliteWithoutSwappingTheInnerTable)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output = RunScript("/usr/bin/python3", "pyodbc_join_sqlite.py", SQL_DSN, "h3_e2e_join");
    ExpectLines(output, {
                            "inner join: 2596 rows, same as sqlite, no swap",
                            "left join: 3000 rows, same as sqlite, no swap",
                            "done",
                        });
}

// executemany with a value that is no integer in one row: the rows before it
// are written before executemany returns, none when it is the first row, and
// closing the cursor writes nothing more. executemany raises the failure
// whichever row is bad, the last one included.
TEST(DriverToolsEndToEndTest, PyodbcExecutemanyWithABadValueWritesNothingAtClose)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunScript("/usr/bin/python3", "pyodbc_parameter_array.py", SQL_DSN, "h86_param_status_pyodbc");
    ExpectLines(output, {
                            "bad 2 of 2: error 22018; after executemany: (22 1); after close: (22 1)",
                            "bad 3 of 4: error 22018; after executemany: (43 1),(44 2); after close: (43 1),(44 2)",
                            "bad 1 of 3: error 22018; after executemany: none; after close: none",
                            "done",
                        });
}

// The driver-wide memory limit reaches the engine: past it a sort spills, and
// keeps its order. The limit is the process's: a join's tables fit a small
// one, and statements of 16 threads at once spill rather than fail; groups
// over a join beside sorts in other threads answer as with the default
// limit, each group once, whatever memory the others give back. Only
// where swap files are forbidden does a statement fail, with HY013.
// Grouping holds its groups, not its rows: groups that fit write no swap
// file whatever the rows, also where they take more than half the limit.
TEST(DriverToolsEndToEndTest, PyodbcSortSpillsPastTheConfiguredMemoryLimit)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunScript("/usr/bin/python3", "pyodbc_memory_limit.py", SQL_DSN, "orvel_e2e_memory_limit");
    ExpectLines(output, {
                            "1 MB: in order, swapped",
                            "default: in order, no swap",
                            "2 MB cross joins: 24 rows, 24 rows, 144 rows",
                            "4 MB, 16 threads: 0 of 32 failed",
                            "group over join default: as sqlite",
                            "4 MB, 12 groups over a join beside 6 sorts: 0 of 36 failed",
                            "1 MB without swap files: HY013 12024",
                            // Grouping holds its groups, not its rows.
                            "group 100 1 MB: as sqlite, no swap",
                            "group 5500 1 MB: as sqlite, no swap",
                            "group 20000 1 MB: as sqlite, swapped",
                            "group 100 text extremes 1 MB: as sqlite, no swap",
                            "group 100 decimal 1 MB: as sqlite, no swap",
                            "group 100 date 1 MB: as sqlite, no swap",
                            "group 100 timestamp 1 MB: as sqlite, no swap",
                            "group 100 time 1 MB: as sqlite, no swap",
                            "group 100 default: as sqlite, no swap",
                            "group 5500 default: as sqlite, no swap",
                            "group 20000 default: as sqlite, no swap",
                            "group 100 text extremes default: as sqlite, no swap",
                            "group 100 decimal default: as sqlite, no swap",
                            "group 100 date default: as sqlite, no swap",
                            "group 100 timestamp default: as sqlite, no swap",
                            "group 100 time default: as sqlite, no swap",
                            // Text as SQL_WVARCHAR, and wide text the engine makes.
                            "group 100 wide 1 MB: as sqlite, no swap",
                            "group 20000 wide 1 MB: as sqlite, swapped",
                            "group 300 wide text 1 MB: as sqlite, no swap",
                            "group 300 wide lcase 1 MB: as sqlite, no swap",
                            "group 100 wide default: as sqlite, no swap",
                            "group 20000 wide default: as sqlite, no swap",
                            "group 300 wide text default: as sqlite, no swap",
                            "group 300 wide lcase default: as sqlite, no swap",
                            "done",
                        });
}

// A self-join that spills under a 4 MB limit, its rows going straight to
// the result, goes by partitions: it answers as SQLite does and writes each
// side's rows to the swap files about once, under 1 MB too; so do a long IN
// list and queries that hold other tables beside the join's index (a
// DISTINCT or GROUP BY over the join, whose joins keep their spilled index
// and write their inner side and index about once). The join keeps within
// the limit too. A GROUP BY over the join holds the groups that fit in the
// memory the join's rows give up.
TEST(DriverToolsEndToEndTest, PyodbcLargeJoinSwapsOnceAndLongInListMatchSqlite)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunScript("/usr/bin/python3", "pyodbc_large_join.py", SQL_DSN, "orvel_e2e_large_join");
    ExpectLines(output, {
                            "join: same, each side's rows swapped about once, memory near the limit",
                            "in list: same",
                            "three-way join: same",
                            "distinct over join: same, swapped about once",
                            "group over join: same, swapped about once",
                            "group by prefix over join: same, swapped about once",
                            "left join: same",
                            "two-column join: same",
                            "join at 1 MB: same, each side's rows swapped about once",
                            "done",
                        });
}

// Joins on the inner tables' partition keys (inner, LEFT, RIGHT, a chain on
// text then uuid keys, one executed again), many outer rows against tables
// far larger than a 1 MB limit: the rows they read of the inner tables are
// held within the driver's memory limit, spilled past it, so that the large
// table is read whole rather than looked up once per outer row; they answer
// as SQLite does, as they do under the default limit.
TEST(DriverToolsEndToEndTest, PyodbcKeyJoinHoldsTheInnerRowsWithinTheMemoryLimit)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunScript("/usr/bin/python3", "pyodbc_key_join_memory.py", SQL_DSN, "orvel_e2e_key_join_memory");
    ExpectLines(output, {
                            "1 MB: as sqlite, held within the limit, kmi read whole",
                            "default: as sqlite",
                            "done",
                        });
}

// UPDATE and DELETE by partition key (int, text, two columns, with a further
// condition, several keys by IN or OR) through a parameter array: every set
// looks up its keys, so the node counts no scan of the table, and Cassandra
// then holds what SQLite does.
TEST(DriverToolsEndToEndTest, PyodbcKeyWritesOfAParameterArrayLookUpEachSetsKey)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunScript("/usr/bin/python3", "pyodbc_key_write_sets.py", SQL_DSN, "orvel_e2e_key_write_sets");
    ExpectLines(output, {
                            "update by int key: as sqlite, no scan",
                            "update by text key: as sqlite, no scan",
                            "update by two-column key: as sqlite, no scan",
                            "update by key and more: as sqlite, no scan",
                            "delete by int key: as sqlite, no scan",
                            "delete by two-column key: as sqlite, no scan",
                            "update by keys in a list: as sqlite, no scan",
                            "update by keys or keys: as sqlite, no scan",
                            "delete by keys in a list: as sqlite, no scan",
                            "update by literal keys in a list: as sqlite, no scan",
                            "done",
                        });
}

// Queries made from a fixed seed (sorts, DISTINCT, grouping, joins,
// sub-queries, UNION, TOP; outer joins on ranges, outer joins over inner
// joins of three tables, whose NULL-extended rows read NULL, and derived
// tables with DISTINCT, UNION, grouping or TOP on either side of each kind
// of join, and TOP over ORDER BY over derived tables of every kind, alone
// or joined) answer as SQLite does on the same rows, with the default memory
// limit and with ones of 3, 2 and 1 MB, where each kind swaps.
TEST(DriverToolsEndToEndTest, PyodbcGeneratedQueriesMatchSqliteInMemoryAndSwapped)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunScript("/usr/bin/python3", "pyodbc_generated_sqlite.py", SQL_DSN, "orvel_e2e_generated 3 2 1");
    ExpectLines(output, {
                            "default: 440 queries, all as sqlite",
                            "default: swap files written by none",
                            "3 MB: 440 queries, all as sqlite",
                            // A union's rows fit 3 MB.
                            "3 MB: swap files written by distinct, group, join, sort",
                            "2 MB: 440 queries, all as sqlite",
                            "2 MB: swap files written by distinct, group, join, sort",
                            "1 MB: 440 queries, all as sqlite",
                            // An outer join's side that reads no outer row is
                            // kept once per execution, past 1 MB in swap, as
                            // a derived table is.
                            "1 MB: swap files written by derived join, distinct, group, join, outer "
                            "join over join, sort, top over derived",
                            "done",
                        });
}

// Outer joins whose NULL-supplying side is an inner join of 20,000 rows
// (FULL and RIGHT over it, LEFT onto it; equalities, a range and OR in ON)
// answer as SQLite does, with the default memory limit and at 1 MB, where
// the joins' indexes swap: every column of both joined tables reads NULL in
// the rows an outer join extends.
TEST(DriverToolsEndToEndTest, PyodbcOuterJoinsOverLargeJoinsMatchSqliteInMemoryAndSwapped)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunScript("/usr/bin/python3", "pyodbc_outer_join_over_join.py", SQL_DSN, "orvel_e2e_outer_over_join");
    std::vector<std::string> lines;
    for (const char* mode : {"default", "1 MB"})
    {
        for (const char* query : {"full where [%s]: 499 rows", "full null [%s]: 135 rows",
                                  "full aggregates [%s]: 1 rows", "full expressions [%s]: 20135 rows",
                                  "right or [%s]: 48 rows", "right null [%s]: 135 rows",
                                  "right range [%s]: 500 rows", "left over join [%s]: 498 rows"})
        {
            std::string line = query;
            line.replace(line.find("%s"), 2, mode);
            lines.push_back(line + ", same as sqlite");
        }
    }
    lines.push_back("done");
    ExpectLines(output, lines);
    const size_t swapped = output.find("1 MB: swap files written by ");
    ASSERT_NE(std::string::npos, swapped) << output;
    const std::string swappedLine = output.substr(swapped, output.find('\n', swapped) - swapped);
    EXPECT_TRUE(Contains(swappedLine, "right null") && Contains(swappedLine, "right range")) << output;
}

// Floats, integers, integer text and parameters with a declared scale
// written into decimal columns at three DecimalColumnScale settings, checked
// digit and scale against Python's decimal through the Python Cassandra
// driver; one value in every form is one key that every form finds.
TEST_P(PyodbcToolsEndToEndTest, PyodbcWritesFloatsAndIntegersAsTheirShortestDecimals)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunPyodbcScript("pyodbc_decimal_writes.py", "wr_decimal_writes");
    std::vector<std::string> lines;
    for (const char* scale : {"default", "0", "20"})
    {
        lines.push_back(std::string("doubles at scale ") + scale + ": ok");
        lines.push_back(std::string("declared doubles at scale ") + scale + ": ok");
        lines.push_back(std::string("integers at scale ") + scale + ": ok");
        lines.push_back(std::string("declared scales at scale ") + scale + ": ok");
        lines.push_back(std::string("declared warnings at scale ") + scale + ": ok");
    }
    lines.push_back("integer keys: ok");
    lines.push_back("done");
    ExpectLines(output, lines);
}

// pyodbc's fast_executemany with Python Decimals (SQL_C_NUMERIC whose
// precision byte is the described size, 255): whole ones are written and
// found as given; fractional ones go as text, as the README's pandas section
// says. A varint key takes what fits its description (NUMERIC(38)) as
// described, and longer integers as text declared VARCHAR.
TEST_P(PyodbcToolsEndToEndTest, PyodbcFastExecutemanyWritesDecimals)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunPyodbcScript("pyodbc_fast_decimal.py", "numbers_fast_decimal");
    ExpectLines(output, {
                            "whole decimals: written",
                            "whole decimals stored: ok",
                            "whole decimals found: ok",
                            "fractional decimals as text: written",
                            "fractional decimals as text stored: ok",
                            "fraction at scale 0: refused by pyodbc",
                            "declared scale 10: written",
                            "declared scale 10 stored: ok",
                            "varints as described: written",
                            "long varint as described: written",
                            "long varints as varchar: written",
                            "varints stored: ok",
                            "done",
                        });
}

// A pandas frame of a float and a Decimal column through to_sql and
// read_sql, held against Python's decimal and read back through CQL.
TEST(DriverToolsEndToEndTest, PandasRoundTripsFloatAndDecimalColumns)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunScript("/usr/bin/python3", "pandas_decimal_round_trip.py", SQL_DSN, "wr_pandas");
    std::vector<std::string> lines;
    for (const char* scale : {"default", "0", "20"})
    {
        lines.push_back(std::string("to_sql at scale ") + scale + ": ok");
        lines.push_back(std::string("read_sql at scale ") + scale + ": ok");
    }
    lines.push_back("done");
    ExpectLines(output, lines);
}

// Catalog functions sort their rows within the smallest memory limit (1 MB).
TEST(DriverToolsEndToEndTest, IsqlListsTablesUnderTheSmallestMemoryLimit)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output = RunCommand(
        "home=$(mktemp -d) && printf '[Driver]\\nMemoryManagerMemoryLimit = 1\\n' > $home/.orvel.cassandraodbc.ini "
        "&& echo help | HOME=$home isql -b -v -d'|' " +
        std::string(SQL_DSN) + "; rm -rf $home");
    EXPECT_TRUE(Contains(output, "|TABLE|")) << output;
    EXPECT_FALSE(Contains(output, "[ISQL]ERROR")) << output;
}

// Decimal comparisons answer what exact arithmetic answers, whatever the
// scale or length of either side and whatever DecimalColumnScale describes.
TEST_P(PyodbcToolsEndToEndTest, PyodbcDecimalComparisonsAreExactAtEveryColumnScale)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output =
        RunPyodbcScript("pyodbc_decimal_compare.py", "cmp_decimal_compare");
    ExpectLines(output, {"scale default: same", "scale 0: same", "scale 20: same", "done"});
}

// Quotients whose answers pass 2^64, divisors of any length, 72-digit
// varints (the driver's own writes among them) in conditions, aggregates and
// sorts, quotients over varint expressions, and quotients with the fraction
// digits their columns describe, against Python's exact arithmetic; an
// UPDATE's quotient read back through CQL.
TEST_P(PyodbcToolsEndToEndTest, PyodbcExactQuotientsKeepEveryDigit)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output = RunPyodbcScript("pyodbc_exact_quotients.py", "ar_exact_quotients");
    EXPECT_FALSE(Contains(output, "mismatch")) << output;
    ExpectLines(output, {"checked 24", "done"});
}

// Decimal and integer arithmetic, SUM and AVG against Python's exact
// arithmetic, at DecimalColumnScale default, 0 and 20: exact where the
// result fits, 22003 naming the operation past it, never a value longer
// than its column's precision (which stopped pyodbc).
TEST(DriverToolsEndToEndTest, PyodbcExactArithmeticMatchesPythonDecimal)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output = RunScript("/usr/bin/python3", "pyodbc_exact_arithmetic.py", SQL_DSN, "ar_e2e");
    EXPECT_FALSE(Contains(output, "mismatch")) << output;
    ExpectLines(output, {"checked 99", "done"});
}

// The exact-number generator's SQL cases (decimals and varints of 1 to 72
// digits, results past 2^64, 2^128 and 2^239; + - * /, MOD, ROUND, FLOOR,
// CEILING, CASTs, comparisons, SUM, AVG, MIN, MAX, ORDER BY, GROUP BY,
// DISTINCT, UNION and joins over columns and expressions) against its
// answers from Python's decimal, under each pyodbc.
TEST_P(PyodbcToolsEndToEndTest, PyodbcGeneratedExactNumbersMatchPythonDecimal)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output = RunPyodbcScript("pyodbc_generated_exact_numbers.py", "ar_generated");
    EXPECT_FALSE(Contains(output, "mismatch")) << output;
    ExpectLines(output, {"checked 959", "done"});
}

TEST(DriverToolsEndToEndTest, PyodbcVarintQuotientsMatchPythonDecimal)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output = RunScript("/usr/bin/python3", "pyodbc_varint_quotients.py", SQL_DSN, "h1_e2e_vq");
    EXPECT_FALSE(Contains(output, "mismatch")) << output;
    ExpectLines(output, {"checked 58", "done"});
}

TEST(DriverToolsEndToEndTest, PyodbcLongLiteralsAndIntegerQuotientsStayExact)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output = RunScript("/usr/bin/python3", "pyodbc_exact_operands.py", SQL_DSN, "ar_e2e");
    EXPECT_FALSE(Contains(output, "mismatch")) << output;
    ExpectLines(output, {"checked 61", "done"});
}

// A statement pyodbc keeps prepared while another client makes its table anew
// with another type of column, executed at once after each change.
TEST(DriverToolsEndToEndTest, PyodbcPreparedStatementFollowsItsTable)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output = RunScript("/usr/bin/python3", "pyodbc_replan.py", SQL_DSN, "s34_replan_tools");
    ExpectLines(output, {
                            "first: 'a'",
                            "wrong answers: []",
                            "other errors: []",
                            "retried at most once per change: True",
                            "done",
                        });
}

TEST(DriverToolsEndToEndTest, PyodbcRandDrawsAtEveryEvaluation)
{
    ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const std::string output = RunScript("/usr/bin/python3", "pyodbc_rand.py", SQL_DSN, "ar_e2e");
    ExpectLines(output, {
                            "count below one half: between",
                            "distinct per row: many",
                            "in range: True",
                            "floor of ten draws below ten: True",
                            "distinct over many rows: all",
                            "drawn per joined pair: True",
                            "key equality drawn per pair: True",
                            "derived column one value per row: True",
                            "processes start apart: True",
                            "seeded sequences repeat: True",
                            "done",
                        });
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
