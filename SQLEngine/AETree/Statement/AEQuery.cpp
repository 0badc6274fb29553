/*
 * Visitor dispatch, copying and log name of the query statement.
 */
#include "SQLEngine/AETree/Statement/AEQuery.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Statement/AECloneValidator.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

void AEQuery::Accept(AENodeVisitor* visitor)
{
    visitor->VisitQuery(this);
}

AENode* AEQuery::Clone() const
{
    // The copy stays owned here until the validator has finished with it, so a throw frees it.
    AutoPtr<AEQuery> copy(new AEQuery(*this));
    AECloneValidator validator;
    copy->Accept(&validator);
    return copy.Detach();
}

orvel_wstring AEQuery::GetLogString() const
{
    return orvel_wstring(u"AEQuery");
}

} // namespace SQLEngine
} // namespace Orvel
