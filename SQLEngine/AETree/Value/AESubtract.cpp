/*
 * Builds the binary minus node: the constructor gives the base the operands and the BINARY_MINUS
 * key, then sets up the metadata, so a finished node already has its type.
 */
#include "SQLEngine/AETree/Value/AESubtract.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"

namespace Orvel {
namespace SQLEngine {

AESubtract::AESubtract(ICoercionHandler* handler, Support::SharedPtr<AEValueExpr> left, Support::SharedPtr<AEValueExpr> right)
    : AEBinaryValueExpr(handler, AESqlTypesLookupTable::BINARY_MINUS, std::move(left), std::move(right))
{
    // Runs in the body because the base must hold both operands first.
    InitializeMetadata();
}

void AESubtract::Accept(AENodeVisitor* visitor)
{
    visitor->VisitSubtract(this);
}

AENode* AESubtract::Clone() const
{
    return new AESubtract(*this);
}

Support::orvel_wstring AESubtract::GetLogString() const
{
    return Support::orvel_wstring(u"AESubtract");
}

} // namespace SQLEngine
} // namespace Orvel
