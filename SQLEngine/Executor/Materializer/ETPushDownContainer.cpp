/*
 * Collects what one materialization step passes along: filters, one sort and the relations read
 * from outside its scope. Each pointer is checked for null before any state changes.
 */
#include "SQLEngine/Executor/Materializer/ETPushDownContainer.h"

#include "SQLEngine/Executor/ETree/ETNode.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/Materializer/ETPushDownContainer.cpp";
}

void ETPushDownContainer::AddOuterReference(AERelationalExpr* relation)
{
    if (nullptr == relation)
    {
        ETNode::RaiseInvalidArgument("AddOuterReference", SOURCE_UNIT, __LINE__);
    }
    if (0 != m_localRelations.count(relation))
    {
        return;
    }
    // The set also ends repeated climbs: a relation already recorded here went to the parent when
    // it was first inserted.
    if (m_outerReferences.insert(relation).second && (nullptr != m_parent))
    {
        m_parent->AddOuterReference(relation);
    }
}

void ETPushDownContainer::AddFilter(IPushDownFilter* filter)
{
    if (nullptr == filter)
    {
        ETNode::RaiseInvalidArgument("AddFilter", SOURCE_UNIT, __LINE__);
    }
    m_filters.push_back(filter);
}

void ETPushDownContainer::AddFilters(const std::vector<IPushDownFilter*>& filters)
{
    for (IPushDownFilter* filter : filters)
    {
        AddFilter(filter);
    }
}

void ETPushDownContainer::SetSort(const std::vector<AESortSpec>* sort)
{
    if (nullptr == sort)
    {
        ETNode::RaiseInvalidArgument("SetSort", SOURCE_UNIT, __LINE__);
    }
    // Even the same pointer given twice is refused, and the sort set first stays in place.
    if (nullptr != m_sort)
    {
        ETNode::RaiseInvalidOperation("SetSort", SOURCE_UNIT, __LINE__);
    }
    m_sort = sort;
}

} // namespace SQLEngine
} // namespace Orvel
