#include "Support/TypedDataWrapper/TDWExactNumericSum.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Orvel {
namespace Support {
namespace {

TDWExactNumericType Num(const std::string& text)
{
    TDWExactNumericType value;
    value.Parse(text.data(), text.size(), true);
    return value;
}

const std::string LARGEST = "999999999999999999999999999999999999999999999999999999999999999999999999";

// Sums whose partial sums pass a record in some order give the same answer
// in every order: the sum as a record at the finest exponent met, or
// "invalid" where no record holds it.
TEST(TDWExactNumericSumTest, EveryOrderGivesTheSum)
{
    struct Case
    {
        std::vector<std::string> m_values;
        std::string m_expected;
    };
    const Case cases[] = {
        {{LARGEST, LARGEST, "-" + LARGEST, "-" + LARGEST}, "0"},
        {{LARGEST, LARGEST, "-" + LARGEST}, LARGEST},
        {{LARGEST, "1E-72", "-" + LARGEST}, "0." + std::string(71, '0') + "1"},
        // Trailing zeros of the finer exponent go where the words need it.
        {{LARGEST, "5E-72", "-5E-72"}, LARGEST},
        {{"1.50", "2"}, "3.50"},
        {{"-7", "7"}, "0"},
        {{LARGEST, LARGEST}, "invalid"},
        {{LARGEST, "1E-72"}, "invalid"},
        // Exponents too far apart for the wide form.
        {{"1E+8000", "1E-8000"}, "invalid"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> order = c.m_values;
        for (size_t rotation = 0; rotation < order.size(); ++rotation)
        {
            TDWExactNumericSum sum;
            sum.Set(Num(order[0]));
            for (size_t i = 1; i < order.size(); ++i)
            {
                sum.Add(Num(order[i]));
            }
            const TDWExactNumericType result = sum.Get();
            std::string text = "invalid";
            if (0 == result.IsInvalid)
            {
                result.ToString(text, true);
            }
            EXPECT_EQ(c.m_expected, text) << order[0] << " first of " << order.size();
            order.push_back(order.front());
            order.erase(order.begin());
        }
    }
}

// The average of a sum no record holds: rounded half away from zero at the
// places asked, exact where nothing was rounded off.
TEST(TDWExactNumericSumTest, AverageOfASumPastARecord)
{
    struct Case
    {
        std::vector<std::string> m_values;
        int32_t m_places;
        std::string m_expected;
        bool m_exact;
    };
    const Case cases[] = {
        {{LARGEST, LARGEST}, 0, LARGEST, true},
        {{LARGEST, LARGEST, "2"}, 0, std::string(71, '6') + "7", false},
        {{"-" + LARGEST, "-" + LARGEST, "-2"}, 0, "-" + std::string(71, '6') + "7", false},
        {{LARGEST, LARGEST, "1"}, 0, std::string(72, '6'), false},
        // More places than a record holds.
        {{LARGEST, LARGEST, "1"}, 1, "invalid", true},
    };
    for (const Case& c : cases)
    {
        TDWExactNumericSum sum;
        sum.Set(Num(c.m_values[0]));
        for (size_t i = 1; i < c.m_values.size(); ++i)
        {
            sum.Add(Num(c.m_values[i]));
        }
        bool exact = false;
        const TDWExactNumericType average = sum.Average(c.m_values.size(), c.m_places, exact);
        std::string text = "invalid";
        if (0 == average.IsInvalid)
        {
            average.ToString(text, true);
            EXPECT_EQ(c.m_exact, exact) << text;
        }
        EXPECT_EQ(c.m_expected, text) << c.m_values.size() << " values at " << c.m_places;
    }
}

} // namespace
} // namespace Support
} // namespace Orvel
