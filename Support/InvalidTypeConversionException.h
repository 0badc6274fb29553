#pragma once

#include <vector>

#include "Support/SupportException.h"

namespace Orvel {
namespace Support {

// Raised by the converter factory when no conversion exists for a pair of types.
class InvalidTypeConversionException : public SupportException
{
public:
    explicit InvalidTypeConversionException(const SupportErrorInfo& errorInfo) : SupportException(errorInfo)
    {}

    InvalidTypeConversionException(const SupportErrorInfo& errorInfo,
                                   const std::vector<orvel_wstring>& messageParameters)
        : SupportException(errorInfo, messageParameters)
    {}
};

} // namespace Support
} // namespace Orvel
