/*
 * A list node for value expressions: storage and child access come from the list template, while
 * this code adds visitor dispatch, cloning, a shallow comparison and a parameter search over the
 * elements.
 */
#include "SQLEngine/AETree/Value/AEValueList.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

void AEValueList::Accept(AENodeVisitor* visitor)
{
    visitor->VisitValueList(this);
}

AENode* AEValueList::Clone() const
{
    return new AEValueList(*this);
}

Support::orvel_wstring AEValueList::GetLogString() const
{
    return Support::orvel_wstring(u"AEValueList");
}

bool AEValueList::IsNodeEqual(const AENode* other) const
{
    // Children are counted only after the base has accepted the other node.
    return AENode::IsNodeEqual(other) && (GetNumChildren() == other->GetNumChildren());
}

bool AEValueList::ContainsParameter() const
{
    // Stops at the first hit; an empty list gives false.
    for (const Support::SharedPtr<AEValueExpr>& element : GetElements())
    {
        if (element->ContainsParameter())
        {
            return true;
        }
    }
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
