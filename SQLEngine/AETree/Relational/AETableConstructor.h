/*
 * Declares a relational expression whose one operand is a value list instead of another relation,
 * so a literal row can stand where a query is expected.
 */
#pragma once

#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// VALUES (v1, v2 ...): one row whose values are its columns.
class AETableConstructor : public AEUnaryExprT<AERelationalExpr, AEValueList, Support::AutoPtr<AEValueList>>
{
public:
    // The row is required.
    explicit AETableConstructor(Support::AutoPtr<AEValueList> row);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_TABLE_CONSTRUCTOR; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AETableConstructor, GetAsTableConstructor)

    uint16_t GetColumnCount() const override;
    // Hands out the row's own expression, not a copy, so the pointer depends on the row staying
    // alive.
    DSI::IColumn* GetColumn(uint16_t columnNumber) override;
    // The values are already in the tree, so there is nothing to mark.
    void SetDataNeeded(uint16_t, bool) override {}

protected:
    AETableConstructor(const AETableConstructor& other) : AEUnaryExprT(other) {}
};

} // namespace SQLEngine
} // namespace Orvel
