/*
 * Exercises the LIKE predicate node over literals and over columns of a fixture-built table. One
 * test varies the type of the matched value, another walks the optional escape through its whole
 * life as a third child (absent, set, cloned, taken back), and the last hands the escape to the
 * constructor. Operands are shared pointers, so the tests keep their own handle on an operand and
 * check its parent link after the node has adopted it.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

class AELikePredicateTest : public AEContextFixture
{
};

TEST_F(AELikePredicateTest, AnyTypeConvertibleToCharIsMatchedAsText)
{
    DSIExtDataEngineContext* context = MakeContext();
    // One column per type, so that the index in the loop below picks the type under test. The loop
    // bound has to follow the number of columns listed here.
    AutoPtr<TestTable> table = MakeTable({{u"v", SQL_VARCHAR, 20, 1},
                                          {u"w", SQL_WVARCHAR, 20, 0},
                                          {u"i", SQL_INTEGER, 0, 1},
                                          {u"d", SQL_TYPE_DATE, 0, 1},
                                          {u"g", SQL_GUID, 0, 1},
                                          {u"b", SQL_VARBINARY, 8, 1}});
    for (uint16_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        SharedPtr<AEValueExpr> value(new AEColumn(table.Get(), i));
        AELikePredicate like(context, value, Text(u"'a%'"), SharedPtr<AEValueExpr>());
        ASSERT_NE(nullptr, like.GetMetadata());
        // The metadata describes the type the comparison runs in, so even the integer, date, GUID
        // and binary columns must yield a character type here.
        EXPECT_TRUE(Support::SqlDataTypeUtilities::GetInstance()->IsCharacterOrWide(like.GetMetadata()->GetSqlType()));
        EXPECT_NE(nullptr, like.GetColumnMetadata());
        EXPECT_TRUE(like.IsPredicate());
        EXPECT_EQ(orvel_wstring(u"AELikePredicate"), like.GetLogString());
    }
}

TEST_F(AELikePredicateTest, EscapeIsAThirdChildThatMovesInAndOut)
{
    DSIExtDataEngineContext* context = MakeContext();
    AutoPtr<TestTable> table = MakeTable({{u"v", SQL_VARCHAR, 20, 1}});
    SharedPtr<AEValueExpr> value(new AEColumn(table.Get(), 0));
    AELikePredicate like(context, value, Text(u"'a!%%'"), SharedPtr<AEValueExpr>());
    EXPECT_EQ(2u, like.GetNumChildren());
    // A missing escape reads as null through the getter, while asking for child 2 or taking it
    // throws.
    EXPECT_EQ(nullptr, like.GetEscapeCharacter());
    EXPECT_THROW(like.GetChild(2), SEInvalidArgumentException);
    EXPECT_THROW(like.TakeEscapeCharacter(), SEInvalidOperationException);
    EXPECT_THROW(like.SetEscapeCharacter(SharedPtr<AEValueExpr>()), SEInvalidArgumentException);

    SharedPtr<AEValueExpr> escape = Text(u"'!'");
    like.SetEscapeCharacter(escape);
    EXPECT_EQ(3u, like.GetNumChildren());
    EXPECT_EQ(escape.Get(), like.GetChild(2));
    EXPECT_EQ(&like, escape->GetParent());
    EXPECT_THROW(like.GetChild(3), SEInvalidArgumentException);
    // An escape that is already set is not replaced: it must be taken out first, and the refused
    // call raises a different exception from the one for a null argument.
    EXPECT_THROW(like.SetEscapeCharacter(Text(u"'#'")), SEInvalidOperationException);

    // A clone has an escape of its own; two predicates differ when one lacks it.
    AutoPtr<AENode> copy(like.Clone());
    EXPECT_EQ(3u, copy->GetNumChildren());
    EXPECT_NE(like.GetChild(2), copy->GetChild(2));
    EXPECT_EQ(copy.Get(), copy->GetChild(2)->GetParent());
    EXPECT_TRUE(copy->IsEqual(&like));

    // Taking hands back the very node that was set and shrinks the predicate to two children. The
    // clone keeps its own escape, which is why the two now differ.
    SharedPtr<AEValueExpr> taken = like.TakeEscapeCharacter();
    EXPECT_EQ(escape.Get(), taken.Get());
    EXPECT_EQ(2u, like.GetNumChildren());
    EXPECT_FALSE(copy->IsEqual(&like));
}

TEST_F(AELikePredicateTest, ConstructorEscapeIsAdopted)
{
    DSIExtDataEngineContext* context = MakeContext();
    SharedPtr<AEValueExpr> escape = Text(u"'!'");
    AELikePredicate like(context, Text(u"'abc'"), Text(u"'a%'"), escape);
    EXPECT_EQ(3u, like.GetNumChildren());
    EXPECT_EQ(&like, escape->GetParent());
    // The escape may be null but the pattern may not.
    EXPECT_THROW(AELikePredicate(context, Text(u"'abc'"), SharedPtr<AEValueExpr>(), SharedPtr<AEValueExpr>()),
                 SEInvalidArgumentException);
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
