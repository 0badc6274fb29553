#pragma once

#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A relational operator over one relational operand (projection, selection,
// aggregation, DISTINCT, TOP, sort).
class AEUnaryRelationalExpr
    : public AEUnaryExprT<AERelationalExpr, AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
{
public:
    bool IsUnaryRelationalExpr() const override { return true; }
    AE_ANSWER_DOWNCAST(AEUnaryRelationalExpr, GetAsUnaryRelationalExpr)

    // Passed on unchanged to the operand.
    void SetDataNeeded(uint16_t columnNumber, bool isNeeded) override;

protected:
    using Template = AEUnaryExprT<AERelationalExpr, AERelationalExpr, Support::AutoPtr<AERelationalExpr>>;

    AEUnaryRelationalExpr() = default;
    explicit AEUnaryRelationalExpr(Support::AutoPtr<AERelationalExpr> operand) : Template(std::move(operand))
    {}
    AEUnaryRelationalExpr(const AEUnaryRelationalExpr& other) : Template(other) {}
};

} // namespace SQLEngine
} // namespace Orvel
