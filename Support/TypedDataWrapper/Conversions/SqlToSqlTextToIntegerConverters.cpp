/*
 * Reads character text into signed and unsigned integers of 8 to 64 bits. The parse function is a
 * template argument, so each width is bound at compile time; ReadInteger fits it to the shape
 * TextRecordReader calls, and the entry points choose the source parser and the strictness flag.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToIntegerConverters.h"

#include "Support/TypedDataWrapper/Conversions/TextRecordReader.h"
#include "Support/TypedDataWrapper/Conversions/TextSourceParsing.h"

namespace Orvel {
namespace Support {

namespace {

// The parse of the width; fromC makes a dropped fraction an error.
template <typename INTEGER, IntegerTextParse<INTEGER> PARSE>
void ReadInteger(const char* text, uint64_t length, bool fromC, const SqlData&, INTEGER& value,
                 IConversionListener& listener)
{
    // Integers need nothing from the target's metadata, so that parameter is dropped here. PARSE
    // writes through the pointer, whose type must match the function's width exactly.
    PARSE(text, length, fromC, &value, listener);
}

template <typename INTEGER, IntegerTextParse<INTEGER> PARSE>
using IntegerText = TextRecordReader<INTEGER, &ReadInteger<INTEGER, PARSE>>;

} // namespace

template <bool WIDE, typename INTEGER, IntegerTextParse<INTEGER> PARSE>
void TextToIntegerBody<WIDE, INTEGER, PARSE>::Convert(SqlData& source, SqlData& target,
                                                      IConversionListener& listener)
{
    // A cast passes false, so text such as "12.5" loses its fraction with a warning; the same text
    // in ConvertFromC passes true and gets an error.
    ParseSqlText(source, WIDE, listener, IntegerText<INTEGER, PARSE>(false, target, listener));
}

template <bool WIDE, typename INTEGER, IntegerTextParse<INTEGER> PARSE>
void TextToIntegerBody<WIDE, INTEGER, PARSE>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                           IConversionListener& listener)
{
    ParseCText(source, WIDE, listener, IntegerText<INTEGER, PARSE>(true, target, listener));
}

// These sixteen lines are eight integer types times two text widths. Each must repeat the
// arguments of a base class in the header, parse function included, since a different function
// makes a different type and leaves the used one unlinked.
template struct TextToIntegerBody<false, int64_t, &ConversionUtilities::CharToInt64>;
template struct TextToIntegerBody<false, int32_t, &ConversionUtilities::CharToInt32>;
template struct TextToIntegerBody<false, int16_t, &ConversionUtilities::CharToInt16>;
template struct TextToIntegerBody<false, int8_t, &ConversionUtilities::CharToInt8>;
template struct TextToIntegerBody<false, uint64_t, &ConversionUtilities::CharToUInt64>;
template struct TextToIntegerBody<false, uint32_t, &ConversionUtilities::CharToUInt32>;
template struct TextToIntegerBody<false, uint16_t, &ConversionUtilities::CharToUInt16>;
template struct TextToIntegerBody<false, uint8_t, &ConversionUtilities::CharToUInt8>;
// Wide text uses the same parse functions as narrow text, because ParseSqlText and ParseCText
// deliver it as char.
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
