/*
 * Ties a column reference to the expression that supplies it and finds the column that answers for
 * it. Construction, copying and Repoint enter the node in the expression's registry, and
 * m_isRegistered records whether the destructor still has to take it out. Questions about the
 * column go through the forwarding base class to GetReferencedColumn, which picks either the named
 * expression's column or, with an outer join as resolution context, the join's column at a number
 * computed by FindContextColumn. IsNullable and GetColumnMetadata add the effect of an outer
 * join's NULL side to that answer.
 */
#include "SQLEngine/AETree/Value/AEColumn.h"

#include <sqlext.h>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"

namespace Orvel {
namespace SQLEngine {

using Support::orvel_wstring;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AEColumn.cpp";

// Appends the quoted name and a dot when the name is not empty.
void AppendQualifier(orvel_wstring& text, const orvel_wstring& name)
{
    if (!name.IsEmpty())
    {
        text += u"\"";
        text += name;
        text += u"\".";
    }
}

// Other node types, inner joins among them, count as no outer join, so GetReferencedColumn then
// ignores the context and asks the named expression.
bool IsOuterJoin(ETNodeType nodeType)
{
    switch (nodeType)
    {
        case ET_NT_FULL_OUTER_JOIN:
        case ET_NT_INDEXED_LEFT_OUTER_JOIN:
        case ET_NT_INDEXED_RESULT:
        case ET_NT_INDEXED_RIGHT_OUTER_JOIN:
        case ET_NT_LEFT_OUTER_JOIN:
        case ET_NT_RIGHT_OUTER_JOIN:
            return true;
        default:
            return false;
    }
}

// The column's number among the columns of the join whose execution node is
// the context: a join's columns are its operands' columns side by side (the
// execution joins keep the written order), and filters, sorts, TOP and
// DISTINCT keep their operand's columns. False when the column does not reach
// that join as it is (a projection, an aggregation, a set operation or a
// sub-query lies between) or no join above has the context: the expression
// then answers for the column.
bool FindContextColumn(const AEColumnInfo& info, uint16_t& contextColumn)
{
    // The climb starts at the named expression, so number first counts among that expression's own
    // columns and is shifted at each join it enters from the right.
    const AENode* child = info.m_namedRelationalExpr;
    // Wider than the 16-bit result, so that a sum past the column number range can be seen before
    // it is narrowed.
    uint32_t number = info.m_columnNumber;
    for (const AENode* parent = child->GetParent(); nullptr != parent; child = parent, parent = parent->GetParent())
    {
        switch (parent->GetNodeType())
        {
            case AE_NT_JOIN:
            case AE_NT_CROSS_JOIN:
                // Only the right operand's columns move, by the width of the left operand. Column
                // 1 of a right operand beside a left one with 3 columns becomes 4; if that join is
                // in turn the right operand beside 2 columns, it becomes 6.
                if (child == parent->GetChild(1))
                {
                    number += parent->GetChild(0)->GetAsRelationalExpr()->GetColumnCount();
                }
                break;
            case AE_NT_SELECT:
            case AE_NT_SORT:
            case AE_NT_TOP:
            case AE_NT_TOP_N_SORT:
            case AE_NT_DISTINCT:
                break;
            default:
                return false;
        }
        // Tested after the shift, because the context's columns are numbered over both of its
        // operands.
        if (parent->GetAsRelationalExpr()->GetExecutionNode() == info.m_resolutionContext)
        {
            // 65535 means no column, so 65534 is the highest number that can be handed out.
            if (number >= AEColumnInfo::NO_COLUMN)
            {
                return false;
            }
            contextColumn = static_cast<uint16_t>(number);
            return true;
        }
    }
    return false;
}

} // namespace

// Only the expression is checked here: NO_COLUMN passes and is refused later, when an AEColumn is
// made from the record.
AEColumnInfo::AEColumnInfo(AENamedRelationalExpr* expression, uint16_t columnNumber)
    : m_namedRelationalExpr(expression), m_columnNumber(columnNumber)
{
    if (nullptr == expression)
    {
        AENode::RaiseInvalidArgument("AEColumnInfo", SOURCE_UNIT, __LINE__);
    }
}

AEColumn::AEColumn(const AEColumnInfo& info) : m_info(info), m_isRegistered(false)
{
    // Checked before registering, since the next step calls through the expression pointer.
    if ((nullptr == info.m_queryScope) || (nullptr == info.m_namedRelationalExpr) ||
        (AEColumnInfo::NO_COLUMN == info.m_columnNumber))
    {
        RaiseInvalidArgument("AEColumn", SOURCE_UNIT, __LINE__);
    }
    m_info.m_namedRelationalExpr->AddColumnReference(this);
    m_isRegistered = true;
}

AEColumn::AEColumn(AENamedRelationalExpr* expression, uint16_t columnNumber)
    : m_info((nullptr != expression) ? AEColumnInfo(expression, columnNumber) : AEColumnInfo()),
      m_isRegistered(false)
{
    // The initializer made an empty record for a null expression, so the refusal comes from here
    // and names AEColumn instead of AEColumnInfo.
    if ((nullptr == expression) || (AEColumnInfo::NO_COLUMN == columnNumber))
    {
        RaiseInvalidArgument("AEColumn", SOURCE_UNIT, __LINE__);
    }
    m_info.m_namedRelationalExpr->AddColumnReference(this);
    m_isRegistered = true;
}

// The registry refers to single column objects, so the copy needs an entry of its own. Scope,
// column number and resolution context come over unchanged.
AEColumn::AEColumn(const AEColumn& other)
    : AEForwardingValueExpr(other), m_info(other.m_info), m_isRegistered(false)
{
    m_info.m_namedRelationalExpr->AddColumnReference(this);
    m_isRegistered = true;
}

AEColumn::~AEColumn()
{
    // Once the expression has cleared the flag, the pointer to it may dangle and must not be
    // followed.
    if (m_isRegistered)
    {
        m_info.m_namedRelationalExpr->RemoveColumnReference(this);
    }
}

int32_t AEColumn::IsNullable()
{
    return m_info.m_namedRelationalExpr->IsOnOuterJoinNullSide() ? SQL_NULLABLE
                                                                 : AEForwardingValueExpr::IsNullable();
}

DSI::DSIColumnMetadata* AEColumn::GetColumnMetadata()
{
    DSI::DSIColumnMetadata* referenced = AEForwardingValueExpr::GetColumnMetadata();
    DSI::DSIColumnMetadata* own = GetOwnColumnMetadata();
    // The referenced record serves as it is when there is nothing to change: it is missing, there
    // is no own record to copy into, it is nullable already, or the column is not on a NULL side.
    if ((nullptr == referenced) || (nullptr == own) || (SQL_NULLABLE == referenced->m_nullable) ||
        !m_info.m_namedRelationalExpr->IsOnOuterJoinNullSide())
    {
        return referenced;
    }
    *own = *referenced;
    // Set on the copy and after the assignment, which would overwrite it. The referenced record
    // stays untouched for its other readers, and each call that gets here refreshes the copy.
    own->m_nullable = SQL_NULLABLE;
    return own;
}

// Scope, column number, resolution context and the outer reference mark are kept; a caller that
// needs another context sets it separately.
void AEColumn::Repoint(AENamedRelationalExpr* expression)
{
    if (nullptr == expression)
    {
        RaiseInvalidArgument("Repoint", SOURCE_UNIT, __LINE__);
    }
    if (m_isRegistered)
    {
        m_info.m_namedRelationalExpr->RemoveColumnReference(this);
        // Cleared until the new expression has the column, so that a failure in between does not
        // make the destructor unregister from an expression that never registered it.
        m_isRegistered = false;
    }
    m_info.m_namedRelationalExpr = expression;
    expression->AddColumnReference(this);
    m_isRegistered = true;
}

void AEColumn::Repoint(AENamedRelationalExpr* expression, uint16_t columnNumber)
{
    if (AEColumnInfo::NO_COLUMN == columnNumber)
    {
        RaiseInvalidArgument("Repoint", SOURCE_UNIT, __LINE__);
    }
    // Done before the number is stored, so a refused null expression leaves the old number in
    // place.
    Repoint(expression);
    m_info.m_columnNumber = columnNumber;
}

void AEColumn::Accept(AENodeVisitor* visitor)
{
    visitor->VisitColumn(this);
}

AENode* AEColumn::Clone() const
{
    return new AEColumn(*this);
}

orvel_wstring AEColumn::GetLogString() const
{
    // With no catalog or schema name, column C of table T gives AEColumn: "T"."C". The column name
    // comes from the referenced column and is quoted even when empty.
    AENamedRelationalExpr* expression = m_info.m_namedRelationalExpr;
    orvel_wstring text(u"AEColumn: ");
    orvel_wstring name;
    expression->GetCatalogName(name);
    AppendQualifier(text, name);
    expression->GetSchemaName(name);
    AppendQualifier(text, name);
    expression->GetTableName(name);
    AppendQualifier(text, name);
    GetReferencedColumn()->GetName(name);
    text += u"\"";
    text += name;
    text += u"\"";
    return text;
}

bool AEColumn::IsNodeEqual(const AENode* other) const
{
    if ((nullptr == other) || (AE_NT_COLUMN != other->GetNodeType()))
    {
        return false;
    }
    const AEColumn* column = other->GetAsValueExpr()->GetAsColumn();
    // Expressions are compared by address, so the same table named twice in a query gives
    // different columns. The scope and the outer reference mark play no part.
    return (m_info.m_columnNumber == column->m_info.m_columnNumber) &&
           (m_info.m_namedRelationalExpr == column->m_info.m_namedRelationalExpr) &&
           (m_info.m_resolutionContext == column->m_info.m_resolutionContext);
}

DSI::IColumn* AEColumn::GetReferencedColumn() const
{
    // Below an outer join the join's execution node answers (it knows which
    // side supplies NULLs), at the column's place among the join's columns.
    ETRelationalExpr* context = m_info.m_resolutionContext;
    uint16_t contextColumn = 0;
    // The cheap tests come first, and the tree is climbed only for an outer join. contextColumn is
    // set only when the climb succeeds.
    if ((nullptr != context) && IsOuterJoin(context->GetNodeType()) && FindContextColumn(m_info, contextColumn))
    {
        return context->GetColumn(contextColumn);
    }
    return m_info.m_namedRelationalExpr->GetColumn(m_info.m_columnNumber);
}

} // namespace SQLEngine
} // namespace Orvel
