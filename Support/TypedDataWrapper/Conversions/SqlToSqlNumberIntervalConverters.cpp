/*
 * Turns numeric values, from SQL records or from C application buffers, into SQL interval records
 * with one field. Each conversion first sets the target's length and tests for NULL, then reads
 * the source, then passes the value to a ConversionUtilities writer that also gets the listener.
 * The SECOND flag travels through all these steps, so the length and the writer chosen refer to
 * the same record type. Conversions to intervals with several fields skip this path and only post
 * an overflow result.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlNumberIntervalConverters.h"

#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCIntegerConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlNumericConverters.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"

namespace Orvel {
namespace Support {

namespace {

// The data length of both records is set before the NULL test.
template <bool SECOND> bool BeginIntervalConversion(bool sourceIsNull, SqlData& target)
{
    // The length comes from the same flag that later picks the writer. If the two disagreed, the
    // target would announce a size that doesn't match the record written into it.
    target.SetTag(SECOND ? sizeof(TDWSecondInterval) : sizeof(TDWSingleFieldInterval));
    return BeginSqlConversion(sourceIsNull, target);
}

template <typename SOURCE, bool SECOND>
void WriteNumberInterval(SOURCE value, SqlData& target, IConversionListener& listener)
{
    // The branch is settled at compile time, so each instantiation contains a call to just one of
    // the two writers.
    if constexpr (SECOND)
    {
        ConversionUtilities::NumberToSqlSecondInterval(value, target, listener);
    }
    else
    {
        ConversionUtilities::NumberToSqlInterval(value, target, listener);
    }
}

// Exact numerics have writers of their own, so this mirrors WriteNumberInterval instead of adding
// another SOURCE to it.
template <bool SECOND>
void WriteExactInterval(const TDWExactNumericType& value, SqlData& target, IConversionListener& listener)
{
    if constexpr (SECOND)
    {
        ConversionUtilities::ExactNumericToSecondInterval(value, target, listener);
    }
    else
    {
        ConversionUtilities::ExactNumericToSingleFieldInterval(value, target, listener);
    }
}

} // namespace

template <typename SOURCE, bool SECOND>
void NumberToIntervalBody<SOURCE, SECOND>::Convert(SqlData& source, SqlData& target,
                                                   IConversionListener& listener)
{
    // The source record is read inside the branch, so a false return leaves it unread and only the
    // steps of BeginIntervalConversion have touched the target.
    if (BeginIntervalConversion<SECOND>(source.IsNull(), target))
    {
        WriteNumberInterval<SOURCE, SECOND>(ReadSourceRecord<SOURCE>(source), target, listener);
    }
}

template <typename SOURCE, bool SECOND>
void NumberToIntervalBody<SOURCE, SECOND>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                        IConversionListener& listener)
{
    SOURCE value;
    // The order matters: && stops at the first false, so the length is set even when the read then
    // fails, and a NULL source is never read. The value starts uninitialized and is used only
    // after ReadCValue succeeds. The size passed follows SOURCE, for example 4 bytes for int32_t.
    if (BeginIntervalConversion<SECOND>(source.IsNull, target) &&
        ConversionUtilities::ReadCValue(source, &value, sizeof(value), listener))
    {
        WriteNumberInterval<SOURCE, SECOND>(value, target, listener);
    }
}

template <bool SECOND>
void ExactToIntervalBody<SECOND>::Convert(SqlData& source, SqlData& target, IConversionListener& listener)
{
    if (BeginIntervalConversion<SECOND>(source.IsNull(), target))
    {
        // A copy: the source record is never changed.
        WriteExactInterval<SECOND>(ReadSourceRecord<TDWExactNumericType>(source), target, listener);
    }
}

template <bool SECOND>
void CNumericToIntervalBody<SECOND>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                  IConversionListener& listener)
{
    TDWExactNumericType value;
    // As with plain C numbers, the target is prepared before ReadCNumericSource fills the value,
    // and a failed read ends the conversion with no interval written.
    if (BeginIntervalConversion<SECOND>(source.IsNull, target) && ReadCNumericSource(source, value, listener))
    {
        WriteExactInterval<SECOND>(value, target, listener);
    }
}

// Both parameters are unnamed because the outcome doesn't depend on them: even a NULL source gets
// the overflow result.
void SqlToSqlBody<TDW_SQL_BIT, TDW_SQL_INTERVAL_DAY_TO_HOUR>::Convert(SqlData&, SqlData&,
                                                                      IConversionListener& listener)
{
    listener.PostResult(ConversionResult::GetIntervalFieldOverflow(CONV_INFO_UNSPECIFIED));
}

void SqlToSqlBody<TDW_SQL_BIT, TDW_SQL_INTERVAL_DAY_TO_HOUR>::ConvertFromC(CDataWrapper&, SqlData&,
                                                                           IConversionListener& listener)
{
    listener.PostResult(ConversionResult::GetIntervalFieldOverflow(CONV_INFO_UNSPECIFIED));
}

// The member templates are defined in this source file, so other files can link only to the
// instantiations listed here. A new SOURCE in the header needs its false and true lines added, or
// its users fail at link time.
template struct NumberToIntervalBody<uint8_t, false>;
template struct NumberToIntervalBody<uint8_t, true>;
template struct NumberToIntervalBody<int8_t, false>;
template struct NumberToIntervalBody<int8_t, true>;
template struct NumberToIntervalBody<int16_t, false>;
template struct NumberToIntervalBody<int16_t, true>;
template struct NumberToIntervalBody<uint16_t, false>;
template struct NumberToIntervalBody<uint16_t, true>;
template struct NumberToIntervalBody<int32_t, false>;
template struct NumberToIntervalBody<int32_t, true>;
template struct NumberToIntervalBody<uint32_t, false>;
template struct NumberToIntervalBody<uint32_t, true>;
template struct NumberToIntervalBody<int64_t, false>;
template struct NumberToIntervalBody<int64_t, true>;
template struct NumberToIntervalBody<uint64_t, false>;
template struct NumberToIntervalBody<uint64_t, true>;
template struct NumberToIntervalBody<float, false>;
template struct NumberToIntervalBody<float, true>;
template struct NumberToIntervalBody<double, false>;
template struct NumberToIntervalBody<double, true>;
template struct ExactToIntervalBody<false>;
template struct ExactToIntervalBody<true>;
template struct CNumericToIntervalBody<false>;
template struct CNumericToIntervalBody<true>;

} // namespace Support
} // namespace Orvel
