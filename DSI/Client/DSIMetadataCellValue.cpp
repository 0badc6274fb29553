/*
 * Moves catalog integers between int64_t and the integer and bit holders. IntegerWidth turns the
 * holder's type into a byte width and a signedness, which both directions use; WriteInteger also
 * asks FitsWidth before it copies bytes. Width 0 stands for a type that is not handled here and
 * ends in a NULL cell when writing and in 0 when reading.
 */
#include "DSI/Client/DSIMetadataCellValue.h"

#include <cstring>
#include <limits>

#include "DSI/DSIException.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

// The width in bytes of an integer or bit type; 0 for any other type.
uint32_t IntegerWidth(TDWType type, bool& isSigned)
{
    // Signed unless a case below says otherwise.
    isSigned = true;
    switch (type)
    {
    case TDW_SQL_BIT:
        isSigned = false;
        return 1;
    case TDW_SQL_UTINYINT:
        isSigned = false;
        return 1;
    case TDW_SQL_STINYINT:
        return 1;
    case TDW_SQL_USMALLINT:
        isSigned = false;
        return 2;
    case TDW_SQL_SSMALLINT:
        return 2;
    case TDW_SQL_UINTEGER:
        isSigned = false;
        return 4;
    case TDW_SQL_SINTEGER:
        return 4;
    case TDW_SQL_UBIGINT:
        isSigned = false;
        return 8;
    case TDW_SQL_SBIGINT:
        return 8;
    default:
        return 0;
    }
}

bool FitsWidth(int64_t value, uint32_t width, bool isSigned)
{
    // With 64 bits the shifts below would overflow; an int64_t fits a signed cell anyway, and an
    // unsigned one unless it is negative.
    if (8 == width)
    {
        return isSigned || (value >= 0);
    }
    const uint32_t bits = 8 * width;
    if (isSigned)
    {
        // For one byte, bits is 8 and limit 128, so -128 to 127 pass; two unsigned bytes accept 0
        // to 65535.
        const int64_t limit = int64_t(1) << (bits - 1);
        return (-limit <= value) && (value < limit);
    }
    return (0 <= value) && (value < (int64_t(1) << bits));
}

} // namespace

bool DSIMetadataCellValue::WriteInteger(int64_t value, SqlData* data)
{
    bool isSigned = true;
    const uint32_t width = IntegerWidth(data->GetMetadata()->GetTDWType(), isSigned);
    if ((0 == width) || (nullptr == data->GetBuffer()) || (data->GetLength() < width))
    {
        data->SetNull(true);
        return false;
    }
    // Tested before the copy, so a value that throws leaves the holder as it was.
    if (!FitsWidth(value, width, isSigned))
    {
        throw DSIException(orvel_wstring(u"MetadataValueOutOfRange"),
                           {NumberConverter::ConvertInt64ToWString(value)});
    }
    // Little-endian: the low bytes of the 64-bit value are the narrower value.
    std::memcpy(data->GetBuffer(), &value, width);
    data->SetNull(false);
    return false;
}

int64_t DSIMetadataCellValue::ReadInteger(const SqlData* data)
{
    bool isSigned = true;
    const uint32_t width = IntegerWidth(data->GetMetadata()->GetTDWType(), isSigned);
    if (data->IsNull() || (0 == width) || (nullptr == data->GetBuffer()) || (data->GetLength() < width))
    {
        return 0;
    }
    const void* bytes = data->GetBuffer();
    switch (width)
    {
    case 1:
    {
        uint8_t unsignedValue;
        std::memcpy(&unsignedValue, bytes, 1);
        // The byte 0xFF reads as -1 from a signed holder and as 255 from an unsigned one; the two
        // wider cases below extend the sign the same way.
        return isSigned ? static_cast<int64_t>(static_cast<int8_t>(unsignedValue)) : unsignedValue;
    }
    case 2:
    {
        uint16_t unsignedValue;
        std::memcpy(&unsignedValue, bytes, 2);
        return isSigned ? static_cast<int64_t>(static_cast<int16_t>(unsignedValue)) : unsignedValue;
    }
    case 4:
    {
        uint32_t unsignedValue;
        std::memcpy(&unsignedValue, bytes, 4);
        return isSigned ? static_cast<int64_t>(static_cast<int32_t>(unsignedValue)) : unsignedValue;
    }
    default:
    {
        int64_t value;
        std::memcpy(&value, bytes, 8);
        return value;
    }
    }
}

bool DSIMetadataCellValue::WriteNull(SqlData* data)
{
    data->SetNull(true);
    return false;
}

int64_t DSIMetadataCellValue::ClampToInt32(uint64_t value)
{
    constexpr uint64_t maximum = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    // 3000000000 becomes 2147483647; the maximum itself passes unchanged.
    return static_cast<int64_t>((value > maximum) ? maximum : value);
}

} // namespace DSI
} // namespace Orvel
