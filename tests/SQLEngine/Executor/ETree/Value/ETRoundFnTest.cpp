/*
 * Checks rounding and truncation to a given number of decimal places over floating, integer and
 * exact numeric values. The second argument is an INTEGER count of places; a negative count works
 * to the left of the decimal point, so -2 means hundreds. Tables of typed texts go through
 * CheckFnRows, which compares a value, NULL or "!" with an error key. The tests share the rule
 * that a result which does not fit its type is an error, not a wrapped or infinite value. SQLite's
 * round serves as a second reference.
 */
#include <string>

#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETree/Value/ETRoundFn.h"
#include "tests/SQLEngine/Executor/ETree/Value/ScalarFnTestSupport.h"
#include "tests/SQLEngine/SqliteOracle.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using Exact = Support::TDWExactNumericType;

TEST(ETRoundFnTest, RoundOverFloatingValues)
{
    // With 0.3 and one place, the scaled value rounds to 3, and 3 / 10 is the double 0.3, whereas
    // 3 * 0.1 would print as 0.30000000000000004. The largest double at -308 places rounds to
    // 2e308, which is beyond the range and so an error, while 3.4e38 as REAL goes down to 3e38 and
    // still fits. A negative value rounded away entirely keeps its sign as -0.
    CheckFnRows({
        // Halves go away from zero.
        {&CallFn<ETRoundFn<double>>, "DOUBLE", {{"DOUBLE", "2.5"}, {"INTEGER", "0"}}, "3"},
        {&CallFn<ETRoundFn<double>>, "DOUBLE", {{"DOUBLE", "-2.5"}, {"INTEGER", "0"}}, "-3"},
        {&CallFn<ETRoundFn<double>>, "DOUBLE", {{"DOUBLE", "2.45"}, {"INTEGER", "1"}}, "2.5"},
        // Divided by the power of ten, not multiplied by its reciprocal.
        {&CallFn<ETRoundFn<double>>, "DOUBLE", {{"DOUBLE", "0.3"}, {"INTEGER", "1"}}, "0.3"},
        {&CallFn<ETRoundFn<double>>, "DOUBLE", {{"DOUBLE", "1234.5678"}, {"INTEGER", "2"}}, "1234.57"},
        {&CallFn<ETRoundFn<double>>, "DOUBLE", {{"DOUBLE", "1234.5678"}, {"INTEGER", "-2"}}, "1200"},
        {&CallFn<ETRoundFn<double>>, "DOUBLE", {{"DOUBLE", "-1250"}, {"INTEGER", "-2"}}, "-1300"},
        {&CallFn<ETRoundFn<double>>, "DOUBLE", {{"DOUBLE", nullptr}, {"INTEGER", "1"}}, "NULL"},
        {&CallFn<ETRoundFn<double>>, "DOUBLE", {{"DOUBLE", "1.5"}, {"INTEGER", nullptr}}, "NULL"},
        // Places beyond what the value holds keep it; coarser than any
        // value gives 0; no finite value becomes infinite or NaN.
        {&CallFn<ETRoundFn<double>>, "DOUBLE", {{"DOUBLE", "1e-300"}, {"INTEGER", "400"}}, "1e-300"},
        {&CallFn<ETRoundFn<double>>, "DOUBLE", {{"DOUBLE", "0"}, {"INTEGER", "400"}}, "0"},
        {&CallFn<ETRoundFn<double>>,
         "DOUBLE",
         {{"DOUBLE", "123456789.123"}, {"INTEGER", "2147483647"}},
         "123456789.123"},
        {&CallFn<ETRoundFn<double>>, "DOUBLE", {{"DOUBLE", "5e300"}, {"INTEGER", "-400"}}, "0"},
        {&CallFn<ETRoundFn<double>>, "DOUBLE", {{"DOUBLE", "-5"}, {"INTEGER", "-2147483648"}}, "-0"},
        {&CallFn<ETRoundFn<double>>,
         "DOUBLE",
         {{"DOUBLE", "1.7976931348623157e308"}, {"INTEGER", "-308"}},
         "!ScalarFnRangeError"},
        {&CallFn<ETRoundFn<double>>, "DOUBLE", {{"DOUBLE", "nan"}, {"INTEGER", "1"}}, "nan"},
        {&CallFn<ETRoundFn<float>>, "REAL", {{"REAL", "0.3"}, {"INTEGER", "1"}}, "0.3"},
        {&CallFn<ETRoundFn<float>>, "REAL", {{"REAL", "-2.5"}, {"INTEGER", "0"}}, "-3"},
        {&CallFn<ETRoundFn<float>>, "REAL", {{"REAL", "3.4e38"}, {"INTEGER", "-38"}}, "3e+38"},
    });
}

TEST(ETRoundFnTest, RoundOverIntegersStaysExact)
{
    // Rounding must stay in integer arithmetic: 9223372036854775807 with 0 places has to come back
    // unchanged, and a double would turn it into 2^63. Halves go away from zero, so -5 at -1
    // becomes -10. Carrying up can leave the type: 127 at -1 would be 130 and 65535 would be
    // 65540, both errors. Once the step is large enough the answer is 0: at -20 places half a step
    // is 5 * 10^19, more than the largest UBIGINT. At -19 half a step is 5 * 10^18, so
    // 4999999999999999999 gives 0 but 18446744073709551615 would need 2 * 10^19 and is refused.
    CheckFnRows({
        {&CallFn<ETRoundFn<int>>, "INTEGER", {{"INTEGER", "1250"}, {"INTEGER", "-2"}}, "1300"},
        {&CallFn<ETRoundFn<int>>, "INTEGER", {{"INTEGER", "1249"}, {"INTEGER", "-2"}}, "1200"},
        {&CallFn<ETRoundFn<int>>, "INTEGER", {{"INTEGER", "-1250"}, {"INTEGER", "-2"}}, "-1300"},
        {&CallFn<ETRoundFn<int>>, "INTEGER", {{"INTEGER", "-5"}, {"INTEGER", "-1"}}, "-10"},
        {&CallFn<ETRoundFn<int>>, "INTEGER", {{"INTEGER", "7"}, {"INTEGER", "3"}}, "7"},
        {&CallFn<ETRoundFn<int>>, "INTEGER", {{"INTEGER", "7"}, {"INTEGER", nullptr}}, "NULL"},
        {&CallFn<ETRoundFn<int>>,
         "INTEGER",
         {{"INTEGER", "2147483647"}, {"INTEGER", "-1"}},
         "!ScalarFnRangeError"},
        {&CallFn<ETRoundFn<int>>, "INTEGER", {{"INTEGER", "2147483647"}, {"INTEGER", "-2147483648"}}, "0"},
        {&CallFn<ETRoundFn<signed char>>,
         "TINYINT",
         {{"TINYINT", "127"}, {"INTEGER", "-1"}},
         "!ScalarFnRangeError"},
        {&CallFn<ETRoundFn<signed char>>, "TINYINT", {{"TINYINT", "124"}, {"INTEGER", "-1"}}, "120"},
        {&CallFn<ETRoundFn<long long>>,
         "BIGINT",
         {{"BIGINT", "9223372036854775807"}, {"INTEGER", "0"}},
         "9223372036854775807"},
        {&CallFn<ETRoundFn<long long>>,
         "BIGINT",
         {{"BIGINT", "9007199254740993"}, {"INTEGER", "-1"}},
         "9007199254740990"},
        {&CallFn<ETRoundFn<unsigned long long>>,
         "UBIGINT",
         {{"UBIGINT", "18446744073709551615"}, {"INTEGER", "-19"}},
         "!ScalarFnRangeError"},
        {&CallFn<ETRoundFn<unsigned long long>>,
         "UBIGINT",
         {{"UBIGINT", "18446744073709551615"}, {"INTEGER", "-20"}},
         "0"},
        {&CallFn<ETRoundFn<unsigned long long>>,
         "UBIGINT",
         {{"UBIGINT", "4999999999999999999"}, {"INTEGER", "-19"}},
         "0"},
        {&CallFn<ETRoundFn<unsigned short>>,
         "USMALLINT",
         {{"USMALLINT", "65535"}, {"INTEGER", "-1"}},
         "!ScalarFnRangeError"},
        {&CallFn<ETRoundFn<unsigned short>>,
         "USMALLINT",
         {{"USMALLINT", "65534"}, {"INTEGER", "-1"}},
         "65530"},
    });
}

TEST(ETRoundFnTest, RoundOverExactValues)
{
    // Whether a carry fits depends on the declared precision. NUMERIC(3,1) has two integer digits,
    // so 99.9 rounded to 100 is refused there and accepted in NUMERIC(4,1), while 99.4 goes down
    // to 99 and fits both. The extreme place counts 2147483647 and -2147483648 must give the
    // unchanged value and 0, without any attempt to build such a power of ten.
    CheckFnRows({
        {&CallFn<ETRoundFn<Exact>>, "NUMERIC(10,1)", {{"NUMERIC(10,1)", "-2.5"}, {"INTEGER", "0"}}, "-3"},
        {&CallFn<ETRoundFn<Exact>>,
         "NUMERIC(10,3)",
         {{"NUMERIC(10,3)", "123.456"}, {"INTEGER", "2"}},
         "123.46"},
        {&CallFn<ETRoundFn<Exact>>,
         "NUMERIC(10,3)",
         {{"NUMERIC(10,3)", "123.456"}, {"INTEGER", "5"}},
         "123.456"},
        {&CallFn<ETRoundFn<Exact>>, "NUMERIC(10,0)", {{"NUMERIC(10,0)", "1250"}, {"INTEGER", "-2"}}, "1300"},
        {&CallFn<ETRoundFn<Exact>>,
         "NUMERIC(10,0)",
         {{"NUMERIC(10,0)", "1250"}, {"INTEGER", "-2147483648"}},
         "0"},
        {&CallFn<ETRoundFn<Exact>>,
         "NUMERIC(10,2)",
         {{"NUMERIC(10,2)", "9.99"}, {"INTEGER", "2147483647"}},
         "9.99"},
        {&CallFn<ETRoundFn<Exact>>, "NUMERIC(10,2)", {{"NUMERIC(10,2)", nullptr}, {"INTEGER", "1"}}, "NULL"},
        // A carry past the integer digits of the type does not fit the result.
        {&CallFn<ETRoundFn<Exact>>,
         "NUMERIC(3,1)",
         {{"NUMERIC(3,1)", "99.9"}, {"INTEGER", "0"}},
         "!ScalarFnRangeError"},
        {&CallFn<ETRoundFn<Exact>>, "NUMERIC(4,1)", {{"NUMERIC(4,1)", "99.9"}, {"INTEGER", "0"}}, "100"},
        {&CallFn<ETRoundFn<Exact>>, "NUMERIC(3,1)", {{"NUMERIC(3,1)", "99.4"}, {"INTEGER", "0"}}, "99"},
    });
}

TEST(ETRoundFnTest, TruncateDropsDigitsTowardZero)
{
    // Cutting toward zero cannot increase the magnitude, so 2147483647 at -1 gives 2147483640
    // where rounding would raise a range error. Negative values move up, as -1299 to -1200 shows.
    // For 1.99 with one place the scaled value 19.9 is cut to 19 and divided by 10, which gives
    // 1.9.
    CheckFnRows({
        {&CallFn<ETTruncateFn<int>>, "INTEGER", {{"INTEGER", "-1299"}, {"INTEGER", "-2"}}, "-1200"},
        {&CallFn<ETTruncateFn<int>>, "INTEGER", {{"INTEGER", "2147483647"}, {"INTEGER", "-1"}}, "2147483640"},
        {&CallFn<ETTruncateFn<int>>, "INTEGER", {{"INTEGER", nullptr}, {"INTEGER", "-1"}}, "NULL"},
        {&CallFn<ETTruncateFn<double>>, "DOUBLE", {{"DOUBLE", "1.99"}, {"INTEGER", "1"}}, "1.9"},
        {&CallFn<ETTruncateFn<double>>, "DOUBLE", {{"DOUBLE", "-1.99"}, {"INTEGER", "1"}}, "-1.9"},
        {&CallFn<ETTruncateFn<double>>, "DOUBLE", {{"DOUBLE", "-1299.5"}, {"INTEGER", "-2"}}, "-1200"},
        {&CallFn<ETTruncateFn<float>>, "REAL", {{"REAL", "2.75"}, {"INTEGER", "1"}}, "2.7"},
        {&CallFn<ETTruncateFn<Exact>>,
         "NUMERIC(10,3)",
         {{"NUMERIC(10,3)", "123.456"}, {"INTEGER", "1"}},
         "123.4"},
        {&CallFn<ETTruncateFn<Exact>>,
         "NUMERIC(10,3)",
         {{"NUMERIC(10,3)", "-123.456"}, {"INTEGER", "0"}},
         "-123"},
        // More places than the result's scale: unchanged.
        {&CallFn<ETTruncateFn<Exact>>,
         "NUMERIC(10,3)",
         {{"NUMERIC(10,3)", "123.456"}, {"INTEGER", "5"}},
         "123.456"},
        {&CallFn<ETTruncateFn<Exact>>,
         "NUMERIC(10,0)",
         {{"NUMERIC(10,0)", "12345"}, {"INTEGER", "-2"}},
         "12300"},
        {&CallFn<ETTruncateFn<Exact>>,
         "NUMERIC(10,0)",
         {{"NUMERIC(10,0)", "12345"}, {"INTEGER", "-2147483648"}},
         "0"},
    });
}

TEST(ETRoundFnTest, AgreesWithSqlite)
{
    SQLEngine::Test::SqliteOracle sqlite;
    // These pairs cover halves of both signs, a value that rounds to zero (1e-5 with 3 places) and
    // an exact binary tie: -0.125 with 2 places goes to -0.13.
    const std::pair<const char*, const char*> cases[] = {
        {"2.5", "0"},       {"-2.5", "0"},      {"2.45", "1"},  {"0.3", "1"}, {"-0.125", "2"},
        {"1234.5678", "2"}, {"1234.5678", "0"}, {"-7.77", "1"}, {"1e-5", "3"}};
    for (const auto& c : cases)
    {
        const std::string expected =
            sqlite.Query(std::string("SELECT round(") + c.first + ", " + c.second + ")").at(0).at(0);
        const std::string actual =
            CallFn<ETRoundFn<double>>("DOUBLE", {{"DOUBLE", c.first}, {"INTEGER", c.second}});
        // Both texts are parsed back to doubles because the two sides may print the same number
        // differently. The comparison has no tolerance, so the results must be the same double.
        EXPECT_EQ(std::stod(expected), std::stod(actual)) << c.first << ", " << c.second;
    }
    // SQLite's round answers with a floating value even for an integer, so -17 comes back as
    // "-17.0" and the engine's integer text needs ".0" added to match.
    EXPECT_EQ(sqlite.Query("SELECT round(-17)").at(0).at(0),
              CallFn<ETRoundFn<int>>("INTEGER", {{"INTEGER", "-17"}, {"INTEGER", "0"}}) + ".0");
}

TEST(ETRoundFnTest, LogTextIsTheSameForEveryType)
{
    // The value's type does not appear in the log text, but rounding and truncation must stay
    // distinguishable by name.
    EXPECT_EQ("ETRoundFn", LogTextOf<ETRoundFn<float>>({"REAL", "INTEGER"}));
    EXPECT_EQ("ETRoundFn", LogTextOf<ETRoundFn<Exact>>({"NUMERIC(10,2)", "INTEGER"}));
    EXPECT_EQ("ETTruncateFn", LogTextOf<ETTruncateFn<short>>({"SMALLINT", "INTEGER"}));
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
