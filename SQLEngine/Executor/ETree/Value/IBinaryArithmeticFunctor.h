#pragma once

namespace Orvel {
namespace SQLEngine {

class ETDataRequest;

// A data store's arithmetic on two values of its own types. The owning node
// points the two operand requests at its own requests before evaluating.
class IBinaryArithmeticFunctor
{
public:
    virtual ~IBinaryArithmeticFunctor() = default;

    // Writes the result of the operand requests' current values (or the NULL
    // flag, tested by the functor itself) into the request; true when more of
    // the value remains (false for fixed-size results).
    virtual bool operator()(ETDataRequest& request) = 0;

    // Not owned.
    ETDataRequest* m_leftRequest = nullptr;
    ETDataRequest* m_rightRequest = nullptr;
};

} // namespace SQLEngine
} // namespace Orvel
