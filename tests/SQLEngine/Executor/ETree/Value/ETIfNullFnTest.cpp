/*
 * Checks the function that replaces a NULL first argument by the second, and the function that is
 * always NULL. Rows run through CallFn cover the choice of value. A node built by hand then counts
 * evaluations of the first argument and uses a second argument that throws, which shows when each
 * one is evaluated.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/ETree/Value/ETIfNullFn.h"
#include "tests/SQLEngine/Executor/ETree/Value/ScalarFnTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using Support::AutoPtr;
using Support::SharedPtr;

TEST(ETIfNullFnTest, ChoosesTheFirstArgumentUnlessItIsNull)
{
    // Only NULL is replaced: "0" wins over a NULL second argument, and the empty string wins over
    // "xyz".
    CheckFnRows({
        {&CallFn<ETIfNullFn>, "INTEGER", {{"INTEGER", "5"}, {"INTEGER", "7"}}, "5"},
        {&CallFn<ETIfNullFn>, "INTEGER", {{"INTEGER", nullptr}, {"INTEGER", "7"}}, "7"},
        {&CallFn<ETIfNullFn>, "INTEGER", {{"INTEGER", nullptr}, {"INTEGER", nullptr}}, "NULL"},
        {&CallFn<ETIfNullFn>, "INTEGER", {{"INTEGER", "0"}, {"INTEGER", nullptr}}, "0"},
        {&CallFn<ETIfNullFn>, "VARCHAR", {{"VARCHAR", "abc"}, {"VARCHAR", "xyz"}}, "abc"},
        {&CallFn<ETIfNullFn>, "VARCHAR", {{"VARCHAR", nullptr}, {"VARCHAR", "xyz"}}, "xyz"},
        {&CallFn<ETIfNullFn>, "VARCHAR", {{"VARCHAR", ""}, {"VARCHAR", "xyz"}}, ""},
        {&CallFn<ETIfNullFn>, "DOUBLE", {{"DOUBLE", nullptr}, {"DOUBLE", "1.5"}}, "1.5"},
    });
}

TEST(ETIfNullFnTest, FirstArgumentIsTestedWithoutBytesAndTheSecondOnlyWhenNeeded)
{
    AutoPtr<Support::SqlTypeMetadata> type = MakeType("VARCHAR");
    std::vector<Support::SqlTypeMetadata*> metadata{type.Get(), type.Get()};
    AutoPtr<ETValueList> list(new ETValueList());
    // The list owns the value; the raw pointer is kept to read its counter and to switch it to
    // NULL later.
    TypedTestValue* first = new TypedTestValue(*type, "long value");
    list->AddElement(SharedPtr<ETValueExpr>(first));
    // Throws when evaluated, so the three successful reads below prove that it was left alone.
    list->AddElement(SharedPtr<ETValueExpr>(new FailingValue()));
    ETIfNullFn fn(metadata, std::move(list));

    // Evaluated twice per row: once to test, once into the caller's request,
    // whose offset and maximum size it gets.
    fn.Open();
    ETDataRequest request(type.Get(), false);
    // Ten bytes in pieces of at most four: "long", " val", then "ue". True means that more
    // follows.
    request.SetMaxSize(4);
    EXPECT_TRUE(fn.RetrieveData(request));
    EXPECT_EQ("long", ValueText(*request.GetData()));
    request.SetOffset(4);
    EXPECT_TRUE(fn.RetrieveData(request));
    EXPECT_EQ(" val", ValueText(*request.GetData()));
    request.SetOffset(8);
    EXPECT_FALSE(fn.RetrieveData(request));
    EXPECT_EQ("ue", ValueText(*request.GetData()));
    // Three reads with two evaluations each.
    EXPECT_EQ(6, first->m_retrievals);

    // A NULL first argument hands the request to the failing second one.
    first->m_isNull = true;
    request.SetOffset(0);
    EXPECT_THROW(fn.RetrieveData(request), std::runtime_error);
}

TEST(ETIfNullFnTest, NullFunctionIsAlwaysNull)
{
    ETNullFn fn;
    EXPECT_EQ("NULL", EvaluateOnce(fn, "WVARCHAR"));
    AutoPtr<Support::SqlTypeMetadata> type = MakeType("WCHAR");
    ETDataRequest request(type.Get(), false);
    // An offset and a zero maximum size make no difference to a NULL, and nothing is left to
    // fetch.
    request.SetOffset(10);
    request.SetMaxSize(0);
    EXPECT_FALSE(fn.RetrieveData(request));
    EXPECT_TRUE(request.GetData()->IsNull());
    EXPECT_EQ(u"ETNullFn", fn.GetLogString());
    // The function has no arguments, so even index 0 is out of range.
    EXPECT_THROW(fn.GetChild(0), SEInvalidOperationException);
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
