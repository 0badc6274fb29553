#pragma once

#include <cstdint>

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class ICoercionHandler;

// An arithmetic operator over two shared values. The result type is fixed
// when the node is built, by the data store's coercion handler or the
// engine's promotion rules, and recomputed only by UpdateMetadata.
class AEBinaryValueExpr : public AEBinaryExprT<AEValueExpr, AEValueExpr, AEValueExpr,
                                               Support::SharedPtr<AEValueExpr>, Support::SharedPtr<AEValueExpr>>
{
public:
    bool IsBinaryValueExpr() const override { return true; }
    AE_ANSWER_DOWNCAST(AEBinaryValueExpr, GetAsBinaryValueExpr)

    // Recomputes the result when the operands' types now give another SQL
    // type, or, for numbers of their own scale, another precision or scale;
    // a change of length alone is not picked up. Whether the type changed.
    bool UpdateMetadata(DSIExtDataEngineContext* context) override;

    // False when the operands must keep their own types at execution (dates,
    // timestamps, an interval scaled by a number).
    bool ShouldConvertOperands() const noexcept { return m_convertOperands; }
    ICoercionHandler* GetCoercionHandler() const noexcept { return m_handler; }

protected:
    using Template = AEBinaryExprT<AEValueExpr, AEValueExpr, AEValueExpr, Support::SharedPtr<AEValueExpr>,
                                   Support::SharedPtr<AEValueExpr>>;

    // operation: AESqlTypesLookupTable's BINARY_PLUS ... MULTIPLY.
    AEBinaryValueExpr(ICoercionHandler* handler, int32_t operation, Support::SharedPtr<AEValueExpr> left,
                      Support::SharedPtr<AEValueExpr> right);
    AEBinaryValueExpr(const AEBinaryValueExpr& other) = default;

    // a + b equals b + a (for the commutative operators).
    bool IsCommutativelyEqual(const AENode* other) const;
    // Types the node. Each concrete constructor calls it, never this base's:
    // a parameter operand infers its type from its parent, this node, whose
    // node type a base constructor cannot answer yet.
    void InitializeMetadata();

private:
    // A numeric literal takes a type that suits the other operand.
    void CoerceLiteralOperand();

    ICoercionHandler* m_handler;
    int32_t m_operation;
    bool m_convertOperands = true;
};

} // namespace SQLEngine
} // namespace Orvel
