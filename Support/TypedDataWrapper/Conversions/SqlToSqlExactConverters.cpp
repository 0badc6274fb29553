#include "Support/TypedDataWrapper/Conversions/SqlToSqlExactConverters.h"

#include <cstring>

#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/TextSourceParsing.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWLongNumber.h"

namespace Orvel {
namespace Support {

namespace {

constexpr int64_t EXACT_NUMERIC_SIZE = sizeof(TDWExactNumericType);

TDWExactNumericType* ExactNumericTarget(SqlData& target)
{
    return static_cast<TDWExactNumericType*>(target.GetBuffer());
}

// Text parsed as an exact number and fitted to the target column. An
// application's text is the value as given: a declared scale neither pads
// nor cuts it (DBD::ODBC declares every decimal with 0 digits; rounding
// 2.675 to 3 would write another key), only whole digits beyond the
// declared precision are "NumericValOutOfRange". A number of more digits
// than a record holds is out of range naming it, not malformed.
void TextToExactNumeric(const char* text, uint64_t length, SqlData& target, bool fromApplication,
                        IConversionListener& listener)
{
    TDWLongNumber longNumber;
    if (ConversionUtilities::CharToLongNumber(text, length, longNumber))
    {
        ConversionUtilities::RaiseLongNumberOutOfRange(longNumber);
    }
    TDWExactNumericType parsed;
    int16_t digitCount = 0;
    if (!ConversionUtilities::CharToExactNumeric(text, length, &parsed, &digitCount, listener))
    {
        return;
    }
    const SqlTypeMetadata& metadata = *target.GetMetadata();
    if (!fromApplication)
    {
        ConversionUtilities::ExactNumericToType(parsed, digitCount, ExactNumericTarget(target), metadata, listener);
        return;
    }
    if (metadata.m_isPrecisionOfValue && (0 == metadata.m_scale))
    {
        // An integer of any length (bound as described): a fraction is cut
        // as for the integer types, with 01S07.
        ConversionUtilities::FitExactNumericToType(parsed, ExactNumericTarget(target), metadata, false,
                                                   listener);
        return;
    }
    const int32_t surplus = -static_cast<int32_t>(parsed.Exponent) - metadata.m_scale;
    if (metadata.m_isScaleOfValue || (surplus <= 0))
    {
        ConversionUtilities::FitExactNumericToType(parsed, ExactNumericTarget(target), metadata, true,
                                                   listener);
        return;
    }
    // The declared whole digits, with room for every fraction digit given.
    SqlTypeMetadata widened(metadata);
    widened.m_scale = static_cast<int16_t>(metadata.m_scale + surplus);
    widened.m_precision = static_cast<int16_t>(metadata.m_precision + surplus);
    ConversionUtilities::FitExactNumericToType(parsed, ExactNumericTarget(target), widened, true, listener);
}

void SqlTextToExactNumeric(SqlData& source, bool wide, SqlData& target, IConversionListener& listener)
{
    target.SetTag(EXACT_NUMERIC_SIZE);
    ParseSqlText(source, wide, listener, [&](const char* text, uint64_t length) {
        TextToExactNumeric(text, length, target, false, listener);
    });
}

void CTextToExactNumeric(CDataWrapper& source, bool wide, SqlData& target, IConversionListener& listener)
{
    target.SetTag(EXACT_NUMERIC_SIZE);
    ParseCText(source, wide, listener, [&](const char* text, uint64_t length) {
        TextToExactNumeric(text, length, target, true, listener);
    });
}

} // namespace

void SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_NUMERIC>::Convert(SqlData& source, SqlData& target,
                                                             IConversionListener& listener)
{
    target.SetTag(EXACT_NUMERIC_SIZE);
    TDWExactNumericType value;
    std::memcpy(static_cast<void*>(&value), source.GetBuffer(), sizeof(value));
    ConversionUtilities::ExactNumericToType(value, source.GetMetadata()->m_precision, ExactNumericTarget(target),
                                            *target.GetMetadata(), listener);
}

void SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_NUMERIC>::Convert(SqlData& source, SqlData& target,
                                                          IConversionListener& listener)
{
    SqlTextToExactNumeric(source, false, target, listener);
}

void SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_NUMERIC>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                               IConversionListener& listener)
{
    CTextToExactNumeric(source, false, target, listener);
}

void SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_NUMERIC>::Convert(SqlData& source, SqlData& target,
                                                           IConversionListener& listener)
{
    SqlTextToExactNumeric(source, true, target, listener);
}

void SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_NUMERIC>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                                IConversionListener& listener)
{
    CTextToExactNumeric(source, true, target, listener);
}

} // namespace Support
} // namespace Orvel
