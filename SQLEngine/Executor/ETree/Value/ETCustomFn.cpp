/*
 * Runs a scalar function of the data store as a node of the value tree. The constructor ties each
 * declared input type to the argument at the same position; retrieval executes the function over
 * those inputs at offset 0 and then reads its result in pieces. A caller must start each row at
 * offset 0, or it reads on in the result of the run before.
 */
#include "SQLEngine/Executor/ETree/Value/ETCustomFn.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/ETCustomFn.cpp";

} // namespace

ETCustomFn::ETCustomFn(Support::SharedPtr<DSIExtCustomScalarFn> function,
                       Support::AutoPtr<ETValueList> arguments)
    : m_function(std::move(function)), m_arguments(std::move(arguments))
{
    if (m_function.IsNull() || m_arguments.IsNull())
    {
        RaiseInvalidArgument("ETCustomFn", SOURCE_UNIT, __LINE__);
    }
    const std::vector<Support::SqlTypeMetadata*>& types = m_function->GetInputMetadata();
    // Surplus arguments are accepted: they stay children of the node but get no input value.
    if (types.size() > m_arguments->GetChildCount())
    {
        RaiseInvalidArgument("ETCustomFn", SOURCE_UNIT, __LINE__);
    }
    m_inputs.reserve(types.size());
    for (size_t i = 0; i < types.size(); ++i)
    {
        m_inputs.emplace_back(types[i], m_arguments->GetElement(i), false);
    }
}

ETNode* ETCustomFn::GetChild(uint64_t index)
{
    if (index >= m_arguments->GetChildCount())
    {
        RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
    }
    return m_arguments->GetChild(index);
}

Support::orvel_wstring ETCustomFn::GetLogString() const
{
    Support::orvel_wstring name;
    m_function->GetName(name);
    return Support::orvel_wstring(u"ETCustomFn: ") + name;
}

bool ETCustomFn::RetrieveData(ETDataRequest& request)
{
    if (0 == request.GetOffset())
    {
        m_function->Execute(m_inputs);
    }
    return m_function->RetrieveData(request.GetData(), request.GetOffset(), request.GetMaxSize());
}

} // namespace SQLEngine
} // namespace Orvel
