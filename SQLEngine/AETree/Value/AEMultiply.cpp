/*
 * Implements the multiplication node on top of the binary expression base, which receives the
 * coercion handler, the MULTIPLY table selector and both operands. The constructor then
 * initializes the metadata, and Accept dispatches visitors to VisitMultiply.
 */
#include "SQLEngine/AETree/Value/AEMultiply.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"

namespace Orvel {
namespace SQLEngine {

AEMultiply::AEMultiply(ICoercionHandler* handler, Support::SharedPtr<AEValueExpr> left, Support::SharedPtr<AEValueExpr> right)
    : AEBinaryValueExpr(handler, AESqlTypesLookupTable::MULTIPLY, std::move(left), std::move(right))
{
    InitializeMetadata();
}

void AEMultiply::Accept(AENodeVisitor* visitor)
{
    visitor->VisitMultiply(this);
}

AENode* AEMultiply::Clone() const
{
    return new AEMultiply(*this);
}

Support::orvel_wstring AEMultiply::GetLogString() const
{
    return Support::orvel_wstring(u"AEMultiply");
}

} // namespace SQLEngine
} // namespace Orvel
