/*
 * Implements one WHEN ... THEN branch, with the condition as left operand and the result as right
 * operand. Both metadata getters pass the question on to the THEN value, so the clause follows
 * that value's type.
 */
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AESearchedWhenClause.cpp";
} // namespace

Support::SqlTypeMetadata* AESearchedWhenClause::GetMetadata()
{
    if (nullptr == GetRightOperand())
    {
        RaiseInvalidOperation("GetMetadata", SOURCE_UNIT, __LINE__);
    }
    // This is the pointer the THEN value hands out, not a copy made for the clause.
    return GetRightOperand()->GetMetadata();
}

DSI::DSIColumnMetadata* AESearchedWhenClause::GetColumnMetadata()
{
    if (nullptr == GetRightOperand())
    {
        RaiseInvalidOperation("GetColumnMetadata", SOURCE_UNIT, __LINE__);
    }
    return GetRightOperand()->GetColumnMetadata();
}

void AESearchedWhenClause::Accept(AENodeVisitor* visitor)
{
    visitor->VisitSearchedWhenClause(this);
}

AENode* AESearchedWhenClause::Clone() const
{
    return new AESearchedWhenClause(*this);
}

Support::orvel_wstring AESearchedWhenClause::GetLogString() const
{
    return Support::orvel_wstring(u"AESearchedWhenClause");
}

} // namespace SQLEngine
} // namespace Orvel
