/*
 * Checks that an integer goes into an SQL data holder only if the holder's type and signedness can
 * represent it, and comes back unchanged. The table test builds a holder per row, writes the
 * value, then either reads it back or expects an exception, while a text holder stands apart: it
 * ignores the write without an error.
 */
#include "DSI/Client/DSIMetadataCellValue.h"

#include <gtest/gtest.h>

#include "DSI/DSIException.h"
#include "tests/DSI/DSITestSupport.h"

namespace Orvel {
namespace DSI {
namespace Test {

TEST(DSIMetadataCellValueTest, IntegersFitTheirHolderOrAreRefused)
{
    const struct
    {
        // Limits are tried on both sides: signed type 5 accepts 32767 and refuses 32768, and
        // unsigned type 4 accepts 4294967295 and refuses 4294967296.
        int16_t m_sqlType;
        bool m_isUnsigned;
        int64_t m_value;
        bool m_fits;
    } rows[] = {
        {5, false, -32768, true},     {5, false, 32767, true},      {5, false, 32768, false},
        {5, true, 65535, true},       {5, true, -1, false},         {4, false, -5, true},
        {4, true, 4294967295, true},  {4, true, 4294967296, false}, {-7, false, 1, true},
        {-5, false, INT64_MIN, true}, {-7, false, 256, false},
    };
    for (const auto& row : rows)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> metadata =
            Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(row.m_sqlType,
                                                                                   row.m_isUnsigned, 0);
        Support::AutoPtr<Support::SqlData> data =
            Support::SqlDataFactory::GetInstance()->MakeNewSqlData(metadata.Get());
        // Starting from NULL shows that a successful write clears the flag itself.
        data->SetNull(true);
        if (row.m_fits)
        {
            EXPECT_FALSE(DSIMetadataCellValue::WriteInteger(row.m_value, data.Get()));
            EXPECT_FALSE(data->IsNull());
            EXPECT_EQ(row.m_value, DSIMetadataCellValue::ReadInteger(data.Get())) << row.m_sqlType;
        }
        else
        {
            EXPECT_THROW(DSIMetadataCellValue::WriteInteger(row.m_value, data.Get()), DSIException)
                << row.m_value;
        }
    }
    // Text holders take no integers, and read as 0.
    Holder text(SQL_TYPE_WVARCHAR);
    DSIMetadataCellValue::WriteInteger(1, text.m_data.Get());
    EXPECT_TRUE(text.m_data->IsNull());
    EXPECT_EQ(0, DSIMetadataCellValue::ReadInteger(text.m_data.Get()));
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
