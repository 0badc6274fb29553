/*
 * Lets the values of a single row act as columns: the column count is the number of values in the
 * list, and a column is the value expression at that position.
 */
#include "SQLEngine/AETree/Relational/AETableConstructor.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Relational/AETableConstructor.cpp";
} // namespace

AETableConstructor::AETableConstructor(Support::AutoPtr<AEValueList> row) : AEUnaryExprT(std::move(row)) {}

void AETableConstructor::Accept(AENodeVisitor* visitor)
{
    visitor->VisitTableConstructor(this);
}

AENode* AETableConstructor::Clone() const
{
    return new AETableConstructor(*this);
}

Support::orvel_wstring AETableConstructor::GetLogString() const
{
    return Support::orvel_wstring(u"AETableConstructor");
}

uint16_t AETableConstructor::GetColumnCount() const
{
    // A missing row counts as zero columns, so the range check in GetColumn refuses every number
    // before the operand is used.
    return (nullptr == GetOperand()) ? 0 : static_cast<uint16_t>(GetOperand()->GetNumChildren());
}

DSI::IColumn* AETableConstructor::GetColumn(uint16_t columnNumber)
{
    // With three values, 0 to 2 are valid and 3 is refused.
    if (columnNumber >= GetColumnCount())
    {
        RaiseInvalidArgument("GetColumn", SOURCE_UNIT, __LINE__);
    }
    return GetOperand()->GetChild(columnNumber)->GetAsValueExpr();
}

} // namespace SQLEngine
} // namespace Orvel
