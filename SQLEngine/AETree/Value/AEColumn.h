#pragma once

#include <cstdint>

#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/Value/AEForwardingValueExpr.h"

namespace Orvel {
namespace SQLEngine {

// A column reference: names a column of a named relational expression by
// number, registers itself with that expression while it lives, and answers
// every column question from the column it names (looked up on each call).
class AEColumn : public AEForwardingValueExpr
{
public:
    // A record without scope or expression, or with column number 65535, is
    // refused.
    explicit AEColumn(const AEColumnInfo& info);
    // A column of a known expression (no scope); a null expression or column
    // number 65535 is refused.
    AEColumn(AENamedRelationalExpr* expression, uint16_t columnNumber);
    // Unregisters unless the expression has gone first.
    ~AEColumn() override;

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_COLUMN; }
    // "AEColumn: " and the quoted catalog, schema, table and column names.
    Support::orvel_wstring GetLogString() const override;
    // The same expression, column number and resolution context.
    bool IsNodeEqual(const AENode* other) const override;
    AE_ANSWER_DOWNCAST(AEColumn, GetAsColumn)

    // With an outer join's execution node as resolution context, that node's
    // column at this column's place among the join's columns; otherwise (and
    // when the column does not reach the join unchanged) the named
    // expression's column of this number.
    DSI::IColumn* GetReferencedColumn() const;
    // On an outer join's NULL side (AERelationalExpr::IsOnOuterJoinNullSide)
    // the column may read NULL whatever its table says: nullable there, so
    // that the result's description and the expressions over the column
    // (whose attributes merge the column's) say so.
    int32_t IsNullable() override;
    // The referenced column's attributes; on a NULL side a copy (held by this
    // column) that is nullable.
    DSI::DSIColumnMetadata* GetColumnMetadata() override;

    uint16_t GetColumnNum() const noexcept { return m_info.m_columnNumber; }
    AENamedRelationalExpr* GetNamedRelationalExpr() const noexcept { return m_info.m_namedRelationalExpr; }
    AEQueryScope* GetQueryScope() const noexcept { return m_info.m_queryScope; }
    bool IsOuterReference() const noexcept { return m_info.m_isOuterReference; }

    bool IsRegistered() const noexcept { return m_isRegistered; }
    // Cleared by the expression when it is destroyed before the column.
    void SetRegistered(bool isRegistered) noexcept { m_isRegistered = isRegistered; }
    // Moves the reference to another expression (a clone's own copy): the
    // column leaves the old expression's registry and joins the new one's.
    void Repoint(AENamedRelationalExpr* expression);
    // The same, for an expression that delivers the column under another
    // number (a table the data store joined).
    void Repoint(AENamedRelationalExpr* expression, uint16_t columnNumber);

    ETRelationalExpr* GetResolutionContext() const noexcept { return m_info.m_resolutionContext; }
    void SetResolutionContext(ETRelationalExpr* context) noexcept { m_info.m_resolutionContext = context; }

protected:
    DSI::IColumn* GetForwardTarget() const override { return GetReferencedColumn(); }
    // The same column, registered with the same expression.
    AEColumn(const AEColumn& other);

private:
    AEColumnInfo m_info;
    bool m_isRegistered;
};

} // namespace SQLEngine
} // namespace Orvel
