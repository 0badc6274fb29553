#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/orvel_wstring.h"
#include "tests/Support/TypedDataWrapper/Conversions/CharacterConversionTestSupport.h"

namespace Orvel {
namespace Support {
namespace TextInTesting {

using CharacterConversionTest::CharacterSource;
using CharacterConversionTest::DATETIME_OVERFLOW;
using CharacterConversionTest::Expected;
using CharacterConversionTest::ExpectResult;
using CharacterConversionTest::FieldOverflow;
using CharacterConversionTest::FractionalTrunc;
using CharacterConversionTest::INVALID;
using CharacterConversionTest::OutOfRange;
using CharacterConversionTest::STR_TRUNC_ERR;
using CharacterConversionTest::Utf16Le;

constexpr Expected CLEAN = CharacterConversionTest::CLEAN;
constexpr Expected CUT = FractionalTrunc(CONV_FRACTION_NON_NEGATIVE);
constexpr Expected CUT_NEGATIVE = FractionalTrunc(CONV_FRACTION_NEGATIVE);

// Whether a result is an error (the target then holds no accepted value).
inline bool IsError(const Expected& expected)
{
    return (nullptr != expected.Key) && (std::u16string(u"FractionalTrunc") != expected.Key);
}

// The four ways character text reaches a cast: a CHAR-family or WCHAR-family
// value (UTF-16LE), a C CHAR or C WCHAR parameter (the driver manager's
// encoding, UTF-16LE in these tests).
enum class Road
{
    SqlNarrow,
    SqlWide,
    CNarrow,
    CWide
};

constexpr Road ALL_ROADS[] = {Road::SqlNarrow, Road::SqlWide, Road::CNarrow, Road::CWide};

inline bool IsWide(Road road)
{
    return (Road::SqlWide == road) || (Road::CWide == road);
}

inline bool IsFromC(Road road)
{
    return (Road::CNarrow == road) || (Road::CWide == road);
}

inline const char* NameOf(Road road)
{
    switch (road)
    {
    case Road::SqlNarrow:
        return "VARCHAR";
    case Road::SqlWide:
        return "WVARCHAR";
    case Road::CNarrow:
        return "C CHAR";
    default:
        return "C WCHAR";
    }
}

// ASCII text as the bytes of a road: UTF-16LE on the wide roads.
inline std::string BytesFor(Road road, const std::string& ascii)
{
    return IsWide(road) ? Utf16Le(std::u16string(ascii.begin(), ascii.end())) : ascii;
}

// A value of the ODBC SQL type code, made through the type factories; its
// metadata can be adjusted before a conversion.
struct SqlTarget
{
    explicit SqlTarget(int16_t sqlType, bool isUnsigned = false)
        : Metadata(SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, 0)),
          Data(SqlDataFactory::GetInstance()->MakeNewSqlData(Metadata.Get()))
    {
        // Marks what a conversion leaves alone.
        std::memset(Data->GetBuffer(), 0xA5, Data->GetLength());
        Data->SetTag(-7);
        Data->SetNull(true);
    }

    template <typename Record> Record Read() const
    {
        Record record;
        std::memcpy(static_cast<void*>(&record), Data->GetBuffer(), sizeof(record));
        return record;
    }

    AutoPtr<SqlTypeMetadata> Metadata;
    AutoPtr<SqlData> Data;
};

// A character parameter over its own copy of the bytes, behind a binding
// offset; a negative length stands for an indicator left unresolved.
struct CTextParameter
{
    CTextParameter(bool wide, const std::string& bytes, int64_t length)
        : Wrapper(static_cast<int16_t>(wide ? SQL_C_WCHAR : SQL_C_CHAR)), Bytes("##" + bytes + "~~~~")
    {
        Wrapper.Data = &Bytes[0];
        Wrapper.DataOffset = 2;
        Wrapper.BufferLength = length;
        Wrapper.IsNull = false;
    }

    CDataWrapper Wrapper;
    std::string Bytes;
};

// Converts bytes already in the road's encoding through the class the road
// reaches: SqlToSqlConverter<CHAR or WCHAR, TARGET>, made by the creator of
// its table. cLength overrides the parameter's length.
template <TDWType TARGET>
AutoPtr<ConversionResult> ConvertBytes(Road road, const std::string& bytes, SqlTarget& target,
                                       int64_t cLength = INT64_MIN)
{
    using Narrow = SqlToSqlConverter<TDW_SQL_CHAR, TARGET>;
    using Wide = SqlToSqlConverter<TDW_SQL_WCHAR, TARGET>;
    if (!IsFromC(road))
    {
        CharacterSource source(IsWide(road));
        source.SetBytes(bytes);
        AutoPtr<ISqlToSqlConverter> converter = IsWide(road)
                                                    ? Wide::Create(source.Metadata(), *target.Metadata)
                                                    : Narrow::Create(source.Metadata(), *target.Metadata);
        EXPECT_FALSE(converter.IsNull());
        return AutoPtr<ConversionResult>(converter->Convert(source.Data(), *target.Data));
    }
    CTextParameter source(IsWide(road), bytes,
                          (INT64_MIN == cLength) ? static_cast<int64_t>(bytes.size()) : cLength);
    AutoPtr<ICToSqlConverter> converter = IsWide(road)
                                              ? Wide::Create(*source.Wrapper.Metadata, *target.Metadata)
                                              : Narrow::Create(*source.Wrapper.Metadata, *target.Metadata);
    EXPECT_FALSE(converter.IsNull());
    return AutoPtr<ConversionResult>(converter->ConvertFromC(source.Wrapper, *target.Data));
}

template <TDWType TARGET>
AutoPtr<ConversionResult> ConvertText(Road road, const std::string& ascii, SqlTarget& target)
{
    return ConvertBytes<TARGET>(road, BytesFor(road, ascii), target);
}

// A NULL value and a NULL parameter set only the target's null flag.
template <TDWType TARGET> void ExpectNullPassesThrough(int16_t targetType)
{
    for (const Road road : ALL_ROADS)
    {
        SqlTarget target(targetType);
        target.Data->SetNull(false);
        const std::string before(static_cast<const char*>(target.Data->GetBuffer()),
                                 target.Data->GetLength());
        AutoPtr<ConversionResult> result;
        if (IsFromC(road))
        {
            CTextParameter source(IsWide(road), BytesFor(road, "12"), 2);
            source.Wrapper.IsNull = true;
            AutoPtr<ICToSqlConverter> converter =
                IsWide(road) ? SqlToSqlConverter<TDW_SQL_WCHAR, TARGET>::Create(*source.Wrapper.Metadata,
                                                                                *target.Metadata)
                             : SqlToSqlConverter<TDW_SQL_CHAR, TARGET>::Create(*source.Wrapper.Metadata,
                                                                               *target.Metadata);
            result.Reset(converter->ConvertFromC(source.Wrapper, *target.Data));
        }
        else
        {
            CharacterSource source(IsWide(road));
            source.SetBytes(BytesFor(road, "12")).SetNull();
            AutoPtr<ISqlToSqlConverter> converter =
                IsWide(road)
                    ? SqlToSqlConverter<TDW_SQL_WCHAR, TARGET>::Create(source.Metadata(), *target.Metadata)
                    : SqlToSqlConverter<TDW_SQL_CHAR, TARGET>::Create(source.Metadata(), *target.Metadata);
            result.Reset(converter->Convert(source.Data(), *target.Data));
        }
        EXPECT_TRUE(result.IsNull()) << NameOf(road);
        EXPECT_TRUE(target.Data->IsNull()) << NameOf(road);
        EXPECT_EQ(-7, target.Data->GetTag()) << NameOf(road);
        EXPECT_EQ(before,
                  std::string(static_cast<const char*>(target.Data->GetBuffer()), target.Data->GetLength()))
            << NameOf(road);
    }
}

// Keeps the driver manager's encoding at UTF-16LE for the wide parameters
// and restores what it was.
class TextInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_driverManagerEncoding = orvel_wstring::GetDriverManagerEncoding();
        orvel_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    }
    void TearDown() override { orvel_wstring::SetDriverManagerEncoding(m_driverManagerEncoding); }

private:
    EncodingType m_driverManagerEncoding = ENC_UTF16_LE;
};

} // namespace TextInTesting
} // namespace Support
} // namespace Orvel
