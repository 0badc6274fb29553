#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToDateTimeConverters.h"

#include <cstring>

#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace Support {

namespace {

// The parser of each record; strict for a parameter's text. Times and
// timestamps are cut to fractionalPrecision digits.
void Parse(const char* text, uint64_t length, bool fromC, int16_t, TDWDate& date,
           IConversionListener& listener)
{
    ConversionUtilities::CharToDate(text, length, fromC, &date.Year, &date.Month, &date.Day, listener);
}
void Parse(const char* text, uint64_t length, bool fromC, int16_t fractionalPrecision, TDWTime& time,
           IConversionListener& listener)
{
    ConversionUtilities::CharToTime(text, length, fromC, fractionalPrecision, &time.Hour, &time.Minute,
                                    &time.Second, &time.Fraction, listener);
    time.Filler = 0;
}
void Parse(const char* text, uint64_t length, bool fromC, int16_t fractionalPrecision,
           TDWTimestamp& timestamp, IConversionListener& listener)
{
    ConversionUtilities::CharToTimestamp(text, length, fromC, fractionalPrecision, &timestamp, listener);
}

// The parsers store only what they read; the target keeps its bytes otherwise.
template <typename RECORD>
void ParseDateTime(const char* text, uint64_t length, bool fromC, SqlData& target,
                   IConversionListener& listener)
{
    RECORD record;
    std::memcpy(static_cast<void*>(&record), target.GetBuffer(), sizeof(record));
    Parse(text, length, fromC, target.GetMetadata()->m_precision, record, listener);
    std::memcpy(target.GetBuffer(), static_cast<const void*>(&record), sizeof(record));
}

} // namespace

template <bool WIDE, typename RECORD>
void TextToDateTimeBody<WIDE, RECORD>::Convert(SqlData& source, SqlData& target,
                                               IConversionListener& listener)
{
    ConversionUtilities::ParseSqlText(source, WIDE, sizeof(RECORD), target, &ParseDateTime<RECORD>, listener);
}

template <bool WIDE, typename RECORD>
void TextToDateTimeBody<WIDE, RECORD>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                    IConversionListener& listener)
{
    ConversionUtilities::ParseCText(source, WIDE, sizeof(RECORD), target, &ParseDateTime<RECORD>, listener);
}

template struct TextToDateTimeBody<false, TDWDate>;
template struct TextToDateTimeBody<false, TDWTime>;
template struct TextToDateTimeBody<false, TDWTimestamp>;
template struct TextToDateTimeBody<true, TDWDate>;
template struct TextToDateTimeBody<true, TDWTime>;
template struct TextToDateTimeBody<true, TDWTimestamp>;

} // namespace Support
} // namespace Orvel
