/*
 * Turns the raw bytes of an interval record into an IntervalValue and maps type ids to the C
 * interval type codes that index the layouts. The code from CIntervalTypeOf selects a layout
 * through OfTypeId, and that layout's field count and fraction flag then steer how Read walks the
 * record.
 */
#include "Support/TypedDataWrapper/Conversions/IntervalValueLayout.h"

#include <cstring>

#include "Support/TypedDataWrapper/TDWType.h"

namespace Orvel {
namespace Support {

namespace {

// The TDW interval ids run alphabetically, SQL and C alike.
constexpr CIntervalType BY_ALPHABETICAL_ID[] = {
    C_IS_DAY,
    C_IS_DAY_TO_HOUR,
    C_IS_DAY_TO_MINUTE,
    C_IS_DAY_TO_SECOND,
    C_IS_HOUR,
    C_IS_HOUR_TO_MINUTE,
    C_IS_HOUR_TO_SECOND,
    C_IS_MINUTE,
    C_IS_MINUTE_TO_SECOND,
    C_IS_MONTH,
    C_IS_SECOND,
    C_IS_YEAR,
    C_IS_YEAR_TO_MONTH,
};
static_assert(sizeof(BY_ALPHABETICAL_ID) / sizeof(BY_ALPHABETICAL_ID[0]) ==
                  TDW_SQL_INTERVAL_YEAR_TO_MONTH - TDW_SQL_INTERVAL_DAY + 1,
              "one C interval type per interval id");

} // namespace

IntervalValue IntervalLayout::Read(const void* record) const noexcept
{
    // Zeroed first, so fields the kind lacks read as 0, Fraction included.
    IntervalValue value = {};
    const unsigned char* bytes = static_cast<const unsigned char*>(record);
    std::memcpy(value.Whole, bytes, sizeof(uint32_t) * WholeFieldCount);
    bytes += sizeof(uint32_t) * WholeFieldCount;
    if (HasFraction)
    {
        std::memcpy(&value.Fraction, bytes, sizeof(uint32_t));
        bytes += sizeof(uint32_t);
    }
    // The sign byte follows the last field: for DAY TO SECOND, 4 * 4 + 4 puts it at byte 20.
    value.IsNegative = (0 != *bytes);
    return value;
}

int32_t IntervalLayout::CIntervalTypeOf(int32_t typeId) noexcept
{
    if ((TDW_SQL_INTERVAL_DAY <= typeId) && (typeId <= TDW_SQL_INTERVAL_YEAR_TO_MONTH))
    {
        // An id nine past TDW_SQL_INTERVAL_DAY gives C_IS_MONTH, which is 2.
        return BY_ALPHABETICAL_ID[typeId - TDW_SQL_INTERVAL_DAY];
    }
    if ((TDW_C_INTERVAL_DAY <= typeId) && (typeId <= TDW_C_INTERVAL_YEAR_TO_MONTH))
    {
        return BY_ALPHABETICAL_ID[typeId - TDW_C_INTERVAL_DAY];
    }
    return 0;
}

} // namespace Support
} // namespace Orvel
