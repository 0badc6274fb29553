/*
 * Builds the UPDATE statement and gives its DEFAULT values their types, then lets visitors, copies
 * and logs handle it like the other statements. The typing happens once, in the public
 * constructor; a copy does not go through it again.
 */
#include "SQLEngine/AETree/Statement/AESearchedUpdate.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Statement/AECloneValidator.h"
#include "SQLEngine/AETree/Value/AEDefault.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

AESearchedUpdate::AESearchedUpdate(AutoPtr<AETable> table, AutoPtr<AESetClauseList> setClauses,
                                   AutoPtr<AEBooleanExpr> condition)
    : AETernaryExprT(std::move(table), std::move(setClauses), std::move(condition))
{
    // The parameter was moved into the base, so the list has to be reached through the operand.
    AESetClauseList* clauses = GetSecondOperand();
    for (uint64_t i = 0; i < clauses->GetNumChildren(); ++i)
    {
        AESetClause* clause = clauses->GetChild(i)->GetAsSetClause();
        // DEFAULT has no type of its own to start from: in SET a = DEFAULT, b = 5 the first value
        // gets the metadata of a, and the second is left as its clause typed it.
        if (AE_NT_DEFAULT == clause->GetRightOperand()->GetNodeType())
        {
            clause->GetRightOperand()->GetAsDefault()->SetMetadata(clause->GetLeftOperand()->GetMetadata());
        }
    }
}

void AESearchedUpdate::Accept(AENodeVisitor* visitor)
{
    visitor->VisitSearchedUpdate(this);
}

AENode* AESearchedUpdate::Clone() const
{
    AutoPtr<AESearchedUpdate> copy(new AESearchedUpdate(*this));
    AECloneValidator validator;
    copy->Accept(&validator);
    return copy.Detach();
}

orvel_wstring AESearchedUpdate::GetLogString() const
{
    return orvel_wstring(u"AESearchedUpdate");
}

} // namespace SQLEngine
} // namespace Orvel
