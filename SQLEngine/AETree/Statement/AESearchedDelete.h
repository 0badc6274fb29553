/*
 * Tree node of a DELETE, with the target table as its first operand and the row condition as its
 * second. It adds no state of its own: operands live in the binary base, execution state in
 * AEStatement.
 */
#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// DELETE FROM table WHERE condition (TRUE without WHERE).
class AESearchedDelete : public AEBinaryExprT<AERowCountStatement, AETable, AEBooleanExpr,
                                              Support::AutoPtr<AETable>, Support::AutoPtr<AEBooleanExpr>>
{
public:
    // Takes over both operands; the condition is an operand even when the SQL has no WHERE.
    AESearchedDelete(Support::AutoPtr<AETable> table, Support::AutoPtr<AEBooleanExpr> condition)
        : AEBinaryExprT(std::move(table), std::move(condition))
    {}

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_SEARCHED_DELETE; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AESearchedDelete, GetAsSearchedDelete)

private:
    AESearchedDelete(const AESearchedDelete& other) = default;
};

} // namespace SQLEngine
} // namespace Orvel
