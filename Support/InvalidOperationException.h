#pragma once

#include <vector>

#include "Support/ErrorException.h"
#include "Support/SupportError.h"

namespace Orvel {
namespace Support {

// An invalid operation. The key-and-parameters form is raised with the key
// "InvalidOperation" and parameters naming the method, the source file and the line.
class InvalidOperationException : public ErrorException
{
public:
    InvalidOperationException(const SupportErrorInfo& errorInfo,
                              const std::vector<orvel_wstring>& messageParameters)
        : ErrorException(errorInfo.GetDiagState(), COMPONENT_ID_SUPPORT, errorInfo.GetMessageKey(),
                         messageParameters, errorInfo.GetRowNumber(), errorInfo.GetColumnNumber())
    {}

    // Data-store form: HY000, data-store component, the record's key, row and column.
    InvalidOperationException(DataStoreErrorForm, const SupportErrorInfo& errorInfo,
                              const std::vector<orvel_wstring>& messageParameters)
        : ErrorException(DIAG_HY000, COMPONENT_ID_DSI, errorInfo.GetMessageKey(), messageParameters,
                         errorInfo.GetRowNumber(), errorInfo.GetColumnNumber())
    {}

    // Any key: HY000, support component, row and column unknown.
    InvalidOperationException(const orvel_wstring& messageKey,
                              const std::vector<orvel_wstring>& messageParameters)
        : ErrorException(DIAG_HY000, COMPONENT_ID_SUPPORT, messageKey, messageParameters)
    {}
};

// Raises the support error "InvalidOperation" naming the method, the source
// unit and the line.
[[noreturn]] inline void RaiseInvalidOperation(const char* method, const char* sourceUnit, int32_t line)
{
    throw InvalidOperationException(SupportErrorInfo(SupportError::InvalidOperation),
                                    MakeSourcePositionParameters(method, sourceUnit, line));
}

} // namespace Support
} // namespace Orvel
