/*
 * Drives the argument handling that scalar function nodes inherit from ETNullaryFn, ETUnaryFnT and
 * ETBinaryFnT, through three tiny functions whose own results are trivial. A node is built from
 * argument types and a list of argument expressions, then opened, asked for its value with
 * RetrieveData, and closed. The tests keep raw pointers to the argument values after the list has
 * moved into the node, so that they can watch or change the open state and retrieval count from
 * outside. Construction errors, NULLs and failing arguments are checked as well.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Value/ETScalarFn.h"
#include "tests/SQLEngine/Executor/ETree/Value/ScalarFnTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using Support::AutoPtr;
using Support::SharedPtr;

// A nullary function answering 7.
class SevenFn final : public ETNullaryFn
{
public:
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"SevenFn"); }
    bool RetrieveData(ETDataRequest& request) override
    {
        // The false returned after this means that the whole value is in the request and no
        // further piece follows.
        SetResult(request, 7);
        return false;
    }
};

// The difference of two integers by the standard evaluation.
template <typename T> class MinusFn final : public ETBinaryFnT<T, T>
{
public:
    MinusFn(const std::vector<Support::SqlTypeMetadata*>& metadata, AutoPtr<ETValueList> arguments)
        : ETBinaryFnT<T, T>(metadata, std::move(arguments))
    {}

    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"MinusFn"); }
    bool RetrieveData(ETDataRequest& request) override
    {
        // True means that an argument was NULL and the request already holds the NULL result, so
        // the function returns without reading m_value1 or m_value2. The this-> is required: the
        // base class depends on T, and an unqualified name would not be looked up in it.
        if (this->FetchArguments(request))
        {
            return false;
        }
        this->SetResult(request, static_cast<T>(*this->m_value1 - *this->m_value2));
        return false;
    }
};

// The first argument unchanged.
class FirstFn final : public ETUnaryFnT<int>
{
public:
    FirstFn(const std::vector<Support::SqlTypeMetadata*>& metadata, AutoPtr<ETValueList> arguments)
        : ETUnaryFnT<int>(metadata, std::move(arguments))
    {}

    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"FirstFn"); }
    bool RetrieveData(ETDataRequest& request) override
    {
        if (FetchArguments(request))
        {
            return false;
        }
        SetResult(request, *m_value1);
        return false;
    }
};

class CountingVisitor : public ETNodeVisitor
{
public:
    void VisitScalarFn(ETScalarFn*) override { ++m_visits; }
    int m_visits = 0;
};

TEST(ETScalarFnTest, NullaryFunctionHasNoChildrenAndIsAlwaysOpen)
{
    SevenFn fn;
    EXPECT_EQ(0u, fn.GetChildCount());
    // Nothing has called Open here. With no arguments there is nothing that could be closed, so
    // the node counts as open from the start.
    EXPECT_TRUE(fn.IsOpen());
    // A nullary node refuses the call itself, whatever the index; a node with arguments reports a
    // bad index as SEInvalidArgumentException instead.
    EXPECT_THROW(fn.GetChild(0), SEInvalidOperationException);
    EXPECT_EQ(ET_NT_SCALAR_FN, fn.GetNodeType());
    EXPECT_FALSE(fn.IsRelationalExpr());
    CountingVisitor visitor;
    fn.Accept(&visitor);
    EXPECT_EQ(1, visitor.m_visits);
    EXPECT_EQ("7", EvaluateOnce(fn, "INTEGER"));
}

TEST(ETScalarFnTest, ArgumentsAreFetchedWholeAndNullGivesNull)
{
    EXPECT_EQ("5", (CallFn<MinusFn<int>>("INTEGER", {{"INTEGER", "8"}, {"INTEGER", "3"}})));
    EXPECT_EQ("-1", (CallFn<MinusFn<long long>>("BIGINT", {{"BIGINT", "2"}, {"BIGINT", "3"}})));
    EXPECT_EQ("NULL", (CallFn<MinusFn<int>>("INTEGER", {{"INTEGER", nullptr}, {"INTEGER", "3"}})));
    EXPECT_EQ("NULL", (CallFn<MinusFn<int>>("INTEGER", {{"INTEGER", "1"}, {"INTEGER", nullptr}})));
}

TEST(ETScalarFnTest, EveryArgumentIsFetchedEvenAfterANullOne)
{
    FnArguments call({{"INTEGER", nullptr}, {"INTEGER", "3"}});
    // The value stays reachable through this pointer after the list has moved into the node, which
    // is what lets the test read its retrieval count.
    TypedTestValue* second = call.m_values[1];
    MinusFn<int> fn(call.m_metadata, std::move(call.m_list));
    EXPECT_EQ("NULL", EvaluateOnce(fn, "INTEGER"));
    EXPECT_EQ(1, second->m_retrievals);

    // An error of a later argument wins over the NULL of an earlier one.
    AutoPtr<Support::SqlTypeMetadata> type = MakeType("INTEGER");
    std::vector<Support::SqlTypeMetadata*> metadata{type.Get(), type.Get()};
    AutoPtr<ETValueList> list(new ETValueList());
    list->AddElement(SharedPtr<ETValueExpr>(new TypedTestValue(*type, nullptr)));
    list->AddElement(SharedPtr<ETValueExpr>(new FailingValue()));
    MinusFn<int> failing(metadata, std::move(list));
    // Open has to come first, since a closed node refuses RetrieveData before it asks its
    // arguments, and the error of FailingValue would not be reached.
    failing.Open();
    ETDataRequest request(type.Get(), false);
    EXPECT_THROW(failing.RetrieveData(request), std::runtime_error);
}

TEST(ETScalarFnTest, OpenCloseAndResetReachTheArguments)
{
    FnArguments call({{"INTEGER", "4"}, {"INTEGER", "1"}});
    TypedTestValue* first = call.m_values[0];
    TypedTestValue* second = call.m_values[1];
    MinusFn<int> fn(call.m_metadata, std::move(call.m_list));
    EXPECT_EQ(2u, fn.GetChildCount());
    EXPECT_EQ(first, fn.GetChild(0));
    EXPECT_EQ(second, fn.GetChild(1));
    EXPECT_THROW(fn.GetChild(2), SEInvalidArgumentException);
    EXPECT_FALSE(fn.IsOpen());

    EXPECT_EQ("3", EvaluateOnce(fn, "INTEGER")); // opens and closes
    EXPECT_FALSE(first->m_isOpen);
    EXPECT_FALSE(second->m_isOpen);
    fn.Open();
    EXPECT_TRUE(fn.IsOpen());
    // The node's IsOpen follows the arguments: closing one of them behind its back is enough to
    // make it false.
    second->Close();
    EXPECT_FALSE(fn.IsOpen());

    // A second Open remembers the arguments again.
    fn.Close();
    EXPECT_EQ("3", EvaluateOnce(fn, "INTEGER"));
    // Two evaluations give two retrievals; the Open and Close between them fetched nothing.
    EXPECT_EQ(2, first->m_retrievals);

    // Evaluating a closed node is refused, not a crash.
    AutoPtr<Support::SqlTypeMetadata> type = MakeType("INTEGER");
    ETDataRequest request(type.Get(), false);
    EXPECT_THROW(fn.RetrieveData(request), SEInvalidOperationException);
}

// A value whose Close fails.
class UnclosableValue : public TypedTestValue
{
public:
    using TypedTestValue::TypedTestValue;
    void Close() override { throw std::runtime_error("closed"); }
};

TEST(ETScalarFnTest, CloseForgetsTheArgumentsEvenWhenClosingOneFails)
{
    AutoPtr<Support::SqlTypeMetadata> type = MakeType("INTEGER");
    std::vector<Support::SqlTypeMetadata*> metadata{type.Get()};
    AutoPtr<ETValueList> list(new ETValueList());
    list->AddElement(SharedPtr<ETValueExpr>(new UnclosableValue(*type, "3")));
    FirstFn fn(metadata, std::move(list));
    fn.Open();
    // The override throws without reaching the base Close, so the argument itself stays open. The
    // refusal below therefore comes from the node having dropped its remembered arguments before
    // the error left Close.
    EXPECT_THROW(fn.Close(), std::runtime_error);
    ETDataRequest request(type.Get(), false);
    EXPECT_THROW(fn.RetrieveData(request), SEInvalidOperationException);
}

TEST(ETScalarFnTest, UnaryFunctionOverALongerListOpensEveryExpressionButCountsOne)
{
    FnArguments call({{"INTEGER", "9"}, {"INTEGER", "1"}});
    TypedTestValue* extra = call.m_values[1];
    FirstFn fn(call.m_metadata, std::move(call.m_list));
    EXPECT_EQ(1u, fn.GetChildCount());
    fn.Open();
    EXPECT_TRUE(extra->m_isOpen);
    // Closing the surplus value would turn IsOpen false if the node asked its whole list.
    extra->Close();
    EXPECT_TRUE(fn.IsOpen()); // only argument 0 is asked
    fn.Close();
    EXPECT_EQ("9", EvaluateOnce(fn, "INTEGER"));
    EXPECT_EQ(0, extra->m_retrievals);
}

TEST(ETScalarFnTest, ConstructionChecksItsInputs)
{
    AutoPtr<Support::SqlTypeMetadata> type = MakeType("INTEGER");
    std::vector<Support::SqlTypeMetadata*> one{type.Get()};
    std::vector<Support::SqlTypeMetadata*> missing{type.Get(), nullptr};
    // The constructor takes over the list it is given, so each check needs a fresh one with two
    // values.
    auto list = [&]() {
        AutoPtr<ETValueList> values(new ETValueList());
        values->AddElement(SharedPtr<ETValueExpr>(new TypedTestValue(*type, "1")));
        values->AddElement(SharedPtr<ETValueExpr>(new TypedTestValue(*type, "2")));
        return values;
    };
    // The first call has one type for two arguments, the second a null type among two; the third
    // has valid types but no list at all.
    EXPECT_THROW(MinusFn<int>(one, list()), SEInvalidArgumentException);
    EXPECT_THROW(MinusFn<int>(missing, list()), SEInvalidArgumentException);
    EXPECT_THROW(
        MinusFn<int>(std::vector<Support::SqlTypeMetadata*>{type.Get(), type.Get()}, AutoPtr<ETValueList>()),
        SEInvalidArgumentException);
    // One type but an empty list: argument 0, which a unary function reads, does not exist.
    AutoPtr<ETValueList> shortList(new ETValueList());
    EXPECT_THROW(FirstFn(one, std::move(shortList)), SEInvalidArgumentException);
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
