/*
 * Builds a range predicate from one or two bounds. The sources are gathered and checked while the
 * base is being constructed, and the bounds are copied after that, so the copies are made from
 * bounds already known to be complete.
 */
#include "SQLEngine/AEProcessor/Indexes/AERangePredicate.h"

#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/Indexes/AERangePredicate.cpp";

// The sources in bound order, checked before the base takes them.
std::vector<AEBooleanExpr*> BoundSources(const AERangeBound* lowerBound, const AERangeBound* upperBound)
{
    if ((nullptr == lowerBound) && (nullptr == upperBound))
    {
        throw SEInvalidArgumentException("AERangePredicate", SOURCE_UNIT, __LINE__);
    }
    std::vector<AEBooleanExpr*> sources;
    // Fixed order, lower before upper, skipping an open side: a range with just an upper bound has
    // one source, at index 0.
    for (const AERangeBound* bound : {lowerBound, upperBound})
    {
        if (nullptr == bound)
        {
            continue;
        }
        if ((nullptr == bound->m_source) || (nullptr == bound->m_value))
        {
            throw SEInvalidArgumentException("AERangePredicate", SOURCE_UNIT, __LINE__);
        }
        sources.push_back(bound->m_source);
    }
    return sources;
}

// The copy is shallow: the caller's bound may go away afterwards, but the comparison and value it
// points to must stay alive.
AutoPtr<AERangeBound> CopyOf(const AERangeBound* bound)
{
    return (nullptr == bound) ? AutoPtr<AERangeBound>() : AutoPtr<AERangeBound>(new AERangeBound(*bound));
}

} // namespace

AERangePredicate::AERangePredicate(AETable* table, uint16_t column, const AERangeBound* lowerBound,
                                   const AERangeBound* upperBound)
    : AEIndexablePredicate(BoundSources(lowerBound, upperBound), table, column),
      m_lowerBound(CopyOf(lowerBound)), m_upperBound(CopyOf(upperBound))
{}

AERangePredicate::~AERangePredicate() = default;

} // namespace SQLEngine
} // namespace Orvel
