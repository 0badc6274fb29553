#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/IConversionListener.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToCConverter.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace Support {
namespace ConversionTesting {

// What a conversion reported: a result code (NO_RESULT for a clean
// conversion) and the information that goes with it.
constexpr int32_t NO_RESULT = -1;

struct Reported
{
    int32_t Code;
    int32_t Info;
};

constexpr Reported CLEAN{NO_RESULT, 0};
constexpr Reported TRUNCATED{CONV_STRING_RIGHT_TRUNCATION, 0};
constexpr Reported OUT_OF_RANGE{CONV_NUMERIC_VALUE_OUT_OF_RANGE, CONV_INFO_UNSPECIFIED};
constexpr Reported FRACTION_CUT{CONV_FRACTIONAL_TRUNCATION, CONV_FRACTION_NON_NEGATIVE};
constexpr Reported DATETIME_OVERFLOW{CONV_DATETIME_FIELD_OVERFLOW, 0};

inline Reported Describe(const ConversionResult* result)
{
    if (nullptr == result)
    {
        return CLEAN;
    }
    switch (result->ConversionResultCode)
    {
    case CONV_NUMERIC_VALUE_OUT_OF_RANGE:
        return Reported{result->ConversionResultCode, result->OverflowInfo};
    case CONV_FRACTIONAL_TRUNCATION:
        return Reported{result->ConversionResultCode, result->FractionalTruncationInfo};
    default:
        return Reported{result->ConversionResultCode, 0};
    }
}

inline void ExpectReported(const Reported& expected, const ConversionResult* result,
                           const std::string& context)
{
    const Reported actual = Describe(result);
    EXPECT_EQ(expected.Code, actual.Code) << context;
    EXPECT_EQ(expected.Info, actual.Info) << context;
}

// Keeps the last result posted, as the converters' collector does.
class LastResultListener : public IConversionListener
{
public:
    void PostResult(const ConversionResult& result) override { m_last.Reset(new ConversionResult(result)); }
    const ConversionResult* Last() const { return m_last.Get(); }

private:
    AutoPtr<ConversionResult> m_last;
};

// A hand-made source value: its metadata and its holder.
struct SourceValue
{
    AutoPtr<SqlTypeMetadata> Metadata;
    AutoPtr<SqlData> Data;
};

// A value of the ODBC SQL type code holding the bytes: a variable-length
// holder takes their length, a fixed-length one its record's.
inline SourceValue MakeSource(int16_t sqlType, const void* bytes, size_t size, bool isUnsigned = false)
{
    SourceValue value;
    value.Metadata = SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, 0);
    value.Data = SqlDataFactory::GetInstance()->MakeNewSqlData(value.Metadata.Get());
    value.Data->SetLength(static_cast<uint32_t>(size));
    if (0 < size)
    {
        std::memcpy(value.Data->GetBuffer(), bytes, size);
    }
    return value;
}

template <typename Record> SourceValue MakeRecordSource(int16_t sqlType, const Record& record)
{
    return MakeSource(sqlType, &record, sizeof(record));
}

// An application buffer filled with a marker byte, so that a test sees every
// byte a conversion wrote and every byte it left alone.
constexpr unsigned char MARKER = 0xEE;

struct TargetBuffer
{
    explicit TargetBuffer(int16_t cType, int64_t bufferLength = 0) : Wrapper(cType), Bytes(128, MARKER)
    {
        Wrapper.Data = Bytes.data();
        Wrapper.Metadata->m_octetLength = bufferLength;
    }

    std::string Text(size_t count) const
    {
        return std::string(reinterpret_cast<const char*>(Bytes.data()), count);
    }
    bool Untouched(size_t from) const
    {
        for (size_t i = from; i < Bytes.size(); ++i)
        {
            if (MARKER != Bytes[i])
            {
                return false;
            }
        }
        return true;
    }

    CDataWrapper Wrapper;
    std::vector<unsigned char> Bytes;
};

// The bytes at the start of the buffer are the expected ones and the rest
// still holds the marker.
inline void ExpectWritten(const TargetBuffer& target, const std::vector<unsigned char>& expected,
                          const std::string& context)
{
    ASSERT_LE(expected.size(), target.Bytes.size()) << context;
    EXPECT_EQ(expected, std::vector<unsigned char>(target.Bytes.begin(),
                                                   target.Bytes.begin() + static_cast<long>(expected.size())))
        << context;
    EXPECT_TRUE(target.Untouched(expected.size())) << context;
}

// Value records with the fields set directly (the records' constructors
// validate, and tests also need invalid values).
inline TDWDate MakeDate(int16_t year, uint16_t month, uint16_t day)
{
    TDWDate date;
    date.Year = year;
    date.Month = month;
    date.Day = day;
    return date;
}

inline TDWTime MakeTime(uint16_t hour, uint16_t minute, uint16_t second, uint32_t fraction)
{
    TDWTime time;
    time.Hour = hour;
    time.Minute = minute;
    time.Second = second;
    time.Fraction = fraction;
    return time;
}

// A timestamp on January 2 of the year.
inline TDWTimestamp MakeTimestamp(int16_t year, uint16_t hour, uint16_t minute, uint16_t second,
                                  uint32_t fraction)
{
    TDWTimestamp timestamp;
    timestamp.Year = year;
    timestamp.Month = 1;
    timestamp.Day = 2;
    timestamp.Hour = hour;
    timestamp.Minute = minute;
    timestamp.Second = second;
    timestamp.Fraction = fraction;
    return timestamp;
}

// Creates the class through its creator and converts once.
template <typename Converter> AutoPtr<ConversionResult> ConvertOnce(SourceValue& source, TargetBuffer& target)
{
    AutoPtr<ISqlToCConverter> converter = Converter::Create(*source.Metadata, *target.Wrapper.Metadata);
    EXPECT_FALSE(converter.IsNull());
    if (converter.IsNull())
    {
        return AutoPtr<ConversionResult>();
    }
    return AutoPtr<ConversionResult>(converter->Convert(*source.Data, target.Wrapper));
}

// Code units of an ASCII text in an encoding of width 1, 2 or 4, low byte
// first or last, and a terminator unit.
inline std::vector<unsigned char> Widened(const std::string& text, int width, bool bigEndian,
                                          bool terminate = true)
{
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i < text.size() + (terminate ? 1 : 0); ++i)
    {
        const unsigned char c = (i < text.size()) ? static_cast<unsigned char>(text[i]) : 0;
        for (int b = 0; b < width; ++b)
        {
            bytes.push_back((b == (bigEndian ? width - 1 : 0)) ? c : 0);
        }
    }
    return bytes;
}

} // namespace ConversionTesting
} // namespace Support
} // namespace Orvel
