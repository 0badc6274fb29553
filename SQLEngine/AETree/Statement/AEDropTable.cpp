/*
 * Sends a DROP TABLE node to its visitor callback, copies it with the private copy constructor and
 * names it for logs.
 */
#include "SQLEngine/AETree/Statement/AEDropTable.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

void AEDropTable::Accept(AENodeVisitor* visitor)
{
    visitor->VisitDropTable(this);
}

AENode* AEDropTable::Clone() const
{
    return new AEDropTable(*this);
}

Support::orvel_wstring AEDropTable::GetLogString() const
{
    return Support::orvel_wstring(u"AEDropTable");
}

} // namespace SQLEngine
} // namespace Orvel
