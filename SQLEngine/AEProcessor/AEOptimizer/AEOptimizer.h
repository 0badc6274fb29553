#pragma once

namespace Orvel {
namespace SQLEngine {

class AEStatement;

// One pass of the optimizer: rewrites a statement's AE tree in place. The
// statement node itself stays; nodes below it may be replaced, moved or
// deleted.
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
