/*
 * Sends a DROP INDEX node to its visitor callback, copies it with the private copy constructor and
 * names it for logs.
 */
#include "SQLEngine/AETree/Statement/AEDropIndex.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

void AEDropIndex::Accept(AENodeVisitor* visitor)
{
    visitor->VisitDropIndex(this);
}

AENode* AEDropIndex::Clone() const
{
    return new AEDropIndex(*this);
}

Support::orvel_wstring AEDropIndex::GetLogString() const
{
    return Support::orvel_wstring(u"AEDropIndex");
}

} // namespace SQLEngine
} // namespace Orvel
