#pragma once

#include <cstdint>

#include "SQLEngine/AETree/Value/AEForwardingValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEQueryScope;
class AERelationalExpr;

// Stands for a column of another relational expression (a grouping
// expression or an aggregate result of an aggregation node). Until the
// builder attaches that node it answers for the expression it was made for.
class AEProxyColumn : public AEForwardingValueExpr
{
public:
    static constexpr uint16_t NO_COLUMN = 0xFFFF;

    // The expression is required.
    AEProxyColumn(Support::SharedPtr<AEValueExpr> expression, AEQueryScope* queryScope,
                  uint16_t columnNumber);

    void Accept(AENodeVisitor* visitor) override;
    // Shares the scope, the relational expression and the column number;
    // holds no expression.
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_PROXY_COLUMN; }
    // "AEProxyColumn: " and the column's qualified name (or the node and
    // column number for an unnamed column); "LogicError" before attachment.
    Support::orvel_wstring GetLogString() const override;
    // The same column number of the same relational expression.
    bool IsNodeEqual(const AENode* other) const override;
    AE_ANSWER_DOWNCAST(AEProxyColumn, GetAsProxyColumn)

    // The attached node's column, else the expression's face (null without
    // one); "LogicError" for column number 0xFFFF.
    DSI::IColumn* GetProxiedColumn() const;
    virtual Support::SharedPtr<AEValueExpr> GetExpression() const { return m_expression; }

    AEQueryScope* GetQueryScope() const noexcept { return m_queryScope; }
    AERelationalExpr* GetRelationalExpr() const noexcept { return m_relationalExpr; }
    void SetRelationalExpr(AERelationalExpr* relationalExpr) noexcept { m_relationalExpr = relationalExpr; }
    uint16_t GetColumnNum() const noexcept { return m_columnNumber; }

protected:
    DSI::IColumn* GetForwardTarget() const override { return RequireProxiedColumn(); }
    AEProxyColumn(const AEProxyColumn& other);

private:
    // The proxied column; "InvalidOperation" when there is none.
    DSI::IColumn* RequireProxiedColumn() const;

    AEQueryScope* m_queryScope;
    Support::SharedPtr<AEValueExpr> m_expression;
    AERelationalExpr* m_relationalExpr;
    uint16_t m_columnNumber;
};

} // namespace SQLEngine
} // namespace Orvel
