#pragma once

#include "SQLEngine/Executor/ETree/ETNodeListT.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// An ordered list of shared value expressions; child i is element i.
class ETValueList : public ETNodeListT<ETNode, ETValueExpr, Support::SharedPtr<ETValueExpr>>
{
public:
    ETValueList() = default;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_VALUE_LIST; }
    Support::orvel_wstring GetLogString() const override;

    // The expression operations over every element, in list order.
    void OpenElements();
    void CloseElements();
    void ResetElements();
    bool AreElementsOpen() const;
};

} // namespace SQLEngine
} // namespace Orvel
