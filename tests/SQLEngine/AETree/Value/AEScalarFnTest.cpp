/*
 * Checks scalar function nodes: how they compare, what they report as a result column, how they
 * clone and how they type parameters among their arguments. The Function helper builds each node
 * with a fixed result type and one expected argument type, so the tests vary only name, id and
 * arguments.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

using Support::AutoVector;
using Support::SqlTypeMetadata;

class AEScalarFnTest : public AEContextFixture
{
protected:
    // Result and expected argument are both SQL_VARCHAR of length 40, whatever the function. With
    // withList false the node gets a null argument list, which is a different state from an empty
    // list.
    static AutoPtr<AEScalarFn> Function(const char16_t* name, ScalarFnId id,
                                        std::vector<SharedPtr<AEValueExpr>> arguments, bool withList = true)
    {
        AutoPtr<AEValueList> list;
        if (withList)
        {
            list.Reset(new AEValueList());
            for (const SharedPtr<AEValueExpr>& argument : arguments)
            {
                list->AddNode(argument);
            }
        }
        AutoVector<SqlTypeMetadata> expected;
        expected.push_back(MakeType(SQL_VARCHAR, 40));
        return AutoPtr<AEScalarFn>(
            new AEScalarFn(orvel_wstring(name), id, AutoPtr<SqlTypeMetadata>(MakeType(SQL_VARCHAR, 40)),
                           AutoPtr<DSI::DSIColumnMetadata>(), std::move(list), expected));
    }
};

TEST_F(AEScalarFnTest, IdentityChildrenAndColumnFace)
{
    AutoPtr<AEScalarFn> upperX = Function(u"UCASE", 18, {Text(u"'x'")});
    AutoPtr<AEScalarFn> upperY = Function(u"UCASE", 18, {Text(u"'y'")});
    // IsNodeEqual looks at the function alone, while IsEqual also compares the arguments, here 'x'
    // against 'y'.
    EXPECT_TRUE(upperX->IsNodeEqual(upperY.Get()));
    EXPECT_FALSE(upperX->IsEqual(upperY.Get()));
    // The name takes part in the comparison, but its letter case does not.
    EXPECT_TRUE(Function(u"myfn", 76, {})->IsNodeEqual(Function(u"MYFN", 76, {}).Get()));
    EXPECT_FALSE(Function(u"f", 76, {})->IsNodeEqual(Function(u"g", 76, {}).Get()));

    AutoPtr<AEScalarFn> user = Function(u"USER", 71, {}, false);
    EXPECT_EQ(0u, user->GetNumChildren());
    // Without a list, asking for a child is an invalid operation; with a list, an index past its
    // end is an invalid argument.
    EXPECT_THROW(user->GetChild(0), SEInvalidOperationException);
    EXPECT_THROW(upperX->GetChild(1), SEInvalidArgumentException);
    EXPECT_EQ(orvel_wstring(u"AEScalarFn: UCASE"), upperX->GetLogString());
    EXPECT_TRUE(upperX->IsUnnamed());
    EXPECT_TRUE(upperX->GetColumnMetadata()->m_name.IsNull());
    EXPECT_EQ(40u, upperX->GetColumnMetadata()->m_columnLength);
    EXPECT_FALSE(upperX->ContainsParameter());
    // The node already holds a list, so another cannot be set over it.
    EXPECT_THROW(upperX->SetArguments(AutoPtr<AEValueList>(new AEValueList())), SEInvalidOperationException);
    ASSERT_EQ(1u, upperX->GetArgumentMetadata().size());

    AutoPtr<AENode> copy(upperX->Clone());
    AEScalarFn* clone = copy->GetAsValueExpr()->GetAsScalarFn();
    // The clone has its own argument records, so neither node depends on the other's lifetime.
    EXPECT_NE(upperX->GetArgumentMetadata()[0], clone->GetArgumentMetadata()[0]);
    EXPECT_TRUE(clone->IsEqual(upperX.Get()));
}

TEST_F(AEScalarFnTest, ParametersAmongTheArgumentsTakeTheExpectedType)
{
    // The parameter has no type of its own to offer. Building the function gives it the expected
    // SQL_VARCHAR of length 40, visible through the shared pointer kept here.
    DSIExtDataEngineContext* context = MakeContext(u"N");
    SharedPtr<AEValueExpr> parameter(new AEParameter(1, false, context));
    AutoPtr<AEScalarFn> function = Function(u"UCASE", 18, {parameter});
    EXPECT_TRUE(function->ContainsParameter());
    EXPECT_EQ(SQL_VARCHAR, parameter->GetMetadata()->GetSqlType());
    EXPECT_EQ(40, parameter->GetMetadata()->m_lengthOrIntervalPrecision);
}

TEST_F(AEScalarFnTest, AFailedRetypingKeepsTheRecords)
{
    AutoPtr<AEScalarFn> function = Function(u"FOO", AEScalarFn::UNKNOWN_FUNCTION, {Text(u"'x'")});
    // The address is kept, not a copy, to show that the failing call leaves the very same record
    // in place rather than an equal new one.
    SqlTypeMetadata* before = function->GetMetadata();
    EXPECT_THROW(function->UpdateMetadata(MakeContext()), SESqlErrorException);
    EXPECT_EQ(before, function->GetMetadata());
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
