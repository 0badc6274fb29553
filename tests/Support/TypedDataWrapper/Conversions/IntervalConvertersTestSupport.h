#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/AutoPtr.h"
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ConversionTextSettings.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCIntervalConverters.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
namespace IntervalConvertersTest {

// Bytes of the application buffer that a conversion must not touch.
constexpr unsigned char UNTOUCHED = 0xAB;
// OutputLength before a conversion, to see whether it was written.
constexpr int64_t OUTPUT_LENGTH_UNSET = -7777;

using Creator = AutoPtr<ISqlToCConverter> (*)(const SqlTypeMetadata&, const SqlCTypeMetadata&);

// Short names of the interval type ids, SQL (S_) and C (C_).
constexpr TDWType S_YEAR = TDW_SQL_INTERVAL_YEAR;
constexpr TDWType S_MONTH = TDW_SQL_INTERVAL_MONTH;
constexpr TDWType S_YM = TDW_SQL_INTERVAL_YEAR_TO_MONTH;
constexpr TDWType S_DAY = TDW_SQL_INTERVAL_DAY;
constexpr TDWType S_HOUR = TDW_SQL_INTERVAL_HOUR;
constexpr TDWType S_MINUTE = TDW_SQL_INTERVAL_MINUTE;
constexpr TDWType S_SECOND = TDW_SQL_INTERVAL_SECOND;
constexpr TDWType S_DH = TDW_SQL_INTERVAL_DAY_TO_HOUR;
constexpr TDWType S_DM = TDW_SQL_INTERVAL_DAY_TO_MINUTE;
constexpr TDWType S_DS = TDW_SQL_INTERVAL_DAY_TO_SECOND;
constexpr TDWType S_HM = TDW_SQL_INTERVAL_HOUR_TO_MINUTE;
constexpr TDWType S_HS = TDW_SQL_INTERVAL_HOUR_TO_SECOND;
constexpr TDWType S_MS = TDW_SQL_INTERVAL_MINUTE_TO_SECOND;
constexpr TDWType C_YEAR = TDW_C_INTERVAL_YEAR;
constexpr TDWType C_MONTH = TDW_C_INTERVAL_MONTH;
constexpr TDWType C_YM = TDW_C_INTERVAL_YEAR_TO_MONTH;
constexpr TDWType C_DAY = TDW_C_INTERVAL_DAY;
constexpr TDWType C_HOUR = TDW_C_INTERVAL_HOUR;
constexpr TDWType C_MINUTE = TDW_C_INTERVAL_MINUTE;
constexpr TDWType C_SECOND = TDW_C_INTERVAL_SECOND;
constexpr TDWType C_DH = TDW_C_INTERVAL_DAY_TO_HOUR;
constexpr TDWType C_DM = TDW_C_INTERVAL_DAY_TO_MINUTE;
constexpr TDWType C_DS = TDW_C_INTERVAL_DAY_TO_SECOND;
constexpr TDWType C_HM = TDW_C_INTERVAL_HOUR_TO_MINUTE;
constexpr TDWType C_HS = TDW_C_INTERVAL_HOUR_TO_SECOND;
constexpr TDWType C_MS = TDW_C_INTERVAL_MINUTE_TO_SECOND;

// The ODBC C type code of a C interval type id.
inline int16_t OdbcCType(TDWType cType)
{
    switch (cType)
    {
    case C_YEAR:
        return SQL_C_INTERVAL_YEAR;
    case C_MONTH:
        return SQL_C_INTERVAL_MONTH;
    case C_YM:
        return SQL_C_INTERVAL_YEAR_TO_MONTH;
    case C_DAY:
        return SQL_C_INTERVAL_DAY;
    case C_HOUR:
        return SQL_C_INTERVAL_HOUR;
    case C_MINUTE:
        return SQL_C_INTERVAL_MINUTE;
    case C_SECOND:
        return SQL_C_INTERVAL_SECOND;
    case C_DH:
        return SQL_C_INTERVAL_DAY_TO_HOUR;
    case C_DM:
        return SQL_C_INTERVAL_DAY_TO_MINUTE;
    case C_DS:
        return SQL_C_INTERVAL_DAY_TO_SECOND;
    case C_HM:
        return SQL_C_INTERVAL_HOUR_TO_MINUTE;
    case C_HS:
        return SQL_C_INTERVAL_HOUR_TO_SECOND;
    default:
        return SQL_C_INTERVAL_MINUTE_TO_SECOND;
    }
}

// The ODBC SQL type code of an SQL interval type id.
inline int16_t OdbcSqlType(TDWType sqlType)
{
    // SQL_C_INTERVAL_X equals SQL_INTERVAL_X.
    return OdbcCType(static_cast<TDWType>(sqlType - (TDW_SQL_INTERVAL_DAY - TDW_C_INTERVAL_DAY)));
}

// An interval value by its SQL type id: the fields in the order of the
// type's name (the fraction last for the kinds with seconds) and the sign.
struct IntervalValueInput
{
    TDWType SqlType;
    uint32_t Fields[5];
    bool IsNegative;
    int64_t LeadingPrecision;
    int16_t FractionalPrecision;
};

// A value holder of an interval SQL type (or of any fixed-length type whose
// record bytes are given).
struct SourceValue
{
    AutoPtr<SqlTypeMetadata> Metadata;
    AutoPtr<SqlData> Data;
};

inline SourceValue MakeSourceOfType(int16_t sqlType, const void* record, size_t size,
                                    int64_t leadingPrecision = 2, int16_t fractionalPrecision = 6)
{
    SourceValue source;
    source.Metadata = SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0);
    if (source.Metadata->m_isInterval)
    {
        source.Metadata->SetLengthOrIntervalPrecision(static_cast<uint64_t>(leadingPrecision));
        source.Metadata->SetPrecision(fractionalPrecision);
    }
    source.Data = SqlDataFactory::GetInstance()->MakeNewSqlData(source.Metadata.Get());
    EXPECT_EQ(size, source.Data->GetLength());
    std::memcpy(source.Data->GetBuffer(), record, size);
    return source;
}

template <typename Record>
SourceValue MakeSourceRecord(int16_t sqlType, const Record& record, int64_t leadingPrecision,
                             int16_t fractionalPrecision)
{
    return MakeSourceOfType(sqlType, &record, sizeof(record), leadingPrecision, fractionalPrecision);
}

// The record is built by the record's own constructor, so that the fields
// are in range; the sign is set afterwards, so that a negative zero can be
// made too.
template <typename Record> SourceValue MakeSigned(Record record, const IntervalValueInput& input)
{
    record.IsNegative = input.IsNegative;
    return MakeSourceRecord(OdbcSqlType(input.SqlType), record, input.LeadingPrecision,
                            input.FractionalPrecision);
}

inline SourceValue MakeSource(const IntervalValueInput& input)
{
    const uint32_t* f = input.Fields;
    switch (input.SqlType)
    {
    case S_YM:
        return MakeSigned(TDWYearMonthInterval(f[0], f[1], false), input);
    case S_DH:
        return MakeSigned(TDWDayHourInterval(f[0], f[1], false), input);
    case S_DM:
        return MakeSigned(TDWDayMinuteInterval(f[0], f[1], f[2], false), input);
    case S_DS:
        return MakeSigned(TDWDaySecondInterval(f[0], f[1], f[2], f[3], f[4], false), input);
    case S_HM:
        return MakeSigned(TDWHourMinuteInterval(f[0], f[1], false), input);
    case S_HS:
        return MakeSigned(TDWHourSecondInterval(f[0], f[1], f[2], f[3], false), input);
    case S_MS:
        return MakeSigned(TDWMinuteSecondInterval(f[0], f[1], f[2], false), input);
    case S_SECOND:
        return MakeSigned(TDWSecondInterval(f[0], f[1], false), input);
    default:
        return MakeSigned(TDWSingleFieldInterval(f[0], false), input);
    }
}

// What one Convert call left behind.
struct Conversion
{
    std::vector<unsigned char> Buffer;
    int64_t OutputLength;
    bool IsNull;
    AutoPtr<ConversionResult> Result;
};

// Converts through a converter that create makes from the two metadata; the
// application buffer starts as bufferBytes UNTOUCHED bytes.
inline Conversion RunConversion(Creator create, SourceValue& source, CDataWrapper& target, size_t bufferBytes,
                                bool hasBuffer = true)
{
    Conversion conversion;
    conversion.Buffer.assign(bufferBytes, UNTOUCHED);
    AutoPtr<ISqlToCConverter> converter = create(*source.Metadata, *target.Metadata);
    EXPECT_FALSE(converter.IsNull());
    if (converter.IsNull())
    {
        conversion.OutputLength = OUTPUT_LENGTH_UNSET;
        conversion.IsNull = false;
        return conversion;
    }
    target.Data = conversion.Buffer.data();
    target.DataOffset = 0;
    target.HasBuffer = hasBuffer;
    target.OutputLength = OUTPUT_LENGTH_UNSET;
    target.IsNull = true;
    conversion.Result.Reset(converter->Convert(*source.Data, target));
    conversion.OutputLength = target.OutputLength;
    conversion.IsNull = target.IsNull;
    return conversion;
}

// The result a conversion should return: none, or a key with the info that
// goes with it (the fractional-truncation info for "FractionalTrunc", the
// overflow info otherwise).
struct ExpectedResult
{
    const char16_t* Key;
    int32_t Info;
};

constexpr ExpectedResult NO_RESULT = {nullptr, 0};
constexpr ExpectedResult FRACTION_CUT_POSITIVE = {u"FractionalTrunc", 1};
constexpr ExpectedResult FRACTION_CUT_NEGATIVE = {u"FractionalTrunc", 0};
constexpr ExpectedResult FIELD_OVERFLOW_ABOVE = {u"IntervalFieldOverflow", 0};
constexpr ExpectedResult FIELD_OVERFLOW_BELOW = {u"IntervalFieldOverflow", 1};
constexpr ExpectedResult OUT_OF_RANGE_ABOVE = {u"NumericValOutOfRange", 0};
constexpr ExpectedResult OUT_OF_RANGE_BELOW = {u"NumericValOutOfRange", 1};
constexpr ExpectedResult OUT_OF_RANGE_NO_SIDE = {u"NumericValOutOfRange", 2};

inline void ExpectResult(const ExpectedResult& expected, const ConversionResult* result)
{
    if (nullptr == expected.Key)
    {
        EXPECT_EQ(nullptr, result) << "unexpected " << (result ? result->MessageKey.ToUtf8String() : "");
        return;
    }
    ASSERT_NE(nullptr, result) << "expected " << orvel_wstring(expected.Key).ToUtf8String();
    EXPECT_EQ(orvel_wstring(expected.Key), result->MessageKey);
    if (CONV_FRACTIONAL_TRUNCATION == result->ConversionResultCode)
    {
        EXPECT_EQ(expected.Info, result->FractionalTruncationInfo);
    }
    else
    {
        EXPECT_EQ(expected.Info, result->OverflowInfo);
    }
}

// The NULL frame: only the null flag changes.
inline void ExpectNullFrame(Creator create, SourceValue& source, CDataWrapper& target, size_t bufferBytes)
{
    source.Data->SetNull(true);
    Conversion conversion = RunConversion(create, source, target, bufferBytes);
    source.Data->SetNull(false);
    EXPECT_TRUE(conversion.IsNull);
    EXPECT_EQ(OUTPUT_LENGTH_UNSET, conversion.OutputLength);
    EXPECT_TRUE(conversion.Result.IsNull());
    EXPECT_EQ(std::vector<unsigned char>(bufferBytes, UNTOUCHED), conversion.Buffer);
}

// Converts into a buffer the size of expected, which it must then equal,
// then again without a buffer (nothing written, the same length and result)
// and with a NULL source.
inline void ExpectConversion(Creator create, SourceValue& source, CDataWrapper& target,
                             const std::vector<unsigned char>& expected, int64_t outputLength,
                             const ExpectedResult& result)
{
    Conversion converted = RunConversion(create, source, target, expected.size());
    EXPECT_EQ(expected, converted.Buffer);
    EXPECT_EQ(outputLength, converted.OutputLength);
    EXPECT_FALSE(converted.IsNull);
    ExpectResult(result, converted.Result.Get());

    Conversion withoutBuffer = RunConversion(create, source, target, expected.size(), false);
    EXPECT_EQ(std::vector<unsigned char>(expected.size(), UNTOUCHED), withoutBuffer.Buffer);
    EXPECT_EQ(outputLength, withoutBuffer.OutputLength);
    ExpectResult(result, withoutBuffer.Result.Get());

    ExpectNullFrame(create, source, target, expected.size());
}

// Switches and encodings are process-wide: every test leaves them as it found
// them. The wide classes write through the platform string converter.
class IntervalConverterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::InitializePlatform();
        m_driverManagerEncoding = orvel_wstring::GetDriverManagerEncoding();
    }
    void TearDown() override
    {
        ConversionTextSettings::ResetToDefaults();
        orvel_wstring::SetDriverManagerEncoding(m_driverManagerEncoding);
        Platform::UninitializePlatform();
    }

private:
    EncodingType m_driverManagerEncoding = ENC_UTF16_LE;
};

} // namespace IntervalConvertersTest
} // namespace Support
} // namespace Orvel
