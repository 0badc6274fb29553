#pragma once

#include "SQLEngine/Executor/ETree/Boolean/ETCharComparisonFunctors.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"
#include "SQLEngine/Executor/ETree/Boolean/ETQuantifiedComparison.h"

namespace Orvel {
namespace SQLEngine {

// The character comparisons: the character functor F (operator and
// NULL-equals-empty fixed) judges NULLs itself, so both operands are always
// fetched and every sub-query row is judged. Under NULL-equals-empty a NULL
// fetched without a length compares as the empty string.

// left op right.
template <typename F> class ETCharComparisonT : public ETComparison
{
public:
    ETCharComparisonT(int32_t comparisonOperator, Support::SqlTypeMetadata* metadata,
                      Support::SharedPtr<ETValueExpr> left, Support::SharedPtr<ETValueExpr> right,
                      Support::AutoPtr<DSI::ICollationComparator> comparator)
        : ETComparison(comparisonOperator, metadata, std::move(left), std::move(right),
                       Support::AutoPtr<IComparisonFunctor>()),
          m_functor(&m_leftRequest, &m_rightRequest, std::move(comparator))
    {}

    ETBoolean Evaluate() override
    {
        FetchBothOperands();
        return m_functor();
    }

private:
    F m_functor;
};

// value op ANY (sub-query): TRUE at the first TRUE row, else UNKNOWN when a
// row was UNKNOWN, else FALSE (an empty sub-query too).
template <typename F> class ETAnyCharQuantifiedComparisonT : public ETCharQuantifiedComparison
{
public:
    ETAnyCharQuantifiedComparisonT(Support::SqlTypeMetadata* metadata, Support::SharedPtr<ETValueExpr> left,
                                   Support::AutoPtr<ETRelationalExpr> subQuery,
                                   Support::AutoPtr<DSI::ICollationComparator> comparator)
        : ETCharQuantifiedComparison(ET_QUANTIFIER_ANY, metadata, std::move(left), std::move(subQuery)),
          m_functor(&m_leftRequest, &m_rightRequest, std::move(comparator))
    {}

    ETBoolean Evaluate() override
    {
        BeginEvaluation();
        return QuantifyAny([this] { return m_functor(); });
    }

private:
    F m_functor;
};

// value op ALL (sub-query): FALSE at the first FALSE row, else UNKNOWN when a
// row was UNKNOWN, else TRUE (an empty sub-query too).
template <typename F> class ETAllCharQuantifiedComparisonT : public ETCharQuantifiedComparison
{
public:
    ETAllCharQuantifiedComparisonT(Support::SqlTypeMetadata* metadata, Support::SharedPtr<ETValueExpr> left,
                                   Support::AutoPtr<ETRelationalExpr> subQuery,
                                   Support::AutoPtr<DSI::ICollationComparator> comparator)
        : ETCharQuantifiedComparison(ET_QUANTIFIER_ALL, metadata, std::move(left), std::move(subQuery)),
          m_functor(&m_leftRequest, &m_rightRequest, std::move(comparator))
    {}

    ETBoolean Evaluate() override
    {
        BeginEvaluation();
        return QuantifyAll([this] { return m_functor(); });
    }

private:
    F m_functor;
};

} // namespace SQLEngine
} // namespace Orvel
