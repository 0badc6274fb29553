#pragma once

#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFunctors.h"

namespace Orvel {
namespace SQLEngine {

// left op right over one of the 24 value types, op and type fixed by the
// functor F: UNKNOWN when an operand is NULL (the right one is not fetched
// after a NULL left), else F's answer.
template <typename F> class ETComparisonT : public ETComparison
{
public:
    // The sides' types (the metadata's unless given) must be F's value
    // types (the factory's dispatch sees to it).
    ETComparisonT(int32_t comparisonOperator, Support::SqlTypeMetadata* metadata,
                  Support::SharedPtr<ETValueExpr> left, Support::SharedPtr<ETValueExpr> right,
                  Support::SqlTypeMetadata* leftType = nullptr, Support::SqlTypeMetadata* rightType = nullptr)
        : ETComparison(comparisonOperator, metadata, std::move(left), std::move(right),
                       Support::AutoPtr<IComparisonFunctor>(), leftType, rightType),
          m_functor(&m_leftRequest, &m_rightRequest)
    {}

    ETBoolean Evaluate() override { return FetchOperands() ? m_functor() : ET_UNKNOWN; }

private:
    F m_functor;
};

} // namespace SQLEngine
} // namespace Orvel
