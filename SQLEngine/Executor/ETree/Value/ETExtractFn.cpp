/*
 * Computes EXTRACT in two stages that do not depend on each other's types. An overload of FieldsOf
 * turns the fetched timestamp or interval record into FieldValues, a common form of magnitudes,
 * presence flags, one sign and a fraction. WriteField then picks the requested field from that
 * form and copies the result bytes into the caller's buffer. RetrieveData joins the two: it
 * fetches the second argument, answers NULL at once for a NULL value, and otherwise passes the
 * argument's own metadata along, because the precision and the type name in an error come from
 * there.
 */
#include "SQLEngine/Executor/ETree/Value/ETExtractFn.h"

#include <sqlext.h>

#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

// Indexed by ETExtractType, so the order must follow the enum's values 0 to 5. FIELD_NONE is 6 and
// serves as the array size; it has no entry of its own.
const char16_t* const FIELD_NAMES[FIELD_NONE] = {u"YEAR", u"MONTH", u"DAY", u"HOUR", u"MINUTE", u"SECOND"};

// The fields a value has, as magnitudes, with the fraction of its seconds.
struct FieldValues
{
    // Tells a field the type lacks from one that is merely zero: the hour of a day-to-hour
    // interval may be 0 and is still present.
    bool m_has[FIELD_NONE] = {};
    uint32_t m_value[FIELD_NONE] = {};
    uint32_t m_fraction = 0;
    bool m_isNegative = false;
    // Set when the record holds one number without saying which field it is. The number then sits
    // in the FIELD_YEAR slot and m_has stays all false.
    bool m_isSingleField = false;

    void Set(ETExtractType field, uint32_t value)
    {
        m_has[field] = true;
        m_value[field] = value;
    }
};

// A field left out of the list keeps m_has false, which WriteField later turns into the error for
// a missing field.
FieldValues Fields(bool isNegative, uint32_t fraction,
                   std::initializer_list<std::pair<ETExtractType, uint32_t>> values)
{
    FieldValues f;
    for (const auto& value : values)
    {
        f.Set(value.first, value.second);
    }
    f.m_fraction = fraction;
    f.m_isNegative = isNegative;
    return f;
}

FieldValues FieldsOf(const TDWSingleFieldInterval& v)
{
    FieldValues f = Fields(v.IsNegative, 0, {});
    f.m_isSingleField = true;
    // The slot is only a carrier here. It is written directly and not through Set, so that the
    // value is not marked as a year.
    f.m_value[FIELD_YEAR] = v.Value;
    return f;
}

FieldValues FieldsOf(const TDWYearMonthInterval& v)
{
    return Fields(v.IsNegative, 0, {{FIELD_YEAR, v.Year}, {FIELD_MONTH, v.Month}});
}

FieldValues FieldsOf(const TDWDayHourInterval& v)
{
    return Fields(v.IsNegative, 0, {{FIELD_DAY, v.Day}, {FIELD_HOUR, v.Hour}});
}

FieldValues FieldsOf(const TDWDayMinuteInterval& v)
{
    return Fields(v.IsNegative, 0, {{FIELD_DAY, v.Day}, {FIELD_HOUR, v.Hour}, {FIELD_MINUTE, v.Minute}});
}

FieldValues FieldsOf(const TDWDaySecondInterval& v)
{
    return Fields(
        v.IsNegative, v.Fraction,
        {{FIELD_DAY, v.Day}, {FIELD_HOUR, v.Hour}, {FIELD_MINUTE, v.Minute}, {FIELD_SECOND, v.Second}});
}

FieldValues FieldsOf(const TDWHourMinuteInterval& v)
{
    return Fields(v.IsNegative, 0, {{FIELD_HOUR, v.Hour}, {FIELD_MINUTE, v.Minute}});
}

FieldValues FieldsOf(const TDWHourSecondInterval& v)
{
    return Fields(v.IsNegative, v.Fraction,
                  {{FIELD_HOUR, v.Hour}, {FIELD_MINUTE, v.Minute}, {FIELD_SECOND, v.Second}});
}

FieldValues FieldsOf(const TDWMinuteSecondInterval& v)
{
    return Fields(v.IsNegative, v.Fraction, {{FIELD_MINUTE, v.Minute}, {FIELD_SECOND, v.Second}});
}

FieldValues FieldsOf(const TDWSecondInterval& v)
{
    return Fields(v.IsNegative, v.Fraction, {{FIELD_SECOND, v.Second}});
}

// The year of a timestamp is signed: its magnitude and sign are kept apart
// like an interval's.
FieldValues FieldsOf(const TDWTimestamp& v)
{
    // The year is widened before it is negated, so year -44 gives the magnitude 44, and the sign
    // travels separately in m_isNegative.
    const uint32_t year = static_cast<uint32_t>((v.Year < 0) ? -int32_t(v.Year) : v.Year);
    return Fields(v.Year < 0, v.Fraction,
                  {{FIELD_YEAR, year},
                   {FIELD_MONTH, v.Month},
                   {FIELD_DAY, v.Day},
                   {FIELD_HOUR, v.Hour},
                   {FIELD_MINUTE, v.Minute},
                   {FIELD_SECOND, v.Second}});
}

// Writes the field of the value into the request; the shared part of every
// instance. type is the value's type: its precision is the number of
// fraction digits kept of the seconds (and counts the units of an
// interval's fraction; a timestamp's fraction is in nanoseconds).
void WriteField(const FieldValues& fields, ETExtractType field, bool isTimestamp,
                const SqlTypeMetadata& type, ETDataRequest& request)
{
    // The buffer must have room for an int32_t, or for a whole TDWExactNumericType when the field
    // is SECOND.
    void* out = request.GetData()->GetBuffer();
    // This has to come before the presence test below, which would reject a single-field interval
    // for every field.
    if (fields.m_isSingleField)
    {
        const int32_t value = static_cast<int32_t>(fields.m_value[FIELD_YEAR]);
        const int32_t result = fields.m_isNegative ? -value : value;
        std::memcpy(out, &result, sizeof(result));
        return;
    }
    // FIELD_NONE is tested first because m_has has no element at that index; the same guard
    // protects FIELD_NAMES in the error's arguments.
    if ((FIELD_NONE == field) || !fields.m_has[field])
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidExtractType),
                                  {SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(type.GetSqlType()),
                                   orvel_wstring((FIELD_NONE == field) ? u"" : FIELD_NAMES[field])});
    }
    // A timestamp's year is the only signed field; the other timestamp fields
    // are never negative.
    const bool isNegative =
        isTimestamp ? ((FIELD_YEAR == field) && fields.m_isNegative) : fields.m_isNegative;
    // An interval's sign applies to each field: minus 1 day 2 hours gives -1 for DAY and -2 for
    // HOUR.
    if (FIELD_SECOND != field)
    {
        const int32_t value = static_cast<int32_t>(fields.m_value[field]);
        const int32_t result = isNegative ? -value : value;
        std::memcpy(out, &result, sizeof(result));
        return;
    }
    const int16_t scale = type.m_precision;
    // The fraction is an integer count of units, so its scale depends on the source. Half a second
    // is 500000000 in a timestamp (9 digits) but 500 in an interval of precision 3.
    const int16_t fractionDigits = isTimestamp ? int16_t(9) : scale;
    // Two whole digits are enough for seconds within a minute, so scale 3 gives precision 5. A
    // SECOND interval has no larger field to carry into, so its leading precision counts instead:
    // leading precision 4 with scale 3 gives 7.
    uint16_t precision = static_cast<uint16_t>(scale + 2);
    if (SQL_INTERVAL_SECOND == type.GetSqlType())
    {
        precision = static_cast<uint16_t>(scale + type.m_lengthOrIntervalPrecision);
    }
    TDWExactNumericType fraction(fields.m_fraction);
    fraction.MultiplyByTenToThePowerOf(static_cast<int16_t>(-fractionDigits));
    TDWExactNumericType seconds = TDWExactNumericType(fields.m_value[FIELD_SECOND]) + fraction;
    // A timestamp with 12 seconds and fraction 345678900 makes 12.3456789, which at scale 3 is cut
    // to 12.345.
    seconds.TruncateToPrecision(precision, scale);
    // The sign is applied once, to the finished sum, since the seconds and the fraction are both
    // magnitudes up to here.
    if (isNegative)
    {
        seconds.Negate();
    }
    std::memcpy(out, &seconds, sizeof(seconds));
}

template <typename R> constexpr bool IsTimestamp()
{
    return std::is_same<R, TDWTimestamp>::value;
}

} // namespace

// Any value outside the six fields gives an empty string, never a null pointer. The result points
// to static text, which the caller must not free.
const char16_t* GetExtractTypeName(ETExtractType field)
{
    return ((field >= FIELD_YEAR) && (field < FIELD_NONE)) ? FIELD_NAMES[field] : u"";
}

template <typename R>
ETExtractFn<R>::ETExtractFn(const std::vector<SqlTypeMetadata*>& metadata, AutoPtr<ETValueList> arguments,
                            ETExtractType field)
    : ETBinaryFnT<unsigned char, R>(metadata, std::move(arguments)), m_field(field)
{}

template <typename R> orvel_wstring ETExtractFn<R>::GetLogString() const
{
    return orvel_wstring(u"ETExtractFn");
}

template <typename R> bool ETExtractFn<R>::RetrieveData(ETDataRequest& request)
{
    // The keyword is never fetched: its field was fixed at construction.
    this->GetArgumentData(0)->SetNull(false);
    ETDataRequest& value = this->GetArgumentRequest(1);
    // The holder is used again at each evaluation, so a NULL flag left by an earlier row is
    // cleared before the fetch.
    value.GetData()->SetNull(false);
    this->GetArgument(1)->RetrieveData(value);
    if (value.GetData()->IsNull())
    {
        request.GetData()->SetNull(true);
        return false;
    }
    // m_value2 is read only after the fetch and the NULL test, when it holds the current row's
    // value.
    WriteField(FieldsOf(*this->m_value2), m_field, IsTimestamp<R>(), *value.GetMetadata(), request);
    return false;
}

// The member definitions are in this source file, so a record type used elsewhere needs a line
// here, and a FieldsOf overload to go with it.
template class ETExtractFn<TDWTimestamp>;
template class ETExtractFn<TDWSingleFieldInterval>;
template class ETExtractFn<TDWSecondInterval>;
template class ETExtractFn<TDWYearMonthInterval>;
template class ETExtractFn<TDWDayHourInterval>;
template class ETExtractFn<TDWDayMinuteInterval>;
template class ETExtractFn<TDWDaySecondInterval>;
template class ETExtractFn<TDWHourMinuteInterval>;
template class ETExtractFn<TDWHourSecondInterval>;
template class ETExtractFn<TDWMinuteSecondInterval>;

} // namespace SQLEngine
} // namespace Orvel
