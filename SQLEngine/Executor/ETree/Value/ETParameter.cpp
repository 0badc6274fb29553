/*
 * Implements the parameter node as a childless leaf that holds a shared pointer to the parameter's
 * data and leaves reading the value to it.
 */
#include "SQLEngine/Executor/ETree/Value/ETParameter.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/ETParameter.cpp";
} // namespace

ETParameter::ETParameter(Support::SharedPtr<ETParameterData> data) : m_data(std::move(data))
{
    // The inline accessors dereference m_data without a test, so null is refused here; data itself
    // has already been moved from.
    if (m_data.IsNull())
    {
        RaiseInvalidArgument("ETParameter", SOURCE_UNIT, __LINE__);
    }
}

void ETParameter::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitParameter(this);
}

ETNode* ETParameter::GetChild(uint64_t /*index*/)
{
    RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
}

Support::orvel_wstring ETParameter::GetLogString() const
{
    return Support::orvel_wstring(u"ETParameter");
}

} // namespace SQLEngine
} // namespace Orvel
