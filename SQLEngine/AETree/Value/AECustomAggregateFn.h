#pragma once

#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"
#include "SQLEngine/DSIExt/DSIExtCustomAggregateFn.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// An aggregate function of the data store over one operand. Its type is the
// function object's, borrowed and never freed by the node.
class AECustomAggregateFn : public AEUnaryValueExpr
{
public:
    AECustomAggregateFn(Support::SharedPtr<DSIExtCustomAggregateFn> function, Support::SharedPtr<AEValueExpr> operand);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_CUSTOM_AGGREGATE_FN; }
    // "AECustomAggregateFn: ", the name, " " and "ALL" or "DISTINCT".
    Support::orvel_wstring GetLogString() const override;
    // The same name and set quantifier.
    bool IsNodeEqual(const AENode* other) const override;
    AE_ANSWER_DOWNCAST(AECustomAggregateFn, GetAsCustomAggregateFn)
    // Asks the function object again with the operand's current type.
    bool UpdateMetadata(DSIExtDataEngineContext* context) override;

    Support::SqlTypeMetadata* GetMetadata() override { return m_type; }

    DSIExtCustomAggregateFn* GetFunction() const noexcept { return m_function.Get(); }
    const Support::orvel_wstring& GetFunctionName() const noexcept { return m_name; }

private:
    AECustomAggregateFn(const AECustomAggregateFn& other);

    Support::SharedPtr<DSIExtCustomAggregateFn> m_function;
    Support::orvel_wstring m_name;
    Support::SqlTypeMetadata* m_type;
};

} // namespace SQLEngine
} // namespace Orvel
