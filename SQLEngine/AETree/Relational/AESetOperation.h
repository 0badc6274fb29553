#pragma once

#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"

namespace Orvel {
namespace SQLEngine {

// UNION and EXCEPT, with or without ALL. The data-needed flags go to both
// operands with the same column number.
class AESetOperation : public AEBinaryRelationalExpr
{
public:
    bool IsAll() const noexcept { return m_isAll; }
    // Set operations with and without ALL mean different things.
    bool IsNodeEqual(const AENode* other) const override;
    void SetDataNeeded(uint16_t columnNumber, bool isNeeded) override;

protected:
    AESetOperation(Support::AutoPtr<AERelationalExpr> left, Support::AutoPtr<AERelationalExpr> right,
                   bool isAll)
        : AEBinaryRelationalExpr(std::move(left), std::move(right)), m_isAll(isAll)
    {}
    AESetOperation(const AESetOperation& other) : AEBinaryRelationalExpr(other), m_isAll(other.m_isAll) {}

private:
    bool m_isAll;
};

} // namespace SQLEngine
} // namespace Orvel
