#pragma once

// Helpers of the integer and BIT converter tests: a hand-made source value, a
// target wrapper over a sentinel-filled buffer, and one conversion through a
// class's creator.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToCConverter.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace Support {
namespace IntegerConvertersTest {

using SqlToCCreator = AutoPtr<ISqlToCConverter> (*)(const SqlTypeMetadata&, const SqlCTypeMetadata&);

constexpr uint8_t SENTINEL = 0xCD;
constexpr int64_t OUTPUT_LENGTH_SENTINEL = -77;
constexpr size_t BUFFER_SIZE = 96;

// The result a conversion must return: Code -1 for none. Info is the
// overflow information, or the fractional-truncation information for
// "FractionalTrunc".
struct ExpectedResult
{
    int32_t Code;
    int32_t Info;
};

constexpr ExpectedResult CLEAN{-1, 0};
constexpr ExpectedResult OutOfRange(int32_t info)
{
    return {CONV_NUMERIC_VALUE_OUT_OF_RANGE, info};
}
constexpr ExpectedResult FieldOverflow(int32_t info)
{
    return {CONV_INTERVAL_FIELD_OVERFLOW, info};
}
constexpr ExpectedResult FractionCut(int32_t info)
{
    return {CONV_FRACTIONAL_TRUNCATION, info};
}

inline void ExpectResult(const ExpectedResult& expected, const ConversionResult* actual,
                         const std::string& where)
{
    if (expected.Code < 0)
    {
        EXPECT_EQ(nullptr, actual) << where;
        return;
    }
    ASSERT_NE(nullptr, actual) << where;
    const ConversionResult& shared = (CONV_FRACTIONAL_TRUNCATION == expected.Code)
                                         ? ConversionResult::GetFractionalTrunc(expected.Info)
                                     : (CONV_INTERVAL_FIELD_OVERFLOW == expected.Code)
                                         ? ConversionResult::GetIntervalFieldOverflow(expected.Info)
                                         : ConversionResult::GetNumericValOutOfRange(expected.Info);
    EXPECT_EQ(expected.Code, actual->ConversionResultCode) << where;
    EXPECT_TRUE(shared.MessageKey == actual->MessageKey) << where;
    if (CONV_FRACTIONAL_TRUNCATION == expected.Code)
    {
        EXPECT_EQ(expected.Info, actual->FractionalTruncationInfo) << where;
    }
    else
    {
        EXPECT_EQ(expected.Info, actual->OverflowInfo) << where;
    }
}

// A non-NULL value of the SQL type whose record holds the low bytes of raw
// (little-endian), as many as the record has.
struct Source
{
    Source(int16_t sqlType, bool isUnsigned, uint64_t raw)
        : Metadata(SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, 0)),
          Data(SqlDataFactory::GetInstance()->MakeNewSqlData(Metadata.Get()))
    {
        std::memcpy(Data->GetBuffer(), &raw, Data->GetLength());
    }

    AutoPtr<SqlTypeMetadata> Metadata;
    AutoPtr<SqlData> Data;
};

inline uint64_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline uint64_t DoubleBits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// What the application's buffer and length indicator hold after one conversion.
struct Outcome
{
    bool Created = false;
    uint8_t Buffer[BUFFER_SIZE];
    int64_t OutputLength = OUTPUT_LENGTH_SENTINEL;
    bool IsNull = false;
    AutoPtr<ConversionResult> Result;
};

// Makes the converter from the two metadata objects and converts once into a
// sentinel-filled buffer (none when hasBuffer is false).
inline void ConvertOnce(SqlToCCreator create, Source& source, CDataWrapper& target, Outcome& outcome,
                        bool hasBuffer = true)
{
    std::memset(outcome.Buffer, SENTINEL, sizeof(outcome.Buffer));
    target.Data = outcome.Buffer;
    target.BufferLength = static_cast<int64_t>(sizeof(outcome.Buffer));
    target.HasBuffer = hasBuffer;
    target.OutputLength = OUTPUT_LENGTH_SENTINEL;
    target.IsNull = false;
    AutoPtr<ISqlToCConverter> converter = create(*source.Metadata, *target.Metadata);
    outcome.Created = !converter.IsNull();
    if (!outcome.Created)
    {
        return;
    }
    outcome.Result.Reset(converter->Convert(*source.Data, target));
    outcome.OutputLength = target.OutputLength;
    outcome.IsNull = target.IsNull;
}

// The buffer holds the expected bytes from its start and the sentinel after
// them (all sentinel for an empty expectation).
inline void ExpectBuffer(const std::vector<uint8_t>& expected, const Outcome& outcome,
                         const std::string& where)
{
    ASSERT_LE(expected.size(), sizeof(outcome.Buffer)) << where;
    std::vector<uint8_t> actual(outcome.Buffer, outcome.Buffer + expected.size());
    EXPECT_EQ(expected, actual) << where;
    for (size_t i = expected.size(); i < sizeof(outcome.Buffer); ++i)
    {
        if (SENTINEL != outcome.Buffer[i])
        {
            ADD_FAILURE() << where << ": byte " << i << " written";
            break;
        }
    }
}

// Converts again without a buffer: nothing written, the given length and result.
inline void ExpectWithoutBuffer(SqlToCCreator create, Source& source, CDataWrapper& target,
                                int64_t outputLength, const ExpectedResult& result, const std::string& name)
{
    const std::string where = name + " (no buffer)";
    Outcome outcome;
    ConvertOnce(create, source, target, outcome, false);
    ExpectBuffer({}, outcome, where);
    EXPECT_EQ(outputLength, outcome.OutputLength) << where;
    ExpectResult(result, outcome.Result.Get(), where);
}

// Converts with a buffer (the expected bytes, length and result; the NULL
// flag stays clear), then without one (nothing written, the unbuffered length
// and result).
inline void ExpectConversion(SqlToCCreator create, Source& source, CDataWrapper& target,
                             const std::vector<uint8_t>& expected, int64_t outputLength,
                             const ExpectedResult& result, int64_t unbufferedLength,
                             const ExpectedResult& unbufferedResult, const std::string& name)
{
    Outcome outcome;
    ConvertOnce(create, source, target, outcome);
    ASSERT_TRUE(outcome.Created) << name;
    ExpectBuffer(expected, outcome, name);
    EXPECT_EQ(outputLength, outcome.OutputLength) << name;
    EXPECT_FALSE(outcome.IsNull) << name;
    ExpectResult(result, outcome.Result.Get(), name);
    ExpectWithoutBuffer(create, source, target, unbufferedLength, unbufferedResult, name);
}

// A NULL source sets only the null flag: no length, no bytes, no result.
inline void ExpectNullSourceSetsOnlyTheFlag(SqlToCCreator create, int16_t sqlType, int16_t cType)
{
    const std::string where = "NULL source into C type " + std::to_string(cType);
    Source source(sqlType, false, 1);
    source.Data->SetNull(true);
    CDataWrapper target(cType);
    Outcome outcome;
    ConvertOnce(create, source, target, outcome);
    ASSERT_TRUE(outcome.Created) << where;
    EXPECT_TRUE(outcome.IsNull) << where;
    EXPECT_EQ(OUTPUT_LENGTH_SENTINEL, outcome.OutputLength) << where;
    EXPECT_EQ(nullptr, outcome.Result.Get()) << where;
    ExpectBuffer({}, outcome, where);
}

// The little-endian bytes of a value of width bytes.
inline std::vector<uint8_t> LittleEndian(uint64_t value, size_t width)
{
    std::vector<uint8_t> bytes(width);
    for (size_t i = 0; i < width; ++i)
    {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
    return bytes;
}

inline std::vector<uint8_t> Text(const std::string& text)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

} // namespace IntegerConvertersTest
} // namespace Support
} // namespace Orvel
