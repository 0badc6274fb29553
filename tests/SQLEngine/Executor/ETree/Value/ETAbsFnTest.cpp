/*
 * Checks the absolute value and sign functions for each numeric type they are instantiated with
 * here. Tables pair a typed call with its arguments and the expected text, where a leading
 * exclamation mark stands for an error; the limits of each type are the main concern. A last test
 * runs both functions against SQLite's abs and sign. The template argument has to match the SQL
 * type named beside it, such as short with SMALLINT.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETree/Value/ETAbsFn.h"
#include "tests/SQLEngine/Executor/ETree/Value/ScalarFnTestSupport.h"
#include "tests/SQLEngine/SqliteOracle.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using Support::TDWExactNumericType;

// The result has the argument's own type, which is why the most negative integers fail instead of
// widening: -128 would need 128, and a signed byte ends at 127. NULL gives NULL.
TEST(ETAbsFnTest, AbsoluteValueInTheArgumentsType)
{
    // Unsigned values come back as they are, even with the top bit set. -0.0 is expected to keep
    // its sign, unlike with fabs, which would give 0, so replacing the function by fabs would
    // break that entry.
    CheckFnRows({
        {&CallFn<ETAbsFn<int>>, "INTEGER", {{"INTEGER", "-5"}}, "5"},
        {&CallFn<ETAbsFn<int>>, "INTEGER", {{"INTEGER", "5"}}, "5"},
        {&CallFn<ETAbsFn<int>>, "INTEGER", {{"INTEGER", "0"}}, "0"},
        {&CallFn<ETAbsFn<int>>, "INTEGER", {{"INTEGER", nullptr}}, "NULL"},
        {&CallFn<ETAbsFn<int>>, "INTEGER", {{"INTEGER", "-2147483647"}}, "2147483647"},
        // The most negative value has no absolute value in its type.
        {&CallFn<ETAbsFn<int>>, "INTEGER", {{"INTEGER", "-2147483648"}}, "!ScalarFnRangeError"},
        {&CallFn<ETAbsFn<signed char>>, "TINYINT", {{"TINYINT", "-128"}}, "!ScalarFnRangeError"},
        {&CallFn<ETAbsFn<signed char>>, "TINYINT", {{"TINYINT", "-127"}}, "127"},
        {&CallFn<ETAbsFn<short>>, "SMALLINT", {{"SMALLINT", "-32768"}}, "!ScalarFnRangeError"},
        {&CallFn<ETAbsFn<long long>>, "BIGINT", {{"BIGINT", "-9223372036854775808"}}, "!ScalarFnRangeError"},
        {&CallFn<ETAbsFn<long long>>, "BIGINT", {{"BIGINT", "-9223372036854775807"}}, "9223372036854775807"},
        {&CallFn<ETAbsFn<unsigned char>>, "UTINYINT", {{"UTINYINT", "255"}}, "255"},
        {&CallFn<ETAbsFn<unsigned short>>, "USMALLINT", {{"USMALLINT", "65535"}}, "65535"},
        {&CallFn<ETAbsFn<unsigned int>>, "UINTEGER", {{"UINTEGER", "4294967295"}}, "4294967295"},
        {&CallFn<ETAbsFn<unsigned long long>>,
         "UBIGINT",
         {{"UBIGINT", "18446744073709551615"}},
         "18446744073709551615"},
        {&CallFn<ETAbsFn<double>>, "DOUBLE", {{"DOUBLE", "-1.5"}}, "1.5"},
        {&CallFn<ETAbsFn<double>>, "DOUBLE", {{"DOUBLE", "-0.0"}}, "-0"},
        {&CallFn<ETAbsFn<double>>, "DOUBLE", {{"DOUBLE", "-inf"}}, "inf"},
        {&CallFn<ETAbsFn<double>>, "DOUBLE", {{"DOUBLE", "nan"}}, "nan"},
        {&CallFn<ETAbsFn<float>>, "REAL", {{"REAL", "-2.5"}}, "2.5"},
        {&CallFn<ETAbsFn<TDWExactNumericType>>, "NUMERIC(10,2)", {{"NUMERIC(10,2)", "-12.34"}}, "12.34"},
        {&CallFn<ETAbsFn<TDWExactNumericType>>, "NUMERIC(10,2)", {{"NUMERIC(10,2)", "12.34"}}, "12.34"},
        {&CallFn<ETAbsFn<TDWExactNumericType>>, "NUMERIC(10,2)", {{"NUMERIC(10,2)", nullptr}}, "NULL"},
    });
}

// The result is -1, 0 or 1 in the argument's type. The most negative BIGINT is no special case
// here, since its sign can be found without negating it.
TEST(ETAbsFnTest, SignInTheArgumentsType)
{
    // Small values must not be lost before the test: -0.5 cut to an integer, or 1e-300 narrowed to
    // a float, would turn into 0. 4294967295 read as a signed int would be -1. NaN is neither
    // above zero nor equal to it, and -1 is the expected answer for it.
    CheckFnRows({
        {&CallFn<ETSignFn<int>>, "INTEGER", {{"INTEGER", "-7"}}, "-1"},
        {&CallFn<ETSignFn<int>>, "INTEGER", {{"INTEGER", "0"}}, "0"},
        {&CallFn<ETSignFn<int>>, "INTEGER", {{"INTEGER", "9"}}, "1"},
        {&CallFn<ETSignFn<int>>, "INTEGER", {{"INTEGER", nullptr}}, "NULL"},
        {&CallFn<ETSignFn<signed char>>, "TINYINT", {{"TINYINT", "-128"}}, "-1"},
        {&CallFn<ETSignFn<short>>, "SMALLINT", {{"SMALLINT", "300"}}, "1"},
        {&CallFn<ETSignFn<long long>>, "BIGINT", {{"BIGINT", "-9223372036854775808"}}, "-1"},
        // Unsigned values with the top bit set are positive.
        {&CallFn<ETSignFn<unsigned int>>, "UINTEGER", {{"UINTEGER", "4294967295"}}, "1"},
        {&CallFn<ETSignFn<unsigned long long>>, "UBIGINT", {{"UBIGINT", "0"}}, "0"},
        {&CallFn<ETSignFn<double>>, "DOUBLE", {{"DOUBLE", "-0.0"}}, "0"},
        {&CallFn<ETSignFn<double>>, "DOUBLE", {{"DOUBLE", "nan"}}, "-1"},
        {&CallFn<ETSignFn<double>>, "DOUBLE", {{"DOUBLE", "1e-300"}}, "1"},
        {&CallFn<ETSignFn<float>>, "REAL", {{"REAL", "-3.5"}}, "-1"},
        {&CallFn<ETSignFn<TDWExactNumericType>>, "NUMERIC(10,2)", {{"NUMERIC(10,2)", "-0.5"}}, "-1"},
        {&CallFn<ETSignFn<TDWExactNumericType>>, "NUMERIC(10,2)", {{"NUMERIC(10,2)", "0.00"}}, "0"},
        {&CallFn<ETSignFn<TDWExactNumericType>>, "NUMERIC(10,2)", {{"NUMERIC(10,2)", "3.25"}}, "1"},
    });
}

TEST(ETAbsFnTest, LogTextIsTheSameForEveryType)
{
    // The text names the function but not the type it was instantiated with, so a log reader
    // cannot tell the variants apart by it.
    EXPECT_EQ("ETAbsFn", LogTextOf<ETAbsFn<signed char>>({"TINYINT"}));
    EXPECT_EQ("ETAbsFn", LogTextOf<ETAbsFn<TDWExactNumericType>>({"NUMERIC(10,2)"}));
    EXPECT_EQ("ETSignFn", LogTextOf<ETSignFn<double>>({"DOUBLE"}));
    EXPECT_EQ("ETSignFn", LogTextOf<ETSignFn<unsigned long long>>({"UBIGINT"}));
}

TEST(ETAbsFnTest, AgreesWithSqlite)
{
    SQLEngine::Test::SqliteOracle sqlite;
    // The list stops one short of the smallest BIGINT, for which SQLite's abs raises an overflow
    // error and ours a range error, so there would be no value to compare.
    for (const char* x : {"-5", "0", "7", "-9223372036854775807", "-1.5", "2.25", "-1e300", "-0.001"})
    {
        // A point or an exponent makes a literal a double, in SQLite as well as here: -1e300 has
        // no point but is still compared as DOUBLE.
        const bool isInteger = (std::string::npos == std::string(x).find_first_of(".e"));
        const std::string expected = sqlite.Query(std::string("SELECT abs(") + x + ")").at(0).at(0);
        const std::string expectedSign = sqlite.Query(std::string("SELECT sign(") + x + ")").at(0).at(0);
        if (isInteger)
        {
            // Integers print the same way on both sides, so the texts can be compared directly.
            EXPECT_EQ(expected, CallFn<ETAbsFn<long long>>("BIGINT", {{"BIGINT", x}})) << x;
            EXPECT_EQ(expectedSign, CallFn<ETSignFn<long long>>("BIGINT", {{"BIGINT", x}})) << x;
        }
        else
        {
            // The two sides may write the same double differently, for instance with or without
            // ".0", so the texts are parsed first. Exact equality is enough, as taking the
            // absolute value only drops the sign and rounds nothing.
            EXPECT_EQ(std::stod(expected), std::stod(CallFn<ETAbsFn<double>>("DOUBLE", {{"DOUBLE", x}})))
                << x;
            // SQLite's sign gives the integers -1, 0 and 1 even for a real argument; parsing makes
            // them comparable with a DOUBLE result.
            EXPECT_EQ(std::stod(expectedSign), std::stod(CallFn<ETSignFn<double>>("DOUBLE", {{"DOUBLE", x}})))
                << x;
        }
    }
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
