#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETree/Relational/ETSelect.h"
#include "SQLEngine/Executor/ETree/Relational/ETSort.h"
#include "Support/ErrorException.h"
#include "tests/SQLEngine/Executor/ETree/Relational/RelationalTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace RelationalTest {
namespace {

using Support::AutoPtr;

class ETSortTest : public RelationalFixture
{};

TEST_F(ETSortTest, OrdersAsSqliteDoes)
{
    struct Case
    {
        const char* m_orderBy;
        std::vector<ETSortColumn> m_keys;
    };
    // The unique last key makes the order total; with the default NULL
    // collation NULLs come first ascending and last descending, as in SQLite.
    const Case cases[] = {{"a, d", {{0, true}, {3, true}}},
                          {"a DESC, d", {{0, false}, {3, true}}},
                          {"c DESC, b, d DESC", {{2, false}, {1, true}, {3, false}}},
                          {"b, c, a DESC, d", {{1, true}, {2, true}, {0, false}, {3, true}}},
                          {"d DESC", {{3, false}}}};
    for (const Case& test : cases)
    {
        AutoPtr<ETRelationalExpr> sort =
            Sort(AutoPtr<ETRelationalExpr>(NewMain()), test.m_keys, MainColumns(), MakeContext());
        EXPECT_EQ(m_oracle.Query(std::string("SELECT * FROM t ORDER BY ") + test.m_orderBy),
                  OpenAndRead(*sort))
            << test.m_orderBy;
        EXPECT_EQ(300, sort->GetRowCount());
    }
    // No key: every column ascending, in column order.
    AutoPtr<ETRelationalExpr> all = Sort(AutoPtr<ETRelationalExpr>(NewMain()), {});
    EXPECT_EQ(m_oracle.Query("SELECT * FROM t ORDER BY a, b, c, d"), OpenAndRead(*all));
    EXPECT_EQ(u"ETSort: 0 ASC 1 ASC 2 ASC 3 ASC", all->GetLogString().ToStdWString());
}

TEST_F(ETSortTest, NullsArePlacedByTheConnectionsNullCollation)
{
    struct Case
    {
        uint16_t m_collation;
        bool m_isAscending;
        const char* m_order;
    };
    // Collations: 0 high, 1 low, 2 start, 4 end.
    const Case cases[] = {{0, true, "1 2 3 NULL NULL"}, {0, false, "NULL NULL 3 2 1"},
                          {1, true, "NULL NULL 1 2 3"}, {1, false, "3 2 1 NULL NULL"},
                          {2, true, "NULL NULL 1 2 3"}, {2, false, "NULL NULL 3 2 1"},
                          {4, true, "1 2 3 NULL NULL"}, {4, false, "3 2 1 NULL NULL"}};
    const std::vector<ColumnDefinition> columns = {{"a", SQL_BIGINT, 0}};
    for (const Case& test : cases)
    {
        m_connection->SetProperty(89, Support::AttributeData::MakeNewUInt16AttributeData(test.m_collation));
        TypedRows* rows = new TypedRows(columns, {{"3"}, {"NULL"}, {"1"}, {"NULL"}, {"2"}});
        AutoPtr<ETRelationalExpr> sort =
            Sort(AutoPtr<ETRelationalExpr>(rows), {{0, test.m_isAscending}}, columns, MakeContext());
        std::string order;
        for (const std::vector<std::string>& row : OpenAndRead(*sort))
        {
            order += (order.empty() ? "" : " ") + row[0];
        }
        EXPECT_EQ(test.m_order, order) << test.m_collation << (test.m_isAscending ? " ASC" : " DESC");
    }
}

TEST_F(ETSortTest, SortsAgainOnlyAfterAnOuterRowMoved)
{
    // The inner rows of the outer row's key, in descending order of the word:
    // the materializer registers the sort with the outer relation.
    AutoPtr<TypedRows> outerRows(NewMain());
    TypedRows* outer = outerRows.Get();
    outer->Open(0u);
    TypedRows* inner = NewMain();
    AutoPtr<ETRelationalExpr> select(new ETSelect(AutoPtr<ETRelationalExpr>(inner),
                                                  Compare(EQ, "BIGINT", Column(inner, 0), Column(outer, 0))));
    ETSort sort(std::move(select), MakeTypedColumns(MainColumns()), {{2, false}, {3, true}}, &m_cancel,
                nullptr);
    EXPECT_EQ(1, inner->m_readOnceNotices);
    EXPECT_TRUE(sort.IsInvalidated());
    outer->AddCacheInvalidationListener(&sort);

    ASSERT_TRUE(outer->Move(ETMoveRequest()));
    sort.Open(0u);
    EXPECT_FALSE(sort.IsInvalidated());
    const std::string key = m_rows[0][0];
    const Rows first = m_oracle.Query("SELECT * FROM t WHERE a = " + key + " ORDER BY c DESC, d");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, ReadAll(sort));
    const int moves = inner->m_moves;

    // Replayed without reading the input while the outer row stays.
    sort.Reset();
    EXPECT_EQ(first, ReadAll(sort));
    EXPECT_EQ(moves, inner->m_moves);
    EXPECT_EQ(0, inner->m_resets);

    // Once the outer row moved, Reset sorts again when the rows are read,
    // not at once: a nested loop resets its inner side while the outer side
    // may have no row to read (before its first row, past its last).
    ASSERT_TRUE(outer->Move(ETMoveRequest()));
    EXPECT_TRUE(sort.IsInvalidated());
    sort.Reset();
    EXPECT_EQ(1, inner->m_resets);
    EXPECT_EQ(moves, inner->m_moves);
    EXPECT_EQ(m_oracle.Query("SELECT * FROM t WHERE a = " + m_rows[1][0] + " ORDER BY c DESC, d"),
              ReadAll(sort));
    EXPECT_LT(moves, inner->m_moves);

    // Close empties the table: the next Open reads the input again.
    sort.Close();
    EXPECT_EQ(1, inner->m_closes);
    EXPECT_EQ(0, sort.GetRowCount());
    sort.Open(0u);
    EXPECT_EQ(2, inner->m_opens);
    EXPECT_FALSE(ReadAll(sort).empty());
}

TEST_F(ETSortTest, BookmarksNameRowsOfTheSortedTable)
{
    AutoPtr<ETRelationalExpr> sort = Sort(AutoPtr<ETRelationalExpr>(NewMain()), {{3, false}});
    sort->Open(0u);
    EXPECT_TRUE(sort->IsBookmarkable());
    ASSERT_EQ(8u, sort->GetBookmarkSize());
    ReadAll(*sort, 5);
    unsigned char bookmark[8];
    sort->GetBookmark(bookmark);
    const Rows rest = ReadAll(*sort);
    ASSERT_TRUE(sort->GotoBookmark(bookmark));
    const Rows again = ReadAll(*sort);
    EXPECT_EQ(rest, again);
    EXPECT_EQ("295", rest.at(0).at(3));

    const uint64_t past = 300;
    std::memcpy(bookmark, &past, sizeof(past));
    EXPECT_FALSE(sort->GotoBookmark(bookmark));
    EXPECT_EQ(4, sort->GetColumns()->GetColumnCount());
    EXPECT_THROW(sort->GetColumn(4), SEInvalidArgumentException);
}

TEST_F(ETSortTest, CancelStopsFillingAndReading)
{
    // The plain fill, and the fill of a DISTINCT that drops rows seen.
    for (bool isDropping : {false, true})
    {
        AutoPtr<ETRelationalExpr> sort =
            Sort(AutoPtr<ETRelationalExpr>(NewMain()),
                 isDropping ? std::vector<ETSortColumn>{} : std::vector<ETSortColumn>{{3, true}});
        static_cast<ETSort*>(sort.Get())->SetDroppingDuplicates(isDropping);
        m_cancel = true;
        try
        {
            sort->Open(0u);
            ADD_FAILURE() << "no cancel " << isDropping;
        }
        catch (const Support::ErrorException& error)
        {
            EXPECT_EQ(u"OperationCanceled", error.GetMessageKey().ToStdWString());
        }
        m_cancel = false;
        sort->Open(0u);
        m_cancel = true;
        EXPECT_THROW(sort->Move(ETMoveRequest()), Support::ErrorException);
        m_cancel = false;
        EXPECT_TRUE(sort->Move(ETMoveRequest()));
    }

    EXPECT_THROW(
        ETSort(AutoPtr<ETRelationalExpr>(NewMain()), std::unique_ptr<DSI::IColumns>(), {}, nullptr, nullptr),
        SEInvalidArgumentException);
}

} // namespace
} // namespace RelationalTest
} // namespace SQLEngine
} // namespace Orvel
