/*
 * Walks the SQL-to-C conversion table through the factory and runs the converter of each filled
 * cell on a NULL and on an all-zero value. Metadata, converter, value and target are made anew per
 * cell, in that order, because the later ones are built from the earlier. The checks are broad:
 * creation succeeds, nothing is thrown, and the NULL flag and length are plausible. Exact output
 * is left to the tests of the individual families.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace Orvel {
namespace Support {
namespace {

// The SQL interval ids carry no ODBC code of their own; their C twins' codes
// are the same numbers.
int16_t OdbcSqlTypeCode(int32_t id)
{
    // Subtracting 44 maps the SQL interval ids onto their C twins, which works as long as both
    // ranges list the kinds in the same order and at that distance.
    const bool interval = TDW_SQL_INTERVAL_DAY <= id && id <= TDW_SQL_INTERVAL_YEAR_TO_MONTH;
    return TypeConversionInfo::GetOdbcTypeCode(static_cast<TDWType>(interval ? id - 44 : id));
}

// ODBC has one SQL type code for the signed and unsigned form of an integer, so signedness must be
// given to the metadata factory separately.
bool IsUnsignedSqlType(int32_t id)
{
    return TDW_SQL_UTINYINT == id || TDW_SQL_USMALLINT == id || TDW_SQL_UINTEGER == id || TDW_SQL_UBIGINT == id;
}

// Every filled cell of the SQL-to-C table makes a converter, and that
// converter takes a NULL value and an all-zero value of its source type
// without touching memory outside the application's buffer.
TEST(SqlToCConverterCoverageTest, EveryFilledCellConvertsThroughTheFactory)
{
    SqlConverterFactory factory;
    int32_t cells = 0;
    for (int32_t source = TDW_FIRST_SQL_TYPE; source <= TDW_LAST_SQL_TYPE; ++source)
    {
        for (int32_t target = TDW_FIRST_C_TYPE; target <= TDW_LAST_C_TYPE; ++target)
        {
            if (nullptr == factory.GetSqlToCCreator(source, target))
            {
                continue;
            }
            // Counted before the conversion, so a cell that throws still adds to the total checked
            // at the end.
            ++cells;
            SCOPED_TRACE(testing::Message() << "source " << source << " target " << target);
            try
            {
            AutoPtr<SqlTypeMetadata> sourceMetadata = SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(
                OdbcSqlTypeCode(source), IsUnsignedSqlType(source), 0);
            CDataWrapper wrapper(TypeConversionInfo::GetOdbcTypeCode(static_cast<TDWType>(target)));
            // Matches the size of the buffer allocated below; the converter takes its limit from
            // the metadata, so the two numbers must change together.
            wrapper.Metadata->m_octetLength = 64;
            AutoPtr<ISqlToCConverter> converter =
                factory.GetSqlToCCreator(source, target)(*sourceMetadata, *wrapper.Metadata);
            // A fatal assertion: it leaves the whole test, since the calls below would go through
            // a null pointer.
            ASSERT_FALSE(converter.IsNull());

            AutoPtr<SqlData> value = SqlDataFactory::GetInstance()->MakeNewSqlData(sourceMetadata.Get());
            std::vector<unsigned char> buffer(64, 0xAB);
            wrapper.Data = buffer.data();
            value->SetNull(true);
            EXPECT_EQ(nullptr, converter->Convert(*value, wrapper));
            EXPECT_TRUE(wrapper.IsNull);

            value->SetNull(false);
            // The value may have no buffer to clear, so the pointer is tested first.
            if (nullptr != value->GetBuffer())
            {
                std::memset(value->GetBuffer(), 0, value->GetLength());
            }
            // Zero bytes need not be a valid value for the type, so a result object is accepted
            // here and merely owned, to be freed.
            AutoPtr<ConversionResult> result(converter->Convert(*value, wrapper));
            EXPECT_FALSE(wrapper.IsNull);
            EXPECT_GE(wrapper.OutputLength, 0);
            }
            catch (const ErrorException& e)
            {
                // Records the exception for this cell and lets the loops continue, so one run
                // lists all cells that throw.
                ADD_FAILURE() << "raised " << e.GetUnformattedText().ToUtf8String();
            }
        }
    }
    // Guards against cells silently vanishing, which the skip above would hide.
    // SqlToCConverterTableTest derives the same 835 from its matrix, so both change when a cell is
    // added or removed.
    EXPECT_EQ(835, cells);
}

} // namespace
} // namespace Support
} // namespace Orvel
