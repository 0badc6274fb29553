/*
 * Builds the division node: the base class stores operands and operation, then the constructor
 * body types the result, once the node can answer its own node type. Clones copy the settled type
 * settings without running that step again.
 */
#include "SQLEngine/AETree/Value/AEDivide.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"

namespace Orvel {
namespace SQLEngine {

AEDivide::AEDivide(ICoercionHandler* handler, Support::SharedPtr<AEValueExpr> left, Support::SharedPtr<AEValueExpr> right)
    : AEBinaryValueExpr(handler, AESqlTypesLookupTable::DIVIDE, std::move(left), std::move(right))
{
    InitializeMetadata();
}

void AEDivide::Accept(AENodeVisitor* visitor)
{
    visitor->VisitDivide(this);
}

AENode* AEDivide::Clone() const
{
    return new AEDivide(*this);
}

Support::orvel_wstring AEDivide::GetLogString() const
{
    return Support::orvel_wstring(u"AEDivide");
}

} // namespace SQLEngine
} // namespace Orvel
