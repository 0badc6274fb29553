/*
 * Visitor dispatch, copying and log name of the DELETE statement.
 */
#include "SQLEngine/AETree/Statement/AESearchedDelete.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Statement/AECloneValidator.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

void AESearchedDelete::Accept(AENodeVisitor* visitor)
{
    visitor->VisitSearchedDelete(this);
}

AENode* AESearchedDelete::Clone() const
{
    // The copy has to be complete before the validator visits it; until Detach the AutoPtr frees
    // it if that visit throws.
    AutoPtr<AESearchedDelete> copy(new AESearchedDelete(*this));
    AECloneValidator validator;
    copy->Accept(&validator);
    return copy.Detach();
}

orvel_wstring AESearchedDelete::GetLogString() const
{
    return orvel_wstring(u"AESearchedDelete");
}

} // namespace SQLEngine
} // namespace Orvel
