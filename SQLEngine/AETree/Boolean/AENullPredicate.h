#pragma once

#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// v IS NULL; the list's first element is the tested value.
class AENullPredicate : public AEUnaryExprT<AEBooleanExpr, AEValueList, Support::AutoPtr<AEValueList>>
{
public:
    explicit AENullPredicate(Support::AutoPtr<AEValueList> operand) : AEUnaryExprT(std::move(operand)) {}

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_NULL_PREDICATE; }
    Support::orvel_wstring GetLogString() const override;
    bool IsPredicate() const override { return true; }
    // The tested value's type, not a record of the node's own.
    Support::SqlTypeMetadata* GetMetadata() override;
    AE_ANSWER_DOWNCAST(AENullPredicate, GetAsNullPredicate)

private:
    AENullPredicate(const AENullPredicate& other) = default;
};

} // namespace SQLEngine
} // namespace Orvel
