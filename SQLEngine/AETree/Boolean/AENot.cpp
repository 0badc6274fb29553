/*
 * Lets a NOT node send a visitor to VisitNot, clone itself by its copy constructor and name itself
 * in logs.
 */
#include "SQLEngine/AETree/Boolean/AENot.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

void AENot::Accept(AENodeVisitor* visitor)
{
    visitor->VisitNot(this);
}

AENode* AENot::Clone() const
{
    return new AENot(*this);
}

Support::orvel_wstring AENot::GetLogString() const
{
    return Support::orvel_wstring(u"AENot");
}

} // namespace SQLEngine
} // namespace Orvel
