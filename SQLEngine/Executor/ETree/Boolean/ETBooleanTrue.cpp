/*
 * Supplies the visitor dispatch, log name and child access of a leaf condition.
 */
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanTrue.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

void ETBooleanTrue::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitBooleanTrue(this);
}

ETNode* ETBooleanTrue::GetChild(uint64_t /*index*/)
{
    // Raises for every index, and must not return, since no node follows to hand back.
    RaiseInvalidOperation("GetChild", "SQLEngine/Executor/ETree/Boolean/ETBooleanTrue.cpp", __LINE__);
}

Support::orvel_wstring ETBooleanTrue::GetLogString() const
{
    return Support::orvel_wstring(u"ETBooleanTrue");
}

} // namespace SQLEngine
} // namespace Orvel
