/*
 * Sends the EXISTS node to its own visitor method, copies it as a node of its own class and names
 * it for the log.
 */
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

void AEExistsPredicate::Accept(AENodeVisitor* visitor)
{
    visitor->VisitExistsPredicate(this);
}

AENode* AEExistsPredicate::Clone() const
{
    return new AEExistsPredicate(*this);
}

Support::orvel_wstring AEExistsPredicate::GetLogString() const
{
    return Support::orvel_wstring(u"AEExistsPredicate");
}

} // namespace SQLEngine
} // namespace Orvel
