/*
 * Copies fixed-size SQL values out of their records, either as raw byte images into binary targets
 * or, for GUIDs, as a whole record.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlBinaryConverters.h"

#include <cstring>

#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"

namespace Orvel {
namespace Support {

template <uint32_t SIZE>
void ValueImageToBinaryBody<SIZE>::Convert(SqlData& source, SqlData& target, IConversionListener&)
{
    ConversionUtilities::StoreBinaryImage(target, source.GetBuffer(), SIZE);
}

// The template body is defined here and not in the header, so a class built on another SIZE needs
// its own line here or linking fails.
template struct ValueImageToBinaryBody<1>;
template struct ValueImageToBinaryBody<2>;
template struct ValueImageToBinaryBody<4>;
template struct ValueImageToBinaryBody<6>;
template struct ValueImageToBinaryBody<8>;
template struct ValueImageToBinaryBody<16>;
template struct ValueImageToBinaryBody<38>;

void SqlToSqlBody<TDW_SQL_TYPE_TIME, TDW_SQL_BINARY>::Convert(SqlData& source, SqlData& target,
                                                              IConversionListener&)
{
    TDWTime time;
    std::memcpy(&time, source.GetBuffer(), sizeof(time));
    unsigned char image[10];
    // The image is packed field by field: hour at bytes 0-1, minute at 2-3, second at 4-5,
    // fraction at 6-9, each in the machine's own byte order.
    std::memcpy(image, &time.Hour, 2);
    std::memcpy(image + 2, &time.Minute, 2);
    std::memcpy(image + 4, &time.Second, 2);
    std::memcpy(image + 6, &time.Fraction, 4);
    ConversionUtilities::StoreBinaryImage(target, image, sizeof(image));
}

void SqlToSqlBody<TDW_SQL_GUID, TDW_SQL_GUID>::Convert(SqlData& source, SqlData& target, IConversionListener&)
{
    TDWGuid guid;
    // Working on a local copy lets the filler be cleared without changing the source.
    std::memcpy(&guid, source.GetBuffer(), sizeof(guid));
    // The filler reaches key buffers: it is always zero.
    std::memset(guid.Filler, 0, sizeof(guid.Filler));
    ConversionUtilities::StoreRecord(target, &guid, sizeof(guid));
}

} // namespace Support
} // namespace Orvel
