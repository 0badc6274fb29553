/*
 * Lets a visitor handle an INSERT of default values, and copies and names that statement; the copy
 * constructor alone makes the copy, with no validator pass.
 */
#include "SQLEngine/AETree/Statement/AEInsertDefaults.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

void AEInsertDefaults::Accept(AENodeVisitor* visitor)
{
    visitor->VisitInsertDefaults(this);
}

AENode* AEInsertDefaults::Clone() const
{
    return new AEInsertDefaults(*this);
}

orvel_wstring AEInsertDefaults::GetLogString() const
{
    return orvel_wstring(u"AEInsertDefaults");
}

} // namespace SQLEngine
} // namespace Orvel
