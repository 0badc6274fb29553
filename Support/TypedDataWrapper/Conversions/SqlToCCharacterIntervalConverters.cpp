/*
 * Parses character data into a CIntervalStruct, with one shared function behind the narrow and the
 * wide classes. Each class's Convert passes its template arguments on as run-time values; the
 * shared function picks the parser for the target's interval type, runs it on the text, directly
 * when narrow or through a narrowing step when wide, and then stores the structure. The explicit
 * instantiations at the end supply the Convert definitions that the header only declares.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToCCharacterIntervalConverters.h"

#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"
#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/Conversions/CharacterConversionSupport.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"

namespace Orvel {
namespace Support {

namespace {

using IntervalRoutine = void (*)(const char*, uint64_t, CIntervalStruct*, int64_t&, int16_t, uint64_t,
                                 IConversionListener&);

// Maps a C interval type to the parser instantiated for its fields. Twelve types have a case and
// MINUTE TO SECOND takes the default, so an unlisted type id also gets the minute-to-second
// parser: a new interval target needs a case of its own.
IntervalRoutine RoutineOf(TDWType targetType)
{
    switch (targetType)
    {
    case TDW_C_INTERVAL_YEAR:
        return &ConversionUtilities::CharToCInterval<C_IS_YEAR>;
    case TDW_C_INTERVAL_MONTH:
        return &ConversionUtilities::CharToCInterval<C_IS_MONTH>;
    case TDW_C_INTERVAL_YEAR_TO_MONTH:
        return &ConversionUtilities::CharToCInterval<C_IS_YEAR_TO_MONTH>;
    case TDW_C_INTERVAL_DAY:
        return &ConversionUtilities::CharToCInterval<C_IS_DAY>;
    case TDW_C_INTERVAL_HOUR:
        return &ConversionUtilities::CharToCInterval<C_IS_HOUR>;
    case TDW_C_INTERVAL_MINUTE:
        return &ConversionUtilities::CharToCInterval<C_IS_MINUTE>;
    case TDW_C_INTERVAL_SECOND:
        return &ConversionUtilities::CharToCInterval<C_IS_SECOND>;
    case TDW_C_INTERVAL_DAY_TO_HOUR:
        return &ConversionUtilities::CharToCInterval<C_IS_DAY_TO_HOUR>;
    case TDW_C_INTERVAL_DAY_TO_MINUTE:
        return &ConversionUtilities::CharToCInterval<C_IS_DAY_TO_MINUTE>;
    case TDW_C_INTERVAL_DAY_TO_SECOND:
        return &ConversionUtilities::CharToCInterval<C_IS_DAY_TO_SECOND>;
    case TDW_C_INTERVAL_HOUR_TO_MINUTE:
        return &ConversionUtilities::CharToCInterval<C_IS_HOUR_TO_MINUTE>;
    case TDW_C_INTERVAL_HOUR_TO_SECOND:
        return &ConversionUtilities::CharToCInterval<C_IS_HOUR_TO_SECOND>;
    default:
        return &ConversionUtilities::CharToCInterval<C_IS_MINUTE_TO_SECOND>;
    }
}

int64_t CharacterToCInterval(TDWType targetType, bool wide, const SqlToCConverterSettings& settings,
                             SqlData& source, void* target, IConversionListener& listener)
{
    const IntervalRoutine routine = RoutineOf(targetType);
    // The parser takes an unsigned precision, so a negative setting becomes 0 first; -1 converted
    // directly would turn into 18446744073709551615.
    const uint64_t leadingPrecision = (settings.LeadingPrecision < 0) ? 0 : settings.LeadingPrecision;
    // Starts as the structure's size and goes to the parser by reference; what the parser leaves
    // here is returned and becomes the target's OutputLength.
    int64_t outputLength = sizeof(CIntervalStruct);
    ApplicationRecord<CIntervalStruct> interval(target);
    // Both branches make this same call, so narrow and wide text differ only in how the characters
    // reach it. The capture is by reference, which lets the parser's change to the length reach
    // the return.
    const auto convert = [&](const char* text, uint64_t length) {
        routine(text, length, interval.Get(), outputLength, settings.FractionalPrecision, leadingPrecision,
                listener);
    };
    if (wide)
    {
        // Wide text needs its encoding to be read, so the source's goes along; the lambda then
        // gets narrow characters and their own length, not the length of the wide buffer.
        RunOnNarrowText(source.GetBuffer(), source.GetLength(), settings.SourceEncoding, listener, convert);
    }
    else
    {
        convert(static_cast<const char*>(source.GetBuffer()), source.GetLength());
    }
    // Comes after the parse on both paths, since the parser fills the record behind interval.Get()
    // that is stored here.
    interval.Store();
    return outputLength;
}

} // namespace

template <TDWType TARGET, bool WIDE>
int64_t CharacterToCIntervalBody<TARGET, WIDE>::Convert(const SqlToCConverterSettings& settings,
                                                        SqlData& source, void* target,
                                                        IConversionListener& listener)
{
    return CharacterToCInterval(TARGET, WIDE, settings, source, target, listener);
}

// Each target and width that the header names as a base needs its instantiation here; without it,
// code using that class compiles but fails to link.
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_YEAR, false>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_MONTH, false>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_YEAR_TO_MONTH, false>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_DAY, false>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_HOUR, false>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_MINUTE, false>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_SECOND, false>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_DAY_TO_HOUR, false>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_DAY_TO_MINUTE, false>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_DAY_TO_SECOND, false>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, false>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_HOUR_TO_SECOND, false>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, false>;

template struct CharacterToCIntervalBody<TDW_C_INTERVAL_YEAR, true>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_MONTH, true>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_YEAR_TO_MONTH, true>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_DAY, true>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_HOUR, true>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_MINUTE, true>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_SECOND, true>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_DAY_TO_HOUR, true>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_DAY_TO_MINUTE, true>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_DAY_TO_SECOND, true>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, true>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_HOUR_TO_SECOND, true>;
template struct CharacterToCIntervalBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, true>;

} // namespace Support
} // namespace Orvel
