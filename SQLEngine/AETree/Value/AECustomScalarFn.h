#pragma once

#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExt/DSIExtCustomScalarFn.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// A scalar function of the data store over an optional argument list. Its
// type is the function object's, borrowed and never freed by the node.
class AECustomScalarFn : public AEValueExpr
{
public:
    // arguments may be null.
    AECustomScalarFn(Support::SharedPtr<DSIExtCustomScalarFn> function, Support::AutoPtr<AEValueList> arguments);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_CUSTOM_SCALAR_FN; }
    // "AECustomScalarFn: " and the name.
    Support::orvel_wstring GetLogString() const override;
    // The same name and number of inputs.
    bool IsNodeEqual(const AENode* other) const override;
    AE_ANSWER_DOWNCAST(AECustomScalarFn, GetAsCustomScalarFn)
    // Asks the function object again with the arguments' current types.
    bool UpdateMetadata(DSIExtDataEngineContext* context) override;

    // 1 (the argument list) or 0.
    uint64_t GetNumChildren() const override { return m_arguments.IsNull() ? 0 : 1; }
    const AENode* GetChild(uint64_t index) const override;
    AENode* GetChild(uint64_t index) override;
    Support::SqlTypeMetadata* GetMetadata() override { return m_type; }

    // Only into a node without arguments.
    void SetArguments(Support::AutoPtr<AEValueList> arguments);
    AEValueList* GetArguments() const noexcept { return m_arguments.Get(); }
    DSIExtCustomScalarFn* GetFunction() const noexcept { return m_function.Get(); }
    const Support::orvel_wstring& GetFunctionName() const noexcept { return m_name; }

private:
    AECustomScalarFn(const AECustomScalarFn& other);

    void TakeOutputType();

    Support::SharedPtr<DSIExtCustomScalarFn> m_function;
    Support::orvel_wstring m_name;
    Support::AutoPtr<AEValueList> m_arguments;
    Support::SqlTypeMetadata* m_type = nullptr;
};

} // namespace SQLEngine
} // namespace Orvel
