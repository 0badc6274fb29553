#include <set>
#include <string>
#include <thread>
#include <vector>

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

// The generator's draw after the given seed, as RAND shows it.
std::string DrawAfter(uint64_t seed)
{
    ETRandomGenerator::Seed(seed);
    return Text(ETRandomGenerator::ToUnit(ETRandomGenerator::Draw()));
}

TEST(ETRandFnTest, GeneratorIsSplitMix64)
{
    // The published first outputs from a seed of 0.
    ETRandomGenerator::Seed(0);
    EXPECT_EQ(0xE220A8397B1DCDAFull, ETRandomGenerator::Draw());
    EXPECT_EQ(0x6E789E6AA1B965F4ull, ETRandomGenerator::Draw());
    EXPECT_EQ(0x06C45D188009454Full, ETRandomGenerator::Draw());
}

TEST(ETRandFnTest, DrawsAreBelowOneWithFiftyThreeBits)
{
    EXPECT_EQ(0.0, ETRandomGenerator::ToUnit(0));
    EXPECT_EQ(0x1.0p-53, ETRandomGenerator::ToUnit(uint64_t(1) << 11));
    EXPECT_EQ(1.0 - 0x1.0p-53, ETRandomGenerator::ToUnit(~uint64_t(0)));
    EXPECT_LT(ETRandomGenerator::ToUnit(~uint64_t(0)), 1.0);
    // 100,000 draws of 53 bits meet with a chance of about 6e-7.
    ETRandomGenerator::Seed(12345);
    std::set<double> drawn;
    for (int i = 0; i < 100000; ++i)
    {
        const double value = ETRandomGenerator::ToUnit(ETRandomGenerator::Draw());
        ASSERT_LE(0.0, value);
        ASSERT_LT(value, 1.0);
        drawn.insert(value);
    }
    EXPECT_EQ(100000u, drawn.size());
}

TEST(ETRandFnTest, SeededDrawIsTheGeneratorsFirstAfterSeeding)
{
    const std::string first = DrawAfter(1);
    FnArguments call(std::vector<FnArgument>{{"INTEGER", "1"}});
    ETRand1Fn fn(call.m_metadata, std::move(call.m_list));
    EXPECT_EQ(first, EvaluateOnce(fn, "DOUBLE"));
    EXPECT_EQ(first, EvaluateOnce(fn, "DOUBLE"));
    EXPECT_EQ("NULL", CallFn<ETRand1Fn>("DOUBLE", {{"INTEGER", nullptr}}));
    // The seed's 32 bits taken as unsigned: -1 is 4294967295.
    EXPECT_EQ(DrawAfter(4294967295u), CallFn<ETRand1Fn>("DOUBLE", {{"INTEGER", "-1"}}));
}

TEST(ETRandFnTest, UnseededValueIsTheNextDrawAtEveryEvaluation)
{
    ETRandomGenerator::Seed(1);
    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i)
    {
        expected.push_back(Text(ETRandomGenerator::ToUnit(ETRandomGenerator::Draw())));
    }
    // Seeding reseeds the generator the unseeded form uses in this thread.
    EXPECT_EQ(expected[0], CallFn<ETRand1Fn>("DOUBLE", {{"INTEGER", "1"}}));
    ETRand0Fn fn;
    EXPECT_TRUE(fn.IsOpen());
    EXPECT_EQ(0u, fn.GetChildCount());
    const Support::AutoPtr<Support::SqlTypeMetadata> type = MakeType("DOUBLE");
    ETDataRequest request(type.Get(), false);
    fn.Open();
    for (size_t i = 1; i < expected.size(); ++i)
    {
        fn.RetrieveData(request);
        EXPECT_EQ(expected[i], ValueText(*request.GetData()));
    }
}

TEST(ETRandFnTest, EveryThreadHasItsOwnGeneratorFromItsOwnSeed)
{
    ETRandomGenerator::Seed(1);
    const uint64_t seededFirst = ETRandomGenerator::Draw();
    ETRandomGenerator::Seed(1);
    uint64_t others[2] = {};
    for (uint64_t& other : others)
    {
        std::thread thread([&other]() { other = ETRandomGenerator::Draw(); });
        thread.join();
    }
    // Unseeded threads do not start where a seed of 1 starts, nor together
    // (a 64-bit coincidence).
    EXPECT_NE(seededFirst, others[0]);
    EXPECT_NE(others[0], others[1]);
    EXPECT_EQ(seededFirst, ETRandomGenerator::Draw());
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
