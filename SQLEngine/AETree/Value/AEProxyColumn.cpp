/*
 * Implements a value node that answers as a column of another relational expression.
 * GetProxiedColumn picks the source: the attached relational expression's column by number once
 * SetRelationalExpr has supplied one, and the wrapped expression until then. RequireProxiedColumn
 * turns a null answer into an error, and its result is the target that the forwarding base class
 * gets.
 */
#include "SQLEngine/AETree/Value/AEProxyColumn.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace SQLEngine {

using Support::orvel_wstring;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AEProxyColumn.cpp";

void AppendQualifier(orvel_wstring& text, const orvel_wstring& name)
{
    if (!name.IsEmpty())
    {
        text += name;
        text += u".";
    }
}
} // namespace

AEProxyColumn::AEProxyColumn(Support::SharedPtr<AEValueExpr> expression, AEQueryScope* queryScope,
                             uint16_t columnNumber)
    : m_queryScope(queryScope), m_expression(expression), m_relationalExpr(nullptr),
      m_columnNumber(columnNumber)
{
    if (m_expression.IsNull())
    {
        RaiseInvalidArgument("AEProxyColumn", SOURCE_UNIT, __LINE__);
    }
}

// m_expression stays null in the copy, so a copy taken before attachment has no column to answer
// with until SetRelationalExpr is called on it.
AEProxyColumn::AEProxyColumn(const AEProxyColumn& other)
    : AEForwardingValueExpr(other), m_queryScope(other.m_queryScope),
      m_relationalExpr(other.m_relationalExpr), m_columnNumber(other.m_columnNumber)
{}

void AEProxyColumn::Accept(AENodeVisitor* visitor)
{
    visitor->VisitProxyColumn(this);
}

AENode* AEProxyColumn::Clone() const
{
    return new AEProxyColumn(*this);
}

orvel_wstring AEProxyColumn::GetLogString() const
{
    // Tested before anything else because the unnamed branch below dereferences m_relationalExpr,
    // even though GetProxiedColumn could answer without it.
    if (nullptr == m_relationalExpr)
    {
        throw SELogicErrorException(
            Support::MakeSourcePositionParameters("GetLogString", SOURCE_UNIT, __LINE__));
    }
    DSI::IColumn* column = GetProxiedColumn();
    orvel_wstring text(u"AEProxyColumn: ");
    if (column->IsUnnamed())
    {
        text += m_relationalExpr->GetLogString();
        text += u" - column #";
        text += Support::NumberConverter::ConvertUInt32ToWString(m_columnNumber);
        return text;
    }
    orvel_wstring name;
    column->GetCatalogName(name);
    // An empty part is dropped together with its dot: no catalog, schema S, table T and column C
    // give "S.T.C".
    AppendQualifier(text, name);
    column->GetSchemaName(name);
    AppendQualifier(text, name);
    column->GetTableName(name);
    AppendQualifier(text, name);
    column->GetName(name);
    text += name;
    return text;
}

bool AEProxyColumn::IsNodeEqual(const AENode* other) const
{
    if ((nullptr == other) || (AE_NT_PROXY_COLUMN != other->GetNodeType()))
    {
        return false;
    }
    const AEProxyColumn* proxy = other->GetAsValueExpr()->GetAsProxyColumn();
    // Relational expressions are compared by address, so proxies of two separate but equal nodes
    // differ. The wrapped expression takes no part.
    return (m_columnNumber == proxy->m_columnNumber) && (m_relationalExpr == proxy->m_relationalExpr);
}

DSI::IColumn* AEProxyColumn::GetProxiedColumn() const
{
    if (nullptr != m_relationalExpr)
    {
        // The number matters only once a node is attached; before that it is not looked at.
        if (NO_COLUMN == m_columnNumber)
        {
            throw SELogicErrorException(
                Support::MakeSourcePositionParameters("GetProxiedColumn", SOURCE_UNIT, __LINE__));
        }
        return m_relationalExpr->GetColumn(m_columnNumber);
    }
    return m_expression.IsNull() ? nullptr : m_expression.Get();
}

DSI::IColumn* AEProxyColumn::RequireProxiedColumn() const
{
    DSI::IColumn* column = GetProxiedColumn();
    if (nullptr == column)
    {
        RaiseInvalidOperation("GetProxiedColumn", SOURCE_UNIT, __LINE__);
    }
    return column;
}

} // namespace SQLEngine
} // namespace Orvel
