#include "SQLEngine/Executor/ETree/Boolean/ETValueSet.h"

#include <sqlext.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/Executor/TemporaryTable/ETCellComparatorT.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

// A value of the integer type the metadata names, of width sizeof(T); NULL
// when isNull.
template <typename T>
Support::AutoPtr<Support::SqlData> Number(Support::SqlTypeMetadata* type, int64_t number, bool isNull = false)
{
    Support::AutoPtr<Support::SqlData> data = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(type);
    data->SetNull(isNull);
    if (!isNull)
    {
        const T value = static_cast<T>(number);
        std::memcpy(data->GetBuffer(), &value, sizeof(value));
    }
    return data;
}

template <typename T> void ExpectFindsExactlyTheAddedNumbers(int16_t sqlType, bool isUnsigned)
{
    Support::AutoPtr<Support::SqlTypeMetadata> type =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, 0);
    ETValueSet set(*type, MakeBuiltInCellComparator(*type, Support::SharedPtr<DSI::ICollation>(), false));
    const int64_t lowest = static_cast<int64_t>(std::numeric_limits<T>::min());
    const int64_t highest = static_cast<int64_t>(std::numeric_limits<T>::max());
    // Duplicates, both ends of the type, and negative numbers (for an
    // unsigned type, their bytes as large numbers).
    const std::vector<int64_t> added = {7, -3, highest, 7, lowest, 0, -3, 100};
    const std::vector<int64_t> absent = {1, -2, 6, 8, 99, highest - 1, lowest + 1};
    for (const bool withNull : {false, true})
    {
        set.Clear();
        set.Reserve(added.size() + 1);
        for (const int64_t number : added)
        {
            set.Add(*Number<T>(type.Get(), number));
        }
        if (withNull)
        {
            set.Add(*Number<T>(type.Get(), 0, true));
        }
        set.Seal();
        EXPECT_TRUE(set.HasValues());
        for (const int64_t number : added)
        {
            EXPECT_EQ(ET_TRUE, set.Find(*Number<T>(type.Get(), number))) << sqlType << " " << number;
        }
        for (const int64_t number : absent)
        {
            EXPECT_EQ(withNull ? ET_UNKNOWN : ET_FALSE, set.Find(*Number<T>(type.Get(), number)))
                << sqlType << " " << number;
        }
    }
    set.Release();
    EXPECT_FALSE(set.HasValues());
    EXPECT_EQ(ET_FALSE, set.Find(*Number<T>(type.Get(), 7)));
}

} // namespace

// Signed integers of every width, held as numbers, and unsigned ones, held
// as bytes: each finds exactly the values added, a NULL among them makes a
// missing value UNKNOWN.
TEST(ETValueSetTest, IntegersOfEveryWidthFindExactlyTheValuesAdded)
{
    ExpectFindsExactlyTheAddedNumbers<int8_t>(SQL_TINYINT, false);
    ExpectFindsExactlyTheAddedNumbers<int16_t>(SQL_SMALLINT, false);
    ExpectFindsExactlyTheAddedNumbers<int32_t>(SQL_INTEGER, false);
    ExpectFindsExactlyTheAddedNumbers<int64_t>(SQL_BIGINT, false);
    ExpectFindsExactlyTheAddedNumbers<uint32_t>(SQL_INTEGER, true);
    ExpectFindsExactlyTheAddedNumbers<uint64_t>(SQL_BIGINT, true);
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
