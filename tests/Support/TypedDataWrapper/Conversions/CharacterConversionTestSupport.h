#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResultCollector.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace Support {
namespace CharacterConversionTest {

// What a conversion should report: no key for a clean one; the info is the
// overflow info of "NumericValOutOfRange" and "IntervalFieldOverflow", the
// fractional-truncation info of "FractionalTrunc", and unused otherwise.
struct Expected
{
    const char16_t* Key;
    int32_t Info;
};

constexpr Expected CLEAN = {nullptr, 0};
constexpr Expected INVALID = {u"InvalidCharValForCast", 0};
constexpr Expected DATETIME_OVERFLOW = {u"DatetimeFieldOverflow", 0};
constexpr Expected STR_TRUNC = {u"StrRightTrunc", 0};
constexpr Expected STR_TRUNC_ERR = {u"StrRightTruncErr", 0};
constexpr Expected OutOfRange(int32_t info)
{
    return {u"NumericValOutOfRange", info};
}
constexpr Expected FractionalTrunc(int32_t info)
{
    return {u"FractionalTrunc", info};
}
constexpr Expected FieldOverflow(int32_t info)
{
    return {u"IntervalFieldOverflow", info};
}

// Checks and deletes a result handed over by a conversion.
inline void ExpectResult(ConversionResult* owned, const Expected& expected, const std::string& context)
{
    AutoPtr<ConversionResult> result(owned);
    if (nullptr == expected.Key)
    {
        EXPECT_TRUE(result.IsNull()) << context << ": unexpected "
                                     << (result.IsNull() ? std::string() : result->MessageKey.ToUtf8String());
        return;
    }
    ASSERT_FALSE(result.IsNull()) << context << ": no result";
    const orvel_wstring key(expected.Key);
    EXPECT_EQ(key.ToUtf8String(), result->MessageKey.ToUtf8String()) << context;
    if ((key == orvel_wstring(u"NumericValOutOfRange")) || (key == orvel_wstring(u"IntervalFieldOverflow")))
    {
        EXPECT_EQ(expected.Info, result->OverflowInfo) << context;
    }
    else if (key == orvel_wstring(u"FractionalTrunc"))
    {
        EXPECT_EQ(expected.Info, result->FractionalTruncationInfo) << context;
    }
}

inline void ExpectPosted(ConversionResultCollector& collector, const Expected& expected,
                         const std::string& context)
{
    ExpectResult(collector.TakeResult(), expected, context);
}

// UTF-16LE bytes of ASCII text, with an optional non-ASCII character appended.
inline std::string Utf16Le(const std::u16string& text)
{
    std::string bytes;
    for (char16_t unit : text)
    {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// A character column value: narrow (VARCHAR) or wide (WVARCHAR, UTF-16LE
// unless told otherwise), made through the type factories as a fetch makes it.
class CharacterSource
{
public:
    explicit CharacterSource(bool wide, EncodingType wideEncoding = ENC_UTF16_LE)
        : m_metadata(SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(
              static_cast<int16_t>(wide ? SQL_WVARCHAR : SQL_VARCHAR), false, 0)),
          m_data()
    {
        if (wide)
        {
            m_metadata->m_encoding = wideEncoding;
        }
        m_data = SqlDataFactory::GetInstance()->MakeNewSqlData(m_metadata.Get());
    }

    // The value's bytes as they are (already in the column's encoding).
    CharacterSource& SetBytes(const std::string& bytes)
    {
        m_data->SetNull(false);
        m_data->SetLength(static_cast<uint32_t>(bytes.size()));
        if (!bytes.empty())
        {
            std::memcpy(m_data->GetBuffer(), bytes.data(), bytes.size());
        }
        return *this;
    }

    CharacterSource& SetNull()
    {
        m_data->SetNull(true);
        return *this;
    }

    SqlTypeMetadata& Metadata() { return *m_metadata; }
    SqlData& Data() { return *m_data; }

private:
    AutoPtr<SqlTypeMetadata> m_metadata;
    AutoPtr<SqlData> m_data;
};

// A factory-made converter run once on the source into the wrapper.
template <TDWType SOURCE, TDWType TARGET>
ConversionResult* RunConverter(CharacterSource& source, CDataWrapper& target)
{
    AutoPtr<ISqlToCConverter> converter =
        SqlToCConverter<SOURCE, TARGET>::Create(source.Metadata(), *target.Metadata);
    EXPECT_FALSE(converter.IsNull());
    if (converter.IsNull())
    {
        return nullptr;
    }
    return converter->Convert(source.Data(), target);
}

// A wrapper over a caller's buffer, filled with a marker byte so that
// untouched bytes show.
inline void PointAt(CDataWrapper& wrapper, void* buffer, int64_t length)
{
    std::memset(buffer, 0xAB, static_cast<size_t>(length));
    wrapper.Data = buffer;
    wrapper.BufferLength = length;
    wrapper.DataOffset = 0;
    wrapper.HasBuffer = true;
    wrapper.OutputLength = -99;
}

} // namespace CharacterConversionTest
} // namespace Support
} // namespace Orvel
