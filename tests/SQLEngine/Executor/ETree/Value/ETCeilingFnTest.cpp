/*
 * Runs ceiling and floor over floating, integer and exact numeric arguments and compares each
 * outcome, written as text, with the expected one. A row names the function instance, the result
 * type, the typed argument and the expected text; NULL stands for a null result and a leading
 * exclamation mark for an error. The result type repeats the argument's type in each row, so a
 * result that outgrows that type has to fail. The last test checks only the log names.
 */
#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETree/Value/ETCeilingFn.h"
#include "tests/SQLEngine/Executor/ETree/Value/ScalarFnTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using Exact = Support::TDWExactNumericType;

// The sign of a zero depends on the type: the ceiling of -0.5 is -0 as a DOUBLE but plain 0 as a
// NUMERIC. Infinity passes through unchanged.
TEST(ETCeilingFnTest, CeilingAndFloorInTheArgumentsType)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through double would
    // change it. NUMERIC(3,1) has room for two integer digits: the ceiling of 99.5 is 100 and is
    // refused, while its floor, 99, fits.
    CheckFnRows({
        {&CallFn<ETCeilingFn<double>>, "DOUBLE", {{"DOUBLE", "-1.5"}}, "-1"},
        {&CallFn<ETFloorFn<double>>, "DOUBLE", {{"DOUBLE", "-1.5"}}, "-2"},
        {&CallFn<ETCeilingFn<double>>, "DOUBLE", {{"DOUBLE", "1.25"}}, "2"},
        {&CallFn<ETFloorFn<double>>, "DOUBLE", {{"DOUBLE", "1.25"}}, "1"},
        {&CallFn<ETCeilingFn<double>>, "DOUBLE", {{"DOUBLE", nullptr}}, "NULL"},
        {&CallFn<ETCeilingFn<double>>, "DOUBLE", {{"DOUBLE", "-0.5"}}, "-0"},
        {&CallFn<ETFloorFn<double>>, "DOUBLE", {{"DOUBLE", "inf"}}, "inf"},
        {&CallFn<ETCeilingFn<float>>, "REAL", {{"REAL", "2.5"}}, "3"},
        {&CallFn<ETFloorFn<float>>, "REAL", {{"REAL", "-2.5"}}, "-3"},
        // Integers come back exactly, also beyond 2^53.
        {&CallFn<ETCeilingFn<long long>>, "BIGINT", {{"BIGINT", "9007199254740993"}}, "9007199254740993"},
        {&CallFn<ETFloorFn<unsigned long long>>,
         "UBIGINT",
         {{"UBIGINT", "18446744073709551615"}},
         "18446744073709551615"},
        {&CallFn<ETFloorFn<int>>, "INTEGER", {{"INTEGER", "-7"}}, "-7"},
        {&CallFn<ETFloorFn<signed char>>, "TINYINT", {{"TINYINT", nullptr}}, "NULL"},
        {&CallFn<ETCeilingFn<Exact>>, "NUMERIC(10,2)", {{"NUMERIC(10,2)", "-1.5"}}, "-1"},
        {&CallFn<ETFloorFn<Exact>>, "NUMERIC(10,2)", {{"NUMERIC(10,2)", "-1.5"}}, "-2"},
        {&CallFn<ETCeilingFn<Exact>>, "NUMERIC(10,2)", {{"NUMERIC(10,2)", "1.01"}}, "2"},
        {&CallFn<ETFloorFn<Exact>>, "NUMERIC(10,2)", {{"NUMERIC(10,2)", "1.99"}}, "1"},
        {&CallFn<ETCeilingFn<Exact>>, "NUMERIC(10,2)", {{"NUMERIC(10,2)", "-0.5"}}, "0"},
        {&CallFn<ETCeilingFn<Exact>>, "NUMERIC(10,2)", {{"NUMERIC(10,2)", "3.00"}}, "3"},
        {&CallFn<ETFloorFn<Exact>>, "NUMERIC(10,0)", {{"NUMERIC(10,0)", "7"}}, "7"},
        // A carry past the integer digits of the type does not fit the result.
        {&CallFn<ETCeilingFn<Exact>>, "NUMERIC(3,1)", {{"NUMERIC(3,1)", "99.5"}}, "!ScalarFnRangeError"},
        {&CallFn<ETFloorFn<Exact>>, "NUMERIC(3,1)", {{"NUMERIC(3,1)", "-99.5"}}, "!ScalarFnRangeError"},
        {&CallFn<ETFloorFn<Exact>>, "NUMERIC(3,1)", {{"NUMERIC(3,1)", "99.5"}}, "99"},
        {&CallFn<ETFloorFn<Exact>>,
         "NUMERIC(38,0)",
         {{"NUMERIC(38,0)", "1E+30"}},
         "1000000000000000000000000000000"},
        // 1 + 1E-80 needs more digits than a record holds: the fraction goes first.
        {&CallFn<ETCeilingFn<Exact>>, "NUMERIC(38,0)", {{"NUMERIC(38,0)", "1E-80"}}, "1"},
        {&CallFn<ETFloorFn<Exact>>, "NUMERIC(38,0)", {{"NUMERIC(38,0)", "-1E-80"}}, "-1"},
    });
}

TEST(ETCeilingFnTest, LogTextIsTheSameForEveryType)
{
    // The template argument must not show in the log name, so one integer and one exact instance
    // are enough to tell.
    EXPECT_EQ("ETCeilingFn", LogTextOf<ETCeilingFn<unsigned int>>({"UINTEGER"}));
    EXPECT_EQ("ETFloorFn", LogTextOf<ETFloorFn<Exact>>({"NUMERIC(10,2)"}));
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
