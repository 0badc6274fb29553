#pragma once

#include <utility>

#include "SQLEngine/Executor/ETree/Value/ETBinaryArithmeticExpr.h"

namespace Orvel {
namespace SQLEngine {

// Binary arithmetic for one operator and one combination of value types,
// fixed by the functor F (F::OPERATOR, F::Bind, F's call). The operands must
// arrive in F's operand types. The whole value is always delivered.
template <typename F> class ETBinaryArithmeticExprT final : public ETBinaryArithmeticExpr
{
public:
    ETBinaryArithmeticExprT(Support::SqlTypeMetadata* leftMetadata, Support::SharedPtr<ETValueExpr> left,
                            Support::SqlTypeMetadata* rightMetadata, Support::SharedPtr<ETValueExpr> right)
        : ETBinaryArithmeticExpr(F::OPERATOR, leftMetadata, std::move(left), rightMetadata, std::move(right),
                                 Support::AutoPtr<IBinaryArithmeticFunctor>())
    {
        // The requests are never rebuilt, so the value addresses stay valid.
        m_functor.Bind(GetLeftRequest(), GetRightRequest());
    }

    bool RetrieveData(ETDataRequest& request) override
    {
        RetrieveOperands();
        return m_functor(request);
    }
    // The functors read their operands' holders and never write them.
    bool CanHoldOperands() const noexcept override { return true; }

private:
    F m_functor;
};

} // namespace SQLEngine
} // namespace Orvel
