#pragma once

#include <cstdint>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

class IWarningListener;

// What one conversion found wrong. Codes 7 and 9 are warnings (the target
// holds a usable value); every other code is an error.
enum ConversionResultCodes : int32_t
{
    CONV_LOGIC_ERROR = 0,
    CONV_INVALID_DATETIME_FORMAT = 1,
    CONV_INVALID_DATETIME_VALUE = 2,
    CONV_DATETIME_FIELD_OVERFLOW = 3,
    CONV_INVALID_DATA = 4,
    CONV_NUMERIC_VALUE_OUT_OF_RANGE = 5,
    CONV_INVALID_MULTI_FIELD_INTERVAL_CONVERSION = 6,
    CONV_STRING_RIGHT_TRUNCATION = 7,
    CONV_STRING_RIGHT_TRUNCATION_ERROR = 8,
    CONV_FRACTIONAL_TRUNCATION = 9,
    CONV_INTERVAL_FIELD_OVERFLOW = 10, // also "InvalidLeadingPrecision"
    CONV_INVALID_CHAR_VALUE_FOR_CAST = 11,
    CONV_OUT_OF_MEMORY = 12,
    CONV_NULL_INDICATOR_NOT_SUPPLIED = 13, // raised by the ODBC layer itself
    CONV_RESERVED = 14,
    CONV_CUSTOM = 15
};

// Side of the target's range on which an out-of-range value lies.
constexpr int32_t CONV_OVERFLOW_ABOVE_MAXIMUM = 0;
constexpr int32_t CONV_OVERFLOW_BELOW_MINIMUM = 1;
constexpr int32_t CONV_INFO_UNSPECIFIED = 2;
// Fractional-truncation hint of the numeric routines: the value's sign.
constexpr int32_t CONV_FRACTION_NEGATIVE = 0;
constexpr int32_t CONV_FRACTION_NON_NEGATIVE = 1;

// The outcome of one conversion, posted instead of thrown. The shared
// constants below are built on first use and never modified; a converter
// hands its caller a heap copy (New...), which the caller raises with
// RaiseAsDiagnostic and deletes.
class ConversionResult
{
public:
    // A result of any code: both infos unspecified, no custom state.
    ConversionResult(const orvel_wstring& messageKey, int32_t componentId, int32_t code);
    // A data store's own error (code 15): its SQLSTATE (five characters,
    // static storage) travels in CustomState.
    ConversionResult(const orvel_wstring& messageKey, int32_t componentId, const char* customState);
    ConversionResult(const ConversionResult&) = default;
    ConversionResult& operator=(const ConversionResult&) = default;

    static ConversionResult MakeNumericValOutOfRange(int32_t overflowInfo);
    static ConversionResult MakeFractionalTrunc(int32_t fractionalTruncationInfo);
    static ConversionResult MakeIntervalFieldOverflow(int32_t overflowInfo);

    // The shared constants. The three with an info raise
    // "InvalidArgumentParam" for an info other than 0, 1 or 2.
    static const ConversionResult& GetNumericValOutOfRange(int32_t overflowInfo);
    static const ConversionResult& GetFractionalTrunc(int32_t fractionalTruncationInfo);
    static const ConversionResult& GetIntervalFieldOverflow(int32_t overflowInfo);
    static const ConversionResult& GetConvLogicError();
    static const ConversionResult& GetInvalidDatetimeFormat();
    static const ConversionResult& GetInvalidDatetimeValue();
    static const ConversionResult& GetDatetimeFieldOverflow();
    static const ConversionResult& GetConvInvalidData();
    static const ConversionResult& GetStrRightTrunc();
    // "22003" for a number no exact record holds whose text is longer than
    // its type's display size: no description covers it.
    static const ConversionResult& GetLongNumberOutOfRange();
    static const ConversionResult& GetStrRightTruncErr();
    static const ConversionResult& GetInvalidLeadingPrecision();
    static const ConversionResult& GetInvalidCharValForCast();
    static const ConversionResult& GetOutOfMemoryError();
    static const ConversionResult& GetInvalidMultiFieldIntervalConversion();
    static const ConversionResult& GetNullIndPtrNotSupplied();

    // Heap copies of the constants, owned by the caller.
    static ConversionResult* NewNumericValOutOfRange(int32_t overflowInfo);
    static ConversionResult* NewFractionalTrunc(int32_t fractionalTruncationInfo);
    static ConversionResult* NewIntervalFieldOverflow(int32_t overflowInfo);
    static ConversionResult* NewInvalidDatetimeValue();
    static ConversionResult* NewDatetimeFieldOverflow();
    static ConversionResult* NewStrRightTrunc();
    static ConversionResult* NewStrRightTruncErr();
    static ConversionResult* NewInvalidLeadingPrecision();
    static ConversionResult* NewInvalidCharValForCast();
    static ConversionResult* NewInvalidMultiFieldIntervalConversion();

    // Errors leave as an ErrorException; warnings are posted to the listener.
    // Column and row are 1-based; 0 means not known.
    void RaiseAsDiagnostic(IWarningListener* listener, int16_t columnNumber, int64_t rowNumber) const;

    bool IsWarning() const noexcept
    {
        return CONV_STRING_RIGHT_TRUNCATION == ConversionResultCode ||
               CONV_FRACTIONAL_TRUNCATION == ConversionResultCode;
    }

    orvel_wstring MessageKey;
    uint8_t Flag;
    int32_t ComponentID;
    int32_t ConversionResultCode; // one of ConversionResultCodes
    int32_t OverflowInfo;
    int32_t FractionalTruncationInfo;
    const char* CustomState;
};

} // namespace Support
} // namespace Orvel
