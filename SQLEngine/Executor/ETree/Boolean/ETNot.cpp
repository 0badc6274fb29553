/*
 * Supplies NOT's visitor dispatch and log name; the negation itself is inline in the header.
 */
#include "SQLEngine/Executor/ETree/Boolean/ETNot.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

void ETNot::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitNot(this);
}

Support::orvel_wstring ETNot::GetLogString() const
{
    return Support::orvel_wstring(u"ETNot");
}

} // namespace SQLEngine
} // namespace Orvel
