#pragma once

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Value/ETUnaryValueExpr.h"
#include "SQLEngine/Executor/ETree/Value/IUnaryArithmeticFunctor.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// Unary minus with one request for the operand, made for the operand's type.
// Used as it is, it evaluates through a data store's functor; the
// ETUnaryArithmeticExprT instances evaluate through their own.
class ETUnaryArithmeticExpr : public ETUnaryValueExpr
{
public:
    // The functor (may be null) is taken over and pointed at the node's
    // request. An empty operand or metadata raises "InvalidArgument".
    ETUnaryArithmeticExpr(Support::SqlTypeMetadata* metadata, Support::SharedPtr<ETValueExpr> operand,
                          Support::AutoPtr<IUnaryArithmeticFunctor> functor);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_UNARY_ARITHMETIC_EXPR; }
    Support::orvel_wstring GetLogString() const override;
    // A NULL operand gives NULL without calling the functor. Without a
    // functor raises "InvalidOperation".
    bool RetrieveData(ETDataRequest& request) override;

protected:
    // Clears the operand holder and evaluates the operand into it whole.
    void RetrieveOperand();

    ETDataRequest& GetRequest() noexcept { return m_request; }

private:
    ETDataRequest m_request;
    Support::AutoPtr<IUnaryArithmeticFunctor> m_functor;
};

} // namespace SQLEngine
} // namespace Orvel
