#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverterFamilies.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/orvel_wstring.h"
#include "tests/Support/TypedDataWrapper/Conversions/NumericsTestSupport.h"

namespace Orvel {
namespace Support {
namespace ExactBitsApproximateTest {

using NumericsTest::Expected;
using NumericsTest::ExpectResult;

constexpr Expected INVALID_TEXT{u"InvalidCharValForCast", 2};
// A fixed-size parameter bound without a buffer.
constexpr Expected NO_VALUE{u"ConvInvalidData", 2};
constexpr Expected TRUNCATION_ERROR{u"StrRightTruncErr", 2};

// ASCII text as code units of the encoding, without a terminator.
inline std::string WideText(const std::string& text, EncodingType encoding)
{
    const std::string units = NumericsTest::Widen(text, encoding);
    return units.substr(0, units.size() - units.size() / (text.size() + 1));
}

// An SQL value of a type (the source or the target of a conversion), with
// its metadata kept alive. Character values hold their text's bytes.
class SqlValue
{
public:
    explicit SqlValue(int16_t sqlType, EncodingType encoding = ENC_UTF8)
        : m_metadata(SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0))
    {
        m_metadata->m_encoding = encoding;
        m_data = SqlDataFactory::GetInstance()->MakeNewSqlData(m_metadata.Get());
    }

    SqlValue& Text(const std::string& bytes)
    {
        m_data->SetLength(static_cast<uint32_t>(bytes.size()));
        if (!bytes.empty())
        {
            std::memcpy(m_data->GetBuffer(), bytes.data(), bytes.size());
        }
        return *this;
    }

    template <typename RECORD> SqlValue& Record(const RECORD& record)
    {
        std::memcpy(m_data->GetBuffer(), &record, sizeof(record));
        return *this;
    }

    // An exact number with the scale its text shows.
    SqlValue& Exact(const char* text) { return Record(NumericsTest::Exact(text)); }

    SqlValue& PrecisionScale(int16_t precision, int16_t scale)
    {
        m_metadata->m_precision = precision;
        m_metadata->m_scale = scale;
        return *this;
    }

    SqlTypeMetadata& Metadata() { return *m_metadata; }
    SqlData& Data() { return *m_data; }

    template <typename RECORD> RECORD Read()
    {
        RECORD record;
        std::memcpy(&record, m_data->GetBuffer(), sizeof(record));
        return record;
    }

    // An exact-number target as text: its digits and its scale.
    std::string ExactText()
    {
        std::string text;
        Read<TDWExactNumericType>().ToString(text, true);
        return text;
    }

    std::string Bytes()
    {
        return std::string(static_cast<const char*>(m_data->GetBuffer()), m_data->GetLength());
    }

private:
    AutoPtr<SqlTypeMetadata> m_metadata;
    AutoPtr<SqlData> m_data;
};

// An application's parameter: a copy of its bytes, bound with their length.
class CParameter
{
public:
    CParameter(int16_t cType, const std::string& bytes) : m_wrapper(cType), m_bytes(bytes)
    {
        m_wrapper.Data = &m_bytes[0];
        m_wrapper.BufferLength = static_cast<int64_t>(m_bytes.size());
    }

    template <typename RECORD>
    CParameter(int16_t cType, const RECORD& record)
        : CParameter(cType, std::string(reinterpret_cast<const char*>(&record), sizeof(record)))
    {}

    CDataWrapper& Wrapper() { return m_wrapper; }

private:
    CDataWrapper m_wrapper;
    std::string m_bytes;
};

// One value through a class of the SQL-to-SQL table.
template <TDWType SOURCE, TDWType TARGET>
AutoPtr<ConversionResult> ConvertSql(SqlValue& source, SqlValue& target)
{
    AutoPtr<ISqlToSqlConverter> converter =
        SqlToSqlConverter<SOURCE, TARGET>::Create(source.Metadata(), target.Metadata());
    EXPECT_FALSE(converter.IsNull()) << "the SQL side is built";
    if (converter.IsNull())
    {
        return AutoPtr<ConversionResult>();
    }
    return AutoPtr<ConversionResult>(converter->Convert(source.Data(), target.Data()));
}

// One value through the C side of a two-way class (TWO_WAY) or through a
// class only the C-to-SQL table reaches.
template <TDWType SOURCE, TDWType TARGET, bool TWO_WAY = true>
AutoPtr<ConversionResult> ConvertC(CParameter& source, SqlValue& target)
{
    AutoPtr<ICToSqlConverter> converter;
    if constexpr (TWO_WAY)
    {
        converter = SqlToSqlConverter<SOURCE, TARGET>::Create(*source.Wrapper().Metadata, target.Metadata());
    }
    else
    {
        converter = CToSqlConverter<SOURCE, TARGET>::Create(*source.Wrapper().Metadata, target.Metadata());
    }
    EXPECT_FALSE(converter.IsNull()) << "the C side is built";
    if (converter.IsNull())
    {
        return AutoPtr<ConversionResult>();
    }
    return AutoPtr<ConversionResult>(converter->ConvertFromC(source.Wrapper(), target.Data()));
}

// A NULL source gives a NULL target, no result, and leaves the data length.
inline void ExpectNullTarget(AutoPtr<ConversionResult> result, SqlValue& target)
{
    EXPECT_TRUE(result.IsNull());
    EXPECT_TRUE(target.Data().IsNull());
    EXPECT_EQ(-1, target.Data().GetTag());
}

// The NULL frame of a class's SQL side (sourceType not 0) and C side (cType
// not 0; an indicator length, which is never read).
template <TDWType SOURCE, TDWType TARGET, bool TWO_WAY = true>
void ExpectNullGivesNull(int16_t sourceType, int16_t cType, int16_t targetType)
{
    SqlValue target(targetType);
    target.Data().SetTag(-1);
    if constexpr (TWO_WAY)
    {
        if (0 != sourceType)
        {
            SqlValue source(sourceType);
            source.Data().SetNull(true);
            ExpectNullTarget(ConvertSql<SOURCE, TARGET>(source, target), target);
        }
    }
    if (0 != cType)
    {
        target.Data().SetNull(false);
        CParameter parameter(cType, std::string(8, 'x'));
        parameter.Wrapper().IsNull = true;
        parameter.Wrapper().BufferLength = -1;
        ExpectNullTarget(ConvertC<SOURCE, TARGET, TWO_WAY>(parameter, target), target);
    }
}

// Keeps the driver manager's encoding of a test and restores the one before.
class DriverManagerEncodingTest : public NumericsTest::TextSwitchesTest
{
protected:
    void SetUp() override
    {
        m_saved = orvel_wstring::GetDriverManagerEncoding();
        orvel_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    }
    void TearDown() override
    {
        orvel_wstring::SetDriverManagerEncoding(m_saved);
        NumericsTest::TextSwitchesTest::TearDown();
    }

private:
    EncodingType m_saved = ENC_UTF16_LE;
};

} // namespace ExactBitsApproximateTest
} // namespace Support
} // namespace Orvel
