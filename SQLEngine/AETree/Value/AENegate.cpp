#include "SQLEngine/AETree/Value/AENegate.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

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
