/*
 * Reads date, time and timestamp text into the matching record in the target. Convert and
 * ConvertFromC differ in the source parser and in the strictness flag they give DateTimeText,
 * which binds the record type to its Read overload.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToDateTimeConverters.h"

#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/TextRecordReader.h"
#include "Support/TypedDataWrapper/Conversions/TextSourceParsing.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace Support {

namespace {

// The parser of each record; strict for a parameter's text. Times and
// timestamps are cut to the target's fractional precision.
void Read(const char* text, uint64_t length, bool fromC, const SqlData&, TDWDate& date,
          IConversionListener& listener)
{
    // Dates have no fraction, so the target's precision is not consulted and its parameter stays
    // unnamed.
    ConversionUtilities::CharToDate(text, length, fromC, &date.Year, &date.Month, &date.Day, listener);
}

void Read(const char* text, uint64_t length, bool fromC, const SqlData& target, TDWTime& time,
          IConversionListener& listener)
{
    // The precision comes from the target's metadata, which must therefore be set before the
    // conversion starts.
    ConversionUtilities::CharToTime(text, length, fromC, target.GetMetadata()->m_precision, &time.Hour,
                                    &time.Minute, &time.Second, &time.Fraction, listener);
    // The parser is handed only the four time fields, so the filler is cleared here to keep stray
    // bytes out of the stored record.
    time.Filler = 0;
}

void Read(const char* text, uint64_t length, bool fromC, const SqlData& target, TDWTimestamp& timestamp,
          IConversionListener& listener)
{
    ConversionUtilities::CharToTimestamp(text, length, fromC, target.GetMetadata()->m_precision, &timestamp,
                                         listener);
}

// Read is overloaded; the function type TextRecordReader expects for RECORD selects the right one.
template <typename RECORD> using DateTimeText = TextRecordReader<RECORD, &Read>;

} // namespace

template <bool WIDE, typename RECORD>
void TextToDateTimeBody<WIDE, RECORD>::Convert(SqlData& source, SqlData& target,
                                               IConversionListener& listener)
{
    // False marks a cast, parsed leniently; ConvertFromC passes true.
    ParseSqlText(source, WIDE, listener, DateTimeText<RECORD>(false, target, listener));
}

template <bool WIDE, typename RECORD>
void TextToDateTimeBody<WIDE, RECORD>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                    IConversionListener& listener)
{
    ParseCText(source, WIDE, listener, DateTimeText<RECORD>(true, target, listener));
}

// The template bodies are visible only in this source file, so a new width and record pair needs a
// line here or it fails to link.
template struct TextToDateTimeBody<false, TDWDate>;
template struct TextToDateTimeBody<false, TDWTime>;
template struct TextToDateTimeBody<false, TDWTimestamp>;
template struct TextToDateTimeBody<true, TDWDate>;
template struct TextToDateTimeBody<true, TDWTime>;
template struct TextToDateTimeBody<true, TDWTimestamp>;

} // namespace Support
} // namespace Orvel
