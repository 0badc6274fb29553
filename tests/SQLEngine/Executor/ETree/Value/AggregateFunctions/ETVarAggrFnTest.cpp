/*
 * Checks variance and standard deviation, each as a sample and as a population statistic. The
 * plain names divide the squared deviations by the count less one, the _POP names by the count.
 * Numbers with a DOUBLE result and exact numerics with a DECIMAL or NUMERIC result have separate
 * tables, and a last test checks the text and function type of each form.
 */
#include <gtest/gtest.h>

#include "tests/SQLEngine/Executor/ETree/Value/AggregateFunctions/AggregateTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

TEST(ETVarAggrFnTest, VarianceAndDeviationOverNumbers)
{
    const std::vector<const char*> oneToFour = {"1", "2", "3", "4"};
    // One value leaves a sample divisor of 0, so VAR and STDDEV give NULL where the _POP forms
    // give 0. NULL rows do not count: 1, NULL, 3 has mean 2 and squares adding up to 2, so 2 / 1 =
    // 2 and 2 / 2 = 1. For -128 and 127 the result is 255 * 255 / 2 = 32512.5, far outside the
    // operand's type.
    RunCases({
        {"VAR", "INTEGER", "DOUBLE", {}, "NULL"},
        {"VAR_POP", "INTEGER", "DOUBLE", {nullptr}, "NULL"},
        {"STDDEV", "DOUBLE", "DOUBLE", {}, "NULL"},
        {"STDDEV_POP", "DOUBLE", "DOUBLE", {nullptr, nullptr}, "NULL"},
        {"VAR", "INTEGER", "DOUBLE", {"5"}, "NULL"},
        {"STDDEV", "INTEGER", "DOUBLE", {"5"}, "NULL"},
        {"VAR_POP", "INTEGER", "DOUBLE", {"5"}, "0"},
        {"STDDEV_POP", "INTEGER", "DOUBLE", {"5"}, "0"},
        {"VAR", "INTEGER", "DOUBLE", oneToFour, "1.6666666666666667"},
        {"VAR_POP", "INTEGER", "DOUBLE", oneToFour, "1.25"},
        {"STDDEV", "INTEGER", "DOUBLE", oneToFour, "1.2909944487358056"},
        {"STDDEV_POP", "INTEGER", "DOUBLE", oneToFour, "1.118033988749895"},
        {"VAR", "INTEGER", "DOUBLE", {"1", nullptr, "3"}, "2"},
        {"VAR_POP", "INTEGER", "DOUBLE", {"1", nullptr, "3"}, "1"},
        {"VAR_POP", "UBIGINT", "DOUBLE", {"18446744073709551615", "18446744073709551615"}, "0"},
        {"VAR", "TINYINT", "DOUBLE", {"-128", "127"}, "32512.5"},
        {"VAR", "REAL", "DOUBLE", {"0.5", "1.5"}, "0.5"},
        {"VAR", "DOUBLE", "DOUBLE", {"1", "nan"}, "nan"},
    });
}

TEST(ETVarAggrFnTest, VarianceAndDeviationOverExactNumerics)
{
    // Results are rounded to the result's scale, as in 5 / 3 = 1.66666666667 with 11 places. In
    // the last entry half the distance is about 5E19 and its square 2.5E39; the exact value lies
    // some 5E-11 lower, and that difference is given up.
    RunCases({
        {"VAR", "DECIMAL(10,2)", "DECIMAL(38,13)", {}, "NULL"},
        {"VAR", "DECIMAL(10,2)", "DECIMAL(38,13)", {"1.00"}, "NULL"},
        {"VAR_POP", "DECIMAL(10,2)", "DECIMAL(38,13)", {"1.00"}, "0.0000000000000"},
        {"VAR", "DECIMAL(10,2)", "DECIMAL(38,13)", {"1.00", nullptr, "3.00"}, "2.0000000000000"},
        {"VAR_POP", "DECIMAL(10,2)", "DECIMAL(38,13)", {"1.00", "3.00"}, "1.0000000000000"},
        {"STDDEV", "DECIMAL(10,2)", "DECIMAL(38,13)", {"1.00", "3.00"}, "1.4142135623731"},
        {"STDDEV_POP", "DECIMAL(10,2)", "DECIMAL(38,13)", {"1.00", "3.00"}, "1.0000"},
        {"VAR", "NUMERIC(10,0)", "NUMERIC(38,11)", {"1", "2", "3", "4"}, "1.66666666667"},
        {"VAR", "DECIMAL(10,2)", "DECIMAL(38,13)", {"0.10", "0.10", "0.10"}, "0.0000000000000"},
        // A statistic of its own precision: squares and sums beyond the exact
        // range give up low digits instead of failing.
        {"VAR_POP",
         "DECIMAL(38,10)*",
         "DECIMAL(38,21)*",
         {"1E-30", "1E20"},
         "2500000000000000000000000000000000000000.000000000000000000000"},
    });
}

TEST(ETVarAggrFnTest, DescribesItsForm)
{
    // Deviations report the function type of the matching variance, so the constant only separates
    // sample from population. The text also tells which statistic it is.
    CheckForms({
        {"VAR", "DOUBLE", "ETVarAggrFn - Sample", SE_FUNCT_VAR},
        {"VAR_POP", "INTEGER", "ETVarAggrFn - Population", SE_FUNCT_VAR_POP},
        {"STDDEV", "DOUBLE", "ETStdDevtAggrFn - Sample", SE_FUNCT_VAR},
        {"STDDEV_POP", "DOUBLE", "ETStdDevAggrFn - Population", SE_FUNCT_VAR_POP},
        {"VAR", "DECIMAL", "ETVarExactNumAggrFn - Sample", SE_FUNCT_VAR},
        {"VAR_POP", "DECIMAL", "ETVarExactNumAggrFn - Population", SE_FUNCT_VAR_POP},
        {"STDDEV", "NUMERIC", "ETStdDevtAggrFn - Sample", SE_FUNCT_VAR},
        {"STDDEV_POP", "NUMERIC", "ETStdDevExactNumAggrFn - Population", SE_FUNCT_VAR_POP},
    });
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
