/*
 * Checks what a value expression does by itself, using small test nodes in place of parsed SQL.
 * The tests cover the answers of an untouched node, down-casts to other classes, cloning,
 * reference counting, name matching and logging. Node state lives in the column metadata that
 * GetColumnMetadata() hands out for writing, so a test changes a field there and then asks the
 * node's getters. Nodes are held either on the stack or by SharedPtr, whose count decides when a
 * node is deleted.
 */
#include "SQLEngine/AETree/Value/AEValueExpr.h"

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/DSI/DSITestSupport.h"
#include "tests/SQLEngine/AETree/AETestNodes.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {

namespace {

// Hands out a new metadata object on each call. Callers Detach() it into SetMetadataForTest, so
// the AutoPtr no longer deletes it and no two nodes end up with the same object.
AutoPtr<Support::SqlTypeMetadata> VarcharType()
{
    return Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(DSI::Test::SQL_TYPE_VARCHAR,
                                                                                  false, 0);
}

} // namespace

TEST(AEValueExprTest, AFreshExpressionAnswersTheColumnDefaults)
{
    TestLiteral value(u"");
    value.GetColumnMetadata()->m_name = orvel_wstring(u"");
    EXPECT_EQ(2, value.IsNullable());
    EXPECT_EQ(3, value.GetSearchable());
    EXPECT_EQ(0, value.GetUpdatable());
    EXPECT_EQ(2, value.GetCollatingCoercibility());
    EXPECT_TRUE(value.IsUnnamed());
    EXPECT_TRUE(value.IsReservedFlagSet());
    EXPECT_FALSE(value.IsCaseSensitive());
    EXPECT_FALSE(value.IsAutoUnique());
    EXPECT_FALSE(value.ContainsParameter());
    EXPECT_FALSE(value.GetCollation().IsNull());
    // Starts with text so that the null check proves GetLabel clears its output instead of leaving
    // it alone.
    orvel_wstring label(u"x");
    value.GetLabel(label);
    EXPECT_TRUE(label.IsNull());
    EXPECT_EQ(0u, value.GetColumnSize());
    try
    {
        value.GetMetadata();
        // FAIL() returns from the test, so a getter that does not throw cannot slip past the catch
        // block.
        FAIL();
    }
    catch (const SEInvalidOperationException& error)
    {
        // The exception carries the name of the refusing method as its first message parameter.
        EXPECT_EQ("GetMetadata", FirstParameter(error));
    }
}

TEST(AEValueExprTest, DownCastsAnswerOnlyForTheirOwnClass)
{
    TestLiteral value(u"1");
    EXPECT_EQ(&value, value.GetAsValueExpr());
    EXPECT_TRUE(value.IsValueExpr());
    EXPECT_FALSE(value.IsBinaryValueExpr());
    EXPECT_FALSE(value.IsUnaryValueExpr());
    try
    {
        value.GetAsLiteral();
        FAIL();
    }
    catch (const SEInvalidOperationException& error)
    {
        EXPECT_EQ("GetAsLiteral", FirstParameter(error));
    }
    // Goes through a const reference to check the down-cast as const callers reach it.
    EXPECT_THROW(static_cast<const AEValueExpr&>(value).GetAsScalarFn(), SEInvalidOperationException);
    EXPECT_THROW(value.GetAsCustomScalarFn(), SEInvalidOperationException);
    EXPECT_FALSE(value.UpdateMetadata(nullptr));
}

TEST(AEValueExprTest, ACloneHasItsOwnMetadataAndNoReferences)
{
    SharedPtr<AEValueExpr> source = Literal(u"a");
    static_cast<TestLiteral*>(source.Get())->SetMetadataForTest(VarcharType().Detach());
    source->GetColumnMetadata()->m_columnLength = 30;
    source->SetContainsParameter(true);
    SharedPtr<AEValueExpr> copy(static_cast<AEValueExpr*>(source->Clone()));

    // Clone() returns a bare pointer and the SharedPtr adds the only reference. Had the source's
    // count of 1 been copied along, this would be 2.
    EXPECT_EQ(1, copy->GetRefCount());
    EXPECT_EQ(nullptr, copy->GetExecutionNode());
    EXPECT_TRUE(copy->ContainsParameter());
    EXPECT_NE(source->GetColumnMetadata(), copy->GetColumnMetadata());
    EXPECT_NE(source->GetMetadata(), copy->GetMetadata());
    // The collation is the one object both share; the two metadata objects are separate, though
    // the length 30 was carried over.
    EXPECT_EQ(source->GetCollation().Get(), copy->GetCollation().Get());
    EXPECT_EQ(30u, copy->GetColumnSize());
    copy->GetColumnMetadata()->m_name = orvel_wstring(u"renamed");
    orvel_wstring name;
    source->GetName(name);
    EXPECT_EQ(orvel_wstring(u"a"), name);
}

TEST(AEValueExprTest, TheLastSharedReferenceDeletesTheExpression)
{
    // Counts are compared with this starting value, so nodes alive elsewhere do not disturb the
    // test.
    const int64_t live = LiveNodes::Count();
    {
        SharedPtr<AEValueExpr> first = Literal(u"a");
        {
            SharedPtr<AEValueExpr> second = first;
            EXPECT_EQ(2, first->GetRefCount());
        }
        EXPECT_EQ(live + 1, LiveNodes::Count());
        // If assignment released the old node before retaining the new one, the count would fall
        // from 1 to 0 and the node would be deleted while still in use.
        const SharedPtr<AEValueExpr>& itself = first;
        first = itself; // self-assignment keeps the node
        EXPECT_EQ(1, first->GetRefCount());
    }
    EXPECT_EQ(live, LiveNodes::Count());
}

TEST(AEValueExprTest, QualifiedNamesMatchByTheirGivenParts)
{
    TestLiteral column(u"a");
    // The name alone is not enough for a match: the aggregate at the end is also called a, leaves
    // this flag untouched and grades 0.
    column.GetColumnMetadata()->m_unnamed = false;
    column.GetColumnMetadata()->m_tableName = orvel_wstring(u"T");
    column.GetColumnMetadata()->m_catalogName = orvel_wstring(u"C");
    const struct
    {
        // A fifth value of true makes the column name match by exact case even when
        // m_caseSensitive is false: A against a then grades 0 instead of 2. Parts left null in the
        // reference are not compared, but a null column name matches nothing.
        AEColumnName m_name;
        bool m_caseSensitive;
        int32_t m_grade;
    } rows[] = {
        {{orvel_wstring(), orvel_wstring(), orvel_wstring(), orvel_wstring(u"A")}, false, 2},
        {{orvel_wstring(), orvel_wstring(), orvel_wstring(), orvel_wstring(u"A")}, true, 0},
        {{orvel_wstring(), orvel_wstring(), orvel_wstring(), orvel_wstring(u"A"), true}, false, 0},
        {{orvel_wstring(), orvel_wstring(), orvel_wstring(), orvel_wstring(u"a"), true}, false, 2},
        {{orvel_wstring(), orvel_wstring(), orvel_wstring(u"t"), orvel_wstring(u"a")}, false, 2},
        {{orvel_wstring(), orvel_wstring(), orvel_wstring(u"U"), orvel_wstring(u"a")}, false, 0},
        {{orvel_wstring(u""), orvel_wstring(), orvel_wstring(u"T"), orvel_wstring(u"a")}, true, 2},
        {{orvel_wstring(u"D"), orvel_wstring(), orvel_wstring(u"T"), orvel_wstring(u"a")}, true, 0},
        {{orvel_wstring(), orvel_wstring(u"S"), orvel_wstring(u"T"), orvel_wstring(u"a")}, true, 0},
        {{orvel_wstring(), orvel_wstring(), orvel_wstring(), orvel_wstring()}, false, 0},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.m_grade, column.GradeQualifiedName(row.m_name, row.m_caseSensitive))
            << row.m_name.m_tableName.ToUtf8String() << "." << row.m_name.m_columnName.ToUtf8String();
    }
    // A reference table against an expression without one.
    column.GetColumnMetadata()->m_tableName = orvel_wstring();
    // Missing tables are treated differently on each side: a reference without a table matched T
    // above, while a reference to T does not match an expression that has none.
    EXPECT_EQ(0, column.GradeQualifiedName(
                     {orvel_wstring(), orvel_wstring(), orvel_wstring(u"T"), orvel_wstring(u"a")}, false));
    TestLiteral unnamed(u"");
    EXPECT_EQ(0, unnamed.GradeQualifiedName(
                     {orvel_wstring(), orvel_wstring(), orvel_wstring(), orvel_wstring(u"")}, false));
    // An expression that keeps its operand's name (an aggregate) is no column.
    TestLiteral aggregate(u"a");
    EXPECT_EQ(0, aggregate.GradeQualifiedName(
                     {orvel_wstring(), orvel_wstring(), orvel_wstring(), orvel_wstring(u"a")}, false));
}

TEST(AEValueExprTest, LogColumnWritesTheNameAndTypeLines)
{
    TestLiteral column(u"price");
    column.SetMetadataForTest(VarcharType().Detach());
    DSI::Test::RecordingLogger logger(6);
    column.LogColumn(&logger);
    ASSERT_EQ(3u, logger.m_lines.size());
    EXPECT_EQ("ENTRY AEValueExpr::LogColumn", logger.m_lines[0]);
    EXPECT_EQ("DSIColumn::LogColumn: \tName: price", logger.m_lines[1]);
    // Position 0 means the line starts with this prefix; the type text after it is left open and
    // printed on failure.
    EXPECT_EQ(0u, logger.m_lines[2].find("DSIColumn::LogColumn: \tType: ")) << logger.m_lines[2];
}

} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
