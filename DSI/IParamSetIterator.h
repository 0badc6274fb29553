#pragma once

#include <cstdint>

namespace Orvel {
namespace DSI {

class IParameterList;

// Walks the parameter sets of one execution: the input side loads each set's
// values into its parameters, the output side writes each finished set's
// output values back to the application.
class IParamSetIterator
{
public:
    virtual ~IParamSetIterator() = default;

    // Moves to the next set to process; false when none is left.
    virtual bool MoveToNextParamSet() = 0;
    virtual IParameterList& GetParameterList() = 0;
    // The current set, from 1; 0 before the first move.
    virtual int64_t GetCurrentParamSet() = 0;
    // The sets to process (those the application does not ignore).
    virtual uint64_t GetParamSetCount() = 0;
    // True when the list holds no parameter.
    virtual bool IsEmpty() = 0;
};

} // namespace DSI
} // namespace Orvel
