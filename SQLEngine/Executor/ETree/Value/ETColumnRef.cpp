/*
 * Reads one column of a relation's current row on behalf of the expressions above it. Retrieval
 * passes the caller's request straight to the relation with the column number, so no data is held
 * here between calls. The relation pointer is checked only at construction, and the relation must
 * outlive this node.
 */
#include "SQLEngine/Executor/ETree/Value/ETColumnRef.h"

#include "DSI/IColumn.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/ETTreeLog.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace SQLEngine {

ETColumnRef::ETColumnRef(ETRelationalExpr* relation, uint16_t column) : m_relation(relation), m_column(column)
{
    if (nullptr == relation)
    {
        RaiseInvalidArgument("ETColumnRef", "SQLEngine/Executor/ETree/Value/ETColumnRef.cpp", __LINE__);
    }
}

void ETColumnRef::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitColumnRef(this);
}

Support::orvel_wstring ETColumnRef::GetLogString() const
{
    Support::orvel_wstring text(u"ETColumnRef: ");
    DSI::IColumn* column = m_relation->GetColumn(m_column);
    if (column->IsUnnamed())
    {
        // The number is m_column as stored, with nothing added: 0 prints as "column #0".
        return text + m_relation->GetLogString() + Support::orvel_wstring(u" - column #") +
               Support::NumberConverter::ConvertUInt16ToWString(m_column);
    }
    Support::orvel_wstring catalog, schema, table, name;
    column->GetCatalogName(catalog);
    column->GetSchemaName(schema);
    column->GetTableName(table);
    column->GetName(name);
    return text + ETTreeLog::QualifierText(catalog) + ETTreeLog::QualifierText(schema) +
           ETTreeLog::QualifierText(table) + name;
}

bool ETColumnRef::RetrieveData(ETDataRequest& request)
{
    // Tested first because a null-extended relation, as on the unmatched side of an outer join,
    // has no row to read.
    if (m_relation->IsNullExtended())
    {
        request.GetData()->SetNull(true);
        return false;
    }
    return m_relation->RetrieveData(m_column, request);
}

} // namespace SQLEngine
} // namespace Orvel
