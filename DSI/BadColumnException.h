#pragma once

#include <vector>

#include "DSI/DSIException.h"

namespace Orvel {
namespace DSI {

// A column number or name that the column list does not have.
class BadColumnException : public DSIException
{
public:
    BadColumnException(const Support::orvel_wstring& messageKey,
                       const std::vector<Support::orvel_wstring>& messageParameters)
        : DSIException(messageKey, messageParameters)
    {}
};

} // namespace DSI
} // namespace Orvel
