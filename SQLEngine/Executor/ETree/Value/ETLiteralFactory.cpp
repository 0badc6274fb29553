/*
 * Builds the execution node for one literal from its text and SQL type metadata. MakeLiteralNode
 * sends character types straight to a text node, then switches on the SQL type: each case picks a
 * converter or record class, and small templates wrap the value in an ETFixedLiteral of that exact
 * C++ type. Failure takes two forms: text that a converter or a range test refuses throws, while a
 * type without a case, or binary text that cannot be read, yields a null pointer the caller must
 * test for.
 */
#include "SQLEngine/Executor/ETree/Value/ETLiteralFactory.h"

#include <sqlext.h>

#include <cmath>

#include "SQLEngine/AETree/Value/AELiteral.h"
#include "Support/NumberConverter.h"
#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

namespace {

using Support::AutoPtr;
using Support::NumberConverter;
using Support::orvel_wstring;

// The argument's type picks the node class, and that node later copies sizeof(T) bytes into the
// caller's holder, so T must fit the SQL type exactly. Returning the base pointer also gives both
// arms of the ?: calls below one type; choosing between bare values instead would turn int and
// unsigned int into unsigned int for both.
template <typename T> AutoPtr<ETLiteral> Fixed(const T& value)
{
    return AutoPtr<ETLiteral>(new ETFixedLiteral<T>(value));
}

// A record parsed by its Set(text).
template <typename T> AutoPtr<ETLiteral> Parsed(const orvel_wstring& text)
{
    T value;
    value.Set(text);
    return Fixed(value);
}

// A datetime whose text has the right form but names no date or time (a
// 13th month, a 25th hour) is refused, never kept as an invalid record.
template <typename T>
AutoPtr<ETLiteral> ParsedDatetime(const orvel_wstring& text, Support::SupportError error)
{
    T value;
    value.Set(text);
    if (!value.IsValid())
    {
        throw Support::SupportException(error, {text});
    }
    return Fixed(value);
}

// A floating literal within its type's range: 1E40 as REAL or 1E309 as
// DOUBLE is out of range, never stored as infinity.
template <typename F> AutoPtr<ETLiteral> Floating(F value, const orvel_wstring& text)
{
    // NaN fails this test too and is reported as the same overflow.
    if (!std::isfinite(value))
    {
        throw Support::SupportException(
            Support::SupportErrorInfo(Support::DIAG_22003, "StrToNumConvFailedOverflow"), {text});
    }
    return Fixed(value);
}

} // namespace

AutoPtr<ETLiteral> MakeLiteralNode(const orvel_wstring& text, const Support::SqlTypeMetadata& metadata)
{
    if (metadata.IsCharacterOrWide())
    {
        return AutoPtr<ETLiteral>(new ETVariableLiteral(text));
    }
    const bool isUnsigned = metadata.m_isUnsigned;
    // Only the interval cases read this field and the next: DAY TO MINUTE takes just the leading
    // precision, DAY TO SECOND also the fractional one.
    const int64_t leading = metadata.m_lengthOrIntervalPrecision;
    const int16_t fraction = metadata.m_precision;
    switch (metadata.GetSqlType())
    {
    // Only the text reaches the record; the metadata's precision and scale are not applied here.
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return Parsed<Support::TDWExactNumericType>(text);
    case SQL_INTEGER:
        return isUnsigned ? Fixed(NumberConverter::ConvertWStringToUInt32(text))
                          : Fixed(NumberConverter::ConvertWStringToInt32(text));
    case SQL_SMALLINT:
        return isUnsigned ? Fixed(NumberConverter::ConvertWStringToUInt16(text))
                          : Fixed(NumberConverter::ConvertWStringToInt16(text));
    case SQL_TINYINT:
        return isUnsigned ? Fixed(NumberConverter::ConvertWStringToUInt8(text))
                          : Fixed(NumberConverter::ConvertWStringToInt8(text));
    case SQL_BIGINT:
        // The casts matter where int64_t is long: ETFixedLiteral is instantiated for long long,
        // not long, so without them GetLogString would have no definition to link to.
        return isUnsigned
                   ? Fixed(static_cast<unsigned long long>(NumberConverter::ConvertWStringToUInt64(text)))
                   : Fixed(static_cast<long long>(NumberConverter::ConvertWStringToInt64(text)));
    case SQL_REAL:
        return Floating(NumberConverter::ConvertWStringToFloat(text), text);
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return Floating(NumberConverter::ConvertWStringToDouble(text), text);
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return ParsedDatetime<Support::TDWDate>(text, Support::SupportError::InvalidDateValue);
    case SQL_TIME:
    case SQL_TYPE_TIME:
        return ParsedDatetime<Support::TDWTime>(text, Support::SupportError::InvalidTimeValue);
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return ParsedDatetime<Support::TDWTimestamp>(text, Support::SupportError::InvalidTimestampValue);
    case SQL_INTERVAL_YEAR:
    case SQL_INTERVAL_MONTH:
    case SQL_INTERVAL_DAY:
    case SQL_INTERVAL_HOUR:
    case SQL_INTERVAL_MINUTE:
        // The five single-field intervals share one record class, which is not told here which
        // field it holds.
        return Fixed(Support::TDWSingleFieldInterval(text, leading));
    case SQL_INTERVAL_SECOND:
        return Fixed(Support::TDWSecondInterval(text, leading, fraction));
    case SQL_INTERVAL_YEAR_TO_MONTH:
        return Fixed(Support::TDWYearMonthInterval(text, leading));
    case SQL_INTERVAL_DAY_TO_HOUR:
        return Fixed(Support::TDWDayHourInterval(text, leading));
    case SQL_INTERVAL_DAY_TO_MINUTE:
        return Fixed(Support::TDWDayMinuteInterval(text, leading));
    case SQL_INTERVAL_DAY_TO_SECOND:
        return Fixed(Support::TDWDaySecondInterval(text, leading, fraction));
    case SQL_INTERVAL_HOUR_TO_MINUTE:
        return Fixed(Support::TDWHourMinuteInterval(text, leading));
    case SQL_INTERVAL_HOUR_TO_SECOND:
        return Fixed(Support::TDWHourSecondInterval(text, leading, fraction));
    case SQL_INTERVAL_MINUTE_TO_SECOND:
        return Fixed(Support::TDWMinuteSecondInterval(text, leading, fraction));
    case SQL_GUID:
        return Parsed<Support::TDWGuid>(text);
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
    {
        std::string bytes;
        // The condition runs before either arm, so the bytes are complete when they are moved into
        // the node.
        return AELiteral::ReadBinaryText(text, bytes)
                   ? AutoPtr<ETLiteral>(new ETBinaryLiteral(std::move(bytes)))
                   : AutoPtr<ETLiteral>();
    }
    default:
        return AutoPtr<ETLiteral>();
    }
}

} // namespace SQLEngine
} // namespace Orvel
