/*
 * Sends a CREATE INDEX node to its visitor callback, copies it with the private copy constructor
 * and names it for logs.
 */
#include "SQLEngine/AETree/Statement/AECreateIndex.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

void AECreateIndex::Accept(AENodeVisitor* visitor)
{
    visitor->VisitCreateIndex(this);
}

AENode* AECreateIndex::Clone() const
{
    return new AECreateIndex(*this);
}

Support::orvel_wstring AECreateIndex::GetLogString() const
{
    return Support::orvel_wstring(u"AECreateIndex");
}

} // namespace SQLEngine
} // namespace Orvel
