/*
 * Checks how a Variant pairs a type tag with a text, and how GetBoolValue turns that pair into a
 * truth value. String types are matched as a whole against a short list of false words without
 * regard to ASCII case, while number types go by the start of their text. The tag and the text are
 * public fields, so the tests also change one of them and watch the answer follow.
 */
#include "Support/TypedDataWrapper/Variant.h"

#include <string>

#include <gtest/gtest.h>

namespace Orvel {
namespace Support {
namespace {

TEST(VariantTest, TextTruthValues)
{
    // The whole text has to match a false word: " no" is true because blanks are not trimmed, and
    // "00" is true because the text is not parsed as a number.
    const struct
    {
        const char16_t* m_text;
        bool m_expected;
    } cases[] = {
        {u"TRUE", true},
        {u"yes", true},
        {u"1", true},
        {u"Y", true},
        {u"abc", true},
        {u"00", true},
        {u" no", true},
        {u"nope", true},
        {u"falsey", true},
        {u"False", false},
        {u"NO", false},
        {u"No", false},
        {u"n", false},
        {u"N", false},
        {u"f", false},
        {u"F", false},
        {u"0", false},
        {u"fAlSe", false},
        {u"", false},
        // ASCII-only case mapping: a long s, which Unicode case folding turns
        // into 's', does not spell "false".
        {u"fal\u017Fe", true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_expected, Variant(c.m_text).GetBoolValue())
            << std::string(orvel_wstring(c.m_text).ToUtf8String());
    }
    EXPECT_FALSE(Variant(static_cast<const char16_t*>(nullptr)).GetBoolValue());
    EXPECT_FALSE(Variant(std::string("no")).GetBoolValue());
    EXPECT_TRUE(Variant(std::string("on")).GetBoolValue());
}

TEST(VariantTest, NumberAndNullTruthValues)
{
    EXPECT_FALSE(Variant(static_cast<int16_t>(0)).GetBoolValue());
    EXPECT_TRUE(Variant(static_cast<int16_t>(-5)).GetBoolValue());
    EXPECT_TRUE(Variant(static_cast<uint16_t>(10)).GetBoolValue());
    EXPECT_FALSE(Variant(static_cast<uint16_t>(0)).GetBoolValue());
    EXPECT_FALSE(Variant().GetBoolValue());

    // A number type goes by its first digit only, whatever the text says.
    Variant registryNumber(orvel_wstring(u"no"));
    // Retagging leaves the text alone. As a string "no" would be false; as a number it is true
    // because it does not start with '0'.
    registryNumber.m_variantType = Variant::TYPE_UINT32;
    EXPECT_TRUE(registryNumber.GetBoolValue());
    registryNumber.m_text = u"0";
    EXPECT_FALSE(registryNumber.GetBoolValue());
}

TEST(VariantTest, ConstructionKeepsKindAndText)
{
    const Variant nullVariant;
    EXPECT_EQ(Variant::TYPE_NULL, nullVariant.m_variantType);
    EXPECT_TRUE(nullVariant.m_text.IsNull());

    const Variant narrow(std::string("abc"));
    EXPECT_EQ(Variant::TYPE_STRING, narrow.m_variantType);
    EXPECT_EQ(u"abc", narrow.m_text.ToStdWString());

    const Variant literal("no");
    EXPECT_EQ(Variant::TYPE_STRING, literal.m_variantType);
    EXPECT_FALSE(literal.GetBoolValue());

    const Variant int16Value(static_cast<int16_t>(-32768));
    EXPECT_EQ(Variant::TYPE_INT16, int16Value.m_variantType);
    EXPECT_EQ(u"-32768", int16Value.m_text.ToStdWString());

    // Read as a signed 16-bit value, 65535 would give the text "-1".
    const Variant uint16Value(static_cast<uint16_t>(65535));
    EXPECT_EQ(Variant::TYPE_UINT16, uint16Value.m_variantType);
    EXPECT_EQ(u"65535", uint16Value.m_text.ToStdWString());

    orvel_wstring text(u"taken");
    Variant moved(std::move(text));
    EXPECT_EQ(Variant::TYPE_WSTRING, moved.m_variantType);
    EXPECT_EQ(u"taken", moved.m_text.ToStdWString());

    Variant copy(moved);
    copy.m_text = u"other";
    EXPECT_EQ(u"taken", moved.m_text.ToStdWString());

    // Braces are needed: with parentheses the line would declare a function. A NULL text keeps its
    // string type and does not turn into TYPE_NULL.
    const Variant nullText{orvel_wstring()};
    EXPECT_EQ(Variant::TYPE_WSTRING, nullText.m_variantType);
    EXPECT_TRUE(nullText.m_text.IsNull());
}

} // namespace
} // namespace Support
} // namespace Orvel
