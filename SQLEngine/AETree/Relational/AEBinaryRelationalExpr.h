#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A relational operator over two relational operands (joins and set
// operations); both operands are required at construction.
class AEBinaryRelationalExpr
    : public AEBinaryExprT<AERelationalExpr, AERelationalExpr, AERelationalExpr,
                           Support::AutoPtr<AERelationalExpr>, Support::AutoPtr<AERelationalExpr>>
{
public:
    bool IsBinaryRelationalExpr() const override { return true; }
    AE_ANSWER_DOWNCAST(AEBinaryRelationalExpr, GetAsBinaryRelationalExpr)

protected:
    using Template = AEBinaryExprT<AERelationalExpr, AERelationalExpr, AERelationalExpr,
                                   Support::AutoPtr<AERelationalExpr>, Support::AutoPtr<AERelationalExpr>>;

    AEBinaryRelationalExpr(Support::AutoPtr<AERelationalExpr> left, Support::AutoPtr<AERelationalExpr> right)
        : Template(std::move(left), std::move(right))
    {}
    AEBinaryRelationalExpr(const AEBinaryRelationalExpr& other) : Template(other) {}

    // Both operands, or "InvalidAET".
    void RequireOperands(const char* operation, const char* sourceUnit, int32_t line) const;
    // The columns of the left operand, then those of the right one.
    uint16_t GetJoinedColumnCount() const;
    DSI::IColumn* GetJoinedColumn(uint16_t columnNumber);
    void SetJoinedDataNeeded(uint16_t columnNumber, bool isNeeded);
    // The left operand's answer when it finds the column, else the right one's.
    bool FindJoinedQColumn(const AEColumnName& name, bool caseSensitive, AEColumnInfo& columnInfo);
};

} // namespace SQLEngine
} // namespace Orvel
