#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ConversionTextSettings.h"
#include "Support/TypedDataWrapper/Conversions/IConversionListener.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToCConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace Support {
namespace NumericsTest {

// The result a conversion should give: none, or a key with its information
// (overflow information for the out-of-range keys, fractional-truncation
// information for "FractionalTrunc"; not checked for "StrRightTrunc").
struct Expected
{
    const char16_t* m_key;
    int32_t m_info;
};

constexpr Expected CLEAN{nullptr, 0};
constexpr Expected OUT_OF_RANGE_ABOVE{u"NumericValOutOfRange", 0};
constexpr Expected OUT_OF_RANGE_BELOW{u"NumericValOutOfRange", 1};
constexpr Expected OUT_OF_RANGE_NO_SIDE{u"NumericValOutOfRange", 2};
constexpr Expected FRACTION_NEGATIVE{u"FractionalTrunc", 0};
constexpr Expected FRACTION_POSITIVE{u"FractionalTrunc", 1};
constexpr Expected STRING_CUT{u"StrRightTrunc", 2};
constexpr Expected INTERVAL_ABOVE{u"IntervalFieldOverflow", 0};
constexpr Expected INTERVAL_BELOW{u"IntervalFieldOverflow", 1};
constexpr Expected INTERVAL_NO_SIDE{u"IntervalFieldOverflow", 2};

inline void ExpectResult(const ConversionResult* result, const Expected& expected)
{
    if (nullptr == expected.m_key)
    {
        EXPECT_EQ(nullptr, result) << "unexpected " << (result ? result->MessageKey.ToUtf8String() : "");
        return;
    }
    ASSERT_NE(nullptr, result) << "expected " << orvel_wstring(expected.m_key).ToUtf8String();
    EXPECT_EQ(orvel_wstring(expected.m_key), result->MessageKey) << result->MessageKey.ToUtf8String();
    const std::u16string key(expected.m_key);
    if (u"FractionalTrunc" == key)
    {
        EXPECT_EQ(expected.m_info, result->FractionalTruncationInfo);
    }
    else if (u"StrRightTrunc" != key)
    {
        EXPECT_EQ(expected.m_info, result->OverflowInfo);
    }
}

// Keeps every result posted, so a test also sees that one was posted once.
class RecordingListener final : public IConversionListener
{
public:
    void PostResult(const ConversionResult& result) override { m_results.push_back(result); }

    const ConversionResult* Last() const { return m_results.empty() ? nullptr : &m_results.back(); }
    size_t Count() const { return m_results.size(); }

private:
    std::vector<ConversionResult> m_results;
};

inline TDWExactNumericType Exact(const char* text)
{
    TDWExactNumericType value;
    value.Parse(text, std::strlen(text), true);
    return value;
}

// Tests that flip a text switch restore the defaults.
class TextSwitchesTest : public ::testing::Test
{
protected:
    void TearDown() override { ConversionTextSettings::ResetToDefaults(); }
};

// A non-NULL source value of an SQL type, with its metadata kept alive.
class SourceValue
{
public:
    explicit SourceValue(int16_t sqlType)
        : m_metadata(SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0)),
          m_data(SqlDataFactory::GetInstance()->MakeNewSqlData(m_metadata.Get()))
    {
    }

    template <typename Record> SourceValue& Set(const Record& record)
    {
        std::memcpy(m_data->GetBuffer(), &record, sizeof(record));
        return *this;
    }

    SqlTypeMetadata& Metadata() { return *m_metadata; }
    SqlData& Data() { return *m_data; }

private:
    AutoPtr<SqlTypeMetadata> m_metadata;
    AutoPtr<SqlData> m_data;
};

// An application buffer with guard bytes: a test sees what was written and
// that nothing was written past the buffer.
constexpr unsigned char UNTOUCHED = 0xA5;

class TargetBuffer
{
public:
    explicit TargetBuffer(size_t size) : m_bytes(size + GUARD, UNTOUCHED), m_size(size) {}

    void Bind(CDataWrapper& wrapper)
    {
        wrapper.Data = m_bytes.data();
        wrapper.DataOffset = 0;
        wrapper.HasBuffer = true;
    }

    unsigned char* Bytes() { return m_bytes.data(); }
    const char* Text() const { return reinterpret_cast<const char*>(m_bytes.data()); }
    bool IsUntouched() const { return AllUntouchedFrom(0); }
    bool GuardIntact() const { return AllUntouchedFrom(m_size); }

private:
    static constexpr size_t GUARD = 8;

    bool AllUntouchedFrom(size_t start) const
    {
        for (size_t i = start; i < m_bytes.size(); ++i)
        {
            if (UNTOUCHED != m_bytes[i])
            {
                return false;
            }
        }
        return true;
    }

    std::vector<unsigned char> m_bytes;
    size_t m_size;
};

template <typename T> T ReadAt(const unsigned char* bytes, size_t offset = 0)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof(value));
    return value;
}

// ASCII text as the code units of an encoding, the terminator included:
// each character in the low-order byte of its unit.
inline std::string Widen(const std::string& text, EncodingType encoding)
{
    const size_t width = (ENC_UTF16_LE == encoding || ENC_UTF16_BE == encoding)   ? 2
                         : (ENC_UTF32_LE == encoding || ENC_UTF32_BE == encoding) ? 4
                                                                                   : 1;
    const bool bigEndian = ENC_UTF16_BE == encoding || ENC_UTF32_BE == encoding;
    std::string units((text.size() + 1) * width, '\0');
    for (size_t i = 0; i < text.size(); ++i)
    {
        units[i * width + (bigEndian ? width - 1 : 0)] = text[i];
    }
    return units;
}

// The text and its terminator in the encoding's units, or, for a null text,
// an untouched buffer; never a byte past the buffer.
inline void ExpectWrittenText(const TargetBuffer& buffer, const char* text, EncodingType encoding)
{
    if (nullptr == text)
    {
        EXPECT_TRUE(buffer.IsUntouched());
    }
    else
    {
        const std::string expected = Widen(text, encoding);
        EXPECT_EQ(expected, std::string(buffer.Text(), expected.size()));
    }
    EXPECT_TRUE(buffer.GuardIntact());
}

// A C interval structure: type, sign, the field at its offset and the
// fraction (-1: zero, for a kind without seconds), every other byte zero; a
// field of -1 means no value was delivered and the structure is untouched.
inline void ExpectCInterval(const unsigned char* bytes, int32_t type, int16_t sign, size_t fieldOffset,
                            int64_t field, int64_t fraction)
{
    constexpr size_t SIZE = 28;
    if (field < 0)
    {
        for (size_t i = 0; i < SIZE; ++i)
        {
            EXPECT_EQ(0xA5, bytes[i]) << "byte " << i;
        }
        return;
    }
    EXPECT_EQ(type, ReadAt<int32_t>(bytes, 0));
    EXPECT_EQ(sign, ReadAt<int16_t>(bytes, 4));
    EXPECT_EQ(static_cast<uint32_t>(field), ReadAt<uint32_t>(bytes, fieldOffset));
    EXPECT_EQ(fraction < 0 ? 0u : static_cast<uint32_t>(fraction), ReadAt<uint32_t>(bytes, 24));
    for (size_t i = 6; i < SIZE; ++i)
    {
        const bool value = (i >= fieldOffset && i < fieldOffset + 4) || i >= 24;
        if (!value)
        {
            EXPECT_EQ(0, bytes[i]) << "byte " << i;
        }
    }
}

// A class's creator, as the SQL-to-C table holds it.
using Creator = AutoPtr<ISqlToCConverter> (*)(const SqlTypeMetadata&, const SqlCTypeMetadata&);

// Makes the converter from the two metadata objects and runs one value.
inline AutoPtr<ConversionResult> ConvertWith(Creator create, SourceValue& source, CDataWrapper& target)
{
    AutoPtr<ISqlToCConverter> converter = create(source.Metadata(), *target.Metadata);
    EXPECT_FALSE(converter.IsNull()) << "the class has a body";
    if (converter.IsNull())
    {
        return AutoPtr<ConversionResult>();
    }
    return AutoPtr<ConversionResult>(converter->Convert(source.Data(), target));
}

// One value through a C CHAR or C WCHAR class with a buffer of the length
// and encoding given: the result, the output length and the bytes written.
inline void ExpectTextConversion(Creator create, SourceValue& source, int16_t cType, EncodingType encoding,
                                 int64_t bufferLength, const char* text, int64_t outputLength,
                                 const Expected& expected)
{
    CDataWrapper target(cType);
    target.Metadata->m_octetLength = bufferLength;
    target.Metadata->m_encoding = encoding;
    TargetBuffer buffer(static_cast<size_t>(bufferLength));
    buffer.Bind(target);
    AutoPtr<ConversionResult> result = ConvertWith(create, source, target);
    ExpectResult(result.Get(), expected);
    EXPECT_EQ(outputLength, target.OutputLength);
    ExpectWrittenText(buffer, text, encoding);
}

// The integer stored at bytes, as text.
inline std::string ReadInteger(const unsigned char* bytes, size_t width, bool isSigned)
{
    switch (width)
    {
    case 1:
        return isSigned ? std::to_string(ReadAt<int8_t>(bytes)) : std::to_string(ReadAt<uint8_t>(bytes));
    case 2:
        return isSigned ? std::to_string(ReadAt<int16_t>(bytes)) : std::to_string(ReadAt<uint16_t>(bytes));
    case 4:
        return isSigned ? std::to_string(ReadAt<int32_t>(bytes)) : std::to_string(ReadAt<uint32_t>(bytes));
    default:
        return isSigned ? std::to_string(ReadAt<int64_t>(bytes)) : std::to_string(ReadAt<uint64_t>(bytes));
    }
}

// One value through a C integer class: the result, the width as output
// length, and the value stored (nullptr: nothing stored).
inline void ExpectIntegerConversion(Creator create, SourceValue& source, int16_t cType, size_t width,
                                    bool isSigned, const char* stored, const Expected& expected)
{
    CDataWrapper target(cType);
    TargetBuffer buffer(width);
    buffer.Bind(target);
    AutoPtr<ConversionResult> result = ConvertWith(create, source, target);
    ExpectResult(result.Get(), expected);
    EXPECT_EQ(static_cast<int64_t>(width), target.OutputLength);
    EXPECT_FALSE(target.IsNull);
    if (nullptr == stored)
    {
        EXPECT_TRUE(buffer.IsUntouched());
    }
    else
    {
        EXPECT_EQ(stored, ReadInteger(buffer.Bytes(), width, isSigned));
    }
    EXPECT_TRUE(buffer.GuardIntact());
}

// Without a buffer a class runs every check and gives the output length
// only; a NULL source then sets only the null flag.
inline void ExpectNoBufferThenNull(Creator create, SourceValue& source, int16_t cType, int64_t outputLength,
                                   const Expected& expected)
{
    CDataWrapper target(cType);
    // Settings that make every class check something: a 2-byte text
    // buffer, one decimal of C NUMERIC scale and precision.
    target.Metadata->m_octetLength = 2;
    target.Metadata->m_encoding = ENC_UTF16_LE;
    target.Metadata->m_scale = 1;
    target.Metadata->m_precision = 1;
    TargetBuffer buffer(8);
    buffer.Bind(target);
    target.HasBuffer = false;
    AutoPtr<ConversionResult> result = ConvertWith(create, source, target);
    ExpectResult(result.Get(), expected);
    EXPECT_EQ(outputLength, target.OutputLength);
    EXPECT_FALSE(target.IsNull);
    EXPECT_TRUE(buffer.IsUntouched());

    source.Data().SetNull(true);
    target.HasBuffer = true;
    target.OutputLength = 12345;
    result = ConvertWith(create, source, target);
    EXPECT_TRUE(result.IsNull());
    EXPECT_TRUE(target.IsNull);
    EXPECT_EQ(12345, target.OutputLength);
    EXPECT_TRUE(buffer.IsUntouched());
}

} // namespace NumericsTest
} // namespace Support
} // namespace Orvel
