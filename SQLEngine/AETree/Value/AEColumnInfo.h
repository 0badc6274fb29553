#pragma once

#include <cstdint>

namespace Orvel {
namespace SQLEngine {

class AENamedRelationalExpr;
class AEQueryScope;
class ETRelationalExpr;

// Names one column of a named relational expression: the record the scope
// resolution fills while it looks a column name up, and from which a column
// reference is made. Copied by value; points at nothing it owns.
class AEColumnInfo
{
public:
    static constexpr uint16_t NO_COLUMN = 65535;

    // An empty record, for the scope resolution to fill.
    AEColumnInfo() = default;
    // The column of a known expression, without scope; a null expression is
    // refused.
    AEColumnInfo(AENamedRelationalExpr* expression, uint16_t columnNumber);

    // Where the name was found; null for a record made from an expression.
    AEQueryScope* m_queryScope = nullptr;
    AENamedRelationalExpr* m_namedRelationalExpr = nullptr;
    // Stored by the expression's SetColumnReferencesContext.
    ETRelationalExpr* m_resolutionContext = nullptr;
    uint16_t m_columnNumber = NO_COLUMN;
    // Found in an enclosing query's scope.
    bool m_isOuterReference = false;
};

} // namespace SQLEngine
} // namespace Orvel
