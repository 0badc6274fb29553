/*
 * Visitor dispatch, copying and log name of the procedure call statement.
 */
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Statement/AECloneValidator.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

void AEProcedureCall::Accept(AENodeVisitor* visitor)
{
    visitor->VisitProcedureCall(this);
}

AENode* AEProcedureCall::Clone() const
{
    // The AutoPtr keeps ownership while the validator walks the copy, so an exception there does
    // not leak it; Detach then passes it to the caller.
    AutoPtr<AEProcedureCall> copy(new AEProcedureCall(*this));
    AECloneValidator validator;
    copy->Accept(&validator);
    return copy.Detach();
}

orvel_wstring AEProcedureCall::GetLogString() const
{
    return orvel_wstring(u"AEProcedureCall");
}

} // namespace SQLEngine
} // namespace Orvel
