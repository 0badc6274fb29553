/*
 * Parses character values into C numbers, bits, dates, times, timestamps and GUIDs. Every Convert
 * passes its template arguments as plain values to CharacterToC, which sends narrow text straight
 * to TextToC and wide text through RunOnNarrowText first. TextToC chooses the ConversionUtilities
 * routine by target type and returns the output length, while parsing problems go to the listener.
 * OutputLengthOf supplies that length when wide text never reaches TextToC, so the two switches
 * have to stay in step.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToCCharacterConverters.h"

#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"
#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/Conversions/CharacterConversionSupport.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace Support {

namespace {

// T is deduced from the routine's output pointer and sets both the record type and the length
// returned: a routine that takes int16_t* gives 2. That length is returned even when the routine
// posts an error.
template <typename T>
int64_t TextToInteger(void (*routine)(const char*, uint64_t, bool, T*, IConversionListener&),
                      const char* text, uint64_t length, void* target, IConversionListener& listener)
{
    ApplicationRecord<T> value(target);
    routine(text, length, false, value.Get(), listener);
    // Store comes after the routine so that it sees the finished value.
    value.Store();
    return sizeof(T);
}

// The output length a class reports when its text cannot be made narrow.
int64_t OutputLengthOf(TDWType targetType, const SqlToCConverterSettings& settings)
{
    // The fixed sizes repeat what TextToC returns for the same types, for example 4 for SLONG in
    // both, so that an application gets the same length whether or not its text could be made
    // narrow. A new fixed-size target needs a case here, or it would report the buffer length.
    switch (targetType)
    {
    case TDW_C_BIT:
    case TDW_C_STINYINT:
    case TDW_C_UTINYINT:
        return 1;
    case TDW_C_SSHORT:
    case TDW_C_USHORT:
        return 2;
    case TDW_C_SLONG:
    case TDW_C_ULONG:
        return 4;
    case TDW_C_SBIGINT:
    case TDW_C_UBIGINT:
        return 8;
    case TDW_C_NUMERIC:
        return sizeof(CNumericStruct);
    case TDW_C_TYPE_DATE:
        return sizeof(CDateStruct);
    case TDW_C_TYPE_TIME:
        return sizeof(CTimeStruct);
    case TDW_C_TYPE_TIMESTAMP:
        return sizeof(TDWTimestamp);
    default: // FLOAT, DOUBLE and GUID
        return settings.BufferLength;
    }
}

// Narrow text into the target type; returns the output length.
int64_t TextToC(TDWType targetType, const char* text, uint64_t length,
                const SqlToCConverterSettings& settings, void* target, IConversionListener& listener)
{
    // Integers, dates, times, timestamps and GUIDs are built in an ApplicationRecord and then
    // stored; BIT, FLOAT, DOUBLE and NUMERIC hand the target address itself to the routine.
    switch (targetType)
    {
    case TDW_C_BIT:
        ConversionUtilities::CharToBit(text, length, static_cast<uint8_t*>(target), listener);
        return 1;
    case TDW_C_STINYINT:
        return TextToInteger(&ConversionUtilities::CharToInt8, text, length, target, listener);
    case TDW_C_UTINYINT:
        return TextToInteger(&ConversionUtilities::CharToUInt8, text, length, target, listener);
    case TDW_C_SSHORT:
        return TextToInteger(&ConversionUtilities::CharToInt16, text, length, target, listener);
    case TDW_C_USHORT:
        return TextToInteger(&ConversionUtilities::CharToUInt16, text, length, target, listener);
    case TDW_C_SLONG:
        return TextToInteger(&ConversionUtilities::CharToInt32, text, length, target, listener);
    case TDW_C_ULONG:
        return TextToInteger(&ConversionUtilities::CharToUInt32, text, length, target, listener);
    case TDW_C_SBIGINT:
        return TextToInteger(&ConversionUtilities::CharToInt64, text, length, target, listener);
    case TDW_C_UBIGINT:
        return TextToInteger(&ConversionUtilities::CharToUInt64, text, length, target, listener);
    case TDW_C_FLOAT:
    case TDW_C_DOUBLE:
        // A negative buffer length is raised to 0 before the cast, since -1 as an unsigned number
        // would be 18446744073709551615 and pass for a huge buffer. The last argument tells the
        // shared routine whether the target is a DOUBLE or a FLOAT.
        ConversionUtilities::CharToDouble(
            text, length, target,
            (settings.BufferLength < 0) ? 0 : static_cast<uint64_t>(settings.BufferLength), listener,
            TDW_C_DOUBLE == targetType);
        // The length setting itself is reported, not 4 or 8; the default of OutputLengthOf does
        // the same.
        return settings.BufferLength;
    case TDW_C_NUMERIC:
    {
        // One-byte fields only: the application's buffer can be used as it is.
        int64_t outputLength = 0;
        // The length returned is whatever the routine leaves in outputLength, which starts at 0.
        // Source precision, target precision and target scale all come from the settings.
        ConversionUtilities::CharToCNumeric(text, length, settings.SourcePrecision,
                                            static_cast<CNumericStruct*>(target), outputLength,
                                            settings.TargetPrecision, settings.TargetScale, listener);
        return outputLength;
    }
    case TDW_C_TYPE_DATE:
    {
        ApplicationRecord<CDateStruct> date(target);
        // The routine writes the three fields through separate pointers into the record, which is
        // stored only once they are all set.
        ConversionUtilities::CharToDate(text, length, false, &date.Get()->Year, &date.Get()->Month,
                                        &date.Get()->Day, listener);
        date.Store();
        return sizeof(CDateStruct);
    }
    case TDW_C_TYPE_TIME:
    {
        ApplicationRecord<CTimeStruct> time(target);
        // Only hour, minute and second are asked for; the last output pointer is null.
        ConversionUtilities::CharToTime(text, length, false, 0, &time.Get()->Hour, &time.Get()->Minute,
                                        &time.Get()->Second, nullptr, listener);
        time.Store();
        return sizeof(CTimeStruct);
    }
    case TDW_C_TYPE_TIMESTAMP:
    {
        ApplicationRecord<TDWTimestamp> timestamp(target);
        // Of the date and time cases, only this one passes on the target's precision.
        ConversionUtilities::CharToTimestamp(text, length, false, settings.TargetPrecision, timestamp.Get(),
                                             listener);
        timestamp.Store();
        return sizeof(TDWTimestamp);
    }
    // Any target type without a case of its own would land here and be parsed as a GUID.
    default: // TDW_C_GUID
    {
        ApplicationRecord<CGuidStruct> guid(target);
        // Goes in as the buffer's length and is returned as CharToGuid leaves it.
        int64_t outputLength = settings.BufferLength;
        ConversionUtilities::CharToGuid(text, length, guid.Get(), outputLength, listener);
        guid.Store();
        return outputLength;
    }
    }
}

// The target type and width arrive as run-time values, so all 32 instantiations below share this
// one path instead of each carrying its own copy of the parsing code.
int64_t CharacterToC(TDWType targetType, bool wide, const SqlToCConverterSettings& settings, SqlData& source,
                     void* target, IConversionListener& listener)
{
    const void* bytes = source.GetBuffer();
    const uint64_t length = source.GetLength();
    if (!wide)
    {
        return TextToC(targetType, static_cast<const char*>(bytes), length, settings, target, listener);
    }
    // Set before the call because the callback may not run: wide text for an SLONG that cannot be
    // made narrow still reports 4.
    int64_t outputLength = OutputLengthOf(targetType, settings);
    // The callback parses with the narrow length, not the source's byte length: "42" in UTF-16 is
    // 4 bytes but 2 narrow characters. It captures by reference, so its result replaces the length
    // set above.
    RunOnNarrowText(bytes, length, settings.SourceEncoding, listener,
                    [&](const char* text, uint64_t narrowLength) {
                        outputLength = TextToC(targetType, text, narrowLength, settings, target, listener);
                    });
    return outputLength;
}

} // namespace

// Defined here and not in the header, so other sources can link only to the instantiations listed
// below.
template <TDWType TARGET, bool WIDE>
int64_t CharacterToCBody<TARGET, WIDE>::Convert(const SqlToCConverterSettings& settings, SqlData& source,
                                                void* target, IConversionListener& listener)
{
    return CharacterToC(TARGET, WIDE, settings, source, target, listener);
}

// Narrow sources. Each target that the header derives from CharacterToCBody needs its line here;
// without it, a use of that Convert would fail to link.
template struct CharacterToCBody<TDW_C_BIT, false>;
template struct CharacterToCBody<TDW_C_STINYINT, false>;
template struct CharacterToCBody<TDW_C_UTINYINT, false>;
template struct CharacterToCBody<TDW_C_SSHORT, false>;
template struct CharacterToCBody<TDW_C_USHORT, false>;
template struct CharacterToCBody<TDW_C_SLONG, false>;
template struct CharacterToCBody<TDW_C_ULONG, false>;
template struct CharacterToCBody<TDW_C_SBIGINT, false>;
template struct CharacterToCBody<TDW_C_UBIGINT, false>;
template struct CharacterToCBody<TDW_C_FLOAT, false>;
template struct CharacterToCBody<TDW_C_DOUBLE, false>;
template struct CharacterToCBody<TDW_C_NUMERIC, false>;
template struct CharacterToCBody<TDW_C_TYPE_DATE, false>;
template struct CharacterToCBody<TDW_C_TYPE_TIME, false>;
template struct CharacterToCBody<TDW_C_TYPE_TIMESTAMP, false>;
template struct CharacterToCBody<TDW_C_GUID, false>;

// Wide sources, the same 16 targets as the narrow list.
template struct CharacterToCBody<TDW_C_BIT, true>;
template struct CharacterToCBody<TDW_C_STINYINT, true>;
template struct CharacterToCBody<TDW_C_UTINYINT, true>;
template struct CharacterToCBody<TDW_C_SSHORT, true>;
template struct CharacterToCBody<TDW_C_USHORT, true>;
template struct CharacterToCBody<TDW_C_SLONG, true>;
template struct CharacterToCBody<TDW_C_ULONG, true>;
template struct CharacterToCBody<TDW_C_SBIGINT, true>;
template struct CharacterToCBody<TDW_C_UBIGINT, true>;
template struct CharacterToCBody<TDW_C_FLOAT, true>;
template struct CharacterToCBody<TDW_C_DOUBLE, true>;
template struct CharacterToCBody<TDW_C_NUMERIC, true>;
template struct CharacterToCBody<TDW_C_TYPE_DATE, true>;
template struct CharacterToCBody<TDW_C_TYPE_TIME, true>;
template struct CharacterToCBody<TDW_C_TYPE_TIMESTAMP, true>;
template struct CharacterToCBody<TDW_C_GUID, true>;

} // namespace Support
} // namespace Orvel
