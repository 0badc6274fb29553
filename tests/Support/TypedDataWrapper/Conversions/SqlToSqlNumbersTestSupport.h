#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ICToSqlConverter.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToSqlConverter.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/Support/TypedDataWrapper/Conversions/NumericsTestSupport.h"

namespace Orvel {
namespace Support {
namespace SqlNumbersTest {

using NumericsTest::Expected;

// The two creators a class may have: the SQL-to-SQL table's and the
// C-to-SQL table's (null where the class is not reached from that table).
using SqlCreator = AutoPtr<ISqlToSqlConverter> (*)(const SqlTypeMetadata&, const SqlTypeMetadata&);
using CCreator = AutoPtr<ICToSqlConverter> (*)(const SqlCTypeMetadata&, const SqlTypeMetadata&);

template <TDWType S, TDWType T> constexpr SqlCreator SQL = &SqlToSqlConverter<S, T>::Create;
template <TDWType S, TDWType T> constexpr CCreator FROM_C = &SqlToSqlConverter<S, T>::Create;
template <TDWType S, TDWType T> constexpr CCreator C_ONLY = &CToSqlConverter<S, T>::Create;

// A SQL type as the tests name it: its ODBC code and signedness, and the C
// type that an application binds for it (0: none).
struct TypeOf
{
    int16_t m_sqlType;
    bool m_isUnsigned;
    int16_t m_cType;
    // Bytes of the value record.
    size_t m_size;
};

constexpr TypeOf BIT{SQL_BIT, false, SQL_C_BIT, 1};
constexpr TypeOf STINYINT{SQL_TINYINT, false, SQL_C_STINYINT, 1};
constexpr TypeOf UTINYINT{SQL_TINYINT, true, SQL_C_UTINYINT, 1};
constexpr TypeOf SSMALLINT{SQL_SMALLINT, false, SQL_C_SSHORT, 2};
constexpr TypeOf USMALLINT{SQL_SMALLINT, true, SQL_C_USHORT, 2};
constexpr TypeOf SINTEGER{SQL_INTEGER, false, SQL_C_SLONG, 4};
constexpr TypeOf UINTEGER{SQL_INTEGER, true, SQL_C_ULONG, 4};
constexpr TypeOf SBIGINT{SQL_BIGINT, false, SQL_C_SBIGINT, 8};
constexpr TypeOf UBIGINT{SQL_BIGINT, true, SQL_C_UBIGINT, 8};
constexpr TypeOf REAL{SQL_REAL, false, SQL_C_FLOAT, 4};
constexpr TypeOf FLOAT{SQL_FLOAT, false, SQL_C_DOUBLE, 8};
constexpr TypeOf DOUBLE{SQL_DOUBLE, false, SQL_C_DOUBLE, 8};
constexpr TypeOf NUMERIC{SQL_NUMERIC, false, SQL_C_NUMERIC, 38};
constexpr TypeOf DECIMAL{SQL_DECIMAL, false, SQL_C_NUMERIC, 38};

// The bytes of a value at its own width; absent: nothing.
struct Bytes
{
    std::array<unsigned char, 40> m_bytes{};
    size_t m_size = 0;
    bool m_present = false;
};

template <typename T> Bytes Of(T value)
{
    static_assert(sizeof(T) <= sizeof(Bytes::m_bytes), "a value record");
    Bytes bytes;
    std::memcpy(bytes.m_bytes.data(), &value, sizeof(value));
    bytes.m_size = sizeof(value);
    bytes.m_present = true;
    return bytes;
}

const Bytes NOTHING{};

// The application's 19-byte C NUMERIC structure.
inline CNumericStruct CNumeric(uint8_t precision, int8_t scale, uint8_t sign, uint64_t magnitude)
{
    CNumericStruct value{};
    value.Precision = precision;
    value.Scale = scale;
    value.Sign = sign;
    std::memcpy(value.Value, &magnitude, sizeof(magnitude));
    return value;
}

// Fills a target record before a conversion, so that "nothing stored"
// shows and a record that is only partly written does not pass.
constexpr unsigned char STALE = 0xA5;

// A value holder of a SQL type, its metadata kept alive.
class SqlValue
{
public:
    explicit SqlValue(const TypeOf& type)
        : m_metadata(SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(type.m_sqlType,
                                                                                   type.m_isUnsigned, 0)),
          m_data(SqlDataFactory::GetInstance()->MakeNewSqlData(m_metadata.Get()))
    {}

    SqlValue& Set(const Bytes& value)
    {
        std::memcpy(m_data->GetBuffer(), value.m_bytes.data(), value.m_size);
        m_data->SetNull(false);
        return *this;
    }

    void Stale(size_t size)
    {
        std::memset(m_data->GetBuffer(), STALE, size);
        m_data->SetTag(-7);
        m_data->SetNull(true);
    }

    SqlTypeMetadata& Metadata() { return *m_metadata; }
    SqlData& Data() { return *m_data; }
    const unsigned char* Record() const { return static_cast<const unsigned char*>(m_data->GetBuffer()); }

private:
    AutoPtr<SqlTypeMetadata> m_metadata;
    AutoPtr<SqlData> m_data;
};

// An application's parameter buffer, the value one byte into it so that
// no read relies on alignment.
class CValue
{
public:
    explicit CValue(int16_t cType) : m_wrapper(cType), m_buffer(64, 0)
    {
        m_wrapper.Data = m_buffer.data();
        m_wrapper.DataOffset = 1;
    }

    CValue& Set(const Bytes& value)
    {
        std::memcpy(m_buffer.data() + 1, value.m_bytes.data(), value.m_size);
        m_wrapper.BufferLength = static_cast<int64_t>(value.m_size);
        return *this;
    }

    CDataWrapper& Wrapper() { return m_wrapper; }

private:
    CDataWrapper m_wrapper;
    std::vector<unsigned char> m_buffer;
};

inline AutoPtr<ConversionResult> RunSql(SqlCreator create, SqlValue& source, SqlValue& target)
{
    AutoPtr<ISqlToSqlConverter> converter = create(source.Metadata(), target.Metadata());
    EXPECT_FALSE(converter.IsNull()) << "the SQL side of the class is built";
    if (converter.IsNull())
    {
        return AutoPtr<ConversionResult>();
    }
    return AutoPtr<ConversionResult>(converter->Convert(source.Data(), target.Data()));
}

inline AutoPtr<ConversionResult> RunC(CCreator create, CValue& source, SqlValue& target)
{
    AutoPtr<ICToSqlConverter> converter = create(*source.Wrapper().Metadata, target.Metadata());
    EXPECT_FALSE(converter.IsNull()) << "the C side of the class is built";
    if (converter.IsNull())
    {
        return AutoPtr<ConversionResult>();
    }
    return AutoPtr<ConversionResult>(converter->ConvertFromC(source.Wrapper(), target.Data()));
}

// The target after a non-NULL conversion: not NULL, the data length, and
// the record stored or, when nothing is expected, still stale.
inline void ExpectStored(SqlValue& target, const Bytes& stored, size_t recordSize)
{
    EXPECT_FALSE(target.Data().IsNull());
    EXPECT_EQ(static_cast<int64_t>(recordSize), target.Data().GetTag());
    if (stored.m_present)
    {
        EXPECT_EQ(0, std::memcmp(stored.m_bytes.data(), target.Record(), stored.m_size)) << "stored value";
    }
    else
    {
        for (size_t i = 0; i < recordSize; ++i)
        {
            ASSERT_EQ(STALE, target.Record()[i]) << "nothing stored, byte " << i;
        }
    }
}

// One value through one class. m_sql and m_c are the class's creators in
// the two tables (null where a table does not reach it); a row runs on each
// road the class has, with the same source value, and must give the same
// stored value, data length and result on both. Interval targets take the
// leading and fractional precision given.
struct CastCase
{
    SqlCreator m_sql;
    CCreator m_c;
    TypeOf m_source;
    Bytes m_value;
    TypeOf m_target;
    Bytes m_stored;
    Expected m_expected;
    int64_t m_leadingPrecision = 0;
    int16_t m_fractionalPrecision = 0;
};

inline void PrepareTarget(SqlValue& target, const CastCase& c)
{
    if (target.Metadata().m_isInterval)
    {
        target.Metadata().m_lengthOrIntervalPrecision = c.m_leadingPrecision;
        target.Metadata().m_precision = c.m_fractionalPrecision;
    }
    target.Stale(c.m_target.m_size);
}

// One road of a row: convert takes the prepared target and runs the class.
template <typename CONVERT> void RunRoad(const CastCase& c, CONVERT convert)
{
    SqlValue target(c.m_target);
    PrepareTarget(target, c);
    AutoPtr<ConversionResult> result = convert(target);
    NumericsTest::ExpectResult(result.Get(), c.m_expected);
    ExpectStored(target, c.m_stored, c.m_target.m_size);
}

inline void RunCases(const std::vector<CastCase>& cases)
{
    for (size_t row = 0; row < cases.size(); ++row)
    {
        const CastCase& c = cases[row];
        SCOPED_TRACE("row " + std::to_string(row));
        if (nullptr != c.m_sql)
        {
            SCOPED_TRACE("SQL source");
            SqlValue source(c.m_source);
            source.Set(c.m_value);
            RunRoad(c, [&](SqlValue& target) { return RunSql(c.m_sql, source, target); });
            EXPECT_EQ(0, std::memcmp(c.m_value.m_bytes.data(), source.Record(), c.m_value.m_size))
                << "the source is not changed";
        }
        if (nullptr != c.m_c)
        {
            SCOPED_TRACE("C source");
            CValue source(c.m_source.m_cType);
            source.Set(c.m_value);
            RunRoad(c, [&](SqlValue& target) { return RunC(c.m_c, source, target); });
        }
    }
}

} // namespace SqlNumbersTest
} // namespace Support
} // namespace Orvel
