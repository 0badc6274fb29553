#pragma once

#include <vector>

#include "Support/ErrorException.h"
#include "Support/SupportError.h"

namespace Orvel {
namespace Support {

// Raised from a support error: the state, key, row and column of the record,
// support component.
class SupportException : public ErrorException
{
public:
    explicit SupportException(const SupportErrorInfo& errorInfo)
        : ErrorException(errorInfo.GetDiagState(), COMPONENT_ID_SUPPORT, errorInfo.GetMessageKey(),
                         errorInfo.GetRowNumber(), errorInfo.GetColumnNumber())
    {}

    SupportException(const SupportErrorInfo& errorInfo, const std::vector<orvel_wstring>& messageParameters)
        : ErrorException(errorInfo.GetDiagState(), COMPONENT_ID_SUPPORT, errorInfo.GetMessageKey(),
                         messageParameters, errorInfo.GetRowNumber(), errorInfo.GetColumnNumber())
    {}

    // Shorthands: the record of a support error built in place.
    explicit SupportException(SupportError error) : SupportException(SupportErrorInfo(error)) {}

    SupportException(SupportError error, const std::vector<orvel_wstring>& messageParameters)
        : SupportException(SupportErrorInfo(error), messageParameters)
    {}
};

} // namespace Support
} // namespace Orvel
