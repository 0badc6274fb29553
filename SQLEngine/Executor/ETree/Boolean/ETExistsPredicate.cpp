/*
 * Answers EXISTS by whether a single move succeeds; no column is retrieved, so a row of NULLs
 * still counts.
 */
#include "SQLEngine/Executor/ETree/Boolean/ETExistsPredicate.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

void ETExistsPredicate::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitExistsPredicate(this);
}

Support::orvel_wstring ETExistsPredicate::GetLogString() const
{
    return Support::orvel_wstring(u"ETExistsPredicate");
}

ETBoolean ETExistsPredicate::Evaluate()
{
    ETRelationalExpr* subQuery = GetOperand();
    // Each evaluation must start before the first row, or a one-row sub-query would give TRUE once
    // and then FALSE.
    subQuery->Reset();
    return subQuery->Move(ETMoveRequest()) ? ET_TRUE : ET_FALSE;
}

} // namespace SQLEngine
} // namespace Orvel
