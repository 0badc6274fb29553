/*
 * Checks the remainder function over integer, floating and exact numeric types. Rows of typed
 * operand texts go through CheckFnRows, which compares the outcome as text, either a value, NULL
 * or "!" with an error key. A second table takes operands whose sizes lie far apart, where a short
 * cut in the reduction would lose digits. Integer results are also compared with SQLite's %
 * operator, and a last test pins the log text.
 */
#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETree/Value/ETModFn.h"
#include "tests/SQLEngine/Executor/ETree/Value/ScalarFnTestSupport.h"
#include "tests/SQLEngine/SqliteOracle.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using Exact = Support::TDWExactNumericType;

TEST(ETModFnTest, RemainderHasTheSignOfTheDividend)
{
    // The quotient is cut toward zero, so -7 over 2 leaves -1 and 7 over -2 leaves 1. Unsigned
    // operands must be read as unsigned: 4294967295 over 10 leaves 5, where the same bits read as
    // signed would be -1. A divisor of -0.0 counts as zero, and nan on either side is an error
    // instead of a nan result. The REAL row expects the remainder of the decimal values, 0.1 - 3 *
    // 0.03 = 0.01; the binary floats themselves would leave about 0.0100000035.
    CheckFnRows({
        {&CallFn<ETModFn<int>>, "INTEGER", {{"INTEGER", "-7"}, {"INTEGER", "2"}}, "-1"},
        {&CallFn<ETModFn<int>>, "INTEGER", {{"INTEGER", "7"}, {"INTEGER", "-2"}}, "1"},
        {&CallFn<ETModFn<int>>, "INTEGER", {{"INTEGER", "6"}, {"INTEGER", "3"}}, "0"},
        {&CallFn<ETModFn<int>>, "INTEGER", {{"INTEGER", "7"}, {"INTEGER", "0"}}, "!DivisionByZero"},
        // The NULL test comes before the divisor check.
        {&CallFn<ETModFn<int>>, "INTEGER", {{"INTEGER", nullptr}, {"INTEGER", "0"}}, "NULL"},
        {&CallFn<ETModFn<int>>, "INTEGER", {{"INTEGER", "7"}, {"INTEGER", nullptr}}, "NULL"},
        // The most negative dividend over -1 is 0, not a fault.
        {&CallFn<ETModFn<int>>, "INTEGER", {{"INTEGER", "-2147483648"}, {"INTEGER", "-1"}}, "0"},
        {&CallFn<ETModFn<long long>>, "BIGINT", {{"BIGINT", "-9223372036854775808"}, {"BIGINT", "-1"}}, "0"},
        {&CallFn<ETModFn<long long>>, "BIGINT", {{"BIGINT", "-9223372036854775808"}, {"BIGINT", "10"}}, "-8"},
        {&CallFn<ETModFn<signed char>>, "TINYINT", {{"TINYINT", "-128"}, {"TINYINT", "-1"}}, "0"},
        {&CallFn<ETModFn<short>>, "SMALLINT", {{"SMALLINT", "-32768"}, {"SMALLINT", "7"}}, "-1"},
        {&CallFn<ETModFn<unsigned int>>, "UINTEGER", {{"UINTEGER", "4294967295"}, {"UINTEGER", "10"}}, "5"},
        {&CallFn<ETModFn<unsigned long long>>,
         "UBIGINT",
         {{"UBIGINT", "18446744073709551615"}, {"UBIGINT", "18446744073709551614"}},
         "1"},
        {&CallFn<ETModFn<unsigned char>>,
         "UTINYINT",
         {{"UTINYINT", "255"}, {"UTINYINT", "0"}},
         "!DivisionByZero"},
        {&CallFn<ETModFn<double>>, "DOUBLE", {{"DOUBLE", "5.5"}, {"DOUBLE", "2"}}, "1.5"},
        {&CallFn<ETModFn<double>>, "DOUBLE", {{"DOUBLE", "-5.5"}, {"DOUBLE", "2"}}, "-1.5"},
        {&CallFn<ETModFn<double>>, "DOUBLE", {{"DOUBLE", "7.25"}, {"DOUBLE", "0.5"}}, "0.25"},
        {&CallFn<ETModFn<double>>, "DOUBLE", {{"DOUBLE", "5"}, {"DOUBLE", "-0.0"}}, "!DivisionByZero"},
        {&CallFn<ETModFn<double>>, "DOUBLE", {{"DOUBLE", "nan"}, {"DOUBLE", "2"}}, "!TDWNumericValueError"},
        {&CallFn<ETModFn<double>>, "DOUBLE", {{"DOUBLE", "5"}, {"DOUBLE", "nan"}}, "!TDWNumericValueError"},
        {&CallFn<ETModFn<float>>, "REAL", {{"REAL", "0.1"}, {"REAL", "0.03"}}, "0.01"},
        {&CallFn<ETModFn<Exact>>, "NUMERIC(10,1)", {{"NUMERIC(10,1)", "7.5"}, {"NUMERIC(10,1)", "2"}}, "1.5"},
        {&CallFn<ETModFn<Exact>>,
         "NUMERIC(10,1)",
         {{"NUMERIC(10,1)", "-7.5"}, {"NUMERIC(10,1)", "2"}},
         "-1.5"},
        {&CallFn<ETModFn<Exact>>,
         "NUMERIC(10,1)",
         {{"NUMERIC(10,1)", "7.5"}, {"NUMERIC(10,1)", "0.0"}},
         "!DivisionByZero"},
    });
}

TEST(ETModFnTest, OperandsOfFarApartMagnitudesLoseNoDigits)
{
    // The expected digits can be worked out by hand. 10^6 leaves 1 over 7, so 10^60 does too. For
    // 38 nines over 7E-38, scale both by 10^38: 10^76 - 10^38 leaves 4 - 2 = 2, hence 2E-38. With
    // the divisor 1 - 3E-72 and the dividend N = 12345678901234567890, the quotient is N and the
    // remainder N * 3E-72. The results may carry more decimal places than the declared type, as
    // the row with 60 places shows.
    CheckFnRows({
        // 10^300 = 1 (mod 7): the dividend is not returned unreduced.
        {&CallFn<ETModFn<double>>, "DOUBLE", {{"DOUBLE", "1e300"}, {"DOUBLE", "7"}}, "1"},
        {&CallFn<ETModFn<double>>, "DOUBLE", {{"DOUBLE", "-1e300"}, {"DOUBLE", "7"}}, "-1"},
        {&CallFn<ETModFn<double>>, "DOUBLE", {{"DOUBLE", "7"}, {"DOUBLE", "1e-300"}}, "0"},
        {&CallFn<ETModFn<double>>, "DOUBLE", {{"DOUBLE", "1e-300"}, {"DOUBLE", "3"}}, "1e-300"},
        {&CallFn<ETModFn<double>>,
         "DOUBLE",
         {{"DOUBLE", "1.7976931348623157e308"}, {"DOUBLE", "2.2250738585072014e-308"}},
         "1.457746497889804e-308"},
        {&CallFn<ETModFn<Exact>>, "NUMERIC(38,0)", {{"NUMERIC(38,0)", "1E+60"}, {"NUMERIC(38,0)", "7"}}, "1"},
        {&CallFn<ETModFn<Exact>>,
         "NUMERIC(38,38)",
         {{"NUMERIC(38,38)", "7"}, {"NUMERIC(38,38)", "3E-60"}},
         "0.000000000000000000000000000000000000000000000000000000000001"},
        {&CallFn<ETModFn<Exact>>,
         "NUMERIC(38,38)",
         {{"NUMERIC(38,38)", "99999999999999999999999999999999999999"},
          {"NUMERIC(38,38)", "0.00000000000000000000000000000000000007"}},
         "0.00000000000000000000000000000000000002"},
        {&CallFn<ETModFn<Exact>>,
         "NUMERIC(38,0)",
         {{"NUMERIC(38,0)", "-5"}, {"NUMERIC(38,0)", "3E+10"}},
         "-5"},
        // A divisor of 72 digits leaves a remainder no digit-by-digit
        // scaling has room for: 10^72 mod (10^71 + 1).
        {&CallFn<ETModFn<Exact>>,
         "NUMERIC(72,0)",
         {{"NUMERIC(72,0)", "1E+72"},
          {"NUMERIC(72,0)", "100000000000000000000000000000000000000000000000000000000000000000000001"}},
         "99999999999999999999999999999999999999999999999999999999999999999999991"},
        // A 72-digit divisor: each step's remainder times ten passes 2^240.
        {&CallFn<ETModFn<Exact>>,
         "NUMERIC(72,72)",
         {{"NUMERIC(72,72)", "12345678901234567890"},
          {"NUMERIC(72,72)", "0.999999999999999999999999999999999999999999999999999999999999999999999997"}},
         "0.000000000000000000000000000000000000000000000000000037037036703703703670"},
        {&CallFn<ETModFn<Exact>>,
         "NUMERIC(72,72)",
         {{"NUMERIC(72,72)", "-99999999999999999999999999999999999999999999999999999999999.6"},
          {"NUMERIC(72,72)", "0.999999999999999999999999999999999999999999999999999999999999999999999999"}},
         "-0.600000000000099999999999999999999999999999999999999999999999999999999999"},
    });
}

TEST(ETModFnTest, IntegerRemainderAgreesWithSqlite)
{
    // SQLite also gives the remainder the dividend's sign, so both texts must match exactly, with
    // no tolerance.
    SQLEngine::Test::SqliteOracle sqlite;
    // The operands are pasted into the SQL text as literals and passed to the engine as BIGINT.
    // The last pair leaves -1, since 2^63 - 1 leaves 1 over 3.
    const std::pair<const char*, const char*> cases[] = {
        {"-7", "2"}, {"7", "-2"},           {"-7", "-2"},
        {"0", "5"},  {"123456789", "1000"}, {"-9223372036854775807", "3"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(sqlite.Query(std::string("SELECT ") + c.first + " % " + c.second).at(0).at(0),
                  CallFn<ETModFn<long long>>("BIGINT", {{"BIGINT", c.first}, {"BIGINT", c.second}}))
            << c.first << " % " << c.second;
    }
}

TEST(ETModFnTest, LogTextIsTheSameForEveryType)
{
    // The log text carries no operand type, so the int and the double form must both give the bare
    // name.
    EXPECT_EQ("ETModFn", LogTextOf<ETModFn<int>>({"INTEGER", "INTEGER"}));
    EXPECT_EQ("ETModFn", LogTextOf<ETModFn<double>>({"DOUBLE", "DOUBLE"}));
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
