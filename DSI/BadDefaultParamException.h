#pragma once

#include "DSI/DSIException.h"

namespace Orvel {
namespace DSI {

// A parameter that arrived with the default-parameter indicator, which the
// data store does not accept; names the row and the parameter.
class BadDefaultParamException : public DSIException
{
public:
    BadDefaultParamException(const Support::orvel_wstring& messageKey, int64_t rowNumber,
                             int32_t columnNumber)
        : DSIException(Support::DIAG_HY000, messageKey, {}, rowNumber, columnNumber)
    {}
};

} // namespace DSI
} // namespace Orvel
