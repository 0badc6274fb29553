#pragma once

namespace Orvel {
namespace SQLEngine {

class AEBooleanExpr;
class AERelationalExpr;

// The data engine's advice to the optimizer on pushing conditions: whether a
// join above a table may be passed down to the data store, and whether a
// filter may. This base answers yes to both.
class DSIExtPassdownInformation
{
public:
    virtual ~DSIExtPassdownInformation() = default;

    virtual bool CanPassdownJoin(AERelationalExpr*) { return true; }
    virtual bool CanPassdownFilter(AEBooleanExpr*) { return true; }
};

} // namespace SQLEngine
} // namespace Orvel
