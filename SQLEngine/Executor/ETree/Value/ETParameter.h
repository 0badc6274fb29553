#pragma once

#include "SQLEngine/Executor/ETree/ETParameterData.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// The value node of a statement parameter: it reads the parameter data it
// shares with every other node of the same parameter number.
class ETParameter : public ETValueExpr
{
public:
    // Null data raises "InvalidArgument".
    explicit ETParameter(Support::SharedPtr<ETParameterData> data);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_PARAMETER; }
    uint64_t GetChildCount() const override { return 0; }
    ETNode* GetChild(uint64_t index) override;
    Support::orvel_wstring GetLogString() const override;

    void Close() override {}
    bool IsOpen() const override { return true; }
    void Open() override {}
    bool RetrieveData(ETDataRequest& request) override { return m_data->RetrieveData(request); }
    ETParameter* GetAsParameter() override { return this; }
    const ETParameter* GetAsParameter() const override { return this; }

    bool IsDefault() const noexcept { return m_data->IsDefault(); }
    ETParameterData* GetParameterData() const noexcept { return m_data.Get(); }

private:
    Support::SharedPtr<ETParameterData> m_data;
};

} // namespace SQLEngine
} // namespace Orvel
