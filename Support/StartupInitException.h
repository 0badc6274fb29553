#pragma once

#include <vector>

#include "Support/ProductException.h"

namespace Orvel {
namespace Support {

// Raised by the settings reader when a start-up setting (an encoding) is not legal.
class StartupInitException : public ProductException
{
public:
    explicit StartupInitException(const orvel_wstring& messageKey) : ProductException(messageKey) {}

    StartupInitException(const orvel_wstring& messageKey, const std::vector<orvel_wstring>& messageParameters)
        : ProductException(messageKey, messageParameters)
    {}
};

} // namespace Support
} // namespace Orvel
