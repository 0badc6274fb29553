#pragma once

#include <vector>

#include "Support/ErrorException.h"

namespace Orvel {
namespace Support {

// Raised by the support library's platform code (files, settings, encodings)
// from a message key: HY000, support component, row and column unknown.
class ProductException : public ErrorException
{
public:
    explicit ProductException(const orvel_wstring& messageKey)
        : ErrorException(DIAG_HY000, COMPONENT_ID_SUPPORT, messageKey)
    {}

    ProductException(const orvel_wstring& messageKey, const std::vector<orvel_wstring>& messageParameters)
        : ErrorException(DIAG_HY000, COMPONENT_ID_SUPPORT, messageKey, messageParameters)
    {}
};

} // namespace Support
} // namespace Orvel
