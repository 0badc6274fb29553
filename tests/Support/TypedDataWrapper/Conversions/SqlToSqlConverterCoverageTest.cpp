#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/ErrorException.h"
#include "Support/InvalidTypeConversionException.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "tests/Support/TypedDataWrapper/Conversions/ConverterTableTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using namespace ConverterTableTest;

// The cells whose class has no conversion body yet, which the factory
// refuses as unsupported: none, every class of both tables is built. A listed
// cell must be refused and a refused cell listed.
std::set<Cell> ExpectedNotYetBuilt()
{
    return CellSetOf({});
}

// The SQL interval ids carry no ODBC code of their own; their C twins' codes
// are the same numbers.
int16_t OdbcSqlTypeCode(TDWType id)
{
    const bool interval = (TDW_SQL_INTERVAL_DAY <= id) && (id <= TDW_SQL_INTERVAL_YEAR_TO_MONTH);
    return TypeConversionInfo::GetOdbcTypeCode(
        interval ? static_cast<TDWType>(id - (TDW_SQL_INTERVAL_DAY - TDW_C_INTERVAL_DAY)) : id);
}

bool IsUnsignedSqlType(TDWType id)
{
    return (TDW_SQL_UTINYINT == id) || (TDW_SQL_USMALLINT == id) || (TDW_SQL_UINTEGER == id) ||
           (TDW_SQL_UBIGINT == id);
}

// A value of an SQL type: narrow text in UTF-8, wide text in UTF-16, text and
// binary declared 64 long; set to NULL or to all-zero bytes.
class SqlValue
{
public:
    explicit SqlValue(TDWType id)
        : m_metadata(SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(OdbcSqlTypeCode(id),
                                                                                   IsUnsignedSqlType(id), 0))
    {
        EXPECT_EQ(id, m_metadata->GetTDWType());
        m_metadata->m_encoding = m_metadata->m_isWideCharacter ? ENC_UTF16_LE : ENC_UTF8;
        if (m_metadata->IsCharacterOrWide() || m_metadata->m_isBinary)
        {
            m_metadata->m_lengthOrIntervalPrecision = 64;
        }
        m_data = SqlDataFactory::GetInstance()->MakeNewSqlData(m_metadata.Get());
    }

    // This value as the source of the SQL-to-SQL table.
    bool HasCell(const SqlConverterFactory& factory, TDWType target) const
    {
        return nullptr != factory.GetSqlToSqlCreator(m_metadata->GetTDWType(), target);
    }
    AutoPtr<ISqlToSqlConverter> CreateConverter(SqlConverterFactory& factory, SqlData& target)
    {
        return factory.CreateSqlToSqlConverter(*m_data, target, nullptr);
    }
    ConversionResult* Convert(ISqlToSqlConverter& converter, SqlData& target)
    {
        return converter.Convert(*m_data, target);
    }

    void SetNull() { m_data->SetNull(true); }

    void SetZero()
    {
        m_data->SetNull(false);
        if (m_metadata->IsCharacterOrWide() || m_metadata->m_isBinary)
        {
            m_data->SetLength(8);
        }
        if (nullptr != m_data->GetBuffer())
        {
            std::memset(m_data->GetBuffer(), 0, m_data->GetLength());
        }
    }

    SqlData& Data() { return *m_data; }

private:
    AutoPtr<SqlTypeMetadata> m_metadata;
    AutoPtr<SqlData> m_data;
};

// An application's parameter of a C type over a zeroed buffer. The plain C
// integer types have no ODBC code of their own, so their id is set by hand.
class CValue
{
public:
    explicit CValue(TDWType id) : m_buffer(64, 0), m_wrapper(TypeConversionInfo::GetOdbcTypeCode(id))
    {
        m_wrapper.Metadata->m_tdwType = id;
        m_wrapper.Data = m_buffer.data();
        m_wrapper.HasBuffer = true;
        const int64_t size = m_wrapper.Metadata->GetEffectiveOctetLength();
        m_wrapper.BufferLength = ((0 < size) && (size <= 64)) ? size : 8;
    }

    // This value as the source of the C-to-SQL table.
    bool HasCell(const SqlConverterFactory& factory, TDWType target) const
    {
        return nullptr != factory.GetCToSqlCreator(m_wrapper.Metadata->GetTDWType(), target);
    }
    AutoPtr<ICToSqlConverter> CreateConverter(SqlConverterFactory& factory, SqlData& target)
    {
        return factory.CreateCToSqlConverter(m_wrapper, target, nullptr);
    }
    ConversionResult* Convert(ICToSqlConverter& converter, SqlData& target)
    {
        return converter.ConvertFromC(m_wrapper, target);
    }

    void SetNull() { m_wrapper.IsNull = true; }
    void SetZero() { m_wrapper.IsNull = false; }

private:
    std::vector<unsigned char> m_buffer;
    CDataWrapper m_wrapper;
};

bool IsNotSupported(const ErrorException& e)
{
    return orvel_wstring(u"DataConvAlgorithmNotSupported") == e.GetMessageKey();
}

// Converts NULL, then an all-zero value, into a fresh target: a NULL sets the
// target's null flag and yields no result, a clean conversion clears it.
template <typename CONVERTER, typename SOURCE>
void ConvertNullAndZero(CONVERTER& converter, SOURCE& source, TDWType targetId)
{
    SqlValue nullTarget(targetId);
    source.SetNull();
    AutoPtr<ConversionResult> nullResult(source.Convert(converter, nullTarget.Data()));
    // The multi-field refusals answer NULL too.
    if (nullResult.IsNull())
    {
        EXPECT_TRUE(nullTarget.Data().IsNull());
    }
    SqlValue zeroTarget(targetId);
    source.SetZero();
    AutoPtr<ConversionResult> zeroResult(source.Convert(converter, zeroTarget.Data()));
    if (zeroResult.IsNull())
    {
        EXPECT_FALSE(zeroTarget.Data().IsNull());
    }
}

class SqlToSqlConverterCoverageTest : public ::testing::Test
{
protected:
    void SetUp() override { m_notYetBuilt = ExpectedNotYetBuilt(); }

    // The cells refused as unsupported must be exactly the listed ones with a
    // source id of this table.
    void ExpectRefusedExactly(const std::set<Cell>& refused, int32_t firstSourceId, int32_t lastSourceId)
    {
        std::set<Cell> expected;
        for (const Cell& cell : m_notYetBuilt)
        {
            if ((firstSourceId <= cell.first) && (cell.first <= lastSourceId))
            {
                expected.insert(cell);
            }
        }
        for (const Cell& cell : refused)
        {
            EXPECT_TRUE(expected.count(cell)) << "refused, but expected built: " << Describe(cell);
        }
        for (const Cell& cell : expected)
        {
            EXPECT_TRUE(refused.count(cell)) << "converts, but listed as not yet built: " << Describe(cell);
        }
    }

    // Walks the rows of SOURCE ids from FIRST to LAST against every SQL
    // target; returns the number of filled cells.
    template <typename SOURCE> std::size_t WalkTable(int32_t firstSourceId, int32_t lastSourceId)
    {
        std::size_t filled = 0;
        std::set<Cell> refused;
        for (int32_t sourceId = firstSourceId; sourceId <= lastSourceId; ++sourceId)
        {
            for (int32_t targetId = TDW_FIRST_SQL_TYPE; targetId <= TDW_LAST_SQL_TYPE; ++targetId)
            {
                const Cell cell(static_cast<TDWType>(sourceId), static_cast<TDWType>(targetId));
                SCOPED_TRACE(Describe(cell));
                SOURCE source(cell.first);
                SqlValue target(cell.second);
                if (!source.HasCell(m_factory, cell.second))
                {
                    EXPECT_THROW(source.CreateConverter(m_factory, target.Data()),
                                 InvalidTypeConversionException);
                    continue;
                }
                ++filled;
                try
                {
                    auto converter = source.CreateConverter(m_factory, target.Data());
                    if (converter.IsNull())
                    {
                        ADD_FAILURE() << "no converter";
                        continue;
                    }
                    ConvertNullAndZero(*converter, source, cell.second);
                }
                catch (const ErrorException& e)
                {
                    if (IsNotSupported(e))
                    {
                        refused.insert(cell);
                        continue;
                    }
                    ADD_FAILURE() << "raised " << e.GetUnformattedText().ToUtf8String();
                }
            }
        }
        ExpectRefusedExactly(refused, firstSourceId, lastSourceId);
        return filled;
    }

    SqlConverterFactory m_factory;
    std::set<Cell> m_notYetBuilt;
};

// Every filled cell of the SQL-to-SQL table makes a converter through the
// factory that converts NULL and an all-zero value, or is refused as not yet
// built; every empty cell is refused.
TEST_F(SqlToSqlConverterCoverageTest, EveryFilledSqlToSqlCellConvertsThroughTheFactory)
{
    EXPECT_EQ(1168u, (WalkTable<SqlValue>(TDW_FIRST_SQL_TYPE, TDW_LAST_SQL_TYPE)));
}

// The same for the C-to-SQL table, from an application buffer of each C type.
TEST_F(SqlToSqlConverterCoverageTest, EveryFilledCToSqlCellConvertsThroughTheFactory)
{
    EXPECT_EQ(925u, (WalkTable<CValue>(TDW_FIRST_C_TYPE, TDW_C_GUID)));
}

} // namespace
} // namespace Support
} // namespace Orvel
