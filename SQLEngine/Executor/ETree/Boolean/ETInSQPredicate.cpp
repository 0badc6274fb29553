/*
 * Answers value IN (sub-query) by running a comparison functor over the sub-query's rows. The
 * constructor ties the functor to the node's two requests, so Evaluate only has to fill those and
 * let QuantifyAny combine the verdicts.
 */
#include "SQLEngine/Executor/ETree/Boolean/ETInSQPredicate.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

ETInSQPredicate::ETInSQPredicate(Support::SqlTypeMetadata* metadata, Support::SharedPtr<ETValueExpr> left,
                                 Support::AutoPtr<ETRelationalExpr> subQuery,
                                 Support::AutoPtr<IComparisonFunctor> functor, Support::SqlTypeMetadata* leftType,
                                 Support::SqlTypeMetadata* rightType)
    : ETComplexBooleanExpr(metadata, std::move(left), std::move(subQuery), leftType, rightType),
      m_customComparator(std::move(functor))
{
    if (!m_customComparator.IsNull())
    {
        // The functor borrows both requests; they belong to the base, which is fully built by now.
        m_customComparator->m_leftRequest = &m_leftRequest;
        m_customComparator->m_rightRequest = &m_rightRequest;
    }
}

void ETInSQPredicate::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitInSQPredicate(this);
}

Support::orvel_wstring ETInSQPredicate::GetLogString() const
{
    return Support::orvel_wstring(u"ETInSQPredicate");
}

ETBoolean ETInSQPredicate::Evaluate()
{
    if (m_customComparator.IsNull())
    {
        // Only the derived nodes are built without a functor.
        RaiseInvalidOperation("Evaluate", "SQLEngine/Executor/ETree/Boolean/ETInSQPredicate.cpp", __LINE__);
    }
    // The result, by which the character form detects a NULL left value, is unused here: this
    // functor judges NULLs itself, row by row.
    BeginEvaluation();
    IComparisonFunctor* functor = m_customComparator.Get();
    return QuantifyAny([functor] { return functor->Evaluate(); });
}

} // namespace SQLEngine
} // namespace Orvel
