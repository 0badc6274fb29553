#include "SQLEngine/Executor/ETTemporaryTableUtilities.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/SQLEngine/Executor/TemporaryTable/TemporaryTableTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

std::string ValueOf(int row, int column)
{
    return std::string(1 + (row + column) % 20, static_cast<char>('a' + column)) + std::to_string(row);
}

} // namespace

// A join's inner relation of text columns described at the data store's
// default length (4000) with short values stays in memory, as a cached table
// keeps it (2 MiB blocks, 16 resident), and reads back in any order.
TEST(ETTemporaryTableUtilitiesTest, WideTextRowsOfAnInnerRelationStayInMemory)
{
    constexpr int ROWS = 20000;
    std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{12, 4000}, {12, 4000}, {-5, 0}});
    Support::AutoPtr<ETTemporaryTable> table = MakeTemporaryTable(columns.get(), nullptr, 2097152, 16, false);
    std::vector<Support::AutoPtr<Support::SqlData>> holders;
    for (uint16_t i = 0; i < 3; ++i)
    {
        holders.push_back(MakeHolder(columns->GetColumn(i)));
    }
    for (int row = 0; row < ROWS; ++row)
    {
        table->AppendRow(true);
        for (uint16_t column = 0; column < 2; ++column)
        {
            SetText(*holders[column], ValueOf(row, column));
            table->WriteData(column, holders[column].Get(), 0);
        }
        SetValue(*holders[2], static_cast<int64_t>(row));
        table->WriteData(2, holders[2].Get(), 0);
    }
    EXPECT_FALSE(table->GetStore().HasSwapStore());
    int mismatches = 0;
    for (int pass = 0; pass < 2; ++pass)
    {
        // Forward, then backward from the last row.
        for (int step = 0; step < ROWS; ++step)
        {
            const int row = (0 == pass) ? step : ROWS - 1 - step;
            ASSERT_TRUE(table->Move(TemporaryTable::DIRECTION_ABSOLUTE, row));
            for (uint16_t column = 0; column < 2; ++column)
            {
                table->RetrieveData(column, holders[column].Get(), 0, -1);
                mismatches += (ValueOf(row, column) != GetText(*holders[column])) ? 1 : 0;
            }
            table->RetrieveData(2, holders[2].Get(), 0, -1);
            mismatches += (row != GetValue<int64_t>(*holders[2])) ? 1 : 0;
        }
    }
    EXPECT_EQ(0, mismatches);
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
