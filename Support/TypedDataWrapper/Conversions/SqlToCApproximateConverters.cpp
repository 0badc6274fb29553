/*
 * Converts SQL doubles and floats into the application's integer, bit, numeric, text and
 * floating-point buffers. A body copies the number out of the source holder, hands it with the
 * listener to the ConversionUtilities routine for its own precision, and returns a length; only
 * the widening of a float to a double is done in place. The template bodies are defined here, so
 * the explicit instantiations after each one are what the linker finds for the specializations in
 * the header. Nothing is kept between calls: settings, target and listener come in with each one.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToCApproximateConverters.h"

#include <algorithm>
#include <cstring>

#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"

namespace Orvel {
namespace Support {

namespace {

// Copies sizeof(Number) raw bytes with no conversion, so Number must be the type the holder really
// stores: 8 bytes for a double, 4 for a float. Reading a stored float as a double would run past
// its value.
template <typename Number> Number ReadNumber(SqlData& source)
{
    Number value;
    // A byte copy needs no alignment of the buffer, where reading through a cast pointer would.
    std::memcpy(&value, source.GetBuffer(), sizeof(value));
    return value;
}

} // namespace

template <typename Number, typename Integer, void (*ROUTINE)(Number, Integer*, IConversionListener&)>
int64_t ApproximateToCIntegerBody<Number, Integer, ROUTINE>::Convert(const SqlToCConverterSettings&,
                                                                     SqlData& source, void* target,
                                                                     IConversionListener& listener)
{
    // The routine is a template argument, so its number and integer types are checked against the
    // body's at compile time.
    ROUTINE(ReadNumber<Number>(source), static_cast<Integer*>(target), listener);
    // The length is the size of the integer whatever the routine posts: 2 for int16_t, 8 for
    // uint64_t.
    return sizeof(Integer);
}

// One line for each specialization in the header that derives from the integer body; a new one
// without its line here compiles but fails to link.
template struct ApproximateToCIntegerBody<double, int8_t, &ConversionUtilities::DoubleToInt8>;
template struct ApproximateToCIntegerBody<double, uint8_t, &ConversionUtilities::DoubleToUInt8>;
template struct ApproximateToCIntegerBody<double, int16_t, &ConversionUtilities::DoubleToInt16>;
template struct ApproximateToCIntegerBody<double, uint16_t, &ConversionUtilities::DoubleToUInt16>;
template struct ApproximateToCIntegerBody<double, int32_t, &ConversionUtilities::DoubleToInt32>;
template struct ApproximateToCIntegerBody<double, uint32_t, &ConversionUtilities::DoubleToUInt32>;
template struct ApproximateToCIntegerBody<double, int64_t, &ConversionUtilities::DoubleToInt64>;
template struct ApproximateToCIntegerBody<double, uint64_t, &ConversionUtilities::DoubleToUInt64>;
template struct ApproximateToCIntegerBody<float, int8_t, &ConversionUtilities::FloatToInt8>;
template struct ApproximateToCIntegerBody<float, uint8_t, &ConversionUtilities::FloatToUInt8>;
template struct ApproximateToCIntegerBody<float, int16_t, &ConversionUtilities::FloatToInt16>;
template struct ApproximateToCIntegerBody<float, uint16_t, &ConversionUtilities::FloatToUInt16>;
template struct ApproximateToCIntegerBody<float, int32_t, &ConversionUtilities::FloatToInt32>;
template struct ApproximateToCIntegerBody<float, uint32_t, &ConversionUtilities::FloatToUInt32>;
template struct ApproximateToCIntegerBody<float, int64_t, &ConversionUtilities::FloatToInt64>;
template struct ApproximateToCIntegerBody<float, uint64_t, &ConversionUtilities::FloatToUInt64>;

template <typename Number>
int64_t ApproximateToCBitBody<Number>::Convert(const SqlToCConverterSettings&, SqlData& source, void* target,
                                               IConversionListener& listener)
{
    uint8_t* bit = static_cast<uint8_t*>(target);
    // The branch is chosen at compile time, and a float reaches its routine as a float, not
    // widened to a double first.
    if constexpr (std::is_same<Number, float>::value)
    {
        ConversionUtilities::FloatToBit(ReadNumber<float>(source), bit, listener);
    }
    else
    {
        ConversionUtilities::DoubleToBit(ReadNumber<double>(source), bit, listener);
    }
    return 1;
}

template struct ApproximateToCBitBody<double>;
template struct ApproximateToCBitBody<float>;

template <typename Number>
int64_t ApproximateToCNumericBody<Number>::Convert(const SqlToCConverterSettings& settings, SqlData& source,
                                                   void* target, IConversionListener& listener)
{
    CNumericStruct* numeric = static_cast<CNumericStruct*>(target);
    // The routine gets no buffer size, only this length to fill in, so the target must have room
    // for a whole CNumericStruct.
    int64_t length = 0;
    if constexpr (std::is_same<Number, float>::value)
    {
        ConversionUtilities::FloatToCNumeric(ReadNumber<float>(source), numeric, length, settings.TargetPrecision,
                                             settings.TargetScale, listener);
    }
    else
    {
        ConversionUtilities::DoubleToCNumeric(ReadNumber<double>(source), numeric, length,
                                              settings.TargetPrecision, settings.TargetScale, listener);
    }
    return length;
}

template struct ApproximateToCNumericBody<double>;
template struct ApproximateToCNumericBody<float>;

template <typename Number>
int64_t ApproximateToCCharBody<Number>::Convert(const SqlToCConverterSettings& settings, SqlData& source,
                                                void* target, IConversionListener& listener)
{
    char* text = static_cast<char*>(target);
    // Carries the buffer size into the routine and the resulting length back out through the same
    // variable.
    int64_t length = settings.BufferLength;
    if constexpr (std::is_same<Number, float>::value)
    {
        ConversionUtilities::FloatToChar(ReadNumber<float>(source), text, length, listener);
    }
    else
    {
        ConversionUtilities::DoubleToChar(ReadNumber<double>(source), text, length, listener);
    }
    return length;
}

template struct ApproximateToCCharBody<double>;
template struct ApproximateToCCharBody<float>;

template <typename Number>
int64_t ApproximateToCWCharBody<Number>::Convert(const SqlToCConverterSettings& settings, SqlData& source,
                                                 void* target, IConversionListener& listener)
{
    // The target stays untyped here because the width of a character unit depends on the encoding
    // passed along.
    int64_t length = settings.BufferLength;
    if constexpr (std::is_same<Number, float>::value)
    {
        ConversionUtilities::FloatToWChar(ReadNumber<float>(source), target, length, settings.TargetEncoding,
                                          listener);
    }
    else
    {
        ConversionUtilities::DoubleToWChar(ReadNumber<double>(source), target, length, settings.TargetEncoding,
                                           listener);
    }
    return length;
}

template struct ApproximateToCWCharBody<double>;
template struct ApproximateToCWCharBody<float>;

int64_t SqlToCBody<TDW_SQL_FLOAT, TDW_C_FLOAT>::Convert(const SqlToCConverterSettings&, SqlData& source,
                                                        void* target, IConversionListener& listener)
{
    // Starts at 0 because a float has a fixed size: the routine is told no buffer length and is
    // left to set this one.
    int64_t length = 0;
    ConversionUtilities::DoubleToFloat(ReadNumber<double>(source), static_cast<float*>(target), length, listener);
    return length;
}

int64_t SqlToCBody<TDW_SQL_REAL, TDW_C_DOUBLE>::Convert(const SqlToCConverterSettings&, SqlData& source,
                                                        void* target, IConversionListener&)
{
    // A float has an exact double, so the listener has nothing to receive. The double shows the
    // float's own rounding: a stored 0.1 comes out as 0.10000000149011612.
    const double widened = ReadNumber<float>(source);
    // Without a target nothing is written, but the length is still returned.
    if (nullptr != target)
    {
        std::memcpy(target, &widened, sizeof(widened));
    }
    return sizeof(double);
}

} // namespace Support
} // namespace Orvel
