#pragma once

#include <cstdint>

#include "Support/DiagState.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// The support library's own errors, each named after its message key. The
// table in SupportError.cpp gives every code its DiagState and key; the
// texts live in the support library's message file (component 3).
enum class SupportError : int32_t
{
    StrRightTrunc = 0,
    FractionalTrunc = 1,
    RestrictedDataTypeAttrViolation = 2,
    InvalidMultiFieldIntervalConversion = 3,
    StrRightTruncErr = 4,
    NumericValOutOfRange = 5,
    InvalidDatetimeFormat = 6,
    InvalidDateFormat = 7,
    InvalidTimeFormat = 8,
    InvalidTimestampFormat = 9,
    InvalidDatetimeValue = 10,
    InvalidDateValue = 11,
    InvalidTimeValue = 12,
    InvalidTimestampValue = 13,
    InvalidYearMonthIntervalValue = 14,
    InvalidDayHourIntervalValue = 15,
    InvalidDayMinuteIntervalValue = 16,
    InvalidDaySecondIntervalValue = 17,
    InvalidHourMinuteIntervalValue = 18,
    InvalidHourSecondIntervalValue = 19,
    InvalidMinuteSecondIntervalValue = 20,
    InvalidSecondIntervalValue = 21,
    InvalidSingleFieldIntervalValue = 22,
    IntervalArithOverflow = 23,
    DatetimeFieldOverflow = 24,
    IntervalFieldOverflow = 25,
    LeadingPrecisionExceeded = 26,
    FractionalPrecisionExceeded = 27,
    InvalidCharValForCast = 28,
    InvalidGuidValue = 29,
    ConvInvalidData = 30,
    ConvLogicError = 31,
    InvalidArgument = 32,
    InvalidArgumentParam = 33,
    InvalidOperation = 34,
    DataConvAlgorithmError = 35,
    DataConvNotSupported = 36,
    DataConvAlgorithmNotSupported = 37,
    ErrSemaphoreMaxValue = 38,
    ErrSemaphoreInit = 39,
    TDWTypeNotFoundForCType = 40,
    TDWNumericArithmeticError = 41,
    TDWNumericOperationOnInvalid = 42,
    TDWNumericStringError = 43,
    TDWNumericValueError = 44,
    TDWNumericOutOfRangeError = 45,
    TDWTypeNotFoundForSqlType = 46,
    UnexpectedBufferEnd = 47,
    DetectedBufferDescriptorLoop = 48,
    CannotGenerateHandle = 49,
    WarningListenerNotValid = 50,
    PrecLessThanZero = 51,
    MaxPrecisionExceeded = 52,
    ScaleLessThanZero = 53,
    HandleInsertionFailed = 54,
    SQLTDWTypeNotSupported = 55,
    SQLTypeNotSupported = 56,
    InvalidParamSqlDataType = 57,
    OutOfMemoryError = 58,
    OutOfMemToSerialize = 59,
    IntegratedSecurityAuthFailed = 60,
    FailedToAcquireCredentials = 61,
    GSSAPILoadFailed = 62,
    ThreadImpersonationFailed = 63,
    FailedToGetUsername = 64,
    SecurityContextInProgress = 65,
    NoSecurityAPI = 66,
    TDWLongNumberOutOfRange = 67,
};

constexpr int32_t SUPPORT_ERROR_COUNT = 68;

// One row of the table; row index equals the code.
struct SupportErrorTableEntry
{
    int32_t m_code;
    DiagState m_diagState;
    const char* m_messageKey;
};

// The table row of a code; the code must be one of the enumeration's values.
const SupportErrorTableEntry& GetSupportErrorTableEntry(SupportError error);

// The record from which a support exception is built: the state and key of a
// support error, row and column unknown (-1). Building one is an index into
// the table and one widening of an ASCII key; nothing is looked up by key.
class SupportErrorInfo
{
public:
    explicit SupportErrorInfo(SupportError error);
    // Another component's error table row (the SQL engine's, for one): its
    // state and ASCII key, row and column unknown.
    SupportErrorInfo(DiagState diagState, const char* asciiKey);

    DiagState GetDiagState() const noexcept { return m_diagState; }
    int64_t GetRowNumber() const noexcept { return m_rowNumber; }
    int32_t GetColumnNumber() const noexcept { return m_columnNumber; }
    const orvel_wstring& GetMessageKey() const noexcept { return m_messageKey; }

private:
    DiagState m_diagState;
    int64_t m_rowNumber;
    int32_t m_columnNumber;
    orvel_wstring m_messageKey;
};

} // namespace Support
} // namespace Orvel
