#include "SQLEngine/AETree/Value/AEColumn.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"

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

} // namespace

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
    if ((nullptr == expression) || (AEColumnInfo::NO_COLUMN == columnNumber))
    {
        RaiseInvalidArgument("AEColumn", SOURCE_UNIT, __LINE__);
    }
    m_info.m_namedRelationalExpr->AddColumnReference(this);
    m_isRegistered = true;
}

AEColumn::AEColumn(const AEColumn& other)
    : AEForwardingValueExpr(other), m_info(other.m_info), m_isRegistered(false)
{
    m_info.m_namedRelationalExpr->AddColumnReference(this);
    m_isRegistered = true;
}

AEColumn::~AEColumn()
{
    if (m_isRegistered)
    {
        m_info.m_namedRelationalExpr->RemoveColumnReference(this);
    }
}

void AEColumn::Repoint(AENamedRelationalExpr* expression)
{
    if (nullptr == expression)
    {
        RaiseInvalidArgument("Repoint", SOURCE_UNIT, __LINE__);
    }
    if (m_isRegistered)
    {
        m_info.m_namedRelationalExpr->RemoveColumnReference(this);
        m_isRegistered = false;
    }
    m_info.m_namedRelationalExpr = expression;
    expression->AddColumnReference(this);
    m_isRegistered = true;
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
    return (m_info.m_columnNumber == column->m_info.m_columnNumber) &&
           (m_info.m_namedRelationalExpr == column->m_info.m_namedRelationalExpr) &&
           (m_info.m_resolutionContext == column->m_info.m_resolutionContext);
}

DSI::IColumn* AEColumn::GetReferencedColumn() const
{
    // An outer join's execution node would answer for the column once a
    // resolution context is stored; nothing stores one before the execution
    // tree exists, so the named expression answers.
    return m_info.m_namedRelationalExpr->GetColumn(m_info.m_columnNumber);
}

} // namespace SQLEngine
} // namespace Orvel
