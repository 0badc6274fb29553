/*
 * Steps through the columns of several expressions as one sequence. The constructor and Next both
 * finish with SkipEmpty, which keeps the rule that m_current is either at the end or on an
 * expression where m_column is valid; HasMore relies on it.
 */
#include "SQLEngine/AEProcessor/AEBuilder/AEColumnIterator.h"

#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/AEColumnIterator.cpp";
} // namespace

AEColumnIterator::AEColumnIterator(AENamedRelationalExpr* const* first, AENamedRelationalExpr* const* end)
    : m_current(first), m_end(end), m_column(0)
{
    if ((nullptr == first) || (first >= end))
    {
        throw SEInvalidArgumentException("AEColumnIterator", SOURCE_UNIT, __LINE__);
    }
    SkipEmpty();
}

void AEColumnIterator::SkipEmpty()
{
    // A loop, because several expressions without columns may follow each other: with column
    // counts 2, 0, 3, the step after column 1 of the first lands on column 0 of the third.
    while ((m_current != m_end) && (m_column >= (*m_current)->GetColumnCount()))
    {
        ++m_current;
        m_column = 0;
    }
}

AEColumnInfo AEColumnIterator::Next()
{
    if (!HasMore())
    {
        throw SEInvalidOperationException("Next", SOURCE_UNIT, __LINE__);
    }
    AEColumnInfo info(*m_current, m_column);
    ++m_column;
    SkipEmpty();
    return info;
}

} // namespace SQLEngine
} // namespace Orvel
