/*
 * Builds views over a three-column base from lists of base indexes and checks that each position
 * yields the base's own column object, with out-of-range positions and unusable lists throwing.
 */
#include "SQLEngine/Executor/TemporaryTable/ColumnSubsetView.h"

#include <gtest/gtest.h>

#include "Support/InvalidArgumentException.h"
#include "tests/SQLEngine/Executor/TemporaryTable/TemporaryTableTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

TEST(ColumnSubsetViewTest, ShowsChosenColumnsInOrder)
{
    std::unique_ptr<DSI::DSIResultSetColumns> base = MakeColumns({{4, 0}, {12, 5}, {8, 0}});
    // Index 2 repeats, so positions 0 and 2 must share one base column.
    ColumnSubsetView view({2, 0, 2}, base.get());
    ASSERT_EQ(3, view.GetColumnCount());
    EXPECT_EQ(base->GetColumn(2), view.GetColumn(0));
    EXPECT_EQ(base->GetColumn(0), view.GetColumn(1));
    EXPECT_EQ(base->GetColumn(2), view.GetColumn(2));
    EXPECT_THROW(view.GetColumn(3), Support::InvalidArgumentException);

    ColumnSubsetView empty({}, base.get());
    EXPECT_EQ(0, empty.GetColumnCount());
    EXPECT_THROW(empty.GetColumn(0), Support::InvalidArgumentException);

    // Base indexes end at 2, so 3 fails at construction, before any lookup.
    EXPECT_THROW(ColumnSubsetView({0, 3}, base.get()), Support::InvalidArgumentException);
    // Every index here is valid; the list's length alone causes the throw.
    EXPECT_THROW(ColumnSubsetView(std::vector<uint16_t>(65535, 0), base.get()), Support::InvalidArgumentException);
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
