#pragma once

#include "SQLEngine/AETree/AENodeListT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Orvel {
namespace SQLEngine {

// A list of value expressions (select lists, row values, arguments).
class AEValueList : public AENodeListT<AENode, AEValueExpr>
{
public:
    AEValueList() = default;

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_VALUE_LIST; }
    Support::orvel_wstring GetLogString() const override;
    // Another list of as many elements (the elements are compared by IsEqual).
    bool IsNodeEqual(const AENode* other) const override;
    AE_ANSWER_DOWNCAST(AEValueList, GetAsValueList)

    // Whether any element depends on a dynamic parameter.
    bool ContainsParameter() const;

protected:
    AEValueList(const AEValueList& other) : AENodeListT<AENode, AEValueExpr>(other) {}
};

} // namespace SQLEngine
} // namespace Orvel
