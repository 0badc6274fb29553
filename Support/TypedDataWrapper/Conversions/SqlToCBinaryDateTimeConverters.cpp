/*
 * Converts SQL binary data, 8-byte values, dates, times, timestamps and GUIDs, and character data
 * bound as binary, into C buffers. The date, time and GUID bodies first copy the value record out
 * of the holder; then they either fill a C structure field by field and write it, or pass the
 * record to a ConversionUtilities routine that makes text or a byte image. Where the target's size
 * can vary, one length variable takes the buffer size in and brings the result out. Losses go to
 * the listener, and the GUID text pairs have a second entry that works on a bare record without
 * one.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToCBinaryDateTimeConverters.h"

#include <cstddef>
#include <cstring>

#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace Support {

namespace {

// Equal size and equal offsets of the seven fields are what let one structure stand for the other
// in a plain memory copy. A field moved or widened in either one stops the build here instead of
// shifting values at run time. Field types are not compared, only where the fields lie.
static_assert((sizeof(TDWTimestamp) == sizeof(CTimestampStruct)) &&
                  (offsetof(TDWTimestamp, Year) == offsetof(CTimestampStruct, Year)) &&
                  (offsetof(TDWTimestamp, Month) == offsetof(CTimestampStruct, Month)) &&
                  (offsetof(TDWTimestamp, Day) == offsetof(CTimestampStruct, Day)) &&
                  (offsetof(TDWTimestamp, Hour) == offsetof(CTimestampStruct, Hour)) &&
                  (offsetof(TDWTimestamp, Minute) == offsetof(CTimestampStruct, Minute)) &&
                  (offsetof(TDWTimestamp, Second) == offsetof(CTimestampStruct, Second)) &&
                  (offsetof(TDWTimestamp, Fraction) == offsetof(CTimestampStruct, Fraction)),
              "a timestamp record is copied into the C structure byte for byte");

// The value record of a fixed-length source, copied out of the holder (its
// buffer carries no alignment promise).
template <typename Record> Record ReadRecord(SqlData& source) noexcept
{
    // Record must be the type the holder stores for the source: sizeof(Record) bytes are read
    // without a look at the source's length.
    Record record;
    std::memcpy(&record, source.GetBuffer(), sizeof(record));
    return record;
}

// Writes a structure into the application's buffer (which may be unaligned).
template <typename Structure> int64_t WriteStructure(const Structure& value, void* target) noexcept
{
    // A null target skips the write but still yields the length. The buffer size is not consulted,
    // so a target that is given must hold the whole structure.
    if (nullptr != target)
    {
        std::memcpy(target, &value, sizeof(value));
    }
    return sizeof(value);
}

// A fixed-size image into C BINARY: all of it or, when the buffer is too
// small, nothing, "NumericValOutOfRange" and the buffer length as the length.
void PostFractionalTruncIf(bool lost, IConversionListener& listener)
{
    // Callers fold their losses into one flag, so a value posts at most one result however many of
    // its fields are dropped.
    if (lost)
    {
        // The argument can be the same for each caller: what is dropped is a time of day or a part
        // of a second, which is never below zero.
        listener.PostResult(ConversionResult::GetFractionalTrunc(CONV_FRACTION_NON_NEGATIVE));
    }
}

// Shared by the TIME and TIMESTAMP sources, so both fill the C structure the same way; a fraction
// has no place in it and must be dealt with by the caller.
CTimeStruct MakeTimeStruct(uint16_t hour, uint16_t minute, uint16_t second) noexcept
{
    // Zeroed first, because the structure is later written out as raw bytes.
    CTimeStruct value{};
    value.Hour = hour;
    value.Minute = minute;
    value.Second = second;
    return value;
}

} // namespace

int64_t SqlToCBody<TDW_SQL_CHAR, TDW_C_BINARY>::Convert(const SqlToCConverterSettings& settings,
                                                        SqlData& source, void* target,
                                                        IConversionListener& listener)
{
    // The size of the application's buffer on the way in, the length to report on the way out.
    int64_t length = settings.BufferLength;
    // The text goes over as the bytes the holder has, with no encoding handed to the routine. The
    // count comes from the source, as character data has no fixed size.
    ConversionUtilities::CopyBinaryData(source.GetBuffer(), source.GetLength(), target, &length, listener);
    return length;
}

int64_t SqlToCBody<TDW_SQL_BINARY, TDW_C_CHAR>::Convert(const SqlToCConverterSettings& settings,
                                                        SqlData& source, void* target,
                                                        IConversionListener& listener)
{
    int64_t length = settings.BufferLength;
    // Hexadecimal text takes two digits for each byte: a source of 3 bytes needs 6 digits, so the
    // length returned is not the source's length.
    ConversionUtilities::BinaryToHexChar(source.GetBuffer(), source.GetLength(), static_cast<char*>(target),
                                         &length, listener);
    return length;
}

int64_t SqlToCBody<TDW_SQL_BINARY, TDW_C_WCHAR>::Convert(const SqlToCConverterSettings& settings,
                                                         SqlData& source, void* target,
                                                         IConversionListener& listener)
{
    int64_t length = settings.BufferLength;
    // The encoding is settings.DriverManagerEncoding, while the wide date and time texts below use
    // settings.TargetEncoding; the two settings are not interchangeable here. The target stays
    // untyped because its unit width follows from the encoding.
    ConversionUtilities::BinaryToHexWChar(source.GetBuffer(), source.GetLength(), target, &length,
                                          settings.DriverManagerEncoding, listener);
    return length;
}

int64_t SqlToCBody<TDW_SQL_SBIGINT, TDW_C_BINARY>::Convert(const SqlToCConverterSettings& settings,
                                                           SqlData& source, void* target,
                                                           IConversionListener& listener)
{
    // Every source of this class holds an 8-byte record: an integer, a double,
    // or a single-field interval's value, sign byte and filler.
    return ConversionUtilities::CopyValueImage(source.GetBuffer(), 8, settings.BufferLength, target, listener);
}

int64_t SqlToCBody<TDW_SQL_TYPE_DATE, TDW_C_BINARY>::Convert(const SqlToCConverterSettings& settings,
                                                             SqlData& source, void* target,
                                                             IConversionListener& listener)
{
    const TDWDate date = ReadRecord<TDWDate>(source);
    // The image is built from the C structure's fields, not from the TDWDate bytes, so it keeps
    // the layout of a C date even if the record's layout differs. Zeroing it first leaves no field
    // undefined.
    CDateStruct image{};
    image.Year = date.Year;
    image.Month = date.Month;
    image.Day = date.Day;
    // Unlike WriteStructure, this path is given the buffer length, because an application chooses
    // the size of a binary buffer freely.
    return ConversionUtilities::CopyValueImage(&image, sizeof(image), settings.BufferLength, target, listener);
}

int64_t SqlToCBody<TDW_SQL_TYPE_TIME, TDW_C_BINARY>::Convert(const SqlToCConverterSettings& settings,
                                                             SqlData& source, void* target,
                                                             IConversionListener& listener)
{
    // Hour, minute and second at 0, 2 and 4, the fraction at 6: the record
    // without its filler.
    const TDWTime time = ReadRecord<TDWTime>(source);
    // Left uninitialized because the four copies below cover it fully: 2 + 2 + 2 + 4 = 10 bytes. A
    // change to one size or offset has to keep that sum. The bytes are in the machine's own order,
    // so 12:34:56 starts 0C 00 22 00 38 00 on a little-endian one.
    unsigned char image[10];
    std::memcpy(image, &time.Hour, 2);
    std::memcpy(image + 2, &time.Minute, 2);
    std::memcpy(image + 4, &time.Second, 2);
    // Offset 6 is not a multiple of 4, so the fraction is copied as bytes; a direct 4-byte store
    // there would be misaligned.
    std::memcpy(image + 6, &time.Fraction, 4);
    return ConversionUtilities::CopyValueImage(image, sizeof(image), settings.BufferLength, target, listener);
}

int64_t SqlToCBody<TDW_SQL_TYPE_DATE, TDW_C_TYPE_DATE>::Convert(const SqlToCConverterSettings&,
                                                                SqlData& source, void* target,
                                                                IConversionListener&)
{
    const TDWDate date = ReadRecord<TDWDate>(source);
    // A date fits the C structure whole, which is why the listener is left unnamed and nothing can
    // be posted.
    CDateStruct value{};
    value.Year = date.Year;
    value.Month = date.Month;
    value.Day = date.Day;
    return WriteStructure(value, target);
}

int64_t SqlToCBody<TDW_SQL_TYPE_DATE, TDW_C_TYPE_TIMESTAMP>::Convert(const SqlToCConverterSettings&,
                                                                     SqlData& source, void* target,
                                                                     IConversionListener&)
{
    const TDWDate date = ReadRecord<TDWDate>(source);
    // The zeroed hour, minute, second and fraction are part of the result: a date becomes midnight
    // at its start. Without the braces the application would get stray values in them.
    CTimestampStruct value{};
    value.Year = date.Year;
    value.Month = date.Month;
    value.Day = date.Day;
    return WriteStructure(value, target);
}

// The C time structure holds the whole of an ODBC TIME value (which has no
// fraction): nothing is reported, as into a C timestamp.
int64_t SqlToCBody<TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIME>::Convert(const SqlToCConverterSettings&,
                                                                SqlData& source, void* target,
                                                                IConversionListener&)
{
    const TDWTime time = ReadRecord<TDWTime>(source);
    return WriteStructure(MakeTimeStruct(time.Hour, time.Minute, time.Second), target);
}

int64_t SqlToCBody<TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIMESTAMP>::Convert(const SqlToCConverterSettings&,
                                                                     SqlData& source, void* target,
                                                                     IConversionListener&)
{
    // A time has no date of its own, so the date fields are left to the routine, unlike the date
    // case above where zeros are enough. No buffer size goes in; the variable only brings the
    // length back.
    int64_t length = 0;
    ConversionUtilities::TimeToCTimestamp(ReadRecord<TDWTime>(source), target, &length);
    return length;
}

int64_t SqlToCBody<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_DATE>::Convert(const SqlToCConverterSettings&,
                                                                     SqlData& source, void* target,
                                                                     IConversionListener& listener)
{
    const TDWTimestamp timestamp = ReadRecord<TDWTimestamp>(source);
    // The fraction is tested along with the other fields, so a time of 00:00:00 with a fraction of
    // 1 still counts as a loss, while exact midnight posts nothing. The result is posted before
    // the write, and the date is written either way.
    PostFractionalTruncIf((0 != timestamp.Hour) || (0 != timestamp.Minute) || (0 != timestamp.Second) ||
                              (0 != timestamp.Fraction),
                          listener);
    CDateStruct value{};
    value.Year = timestamp.Year;
    value.Month = timestamp.Month;
    value.Day = timestamp.Day;
    return WriteStructure(value, target);
}

int64_t SqlToCBody<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIME>::Convert(const SqlToCConverterSettings&,
                                                                     SqlData& source, void* target,
                                                                     IConversionListener& listener)
{
    const TDWTimestamp timestamp = ReadRecord<TDWTimestamp>(source);
    // Only a nonzero fraction is reported. The date is dropped without a result, since leaving it
    // out is what converting to a time asks for.
    PostFractionalTruncIf(0 != timestamp.Fraction, listener);
    return WriteStructure(MakeTimeStruct(timestamp.Hour, timestamp.Minute, timestamp.Second), target);
}

int64_t SqlToCBody<TDW_SQL_TYPE_DATE, TDW_C_CHAR>::Convert(const SqlToCConverterSettings& settings,
                                                           SqlData& source, void* target,
                                                           IConversionListener& listener)
{
    int64_t length = settings.BufferLength;
    // No precision is passed, because a date has no fraction digits to format.
    ConversionUtilities::DateToChar(ReadRecord<TDWDate>(source), static_cast<char*>(target), &length,
                                    listener);
    return length;
}

int64_t SqlToCBody<TDW_SQL_TYPE_DATE, TDW_C_WCHAR>::Convert(const SqlToCConverterSettings& settings,
                                                            SqlData& source, void* target,
                                                            IConversionListener& listener)
{
    int64_t length = settings.BufferLength;
    // The encoding replaces the char cast of the narrow form: it tells the routine how wide the
    // units in the untyped buffer are.
    ConversionUtilities::DateToWChar(ReadRecord<TDWDate>(source), target, &length, settings.TargetEncoding,
                                     listener);
    return length;
}

int64_t SqlToCBody<TDW_SQL_TYPE_TIME, TDW_C_CHAR>::Convert(const SqlToCConverterSettings& settings,
                                                           SqlData& source, void* target,
                                                           IConversionListener& listener)
{
    int64_t length = settings.BufferLength;
    // The precision comes from the source's type, because the fraction field alone cannot tell how
    // many digits to show: one half may stand for .5 or .500.
    ConversionUtilities::TimeToChar(ReadRecord<TDWTime>(source), settings.SourcePrecision,
                                    static_cast<char*>(target), &length, listener);
    return length;
}

int64_t SqlToCBody<TDW_SQL_TYPE_TIME, TDW_C_WCHAR>::Convert(const SqlToCConverterSettings& settings,
                                                            SqlData& source, void* target,
                                                            IConversionListener& listener)
{
    int64_t length = settings.BufferLength;
    // Must get the same precision as the narrow form, or the two texts of one time would differ in
    // their fraction digits.
    ConversionUtilities::TimeToWChar(ReadRecord<TDWTime>(source), settings.SourcePrecision, target, &length,
                                     settings.TargetEncoding, listener);
    return length;
}

int64_t SqlToCBody<TDW_SQL_TYPE_TIMESTAMP, TDW_C_CHAR>::Convert(const SqlToCConverterSettings& settings,
                                                                SqlData& source, void* target,
                                                                IConversionListener& listener)
{
    int64_t length = settings.BufferLength;
    // The whole record goes in, date and time together, so nothing is checked for loss here; what
    // does not fit the buffer is for the routine to report through the listener.
    ConversionUtilities::TimestampToChar(ReadRecord<TDWTimestamp>(source), settings.SourcePrecision,
                                         static_cast<char*>(target), &length, listener);
    return length;
}

int64_t SqlToCBody<TDW_SQL_TYPE_TIMESTAMP, TDW_C_WCHAR>::Convert(const SqlToCConverterSettings& settings,
                                                                 SqlData& source, void* target,
                                                                 IConversionListener& listener)
{
    int64_t length = settings.BufferLength;
    // Differs from the narrow form only in the encoding; precision and length work the same way.
    ConversionUtilities::TimestampToWChar(ReadRecord<TDWTimestamp>(source), settings.SourcePrecision, target,
                                          &length, settings.TargetEncoding, listener);
    return length;
}

int64_t SqlToCBody<TDW_SQL_GUID, TDW_C_GUID>::Convert(const SqlToCConverterSettings&, SqlData& source,
                                                      void* target, IConversionListener&)
{
    const TDWGuid guid = ReadRecord<TDWGuid>(source);
    // Filled field by field, so no equal layout of the two GUID structures is assumed, unlike the
    // timestamp, whose layout is asserted at the top.
    CGuidStruct value{};
    value.Data1 = guid.Data1;
    value.Data2 = guid.Data2;
    value.Data3 = guid.Data3;
    // Data4 is an array and cannot be assigned. The byte count is that of the target's array, so
    // the record's array must not be shorter.
    std::memcpy(value.Data4, guid.Data4, sizeof(value.Data4));
    return WriteStructure(value, target);
}

int64_t SqlToCBody<TDW_SQL_GUID, TDW_C_CHAR>::Convert(const SqlToCConverterSettings& settings,
                                                      SqlData& source, void* target,
                                                      IConversionListener& listener)
{
    // Narrow text is the wide text with one-byte units.
    int64_t length = settings.BufferLength;
    // GUID text is made of hexadecimal digits and hyphens, which take one byte each in UTF-8. The
    // usual 36 characters are therefore 36 bytes here, against 72 in an encoding with two-byte
    // units.
    ConversionUtilities::GuidToWChar(ReadRecord<TDWGuid>(source), target, &length, ENC_UTF8, listener);
    return length;
}

int64_t SqlToCBody<TDW_SQL_GUID, TDW_C_WCHAR>::Convert(const SqlToCConverterSettings& settings,
                                                       SqlData& source, void* target,
                                                       IConversionListener& listener)
{
    int64_t length = settings.BufferLength;
    // Takes the same encoding setting as the wide binary text above, and ConvertRecord below must
    // use it too.
    ConversionUtilities::GuidToWChar(ReadRecord<TDWGuid>(source), target, &length,
                                     settings.DriverManagerEncoding, listener);
    return length;
}

// Works from a bare record, with no holder and no listener. It can therefore post nothing: the
// routine's answer goes back as the return value and the length through the reference.
bool SqlToCBody<TDW_SQL_GUID, TDW_C_CHAR>::ConvertRecord(const SqlToCConverterSettings& settings,
                                                         const void* record, void* target, int64_t& length)
{
    TDWGuid guid;
    // The record may lie at any address, but it must point to sizeof(TDWGuid) readable bytes;
    // there is no null test.
    std::memcpy(&guid, record, sizeof(guid));
    // ENC_UTF8 has to match the Convert of this pair, so that both ways give the same text for one
    // GUID.
    return ConversionUtilities::GuidToWholeText(guid, target, settings.BufferLength, ENC_UTF8, length);
}

bool SqlToCBody<TDW_SQL_GUID, TDW_C_WCHAR>::ConvertRecord(const SqlToCConverterSettings& settings,
                                                          const void* record, void* target, int64_t& length)
{
    TDWGuid guid;
    std::memcpy(&guid, record, sizeof(guid));
    // The buffer length is passed by value and the result comes back in a separate variable,
    // unlike in Convert, where one variable does both.
    return ConversionUtilities::GuidToWholeText(guid, target, settings.BufferLength,
                                                settings.DriverManagerEncoding, length);
}

} // namespace Support
} // namespace Orvel
