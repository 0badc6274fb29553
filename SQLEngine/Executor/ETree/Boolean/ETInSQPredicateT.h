#pragma once

#include "SQLEngine/Executor/ETree/Boolean/ETCharComparisonFunctors.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFunctors.h"
#include "SQLEngine/Executor/ETree/Boolean/ETInSQPredicate.h"

namespace Orvel {
namespace SQLEngine {

// value IN (sub-query) over one of the 24 value types, F being its equality
// functor: a NULL left value gives UNKNOWN over a sub-query with a row (one
// move, no row read) and FALSE over an empty one; otherwise TRUE at the
// first equal row, else UNKNOWN when a row was NULL, else FALSE.
template <typename F> class ETInSQPredicateT : public ETInSQPredicate
{
public:
    ETInSQPredicateT(Support::SqlTypeMetadata* metadata, Support::SharedPtr<ETValueExpr> left,
                     Support::AutoPtr<ETRelationalExpr> subQuery, Support::SqlTypeMetadata* leftType = nullptr,
                     Support::SqlTypeMetadata* rightType = nullptr)
        : ETInSQPredicate(metadata, std::move(left), std::move(subQuery), Support::AutoPtr<IComparisonFunctor>(),
                          leftType, rightType),
          m_functor(&m_leftRequest, &m_rightRequest)
    {}

    ETBoolean Evaluate() override { return CompareAny(m_functor); }

private:
    F m_functor;
};

// value IN (sub-query) over character data, F being a character equality
// functor. With SQL logic a NULL left value decides as in the typed form and
// a NULL row is UNKNOWN; under NULL-equals-empty a NULL compares as the
// empty string and the answer is never UNKNOWN.
template <typename F> class ETCharInSQPredicateT : public ETInSQPredicate
{
public:
    ETCharInSQPredicateT(Support::SqlTypeMetadata* metadata, Support::SharedPtr<ETValueExpr> left,
                         Support::AutoPtr<ETRelationalExpr> subQuery,
                         Support::AutoPtr<DSI::ICollationComparator> comparator, bool nullEqualsEmpty)
        : ETInSQPredicate(metadata, std::move(left), std::move(subQuery),
                          Support::AutoPtr<IComparisonFunctor>()),
          m_functor(&m_leftRequest, &m_rightRequest, std::move(comparator)),
          m_nullEqualsEmpty(nullEqualsEmpty)
    {}

    ETBoolean Evaluate() override
    {
        if (BeginEvaluation() && !m_nullEqualsEmpty)
        {
            return DecideForNullLeft(ET_FALSE);
        }
        return QuantifyAny([this] { return m_functor(); });
    }

private:
    F m_functor;
    bool m_nullEqualsEmpty;
};

} // namespace SQLEngine
} // namespace Orvel
