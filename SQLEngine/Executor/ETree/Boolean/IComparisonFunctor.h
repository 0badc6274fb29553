#pragma once

#include "SQLEngine/Executor/ETree/ETBoolean.h"

namespace Orvel {
namespace SQLEngine {

class ETDataRequest;

// A data store's comparison of two values of its own types. The owning node
// points the two requests at its own requests at construction.
class IComparisonFunctor
{
public:
    virtual ~IComparisonFunctor() = default;

    // Compares the values the two requests currently hold; the functor decides
    // how NULLs (the holders' NULL flags) count.
    virtual ETBoolean Evaluate() = 0;

    // Not owned.
    ETDataRequest* m_leftRequest = nullptr;
    ETDataRequest* m_rightRequest = nullptr;
};

} // namespace SQLEngine
} // namespace Orvel
