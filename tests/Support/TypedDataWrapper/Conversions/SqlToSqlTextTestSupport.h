#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NumericsTestSupport.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingRegistry.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverterCreators.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverterFamilies.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace Support {
namespace SqlTextTest {

using NumericsTest::CLEAN;
using NumericsTest::Expected;
using NumericsTest::ExpectResult;
using NumericsTest::FRACTION_NEGATIVE;
using NumericsTest::FRACTION_POSITIVE;
using NumericsTest::OUT_OF_RANGE_NO_SIDE;
using NumericsTest::STRING_CUT;
using NumericsTest::TextSwitchesTest;

constexpr Expected INVALID_CHARACTER{u"InvalidCharValForCast", 2};
constexpr Expected DATETIME_OVERFLOW{u"DatetimeFieldOverflow", 2};

// A value holder of an SQL type with its metadata kept alive; the encoding
// and declared length as a case needs them.
class SqlValue
{
public:
    explicit SqlValue(int16_t sqlType, EncodingType encoding = ENC_UTF8, int64_t length = 0)
        : m_metadata(SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0))
    {
        m_metadata->m_encoding = encoding;
        m_metadata->m_lengthOrIntervalPrecision = length;
        m_data = SqlDataFactory::GetInstance()->MakeNewSqlData(m_metadata.Get());
    }

    // A fixed-size record.
    template <typename Record> SqlValue& Set(const Record& record)
    {
        std::memcpy(m_data->GetBuffer(), &record, sizeof(record));
        return *this;
    }

    // Bytes of a character or binary value.
    SqlValue& SetBytes(const std::string& bytes)
    {
        m_data->SetLength(static_cast<uint32_t>(bytes.size()));
        std::memcpy(m_data->GetBuffer(), bytes.data(), bytes.size());
        return *this;
    }

    SqlValue& SetNull()
    {
        m_data->SetNull(true);
        return *this;
    }

    SqlTypeMetadata& Metadata() { return *m_metadata; }
    SqlData& Data() { return *m_data; }

    // What the holder's length covers.
    std::string Bytes() const
    {
        return std::string(static_cast<const char*>(m_data->GetBuffer()), m_data->GetLength());
    }

private:
    AutoPtr<SqlTypeMetadata> m_metadata;
    AutoPtr<SqlData> m_data;
};

// A character or binary holder whose buffer cannot grow past capacity: the
// converters' answers to a target shorter than they asked for.
class BoundedSqlData final : public SqlData
{
public:
    BoundedSqlData(SqlTypeMetadata& metadata, uint32_t capacity)
        : SqlData(&metadata, 0), m_bytes(capacity + GUARD, UNTOUCHED), m_capacity(capacity)
    {}

    void* GetBuffer() override { return m_bytes.data(); }
    void SetLength(uint32_t length) override { m_length = std::min(length, m_capacity); }
    void AttachBuffer(void*, uint32_t) override {}

    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(m_bytes.data()), m_length); }
    bool GuardIntact() const
    {
        return std::all_of(m_bytes.begin() + m_capacity, m_bytes.end(),
                           [](unsigned char byte) { return UNTOUCHED == byte; });
    }

private:
    static constexpr size_t GUARD = 8;
    static constexpr unsigned char UNTOUCHED = 0xA5;
    std::vector<unsigned char> m_bytes;
    uint32_t m_capacity;
};

// An application's parameter buffer of a C type.
class CSource
{
public:
    explicit CSource(int16_t cType) : m_wrapper(cType) {}

    template <typename Record> CSource& Set(const Record& record)
    {
        return SetBytes(std::string(reinterpret_cast<const char*>(&record), sizeof(record)));
    }

    // The bytes, behind a binding offset, with their length.
    CSource& SetBytes(const std::string& bytes)
    {
        m_bytes = "#####" + bytes;
        m_wrapper.Data = &m_bytes[0];
        m_wrapper.DataOffset = 5;
        m_wrapper.BufferLength = static_cast<int64_t>(bytes.size());
        m_wrapper.IsNull = false;
        return *this;
    }

    CSource& SetNull()
    {
        m_wrapper.IsNull = true;
        return *this;
    }

    CDataWrapper& Wrapper() { return m_wrapper; }
    const SqlCTypeMetadata& Metadata() { return *m_wrapper.Metadata; }

private:
    CDataWrapper m_wrapper;
    std::string m_bytes;
};

inline int32_t UnitWidth(EncodingType encoding)
{
    return EncodingRegistry::GetCodeUnitWidth(encoding);
}

// ASCII text as code units of the encoding, without a terminator; with
// terminate, one zero unit more.
inline std::string Units(const std::string& text, EncodingType encoding, bool terminate = false)
{
    const std::string units = NumericsTest::Widen(text, encoding);
    return terminate ? units : units.substr(0, text.size() * static_cast<size_t>(UnitWidth(encoding)));
}

// Takes over a returned result and checks it.
inline void ExpectOwnedResult(ConversionResult* result, const Expected& expected)
{
    AutoPtr<ConversionResult> owned(result);
    ExpectResult(owned.Get(), expected);
}

// The narrow and wide classes that write the text of one SQL source type,
// with their creators on both tables.
struct TextClasses
{
    SqlToSqlConverterCreator m_sqlNarrow;
    SqlToSqlConverterCreator m_sqlWide;
    CToSqlConverterCreator m_cNarrow;
    CToSqlConverterCreator m_cWide;
};

template <TDWType SOURCE> TextClasses TextClassesOf()
{
    return TextClasses{
        &SqlToSqlConverter<SOURCE, TDW_SQL_CHAR>::Create, &SqlToSqlConverter<SOURCE, TDW_SQL_WCHAR>::Create,
        &SqlToSqlConverter<SOURCE, TDW_SQL_CHAR>::Create, &SqlToSqlConverter<SOURCE, TDW_SQL_WCHAR>::Create};
}

// The encodings of the wide cases.
constexpr EncodingType WIDE_ENCODINGS[] = {ENC_UTF16_LE, ENC_UTF16_BE, ENC_UTF32_LE, ENC_UTF8};

// Runs one SQL source value (the record's bytes) through the narrow class
// into VARCHAR and the wide class into WVARCHAR in every wide encoding;
// checks the text (no terminator counted), the data length and the result.
inline void ExpectSqlText(const TextClasses& classes, int16_t sqlType, const std::string& record,
                          const std::string& text, const Expected& expected, int16_t precision = 0)
{
    for (int32_t i = -1; i < static_cast<int32_t>(std::size(WIDE_ENCODINGS)); ++i)
    {
        const bool wide = i >= 0;
        const EncodingType encoding = wide ? WIDE_ENCODINGS[i] : ENC_UTF8;
        SCOPED_TRACE(wide ? "wide, encoding " + std::to_string(encoding) : std::string("narrow"));
        SqlValue source(sqlType);
        source.Metadata().m_precision = precision;
        source.SetBytes(record);
        SqlValue target(wide ? SQL_WVARCHAR : SQL_VARCHAR, encoding);
        AutoPtr<ISqlToSqlConverter> converter =
            (wide ? classes.m_sqlWide : classes.m_sqlNarrow)(source.Metadata(), target.Metadata());
        ASSERT_FALSE(converter.IsNull());
        ExpectOwnedResult(converter->Convert(source.Data(), target.Data()), expected);
        EXPECT_FALSE(target.Data().IsNull());
        const std::string units = Units(text, encoding);
        EXPECT_EQ(units, target.Bytes());
        EXPECT_EQ(static_cast<int64_t>(units.size()), target.Data().GetTag());
    }
}

// The same for an application's value of a C type: the text ends with a
// zero unit that the length counts and the data length does not.
inline void ExpectCText(const TextClasses& classes, int16_t cType, const std::string& record,
                        const std::string& text, const Expected& expected, int16_t precision = 0)
{
    for (int32_t i = -1; i < static_cast<int32_t>(std::size(WIDE_ENCODINGS)); ++i)
    {
        const bool wide = i >= 0;
        const EncodingType encoding = wide ? WIDE_ENCODINGS[i] : ENC_UTF8;
        SCOPED_TRACE(wide ? "wide, encoding " + std::to_string(encoding) : std::string("narrow"));
        CSource source(cType);
        source.Wrapper().Metadata->m_precision = precision;
        source.SetBytes(record);
        SqlValue target(SQL_VARCHAR, encoding);
        AutoPtr<ICToSqlConverter> converter =
            (wide ? classes.m_cWide : classes.m_cNarrow)(source.Metadata(), target.Metadata());
        ASSERT_FALSE(converter.IsNull());
        ExpectOwnedResult(converter->ConvertFromC(source.Wrapper(), target.Data()), expected);
        EXPECT_FALSE(target.Data().IsNull());
        EXPECT_EQ(Units(text, encoding, true), target.Bytes());
        EXPECT_EQ(static_cast<int64_t>(Units(text, encoding).size()), target.Data().GetTag());
    }
}

template <typename Record> std::string RecordBytes(const Record& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof(record));
}

} // namespace SqlTextTest
} // namespace Support
} // namespace Orvel
