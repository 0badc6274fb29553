#pragma once

#include "DSI/Client/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Relational/AESetOperation.h"

namespace Orvel {
namespace SQLEngine {

class ICoercionHandler;

// UNION [ALL]: its columns unite the operands' column types (the data
// store's coercion first, then the engine's union rule) and take the left
// column's name. Computed at construction and for each copy.
class AEUnion : public AESetOperation
{
public:
    // "IncompatibleBinaryOperandTypes" (42000, "union") for a column pair
    // without a common type.
    AEUnion(ICoercionHandler* handler, Support::AutoPtr<AERelationalExpr> left,
            Support::AutoPtr<AERelationalExpr> right, bool isAll);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_UNION; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AEUnion, GetAsUnion)

    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t columnNumber) override;
    // Unites the operands' column types again, after a parameter among
    // them took another type (while the statement was built, or from a
    // binding). The columns given out before (a prepared description) stay
    // and take the new types.
    void UpdateColumns();
    // The value of a projection's column at the position, past its renames;
    // null for another operand or a position past its columns.
    static AENode* GetSelectedValue(AERelationalExpr* operand, uint16_t position);

protected:
    AEUnion(const AEUnion& other);

private:
    Support::AutoPtr<DSI::DSIResultSetColumns> MakeColumns();

    Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
    ICoercionHandler* m_handler;
};

} // namespace SQLEngine
} // namespace Orvel
