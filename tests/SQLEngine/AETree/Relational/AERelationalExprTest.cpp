/*
 * Tests what relational nodes share through their base class: down-casts, column lookup by name,
 * result column lists, and flags or contexts passed down a tree. Small trees of a projection over
 * a table stand for the general case. Columns and tables also refer to each other: a column
 * registers with its table when it is built or cloned and unregisters when it goes, while a table
 * that goes first releases its columns. Several tests depend on that order of destruction.
 */
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "tests/SQLEngine/AETree/AETestNodes.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {

TEST(AERelationalExprTest, DownCastsAnswerOnlyForTheirOwnClass)
{
    TestProject project(Make<TestTable>(std::vector<const char16_t*>{u"a"}));
    EXPECT_TRUE(project.IsRelationalExpr());
    EXPECT_TRUE(project.IsQueryOperation());
    EXPECT_TRUE(project.IsUnaryRelationalExpr());
    EXPECT_FALSE(project.IsBinaryRelationalExpr() || project.IsNamedRelationalExpr());
    EXPECT_EQ(&project, project.GetAsUnaryRelationalExpr());
    EXPECT_EQ(&project, project.GetAsQueryOperation());
    try
    {
        // A wrong down-cast throws instead of returning null, and the first message parameter
        // names the method that was called.
        project.GetAsJoin();
        FAIL();
    }
    catch (const SEInvalidOperationException& error)
    {
        EXPECT_EQ("GetAsJoin", FirstParameter(error));
    }
    EXPECT_THROW(project.GetAsIntersect(), SEInvalidOperationException);
    // The cast selects the const overload, which has to refuse in the same way.
    EXPECT_THROW(static_cast<const AERelationalExpr&>(project).GetAsSort(), SEInvalidOperationException);
    // The base raises before it touches the record.
    alignas(16) unsigned char record[64] = {};
    try
    {
        project.FindQColumn(AEColumnName(), false, *reinterpret_cast<AEColumnInfo*>(record));
        FAIL();
    }
    catch (const SEInvalidOperationException& error)
    {
        EXPECT_EQ("FindQColumn", FirstParameter(error));
    }
    // A node without indexes gives an empty list, not a null pointer.
    EXPECT_EQ(0u, project.GetIndexMetadataList()->GetIndexCount());
}

// A quoted name, or any with case sensitivity, takes the column of exactly its
// name; an unquoted one its lower-case form, else the only column equal to it
// ignoring case.
TEST(AERelationalExprTest, FindColumnTakesTheColumnTheReferenceNames)
{
    // The order matters, as expected results are positions: ABC is 0 and abc is 2, so a search
    // that stopped at the first match ignoring case would give the wrong answer for an unquoted
    // abc.
    TestTable table({u"ABC", u"x", u"abc", u"Dup", u"DUP", u"Mixed"});
    // Both markers are negative, so neither can be mistaken for a column number, which is
    // unsigned.
    constexpr int32_t NOT_FOUND = -1;
    constexpr int32_t AMBIGUOUS = -2;
    const struct
    {
        const char16_t* m_name;
        bool m_isQuoted;
        bool m_caseSensitive;
        int32_t m_expected;
    } cases[] = {
        {u"abc", false, false, 2},          {u"ABC", false, false, 2},         {u"ABC", true, false, 0},
        {u"abc", true, false, 2},           {u"Abc", true, false, NOT_FOUND},  {u"ABC", false, true, 0},
        {u"Abc", false, true, NOT_FOUND},   {u"dup", false, false, AMBIGUOUS}, {u"Dup", true, false, 3},
        {u"DUP", false, true, 4},           {u"mixed", false, false, 5},       {u"MIXED", false, false, 5},
        {u"mixed", true, false, NOT_FOUND}, {u"y", false, false, NOT_FOUND},
    };
    // Take the unquoted dup: no column is spelled that way in lower case, and both Dup and DUP
    // match ignoring case, so the lookup throws. Unquoted MIXED has no lower-case column either,
    // but a single match ignoring case, so it finds 5.
    for (const auto& row : cases)
    {
        AEColumnName name;
        name.m_columnName = orvel_wstring(row.m_name);
        name.m_isColumnQuoted = row.m_isQuoted;
        SCOPED_TRACE(name.m_columnName.ToUtf8String() + (row.m_isQuoted ? " quoted" : "") +
                     (row.m_caseSensitive ? " case-sensitive" : ""));
        uint16_t number = 99;
        try
        {
            const bool isFound = table.FindColumn(name, number, row.m_caseSensitive);
            // If an ambiguous name failed to throw, the value compared here would be a position or
            // -1, not -2, so the row would still fail.
            EXPECT_EQ(row.m_expected, isFound ? static_cast<int32_t>(number) : NOT_FOUND);
        }
        catch (const SESqlErrorException& error)
        {
            EXPECT_EQ(AMBIGUOUS, row.m_expected);
            EXPECT_EQ(orvel_wstring(u"NonUniqueColRef"), error.GetMessageKey());
        }
    }
    uint16_t number = 99;
    EXPECT_THROW(table.FindColumn(AEColumnName{{}, {}, {}, orvel_wstring(u"")}, number, false),
                 SEInvalidArgumentException);
    EXPECT_THROW(table.FindColumn(AEColumnName(), number, false), SEInvalidArgumentException);

    // A column whose name is NULL never matches.
    table.m_columns[2]->GetColumnMetadata()->m_name = orvel_wstring();
    // With the name at position 2 gone, the exact match for abc is lost and the search falls back
    // to ABC at 0.
    EXPECT_TRUE(table.FindColumn(AEColumnName{{}, {}, {}, orvel_wstring(u"abc")}, number, false));
    EXPECT_EQ(0, number);
}

TEST(AERelationalExprTest, ColumnListsShowTheResultColumns)
{
    TestTable table({u"a", u"b", u"c"});
    AutoPtr<DSI::DSIResultSetColumns> all = table.CreateColumns();
    ASSERT_EQ(3, all->GetColumnCount());
    orvel_wstring name;
    all->GetColumn(1)->GetName(name);
    EXPECT_EQ(orvel_wstring(u"b"), name);

    // A subset follows the order of the given numbers and keeps repeats, so {2, 2, 0} yields c, c,
    // a.
    AutoPtr<DSI::DSIResultSetColumns> subset = table.CreateColumnsSubset({2, 2, 0});
    ASSERT_EQ(3, subset->GetColumnCount());
    const char16_t* expected[] = {u"c", u"c", u"a"};
    for (uint16_t i = 0; i < 3; ++i)
    {
        subset->GetColumn(i)->GetName(name);
        EXPECT_EQ(orvel_wstring(expected[i]), name);
    }
    EXPECT_EQ(0, table.CreateColumnsSubset({})->GetColumnCount());
}

TEST(AERelationalExprTest, ColumnReferencesRegisterAndSurviveTheirTable)
{
    AutoPtr<TestTable> table = Make<TestTable>(std::vector<const char16_t*>{u"a", u"b"});
    SharedPtr<AEValueExpr> column(new AEColumn(table.Get(), 1));
    // Building the column was enough to register it with the table.
    ASSERT_EQ(1u, table->GetColumnReferences().size());
    {
        // Cloning a column registers the copy with the same table. The inner scope destroys the
        // copy, and the count checked after it shows that the copy removed only itself.
        SharedPtr<AEValueExpr> copy(static_cast<AEValueExpr*>(column->Clone()));
        EXPECT_EQ(2u, table->GetColumnReferences().size());
        EXPECT_TRUE(copy->IsEqual(column.Get()));
    }
    ASSERT_EQ(1u, table->GetColumnReferences().size());
    EXPECT_EQ(column.Get(), table->GetColumnReferences()[0]);

    // Registering twice and removing once leaves one entry; an unknown
    // column changes nothing.
    AEColumn* reference = column->GetAsColumn();
    table->AddColumnReference(reference);
    table->RemoveColumnReference(reference);
    table->RemoveColumnReference(nullptr);
    EXPECT_EQ(1u, table->GetColumnReferences().size());

    // A copy of the table has no references and points back at its source.
    AutoPtr<AENode> tableCopy(table->Clone());
    EXPECT_TRUE(tableCopy->GetAsRelationalExpr()->GetColumnReferences().empty());
    EXPECT_EQ(table.Get(), tableCopy->GetAsRelationalExpr()->GetClonedFrom());
    EXPECT_EQ(nullptr, table->GetClonedFrom());

    // The table goes first: the column must not unregister from freed memory.
    table.Reset();
    EXPECT_FALSE(reference->IsRegistered());
    // Dropping the last owner destroys the column after its table. This is the moment at which a
    // column still marked as registered would reach for the table.
    column = static_cast<AEValueExpr*>(nullptr);

    EXPECT_THROW(AEColumn(nullptr, 0), SEInvalidArgumentException);
    TestTable other({u"a"});
    // A refused column number must leave no entry behind, or the table would keep a pointer to a
    // column that was never completed.
    EXPECT_THROW(AEColumn(&other, 65535), SEInvalidArgumentException);
    EXPECT_TRUE(other.GetColumnReferences().empty());
}

TEST(AERelationalExprTest, ResolutionContextsReachTheColumnsOfEveryRelationalDescendant)
{
    AutoPtr<TestTable> table = Make<TestTable>(std::vector<const char16_t*>{u"a"});
    // The raw pointer is fetched before the projection takes ownership of the table, because the
    // smart pointer is given up by the move.
    TestTable* tableNode = table.Get();
    SharedPtr<AEValueExpr> column(new AEColumn(tableNode, 0));
    TestProject project(std::move(table));
    // An arbitrary address that the test only compares; no object lives there.
    auto* context = reinterpret_cast<ETRelationalExpr*>(0x40);
    // The context is set on the projection but read from a column registered with the table below
    // it, so it has to travel down the tree. Passing null clears it by the same route.
    project.SetColumnReferencesContext(context);
    EXPECT_EQ(context, column->GetAsColumn()->GetResolutionContext());
    project.SetColumnReferencesContext(nullptr);
    EXPECT_EQ(nullptr, column->GetAsColumn()->GetResolutionContext());
}

TEST(AERelationalExprTest, OuterJoinNullabilityReachesRelationalDescendantsOnly)
{
    // Two projections over a table give three levels, so the test can tell a flag that reaches all
    // descendants from one that stops at the first child.
    TestProject project(Make<TestProject>(Make<TestTable>(std::vector<const char16_t*>{u"a"})));
    project.SetOuterJoinOperand(true);
    project.SetOuterJoinNullable(true);
    AERelationalExpr* inner = project.GetOperand();
    AERelationalExpr* table = inner->GetChild(0)->GetAsRelationalExpr();
    EXPECT_TRUE(project.IsOuterJoinNullable());
    EXPECT_TRUE(inner->IsOuterJoinNullable());
    EXPECT_TRUE(table->IsOuterJoinNullable());
    // Being an outer join operand describes this node alone, so unlike nullability it is not
    // passed down.
    EXPECT_FALSE(inner->IsOuterJoinOperand());

    AutoPtr<AENode> copy(project.Clone());
    // Both flags survive cloning, and the copy records its source.
    EXPECT_TRUE(copy->GetAsRelationalExpr()->IsOuterJoinNullable());
    EXPECT_TRUE(copy->GetAsRelationalExpr()->IsOuterJoinOperand());
    EXPECT_EQ(&project, copy->GetAsRelationalExpr()->GetClonedFrom());

    // Clearing the flag travels down just as setting it does.
    project.SetOuterJoinNullable(false);
    EXPECT_FALSE(table->IsOuterJoinNullable());
}

TEST(AERelationalExprTest, UnaryOperatorsPassDataNeedsToTheirOperand)
{
    TestProject project(Make<TestTable>(std::vector<const char16_t*>{u"a", u"b"}));
    project.SetDataNeeded(1, true);
    // A projection keeps the column number unchanged, so the request for column 1 reaches the
    // table as 1, recorded exactly once.
    EXPECT_EQ(std::vector<uint16_t>{1}, static_cast<TestTable*>(project.GetOperand())->m_needed);
}

} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
