/*
 * Implements the node that removes duplicate rows and passes questions about columns on to its
 * operand. Both column methods test the operand first and throw when it is missing, since they
 * would otherwise dereference null.
 */
#include "SQLEngine/AETree/Relational/AEDistinct.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Relational/AEDistinct.cpp";
} // namespace

AEDistinct::AEDistinct(Support::AutoPtr<AERelationalExpr> operand) : AEUnaryRelationalExpr(std::move(operand))
{}

void AEDistinct::Accept(AENodeVisitor* visitor)
{
    visitor->VisitDistinct(this);
}

AENode* AEDistinct::Clone() const
{
    return new AEDistinct(*this);
}

Support::orvel_wstring AEDistinct::GetLogString() const
{
    return Support::orvel_wstring(u"AEDistinct");
}

uint16_t AEDistinct::GetColumnCount() const
{
    if (nullptr == GetOperand())
    {
        throw AEInvalidAetException(
            Support::MakeSourcePositionParameters("GetColumnCount", SOURCE_UNIT, __LINE__));
    }
    // Dropping duplicates changes the rows only, so count and numbering are the operand's, with no
    // shift.
    return GetOperand()->GetColumnCount();
}

DSI::IColumn* AEDistinct::GetColumn(uint16_t columnNumber)
{
    if (nullptr == GetOperand())
    {
        throw AEInvalidAetException(
            Support::MakeSourcePositionParameters("GetColumn", SOURCE_UNIT, __LINE__));
    }
    // Returns the operand's own column object, not a copy; range checking is left to the operand.
    return GetOperand()->GetColumn(columnNumber);
}

} // namespace SQLEngine
} // namespace Orvel
