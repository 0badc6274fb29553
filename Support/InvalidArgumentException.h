#pragma once

#include <vector>

#include "Support/ErrorException.h"
#include "Support/SupportError.h"

namespace Orvel {
namespace Support {

// An invalid argument. The key-and-parameters form is raised with the key
// "InvalidArgument" and parameters naming the method, the source file and the line.
class InvalidArgumentException : public ErrorException
{
public:
    explicit InvalidArgumentException(const SupportErrorInfo& errorInfo)
        : ErrorException(errorInfo.GetDiagState(), COMPONENT_ID_SUPPORT, errorInfo.GetMessageKey(),
                         errorInfo.GetRowNumber(), errorInfo.GetColumnNumber())
    {}

    InvalidArgumentException(const SupportErrorInfo& errorInfo,
                             const std::vector<orvel_wstring>& messageParameters)
        : ErrorException(errorInfo.GetDiagState(), COMPONENT_ID_SUPPORT, errorInfo.GetMessageKey(),
                         messageParameters, errorInfo.GetRowNumber(), errorInfo.GetColumnNumber())
    {}

    // Data-store form: HY000, data-store component, the record's key, row and column.
    InvalidArgumentException(DataStoreErrorForm, const SupportErrorInfo& errorInfo,
                             const std::vector<orvel_wstring>& messageParameters)
        : ErrorException(DIAG_HY000, COMPONENT_ID_DSI, errorInfo.GetMessageKey(), messageParameters,
                         errorInfo.GetRowNumber(), errorInfo.GetColumnNumber())
    {}

    // Any key: HY000, support component, row and column unknown.
    InvalidArgumentException(const orvel_wstring& messageKey,
                             const std::vector<orvel_wstring>& messageParameters)
        : ErrorException(DIAG_HY000, COMPONENT_ID_SUPPORT, messageKey, messageParameters)
    {}
};

// Raises "InvalidArgument" (HY000, support component) naming the method, the
// source unit and the line.
[[noreturn]] inline void RaiseInvalidArgument(const char* method, const char* sourceUnit, int32_t line)
{
    throw InvalidArgumentException(orvel_wstring(u"InvalidArgument"),
                                   MakeSourcePositionParameters(method, sourceUnit, line));
}

} // namespace Support
} // namespace Orvel
