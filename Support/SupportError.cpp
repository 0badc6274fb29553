/*
 * Turns a support error code into its diagnostic state and message key, and builds the record from
 * which an exception is raised. Lookup is by position, so the rows must stay in the order of the
 * enumeration, and SUPPORT_ERROR_COUNT must grow together with both. A row left out at the end
 * would still compile, but would be zero-filled and carry a null key.
 */
#include "Support/SupportError.h"

#include <cassert>

namespace Orvel {
namespace Support {

namespace {

// Constant-initialised: usable from any static initialiser.
constexpr SupportErrorTableEntry s_supportErrorTable[SUPPORT_ERROR_COUNT] = {
    {0, DIAG_01004, "StrRightTrunc"},
    {1, DIAG_01S07, "FractionalTrunc"},
    {2, DIAG_07006, "RestrictedDataTypeAttrViolation"},
    {3, DIAG_07006, "InvalidMultiFieldIntervalConversion"},
    {4, DIAG_22001, "StrRightTruncErr"},
    {5, DIAG_22003, "NumericValOutOfRange"},
    {6, DIAG_22007, "InvalidDatetimeFormat"},
    {7, DIAG_22007, "InvalidDateFormat"},
    {8, DIAG_22007, "InvalidTimeFormat"},
    {9, DIAG_22007, "InvalidTimestampFormat"},
    {10, DIAG_22007, "InvalidDatetimeValue"},
    {11, DIAG_22007, "InvalidDateValue"},
    {12, DIAG_22007, "InvalidTimeValue"},
    {13, DIAG_22007, "InvalidTimestampValue"},
    {14, DIAG_22007, "InvalidYearMonthIntervalValue"},
    {15, DIAG_22007, "InvalidDayHourIntervalValue"},
    {16, DIAG_22007, "InvalidDayMinuteIntervalValue"},
    {17, DIAG_22007, "InvalidDaySecondIntervalValue"},
    {18, DIAG_22007, "InvalidHourMinuteIntervalValue"},
    {19, DIAG_22007, "InvalidHourSecondIntervalValue"},
    {20, DIAG_22007, "InvalidMinuteSecondIntervalValue"},
    {21, DIAG_22007, "InvalidSecondIntervalValue"},
    {22, DIAG_22007, "InvalidSingleFieldIntervalValue"},
    {23, DIAG_22008, "IntervalArithOverflow"},
    {24, DIAG_22008, "DatetimeFieldOverflow"},
    {25, DIAG_22015, "IntervalFieldOverflow"},
    {26, DIAG_22015, "LeadingPrecisionExceeded"},
    {27, DIAG_22015, "FractionalPrecisionExceeded"},
    {28, DIAG_22018, "InvalidCharValForCast"},
    {29, DIAG_22018, "InvalidGuidValue"},
    {30, DIAG_HY000, "ConvInvalidData"},
    {31, DIAG_HY000, "ConvLogicError"},
    {32, DIAG_HY000, "InvalidArgument"},
    {33, DIAG_HY000, "InvalidArgumentParam"},
    {34, DIAG_HY000, "InvalidOperation"},
    {35, DIAG_HY000, "DataConvAlgorithmError"},
    {36, DIAG_HY000, "DataConvNotSupported"},
    {37, DIAG_HY000, "DataConvAlgorithmNotSupported"},
    {38, DIAG_HY000, "ErrSemaphoreMaxValue"},
    {39, DIAG_HY000, "ErrSemaphoreInit"},
    {40, DIAG_HY000, "TDWTypeNotFoundForCType"},
    {41, DIAG_22003, "TDWNumericArithmeticError"},
    {42, DIAG_HY000, "TDWNumericOperationOnInvalid"},
    {43, DIAG_HY000, "TDWNumericStringError"},
    {44, DIAG_HY000, "TDWNumericValueError"},
    {45, DIAG_HY000, "TDWNumericOutOfRangeError"},
    {46, DIAG_HY000, "TDWTypeNotFoundForSqlType"},
    {47, DIAG_HY000, "UnexpectedBufferEnd"},
    {48, DIAG_HY000, "DetectedBufferDescriptorLoop"},
    {49, DIAG_HY000, "CannotGenerateHandle"},
    {50, DIAG_HY000, "WarningListenerNotValid"},
    {51, DIAG_HY000, "PrecLessThanZero"},
    {52, DIAG_HY000, "MaxPrecisionExceeded"},
    {53, DIAG_HY000, "ScaleLessThanZero"},
    {54, DIAG_HY000, "HandleInsertionFailed"},
    {55, DIAG_HY000, "SQLTDWTypeNotSupported"},
    {56, DIAG_HY000, "SQLTypeNotSupported"},
    {57, DIAG_HY004, "InvalidParamSqlDataType"},
    {58, DIAG_HY013, "OutOfMemoryError"},
    {59, DIAG_HY013, "OutOfMemToSerialize"},
    {60, DIAG_HY000, "IntegratedSecurityAuthFailed"},
    {61, DIAG_HY000, "FailedToAcquireCredentials"},
    {62, DIAG_HY000, "GSSAPILoadFailed"},
    {63, DIAG_HY000, "ThreadImpersonationFailed"},
    {64, DIAG_HY000, "FailedToGetUsername"},
    {65, DIAG_HY000, "SecurityContextInProgress"},
    {66, DIAG_HY000, "NoSecurityAPI"},
    {67, DIAG_22003, "TDWLongNumberOutOfRange"},
};

} // namespace

// The reference points into static storage and stays valid for the whole run.
// NumericValOutOfRange, code 5, yields the row with DIAG_22003.
const SupportErrorTableEntry& GetSupportErrorTableEntry(SupportError error)
{
    const int32_t code = static_cast<int32_t>(error);
    // Callers pass only the enumeration's constants.
    assert((0 <= code) && (code < SUPPORT_ERROR_COUNT));
    // The row is chosen by its index alone; m_code plays no part in the lookup.
    return s_supportErrorTable[code];
}

// Delegates with the two fields of one row. The row is fetched twice because a delegating
// initialiser has no place for a local, and each fetch is only an array index.
SupportErrorInfo::SupportErrorInfo(SupportError error)
    : SupportErrorInfo(GetSupportErrorTableEntry(error).m_diagState, GetSupportErrorTableEntry(error).m_messageKey)
{}

// asciiKey must be non-null and zero-terminated. Its characters are copied into m_messageKey, so
// the caller's text need not outlive the constructor.
SupportErrorInfo::SupportErrorInfo(DiagState diagState, const char* asciiKey)
    : m_diagState(diagState), m_rowNumber(-1), m_columnNumber(-1)
{
    // Keys are ASCII: widened unit by unit, independent of the ANSI encoding
    // (an ASCII-incompatible ANSI encoding would otherwise garble them).
    size_t length = 0;
    while ('\0' != asciiKey[length])
    {
        ++length;
    }
    // GetBuffer takes a size in bytes, while ReleaseBuffer below takes a length in units:
    // "StrRightTrunc" has 13 characters, so 26 is passed here and 13 there.
    char16_t* buffer = m_messageKey.GetBuffer(static_cast<int32_t>(length * 2));
    for (size_t i = 0; i < length; ++i)
    {
        // Going through unsigned char prevents sign extension where char is signed; a byte 0xE9
        // would otherwise become 0xFFE9.
        buffer[i] = static_cast<char16_t>(static_cast<unsigned char>(asciiKey[i]));
    }
    // Ends the direct write and sets the final length, so it must follow the loop. An empty key
    // passes zero to both calls.
    m_messageKey.ReleaseBuffer(static_cast<int32_t>(length));
}

} // namespace Support
} // namespace Orvel
