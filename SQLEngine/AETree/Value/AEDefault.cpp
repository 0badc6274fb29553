/*
 * Implements the DEFAULT placeholder, which has no type of its own: SetMetadata must supply the
 * receiving column's type before GetMetadata is called, or that call raises an error. A clone
 * borrows the same type pointer.
 */
#include "SQLEngine/AETree/Value/AEDefault.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AEDefault.cpp";
} // namespace

Support::SqlTypeMetadata* AEDefault::GetMetadata()
{
    if (nullptr == m_targetType)
    {
        RaiseInvalidOperation("GetMetadata", SOURCE_UNIT, __LINE__);
    }
    return m_targetType;
}

void AEDefault::Accept(AENodeVisitor* visitor)
{
    visitor->VisitDefault(this);
}

AENode* AEDefault::Clone() const
{
    return new AEDefault(*this);
}

Support::orvel_wstring AEDefault::GetLogString() const
{
    return Support::orvel_wstring(u"AEDefault");
}

} // namespace SQLEngine
} // namespace Orvel
