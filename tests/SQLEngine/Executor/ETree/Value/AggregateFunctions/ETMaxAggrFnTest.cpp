/*
 * Checks MAX and MIN over fixed-size and character operands. Most of it is tables handed to
 * RunCases, where an entry gives the function, operand type, result type, rows and expected text;
 * the last test drives a node itself to read a long result piece by piece. The two kinds of
 * operand treat ties differently: fixed-size values keep the later of two equals, character values
 * the first, so the order of the rows in an entry matters.
 */
#include <gtest/gtest.h>

#include "tests/SQLEngine/Executor/ETree/Value/AggregateFunctions/AggregateTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

// NULL rows are skipped, and a group without any other value gives NULL. The result is the winning
// value itself, shown with its own digits.
TEST(ETMaxAggrFnTest, ExtremesOfEveryFixedSizeType)
{
    // Many rows are chosen so that a wrong comparison picks the other one. 255 read as a signed
    // byte is -1 and would lose to 1; the same holds for the top values of the wider unsigned
    // types. Fractions compare by size and not by digits: .5 is 500000000 nanoseconds against
    // 250000000 for .25, though 5 is less than 25. An interval's sign covers all its fields, so
    // -0-01 is one month below 0-00.
    RunCases({
        {"MAX", "INTEGER", "INTEGER", {}, "NULL"},
        {"MIN", "INTEGER", "INTEGER", {nullptr, nullptr}, "NULL"},
        {"MAX", "INTEGER", "INTEGER", {nullptr, "3", nullptr, "-7"}, "3"},
        {"MIN", "INTEGER", "INTEGER", {nullptr, "3", nullptr, "-7"}, "-7"},
        {"MAX", "TINYINT", "TINYINT", {"-1", "1"}, "1"},
        {"MAX", "UTINYINT", "UTINYINT", {"255", "1"}, "255"},
        {"MIN", "BIT", "BIT", {"1", "0"}, "0"},
        {"MIN", "SMALLINT", "SMALLINT", {"5", "-32768"}, "-32768"},
        {"MAX", "USMALLINT", "USMALLINT", {"65535", "1"}, "65535"},
        {"MAX", "UINTEGER", "UINTEGER", {"4294967295", "1"}, "4294967295"},
        {"MIN", "BIGINT", "BIGINT", {"-9223372036854775808", "0"}, "-9223372036854775808"},
        {"MAX", "UBIGINT", "UBIGINT", {"18446744073709551615", "1"}, "18446744073709551615"},
        {"MIN", "REAL", "REAL", {"0.5", "-0.25"}, "-0.25"},
        // NaN follows every number, wherever it stands in the group.
        {"MAX", "DOUBLE", "DOUBLE", {"1.0", "nan", "2.0"}, "nan"},
        {"MAX", "DOUBLE", "DOUBLE", {"1.0", "2.0", "nan"}, "nan"},
        {"MIN", "DOUBLE", "DOUBLE", {"nan", "2.0", "1.0"}, "1"},
        {"MIN", "DOUBLE", "DOUBLE", {"nan", "nan"}, "nan"},
        // Of equal values the later is kept.
        {"MAX", "DECIMAL(10,2)", "DECIMAL(10,2)", {"1.5", "1.50"}, "1.50"},
        {"MIN", "DECIMAL(10,2)", "DECIMAL(10,2)", {"-1.5", "2", "-1.25"}, "-1.5"},
        {"MIN", "DOUBLE", "DOUBLE", {"0", "-0"}, "-0"},
        {"MIN", "DATE", "DATE", {"0001-01-01", "-0044-03-15"}, "-0044-03-15"},
        {"MAX", "DATE", "DATE", {"2020-02-29", "2020-12-01", "1999-12-31"}, "2020-12-01"},
        {"MAX",
         "TIMESTAMP",
         "TIMESTAMP",
         {"2020-01-01 10:00:00.5", "2020-01-01 10:00:00.25"},
         "2020-01-01 10:00:00.500000000"},
        {"MAX", "DAY(2)", "DAY(2)", {"-5", "3"}, "3"},
        {"MIN", "DAY(2)", "DAY(2)", {"-5", "-7"}, "-7"},
        {"MAX", "DAY TO HOUR(2)", "DAY TO HOUR(2)", {"1 23", "2 00"}, "2 00"},
        {"MIN", "YEAR TO MONTH(2)", "YEAR TO MONTH(2)", {"1-01", "-0-01", "0-00"}, "-0-01"},
        {"MAX", "SECOND(2,3)", "SECOND(2,3)", {"1.5", "1.25"}, "1.500"},
        {"MIN", "MINUTE TO SECOND(2,2)", "MINUTE TO SECOND(2,2)", {"1:00.50", "-1:00.50"}, "-1:00.50"},
    });
}

TEST(ETMaxAggrFnTest, CharacterExtremesUnderTheDefaultCollation)
{
    // The strings differ only in their 301st character. A comparison of a shorter prefix would see
    // a tie and keep the first value, which is the wrong one in both LONGVARCHAR entries below;
    // swapping their rows would hide that.
    const std::string long1 = std::string(300, 'a') + "b";
    const std::string long2 = std::string(300, 'a') + "c";
    // An empty string is a value, so MAX over NULL and "" is "" and not NULL. Case counts, with
    // "a" after "A".
    RunCases({
        {"MAX", "VARCHAR", "VARCHAR", {}, "NULL"},
        {"MIN", "VARCHAR", "VARCHAR", {nullptr}, "NULL"},
        // Trailing blanks do not count; a tie keeps the first value.
        {"MAX", "VARCHAR", "VARCHAR", {"b", "abc", "b  "}, "b"},
        {"MIN", "VARCHAR", "VARCHAR", {"abc", "ab"}, "ab"},
        {"MAX", "VARCHAR", "VARCHAR", {"a", "A"}, "a"},
        {"MAX", "VARCHAR", "VARCHAR", {nullptr, ""}, ""},
        {"MIN", "WVARCHAR", "WVARCHAR", {"pear", "apple", nullptr}, "apple"},
        {"MAX", "CHAR", "CHAR", {"x", "xy"}, "xy"},
        // Long values are compared whole, not by a prefix.
        {"MAX", "LONGVARCHAR", "LONGVARCHAR", {long1.c_str(), long2.c_str()}, long2.c_str()},
        {"MIN", "LONGVARCHAR", "LONGVARCHAR", {long2.c_str(), long1.c_str()}, long1.c_str()},
    });
}

TEST(ETMaxAggrFnTest, CharacterResultIsReadInPieces)
{
    Support::AutoPtr<Support::SqlTypeMetadata> type = MakeType("LONGVARCHAR");
    // Three different blocks of 100 characters, so a piece taken from a wrong offset shows up in
    // the joined text.
    const std::string value = std::string(100, 'a') + std::string(100, 'b') + std::string(100, 'c');
    // The shared pointer made below takes the column over; the raw pointer is kept only to move
    // the row.
    GroupColumn* column = new GroupColumn(*type, {"a", value.c_str()});
    Support::SharedPtr<ETAggregateFn> node =
        MakeAggregate("MAX", Support::SharedPtr<ETValueExpr>(column), type.Get());
    node->Reset();
    for (column->m_row = 0; column->m_row < 2; ++column->m_row)
    {
        node->Update();
    }
    EXPECT_EQ(SE_FUNCT_MAX, node->GetAggrFunctionType());
    EXPECT_EQ("ETExtremeCharAggrFn", node->GetLogString().ToUtf8String());
    ETDataRequest request(type.Get(), false);
    request.SetMaxSize(100);
    std::string read;
    // Reads at 0, 100 and 200. RetrieveData returns true while more follows, so the answers are
    // true, true, false: the last piece ends exactly at 300 and no further empty read is needed.
    for (int64_t offset = 0; offset < 300; offset += 100)
    {
        request.SetOffset(offset);
        request.GetData()->SetNull(false);
        EXPECT_EQ(offset < 200, node->RetrieveData(request)) << offset;
        read += ValueText(*request.GetData());
    }
    EXPECT_EQ(value, read);
    node->Reset();
    // The loop left the offset at 200, so it goes back to the start, and the null flag is cleared
    // so that only the node can set it.
    request.SetOffset(0);
    request.GetData()->SetNull(false);
    node->RetrieveData(request);
    EXPECT_TRUE(request.GetData()->IsNull());
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
