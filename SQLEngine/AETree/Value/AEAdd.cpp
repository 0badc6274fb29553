/*
 * Builds the plus node on the shared binary base, which holds the operands and the typing rules.
 */
#include "SQLEngine/AETree/Value/AEAdd.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"

namespace Orvel {
namespace SQLEngine {

AEAdd::AEAdd(ICoercionHandler* handler, Support::SharedPtr<AEValueExpr> left, Support::SharedPtr<AEValueExpr> right)
    : AEBinaryValueExpr(handler, AESqlTypesLookupTable::BINARY_PLUS, std::move(left), std::move(right))
{
    // Called here because the base constructor stores the operands but derives no result type.
    InitializeMetadata();
}

void AEAdd::Accept(AENodeVisitor* visitor)
{
    visitor->VisitAdd(this);
}

AENode* AEAdd::Clone() const
{
    return new AEAdd(*this);
}

Support::orvel_wstring AEAdd::GetLogString() const
{
    return Support::orvel_wstring(u"AEAdd");
}

} // namespace SQLEngine
} // namespace Orvel
