#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETree/Value/ETRandFn.h"
#include "tests/SQLEngine/Executor/ETree/Value/ScalarFnTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

std::string Text(double value)
{
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof(text), value).ptr);
}

TEST(ETRandFnTest, SeededDrawIsTheGeneratorsFirstAfterSeeding)
{
    // Seeded with 1, the first draw of the generator is 41.
    const std::string first = Text(41 / 32767.0);
    FnArguments call(std::vector<FnArgument>{{"INTEGER", "1"}});
    ETRand1Fn fn(call.m_metadata, std::move(call.m_list));
    EXPECT_EQ(first, EvaluateOnce(fn, "DOUBLE"));
    EXPECT_EQ(first, EvaluateOnce(fn, "DOUBLE"));
    EXPECT_EQ("NULL", CallFn<ETRand1Fn>("DOUBLE", {{"INTEGER", nullptr}}));
    // The seed's 32 bits taken as unsigned: -1 is 4294967295.
    const uint32_t state = 4294967295u * 214013u + 2531011u;
    EXPECT_EQ(Text(((state >> 16) & 0x7FFF) / 32767.0), CallFn<ETRand1Fn>("DOUBLE", {{"INTEGER", "-1"}}));
}

TEST(ETRandFnTest, UnseededValueChangesOnlyAtOpen)
{
    // Seeding reseeds the generator the unseeded form uses in this thread.
    EXPECT_EQ(Text(41 / 32767.0), CallFn<ETRand1Fn>("DOUBLE", {{"INTEGER", "1"}}));
    ETRand0Fn fn;
    EXPECT_TRUE(fn.IsOpen());
    EXPECT_EQ(0u, fn.GetChildCount());
    const Support::AutoPtr<Support::SqlTypeMetadata> type = MakeType("DOUBLE");
    ETDataRequest request(type.Get(), false);
    fn.Open();
    fn.RetrieveData(request);
    const std::string second = ValueText(*request.GetData());
    EXPECT_EQ(Text(18467 / 32767.0), second); // the draw after 41
    fn.RetrieveData(request);
    EXPECT_EQ(second, ValueText(*request.GetData()));
    fn.Open();
    fn.RetrieveData(request);
    EXPECT_EQ(Text(6334 / 32767.0), ValueText(*request.GetData()));
}

TEST(ETRandFnTest, EveryThreadHasItsOwnGenerator)
{
    ETRandomGenerator::Seed(5);
    uint32_t other = 0;
    std::thread thread([&other]() { other = ETRandomGenerator::Draw(); });
    thread.join();
    EXPECT_EQ(41u, other); // a new thread starts from 1
    ETRandomGenerator::Seed(1);
    EXPECT_EQ(41u, ETRandomGenerator::Draw());
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
