/*
 * Implements the unary minus node, whose operand is held by the unary base.
 */
#include "SQLEngine/AETree/Value/AENegate.h"

#include <utility>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEParameter.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

AENegate::AENegate(SharedPtr<AEValueExpr> operand) : AEUnaryValueExpr(std::move(operand))
{
    // The operand is fetched through GetOperand because the parameter was moved from above;
    // nullptr stands for the absent second operand.
    AEParameter::TypeAggregatedForArithmetic(GetOperand(), nullptr);
}

void AENegate::Accept(AENodeVisitor* visitor)
{
    visitor->VisitNegate(this);
}

AENode* AENegate::Clone() const
{
    return new AENegate(*this);
}

orvel_wstring AENegate::GetLogString() const
{
    return orvel_wstring(u"AENegate");
}

} // namespace SQLEngine
} // namespace Orvel
