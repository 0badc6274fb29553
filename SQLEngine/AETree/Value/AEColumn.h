#pragma once

#include <cstdint>

#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Orvel {
namespace SQLEngine {

class AENamedRelationalExpr;
class ETRelationalExpr;

// A column reference: names a column of a named relational expression by
// number, and registers itself with that expression while it lives.
//
// Interim form: registration, identity and equality stand; the column face
// answered from the referenced column and the scope record come with the
// column references themselves.
class AEColumn : public AETerminalExprT<AEValueExpr>
{
public:
    // A null expression or column number 65535 is refused.
    AEColumn(AENamedRelationalExpr* expression, uint16_t columnNumber);
    // Unregisters unless the expression has gone first.
    ~AEColumn() override;

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_COLUMN; }
    Support::orvel_wstring GetLogString() const override;
    // The same expression, column number and resolution context.
    bool IsNodeEqual(const AENode* other) const override;
    AE_ANSWER_DOWNCAST(AEColumn, GetAsColumn)

    uint16_t GetColumnNum() const noexcept { return m_columnNumber; }
    AENamedRelationalExpr* GetNamedRelationalExpr() const noexcept { return m_expression; }

    bool IsRegistered() const noexcept { return m_isRegistered; }
    // Cleared by the expression when it is destroyed before the column.
    void SetRegistered(bool isRegistered) noexcept { m_isRegistered = isRegistered; }

    ETRelationalExpr* GetResolutionContext() const noexcept { return m_resolutionContext; }
    void SetResolutionContext(ETRelationalExpr* context) noexcept { m_resolutionContext = context; }

protected:
    // The same column, registered with the same expression.
    AEColumn(const AEColumn& other);

private:
    AENamedRelationalExpr* m_expression;
    ETRelationalExpr* m_resolutionContext;
    uint16_t m_columnNumber;
    bool m_isRegistered;
};

} // namespace SQLEngine
} // namespace Orvel
