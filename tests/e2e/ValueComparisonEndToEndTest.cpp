// SQL (QueryMode 0 and 2) through unixODBC and the driver library, on the
// plain test node: a parameter or literal in an IN list, NOT IN, BETWEEN,
// a simple CASE or a comparison of integer columns compares by value, as
// `=` and `<` on their own do and as SQLite does: 2.5 equals no integer,
// and a number past the column's range is never wrapped or cut into it.
// Conditions on key columns go to Cassandra; what was sent is read from the
// node's audit log.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/SQLEngine/SqliteOracle.h"
#include "tests/e2e/CassandraAuditLog.h"
#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

// Table of the first test and the default of m_audited, so a key condition on another table has to
// name that table in its case. Cases with an empty m_notSent never look at it.
const char* const TABLE = "inlist_values";

// One bound parameter: C and SQL type, column size and digits, the bytes
// (an SQL_NUMERIC_STRUCT takes its precision and scale from the
// application descriptor: m_digits and m_columnSize).
struct Parameter
{
    // Steers ExecuteWith: SQL_C_CHAR makes the length run to the terminator, and SQL_C_NUMERIC
    // adds the descriptor calls that give the number its scale.
    SQLSMALLINT m_cType;
    SQLSMALLINT m_sqlType;
    // For SQL_C_NUMERIC this is also the precision written to the descriptor, and for text the
    // number of characters without the terminator.
    SQLULEN m_columnSize;
    SQLSMALLINT m_digits;
    // The value exactly as the driver is to find it in memory. Text carries its own '\0' here,
    // because ExecuteWith binds it with SQL_NTS; the other types are raw object bytes that may
    // contain zeros anywhere.
    std::string m_bytes;
    // Used in failure messages only; the driver does not get to see it.
    std::string m_name;
};

// Text as pyodbc and DBD::ODBC bind a string.
Parameter Text(const std::string& text)
{
    // The terminator counts among the bytes but not in the column size: "2.5" gives size 3 and 4
    // bytes. An empty text still gets size 1, since a VARCHAR of size 0 is no valid precision for
    // a bind.
    return {SQL_C_CHAR, SQL_VARCHAR, std::max<SQLULEN>(text.size(), 1), 0, text + '\0', "'" + text + "'"};
}

// The name is a label for messages; the value itself travels as the bytes of the double, so no
// decimal text can round it on the way. That matters for 2^53 and 2^63, where the cases depend on
// the exact number.
Parameter Double(double number, const std::string& name)
{
    // The length handed to std::string is essential: 2.5 is 0x4004000000000000, which begins with
    // zero bytes on a little-endian machine, and a constructor that stops at the first zero would
    // yield an empty string.
    return {SQL_C_DOUBLE,
            SQL_DOUBLE,
            15,
            0,
            std::string(reinterpret_cast<const char*>(&number), sizeof(number)),
            name + " as SQL_C_DOUBLE"};
}

// Passes the integer as a native 64-bit value, so a number past 32 bits such as 4294967298 reaches
// the driver whole and without any text to parse. 19 is the number of digits of the largest
// int64_t.
Parameter BigInt(int64_t number)
{
    return {SQL_C_SBIGINT,
            SQL_BIGINT,
            19,
            0,
            std::string(reinterpret_cast<const char*>(&number), sizeof(number)),
            std::to_string(number) + " as SQL_C_SBIGINT"};
}

// An unsigned magnitude below 2^64 at the scale.
Parameter Numeric(uint64_t magnitude, SQLCHAR precision, SQLSCHAR scale, const std::string& name)
{
    // Zeroing the structure first matters: val has 16 bytes and the loop below fills only the low
    // 8, so leftovers in the upper half would become part of the magnitude.
    SQL_NUMERIC_STRUCT number = {};
    number.precision = precision;
    number.scale = scale;
    // In ODBC 1 stands for positive and 0 for negative, so this helper cannot make a negative
    // number.
    number.sign = 1;
    for (int i = 0; i < 8; ++i)
    {
        // ODBC wants the magnitude as little-endian bytes whatever the machine's own order, hence
        // the shifts in place of a copy. 25 becomes val[0] = 25 and, at scale 1, means 2.5;
        // 9007199254740993 (2^53 + 1) becomes val[0] = 1 and val[6] = 0x20.
        number.val[i] = static_cast<SQLCHAR>(magnitude >> (8 * i));
    }
    // Precision and scale are repeated as column size and digits because ExecuteWith copies them
    // from there into the application descriptor, not out of the structure.
    return {SQL_C_NUMERIC,
            SQL_NUMERIC,
            precision,
            scale,
            std::string(reinterpret_cast<const char*>(&number), sizeof(number)),
            name + " as SQL_C_NUMERIC"};
}

// A query with one parameter and the same query with the parameter's value
// written as a literal: both must give SQLite's rows for the literal form.
// In the texts "@" is the table.
struct ComparisonCase
{
    // Holds one "?" for the bound value. An empty text marks a case that has only a literal form:
    // ExpectAsOracle then binds nothing and does not look at m_parameter or m_notSent.
    std::string m_parameterized;
    Parameter m_parameter;
    // Run through the driver in both modes and, unless m_oracle is set, on SQLite as well, so it
    // has to be valid in both dialects in that case.
    std::string m_literal;
    // Parts of the CQL the node must not receive (a value cut or wrapped
    // into the key column's type); empty when the condition is not on a key.
    std::vector<std::string> m_notSent = {};
    // What SQLite answers the rows with where it reads the literal as a
    // double and so disagrees; empty for the literal itself.
    std::string m_oracle = {};
    // The table whose operations m_notSent is checked against.
    std::string m_audited = TABLE;
};

// A test loads the same rows into Cassandra and into a SqliteOracle, lists its cases and hands
// both to ExpectAsOracle, which connects once per mode and compares sorted rows. The refusal test
// has no oracle and calls ExecuteWith itself. The parameter helpers work on the fixture's one
// m_statement, so a result has to be read before the next query begins.
class ValueComparisonEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    ValueComparisonEndToEndTest() : KeyspaceEndToEndTest(AUDITED_KEYSPACE) {}

    // Puts the keyspace and a dot where the text has "@"; ExpectAsOracle replaces the same "@"
    // with nothing for SQLite. One text can thus run on both sides, which is why table names in
    // the cases are written as "@inlist_values".
    std::string WithTable(const std::string& text) const { return Qualified(text, m_keyspace + "."); }

    // Prepares, binds the one parameter and executes; the cursor is left
    // open on success.
    SQLRETURN ExecuteWith(const std::string& sql, const Parameter& parameter, std::string& buffer,
                          SQLLEN& indicator)
    {
        // An earlier call may have left its cursor open, and SQLPrepare on a statement with an
        // open cursor is a sequence error. When no cursor is open, SQL_CLOSE has no effect.
        SQLFreeStmt(m_statement, SQL_CLOSE);
        // The previous binding points into a buffer of an earlier caller, which is usually gone by
        // now. It has to be dropped before anything could read through it.
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        const std::string text = WithTable(sql);
        EXPECT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS))
            << StatementDiagnostics();
        // SQLBindParameter stores addresses, not values, so the bytes go into the caller's string
        // and not into a local one. The caller must keep buffer and indicator alive and unchanged
        // until the execution, and any fetch that still evaluates the parameter, is over.
        buffer = parameter.m_bytes;
        // For text the driver finds the end by the '\0' that Text appended. For fixed-length C
        // types ODBC takes the length from the type; the byte count here merely keeps the
        // indicator from being a special value such as SQL_NULL_DATA.
        indicator = (SQL_C_CHAR == parameter.m_cType) ? SQL_NTS : static_cast<SQLLEN>(buffer.size());
        // The address comes from buffer and not from parameter.m_bytes, so the assignment above
        // has to be done first: a later one could move the string's storage and leave the driver
        // with a stale pointer.
        EXPECT_EQ(SQL_SUCCESS,
                  SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, parameter.m_cType, parameter.m_sqlType,
                                   parameter.m_columnSize, parameter.m_digits, &buffer[0],
                                   static_cast<SQLLEN>(buffer.size()), &indicator))
            << StatementDiagnostics();
        // A bind as SQL_C_NUMERIC leaves scale 0 in the application descriptor. Without the calls
        // below the magnitude 25 would be read as 25 and not as 2.5, and the case would test
        // another number.
        if (SQL_C_NUMERIC == parameter.m_cType)
        {
            // This is the statement's own descriptor, only borrowed here: it lives and dies with
            // the statement and must not be freed.
            SQLHDESC descriptor = SQL_NULL_HDESC;
            EXPECT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_statement, SQL_ATTR_APP_PARAM_DESC, &descriptor,
                                                  SQL_IS_POINTER, nullptr));
            // SQLSetDescField takes small integers in the pointer argument itself. The scale is a
            // 16-bit signed value and is widened to SQLLEN first, so that it fills the pointer's
            // width with its sign kept.
            SQLSetDescField(descriptor, 1, SQL_DESC_PRECISION, (SQLPOINTER)parameter.m_columnSize, 0);
            SQLSetDescField(descriptor, 1, SQL_DESC_SCALE, (SQLPOINTER)(SQLLEN)parameter.m_digits, 0);
            // Has to come last. Setting precision or scale on a descriptor record clears its data
            // pointer and so unbinds the parameter; writing the pointer again binds it anew and
            // makes the driver check the record for consistency.
            EXPECT_EQ(SQL_SUCCESS, SQLSetDescField(descriptor, 1, SQL_DESC_DATA_PTR, &buffer[0], 0))
                << Diagnostics(SQL_HANDLE_DESC, descriptor);
        }
        // The result goes back unchecked because the callers want different things: ParameterRows
        // expects success, the refusal test accepts an error here.
        return SQLExecute(m_statement);
    }

    // Gives the parameterized form's rows in the same sorted shape as the oracle's. When execution
    // fails it reports that and returns a single row "failed", so that a failure does not look
    // like an empty result, which is the right answer for many cases.
    TextRows ParameterRows(const std::string& sql, const Parameter& parameter)
    {
        // Declared here so that both outlive FetchText below: a driver that compares while
        // fetching may still use the bound parameter then.
        std::string buffer;
        SQLLEN indicator = 0;
        const SQLRETURN result = ExecuteWith(sql, parameter, buffer, indicator);
        EXPECT_TRUE(SQL_SUCCEEDED(result)) << sql << " with " << parameter.m_name << "\n"
                                           << StatementDiagnostics();
        // None of the queries has an ORDER BY, so the order of rows means nothing; both sides are
        // sorted before they are compared.
        return SQL_SUCCEEDED(result) ? Sorted(FetchText()) : TextRows{{"failed"}};
    }

    // Each case's rows in QueryMode 0 and 2 as SQLite gives them, the
    // parameterized form's too, and what the node must not have received.
    void ExpectAsOracle(SQLEngine::Test::SqliteOracle& oracle, const std::vector<ComparisonCase>& cases)
    {
        // One log reader serves both modes. What separates one case from the next is the mark set
        // before each parameterized run, not a new reader.
        AuditLog audit;
        // The checks of m_notSent need the node's log, so a missing path ends the run at once. A
        // fatal assertion returns from this function only; the tests call it as their last
        // statement, so nothing runs on after it.
        ASSERT_FALSE(audit.Path().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN_LOG is not set";
        // SQL only, and SQL with the CQL fall-back.
        for (const char* mode : {"QueryMode=0;", "QueryMode=2;"})
        {
            // The mode belongs to the connection string, so each mode needs a connection of its
            // own. The wrapper stops here when Connect fails, since an assertion inside Connect
            // would otherwise only leave Connect.
            ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, mode));
            for (const ComparisonCase& c : cases)
            {
                // SQLite's answer serves both the literal and the parameterized run. For "WHERE v
                // IN (?, 3)" with 2.5 bound it is the answer to "WHERE v IN (2.5, 3)". The oracle
                // is never given the parameter itself, so its own conversion of a text or a double
                // plays no part.
                const TextRows expected =
                    oracle.QuerySorted(Qualified(c.m_oracle.empty() ? c.m_literal : c.m_oracle, ""));
                // Runs before the mark is set, so whatever the literal form sends to Cassandra is
                // not counted in the audit check further down. That check covers the parameterized
                // form alone.
                EXPECT_EQ(expected, Sorted(Query(WithTable(c.m_literal)))) << mode << " " << c.m_literal;
                if (c.m_parameterized.empty())
                {
                    continue;
                }
                // The mark must stay directly in front of the parameterized run. Set earlier, it
                // would let the literal form's operations into the text searched below, and they
                // would also satisfy the check that something was audited.
                audit.Mark();
                EXPECT_EQ(expected, ParameterRows(c.m_parameterized, c.m_parameter))
                    << mode << " " << c.m_parameterized << " with " << c.m_parameter.m_name;
                if (!c.m_notSent.empty())
                {
                    // Operations are joined with a line feed in between, so a forbidden part
                    // cannot match by running from the end of one operation into the start of the
                    // next.
                    std::string sent;
                    for (const std::string& operation : audit.OperationsSinceMark(c.m_audited))
                    {
                        sent += operation + "\n";
                    }
                    // A key no row can have is sought without a query.
                    EXPECT_TRUE(!sent.empty() || expected.empty()) << c.m_parameterized << ": nothing audited";
                    for (const std::string& part : c.m_notSent)
                    {
                        // This is a plain substring search, so the end of a part matters: "\"k\" =
                        // 2" would also match a condition on 2.5 or 20, while "\"c\" >= 2 " with
                        // its trailing blank matches the value 2 alone. Choose the blank when a
                        // longer number may rightly be sent.
                        EXPECT_EQ(std::string::npos, sent.find(part))
                            << mode << " " << c.m_parameterized << " with " << c.m_parameter.m_name << " sent\n"
                            << sent;
                    }
                }
            }
        }
    }
};

// Fills three tables alike on both sides and then runs one long list of cases. The data are chosen
// so that a value cut, rounded or wrapped on the way changes the set of rows returned, and not
// just some inner step.
TEST_F(ValueComparisonEndToEndTest, ValuesInListsAndRangesOfIntegersCompareByValueAsSqlite)
{
    // k is the partition key and c the clustering column (their conditions
    // may go to Cassandra); v is compared by the engine. -1294967296 is
    // 3000000000 wrapped into 32 bits.
    ASSERT_NO_FATAL_FAILURE(CreateTable(TABLE, "(k int, c int, v int, PRIMARY KEY (k, c))"));
    SQLEngine::Test::SqliteOracle oracle;
    // SQLite's INTEGER holds 64 bits whatever the width of the Cassandra column, so 4294967298 and
    // 3000000000 stay themselves in its comparisons and the answers show no wrapping.
    oracle.Execute("CREATE TABLE inlist_values (k INTEGER, c INTEGER, v INTEGER)");
    // Under each of the keys 2 and 3 there is one row with v = 2 and one with v = 3. "v IN (2.5,
    // 3)" therefore has to give (2, 3) and (3, 3); if 2.5 were cut to 2, the rows (2, 2) and (3,
    // 2) would appear as well. The first row turns up wrongly when 3000000000 is wrapped:
    // 3000000000 - 4294967296 = -1294967296.
    for (const char* row : {"1, 1, -1294967296", "2, 2, 2", "2, 3, 3", "3, 2, 2", "3, 3, 3"})
    {
        // The same text of values goes to both databases, so a changed row cannot make them differ
        // unnoticed. The rows have to stay in a form that CQL and SQLite both read.
        const std::string values = std::string(" (k, c, v) VALUES (") + row + ")";
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table(TABLE) + values));
        oracle.Execute(std::string("INSERT INTO inlist_values") + values);
    }
    // Sets and columns of other types: 4294967299 and 4294967298 are 3 and 2
    // wrapped into 32 bits, 44 is 300 wrapped into 8, 2^53 + 1 is no double.
    ASSERT_NO_FATAL_FAILURE(CreateTable(
        "inlist_other", "(id int PRIMARY KEY, b bigint, d decimal, f double, vi varint, ti tinyint)"));
    oracle.Execute(
        "CREATE TABLE inlist_other (id INTEGER, b INTEGER, d NUMERIC, f REAL, vi INTEGER, ti INTEGER)");
    // 2.5 and 2.50 differ in scale but are equal by value, so d IN (2.5, 3) has to find all three
    // rows. The 44 in the tinyint column is what a bound 300 would become in 8 bits (300 - 256),
    // so ti = 300 must find nothing.
    for (const char* row : {"1, 9007199254740993, 2.5, 2.5, 2, 2", "2, 2, 3, 3.0, 3, 3",
                            "3, 4294967299, 2.50, 1e300, 4294967298, 44"})
    {
        const std::string values = std::string(" (id, b, d, f, vi, ti) VALUES (") + row + ")";
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("inlist_other") + values));
        oracle.Execute(std::string("INSERT INTO inlist_other") + values);
    }
    // Integers next to doubles near them: 2^53 + 1 and 2^63 - 1 are no
    // doubles, 16777217 is no float.
    ASSERT_NO_FATAL_FAILURE(CreateTable(
        "intdbl_big", "(k bigint, c bigint, b bigint, f double, r float, PRIMARY KEY (k, c))"));
    // SQLite's REAL is a 64-bit double also for r, which is a 32-bit float in Cassandra. The
    // values put into r (16777216, 2.5, 3, 0 and 2) are exact in both, so the two sides hold the
    // same numbers.
    oracle.Execute("CREATE TABLE intdbl_big (k INTEGER, c INTEGER, b INTEGER, f REAL, r REAL)");
    // Compared exactly, b = f holds for (2, 2) alone and b = r for (3, 1) alone. Turning b into a
    // double would add (1, 1), where 2^53 + 1 rounds to 2^53, and (2, 1), where 2^63 - 1 rounds to
    // 2^63; turning it into a float would add (3, 2) to b = r, as 16777217 rounds to 16777216.
    for (const char* row :
         {"1, 1, 9007199254740993, 9007199254740992.0, 16777216", "1, 2, 9007199254740992, 9007199254740994.0, 2.5",
          "2, 1, 9223372036854775807, 9223372036854775808.0, 3",
          "2, 2, -9223372036854775808, -9223372036854775808.0, 0", "3, 1, 2, 2.5, 2", "3, 2, 16777217, 3.0, 16777216"})
    {
        const std::string values = std::string(" (k, c, b, f, r) VALUES (") + row + ")";
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("intdbl_big") + values));
        oracle.Execute(std::string("INSERT INTO intdbl_big") + values);
    }
    // 2.5 at scale 1, 2.50 at scale 2 (more digits than the column's type).
    const Parameter textHalf = Text("2.5");
    // 2.5 is exact in binary, so the text, double, numeric and decimal forms carry the very same
    // value and can share one expected answer. A difference between them can only come from how
    // the driver treats the type.
    const Parameter doubleHalf = Double(2.5, "2.5");
    const Parameter numericHalf = Numeric(25, 2, 1, "2.5");
    const Parameter decimalHalf = {
        SQL_C_CHAR, SQL_DECIMAL, 3, 2, std::string("2.50") + '\0', "'2.50' as DECIMAL(3,2)"};
    // Beyond the 32-bit column: wrapped into 32 bits they are -1294967296 and 2.
    const Parameter textBig = Text("3000000000");
    // 2^32 + 2: its low 32 bits are 2, a value that v, k and c really hold, so wrapping would show
    // up as extra rows.
    const Parameter textWrapsToTwo = Text("4294967298");
    // The same number as a native integer, which takes the path without text parsing. It is used
    // on key columns too, where a wrapped value would appear in the audit log as a condition on 2.
    const Parameter bigintWrapsToTwo = BigInt(4294967298);
    // Finite, yet far past every integer type in these tables. A plain C++ cast of it to an
    // integer is undefined, so the comparison has to settle the range before any conversion.
    const Parameter doubleHuge = Double(1e300, "1e300");
    // 70 numbers from 100 to 169, none of which occurs in v. They lengthen a list to 72 entries
    // without changing its answer, so the long form must give the rows of the short one. The text
    // starts with a comma because it is put behind the 3.
    std::string longList;
    for (int i = 100; i < 170; ++i)
    {
        longList += ", " + std::to_string(i);
    }
    // The parameter stands ahead of the long literal tail, so a single list mixes a bound value
    // with constants. The two literal texts below are its forms for 2.5 and for 4294967298.
    const std::string longParameterized = "SELECT k, c FROM @inlist_values WHERE v IN (?, 3" + longList + ")";
    const std::string longLiteral = "SELECT k, c FROM @inlist_values WHERE v IN (2.5, 3" + longList + ")";
    const std::string longBigLiteral =
        "SELECT k, c FROM @inlist_values WHERE v IN (4294967298, 3" + longList + ")";
    // As pyodbc binds a Python float.
    const Parameter double2p53 = Double(9007199254740992.0, "2^53");
    // One more than the largest bigint, so it equals no value of b and is greater than each of
    // them. Forced into 64 bits it could only turn into a limit of the type, and both limits occur
    // in b.
    const Parameter double2p63 = Double(9223372036854775808.0, "2^63");
    // 70 fractions from 100.5 to 169.5 that no integer in b can equal. As with longList they only
    // lengthen the list, here one that is headed by 2^53 or its parameter.
    std::string longDoubles;
    for (int i = 100; i < 170; ++i)
    {
        longDoubles += ", " + std::to_string(i) + ".5E0";
    }
    // Fields follow ComparisonCase: parameterized text, parameter, literal, parts not sent,
    // SQLite's text, audited table. Left-out tail fields keep their defaults, and a bare {} skips
    // one in the middle. SQLite gets its own text where it lacks the syntax or rounds: "v < ALL
    // (SELECT d ...)" becomes v < 2.5, the smallest d, and 2.00000000000000000001, which a double
    // rounds to 2, is answered by "v = 3" in the list. Key cases name the cut or wrapped forms,
    // such as "\"c\" <= 3" for c <= 2.5.
    const std::vector<ComparisonCase> cases = {
        {"SELECT k, c FROM @inlist_values WHERE v IN (?, 3)", textHalf,
         "SELECT k, c FROM @inlist_values WHERE v IN (2.5, 3)"},
        {"SELECT k, c FROM @inlist_values WHERE v IN (?, 3)", doubleHalf,
         "SELECT k, c FROM @inlist_values WHERE v IN (2.5, 3)"},
        {"SELECT k, c FROM @inlist_values WHERE v IN (?, 3)", numericHalf,
         "SELECT k, c FROM @inlist_values WHERE v IN (2.5, 3)"},
        {"SELECT k, c FROM @inlist_values WHERE v IN (?, 3)", decimalHalf,
         "SELECT k, c FROM @inlist_values WHERE v IN (2.50, 3)"},
        {"SELECT k, c FROM @inlist_values WHERE v IN (3, ?)", textHalf,
         "SELECT k, c FROM @inlist_values WHERE v IN (3, 2.5)"},
        {"SELECT k, c FROM @inlist_values WHERE v IN (?, 3)", textBig,
         "SELECT k, c FROM @inlist_values WHERE v IN (3000000000, 3)"},
        {"SELECT k, c FROM @inlist_values WHERE v IN (?, 3)", textWrapsToTwo,
         "SELECT k, c FROM @inlist_values WHERE v IN (4294967298, 3)"},
        {"SELECT k, c FROM @inlist_values WHERE v IN (?, 3)", bigintWrapsToTwo,
         "SELECT k, c FROM @inlist_values WHERE v IN (4294967298, 3)"},
        {"SELECT k, c FROM @inlist_values WHERE v IN (?, 3)", doubleHuge,
         "SELECT k, c FROM @inlist_values WHERE v IN (1e300, 3)"},
        {longParameterized, textHalf, longLiteral},
        {longParameterized, textWrapsToTwo, longBigLiteral},
        // Long literal lists alone, and negated.
        {"", {}, "SELECT k, c FROM @inlist_values WHERE v IN (1e300, 3" + longList + ")"},
        {"", {}, "SELECT k, c FROM @inlist_values WHERE v IN (-4294967294, 3" + longList + ")"},
        {"", {}, "SELECT k, c FROM @inlist_values WHERE v NOT IN (2.5, 3" + longList + ")"},
        {"", {}, "SELECT k, c FROM @inlist_values WHERE v NOT IN (4294967298, 3" + longList + ")"},
        {"", {}, "SELECT k, c FROM @inlist_values WHERE v IN (2.0, 3" + longList + ")"},
        {"SELECT k, c FROM @inlist_values WHERE v NOT IN (?, 3)", textHalf,
         "SELECT k, c FROM @inlist_values WHERE v NOT IN (2.5, 3)"},
        {"SELECT k, c FROM @inlist_values WHERE v NOT IN (?, 3)", textWrapsToTwo,
         "SELECT k, c FROM @inlist_values WHERE v NOT IN (4294967298, 3)"},
        {"SELECT k, c FROM @inlist_values WHERE v BETWEEN ? AND 3", textHalf,
         "SELECT k, c FROM @inlist_values WHERE v BETWEEN 2.5 AND 3"},
        {"SELECT k, c FROM @inlist_values WHERE v BETWEEN 2 AND ?", textHalf,
         "SELECT k, c FROM @inlist_values WHERE v BETWEEN 2 AND 2.5"},
        {"SELECT k, c FROM @inlist_values WHERE v NOT BETWEEN ? AND 3", textHalf,
         "SELECT k, c FROM @inlist_values WHERE v NOT BETWEEN 2.5 AND 3"},
        {"SELECT k, c FROM @inlist_values WHERE CASE v WHEN ? THEN 1 WHEN 3 THEN 1 ELSE 0 END = 1", textHalf,
         "SELECT k, c FROM @inlist_values WHERE CASE v WHEN 2.5 THEN 1 WHEN 3 THEN 1 ELSE 0 END = 1"},
        {"SELECT k, c FROM @inlist_values WHERE CASE v WHEN ? THEN 1 WHEN 3 THEN 1 ELSE 0 END = 1",
         doubleHalf,
         "SELECT k, c FROM @inlist_values WHERE CASE v WHEN 2.5 THEN 1 WHEN 3 THEN 1 ELSE 0 END = 1"},
        {"SELECT k, c FROM @inlist_values WHERE v = ?", textHalf,
         "SELECT k, c FROM @inlist_values WHERE v = 2.5"},
        {"SELECT k, c FROM @inlist_values WHERE v <> ?", textHalf,
         "SELECT k, c FROM @inlist_values WHERE v <> 2.5"},
        {"SELECT k, c FROM @inlist_values WHERE v < ?", textHalf,
         "SELECT k, c FROM @inlist_values WHERE v < 2.5"},
        {"SELECT k, c FROM @inlist_values WHERE v <= ?", textHalf,
         "SELECT k, c FROM @inlist_values WHERE v <= 2.5"},
        {"SELECT k, c FROM @inlist_values WHERE v > ?", textHalf,
         "SELECT k, c FROM @inlist_values WHERE v > 2.5"},
        {"SELECT k, c FROM @inlist_values WHERE v >= ?", textHalf,
         "SELECT k, c FROM @inlist_values WHERE v >= 2.5"},
        {"SELECT k, c FROM @inlist_values WHERE v = ?", textWrapsToTwo,
         "SELECT k, c FROM @inlist_values WHERE v = 4294967298"},
        {"SELECT k, c FROM @inlist_values WHERE v < ?", textBig,
         "SELECT k, c FROM @inlist_values WHERE v < 3000000000"},
        // Key columns: the value goes to Cassandra only as itself.
        {"SELECT k, c FROM @inlist_values WHERE k IN (?, 3)",
         textHalf,
         "SELECT k, c FROM @inlist_values WHERE k IN (2.5, 3)",
         {"\"k\" IN (2, 3)", "\"k\" IN (3, 2)", "\"k\" = 2"}},
        {"SELECT k, c FROM @inlist_values WHERE k IN (?, 3)",
         doubleHalf,
         "SELECT k, c FROM @inlist_values WHERE k IN (2.5, 3)",
         {"\"k\" IN (2, 3)", "\"k\" IN (3, 2)", "\"k\" = 2"}},
        {"SELECT k, c FROM @inlist_values WHERE k IN (?, 3)",
         numericHalf,
         "SELECT k, c FROM @inlist_values WHERE k IN (2.5, 3)",
         {"\"k\" IN (2, 3)", "\"k\" IN (3, 2)", "\"k\" = 2"}},
        {"SELECT k, c FROM @inlist_values WHERE k IN (?, 3)",
         textWrapsToTwo,
         "SELECT k, c FROM @inlist_values WHERE k IN (4294967298, 3)",
         {"\"k\" IN (2, 3)", "\"k\" IN (3, 2)", "\"k\" = 2"}},
        {"SELECT k, c FROM @inlist_values WHERE k = ?",
         textHalf,
         "SELECT k, c FROM @inlist_values WHERE k = 2.5",
         {"\"k\" = 2"}},
        {"SELECT k, c FROM @inlist_values WHERE k = 2 AND c IN (?, 3)",
         textHalf,
         "SELECT k, c FROM @inlist_values WHERE k = 2 AND c IN (2.5, 3)",
         {"\"c\" IN (2, 3)", "\"c\" IN (3, 2)", "\"c\" = 2"}},
        {"SELECT k, c FROM @inlist_values WHERE k = 2 AND c >= ?",
         textHalf,
         "SELECT k, c FROM @inlist_values WHERE k = 2 AND c >= 2.5",
         {"\"c\" >= 2 "}},
        {"SELECT k, c FROM @inlist_values WHERE k = 2 AND c <= ?",
         textHalf,
         "SELECT k, c FROM @inlist_values WHERE k = 2 AND c <= 2.5",
         {"\"c\" <= 3"}},
        {"SELECT k, c FROM @inlist_values WHERE k = 2 AND c < ?",
         textBig,
         "SELECT k, c FROM @inlist_values WHERE k = 2 AND c < 3000000000",
         {"-1294967296"}},
        {"SELECT k, c FROM @inlist_values WHERE k = ?",
         doubleHalf,
         "SELECT k, c FROM @inlist_values WHERE k = 2.5",
         {"\"k\" = 2"}},
        {"SELECT k, c FROM @inlist_values WHERE k = ?",
         numericHalf,
         "SELECT k, c FROM @inlist_values WHERE k = 2.5",
         {"\"k\" = 2"}},
        {"SELECT k, c FROM @inlist_values WHERE k = ?",
         bigintWrapsToTwo,
         "SELECT k, c FROM @inlist_values WHERE k = 4294967298",
         {"\"k\" = 2"}},
        {"SELECT k, c FROM @inlist_values WHERE k = ?",
         textWrapsToTwo,
         "SELECT k, c FROM @inlist_values WHERE k = 4294967298",
         {"\"k\" = 2"}},
        {"SELECT k, c FROM @inlist_values WHERE k = 2 AND c >= ?",
         doubleHalf,
         "SELECT k, c FROM @inlist_values WHERE k = 2 AND c >= 2.5",
         {"\"c\" >= 2 "}},
        {"SELECT k, c FROM @inlist_values WHERE k = 2 AND c >= ?",
         numericHalf,
         "SELECT k, c FROM @inlist_values WHERE k = 2 AND c >= 2.5",
         {"\"c\" >= 2 "}},
        {"SELECT k, c FROM @inlist_values WHERE k = 2 AND c <= ?",
         doubleHalf,
         "SELECT k, c FROM @inlist_values WHERE k = 2 AND c <= 2.5",
         {"\"c\" <= 3"}},
        {"SELECT k, c FROM @inlist_values WHERE k = 2 AND c < ?", doubleHuge,
         "SELECT k, c FROM @inlist_values WHERE k = 2 AND c < 1e300"},
        {"SELECT k, c FROM @inlist_values WHERE k = 2 AND c > ?",
         bigintWrapsToTwo,
         "SELECT k, c FROM @inlist_values WHERE k = 2 AND c > 4294967298",
         {"\"c\" > 2"}},
        {"SELECT k, c FROM @inlist_values WHERE k = 2 AND c = ?",
         bigintWrapsToTwo,
         "SELECT k, c FROM @inlist_values WHERE k = 2 AND c = 4294967298",
         {"\"c\" = 2"}},
        // Digits past the 19th of a fraction still count.
        {"SELECT k, c FROM @inlist_values WHERE v IN (?, 3)",
         Text("2.00000000000000000001"),
         "SELECT k, c FROM @inlist_values WHERE v IN (2.00000000000000000001, 3)",
         {},
         "SELECT k, c FROM inlist_values WHERE v = 3"},
        {"SELECT k, c FROM @inlist_values WHERE v = ?",
         Text("2.00000000000000000001"),
         "SELECT k, c FROM @inlist_values WHERE v = 2.00000000000000000001",
         {},
         "SELECT k, c FROM inlist_values WHERE 0"},
        {"SELECT k, c FROM @inlist_values WHERE v < ?",
         Text("2.00000000000000000001"),
         "SELECT k, c FROM @inlist_values WHERE v < 2.00000000000000000001",
         {},
         "SELECT k, c FROM inlist_values WHERE v <= 2"},
        {"SELECT k, c FROM @inlist_values WHERE v IN (?, 3)", Text("2.0"),
         "SELECT k, c FROM @inlist_values WHERE v IN (2.0, 3)"},
        {"SELECT k, c FROM @inlist_values WHERE v IN (?, 3)", Text(" 2 "),
         "SELECT k, c FROM @inlist_values WHERE v IN (2, 3)"},
        {"SELECT k, c FROM @inlist_values WHERE v IN (?, 3)", Text("1e30"),
         "SELECT k, c FROM @inlist_values WHERE v IN (1e30, 3)"},
        {"SELECT k, c FROM @inlist_values WHERE v = ?", Text("1e30"),
         "SELECT k, c FROM @inlist_values WHERE v = 1e30"},
        {"SELECT k, c FROM @inlist_values WHERE v IN (?, 3)", Text("-1294967296"),
         "SELECT k, c FROM @inlist_values WHERE v IN (-1294967296, 3)"},
        {"SELECT k, c FROM @inlist_values WHERE v IN (?, 3)", Double(2.0, "2.0"),
         "SELECT k, c FROM @inlist_values WHERE v IN (2.0, 3)"},
        {"SELECT k, c FROM @inlist_values WHERE v IN (?, 3)", Numeric(20, 2, 1, "2.0"),
         "SELECT k, c FROM @inlist_values WHERE v IN (2.0, 3)"},
        {"SELECT k, c FROM @inlist_values WHERE v BETWEEN ? AND 3", doubleHalf,
         "SELECT k, c FROM @inlist_values WHERE v BETWEEN 2.5 AND 3"},
        {"SELECT k, c FROM @inlist_values WHERE v BETWEEN ? AND 3", numericHalf,
         "SELECT k, c FROM @inlist_values WHERE v BETWEEN 2.5 AND 3"},
        {"SELECT k, c FROM @inlist_values WHERE v NOT IN (?, 3)", doubleHuge,
         "SELECT k, c FROM @inlist_values WHERE v NOT IN (1e300, 3)"},
        {"SELECT k, c FROM @inlist_values WHERE ? IN (v, c)", textHalf,
         "SELECT k, c FROM @inlist_values WHERE 2.5 IN (v, c)"},
        // Sets read from a table, with no parameter.
        {"", {}, "SELECT k, c FROM @inlist_values WHERE v IN (SELECT d FROM @inlist_other)"},
        {"", {}, "SELECT k, c FROM @inlist_values WHERE v IN (SELECT f FROM @inlist_other)"},
        {"", {}, "SELECT k, c FROM @inlist_values WHERE v IN (SELECT b FROM @inlist_other)"},
        {"",
         {},
         "SELECT k, c FROM @inlist_values WHERE v = ANY (SELECT d FROM @inlist_other)",
         {},
         "SELECT k, c FROM inlist_values WHERE v IN (SELECT d FROM inlist_other)"},
        {"",
         {},
         "SELECT k, c FROM @inlist_values WHERE v = ANY (SELECT b FROM @inlist_other)",
         {},
         "SELECT k, c FROM inlist_values WHERE v IN (SELECT b FROM inlist_other)"},
        {"",
         {},
         "SELECT k, c FROM @inlist_values WHERE v < ALL (SELECT d FROM @inlist_other)",
         {},
         "SELECT k, c FROM inlist_values WHERE v < 2.5"},
        // Joins and correlated sub-queries compare their keys by value too.
        {"", {}, "SELECT t.k, t.c FROM @inlist_values t JOIN @inlist_other o ON t.v = o.d"},
        {"", {}, "SELECT t.k, t.c FROM @inlist_values t JOIN @inlist_other o ON t.v = o.b"},
        {"", {}, "SELECT t.k, t.c FROM @inlist_values t JOIN @inlist_other o ON t.v = o.f"},
        {"", {}, "SELECT t.k, t.c FROM @inlist_values t JOIN @inlist_other o ON t.v < o.d AND o.id = 1"},
        {"",
         {},
         "SELECT t.k, t.c FROM @inlist_values t WHERE EXISTS (SELECT o.id FROM @inlist_other o WHERE o.d = "
         "t.v)"},
        {"",
         {},
         "SELECT t.k, t.c FROM @inlist_values t WHERE t.v IN (SELECT o.d FROM @inlist_other o WHERE o.id <> "
         "t.k)"},
        {"",
         {},
         "SELECT t.k, t.c FROM @inlist_values t WHERE (SELECT COUNT(*) FROM @inlist_other o WHERE o.b = t.v) "
         "> 0"},
        // A bigint beyond a double's 53 bits.
        {"SELECT id FROM @inlist_other WHERE b IN (?, 2)", Text("9007199254740993"),
         "SELECT id FROM @inlist_other WHERE b IN (9007199254740993, 2)"},
        {"SELECT id FROM @inlist_other WHERE b IN (?, 2)",
         Text("9007199254740992.5"),
         "SELECT id FROM @inlist_other WHERE b IN (9007199254740992.5, 2)",
         {},
         "SELECT id FROM inlist_other WHERE b = 2"},
        {"SELECT id FROM @inlist_other WHERE d IN (?, 3)", textHalf,
         "SELECT id FROM @inlist_other WHERE d IN (2.5, 3)"},
        {"SELECT id FROM @inlist_other WHERE d IN (?, 3)", doubleHalf,
         "SELECT id FROM @inlist_other WHERE d IN (2.5, 3)"},
        {"SELECT id FROM @inlist_other WHERE vi IN (?, 3)", textHalf,
         "SELECT id FROM @inlist_other WHERE vi IN (2.5, 3)"},
        {"SELECT id FROM @inlist_other WHERE vi IN (?, 3)", doubleHalf,
         "SELECT id FROM @inlist_other WHERE vi IN (2.5, 3)"},
        {"SELECT id FROM @inlist_other WHERE vi IN (?, 3)", numericHalf,
         "SELECT id FROM @inlist_other WHERE vi IN (2.5, 3)"},
        {"SELECT id FROM @inlist_other WHERE vi BETWEEN ? AND 3", textHalf,
         "SELECT id FROM @inlist_other WHERE vi BETWEEN 2.5 AND 3"},
        {"SELECT id FROM @inlist_other WHERE ti IN (?, 3)", textHalf,
         "SELECT id FROM @inlist_other WHERE ti IN (2.5, 3)"},
        {"SELECT id FROM @inlist_other WHERE ti IN (?, 3)", Text("300"),
         "SELECT id FROM @inlist_other WHERE ti IN (300, 3)"},
        {"SELECT id FROM @inlist_other WHERE ti IN (?, 3)", BigInt(300),
         "SELECT id FROM @inlist_other WHERE ti IN (300, 3)"},
        {"SELECT id FROM @inlist_other WHERE ti = ?", Text("300"),
         "SELECT id FROM @inlist_other WHERE ti = 300"},
        {"SELECT id FROM @inlist_other WHERE f IN (?, 3)", textHalf,
         "SELECT id FROM @inlist_other WHERE f IN (2.5, 3)"},
        // An integer compared with a double or a float, exactly.
        {"SELECT k, c FROM @intdbl_big WHERE b = ?", double2p53,
         "SELECT k, c FROM @intdbl_big WHERE b = 9007199254740992E0"},
        {"SELECT k, c FROM @intdbl_big WHERE b <> ?", double2p53,
         "SELECT k, c FROM @intdbl_big WHERE b <> 9007199254740992E0"},
        {"SELECT k, c FROM @intdbl_big WHERE b < ?", double2p53,
         "SELECT k, c FROM @intdbl_big WHERE b < 9007199254740992E0"},
        {"SELECT k, c FROM @intdbl_big WHERE b <= ?", double2p53,
         "SELECT k, c FROM @intdbl_big WHERE b <= 9007199254740992E0"},
        {"SELECT k, c FROM @intdbl_big WHERE b > ?", double2p53,
         "SELECT k, c FROM @intdbl_big WHERE b > 9007199254740992E0"},
        {"SELECT k, c FROM @intdbl_big WHERE b >= ?", double2p53,
         "SELECT k, c FROM @intdbl_big WHERE b >= 9007199254740992E0"},
        {"SELECT k, c FROM @intdbl_big WHERE b IN (?, 2)", double2p53,
         "SELECT k, c FROM @intdbl_big WHERE b IN (9007199254740992E0, 2)"},
        {"SELECT k, c FROM @intdbl_big WHERE b NOT IN (?, 2)", double2p53,
         "SELECT k, c FROM @intdbl_big WHERE b NOT IN (9007199254740992E0, 2)"},
        {"SELECT k, c FROM @intdbl_big WHERE b IN (?, 2" + longDoubles + ")", double2p53,
         "SELECT k, c FROM @intdbl_big WHERE b IN (9007199254740992E0, 2" + longDoubles + ")"},
        {"SELECT k, c FROM @intdbl_big WHERE b BETWEEN 9007199254740992 AND ?", double2p53,
         "SELECT k, c FROM @intdbl_big WHERE b BETWEEN 9007199254740992 AND 9007199254740992E0"},
        {"SELECT k, c FROM @intdbl_big WHERE CASE b WHEN ? THEN 1 ELSE 0 END = 1", double2p53,
         "SELECT k, c FROM @intdbl_big WHERE CASE b WHEN 9007199254740992E0 THEN 1 ELSE 0 END = 1"},
        {"SELECT k, c FROM @intdbl_big WHERE b = ?", double2p63,
         "SELECT k, c FROM @intdbl_big WHERE b = 9223372036854775808E0"},
        {"SELECT k, c FROM @intdbl_big WHERE b < ?", double2p63,
         "SELECT k, c FROM @intdbl_big WHERE b < 9223372036854775808E0"},
        {"SELECT k, c FROM @intdbl_big WHERE b IN (?, 2)", double2p63,
         "SELECT k, c FROM @intdbl_big WHERE b IN (9223372036854775808E0, 2)"},
        {"SELECT k, c FROM @intdbl_big WHERE k = ?",
         doubleHalf,
         "SELECT k, c FROM @intdbl_big WHERE k = 2.5",
         {"\"k\" = 2"},
         {},
         "intdbl_big"},
        {"SELECT k, c FROM @intdbl_big WHERE k = ?",
         double2p63,
         "SELECT k, c FROM @intdbl_big WHERE k = 9223372036854775808E0",
         {"9223372036854775807", "-9223372036854775808"},
         {},
         "intdbl_big"},
        {"SELECT k, c FROM @intdbl_big WHERE k = 1 AND c < ?",
         double2p63,
         "SELECT k, c FROM @intdbl_big WHERE k = 1 AND c < 9223372036854775808E0",
         {"-9223372036854775808"},
         {},
         "intdbl_big"},
        {"SELECT k, c FROM @intdbl_big WHERE k = 1 AND c IN (?, 2)",
         doubleHalf,
         "SELECT k, c FROM @intdbl_big WHERE k = 1 AND c IN (2.5, 2)",
         {"\"c\" IN (2, 2)", "\"c\" = 2 "},
         {},
         "intdbl_big"},
        {"", {}, "SELECT k, c FROM @intdbl_big WHERE b = f"},
        {"", {}, "SELECT k, c FROM @intdbl_big WHERE b <> f"},
        {"", {}, "SELECT k, c FROM @intdbl_big WHERE b < f"},
        {"", {}, "SELECT k, c FROM @intdbl_big WHERE f >= b"},
        {"", {}, "SELECT k, c FROM @intdbl_big WHERE b = f * 1"},
        {"", {}, "SELECT k, c FROM @intdbl_big WHERE b = r"},
        {"", {}, "SELECT k, c FROM @intdbl_big WHERE b BETWEEN f AND f"},
        {"", {}, "SELECT k, c FROM @intdbl_big WHERE CASE b WHEN f THEN 1 ELSE 0 END = 1"},
        {"", {}, "SELECT t.k, t.c, o.k, o.c FROM @intdbl_big t JOIN @intdbl_big o ON t.b = o.f"},
        {"", {}, "SELECT t.k, t.c, o.k, o.c FROM @intdbl_big t JOIN @intdbl_big o ON o.f = t.b"},
        {"", {}, "SELECT t.k, t.c, o.k, o.c FROM @intdbl_big t LEFT JOIN @intdbl_big o ON t.b = o.f"},
        {"", {}, "SELECT t.k, t.c, o.k, o.c FROM @intdbl_big t JOIN @intdbl_big o ON t.b <= o.f"},
        {"", {}, "SELECT t.k, t.c, o.k, o.c FROM @intdbl_big t, @intdbl_big o WHERE t.b = o.f"},
        {"", {}, "SELECT k, c FROM @intdbl_big WHERE b IN (SELECT f FROM @intdbl_big)"},
        {"", {}, "SELECT k, c FROM @intdbl_big WHERE b NOT IN (SELECT f FROM @intdbl_big)"},
        {"", {}, "SELECT k, c FROM @intdbl_big WHERE f IN (SELECT b FROM @intdbl_big)"},
        {"",
         {},
         "SELECT k, c FROM @intdbl_big WHERE b = ANY (SELECT f FROM @intdbl_big)",
         {},
         "SELECT k, c FROM intdbl_big WHERE b IN (SELECT f FROM intdbl_big)"},
        {"",
         {},
         "SELECT k, c FROM @intdbl_big WHERE b < ALL (SELECT f FROM @intdbl_big WHERE k = 1)",
         {},
         "SELECT k, c FROM intdbl_big WHERE b < 9007199254740992E0"},
        {"",
         {},
         "SELECT t.k, t.c FROM @intdbl_big t WHERE EXISTS (SELECT o.k FROM @intdbl_big o WHERE o.f = t.b)"},
        // Equalities sought in sets and indexes of doubles: an integer a
        // double cannot hold is found in none, a NULL in the set kept.
        {"", {}, "SELECT k, c FROM @intdbl_big WHERE NOT (b IN (9007199254740992E0, 9223372036854775808E0, 2.5))"},
        {"", {}, "SELECT k, c FROM @intdbl_big WHERE f IN (9007199254740993, 9223372036854775807, 2)"},
        {"",
         {},
         "SELECT k, c FROM @intdbl_big WHERE b <> ALL (SELECT f FROM @intdbl_big)",
         {},
         "SELECT k, c FROM intdbl_big WHERE b NOT IN (SELECT f FROM intdbl_big)"},
        {"",
         {},
         "SELECT k, c FROM @intdbl_big WHERE b NOT IN (SELECT CASE WHEN k = 3 THEN NULL ELSE f END FROM "
         "@intdbl_big)"},
        {"",
         {},
         "SELECT k, c FROM @intdbl_big WHERE NOT (b IN (SELECT CASE WHEN k = 3 THEN NULL ELSE f END FROM "
         "@intdbl_big WHERE k <> 2))"},
        {"", {}, "SELECT t.k, t.c, o.k, o.c FROM @intdbl_big t JOIN @intdbl_big o ON t.b = o.r"},
        {"", {}, "SELECT t.k, t.c, o.k, o.c FROM @intdbl_big t RIGHT JOIN @intdbl_big o ON t.f = o.b"},
        {"", {}, "SELECT t.k, t.c, o.k, o.c FROM @intdbl_big t JOIN @intdbl_big o ON t.f = o.b AND t.k = o.k"},
        {"",
         {},
         "SELECT t.k, t.c FROM @intdbl_big t WHERE EXISTS (SELECT o.k FROM @intdbl_big o WHERE o.b = t.f)"},
    };
    ExpectAsOracle(oracle, cases);
}

// Text that is no number at all, compared with an integer column: a
// parameter is refused when it is compared (22018) naming the column, in a
// list as alone.
TEST_F(ValueComparisonEndToEndTest, TextThatIsNoNumberAgainstAnIntegerIsRefused)
{
    // A table of its own, so this test does not depend on the first one having run. No oracle is
    // filled, because SQLite would compare the text in its own way and not refuse it.
    ASSERT_NO_FATAL_FAILURE(CreateTable("inlist_text", "(k int, c int, v int, PRIMARY KEY (k, c))"));
    // The row is needed: the refusal comes when a value is compared, and over an empty table the
    // conditions on v would have nothing to compare "abc" with.
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("inlist_text") + " (k, c, v) VALUES (2, 2, 2)"));
    for (const char* mode : {"QueryMode=0;", "QueryMode=2;"})
    {
        // Both modes have to refuse. In QueryMode 2 a statement that fails as SQL may also be
        // tried as CQL, and the error that is reported in the end must still be the one about the
        // text.
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, mode));
        for (const char* sql :
             {"SELECT k FROM @inlist_text WHERE v = ?", "SELECT k FROM @inlist_text WHERE v IN (?, 3)",
              "SELECT k FROM @inlist_text WHERE k IN (?, 3)",
              "SELECT k FROM @inlist_text WHERE v BETWEEN ? AND 3",
              "SELECT k FROM @inlist_text WHERE CASE v WHEN ? THEN 1 ELSE 0 END = 1"})
        {
            // Both stay alive until the end of the loop body because the fetch below may be the
            // step that reads the parameter. The binding then dangles for a moment, until the next
            // ExecuteWith resets the parameters before it prepares.
            std::string buffer;
            SQLLEN indicator = 0;
            // Refused by the execution or by the first fetch, which compares.
            SQLRETURN result = ExecuteWith(sql, Text("abc"), buffer, indicator);
            // Fetch only after a successful execution. Fetching after a failed one would be a
            // sequence error of its own, and its diagnostics would replace the 22018 this test
            // looks for.
            if (SQL_SUCCEEDED(result))
            {
                result = SQLFetch(m_statement);
            }
            // SQL_NO_DATA fails this check too: a driver that quietly treats "abc" as equal to
            // nothing and finds no row has not refused the text.
            EXPECT_EQ(SQL_ERROR, result) << mode << " " << sql;
            // Has to be read before any other call on the statement, since the next ODBC function
            // clears the diagnostic records.
            const std::string diagnostics = StatementDiagnostics();
            EXPECT_NE(std::string::npos, diagnostics.find("22018")) << mode << " " << sql << "\n"
                                                                    << diagnostics;
            // The column the text was compared with is named.
            const char* const column = (nullptr != std::strstr(sql, "WHERE k")) ? "column k" : "column v";
            // "WHERE k" occurs only in the text with the condition on the key; the one with CASE
            // reads "WHERE CASE v" and so expects column v like the others.
            EXPECT_NE(std::string::npos, diagnostics.find(column)) << mode << " " << sql << "\n"
                                                                   << diagnostics;
        }
    }
}

// A decimal or varint against a double or float compares as SQLite holds a
// NUMERIC value: a whole number by the exact values (9007199254740993 is no
// double, nor is 2^64 + 1 or 10^23), one with a fraction as the nearest
// value of the floating type (0.1 equals the double 0.1 and the float 0.1).
// Where SQLite itself reads a whole number past 64 bits as a double, the
// expected rows come from the exact values instead. A literal in E notation
// is an exact number here: doubles are written as casts.
TEST_F(ValueComparisonEndToEndTest, DecimalsAgainstFloatingValuesCompareAsSqlite)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable(
        "decdbl_values", "(k int, c int, d decimal, v varint, f double, r float, PRIMARY KEY (k, c))"));
    SQLEngine::Test::SqliteOracle oracle;
    // NUMERIC keeps a whole number exactly while it fits into 64 bits, so 9007199254740993 stays
    // itself, but it turns 2^64 + 1 into the double 2^64. That limit is the reason some cases
    // below carry a separate text for SQLite.
    oracle.Execute("CREATE TABLE decdbl_values (k INTEGER, c INTEGER, d NUMERIC, v NUMERIC, f REAL, r REAL)");
    // r holds what a float holds (0.1 as a float is 0.100000001490116).
    const char* const rows[][2] = {
        {"1, 1, 9007199254740993, 9007199254740993, 9007199254740992.0, 16777216",
         "1, 1, 9007199254740993, 9007199254740993, 9007199254740992.0, 16777216"},
        {"1, 2, 0.1, 2, 0.1, 0.1", "1, 2, 0.1, 2, 0.1, 0.100000001490116"},
        {"2, 1, 2.5, 18446744073709551617, 18446744073709551616.0, 2.5",
         "2, 1, 2.5, 18446744073709551617, 18446744073709551616.0, 2.5"},
        {"2, 2, 9007199254740992.5, -9007199254740993, -9007199254740992.0, 3",
         "2, 2, 9007199254740992.5, -9007199254740993, -9007199254740992.0, 3"},
        {"3, 1, 100000000000000000000000, 16777217, 1e23, 16777216",
         "3, 1, 100000000000000000000000, 16777217, 1e23, 16777216"},
        {"3, 2, 0.3, 3, 0.30000000000000004, 0.3", "3, 2, 0.3, 3, 0.30000000000000004, 0.300000011920929"},
    };
    for (const auto& row : rows)
    {
        // The first text of a pair goes to Cassandra and the second to SQLite. They differ only in
        // r, for 0.1 and 0.3: SQLite would keep the double 0.1, while the float column holds a
        // slightly different number.
        ASSERT_NO_FATAL_FAILURE(
            Run("INSERT INTO " + Table("decdbl_values") + " (k, c, d, v, f, r) VALUES (" + row[0] + ")"));
        oracle.Execute(std::string("INSERT INTO decdbl_values (k, c, d, v, f, r) VALUES (") + row[1] + ")");
    }
    // SQLite reads 10^23 and 2^64 + 1 as the doubles 1e23 and 2^64: rows
    // (3, 1) and (2, 1) are equal there, not by the exact values.
    const std::string sqliteRoundsD = " AND NOT (k = 3 AND c = 1)";
    // Taken off by primary key, not by value. Both suffixes fit a query on one table with a single
    // condition in front; an inequality needs the opposite, so "d <> f" and "v > f" add the row
    // with OR. The joins spell the exception out with their alias. In row (2, 1) the exact order
    // is 2^64 + 1 > 2^64.
    const std::string sqliteRoundsV = " AND NOT (k = 2 AND c = 1)";
    // 70 fractions from 100.1 to 169.1, none equal to a value in f, so they lengthen the list and
    // leave its rows alone. They are not exact in binary, unlike the halves used in the first
    // test.
    std::string longTenths;
    for (int i = 100; i < 170; ++i)
    {
        longTenths += ", " + std::to_string(i) + ".1";
    }
    // Beginning of the driver's text, with "@" for the keyspace; "plain" below is the same for
    // SQLite. A condition of "0" behind plain is SQLite's false and stands for no rows at all.
    const std::string table = "SELECT k, c FROM @decdbl_values WHERE ";
    const std::string plain = "SELECT k, c FROM decdbl_values WHERE ";
    // Where SQLite cannot answer by itself, rows are named by number: k * 10 + c IN (12, 21, 32)
    // means (1, 2), (2, 1) and (3, 2), in which d and r are both 0.1, 2.5 or 0.3. Likewise "v <
    // ALL (... f > 0)" becomes v < 0.1, the smallest positive f. In row (3, 1) d is the greater
    // one, since the double nearest 10^23 lies below it. A new row in the table may require
    // changes to these texts.
    const std::vector<ComparisonCase> cases = {
        // Columns against columns, in every comparison shape.
        {"", {}, table + "d = f", {}, plain + "d = f" + sqliteRoundsD},
        {"", {}, table + "d <> f", {}, plain + "d <> f OR (k = 3 AND c = 1)"},
        {"", {}, table + "d < f"},
        {"", {}, table + "f <= d"},
        {"", {}, table + "d BETWEEN f AND f", {}, plain + "d = f" + sqliteRoundsD},
        {"", {}, table + "CASE d WHEN f THEN 1 ELSE 0 END = 1", {}, plain + "d = f" + sqliteRoundsD},
        {"", {}, table + "v = f", {}, plain + "v = f" + sqliteRoundsV},
        {"", {}, table + "v > f", {}, plain + "v > f OR (k = 2 AND c = 1)"},
        // Against a float a fraction is the nearest float (SQLite has none).
        {"", {}, table + "d = r", {}, plain + "k * 10 + c IN (12, 21, 32)"},
        {"", {}, table + "v = r"},
        {"", {}, table + "d < r", {}, plain + "0"},
        // Joins, indexed and not.
        {"",
         {},
         "SELECT t.k, t.c, o.k, o.c FROM @decdbl_values t JOIN @decdbl_values o ON t.d = o.f",
         {},
         "SELECT t.k, t.c, o.k, o.c FROM decdbl_values t JOIN decdbl_values o ON t.d = o.f AND NOT (t.k = 3 AND "
         "t.c = 1)"},
        {"",
         {},
         "SELECT t.k, t.c, o.k, o.c FROM @decdbl_values t LEFT JOIN @decdbl_values o ON o.f = t.v",
         {},
         "SELECT t.k, t.c, o.k, o.c FROM decdbl_values t LEFT JOIN decdbl_values o ON o.f = t.v AND NOT (t.k = 2 "
         "AND t.c = 1)"},
        {"",
         {},
         "SELECT t.k, t.c, o.k, o.c FROM @decdbl_values t JOIN @decdbl_values o ON t.d = o.r",
         {},
         "SELECT t.k, t.c, o.k, o.c FROM decdbl_values t JOIN decdbl_values o ON t.k = o.k AND t.c = o.c AND "
         "t.k * 10 + t.c IN (12, 21, 32)"},
        {"",
         {},
         "SELECT t.k, t.c, o.k, o.c FROM @decdbl_values t JOIN @decdbl_values o ON t.d < o.f AND o.k = 1",
         {},
         "SELECT t.k, t.c, o.k, o.c FROM decdbl_values t JOIN decdbl_values o ON t.d < o.f AND o.k = 1 AND NOT "
         "(t.k = 3 AND t.c = 1)"},
        {"",
         {},
         "SELECT t.k, t.c, o.k, o.c FROM @decdbl_values t JOIN @decdbl_values o ON t.v <= o.f",
         {},
         "SELECT t.k, t.c, o.k, o.c FROM decdbl_values t JOIN decdbl_values o ON t.v <= o.f AND NOT (t.k = 2 AND "
         "t.c = 1 AND o.k = 2 AND o.c = 1)"},
        {"",
         {},
         "SELECT t.k, t.c FROM @decdbl_values t WHERE EXISTS (SELECT o.k FROM @decdbl_values o WHERE o.f > t.d)",
         {},
         "SELECT t.k, t.c FROM decdbl_values t WHERE EXISTS (SELECT o.k FROM decdbl_values o WHERE o.f > t.d) "
         "AND NOT (t.k = 3 AND t.c = 1)"},
        // Sub-queries: sets, quantifiers, correlated.
        {"", {}, table + "d IN (SELECT f FROM @decdbl_values)", {},
         plain + "d IN (SELECT f FROM decdbl_values)" + sqliteRoundsD},
        {"", {}, table + "f IN (SELECT d FROM @decdbl_values)", {},
         plain + "f IN (SELECT d FROM decdbl_values)" + sqliteRoundsD},
        {"", {}, table + "f NOT IN (SELECT v FROM @decdbl_values)", {},
         plain + "f NOT IN (SELECT v FROM decdbl_values) OR (k = 2 AND c = 1)"},
        {"", {}, table + "d = ANY (SELECT f FROM @decdbl_values)", {},
         plain + "d IN (SELECT f FROM decdbl_values)" + sqliteRoundsD},
        {"", {}, table + "v < ALL (SELECT f FROM @decdbl_values WHERE f > 0)", {},
         plain + "v < 0.1"},
        {"",
         {},
         "SELECT t.k, t.c FROM @decdbl_values t WHERE EXISTS (SELECT o.k FROM @decdbl_values o WHERE o.f = t.d)",
         {},
         "SELECT t.k, t.c FROM decdbl_values t WHERE EXISTS (SELECT o.k FROM decdbl_values o WHERE o.f = t.d) "
         "AND NOT (t.k = 3 AND t.c = 1)"},
        // Literals and parameters.
        {"SELECT k, c FROM @decdbl_values WHERE d = ?", Double(9007199254740992.0, "2^53"),
         table + "d = CAST(9007199254740992 AS DOUBLE)"},
        {"SELECT k, c FROM @decdbl_values WHERE d = ?", Double(0.1, "0.1"), table + "d = CAST(0.1 AS DOUBLE)"},
        {"SELECT k, c FROM @decdbl_values WHERE v = ?", Double(18446744073709551616.0, "2^64"),
         table + "v = CAST(18446744073709551616 AS DOUBLE)", {}, plain + "0"},
        {"SELECT k, c FROM @decdbl_values WHERE d IN (?, CAST(2.5 AS DOUBLE))", Double(1e23, "1e23"),
         table + "d IN (CAST(1E23 AS DOUBLE), CAST(2.5 AS DOUBLE))", {}, plain + "d = 2.5"},
        {"SELECT k, c FROM @decdbl_values WHERE f = ?", Numeric(9007199254740993, 16, 0, "2^53 + 1"),
         table + "f = 9007199254740993"},
        {"SELECT k, c FROM @decdbl_values WHERE f IN (?, 0.3)", Numeric(1, 1, 1, "0.1"),
         table + "f IN (0.1, 0.3)"},
        {"SELECT k, c FROM @decdbl_values WHERE f IN (?, 2, 0.1" + longTenths + ")",
         Numeric(9007199254740993, 16, 0, "2^53 + 1"),
         table + "f IN (9007199254740993, 2, 0.1" + longTenths + ")"},
        {"SELECT k, c FROM @decdbl_values WHERE f NOT IN (?, 0.1)", Text("9007199254740992"),
         table + "f NOT IN (9007199254740992, 0.1)"},
        {"SELECT k, c FROM @decdbl_values WHERE d BETWEEN ? AND 1", Double(0.1, "0.1"),
         table + "d BETWEEN CAST(0.1 AS DOUBLE) AND 1"},
        {"SELECT k, c FROM @decdbl_values WHERE CASE r WHEN ? THEN 1 ELSE 0 END = 1", Numeric(1, 1, 1, "0.1"),
         table + "CASE r WHEN 0.1 THEN 1 ELSE 0 END = 1", {}, plain + "k = 1 AND c = 2"},
    };
    // No case here has parts that must not be sent, so only rows are compared; the audit log still
    // has to be available, as ExpectAsOracle asks for it first.
    ExpectAsOracle(oracle, cases);
}

// Every comparison operator in both orientations between every pair of
// numeric column types, and between floating columns and exact literals:
// the rows SQLite gives. The values are exact in a float, so that both
// sides hold the same numbers.
TEST_F(ValueComparisonEndToEndTest, EveryNumericPairComparesInBothOrientationsAsSqlite)
{
    // The names serve both as the columns to pair and as the SQL text, so each has to exist in the
    // Cassandra table and in SQLite's. The key k is left out and only identifies rows in the
    // results.
    const char* const columns[] = {"ti", "si", "i", "bi", "v", "d", "f", "r"};
    ASSERT_NO_FATAL_FAILURE(CreateTable("numpair_values", "(k int PRIMARY KEY, ti tinyint, si smallint, i int, "
                                                          "bi bigint, v varint, d decimal, f double, r float)"));
    SQLEngine::Test::SqliteOracle oracle;
    oracle.Execute("CREATE TABLE numpair_values (k INTEGER, ti INTEGER, si INTEGER, i INTEGER, bi INTEGER, "
                   "v NUMERIC, d NUMERIC, f REAL, r REAL)");
    // Row 1 makes all pairs equal, rows 2 to 4 mix smaller, equal and greater values, and in row 5
    // both sides are NULL. A comparison with NULL is unknown, so row 5 must appear in no result,
    // not even under <> or NOT. New values should stay exact in a float, as 2.25 and -1.5 are.
    const char* const rows[] = {
        "1, 2, 2, 2, 2, 2, 2, 2, 2",
        "2, 2, 3, -1, 5, 3, 2.25, 2.25, 2.5",
        "3, -1, 2, 3, 2, -1, -1.5, 3, -1.5",
        "4, 3, -1, 2, 3, 2, 3, -1.5, 2.25",
        "5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL",
    };
    for (const char* row : rows)
    {
        const std::string values = std::string(" (k, ti, si, i, bi, v, d, f, r) VALUES (") + row + ")";
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("numpair_values") + values));
        oracle.Execute("INSERT INTO numpair_values" + values);
    }
    const std::string table = "SELECT k FROM @numpair_values WHERE ";
    // For each operator the loops add 56 ordered column pairs, 18 literal conditions and 4 joins,
    // 78 in all, which makes 468 cases for the six operators. ExpectAsOracle runs them once in
    // each mode.
    std::vector<ComparisonCase> cases;
    for (const char* op : {"=", "<>", "<", "<=", ">", ">="})
    {
        for (const char* left : columns)
        {
            for (const char* right : columns)
            {
                // Compares pointers, not texts. That is enough here because both loops walk the
                // same array, so equal pointers mean the same element; it would not hold if the
                // names came from two arrays.
                if (left != right)
                {
                    // Since the loops give ordered pairs, "f < d" and "d < f" both arise. An
                    // operator mirrored wrongly when the sides are swapped shows up in one of
                    // them.
                    cases.push_back({"", {}, table + left + " " + op + " " + right});
                }
            }
        }
        // Columns of the two floating types against exact literals, each with the column on the
        // left, on the right and under NOT.
        for (const char* floating : {"f", "r"})
        {
            for (const char* literal : {"2.25", "2", "-1.5"})
            {
                cases.push_back({"", {}, table + floating + " " + op + " " + literal});
                cases.push_back({"", {}, table + literal + " " + op + " " + floating});
                // The negation must not bring in the NULL row: NOT (f = 2.25) is unknown for k =
                // 5, so rewriting it as a simple complement of the rows found would give one too
                // many.
                cases.push_back({"", {}, table + "NOT (" + floating + " " + op + " " + literal + ")"});
            }
        }
        // Each text is a format with one %s for the operator. The pairs join a floating column to
        // a decimal, varint or bigint one across two copies of the table, so a row is compared
        // with other rows as well as with itself.
        for (const char* pair : {"t.f %s o.d", "t.d %s o.f", "t.r %s o.v", "t.bi %s o.f"})
        {
            // The longest result, such as "t.bi >= o.f", takes 11 characters and a terminator.
            // snprintf would cut a longer pair without complaint and leave broken SQL, so enlarge
            // the array when adding long names.
            char condition[32];
            std::snprintf(condition, sizeof(condition), pair, op);
            cases.push_back({"", {}, std::string("SELECT t.k, o.k FROM @numpair_values t JOIN @numpair_values o ON ") +
                                         condition});
        }
    }
    // The cases are literal-only, so each runs once per mode through Query and nothing is bound or
    // searched for in the audit log.
    ExpectAsOracle(oracle, cases);
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
