#pragma once

#include <vector>

#include "Support/ProductException.h"

namespace Orvel {
namespace Support {

// Failures of the conversions between numbers and text. The parameter is the
// text that failed to convert; a number that does not fit its text buffer
// carries none.
class NumberConversionException : public ProductException
{
public:
    explicit NumberConversionException(const orvel_wstring& messageKey) : ProductException(messageKey) {}

    NumberConversionException(const orvel_wstring& messageKey,
                              const std::vector<orvel_wstring>& messageParameters)
        : ProductException(messageKey, messageParameters)
    {}
};

// Text that is not a number of the required form, or a number that does not
// fit the text buffer.
class NumberConversionInvalidDataException : public NumberConversionException
{
public:
    explicit NumberConversionInvalidDataException(const orvel_wstring& messageKey)
        : NumberConversionException(messageKey)
    {}

    NumberConversionInvalidDataException(const orvel_wstring& messageKey,
                                         const std::vector<orvel_wstring>& messageParameters)
        : NumberConversionException(messageKey, messageParameters)
    {}
};

// A number outside the range of the target type.
class NumberConversionOutOfRangeException : public NumberConversionException
{
public:
    explicit NumberConversionOutOfRangeException(const orvel_wstring& messageKey)
        : NumberConversionException(messageKey)
    {}

    NumberConversionOutOfRangeException(const orvel_wstring& messageKey,
                                        const std::vector<orvel_wstring>& messageParameters)
        : NumberConversionException(messageKey, messageParameters)
    {}
};

} // namespace Support
} // namespace Orvel
