/*
 * Turns numeric values into the records of other numeric SQL types. A body's Convert takes the
 * value from a source SqlData and its ConvertFromC from the application's buffer; where a class
 * has both, they end in the same steps, so the two roads store and report alike. The helpers at
 * the top set the target's data length, test the range where the target type may not hold the
 * value, and leave the refusal with the listener. Nothing is kept between calls. The template
 * bodies are defined here, so other translation units link against the explicit instantiations at
 * the end.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlNumericConverters.h"

#include <cstring>
#include <type_traits>

#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCIntegerConverters.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace Support {

namespace {

// The sign alone tells which side was passed, because every target range here includes zero: a
// negative value that does not fit can only lie below the minimum.
int32_t OverflowInfoOf(bool negative)
{
    return negative ? CONV_OVERFLOW_BELOW_MINIMUM : CONV_OVERFLOW_ABOVE_MAXIMUM;
}

// The number of bytes read follows from VALUE, so the caller's variable must have exactly the C
// type's representation. On false the variable may still be uninitialised; the callers then leave
// the target's buffer alone.
template <typename VALUE>
bool ReadCValue(const CDataWrapper& source, VALUE& value, IConversionListener& listener)
{
    return ConversionUtilities::ReadCValue(source, &value, sizeof(value), listener);
}

// Both roads of IntegerToIntegerBody end here. The choice between a plain widening and a range
// test is made at compile time from the two types, so a widening pair carries no test at run time.
template <typename SOURCE, typename TARGET>
void WriteIntegerRecord(SOURCE value, SqlData& target, IConversionListener& listener)
{
    // Set ahead of the range test, so the length is the target's size even when the value is then
    // refused.
    target.SetTag(sizeof(TARGET));
    // A wider target (an unsigned source's of either sign) holds every value:
    // no range to test, as an operand widened for arithmetic row after row.
    constexpr bool isWidening = std::is_integral<SOURCE>::value && (sizeof(TARGET) > sizeof(SOURCE)) &&
                                (std::is_unsigned<SOURCE>::value || std::is_signed<TARGET>::value);
    // For example uint8_t to uint32_t widens, but int16_t to uint32_t does not, since -1 has no
    // place there. Equal widths, such as int8_t to uint8_t, also take the tested branch.
    if constexpr (isWidening)
    {
        // The cast extends by the source's signedness: int8_t -3 becomes int32_t -3. An unsigned
        // 200 widened to uint16_t has the same bits as int16_t 200, which is why one instantiation
        // can serve both targets.
        const TARGET widened = static_cast<TARGET>(value);
        // memcpy puts no alignment demand on the target's buffer.
        std::memcpy(target.GetBuffer(), &widened, sizeof(widened));
    }
    else
    {
        // The target type is passed as a width and a signedness, and the source in a common form,
        // so one routine tests all the remaining pairs. From int64_t to int32_t, 2147483647 fits
        // and 2147483648 is refused as above the maximum.
        WriteIntegerInRange(IntegerSourceValueOf(value), sizeof(TARGET), std::is_signed<TARGET>::value,
                            target.GetBuffer(), listener);
    }
}

// Takes the value already in the common integer form, so one function serves the eight source
// types on both roads.
void WriteBitRecord(IntegerSourceValue value, SqlData& target, IConversionListener& listener)
{
    target.SetTag(1);
    WriteIntegerAsBit(value, target.GetBuffer(), listener);
}

// The approximate-to-integer routines of the fetch road hold the rule: the
// whole part is range-tested (NaN is out of range), the truncated value
// stored, and a dropped fraction reported by sign.
void ToInteger(double value, int8_t* target, IConversionListener& listener)
{
    ConversionUtilities::DoubleToInt8(value, target, listener);
}
// The overloads give the differently named routines one name for the template below. The pointer's
// type selects the integer, and as pointers to different integer types do not convert into each
// other, a wrong one fails to compile.
void ToInteger(double value, uint8_t* target, IConversionListener& listener)
{
    ConversionUtilities::DoubleToUInt8(value, target, listener);
}
// By the whole-part rule -32768.9 still fits: -32768 is stored and the dropped fraction reported,
// while 32768.0 is refused.
void ToInteger(double value, int16_t* target, IConversionListener& listener)
{
    ConversionUtilities::DoubleToInt16(value, target, listener);
}
void ToInteger(double value, uint16_t* target, IConversionListener& listener)
{
    ConversionUtilities::DoubleToUInt16(value, target, listener);
}
void ToInteger(double value, int32_t* target, IConversionListener& listener)
{
    ConversionUtilities::DoubleToInt32(value, target, listener);
}
void ToInteger(double value, uint32_t* target, IConversionListener& listener)
{
    ConversionUtilities::DoubleToUInt32(value, target, listener);
}
// The largest int64_t has no exact double: the neighbours are 9223372036854774784, which fits, and
// 9223372036854775808, which is out of range.
void ToInteger(double value, int64_t* target, IConversionListener& listener)
{
    ConversionUtilities::DoubleToInt64(value, target, listener);
}
void ToInteger(double value, uint64_t* target, IConversionListener& listener)
{
    ConversionUtilities::DoubleToUInt64(value, target, listener);
}
// The float overloads are needed for their own sake: if one were missing, the float would be
// promoted to double and the call would still compile, silently taking the Double routine.
void ToInteger(float value, int8_t* target, IConversionListener& listener)
{
    ConversionUtilities::FloatToInt8(value, target, listener);
}
void ToInteger(float value, uint8_t* target, IConversionListener& listener)
{
    ConversionUtilities::FloatToUInt8(value, target, listener);
}
void ToInteger(float value, int16_t* target, IConversionListener& listener)
{
    ConversionUtilities::FloatToInt16(value, target, listener);
}
void ToInteger(float value, uint16_t* target, IConversionListener& listener)
{
    ConversionUtilities::FloatToUInt16(value, target, listener);
}
void ToInteger(float value, int32_t* target, IConversionListener& listener)
{
    ConversionUtilities::FloatToInt32(value, target, listener);
}
void ToInteger(float value, uint32_t* target, IConversionListener& listener)
{
    ConversionUtilities::FloatToUInt32(value, target, listener);
}
void ToInteger(float value, int64_t* target, IConversionListener& listener)
{
    ConversionUtilities::FloatToInt64(value, target, listener);
}
void ToInteger(float value, uint64_t* target, IConversionListener& listener)
{
    ConversionUtilities::FloatToUInt64(value, target, listener);
}

// NUMBER and INTEGER together choose the ToInteger overload. The routine writes into the target's
// buffer itself and posts its own results, so there is nothing to check afterwards.
template <typename NUMBER, typename INTEGER>
void WriteApproximateAsInteger(NUMBER value, SqlData& target, IConversionListener& listener)
{
    target.SetTag(sizeof(INTEGER));
    // The cast does two jobs: it selects the overload and so fixes how many bytes are written,
    // which must agree with the tag set above.
    ToInteger(value, static_cast<INTEGER*>(target.GetBuffer()), listener);
}

// Maps a result type to the accessor of that type at compile time. The returned number is only to
// be used when outOfRange is still false afterwards.
template <typename NUMBER> NUMBER ExactAs(const TDWExactNumericType& value, bool* outOfRange)
{
    if constexpr (std::is_same<NUMBER, int8_t>::value)
    {
        return value.GetInt8(outOfRange);
    }
    else if constexpr (std::is_same<NUMBER, uint8_t>::value)
    {
        return value.GetUInt8(outOfRange);
    }
    else if constexpr (std::is_same<NUMBER, int16_t>::value)
    {
        return value.GetInt16(outOfRange);
    }
    else if constexpr (std::is_same<NUMBER, uint16_t>::value)
    {
        return value.GetUInt16(outOfRange);
    }
    else if constexpr (std::is_same<NUMBER, int32_t>::value)
    {
        return value.GetInt32(outOfRange);
    }
    else if constexpr (std::is_same<NUMBER, uint32_t>::value)
    {
        return value.GetUInt32(outOfRange);
    }
    else if constexpr (std::is_same<NUMBER, int64_t>::value)
    {
        return value.GetInt64(outOfRange);
    }
    else if constexpr (std::is_same<NUMBER, uint64_t>::value)
    {
        return value.GetUInt64(outOfRange);
    }
    else if constexpr (std::is_same<NUMBER, float>::value)
    {
        // REAL has its own accessor; narrowing the double result instead would round twice and
        // could end on a different float.
        return value.GetSingle(outOfRange);
    }
    else
    {
        // The condition depends on NUMBER, so it is checked only when this branch is instantiated:
        // an unsupported type stops the build instead of falling through to double.
        static_assert(std::is_same<NUMBER, double>::value, "an integer or floating type");
        return value.GetDouble(outOfRange);
    }
}

// The accessors give the value truncated toward zero or set the flag; the
// flag's side is the exact value's sign. True when stored.
template <typename TARGET>
bool WriteExactAs(const TDWExactNumericType& value, SqlData& target, IConversionListener& listener)
{
    target.SetTag(sizeof(TARGET));
    // Cleared first, so the test below does not depend on an accessor writing the flag on success.
    bool outOfRange = false;
    const TARGET result = ExactAs<TARGET>(value, &outOfRange);
    if (outOfRange)
    {
        // For an int8_t target, 300 is reported as above the maximum and -129 as below the
        // minimum.
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(OverflowInfoOf(value.IsNegative())));
        return false;
    }
    // Reached only after the range test, so a refused value leaves the buffer's earlier bytes as
    // they were.
    std::memcpy(target.GetBuffer(), &result, sizeof(result));
    return true;
}

// Signed values up to 32 bits take the int32 constructor, unsigned ones the
// uint32 one: the record is the same minimal form the integer's own width
// would give.
template <typename SOURCE> TDWExactNumericType ExactOf(SOURCE value)
{
    // The intermediate type keeps the signedness: int8_t -5 goes through int32_t as -5, where
    // uint32_t would make it 4294967291, and uint16_t 65535 goes through uint32_t unchanged.
    if constexpr (sizeof(SOURCE) < sizeof(int64_t))
    {
        using Wide = typename std::conditional<std::is_signed<SOURCE>::value, int32_t, uint32_t>::type;
        return TDWExactNumericType(static_cast<Wide>(value));
    }
    else
    {
        // The 64-bit types go in uncast, so that the overload follows their signedness;
        // 18446744073709551615 forced through int64_t would arrive as -1.
        return TDWExactNumericType(value);
    }
}

} // namespace

// The target's buffer must have room for size bytes, which is not checked here, and must not
// overlap value, as memcpy requires. It is meant for values already known to fit, so it reports
// nothing.
void WriteSqlRecord(SqlData& target, const void* value, size_t size)
{
    std::memcpy(target.GetBuffer(), value, size);
    target.SetTag(static_cast<int64_t>(size));
}

bool ReadCNumericSource(const CDataWrapper& source, TDWExactNumericType& value, IConversionListener& listener)
{
    CNumericStruct record;
    // The structure is interpreted only if it was read, because && stops at the first failure. Its
    // own Scale is the one applied: magnitude 150 with scale 2 and sign byte 1 gives 1.50.
    // Whichever step fails, the caller only has to stop.
    return ReadCValue(source, record, listener) &&
           ConversionUtilities::CNumericToExactNumeric(record, record.Scale, value, nullptr, listener);
}

// WIDTH alone decides how many bytes move; the source's own data length is not consulted. The
// listener is unnamed because a plain copy has nothing to report.
template <size_t WIDTH>
void NumericCopyBody<WIDTH>::Convert(SqlData& source, SqlData& target, IConversionListener&)
{
    WriteSqlRecord(target, source.GetBuffer(), WIDTH);
}

template <size_t WIDTH>
void NumericCopyBody<WIDTH>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                          IConversionListener& listener)
{
    // The bytes are gathered locally first, so a failed read changes neither the target's buffer
    // nor its length.
    unsigned char bytes[WIDTH];
    if (ConversionUtilities::ReadCValue(source, bytes, WIDTH, listener))
    {
        WriteSqlRecord(target, bytes, WIDTH);
    }
}

template <typename SOURCE, typename TARGET>
void IntegerToIntegerBody<SOURCE, TARGET>::Convert(SqlData& source, SqlData& target,
                                                   IConversionListener& listener)
{
    // SOURCE must match the stored record's width and signedness, since it decides both how the
    // bytes are read and which branch the helper takes.
    WriteIntegerRecord<SOURCE, TARGET>(ReadSourceRecord<SOURCE>(source), target, listener);
}

template <typename SOURCE, typename TARGET>
void IntegerToIntegerBody<SOURCE, TARGET>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                        IConversionListener& listener)
{
    // Left uninitialised on purpose of the read below: it is used only after ReadCValue returned
    // true.
    SOURCE value;
    if (ReadCValue(source, value, listener))
    {
        WriteIntegerRecord<SOURCE, TARGET>(value, target, listener);
    }
}

template <typename SOURCE>
void IntegerToBitBody<SOURCE>::Convert(SqlData& source, SqlData& target, IConversionListener& listener)
{
    // ReadIntegerSource delivers the record already in the common form, while ConvertFromC reads
    // the plain C value and has to convert it with IntegerSourceValueOf.
    WriteBitRecord(ReadIntegerSource<SOURCE>(source), target, listener);
}

template <typename SOURCE>
void IntegerToBitBody<SOURCE>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                            IConversionListener& listener)
{
    SOURCE value;
    if (ReadCValue(source, value, listener))
    {
        WriteBitRecord(IntegerSourceValueOf(value), target, listener);
    }
}

// The compiler's integer-to-floating conversions round once to nearest
// (the unsigned 64-bit one keeps a sticky bit), so no value ends a unit away.
template <typename SOURCE, typename NUMBER>
void IntegerToApproximateBody<SOURCE, NUMBER>::Convert(SqlData& source, SqlData& target, IConversionListener&)
{
    // Converted straight to NUMBER, since going to float by way of double could round twice. As a
    // float, 16777217 lies midway between two neighbours and becomes 16777216; a double holds it
    // exactly.
    const NUMBER result = static_cast<NUMBER>(ReadSourceRecord<SOURCE>(source));
    WriteSqlRecord(target, &result, sizeof(result));
}

template <typename SOURCE, typename NUMBER>
void IntegerToApproximateBody<SOURCE, NUMBER>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                            IConversionListener& listener)
{
    SOURCE value;
    if (ReadCValue(source, value, listener))
    {
        // Must remain the same conversion as in Convert, or a bound parameter and a cast column
        // could give different floats for one integer.
        const NUMBER result = static_cast<NUMBER>(value);
        WriteSqlRecord(target, &result, sizeof(result));
    }
}

template <typename NUMBER, typename INTEGER>
void ApproximateToIntegerBody<NUMBER, INTEGER>::Convert(SqlData& source, SqlData& target,
                                                        IConversionListener& listener)
{
    // With int16_t as INTEGER, 300.7 stores 300 and reports the fraction, and 40000.0 is refused.
    WriteApproximateAsInteger<NUMBER, INTEGER>(ReadSourceRecord<NUMBER>(source), target, listener);
}

template <typename NUMBER, typename INTEGER>
void ApproximateToIntegerBody<NUMBER, INTEGER>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                             IConversionListener& listener)
{
    NUMBER value;
    if (ReadCValue(source, value, listener))
    {
        WriteApproximateAsInteger<NUMBER, INTEGER>(value, target, listener);
    }
}

template <typename INTEGER>
void ExactToIntegerBody<INTEGER>::Convert(SqlData& source, SqlData& target, IConversionListener& listener)
{
    const TDWExactNumericType value = ReadSourceRecord<TDWExactNumericType>(source);
    // The fraction is looked at only after a successful store, so a refused value posts one
    // result, not two. For int8_t, 127.9 stores 127 and then reports the fraction; 128.5 reports
    // only the range.
    if (WriteExactAs<INTEGER>(value, target, listener))
    {
        ConversionUtilities::PostFractionIfAny(value, listener);
    }
}

template <typename NUMBER>
void ExactToApproximateBody<NUMBER>::Convert(SqlData& source, SqlData& target, IConversionListener& listener)
{
    // The returned flag is dropped: a refusal has been posted already, and after a success there
    // is no fraction step as there is for integers.
    WriteExactAs<NUMBER>(ReadSourceRecord<TDWExactNumericType>(source), target, listener);
}

template <typename SOURCE>
void IntegerToExactBody<SOURCE>::Convert(SqlData& source, SqlData& target, IConversionListener&)
{
    const TDWExactNumericType result = ExactOf(ReadSourceRecord<SOURCE>(source));
    // The object's bytes are themselves the NUMERIC record, so TDWExactNumericType must stay
    // trivially copyable, and its size is the data length.
    WriteSqlRecord(target, &result, sizeof(result));
}

template <typename SOURCE>
void IntegerToExactBody<SOURCE>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                              IConversionListener& listener)
{
    SOURCE value;
    if (ReadCValue(source, value, listener))
    {
        // The same two steps as in Convert, so a bound integer yields the same record as a cast
        // one.
        const TDWExactNumericType result = ExactOf(value);
        WriteSqlRecord(target, &result, sizeof(result));
    }
}

void SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_BIT>::Convert(SqlData& source, SqlData& target,
                                                         IConversionListener& listener)
{
    target.SetTag(1);
    // ExactNumericToBit tests the range, writes the single byte and posts the result: 1.5 stores 1
    // with the fraction reported, 2 is refused.
    ConversionUtilities::ExactNumericToBit(ReadSourceRecord<TDWExactNumericType>(source),
                                           static_cast<uint8_t*>(target.GetBuffer()), listener);
}

void CToSqlBody<TDW_C_NUMERIC, TDW_SQL_BIT>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                          IConversionListener& listener)
{
    // Set before the structure is read, so unlike in the other ConvertFromC bodies the length is 1
    // even when the read fails.
    target.SetTag(1);
    TDWExactNumericType value;
    // A refused structure has been reported by the reader, so nothing more is posted here.
    if (ReadCNumericSource(source, value, listener))
    {
        ConversionUtilities::ExactNumericToBit(value, static_cast<uint8_t*>(target.GetBuffer()), listener);
    }
}

// One instantiation for each width: the copy does not look at the type, so types of equal size can
// share it.
template struct NumericCopyBody<1>;
template struct NumericCopyBody<2>;
template struct NumericCopyBody<4>;
template struct NumericCopyBody<8>;

// A pair that the header's SqlToSqlBody specializations derive from must be listed here, or its
// use fails at link time. SQL types with the same representation share a line, as BIT and UTINYINT
// do with uint8_t sources.
template struct IntegerToIntegerBody<uint8_t, uint8_t>;
template struct IntegerToIntegerBody<uint8_t, uint16_t>;
template struct IntegerToIntegerBody<uint8_t, uint32_t>;
template struct IntegerToIntegerBody<uint8_t, uint64_t>;
template struct IntegerToIntegerBody<int8_t, int16_t>;
template struct IntegerToIntegerBody<int8_t, int32_t>;
template struct IntegerToIntegerBody<int8_t, int64_t>;
template struct IntegerToIntegerBody<int16_t, int32_t>;
template struct IntegerToIntegerBody<int16_t, int64_t>;
template struct IntegerToIntegerBody<uint16_t, uint32_t>;
template struct IntegerToIntegerBody<uint16_t, uint64_t>;
template struct IntegerToIntegerBody<int32_t, int64_t>;
template struct IntegerToIntegerBody<uint32_t, uint64_t>;
// From here on the pairs narrow or change signedness, so they compile to the range-tested branch
// of WriteIntegerRecord.
template struct IntegerToIntegerBody<int64_t, int32_t>;
template struct IntegerToIntegerBody<int64_t, int16_t>;
template struct IntegerToIntegerBody<int64_t, int8_t>;
template struct IntegerToIntegerBody<int64_t, uint64_t>;
template struct IntegerToIntegerBody<int64_t, uint32_t>;
template struct IntegerToIntegerBody<int64_t, uint16_t>;
template struct IntegerToIntegerBody<int64_t, uint8_t>;
template struct IntegerToIntegerBody<int32_t, int16_t>;
template struct IntegerToIntegerBody<int32_t, int8_t>;
template struct IntegerToIntegerBody<int32_t, uint64_t>;
template struct IntegerToIntegerBody<int32_t, uint32_t>;
template struct IntegerToIntegerBody<int32_t, uint16_t>;
template struct IntegerToIntegerBody<int32_t, uint8_t>;
template struct IntegerToIntegerBody<int16_t, int8_t>;
template struct IntegerToIntegerBody<int16_t, uint64_t>;
template struct IntegerToIntegerBody<int16_t, uint32_t>;
template struct IntegerToIntegerBody<int16_t, uint16_t>;
template struct IntegerToIntegerBody<int16_t, uint8_t>;
template struct IntegerToIntegerBody<int8_t, uint64_t>;
template struct IntegerToIntegerBody<int8_t, uint32_t>;
template struct IntegerToIntegerBody<int8_t, uint16_t>;
template struct IntegerToIntegerBody<int8_t, uint8_t>;
// Equal width still needs the test: 9223372036854775808 fits uint64_t but is above the int64_t
// maximum.
template struct IntegerToIntegerBody<uint64_t, int64_t>;
template struct IntegerToIntegerBody<uint64_t, int32_t>;
template struct IntegerToIntegerBody<uint64_t, int16_t>;
template struct IntegerToIntegerBody<uint64_t, int8_t>;
template struct IntegerToIntegerBody<uint64_t, uint32_t>;
template struct IntegerToIntegerBody<uint64_t, uint16_t>;
template struct IntegerToIntegerBody<uint64_t, uint8_t>;
template struct IntegerToIntegerBody<uint32_t, int32_t>;
template struct IntegerToIntegerBody<uint32_t, int16_t>;
template struct IntegerToIntegerBody<uint32_t, int8_t>;
template struct IntegerToIntegerBody<uint32_t, uint16_t>;
template struct IntegerToIntegerBody<uint32_t, uint8_t>;
template struct IntegerToIntegerBody<uint16_t, int16_t>;
template struct IntegerToIntegerBody<uint16_t, int8_t>;
template struct IntegerToIntegerBody<uint16_t, uint8_t>;
template struct IntegerToIntegerBody<uint8_t, int8_t>;

template struct IntegerToBitBody<int64_t>;
template struct IntegerToBitBody<int32_t>;
template struct IntegerToBitBody<int16_t>;
template struct IntegerToBitBody<int8_t>;
template struct IntegerToBitBody<uint64_t>;
template struct IntegerToBitBody<uint32_t>;
template struct IntegerToBitBody<uint16_t>;
template struct IntegerToBitBody<uint8_t>;

// Rounding can occur only for 32-bit and 64-bit sources to float and 64-bit sources to double; the
// narrower integers fit the significand exactly.
template struct IntegerToApproximateBody<uint8_t, double>;
template struct IntegerToApproximateBody<uint8_t, float>;
template struct IntegerToApproximateBody<int8_t, double>;
template struct IntegerToApproximateBody<int8_t, float>;
template struct IntegerToApproximateBody<int16_t, double>;
template struct IntegerToApproximateBody<int16_t, float>;
template struct IntegerToApproximateBody<uint16_t, double>;
template struct IntegerToApproximateBody<uint16_t, float>;
template struct IntegerToApproximateBody<int32_t, double>;
template struct IntegerToApproximateBody<int32_t, float>;
template struct IntegerToApproximateBody<uint32_t, double>;
template struct IntegerToApproximateBody<uint32_t, float>;
template struct IntegerToApproximateBody<int64_t, double>;
template struct IntegerToApproximateBody<int64_t, float>;
template struct IntegerToApproximateBody<uint64_t, double>;
template struct IntegerToApproximateBody<uint64_t, float>;

template struct ApproximateToIntegerBody<double, int64_t>;
template struct ApproximateToIntegerBody<double, int32_t>;
template struct ApproximateToIntegerBody<double, int16_t>;
template struct ApproximateToIntegerBody<double, int8_t>;
template struct ApproximateToIntegerBody<double, uint64_t>;
template struct ApproximateToIntegerBody<double, uint32_t>;
template struct ApproximateToIntegerBody<double, uint16_t>;
template struct ApproximateToIntegerBody<double, uint8_t>;
template struct ApproximateToIntegerBody<float, int64_t>;
template struct ApproximateToIntegerBody<float, int32_t>;
template struct ApproximateToIntegerBody<float, int16_t>;
template struct ApproximateToIntegerBody<float, int8_t>;
template struct ApproximateToIntegerBody<float, uint64_t>;
template struct ApproximateToIntegerBody<float, uint32_t>;
template struct ApproximateToIntegerBody<float, uint16_t>;
template struct ApproximateToIntegerBody<float, uint8_t>;

// These classes have only the SqlData road, so their instantiations contain no ConvertFromC of
// their own.
template struct ExactToIntegerBody<int64_t>;
template struct ExactToIntegerBody<int32_t>;
template struct ExactToIntegerBody<int16_t>;
template struct ExactToIntegerBody<int8_t>;
template struct ExactToIntegerBody<uint64_t>;
template struct ExactToIntegerBody<uint32_t>;
template struct ExactToIntegerBody<uint16_t>;
template struct ExactToIntegerBody<uint8_t>;
template struct ExactToApproximateBody<float>;
template struct ExactToApproximateBody<double>;

// The sources below 64 bits meet in the int32_t and uint32_t constructors through ExactOf, while
// the last two use their own width.
template struct IntegerToExactBody<int8_t>;
template struct IntegerToExactBody<uint8_t>;
template struct IntegerToExactBody<int16_t>;
template struct IntegerToExactBody<uint16_t>;
template struct IntegerToExactBody<int32_t>;
template struct IntegerToExactBody<uint32_t>;
template struct IntegerToExactBody<int64_t>;
template struct IntegerToExactBody<uint64_t>;

} // namespace Support
} // namespace Orvel
