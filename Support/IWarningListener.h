#pragma once

#include <cstdint>

#include "Support/DiagState.h"
#include "Support/ErrorException.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// Where warnings go without unwinding: a handle's diagnostics implement it.
// The message text is resolved later by the listener from the component's
// message file, by key, with the row and column numbers.
class IWarningListener
{
public:
    virtual ~IWarningListener() {}

    virtual void PostWarning(DiagState diagState, int32_t componentId, const orvel_wstring& messageKey,
                             int64_t rowNumber, int32_t columnNumber) = 0;

    // The exception's message (its key and parameters) as a warning of the
    // state, for the exception's row and column. A listener that keeps no
    // parameters gets the key alone.
    virtual void PostWarning(const ErrorException& exception, DiagState diagState)
    {
        PostWarning(diagState, exception.GetComponentId(), exception.GetMessageKey(), exception.GetRowNumber(),
                    exception.GetColumnNumber());
    }
};

} // namespace Support
} // namespace Orvel
