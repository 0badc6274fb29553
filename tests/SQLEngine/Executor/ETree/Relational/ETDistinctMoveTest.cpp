#include <algorithm>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "DSI/MemoryManager.h"
#include "SQLEngine/Executor/ETree/Relational/ETDistinctMove.h"
#include "SQLEngine/Executor/ETree/Relational/ETProject.h"
#include "SQLEngine/Executor/ETree/Relational/ETRowListener.h"
#include "tests/SQLEngine/Executor/ETree/Relational/RelationalTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace RelationalTest {
namespace {

using Support::AutoPtr;

// Counts the rows of each run.
class CountingListener : public ETRowListener
{
public:
    void OnRow() override { ++m_rows; }

    int64_t m_rows = 0;
};

class ETDistinctMoveTest : public RelationalFixture
{
protected:
    // Keys of the two columns that agree past their first 256 bytes fall
    // together only when their whole values are equal.
    void ExpectDistinctWholeValues(const std::vector<ColumnDefinition>& columns);

    // SELECT DISTINCT over the chosen columns of the main table: a
    // projection, sorted on every column, cut into runs.
    AutoPtr<ETDistinctMove> Distinct(const std::vector<uint16_t>& chosen)
    {
        TypedRows* table = NewMain();
        AutoPtr<ETValueList> values(new ETValueList());
        std::vector<ColumnDefinition> definitions;
        std::vector<std::string> types;
        std::vector<uint16_t> keys;
        for (uint16_t column : chosen)
        {
            values->AddElement(Column(table, column));
            definitions.push_back(MainColumns()[column]);
            types.push_back(MainColumns()[column].m_sqlType == SQL_VARCHAR  ? "VARCHAR(20)"
                            : MainColumns()[column].m_sqlType == SQL_DOUBLE ? "DOUBLE"
                                                                            : "BIGINT");
            keys.push_back(static_cast<uint16_t>(keys.size()));
        }
        AutoPtr<ETRelationalExpr> project(
            new ETProject(AutoPtr<ETRelationalExpr>(table), std::move(values), AEList(types)));
        return AutoPtr<ETDistinctMove>(new ETDistinctMove(
            Sort(std::move(project), {}, definitions), MakeTypedColumns(definitions), keys, MakeContext()));
    }
};

TEST_F(ETDistinctMoveTest, DistinctRowsAsSqliteGivesThem)
{
    struct Case
    {
        const char* m_columns;
        std::vector<uint16_t> m_chosen;
    };
    // Rows that differ only in columns not selected come once; NULLs are
    // equal to each other.
    const Case cases[] = {{"a", {0}}, {"c", {2}}, {"a, c", {0, 2}}, {"c, a, b", {2, 0, 1}}};
    for (const Case& test : cases)
    {
        AutoPtr<ETDistinctMove> distinct = Distinct(test.m_chosen);
        const Rows expected = m_oracle.Query(std::string("SELECT DISTINCT ") + test.m_columns +
                                             " FROM t ORDER BY " + test.m_columns);
        EXPECT_EQ(expected, OpenAndRead(*distinct)) << test.m_columns;
        // Reset starts the runs again.
        distinct->Reset();
        EXPECT_EQ(expected, ReadAll(*distinct)) << test.m_columns;
        EXPECT_FALSE(distinct->Move(ETMoveRequest()));
        EXPECT_EQ(-1, distinct->GetRowCount());
    }
}

TEST_F(ETDistinctMoveTest, TheListenerSeesEveryRowOfEachRun)
{
    AutoPtr<ETDistinctMove> distinct = Distinct({0, 2});
    CountingListener listener;
    distinct->SetRowListener(&listener);
    distinct->Open(0u);
    std::vector<std::vector<std::string>> counted;
    while (distinct->Move(ETMoveRequest()))
    {
        counted.push_back({std::to_string(listener.m_rows)});
        EXPECT_EQ(listener.m_rows, distinct->GetRunLength());
        listener.m_rows = 0;
    }
    EXPECT_EQ(m_oracle.Query("SELECT COUNT(*) FROM t GROUP BY a, c ORDER BY a, c"), counted);
    EXPECT_EQ(u"ETDistinctMove", distinct->GetLogString().ToStdWString());
}

TEST_F(ETDistinctMoveTest, KeysComparedAsTheEngineComparesThem)
{
    // Trailing blanks compare equal (SQLite would keep "x" and "x  " apart).
    const std::vector<ColumnDefinition> columns = {{"v", SQL_VARCHAR, 20}, {"n", SQL_BIGINT, 0}};
    struct Case
    {
        Rows m_input;
        std::vector<std::string> m_keys;
    };
    // Which of the equal values stands for the run is open: the keys are
    // shown without trailing blanks.
    const Case cases[] = {{{{"x", "1"}, {"x  ", "2"}, {"y", "3"}, {"y ", "4"}}, {"x", "y"}},
                          {{{"NULL", "1"}, {"NULL", "2"}, {"", "3"}}, {"NULL", ""}},
                          {{{"b", "1"}, {"a", "2"}, {"b", "3"}, {"a ", "4"}, {"c", "5"}}, {"a", "b", "c"}},
                          {{}, {}},
                          {{{"only", "1"}}, {"only"}}};
    for (const Case& test : cases)
    {
        AutoPtr<ETRelationalExpr> sorted =
            Sort(AutoPtr<ETRelationalExpr>(new TypedRows(columns, test.m_input)), {{0, true}}, columns);
        ETDistinctMove distinct(std::move(sorted), MakeTypedColumns({columns[0]}), {0}, nullptr);
        std::vector<std::string> keys;
        for (const std::vector<std::string>& row : OpenAndRead(distinct))
        {
            keys.push_back(row[0].substr(0, row[0].find_last_not_of(' ') + 1));
        }
        EXPECT_EQ(test.m_keys, keys) << test.m_input.size();
    }
}

TEST_F(ETDistinctMoveTest, ASortThatDropsDuplicatesGivesTheSameRows)
{
    // 701 distinct rows once each, then 300 of them again: NULLs where
    // another row has the same value in another column, texts equal but for
    // trailing blanks. The fill's set of rows seen may have all the room it
    // needs, run out of it after 512 rows, or have none.
    const std::vector<ColumnDefinition> columns = {
        {"v", SQL_VARCHAR, 20}, {"w", SQL_VARCHAR, 20}, {"n", SQL_BIGINT, 0}};
    Rows input = {{"ab", "NULL", "1"}, {"NULL", "ab", "1"}};
    for (int i = 0; i < 1001; ++i)
    {
        const int key = (i < 701) ? (i * 7) % 701 : (i * 13) % 300;
        input.push_back(
            {(0 == key % 50) ? "NULL" : "w" + std::to_string(key % 90) + ((0 == key % 3) ? " " : ""),
             (0 == key % 7) ? "NULL" : "x" + std::to_string(key % 5),
             (0 == key % 61) ? "NULL" : std::to_string(key / 90)});
    }
    AutoPtr<ETRelationalExpr> plain =
        Sort(AutoPtr<ETRelationalExpr>(new TypedRows(columns, input)), {}, columns);
    ETDistinctMove reference(std::move(plain), MakeTypedColumns(columns), {0, 1, 2}, nullptr);
    const Rows expected = OpenAndRead(reference);
    ASSERT_LT(600u, expected.size());
    const uint64_t rooms[] = {1 << 24, 8192 + 65536 + 2 * DSI::MemoryManager::BUFFER_OVERHEAD + 100, 100};
    for (uint64_t room : rooms)
    {
        DSI::MemoryManager manager(room, 100);
        AutoPtr<ETRelationalExpr> sort =
            Sort(AutoPtr<ETRelationalExpr>(new TypedRows(columns, input)), {}, columns);
        static_cast<ETSort*>(sort.Get())->SetDroppingDuplicates(true, &manager);
        ETDistinctMove distinct(std::move(sort), MakeTypedColumns(columns), {0, 1, 2}, nullptr);
        EXPECT_EQ(expected, OpenAndRead(distinct)) << room;
        distinct.Close();
        EXPECT_EQ(0u, manager.GetUsed()) << room;
    }
}

TEST_F(ETDistinctMoveTest, LongKeysFallTogetherOnlyWhenTheirWholeValuesAreEqual)
{
    // Long values keep their first 256 bytes in the rows, and values longer
    // than their columns' declared lengths what fits their cells (here 200
    // bytes of UTF-8 text, 150 bytes): these agree on those and more, and
    // differ in their last byte.
    for (const std::vector<ColumnDefinition>& columns :
         {std::vector<ColumnDefinition>{{"v", SQL_LONGVARCHAR, 0}, {"b", SQL_LONGVARBINARY, 0}},
          std::vector<ColumnDefinition>{{"v", SQL_VARCHAR, 50}, {"b", SQL_VARBINARY, 150}}})
    {
        ExpectDistinctWholeValues(columns);
    }
}

void ETDistinctMoveTest::ExpectDistinctWholeValues(const std::vector<ColumnDefinition>& columns)
{
    std::vector<std::string> values;
    for (size_t count : {100, 256, 300, 1000})
    {
        values.push_back(std::string(count, 'a') + "x");
        values.push_back(std::string(count, 'a') + "y");
    }
    std::set<std::vector<std::string>> distinctRows;
    Rows input;
    for (size_t i = 0; i < values.size(); ++i)
    {
        for (size_t j = 0; j < values.size(); ++j)
        {
            if (0 == (i + j) % 3)
            {
                distinctRows.insert({values[i], values[j]});
                input.insert(input.end(), 3, {values[i], values[j]});
            }
        }
    }
    std::shuffle(input.begin(), input.end(), std::mt19937(7));
    const Rows expected(distinctRows.begin(), distinctRows.end());
    for (bool isDropping : {false, true})
    {
        DSI::MemoryManager manager(1 << 24, 100);
        AutoPtr<ETRelationalExpr> sort = Sort(AutoPtr<ETRelationalExpr>(new TypedRows(columns, input)), {}, columns);
        static_cast<ETSort*>(sort.Get())->SetDroppingDuplicates(isDropping, &manager);
        ETDistinctMove distinct(std::move(sort), MakeTypedColumns(columns), {0, 1}, nullptr);
        EXPECT_EQ(expected, OpenAndRead(distinct)) << isDropping << " " << columns[0].m_sqlType;
    }
}

TEST_F(ETDistinctMoveTest, AKeyTooLongToStoreIsReadFromTheInput)
{
    // The key store holds what the column's length allows; a longer value
    // comes whole from the input, which stands on the run's last row.
    const std::vector<ColumnDefinition> input = {{"v", SQL_VARCHAR, 20}};
    const std::vector<ColumnDefinition> key = {{"v", SQL_VARCHAR, 4}};
    AutoPtr<ETRelationalExpr> sorted =
        Sort(AutoPtr<ETRelationalExpr>(
                 new TypedRows(input, {{"zz"}, {"abcdefghijklmnopqrstuvwx"}, {"abcdefghijklmnopqrstuvwx"}})),
             {{0, true}}, input);
    ETDistinctMove distinct(std::move(sorted), MakeTypedColumns(key), {0}, nullptr);
    EXPECT_EQ(Rows({{"abcdefghijklmnopqrstuvwx"}, {"zz"}}), OpenAndRead(distinct));
}

// Keys of columns declared as long as a data source allows take the memory of
// their values, not of their declared length; values past what a cell holds
// still fall together only when whole values are equal.
TEST_F(ETDistinctMoveTest, KeysDeclaredLongTakeTheRoomOfTheirValues)
{
    const std::vector<ColumnDefinition> columns = {{"v", SQL_VARCHAR, 67108864}, {"b", SQL_VARBINARY, 67108864}};
    const std::string longX = std::string(40000, 'a') + "x";
    const std::string longY = std::string(40000, 'a') + "y";
    DSI::MemoryManager* manager = DSI::MemoryManager::GetInstance();
    manager->ResetPeakUsed();
    const uint64_t before = manager->GetUsed();
    AutoPtr<ETRelationalExpr> sort =
        Sort(AutoPtr<ETRelationalExpr>(new TypedRows(columns, {{"b", longY}, {longX, "b"}, {longY, "b"}, {"b", longY},
                                                               {longX, "b"}, {"", ""}})),
             {}, columns);
    ETDistinctMove distinct(std::move(sort), MakeTypedColumns(columns), {0, 1}, nullptr);
    EXPECT_EQ(Rows({{"", ""}, {longX, "b"}, {longY, "b"}, {"b", longY}}), OpenAndRead(distinct));
    EXPECT_LE(manager->GetPeakUsed() - before, uint64_t(4) << 20);
}

TEST_F(ETDistinctMoveTest, GotoBookmarkTakesTheKeysOfTheRow)
{
    AutoPtr<ETDistinctMove> distinct = Distinct({0});
    distinct->Open(0u);
    ASSERT_TRUE(distinct->Move(ETMoveRequest()));
    ASSERT_TRUE(distinct->Move(ETMoveRequest()));
    ASSERT_EQ(8u, distinct->GetBookmarkSize());
    unsigned char bookmark[8];
    distinct->GetBookmark(bookmark);
    EXPECT_FALSE(distinct->IsBookmarkable());
    const Rows rest = ReadAll(*distinct);
    ASSERT_FALSE(rest.empty());
    ASSERT_TRUE(distinct->GotoBookmark(bookmark));
    ETDataRequest request(Type("BIGINT"), false);
    request.SetMaxSize(-1);
    distinct->RetrieveData(0, request);
    EXPECT_EQ("0", FormatValue(*request.GetData(), SQL_BIGINT));
    // The same bookmark again does not move.
    EXPECT_TRUE(distinct->GotoBookmark(bookmark));
}

TEST_F(ETDistinctMoveTest, RequiresKeys)
{
    EXPECT_THROW(ETDistinctMove(AutoPtr<ETRelationalExpr>(NewMain()), MakeTypedColumns({}), {}, nullptr),
                 SEInvalidArgumentException);
    EXPECT_THROW(
        ETDistinctMove(AutoPtr<ETRelationalExpr>(NewMain()), std::unique_ptr<DSI::IColumns>(), {0}, nullptr),
        SEInvalidArgumentException);
    EXPECT_THROW(ETDistinctMove(AutoPtr<ETRelationalExpr>(NewMain()), MakeTypedColumns({MainColumns()[0]}),
                                {0, 1}, nullptr),
                 SEInvalidArgumentException);
}

} // namespace
} // namespace RelationalTest
} // namespace SQLEngine
} // namespace Orvel
