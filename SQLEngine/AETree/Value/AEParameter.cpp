#include "SQLEngine/AETree/Value/AEParameter.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AEParameter.cpp";
constexpr uint16_t DEFAULT_PARAMETER_NUMBER = 65535;
constexpr int32_t INPUT_PARAMETER = 1;
} // namespace

AEParameter::AEParameter(uint16_t parameterNumber, bool isDefault, DSIExtDataEngineContext*)
    : m_parameterType(INPUT_PARAMETER), m_inputData(nullptr), m_outputData(nullptr),
      m_parameterNumber(parameterNumber), m_inputDataLength(0), m_isDefault(isDefault)
{
    if ((0 == parameterNumber) || ((DEFAULT_PARAMETER_NUMBER == parameterNumber) && !isDefault))
    {
        RaiseInvalidArgument("AEParameter", SOURCE_UNIT, __LINE__);
    }
    SetContainsParameter(true);
}

void AEParameter::Accept(AENodeVisitor* visitor)
{
    visitor->VisitParameter(this);
}

AENode* AEParameter::Clone() const
{
    return new AEParameter(*this);
}

Support::orvel_wstring AEParameter::GetLogString() const
{
    return Support::orvel_wstring(u"AEParameter");
}

bool AEParameter::IsNodeEqual(const AENode* other) const
{
    if (!AENode::IsNodeEqual(other))
    {
        return false;
    }
    const AEParameter* parameter = other->GetAsValueExpr()->GetAsParameter();
    return (m_parameterNumber == parameter->m_parameterNumber) &&
           (m_parameterType == parameter->m_parameterType);
}

} // namespace SQLEngine
} // namespace Orvel
