#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/Support/TypedDataWrapper/Conversions/SqlToCBinaryDateTimeTestSupport.h"

namespace Orvel {
namespace Support {
namespace ConversionTesting {

constexpr Reported INVALID_DATETIME{CONV_INVALID_DATETIME_VALUE, 0};
constexpr Reported FRACTION_CUT_UNSPECIFIED{CONV_FRACTIONAL_TRUNCATION, CONV_INFO_UNSPECIFIED};

// A target value of the ODBC SQL type code, its metadata adjustable before
// the conversion (precision, scale, encoding).
struct TargetValue
{
    explicit TargetValue(int16_t sqlType)
        : Metadata(SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0)),
          Data(SqlDataFactory::GetInstance()->MakeNewSqlData(Metadata.Get()))
    {}

    std::vector<unsigned char> Bytes() const
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(Data->GetBuffer());
        return std::vector<unsigned char>(bytes, bytes + Data->GetLength());
    }
    std::string Text() const
    {
        return std::string(static_cast<const char*>(Data->GetBuffer()), Data->GetLength());
    }
    template <typename Record> Record Read() const
    {
        Record record;
        std::memcpy(&record, Data->GetBuffer(), sizeof(record));
        return record;
    }

    AutoPtr<SqlTypeMetadata> Metadata;
    AutoPtr<SqlData> Data;
};

// An application buffer bound as a parameter of the ODBC C type code.
struct CSource
{
    explicit CSource(int16_t cType, const void* bytes = nullptr, size_t size = 0)
        : Wrapper(cType),
          Bytes(static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + size)
    {
        // The value sits after a binding offset, as in a bound array.
        Bytes.insert(Bytes.begin(), 3, 0xCC);
        Wrapper.Data = Bytes.data();
        Wrapper.DataOffset = 3;
        Wrapper.BufferLength = static_cast<int64_t>(size);
    }
    template <typename Record> static CSource Of(int16_t cType, const Record& record)
    {
        return CSource(cType, &record, sizeof(record));
    }

    CDataWrapper Wrapper;
    std::vector<unsigned char> Bytes;
};

template <typename Converter> AutoPtr<ConversionResult> ConvertSql(SourceValue& source, TargetValue& target)
{
    AutoPtr<ISqlToSqlConverter> converter = Converter::Create(*source.Metadata, *target.Metadata);
    EXPECT_FALSE(converter.IsNull());
    if (converter.IsNull())
    {
        return AutoPtr<ConversionResult>();
    }
    return AutoPtr<ConversionResult>(converter->Convert(*source.Data, *target.Data));
}

template <typename Converter> AutoPtr<ConversionResult> ConvertC(CSource& source, TargetValue& target)
{
    AutoPtr<ICToSqlConverter> converter = Converter::Create(*source.Wrapper.Metadata, *target.Metadata);
    EXPECT_FALSE(converter.IsNull());
    if (converter.IsNull())
    {
        return AutoPtr<ConversionResult>();
    }
    return AutoPtr<ConversionResult>(converter->ConvertFromC(source.Wrapper, *target.Data));
}

// A character or binary holder whose buffer cannot grow past its capacity:
// SetLength asks for room and gets at most the capacity, as a target over a
// caller's fixed buffer would.
class CappedSqlData : public SqlData
{
public:
    CappedSqlData(SqlTypeMetadata* metadata, uint32_t capacity)
        : SqlData(metadata, 0), m_capacity(capacity), m_bytes(capacity + 8, 0xEE)
    {}

    void* GetBuffer() override { return m_bytes.data(); }
    void SetLength(uint32_t length) override { m_length = std::min(length, m_capacity); }
    void AttachBuffer(void*, uint32_t) override {}

    // Whether nothing was written past the capacity.
    bool GuardIntact() const
    {
        return std::all_of(m_bytes.begin() + m_capacity, m_bytes.end(),
                           [](unsigned char b) { return 0xEE == b; });
    }

private:
    uint32_t m_capacity;
    std::vector<unsigned char> m_bytes;
};

template <typename T> std::vector<unsigned char> BytesOf(const T& value)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
    return std::vector<unsigned char>(bytes, bytes + sizeof(value));
}

// A timestamp with every field given.
inline TDWTimestamp MakeFullTimestamp(int16_t year, uint16_t month, uint16_t day, uint16_t hour,
                                      uint16_t minute, uint16_t second, uint32_t fraction)
{
    TDWTimestamp timestamp;
    timestamp.Year = year;
    timestamp.Month = month;
    timestamp.Day = day;
    timestamp.Hour = hour;
    timestamp.Minute = minute;
    timestamp.Second = second;
    timestamp.Fraction = fraction;
    return timestamp;
}

} // namespace ConversionTesting
} // namespace Support
} // namespace Orvel
