/*
 * Runs a projection over the fixture's 300-row main relation and compares its rows with those of
 * the same SELECT run by the oracle. The value list computes the cells, while the algebraic list
 * beside it describes the columns. Both lists must be given, and the second test leaves out one at
 * a time to show that the constructor refuses.
 */
#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETree/Relational/ETProject.h"
#include "SQLEngine/Executor/ETree/Value/ETArithmeticExprFactory.h"
#include "tests/SQLEngine/Executor/ETree/Relational/RelationalTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace RelationalTest {
namespace {

using Support::AutoPtr;
using Support::SharedPtr;

class ETProjectTest : public RelationalFixture
{};

TEST_F(ETProjectTest, ComputesTheOutputColumnsAsSqliteDoes)
{
    TypedRows* table = NewMain();
    AutoPtr<ETRelationalExpr> input(table);
    AutoPtr<ETValueList> values(new ETValueList());
    values->AddElement(Column(table, 3));
    values->AddElement(Column(table, 2));
    values->AddElement(SharedPtr<ETValueExpr>(ETArithmeticExprFactory::MakeNewBinaryArithmeticExpr(
        0, Type("BIGINT"), Column(table, 0), Column(table, 3), nullptr)));
    // The raw pointer is kept because the list, and the node with it, moves into the projection.
    // Through it the test sees that Open and Close of the projection reach the values.
    ETreeTest::TestValue* constant = new ETreeTest::TestValue("x");
    values->AddElement(SharedPtr<ETValueExpr>(constant));
    AEValueList* described = AEList({"BIGINT", "VARCHAR(20)", "BIGINT", "VARCHAR(20)"});
    ETProject project(std::move(input), std::move(values), described);

    EXPECT_EQ(u"ETProject", project.GetLogString().ToStdWString());
    EXPECT_EQ(4, project.GetColumnCount());
    // This compares pointers: the column handed out is the expression inside the algebraic list
    // itself.
    EXPECT_EQ(described->GetChild(2)->GetAsValueExpr(), project.GetColumn(2));
    EXPECT_TRUE(project.IsDataNeeded(0));
    EXPECT_EQ(300, project.GetRowCount());
    EXPECT_EQ(m_oracle.Query("SELECT d, c, a + d, 'x' FROM t ORDER BY rowid"), OpenAndRead(project));
    EXPECT_TRUE(constant->m_isOpen);

    // Reset starts again; the values are reset first.
    project.Reset();
    EXPECT_EQ(300u, ReadAll(project).size());
    ETDataRequest request(Type("BIGINT"), false);
    // Four columns make 0 to 3 the valid numbers, so 4 is the first one out of range.
    EXPECT_THROW(project.RetrieveData(4, request), SEInvalidArgumentException);
    EXPECT_THROW(project.GetColumn(4), SEInvalidArgumentException);
    EXPECT_THROW(project.GetColumns(), SEInvalidOperationException);

    project.Close();
    EXPECT_FALSE(constant->m_isOpen);
    EXPECT_FALSE(project.IsOpen());
}

TEST_F(ETProjectTest, RequiresTheAlgebraicList)
{
    AutoPtr<ETValueList> values(new ETValueList());
    EXPECT_THROW(ETProject(AutoPtr<ETRelationalExpr>(NewMain()), std::move(values), nullptr),
                 SEInvalidArgumentException);
    EXPECT_THROW(ETProject(AutoPtr<ETRelationalExpr>(NewMain()), AutoPtr<ETValueList>(), AEList({"BIGINT"})),
                 SEInvalidArgumentException);
}

} // namespace
} // namespace RelationalTest
} // namespace SQLEngine
} // namespace Orvel
