/*
 * Checks the DISTINCT forms of COUNT, SUM, AVG and the variance and deviation functions. Equal
 * values enter the result once and NULLs not at all; after that the rules of the plain forms
 * apply, including the range check on SUM. What counts as equal follows the operand type and not
 * the literal text. A second test checks the class text and function type that each form reports.
 */
#include <gtest/gtest.h>

#include "tests/SQLEngine/Executor/ETree/Value/AggregateFunctions/AggregateTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

TEST(ETSumDistinctAggrFnTest, DistinctFormsOverEveryType)
{
    // Distinct, these are 1, 2, 3, 4 with mean 2.5 and squared deviations adding up to 5, so VAR
    // is 5 / 3 and VAR_POP would be 5 / 4. If the second 2 were kept, VAR would be 5.2 / 4 = 1.3.
    const std::vector<const char*> withDuplicates = {"1", "2", "2", "3", nullptr, "4"};
    // Among the doubles 0 equals -0 and one NaN equals another, which leaves 3 values. Among the
    // strings "a" equals "a" with trailing blanks, but "A" and "" are values of their own, again
    // 3. The sign of an interval is part of its value, so 5 and -5 both stay and give 0. 60, 60,
    // 39 fits DAY(2) only because the second 60 is dropped. Two equal rows leave one value, for
    // which the sample variance is NULL and the population variance 0.
    RunCases({
        {"COUNT DISTINCT", "INTEGER", "BIGINT", {}, "0"},
        {"COUNT DISTINCT", "INTEGER", "BIGINT", {nullptr, nullptr}, "0"},
        {"COUNT DISTINCT", "INTEGER", "BIGINT", {"1", "1", "2", nullptr}, "2"},
        {"COUNT DISTINCT",
         "UBIGINT",
         "BIGINT",
         {"18446744073709551615", "9223372036854775807", "18446744073709551615"},
         "2"},
        {"COUNT DISTINCT", "DOUBLE", "BIGINT", {"0", "-0", "nan", "nan", "1"}, "3"},
        {"COUNT DISTINCT", "VARCHAR", "BIGINT", {"a", "a  ", "A", "", nullptr}, "3"},
        {"COUNT DISTINCT", "DATE", "BIGINT", {"2020-01-01", "2020-01-02", "2020-01-01"}, "2"},
        {"COUNT DISTINCT", "DECIMAL(10,2)", "BIGINT", {"1.5", "1.50", "2"}, "2"},
        {"SUM DISTINCT", "INTEGER", "DOUBLE", {}, "NULL"},
        {"SUM DISTINCT", "INTEGER", "DOUBLE", {"1", "1", "2"}, "3"},
        {"SUM DISTINCT", "UTINYINT", "DOUBLE", {"255", "255", "1"}, "256"},
        {"SUM DISTINCT", "DECIMAL(10,2)", "DECIMAL(38,2)", {"1.50", "1.50", "2.25"}, "3.75"},
        {"SUM DISTINCT", "DAY(2)", "DAY(2)", {"5", "-5", "5"}, "0"},
        {"SUM DISTINCT", "DAY(2)", "DAY(2)", {"60", "60", "39"}, "99"},
        // The same check as the plain SUM: the result must fit its type.
        {"SUM DISTINCT", "DAY(2)", "DAY(2)", {"60", "50"}, "!LeadingPrecisionExceeded"},
        {"SUM DISTINCT", "SECOND(2,3)", "SECOND(2,3)", {"1.5", "1.5", "0.25"}, "1.750"},
        {"AVG DISTINCT", "INTEGER", "DOUBLE", {nullptr}, "NULL"},
        {"AVG DISTINCT", "INTEGER", "DOUBLE", {"1", "1", "2"}, "1.5"},
        {"AVG DISTINCT", "DECIMAL(10,0)", "DECIMAL(38,11)", {"1", "1", "2"}, "1.50000000000"},
        {"AVG DISTINCT", "DAY TO HOUR(2)", "DAY TO HOUR(2)", {"1 02", "1 02", "3 04"}, "2 03"},
        {"AVG DISTINCT",
         "DAY TO SECOND(2,0)",
         "DAY TO SECOND(2,0)",
         {"1 00:00:00", "1 00:00:00", "2 00:00:00"},
         "1 12:00:00"},
        {"VAR DISTINCT", "INTEGER", "DOUBLE", {"2", "2"}, "NULL"},
        {"VAR_POP DISTINCT", "INTEGER", "DOUBLE", {"2", "2"}, "0"},
        {"VAR DISTINCT", "INTEGER", "DOUBLE", withDuplicates, "1.6666666666666667"},
        {"STDDEV_POP DISTINCT", "INTEGER", "DOUBLE", withDuplicates, "1.118033988749895"},
        {"STDDEV DISTINCT", "INTEGER", "DOUBLE", withDuplicates, "1.2909944487358056"},
        {"VAR DISTINCT", "DECIMAL(10,2)", "DECIMAL(38,13)", {"1.00", "3.00", "3.00"}, "2.0000000000000"},
        {"STDDEV DISTINCT", "DECIMAL(10,2)", "DECIMAL(38,13)", {"1.00", "3.00", "1.00"}, "1.4142135623731"},
        {"VAR_POP DISTINCT", "DECIMAL(10,2)", "DECIMAL(38,13)", {}, "NULL"},
    });
}

TEST(ETSumDistinctAggrFnTest, DescribesItsForm)
{
    // The function type says nothing of DISTINCT, nor does it separate a deviation from a
    // variance: both report SE_FUNCT_VAR or SE_FUNCT_VAR_POP. Only the text tells such forms
    // apart.
    CheckForms({
        {"COUNT DISTINCT", "VARCHAR", "ETCountDistinctAggrFn", SE_FUNCT_COUNT},
        {"SUM DISTINCT", "INTEGER", "ETSumDistinctAggrFn", SE_FUNCT_SUM},
        {"SUM DISTINCT", "SECOND", "ETSumDistinctIntervalSecondAggrFn", SE_FUNCT_SUM},
        {"AVG DISTINCT", "DECIMAL", "ETAvgDistinctAggrFn", SE_FUNCT_AVG},
        {"AVG DISTINCT", "HOUR TO SECOND", "ETAvgDistinctIntervalSecondAggrFn", SE_FUNCT_AVG},
        {"VAR DISTINCT", "REAL", "ETVarDistinctAggrFn - Sample", SE_FUNCT_VAR},
        {"STDDEV DISTINCT", "DOUBLE", "ETStdDevDistinctAggrFn - Sample", SE_FUNCT_VAR},
        {"STDDEV_POP DISTINCT", "DECIMAL", "ETStdDevDistinctExactNumAggrFn - Population", SE_FUNCT_VAR_POP},
        {"VAR_POP DISTINCT", "NUMERIC", "ETVarDistinctExactNumAggrFn - Population", SE_FUNCT_VAR_POP},
    });
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
