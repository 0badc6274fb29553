/*
 * Runs the DOUBLE math functions, the power function and pi over chosen inputs and compares the
 * outcome as text. A row names the call, the result type, typed argument texts and the expected
 * text, where a null pointer stands for NULL and a leading "!" marks the error the call must
 * raise. CheckFnRows works through such tables. The last test needs no table: it asks SQLite for
 * the same function at the same points and compares the numbers.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETree/Value/ETMathFn.h"
#include "tests/SQLEngine/Executor/ETree/Value/ScalarFnTestSupport.h"
#include "tests/SQLEngine/SqliteOracle.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

// Shortens a row for a function with one DOUBLE argument and a DOUBLE result; x may be null to
// pass NULL.
FnRow Unary(FnCall call, const char* x, const char* expected)
{
    return {call, "DOUBLE", {{"DOUBLE", x}}, expected};
}

TEST(ETMathFnTest, DoubleFunctionsCheckTheirDomains)
{
    // An infinite result is an error only when a finite input overflows: exp(1000) is refused
    // while exp(inf) gives inf. Underflow is accepted, so exp(-1000) is 0. Negative zero counts as
    // zero for the cotangent's pole, and the square root hands it back with its sign.
    CheckFnRows({
        Unary(&CallFn<ETACosFn>, "1", "0"),
        Unary(&CallFn<ETACosFn>, "1.0000001", "!ScalarFnDomainError"),
        Unary(&CallFn<ETACosFn>, "-1.5", "!ScalarFnDomainError"),
        Unary(&CallFn<ETACosFn>, "nan", "nan"),
        Unary(&CallFn<ETACosFn>, nullptr, "NULL"),
        Unary(&CallFn<ETASinFn>, "1", "1.5707963267948966"),
        Unary(&CallFn<ETASinFn>, "-1.0000001", "!ScalarFnDomainError"),
        Unary(&CallFn<ETATanFn>, "inf", "1.5707963267948966"),
        Unary(&CallFn<ETCosFn>, "0", "1"),
        Unary(&CallFn<ETSinFn>, "0", "0"),
        Unary(&CallFn<ETTanFn>, "0", "0"),
        Unary(&CallFn<ETCotFn>, "0", "!ScalarFnDomainError"),
        Unary(&CallFn<ETCotFn>, "-0.0", "!ScalarFnDomainError"),
        Unary(&CallFn<ETCotFn>, "1", "0.6420926159343306"),
        Unary(&CallFn<ETDegreesFn>, "3.141592653589793", "180"),
        Unary(&CallFn<ETDegreesFn>, "1e308", "!ScalarFnRangeError"),
        Unary(&CallFn<ETRadiansFn>, "180", "3.141592653589793"),
        Unary(&CallFn<ETExpFn>, "0", "1"),
        Unary(&CallFn<ETExpFn>, "1000", "!ScalarFnRangeError"),
        Unary(&CallFn<ETExpFn>, "-1000", "0"),
        Unary(&CallFn<ETExpFn>, "inf", "inf"),
        Unary(&CallFn<ETLogFn>, "0", "!ScalarFnDomainError"),
        Unary(&CallFn<ETLogFn>, "1", "0"),
        Unary(&CallFn<ETLog10Fn>, "-1", "!ScalarFnDomainError"),
        Unary(&CallFn<ETLog10Fn>, "1000", "3"),
        Unary(&CallFn<ETSqrtFn>, "-0.0", "-0"),
        Unary(&CallFn<ETSqrtFn>, "-1e-300", "!ScalarFnDomainError"),
        Unary(&CallFn<ETSqrtFn>, "2.25", "1.5"),
        {&CallFn<ETATan2Fn>, "DOUBLE", {{"DOUBLE", "0"}, {"DOUBLE", "0"}}, "!ScalarFnDomainError"},
        {&CallFn<ETATan2Fn>, "DOUBLE", {{"DOUBLE", "1"}, {"DOUBLE", "0"}}, "1.5707963267948966"},
        {&CallFn<ETATan2Fn>, "DOUBLE", {{"DOUBLE", "0"}, {"DOUBLE", "-1"}}, "3.141592653589793"},
        {&CallFn<ETATan2Fn>, "DOUBLE", {{"DOUBLE", nullptr}, {"DOUBLE", "0"}}, "NULL"},
    });
}

TEST(ETMathFnTest, PowerByBinaryExponentiation)
{
    const auto power = [](const char* x, const char* n, const char* expected) {
        return FnRow{&CallFn<ETPowerFn>, "DOUBLE", {{"DOUBLE", x}, {"INTEGER", n}}, expected};
    };
    // The exponent's extremes matter here: -2147483648 has no positive counterpart in 32 bits, so
    // plain negation would overflow. A zero exponent gives 1 even for nan, and a zero base with a
    // negative exponent is a domain error. 1e-200 to the -2 would be 1e400, past the DOUBLE range,
    // while 10 to the -400 quietly becomes 0.
    CheckFnRows({
        power("2", "10", "1024"),
        power("2", "-2", "0.25"),
        power("-3", "3", "-27"),
        power("0", "0", "1"),
        power("nan", "0", "1"),
        power("0", "-1", "!ScalarFnDomainError"),
        power("-0.0", "-3", "!ScalarFnDomainError"),
        power("0", "5", "0"),
        power("10", "309", "!ScalarFnRangeError"),
        // Overflow toward negative infinity is refused the same way.
        power("-10", "309", "!ScalarFnRangeError"),
        power("1e-200", "-2", "!ScalarFnRangeError"),
        power("10", "-400", "0"),
        power("1", "-2147483648", "1"),
        power("-1", "2147483647", "-1"),
        power("inf", "2", "inf"),
        power(nullptr, "2", "NULL"),
        power("2", nullptr, "NULL"),
    });
}

TEST(ETMathFnTest, LogTextsAreTheClassNames)
{
    EXPECT_EQ("ETACosFn", LogTextOf<ETACosFn>({"DOUBLE"}));
    EXPECT_EQ("ETLog10Fn", LogTextOf<ETLog10Fn>({"DOUBLE"}));
    EXPECT_EQ("ETSqrtFn", LogTextOf<ETSqrtFn>({"DOUBLE"}));
    EXPECT_EQ("ETATan2Fn", LogTextOf<ETATan2Fn>({"DOUBLE", "DOUBLE"}));
    EXPECT_EQ("ETPowerFn", LogTextOf<ETPowerFn>({"DOUBLE", "INTEGER"}));
}

TEST(ETMathFnTest, PiIsTheNearestDouble)
{
    // Pi takes no arguments, so the node is built directly rather than through CallFn.
    ETPiFn pi;
    EXPECT_EQ("3.141592653589793", EvaluateOnce(pi, "DOUBLE"));
    EXPECT_EQ(u"ETPiFn", pi.GetLogString());
}

TEST(ETMathFnTest, AgreesWithSqlite)
{
    SQLEngine::Test::SqliteOracle sqlite;
    const std::pair<const char*, FnCall> functions[] = {
        {"acos", &CallFn<ETACosFn>}, {"asin", &CallFn<ETASinFn>},       {"atan", &CallFn<ETATanFn>},
        {"cos", &CallFn<ETCosFn>},   {"sin", &CallFn<ETSinFn>},         {"tan", &CallFn<ETTanFn>},
        {"exp", &CallFn<ETExpFn>},   {"ln", &CallFn<ETLogFn>},          {"log10", &CallFn<ETLog10Fn>},
        {"sqrt", &CallFn<ETSqrtFn>}, {"degrees", &CallFn<ETDegreesFn>}, {"radians", &CallFn<ETRadiansFn>}};
    for (const auto& function : functions)
    {
        // The value -0.75 lies outside the domain of ln, log10 and sqrt, so the NULL branch below
        // is exercised too.
        for (const char* x : {"0.5", "0.25", "-0.75"})
        {
            const std::string expected =
                sqlite.Query(std::string("SELECT ") + function.first + "(" + x + ")").at(0).at(0);
            const std::string actual = function.second("DOUBLE", {{"DOUBLE", x}});
            if ("NULL" == expected)
            {
                // SQLite answers NULL outside the domain; the engine raises.
                EXPECT_EQ("!ScalarFnDomainError", actual) << function.first << "(" << x << ")";
                continue;
            }
            const double reference = std::stod(expected);
            // The tolerance is absolute up to a magnitude of 1 and relative above it. For
            // degrees(0.5), about 28.65, it is about 2.9e-13.
            EXPECT_NEAR(reference, std::stod(actual), 1e-14 * std::max(1.0, std::fabs(reference)))
                << function.first << "(" << x << ")";
        }
    }
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
