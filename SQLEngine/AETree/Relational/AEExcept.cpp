/*
 * Implements the EXCEPT node of the expression tree, whose result takes its shape from the left
 * operand alone; the right operand supplies no columns.
 */
#include "SQLEngine/AETree/Relational/AEExcept.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Relational/AEExcept.cpp";
} // namespace

using Support::orvel_wstring;

void AEExcept::Accept(AENodeVisitor* visitor)
{
    visitor->VisitExcept(this);
}

AENode* AEExcept::Clone() const
{
    return new AEExcept(*this);
}

orvel_wstring AEExcept::GetLogString() const
{
    return orvel_wstring(u"AEExcept");
}

uint16_t AEExcept::GetColumnCount() const
{
    RequireOperands("GetColumnCount", SOURCE_UNIT, __LINE__);
    return GetLeftOperand()->GetColumnCount();
}

// The count call also checks the operands, so it has to run before the left operand is
// dereferenced. With three columns, 0 to 2 pass and 3 raises.
DSI::IColumn* AEExcept::GetColumn(uint16_t columnNumber)
{
    if (columnNumber >= GetColumnCount())
    {
        RaiseInvalidArgument("GetColumn", SOURCE_UNIT, __LINE__);
    }
    return GetLeftOperand()->GetColumn(columnNumber);
}

} // namespace SQLEngine
} // namespace Orvel
