/*
 * Checks the INSERT, UPDATE and DELETE statement nodes by running each on an in-memory table and
 * comparing row counts and sorted contents with SQLite, which starts from the same rows and
 * executes the equivalent SQL. Tests build a target table node, make conditions and values that
 * refer to it, then move it into the statement and run that once per parameter set. Further tests
 * read the table's call log to pin down the write protocol: one start and one finish around the
 * whole batch, with row and column writes between. The rest cover truncation, long values,
 * cancellation, early destruction, bad arguments and visitor dispatch.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <limits>
#include <string>
#include <vector>

#include "DSI/DSIDriverSingleton.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/Executor/ETree/Relational/ETDummyTable.h"
#include "SQLEngine/Executor/ETree/Relational/ETTable.h"
#include "SQLEngine/Executor/ETree/Statement/ETDMLWriter.h"
#include "SQLEngine/Executor/ETree/Statement/ETInsert.h"
#include "SQLEngine/Executor/ETree/Statement/ETInsertDefaults.h"
#include "SQLEngine/Executor/ETree/Statement/ETSearchedDelete.h"
#include "SQLEngine/Executor/ETree/Statement/ETSearchedUpdate.h"
#include "SQLEngine/Executor/ETree/Value/ETArithmeticExprFactory.h"
#include "SQLEngine/Executor/ETree/Value/ETColumnRef.h"
#include "SQLEngine/Executor/ETree/Value/ETNull.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/SQLEngine/Executor/ETree/ETTestNodes.h"
#include "tests/SQLEngine/Executor/ETree/Statement/MemoryTable.h"
#include "tests/SQLEngine/SqlEngineTestFixture.h"
#include "tests/SQLEngine/SqliteOracle.h"

namespace Orvel {
namespace SQLEngine {
namespace StatementTest {

using ETreeTest::TestCondition;
using ETreeTest::TestValue;
using Support::AutoPtr;
using Support::orvel_wstring;
using Support::SharedPtr;

// Takes the columns by value so they can be moved into the definition. The order given here fixes
// the zero-based positions used by column references and SET clauses.
Test::TestTableDefinition Definition(const char16_t* name, std::vector<Test::TestColumn> columns)
{
    Test::TestTableDefinition definition;
    definition.m_name = orvel_wstring(name);
    definition.m_columns = std::move(columns);
    return definition;
}

// The test value holds the raw bytes of the number, so the C++ type must match the SQL type it is
// used as: int32_t here for INTEGER and double in Real for DOUBLE.
SharedPtr<ETValueExpr> Int(int32_t value)
{
    return SharedPtr<ETValueExpr>(new TestValue(TestValue::BytesOf(value)));
}

SharedPtr<ETValueExpr> Real(double value)
{
    return SharedPtr<ETValueExpr>(new TestValue(TestValue::BytesOf(value)));
}

SharedPtr<ETValueExpr> Text(const std::string& text)
{
    return SharedPtr<ETValueExpr>(new TestValue(text));
}

// A value built without data stands for SQL NULL, unlike Text(""), which is built from a string.
SharedPtr<ETValueExpr> Null()
{
    return SharedPtr<ETValueExpr>(new TestValue());
}

// VALUES (values...): one row.
AutoPtr<ETRelationalExpr> Values(std::vector<SharedPtr<ETValueExpr>> values)
{
    // The constructor node takes over the list, so the returned relation owns the row it will
    // deliver.
    AutoPtr<ETValueList> list(new ETValueList());
    for (SharedPtr<ETValueExpr>& value : values)
    {
        list->AddElement(value);
    }
    return AutoPtr<ETRelationalExpr>(new ETTableConstructor(std::move(list)));
}

// t (a INTEGER, b VARCHAR(10), c DOUBLE DEFAULT 2.5), here and in SQLite.
class ETDMLStatementTest : public Test::SqlEngineTestFixture
{
protected:
    void SetUp() override
    {
        SqlEngineTestFixture::SetUp();
        // The rows are chosen for their edge cases: every column has one NULL, and b holds 'x'
        // twice. They must stay identical to the rows given to the memory table below, or the
        // comparisons fail from the start.
        m_sqlite.Execute(
            "CREATE TABLE t (a INTEGER, b VARCHAR(10), c DOUBLE DEFAULT 2.5);"
            "INSERT INTO t VALUES (1, 'x', 1.5), (2, 'y', NULL), (3, 'x', 3.0), (NULL, 'z', 4.25),"
            " (5, NULL, 0.5)");
        // The last argument gives the column defaults as text. Columns a and b have none and c has
        // 2.5, which mirrors the DEFAULT clause in the SQLite schema.
        m_table = SharedPtr<MemoryTable>(
            new MemoryTable(Definition(u"t", {{orvel_wstring(u"a"), SQL_INTEGER, 0, SQL_NULLABLE},
                                              {orvel_wstring(u"b"), SQL_VARCHAR, 10, SQL_NULLABLE},
                                              {orvel_wstring(u"c"), SQL_DOUBLE, 0, SQL_NULLABLE}}),
                            {{"1", "x", "1.5"},
                             {"2", "y", "NULL"},
                             {"3", "x", "3.0"},
                             {"NULL", "z", "4.25"},
                             {"5", "NULL", "0.5"}},
                            {nullptr, nullptr, "2.5"}));
    }

    AutoPtr<ETTable> Target()
    {
        // Each call makes a new node over the same shared table, so one statement after another
        // sees the changes made so far, and an INSERT can have the table as both target and
        // source.
        return AutoPtr<ETTable>(new ETTable(SharedPtr<DSIExtResultSet>(m_table), false));
    }
    AutoPtr<DSI::IColumns> TargetColumns() { return ColumnsOf(*m_table); }

    // The reference is built from a plain pointer to the relation. Tests therefore create it
    // before moving the target into a statement; the move hands over ownership but leaves the node
    // at the same address.
    SharedPtr<ETValueExpr> Column(ETRelationalExpr* relation, uint16_t column)
    {
        return SharedPtr<ETValueExpr>(new ETColumnRef(relation, column));
    }

    // The fixture keeps the metadata alive and hands out a plain pointer. Growth of the vector
    // moves the owning pointers, not the objects, so pointers returned earlier stay valid.
    Support::SqlTypeMetadata* Type(int16_t sqlType)
    {
        m_types.push_back(
            Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0));
        return m_types.back().Get();
    }

    // column op value over the target's current row.
    AutoPtr<ETBooleanExpr> Compare(int32_t op, ETRelationalExpr* target, uint16_t column, int16_t sqlType,
                                   SharedPtr<ETValueExpr> value)
    {
        // An empty pointer: the comparison is built without a collation, for VARCHAR columns too.
        SharedPtr<DSI::ICollation> collation;
        return AutoPtr<ETBooleanExpr>(ETComparisonFactory::MakeNewComparison(op, Type(sqlType), collation,
                                                                             Column(target, column), value,
                                                                             nullptr, false)
                                          .Detach());
    }

    // The first of each pair is the table column's zero-based position. The order of the pairs is
    // kept, and error column numbers count along this list rather than along the table.
    AutoPtr<ETSetClauseList> SetClauses(std::vector<std::pair<uint16_t, SharedPtr<ETValueExpr>>> clauses)
    {
        AutoPtr<ETSetClauseList> list(new ETSetClauseList());
        for (auto& clause : clauses)
        {
            list->AddElement(SharedPtr<ETSetClause>(new ETSetClause(clause.first, clause.second)));
        }
        return list;
    }

    // Opens the statement for the parameter sets, executes it once per set
    // and closes it; the row counts of the sets.
    static std::vector<int64_t> Run(ETRowCountStatement& statement, uint64_t parameterSets = 1)
    {
        std::vector<int64_t> counts;
        // The number of sets is given at opening, before any row is written, because the batch
        // announces its expected size when it starts.
        statement.Open(parameterSets);
        for (uint64_t i = 0; i < parameterSets; ++i)
        {
            statement.ExecuteCurrentParamSet();
            // Read after each set, so the result shows a count per set and not a running total:
            // two sets of one row give {1, 1}.
            counts.push_back(statement.GetRowCount());
        }
        statement.Close();
        return counts;
    }

    // SQLite runs the same statement: the same row count and the same rows.
    void ExpectAsSqlite(const std::string& sql, int64_t rowCount)
    {
        m_sqlite.Execute(sql);
        // sqlite3_changes covers just the most recently completed INSERT, UPDATE or DELETE, so the
        // text passed here should end with the one statement whose count is meant.
        EXPECT_EQ(sqlite3_changes(m_sqlite.GetHandle()), rowCount) << sql;
        // Both sides are sorted because neither promises a row order. The contents include the
        // effects of earlier statements in the same test, so the two stores must be changed in
        // step.
        EXPECT_EQ(m_sqlite.QuerySorted("SELECT a, b, c FROM t"), m_table->SortedRows()) << sql;
    }

    SQLEngine::Test::SqliteOracle m_sqlite;
    SharedPtr<MemoryTable> m_table;
    // Owns the metadata that Type hands out. As a fixture member it outlives the expression trees,
    // which are locals of the test bodies.
    std::vector<AutoPtr<Support::SqlTypeMetadata>> m_types;
};

TEST_F(ETDMLStatementTest, InsertOfValuesMatchesSqlite)
{
    {
        AutoPtr<ETTable> target = Target();
        // The list names b before a and omits c. The values must follow the list's order, 'new' to
        // b and 7 to a, while c takes its default 2.5 in both databases.
        AutoPtr<ETValueList> columns(new ETValueList());
        columns->AddElement(Column(target.Get(), 1));
        columns->AddElement(Column(target.Get(), 0));
        ETInsert insert(std::move(target), TargetColumns(), std::move(columns), Values({Text("new"), Int(7)}),
                        nullptr);
        EXPECT_EQ(std::vector<int64_t>{1}, Run(insert));
        ExpectAsSqlite("INSERT INTO t (b, a) VALUES ('new', 7)", 1);
    }
    // With no column list the values map to the table's columns in order. The explicit NULL for b
    // must be stored as NULL.
    ETInsert insert(Target(), TargetColumns(), AutoPtr<ETValueList>(), Values({Int(8), Null(), Real(6.5)}),
                    nullptr);
    EXPECT_EQ(std::vector<int64_t>{1}, Run(insert));
    ExpectAsSqlite("INSERT INTO t VALUES (8, NULL, 6.5)", 1);
}

TEST_F(ETDMLStatementTest, InsertFromASubTreeMatchesSqlite)
{
    m_sqlite.Execute("CREATE TABLE u (y VARCHAR(10), x INTEGER);"
                     "INSERT INTO u VALUES ('p', 10), (NULL, 11), ('r', NULL)");
    // The source has its columns in the order y, x, and the target list below is b, a, so matching
    // by table position instead of by list would put text into an INTEGER column.
    SharedPtr<MemoryTable> u(
        new MemoryTable(Definition(u"u", {{orvel_wstring(u"y"), SQL_VARCHAR, 10, SQL_NULLABLE},
                                          {orvel_wstring(u"x"), SQL_INTEGER, 0, SQL_NULLABLE}}),
                        {{"p", "10"}, {"NULL", "11"}, {"r", "NULL"}}));
    {
        AutoPtr<ETTable> target = Target();
        AutoPtr<ETValueList> columns(new ETValueList());
        columns->AddElement(Column(target.Get(), 1));
        columns->AddElement(Column(target.Get(), 0));
        ETInsert insert(std::move(target), TargetColumns(), std::move(columns),
                        AutoPtr<ETRelationalExpr>(new ETTable(SharedPtr<DSIExtResultSet>(u), false)),
                        nullptr);
        EXPECT_EQ(std::vector<int64_t>{3}, Run(insert));
        ExpectAsSqlite("INSERT INTO t (b, a) SELECT y, x FROM u", 3);
    }
    // The table read into itself: the source sees only the rows it had.
    ETInsert insert(Target(), TargetColumns(), AutoPtr<ETValueList>(),
                    AutoPtr<ETRelationalExpr>(Target().Detach()), nullptr);
    // Five original rows plus the three just inserted make 8. If the source also saw the rows
    // being appended, the count would exceed that or the loop would not end.
    EXPECT_EQ(std::vector<int64_t>{8}, Run(insert));
    ExpectAsSqlite("INSERT INTO t SELECT * FROM t", 8);
}

TEST_F(ETDMLStatementTest, SearchedUpdateMatchesSqlite)
{
    {
        AutoPtr<ETTable> target = Target();
        // Matches a = 3 and a = 5. The row with a NULL compares as UNKNOWN and is left alone,
        // which gives the count of 2.
        AutoPtr<ETBooleanExpr> condition = Compare(SE_COMP_GT, target.Get(), 0, SQL_INTEGER, Int(2));
        ETSearchedUpdate update(std::move(target), TargetColumns(),
                                SetClauses({{2, Real(9.5)}, {1, Text("w")}}), std::move(condition));
        EXPECT_EQ(std::vector<int64_t>{2}, Run(update));
        ExpectAsSqlite("UPDATE t SET c = 9.5, b = 'w' WHERE a > 2", 2);
    }
    // The SET value reads the row being updated.
    AutoPtr<ETTable> target = Target();
    // The first update turned b of the row with a = 3 into 'w', so one 'x' is left, in the row
    // with a = 1.
    AutoPtr<ETBooleanExpr> condition = Compare(SE_COMP_EQ, target.Get(), 1, SQL_VARCHAR, Text("x"));
    // The operand is a reference to column a of the target itself, so the matched row goes from 1
    // to 11. A value computed once before the scan could not give this.
    SharedPtr<ETValueExpr> plusTen(ETArithmeticExprFactory::MakeNewBinaryArithmeticExpr(
        SE_ARITH_ADDITION, Type(SQL_INTEGER), Column(target.Get(), 0), Int(10), nullptr));
    ETSearchedUpdate update(std::move(target), TargetColumns(), SetClauses({{0, plusTen}}),
                            std::move(condition));
    EXPECT_EQ(std::vector<int64_t>{1}, Run(update));
    ExpectAsSqlite("UPDATE t SET a = a + 10 WHERE b = 'x'", 1);
}

TEST_F(ETDMLStatementTest, SearchedDeleteMatchesSqlite)
{
    {
        // a < 3 is UNKNOWN for the row whose a is NULL: that row stays.
        AutoPtr<ETTable> target = Target();
        // Matches a = 1 and a = 2, leaving the rows with 3, NULL and 5 for the second delete.
        AutoPtr<ETBooleanExpr> condition = Compare(SE_COMP_LT, target.Get(), 0, SQL_INTEGER, Int(3));
        ETSearchedDelete remove(std::move(target), std::move(condition));
        EXPECT_EQ(std::vector<int64_t>{2}, Run(remove));
        ExpectAsSqlite("DELETE FROM t WHERE a < 3", 2);
    }
    // A condition that is true for every row also removes the row with a NULL, so three rows go
    // and the table ends empty.
    ETSearchedDelete remove(Target(), AutoPtr<ETBooleanExpr>(new ETBooleanTrue()));
    EXPECT_EQ(std::vector<int64_t>{3}, Run(remove));
    ExpectAsSqlite("DELETE FROM t", 3);
}

TEST_F(ETDMLStatementTest, InsertWritesEveryColumnInTableOrderPerRowAndOneBatch)
{
    AutoPtr<ETTable> target = Target();
    AutoPtr<ETValueList> columns(new ETValueList());
    columns->AddElement(Column(target.Get(), 1));
    ETInsert insert(std::move(target), TargetColumns(), std::move(columns), Values({Text("q")}), nullptr);
    // -1 marks a statement that has not run yet, as opposed to 0 for one that ran and touched no
    // rows.
    EXPECT_EQ(-1, insert.GetRowCount());
    EXPECT_EQ((std::vector<int64_t>{1, 1}), Run(insert, 2));
    // The log of one inserted row. Columns are written in table order although the list names b
    // alone, and a and c get an explicit default write instead of being skipped.
    const std::vector<std::string> row = {"append", "write 0 default", "write 1 at 0", "write 2 default",
                                          "finish row"};
    // The second number is the expected row count: one source row times two parameter sets. Start
    // and finish appear once around both rows, so a parameter set does not open a batch of its
    // own.
    std::vector<std::string> expected = {"start 0 2"};
    expected.insert(expected.end(), row.begin(), row.end());
    expected.insert(expected.end(), row.begin(), row.end());
    expected.push_back("finish");
    EXPECT_EQ(expected, m_table->m_calls);
    const TextRows rows = m_table->SortedRows();
    // Column a has no default and so becomes NULL, while c becomes 2.5. Both parameter sets
    // produce this same row.
    EXPECT_EQ(2, std::count(rows.begin(), rows.end(), std::vector<std::string>{"NULL", "q", "2.5"}));
}

TEST_F(ETDMLStatementTest, InsertOfNoRowsStillStartsAndFinishesOneBatch)
{
    // Covers a source that can tell its size in advance and one that cannot.
    for (const bool knowsRowCount : {true, false})
    {
        m_table->m_calls.clear();
        SharedPtr<MemoryTable> source(
            new MemoryTable(Definition(u"s", {{orvel_wstring(u"a"), SQL_INTEGER, 0, SQL_NULLABLE},
                                              {orvel_wstring(u"b"), SQL_VARCHAR, 10, SQL_NULLABLE},
                                              {orvel_wstring(u"c"), SQL_DOUBLE, 0, SQL_NULLABLE}}),
                            {}));
        source->m_knowsRowCount = knowsRowCount;
        ETInsert insert(Target(), TargetColumns(), AutoPtr<ETValueList>(),
                        AutoPtr<ETRelationalExpr>(new ETTable(SharedPtr<DSIExtResultSet>(source), false)),
                        nullptr);
        EXPECT_EQ(std::vector<int64_t>{0}, Run(insert, 1));
        // A known size gives 0 rows times 1 set, which is 0; an unknown size is passed on as -1.
        // The batch is closed in either case, with no append in between.
        EXPECT_EQ((std::vector<std::string>{knowsRowCount ? "start 0 0" : "start 0 -1", "finish"}),
                  m_table->m_calls);
    }
}

TEST(ETDMLWriterTest, ExpectedInsertRowsIsUnknownWhenTheProductDoesNotFit)
{
    // The largest int64_t is odd, so half of it rounded down, times 2, is largest - 1 and still
    // fits. One more source row makes largest + 1, which does not, and the result is -1. The same
    // -1 comes back for an unknown source size, and the last case has a set count that is itself
    // beyond int64_t.
    const int64_t largest = std::numeric_limits<int64_t>::max();
    const struct
    {
        int64_t m_sourceRows;
        uint64_t m_parameterSets;
        int64_t m_expected;
    } cases[] = {
        {5, 3, 15},
        {0, 7, 0},
        {-1, 3, -1},
        {largest, 1, largest},
        {largest, 2, -1},
        {largest / 2, 2, largest - 1},
        {largest / 2 + 1, 2, -1},
        {2, std::numeric_limits<uint64_t>::max(), -1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_expected, ExpectedInsertRows(c.m_sourceRows, c.m_parameterSets))
            << c.m_sourceRows << " x " << c.m_parameterSets;
    }
}

TEST_F(ETDMLStatementTest, InsertDefaultValuesAddsOneRowPerParameterSet)
{
    ETInsertDefaults insert(Target());
    // Each set reports its own single row, while the log's start entry announces the three rows of
    // the whole batch.
    EXPECT_EQ((std::vector<int64_t>{1, 1, 1}), Run(insert, 3));
    EXPECT_EQ("start 0 3", m_table->m_calls.front());
    EXPECT_EQ("finish", m_table->m_calls.back());
    // Two of the three rows are added here and the third by the call below, which compares the
    // count of a single statement with 1 and then the contents after all three.
    m_sqlite.Execute("INSERT INTO t DEFAULT VALUES; INSERT INTO t DEFAULT VALUES");
    ExpectAsSqlite("INSERT INTO t DEFAULT VALUES", 1);
}

TEST_F(ETDMLStatementTest, UpdateToDefaultWritesTheColumnDefault)
{
    AutoPtr<ETTable> target = Target();
    AutoPtr<ETBooleanExpr> condition = Compare(SE_COMP_EQ, target.Get(), 0, SQL_INTEGER, Int(2));
    // ETDefault in place of a value makes the writer ask the table for its default, seen in the
    // log as "write 2 default" rather than a write at an offset.
    ETSearchedUpdate update(std::move(target), TargetColumns(),
                            SetClauses({{2, SharedPtr<ETValueExpr>(new ETDefault())}}), std::move(condition));
    EXPECT_EQ(std::vector<int64_t>{1}, Run(update));
    // An update cannot know beforehand how many rows will match, hence the expected count of -1.
    // Just the column named in the SET clause is written.
    EXPECT_EQ((std::vector<std::string>{"start 1 -1", "update", "write 2 default", "finish row", "finish"}),
              m_table->m_calls);
    // SQLite's UPDATE has no DEFAULT keyword, so the default is spelled out as 2.5.
    ExpectAsSqlite("UPDATE t SET c = 2.5 WHERE a = 2", 1);
}

TEST_F(ETDMLStatementTest, UpdateAndDeleteReadTheTargetAgainForEveryParameterSet)
{
    // The statement takes ownership of the condition. The plain pointer is kept to read the
    // counter and is valid while the statement lives.
    TestCondition* updateCondition = new TestCondition(ET_UNKNOWN);
    ETSearchedUpdate update(Target(), TargetColumns(), SetClauses({{0, Int(0)}}),
                            AutoPtr<ETBooleanExpr>(updateCondition));
    EXPECT_EQ((std::vector<int64_t>{0, 0}), Run(update, 2));
    // Five rows evaluated in each of two sets make 10. UNKNOWN selects no row, just like FALSE in
    // the delete below.
    EXPECT_EQ(10, updateCondition->m_evaluations);

    TestCondition* deleteCondition = new TestCondition(ET_FALSE);
    ETSearchedDelete remove(Target(), AutoPtr<ETBooleanExpr>(deleteCondition));
    EXPECT_EQ((std::vector<int64_t>{0, 0, 0}), Run(remove, 3));
    // Five rows times three sets. A scan that was not restarted for the later sets would stop at
    // 5.
    EXPECT_EQ(15, deleteCondition->m_evaluations);
    EXPECT_EQ(5u, m_table->SortedRows().size());
}

TEST_F(ETDMLStatementTest, TruncationNamesTheStatementsColumnAndClosesTheBatch)
{
    {
        // b, the table's second column, is the first of the insert list.
        AutoPtr<ETTable> target = Target();
        AutoPtr<ETValueList> columns(new ETValueList());
        columns->AddElement(Column(target.Get(), 1));
        columns->AddElement(Column(target.Get(), 0));
        ETInsert insert(std::move(target), TargetColumns(), std::move(columns),
                        Values({Text("longer than ten"), Int(1)}), nullptr);
        insert.Open(1);
        try
        {
            insert.ExecuteCurrentParamSet();
            ADD_FAILURE() << "no truncation";
        }
        catch (const SESqlErrorException& error)
        {
            EXPECT_EQ(Support::DIAG_22001, error.GetDiagState());
            EXPECT_EQ(orvel_wstring(u"RightDataTruncation"), error.GetMessageKey());
            // The number is one-based and follows the insert list, where b comes first. Counting
            // along the table would give 2.
            EXPECT_EQ(1, error.GetColumnNumber());
            EXPECT_EQ(-1, error.GetRowNumber());
        }
        // The statement is still in scope here, so it is the failed execution that finished the
        // batch and not the destructor.
        EXPECT_EQ("finish", m_table->m_calls.back());
    }
    m_table->m_calls.clear();
    ETSearchedUpdate update(Target(), TargetColumns(),
                            SetClauses({{2, Real(1.0)}, {0, Int(4)}, {1, Text("longer than ten")}}),
                            AutoPtr<ETBooleanExpr>(new ETBooleanTrue()));
    update.Open(1);
    try
    {
        update.ExecuteCurrentParamSet();
        ADD_FAILURE() << "no truncation";
    }
    catch (const SESqlErrorException& error)
    {
        // The third SET clause, for the table's second column.
        EXPECT_EQ(3, error.GetColumnNumber());
        // A failed update reports -2 as the row number, where the failed insert above reports -1.
        EXPECT_EQ(-2, error.GetRowNumber());
    }
    EXPECT_EQ("finish", m_table->m_calls.back());
    // The failure also ended the open state, so another parameter set cannot be run without
    // opening the statement again.
    EXPECT_THROW(update.ExecuteCurrentParamSet(), SEInvalidOperationException);
}

TEST_F(ETDMLStatementTest, LongValuesTravelInChunksAtTheirOffsets)
{
    // The offsets expected below are multiples of this chunk size, so the test stops here if the
    // driver's setting differs.
    ASSERT_EQ(65532, DSI::DSIDriverSingleton::GetLongDataSize());
    SharedPtr<MemoryTable> notes(
        new MemoryTable(Definition(u"notes", {{orvel_wstring(u"n"), SQL_LONGVARCHAR, 0, SQL_NULLABLE},
                                              {orvel_wstring(u"k"), SQL_INTEGER, 0, SQL_NULLABLE}}),
                        {}));
    // 150000 bytes split into 65532, 65532 and 18936, which gives the writes at 0, 65532 and
    // 131064.
    std::string value(150000, 'v');
    // Marks the last byte of the first chunk and the first byte of the second. A byte lost,
    // repeated or swapped at the boundary would change the stored text.
    value[65531] = 'a';
    value[65532] = 'b';
    value.back() = 'z';
    ETInsert insert(AutoPtr<ETTable>(new ETTable(SharedPtr<DSIExtResultSet>(notes), false)),
                    ColumnsOf(*notes), AutoPtr<ETValueList>(), Values({Text(value), Int(1)}), nullptr);
    EXPECT_EQ(std::vector<int64_t>{1}, Run(insert));
    EXPECT_EQ((std::vector<std::string>{"start 0 1", "append", "write 0 at 0", "write 0 at 65532",
                                        "write 0 at 131064", "write 1 at 0", "finish row", "finish"}),
              notes->m_calls);
    EXPECT_EQ((TextRows{{value, "1"}}), notes->SortedRows());

    // UPDATE moves a long value the same way; the stored value grows back
    // from its first piece.
    notes->m_calls.clear();
    // 70000 bytes need two chunks, 65532 and 4468. The new value is shorter than the old one, so a
    // tail left over from the 150000 bytes would show in the comparison of rows.
    value.assign(70000, 'w');
    ETSearchedUpdate update(
        AutoPtr<ETUpdatableRelationalExpr>(new ETTable(SharedPtr<DSIExtResultSet>(notes), false)),
        ColumnsOf(*notes), SetClauses({{0, Text(value)}}), AutoPtr<ETBooleanExpr>(new ETBooleanTrue()));
    EXPECT_EQ(std::vector<int64_t>{1}, Run(update));
    EXPECT_EQ((std::vector<std::string>{"start 1 -1", "update", "write 0 at 0", "write 0 at 65532",
                                        "finish row", "finish"}),
              notes->m_calls);
    EXPECT_EQ((TextRows{{value, "1"}}), notes->SortedRows());
}

TEST_F(ETDMLStatementTest, CancelledInsertStopsBeforeTheNextRow)
{
    // The flag is set before the statement opens, so the first check must already see it. It is
    // declared ahead of the statement, which gets its address, and so outlives it.
    std::atomic<bool> cancel{true};
    ETInsert insert(Target(), TargetColumns(), AutoPtr<ETValueList>(), Values({Int(8), Null(), Real(6.5)}),
                    &cancel);
    insert.Open(1);
    try
    {
        insert.ExecuteCurrentParamSet();
        ADD_FAILURE() << "not cancelled";
    }
    catch (const SESqlEngineException& error)
    {
        EXPECT_EQ(Support::DIAG_HY008, error.GetDiagState());
    }
    // The batch was started and finished, but there is no append: the cancellation took effect
    // before the first row reached the table.
    EXPECT_EQ((std::vector<std::string>{"start 0 1", "finish"}), m_table->m_calls);
}

TEST_F(ETDMLStatementTest, StatementDestroyedOpenFinishesItsBatch)
{
    {
        // The inner block destroys the statement without a call to Close, so the check after it
        // sees what the destructor left behind.
        ETSearchedDelete remove(Target(), AutoPtr<ETBooleanExpr>(new ETBooleanTrue()));
        remove.Open(1);
        // The execution itself also returns the row count, here the five rows of the initial
        // table.
        EXPECT_EQ(5, remove.ExecuteCurrentParamSet());
    }
    EXPECT_EQ("finish", m_table->m_calls.back());
    EXPECT_TRUE(m_table->SortedRows().empty());
}

TEST_F(ETDMLStatementTest, BadOperandsAndChildPositionsAreRefused)
{
    EXPECT_THROW(
        ETInsert(AutoPtr<ETTable>(), TargetColumns(), AutoPtr<ETValueList>(), Values({Int(1)}), nullptr),
        SEInvalidArgumentException);
    EXPECT_THROW(
        ETInsert(Target(), AutoPtr<DSI::IColumns>(), AutoPtr<ETValueList>(), Values({Int(1)}), nullptr),
        SEInvalidArgumentException);
    // Three table columns, one source column.
    EXPECT_THROW(ETInsert(Target(), TargetColumns(), AutoPtr<ETValueList>(), Values({Int(1)}), nullptr),
                 SEInvalidArgumentException);
    {
        AutoPtr<ETTable> target = Target();
        AutoPtr<ETValueList> columns(new ETValueList());
        // Position 7 lies outside the three columns. The list and the source both have one column,
        // so the counts agree and the position is what gets refused.
        columns->AddElement(Column(target.Get(), 7));
        EXPECT_THROW(
            ETInsert(std::move(target), TargetColumns(), std::move(columns), Values({Int(1)}), nullptr),
            SEInvalidArgumentException);
    }
    EXPECT_THROW(ETInsertDefaults(AutoPtr<ETTable>()), SEInvalidArgumentException);
    EXPECT_THROW(ETSearchedDelete(Target(), AutoPtr<ETBooleanExpr>()), SEInvalidArgumentException);
    // Valid positions are 0 to 2, so 3 is the first one past the end.
    EXPECT_THROW(ETSearchedUpdate(Target(), TargetColumns(), SetClauses({{3, Int(1)}}),
                                  AutoPtr<ETBooleanExpr>(new ETBooleanTrue())),
                 SEInvalidArgumentException);
    // A statement without a WHERE clause needs a condition that is always true, as in the tests
    // above; a null condition is refused, not read as matching every row.
    EXPECT_THROW(
        ETSearchedUpdate(Target(), TargetColumns(), SetClauses({{0, Int(1)}}), AutoPtr<ETBooleanExpr>()),
        SEInvalidArgumentException);
    EXPECT_THROW(ETSearchedUpdate(Target(), TargetColumns(), AutoPtr<ETSetClauseList>(),
                                  AutoPtr<ETBooleanExpr>(new ETBooleanTrue())),
                 SEInvalidArgumentException);

    ETInsert insert(Target(), TargetColumns(), AutoPtr<ETValueList>(), Values({Int(8), Null(), Real(6.5)}),
                    nullptr);
    // The children are the target and the source, at positions 0 and 1, so 2 is the first invalid
    // position.
    EXPECT_EQ(2u, insert.GetChildCount());
    EXPECT_THROW(insert.GetChild(2), SEInvalidArgumentException);
    ETSearchedDelete remove(Target(), AutoPtr<ETBooleanExpr>(new ETBooleanTrue()));
    EXPECT_EQ(ET_NT_BOOLEAN_TRUE, remove.GetChild(1)->GetNodeType());
    EXPECT_THROW(remove.GetChild(2), SEInvalidArgumentException);
    ETSearchedUpdate update(Target(), TargetColumns(), SetClauses({{0, Int(1)}}),
                            AutoPtr<ETBooleanExpr>(new ETBooleanTrue()));
    // An update puts its SET list at position 1, ahead of the condition at 2, whereas a delete has
    // its condition at 1.
    EXPECT_EQ(ET_NT_SET_CLAUSE_LIST, update.GetChild(1)->GetNodeType());
    EXPECT_EQ(ET_NT_SET_CLAUSE, update.GetChild(1)->GetChild(0)->GetNodeType());
    EXPECT_EQ(ET_NT_BOOLEAN_TRUE, update.GetChild(2)->GetNodeType());
    EXPECT_THROW(update.GetChild(3), SEInvalidArgumentException);
    EXPECT_EQ(&update, update.GetAsRowCountStatement());
}

// Each statement node calls its own visit operation.
class StatementVisitor : public ETNodeVisitor
{
public:
    // The overrides record their calls in order, including those for the SET clause nodes, which
    // are not statements themselves.
    void VisitInsert(ETInsert*) override { m_visits += "Insert "; }
    void VisitInsertDefaults(ETInsertDefaults*) override { m_visits += "InsertDefaults "; }
    void VisitSearchedDelete(ETSearchedDelete*) override { m_visits += "SearchedDelete "; }
    void VisitSearchedUpdate(ETSearchedUpdate*) override { m_visits += "SearchedUpdate "; }
    void VisitSetClause(ETSetClause*) override { m_visits += "SetClause "; }
    void VisitSetClauseList(ETSetClauseList*) override { m_visits += "SetClauseList "; }

    std::string m_visits;
};

TEST_F(ETDMLStatementTest, NodesShowTheirKind)
{
    ETInsert insert(Target(), TargetColumns(), AutoPtr<ETValueList>(), Values({Int(8), Null(), Real(6.5)}),
                    nullptr);
    ETInsertDefaults defaults(Target());
    ETSearchedDelete remove(Target(), AutoPtr<ETBooleanExpr>(new ETBooleanTrue()));
    ETSearchedUpdate update(Target(), TargetColumns(), SetClauses({{0, Int(1)}}),
                            AutoPtr<ETBooleanExpr>(new ETBooleanTrue()));
    StatementVisitor visitor;
    const struct
    {
        // Uses the general node type because the last two entries are parts of the update and not
        // row count statements. They are reached through the update, which must outlive the array.
        ETNode* m_node;
        ETNodeType m_type;
        const char16_t* m_log;
    } nodes[] = {
        {&insert, ET_NT_INSERT, u"ETInsert"},
        {&defaults, ET_NT_INSERT_DEFAULTS, u"ETInsertDefaults"},
        {&remove, ET_NT_SEARCHED_DELETE, u"ETSearchedDelete"},
        {&update, ET_NT_SEARCHED_UPDATE, u"ETSearchedUpdate"},
        {update.GetChild(1), ET_NT_SET_CLAUSE_LIST, u"ETSetClauseList"},
        {update.GetChild(1)->GetChild(0), ET_NT_SET_CLAUSE, u"ETSetClause"},
    };
    for (const auto& node : nodes)
    {
        EXPECT_EQ(node.m_type, node.m_node->GetNodeType());
        EXPECT_EQ(orvel_wstring(node.m_log), node.m_node->GetLogString());
        node.m_node->Accept(&visitor);
    }
    // The update is visited before its list, yet SetClauseList and SetClause appear once each.
    // Accept therefore dispatches for the node alone and leaves going into the children to the
    // visitor.
    EXPECT_EQ("Insert InsertDefaults SearchedDelete SearchedUpdate SetClauseList SetClause ",
              visitor.m_visits);
}

} // namespace StatementTest
} // namespace SQLEngine
} // namespace Orvel
