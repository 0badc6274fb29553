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

TEST(ETRandFnTest, UnseededValueIsTheNextDrawAtEveryEvaluation)
{
    // Seeding reseeds the generator the unseeded form uses in this thread.
    EXPECT_EQ(Text(41 / 32767.0), CallFn<ETRand1Fn>("DOUBLE", {{"INTEGER", "1"}}));
    ETRand0Fn fn;
    EXPECT_TRUE(fn.IsOpen());
    EXPECT_EQ(0u, fn.GetChildCount());
    const Support::AutoPtr<Support::SqlTypeMetadata> type = MakeType("DOUBLE");
    ETDataRequest request(type.Get(), false);
    fn.Open();
    for (int draw : {18467, 6334, 26500})
    {
        fn.RetrieveData(request);
        EXPECT_EQ(Text(draw / 32767.0), ValueText(*request.GetData()));
    }
}

TEST(ETRandFnTest, EveryThreadHasItsOwnGeneratorFromItsOwnSeed)
{
    ETRandomGenerator::Seed(1);
    uint32_t others[2] = {};
    for (uint32_t& other : others)
    {
        std::thread thread([&other]() {
            other = ETRandomGenerator::Draw() << 15;
            other |= ETRandomGenerator::Draw();
        });
        thread.join();
    }
    // Unseeded threads do not start where a seed of 1 starts, nor together
    // (a 30-bit coincidence).
    EXPECT_NE((41u << 15) | 18467u, others[0]);
    EXPECT_NE(others[0], others[1]);
    EXPECT_EQ(41u, ETRandomGenerator::Draw());
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
