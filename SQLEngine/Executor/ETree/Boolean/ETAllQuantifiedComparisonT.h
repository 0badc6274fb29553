#pragma once

#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFunctors.h"
#include "SQLEngine/Executor/ETree/Boolean/ETQuantifiedComparison.h"

namespace Orvel {
namespace SQLEngine {

// value op ALL (sub-query) over one of the 24 value types, op and type fixed
// by F. A NULL left value gives UNKNOWN over a sub-query with a row (one
// move, no row read) and TRUE over an empty one; otherwise FALSE at the
// first row F does not hold for, else UNKNOWN when a row was NULL, else TRUE.
template <typename F> class ETAllQuantifiedComparisonT : public ETQuantifiedComparison
{
public:
    ETAllQuantifiedComparisonT(Support::SqlTypeMetadata* metadata, Support::SharedPtr<ETValueExpr> left,
                               Support::AutoPtr<ETRelationalExpr> subQuery,
                               Support::SqlTypeMetadata* leftType = nullptr,
                               Support::SqlTypeMetadata* rightType = nullptr)
        : ETQuantifiedComparison(ET_QUANTIFIER_ALL, metadata, std::move(left), std::move(subQuery), leftType,
                                 rightType),
          m_functor(&m_leftRequest, &m_rightRequest)
    {}

    ETBoolean Evaluate() override { return CompareAll(m_functor); }

private:
    F m_functor;
};

} // namespace SQLEngine
} // namespace Orvel
