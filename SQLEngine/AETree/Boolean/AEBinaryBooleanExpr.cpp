/*
 * Gives the AND and OR nodes their dispatch to the visitor, a copy made as a node of their own
 * class, and the name they show in the log.
 */
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

void AEAnd::Accept(AENodeVisitor* visitor)
{
    visitor->VisitAnd(this);
}

AENode* AEAnd::Clone() const
{
    return new AEAnd(*this);
}

Support::orvel_wstring AEAnd::GetLogString() const
{
    return Support::orvel_wstring(u"AEAnd");
}

void AEOr::Accept(AENodeVisitor* visitor)
{
    visitor->VisitOr(this);
}

AENode* AEOr::Clone() const
{
    return new AEOr(*this);
}

Support::orvel_wstring AEOr::GetLogString() const
{
    return Support::orvel_wstring(u"AEOr");
}

} // namespace SQLEngine
} // namespace Orvel
