/*
 * Lets the constant condition TRUE be visited, copied and logged like any other condition; it has
 * no operands to handle.
 */
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

void AEBooleanTrue::Accept(AENodeVisitor* visitor)
{
    visitor->VisitBooleanTrue(this);
}

AENode* AEBooleanTrue::Clone() const
{
    return new AEBooleanTrue(*this);
}

Support::orvel_wstring AEBooleanTrue::GetLogString() const
{
    return Support::orvel_wstring(u"AEBooleanTrue");
}

} // namespace SQLEngine
} // namespace Orvel
