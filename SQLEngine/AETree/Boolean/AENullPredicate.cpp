/*
 * Gives the IS NULL node its visitor dispatch, cloning and log name, and answers for its type from
 * the tested value.
 */
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Orvel {
namespace SQLEngine {

void AENullPredicate::Accept(AENodeVisitor* visitor)
{
    visitor->VisitNullPredicate(this);
}

AENode* AENullPredicate::Clone() const
{
    return new AENullPredicate(*this);
}

Support::orvel_wstring AENullPredicate::GetLogString() const
{
    return Support::orvel_wstring(u"AENullPredicate");
}

Support::SqlTypeMetadata* AENullPredicate::GetMetadata()
{
    // Looked up anew on each call, so the list must hold a value expression at position 0.
    return GetOperand()->GetChild(0)->GetAsValueExpr()->GetMetadata();
}

} // namespace SQLEngine
} // namespace Orvel
