/*
 * Reads character text into SQL interval values, one instantiation for each text width and
 * interval kind. Both entry points pass a lambda to the source parser, which calls it with narrow
 * text; the lambda forwards to CharToSqlInterval for the kind fixed at compile time.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToIntervalConverters.h"

#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/TextSourceParsing.h"

namespace Orvel {
namespace Support {

// Interval text reads the same from a value and from a parameter; the data
// length is set once wide text was made narrow.
template <bool WIDE, int32_t KIND>
void TextToIntervalBody<WIDE, KIND>::Convert(SqlData& source, SqlData& target, IConversionListener& listener)
{
    // The lambda captures by reference, so it may be used only during this call and must not be
    // stored.
    ParseSqlText(source, WIDE, listener, [&](const char* text, uint64_t length) {
        // The whole target is passed, not just its buffer, and nothing here touches it earlier. If
        // the source parser stops before calling the lambda, this code leaves the target as it
        // was.
        ConversionUtilities::CharToSqlInterval<KIND>(text, length, target, listener);
    });
}

template <bool WIDE, int32_t KIND>
void TextToIntervalBody<WIDE, KIND>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                  IConversionListener& listener)
{
    ParseCText(source, WIDE, listener, [&](const char* text, uint64_t length) {
        // No strictness flag is passed, unlike the integer and date conversions, so a parameter
        // gets the same parse as a cast.
        ConversionUtilities::CharToSqlInterval<KIND>(text, length, target, listener);
    });
}

// Thirteen interval kinds for narrow text, then the same thirteen for wide text. A new kind needs
// a line in both groups, or its use from another source file fails to link.
template struct TextToIntervalBody<false, C_IS_YEAR>;
template struct TextToIntervalBody<false, C_IS_MONTH>;
template struct TextToIntervalBody<false, C_IS_YEAR_TO_MONTH>;
template struct TextToIntervalBody<false, C_IS_DAY>;
template struct TextToIntervalBody<false, C_IS_HOUR>;
template struct TextToIntervalBody<false, C_IS_MINUTE>;
template struct TextToIntervalBody<false, C_IS_SECOND>;
template struct TextToIntervalBody<false, C_IS_DAY_TO_HOUR>;
template struct TextToIntervalBody<false, C_IS_DAY_TO_MINUTE>;
template struct TextToIntervalBody<false, C_IS_DAY_TO_SECOND>;
template struct TextToIntervalBody<false, C_IS_HOUR_TO_MINUTE>;
template struct TextToIntervalBody<false, C_IS_HOUR_TO_SECOND>;
template struct TextToIntervalBody<false, C_IS_MINUTE_TO_SECOND>;
template struct TextToIntervalBody<true, C_IS_YEAR>;
template struct TextToIntervalBody<true, C_IS_MONTH>;
template struct TextToIntervalBody<true, C_IS_YEAR_TO_MONTH>;
template struct TextToIntervalBody<true, C_IS_DAY>;
template struct TextToIntervalBody<true, C_IS_HOUR>;
template struct TextToIntervalBody<true, C_IS_MINUTE>;
template struct TextToIntervalBody<true, C_IS_SECOND>;
template struct TextToIntervalBody<true, C_IS_DAY_TO_HOUR>;
template struct TextToIntervalBody<true, C_IS_DAY_TO_MINUTE>;
template struct TextToIntervalBody<true, C_IS_DAY_TO_SECOND>;
template struct TextToIntervalBody<true, C_IS_HOUR_TO_MINUTE>;
template struct TextToIntervalBody<true, C_IS_HOUR_TO_SECOND>;
template struct TextToIntervalBody<true, C_IS_MINUTE_TO_SECOND>;

} // namespace Support
} // namespace Orvel
