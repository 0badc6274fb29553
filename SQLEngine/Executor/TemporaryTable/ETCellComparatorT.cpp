/*
 * Chooses and implements the engine's cell order for each supported SQL type.
 * MakeBuiltInCellComparator maps the type code to a comparator: a collation's comparer for
 * characters, plain bytes for binary, and an ETCellComparatorT for the fixed-width records. The
 * latter copies both values out of their cells and calls CompareValues, whose generic form needs
 * only operator<. Specialisations replace that form where the type needs another order or can be
 * compared field by field.
 */
#include "SQLEngine/Executor/TemporaryTable/ETCellComparatorT.h"

#include <cmath>

#include "DSI/DSIDefaultCollation.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/TemporaryTable/ETBinaryCellComparator.h"
#include "SQLEngine/Executor/TemporaryTable/ETCharCellComparator.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

// Values count as equal when neither is less than the other, so Value needs no other operator. The
// second test runs only if the first fails.
template <typename Value> int32_t ByLessThan(const Value& left, const Value& right)
{
    if (left < right)
    {
        return -1;
    }
    return (right < left) ? 1 : 0;
}

// NaN equals NaN and follows every number, so that sorts and indexes see a
// strict weak order.
template <typename Float> int32_t CompareFloating(Float left, Float right)
{
    const bool leftIsNaN = std::isnan(left);
    const bool rightIsNaN = std::isnan(right);
    if (leftIsNaN || rightIsNaN)
    {
        // NaN against 1.0 gives 1, 1.0 against NaN gives -1, and two NaNs give 0. By less-than
        // alone NaN would equal both 1.0 and 2.0 although these differ, which breaks sorting.
        return (leftIsNaN == rightIsNaN) ? 0 : (leftIsNaN ? 1 : -1);
    }
    return ByLessThan(left, right);
}

// The answer is exactly -1, 0 or 1, so a caller may negate it to reverse the order.
template <typename Value> int32_t CompareFields(Value left, Value right)
{
    return (left < right) ? -1 : ((right < left) ? 1 : 0);
}

template <typename Value> AutoPtr<ICellComparator> Make()
{
    return AutoPtr<ICellComparator>(new ETCellComparatorT<Value>());
}

} // namespace

template <typename Value> int32_t ETCellComparatorT<Value>::CompareValues(const Value& left, const Value& right)
{
    return ByLessThan(left, right);
}

template <> int32_t ETCellComparatorT<float>::CompareValues(const float& left, const float& right)
{
    return CompareFloating(left, right);
}

template <> int32_t ETCellComparatorT<double>::CompareValues(const double& left, const double& right)
{
    return CompareFloating(left, right);
}

// One three-way comparison where two less-thans would align the exponents twice.
template <>
int32_t ETCellComparatorT<TDWExactNumericType>::CompareValues(const TDWExactNumericType& left,
                                                              const TDWExactNumericType& right)
{
    // The codes of Compare are centred on 2, so the subtraction turns 1, 2 and 3 into -1, 0 and 1.
    return TDWExactNumericType::Compare(left, right) - 2;
}

template <> int32_t ETCellComparatorT<TDWDate>::CompareValues(const TDWDate& left, const TDWDate& right)
{
    // The most significant field decides first, and a later one counts only on a tie: 2023-12-31
    // against 2024-01-01 gives -1 from the year alone, though its month and day are larger.
    int32_t order = CompareFields(left.Year, right.Year);
    order = (0 != order) ? order : CompareFields(left.Month, right.Month);
    return (0 != order) ? order : CompareFields(left.Day, right.Day);
}

template <> int32_t ETCellComparatorT<TDWTime>::CompareValues(const TDWTime& left, const TDWTime& right)
{
    // As with dates, the first differing field decides; Fraction matters only when hour, minute
    // and second are all equal.
    int32_t order = CompareFields(left.Hour, right.Hour);
    order = (0 != order) ? order : CompareFields(left.Minute, right.Minute);
    order = (0 != order) ? order : CompareFields(left.Second, right.Second);
    return (0 != order) ? order : CompareFields(left.Fraction, right.Fraction);
}

// Signed interval order on the one field: negatives (negative zero
// included) first, larger magnitudes first among them.
template <>
int32_t ETCellComparatorT<TDWSingleFieldInterval>::CompareValues(const TDWSingleFieldInterval& left,
                                                                 const TDWSingleFieldInterval& right)
{
    // With different signs the magnitudes are not looked at, so negative zero against zero gives
    // -1, not 0.
    if (left.IsNegative != right.IsNegative)
    {
        return left.IsNegative ? -1 : 1;
    }
    // Value is a magnitude without its sign. For -5 against -3 the magnitudes give 1, which is
    // negated to -1, so -5 sorts first.
    const int32_t order = CompareFields(left.Value, right.Value);
    return left.IsNegative ? -order : order;
}

// The specialisations of CompareValues have to stand before these instantiations: C++ does not
// allow a member to be specialised after its generic form has been instantiated. Other source
// files see only the declaration of CompareValues and link to the code produced here, so a new
// value type needs its own line.
template class ETCellComparatorT<uint8_t>;
template class ETCellComparatorT<int8_t>;
template class ETCellComparatorT<uint16_t>;
template class ETCellComparatorT<int16_t>;
template class ETCellComparatorT<uint32_t>;
template class ETCellComparatorT<int32_t>;
template class ETCellComparatorT<uint64_t>;
template class ETCellComparatorT<int64_t>;
template class ETCellComparatorT<float>;
template class ETCellComparatorT<double>;
template class ETCellComparatorT<TDWExactNumericType>;
template class ETCellComparatorT<TDWDate>;
template class ETCellComparatorT<TDWTime>;
template class ETCellComparatorT<TDWTimestamp>;
template class ETCellComparatorT<TDWGuid>;
template class ETCellComparatorT<TDWSingleFieldInterval>;
template class ETCellComparatorT<TDWSecondInterval>;
template class ETCellComparatorT<TDWYearMonthInterval>;
template class ETCellComparatorT<TDWDayHourInterval>;
template class ETCellComparatorT<TDWDayMinuteInterval>;
template class ETCellComparatorT<TDWDaySecondInterval>;
template class ETCellComparatorT<TDWHourMinuteInterval>;
template class ETCellComparatorT<TDWHourSecondInterval>;
template class ETCellComparatorT<TDWMinuteSecondInterval>;

// The collation and isIndexKey affect character types only, and m_isUnsigned affects only TINYINT,
// SMALLINT, INTEGER and BIGINT. Each path returns a new comparator or throws.
AutoPtr<ICellComparator> MakeBuiltInCellComparator(const SqlTypeMetadata& metadata,
                                                   SharedPtr<DSI::ICollation> collation, bool isIndexKey)
{
    const bool isUnsigned = metadata.m_isUnsigned;
    switch (metadata.m_sqlType)
    {
        case 1:   // CHAR
        case 12:  // VARCHAR
        case -1:  // LONGVARCHAR
        case -8:  // WCHAR
        case -9:  // WVARCHAR
        case -10: // WLONGVARCHAR
        {
            if (collation.IsNull())
            {
                collation = DSI::GetDefaultCollation();
            }
            // Ownership of the comparer moves into whichever comparator is built below; the
            // constructor of either throws if there is none.
            AutoPtr<DSI::ICollationComparator> comparer = collation->CreateComparator(metadata.m_encoding);
            // Both classes order alike, so the flag changes only the type of the object, not the
            // result of a comparison.
            if (isIndexKey)
            {
                return AutoPtr<ICellComparator>(new ETTrimCharCellComparator(std::move(comparer)));
            }
            return AutoPtr<ICellComparator>(new ETCharCellComparator(std::move(comparer)));
        }
        case -2: // BINARY
        case -3: // VARBINARY
        case -4: // LONGVARBINARY
            return AutoPtr<ICellComparator>(new ETBinaryCellComparator());
        // BIT is read as an unsigned byte whatever m_isUnsigned says.
        case -7: // BIT
            return Make<uint8_t>();
        case -6: // TINYINT
            // Signedness has to match the stored value: the byte 0xFF is 255 as uint8_t and sorts
            // after 1, but is -1 as int8_t and sorts before it.
            return isUnsigned ? Make<uint8_t>() : Make<int8_t>();
        case 5: // SMALLINT
            return isUnsigned ? Make<uint16_t>() : Make<int16_t>();
        case 4: // INTEGER
            return isUnsigned ? Make<uint32_t>() : Make<int32_t>();
        case -5: // BIGINT
            return isUnsigned ? Make<uint64_t>() : Make<int64_t>();
        case 7: // REAL
            return Make<float>();
        // FLOAT is a double here, like DOUBLE; only REAL is single precision. Compare copies
        // sizeof(Value) bytes, so a wrong choice would also read the wrong number of bytes.
        case 6: // FLOAT
        case 8: // DOUBLE
            return Make<double>();
        case 2: // NUMERIC
        case 3: // DECIMAL
            return Make<TDWExactNumericType>();
        // Date, time and timestamp each have two type codes that lead to the same record and
        // order.
        case 9:
        case 91:
            return Make<TDWDate>();
        case 10:
        case 92:
            return Make<TDWTime>();
        case 11:
        case 93:
            return Make<TDWTimestamp>();
        case -11:
            return Make<TDWGuid>();
        // These five share one record type, and its comparison looks only at sign and Value. Both
        // cells must therefore be of the same interval type: 1 YEAR and 1 MONTH would compare
        // equal.
        case 101: // YEAR
        case 102: // MONTH
        case 103: // DAY
        case 104: // HOUR
        case 105: // MINUTE
            return Make<TDWSingleFieldInterval>();
        case 106:
            return Make<TDWSecondInterval>();
        case 107:
            return Make<TDWYearMonthInterval>();
        case 108:
            return Make<TDWDayHourInterval>();
        case 109:
            return Make<TDWDayMinuteInterval>();
        case 110:
            return Make<TDWDaySecondInterval>();
        case 111:
            return Make<TDWHourMinuteInterval>();
        case 112:
            return Make<TDWHourSecondInterval>();
        case 113:
            return Make<TDWMinuteSecondInterval>();
        default:
            throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidSqlDataType),
                                      {SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(metadata.m_sqlType)});
    }
}

} // namespace SQLEngine
} // namespace Orvel
