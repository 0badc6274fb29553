/*
 * Binds a column name to a column of the query. A full reference and a bare identifier each fill
 * an AEColumnName, and both end in BuildColumn, where the scope resolves the name and m_result
 * receives an AEColumn. The one exception is a datetime function name without a table that no
 * column claims: it becomes a function call without arguments.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEColumnBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEScalarOrAggrFnBuilder.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Value/AEColumnBuilder.cpp";

bool IsDatetimeValueFunction(const orvel_wstring& name)
{
    for (const char16_t* function : {u"CURRENT_DATE", u"CURRENT_TIME", u"CURRENT_TIMESTAMP"})
    {
        if (name.IsEqual(orvel_wstring(function), false))
        {
            return true;
        }
    }
    return false;
}

} // namespace

void AEColumnBuilder::GetColumnName(DSIExtDataEngineContext* context, PSParseNode* node, AEColumnName& name)
{
    // The children stand in the order catalog, schema, table, column, and the first three may be
    // absent: t.id has only the last two. The count is not checked here, so the caller must pass a
    // node with four children.
    name.m_catalogName = OptionalText(node->GetChild(0));
    name.m_schemaName = OptionalText(node->GetChild(1));
    context->ResolveCatalogAndSchema(name.m_catalogName, name.m_schemaName, false);
    name.m_tableName = OptionalText(node->GetChild(2));
    name.m_columnName = node->GetChild(3)->GetStringValue();
    name.m_isColumnQuoted = IsQuotedIdentifier(node->GetChild(3));
}

void AEColumnBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    if (PS_NT_COLUMN_REFERENCE != node->GetNonTerminalType())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    BuildColumnReference(node);
}

void AEColumnBuilder::VisitIdentifierParseNode(PSIdentifierParseNode* node)
{
    BuildColumnFromIdentifier(node);
}

void AEColumnBuilder::BuildColumnReference(PSNonTerminalParseNode* node)
{
    if ((4 != node->GetChildCount()) || (PS_DT_NULL == node->GetChild(3)->GetNodeType()))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AEColumnName name;
    GetColumnName(m_queryScope->GetDataEngine()->GetContext(), node, name);
    BuildColumn(name);
}

void AEColumnBuilder::BuildColumnFromIdentifier(PSIdentifierParseNode* node)
{
    // Catalog, schema and table stay empty, so a bare CURRENT_DATE can still be taken as the
    // function in BuildColumn.
    AEColumnName name;
    name.m_columnName = node->GetStringValue();
    name.m_isColumnQuoted = IsQuotedIdentifier(node);
    BuildColumn(name);
}

void AEColumnBuilder::BuildColumn(const AEColumnName& name)
{
    AEColumnInfo info;
    // SQL-92's datetime value functions have no parentheses: the name is
    // the function unless a column of the query has it.
    if (name.m_tableName.IsEmpty() && IsDatetimeValueFunction(name.m_columnName) &&
        !m_queryScope->FindColumn(name, info))
    {
        // Reached only without a table name: t.CURRENT_DATE goes straight to the column lookup.
        orvel_wstring function = name.m_columnName;
        // The name was matched in any case, so it is brought to one spelling for the function
        // builder: current_date becomes CURRENT_DATE.
        function.ToUpper();
        m_result = AEScalarOrAggrFnBuilder::BuildWithoutArguments(m_queryScope, function);
        return;
    }
    // A datetime name that FindColumn did find is resolved here too, so each AEColumn is made from
    // what ResolveColumn fills in.
    m_queryScope->ResolveColumn(name, info);
    m_result = SharedPtr<AEValueExpr>(new AEColumn(info));
}

} // namespace SQLEngine
} // namespace Orvel
