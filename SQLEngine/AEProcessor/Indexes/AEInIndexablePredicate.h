#pragma once

#include <vector>

#include "SQLEngine/AEProcessor/Indexes/AEIndexablePredicate.h"

namespace Orvel {
namespace SQLEngine {

class AEInPredicate;
class AEValueExpr;

// column IN (value list).
class AEInIndexablePredicate : public AEIndexablePredicate
{
public:
    // The values are the elements of the IN list, in order (repeats kept);
    // an IN over anything but a value list is "InvalidArgument".
    AEInIndexablePredicate(AEInPredicate* source, AETable* table, uint16_t column);

    AEInIndexablePredicate* GetAsInPredicate() override { return this; }

    // A copy of the values (not owned).
    std::vector<AEValueExpr*> GetValues() const { return m_values; }

private:
    std::vector<AEValueExpr*> m_values;
};

} // namespace SQLEngine
} // namespace Orvel
