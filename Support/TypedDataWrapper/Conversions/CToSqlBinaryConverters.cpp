/*
 * Converts C binary and GUID buffers from the application into the records SQL data holds. For
 * most targets the buffer must be an exact image of the record: it is read into a local copy,
 * checked against the target's type, and stored only when it passes. Time has its own packed
 * image, character targets take the bytes as they are and may shorten them, and a GUID structure
 * is copied group by group. A failed conversion reports to the listener and returns without
 * storing a value.
 */
#include "Support/TypedDataWrapper/Conversions/CToSqlBinaryConverters.h"

#include <cstddef>
#include <cstring>

#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/IntervalRecordSupport.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace Support {

namespace {

using IntervalRecordSupport::IntervalShape;
using IntervalRecordSupport::ShapeOf;

// Room for the largest image, the exact number's 38 bytes, and the checks'
// reads of any record, whatever image size the class takes.
constexpr size_t IMAGE_ROOM = 40;

// Copies the bytes because an offset into a byte image need not be aligned for a uint32. The value
// is read in the machine's own byte order.
uint32_t ReadUInt32(const unsigned char* image, size_t offset) noexcept
{
    uint32_t value;
    std::memcpy(&value, image + offset, sizeof(value));
    return value;
}

// The five types listed first share one shape, as each has a single whole field. Null means the
// type is not an interval, which CheckImage takes as nothing more to check.
const IntervalShape* IntervalShapeOf(TDWType type) noexcept
{
    switch (type)
    {
    case TDW_SQL_INTERVAL_YEAR:
    case TDW_SQL_INTERVAL_MONTH:
    case TDW_SQL_INTERVAL_DAY:
    case TDW_SQL_INTERVAL_HOUR:
    case TDW_SQL_INTERVAL_MINUTE:
        return &ShapeOf<TDWSingleFieldInterval>();
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        return &ShapeOf<TDWYearMonthInterval>();
    case TDW_SQL_INTERVAL_DAY_TO_HOUR:
        return &ShapeOf<TDWDayHourInterval>();
    case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
        return &ShapeOf<TDWDayMinuteInterval>();
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
        return &ShapeOf<TDWDaySecondInterval>();
    case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
        return &ShapeOf<TDWHourMinuteInterval>();
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
        return &ShapeOf<TDWHourSecondInterval>();
    case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        return &ShapeOf<TDWMinuteSecondInterval>();
    case TDW_SQL_INTERVAL_SECOND:
        return &ShapeOf<TDWSecondInterval>();
    default:
        return nullptr;
    }
}

// Fields within their limits, a fraction below 10^precision, a sign byte of
// 0 or 1. The filler is cleared and a zero is never negative, as in the
// records the system builds itself.
bool CheckIntervalImage(unsigned char* image, uint32_t size, const IntervalShape& shape, int16_t precision)
{
    bool isZero = true;
    size_t offset = 0;
    // The offset moves with the fields and ends on the sign byte. In a 20-byte image with three
    // whole fields and a fraction, the fields are at 0, 4 and 8, the fraction at 12, the sign at
    // 16, and the filler is bytes 17 to 19.
    for (size_t i = 0; i < shape.m_wholeFieldCount; ++i, offset += 4)
    {
        const uint32_t field = ReadUInt32(image, offset);
        // The limit itself is allowed, unlike the fraction's bound below.
        if (field > shape.m_limits[i])
        {
            return false;
        }
        isZero = isZero && (0 == field);
    }
    if (shape.m_hasFraction)
    {
        const uint32_t fraction = ReadUInt32(image, offset);
        // With precision 3 the bound is 1000: 999 passes and 1000 is refused.
        if (fraction >= IntervalRecordSupport::PowerOfTen(precision))
        {
            return false;
        }
        isZero = isZero && (0 == fraction);
        offset += 4;
    }
    // An image too short for the record's sign is not one of its values.
    if ((offset >= size) || (image[offset] > 1))
    {
        return false;
    }
    if (isZero)
    {
        image[offset] = 0;
    }
    // The test above ensured offset is below size, so this count cannot wrap; it is 0 when the
    // sign is the last byte.
    std::memset(image + offset + 1, 0, size - offset - 1);
    return true;
}

// A usable exact number: not marked invalid, 2 to 16 words, the top one a
// whole sign word, no word below it that only repeats the sign, and nothing
// in the words beyond the count.
bool CheckExactNumericImage(const unsigned char* image)
{
    TDWExactNumericType number;
    std::memcpy(&number, image, sizeof(number));
    if ((0 != number.IsInvalid) || (number.WordCount < TDWExactNumericType::MIN_WORD_COUNT) ||
        (number.WordCount > TDWExactNumericType::MAX_WORD_COUNT))
    {
        return false;
    }
    // The top word carries nothing but the sign: all zero bits or all one bits.
    const uint16_t sign = number.Words[number.WordCount - 1];
    if ((0x0000 != sign) && (0xFFFF != sign))
    {
        return false;
    }
    // Keeps one form per number: the words 5, 0, 0 with a count of 3 are refused, as 5, 0 with a
    // count of 2 says the same. At the minimum count the test is skipped, so zero as 0, 0 passes.
    if ((TDWExactNumericType::MIN_WORD_COUNT < number.WordCount) &&
        (sign == number.Words[number.WordCount - 2]))
    {
        return false;
    }
    for (uint16_t i = number.WordCount; i < TDWExactNumericType::MAX_WORD_COUNT; ++i)
    {
        if (0 != number.Words[i])
        {
            return false;
        }
    }
    return true;
}

// Whether the image holds a value of the target's type; may normalise its
// filler bytes.
bool CheckImage(unsigned char* image, uint32_t size, const SqlTypeMetadata& target)
{
    // Types with neither a case here nor an interval shape accept any bits, so a new type whose
    // record has invalid patterns needs its own case.
    switch (target.m_tdwType)
    {
    case TDW_SQL_BIT:
        return image[0] <= 1;
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        return CheckExactNumericImage(image);
    case TDW_SQL_TYPE_DATE:
    {
        TDWDate date;
        std::memcpy(&date, image, sizeof(date));
        return date.IsValid();
    }
    case TDW_SQL_TYPE_TIMESTAMP:
    {
        TDWTimestamp timestamp;
        std::memcpy(&timestamp, image, sizeof(timestamp));
        return timestamp.IsValid();
    }
    case TDW_SQL_GUID:
    {
        const size_t flag = offsetof(TDWGuid, IsValid);
        // Bytes after the flag carry no value and are cleared, so they cannot make equal GUIDs
        // differ in the stored record. The flag itself must be 0 or 1.
        std::memset(image + flag + 1, 0, sizeof(TDWGuid) - flag - 1);
        return image[flag] <= 1;
    }
    default:
    {
        const IntervalShape* shape = IntervalShapeOf(target.m_tdwType);
        return (nullptr == shape) || CheckIntervalImage(image, size, *shape, target.m_precision);
    }
    }
}

// Takes exactly size bytes from the application; any other length is refused,
// and no buffer is invalid data.
bool ReadImage(const CDataWrapper& source, uint32_t size, unsigned char* image, IConversionListener& listener)
{
    // Compared as signed 64-bit numbers, so a negative length is simply a mismatch and is not
    // turned into a large unsigned one.
    if (source.BufferLength != static_cast<int64_t>(size))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return false;
    }
    return ConversionUtilities::ReadCValue(source, image, size, listener);
}

// The checks work on a local copy, and may change it, so the application's buffer is left
// untouched and the target gets its bytes only at StoreRecord. The tag is already set by then,
// also when the image is refused.
void StoreCheckedImage(const CDataWrapper& source, uint32_t size, SqlData& target,
                       IConversionListener& listener)
{
    target.SetTag(size);
    // Zeroed so that a check reading past a short image sees zeros, not leftover stack bytes.
    unsigned char image[IMAGE_ROOM] = {};
    if (!ReadImage(source, size, image, listener))
    {
        return;
    }
    if (!CheckImage(image, size, *target.GetMetadata()))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    ConversionUtilities::StoreRecord(target, image, size);
}

} // namespace

// A thin shell per size; the work is in one ordinary function, so the sizes share its code.
template <uint32_t SIZE>
void BinaryImageToRecordBody<SIZE>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                 IConversionListener& listener)
{
    StoreCheckedImage(source, SIZE, target, listener);
}

// The template's body is visible only in this source file, so each size used elsewhere must be
// listed here or it will not link. No size may exceed IMAGE_ROOM.
template struct BinaryImageToRecordBody<1>;
template struct BinaryImageToRecordBody<2>;
template struct BinaryImageToRecordBody<4>;
template struct BinaryImageToRecordBody<6>;
template struct BinaryImageToRecordBody<8>;
template struct BinaryImageToRecordBody<12>;
template struct BinaryImageToRecordBody<16>;
template struct BinaryImageToRecordBody<20>;
template struct BinaryImageToRecordBody<24>;
template struct BinaryImageToRecordBody<38>;

void CToSqlBody<TDW_C_BINARY, TDW_SQL_TYPE_TIME>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                               IConversionListener& listener)
{
    target.SetTag(sizeof(TDWTime));
    // The image is packed: three 2-byte fields, then the 4-byte fraction at bytes 6 to 9.
    unsigned char image[10];
    if (!ReadImage(source, sizeof(image), image, listener))
    {
        return;
    }
    // Filled field by field, so the record's layout need not match the packed image. The tag above
    // is the record's size, not the image's 10 bytes.
    TDWTime time;
    std::memcpy(&time.Hour, image, 2);
    std::memcpy(&time.Minute, image + 2, 2);
    std::memcpy(&time.Second, image + 4, 2);
    std::memcpy(&time.Fraction, image + 6, 4);
    if (!time.IsValid())
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    ConversionUtilities::StoreRecord(target, &time, sizeof(time));
}

void CToSqlBody<TDW_C_BINARY, TDW_SQL_CHAR>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                          IConversionListener& listener)
{
    const void* bytes = nullptr;
    int64_t length = 0;
    if (!ConversionUtilities::GetCSourceText(source, bytes, length, listener))
    {
        return;
    }
    target.SetTag(length);
    // The length read back after SetTag bounds the copy. With 8 there, 5 source bytes set the
    // length to 5, while 10 store the first 8 and report truncation; the conversion still
    // completes.
    uint32_t count = target.GetLength();
    if (length < static_cast<int64_t>(count))
    {
        count = static_cast<uint32_t>(length);
    }
    else if (length > static_cast<int64_t>(count))
    {
        listener.PostResult(ConversionResult::GetStrRightTrunc());
    }
    target.SetLength(count);
    // For an empty value the source pointer may be null, and memcpy must not be given null even
    // for zero bytes.
    if (0 < count)
    {
        std::memcpy(target.GetBuffer(), bytes, count);
    }
}

void CToSqlBody<TDW_C_GUID, TDW_SQL_GUID>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                        IConversionListener& listener)
{
    CGuidStruct value;
    if (!ConversionUtilities::ReadCValue(source, &value, sizeof(value), listener))
    {
        return;
    }
    TDWGuid guid;
    guid.Data1 = value.Data1;
    guid.Data2 = value.Data2;
    guid.Data3 = value.Data3;
    std::memcpy(guid.Data4, value.Data4, sizeof(guid.Data4));
    // The C structure has no such flag, so it is set here for every value that was read.
    guid.IsValid = true;
    ConversionUtilities::StoreRecord(target, &guid, sizeof(guid));
}

} // namespace Support
} // namespace Orvel
