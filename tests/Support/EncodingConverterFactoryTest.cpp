/*
 * Pairs of encoding ids go to the factory, and the tests check which kind of converter comes back,
 * what pair it answers for, and what bytes it writes. The copying converter is expected where
 * source bytes are already valid target bytes, and the ICU one elsewhere. Ids outside the known
 * range must end in an exception, not a converter.
 */
#include "Support/EncodingConverterFactory.h"

#include <string>

#include <gtest/gtest.h>

#include "Support/CopyEncodingConverter.h"
#include "Support/ErrorException.h"
#include "Support/IcuEncodingConverter.h"

using namespace Orvel::Support;

TEST(EncodingConverterFactoryTest, ChoosesCopyOnlyWhereBytesNeedNoConversion)
{
    struct Case
    {
        EncodingType source;
        EncodingType target;
        bool copies;
    };
    const Case cases[] = {
        {ENC_UTF8, ENC_UTF8, true},
        {ENC_UTF16_LE, ENC_UTF16_LE, true},
        {ENC_UTF32_BE, ENC_UTF32_BE, true},
        {ENC_LATIN1, ENC_LATIN1, true},
        {ENC_US_ASCII, ENC_LATIN1, true},
        {ENC_US_ASCII, ENC_UTF8, true},
        {ENC_US_ASCII, ENC_UTF16_LE, false},
        {ENC_US_ASCII, ENC_UTF32_BE, false},
        {ENC_US_ASCII, 41, false}, // EBCDIC: 'A' is 0xC1
        {18, 18, false},           // Shift_JIS: boundaries need decoding
        {24, 24, false},           // ISO-2022-JP: stateful
        {ENC_UTF8, ENC_UTF16_LE, false},
    };
    EncodingConverterFactory factory;
    for (const Case& c : cases)
    {
        AutoPtr<EncodingConverter> converter = factory.Create(c.source, c.target, true);
        ASSERT_FALSE(converter.IsNull());
        // The two casts are checked against opposite expectations, so a converter of some third
        // type fails one of them whatever the row says.
        EXPECT_EQ(c.copies, nullptr != dynamic_cast<CopyEncodingConverter*>(converter.Get()))
            << c.source << " -> " << c.target;
        EXPECT_EQ(!c.copies, nullptr != dynamic_cast<IcuEncodingConverter*>(converter.Get()))
            << c.source << " -> " << c.target;
    }
}

TEST(EncodingConverterFactoryTest, HasEncodingsAnswersForTheRecordedPair)
{
    EncodingConverterFactory factory;
    AutoPtr<EncodingConverter> ascii = factory.Create(ENC_US_ASCII, ENC_LATIN1, false);
    // A copy from ASCII to Latin-1 records the source encoding on both sides, so asking for the
    // pair that was requested gives false. The ICU converter below keeps the requested pair, in
    // that order.
    EXPECT_FALSE(ascii->HasEncodings(ENC_US_ASCII, ENC_LATIN1));
    EXPECT_TRUE(ascii->HasEncodings(ENC_US_ASCII, ENC_US_ASCII));
    AutoPtr<EncodingConverter> icu = factory.Create(ENC_US_ASCII, ENC_UTF16_LE, true);
    EXPECT_TRUE(icu->HasEncodings(ENC_US_ASCII, ENC_UTF16_LE));
    EXPECT_FALSE(icu->HasEncodings(ENC_UTF16_LE, ENC_US_ASCII));
}

TEST(EncodingConverterFactoryTest, AsciiIntoEbcdicIsConverted)
{
    EncodingConverterFactory factory;
    AutoPtr<EncodingConverter> converter = factory.Create(ENC_US_ASCII, 41, false);
    char target[4] = {};
    converter->SetSource("AB", 2);
    converter->SetTarget(target, sizeof(target));
    // Two ASCII bytes, 0x41 and 0x42, become the two bytes 0xC1 and 0xC2; a plain copy would also
    // return 2, so the content check matters.
    EXPECT_EQ(2, converter->Convert(true));
    EXPECT_EQ("\xC1\xC2", std::string(target, 2));
}

TEST(EncodingConverterFactoryTest, RefusesUnknownEncodings)
{
    EncodingConverterFactory factory;
    // One id lies below zero and the other just above 116, so both ends of the range check are
    // tried.
    for (EncodingType bad : {-1, 117})
    {
        try
        {
            factory.Create(bad, ENC_UTF8, true);
            FAIL() << "no exception";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ("EncodingNotRecog", e.GetMessageKey().ToUtf8String());
        }
    }
}
