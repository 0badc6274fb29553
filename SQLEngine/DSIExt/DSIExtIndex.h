#pragma once

namespace Orvel {
namespace SQLEngine {

// An opened index of a data store's table. No data store of this system
// exposes indexes, so the engine never opens one.
class DSIExtIndex
{
public:
    virtual ~DSIExtIndex() = default;
};

} // namespace SQLEngine
} // namespace Orvel
