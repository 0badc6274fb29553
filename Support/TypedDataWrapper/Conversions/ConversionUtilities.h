#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/IConversionListener.h"

namespace Orvel {
namespace Support {

// The stateless routines that move one value between a value record or text
// and an application buffer. Shared by the SQL-to-C converters, the block
// converters and the SQL-to-SQL and C-to-SQL conversions. They never throw for
// bad data or short buffers: they post results to the listener (the last
// post wins) and report the full length of the value.
class ConversionUtilities
{
public:
    // ---- Intervals to C buffers --------------------------------------------
    // (region: intervals-to-C)
    // Interval kinds are told by two codes: a source kind is the TDW id of
    // its SQL interval type (a single-field record holds days, hours, ...
    // as its type says), a target kind is the C interval type code (1 YEAR
    // to 13 MINUTE TO SECOND). Application buffers need not be aligned.

    // The leading field of interval text, right-aligned in the first width
    // bytes of scratch with a NUL at width - 1: "-" for a negative value, then
    // the digits, zero-padded to leadingPrecision digits while
    // ConversionTextSettings::IntervalLeadingFieldPadding is on. Returns the
    // text's start. Raises "NumToStrConvFailed" when the sign and digits need
    // more than width - 1 bytes; callers give leadingPrecision + 2.
    static char* FormatIntervalLeadingField(uint32_t value, bool isNegative, int64_t leadingPrecision,
                                            char* scratch, uint16_t width);

    // Interval text into a narrow buffer. length enters as the buffer's byte
    // length (a negative one holds nothing) and leaves as the text length.
    // Without a target nothing is written; results and length are as with
    // one. The text: the leading field, each further field as two digits
    // behind its separator ("-", " " or ":"), and for the kinds with seconds
    // "." and the fraction in exactly fractionalPrecision digits when that is
    // above 0. A field too wide for its room raises "NumToStrConvFailed".
    // Kinds without seconds (TDWSingleFieldInterval, TDWYearMonthInterval,
    // TDWDayHourInterval, TDWDayMinuteInterval, TDWHourMinuteInterval): a
    // buffer that cannot take the text and its NUL gets nothing and
    // "NumericValOutOfRange" (2) is posted.
    template <typename Record>
    static void IntervalToChar(const Record& value, char* target, int64_t& length, int64_t leadingPrecision,
                               IConversionListener& listener);
    // Kinds with seconds (TDWDaySecondInterval, TDWHourSecondInterval,
    // TDWMinuteSecondInterval, TDWSecondInterval): only fraction digits are
    // ever cut. A buffer that takes the whole fields and a NUL but not the
    // full text gets its first length - 1 characters and a NUL,
    // "FractionalTrunc" by sign, and length becomes the buffer length - 1; a
    // smaller one gets nothing and "NumericValOutOfRange" (2).
    template <typename Record>
    static void IntervalToChar(const Record& value, char* target, int64_t& length, int64_t leadingPrecision,
                               int16_t fractionalPrecision, IConversionListener& listener);

    // The single-field text of the block converters, which keep both numbers together.
    struct IntervalTextSettings
    {
        int64_t LeadingPrecision;
        int64_t TargetLength;
    };
    template <typename Record>
    static void IntervalToChar(const IntervalTextSettings& settings, const Record& value, char* target,
                               int64_t& length, IConversionListener& listener);

    // The same text as code units of the encoding (one unit per character, a
    // zero unit after them); length is in bytes both ways. The narrow rules
    // decide with the buffer's byte length; then a buffer without room for
    // the units gets, for a kind with seconds whose whole fields and zero unit
    // fit, as many whole characters as fit before the zero unit with
    // "FractionalTrunc", and otherwise nothing with "NumericValOutOfRange" (2).
    // length leaves as the narrow routine's length times the unit width.
    template <typename Record>
    static void IntervalToWChar(const Record& value, void* target, int64_t& length, int64_t leadingPrecision,
                                EncodingType encoding, IConversionListener& listener);
    template <typename Record>
    static void IntervalToWChar(const Record& value, void* target, int64_t& length, int64_t leadingPrecision,
                                int16_t fractionalPrecision, EncodingType encoding,
                                IConversionListener& listener);

    // Interval into a C numeric structure; length is set to 19.
    // TDWSingleFieldInterval (sourcePrecision: the precision byte to store,
    // the source's leading precision): a value with more digits than
    // targetPrecision - targetScale posts "NumericValOutOfRange" by sign and
    // writes nothing; else the value with scale 0.
    // TDWSecondInterval (sourcePrecision: the fractional precision of its
    // Fraction): the exact number of seconds at targetScale decimals, cut
    // toward zero ("FractionalTrunc" by sign when a cut digit is not 0);
    // "NumericValOutOfRange" by sign, nothing written, when it has more than
    // targetPrecision digits or needs more than 128 bits.
    template <typename Record>
    static void IntervalToCNumeric(const Record& value, void* target, int64_t& length,
                                   int64_t sourcePrecision, int16_t targetPrecision, int16_t targetScale,
                                   IConversionListener& listener);

    // The interval as a C interval structure of another kind of its family:
    // the value as a count of seconds (or months) split over the target's
    // fields, the fraction kept when both kinds have seconds. Type code, sign
    // and the target kind's fields are written; the other bytes keep what
    // they held. A dropped non-zero remainder posts "FractionalTrunc" by sign
    // after the write. A target leading field above 999999999 posts
    // "IntervalFieldOverflow" by sign and writes nothing. With
    // checkLeadingPrecision, a written leading field with more digits than
    // leadingPrecision (compared as unsigned) then posts
    // "IntervalFieldOverflow" by sign. No target: nothing written.
    static void IntervalRecordToCInterval(int32_t sourceKind, const void* record, int32_t targetKind,
                                          void* target, bool checkLeadingPrecision, int64_t leadingPrecision,
                                          IConversionListener& listener);
    template <int32_t SOURCE_KIND, int32_t TARGET_KIND, typename Record>
    static void IntervalToCInterval(const Record& value, void* target, IConversionListener& listener)
    {
        IntervalRecordToCInterval(SOURCE_KIND, &value, TARGET_KIND, target, false, 0, listener);
    }

    // The whole seconds as a signed 64-bit integer, "FractionalTrunc" by sign
    // for a non-zero fraction; a target length below 8 posts
    // "NumericValOutOfRange" (2) and stores nothing.
    static void SecondIntervalToInt64(const struct TDWSecondInterval& value, void* target,
                                      int64_t targetLength, IConversionListener& listener);

    // ---- Exact numerics to C buffers, and the text writers -----------------
    // (region: exact-numerics-and-text-writers)

    // ---- Approximate numerics to C buffers ---------------------------------
    // (region: approximate-numerics)

    // ---- Character text to dates, times, GUIDs, bits and numbers ------------
    // (region: text-to-values)

    // ---- Interval text parsing ---------------------------------------------
    // (region: interval-text-parsing)

    // ---- Text to integers and interval structures --------------------------
    // (region: text-to-integers-and-intervals)

    // ---- Integers to C buffers ---------------------------------------------
    // (region: integers-to-C)

    // ---- Binary data, bits, dates, times and GUIDs to C buffers ------------
    // (region: binary-bits-datetimes-guids-to-C)

private:
    ConversionUtilities() = delete;
};

} // namespace Support
} // namespace Orvel
