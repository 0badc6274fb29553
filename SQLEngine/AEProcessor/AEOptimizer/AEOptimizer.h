#pragma once

namespace Orvel {
namespace SQLEngine {

class AEStatement;

// One pass of the optimizer: rewrites the tree under a statement in place;
// the statement node itself stays.
class AEOptimizer
{
public:
    virtual ~AEOptimizer() = default;

    virtual void Optimize(AEStatement* statement) = 0;

protected:
    AEOptimizer() = default;
    AEOptimizer(const AEOptimizer&) = delete;
    AEOptimizer& operator=(const AEOptimizer&) = delete;
};

} // namespace SQLEngine
} // namespace Orvel
