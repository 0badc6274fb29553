#pragma once

#include <cstdint>

#include "DSI/IResult.h"

namespace Orvel {
namespace DSI {

// The results of one execution, in execution order, with a current position.
class IResults
{
public:
    virtual ~IResults() = default;

    // Not owned by the caller; null past the last result.
    virtual IResult* GetCurrentResult() = 0;
    virtual uint64_t GetResultCount() = 0;
    // True when a result is current after the move.
    virtual bool MoveToNextResult() = 0;
    virtual void Reset() = 0;
};

} // namespace DSI
} // namespace Orvel
