#pragma once

namespace Orvel {
namespace SQLEngine {

class ETDataRequest;

// A data store's negation of a value of its own type. The owning node points
// the operand request at its own request before evaluating.
class IUnaryArithmeticFunctor
{
public:
    virtual ~IUnaryArithmeticFunctor() = default;

    // Writes the result of the operand request's current value (or the NULL
    // flag) into the request; true when more of the value remains.
    virtual bool operator()(ETDataRequest& request) = 0;

    // Not owned.
    ETDataRequest* m_request = nullptr;
};

} // namespace SQLEngine
} // namespace Orvel
