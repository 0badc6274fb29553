#pragma once

namespace Orvel {
namespace SQLEngine {

// Told of every input row of a run of equal grouping keys, while the
// grouping operator's input stands on that row.
class ETRowListener
{
public:
    virtual ~ETRowListener() = default;

    virtual void OnRow() = 0;
};

} // namespace SQLEngine
} // namespace Orvel
