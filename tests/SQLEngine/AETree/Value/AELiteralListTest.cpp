#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AELiteralList.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace SQLEngine {
namespace {

using Support::orvel_wstring;
using Support::SharedPtr;

SharedPtr<AEValueExpr> Literal(PSLiteralType type, const char16_t* text, bool isWide = false)
{
    return SharedPtr<AEValueExpr>(new AELiteral(type, orvel_wstring(text), isWide, true, false));
}

// A minus over a number, as the builder makes it: the number is signed.
SharedPtr<AEValueExpr> Negated(PSLiteralType type, const char16_t* text)
{
    return SharedPtr<AEValueExpr>(
        new AENegate(SharedPtr<AEValueExpr>(new AELiteral(type, orvel_wstring(text), false, false, false))));
}

// Literals of several kinds, types and sizes, NULLs and repeats: the list
// keeps one model per distinct type, and gives back nodes equal to the
// literals it was given, in order; a clone shares the values and is equal.
TEST(AELiteralListTest, ValuesComeBackAsTheLiteralsGiven)
{
    const std::vector<SharedPtr<AEValueExpr>> given = {
        Literal(PS_LT_USINT, u"7"),           Literal(PS_LT_USINT, u"40000"),
        SharedPtr<AEValueExpr>(new AENull()), Literal(PS_LT_USINT, u"8"),
        Literal(PS_LT_DECIMAL, u"1.25"),      Literal(PS_LT_DECIMAL, u"10.5"),
        Literal(PS_LT_CHARSTR, u"ab"),        Literal(PS_LT_CHARSTR, u"abc", true),
        Literal(PS_LT_CHARSTR, u"xy"),        Literal(PS_LT_DATE, u"2030-06-15"),
        SharedPtr<AEValueExpr>(new AENull()), Literal(PS_LT_USINT, u"9"),
        Negated(PS_LT_USINT, u"7"),           Negated(PS_LT_USINT, u"200"),
        Negated(PS_LT_DECIMAL, u"1.25"),      Negated(PS_LT_USINT, u"5"),
    };
    AELiteralList list;
    list.Reserve(given.size());
    for (const SharedPtr<AEValueExpr>& value : given)
    {
        list.Add(value);
    }
    // 7/8/9, 40000, NULL, 1.25, 10.5, 'ab'/'xy', N'abc', the date, -7/-5,
    // -200, -1.25.
    EXPECT_EQ(11u, list.GetValues().GetModels().size());
    ASSERT_EQ(given.size(), list.GetValues().GetCount());
    EXPECT_EQ(orvel_wstring(u"-200"), list.GetValues().GetText(13));
    EXPECT_FALSE(list.GetValues().AreBigints());

    Support::AutoPtr<AEValueList> nodes = list.MakeValueList();
    ASSERT_EQ(given.size(), nodes->GetNumChildren());
    for (size_t i = 0; i < given.size(); ++i)
    {
        AEValueExpr* node = nodes->GetChild(i)->GetAsValueExpr();
        EXPECT_TRUE(given[i]->IsEqual(node)) << i;
        EXPECT_TRUE(given[i]->GetMetadata()->IsEqual(*node->GetMetadata())) << i;
        EXPECT_TRUE(list.GetValues().GetModel(i)->GetMetadata()->IsEqual(*node->GetMetadata())) << i;
    }

    std::unique_ptr<AENode> copy(list.Clone());
    EXPECT_EQ(&list.GetValues(), &copy->GetAsLiteralList()->GetValues());
    EXPECT_TRUE(list.IsEqual(copy.get()));
    // Shared values do not change.
    EXPECT_THROW(list.Add(Literal(PS_LT_USINT, u"1")), Support::ErrorException);

    AELiteralList other;
    for (const SharedPtr<AEValueExpr>& value : given)
    {
        other.Add(value);
    }
    EXPECT_TRUE(list.IsEqual(&other));
    other.Add(Literal(PS_LT_USINT, u"1"));
    EXPECT_FALSE(list.IsEqual(&other));
}

TEST(AELiteralListTest, OnlyLiteralsNegatedNumbersAndNullsAreTaken)
{
    AELiteralList list;
    EXPECT_THROW(list.Add(SharedPtr<AEValueExpr>(new AENegate(Negated(PS_LT_USINT, u"1")))),
                 Support::ErrorException);
    EXPECT_THROW(list.Add(SharedPtr<AEValueExpr>(new AENegate(Literal(PS_LT_CHARSTR, u"1")))),
                 Support::ErrorException);
    EXPECT_THROW(list.Add(SharedPtr<AEValueExpr>()), Support::ErrorException);
    EXPECT_EQ(0u, list.GetValues().GetCount());
}

// The integers BIGINT holds, negated or not, and NULLs come back as numbers;
// any other value, or one beyond BIGINT, makes the list no list of BIGINTs.
TEST(AELiteralListTest, IntegersBigintHoldsAreReadAsNumbers)
{
    AELiteralList list;
    const std::vector<SharedPtr<AEValueExpr>> given = {
        Literal(PS_LT_USINT, u"7"),
        Negated(PS_LT_USINT, u"0"),
        SharedPtr<AEValueExpr>(new AENull()),
        Negated(PS_LT_USINT, u"9223372036854775807"),
        Literal(PS_LT_USINT, u"0009223372036854775807"),
    };
    for (const SharedPtr<AEValueExpr>& value : given)
    {
        list.Add(value);
    }
    ASSERT_TRUE(list.GetValues().AreBigints());
    EXPECT_EQ(7, list.GetValues().GetBigint(0));
    EXPECT_EQ(0, list.GetValues().GetBigint(1));
    EXPECT_EQ(-9223372036854775807LL, list.GetValues().GetBigint(3));
    EXPECT_EQ(9223372036854775807LL, list.GetValues().GetBigint(4));

    for (const SharedPtr<AEValueExpr>& beyond :
         {Literal(PS_LT_USINT, u"9223372036854775808"), Negated(PS_LT_USINT, u"9223372036854775808"),
          Literal(PS_LT_DECIMAL, u"1.0"), Negated(PS_LT_DECIMAL, u"2"), Literal(PS_LT_CHARSTR, u"3")})
    {
        AELiteralList other;
        other.Add(Literal(PS_LT_USINT, u"7"));
        other.Add(beyond);
        EXPECT_FALSE(other.GetValues().AreBigints()) << other.GetValues().GetText(1).ToUtf8String();
    }
}

} // namespace
} // namespace SQLEngine
} // namespace Orvel
