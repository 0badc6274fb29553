/*
 * Supplies the conversion bodies for SQL integer sources and binds each source and target pair to
 * one of them. A body copies the record out of the SqlData buffer in the source's own C type; most
 * then turn it into sign and magnitude and pass that to a shared routine, while the copy, binary
 * and floating bodies use the record directly. The SqlToCBody specialisations add no code: each
 * selects a template by its C types, so a wrong type argument there would misread the record. Null
 * targets are allowed by the bodies that store directly, which still report the length.
 */
#pragma once

#include <cstdint>
#include <cstring>

#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverter.h"

namespace Orvel {
namespace Support {

// SQL integer (and BIT) values into C integers, BIT, FLOAT, DOUBLE, NUMERIC,
// CHAR, WCHAR, BINARY and interval buffers. The family templates only read the
// source record in its own width; range checks, text and result posting live
// in the shared routines below and in ConversionUtilities.

// An integer source as its sign and magnitude, so that one routine serves
// every source width.
struct IntegerSourceValue
{
    // Decides which limit applies; the magnitude alone cannot tell -200 from 200.
    bool IsNegative;
    // Absolute value, unsigned so that it also holds 2^63, the magnitude of the smallest int64_t,
    // which has no positive int64_t counterpart.
    uint64_t Magnitude;
};

// INTEGER has to match the width of the stored record, since sizeof(INTEGER) bytes are read
// without a check. The memcpy avoids any demand on the buffer's alignment.
template <typename INTEGER> inline INTEGER ReadSourceRecord(SqlData& source) noexcept
{
    INTEGER value;
    std::memcpy(&value, source.GetBuffer(), sizeof(value));
    return value;
}

// Splits a value of any width up to 64 bits without loss, so the routines that follow need no
// version per source type.
template <typename INTEGER> inline IntegerSourceValue IntegerSourceValueOf(INTEGER value) noexcept
{
    // Tests signedness: -1 cast to uint8_t is 255 and not below zero. The test must be if
    // constexpr, because the other branch would be a narrowing error in braces for a signed
    // INTEGER.
    if constexpr (static_cast<INTEGER>(-1) < static_cast<INTEGER>(0))
    {
        // Widening first extends the sign, so an int8_t of -5 is -5 here as well and one negation
        // serves all signed widths.
        const int64_t wide = value;
        // The negation is done in unsigned arithmetic, where wrapping is defined. For -5 the cast
        // gives 2^64 - 5, and 0 minus that is 5; for the smallest int64_t it gives 2^63, where
        // negating the signed value would overflow.
        return {wide < 0, (wide < 0) ? 0 - static_cast<uint64_t>(wide) : static_cast<uint64_t>(wide)};
    }
    else
    {
        // An unsigned source is never negative, and its value widens to 64 bits unchanged.
        return {false, value};
    }
}

// The common entry of the bodies that hand sign and magnitude to a shared routine; the copy,
// binary and floating bodies do not use it.
template <typename INTEGER> inline IntegerSourceValue ReadIntegerSource(SqlData& source) noexcept
{
    return IntegerSourceValueOf(ReadSourceRecord<INTEGER>(source));
}

// Writes the value in targetWidth bytes (two's complement when negative)
// when the C integer type of that width and signedness holds it; else
// "NumericValOutOfRange" (info 0 above the maximum, 1 below the minimum) and
// nothing written. Returns targetWidth.
int64_t WriteIntegerInRange(IntegerSourceValue value, int64_t targetWidth, bool targetIsSigned, void* target,
                            IConversionListener& listener);

// 0 and 1 as one byte; above 1 "NumericValOutOfRange" info 0, negative info 1,
// nothing written. Returns 1.
int64_t WriteIntegerAsBit(IntegerSourceValue value, void* target, IConversionListener& listener);

// The byte copy of the same-layout cells: no check, no result.
template <int64_t WIDTH> struct SourceBytesCopyBody
{
    // Specialisations of SqlToCBody that derive from this template inherit the flag along with
    // Convert, so neither is repeated in the list below.
    static constexpr bool IsBuilt = true;
    // Ignores the settings, BufferLength included: the target must have room for WIDTH bytes.
    static int64_t Convert(const SqlToCConverterSettings&, SqlData& source, void* target,
                           IConversionListener&)
    {
        // A null target means there is nowhere to store; the length is reported all the same.
        if (nullptr != target)
        {
            std::memcpy(target, source.GetBuffer(), WIDTH);
        }
        return WIDTH;
    }
    // Does the work of Convert from a bare record pointer, without SqlData or listener. Nothing
    // can go wrong in a copy of fixed width, so it returns true on every path.
    static bool ConvertRecord(const SqlToCConverterSettings&, const void* record, void* target, int64_t& length)
    {
        if (nullptr != target)
        {
            std::memcpy(target, record, WIDTH);
        }
        length = WIDTH;
        return true;
    }
};

// Unlike SourceBytesCopyBody, this one passes on the application's buffer length, since a binary
// target can be shorter than the value.
template <int64_t WIDTH> struct IntegerToCBinaryBody
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener)
    {
        // The listener goes along because the outcome depends on WIDTH against BufferLength, which
        // CopyValueImage has to judge; the returned length is its own.
        return ConversionUtilities::CopyValueImage(source.GetBuffer(), WIDTH, settings.BufferLength, target, listener);
    }
};

// SOURCE decides how the record is read, while TARGET contributes only its width and signedness.
// The store itself happens in WriteIntegerInRange, which is therefore compiled once and not per
// pair.
template <typename SOURCE, typename TARGET> struct IntegerToCIntegerBody
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings&, SqlData& source, void* target,
                           IConversionListener& listener)
    {
        // The same signedness test as in IntegerSourceValueOf, here on the target: it is true for
        // int16_t and false for uint16_t, where -1 turns into 65535.
        constexpr bool TARGET_IS_SIGNED = static_cast<TARGET>(-1) < static_cast<TARGET>(0);
        return WriteIntegerInRange(ReadIntegerSource<SOURCE>(source), sizeof(TARGET), TARGET_IS_SIGNED,
                                   target, listener);
    }
};

// Only 0 and 1 convert. The value is not reduced to zero or non-zero: 2 is refused as too large
// and -1 as too small.
template <typename SOURCE> struct IntegerToCBitBody
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings&, SqlData& source, void* target,
                           IConversionListener& listener)
    {
        return WriteIntegerAsBit(ReadIntegerSource<SOURCE>(source), target, listener);
    }
};

// Nearest float or double; precision lost above 2^24 or 2^53 is not reported.
template <typename SOURCE, typename FLOATING> struct IntegerToCFloatingBody
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings&, SqlData& source, void* target,
                           IConversionListener&)
    {
        // Converts from the source type in one step, so the sign is kept and the value is rounded
        // at most once. Every 64-bit integer lies within the range of float, so no overflow check
        // is needed.
        const FLOATING value = static_cast<FLOATING>(ReadSourceRecord<SOURCE>(source));
        // The value is copied bytewise, so the application's buffer may be unaligned.
        if (nullptr != target)
        {
            std::memcpy(target, &value, sizeof(value));
        }
        return sizeof(FLOATING);
    }
};

// The target's precision and scale come from the settings and not from the source type, so whether
// a value fits can differ between two bindings of the same column.
template <typename SOURCE> struct IntegerToCNumericBody
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener)
    {
        const IntegerSourceValue value = ReadIntegerSource<SOURCE>(source);
        // Unlike in the text bodies, BufferLength is not passed in: length starts at 0 and is set
        // by the routine alone.
        int64_t length = 0;
        ConversionUtilities::IntegerToCNumeric(value.IsNegative, value.Magnitude, target, length,
                                               settings.TargetPrecision, settings.TargetScale, listener);
        return length;
    }
};

// Text in single-byte characters. The sign travels apart from the digits, so the smallest int64_t
// is handed over as negative with magnitude 9223372036854775808 and needs no special case.
template <typename SOURCE> struct IntegerToCCharBody
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener)
    {
        const IntegerSourceValue value = ReadIntegerSource<SOURCE>(source);
        // Used in both directions: it enters as the room in the application's buffer and is
        // returned as IntegerToChar leaves it.
        int64_t length = settings.BufferLength;
        ConversionUtilities::IntegerToChar(value.IsNegative, value.Magnitude, static_cast<char*>(target),
                                           length, listener);
        return length;
    }
};

// Differs from the C CHAR body in passing settings.TargetEncoding, because the width of a wide
// character is not fixed. For the same reason the target is not cast to a character type.
template <typename SOURCE> struct IntegerToCWCharBody
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener)
    {
        const IntegerSourceValue value = ReadIntegerSource<SOURCE>(source);
        // As in the C CHAR body, this is the buffer length on entry and the reported length on
        // return.
        int64_t length = settings.BufferLength;
        ConversionUtilities::IntegerToWChar(value.IsNegative, value.Magnitude, target, length,
                                            settings.TargetEncoding, listener);
        return length;
    }
};

// KIND: the CIntervalType code of a single-field kind.
template <typename SOURCE, int32_t KIND> struct IntegerToCIntervalBody
{
    static constexpr bool IsBuilt = true;
    // The integer becomes the one field that KIND names, so 5 is five days for C_IS_DAY and five
    // hours for C_IS_HOUR; no unit is converted into another.
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener)
    {
        const IntegerSourceValue value = ReadIntegerSource<SOURCE>(source);
        // The length to report comes from the routine; BufferLength plays no part in this body.
        int64_t length = 0;
        // The sign is passed separately from the magnitude, as in the ODBC interval structure,
        // where the sign has a member of its own and the fields are unsigned.
        ConversionUtilities::IntegerToCIntervalField(KIND, value.IsNegative, value.Magnitude, target, length,
                                                     static_cast<uint64_t>(settings.LeadingPrecision),
                                                     listener);
        return length;
    }
};

// clang-format off
// Same-layout copies (these classes also serve BIT, REAL, FLOAT and DOUBLE cells).
template <> struct SqlToCBody<TDW_SQL_BIT, TDW_C_BIT> : SourceBytesCopyBody<1> {};
// The widths in these copies must equal the size of both the SQL record and the C type, as no code
// compares them.
template <> struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_TINYINT> : SourceBytesCopyBody<1> {};
template <> struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_SSHORT> : SourceBytesCopyBody<2> {};
template <> struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_SLONG> : SourceBytesCopyBody<4> {};
template <> struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_SBIGINT> : SourceBytesCopyBody<8> {};

// Widening and range-limited integer targets.
template <> struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_UTINYINT> : IntegerToCIntegerBody<int8_t, uint8_t> {};
// A signed source always fits a wider signed target, so the range check passes for every int8_t;
// -5 is stored as FB FF, low byte first.
template <> struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_SSHORT> : IntegerToCIntegerBody<int8_t, int16_t> {};
// Into an unsigned target only the sign can fail: any negative value posts below the minimum,
// however wide the target is.
template <> struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_USHORT> : IntegerToCIntegerBody<int8_t, uint16_t> {};
template <> struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_SLONG> : IntegerToCIntegerBody<int8_t, int32_t> {};
template <> struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_ULONG> : IntegerToCIntegerBody<int8_t, uint32_t> {};
template <> struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_SBIGINT> : IntegerToCIntegerBody<int8_t, int64_t> {};
template <> struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_UBIGINT> : IntegerToCIntegerBody<int8_t, uint64_t> {};

// Of the same width but with a smaller maximum: 127 is stored, 128 posts above the maximum.
template <> struct SqlToCBody<TDW_SQL_UTINYINT, TDW_C_STINYINT> : IntegerToCIntegerBody<uint8_t, int8_t> {};
// From here on the targets of this source are wider and signed, so 0 to 255 always fits and the
// upper bytes are zero.
template <> struct SqlToCBody<TDW_SQL_UTINYINT, TDW_C_SSHORT> : IntegerToCIntegerBody<uint8_t, int16_t> {};
template <> struct SqlToCBody<TDW_SQL_UTINYINT, TDW_C_SLONG> : IntegerToCIntegerBody<uint8_t, int32_t> {};
template <> struct SqlToCBody<TDW_SQL_UTINYINT, TDW_C_SBIGINT> : IntegerToCIntegerBody<uint8_t, int64_t> {};

// Narrowing from 16 bits can fail on both sides: 300 is above 127 and -300 below -128.
template <> struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_STINYINT> : IntegerToCIntegerBody<int16_t, int8_t> {};
template <> struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_UTINYINT> : IntegerToCIntegerBody<int16_t, uint8_t> {};
// Same width, other signedness: 0 to 32767 passes and every negative value is refused, where a
// plain copy would turn -1 into 65535.
template <> struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_USHORT> : IntegerToCIntegerBody<int16_t, uint16_t> {};
template <> struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_SLONG> : IntegerToCIntegerBody<int16_t, int32_t> {};
template <> struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_ULONG> : IntegerToCIntegerBody<int16_t, uint32_t> {};
template <> struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_SBIGINT> : IntegerToCIntegerBody<int16_t, int64_t> {};
template <> struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_UBIGINT> : IntegerToCIntegerBody<int16_t, uint64_t> {};

// An unsigned source can fail only at the top, here above 127.
template <> struct SqlToCBody<TDW_SQL_USMALLINT, TDW_C_STINYINT> : IntegerToCIntegerBody<uint16_t, int8_t> {};
template <>
struct SqlToCBody<TDW_SQL_USMALLINT, TDW_C_UTINYINT> : IntegerToCIntegerBody<uint16_t, uint8_t> {};
// 32768 to 65535 is refused; a plain copy of those bytes would read as a negative number.
template <> struct SqlToCBody<TDW_SQL_USMALLINT, TDW_C_SSHORT> : IntegerToCIntegerBody<uint16_t, int16_t> {};
// A 32-bit or 64-bit signed target holds all of 0 to 65535, so this class and the next one never
// post a result.
template <> struct SqlToCBody<TDW_SQL_USMALLINT, TDW_C_SLONG> : IntegerToCIntegerBody<uint16_t, int32_t> {};
template <> struct SqlToCBody<TDW_SQL_USMALLINT, TDW_C_SBIGINT> : IntegerToCIntegerBody<uint16_t, int64_t> {};

template <> struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_STINYINT> : IntegerToCIntegerBody<int32_t, int8_t> {};
template <> struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_UTINYINT> : IntegerToCIntegerBody<int32_t, uint8_t> {};
template <> struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_SSHORT> : IntegerToCIntegerBody<int32_t, int16_t> {};
template <> struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_USHORT> : IntegerToCIntegerBody<int32_t, uint16_t> {};
// The counterpart of the 16-bit case: the widths match, but -1 must be refused and not stored as
// 4294967295.
template <> struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_ULONG> : IntegerToCIntegerBody<int32_t, uint32_t> {};
// The one target of this source that holds every value: int64_t covers the whole of int32_t.
template <> struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_SBIGINT> : IntegerToCIntegerBody<int32_t, int64_t> {};
template <> struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_UBIGINT> : IntegerToCIntegerBody<int32_t, uint64_t> {};

template <> struct SqlToCBody<TDW_SQL_UINTEGER, TDW_C_STINYINT> : IntegerToCIntegerBody<uint32_t, int8_t> {};
template <> struct SqlToCBody<TDW_SQL_UINTEGER, TDW_C_UTINYINT> : IntegerToCIntegerBody<uint32_t, uint8_t> {};
template <> struct SqlToCBody<TDW_SQL_UINTEGER, TDW_C_SSHORT> : IntegerToCIntegerBody<uint32_t, int16_t> {};
template <> struct SqlToCBody<TDW_SQL_UINTEGER, TDW_C_USHORT> : IntegerToCIntegerBody<uint32_t, uint16_t> {};
// Values from 2147483648 up do not fit, although they have the same width as the target.
template <> struct SqlToCBody<TDW_SQL_UINTEGER, TDW_C_SLONG> : IntegerToCIntegerBody<uint32_t, int32_t> {};
// All of 0 to 4294967295 fits in int64_t, so nothing is posted here.
template <> struct SqlToCBody<TDW_SQL_UINTEGER, TDW_C_SBIGINT> : IntegerToCIntegerBody<uint32_t, int64_t> {};

// No target in this group holds every int64_t, so each class can post a result; toward UBIGINT it
// is only the sign that fails.
template <> struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_STINYINT> : IntegerToCIntegerBody<int64_t, int8_t> {};
template <> struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_UTINYINT> : IntegerToCIntegerBody<int64_t, uint8_t> {};
template <> struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_SSHORT> : IntegerToCIntegerBody<int64_t, int16_t> {};
template <> struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_USHORT> : IntegerToCIntegerBody<int64_t, uint16_t> {};
template <> struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_SLONG> : IntegerToCIntegerBody<int64_t, int32_t> {};
template <> struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_ULONG> : IntegerToCIntegerBody<int64_t, uint32_t> {};
template <> struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_UBIGINT> : IntegerToCIntegerBody<int64_t, uint64_t> {};

// The source must be read as uint64_t: read as int64_t, its upper half would look negative and be
// reported below the minimum instead of above the maximum.
template <> struct SqlToCBody<TDW_SQL_UBIGINT, TDW_C_STINYINT> : IntegerToCIntegerBody<uint64_t, int8_t> {};
template <> struct SqlToCBody<TDW_SQL_UBIGINT, TDW_C_UTINYINT> : IntegerToCIntegerBody<uint64_t, uint8_t> {};
template <> struct SqlToCBody<TDW_SQL_UBIGINT, TDW_C_SSHORT> : IntegerToCIntegerBody<uint64_t, int16_t> {};
template <> struct SqlToCBody<TDW_SQL_UBIGINT, TDW_C_USHORT> : IntegerToCIntegerBody<uint64_t, uint16_t> {};
template <> struct SqlToCBody<TDW_SQL_UBIGINT, TDW_C_SLONG> : IntegerToCIntegerBody<uint64_t, int32_t> {};
template <> struct SqlToCBody<TDW_SQL_UBIGINT, TDW_C_ULONG> : IntegerToCIntegerBody<uint64_t, uint32_t> {};
// Accepts values up to 9223372036854775807, and refuses the next one as above the maximum.
template <> struct SqlToCBody<TDW_SQL_UBIGINT, TDW_C_SBIGINT> : IntegerToCIntegerBody<uint64_t, int64_t> {};

// C BIT.
template <> struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_BIT> : IntegerToCBitBody<int8_t> {};
// For the unsigned sources only the upper check can fail, so 2 is the first value refused.
template <> struct SqlToCBody<TDW_SQL_UTINYINT, TDW_C_BIT> : IntegerToCBitBody<uint8_t> {};
// Signed sources can fail either way: -1 posts below the minimum and 2 above the maximum.
template <> struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_BIT> : IntegerToCBitBody<int16_t> {};
template <> struct SqlToCBody<TDW_SQL_USMALLINT, TDW_C_BIT> : IntegerToCBitBody<uint16_t> {};
template <> struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_BIT> : IntegerToCBitBody<int32_t> {};
template <> struct SqlToCBody<TDW_SQL_UINTEGER, TDW_C_BIT> : IntegerToCBitBody<uint32_t> {};
template <> struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_BIT> : IntegerToCBitBody<int64_t> {};
template <> struct SqlToCBody<TDW_SQL_UBIGINT, TDW_C_BIT> : IntegerToCBitBody<uint64_t> {};

// C FLOAT and C DOUBLE.
template <> struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_FLOAT> : IntegerToCFloatingBody<int8_t, float> {};
// The 8-bit and 16-bit sources convert to float exactly, as all their values lie below 2^24.
template <> struct SqlToCBody<TDW_SQL_UTINYINT, TDW_C_FLOAT> : IntegerToCFloatingBody<uint8_t, float> {};
template <> struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_FLOAT> : IntegerToCFloatingBody<int16_t, float> {};
template <> struct SqlToCBody<TDW_SQL_USMALLINT, TDW_C_FLOAT> : IntegerToCFloatingBody<uint16_t, float> {};
// Rounding starts with the 32-bit sources: 16777217 becomes 16777216 under the default rounding
// mode, without a result.
template <> struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_FLOAT> : IntegerToCFloatingBody<int32_t, float> {};
template <> struct SqlToCBody<TDW_SQL_UINTEGER, TDW_C_FLOAT> : IntegerToCFloatingBody<uint32_t, float> {};
template <> struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_FLOAT> : IntegerToCFloatingBody<int64_t, float> {};
template <> struct SqlToCBody<TDW_SQL_UBIGINT, TDW_C_FLOAT> : IntegerToCFloatingBody<uint64_t, float> {};
// Double holds every integer of 32 bits or fewer exactly, so the classes from here to UINTEGER
// lose nothing.
template <> struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_DOUBLE> : IntegerToCFloatingBody<int8_t, double> {};
template <> struct SqlToCBody<TDW_SQL_UTINYINT, TDW_C_DOUBLE> : IntegerToCFloatingBody<uint8_t, double> {};
template <> struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_DOUBLE> : IntegerToCFloatingBody<int16_t, double> {};
template <> struct SqlToCBody<TDW_SQL_USMALLINT, TDW_C_DOUBLE> : IntegerToCFloatingBody<uint16_t, double> {};
template <> struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_DOUBLE> : IntegerToCFloatingBody<int32_t, double> {};
template <> struct SqlToCBody<TDW_SQL_UINTEGER, TDW_C_DOUBLE> : IntegerToCFloatingBody<uint32_t, double> {};
// From 64 bits on double rounds too: 9007199254740993 becomes 9007199254740992 under the default
// rounding mode.
template <> struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_DOUBLE> : IntegerToCFloatingBody<int64_t, double> {};
template <> struct SqlToCBody<TDW_SQL_UBIGINT, TDW_C_DOUBLE> : IntegerToCFloatingBody<uint64_t, double> {};

// C NUMERIC.
template <> struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_NUMERIC> : IntegerToCNumericBody<int8_t> {};
// All integer widths reach the same routine, so a given number is treated alike whether it came
// from one byte or from eight.
template <> struct SqlToCBody<TDW_SQL_UTINYINT, TDW_C_NUMERIC> : IntegerToCNumericBody<uint8_t> {};
template <> struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_NUMERIC> : IntegerToCNumericBody<int16_t> {};
template <> struct SqlToCBody<TDW_SQL_USMALLINT, TDW_C_NUMERIC> : IntegerToCNumericBody<uint16_t> {};
template <> struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_NUMERIC> : IntegerToCNumericBody<int32_t> {};
template <> struct SqlToCBody<TDW_SQL_UINTEGER, TDW_C_NUMERIC> : IntegerToCNumericBody<uint32_t> {};
template <> struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_NUMERIC> : IntegerToCNumericBody<int64_t> {};
template <> struct SqlToCBody<TDW_SQL_UBIGINT, TDW_C_NUMERIC> : IntegerToCNumericBody<uint64_t> {};

// C CHAR.
template <> struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_CHAR> : IntegerToCCharBody<int8_t> {};
// The source type limits the length of the text: at most 3 digits here, and 4 characters with the
// sign for the signed byte (-128).
template <> struct SqlToCBody<TDW_SQL_UTINYINT, TDW_C_CHAR> : IntegerToCCharBody<uint8_t> {};
template <> struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_CHAR> : IntegerToCCharBody<int16_t> {};
template <> struct SqlToCBody<TDW_SQL_USMALLINT, TDW_C_CHAR> : IntegerToCCharBody<uint16_t> {};
template <> struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_CHAR> : IntegerToCCharBody<int32_t> {};
template <> struct SqlToCBody<TDW_SQL_UINTEGER, TDW_C_CHAR> : IntegerToCCharBody<uint32_t> {};
// The longest signed text is -9223372036854775808, 20 characters before any terminator.
template <> struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_CHAR> : IntegerToCCharBody<int64_t> {};
// Also 20 characters at most, all of them digits: 18446744073709551615.
template <> struct SqlToCBody<TDW_SQL_UBIGINT, TDW_C_CHAR> : IntegerToCCharBody<uint64_t> {};

// C WCHAR.
template <> struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_WCHAR> : IntegerToCWCharBody<int8_t> {};
// The digits are the same as for C CHAR; the space they take depends on the code unit of the
// target encoding.
template <> struct SqlToCBody<TDW_SQL_UTINYINT, TDW_C_WCHAR> : IntegerToCWCharBody<uint8_t> {};
template <> struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_WCHAR> : IntegerToCWCharBody<int16_t> {};
template <> struct SqlToCBody<TDW_SQL_USMALLINT, TDW_C_WCHAR> : IntegerToCWCharBody<uint16_t> {};
template <> struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_WCHAR> : IntegerToCWCharBody<int32_t> {};
template <> struct SqlToCBody<TDW_SQL_UINTEGER, TDW_C_WCHAR> : IntegerToCWCharBody<uint32_t> {};
template <> struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_WCHAR> : IntegerToCWCharBody<int64_t> {};
template <> struct SqlToCBody<TDW_SQL_UBIGINT, TDW_C_WCHAR> : IntegerToCWCharBody<uint64_t> {};

// C BINARY: the record's bytes (these classes also serve the unsigned
// sources of the same width, REAL, FLOAT, DOUBLE and the single-field
// intervals without seconds).
template <> struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_BINARY> : IntegerToCBinaryBody<1> {};
// The bytes go out as the record holds them, not as digits, so 258 is the two bytes 02 01 where
// the low-order byte comes first.
template <> struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_BINARY> : IntegerToCBinaryBody<2> {};
template <> struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_BINARY> : IntegerToCBinaryBody<4> {};

// Single-field C intervals, integer sources (a bit is no exact number).

template <>
struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_INTERVAL_YEAR> : IntegerToCIntervalBody<int8_t, C_IS_YEAR> {};
template <>
struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_INTERVAL_MONTH> : IntegerToCIntervalBody<int8_t, C_IS_MONTH> {};
template <>
struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_INTERVAL_DAY> : IntegerToCIntervalBody<int8_t, C_IS_DAY> {};
template <>
struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_INTERVAL_HOUR> : IntegerToCIntervalBody<int8_t, C_IS_HOUR> {};
template <>
struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_INTERVAL_MINUTE> : IntegerToCIntervalBody<int8_t, C_IS_MINUTE> {};
template <>
struct SqlToCBody<TDW_SQL_STINYINT, TDW_C_INTERVAL_SECOND> : IntegerToCIntervalBody<int8_t, C_IS_SECOND> {};

// An unsigned source never gives a negative interval. Its largest value, 255, has three digits to
// be held against the leading precision.
template <>
struct SqlToCBody<TDW_SQL_UTINYINT, TDW_C_INTERVAL_YEAR> : IntegerToCIntervalBody<uint8_t, C_IS_YEAR> {};
template <>
struct SqlToCBody<TDW_SQL_UTINYINT, TDW_C_INTERVAL_MONTH> : IntegerToCIntervalBody<uint8_t, C_IS_MONTH> {};
template <>
struct SqlToCBody<TDW_SQL_UTINYINT, TDW_C_INTERVAL_DAY> : IntegerToCIntervalBody<uint8_t, C_IS_DAY> {};
template <>
struct SqlToCBody<TDW_SQL_UTINYINT, TDW_C_INTERVAL_HOUR> : IntegerToCIntervalBody<uint8_t, C_IS_HOUR> {};
template <>
struct SqlToCBody<TDW_SQL_UTINYINT, TDW_C_INTERVAL_MINUTE> : IntegerToCIntervalBody<uint8_t, C_IS_MINUTE> {};
template <>
struct SqlToCBody<TDW_SQL_UTINYINT, TDW_C_INTERVAL_SECOND> : IntegerToCIntervalBody<uint8_t, C_IS_SECOND> {};

// With 16 bits the leading field can have up to five digits, as in 32767, so the leading precision
// matters more often than for the byte sources.
template <>
struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_INTERVAL_YEAR> : IntegerToCIntervalBody<int16_t, C_IS_YEAR> {};
template <>
struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_INTERVAL_MONTH> : IntegerToCIntervalBody<int16_t, C_IS_MONTH> {};
template <>
struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_INTERVAL_DAY> : IntegerToCIntervalBody<int16_t, C_IS_DAY> {};
template <>
struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_INTERVAL_HOUR> : IntegerToCIntervalBody<int16_t, C_IS_HOUR> {};
template <>
struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_INTERVAL_MINUTE> : IntegerToCIntervalBody<int16_t, C_IS_MINUTE> {};
template <>
struct SqlToCBody<TDW_SQL_SSMALLINT, TDW_C_INTERVAL_SECOND> : IntegerToCIntervalBody<int16_t, C_IS_SECOND> {};

// The uint16_t argument keeps 40000 positive; int16_t would read the same bytes as -25536 and make
// a negative interval.
template <>
struct SqlToCBody<TDW_SQL_USMALLINT, TDW_C_INTERVAL_YEAR> : IntegerToCIntervalBody<uint16_t, C_IS_YEAR> {};
template <>
struct SqlToCBody<TDW_SQL_USMALLINT, TDW_C_INTERVAL_MONTH> : IntegerToCIntervalBody<uint16_t, C_IS_MONTH> {};
template <>
struct SqlToCBody<TDW_SQL_USMALLINT, TDW_C_INTERVAL_DAY> : IntegerToCIntervalBody<uint16_t, C_IS_DAY> {};
template <>
struct SqlToCBody<TDW_SQL_USMALLINT, TDW_C_INTERVAL_HOUR> : IntegerToCIntervalBody<uint16_t, C_IS_HOUR> {};
template <>
struct SqlToCBody<TDW_SQL_USMALLINT, TDW_C_INTERVAL_MINUTE> : IntegerToCIntervalBody<uint16_t, C_IS_MINUTE> {};
template <>
struct SqlToCBody<TDW_SQL_USMALLINT, TDW_C_INTERVAL_SECOND> : IntegerToCIntervalBody<uint16_t, C_IS_SECOND> {};

// Each line pairs a TDW_C_INTERVAL target with the CIntervalType code of the same field. The two
// are separate arguments, and the compiler does not check that they agree.
template <>
struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_INTERVAL_YEAR> : IntegerToCIntervalBody<int32_t, C_IS_YEAR> {};
template <>
struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_INTERVAL_MONTH> : IntegerToCIntervalBody<int32_t, C_IS_MONTH> {};
template <>
struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_INTERVAL_DAY> : IntegerToCIntervalBody<int32_t, C_IS_DAY> {};
template <>
struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_INTERVAL_HOUR> : IntegerToCIntervalBody<int32_t, C_IS_HOUR> {};
template <>
struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_INTERVAL_MINUTE> : IntegerToCIntervalBody<int32_t, C_IS_MINUTE> {};
template <>
struct SqlToCBody<TDW_SQL_SINTEGER, TDW_C_INTERVAL_SECOND> : IntegerToCIntervalBody<int32_t, C_IS_SECOND> {};

// Reaches 4294967295, the largest value that a 32-bit unsigned interval field can represent.
template <>
struct SqlToCBody<TDW_SQL_UINTEGER, TDW_C_INTERVAL_YEAR> : IntegerToCIntervalBody<uint32_t, C_IS_YEAR> {};
template <>
struct SqlToCBody<TDW_SQL_UINTEGER, TDW_C_INTERVAL_MONTH> : IntegerToCIntervalBody<uint32_t, C_IS_MONTH> {};
template <>
struct SqlToCBody<TDW_SQL_UINTEGER, TDW_C_INTERVAL_DAY> : IntegerToCIntervalBody<uint32_t, C_IS_DAY> {};
template <>
struct SqlToCBody<TDW_SQL_UINTEGER, TDW_C_INTERVAL_HOUR> : IntegerToCIntervalBody<uint32_t, C_IS_HOUR> {};
template <>
struct SqlToCBody<TDW_SQL_UINTEGER, TDW_C_INTERVAL_MINUTE> : IntegerToCIntervalBody<uint32_t, C_IS_MINUTE> {};
template <>
struct SqlToCBody<TDW_SQL_UINTEGER, TDW_C_INTERVAL_SECOND> : IntegerToCIntervalBody<uint32_t, C_IS_SECOND> {};

// A 64-bit magnitude can exceed a 32-bit interval field, so it is passed on whole and not narrowed
// here.
template <>
struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_INTERVAL_YEAR> : IntegerToCIntervalBody<int64_t, C_IS_YEAR> {};
template <>
struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_INTERVAL_MONTH> : IntegerToCIntervalBody<int64_t, C_IS_MONTH> {};
template <>
struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_INTERVAL_DAY> : IntegerToCIntervalBody<int64_t, C_IS_DAY> {};
template <>
struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_INTERVAL_HOUR> : IntegerToCIntervalBody<int64_t, C_IS_HOUR> {};
template <>
struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_INTERVAL_MINUTE> : IntegerToCIntervalBody<int64_t, C_IS_MINUTE> {};
template <>
struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_INTERVAL_SECOND> : IntegerToCIntervalBody<int64_t, C_IS_SECOND> {};

// The magnitude covers the full unsigned range, so values from 2^63 up still arrive as positive.
template <>
struct SqlToCBody<TDW_SQL_UBIGINT, TDW_C_INTERVAL_YEAR> : IntegerToCIntervalBody<uint64_t, C_IS_YEAR> {};
template <>
struct SqlToCBody<TDW_SQL_UBIGINT, TDW_C_INTERVAL_MONTH> : IntegerToCIntervalBody<uint64_t, C_IS_MONTH> {};
template <>
struct SqlToCBody<TDW_SQL_UBIGINT, TDW_C_INTERVAL_DAY> : IntegerToCIntervalBody<uint64_t, C_IS_DAY> {};
template <>
struct SqlToCBody<TDW_SQL_UBIGINT, TDW_C_INTERVAL_HOUR> : IntegerToCIntervalBody<uint64_t, C_IS_HOUR> {};
template <>
struct SqlToCBody<TDW_SQL_UBIGINT, TDW_C_INTERVAL_MINUTE> : IntegerToCIntervalBody<uint64_t, C_IS_MINUTE> {};
template <>
struct SqlToCBody<TDW_SQL_UBIGINT, TDW_C_INTERVAL_SECOND> : IntegerToCIntervalBody<uint64_t, C_IS_SECOND> {};
// clang-format on

// Every numeric source (BIT, integers, REAL, FLOAT, DOUBLE, NUMERIC, DECIMAL)
// into a multi-field C interval: always "IntervalFieldOverflow" (info 2),
// nothing written, the output length is the target's 28 bytes.
template <> struct SqlToCBody<TDW_SQL_BIT, TDW_C_INTERVAL_DAY_TO_HOUR>
{
    static constexpr bool IsBuilt = true;
    // Needs neither the source value nor the target, so one class can stand for sources of any
    // record layout.
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

} // namespace Support
} // namespace Orvel
