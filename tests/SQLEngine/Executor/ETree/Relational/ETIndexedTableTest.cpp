/*
 * Checks ETIndexedTable, which fetches the rows of a table by the bookmarks a source hands it, so
 * the source decides which rows come and in what order. The tests build a source from one index,
 * from two intersected ones or from a fixed list, wrap it with Table(), open the result and drain
 * it with ReadAll. Rows found through indexes are compared with what m_oracle returns for the same
 * condition in SQL. The fixture keeps access to m_table, so a test can make rows disappear between
 * two reads.
 */
#include "SQLEngine/Executor/ETree/Relational/ETIndexedTable.h"

#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETBookmarkSourceIntersection.h"
#include "SQLEngine/Executor/ETree/ETTreeLog.h"
#include "tests/SQLEngine/Executor/ListBookmarkSource.h"

namespace Orvel {
namespace SQLEngine {
namespace IndexTest {

namespace {

using Support::AutoPtr;
using Support::SharedPtr;

class ETIndexedTableTest : public IndexFixture
{
protected:
    AutoPtr<ETIndexedTable> Table(AutoPtr<ETBookmarkSource> source, bool isOuterJoinOperand = false)
    {
        return AutoPtr<ETIndexedTable>(new ETIndexedTable(SharedPtr<DSIExtResultSet>(m_table.Get()),
                                                          std::move(source), isOuterJoinOperand));
    }

    // a BETWEEN 3 AND 20 from the index on a, intersected with c LIKE 'w1%'
    // from the index on c.
    AutoPtr<ETBookmarkSource> Intersection()
    {
        // Both ends are inclusive, as in BETWEEN, so rows with a equal to 3 or 20 belong to the
        // range.
        AutoPtr<ETBookmarkSource> onA = IndexSource(m_onA, Range({}, INCLUSIVE, "3", INCLUSIVE, "20"));
        // This condition is given no value expressions, which is why the tree text below has two
        // TestValue nodes under the first index and none under the second.
        AutoPtr<ETBookmarkSource> onC =
            IndexSource(m_onC, Fixed({}, [] {
                            return AutoPtr<DSIExtColumnCondition>(
                                new DSIExtColumnPrefixCondition(Support::orvel_wstring(u"w1")));
                        }));
        return AutoPtr<ETBookmarkSource>(
            new ETBookmarkSourceIntersection(std::move(onA), std::move(onC), &m_cancel));
    }
};

// Must select the same rows as Intersection(). The trailing space lets tests append ORDER BY or a
// further AND term directly.
const char* const BOTH = "SELECT * FROM t WHERE a BETWEEN 3 AND 20 AND c LIKE 'w1%' ";

} // namespace

TEST_F(ETIndexedTableTest, OneIndexReadGivesTheRowsOfItsCondition)
{
    AutoPtr<ETIndexedTable> table = Table(IndexSource(m_onA, Range({}, INCLUSIVE, "3", INCLUSIVE, "6")));
    table->Open(0u);
    // Both sides are sorted because this test only asks for the right set of rows, not for an
    // order.
    EXPECT_EQ(m_oracle.QuerySorted("SELECT * FROM t WHERE a BETWEEN 3 AND 6"),
              RelationalTest::Sorted(RelationalTest::ReadAll(*table)));
}

TEST_F(ETIndexedTableTest, TwoIntersectedIndexReadsGiveTheRowsOfBothInRowOrder)
{
    AutoPtr<ETIndexedTable> table = Table(Intersection());
    ETNode* intersection = table->GetChild(0);
    // Neither index yields its bookmarks in order: both are sorted first.
    EXPECT_EQ(ET_NT_SORTED_BOOKMARK_SOURCE, intersection->GetChild(0)->GetNodeType());
    EXPECT_EQ(ET_NT_SORTED_BOOKMARK_SOURCE, intersection->GetChild(1)->GetNodeType());
    EXPECT_EQ(Support::orvel_wstring(u"ETIndexedTable\r\n"
                                     u"    ETBookmarkSourceIntersection\r\n"
                                     u"        ETSortedBookmarkSource\r\n"
                                     u"            ETIndexBookmarkSource\r\n"
                                     u"                ETIndex\r\n"
                                     u"                    ETSeekConditionGenerator\r\n"
                                     u"                        TestValue\r\n"
                                     u"                        TestValue\r\n"
                                     u"        ETSortedBookmarkSource\r\n"
                                     u"            ETIndexBookmarkSource\r\n"
                                     u"                ETIndex\r\n"
                                     u"                    ETSeekConditionGenerator"),
              ETTreeLog::GetTreeText(table.Get()));
    table->Open(0u);
    // Ordering by d is row order, and neither side is sorted afterwards, so the comparison also
    // checks the order of the rows.
    const Rows expected = m_oracle.Query(std::string(BOTH) + "ORDER BY d");
    // The second and the last row are taken out below; with at least four rows they are distinct
    // and others remain around them.
    ASSERT_LT(3u, expected.size());
    EXPECT_EQ(expected, RelationalTest::ReadAll(*table));

    // Reset replays the same rows; rows the table no longer has are passed over.
    table->Reset();
    EXPECT_EQ(expected, RelationalTest::ReadAll(*table));
    // Column 3 is d, a row number counted from one, while m_missing counts from zero: a d of 5
    // names row 4. One gap lies inside the result and one at its end.
    const std::string gone = expected[1][3] + ", " + expected.back()[3];
    m_table->m_missing = {static_cast<uint32_t>(std::stoul(expected[1][3]) - 1),
                          static_cast<uint32_t>(std::stoul(expected.back()[3]) - 1)};
    table->Reset();
    EXPECT_EQ(m_oracle.Query(std::string(BOTH) + "AND d NOT IN (" + gone + ") ORDER BY d"),
              RelationalTest::ReadAll(*table));

    table->Close();
    // A closed table can be opened again and starts from the first bookmark.
    table->Open(0u);
    EXPECT_EQ(m_oracle.Query(std::string(BOTH) + "AND d NOT IN (" + gone + ") ORDER BY d"),
              RelationalTest::ReadAll(*table));
}

TEST_F(ETIndexedTableTest, AnEmptySourceOnTheOuterJoinSideReadsNull)
{
    // With the outer join flag set, a column can still be read after Move has found no row, and it
    // gives NULL.
    AutoPtr<ETIndexedTable> table = Table(AutoPtr<ETBookmarkSource>(new ListBookmarkSource({})), true);
    table->Open(0u);
    EXPECT_FALSE(table->Move(ETMoveRequest()));
    ETDataRequest request(table->GetColumn(2)->GetMetadata(), true);
    EXPECT_FALSE(table->RetrieveData(2, request));
    EXPECT_TRUE(request.GetData()->IsNull());
}

TEST_F(ETIndexedTableTest, DescribesItselfAndRefusesWhatItCannotDo)
{
    // The table owns the source; the raw pointer is kept to read its counters and is valid while
    // the table lives.
    ListBookmarkSource* source = new ListBookmarkSource({2, 0});
    AutoPtr<ETIndexedTable> table = Table(AutoPtr<ETBookmarkSource>(source));
    EXPECT_EQ(ET_NT_INDEXED_TABLE, table->GetNodeType());
    EXPECT_EQ(Support::orvel_wstring(u"ETIndexedTable"), table->GetLogString());
    EXPECT_EQ(1u, table->GetChildCount());
    EXPECT_EQ(source, table->GetChild(0));
    EXPECT_EQ(-1, table->GetRowCount());
    EXPECT_FALSE(table->IsBookmarkable());
    ETMoveRequest previous;
    previous.m_direction = 1;
    EXPECT_THROW(table->GetChild(1), SEInvalidArgumentException);
    EXPECT_THROW(table->Open(1u), SEInvalidArgumentException);
    table->Open(0u);
    EXPECT_THROW(table->Move(previous), SEInvalidArgumentException);
    EXPECT_THROW(table->AppendRow(), SEInvalidOperationException);
    // Neither Open nor the refused calls open the source; that waits until ReadAll asks for rows.
    EXPECT_EQ(0, source->m_opens);
    // The rows follow the list, row 2 before row 0, since the table does not sort bookmarks.
    EXPECT_EQ((Rows{m_rows[2], m_rows[0]}), RelationalTest::ReadAll(*table));
    EXPECT_EQ(1, source->m_opens);
    table->Close();
    EXPECT_EQ(1, source->m_closes);
    EXPECT_THROW(Table(AutoPtr<ETBookmarkSource>()), SEInvalidArgumentException);
}

} // namespace IndexTest
} // namespace SQLEngine
} // namespace Orvel
