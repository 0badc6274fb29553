#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToIntervalConverters.h"

#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"

namespace Orvel {
namespace Support {

namespace {

// Interval text reads the same from a value and from a parameter. The data
// length is set once wide text was made narrow.
template <int32_t KIND>
void ParseInterval(const char* text, uint64_t length, bool, SqlData& target, IConversionListener& listener)
{
    ConversionUtilities::CharToSqlInterval<KIND>(text, length, target, listener);
}

} // namespace

template <bool WIDE, int32_t KIND>
void TextToIntervalBody<WIDE, KIND>::Convert(SqlData& source, SqlData& target, IConversionListener& listener)
{
    ConversionUtilities::ParseSqlText(source, WIDE, -1, target, &ParseInterval<KIND>, listener);
}

template <bool WIDE, int32_t KIND>
void TextToIntervalBody<WIDE, KIND>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                  IConversionListener& listener)
{
    ConversionUtilities::ParseCText(source, WIDE, -1, target, &ParseInterval<KIND>, listener);
}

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
