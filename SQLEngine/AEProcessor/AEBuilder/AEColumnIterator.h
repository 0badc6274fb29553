#pragma once

#include <cstdint>

#include "SQLEngine/AETree/Value/AEColumnInfo.h"

namespace Orvel {
namespace SQLEngine {

class AENamedRelationalExpr;

// Walks every column of a range of FROM-clause expressions, expression by
// expression in column order (the expansion of * and t.*). Expressions
// without columns are passed over.
class AEColumnIterator
{
public:
    // A half-open range; an empty one is refused.
    AEColumnIterator(AENamedRelationalExpr* const* first, AENamedRelationalExpr* const* end);

    bool HasMore() const noexcept { return m_current != m_end; }
    // The next column; "InvalidOperation" ("Next") past the last one.
    AEColumnInfo Next();

private:
    void SkipEmpty();

    AENamedRelationalExpr* const* m_current;
    AENamedRelationalExpr* const* m_end;
    uint16_t m_column;
};

} // namespace SQLEngine
} // namespace Orvel
