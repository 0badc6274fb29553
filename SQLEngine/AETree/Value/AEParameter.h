#pragma once

#include <cstdint>

#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Orvel {
namespace Support {
class SqlData;
}
namespace SQLEngine {

class DSIExtDataEngineContext;

// A dynamic parameter ("?"), or the keyword DEFAULT (number 65535).
//
// Interim form: number, kind, bound buffers and equality stand; the type
// inference from the parameter's place in the tree and the pass-down guard
// come with the parameter node itself.
class AEParameter : public AETerminalExprT<AEValueExpr>
{
public:
    // Number 0 is refused, and 65535 unless the node stands for DEFAULT.
    AEParameter(uint16_t parameterNumber, bool isDefault, DSIExtDataEngineContext* context);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_PARAMETER; }
    Support::orvel_wstring GetLogString() const override;
    // The same number and parameter type.
    bool IsNodeEqual(const AENode* other) const override;
    AE_ANSWER_DOWNCAST(AEParameter, GetAsParameter)

    uint16_t GetParameterNumber() const noexcept { return m_parameterNumber; }
    int32_t GetParameterType() const noexcept { return m_parameterType; }
    bool IsDefaultValue() const { return m_isDefault; }

    // The bound input value (not owned) and its length in bytes.
    const void* GetInputData(uint32_t& length) const
    {
        length = m_inputDataLength;
        return m_inputData;
    }
    void SetInputData(const void* data, uint32_t length) noexcept
    {
        m_inputData = data;
        m_inputDataLength = length;
    }
    // Where an output value goes (not owned).
    Support::SqlData* GetOutputData() const noexcept { return m_outputData; }
    void SetOutputData(Support::SqlData* data) noexcept { m_outputData = data; }

protected:
    AEParameter(const AEParameter& other) = default;

private:
    int32_t m_parameterType;
    const void* m_inputData;
    Support::SqlData* m_outputData;
    uint16_t m_parameterNumber;
    uint32_t m_inputDataLength;
    bool m_isDefault;
};

} // namespace SQLEngine
} // namespace Orvel
