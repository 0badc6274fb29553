#pragma once

#include "SQLEngine/AEProcessor/Indexes/AEIndexablePredicate.h"

namespace Orvel {
namespace SQLEngine {

class AEComparison;
class AEValueExpr;

// column = value.
class AEEqualityPredicate : public AEIndexablePredicate
{
public:
    // A null value is "InvalidArgument".
    AEEqualityPredicate(AEComparison* source, AETable* table, uint16_t column, AEValueExpr* value);

    AEEqualityPredicate* GetAsEqualityPredicate() override { return this; }

    // The expression compared with the column (not owned).
    AEValueExpr* GetValue() const noexcept { return m_value; }

private:
    AEValueExpr* m_value;
};

} // namespace SQLEngine
} // namespace Orvel
