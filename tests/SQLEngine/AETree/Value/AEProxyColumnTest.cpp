/*
 * Checks a value node that stands in for one column of a relational node. Before a node is
 * attached, the proxy reports the type of the expression it was built on and has no log string.
 * SetRelationalExpr then makes it answer from the column with its number.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AECloneValidator.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

class AEProxyColumnTest : public AEContextFixture
{};

TEST_F(AEProxyColumnTest, AnswersForTheExpressionThenForTheAttachedNode)
{
    SharedPtr<AEValueExpr> expression = Text(u"'abc'");
    AEProxyColumn proxy(expression, nullptr, 1);
    EXPECT_EQ(expression->GetMetadata(), proxy.GetMetadata());
    EXPECT_THROW(proxy.GetLogString(), SELogicErrorException);

    // Column 1 is b. Its SQL_DOUBLE differs from both a and the text expression, so the type shows
    // where the answer came from.
    AutoPtr<TestTable> table = MakeTable({{u"a", SQL_INTEGER, 0, 1}, {u"b", SQL_DOUBLE, 0, 1}});
    proxy.SetRelationalExpr(table.Get());
    EXPECT_EQ(SQL_DOUBLE, proxy.GetMetadata()->GetSqlType());
    EXPECT_EQ(orvel_wstring(u"AEProxyColumn: b"), proxy.GetLogString());

    AutoPtr<AENode> clone(proxy.Clone());
    AEProxyColumn* copy = clone->GetAsValueExpr()->GetAsProxyColumn();
    EXPECT_TRUE(copy->GetExpression().IsNull());
    EXPECT_TRUE(copy->IsNodeEqual(&proxy));
    // Expression and table match the first proxy; only the column number differs, 0 against 1.
    AEProxyColumn other(expression, nullptr, 0);
    other.SetRelationalExpr(table.Get());
    EXPECT_FALSE(other.IsNodeEqual(&proxy));

    // The validator refuses a proxy whose node was not copied.
    AECloneValidator validator;
    EXPECT_THROW(copy->Accept(&validator), SELogicErrorException);
    EXPECT_THROW(AEProxyColumn(SharedPtr<AEValueExpr>(), nullptr, 0), SEInvalidArgumentException);
    AEProxyColumn unattached(expression, nullptr, 0xFFFF);
    // Attaching accepts a number outside the two-column table; looking up the column is what
    // throws.
    unattached.SetRelationalExpr(table.Get());
    EXPECT_THROW(unattached.GetProxiedColumn(), SELogicErrorException);
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
