/*
 * Exercises ETIndexedResult, which copies the rows of an operand into a table indexed on key
 * expressions and answers seeks from it. The first seek may stream matches while the operand is
 * still being read; once the operand is at its end it is closed, and later seeks use the index
 * alone. SetKeyInfo has to come before Open, and a row is read only after a Seek or Move that
 * returned true. The tests watch the operand's counters to see how often it was opened and moved,
 * and compare whole joins with SQLite or with a written list of rows.
 */
#include "SQLEngine/Executor/ETree/Relational/ETIndexedResult.h"

#include "DSI/DSIDefaultCollation.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFactory.h"

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedInnerJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedLeftOuterJoin.h"
#include "SQLEngine/Executor/ETree/Value/ETColumnRef.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ITemporaryIndex.h"
#include "tests/SQLEngine/Executor/ETree/Relational/JoinTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace JoinTest {

namespace {

typedef Test::SqliteOracle::Rows Rows;

// Builds a key of one part. NUL leaves the part as it was constructed, which serves as the NULL
// key. Other values are narrowed to 32 bits because the key column is an INTEGER and the bytes
// must have its width, so only values in that range may be passed.
ETIndexKey IntKey(int64_t value)
{
    ETIndexKey key(1);
    if (NUL != value)
    {
        const int32_t narrow = static_cast<int32_t>(value);
        key[0].m_isNull = false;
        key[0].m_bytes.resize(sizeof(narrow));
        std::memcpy(key[0].m_bytes.data(), &narrow, sizeof(narrow));
    }
    return key;
}

// An indexed result over IntRows (k, v) keyed on k; a kept one keeps its
// complete table and has its caches retained, as a correlated sub-query's.
struct IndexedFixture
{
    // The members are set up in the order of their declaration: the key reads from m_rows, and
    // m_result then takes ownership of the same rows. m_rows must therefore stay declared before
    // both.
    explicit IndexedFixture(const IntTable& rows, bool isOuterJoinOperand = false, bool isTableKept = false)
        : m_rows(new IntRows(rows, 2)), m_intType(IntegerType()), m_key(new ETColumnRef(m_rows, 0)),
          m_result(Support::AutoPtr<ETRelationalExpr>(m_rows), IntColumns(2), nullptr, isOuterJoinOperand)
    {
        // The key expressions and their types are passed as raw pointers, so the fixture keeps
        // them in m_key and m_intType. The keys are given before Open and before any row is
        // copied.
        m_result.SetKeyInfo({m_key.Get()}, {m_intType.Get()}, {nullptr});
        if (isTableKept)
        {
            // Must be set before the first seek, which otherwise may answer from a table that is
            // only partly filled.
            m_result.KeepCompleteTable();
            m_result.RetainCaches();
        }
        m_result.Open(0u);
    }

    // The values of column 1 from a seek on, while the rows go on.
    std::vector<int64_t> SeekValues(int64_t key, uint32_t kind)
    {
        // Held in a member and not in a temporary, so that the key is still there while the
        // following moves compare rows with it.
        m_sought = IntKey(key);
        std::vector<int64_t> values;
        bool isOnRow = m_result.Seek(m_sought, kind);
        ETMoveRequest next;
        while (isOnRow)
        {
            values.push_back(m_reader.Read(&m_result, 1));
            isOnRow = m_result.Move(next);
        }
        return values;
    }

    // Owned by m_result; kept here to look at its counters and its open state.
    IntRows* m_rows;
    Support::AutoPtr<Support::SqlTypeMetadata> m_intType;
    Support::SharedPtr<ETColumnRef> m_key;
    ETIndexedResult m_result;
    ETIndexKey m_sought;
    CellReader m_reader;
};

// Seven rows out of key order, with the keys 2 and 5 twice and one NULL. Operand order and key
// order differ, so the expected lists tell which of the two a seek followed, and equal keys must
// keep their operand order.
const IntTable ROWS = {{5, 50}, {2, 20}, {NUL, 0}, {7, 70}, {2, 21}, {5, 51}, {9, 90}};

} // namespace

// Shows the change from streaming to the index within one seek, and then runs the seek kinds over
// the finished table.
TEST(ETIndexedResultTest, FirstEqualitySeekStreamsItsMatchesThenTheIndexAnswers)
{
    IndexedFixture fixture(ROWS);
    ETMoveRequest next;
    ASSERT_TRUE(fixture.m_result.Seek(fixture.m_sought = IntKey(2), ITemporaryIndex::SEEK_EQUAL));
    // The first match comes before the operand is read to its end.
    EXPECT_EQ(20, fixture.m_reader.Read(&fixture.m_result, 1));
    // The operand's first row has key 5 and the second has key 2, so two moves are enough to reach
    // the value 20.
    EXPECT_EQ(2, fixture.m_rows->m_moves);
    EXPECT_FALSE(fixture.m_result.IsComplete());
    ASSERT_TRUE(fixture.m_result.Move(next));
    EXPECT_EQ(21, fixture.m_reader.Read(&fixture.m_result, 1));
    // To learn that there is no third match, this move has to read the remaining rows. That
    // completes the table and lets the operand be closed, which the next checks confirm.
    EXPECT_FALSE(fixture.m_result.Move(next));
    EXPECT_TRUE(fixture.m_result.IsComplete());
    EXPECT_FALSE(fixture.m_rows->IsOpen());
    // The row with the NULL key is counted as well: it is stored like the others, though ordinary
    // equality seeks do not find it.
    EXPECT_EQ(7, fixture.m_result.GetRowCount());

    // Later seeks use the index only; an equality seek ends with its key.
    const int moves = fixture.m_rows->m_moves;
    EXPECT_EQ((std::vector<int64_t>{50, 51}), fixture.SeekValues(5, ITemporaryIndex::SEEK_EQUAL));
    EXPECT_EQ((std::vector<int64_t>{}), fixture.SeekValues(4, ITemporaryIndex::SEEK_EQUAL));
    // Inside the index NULL equals NULL, so a NULL key finds the row with value 0. Keeping NULLs
    // from matching in a join is therefore left to the join condition.
    EXPECT_EQ((std::vector<int64_t>{0}), fixture.SeekValues(NUL, ITemporaryIndex::SEEK_EQUAL));
    EXPECT_EQ((std::vector<int64_t>{70, 90}), fixture.SeekValues(5, ITemporaryIndex::SEEK_GREATER));
    EXPECT_EQ((std::vector<int64_t>{50, 51, 70, 90}), fixture.SeekValues(5, ITemporaryIndex::SEEK_GREATER_OR_EQUAL));
    // NULL sorts before the other keys. This kind starts just after it, so 0 is missing here,
    // while SEEK_FIRST would include it.
    EXPECT_EQ((std::vector<int64_t>{20, 21, 50, 51, 70, 90}),
              fixture.SeekValues(NUL, ITemporaryIndex::SEEK_FIRST_NOT_NULL));
    EXPECT_EQ(moves, fixture.m_rows->m_moves);
}

// Separates the kinds that can answer while reading from those that cannot. A row above the key
// can be given out at once, but the smallest or the largest key is known only after the last row.
TEST(ETIndexedResultTest, StreamingKindsAndWholeReadKinds)
{
    // A greater-than seek streams the rows above the key in operand order;
    // later ones come in key order.
    IndexedFixture greater(ROWS);
    // In operand order the keys above 2 are 5, 7, 5 and 9, which gives 50, 70, 51, 90. The same
    // seek repeated goes through the index and puts the two rows of key 5 together.
    EXPECT_EQ((std::vector<int64_t>{50, 70, 51, 90}), greater.SeekValues(2, ITemporaryIndex::SEEK_GREATER));
    EXPECT_EQ((std::vector<int64_t>{50, 51, 70, 90}), greater.SeekValues(2, ITemporaryIndex::SEEK_GREATER));
    // The first and last kinds read everything first.
    IndexedFixture first(ROWS);
    EXPECT_EQ((std::vector<int64_t>{0, 20, 21, 50, 51, 70, 90}), first.SeekValues(NUL, ITemporaryIndex::SEEK_FIRST));
    EXPECT_TRUE(first.m_result.IsComplete());
    IndexedFixture last(ROWS);
    // The last kind starts on the largest key, 9, and has no row after it, so a single value comes
    // back.
    EXPECT_EQ((std::vector<int64_t>{90}), last.SeekValues(NUL, ITemporaryIndex::SEEK_LAST));
}

// After Reset the node can be moved without a seek and goes through the complete table in key
// order, the NULL key included. The limit of the earlier seek for 7 must no longer apply.
TEST(ETIndexedResultTest, ResetScansFromTheFirstKeyAndCloseRereadsTheOperand)
{
    IndexedFixture fixture(ROWS);
    fixture.SeekValues(7, ITemporaryIndex::SEEK_EQUAL);
    ASSERT_TRUE(fixture.m_result.IsComplete());
    fixture.m_result.Reset();
    std::vector<int64_t> scanned;
    ETMoveRequest next;
    while (fixture.m_result.Move(next))
    {
        scanned.push_back(fixture.m_reader.Read(&fixture.m_result, 1));
    }
    EXPECT_EQ((std::vector<int64_t>{0, 20, 21, 50, 51, 70, 90}), scanned);

    // Open keeps the table; Close drops it and the next Open reads again.
    fixture.m_result.Open(0u);
    // Opening again while the table is there must not touch the operand, so the count is still 1.
    // Only after the Close does an Open raise it to 2, with an incomplete table to fill anew.
    EXPECT_EQ(1, fixture.m_rows->m_opens);
    fixture.m_result.Close();
    EXPECT_FALSE(fixture.m_result.IsOpen());
    fixture.m_result.Open(0u);
    EXPECT_EQ(2, fixture.m_rows->m_opens);
    EXPECT_FALSE(fixture.m_result.IsComplete());
    EXPECT_EQ((std::vector<int64_t>{20, 21}), fixture.SeekValues(2, ITemporaryIndex::SEEK_EQUAL));
}

// Covers the setting used for repeated openings. A table left half filled by a reader that stops
// early would be of no use to the next opening, so it is filled before the first row is given out.
TEST(ETIndexedResultTest, AKeptTableIsReadWholeAtTheFirstSeekAndSurvivesClose)
{
    IndexedFixture fixture(ROWS, false, true);
    // The operand is read to its end before the first match is answered:
    // the reader may close after one row, as EXISTS does.
    ASSERT_TRUE(fixture.m_result.Seek(fixture.m_sought = IntKey(2), ITemporaryIndex::SEEK_EQUAL));
    EXPECT_EQ(20, fixture.m_reader.Read(&fixture.m_result, 1));
    EXPECT_TRUE(fixture.m_result.IsComplete());
    fixture.m_result.Close();
    // For a kept table Close does not really close the node. The loop then opens and closes it
    // twice more, and the operand's open count must stay at 1.
    EXPECT_TRUE(fixture.m_result.IsOpen());
    for (int round = 0; round < 2; ++round)
    {
        fixture.m_result.Open(0u);
        EXPECT_EQ((std::vector<int64_t>{20, 21}), fixture.SeekValues(2, ITemporaryIndex::SEEK_EQUAL));
        // A key that is not there must give nothing in both rounds, and must not cause another
        // reading of the operand.
        EXPECT_EQ((std::vector<int64_t>{}), fixture.SeekValues(4, ITemporaryIndex::SEEK_EQUAL));
        EXPECT_EQ((std::vector<int64_t>{50, 51}), fixture.SeekValues(5, ITemporaryIndex::SEEK_EQUAL));
        fixture.m_result.Close();
    }
    EXPECT_EQ(1, fixture.m_rows->m_opens);
    // The table is the cache: the operand keeps none of its own.
    EXPECT_TRUE(fixture.m_result.IsRetainCachesMarked());
    EXPECT_FALSE(fixture.m_rows->IsRetainCachesMarked());
}

// Guards against a circle: the key is computed by reading the result, and the result reads NULL
// while it is on no row. During the copy it must show the row being copied, or the keys would be
// NULL and the seek for 2 would find nothing.
TEST(ETIndexedResultTest, KeysReadThroughTheResultSeeTheRowBeingCopied)
{
    // As the materializer builds it: the key reads the sought side's column
    // through the indexed result, which reads NULL off its rows.
    IntRows* rows = new IntRows(ROWS, 2);
    Support::AutoPtr<Support::SqlTypeMetadata> type = IntegerType();
    ETIndexedResult result(Support::AutoPtr<ETRelationalExpr>(rows), IntColumns(2), nullptr, true);
    // Reads from the result and not from the operand, unlike the key in IndexedFixture. This is
    // what makes the order inside the copying step matter.
    Support::SharedPtr<ETColumnRef> key(new ETColumnRef(&result, 0));
    result.SetKeyInfo({key.Get()}, {type.Get()}, {nullptr});
    result.Open(0u);
    // Reset leaves the node off rows before the first seek copies any.
    result.Reset();
    CellReader reader;
    ETMoveRequest next;
    ETIndexKey two = IntKey(2);
    std::vector<int64_t> values;
    for (bool isOnRow = result.Seek(two, ITemporaryIndex::SEEK_EQUAL); isOnRow; isOnRow = result.Move(next))
    {
        values.push_back(reader.Read(&result, 1));
    }
    EXPECT_EQ((std::vector<int64_t>{20, 21}), values);
}

// No row has key 3, so the failed seek leaves the node off its rows. A valid column then reads as
// NULL, but column 2 of a two-column result is still refused: being off the rows must not hide a
// wrong column number.
TEST(ETIndexedResultTest, OuterJoinOperandReadsNullOffItsRowsAndColumnsFollowTheOperand)
{
    IndexedFixture fixture(ROWS, true);
    EXPECT_EQ((std::vector<int64_t>{}), fixture.SeekValues(3, ITemporaryIndex::SEEK_EQUAL));
    EXPECT_EQ(NUL, fixture.m_reader.Read(&fixture.m_result, 1));
    EXPECT_THROW(fixture.m_reader.Read(&fixture.m_result, 2), SEInvalidArgumentException);
    EXPECT_EQ(2, fixture.m_result.GetColumnCount());
    EXPECT_TRUE(fixture.m_result.IsDataNeeded(1));
    EXPECT_EQ(2, fixture.m_result.GetColumns()->GetColumnCount());
    EXPECT_FALSE(fixture.m_result.IsBookmarkable());
    EXPECT_EQ(8u, fixture.m_result.GetBookmarkSize());
}

// Rows (k INTEGER, t LONGVARCHAR) with 8-byte bookmarks; once closed its
// rows are gone, as a data store's cursor's are.
class LongTextRows : public IntRows
{
public:
    // The base starts without rows and gets one per text afterwards, with the row's index as key.
    // The base class moves over m_rows, so both lists must have the same length.
    explicit LongTextRows(std::vector<std::string> texts) : IntRows({}, 2), m_texts(std::move(texts))
    {
        for (size_t i = 0; i < m_texts.size(); ++i)
        {
            m_rows.push_back({static_cast<int64_t>(i), 0});
        }
    }

    // Refuses a bookmark once closed. A result that kept only bookmarks for long values and went
    // back to the operand for them would fail here.
    bool GotoBookmark(const unsigned char* bookmark) override { return m_isOpen && IntRows::GotoBookmark(bookmark); }
    bool RetrieveData(uint16_t column, ETDataRequest& request) override
    {
        if (0 == column)
        {
            return IntRows::RetrieveData(column, request);
        }
        // Positions count from 1, so the first row reads the text at index 0. The checked access
        // throws when there is no such row.
        const std::string& text = m_texts.at(m_position - 1);
        request.GetData()->SetNull(false);
        return request.WriteValue(text.data(), static_cast<uint32_t>(text.size()));
    }

    std::vector<std::string> m_texts;
};

// The long column has to be in the table itself by the time the operand is closed. The text is
// read only on the second seek, when the operand can no longer supply it.
TEST(ETIndexedResultTest, LongValuesOutliveTheOperandClosedAfterItsLastRow)
{
    const std::string first(600, 'x');
    // Two halves of different letters, so a value cut short, or one with a piece repeated or
    // misplaced, does not compare equal.
    const std::string second = std::string(300, 'y') + std::string(300, 'z');
    LongTextRows* rows = new LongTextRows({first, second});
    Support::AutoPtr<Support::SqlTypeMetadata> type = IntegerType();
    Support::SharedPtr<ETColumnRef> key(new ETColumnRef(rows, 0));
    ETIndexedResult result(Support::AutoPtr<ETRelationalExpr>(rows),
                           SQLEngine::Test::MakeColumns({{SQL_INTEGER, 0}, {SQL_LONGVARCHAR, 1000}}), nullptr, false);
    result.SetKeyInfo({key.Get()}, {type.Get()}, {nullptr});
    result.Open(0u);
    const ETIndexKey sought = IntKey(1);
    ASSERT_TRUE(result.Seek(sought, ITemporaryIndex::SEEK_EQUAL));
    ETMoveRequest next;
    // Key 1 is on the last row, and this move finds the operand's end. It is what completes the
    // table and closes the operand, as the two checks after it require.
    EXPECT_FALSE(result.Move(next));
    ASSERT_TRUE(result.IsComplete());
    ASSERT_FALSE(rows->IsOpen());
    ASSERT_TRUE(result.Seek(sought, ITemporaryIndex::SEEK_EQUAL));
    ETDataRequest text(result.GetColumn(1)->GetMetadata(), false);
    text.SetMaxSize(-1);
    result.RetrieveData(1, text);
    EXPECT_EQ(second, SQLEngine::Test::GetText(*text.GetData()));
}

// Rows of VARCHAR cells (null pointers are NULL).
class TextRows : public IntRows
{
public:
    // The base class gets as many rows of zeros as there are texts, just so that it can move over
    // them. It is initialized before m_texts, so the size is taken before the vector is moved
    // from.
    explicit TextRows(std::vector<std::vector<const char*>> texts)
        : IntRows(IntTable(texts.size(), std::vector<int64_t>(2, 0)), 2), m_texts(std::move(texts))
    {}

    bool RetrieveData(uint16_t column, ETDataRequest& request) override
    {
        // Position 0 is before the first row, and a position above the size is after the last.
        // Both read as NULL instead of reaching outside the vector.
        const char* text = ((0 == m_position) || (m_position > m_texts.size())) ? nullptr
                                                                                  : m_texts[m_position - 1].at(column);
        request.GetData()->SetNull(nullptr == text);
        if (nullptr == text)
        {
            return false;
        }
        return request.WriteValue(text, static_cast<uint32_t>(std::strlen(text)));
    }

    std::vector<std::vector<const char*>> m_texts;
};

// Runs the same data through SQLite and through the indexed joins, first as an inner join and then
// as a left one. The word apple occurs twice on both sides, which alone gives 2 x 2 = 4 rows;
// Apple and applesauce are near misses that a loose comparison of key bytes would let through.
TEST(ETIndexedResultTest, TextKeysJoinAsSqliteJoinsThem)
{
    const std::vector<std::vector<const char*>> left = {
        {"apple", "1"}, {"kiwi", "2"}, {nullptr, "3"}, {"fig", "4"}, {"apple", "5"}, {"", "6"}, {"Apple", "7"}};
    const std::vector<std::vector<const char*>> right = {
        {"fig", "a"}, {"apple", "b"}, {"", "c"}, {nullptr, "d"}, {"apple", "e"}, {"pear", "f"}, {"applesauce", "g"}};
    SQLEngine::Test::SqliteOracle oracle;
    std::string sql = "CREATE TABLE l(a TEXT, b TEXT); CREATE TABLE r(c TEXT, d TEXT);";
    for (const auto& rows : {std::make_pair("l", &left), std::make_pair("r", &right)})
    {
        for (const std::vector<const char*>& row : *rows.second)
        {
            // A null pointer becomes the SQL word NULL without quotes, not a text. The other cells
            // are quoted without escaping, so the test data must not contain a quote.
            sql += std::string("INSERT INTO ") + rows.first + " VALUES(" +
                   (row[0] ? "'" + std::string(row[0]) + "'" : std::string("NULL")) + ", '" + row[1] + "');";
        }
    }
    oracle.Execute(sql);

    Support::AutoPtr<Support::SqlTypeMetadata> varchar =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_VARCHAR, false, 0);
    varchar->SetLengthOrIntervalPrecision(20);
    for (bool isLeft : {false, true})
    {
        SCOPED_TRACE(isLeft ? "left" : "inner");
        TextRows* outer = new TextRows(left);
        TextRows* innerRows = new TextRows(right);
        Support::SharedPtr<ETColumnRef> key(new ETColumnRef(innerRows, 0));
        // The join receives only raw pointers to the probe and its type. Both are declared before
        // the join, so they are still there when it is destroyed.
        Support::SharedPtr<ETColumnRef> probe(new ETColumnRef(outer, 0));
        ETIndexedResult* indexed =
            new ETIndexedResult(Support::AutoPtr<ETRelationalExpr>(innerRows),
                                SQLEngine::Test::MakeColumns({{SQL_VARCHAR, 20}, {SQL_VARCHAR, 20}}), nullptr, isLeft);
        indexed->SetKeyInfo({key.Get()}, {varchar.Get()}, {nullptr});
        Support::SharedPtr<DSI::ICollation> collation = DSI::GetDefaultCollation();
        // The condition reads the inner side through the indexed result, while the key reads the
        // operand directly. On later seeks the operand has no current row, and only the indexed
        // result knows the row that was found.
        Support::AutoPtr<ETBooleanExpr> on(ETComparisonFactory::MakeNewComparison(
            SE_COMP_EQ, varchar.Get(), collation, Support::SharedPtr<ETValueExpr>(new ETColumnRef(outer, 0)),
            Support::SharedPtr<ETValueExpr>(new ETColumnRef(indexed, 0)), nullptr, false));
        std::unique_ptr<ETRelationalExpr> join;
        if (isLeft)
        {
            join.reset(new ETIndexedLeftOuterJoin(Support::AutoPtr<ETRelationalExpr>(outer),
                                                  Support::AutoPtr<ETRelationalExpr>(indexed), std::move(on),
                                                  {probe.Get()}, {varchar.Get()}, ITemporaryIndex::SEEK_EQUAL));
        }
        else
        {
            join.reset(new ETIndexedInnerJoin(Support::AutoPtr<ETRelationalExpr>(outer),
                                              Support::AutoPtr<ETRelationalExpr>(indexed), std::move(on),
                                              {probe.Get()}, {varchar.Get()}, ITemporaryIndex::SEEK_EQUAL));
        }
        join->Open(0u);
        Rows rows;
        ETDataRequest text(varchar.Get(), true);
        text.SetMaxSize(-1);
        ETMoveRequest next;
        while (join->Move(next))
        {
            std::vector<std::string> row;
            for (uint16_t column = 0; column < 4; ++column)
            {
                // The request is used again for the next cell, so a NULL left from the previous
                // one has to be cleared first.
                text.GetData()->SetNull(false);
                join->RetrieveData(column, text);
                row.push_back(text.GetData()->IsNull() ? std::string("NULL")
                                                       : SQLEngine::Test::GetText(*text.GetData()));
            }
            rows.push_back(row);
        }
        // Sorted on both sides, because the query sets no order.
        EXPECT_EQ(oracle.QuerySorted(std::string("SELECT l.a, l.b, r.c, r.d FROM l ") +
                                     (isLeft ? "LEFT" : "INNER") + " JOIN r ON l.a = r.c"),
                  Sorted(rows));
    }
}

// Compares the rows in the order the join gives them, since outer order with the matches of a key
// in operand order is part of what is expected here.
TEST(ETIndexedResultTest, IndexedJoinProbesWithTheOuterRowAndNullProbesFindNothing)
{
    // Outer rows (x) with a NULL, which seeks a NULL key part and matches
    // nothing though the inner side has a NULL key; inner rows (k, v)
    // indexed on k.
    IntRows* outer = new IntRows({{2, 0}, {NUL, 0}, {5, 0}, {2, 0}}, 2);
    IntRows* innerRows = new IntRows(ROWS, 2);
    Support::AutoPtr<Support::SqlTypeMetadata> type = IntegerType();
    Support::SharedPtr<ETColumnRef> key(new ETColumnRef(innerRows, 0));
    Support::SharedPtr<ETColumnRef> probe(new ETColumnRef(outer, 0));
    ETIndexedResult* indexed =
        new ETIndexedResult(Support::AutoPtr<ETRelationalExpr>(innerRows), IntColumns(2), nullptr, true);
    indexed->SetKeyInfo({key.Get()}, {type.Get()}, {nullptr});
    // Tests the first column of both sides. It is also what turns down the inner row with the NULL
    // key, which an equality seek with a NULL key does find.
    JoinCondition* condition = new JoinCondition(outer, indexed, [](const std::vector<int64_t>& l,
                                                                    const std::vector<int64_t>& r) {
        return Compare(l[0], r[0], [](int64_t x, int64_t y) { return x == y; });
    });
    ETIndexedLeftOuterJoin join(Support::AutoPtr<ETRelationalExpr>(outer), Support::AutoPtr<ETRelationalExpr>(indexed),
                                Support::AutoPtr<ETBooleanExpr>(condition), {probe.Get()}, {type.Get()},
                                ITemporaryIndex::SEEK_EQUAL);
    join.Open(0u);
    ETMoveRequest next;
    CellReader reader;
    std::vector<std::pair<int64_t, int64_t>> rows;
    while (join.Move(next))
    {
        // The outer side has two columns, so the join's column 3 is the value v of the inner side.
        rows.push_back({reader.Read(&join, 0), reader.Read(&join, 3)});
    }
    const std::vector<std::pair<int64_t, int64_t>> expected = {
        {2, 20}, {2, 21}, {NUL, NUL}, {5, 50}, {5, 51}, {2, 20}, {2, 21}};
    EXPECT_EQ(expected, rows);
    // The inner operand was read once.
    EXPECT_EQ(static_cast<int>(ROWS.size()) + 1, innerRows->m_moves);
}

} // namespace JoinTest
} // namespace SQLEngine
} // namespace Orvel
