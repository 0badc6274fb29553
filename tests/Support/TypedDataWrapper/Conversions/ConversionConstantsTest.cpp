/*
 * Pins down the shared constants that conversions compare with and report: the wide words for
 * infinity and NaN, the exact numbers zero, one and two, and the interval overflow result that
 * names no side. Each test fetches them through their accessors and compares them with literals,
 * so a changed constant shows up here.
 */
#include <gtest/gtest.h>

#include "Support/TypedDataWrapper/Conversions/ConversionConstants.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "tests/Support/TypedDataWrapper/Conversions/NumericsTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using namespace NumericsTest;

TEST(ConversionConstantsTest, WordsAndNumbers)
{
    EXPECT_EQ(orvel_wstring(u"INFINITY"), ConversionUtilities::InfinityWideText());
    EXPECT_EQ(orvel_wstring(u"-INFINITY"), ConversionUtilities::NegativeInfinityWideText());
    EXPECT_EQ(orvel_wstring(u"NaN"), ConversionUtilities::NaNWideText());
    // One object each, whoever asks.
    EXPECT_EQ(&ConversionUtilities::NaNWideText(), &ConversionUtilities::NaNWideText());

    const struct
    {
        const TDWExactNumericType& m_constant;
        const char* m_equal;
        const char* m_below;
    } cases[] = {{ConversionConstants::ExactNumericZero(), "0.000", "-0.01"},
                 {ConversionConstants::ExactNumericOne(), "1.0", "0.999"},
                 {ConversionConstants::ExactNumericTwo(), "2.00", "1.99"}};
    // Equality goes by value and not by spelling, so "2.00" must match the constant two. The
    // second text sits just beneath, as 1.99 does, and proves the ordering.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_equal);
        EXPECT_EQ(0, c.m_constant.Exponent);
        EXPECT_EQ(0, c.m_constant.IsInvalid);
        EXPECT_TRUE(Exact(c.m_equal) == c.m_constant);
        EXPECT_TRUE(Exact(c.m_below) < c.m_constant);
    }
}

TEST(ConversionConstantsTest, IntervalFieldOverflowWithoutSide)
{
    const ConversionResult& result = ConversionResult::GetIntervalFieldOverflow(CONV_INFO_UNSPECIFIED);
    EXPECT_EQ(orvel_wstring(u"IntervalFieldOverflow"), result.MessageKey);
    EXPECT_EQ(CONV_INTERVAL_FIELD_OVERFLOW, result.ConversionResultCode);
    // An unspecified side is stored as 2.
    EXPECT_EQ(2, result.OverflowInfo);
    EXPECT_EQ(3, result.ComponentID);
}

} // namespace
} // namespace Support
} // namespace Orvel
