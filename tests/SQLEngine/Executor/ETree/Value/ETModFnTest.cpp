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
        {&CallFn<ETModFn<unsigned long long>>, "UBIGINT",
         {{"UBIGINT", "18446744073709551615"}, {"UBIGINT", "18446744073709551614"}}, "1"},
        {&CallFn<ETModFn<unsigned char>>, "UTINYINT", {{"UTINYINT", "255"}, {"UTINYINT", "0"}}, "!DivisionByZero"},
        {&CallFn<ETModFn<double>>, "DOUBLE", {{"DOUBLE", "5.5"}, {"DOUBLE", "2"}}, "1.5"},
        {&CallFn<ETModFn<double>>, "DOUBLE", {{"DOUBLE", "-5.5"}, {"DOUBLE", "2"}}, "-1.5"},
        {&CallFn<ETModFn<double>>, "DOUBLE", {{"DOUBLE", "7.25"}, {"DOUBLE", "0.5"}}, "0.25"},
        {&CallFn<ETModFn<double>>, "DOUBLE", {{"DOUBLE", "5"}, {"DOUBLE", "-0.0"}}, "!DivisionByZero"},
        {&CallFn<ETModFn<double>>, "DOUBLE", {{"DOUBLE", "nan"}, {"DOUBLE", "2"}}, "!TDWNumericValueError"},
        {&CallFn<ETModFn<double>>, "DOUBLE", {{"DOUBLE", "5"}, {"DOUBLE", "nan"}}, "!TDWNumericValueError"},
        {&CallFn<ETModFn<float>>, "REAL", {{"REAL", "0.1"}, {"REAL", "0.03"}}, "0.01"},
        {&CallFn<ETModFn<Exact>>, "NUMERIC(10,1)", {{"NUMERIC(10,1)", "7.5"}, {"NUMERIC(10,1)", "2"}}, "1.5"},
        {&CallFn<ETModFn<Exact>>, "NUMERIC(10,1)", {{"NUMERIC(10,1)", "-7.5"}, {"NUMERIC(10,1)", "2"}}, "-1.5"},
        {&CallFn<ETModFn<Exact>>, "NUMERIC(10,1)", {{"NUMERIC(10,1)", "7.5"}, {"NUMERIC(10,1)", "0.0"}},
         "!DivisionByZero"},
    });
}

TEST(ETModFnTest, IntegerRemainderAgreesWithSqlite)
{
    SQLEngine::Test::SqliteOracle sqlite;
    const std::pair<const char*, const char*> cases[] = {{"-7", "2"},  {"7", "-2"},   {"-7", "-2"},
                                                         {"0", "5"},   {"123456789", "1000"},
                                                         {"-9223372036854775807", "3"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(sqlite.Query(std::string("SELECT ") + c.first + " % " + c.second).at(0).at(0),
                  CallFn<ETModFn<long long>>("BIGINT", {{"BIGINT", c.first}, {"BIGINT", c.second}}))
            << c.first << " % " << c.second;
    }
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
