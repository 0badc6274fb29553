#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToIntegerConverters.h"

#include <cstring>

namespace Orvel {
namespace Support {

namespace {

// The parse stores only a value it accepted; the target keeps its bytes
// otherwise. fromC makes a dropped fraction an error.
template <typename INTEGER, IntegerTextParse<INTEGER> PARSE>
void ParseInteger(const char* text, uint64_t length, bool fromC, SqlData& target,
                  IConversionListener& listener)
{
    INTEGER value;
    std::memcpy(&value, target.GetBuffer(), sizeof(value));
    PARSE(text, length, fromC, &value, listener);
    std::memcpy(target.GetBuffer(), &value, sizeof(value));
}

} // namespace

template <bool WIDE, typename INTEGER, IntegerTextParse<INTEGER> PARSE>
void TextToIntegerBody<WIDE, INTEGER, PARSE>::Convert(SqlData& source, SqlData& target,
                                                      IConversionListener& listener)
{
    ConversionUtilities::ParseSqlText(source, WIDE, sizeof(INTEGER), target, &ParseInteger<INTEGER, PARSE>,
                                      listener);
}

template <bool WIDE, typename INTEGER, IntegerTextParse<INTEGER> PARSE>
void TextToIntegerBody<WIDE, INTEGER, PARSE>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                           IConversionListener& listener)
{
    ConversionUtilities::ParseCText(source, WIDE, sizeof(INTEGER), target, &ParseInteger<INTEGER, PARSE>,
                                    listener);
}

template struct TextToIntegerBody<false, int64_t, &ConversionUtilities::CharToInt64>;
template struct TextToIntegerBody<false, int32_t, &ConversionUtilities::CharToInt32>;
template struct TextToIntegerBody<false, int16_t, &ConversionUtilities::CharToInt16>;
template struct TextToIntegerBody<false, int8_t, &ConversionUtilities::CharToInt8>;
template struct TextToIntegerBody<false, uint64_t, &ConversionUtilities::CharToUInt64>;
template struct TextToIntegerBody<false, uint32_t, &ConversionUtilities::CharToUInt32>;
template struct TextToIntegerBody<false, uint16_t, &ConversionUtilities::CharToUInt16>;
template struct TextToIntegerBody<false, uint8_t, &ConversionUtilities::CharToUInt8>;
template struct TextToIntegerBody<true, int64_t, &ConversionUtilities::CharToInt64>;
template struct TextToIntegerBody<true, int32_t, &ConversionUtilities::CharToInt32>;
template struct TextToIntegerBody<true, int16_t, &ConversionUtilities::CharToInt16>;
template struct TextToIntegerBody<true, int8_t, &ConversionUtilities::CharToInt8>;
template struct TextToIntegerBody<true, uint64_t, &ConversionUtilities::CharToUInt64>;
template struct TextToIntegerBody<true, uint32_t, &ConversionUtilities::CharToUInt32>;
template struct TextToIntegerBody<true, uint16_t, &ConversionUtilities::CharToUInt16>;
template struct TextToIntegerBody<true, uint8_t, &ConversionUtilities::CharToUInt8>;

} // namespace Support
} // namespace Orvel
