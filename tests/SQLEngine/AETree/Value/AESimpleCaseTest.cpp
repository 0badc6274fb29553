/*
 * Checks the CASE form that compares one operand with the value of each WHEN clause. Two types are
 * worked out separately: the result type, united from the THEN and ELSE branches, and the
 * comparison type used to match the operand. The tests also cover cloning, the error for branches
 * that do not unite, and taking out and putting back the operand and the ELSE.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

class AESimpleCaseTest : public AEContextFixture
{
protected:
    // The base fixture is set up first because the handler and the table are made through it.
    void SetUp() override
    {
        AEContextFixture::SetUp();
        m_handler = MakeContext()->GetCustomBehaviorProvider()->GetCoercionHandler();
        m_table = MakeTable({{u"x", SQL_INTEGER, 0, 0}, {u"g", SQL_GUID, 0, 0}});
    }

    // Reverses SetUp: the table goes before the base fixture is torn down.
    void TearDown() override
    {
        m_table.Reset();
        AEContextFixture::TearDown();
    }

    // Each pair is the value to compare with, then the THEN result.
    static AutoPtr<AEValueList>
    Whens(std::vector<std::pair<SharedPtr<AEValueExpr>, SharedPtr<AEValueExpr>>> pairs)
    {
        AutoPtr<AEValueList> list(new AEValueList());
        for (auto& pair : pairs)
        {
            list->AddNode(SharedPtr<AEValueExpr>(new AESimpleWhenClause(pair.first, pair.second)));
        }
        return list;
    }

    // Number 0 is x, SQL_INTEGER, and 1 is g, SQL_GUID. The node is built on a plain pointer to
    // m_table, which TearDown releases, so it is meant for use within one test.
    SharedPtr<AEValueExpr> Column(uint16_t number)
    {
        return SharedPtr<AEValueExpr>(new AEColumn(m_table.Get(), number));
    }

    // Obtained from the context's provider and not released here.
    ICoercionHandler* m_handler = nullptr;
    AutoPtr<TestTable> m_table;
};

TEST_F(AESimpleCaseTest, ResultTypeUnitesTheBranches)
{
    // Literals of length 1 and 3 unite to SQL_VARCHAR of length 3, while each clause keeps its own
    // SQL_CHAR type.
    AESimpleCase simpleCase(Column(0), Whens({{Number(u"1"), Text(u"'a'")}, {Number(u"2"), Text(u"'bcd'")}}),
                            SharedPtr<AEValueExpr>(), m_handler);
    EXPECT_EQ(SQL_VARCHAR, simpleCase.GetMetadata()->GetSqlType());
    EXPECT_EQ(3, simpleCase.GetMetadata()->m_lengthOrIntervalPrecision);
    // Without ELSE the CASE can be NULL.
    EXPECT_EQ(1, simpleCase.IsNullable());
    EXPECT_TRUE(simpleCase.IsUnnamed());
    // The operand and the WHEN list are the two children; without an ELSE, index 2 is out of
    // range.
    EXPECT_EQ(2u, simpleCase.GetNumChildren());
    EXPECT_THROW(simpleCase.GetChild(2), SEInvalidArgumentException);
    // Each clause points at its comparison type, owned by the CASE.
    AESimpleWhenClause* clause =
        simpleCase.GetWhenList()->GetChild(0)->GetAsValueExpr()->GetAsSimpleWhenClause();
    ASSERT_NE(nullptr, clause->GetComparisonMetadata());
    EXPECT_EQ(SQL_INTEGER, clause->GetComparisonMetadata()->GetSqlType());
    EXPECT_EQ(SQL_CHAR, clause->GetMetadata()->GetSqlType());

    AutoPtr<AENode> copy(simpleCase.Clone());
    AESimpleCase* clone = copy->GetAsValueExpr()->GetAsSimpleCase();
    EXPECT_EQ(SQL_VARCHAR, clone->GetMetadata()->GetSqlType());
    EXPECT_NE(simpleCase.GetMetadata(), clone->GetMetadata());
    // The clone's clauses must point at a record of the clone. Sharing the original's would leave
    // them dangling once that CASE is destroyed.
    EXPECT_NE(clause->GetComparisonMetadata(), clone->GetWhenList()
                                                   ->GetChild(0)
                                                   ->GetAsValueExpr()
                                                   ->GetAsSimpleWhenClause()
                                                   ->GetComparisonMetadata());
}

TEST_F(AESimpleCaseTest, OneLiteralBranchGivesItsLength)
{
    // The longer branch wins, whether THEN or ELSE: 4 from 'abcd' against 2 from 'ab'.
    AESimpleCase simpleCase(Column(0), Whens({{Number(u"1"), Text(u"'abcd'")}}), Text(u"'ab'"), m_handler);
    EXPECT_EQ(4u, simpleCase.GetColumnSize());
    AESimpleCase single(Column(0), Whens({{Number(u"1"), Text(u"'a'")}}), SharedPtr<AEValueExpr>(),
                        m_handler);
    EXPECT_EQ(1u, single.GetColumnMetadata()->m_columnLength);
}

TEST_F(AESimpleCaseTest, BranchesWithoutCommonTypeNameTheirTypes)
{
    try
    {
        // The operand compares well with 1; it is the results that clash. The literal 5 is
        // SQL_SMALLINT and column g is SQL_GUID, and the message lists them in branch order, THEN
        // before ELSE.
        AESimpleCase(Column(0), Whens({{Number(u"1"), Number(u"5")}}), Column(1), m_handler);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"IncompatibleCaseResultTypes"), error.GetMessageKey());
        ASSERT_EQ(1u, error.GetMessageParameters().size());
        EXPECT_EQ(orvel_wstring(u"(SQL_SMALLINT, SQL_GUID)"), error.GetMessageParameters()[0]);
    }
}

TEST_F(AESimpleCaseTest, TakeAndSetOfOperandAndElse)
{
    AESimpleCase simpleCase(Column(0), Whens({{Number(u"1"), Number(u"5")}}), Number(u"6"), m_handler);
    SharedPtr<AEValueExpr> operand = simpleCase.TakeCaseOperand();
    EXPECT_FALSE(operand.IsNull());
    // The emptied operand slot still counts as child 0 and reads as null there, whereas
    // GetCaseOperand and a second take throw.
    EXPECT_EQ(nullptr, simpleCase.GetChild(0));
    EXPECT_THROW(simpleCase.TakeCaseOperand(), SEInvalidOperationException);
    EXPECT_THROW(simpleCase.GetCaseOperand(), SEInvalidOperationException);
    simpleCase.SetCaseOperand(operand);
    // Setting works only on an empty slot, so replacing an operand means taking the old one first.
    EXPECT_THROW(simpleCase.SetCaseOperand(operand), SEInvalidOperationException);
    EXPECT_THROW(simpleCase.SetElseClause(SharedPtr<AEValueExpr>()), SEInvalidArgumentException);
    SharedPtr<AEValueExpr> elseClause = simpleCase.TakeElseClause();
    EXPECT_THROW(simpleCase.GetElseClause(), SEInvalidOperationException);
    simpleCase.SetElseClause(elseClause);
    // Operand, WHEN list and ELSE are all back in place.
    EXPECT_EQ(3u, simpleCase.GetNumChildren());
    // This is the type of the WHEN value 1 alone, not the SQL_INTEGER it is compared as against
    // column x.
    EXPECT_EQ(SQL_SMALLINT, simpleCase.GetWhenComparisonMetadata()->GetSqlType());
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
