/*
 * Sends a CREATE TABLE node to its visitor callback, copies it with the private copy constructor
 * and names it for logs.
 */
#include "SQLEngine/AETree/Statement/AECreateTable.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

void AECreateTable::Accept(AENodeVisitor* visitor)
{
    visitor->VisitCreateTable(this);
}

AENode* AECreateTable::Clone() const
{
    return new AECreateTable(*this);
}

Support::orvel_wstring AECreateTable::GetLogString() const
{
    return Support::orvel_wstring(u"AECreateTable");
}

} // namespace SQLEngine
} // namespace Orvel
