/*
 * Answers value IN (sub-query) from a set filled by the first Evaluate after an Open; later rows
 * only fetch the left value and search. Reset is not overridden, so the set outlives it and only
 * Open or Close makes it stale.
 */
#include "SQLEngine/Executor/ETree/Boolean/ETInSetSQPredicate.h"

namespace Orvel {
namespace SQLEngine {

ETInSetSQPredicate::ETInSetSQPredicate(Support::SqlTypeMetadata* metadata,
                                       Support::SharedPtr<ETValueExpr> left,
                                       Support::AutoPtr<ETRelationalExpr> subQuery,
                                       Support::AutoPtr<ICellComparator> comparator)
    : ETInSQPredicate(metadata, std::move(left), std::move(subQuery), Support::AutoPtr<IComparisonFunctor>()),
      m_set(*metadata, std::move(comparator))
{}

Support::orvel_wstring ETInSetSQPredicate::GetLogString() const
{
    return Support::orvel_wstring(u"ETInSQPredicate: set");
}

void ETInSetSQPredicate::Open()
{
    ETInSQPredicate::Open();
    m_isSetStale = true;
}

void ETInSetSQPredicate::Close()
{
    m_set.Release();
    m_isSetStale = true;
    ETInSQPredicate::Close();
}

ETBoolean ETInSetSQPredicate::Evaluate()
{
    if (m_isSetStale)
    {
        m_set.Clear();
        // Rewinds the sub-query so that the fill starts at its first row.
        GetRightOperand()->Reset();
        while (FetchNextRow())
        {
            m_set.Add(*m_rightRequest.GetData());
        }
        m_set.Seal();
        // Cleared only once the set is complete: if a fetch throws, the next Evaluate starts the
        // fill again.
        m_isSetStale = false;
    }
    FetchLeft();
    const Support::SqlData& left = *m_leftRequest.GetData();
    if (left.IsNull())
    {
        return m_set.HasValues() ? ET_UNKNOWN : ET_FALSE;
    }
    return m_set.Find(left);
}

} // namespace SQLEngine
} // namespace Orvel
