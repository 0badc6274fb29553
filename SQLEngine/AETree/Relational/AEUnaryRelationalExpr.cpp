/*
 * Passes data-needed marks one level down, for operators whose column positions match their
 * operand's.
 */
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"

namespace Orvel {
namespace SQLEngine {

void AEUnaryRelationalExpr::SetDataNeeded(uint16_t columnNumber, bool isNeeded)
{
    GetOperand()->SetDataNeeded(columnNumber, isNeeded);
}

} // namespace SQLEngine
} // namespace Orvel
