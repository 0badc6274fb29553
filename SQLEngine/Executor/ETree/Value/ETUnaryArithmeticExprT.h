#pragma once

#include <utility>

#include "SQLEngine/Executor/ETree/Value/ETUnaryArithmeticExpr.h"

namespace Orvel {
namespace SQLEngine {

// Unary minus over one value type, fixed by the functor F (F::Bind, F's
// call).
template <typename F> class ETUnaryArithmeticExprT final : public ETUnaryArithmeticExpr
{
public:
    ETUnaryArithmeticExprT(Support::SqlTypeMetadata* metadata, Support::SharedPtr<ETValueExpr> operand)
        : ETUnaryArithmeticExpr(metadata, std::move(operand), Support::AutoPtr<IUnaryArithmeticFunctor>())
    {
        m_functor.Bind(GetRequest());
    }

    bool RetrieveData(ETDataRequest& request) override
    {
        RetrieveOperand();
        return m_functor(request);
    }

private:
    F m_functor;
};

} // namespace SQLEngine
} // namespace Orvel
