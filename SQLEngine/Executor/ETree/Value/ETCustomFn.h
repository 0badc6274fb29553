#pragma once

#include <vector>

#include "SQLEngine/DSIExt/DSIExtCustomScalarFn.h"
#include "SQLEngine/DSIExt/DSIExtInputParameterValue.h"
#include "SQLEngine/Executor/ETree/Value/ETScalarFn.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// A scalar function the data store supplies. The function runs once per
// value, at its first piece; later pieces of the value read the same run.
// Its inputs are made once, one per input type the function declares, each
// reading the argument at the same position.
class ETCustomFn final : public ETScalarFn
{
public:
    // A null function or list, or fewer arguments than the function's
    // inputs, raise "InvalidArgument".
    ETCustomFn(Support::SharedPtr<DSIExtCustomScalarFn> function, Support::AutoPtr<ETValueList> arguments);

    uint64_t GetChildCount() const override { return m_arguments->GetChildCount(); }
    // The argument; "InvalidArgument" past the last.
    ETNode* GetChild(uint64_t index) override;
    Support::orvel_wstring GetLogString() const override;

    void Close() override { m_arguments->CloseElements(); }
    bool IsOpen() const override { return m_arguments->AreElementsOpen(); }
    void Reset() override { m_arguments->ResetElements(); }
    void Open() override { m_arguments->OpenElements(); }

    bool RetrieveData(ETDataRequest& request) override;

private:
    Support::SharedPtr<DSIExtCustomScalarFn> m_function;
    Support::AutoPtr<ETValueList> m_arguments;
    std::vector<DSIExtInputParameterValue> m_inputs;
};

} // namespace SQLEngine
} // namespace Orvel
