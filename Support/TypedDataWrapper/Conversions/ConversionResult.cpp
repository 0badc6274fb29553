/*
 * Keeps one constant set of conversion outcomes and turns an outcome into a diagnostic. The Get
 * functions return references into that set, and the New functions return heap copies of the same
 * entries. RaiseAsDiagnostic maps a result's code to an SQLSTATE, then posts a warning or throws.
 * The set is built at the first request for any entry and stays for the life of the process.
 */
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"

#include <string>
#include <vector>

#include "Support/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/InvalidArgumentException.h"
#include "Support/NumberConverter.h"
#include "Support/SupportException.h"

namespace Orvel {
namespace Support {

namespace {

// Built on first use: no constant here relies on another unit's static
// initialisation.
struct ConversionResultConstants
{
    // The position in each of these arrays equals the info value stored in the entry, because
    // PickByInfo uses the info as the subscript. Reordering the entries would hand out results
    // that name the wrong side.
    ConversionResult NumericValOutOfRange[3] = {ConversionResult::MakeNumericValOutOfRange(0),
                                                ConversionResult::MakeNumericValOutOfRange(1),
                                                ConversionResult::MakeNumericValOutOfRange(2)};
    ConversionResult FractionalTrunc[3] = {ConversionResult::MakeFractionalTrunc(0),
                                           ConversionResult::MakeFractionalTrunc(1),
                                           ConversionResult::MakeFractionalTrunc(2)};
    ConversionResult IntervalFieldOverflow[3] = {ConversionResult::MakeIntervalFieldOverflow(0),
                                                 ConversionResult::MakeIntervalFieldOverflow(1),
                                                 ConversionResult::MakeIntervalFieldOverflow(2)};
    ConversionResult ConvLogicError{u"ConvLogicError", COMPONENT_ID_SUPPORT, CONV_LOGIC_ERROR};
    ConversionResult InvalidDatetimeFormat{u"InvalidDatetimeFormat", COMPONENT_ID_SUPPORT,
                                           CONV_INVALID_DATETIME_FORMAT};
    ConversionResult InvalidDatetimeValue{u"InvalidDatetimeValue", COMPONENT_ID_SUPPORT,
                                          CONV_INVALID_DATETIME_VALUE};
    ConversionResult DatetimeFieldOverflow{u"DatetimeFieldOverflow", COMPONENT_ID_SUPPORT,
                                           CONV_DATETIME_FIELD_OVERFLOW};
    ConversionResult ConvInvalidData{u"ConvInvalidData", COMPONENT_ID_SUPPORT, CONV_INVALID_DATA};
    ConversionResult StrRightTrunc{u"StrRightTrunc", COMPONENT_ID_SUPPORT, CONV_STRING_RIGHT_TRUNCATION};
    // Has the same code as NumericValOutOfRange and differs in its message key, so both are raised
    // as 22003. Its overflow info stays unspecified.
    ConversionResult LongNumberOutOfRange{u"LongNumberOutOfRange", COMPONENT_ID_SUPPORT,
                                          CONV_NUMERIC_VALUE_OUT_OF_RANGE};
    ConversionResult StrRightTruncErr{u"StrRightTruncErr", COMPONENT_ID_SUPPORT,
                                      CONV_STRING_RIGHT_TRUNCATION_ERROR};
    // Shares the interval overflow code, so it is raised with the same SQLSTATE as
    // IntervalFieldOverflow but with its own message.
    ConversionResult InvalidLeadingPrecision{u"InvalidLeadingPrecision", COMPONENT_ID_SUPPORT,
                                             CONV_INTERVAL_FIELD_OVERFLOW};
    ConversionResult InvalidCharValForCast{u"InvalidCharValForCast", COMPONENT_ID_SUPPORT,
                                           CONV_INVALID_CHAR_VALUE_FOR_CAST};
    ConversionResult OutOfMemoryError{u"OutOfMemoryError", COMPONENT_ID_SUPPORT, CONV_OUT_OF_MEMORY};
    ConversionResult InvalidMultiFieldIntervalConversion{u"InvalidMultiFieldIntervalConversion",
                                                         COMPONENT_ID_SUPPORT,
                                                         CONV_INVALID_MULTI_FIELD_INTERVAL_CONVERSION};
    // Made by a helper because the constructors set Flag to 0 and this entry needs 1. It is also
    // the one entry here that belongs to the ODBC component.
    ConversionResult NullIndPtrNotSupplied = MakeNullIndPtrNotSupplied();

    static ConversionResult MakeNullIndPtrNotSupplied()
    {
        ConversionResult result(u"NullIndPtrNotSupplied", COMPONENT_ID_ODBC, CONV_NULL_INDICATOR_NOT_SUPPLIED);
        result.Flag = 1;
        return result;
    }
};

// The first call builds the whole set, so asking for one result also creates the others; later
// calls only read the pointer.
const ConversionResultConstants& Constants()
{
    // Never destroyed: conversions may still run while the process exits.
    static const ConversionResultConstants* const s_constants = new ConversionResultConstants();
    return *s_constants;
}

// Taking the array by reference keeps its size of 3 in the type, so an array of another size does
// not compile. An info of -1 or 3 throws, with the name of the caller's parameter in the message,
// instead of reading past the array.
const ConversionResult& PickByInfo(const ConversionResult (&results)[3], int32_t info, const char16_t* parameterName)
{
    if (info < 0 || info > 2)
    {
        throw InvalidArgumentException(
            SupportErrorInfo(SupportError::InvalidArgumentParam),
            std::vector<orvel_wstring>{parameterName});
    }
    return results[info];
}

// Column and row as message parameters: decimal text, or "Unknown" for 0.
std::vector<orvel_wstring> PositionParameters(int16_t columnNumber, int64_t rowNumber)
{
    // The order is column, then row, and the message text relies on it. Column 3 with row 0 gives
    // "3" and "Unknown".
    return {0 == columnNumber ? orvel_wstring(u"Unknown") : NumberConverter::ConvertInt32ToWString(columnNumber),
            0 == rowNumber ? orvel_wstring(u"Unknown") : NumberConverter::ConvertInt64ToWString(rowNumber)};
}

} // namespace

// Both info fields start as unspecified and there is no custom state; the Make functions and the
// custom constructor fill in what differs.
ConversionResult::ConversionResult(const orvel_wstring& messageKey, int32_t componentId, int32_t code)
    : MessageKey(messageKey),
      Flag(0),
      ComponentID(componentId),
      ConversionResultCode(code),
      OverflowInfo(CONV_INFO_UNSPECIFIED),
      FractionalTruncationInfo(CONV_INFO_UNSPECIFIED),
      CustomState(nullptr)
{
}

// Only the pointer to the state is kept, so the characters must outlive the result. The code is
// CONV_CUSTOM, which tells RaiseAsDiagnostic to take the SQLSTATE from that text.
ConversionResult::ConversionResult(const orvel_wstring& messageKey, int32_t componentId, const char* customState)
    : ConversionResult(messageKey, componentId, CONV_CUSTOM)
{
    CustomState = customState;
}

// Stores the info without checking it; the range check is made when a result is picked from the
// shared set.
ConversionResult ConversionResult::MakeNumericValOutOfRange(int32_t overflowInfo)
{
    ConversionResult result(u"NumericValOutOfRange", COMPONENT_ID_SUPPORT, CONV_NUMERIC_VALUE_OUT_OF_RANGE);
    result.OverflowInfo = overflowInfo;
    return result;
}

// The side goes into FractionalTruncationInfo, while OverflowInfo stays unspecified, so a reader
// must look at the field that matches the code.
ConversionResult ConversionResult::MakeFractionalTrunc(int32_t fractionalTruncationInfo)
{
    ConversionResult result(u"FractionalTrunc", COMPONENT_ID_SUPPORT, CONV_FRACTIONAL_TRUNCATION);
    result.FractionalTruncationInfo = fractionalTruncationInfo;
    return result;
}

ConversionResult ConversionResult::MakeIntervalFieldOverflow(int32_t overflowInfo)
{
    ConversionResult result(u"IntervalFieldOverflow", COMPONENT_ID_SUPPORT, CONV_INTERVAL_FIELD_OVERFLOW);
    result.OverflowInfo = overflowInfo;
    return result;
}

// The reference points into the shared set, so it stays valid for the whole process and must not
// be deleted. An info outside 0 to 2 throws.
const ConversionResult& ConversionResult::GetNumericValOutOfRange(int32_t overflowInfo)
{
    return PickByInfo(Constants().NumericValOutOfRange, overflowInfo, u"in_overflowInfo");
}

const ConversionResult& ConversionResult::GetFractionalTrunc(int32_t fractionalTruncationInfo)
{
    return PickByInfo(Constants().FractionalTrunc, fractionalTruncationInfo, u"in_fractionalTruncationInfo");
}

const ConversionResult& ConversionResult::GetIntervalFieldOverflow(int32_t overflowInfo)
{
    return PickByInfo(Constants().IntervalFieldOverflow, overflowInfo, u"in_overflowInfo");
}

const ConversionResult& ConversionResult::GetConvLogicError() { return Constants().ConvLogicError; }
const ConversionResult& ConversionResult::GetInvalidDatetimeFormat() { return Constants().InvalidDatetimeFormat; }
const ConversionResult& ConversionResult::GetInvalidDatetimeValue() { return Constants().InvalidDatetimeValue; }
const ConversionResult& ConversionResult::GetDatetimeFieldOverflow() { return Constants().DatetimeFieldOverflow; }
const ConversionResult& ConversionResult::GetConvInvalidData() { return Constants().ConvInvalidData; }
const ConversionResult& ConversionResult::GetStrRightTrunc() { return Constants().StrRightTrunc; }
const ConversionResult& ConversionResult::GetLongNumberOutOfRange()
{
    return Constants().LongNumberOutOfRange;
}
const ConversionResult& ConversionResult::GetStrRightTruncErr() { return Constants().StrRightTruncErr; }
const ConversionResult& ConversionResult::GetInvalidLeadingPrecision() { return Constants().InvalidLeadingPrecision; }
const ConversionResult& ConversionResult::GetInvalidCharValForCast() { return Constants().InvalidCharValForCast; }
const ConversionResult& ConversionResult::GetOutOfMemoryError() { return Constants().OutOfMemoryError; }
const ConversionResult& ConversionResult::GetInvalidMultiFieldIntervalConversion()
{
    return Constants().InvalidMultiFieldIntervalConversion;
}
const ConversionResult& ConversionResult::GetNullIndPtrNotSupplied() { return Constants().NullIndPtrNotSupplied; }

// Returns a copy that the caller owns and must delete, unlike the Get function it copies from. A
// bad info throws from that Get call, so no object is returned.
ConversionResult* ConversionResult::NewNumericValOutOfRange(int32_t overflowInfo)
{
    return new ConversionResult(GetNumericValOutOfRange(overflowInfo));
}

ConversionResult* ConversionResult::NewFractionalTrunc(int32_t fractionalTruncationInfo)
{
    return new ConversionResult(GetFractionalTrunc(fractionalTruncationInfo));
}

ConversionResult* ConversionResult::NewIntervalFieldOverflow(int32_t overflowInfo)
{
    return new ConversionResult(GetIntervalFieldOverflow(overflowInfo));
}

ConversionResult* ConversionResult::NewInvalidDatetimeValue() { return new ConversionResult(GetInvalidDatetimeValue()); }
ConversionResult* ConversionResult::NewDatetimeFieldOverflow() { return new ConversionResult(GetDatetimeFieldOverflow()); }
ConversionResult* ConversionResult::NewStrRightTrunc() { return new ConversionResult(GetStrRightTrunc()); }
ConversionResult* ConversionResult::NewStrRightTruncErr() { return new ConversionResult(GetStrRightTruncErr()); }
ConversionResult* ConversionResult::NewInvalidLeadingPrecision()
{
    return new ConversionResult(GetInvalidLeadingPrecision());
}
ConversionResult* ConversionResult::NewInvalidCharValForCast()
{
    return new ConversionResult(GetInvalidCharValForCast());
}
ConversionResult* ConversionResult::NewInvalidMultiFieldIntervalConversion()
{
    return new ConversionResult(GetInvalidMultiFieldIntervalConversion());
}

// Returns normally only for the two truncation warnings; every other code ends in an exception, so
// code after a call runs only when the value was delivered with a loss at most. A column or row of
// 0 means the position is not known.
void ConversionResult::RaiseAsDiagnostic(IWarningListener* listener, int16_t columnNumber, int64_t rowNumber) const
{
    const int32_t column = columnNumber;
    DiagState state;
    // A case either finishes by itself or sets the state and breaks to the common throw at the
    // end.
    switch (ConversionResultCode)
    {
    case CONV_STRING_RIGHT_TRUNCATION:
    case CONV_FRACTIONAL_TRUNCATION:
        // Without a listener the warning is dropped and the call still returns as usual.
        if (nullptr != listener)
        {
            listener->PostWarning(CONV_STRING_RIGHT_TRUNCATION == ConversionResultCode ? DIAG_01004 : DIAG_01S07,
                                  ComponentID, MessageKey, rowNumber, column);
        }
        return;
    case CONV_NUMERIC_VALUE_OUT_OF_RANGE:
        // This message takes the position as text parameters, and the exception also gets row and
        // column as numbers.
        throw ErrorException(DIAG_22003, ComponentID, MessageKey, PositionParameters(columnNumber, rowNumber),
                             rowNumber, column);
    case CONV_CUSTOM:
    {
        // Constructing a std::string from a null pointer is undefined, so a missing state becomes
        // an empty string.
        const std::string customState = nullptr == CustomState ? std::string() : std::string(CustomState);
        // The code is CONV_CUSTOM for all of these, so the message key has to tell whether the
        // text expects the column and row parameters.
        if (MessageKey == orvel_wstring(u"NumericValOutOfRange"))
        {
            throw ErrorException(customState, ComponentID, MessageKey, PositionParameters(columnNumber, rowNumber),
                                 rowNumber, column);
        }
        throw ErrorException(customState, ComponentID, MessageKey, rowNumber, column);
    }
    case CONV_LOGIC_ERROR:
    case CONV_INVALID_DATA:
        state = DIAG_HY000;
        break;
    case CONV_INVALID_DATETIME_FORMAT:
    // A malformed datetime and one with an invalid value share a state; only the message key tells
    // them apart.
    case CONV_INVALID_DATETIME_VALUE:
        state = DIAG_22007;
        break;
    case CONV_DATETIME_FIELD_OVERFLOW:
        state = DIAG_22008;
        break;
    case CONV_INVALID_MULTI_FIELD_INTERVAL_CONVERSION:
        state = DIAG_07006;
        break;
    // The error form of right truncation throws 22001, while CONV_STRING_RIGHT_TRUNCATION above
    // only warns with 01004.
    case CONV_STRING_RIGHT_TRUNCATION_ERROR:
        state = DIAG_22001;
        break;
    case CONV_INTERVAL_FIELD_OVERFLOW:
        state = DIAG_22015;
        break;
    case CONV_INVALID_CHAR_VALUE_FOR_CAST:
        state = DIAG_22018;
        break;
    case CONV_OUT_OF_MEMORY:
        state = DIAG_HY013;
        break;
    // A code without a case is a fault of the caller, so it is thrown as a SupportException rather
    // than as a diagnostic with an SQLSTATE chosen here.
    default:
        // The ODBC layer handles "NullIndPtrNotSupplied" itself; code 14 is reserved.
        throw SupportException(SupportError::DataConvAlgorithmError);
    }
    // These messages take no position parameters; row and column travel only as numbers in the
    // exception.
    throw ErrorException(state, ComponentID, MessageKey, rowNumber, column);
}

} // namespace Support
} // namespace Orvel
