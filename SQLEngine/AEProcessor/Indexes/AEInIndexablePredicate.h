#pragma once

#include <vector>

#include "SQLEngine/AEProcessor/Indexes/AEIndexablePredicate.h"

namespace Orvel {
namespace SQLEngine {

class AEInPredicate;
class AEValueExpr;

// column IN (value list), or column = a OR column = b ...
class AEInIndexablePredicate : public AEIndexablePredicate
{
public:
    // The values are the elements of the IN list, in order (repeats kept);
    // an IN over anything but a value list is "InvalidArgument".
    AEInIndexablePredicate(AEInPredicate* source, AETable* table, uint16_t column);
    // A disjunction of the column's equalities and IN lists, with their
    // values in order.
    AEInIndexablePredicate(AEBooleanExpr* source, AETable* table, uint16_t column,
                           std::vector<AEValueExpr*> values);

    AEInIndexablePredicate* GetAsInPredicate() override { return this; }

    // A copy of the values (not owned).
    std::vector<AEValueExpr*> GetValues() const { return m_values; }

private:
    std::vector<AEValueExpr*> m_values;
};

} // namespace SQLEngine
} // namespace Orvel
