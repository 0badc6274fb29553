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
    };
    AELiteralList list;
    list.Reserve(given.size());
    for (const SharedPtr<AEValueExpr>& value : given)
    {
        list.Add(value);
    }
    // 7/8/9, 40000, NULL, 1.25, 10.5, 'ab'/'xy', N'abc', the date.
    EXPECT_EQ(8u, list.GetValues().GetModels().size());
    ASSERT_EQ(given.size(), list.GetValues().GetCount());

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

TEST(AELiteralListTest, OnlyLiteralsAndNullsAreTaken)
{
    AELiteralList list;
    EXPECT_THROW(list.Add(SharedPtr<AEValueExpr>(new AENegate(Literal(PS_LT_USINT, u"1")))),
                 Support::ErrorException);
    EXPECT_THROW(list.Add(SharedPtr<AEValueExpr>()), Support::ErrorException);
    EXPECT_EQ(0u, list.GetValues().GetCount());
}

} // namespace
} // namespace SQLEngine
} // namespace Orvel
