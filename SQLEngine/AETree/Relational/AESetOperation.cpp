/*
 * Compares set operations by their ALL flag and forwards data-needed settings to both operands.
 */
#include "SQLEngine/AETree/Relational/AESetOperation.h"

namespace Orvel {
namespace SQLEngine {

bool AESetOperation::IsNodeEqual(const AENode* other) const
{
    // The base comparison must come first: the cast relies on it having rejected nodes of another
    // kind.
    return AENode::IsNodeEqual(other) && (m_isAll == static_cast<const AESetOperation*>(other)->m_isAll);
}

void AESetOperation::SetDataNeeded(uint16_t columnNumber, bool isNeeded)
{
    RequireOperands("SetDataNeeded", "SQLEngine/AETree/Relational/AESetOperation.cpp", __LINE__);
    GetLeftOperand()->SetDataNeeded(columnNumber, isNeeded);
    GetRightOperand()->SetDataNeeded(columnNumber, isNeeded);
}

} // namespace SQLEngine
} // namespace Orvel
